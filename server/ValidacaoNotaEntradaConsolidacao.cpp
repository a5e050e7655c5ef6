// Consolidation of an incoming invoice, the last step of the validation:
// with GravarDados (and not only printing) the invoice is marked
// consolidated, posted to stock (or by the workshop transaction for an
// attendance of type "R") and integrated into the financial titles, all in
// one transaction of the shared connection; then the normal end releases the
// run and hands the refreshed header back. The postings are reached through
// the interface the module holds (server/PostagensNotaEntrada.h).
#include "server/ValidacaoNotaEntrada.h"

#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/data/DBErrors.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "server/PostagensNotaEntrada.h"
#include "server/udmGeralServer.h"
#include "server/udmGeralServerFiscalApoio.h"

using namespace fiscal;

namespace {

const char *const kMsgNotaNaoEncontrada =
    "mtError#$#Nota fiscal não encontrada para consolidação.";
const char *const kMsgNotaJaConsolidada =
    "mtError#$#Nota fiscal já consolidada (em outra estação): não será consolidada novamente.";
const char *const kMsgNotaCancelada =
    "mtError#$#Nota fiscal cancelada: consolidação não será executada!";
const char *const kMsgNotaEmUso =
    "mtError#$#Nota fiscal em consolidação ou cancelamento em outra estação: consolidação não será "
    "executada! ";
const char *const kMsgErroTransacionaNota =
    "mtError#$#[Erro 2113] Erro na Chamada à Transaciona Nota.";
const char *const kMsgErroIntegracao =
    "mtError#$#[Erro 2114] Erro na Chamada à Integração Financeira.";

TdmConexao &ConexaoObrigatoria()
{
    if (!dmConexao)
        throw rtl::Exception(QStringLiteral("Módulo de conexão não criado."));
    return *dmConexao;
}

} // namespace

QString TValidacaoNotaEntrada::MontaSQLStatusConsolidada() const
{
    return QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA    SET STATUS = 'F' ") + FiltroNotaSessao()
           + QStringLiteral("   AND (STATUS IS NULL OR STATUS NOT IN ('F', 'C'))");
}

QString TValidacaoNotaEntrada::MotivoNaoConsolidada()
{
    TConsultaAberta c(Modulo.SqlDataSet(QStringLiteral("sdsAux")),
                      QStringLiteral("SELECT STATUS FROM FAT_MOVIMENTO_CAPA ") + FiltroNotaSessao());
    if (c.Vazia())
        return QString::fromUtf8(kMsgNotaNaoEncontrada);
    if (c.Texto("STATUS") == QLatin1String("C"))
        return QString::fromUtf8(kMsgNotaCancelada);
    return QString::fromUtf8(kMsgNotaJaConsolidada);
}

QString TValidacaoNotaEntrada::LeTipoAtendimento()
{
    // An invoice without a contact has no attendance: it is posted by the
    // stock posting, as one whose contact has no attendance row.
    if (Modulo.cdsNota->FieldByName(QStringLiteral("CONTATO"))->IsNull())
        return QString();
    TConsultaAberta c(Modulo.SqlDataSet(QStringLiteral("sdsAux")),
                      QStringLiteral("SELECT TIPO_ATENDIMENTO FROM OFI_ATENDIMENTO "
                                     "WHERE EMPRESA = %1 AND   REVENDA = %2 AND   CONTATO = %3")
                          .arg(DigitosSQL(CabTexto("EMPRESA")), DigitosSQL(CabTexto("REVENDA")),
                               DigitosSQL(CabTexto("CONTATO"))));
    return c.Vazia() ? QString() : c.Texto("TIPO_ATENDIMENTO");
}

bool TValidacaoNotaEntrada::PostaEstoque(IPostagensNotaEntrada *Postagens,
                                         const QString &TipoAtendimento)
{
    if (!Postagens)
        return false;
    TSQLConnection *conexao = Modulo.SqlDataSet(QStringLiteral("sdsAAux"))->SQLConnection();
    const QString bancoDados = Aplicacao ? Aplicacao->BancoDados() : QString();
    const QString dataHora = Modulo.DataHoraBD(false, true);
    if (TipoAtendimento == QLatin1String("R")) {
        QString mensagem;  // the workshop's reason; the stock module's text is what is shown
        return Postagens->TransacionaNotaOficina(
            conexao, EmpresaSessao(), RevendaSessao(), int(Cab("CONTATO")),
            Cab("NUMERO_NOTA_FISCAL"), int(Cab("CONTADOR")), CabChave("SERIE_NOTA_FISCAL"),
            CabChave("TIPO_TRANSACAO"), QStringLiteral("D"), bancoDados, dataHora, mensagem,
            QString());
    }
    return Postagens->TransacionaNota(conexao, EmpresaSessao(), RevendaSessao(),
                                      Cab("NUMERO_NOTA_FISCAL"), CabChave("SERIE_NOTA_FISCAL"),
                                      CabChave("TIPO_TRANSACAO"), int(Cab("CONTADOR")),
                                      bancoDados, QStringLiteral("N"), dataHora, cbPfMensagem,
                                      QStringLiteral("null"), true)
           == 0;
}

bool TValidacaoNotaEntrada::IntegraFinanceiro(IPostagensNotaEntrada &Postagens)
{
    if (Modulo.ExisteTituloFatFabrica(int(Cab("EMPRESA")), int(Cab("REVENDA")),
                                      int(Cab("OPERACAO"))))
        return true;
    TSQLConnection *conexao = Modulo.SqlDataSet(QStringLiteral("sdsAAux"))->SQLConnection();
    const QString bancoDados = Aplicacao ? Aplicacao->BancoDados() : QString();
    const QString dataProcessamento =
        Aplicacao ? rtl::DateTimeToStr(Aplicacao->DataProcessamento()) : QString();
    return Postagens.IntegraFinanceiro(conexao, EmpresaSessao(), RevendaSessao(),
                                       int(Cab("FATOPERACAO")), bancoDados, QStringLiteral("S"),
                                       QStringLiteral("N"), dataProcessamento, cbPfMensagem, -1,
                                       QString(), QString(), -1);
}

void TValidacaoNotaEntrada::ConsolidaNota()
{
    if (!Args.GravarDados || Args.ImprimeNota)
        return;
    TdmConexao &conexao = ConexaoObrigatoria();
    if (!conexao.IniciaTransacao())
        throw rtl::Exception(conexao.GetMensagemErro());
    bLcTransacaoConsolidacao = true;
    auto desfaz = [&conexao] {
        if (conexao.EmTransacao())
            conexao.RollbackTransacao();
    };

    TSQLDataSet *sdsAAux = Modulo.SqlDataSet(QStringLiteral("sdsAAux"));
    sdsAAux->Close();
    sdsAAux->SetCommandText(MontaSQLStatusConsolidada());
    // The status statement is the consolidation's guard: it takes the
    // header's row for this transaction, so another workstation that
    // consolidates or cancels the same invoice waits for it and then finds
    // the row changed. An invoice consolidated or cancelled since this run
    // read it changes no row. The statement uses the session's company and
    // dealership: an invoice of another one, or one gone meanwhile, changes
    // no row either; posting its stock would post it twice or leave it open.
    // A driver that cannot tell how many rows changed answers a negative
    // count: then the run goes on.
    int linhas = 0;
    try {
        linhas = sdsAAux->ExecSQL(true);
    } catch (const EDatabaseError &e) {
        // The row was held by another workstation that has since written
        // it (or still holds it): the engine reports a conflict. Any other
        // failure reaches the caller as before.
        const QString texto = e.Message();
        if (!EhConflito(texto))
            throw;
        desfaz();
        Envia(QString::fromUtf8(kMsgNotaEmUso) + texto.simplified());
        bLcErroConsolidacao = true;
        return;
    }
    if (linhas == 0) {
        const QString motivo = MotivoNaoConsolidada();
        desfaz();
        Envia(motivo);
        bLcErroConsolidacao = true;
        return;
    }

    IPostagensNotaEntrada *postagens = Modulo.PostagensNotaEntrada();
    const bool postou = PostaEstoque(postagens, LeTipoAtendimento());
    if (!postou) {
        desfaz();
        const QString texto = postagens ? postagens->MensagemErroEstoque() : QString();
        if (!texto.isEmpty())
            Envia(QStringLiteral("mtError#$#") + texto);
        Envia(QString::fromUtf8(kMsgErroTransacionaNota));
        bLcErroConsolidacao = true;
        return;
    }
    if (!IntegraFinanceiro(*postagens)) {
        desfaz();
        const QString texto = postagens->MensagemErroFinanceiro();
        if (!texto.isEmpty())
            Envia(QStringLiteral("mtError#$#") + texto);
        Envia(QString::fromUtf8(kMsgErroIntegracao));
        bLcErroConsolidacao = true;
        return;
    }
    // A refused commit has been rolled back by the connection module: the
    // invoice is not consolidated and the caller must be told.
    if (!conexao.ComitaTransacao()) {
        Envia(QStringLiteral("mtError#$#") + conexao.GetMensagemErro());
        bLcErroConsolidacao = true;
    }
}

void TValidacaoNotaEntrada::EncerraValidacao(DataPacket &poNota, bool &pNotaEntradaErro)
{
    if (bLcErroConsolidacao)
        pNotaEntradaErro = true;
    if (bLcTransacaoConsolidacao && dmConexao && dmConexao->EmTransacao())
        dmConexao->RollbackTransacao();
    bLcTransacaoConsolidacao = false;
    Itens.clear();
    Itens.shrink_to_fit();

    // The items dataset is left closed on the invoice's key with no filter,
    // as the next user of the module expects to find it.
    TClientDataSet *cdsItens = Modulo.cdsItens;
    ReabreItens();
    cdsItens->SetFilter(QString());
    cdsItens->SetFiltered(false);
    cdsItens->Close();

    cdsNCMsDaDI.reset();
    poNota = Modulo.cdsNota->Data();
    Libera();
}

// ---------------------------------------------------------------------------
// TdmGeralServer: titles of the manufacturer's billing
// ---------------------------------------------------------------------------
bool TdmGeralServer::ExisteTituloFatFabrica(int Empresa, int Revenda, int Operacao)
{
    TConsultaAberta c(SqlDataSet(QStringLiteral("sdsAux")),
                      rtl::Preenche(QStringLiteral("select TITULO   from FIN_TITULO  where EMPRESA  = %1"
                                                   "   and REVENDA  = %2   and OPERACAO = %3"
                                                   "   and SITUACAO_FAT_FABRICA = 'A' "),
                                    Empresa, Revenda, Operacao));
    return !c.Vazia();
}
