#pragma once
// TdmGeralServer: the server twin of the general client module. Created by
// TdmGeral (its owner) and called directly in the same process. It holds the
// SQL data sets and providers that the general client datasets read through
// (built from the catalogue, server/CatalogoGeral.h), its own client
// datasets, the statement store of the SQL hooks, and the frame operations:
// companion-library set-up, the database date and clock, one-value queries,
// the list of libraries beside the program, the error record sent to the
// client and the key-field handlers of the data sets. The business operations
// that the client wrappers call are those of IOperacoesGeraisServer; this
// module overrides the ones that are written.
#include "framework/BrevikUtilsCallback.h"
#include "framework/ModuloDados.h"
#include "framework/PreparaCampos.h"
#include "platform/data/DataPacket.h"
#include "platform/rtl/DateTime.h"
#include "platform/net/MensagemEmail.h"
#include "server/IOperacoesGeraisServer.h"
#include "server/PostagensNotaEntrada.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

struct TContextoTavira;
class TEmailKovraObject;
class TSQLConnection;

// The session-context view handed to the companion libraries, and the shared
// connection of the connection module (null without one).
TContextoTavira ContextoTavira();
TSQLConnection *ConexaoCompartilhada();

class TdmGeralServer : public TModuloServidor,
                       public TPreparacaoCampos,
                       public IOperacoesGeraisServer
{
    Q_OBJECT
public:
    // Creation (DataModuleCreate): builds the components and binds them
    // (SetaConexao).
    explicit TdmGeralServer(QObject *AOwner);
    // Destruction (DSServerModuleDestroy): finalises both companion libraries.
    ~TdmGeralServer() override;

    // Asks the web front end to show the form of this module (its class
    // name goes in the question) and answers the front end's result; waits
    // without a time-out (ShowModalWeb).
    int ShowModalKovra();

    // Binding to the shared connection and the presets; `apl` is not used.
    void SetaConexao(QObject *apl = nullptr);
    // Initialises TaviraGeral01 and TaviraPecas01 with the session context's
    // database version. pVersaoDll: the TaviraGeral01 version, followed by
    // " e TaviraPecas01.dll " and its version when that one refused.
    bool CriadmServer(QString &pVersaoDll);
    void DSServerModuleDestroy();
    void FinalizaGeral01() {}

    // Server date as text (a whole day) and the database clock as text.
    QString DataBD();
    QString DataHoraBD(bool DataBanco, bool FusoHorario);
    // First column of the first row of a query ('' / -1 when empty, and for
    // any text that is not a query: only SELECT or WITH statements run).
    QString SelQueryStr(const QString &pCmd);
    int SelQueryInt(const QString &pCmd);
    // "DLL pasta Client <folder>" and one "name|last write" line per .dll or
    // .bpl entry of the program's folder (DiretorioDLL when set).
    QString ListaDLL();
    QString DiretorioDLL;
    // Sends the error record (seven JSON strings) to the client; the time is
    // stamped by the client when it shows the record.
    void MensagemErro(const QString &PForm, const QString &PMens, const QString &PSQL,
                      const QString &PEmesage, int PUsuario, int PEmpresa, int PRevenda,
                      const QString &PDataHora, TDBXCallback *cbPfMensagem);
    // Closes the module's SQL data set of that name (other names: nothing).
    void FechaSds(const QString &pNomeSds) { FechaSdsPadrao(pNomeSds); }
    void SetaNroCampanha(int NroCampanha, const QString &TipoCampanha);
    void SetaLigacaoTelefonica(int DDD, int Numero);
    // true: sdsMenu loses its AfterOpen handler; false: it gets it back.
    void SetsdsMenuAfterOpen(bool pbNulo);
    bool UtilizaNovaRefCTCFOP() override { return true; }

    // Available (or other counter) quantity of an item, through TaviraPecas01.
    double MovimentaItem(TSQLConnection *PConexao, int PEmpresa, int PRevenda, int Codigo_Interno,
                         const QString &PCampo, const QString &Opcao, double Quantidade,
                         bool UsaTransacao) override;

    // ---- last purchase, parts cost and price, discounts, promotions
    // (udmGeralServerUltimaCompra.cpp, udmGeralServerPrecos.cpp,
    // udmGeralServerDescontos.cpp) ----------------------------------------------
    // The latest billed purchase of a part ("P") or vehicle up to a day, per
    // unit; a transfer without retained ICMS is followed to its origin (at
    // most 50 dealerships). Empty packet when nothing was bought.
    DataPacket BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                                     const QString &PTipoProduto,
                                     rtl::TDateTime PDataEntSai) override;
    // One query of the search into cdsNotaEntrada: PTipoSql "N" the first
    // search, "R" at a transfer's origin (processed before PDataProcessamento).
    void MontaSql(int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                  const QString &PTipoProduto, const QString &PTipoSql,
                  rtl::TDateTime PDataEntSai, rtl::TDateTime PDataProcessamento);
    void FazRecursividade(int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                          const QString &PTipoProduto, rtl::TDateTime PDataEntSai,
                          rtl::TDateTime PDataProcessamento);
    void RecalculaValores();
    // Trace of the search: on while DEBUGANDO.TXT exists in DiretorioRastro
    // (empty: the program's folder); a trace that cannot be written is only
    // noted in logeis.txt.
    TClientDataSet *cdsNotaEntrada = nullptr;
    bool bPvDebugando = false;
    QString sPvArquivoLog;
    QString DiretorioRastro;

    double CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque,
                             const QString &TipoTransacao, int pCliente) override;
    // The average-cost statement of CalculaPrecoCusto for a database kind.
    static QString SqlPrecoCusto(const QString &BancoDados, int Empresa, int Revenda,
                                 int ItemEstoque);
    double CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque,
                                 const QString &PTipoTransacao, double PValor) override;
    double CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno) override;
    // FORD loyalty cost (0 for any other brand or an unknown part); pGeral
    // reads through the company's cache (EmpresaA, RevendaA).
    double CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno,
                                  double Perc_Lote, bool pGeral) override;
    void CalculaCustoFidelidadeDataset(DataPacket &pCds) override;
    // Loads cdsPvItemEstoque, cdsPvForParametro and cdsPvGrupoDesconto unless
    // they hold that company and dealership already.
    void CarregaCacheFidelidade(int PEmpresa, int PRevenda);
    void DefinirUtilizaPrecoMarkup(int Departamento);
    // (bPvEhZonaFrancaManaus and bPvIsentoCalculaPisCofinsZFM, read here too,
    // are left by the incoming-invoice validation's set-up, below.)
    bool bpvUsaPrecoMarkUp = false;
    TClientDataSet *cdsPvItemEstoque = nullptr;
    TClientDataSet *cdsPvForParametro = nullptr;
    TClientDataSet *cdsPvGrupoDesconto = nullptr;

    int Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca,
                            bool VerificarPermissaoItem, int Nro_cliente, int Politica,
                            const QString &OrigemContato) override;
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double &PrecoPromocao,
                       const QString &PData) override;
    int ItemSubstituido(int codempresa, int coditem) override;
    bool LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno,
                               const QString &pDataInicialMovimento, bool pEncerramento) override;
    int ImpressoraRomaneio(int Item_Estoque) override;

    // The connection module's SQL trace (TdmConexao::SQLMonitor1). While it is
    // active RegistraMonitor adds the text as a new trace line and fires the
    // trace handler (this module as sender, an empty record), which stamps
    // the line and saves the trace; inactive, it does nothing. Any text is
    // accepted; a trace file that cannot be written raises.
    void RegistraMonitor(const QString &sPfRegistro) override;
    bool MonitorAtivo() const override;

    // ---- numbering and invoice forms (udmGeralServerNumeracao.cpp) -----------------
    // Next value of a counter through TaviraGeral01: on the shared connection,
    // or on PConexao inside its open transaction.
    int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString &PTabela,
                           const QString &PCampo, TDBXCallback *cbPfMensagem, int PIncremento);
    int BuscaProximoNumeroTran(TSQLConnection *PConexao, int PEmpresa, int PRevenda,
                               const QString &PTabela, const QString &PCampo, int PIncremento);
    // Next invoice number of a form (PScan exactly "S": the scanned-document
    // counter), drawn in one statement on the shared connection.
    int BuscaNumeroNF(int PCodFormulario, const QString &PScan);
    // The dealership's form for an origin (-1: none, unknown or empty origin),
    // noting whether it is electronic and its two series.
    int BuscaFormularioNotas(const QString &PSaidaEntrada, const QString &POrigem,
                             TDBXCallback *cbPfMensagem);
    QString BuscaSerieNota(int CodFormulario, TDBXCallback *cbPfMensagem);
    // False (and the folder in pPasta) when the dealership issues electronic
    // invoices and the folder of the issued ones does not exist.
    bool AchouDirNFe(QString &pPasta);
    bool AchouSchemaNfe();

    // ---- tax rates and calculations (udmGeralServerFiscal*.cpp) --------------------
    // Rounds to the cent: "S" halves up (R2), any other type truncates (T2).
    double ArredondaUmValor(const QString &PTipoArredondamento, double PValor);
    // ICMS rate of a state as text ("###,###,##0.00"; "0,00" for an unknown
    // state). POrigem 0: national goods, other: imported.
    QString RetornaAliqICMSEstadual(const QString &PUF, int POrigem);
    // ALIQUOTA_ICMS of a CFOP (0 when unknown); -1 stands for the session's
    // company or dealership.
    double BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda) override;
    // Rate of the poverty fund on tax substitution to be collected for the
    // supplier's state (0 when there is no row).
    double BuscaAliquotaFCPSTARecolher(int pEmpresa, int pRevenda, int PCFOP,
                                       const QString &PUFFornecedor);
    // Splits an item value into ICMS base, exempt and other amounts by its tax
    // code (session's company) and answers the ICMS value.
    double CalculaICMSFSEE(const QString &PArredonda, const QString &PBCReduz, double PValor,
                           double PAliq_ICMS, int PCodtributacao, double &PValIsento,
                           double &PValOutros, double &PValBase, double &PICMS_Reduzido,
                           bool &PSubstituicao);
    // Difference-of-rate ICMS of an interstate purchase, by the dealership's
    // state (or the plain difference with PDiferMGSP "S").
    double CalculaDiferICMSReduzido(double PValorItem, double PAliqICMSInterItem,
                                    double PAliqICMSDiferRev, double PVlrFSEE,
                                    double PValICMSRetido, const QString &PDiferMGSP);
    // PIS/COFINS percentages and base percentages of the NCM range rule; the
    // four outputs keep the caller's values when no rule applies to the item.
    void RetornaPctPisPctCofins(int Empresa, int Revenda, const QString &UF,
                                const QString &TipoTransacao, int Cliente, int Tributacao,
                                const QString &TipoItem, const QString &UFForaMunicipio,
                                const QString &NCM, double &PctPISRefNCM,
                                double &PctCOFINSRefNCM, double &PBasePISNCM,
                                double &PBaseCOFINSNCM) override;
    // Spreads the invoice's PIS/COFINS substitution totals over the items of
    // the invoice in cdsNota (the first four arguments are not used).
    void RateioPisCofinsST(double PNumeroNF, const QString &PSerieNF,
                           const QString &PTipoTransacaoNF, int PContadorNF,
                           double PTotalMercadoria, double PBasePisST, double PValorPisST,
                           double PBaseCofinsST, double PValorCofinsST);
    // Base x rate / 100 to the cent: "S" halves up, "C" halves to even,
    // other modes truncate.
    double ArredondamentoISSQN(const QString &PArredondaISSQN, double PBaseISSQN,
                               double PAliquotaISSQN) override;

    // ---- companion-library context, internal messages and the notice poll
    // (udmGeralServerMensagens.cpp) ---------------------------------------------
    enum class TBibliotecaTavira { Geral01, Pecas01, CRM01 };
    // Hands a companion library the session context, the shared connection
    // and the server-session id (CRM01: iPvIDSessaoCRM), as every call into
    // a library needs first. Nothing around the calls catches: an exception
    // of a library reaches the caller of the operation.
    void AtualizaContextoDLL(TBibliotecaTavira Biblioteca);
    // Stores an internal message through TaviraGeral01.
    void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto,
                       const QString &Mensagem) override;
    // The desktop's poll for the session's user (pUsuario is not used):
    // unread messages, requests to decide, answered requests. A flag is set
    // when its condition holds and otherwise keeps the caller's value, except
    // that an automatic log-in clears pAbreAutoriza and a user whose
    // authorisation screen is "M" gets both approval flags cleared.
    void IntervaloMsgTimer(int pUsuario, bool &pAbreMensagem, bool &pAbreAutoriza,
                           bool &pAbreSolicita) override;
    // The redemption user of a CRM contact, through TaviraCRM01.
    int BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario) override;
    // Server-session id handed to TaviraCRM01 (this process has one session).
    int iPvIDSessaoCRM = 0;

    // ---- tax codes, CFOP, presence indicator, benefit codes
    // (udmGeralServerTributacao.cpp) --------------------------------------------
    // Forwarders to TaviraGeral01 (context first; the library's answer as it
    // comes).
    int RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                   int Cliente, int Tributacao, const QString &TipoItem,
                   const QString &UFForaMunicipio, const QString &NCM, int PIndicadorPresenca,
                   double EndClienteEmissaoNF) override;
    // The library's tax code; the benefit code it gives is dropped.
    int RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                             int CodTributacao, int pCodCliente, const QString &NCM,
                             int PIndicadorPresenca) override;
    int RetornaCodTributacaoBenef(int Empresa, int Revenda, const QString &TipoTransacao,
                                  int CodTributacao, QString &vCodigoBeneficioFiscal,
                                  int pCodCliente, const QString &NCM, int PIndicadorPresenca) override;
    int PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida,
                              double &PBasePis, double &PBaseCofins) override;
    void CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro,
                                double PValor_Item, bool PEstPecas_St,
                                const QString &PEntradaSaida, const QString &PCalculaPisCofins,
                                double PPctPis, double PPctCofins, double PPercentPis,
                                double PPercentCofins, double &PBaseICMS, double &PAliqICMS,
                                double &PValorICMS, double &PIsento, double &POutros,
                                double &PBaseICMSRet, double &PValorICMSRet,
                                double &PBaseICMS_Outros, double &PAliqICMS_Outros,
                                double &PValorICMS_Outros, double &PBasePis, double &PValorPis,
                                double &PBaseCofins, double &PValorCofins) override;
    // One-row look-ups: "" / false when there is no row.
    QString RetornaCodigoCST(int PEmpresa, int PCodTributacao) override;
    QString RetornaSubstituicao(int PEmpresa, int PCodTributacao) override;
    bool ItemTributaIPI(int PEmpresa, int CodigoInterno) override;
    bool ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato) override;
    // Presence indicator, final-consumer flag and Free-Trade-Zone flag of an
    // invoice contact; what cannot be determined keeps the caller's value
    // (PContato <= 0: nothing is read or changed).
    void RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int &PIndPres,
                                  QString &PConsFinal, const QString &PUFRevenda,
                                  bool &PEhZonaFrancaManaus) override;
    // The dealership shares the interstate difference of rate (set by each
    // RetornaIndPresEConsFinal).
    bool bPvUsarPctAcrescPartilha = false;
    // Benefit codes of an outgoing item (reduced base; presumed credit) and
    // the presumed-credit value from the CFOP's effective ICMS rate.
    QString RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                     const QString &pTipoTransacao, const QString &pUF,
                                     const QString &PNCM, int PIndicadorPresenca) override;
    QString RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente,
                                         int PCodTributacao, const QString &pTipoTransacao,
                                         const QString &pUF, const QString &PNCM,
                                         int PIndicadorPresenca) override;
    void CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS,
                                   int PCodFiscal, double &pAliqICMSEFetiva,
                                   double &pValCredPresumido) override;

    // ---- business-day calendar (udmGeralServerCalendario.cpp) and workshop
    // parts with dual-taxation balances (udmGeralServerOficina.cpp) ----------------
    // Business days of a month: "N" weighs 1, "1"/"2" the half-day value of
    // PEC_PARAMETRO, other types 0. A month without calendar rows answers 0
    // after the message 2043 through the callback.
    double DiasUteisA(int Mes, int Ano, TDBXCallback *cbPfMensagem) override;
    double DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano,
                           TDBXCallback *cbPfMensagem) override;
    // Business days from start to end (date-time texts); 0 when a month of the
    // period has no calendar.
    double DiasUteisB(const QString &pDataIni, const QString &pDataFim) override;
    // Weight of one date (text); 0 without a calendar row.
    double DiasUteisC(const QString &DataRef) override;
    // Minutes of non-business days between two moments (texts); on the
    // processing date only the minutes passed by the time of DataFim.
    int NroFeriados(const QString &DataIni, const QString &DataFim) override;
    // DataBase plus NroDias days, moved past consecutive "F" dates.
    QString CalculaDataValidade(int Empresa, int Revenda, int NroDias,
                                const QString &DataBase) override;
    // Copies the requested part into the OS under the next launch number and
    // reserves its quantity ("ORCADA", "OFICINA"); False without the request,
    // or when the reservation answers -1. Failures reach the caller.
    bool GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao,
                             int Nro_Lancamento, int Nro_OS, TDBXCallback *cbPfMensagem) override;
    // With dual taxation: the returned quantity goes back to the first linked
    // entry item; a deleted part gives every linked item its quantity back and
    // loses its links. True without dual taxation; False on any failure.
    bool DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                       int NroLancamento, double Quantidade) override;
    bool ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                        int NroLancamento) override;
    // Balance of one entry item plus or minus a quantity (two decimals), traced
    // into LogProcessoBitributacao.txt; nothing without dual taxation.
    void SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                 const QString &SerieNotaFiscal,
                                                 const QString &TipoTransacao, int Contador,
                                                 int ItemEstoque, int OrdemItemNf,
                                                 double quantidadeUtilizada) override;
    void SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                              const QString &SerieNotaFiscal,
                                              const QString &TipoTransacao, int Contador,
                                              int ItemEstoque, int OrdemItemNf,
                                              double quantidadeDevolvida) override;
    // A quote part's whole allocated units: "S" takes them from the linked
    // balance, anything else gives them back. False on any failure (logged).
    bool Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato,
                                              int NroOrcamento, int NroSolicitacao,
                                              int NroLancamento, int ItemEstoque,
                                              const QString &TipoOperacao) override;
    // Open attendances of the salesperson without OS; their contacts are
    // added to `contatos` as "10, 12".
    bool PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString &Tipo,
                                 QString &contatos, int Cliente) override;
    // "SCA" dealerships whose workshop parameter closes OS by request.
    bool EncerrarOSPorSolicitacaoScania() override;
    // Open internal OS of the chassis, in any company, when the transaction
    // type blocks them; sPfMsge lists them under "Emp.Rev. | O.S.".
    bool VeiculoPossuiOSInternaAberta(const QString &psTipoTransacao, const QString &psChassi,
                                      QString &sPfMsge) override;
    // ---- incoming-invoice auxiliary operations (udmGeralServerNotaEntradaAux.cpp)
    // False when the contact has an incoming return invoice whose returned
    // invoice nets to zero, in a dealership whose workshop does not block
    // zero-value service orders; True otherwise.
    bool BloqueiaCondicaoZerada(int pContato) override;
    // Overwrites the tax and cost totals of one header of the session's
    // dealership. The values must read as numbers (else EConvertError and no
    // statement runs); series and transaction are quoted.
    void AtualizaTotalOutros(const QString &PNrContato, const QString &PNrNota,
                             const QString &PTransacao, const QString &PSerie,
                             const QString &PBaseICMS, const QString &PValorICMS,
                             const QString &PIsento, const QString &POutros,
                             const QString &PBaseICMSRet, const QString &PValorICMSRet,
                             const QString &PBaseICMS_Outros, const QString &PValorICMS_Outros,
                             const QString &PBasePis, const QString &PValorPis,
                             const QString &PBaseCofins, const QString &PValorCofins,
                             const QString &PCustoComICMSRet, const QString &PCustoSemICMSRet,
                             const QString &PBaseICMSRetARecol,
                             const QString &PValorICMSRetARecol) override;
    // A consolidated incoming invoice of any company and dealership with the
    // typed number and series from a customer sharing the supplier's tax id;
    // pEmpRevenda answers "empresa.revenda".
    bool ExisteNFMesmaNumeracaoSerieFornecedor(const QString &pNroNotaDigitada,
                                               const QString &pSerieNotaDigitada,
                                               const QString &pClienteNotaDigitada,
                                               QString &pNroNotaExistente,
                                               QString &pSerieExistente,
                                               QString &pCodFornecNotaExistente,
                                               QString &pEmpRevenda) override;

protected:
    // Used only by the incoming-invoice validation of this module.
    void BuscaAliquotaICMSDiferimento(int PCfop, int PEmpresa, int PRevenda, double &PAliqICMS,
                                      double &PAliqDiferimento);
    void RetornaPctRetencaoPisCofins(const QString &PPosicaoFiscal, double &PPctRetencaoPis,
                                     double &PPctRetencaoCofins);
    double RetornaPctAcrescCargaTributaria(int PEmpresa, int PRevenda, int PCliente,
                                           int PCodTributacao, const QString &PTipoTransacao,
                                           const QString &PUF);
    // Calculation routines of the incoming-invoice validation; what the
    // validation keeps in its own state comes in as arguments.
    static void CalculaBaseEValor(const QString &Arredonda, int Digitos, double &Base,
                                  double Montante, double PctBase, double Aliquota,
                                  double &Valor);
    static double CalculaValorImposto(int Digitos, double PctBase, double Acrescimo,
                                      double Aliquota, double Montante);
    static double CalculaPorDentro(int Digitos, double Valor, double Aliquota);
    static double EscolheMaiorValor(double ValorA, double ValorB);
    double BuscaPctBaseTributacao(int CodTributacao, bool EstPecas_ST);

public:
    // ---- rights by function and menu (udmGeralServerPermissoes.cpp) -----------------
    // User 0 holds every function; any other user holds the functions of his
    // GER_FUNCAO_USUARIO rows. Read from the database at each call.
    bool PermissaoFuncao(int PUsuario, int PFuncao);
    // The user's GER_FUNCAO_USUARIO rows (USUARIO, FUNCAO) as a data packet,
    // read again through cdsPermissaoFuncao; the user becomes iPvUsuarioFuncao.
    DataPacket PermissaoFuncaoA(int PUsuario);
    // The user's distinct menu entries per company and dealership (MENU,
    // EMPRESA, REVENDA) as a data packet, read again through cdsPermissaoMenuA.
    DataPacket PermissaoMenuA(int pUsuario);
    // False when the user holds the function; otherwise whether the user is
    // bound to at least one financial origin (FIN_USUARIO_ORIGEM). A failure
    // of that look-up answers false. Company and dealership are not used.
    bool ValidaFuncao(int iPfEmpresa, int iPfRevenda, int iPfUsuario, int iPfFuncao);

    // ---- cached rights, finance-title rule, approvals (udmGeralServerAprovacoes.cpp) ----
    // Function test through cdsPermissaoFuncao: reloaded only when the cache
    // is closed, empty or holds another user (iPvUsuarioFuncao), so rights
    // granted after the load are seen once another user was asked.
    bool PermissaoFuncaoServer(int PUsuario, int PFuncao);
    // Whether the user may change a finance title of the document type
    // (CH, AD, CR, CP, CT in any letter case) by the functions 1002 to 1007
    // (title maintenance) and 996 to 1001 (another dealership); any other type
    // answers bPfBotaoHabilitado. sPfMsge holds the refusal text with the
    // missing functions.
    bool PermiteAlterarPorTipoDocumento(const QString &sPfTipoDocumento, const QString &sPfPagarReceber,
                                        bool bPfBotaoHabilitado, bool bPfManutencaoTitulo,
                                        bool bPfManutencaoOutra, int iPfUsuario,
                                        bool &bPfExistemFuncoesComplementares, QString &sPfMsge) override;
    // Situation of the latest GER_APROVACAO request of the contact and
    // function: 0 none, 1 pending, 2 refused or cancelled, 3 granted; for 1 to
    // 3 its number goes to Aprovacao. Condicao -1 and Valor_aprovacao 0: any.
    int BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int &Aprovacao,
                               int Condicao, double Valor_aprovacao) override;

    // ---- user look-ups and log-in context (udmGeralServerUsuarios.cpp) ----------------
    // True when the typed password matches the user's stored one, ignoring
    // letter case. A stored password that cannot be deciphered never matches.
    bool ValidaSenhaUsuario(int PUsuario, const QString &PSenha) override;
    // Stores the workstation's IP, clears the wrong-password count, refreshes
    // the session context's user data (extension, salesperson, department,
    // modality, mechanic, brand type) and hands them back. A look-up without
    // a row keeps the session value; any failure ends it silently.
    void AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString &pIP,
                          QString &pRamalUsuario, QString &pModalidade, QString &pTipoMarca,
                          int &pVendedorUsuario, int &pDepartamentoUsuario, int &pMecanicoUsuario) override;
    // The user's salesperson (0: none) and department (0: none).
    int BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int &Departamento) override;
    // The salesperson's user; 0 when none.
    int BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor) override;
    // The user's manager; 0 when none.
    int BuscaGerenteUsuario(int PUsuario) override;

    // ---- customer credit (udmGeralServerCredito.cpp) ---------------------------------
    // The credit check of TdmIntegracaoKovraDMSGeral, on a module of its own
    // created for the call on the connection of sdsAux and freed after it.
    int VerificaCreditoClienteA(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                                int Cliente, int Status, const QString &Tipo_Servico_OS,
                                const QString &DataProcessamento, const QString &BancoDados,
                                const QString &pParcelas) override;
    // The check with balances: term total (per installment month with the
    // monthly limit) and overdue total, code 14 over the limit, combined with
    // VerificaCreditoClienteA. DataProcessamento and BancoDados are not read:
    // the session's processing date and kind serve.
    int VerificaCreditoClienteB(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                                int Cliente, int Status, const QString &Tipo_Servico_OS,
                                const QString &DataProcessamento, const QString &BancoDados,
                                double &dPfTotPrazo, double &dPfTotVencido, const QString &pParcelas,
                                bool pConsideraContatoAtual) override;
    // The customer's (pGrupo > 0: the group's) attendances, workshop orders and
    // quotes not billed yet, by the session's finance switches; the attendance
    // pcontato left out unless pConsideraContatoAtual.
    double BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato,
                                    bool pConsideraContatoAtual) override;
    // Open receivables ('CR') month by month, latest first: MES, VALOR and the
    // limit left (SALDO). False when no month was written or on any failure.
    bool ValorTitulosAbertoMensal(DataPacket &pDatset, int pCliente, int pGrupo) override;

    // ---- campaign contacts and CRM switches (udmGeralServerContatos.cpp) ---------------
    // One open contact of a customer for a campaign or an origin; answers
    // its number. Refusals (questionnaire answered in the period, a revision
    // salesperson without a department, an expired campaign, a bad
    // questionnaire list, no next business day) end in rtl::EAbort, after
    // their "mtError" when they have one; nothing is written then.
    int GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor,
                             TDBXCallback *cbPfMensagem, const QString &Descricao,
                             const QString &Origem, int pTipoRevisaoServico,
                             const QString &pChassi, int pTipoContato, int pSubTipoContato,
                             int Ano_Agenda, int Mes_Agenda, int pFormaContato,
                             int pOrigemTrafego, int pPeriodoRespostaQues,
                             const QString &pQuestionarioResp, const QString &pDataInicialContato,
                             int pContatoReparoPendente, int pEmpresaReparoPendente,
                             int pRevendaReparoPendente) override;
    // CAC_PARAMETRO switches of the session's dealership (false without a row).
    bool MostrarCampanhas() override;
    bool UtilizaIntegracaoCentralTelefonica() override;
    // The campaign stored by SetaNroCampanha.
    int BuscaNroCampanha(QString &TipoCampanha);
    // Key fields of sdsConCampanha (the contact's key; the campaign's
    // columns never written).
    void sdsConCampanhaAfterOpen(TDataSet *DataSet);
    // Open contacts (not 'F') of the user on the day, of origins V, R, K and
    // the given one, in the session's dealership.
    int ContatosAbertosUsuarioDia(int Usuario, const QString &Origem, rtl::TDateTime Data);
    // The next business day of the session's calendar after the date, with
    // the date's whole hours; rtl::EAbort when the calendar has none.
    rtl::TDateTime ProximoDiaUtil(rtl::TDateTime Data);


    // ---- post-sale and telephone contacts, lead status, customer look-ups
    // (udmGeralServerPosVenda.cpp) ---------------------------------------------------
    // Through TaviraGeral01 (context first); Conexao is not used.
    void GravaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Cliente,
                              int Contato, int Usuario, const QString &Tipo, const QString &Banco,
                              const QString &TipoServicoOS, const QString &TipoVeiculo,
                              const QString &pChassi) override;
    // Closes ('F', the database day) the post-sale contact of the contact,
    // unless its survey schedule is of another type than TipoPesquisa (> 0).
    void FechaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato,
                              const QString &Banco, int TipoPesquisa) override;
    // Closes the newest call contact ('T') of the customer on that number and
    // records the follow-up naming the contact opened for the call.
    void FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD,
                                int Telefone, const QString &Origem) override;
    // 1, 2 or 3 by the lead's age in business hours against the alert hours
    // of CAC_PARAMETRO (statuses 1 and 2); other statuses come back as given.
    int BuscaStatusLeads(int Status, const QString &DtaContato) override;
    // The factory-warranty customer and the four agenda dates (n-th business
    // day after the processing date) into the session context.
    void AtualizaParametros(int &pClienteOSGarantiaFabrica, int &iDiasLembrar,
                            int &iDiasPreAgendado, int &iDiasToleranciaPre,
                            int &iDiasToleranciaLem, bool &pBuscarDados, QString &pDataLembrar,
                            QString &pDataPreAgendado, QString &pDataToleranciaPre,
                            QString &pDataToleranciaLem, TDBXCallback *cbPfMensagem) override;
    // Name of another holder customer with the same e-mail / telephone ("" none).
    QString Procura_Email(const QString &email_casa, const QString &email_trabalho,
                          int CodCli) override;
    QString Procura_Telefones(const QString &ddd, const QString &telefone,
                              const QString &dddcelular, const QString &celular,
                              int CodCli) override;
    QString BuscaNomeCliente(int Cliente) override;

    // ---- contact distribution (udmGeralServerDistribuicao.cpp) ------------------------
    // Shares the customers out over salespeople (selection list, last handler,
    // round robin) and records one contact each through GravaContatoCampanha.
    void DistribuiContatos(const DataPacket &pClientes, const DataPacket &pcdsVenCliente,
                           const DataPacket &pVeiculos, const QString &psLcOrigem,
                           const QString &psLcChassi, const QString &pedtSelCampanha,
                           const QString &plstVendedorCampanha, const QString &psLcDescricao,
                           const QString &pDestino, const QString &pedtSelVendedorCampanha,
                           const QString &pedtDescricaoContatoGerado, int piLcTipoRevisaoServico,
                           int piLcTipoContato, int piLcSubTipoContato, int piLcFormaContato,
                           int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha,
                           bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
                           const QString &pDataInicialContato, int pTipoEncaminhamento,
                           int pPrioridadeEncaminhamento, const QString &ListaDepartamentos,
                           TDBXCallback *cbPfMensagem) override;
    // First business day of Calendario (field DTA_CALENDARIO, in date order)
    // from DataInicial on whose count of contacts of the salesperson's user
    // is below the salesperson's quota; 0 without quota or without such a day.
    rtl::TDateTime BuscaDataLivreVendedor(int Vendedor, TClientDataSet *Calendario,
                                          rtl::TDateTime DataInicial);
    // The customer's salesperson: the first of the selection list linked to
    // the customer, replaced by the active last handler when asked; 0 none.
    int BuscaUltimoVendedorCliente(int Cliente, const QString &SelVendedores,
                                   bool EncaminharUltimo, TClientDataSet *VendedorCliente,
                                   int TipoEncaminhamento, int Prioridade,
                                   const QString &ListaDepartamentos);
    // " - " and the description of the revision type ("" when unknown).
    QString DescricaoRevisaoServico(int TipoRevisao);

private:
    // A date typed by the caller ("dd/mm/yyyy"); an error naming it otherwise.
    static rtl::TDateTime LeDataContato(const QString &Texto, const char *Nome);
    bool ParametroCRMLigado(const char *Coluna);
    static rtl::TDateTime LeDataHoraInformada(const QString &Texto, const char *Nome);
    // NOME of the first row of a FAT_CLIENTE query ("" when none).
    QString PrimeiroNome(const QString &sql);

public:
    // ---- incoming-invoice validation (ValidacaoNotaEntrada*.cpp,
    // udmGeralServerValorPorNCM.cpp) --------------------------------------------
    // Validates an incoming parts invoice, recomputes its items' taxes and
    // spreads the header amounts; one run is a TValidacaoNotaEntrada.
    bool ValidaItensNotaEntrada(
        DataPacket &poNota, DataPacket &poNCMsDaDI, bool GravarDados, bool ImprimeNota,
        bool EstPecas_ST, bool Soma_FretePF_ICMRet, bool PedeCodTributacao, int Tipo_Desconto,
        double Margem_Lucro, bool Nota_Devolvida, bool Conferencia, double TotMercadoria_devol,
        bool UsarEstesVlrsICMSRet, bool CalculaICMSRetARessarcir, bool UsarEstesVlrsICMSNormal,
        bool UsarEstesVlrsPisCofins, bool UsarEsteVlrFreteRateio, bool UsarEstesVlrsICMSOutros,
        bool UsarBasePisCofinsInformada, bool UsarEstesVlrsICMSRetRecol, bool &pNotaEntradaErro,
        TDBXCallback *cbPfMensagem, bool UsarCustoMedio, bool PAjustarDiferencas,
        double AliqICMSDiferRev) override;
    // Left by the validation's set-up for the tax routines.
    bool bPvIsentoCalculaPisCofinsZFM = false;
    bool bPvExcluirICMSBasePisCofins = false;
    bool bPvExcluirFCPBasePisCofins = false;
    bool bPvEclICMSDiferBasePisCofins = false;
    bool bPvEhZonaFrancaManaus = false;
    QString sPvConsumidorFinal;
    int iPvIndicadorPresenca = 0;

protected:
    friend class TValidacaoNotaEntrada;
    // Import-declaration PIS/COFINS base per addition and NCM in cdsValorPorNCM:
    // created empty (nothing when Texto is empty), then one item added at a time.
    void CriaValorPorNCM(const QString &Texto);
    void AcumulaValorPorNCM(int NumeroAdicao, int ItemEstoque, const QString &NCM,
                            double ValorItem, double PctPisImporta, double PctCofinsImporta,
                            double PctBasePisCofins);
    // Rebate of the current row of cdsItens by the group of its stock item.
    void CalculaRebateItem();

public:
    // ---- web API calls and the external credit analysis (udmGeralServerWeb.cpp,
    // udmGeralServerAnaliseCredito.cpp) ------------------------------------------------
    // One request to the DMS web API (server/RequisicaoKovraDMS.h): traced
    // through RegistraMonitor, authenticated as the session's user or plain.
    QString RequisicaoJSON(const QString &PUrl, const QString &PTipo, const QString &PCorpo,
                           bool PAjustaCodificacao, bool PAutenticaKovraDMS);
    // Posts one application-log record (base + "/SisLog/GravarLogAplicacaoAsync/"
    // + severity) and waits for the reply. A failure of the post is written to
    // the rotating log and goes no further: the stock posting calls this inside
    // the consolidation's transaction, which a trace line must not undo.
    void GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao,
                          int PSeveridade, const QString &PDescricao) override;
    // One pair of enclosing quotes dropped, escaped line breaks made CR LF.
    QString TrataRetornoKovraDMS(const QString &PRetorno);
    // 0 allowed; 1 to 4 for a cash sale billed to another customer: no
    // approval of function 368, pending, refused or cancelled, granted.
    int ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                                 const QString &Tipo_Servico_os) override;
    // True when the web API approves the limit, or when the integration is not
    // in use ("P" or "H" in GER_INTEGRA_DEPS; not read without the check).
    // sPfRetorno: the cleaned reply, or " " and the error text after a failure.
    bool ConsultarAnaliseCreditoDeps(int iPfEmpresa, int iPfRevenda, int iPfCliente,
                                     double dPfLimiteRequisitado, QString &sPfRetorno,
                                     bool bPfVerificarUtilizaIntegracao) override;
    // Queues the customer in REN_LIMITE_CREDITO (or makes its queued row
    // pending again) when the check is asked for and the dealership's
    // UTILIZA_PLR_API is "S"; without the check nothing is done.
    void GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente,
                            bool pbVerificaUtilizaIntegracao) override;

    // ---- e-mail (udmGeralServerEmail.cpp) ---------------------------------------------
    // Sends an HTML e-mail with the session dealership's mail settings
    // (GER_REVENDA), by SMTP or through the web API's relay. Never returns a
    // failure, except that a failing select of the dealership row reaches the
    // caller: every other failure, a refused send included, becomes an
    // internal message "Erro ao enviar e-mail" to USUARIO_RETORNO, or a
    // GER_LOG_ERRO row when there is none, naming the subject and recipients.
    void EnviaEmail(const QString &pAssunto, const QString &pMensagem, const QString &pDestinatario,
                    const QString &pAnexo, const QString &pEmailResposta, const QString &pEmailCopia,
                    const QString &pNomeConsultor) override;
    // "<html><body>" + pConteudo + the dealership's LOGOMARCA as a JPEG data URI.
    QString RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString &pConteudo) override;
    // Each word starts in upper case (a word starts after a blank), the rest
    // in lower case.
    static QString CapitalizaNome(const QString &pNome);
    // Base64 in lines of 76 characters separated by CR LF.
    static QString StreamParaBase64(const QByteArray &pStream);
    // The message EnviaEmail fills and clears (one send at a time).
    net::TMensagemEmail IdMsg;

protected:
    // The e-mail object of one EnviaEmail.
    virtual std::unique_ptr<TEmailKovraObject> CriaEmailKovra();

public:
    // ---- consolidation of an incoming invoice: totals and postings
    // (ValidacaoNotaEntradaTotalizacao.cpp, ValidacaoNotaEntradaConsolidacao.cpp) ----
    // The stock, workshop and financial postings the consolidation calls
    // (server/PostagensNotaEntrada.h), installed by whoever creates those
    // modules; none installed: every consolidation fails as a failed posting.
    void SetPostagensNotaEntrada(std::shared_ptr<IPostagensNotaEntrada> Postagens)
    {
        FPostagensNotaEntrada = std::move(Postagens);
    }
    IPostagensNotaEntrada *PostagensNotaEntrada() const { return FPostagensNotaEntrada.get(); }

protected:
    // Spreads the header's retained ICMS on natural-person freight
    // (BASE_ICMS_RETIDO_PF, VAL_ICMS_RETIDO_PF of Nota) over the rows of
    // Itens by their share of TotalMercadoria; the value also goes into each
    // row's VAL_CUSTO_MEDIO. The cent left over goes to the first row.
    void RateiaICMSRetidoFretePF(TClientDataSet *Nota, TClientDataSet *Itens,
                                 double TotalMercadoria);
    // Whether the operation already has titles of the manufacturer's billing
    // (FIN_TITULO.SITUACAO_FAT_FABRICA 'A'); sdsAux is left closed.
    bool ExisteTituloFatFabrica(int Empresa, int Revenda, int Operacao);

private:
    std::shared_ptr<IPostagensNotaEntrada> FPostagensNotaEntrada;

public:
    // ---- properties -----------------------------------------------------------
    bool GetAtendeLigacao() const { return FAtendeLigacao; }
    void SetAtendeLigacao(bool v) { FAtendeLigacao = v; }
    int GetDDDLigacaoTelefonica() const { return FDDDLigacaoTelefonica; }
    void SetDDDLigacaoTelefonica(int v) { FDDDLigacaoTelefonica = v; }
    int GetNroLigacaoTelefonica() const { return FNroLigacaoTelefonica; }
    void SetNroLigacaoTelefonica(int v) { FNroLigacaoTelefonica = v; }
    bool GetbPbFormularioEhNFe() const { return FbPbFormularioEhNFe; }
    void SetbPbFormularioEhNFe(bool v) { FbPbFormularioEhNFe = v; }
    QString GetsPbSerieNFe() const { return FsPbSerieNFe; }
    void SetsPbSerieNFe(const QString &v) { FsPbSerieNFe = v; }
    QString GetsPbSerieNFeContingencia() const { return FsPbSerieNFeContingencia; }
    void SetsPbSerieNFeContingencia(const QString &v) { FsPbSerieNFeContingencia = v; }
    QString GetsPbDepartamentoPromocao() const { return FsPbDepartamentoPromocao; }
    void SetsPbDepartamentoPromocao(const QString &v) { FsPbDepartamentoPromocao = v; }

    // ---- fields of the frame -------------------------------------------------------
    int iPvIDSessao = 0;
    int iPvUsuarioFuncao = 0;
    int EmpresaA = -1;
    int RevendaA = -1;
    QStringList sPvPromocoes;
    int iPvEmpresaPromocaoAnt = -1;
    int iPvRevendaPromocaoAnt = -1;
    double tLcDataPromocaoAnt = 0;
    QString sPvDepartamentoPromocaoAnt;
    int Nro_Campanha = 0;
    QString Tipo_Campanha;

    // ---- components ---------------------------------------------------------------
    // Any SQL data set, provider or client dataset of the module by name
    // (ignoring case); null when there is none.
    TSQLDataSet *SqlDataSet(const QString &nome) const;
    TDataSetProvider *Provedor(const QString &nome) const;
    TClientDataSet *ClientDataSet(const QString &nome) const;

    TSQLDataSet *sdsConsulta = nullptr;
    TSQLDataSet *sdsConsultaLoc = nullptr;
    TSQLDataSet *sdsConsultaLoc1 = nullptr;
    TSQLDataSet *sdsNumerador = nullptr;
    TSQLDataSet *sdsMenu = nullptr;
    TClientDataSet *cdsDefault = nullptr;
    TClientDataSet *cdsPermissaoMenuA = nullptr;
    TClientDataSet *cdsPermissaoFuncao = nullptr;
    TClientDataSet *cdsNota = nullptr;
    TClientDataSet *cdsItens = nullptr;
    TClientDataSet *cdsMovtoImpostos = nullptr;
    TClientDataSet *cdsValorPorNCM = nullptr;

    // Key-field handler of sdsMenu (MENU key, ICONE never written).
    void sdsMenuAfterOpen(TDataSet *DataSet);

private:
    void CriaComponentes();
    template <class F>
    void PrimeiroValor(const QString &pCmd, F le);
    bool InicializaDLLs(QString &Texto);
    // Helpers of the calendar and workshop operations (their own .cpp files).
    std::unique_ptr<TSQLDataSet> ConsultaPropria();
    double ValorMeioTurno(int Empresa, int Revenda);
    double DiasUteisMes(int Empresa, int Revenda, int Mes, int Ano, const QString &EmpRevMensagem,
                        TDBXCallback *cbPfMensagem);
    // Links of the OS parts of a contact (request and launch when above 0) to
    // their entry items, with the quantity not returned; owned by the caller.
    std::unique_ptr<TClientDataSet> RetornaVinculosPecaOSMaisTrib(int Empresa, int Revenda,
                                                                  int Contato, int NroSolicitacao,
                                                                  int NroLancamento);
    void ExcluiPecaOSMaisTrib(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                              int NroLancamento);
    void AtualizaSaldoDuasTributacoes(const QString &Sinal, const QString &Titulo, int Empresa,
                                      int Revenda, int NumeroNotaFiscal,
                                      const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                      int Contador, int ItemEstoque, int OrdemItemNf,
                                      double Quantidade);
    void DevolveVinculoAtual(TClientDataSet &Vinculos, double Quantidade);

    // AfterOpen handlers by data set name: keys and fields never written.
    struct TChaves
    {
        QStringList Chaves;
        bool Opcionais = false;
        QStringList NaoGravados;
    };
    QHash<QString, TChaves> FChaves;
    void MarcaChaves(TDataSet *DataSet);

    bool FAtendeLigacao = false;
    int FDDDLigacaoTelefonica = 0;
    int FNroLigacaoTelefonica = 0;
    bool FbPbFormularioEhNFe = false;
    QString FsPbSerieNFe;
    QString FsPbSerieNFeContingencia;
    QString FsPbDepartamentoPromocao;
};

// The module's single instance (set by TdmGeral::SetaConexao).
extern TdmGeralServer *dmGeralServer;
