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
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TSQLConnection;
class TDBXCallback;
class TInsercaoTitulo;

// ---- the run's state ---------------------------------------------------------
// What a run of the module carries from step to step, grouped by the step
// that sets it. The module inherits the groups, so every step names a field
// as before (Erro, ValorTotal, Base_PCC_NF, ...). All cleared when the module
// is created; nothing clears a group as a whole.
namespace estado_integracao {

// Set when a run starts (IntegraFinanceiro, IntegracaoFinanceiraEntrada.cpp)
// and by the module's set-up; read by every step.
struct TExecucao
{
    // Set by MarcaErro (ExecutaProtegido, MarcaErroExcecao); cleared only when
    // a run starts.
    bool Erro = false;
    // The run's date; the formula bonus titles' own entry sets it too.
    rtl::TDateTime DataAtual = 0;
    // 'S': the receivables take the invoice's number (the run's parameter).
    QChar NotaFiscalFatura;
    // The invoice's totals: cleared by the run, summed by the title
    // generation.
    double ValorTotalFaturado = 0;
    double ValorTotalNota = 0;
    // The trade-in change pool: cleared by the run when it starts and when it
    // ends, filled and spent by the return collection
    // (NotaFiscalDevolucaoColeta.cpp, NotaFiscalDevolucaoCompensacao.cpp).
    double ValorAdTroco = 0;
    // The client has a special payment condition: cleared by the run, set by
    // the title generation per condition.
    bool bClienteEspecial = false;
    // The session of the finance library and whether it serves a front cash
    // desk: set by the module's set-up (CriadmServer, the general server).
    int iPvIDSessao = 0;
    bool bPvEhFrenteCaixa = false;
};

// Set by the loaders (IntegracaoFinanceiraCarga.cpp) from the invoice and its
// client; the writers only read them.
struct TNota
{
    // The client's PIS, COFINS and CSLL incidence ("S" or "N").
    QString incide_pis_st;
    QString incide_cofins_st;
    QString incide_csll;
    // 'S': parts and services are billed on separate titles.
    QString sPvTituloSeparado;
};

// Set by the title generation (IntegracaoFinanceiraGeraTitulos.cpp) for each
// condition and installment; the writers it calls advance the counters and
// sums of the title they write.
struct TGeracao
{
    // Sum of the installments written for the current condition, and of their
    // PIS/COFINS/CSLL parts (payable and receivable writers add to them).
    double ValorTotal = 0;
    double ValorTotalPCC = 0;
    // Installment numbers: the current title's (the free-installment search
    // moves it on), the card, post-dated cheque and receivable counters.
    int ParcelasProcessadas = 0;
    int ParcelasProcessadasCartao = 0;
    int ParcelasProcessadasChequePre = 0;
    int ParcelasProcessadasCR = 0;
    // The card condition: its installments, title number, days and the
    // administration fee (the cheque and card writer reads them).
    int ParcelasCartao = 0;
    double NumeroTituloCT = 0;
    int NumeroDiasCartao = 0;
    double Taxa = 0;
    // A card condition (set per card condition): the administrator's fixed
    // due-date flag, the installment amount and its adjustment, the
    // administration fee's total, share and adjustment, and the installment
    // that takes the rest.
    QString sPvVencFixo;
    double dPvValorParcela = 0;
    double dPvAjusteValorTitulo = 0;
    double dPvTotalTaxaAdm = 0;
    double dPvParcelaTaxaAdm = 0;
    double dPvAjusteTaxaAdm = 0;
    int iPvParcelaResto = 0;
    // The installment amounts the generation settled for the current term
    // condition, and for the current card condition with its fee shares,
    // before the condition's first title (ParcelasCondicao.h); empty outside
    // that condition, where a writer called alone settles its own.
    std::vector<double> ValoresParcelas;
    std::vector<double> ValoresParcelasCartao;
    std::vector<double> TaxasParcelasCartao;
    // Running CSLL, PIS and COFINS shares of the condition (the receivable
    // writer adds each title's).
    double tot_csll = 0;
    double tot_pis = 0;
    double tot_cofins = 0;
    // The invoice (FATURA) number drawn for the first receivable installment
    // (receivable and formula writers).
    QString sPvFatura;
    // Set while the generation writes the invoice's last receivable
    // condition: only that condition's last installment takes the invoice's
    // PIS/COFINS/CSLL less what the earlier titles withheld.
    bool bPvUltimaCondicaoReceber = false;
};

// Set by a writer for the title it writes, and read by the statement it
// builds.
struct TTitulo
{
    // The invoice's and the title's PIS/COFINS/CSLL base (cash, cheque and
    // card, payable and receivable writers; one rule, IncidePCC).
    double Base_PCC_NF = 0;
    double Base_PCC_Titulo = 0;
    // The receivable's PCC is withheld on payment (receivable writer, and the
    // cancellation for the titles it undoes).
    bool bPvPCCRegimeCaixa = false;
    // Whether the cash posting counts the contribution, hold-back and
    // floor-plan amounts ("S" or "N"; cash writer, from its parameters).
    QString sPvContribuicao;
    QString sPvHold_back;
    QString sPvFloor_Plan;
    // "  COD. VEICULO: ...  CHASSI: ..." of the invoice's vehicle
    // (MontaTextoVeiculo, the vehicle payables).
    QString sPvVeiculo;
    // The policy's payment condition (BuscaCondicaoPolitica), read by
    // TransfereTituloPolitica.
    int iPvCondicaoPolitica = 0;
};

// Set by the return processing and the cancellation.
struct TDevolucao
{
    // The amount to return (title generation, cancellation) and what the
    // automatic return gave back (IntegracaoFinanceiraDevolucaoValor.cpp).
    double ValorDevolucao = 0;
    double TotalDevolvido = 0;
    // The return invoice's date and number (return writing phase,
    // cancellation).
    rtl::TDateTime DataDevolucao = 0;
    int NotaDevolucao = 0;
    // Something was integrated for the invoice (title generation,
    // cancellations).
    bool Integrou = false;
};

} // namespace estado_integracao

// ---- the module ------------------------------------------------------------------
// Turns a billed invoice into financial records. Built by its owner and bound
// to the shared connection at creation (DataModuleCreate); the owner then
// calls CriadmServer once to set up the finance library. Its steps run on the
// caller's thread and inside the caller's transaction, one run at a time.
//
// Failure rule of every step: a statement that fails goes through
// ExecutaProtegido or MarcaErro, which set Erro and count the failure; no step
// raises to the caller and no step clears Erro (only the start of a run does).
// A routine that must tell whether it failed asks a TEtapa taken when it
// started, never Erro.
class TdmIntegracaoFinanceiraServer : public TModuloServidor,
                                      public estado_integracao::TExecucao,
                                      public estado_integracao::TNota,
                                      public estado_integracao::TGeracao,
                                      public estado_integracao::TTitulo,
                                      public estado_integracao::TDevolucao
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

    // ---- the run (IntegracaoFinanceiraEntrada.cpp) ------------------------------
    // Turns the invoice of billing operation FatOperacao into its financial
    // records: TipoIntegracao "N" normal, "D" return invoice, "C" cancellation
    // (a return invoice's subtype decides between "N" and "D"); any other
    // letter runs nothing. Every SQL dataset of the run is bound to Conexao;
    // nothing here opens, commits or rolls back a transaction. Answers
    // whether the run recorded no failure: Erro is cleared when the run
    // starts and only set afterwards. A DataProcessamento that is no date
    // raises rtl::EConvertError before anything changes. The datasets of the
    // run are closed on every way out, an exception included.
    bool IntegraFinanceiro(TSQLConnection *Conexao, int Empresa, int Revenda, int FatOperacao,
                           const QString &BancoDados, const QString &NotaFatura,
                           const QString &TipoIntegracao, const QString &DataProcessamento,
                           TDBXCallback *cbPfMensagem, int pUsuario, const QString &Tipo,
                           const QString &TestaCaixaAberto, int AOperacaoAnterior);
    // Gives back the vehicle-proposal advances ('B' conditions) a cancelled
    // vehicle invoice paid (iPfOperacao: its financial operation): each
    // payment (the one under that operation on an advance moved to it,
    // whatever its amount) and its receipt deleted, the advance open again ('PP' while other
    // payments remain) under a new financial operation with its history as
    // before the invoice, its accounting entry moved along. Reads on
    // cPfConexao, writes on the run's statement dataset; a failing write
    // fails the run. Answers whether it recorded no failure
    // (IntegracaoFinanceiraPropostaAdiantamento.cpp).
    bool VerificaADCR(TSQLConnection *cPfConexao, int iPfEmpresa, int iPfRevenda,
                      int iPfFatOperacao, int iPfOperacao);

    // Open balance of the advance in the current row of cdsFormaPagamento
    // (value less payments, cut to the cent; Operacao and the two amounts are
    // not read), and whether another advance of the client on the invoice's
    // attendance has exactly the current condition's amount open (to the
    // cent). Revenda_Origem above 0 is the advance's dealership. A failing
    // read fails the run and answers 0 or false.
    double retornaSaldoAd(int Empresa, int Revenda, int Operacao, int Revenda_Origem,
                          double ValorPago, double ValorTitulo);
    bool VerificaProxAdiantamento(int Empresa, int Revenda, int Operacao, int Revenda_Origem,
                                  double ValorPago, double ValorTitulo, double rlcSaldoTitulo);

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
    // The cause of the run's first failure that the database (or another
    // exception) gave: the step, ": " and the engine's text. Empty when the
    // run has none; cleared when a run starts. The caller that reports the
    // failed run shows it first.
    const QString &CausaPrimeiraFalha() const { return FCausaPrimeiraFalha; }
    // Sends the text as a JSON string through the callback and answers the
    // reply; without a callback the text is only written to the text log and
    // the answer is null.
    TJSONValue EnviaMensagem(TDBXCallback *cbPfMensagem, const QString &Texto);

    // The PIS/COFINS/CSLL base, one rule for every writer
    // (IntegracaoFinanceiraTitulo.cpp). The client is subject when any of
    // incide_pis_st, incide_cofins_st and incide_csll is "S".
    bool IncidePCC() const;
    // The invoice's base (current row of cdsInformacaoNota) for a subject
    // client: VAL_BASE_PIS_SUBTRIBUTA when above 0, else
    // VAL_BASE_COFINS_SUBTRIBUTA when above 0; 0 otherwise.
    double BasePCCNotaFiscal() const;
    // A title's share of the invoice's base: Valor / TotalNota * BaseNota to
    // the cent, halves away from zero. 0 without a base, and for an invoice
    // total of 0 (never an infinite amount in a statement).
    static double BasePCCTitulo(double Valor, double TotalNota, double BaseNota);

    // Writes the current exception with the routine's name to the module's
    // text log and calls MarcaErro: the guard of a step whose failure must
    // fail the run.
    void MarcaErroExcecao(const QString &Rotina);

    // The one way a step tells whether it failed: taken when the step
    // starts, Falhou() answers whether a failure was recorded since. Erro
    // also holds the failures of earlier steps of the run, so a writer that
    // read it would skip its own rows (gatehouse, postings, status) after any
    // earlier failure.
    class TEtapa
    {
    public:
        explicit TEtapa(const TdmIntegracaoFinanceiraServer &Modulo)
            : m_modulo(Modulo), m_inicio(Modulo.FalhasRegistradas())
        {
        }
        bool Falhou() const { return m_modulo.FalhasRegistradas() != m_inicio; }

    private:
        const TdmIntegracaoFinanceiraServer &m_modulo;
        int m_inicio;
    };

    // ---- shared look-ups and date routines (IntegracaoFinanceiraConsultas.cpp) --
    // Whether FAT_CLIENTE_PAGTO_ESPECIAL binds the client to the company's
    // condition and that condition is special (CONDICAO_ESPECIAL 'S').
    bool VerificaSeClienteEspecial(int Empresa, int Cliente, int Condicao) const;
    // One month ahead: December to January of the next year, any day of
    // January to 1 February, other months the same day of the next month or,
    // when that month lacks the day (31 March), its last day.
    rtl::TDateTime SomaMesNaData(rtl::TDateTime pData) const;
    // DtaEntradaSaida for the first installment, else DtaEntradaSaida plus the
    // QUANTIDADE_DIAS of the current row of cdsCondicaoDias (QtdDias is not
    // read).
    rtl::TDateTime RetornaDataSePrimeiraParcela(bool bPrimeiraParcela,
                                                rtl::TDateTime DtaEntradaSaida, int QtdDias) const;

    // Any SQL dataset or client dataset of the module by name (case
    // ignored); null when there is none.
    TSQLDataSet *SqlDataSet(const QString &Nome) const;
    TClientDataSet *ClientDataSet(const QString &Nome) const;

    // ---- advance titles and title payments (IntegracaoFinanceiraAdiantamento.cpp) --
    // BaixaAdiantamento, GravaTituloAdiantamento (declared with the writers the
    // title generation calls), retornaSaldoAd, VerificaProxAdiantamento and
    // DiasAjusteVencimento live there too.
    // One payment of a title, as every writer of FIN_TITULO_PAGAMENTO records
    // it: the paid title's key, the payment's number, kind ('P' for the
    // integration's own), department, date (payment and accounting), amount,
    // dealership where it was made, operation and user. A missing department,
    // operation or user is written as null.
    struct TPagamentoTitulo
    {
        int Empresa = 0;
        int Revenda = 0;
        QString Tipo;
        double Titulo = 0;
        QString Duplicata;
        int Cliente = 0;
        int NroPagamento = 0;
        QString TipoCobranca = QStringLiteral("P");
        std::optional<int> Departamento;
        rtl::TDateTime Data = 0;
        double Valor = 0;
        int RevendaPagamento = 0;
        std::optional<int> Operacao;  // none: written as null
        std::optional<int> Usuario;
    };
    // The INSERT of that payment, its seven other amounts (surcharge,
    // discount, fine, hold-back, contribution, floor plan, bonus) 0.00. The
    // caller adds what its payment says beyond that (the *_PGTO columns of an
    // offset, the cross-reference placeholders) before taking the statement.
    static TInsercaoTitulo MontaInsercaoPagamento(const TPagamentoTitulo &Pagamento,
                                                  const QString &BancoDados);
    // A paid title's status once its payments add up to Pagos: "PP" while they
    // fall short of ValorTitulo by more than 0.004, else "PT".
    static QString StatusAposPagamento(double Pagos, double ValorTitulo);

    // ---- cash postings (IntegracaoFinanceiraCaixa.cpp) ------------------------------
    // LancaCaixa (declared with the writers above) writes one CX title of
    // STATUS 'PT' against a cash box whose day is open: origin 'N' for the
    // current condition of the invoice (modes 'N' and 'D' from the title
    // generation, 'C' from the cancellation, which reverses the launched CX
    // title of cdsTitulosLancados); any other origin for the launched title
    // (mode 'A', an advance) or the payment of cdsPagamentos ('P' payment,
    // 'E' its reversal, 'V' a cheque return) being undone. A deactivated box fails the run and the
    // posting goes on; a box whose day is not open fails it and nothing is
    // drawn or written. Statements through ExecutaProtegido; nothing here
    // opens, commits or rolls back a transaction.
    // A new 'Operacao Financeira' in GER_OPERACAO, its number drawn inside
    // the transaction of the run's connection (outside one, on the shared
    // connection with the callback's messages): the one writer of that row.
    // A refused insert sets Erro; the number is answered either way. A
    // negative user is written as null.
    int GravaOperacaoFinanceira(int Empresa, int Revenda, TDBXCallback *cbPfMensagem,
                                rtl::TDateTime Data, int Usuario, const QString &BancoDados);

    // ---- tax titles (IntegracaoFinanceiraTributo.cpp) ------------------------------
    // The history texts of one amount column of a family, by kind: 'S' and
    // any other kind. An empty column matches every amount.
    struct THistoricoTributo
    {
        QString Campo;
        QString Saida;
        QString Outro;
    };
    // One amount of a family's row: its expression over the invoice (CAPA,
    // nulls as 0) and its name in the row.
    struct TValorTributo
    {
        QString Expressao;
        QString Nome;
    };
    // What tells one family of tax titles from another; the query, the
    // writer and its steps are the same for all of them. A column name left
    // empty means the family has no such column. Its SQL pieces are fixed
    // texts of this program, never data.
    struct TFamiliaTributo
    {
        QString Nome;                 // for the text log
        QString Chave;                // the switch, a condition on FIN_PARAMETRO FIN
        QList<TValorTributo> Valores; // a row needs one of them above 0
        QString ColunaOrigem;         // the family's own origin (ORIGEM_DIFAL)
        QString ColunaBanco;          // the family's own bank (BANCO_DIFAL)
        QString ColunaTransacao;      // GRUPO and TRANSACAO are written only
        QString ColunaGrupo;          // when the family has these columns
        QStringList ColunasParametro; // further FIN_PARAMETRO columns of the row
        // The entry-side condition and origin whatever the kind, and the
        // other-state condition only for exits.
        bool SempreCondicaoEntrada = false;
        bool InterestadualSoSaida = false;
        QList<THistoricoTributo> Historicos;
        // Duplicate guard: the HISTORICO pattern of the family's titles
        // already written for the invoice (empty: no guard). The row's
        // amounts together are its whole amount.
        QString PadraoDuplicado;
        // "mtError#$#..." sent when a forecast title finds no PREVISAO on the
        // invoice.
        QString ErroPrevisao;
        // The question for a state without collecting body; "%1" is the state.
        QString PerguntaFornecedor;
        // Not empty: the title needs the condition's bank, and without one
        // this warning is shown (OK only) and the title fails.
        QString AvisoSemBanco;
    };
    static const TFamiliaTributo &FamiliaDIFAL();
    static const TFamiliaTributo &FamiliaFCP();
    static const TFamiliaTributo &FamiliaICMSAntecipado();
    static const TFamiliaTributo &FamiliaICMSRetido();
    static const TFamiliaTributo &FamiliaFunrural();

    // ---- costing-formula bonus titles (IntegracaoFinanceiraFormula.cpp) -------------
    // The titles of the costing-formula lines of the direct-sale proposal's
    // vehicle that ask for one, under a new financial operation of
    // DataProcessamento (none when no line does). Every SQL dataset of the
    // module is bound to Conexao first; DataAtual becomes DataProcessamento.
    // Answers whether this call recorded no failure; Erro is never cleared
    // here; the caller owns the transaction. A DataProcessamento that is no
    // date raises before anything is written; the reads raise as well.
    bool PegaInformacaoFormulaVD(int Empresa, int Revenda, int Proposta, int Usuario,
                                 const QString &DataProcessamento, const QString &BancoDados,
                                 TSQLConnection *Conexao, TDBXCallback *cbPfMensagem);

    // ---- the state: the components, in their designed order, then the
    // module's own; the run's state is in the groups of estado_integracao the
    // module inherits (above), each saying which step sets it. -----------------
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

    // DUPLICATA holds three characters: a title has at most 999 installments,
    // and the installment counters below reach that far.
    static constexpr int kLimiteParcelas = 999;

private:
    // The module's own state, beside the groups of estado_integracao it
    // inherits. The caller's callback while a run (IntegraFinanceiro) or a writer runs,
    // for the steps it calls that take none of their own.
    TDBXCallback *FcbEtapa = nullptr;
    // Set while a statement of ExecutaSemGuarda (the cancellation) runs: an
    // exception that finds it set is the caller's.
    bool FSemGuarda = false;
    // Keys (ChaveTituloLancado) of the titles this cancellation's return
    // turned "DE": the title loop leaves them so.
    QSet<QString> FTitulosDevolvidos;
    // Failures counted since the module was created (MarcaErro), and the
    // run's first cause (RegistraCausaFalha; cleared when a run starts).
    int FFalhas = 0;
    QString FCausaPrimeiraFalha;

protected:
    // ---- loaders (IntegracaoFinanceiraCarga.cpp). They raise on a failing
    // statement and never touch Erro. ----------------------------------------------
    // The invoice header into cdsInformacaoNota (one row), restricted by the
    // first letter of Tipo to invoices with such lines; the client's PIS,
    // COFINS and CSLL incidence. True when the invoice was found.
    bool CarregaInformacaoNota(int Empresa, int Revenda, int FatOperacao, const QString &Tipo);
    // The invoice's payment conditions into cdsCondicoesNota (grouped or
    // plain form) and sPvTituloSeparado; reads the current invoice row. True
    // when a condition was found.
    bool CarregaCondicoesNota(int Empresa, int Revenda, int FatOperacao, const QString &Tipo);
    // The installment days of the current condition into cdsCondicaoDias
    // (special-client installments when bClienteEspecial).
    void CarregaCondicaoDias(int Empresa);
    // The installment days of iPvCondicaoPolitica into cdsCondicaoDiasPolitica.
    void CarregaCondicaoDiasPolitica(int Empresa);

    // ---- steps of the run --------------------------------------------------------------
    // Undoes what the integration wrote for the invoice
    // (IntegracaoFinanceiraCancelamento.cpp).
    void CancelaIntegracao(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                           QChar TipoIntegracao, rtl::TDateTime DataProcessamento,
                           TDBXCallback *cbPfMensagem, int pUsuario);
    // A return invoice (mode 'D' once its conditions are loaded): the return
    // run's holder, the title generation (which collects what the returned
    // invoice's titles give back), then its writing phase
    // (NotaFiscalDevolucaoGravacao.cpp).
    void IntegraNotaDevolucao(int Empresa, int Revenda, int FatOperacao,
                              const QString &BancoDados, QChar TipoIntegracao,
                              TDBXCallback *cbPfMensagem, const QString &Tipo,
                              const QString &TestaCaixaAberto, int AOperacaoAnterior);
    // The client's purchase statistics in FAT_CLIENTE; its failures never
    // reach Erro, they are only logged (IntegracaoFinanceiraCredito.cpp).
    void AtualizaEstatisticaCliente(int Cliente, const QString &BancoDados,
                                    rtl::TDateTime DataProcessamento);

    // ---- title generation (IntegracaoFinanceiraGeraTitulos.cpp) --------------------
    // The titles of the invoice's conditions by payment type, condition after
    // condition, until one fails (Erro set). Clears nothing of Erro; an
    // exception of a loader fails the run and goes no further.
    void GeraTitulos(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                     QChar TipoIntegracao, TDBXCallback *cbPfMensagem, const QString &Tipo,
                     const QString &TestaCaixaAberto, int AOperacaoAnterior);
    // Advance condition ('A', 'B'), current row of cdsCondicoesNota: a new
    // payable advance for a negative amount (or the proposal's titles moved,
    // 'B'), then the advance found for it paid. DiferencaAdiantamento carries
    // what an advance could not cover to the next advance row only.
    void GeraTitulosAdiantamento(int Empresa, int Revenda, int FatOperacao,
                                 const QString &BancoDados, TDBXCallback *cbPfMensagem,
                                 const QString &Tipo, bool IntegraContabil,
                                 double &DiferencaAdiantamento);
    // Card condition ('Q', 'T'), current row of cdsCondicoesNota: the titles of
    // an earlier operation moved to this invoice (AOperacaoAnterior > 0) or the
    // bank's fee and days read, then one card title per installment.
    void GeraTitulosCartao(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                           TDBXCallback *cbPfMensagem, int AOperacaoAnterior);
    // Installment amounts, fee and remainders of the current card condition
    // (ParcelasCartao and Taxa set); the remainders go to iPvParcelaResto.
    void CalculaTaxaCartao();

    // ---- installment amounts (IntegracaoFinanceiraParcelas.cpp) ------------------
    // The amounts of the current condition's installments, one per row of
    // cdsCondicaoDias (one for kind 'N'), by integracao::ReparteParcelas: the
    // receivable's (Pagar false: net of the administration fee, the ISS
    // withheld off the first) or the payable's (Pagar true). Empty when the
    // amount cannot be split into them: Erro set and RecusaParcelas sent.
    std::optional<std::vector<double>> ParcelasCondicao(bool Pagar, TDBXCallback *cbPfMensagem);
    // The amount of installment ParcelasProcessadasCR of the current
    // condition: the generation's (ValoresParcelas), else ParcelasCondicao's.
    // False (Erro set) when the condition's amount cannot be split.
    bool ValorParcelaCondicao(bool Pagar, double &Valor);
    // The administration fee a receivable of that amount gives up
    // (DESCONTAR_TAXA_ADMIN_PAGTO_TR 'S' of the current condition), else 0.
    double TaxaDescontadaReceber(double Valor) const;
    // Erro set and the refusal sent: the invoice's and the condition's amount
    // Valor does not make Parcelas installments of at least one cent.
    void RecusaParcelas(double Valor, int Parcelas, TDBXCallback *cbPfMensagem);
    // Moves the vehicle proposal's titles paid with the current condition to
    // the invoice's operation, their accounting entries too. Failures set Erro.
    void TransfereTitulosProposta(int Empresa, int Revenda, int Contato, int Operacao,
                                  int NumeroNota, QChar TipoPagto, TDBXCallback *cbPfMensagem);
    // The advance that pays the current condition, into cdsFormaPagamento
    // (TITULO, DUPLICATA, REVENDA_TITULO, CLIENTE); five sources in order.
    bool LocalizaAdiantamento(int Empresa, int Revenda, int Contato, int Condicao, int NroDias,
                              TDBXCallback *cbPfMensagem);
    // The proposal's cheque (Tipo 1) or card (Tipo 2) of the current
    // condition's amount with its balance open, into cdsFormaPagamento.
    bool LocalizaPagamentoProposta(int Empresa, int Revenda, int Tipo, int Contato);

    // ---- writers the generation calls: cash (IntegracaoFinanceiraCaixa.cpp), cheque
    // and card (IntegracaoFinanceiraCheque.cpp), advances
    // (IntegracaoFinanceiraAdiantamento.cpp), the client's credit
    // (IntegracaoFinanceiraCredito.cpp). ------------------------------------------------
    void LancaCaixa(int Empresa, int Revenda, int Operacao, const QString &BancoDados,
                    QChar TipoIntegracao, QChar Origem, TDBXCallback *cbPfMensagem, int Usuario,
                    bool IntegraContabil, const QString &TestaCaixaAberto);
    void GravaTituloCheque(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados);
    void GravaTituloCartao(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados);
    void BaixaAdiantamento(int Empresa, int Revenda, int Operacao, const QString &BancoDados,
                           TDBXCallback *cbPfMensagem, int RevendaTitulo, int Condicao,
                           bool Contabiliza);
    // Valor 0: the condition's amount.
    void GravaTituloAdiantamento(int Empresa, int Revenda, int FatOperacao,
                                 const QString &BancoDados, double &Titulo, QString &Duplicata,
                                 QChar PagarReceber, TDBXCallback *cbPfMensagem, bool Contabiliza,
                                 double Valor = 0);
    void UtilizaCreditoCliente(int Empresa, int Revenda, const QString &BancoDados);

    // ---- look-ups (IntegracaoFinanceiraConsultas.cpp) ---------------------------
    // FAT_CLIENTE.TITULO_PREVISAO of the client ("N" for an empty client or no
    // row). A client text that is not a whole number raises naming it.
    void BuscaTituloPrevisao(const QString &Cliente, QString &Resultado) const;
    // FIN_ORIGEM.GERAR_PREVISAO_PAGAR of the origin ("N" for an empty or
    // unknown origin); an origin that is not a whole number raises.
    void BuscaGerarPrevisaoPagar(int Empresa, int Revenda, QString &Resultado,
                                 const QString &Origem) const;
    // A calendar row: business day only when TIPO_DA_DATA is 'N'; no row:
    // every day but Saturday and Sunday.
    bool EhDiaUtil(int Empresa, int Revenda, const QString &BancoDados, rtl::TDateTime Data) const;
    // The bank's TAXA_COBRANCA when the department and the client are charged
    // (COBRA_TAXA 'S'); 0 for bank 0 and otherwise.
    double BuscaTaxaCobranca(int Empresa, int Revenda, int Departamento, int Cliente, int Banco) const;
    // The origin as it stands when FIN_ORIGEM of the company and dealership
    // has it, else "null" (an empty origin too); an origin that is not a
    // whole number raises naming it.
    void VerificaOrigem(int Empresa, int Revenda, QString &Resultado, const QString &Origem) const;
    // sPvVeiculo := "  COD. VEICULO: <VEICULO>  CHASSI: <CHASSI>" of the
    // invoice's first vehicle, empty when none. True when found.
    bool MontaTextoVeiculo(int Empresa, int Revenda, int FatOperacao);

    // ---- the title row's neighbours (IntegracaoFinanceiraTitulo.cpp) -------------
    // The gatehouse release row of a title of a workshop ('O') or sales ('V')
    // department; nothing for other departments. A failure sets Erro.
    void GravaPortaria(int Empresa, int Revenda, int RevendaTitulo, double Valor,
                       const QString &Situacao, const QString &TipoTitulo,
                       const QString &NroAprovacao, const QString &Duplicata, int Departamento,
                       int Cliente, int Operacao, double Titulo);
    // Whether a FIN_TITULO row of the company and dealership holds that
    // title, installment, kind and client.
    bool ParcelaOcupada(int Empresa, int Revenda, double Titulo, const QString &Duplicata,
                        const QString &Tipo, int Cliente) const;
    // The one search of every writer for its installment: from Parcela on,
    // the first installment of the title no row holds, left in Parcela.
    // Past kLimiteParcelas the title is refused: the failure is recorded,
    // the message names the limit and Origem (what the title is written for,
    // "Condição de pagamento 21") and false is answered.
    bool ProcuraParcelaLivre(int &Parcela, int Empresa, int Revenda, double Titulo,
                             const QString &Tipo, int Cliente, const QString &Origem,
                             TDBXCallback *cbPfMensagem);
    // "Condição de pagamento <CONDICAO>" of the current condition.
    QString OrigemCondicao() const;
    // The payer of the attendance's leasing (CDC-financed) vehicle proposal of
    // this company and dealership; 0 when none applies.
    int BuscaClienteLeasing(int Empresa, int Revenda, int Contato) const;
    int BuscaClienteCDC(int Empresa, int Revenda, int Contato) const;
    // The title's shares of the invoice's CSLL, PIS and COFINS: each amount
    // times ValorTitulo / TotalNota, to the cent, halves away from zero; all 0
    // for an invoice total of 0.
    static void RateiaPCCTitulo(double TotalNota, double ValorTitulo, double ValorCSLL,
                                double ValorPIS, double ValorCOFINS, double &TituloCSLL,
                                double &TituloPIS, double &TituloCOFINS);
    // Stamps CONTATO_SERVIU_BASE_PCC with the attendance on the client's
    // receivables listed in TitulosSomados ("#"-parts "title-installment;").
    // Its updates log their failures and go on; Erro is left as it was.
    void MarcaContatoBasePCC(int Empresa, int Revenda, int Contato, int Cliente,
                             const QString &TitulosSomados);

    // ---- receivable titles (IntegracaoFinanceiraTituloReceber.cpp) ---------------
    // One receivable title (CR) for the current invoice, condition and
    // installment rows; Valor 0 takes the amount from the condition. Then the
    // proposal-payment link and the gatehouse row. Failures set Erro.
    void GravaTituloReceber(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                            double Valor, TDBXCallback *cbPfMensagem);
    // Links ('N') or unlinks (other letters) the vehicle-proposal payment of a
    // title, then (link mode, a normal exit) offsets the trade-in and pays
    // off the aggregated discount (IntegracaoFinanceiraPropostaVinculo.cpp).
    // Answers whether this call added no failure; Erro is never cleared.
    bool VinculaPagamentoProposta(int Empresa, int Revenda, TDBXCallback *cbPfMensagem,
                                  QChar Modo, rtl::TDateTime Vencimento, double Valor,
                                  const QString &BancoDados, const QString &Tipo,
                                  const QString &Duplicata, int Condicao, int Cliente,
                                  double Titulo, int Operacao, int Contato);
    // Days to move a due date off a holiday or weekend of the session
    // dealership's calendar: 1 for a holiday, 2 for a Saturday and 1 for a
    // Sunday that have a calendar row, else 0 (IntegracaoFinanceiraAdiantamento.cpp).
    int DiasAjusteVencimento(const QString &BancoDados, rtl::TDateTime Data);

    // How the dealership's calendar classes a date: 0 a working day or no
    // calendar row, 1 a holiday on a weekday, 2 a Saturday or Sunday with a
    // row (a holiday on a Sunday too).
    int TipoDiaCalendario(int Empresa, int Revenda, const QString &BancoDados, rtl::TDateTime Data) const;

    // ---- vehicle-proposal offsets (IntegracaoFinanceiraPropostaVinculo.cpp) ------
    // The trade-in payments of the invoice's proposal whose receivable and
    // used-vehicle payable are both open: each pair paid against the other
    // under one new financial operation. Failures set Erro; the next payment
    // is still tried.
    void CompensaUsadoContaPagar(int Empresa, int Revenda, TDBXCallback *cbPfMensagem,
                                 const QString &BancoDados, int Operacao);
    // The aggregated-discount payments of the proposal whose receivable is
    // open: the receivable paid off under one new financial operation, its
    // history the payment's description.
    void BaixaDescontoAgregado(int Empresa, int Revenda, TDBXCallback *cbPfMensagem,
                               const QString &BancoDados, int Operacao);

    // ---- vehicle purchase payables (IntegracaoFinanceiraVeiculo.cpp) -------------
    // These steps never touch Erro: a due date or index that cannot be written
    // leaves the title as the generation wrote it (only the text log hears of
    // it). Their reads are not guarded: a failing read, or a list of origins
    // that is not numbers, raises to the caller, which rolls back.
    // Due dates of the purchase payables (CP, AD, open) of the new vehicles
    // this exit invoice of the dealership sells: days after the sale
    // (calendar or business days, or the days of the bank that guarantees the
    // purchase), never before the grace after the purchase document. The
    // rule of FIN_PARAMETRO, overridden per title by its vehicle's
    // commercialisation type. Without a list of origins on the type only the
    // largest title is dated; a rule by commercial policy ends the step with
    // no date written, after the transfer by commercial policy of the
    // purchase's payable when the policy has a condition for the whole days
    // in stock (the transfer's failures, unlike these steps', set Erro).
    void AtualizaVencimentoVeiculo(int Empresa, int Revenda, int FatOperacao,
                                   const QString &BancoDados);
    // Due date of the open payable of the bank guarantee of a used vehicle of
    // the attendance's proposal: DIAS_VENCTO_VEICULO_GARANTIA business days
    // after the current invoice row's DTA_ENTRADA_SAIDA.
    void AtualizaVencimentoGarantia(int Empresa, int Revenda, int Contato,
                                    const QString &BancoDados);
    // Price index (INDICE, TIPO_INDICE) of FIN_PARAMETRO, overridden by the
    // commercialisation type, on the purchase payable of the new vehicle of
    // this entry invoice of the dealership. BancoDados is not read.
    void AtualizaIndiceCompra(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados);
    // sPvVeiculo := "  SINISTRO: <SINISTRO>  PLACA SINISTRO: <PLACA>" of the
    // invoice (each part only when filled). True when the invoice exists.
    bool MontaTextoSinistro(int Empresa, int Revenda, int FatOperacao);

    // ---- transfer by commercial policy (IntegracaoFinanceiraPolitica.cpp) ----------
    // Whether a FIN_POLITICA_DIAS range of the policy covers Dias (both ends
    // included); its condition goes to iPvCondicaoPolitica, which stays as it
    // was otherwise.
    bool BuscaCondicaoPolitica(int Empresa, int Revenda, int Dias, int Politica);
    // Replaces the one open payable of operation Operacao of dealership
    // Revenda (the purchase's) whose origin belongs to the policy by the
    // installments of iPvCondicaoPolitica, keeping it in FIN_TITULO_ORIGEM;
    // the payables of the operation no longer open are told to the users of
    // function 286. None, two or more such payables, or a condition without
    // installments: nothing is transferred. The first failing statement
    // records the failure and ends the transfer; nothing here opens, commits
    // or rolls back a transaction.
    void TransfereTituloPolitica(int Empresa, int Revenda, int Operacao, int Politica);
    // One unread GER_MENSAGEM from user 0 to every user of the function,
    // stamped with the run's date and the clock's time of day, a second's
    // pause after each. A failing insert raises.
    void EnviaMensagemFuncao(int Funcao, const QString &Assunto, const QString &Mensagem,
                             const QString &BancoDados);

    // ---- payable titles (IntegracaoFinanceiraTituloPagar.cpp) ---------------------
    // One payable title (CP) of an entry invoice for the current invoice,
    // condition and installment rows; Valor 0 takes the amount from the
    // condition. With Contabiliza the cross reference fills the statement's
    // placeholders (-1: no row) and an inserted title is posted to the
    // accounting; without it the placeholders go. Then the link of the
    // proposal payment the invoice names. Failures set Erro.
    void GravaTituloPagar(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                          double Valor, TDBXCallback *cbPfMensagem, bool Contabiliza);
    // Records on the proposal payment the invoice names (VEIPAGTO_*) the
    // invoice's payable of lowest installment, of the billing client when
    // there is one, unless a payable is recorded there already. A refused
    // update sets Erro (IntegracaoFinanceiraPropostaAdiantamento.cpp).
    void VinculaTituloPagarProposta(int Empresa, int Revenda);

    // Whether the posting's box has CAIXA_INATIVO 'S' in FIN_CAIXA.
    bool CaixaDesativado(int Empresa, int Revenda, QChar Origem, QChar TipoIntegracao);
    // Whether the posting's box is open on the day the posting is checked
    // against (Data: the processing date, or the invoice's date for origin
    // 'N' outside a cancellation). A posting without box is refused.
    bool VerificaCaixaDisponivel(int Empresa, int Revenda, rtl::TDateTime &Data, bool &Transporta,
                                 QChar Origem, QChar TipoIntegracao, const QString &BancoDados);
    // The box's day: no FIN_SALDO_CAIXA row refuses; an open day accepts; a
    // closed day accepts, with Transporta, only a non-operational box
    // (OPERACIONAL 'N') for a session user holding function 270.
    bool CaixaAberto(int Empresa, int Revenda, bool &Transporta, rtl::TDateTime Data,
                     const QString &BancoDados, int Caixa);
    // Moves every balance of the box after Data by Valor; false when the
    // statement failed (Erro set).
    bool AtualizaSaldoCaixa(int Empresa, int Revenda, double Valor, rtl::TDateTime Data,
                            int Caixa);

    // The origin's switches sPvHold_back, sPvFloor_Plan, sPvContribuicao:
    // 'S', or the CONSIDERAR_ columns of its FIN_ORIGEM row when there is one.
    void CarregaParametrosOrigem(int Empresa, int Revenda, const QString &Origem);

    // ---- cancellation (IntegracaoFinanceiraCancelamento.cpp) ------------------------
    // CancelaIntegracao (declared with the steps of the run) undoes what the
    // integration wrote for the invoice, title after title of its operation;
    // it never clears Erro, and treats nothing once it is set. A return
    // invoice goes to CancelaNotaDevolucao
    // (IntegracaoFinanceiraCancelamentoDevolucao.cpp). A title whose origin
    // amount goes back to the client runs DevolveValorOrigem.
    // The titles of operation Operacao (Titulo -1: all; else the one title
    // Titulo/Duplicata/Tipo) into cdsTitulosLancados, by TIPO, TITULO,
    // DUPLICATA; Modo "D" takes the operation's payments when it has no
    // title and the current condition returns automatically. An advance used
    // up (not on account) stands for its proposal's receivable when there is
    // one. True when the query found rows.
    bool CarregaTitulosLancados(int Empresa, int Revenda, int Operacao, int Titulo,
                                const QString &Duplicata, const QString &Tipo, const QString &Modo);
    // Whether the current launched title has payments (any sum not zero in
    // cents); Pagamentos, when given, receives their sum (0 for none).
    bool TituloTemPagamento(int Empresa, int Revenda, double *Pagamentos = nullptr);
    // Whether any launched title may be undone: the first with payments or
    // with a return invoice's returns fails the run with a message that
    // names the invoice, the title and the cause; nothing is changed.
    bool TitulosCancelaveis(int Empresa, int Revenda, TDBXCallback *cbPfMensagem);
    QString DevolucaoDoTituloLancado(int Empresa, int Revenda);
    // The current launched title 'CA' (USUARIO_OPERACAO when Usuario is not
    // -1); in cash regime, the titles marked with the invoice's attendance
    // Contato lose the mark.
    void CancelaTitulo(int Empresa, int Revenda, const QString &BancoDados, int Usuario, int Contato);
    // The gatehouse release rows of the title `Chave` (" where ..." of its
    // key) still awaiting the gate (SITUACAO 'N') deleted; with FatOperacao
    // above 0 only those that invoice wrote. A failure sets Erro.
    void ExcluiLiberacoesPortaria(const QString &Chave, int FatOperacao = -1);
    // The current launched title deleted with what hangs on it.
    void ExcluiTitulo(int Empresa, int Revenda, const QString &BancoDados);
    // The current launched cheque or card moved to a new financial operation.
    void RelancaCheque(int Empresa, int Revenda, const QString &BancoDados, int Usuario,
                       rtl::TDateTime DataProcessamento, TDBXCallback *cbPfMensagem);
    // The origin amounts of the invoice's titles of an operation (0 for none).
    double SomaTitulosOrigem(int Empresa, int Revenda, int FatOperacao, int Operacao);
    // The advance payments the invoice's operation wrote (an invoice with an
    // advance condition) taken back, found by title and payment number
    // whatever their amounts; each advance 'PP' or 'EM' again. A payment that
    // cannot be taken back fails the run with a message naming it.
    void EstornaAdiantamentosNota(int Empresa, int Revenda, int Operacao, const QString &BancoDados);

    // ---- automatic return of origin amounts (IntegracaoFinanceiraDevolucaoValor.cpp) --
    // Gives ValorDevolucao (dated DataDevolucao, invoice NotaDevolucao) back
    // to the client of invoice FatOperacao: return records on the open titles
    // of the invoice's operation that allow them, then on its vehicle
    // proposal's, and what they cannot take as a new payable, advance
    // (entry invoices) or receivable. A remainder written counts as
    // returned. Erro is never cleared here. The delete of the origin rows and
    // the alert raise to the caller of IntegraFinanceiro (TipoIntegracao is
    // not read). Reloads cdsTitulosLancados, cdsInformacaoNota,
    // cdsCondicoesNota and cdsCondicaoDias.
    void DevolveValorOrigem(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                            QChar TipoIntegracao, TDBXCallback *cbPfMensagem);
    // One FIN_DEVOLUCAO row on the current launched title for what is left
    // to return, at most its open balance; a balance returned in full turns
    // the title "DE". Failures set Erro.
    void GravaDevolucaoTitulo(int Empresa, int Revenda, const QString &BancoDados);
    // The advance the first payment of the attendance's vehicle proposal
    // names (its used-up advance standing for the proposal's receivable)
    // into cdsTitulosLancados; false, the dataset untouched, when there is
    // none.
    bool CarregaTitulosProposta(int Empresa, int Revenda, int Contato);
    // FIN_PARAMETRO.TIPO_DEVOLUCAO_AUTOMATICA: 1 payable, 2 advance (1 when
    // unset).
    int BuscaTipoDevolucaoAutomatica(int Empresa, int Revenda);
    // An unread GER_MENSAGEM from user 0 to every user of
    // FIN_PARAMETRO.USU_ALERTA_DEVOLUCAO, stamped with the run's date and the
    // time of day, a second earlier while that moment is taken for the
    // user. A list code that is not a number and a failing insert raise.
    void AvisaCreditoDevolucao(int Empresa, int Revenda, const QString &Mensagem,
                               const QString &BancoDados);

    // ---- cancellation of a return invoice (IntegracaoFinanceiraCancelamentoDevolucao.cpp) --
    // CancelaIntegracao hands a return invoice (subtype "D") to
    // CancelaNotaDevolucao: with the automatic return on, its own titles are
    // undone and, unless a cash posting was reversed, what its offsetting
    // wrote on the returned invoice's titles is taken back; with it off, its
    // titles, the return rows under its operation and its advance payments.
    // FIN_PARAMETRO.DEVOLUCAO_AUTOMATICA: on when there is no row, when it is
    // null and when it is "S".
    bool DevolucaoAutomaticaAtiva(int Empresa, int Revenda);
    // The titles of invoice FatOperacao marked to be excluded on a return
    // (EXCLUI_TITULO_NA_DEVOLUCAO "S") whose condition does not return
    // automatically (null counts as not); 0 when none or not above 0.
    double SomaTitulosExcluidos(int Empresa, int Revenda, int FatOperacao);
    // The return rows under operation Operacao taken back: each returned
    // title "PP" (payments above 0) or "EM", then the rows deleted.
    void EstornaDevolucoesNota(int Empresa, int Revenda, int Operacao, const QString &BancoDados);
    // The current launched title's returns, in NRO_DEVOLUCAO order, deleted
    // (or the one crossing Limite reduced by what was left) while Devolvido
    // is below Limite; Devolvido grows by each row's whole amount. Then the
    // title's STATUS from its payments and remaining returns.
    void EstornaDevolucoesTitulo(int Empresa, int Revenda, const QString &BancoDados, double Limite,
                                 double &Devolvido);
    // The current launched title's payments on account (TIPO_COBRANCA 'P'),
    // in NRO_PAGAMENTO order: one not above Limite - Pago is deleted, a
    // larger one stays; Pago grows by each; the STATUS after every row.
    void EstornaPagamentosPorConta(int Empresa, int Revenda, const QString &BancoDados, double Limite,
                                   double &Pago);

    // The DIFAL payable titles of a normal entry or exit invoice (the current
    // row of cdsInformacaoNota) to another state: one per positive share, to
    // the collecting body of its state. A state without body asks the user;
    // false records a failure and stops, any other answer skips the share.
    // Always true: failures travel in Erro (never cleared here).
    bool GeraTitulosDIFAL(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                          TSQLConnection *Conexao, TDBXCallback *cbPfMensagem);
    // The FCP/FECOP payable titles: per row, FCP ST, poverty-fund ICMS and
    // (under its own switch) FCP ST to collect, each when positive, to one
    // collecting body; the body is tested once before the row's titles.
    bool GeraTitulosFCP(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                        TSQLConnection *Conexao, TDBXCallback *cbPfMensagem);
    // One title per row to the collecting body of the dealership's state;
    // each stops at the first failure of its own.
    bool GeraTitulosICMSAntecipado(int Empresa, int Revenda, int FatOperacao,
                                   const QString &BancoDados, TSQLConnection *Conexao,
                                   TDBXCallback *cbPfMensagem);
    bool GeraTitulosICMSRetido(int Empresa, int Revenda, int FatOperacao,
                               const QString &BancoDados, TSQLConnection *Conexao,
                               TDBXCallback *cbPfMensagem);
    bool GeraTitulosFunrural(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                             TSQLConnection *Conexao, TDBXCallback *cbPfMensagem);
    // The kind of the current invoice for a tax family: "E" or "S" for a
    // normal entry or exit, "S" for a transfer when the FIN_PARAMETRO
    // switch `ChaveTransferencia` (empty: none) is 'S', else empty.
    QString TipoNotaTributo(int Empresa, int Revenda, const QString &ChaveTransferencia);
    // The drivers of the families with one title per row to CLIENTE_REVENDA.
    void GeraTitulosTributoUnico(const TFamiliaTributo &Familia, TSQLDataSet *sds,
                                 TClientDataSet *cds, int Empresa, int Revenda, int FatOperacao,
                                 const QString &BancoDados, TDBXCallback *cbPfMensagem,
                                 const QString &TipoNota);
    // The family's rows of the invoice for the kind ('E' or 'S') into `cds`
    // through `sds`: the invoice's columns, the amounts, CONDICAO and ORIGEM
    // of the kind, both collecting bodies and states, the condition's
    // TIPO_PAGTO and DTA_BASE_PAGAMENTO, the family's columns. Only rows
    // under the switch, with an amount above 0 and (as the family says) to
    // another state than the session dealership's. A failure raises.
    void AbreTributo(const TFamiliaTributo &Familia, TSQLDataSet *sds, TClientDataSet *cds,
                     int Empresa, int Revenda, int FatOperacao, const QString &TipoNota);
    // One CP title of a family for the current row of `Linha` (the family's
    // client dataset) to `Fornecedor`: free installment, origin, forecast and
    // installment, bank, cross reference, insert, accounting posting. True
    // when it recorded no failure (a title skipped by the duplicate guard is
    // no failure). CampoValor picks the history of the amount column.
    bool GravaTituloTributo(const TFamiliaTributo &Familia, TClientDataSet *Linha, int Empresa,
                            int Revenda, int FatOperacao, const QString &BancoDados, double Valor,
                            TDBXCallback *cbPfMensagem, const QString &TipoNota, int Fornecedor,
                            const QString &CampoValor = QString());
    // Steps of the writer.
    void CarregaDiasCondicaoTributo(int Empresa, TClientDataSet *Linha);
    int BuscaBancoCondicaoTributo(TClientDataSet *Linha);
    QString DefineOrigemTributo(const TFamiliaTributo &Familia, TClientDataSet *Linha);
    // False when the forecast cannot be written (the family's error sent).
    bool DefinePrevisaoDuplicata(const TFamiliaTributo &Familia, int Empresa, int Revenda,
                                 const QString &Origem, int Fornecedor, double Titulo,
                                 TDBXCallback *cbPfMensagem, QString &Previsao,
                                 QString &Duplicata);
    rtl::TDateTime CalculaVencimentoTributo(int Empresa, TClientDataSet *Linha);
    // Asks whether to go on without the collecting body of the state. False
    // when the answer is JSON false (the failure is recorded).
    bool PerguntaFornecedorTributo(const TFamiliaTributo &Familia, const QString &UF,
                                   TDBXCallback *cbPfMensagem);
    // Amount of guarded titles the running driver has written: they do not
    // count against its later shares.
    double dPvTributoGravadoChamada = 0;

    // ---- return run (NotaFiscalDevolucaoColeta.cpp, NotaFiscalDevolucaoGravacao.cpp) --
    // Whether the title generation runs as a return: mode 'D' on an invoice
    // whose SUBTIPO_TRANSACAO is 'D'.
    bool ExecucaoDevolucao(QChar TipoIntegracao) const;
    // Before the walk over the conditions, the first one current: the
    // original invoice's trade-in change advances, bonus titles and, when
    // the first condition's DEVOLUCAO_AUTOMATICA and
    // DEVOLUCAO_AUTOMATICA_CARTAO are both 'S', card titles collected into
    // the running return's holder. An exception sets Erro.
    void ColetaDevolucaoInicial(TDBXCallback *cbPfMensagem);
    // Whether the automatic return takes the current condition (neither 'D'
    // nor 'C', DEVOLUCAO_AUTOMATICA 'S', the invoice names its original):
    // then its installment days are loaded and, unless
    // DEVOLUCAO_AUTOMATICA_CARTAO is 'S', the titles of its TIPO_PAGTO
    // collected; no ordinary writer runs for it. Exceptions pass.
    bool ColetaDevolucaoCondicao(int Empresa, TDBXCallback *cbPfMensagem);
    // Whether the automatic return takes the current condition (the test of
    // ColetaDevolucaoCondicao, nothing loaded or collected).
    bool CondicaoDaDevolucaoAutomatica() const;
    // The writing phase of a return run, in order: the trade-in change
    // advances, the invoiced and financed titles' payments and returns, the
    // card and bonus titles' returns, the difference titles. An exception
    // sets Erro and ends the phase; what was written stays for the caller's
    // transaction. Only Operacao (the return invoice's), BancoDados and the
    // callback are read.
    void GravaDevolucaoAutomatica(int Empresa, int Revenda, int FatOperacao, int Operacao,
                                  const QString &BancoDados, QChar TipoIntegracao,
                                  TDBXCallback *cbPfMensagem);

    // ---- ICMS ST (GNRE) payable titles (IntegracaoFinanceiraGnre.cpp) ----------------
    // The ICMS ST payable titles of a normal entry (VALORST_NAO_DESTACADO) or
    // exit (VAL_ICMS_RETIDO), and of a transfer under GERA_TITULO_TRANSF_ICMS_ST,
    // under the switch CALCGERA_TIT_ICMSST_NAO_DESTAC: one per row of
    // cdsInformacaoSTDif, in any state, nobody asked; a failed title does not
    // stop the next. Always true: failures travel in Erro (never cleared).
    bool GeraTitulosICMSST(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                           TSQLConnection *Conexao, TDBXCallback *cbPfMensagem);
    // One CP title of the current row of cdsInformacaoSTDif: to the partner
    // state's body on an exit, else the dealership state's (without either
    // the title is refused with a message naming the state and the run
    // fails); the installment, forecast and due date of the tax families,
    // the condition's bank (none: BANCO null), cross reference, insert,
    // accounting posting. The text argument is not read. Always false (the
    // result says nothing): failures travel in Erro.
    bool GravaTituloICMSST(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                           double Valor, TDBXCallback *cbPfMensagem, const QString &Nao,
                           const QString &TipoNota);

    // The titles of the costing-formula lines of the invoice's vehicles
    // (costing rows and the fund reserve of the vehicle's formula) that ask
    // for one, under the invoice's billing operation. Always true: failures
    // travel in Erro (never cleared here); its reads raise to the caller.
    bool PegaInformacaoFormula(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                               TSQLConnection *Conexao, TDBXCallback *cbPfMensagem);
    // The rows of cdsInformacaoFormula, TipoOrigem 'V' (an invoice, Operacao
    // its billing operation) or 'D' (a proposal, Operacao its new financial
    // operation): a bonus line of individual titles one title per bonus group
    // whose amounts come to something, any other line one title of its
    // amount; 'P' payable, 'R' receivable.
    void LinhasFormula(int Empresa, int Revenda, int Operacao, const QString &BancoDados,
                       TDBXCallback *cbPfMensagem, const QString &TipoOrigem);
    // One title of the current row of cdsInformacaoFormula. Always true.
    bool GravaTituloPagarFormula(int Empresa, int Revenda, int Operacao, const QString &BancoDados,
                                 double Valor, TDBXCallback *cbPfMensagem,
                                 const QString &TipoOrigem, const QString &Referencias);
    bool GravaTituloReceberFormula(int Empresa, int Revenda, int Operacao,
                                   const QString &BancoDados, double Valor,
                                   TDBXCallback *cbPfMensagem, const QString &TipoOrigem,
                                   const QString &Referencias);
    // 'S' the next month, 'C' the same month, on day Dias (the date's own
    // day when 0), never past the month's last day; any other kind Data plus
    // Dias days.
    rtl::TDateTime CalculaVencimentoFormula(const QString &TipoVecto, int Dias,
                                            rtl::TDateTime Data);

private:
    // ---- the steps' own parts, area by area in the order above -------------------
    // Parts of GeraTitulos.
    void GeraTitulosPrazo(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                          TDBXCallback *cbPfMensagem, bool IntegraContabil);
    void GeraTitulosProposta(int Empresa, int Revenda, int FatOperacao, QChar TipoPagto,
                             TDBXCallback *cbPfMensagem);
    bool BuscaPagamentoOS(int Empresa, int Revenda, int Contato, int Condicao, int NroDias);
    bool CopiaFormaPagamento(const QString &Comando);
    void MoveLancamentosProposta(int Empresa, int Revenda, int OperacaoAntiga, int Operacao,
                                 const QString &MarcaNota);

    // Parts of IntegraFinanceiro (IntegracaoFinanceiraEntrada.cpp).
    class TFimExecucao;
    void VinculaExecucao(TSQLConnection *Conexao);
    void FechaExecucao();
    bool CarregaCondicoesExecucao(int Empresa, int Revenda, int FatOperacao, const QString &Tipo,
                                  TDBXCallback *cbPfMensagem);
    // Whether FAT_OPERACAO_CONDICAO holds conditions of the operation.
    bool TemCondicoesOperacao(int Empresa, int Revenda, int FatOperacao);
    void RecusaNotaSemCadastro(int FatOperacao, TDBXCallback *cbPfMensagem);
    // FIN_TITULO_PAGAMENTO.CONTADOR_OPERACAO_CONDICAO, a column of this
    // program's own (db/upgrade/fin_titulo_pagamento_contador_condicao.sql),
    // on the run's connection: with it an advance payment names the condition
    // row that made it, and a run of one line kind finds its own. Asked of
    // the catalogue once per connection.
    bool PagamentoGuardaContador();
    // Whether the invoice's conditions (of the run's line kind) were posted
    // already: its titles or cash postings, the advances it paid, a return's
    // returns. Then the run fails with a message naming the invoice and what
    // was found, before anything is written; a look-up that fails raises.
    bool RecusaIntegracaoRepetida(int Empresa, int Revenda, int FatOperacao, QChar Modo,
                                  const QString &Tipo, TDBXCallback *cbPfMensagem);
    void IntegraNotaNormal(TSQLConnection *Conexao, int Empresa, int Revenda, int FatOperacao,
                           const QString &BancoDados, TDBXCallback *cbPfMensagem,
                           const QString &Tipo, const QString &TestaCaixaAberto,
                           int AOperacaoAnterior);
    void CancelaNota(TSQLConnection *Conexao, int Empresa, int Revenda, int FatOperacao,
                     const QString &BancoDados, QChar Modo, TDBXCallback *cbPfMensagem,
                     int pUsuario, const QString &Tipo);
    // The current invoice row's text (trimmed) and integer.
    QString TextoNota(const char *Coluna) const;
    int InteiroNota(const char *Coluna) const;

    // Steps of GravaTituloReceber (IntegracaoFinanceiraTituloReceber.cpp).
    struct TTituloReceber;
    void ConfiguracaoTituloReceber(TTituloReceber &t, int Empresa, int Revenda);
    bool NumeroTituloReceber(TTituloReceber &t, int Empresa, int Revenda);
    void ClienteTituloReceber(TTituloReceber &t, int Leasing, int Cdc);
    // Draws the run's invoice (FATURA) number into sPvFatura; false, the
    // failure recorded under Rotina, when none is drawn (no general module
    // included). Receivable and formula writers, for a first installment.
    bool SorteiaNumeroFatura(int Empresa, int Revenda, const QString &Rotina);
    bool ParcelaLivre(TTituloReceber &t, int Empresa, int Revenda);
    void VeiculoTituloReceber(TTituloReceber &t, int Empresa, int Revenda, int FatOperacao);
    std::optional<rtl::TDateTime> VencimentoTituloReceber(const TTituloReceber &t,
                                                          const QString &BancoDados);
    // False (Erro set) when the condition's amount cannot be split.
    bool ValorTituloReceber(TTituloReceber &t, double Valor);
    void ReferenciaRegimeCaixa(TTituloReceber &t, int Empresa, int Revenda);
    void TributosTituloReceber(TTituloReceber &t);
    QString InsercaoTituloReceber(const TTituloReceber &t, int Empresa, int Revenda,
                                  int FatOperacao, const QString &BancoDados);

    // ---- cheque and card titles (IntegracaoFinanceiraCheque.cpp) -------------------
    // The history of a cheque or card title: the invoice numbers, the
    // operation and the vehicle text.
    QString HistoricoNotasFiscais(int Empresa, int Revenda, int FatOperacao);
    // Sets Base_PCC_NF and Base_PCC_Titulo for a title of Valor and answers
    // the latter (0 for an invoice total of 0).
    double BasePCCChequeCartao(double Valor);
    int ClienteChequeCartao(int Empresa, int Revenda);
    void DadosCondicaoChequeCartao(TInsercaoTitulo &Ins, int Empresa, int Revenda);
    std::optional<rtl::TDateTime> VencimentoCartao(int Empresa, int Revenda,
                                                   const QString &BancoDados);

    struct TTituloCompensado;
    // The proposal payment a title links to ('N'), or the one it is linked to
    // (unlink); false when there is none.
    bool LocalizaPagamentoVinculo(int Empresa, int Revenda, QChar Modo, const QString &BancoDados,
                                  rtl::TDateTime Vencimento, double Valor, const QString &Tipo, const QString &Duplicata,
                                  int Cliente, double Titulo, int Contato, QString &Chave,
                                  bool &DescontoAgregado);
    // A new 'Operacao Financeira' (GravaOperacaoFinanceira) dated DataAtual with
    // the invoice's user; 0 (Erro set) when it cannot be written.
    int NovaOperacaoProposta(int Empresa, int Revenda, const QString &BancoDados);
    // The next payment number of a title; -1 (Erro set) when the look-up fails.
    int ProximoPagamento(const TTituloCompensado &t);
    // The cross reference of a payment on the title; -1 (Erro set) on failure.
    int RefCruzadaPagamento(int Empresa, int Revenda, const TTituloCompensado &t,
                            TDBXCallback *cbPfMensagem, int &RevendaRef);
    bool GravaPagamentoCompensado(const TTituloCompensado &Titulo, int Nro, double Valor,
                                  int Operacao, int RevendaPagamento, const QString &BancoDados,
                                  int RevendaRef, int Ref, const TTituloCompensado *Outro,
                                  int NroOutro);
    bool QuitaTitulo(const TTituloCompensado &t, const QString &BancoDados,
                     const QString &Historico = QString(), bool ComHistorico = false);

    struct TAdiantamento;
    bool LeAdiantamento(TAdiantamento &a, int Empresa);
    QString HistoricoAdiantamento(int Empresa, int Revenda, int FatOperacao);
    rtl::TDateTime VencimentoAdiantamento(int Empresa, int Revenda, double Valor);

    // The steps of TransfereTituloPolitica, in its order: the payables told
    // and the last installment number; the one payable and the condition's
    // days loaded (false: nothing to transfer); the payable read; kept as
    // its origin record and retired; the new installments written.
    struct TTituloPolitica;
    int AvisaTitulosPolitica(int Empresa, int Revenda, int Operacao, const QString &BancoDados);
    bool CarregaTituloPolitica(int Empresa, int Revenda, int Operacao, int Politica);
    TTituloPolitica LeTituloPolitica(int Empresa, int Revenda) const;
    bool RetiraTituloPolitica(const TTituloPolitica &Titulo, int Empresa, int Revenda,
                              const QString &BancoDados);
    QString InsercaoOrigemPolitica(int Empresa, int Revenda, const QString &BancoDados) const;
    void GravaParcelasPolitica(const TTituloPolitica &Titulo, int Empresa, int Revenda, int Ultima,
                               const QString &BancoDados);

    struct TTituloVeiculo;
    struct TRegraVencimento;
    TRegraVencimento RegraParametroVencimento(int Empresa, int Revenda);
    QString OrigensVencimentoVeiculo(int Empresa, int Revenda, int FatOperacao);
    QList<TTituloVeiculo> TitulosVeiculoVendido(int Empresa, int Revenda, int FatOperacao,
                                                const QString &Origens);
    // The date Dias business days after Data; none when the calendar holds no
    // business day for too long.
    std::optional<rtl::TDateTime> SomaDiasUteis(int Empresa, int Revenda,
                                                const QString &BancoDados, rtl::TDateTime Data,
                                                int Dias);
    // Runs an UPDATE of these steps on sdsIntegraFinanceiro; a failure goes to
    // the text log only.
    void ExecutaSemFalha(const QString &Rotina, const QString &Comando);

    // The steps of VerificaADCR, in its order: the invoice's conditions; a
    // 'B' condition; its advance payment (false: none); block 1, the payment
    // and receipt deleted; block 2, the advance open again under the new
    // operation; block 3, its accounting entry moved. A block answers false
    // when one of its statements failed.
    struct TCondicaoADCR;
    struct TPagamentoADCR;
    std::vector<TCondicaoADCR> CondicoesADCR(TSQLDataSet *Leitura, int Empresa, int Revenda, int FatOperacao);
    bool CondicaoAdiantamentoProposta(TSQLDataSet *Leitura, int EmpresaSessao, int Condicao);
    bool PagamentoADCR(TSQLDataSet *Leitura, int Empresa, int Revenda, int Operacao, TPagamentoADCR &p);
    bool ExcluiPagamentoADCR(const TPagamentoADCR &p);
    bool ReabreAdiantamentoADCR(TSQLDataSet *Leitura, const TPagamentoADCR &p, int Nova, rtl::TDateTime Data,
                                const QString &BancoDados);
    bool MoveLancamentoADCR(TSQLDataSet *Leitura, const TPagamentoADCR &p, const QString &Valor, int Operacao,
                            int Nova);
    // One accounting entry (CTB_LANCAMENTO) as the moves between operations
    // address it: the proposal's titles moved to an invoice, and back.
    struct TLancamentoContabil
    {
        int Revenda = 0, AnoMes = 0, Lancamento = 0;
        QString Complemento;
        double Valor = 0;
    };
    // The company's entries where `Condicao` (" and ...") holds, read on
    // Leitura in entry order; a failing read raises.
    std::vector<TLancamentoContabil> LeLancamentosContabeis(TSQLDataSet *Leitura, int Empresa,
                                                            const QString &Condicao);
    // The entry moved to Operacao with Complemento as its complementary
    // history; false (Erro set) when refused.
    bool MoveLancamentoContabil(int Empresa, const TLancamentoContabil &l, int Operacao,
                                const QString &Complemento);

    struct TTituloPagar;
    void ClienteTituloPagar(TTituloPagar &t);
    bool ExisteParcelaPagar(const TTituloPagar &t, int Empresa, int Revenda,
                            const QString &Duplicata);
    bool ParcelaLivrePagar(TTituloPagar &t, int Empresa, int Revenda);
    void ParametrosTituloPagar(TTituloPagar &t, int Empresa, int Revenda);
    void PrevisaoTituloPagar(TTituloPagar &t, int Empresa, int Revenda);
    bool VencimentoTituloPagar(TTituloPagar &t, int Empresa, int Revenda,
                               const QString &BancoDados);
    void HistoricoTituloPagar(TTituloPagar &t, int Empresa, int Revenda, int FatOperacao);
    // False (Erro set) when the condition's amount cannot be split.
    bool ValorTituloPagar(TTituloPagar &t, double Valor);
    QString InsercaoTituloPagar(const TTituloPagar &t, int Empresa, int Revenda, int FatOperacao,
                                const QString &BancoDados);
    bool RefCruzadaTituloPagar(const TTituloPagar &t, int Empresa, int Revenda, QString &Comando,
                               TDBXCallback *cbPfMensagem);
    void LancaTituloPagar(const TTituloPagar &t, int Empresa, int Revenda,
                          TDBXCallback *cbPfMensagem);

    struct TLancamentoCaixa;
    struct TParametrosCaixa;
    TParametrosCaixa LeParametrosCaixa(int Empresa, int Revenda);
    // The posting's dealership: REVENDA_LANCAMENTO of the payment for a
    // payment reversal ('E') that names one, else Revenda.
    int RevendaDoLancamento(QChar Origem, QChar TipoIntegracao, int Revenda) const;
    // Origins other than 'N': the launched title (mode 'A') or the payment
    // of cdsPagamentos is the source of the posting.
    void ValoresCaixaOrigem(TLancamentoCaixa &l, QChar TipoIntegracao, int Usuario,
                            const TParametrosCaixa &Parametros);
    // The box of the posting by origin and mode (none: null CAIXA).
    std::optional<int> CaixaDoLancamento(QChar Origem, QChar TipoIntegracao) const;
    void ValoresCaixaNota(TLancamentoCaixa &l, int Empresa, int Revenda,
                          QChar TipoIntegracao, const QString &TestaCaixaAberto);
    QString InsercaoCaixa(const TLancamentoCaixa &l, int Empresa, const QString &BancoDados);
    bool RefCruzadaCaixa(const TLancamentoCaixa &l, int Empresa, QString &Comando,
                         TDBXCallback *cbPfMensagem);

    void ColocaDevolucoes(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados);
    void LancaRestoDevolucao(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                             QChar PagarReceber, TDBXCallback *cbPfMensagem);
    // Runs a statement whose failure must leave the cancellation (and the
    // run) as an exception; the cancellation's guard lets it through.
    void ExecutaSemGuarda(const QString &Comando);

    void CancelaTitulosLancados(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                                QChar TipoIntegracao, rtl::TDateTime DataProcessamento,
                                TDBXCallback *cbPfMensagem, int pUsuario);
    // ExigeCobranca: only an advance not used on account (TIPO_COBRANCA not
    // "P") is replaced.
    void SubstituiAdiantamentosUsados(bool ExigeCobranca = true);
    bool LocalizaCondicao(const std::function<bool()> &Aceita);
    // "EMPRESA = .. and REVENDA = .. and TITULO = .. and DUPLICATA = '..' and
    // CLIENTE = .. and TIPO = '..'" of the current launched title, each
    // column named Prefixo + name + Sufixo.
    QString ChaveTituloLancado(int Empresa, int Revenda, const QString &Prefixo = QString(),
                               const QString &Sufixo = QString()) const;

    void CancelaNotaDevolucao(int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
                              QChar TipoIntegracao, rtl::TDateTime DataProcessamento,
                              TDBXCallback *cbPfMensagem, int pUsuario);
    void EstornaCompensacaoDevolucao(int Empresa, int Revenda, const QString &BancoDados);
    void AtualizaStatusTituloDevolvido(int Empresa, int Revenda, const QString &BancoDados);

    bool DuplicadoTributo(const TFamiliaTributo &Familia, TClientDataSet *Linha, int Empresa,
                          int Revenda, int FatOperacao, double Valor);
    bool ParcelaLivreTributo(int Empresa, int Revenda, double Titulo, int Fornecedor,
                             TClientDataSet *Linha, TDBXCallback *cbPfMensagem);
    TInsercaoTitulo InsercaoTituloTributo(const TFamiliaTributo &Familia, TClientDataSet *Linha,
                                          int Empresa, int Revenda, int FatOperacao,
                                          const QString &BancoDados, double Valor,
                                          const QString &TipoNota, int Fornecedor,
                                          const QString &CampoValor, double Titulo,
                                          const QString &Duplicata, const QString &Previsao,
                                          const QString &Origem);

    struct TTituloFormula;
    bool PreparaTituloFormula(TTituloFormula &t, int Empresa, int Revenda, int Operacao,
                              double Valor, TDBXCallback *cbPfMensagem, const QString &TipoOrigem,
                              const QString &Referencias);
    // The steps of PreparaTituloFormula, in its order.
    void ParteTituloFormula(TTituloFormula &t) const;
    bool NumeroTituloFormula(TTituloFormula &t, double NumeroNota, int Empresa, int Revenda,
                             const QString &TipoOrigem);
    void VeiculoTituloFormula(TTituloFormula &t, int Empresa, int Revenda, int Operacao,
                              const QString &TipoOrigem);
    void VencimentoTituloFormula(TTituloFormula &t, int Empresa);
    QString HistoricoTituloFormula(double NumeroNota, int Operacao, const QString &Referencias) const;
    bool RefCruzadaTituloFormula(TTituloFormula &t, int Empresa, int Revenda, TDBXCallback *cbPfMensagem);
    void GravaTituloFormula(const TTituloFormula &t, const QString &Comando, int Empresa,
                            int Revenda, int Operacao, TDBXCallback *cbPfMensagem);
    static void CategoriaFormula(TInsercaoTitulo &ins, const TTituloFormula &t);

    void CriaComponentes();
    // Keeps Passo and Texto as the run's first cause when it has none yet.
    void RegistraCausaFalha(const QString &Passo, const QString &Texto);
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

// The decimal text of Valor padded on the left with "0" to at least Tamanho
// characters (7, 2 -> "07"; 123, 2 -> "123").
QString CompletaZeros(int Valor, int Tamanho);

// The financial integration's text log (Log.txt of the log folder).
void RegistraLogIntegracao(const QString &Titulo, const QString &Texto);

// The server-session id handed to the companion libraries: this process has
// one session, 0.
inline constexpr int kIDSessaoFinanceiro = 0;
