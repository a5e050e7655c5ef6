#pragma once
// The financial integration's server data module (TdmIntegracaoFinanceiraServer)
// and the unit routines its steps share: the bridges to the accounting and
// vehicle companion libraries and the cross-reference placeholders of the
// title statements.
//
// Bridges: each accounting bridge first hands TaviraIntegracaoContabil01 the
// session context, a connection and the server-session id (0 in this
// program); the vehicle bridges make no context call and pass the session id
// last. Nothing around the library calls catches: a library's exception
// reaches the caller unchanged.
#include "framework/BrevikUtilsCallback.h"
#include "framework/ModuloDados.h"
#include "platform/rtl/DateTime.h"

#include <QChar>
#include <QString>

#include <cstdint>

class TSQLConnection;
class TDBXCallback;

// ---- the module ------------------------------------------------------------------
// Turns a billed invoice into financial records. Built by its owner and bound
// to the shared connection at creation (DataModuleCreate); the owner then
// calls CriadmServer once to set up the finance library. Its steps run on the
// caller's thread and inside the caller's transaction, one run at a time.
//
// Failure rule of every step: a statement that fails goes through
// ExecutaProtegido or MarcaErro, which set Erro and count the failure; no step
// raises to the caller and no step clears Erro (only the start of a run does).
// A routine that must tell whether it failed compares FalhasRegistradas()
// before and after.
class TdmIntegracaoFinanceiraServer : public TModuloServidor
{
    Q_OBJECT
public:
    // Creates the components in their order, then DataModuleCreate.
    explicit TdmIntegracaoFinanceiraServer(QObject *AOwner = nullptr);
    // DSServerModuleDestroy.
    ~TdmIntegracaoFinanceiraServer() override;

    // Binding to the shared connection (SetaConexao with the session
    // context), not a front-cash client, and the vehicle library's default
    // handed the shared connection.
    void DataModuleCreate();
    // Closes the open SQL datasets, then finalises the finance library for
    // iPvIDSessao; an exception of the library is written to the text log and
    // goes no further.
    void DSServerModuleDestroy();
    // The statement store (cdsComandosds) and, for every SQL dataset, the
    // hooks, metadata off, the shared connection and the pre-adaptation of
    // designed ":" statements. `apl` is the session context (not read: the
    // frame reads the session through ContextoModulos).
    void SetaConexao(QObject *apl);
    // Initialises the finance library for the session (id 0 in this process)
    // with the session's database version and answers its result; pVersaoDll
    // receives the library's version.
    bool CriadmServer(QString &pVersaoDll, bool pEhFrenteCaixa);
    void FechaSds(const QString &pNomeSds) { FechaSdsPadrao(pNomeSds); }
    // The web front end's show-form question for this module (ShowModalWeb).
    int ShowModalKovra();

    // ---- the finance library's operations (context call first: the session
    // context, the connection argument, 0) ------------------------------------
    bool LancaCaixaBancos(TSQLConnection *Conexao, int Empresa, int Revenda, int RevendaTitulo,
                          int Operacao, int OperacaoPagamento, int NrPagamento,
                          const QString &BancoDados, const QString &TipoIntegracao,
                          const QString &DataLancamento, TDBXCallback *cbPfMensagem,
                          int pUsuario, double pTitulo, const QString &pDuplicata,
                          const QString &pTipo);
    bool CriaAdiantamentoTEF(TSQLConnection *cPfConexao, int iPfEmpresa, int iPfRevenda,
                             int iPfOperacao, int iPfCliente, int iPfBanco, int iPfUsuario,
                             const QString &sPfNroLote, int iPfParcelas, int iPfOrigem,
                             int iPfDepartamento, double dPfValor, const QString &sPfBancoDados,
                             const QString &sPfHistorico, const QString &tPfDataOperacao,
                             int &iPfTitulo, QString &vMensagemErro, TDBXCallback *cbPfMensagem,
                             int iPfOrigemCartao, bool PixStoneBanking, int iPfGrupo,
                             int iPfTransacao, int iPfCondPag, double dPfTaxaAdmin);
    bool CriaAdiantamentoTitulo(TSQLConnection *pConexao, int pEmpresa, int pRevenda,
                                int pOperacaoPagto, int pNroPagamento, const QString &pBancoDados,
                                const QString &pHistorico, const QString &pTipo, int &vTitulo,
                                QString &vDuplicata, QString &vMensagemErro,
                                TDBXCallback *cbPfMensagem);

    // ---- shared steps of the subsystem ---------------------------------------
    // Opens `sds`, rebuilds `cds` with one field per field of `sds` (name,
    // type and size, not required), copies every row by field name, leaves
    // `cds` on its first row and closes `sds`. A failure raises.
    void CopiaParaClientDataSet(TSQLDataSet *sds, TClientDataSet *cds);
    // Runs one statement on sdsIntegraFinanceiro in its own guard. A failure
    // writes the statement and the error to the text log, calls MarcaErro and
    // answers false; nothing is raised.
    bool ExecutaProtegido(const QString &Comando);
    // Sets Erro and counts the failure.
    void MarcaErro();
    // Failures counted since the module was created (never reset).
    int FalhasRegistradas() const { return FFalhas; }
    // Sends the text as a JSON string through the callback and answers the
    // reply; without a callback the text is only written to the text log and
    // the answer is null.
    TJSONValue EnviaMensagem(TDBXCallback *cbPfMensagem, const QString &Texto);

    // Any SQL dataset or client dataset of the module by name (case
    // ignored); null when there is none.
    TSQLDataSet *SqlDataSet(const QString &Nome) const;
    TClientDataSet *ClientDataSet(const QString &Nome) const;

    // ---- components, in their designed order ----------------------------------
    TSQLDataSet *sdsIntegraFinanceiro = nullptr;
    TSQLDataSet *sdsInformacaoNota = nullptr;
    TClientDataSet *cdsInformacaoNota = nullptr;
    TSQLDataSet *sdsCondicoesNota = nullptr;
    TClientDataSet *cdsCondicoesNota = nullptr;
    TSQLDataSet *sdsCondicaoDias = nullptr;
    TClientDataSet *cdsCondicaoDias = nullptr;
    TSQLDataSet *sdsTaxaAdministradora = nullptr;
    TSQLDataSet *sdsTitulosLancados = nullptr;
    TClientDataSet *cdsTitulosLancados = nullptr;
    TSQLDataSet *sdsSaldoCaixa = nullptr;
    TSQLDataSet *sdsDevolucoes = nullptr;
    TClientDataSet *cdsDevolucoes = nullptr;
    TSQLDataSet *sdsPagamentos = nullptr;
    TClientDataSet *cdsPagamentos = nullptr;
    TSQLDataSet *sdsVeiPagamento = nullptr;
    TSQLDataSet *sdsFormaPagamento = nullptr;
    TClientDataSet *cdsFormaPagamento = nullptr;
    TSQLDataSet *sdsAux = nullptr;
    TSQLDataSet *sdsAuxA = nullptr;
    TSQLDataSet *sdsAuxiliar = nullptr;
    TDataSetProvider *dspAuxiliar = nullptr;
    TSQLDataSet *sdsAuxiliarA = nullptr;
    TDataSetProvider *dspAuxiliarA = nullptr;
    TSQLDataSet *sdsAuxiliarB = nullptr;
    TDataSetProvider *dspAuxiliarB = nullptr;
    TSQLDataSet *sdsParametro = nullptr;
    TSQLDataSet *sdsInformacaoFormula = nullptr;
    TClientDataSet *cdsInformacaoFormula = nullptr;
    TSQLDataSet *sdsInformacaoVeiculo = nullptr;
    TSQLDataSet *sdsCondicaoDiasPolitica = nullptr;
    TClientDataSet *cdsCondicaoDiasPolitica = nullptr;
    TClientDataSet *cdsTitulosPolitica = nullptr;
    TSQLDataSet *sdsPagamentoPorConta = nullptr;
    TClientDataSet *cdsPagamentoPorConta = nullptr;
    TSQLDataSet *sdsIcmsSTDif = nullptr;
    TClientDataSet *cdsInformacaoSTDif = nullptr;
    TSQLDataSet *sdsFCP = nullptr;
    TClientDataSet *cdsInformacaoFCP = nullptr;
    TSQLDataSet *sdsICMSANTEC = nullptr;
    TClientDataSet *cdsInformacaoICMSANTEC = nullptr;
    TSQLDataSet *sdsICMSRAR = nullptr;
    TClientDataSet *cdsInformacaoICMSRAR = nullptr;
    TSQLDataSet *sdsFunrural = nullptr;
    TClientDataSet *cdsInformacaoFunrural = nullptr;

    // ---- module state (all cleared when the module is created) -----------------
    bool Erro = false;
    double ValorTotal = 0;
    double ValorTotalPCC = 0;
    std::uint8_t ParcelasProcessadas = 0;
    std::uint8_t ParcelasProcessadasCartao = 0;
    std::uint8_t ParcelasProcessadasChequePre = 0;
    std::uint8_t ParcelasProcessadasCR = 0;
    std::uint8_t ParcelasCartao = 0;
    double NumeroTituloCT = 0;
    double Taxa = 0;
    int iPvIDSessao = 0;
    int NumeroDiasCartao = 0;
    QChar NotaFiscalFatura;
    double ValorDevolucao = 0;
    double TotalDevolvido = 0;
    rtl::TDateTime DataDevolucao = 0;
    int NotaDevolucao = 0;
    double ValorTotalFaturado = 0;
    double ValorTotalNota = 0;
    double ValorAdTroco = 0;
    bool Integrou = false;
    rtl::TDateTime DataAtual = 0;
    QString incide_pis_st;
    QString incide_cofins_st;
    QString incide_csll;
    QString sPvVencFixo;
    QString sPvTituloSeparado;
    double dPvValorParcela = 0;
    double dPvAjusteValorTitulo = 0;
    double dPvTotalTaxaAdm = 0;
    double dPvParcelaTaxaAdm = 0;
    double dPvAjusteTaxaAdm = 0;
    int iPvParcelaResto = 0;
    double Base_PCC_NF = 0;
    double Base_PCC_Titulo = 0;
    double tot_csll = 0;
    double tot_pis = 0;
    double tot_cofins = 0;
    QString sPvFatura;
    QString sPvVeiculo;
    int iPvCondicaoPolitica = 0;
    QString sPvContribuicao;
    QString sPvHold_back;
    QString sPvFloor_Plan;
    bool bPvPCCRegimeCaixa = false;
    bool bPvEhFrenteCaixa = false;
    bool bClienteEspecial = false;

private:
    void CriaComponentes();
    int FFalhas = 0;
};

// The module instance the callers use: set by the constructor, cleared by the
// destructor.
extern TdmIntegracaoFinanceiraServer *dmIntegracaoFinanceiraServer;

// ---- accounting (TaviraIntegracaoContabil01) ------------------------------------
// The cross-reference number of a title posting, -1 on failure; out: the
// reference's dealership and text. Works on the shared connection. Caixa,
// Banco and Origem are -1 when there is none.
int BuscaRefCruzada(int Empresa, int Revenda, int Caixa, int Banco, int Origem,
                    const QString &Tipo, const QString &Evento, const QString &TipoCobranca,
                    int &RevendaRefCruzada, QString &RefCruzada, TDBXCallback *cbPfMensagem,
                    bool Flag, const QString &PagarReceber);
// The accounting posting of a financial operation; false when it failed. The
// context call gets `Conexao`. `Data` is a date-time text in the process's
// format ("0" or empty: no date, the date-time 0); any other text that is no
// date raises rtl::EConvertError before the library is called.
bool LancaContabilidade(const QString &Tipo, TSQLConnection *Conexao, int Empresa, int Revenda,
                        int Operacao, int OperacaoSegunda, int Usuario,
                        TDBXCallback *cbPfMensagem, const QString &Nulo, const QString &Data,
                        int Zero, const QString &Duplicata, int Numero,
                        const QString &Documento);

// ---- vehicle data (TaviraVeiculoCompartilhado01) ------------------------------
int LerVeiculo(int Empresa, const QString &Veiculo, bool Flag);
// The bonus text: records separated by "§", fields by ";" (field 2 the group,
// 3 the communiqué reference, 4 the amount).
void BuscaDadosBonus(QString &Resultado, const QString &Veiculo, const QString &Chassi,
                     const QString &Modelo, const QString &Edicao, const QString &Pacote,
                     const QString &DtaFatFabrica, const QString &DtaVenda, int Empresa,
                     int AnoFabricacao, int AnoModelo, int Portas, const QString &GrupoBonus,
                     int Opcao);
double BuscaReferencia(const QString &Veiculo, const QString &Formula, int Empresa,
                       int LinhaFormula, rtl::TDateTime DataProcessamento);

// ---- cross-reference placeholders of a title statement --------------------------
// A writer's INSERT carries "@CAMPO_INTEGRACAO@" behind its last column and
// "@VALOR_INTEGRACAO@" behind its last value (case ignored). Filling them adds
// the columns REVENDA_REFCRUZADA and REFCRUZADA with the two numbers; removing
// them leaves the statement without. Only the statement's code is rewritten:
// the same words inside a quoted value (a history typed by a user) stay as
// they are.
QString PreencheRefCruzada(const QString &Comando, int RevendaRefCruzada, int RefCruzada);
QString RemoveRefCruzada(const QString &Comando);

// The server-session id handed to the companion libraries: this process has
// one session, 0.
inline constexpr int kIDSessaoFinanceiro = 0;
