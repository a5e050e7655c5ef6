// TdmIntegracaoFinanceiraServer: its components, creation, binding,
// finance-library set-up and destruction, the finance library's operations
// and the steps every routine of the subsystem shares (copy into a client
// dataset, the guarded statement, the failure count, messages).
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsLog.h"
#include "framework/UAplicacao.h"
#include "framework/UAplicacaoWeb.h"
#include "platform/companion/TaviraFinanceiro01.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/companion/TaviraVeiculoCompartilhado01.h"
#include "platform/rtl/Exceptions.h"
#include "server/udmGeralServer.h"

#include <QRegularExpression>

#include <utility>
#include <vector>

// Points at the live module. The constructor sets it and the destructor clears it only if it still
// points at itself, so destroying an older instance leaves a newer one reachable.
TdmIntegracaoFinanceiraServer *dmIntegracaoFinanceiraServer = nullptr;

namespace {

// The text log of the module's failures.
void RegistraLog(const QString &Titulo, const QString &Texto)
{
    // Every message of the module lands in the same Log.txt under PastaLog().
    GravaLog(PastaLog() + QStringLiteral("/Log.txt"), Titulo, Texto);
}

// The components in their designed order: 'S' SQL dataset, 'C' client
// dataset, 'P' provider of the SQL dataset named before it.
struct TComponente
{
    // Only 'S' and 'C' are tested, and any other letter is built as a provider.
    char Tipo;
    const char *Nome;
};
// Order matters: each 'P' is bound to the most recent 'S' above it, so inserting an 'S' between a
// provider and its dataset, or moving a provider, silently rebinds it.
constexpr TComponente kComponentes[] = {
    {'S', "sdsIntegraFinanceiro"},
    {'S', "sdsInformacaoNota"},       {'C', "cdsInformacaoNota"},
    {'S', "sdsCondicoesNota"},        {'C', "cdsCondicoesNota"},
    {'S', "sdsCondicaoDias"},         {'C', "cdsCondicaoDias"},
    {'S', "sdsTaxaAdministradora"},
    {'S', "sdsTitulosLancados"},      {'C', "cdsTitulosLancados"},
    {'S', "sdsSaldoCaixa"},
    {'S', "sdsDevolucoes"},           {'C', "cdsDevolucoes"},
    {'S', "sdsPagamentos"},           {'C', "cdsPagamentos"},
    {'S', "sdsVeiPagamento"},
    {'S', "sdsFormaPagamento"},       {'C', "cdsFormaPagamento"},
    {'S', "sdsAux"},
    {'S', "sdsAuxA"},
    {'S', "sdsAuxiliar"},             {'P', "dspAuxiliar"},
    {'S', "sdsAuxiliarA"},            {'P', "dspAuxiliarA"},
    {'S', "sdsAuxiliarB"},            {'P', "dspAuxiliarB"},
    {'S', "sdsParametro"},
    {'S', "sdsInformacaoFormula"},    {'C', "cdsInformacaoFormula"},
    {'S', "sdsInformacaoVeiculo"},
    {'S', "sdsCondicaoDiasPolitica"}, {'C', "cdsCondicaoDiasPolitica"},
    {'C', "cdsTitulosPolitica"},
    {'S', "sdsPagamentoPorConta"},    {'C', "cdsPagamentoPorConta"},
    {'S', "sdsIcmsSTDif"},            {'C', "cdsInformacaoSTDif"},
    {'S', "sdsFCP"},                  {'C', "cdsInformacaoFCP"},
    {'S', "sdsICMSANTEC"},            {'C', "cdsInformacaoICMSANTEC"},
    {'S', "sdsICMSRAR"},              {'C', "cdsInformacaoICMSRAR"},
    {'S', "sdsFunrural"},             {'C', "cdsInformacaoFunrural"},
};

// The step a failed statement stands for, as the user reads it: its verb
// and table ("insert into FIN_TITULO"), or its first words.
QString PassoDoComando(const QString &Comando)
{
    // Static, so the pattern is compiled once. It takes the leading verb and the first word after
    // it as the table.
    static const QRegularExpression verbo(
        QStringLiteral("^\\s*(insert\\s+into|update|delete\\s+from)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = verbo.match(Comando);
    // For "  INSERT  INTO fin_titulo (...)", simplified() collapses the inner spaces and the
    // result reads "insert into FIN_TITULO".
    if (m.hasMatch())
        return m.captured(1).simplified().toLower() + QLatin1Char(' ') + m.captured(2).toUpper();
    // For any other statement (a select, or a verb the pattern misses), this gives the first 60
    // characters after whitespace is collapsed.
    return Comando.simplified().left(60);
}

} // namespace

TdmIntegracaoFinanceiraServer::TdmIntegracaoFinanceiraServer(QObject *AOwner)
    : TModuloServidor(AOwner, RegrasGeralServer())
{
    setObjectName(QStringLiteral("dmIntegracaoFinanceiraServer"));
    // Set before the components and the connection are made, so code reached from CriaComponentes
    // or DataModuleCreate can already use the global.
    dmIntegracaoFinanceiraServer = this;
    CriaComponentes();
    // Needs CriaComponentes first: binding the datasets to the connection works on the children
    // created there.
    DataModuleCreate();
}

TdmIntegracaoFinanceiraServer::~TdmIntegracaoFinanceiraServer()
{
    // The datasets are closed and the finance library finalized while the global still points
    // here.
    DSServerModuleDestroy();
    if (dmIntegracaoFinanceiraServer == this)
        dmIntegracaoFinanceiraServer = nullptr;
}

void TdmIntegracaoFinanceiraServer::CriaComponentes()
{
    // Holds the last SQL dataset created, which the next provider entry is attached to.
    TSQLDataSet *anterior = nullptr;
    for (const TComponente &c : kComponentes) {
        const QString nome = QString::fromLatin1(c.Nome);
        if (c.Tipo == 'S') {
            anterior = new TSQLDataSet(this);
            anterior->setObjectName(nome);
        } else if (c.Tipo == 'C') {
            auto *cds = new TClientDataSet(this);
            cds->setObjectName(nome);
        } else {
            auto *dsp = new TDataSetProvider(this);
            dsp->setObjectName(nome);
            dsp->SetDataSet(anterior);
            TProviderOptions opcoes;
            // Lets clients send their own SQL text through the provider instead of using only the
            // dataset's command.
            opcoes |= poAllowCommandText;
            dsp->SetOptions(opcoes);
        }
    }
    // Each member is looked up by the name used in kComponentes. A name that differs from the
    // table leaves the member null.
    sdsIntegraFinanceiro = SqlDataSet(QStringLiteral("sdsIntegraFinanceiro"));
    sdsInformacaoNota = SqlDataSet(QStringLiteral("sdsInformacaoNota"));
    cdsInformacaoNota = ClientDataSet(QStringLiteral("cdsInformacaoNota"));
    sdsCondicoesNota = SqlDataSet(QStringLiteral("sdsCondicoesNota"));
    cdsCondicoesNota = ClientDataSet(QStringLiteral("cdsCondicoesNota"));
    sdsCondicaoDias = SqlDataSet(QStringLiteral("sdsCondicaoDias"));
    cdsCondicaoDias = ClientDataSet(QStringLiteral("cdsCondicaoDias"));
    sdsTaxaAdministradora = SqlDataSet(QStringLiteral("sdsTaxaAdministradora"));
    sdsTitulosLancados = SqlDataSet(QStringLiteral("sdsTitulosLancados"));
    cdsTitulosLancados = ClientDataSet(QStringLiteral("cdsTitulosLancados"));
    sdsSaldoCaixa = SqlDataSet(QStringLiteral("sdsSaldoCaixa"));
    sdsDevolucoes = SqlDataSet(QStringLiteral("sdsDevolucoes"));
    cdsDevolucoes = ClientDataSet(QStringLiteral("cdsDevolucoes"));
    sdsPagamentos = SqlDataSet(QStringLiteral("sdsPagamentos"));
    cdsPagamentos = ClientDataSet(QStringLiteral("cdsPagamentos"));
    sdsVeiPagamento = SqlDataSet(QStringLiteral("sdsVeiPagamento"));
    sdsFormaPagamento = SqlDataSet(QStringLiteral("sdsFormaPagamento"));
    cdsFormaPagamento = ClientDataSet(QStringLiteral("cdsFormaPagamento"));
    sdsAux = SqlDataSet(QStringLiteral("sdsAux"));
    sdsAuxA = SqlDataSet(QStringLiteral("sdsAuxA"));
    sdsAuxiliar = SqlDataSet(QStringLiteral("sdsAuxiliar"));
    sdsAuxiliarA = SqlDataSet(QStringLiteral("sdsAuxiliarA"));
    sdsAuxiliarB = SqlDataSet(QStringLiteral("sdsAuxiliarB"));
    // Unlike the helpers, findChild matches names exactly and searches all descendants by default.
    dspAuxiliar = findChild<TDataSetProvider *>(QStringLiteral("dspAuxiliar"));
    dspAuxiliarA = findChild<TDataSetProvider *>(QStringLiteral("dspAuxiliarA"));
    dspAuxiliarB = findChild<TDataSetProvider *>(QStringLiteral("dspAuxiliarB"));
    sdsParametro = SqlDataSet(QStringLiteral("sdsParametro"));
    sdsInformacaoFormula = SqlDataSet(QStringLiteral("sdsInformacaoFormula"));
    cdsInformacaoFormula = ClientDataSet(QStringLiteral("cdsInformacaoFormula"));
    sdsInformacaoVeiculo = SqlDataSet(QStringLiteral("sdsInformacaoVeiculo"));
    sdsCondicaoDiasPolitica = SqlDataSet(QStringLiteral("sdsCondicaoDiasPolitica"));
    cdsCondicaoDiasPolitica = ClientDataSet(QStringLiteral("cdsCondicaoDiasPolitica"));
    cdsTitulosPolitica = ClientDataSet(QStringLiteral("cdsTitulosPolitica"));
    sdsPagamentoPorConta = SqlDataSet(QStringLiteral("sdsPagamentoPorConta"));
    cdsPagamentoPorConta = ClientDataSet(QStringLiteral("cdsPagamentoPorConta"));
    sdsIcmsSTDif = SqlDataSet(QStringLiteral("sdsIcmsSTDif"));
    cdsInformacaoSTDif = ClientDataSet(QStringLiteral("cdsInformacaoSTDif"));
    sdsFCP = SqlDataSet(QStringLiteral("sdsFCP"));
    cdsInformacaoFCP = ClientDataSet(QStringLiteral("cdsInformacaoFCP"));
    sdsICMSANTEC = SqlDataSet(QStringLiteral("sdsICMSANTEC"));
    cdsInformacaoICMSANTEC = ClientDataSet(QStringLiteral("cdsInformacaoICMSANTEC"));
    sdsICMSRAR = SqlDataSet(QStringLiteral("sdsICMSRAR"));
    cdsInformacaoICMSRAR = ClientDataSet(QStringLiteral("cdsInformacaoICMSRAR"));
    sdsFunrural = SqlDataSet(QStringLiteral("sdsFunrural"));
    cdsInformacaoFunrural = ClientDataSet(QStringLiteral("cdsInformacaoFunrural"));
}

TSQLDataSet *TdmIntegracaoFinanceiraServer::SqlDataSet(const QString &Nome) const
{
    // Case-insensitive, over direct children only. The first match wins, and the result is nullptr
    // when none matches.
    for (TSQLDataSet *ds : findChildren<TSQLDataSet *>(QString(), Qt::FindDirectChildrenOnly))
        if (ds->objectName().compare(Nome, Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

TClientDataSet *TdmIntegracaoFinanceiraServer::ClientDataSet(const QString &Nome) const
{
    for (TClientDataSet *ds : findChildren<TClientDataSet *>(QString(), Qt::FindDirectChildrenOnly))
        if (ds->objectName().compare(Nome, Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

// ---- lifecycle ------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::DataModuleCreate()
{
    SetaConexao(Aplicacao);
    // Starts as a non-front-cash module. Only CriadmServer sets this flag from its caller.
    bPvEhFrenteCaixa = false;
    // The shared-vehicle library is pointed at the same shared connection as this module's
    // datasets.
    TaviraVeiculoCompartilhado01Padrao().DefineConexao(ConexaoCompartilhada());
}

void TdmIntegracaoFinanceiraServer::SetaConexao(QObject *)
{
    // Statement store, hooks, metadata off, shared connection (none yet: the
    // datasets stay unbound and the first statement fails), pre-adaptation.
    VinculaDataSets(ConexaoCompartilhada());
}

bool TdmIntegracaoFinanceiraServer::CriadmServer(QString &pVersaoDll, bool pEhFrenteCaixa)
{
    // The session id is fixed before initialization, so initialization and every later library
    // call share it.
    iPvIDSessao = kIDSessaoFinanceiro;
    // Without an application object, the library is initialized with an empty database version.
    const QString versaoBD = Aplicacao ? Aplicacao->VersaoBD() : QString();
    const bool ok = DLL_InicializaFinanceiro01(versaoBD, iPvIDSessao);
    QString versao;
    // The library version is read and returned even when initialization failed, so the caller can
    // still report it.
    DLL_VersaoFinanceiro01(versao);
    pVersaoDll = versao;
    bPvEhFrenteCaixa = pEhFrenteCaixa;
    return ok;
}

void TdmIntegracaoFinanceiraServer::DSServerModuleDestroy()
{
    // Open SQL datasets are closed before the library session is finalized.
    for (TSQLDataSet *ds : findChildren<TSQLDataSet *>(QString(), Qt::FindDirectChildrenOnly))
        if (ds->Active())
            ds->Close();
    try {
        DLL_FinalizaFinanceiro01(iPvIDSessao);
    } catch (...) {
        // The module goes anyway; the library's complaint is only kept.
        RegistraLog(QStringLiteral("DSServerModuleDestroy: DLL_FinalizaFinanceiro01 - "),
                    MensagemExcecao(std::current_exception()));
    }
}

int TdmIntegracaoFinanceiraServer::ShowModalKovra()
{
    return ShowModalWeb(this);
}

// ---- the finance library's operations ----------------------------------------------

bool TdmIntegracaoFinanceiraServer::LancaCaixaBancos(
    TSQLConnection *Conexao, int Empresa, int Revenda, int RevendaTitulo, int Operacao,
    int OperacaoPagamento, int NrPagamento, const QString &BancoDados,
    const QString &TipoIntegracao, const QString &DataLancamento, TDBXCallback *cbPfMensagem,
    int pUsuario, double pTitulo, const QString &pDuplicata, const QString &pTipo)
{
    // Each operation first hands the library the caller's connection and context, so the library
    // works on that connection rather than an earlier one.
    DLL_AtualizaTAplicacaoFinanceiro01(ContextoTavira(), Conexao, kIDSessaoFinanceiro);
    return DLL_LancaCaixaBancos(Conexao, Empresa, Revenda, RevendaTitulo, Operacao,
                                OperacaoPagamento, NrPagamento, BancoDados, TipoIntegracao,
                                DataLancamento, cbPfMensagem, pUsuario, pTitulo, pDuplicata,
                                pTipo, kIDSessaoFinanceiro);
}

bool TdmIntegracaoFinanceiraServer::CriaAdiantamentoTEF(
    TSQLConnection *cPfConexao, int iPfEmpresa, int iPfRevenda, int iPfOperacao, int iPfCliente,
    int iPfBanco, int iPfUsuario, const QString &sPfNroLote, int iPfParcelas, int iPfOrigem,
    int iPfDepartamento, double dPfValor, const QString &sPfBancoDados,
    const QString &sPfHistorico, const QString &tPfDataOperacao, int &iPfTitulo,
    QString &vMensagemErro, TDBXCallback *cbPfMensagem, int iPfOrigemCartao,
    bool PixStoneBanking, int iPfGrupo, int iPfTransacao, int iPfCondPag, double dPfTaxaAdmin)
{
    DLL_AtualizaTAplicacaoFinanceiro01(ContextoTavira(), cPfConexao, kIDSessaoFinanceiro);
    // The library's result is returned unchanged. The TEF and title advances pass iPvIDSessao,
    // which CriadmServer sets to kIDSessaoFinanceiro.
    return DLL_CriaAdiantamentoTEF(cPfConexao, iPfEmpresa, iPfRevenda, iPfOperacao, iPfCliente,
                                   iPfBanco, iPfUsuario, sPfNroLote, iPfParcelas, iPfOrigem,
                                   iPfDepartamento, dPfValor, sPfBancoDados, sPfHistorico,
                                   tPfDataOperacao, iPfTitulo, vMensagemErro, cbPfMensagem,
                                   iPvIDSessao, iPfOrigemCartao, PixStoneBanking, iPfGrupo,
                                   iPfTransacao, iPfCondPag, dPfTaxaAdmin);
}

bool TdmIntegracaoFinanceiraServer::CriaAdiantamentoTitulo(
    TSQLConnection *pConexao, int pEmpresa, int pRevenda, int pOperacaoPagto, int pNroPagamento,
    const QString &pBancoDados, const QString &pHistorico, const QString &pTipo, int &vTitulo,
    QString &vDuplicata, QString &vMensagemErro, TDBXCallback *cbPfMensagem)
{
    DLL_AtualizaTAplicacaoFinanceiro01(ContextoTavira(), pConexao, kIDSessaoFinanceiro);
    return DLL_CriaAdiantamentoTitulo(pConexao, pEmpresa, pRevenda, pOperacaoPagto, pNroPagamento,
                                      pBancoDados, pHistorico, pTipo, vTitulo, vDuplicata,
                                      vMensagemErro, cbPfMensagem, iPvIDSessao);
}

// ---- shared steps -------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::CopiaParaClientDataSet(TSQLDataSet *sds, TClientDataSet *cds)
{
    sds->Open();
    // The client dataset is closed before its field definitions are rebuilt. It takes the SQL
    // dataset's current fields on each call, with none required, so null values copy through.
    cds->Close();
    cds->FieldDefs().Clear();
    for (TField *campo : sds->Fields())
        cds->FieldDefs().Add(campo->FieldName(), campo->DataType(), campo->Size(), false);
    // Creates the empty in-memory table that the rows are appended to.
    cds->CreateDataSet();
    // By name: the copy never depends on the order of the fields. Each
    // field is looked up once, not once per row.
    std::vector<std::pair<TField *, TField *>> pares;
    for (TField *campo : sds->Fields())
        pares.emplace_back(campo, cds->FieldByName(campo->FieldName()));
    // Rows are appended in the SQL dataset's order, one Post per row.
    for (sds->First(); !sds->Eof(); sds->Next()) {
        cds->Append();
        for (const auto &[origem, destino] : pares)
            destino->SetValue(origem->Value());
        cds->Post();
    }
    // The client dataset is left on its first row and the SQL dataset is closed, so callers read
    // only the copy.
    cds->First();
    sds->Close();
}

bool TdmIntegracaoFinanceiraServer::ExecutaProtegido(const QString &Comando)
{
    try {
        // Closing first lets one dataset run statement after statement, even if the previous one
        // left it open.
        sdsIntegraFinanceiro->Close();
        sdsIntegraFinanceiro->SetCommandText(Comando);
        sdsIntegraFinanceiro->ExecSQL();
        return true;
    } catch (...) {
        const QString texto = MensagemExcecao(std::current_exception());
        RegistraLog(QStringLiteral("ExecutaProtegido: ") + Comando + QStringLiteral(" - "), texto);
        RegistraCausaFalha(PassoDoComando(Comando), texto);
        MarcaErro();
        return false;
    }
}

void TdmIntegracaoFinanceiraServer::MarcaErro()
{
    // Erro stays set and FFalhas only grows here, so callers see every failure since they last
    // cleared them.
    Erro = true;
    ++FFalhas;
}

void TdmIntegracaoFinanceiraServer::MarcaErroExcecao(const QString &Rotina)
{
    // Reads std::current_exception, so it belongs inside a catch handler, where that refers to the
    // exception being handled.
    const QString texto = MensagemExcecao(std::current_exception());
    RegistraLog(Rotina + QStringLiteral(" - "), texto);
    RegistraCausaFalha(Rotina, texto);
    MarcaErro();
}

void TdmIntegracaoFinanceiraServer::RegistraCausaFalha(const QString &Passo, const QString &Texto)
{
    // Only the first failure's step and text are kept for the user. Later ones reach only the log.
    if (FCausaPrimeiraFalha.isEmpty())
        FCausaPrimeiraFalha = Passo + QStringLiteral(": ") + Texto.trimmed();
}

void RegistraLogIntegracao(const QString &Titulo, const QString &Texto)
{
    // Gives the rest of the subsystem the same log file as this module's own failures.
    RegistraLog(Titulo, Texto);
}

TJSONValue TdmIntegracaoFinanceiraServer::EnviaMensagem(TDBXCallback *cbPfMensagem,
                                                       const QString &Texto)
{
    // Without a callback, the message is kept in the log and an empty JSON value is returned.
    if (!cbPfMensagem) {
        RegistraLog(QStringLiteral("EnviaMensagem (sem callback): "), Texto);
        return TJSONValue();
    }
    // The text is passed as a std::string made by toStdString, and the callback's own result is
    // returned.
    return cbPfMensagem->Execute(TJSONValue(Texto.toStdString()));
}
