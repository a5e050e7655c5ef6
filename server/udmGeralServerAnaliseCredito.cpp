// TdmGeralServer: a customer's credit outside the credit checks - whether a
// cash sale may be billed to another customer, the web API's credit analysis
// and the queue of the brand's limit service.
#include "server/udmGeralServer.h"

#include "framework/UAplicacao.h"
#include "framework/uJson.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/RequisicoesKovraDMS.h"

#include <memory>

namespace {

// Function number under which BuscaSituacaoAprovacao looks up the approval requests for billing a
// cash sale to another customer.
constexpr int kFuncaoClienteFaturamento = 368;

// A statement of its own on the shared connection, released on every way out
// (the credit analysis and the limit queue use one each).
std::unique_ptr<TSQLDataSet> NovaConsulta(QObject *dono)
{
    auto sds = std::make_unique<TSQLDataSet>(dono);
    sds->SetSQLConnection(ConexaoCompartilhada());
    sds->SetGetMetadata(false);
    return sds;
}

QString ChaveRevendaAlias(const char *alias, int Empresa, int Revenda)
{
    // A null alias leaves the prefix empty. ChaveRevendaAlias(nullptr, 1, 2) gives "EMPRESA = 1
    // and REVENDA = 2", and ChaveRevendaAlias("OFP", 1, 2) gives "OFP.EMPRESA = 1 and OFP.REVENDA
    // = 2".
    const QString p = alias ? QString::fromLatin1(alias) + QLatin1Char('.') : QString();
    return rtl::Preenche(QStringLiteral("%1EMPRESA = %2 and %1REVENDA = %3"), p, Empresa, Revenda);
}

} // namespace

// Returns 0 when the sale may be billed to ClienteFat without approval, otherwise 1 to 4 from the
// latest approval request of function 368: 1 none yet, 2 pending, 3 refused or cancelled, 4
// approved.
int TdmGeralServer::ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                                             const QString &Tipo_Servico_os)
{
    TSQLDataSet *sdsAux = SqlDataSet(QStringLiteral("sdsAux"));
    const QString chave = ChaveRevendaAlias(nullptr, Empresa, Revenda);
    // With an OS number, Contato is a CRM contact; without one, it is a counter attendance, whose
    // customer is aliased to CLIENTE so that one reader serves both.
    const QString comandoCliente =
        Nro_os > 0 ? rtl::Preenche(QStringLiteral("Select CLIENTE from CAC_CONTATO where %1 and CONTATO = %2"), chave, Contato)
                   : rtl::Preenche(QStringLiteral("Select CLIENTE_ATENDIMENTO CLIENTE from PEC_PECA_BALCAO where %1"
                                                  " and ATENDE_BALCAO = %2"),
                                   chave, Contato);
    // When no row is found the attendance customer stays 0, so a billing customer of 0 is
    // accepted.
    int clienteAtendimento = 0;
    LePrimeiraLinha(sdsAux, comandoCliente,
                    [&](TSQLDataSet *sds) { clienteAtendimento = sds->FieldByName(QStringLiteral("CLIENTE"))->AsInteger(); });
    if (clienteAtendimento == ClienteFat)
        return 0;

    const QString origem =
        Nro_os > 0 ? QStringLiteral("OFI_FORMA_PAGAMENTO_OS OFP") : QStringLiteral("OFI_FORMA_PAGAMENTO OFP");
    // Payment forms of an OS are keyed by OS number and quoted service type; counter payment forms
    // are keyed by the attendance number.
    const QString filtro =
        Nro_os > 0 ? rtl::Preenche(QStringLiteral("%1 and OFP.NRO_OS = %2 and OFP.TIPO_SERVICO_OS = %3"),
                                   ChaveRevendaAlias("OFP", Empresa, Revenda), Nro_os,
                                   rtl::QuotedStr(Tipo_Servico_os))
                   : rtl::Preenche(QStringLiteral("%1 and OFP.CONTATO = %2"), ChaveRevendaAlias("OFP", Empresa, Revenda), Contato);
    // Only conditions whose payment type is 'A' match, because the where clause on FCP makes the
    // outer join behave as an inner one.
    const QString comandoAVista =
        QStringLiteral("Select OFP.CONDICAO from %1 left outer join FAT_CONDICAO_PAGAMENTO FCP"
                       " on FCP.EMPRESA = OFP.EMPRESA and FCP.CONDICAO = OFP.CONDICAO"
                       " where %2 and FCP.TIPO_PAGTO = 'A'")
            .arg(origem, filtro);
    // No cash condition among the payment forms means another billing customer needs no approval.
    if (!LePrimeiraLinha(sdsAux, comandoAVista, [](TSQLDataSet *) {}))
        return 0;

    int aprovacao = 0;
    // Condition -1 and value 0 keep both optional filters out, so the contact's latest request for
    // the function decides. The situation is shifted by one (0 to 1, ..., 3 to 4), and the
    // approval number is discarded.
    switch (BuscaSituacaoAprovacao(Empresa, Revenda, Contato, kFuncaoClienteFaturamento, aprovacao, -1, 0)) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    default: return 0;
    }
}

bool TdmGeralServer::ConsultarAnaliseCreditoDeps(int iPfEmpresa, int iPfRevenda, int iPfCliente,
                                                 double dPfLimiteRequisitado, QString &sPfRetorno,
                                                 bool bPfVerificarUtilizaIntegracao)
{
    // Cleared first, so every return without an API call leaves the text empty.
    sPfRetorno.clear();
    // Without the integration check the flag stays "N", and the method returns true without any
    // request.
    QString ativo = QStringLiteral("N");
    if (bPfVerificarUtilizaIntegracao) {
        // An error here reaches the caller: it is the database, not the web API.
        const auto sds = NovaConsulta(this);
        LePrimeiraLinha(sds.get(),
                        QStringLiteral("SELECT coalesce(ATIVO, 'N') AS ATIVO FROM GER_INTEGRA_DEPS WHERE %1")
                            .arg(ChaveRevendaAlias(nullptr, iPfEmpresa, iPfRevenda)),
                        [&](TSQLDataSet *s) { ativo = s->FieldByName(QStringLiteral("ATIVO"))->AsString().trimmed(); });
    }
    // Only the states "P" and "H" turn the analysis on; any other value, or a missing row, lets
    // the credit pass.
    if (ativo != QLatin1String("P") && ativo != QLatin1String("H"))
        return true;

    try {
        TRequestAnaliseCreditoDeps pedido;
        pedido.Empresa = iPfEmpresa;
        pedido.Revenda = iPfRevenda;
        pedido.Cliente = iPfCliente;
        // Formatted with the process separators. For example, 1234567.5 becomes "1.234.567,50"
        // when the decimal separator is a comma.
        pedido.LimiteRequisitado = rtl::FormatFloat(QStringLiteral("###,###,###,##0.00"), dPfLimiteRequisitado);
        const QString resposta =
            RequisicaoJSON(Aplicacao->APIKovraDMS() + QStringLiteral("/IntegracaoDeps/ConsultarAnaliseCreditoDeps"),
                           QStringLiteral("POST"), TextoJSON(pedido.ToJson()), false, true);
        // The reply is normalised before the search: upper case, each '|' turned into a carriage
        // return, and quotes dropped.
        sPfRetorno = resposta.toUpper()
                         .replace(QLatin1Char('|'), QLatin1Char('\r'))
                         .remove(QLatin1Char('"'));
        // Approval rests only on the text containing OK CLIENTE somewhere.
        return sPfRetorno.contains(QLatin1String("OK CLIENTE"), Qt::CaseInsensitive);
    } catch (...) {
        // Any failure of the request or of the reply becomes false, with the exception message
        // added after a space.
        sPfRetorno += QLatin1Char(' ') + MensagemExcecao(std::current_exception());
        return false;
    }
}

void TdmGeralServer::GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente,
                                        bool pbVerificaUtilizaIntegracao)
{
    // Customer numbers of 0 or less are never queued.
    if (piCliente <= 0)
        return;
    const auto sds = NovaConsulta(this);
    QString usa = QStringLiteral("N");
    // When the check is off, usa stays "N" and nothing is queued.
    if (pbVerificaUtilizaIntegracao)
        LePrimeiraLinha(sds.get(),
                        QStringLiteral("SELECT COALESCE(RP.UTILIZA_PLR_API, 'N') AS UtilizaPlrApi FROM REN_PARAMETRO RP"
                                       " WHERE %1")
                            .arg(ChaveRevendaAlias("RP", piEmpresa, piRevenda)),
                        [&](TSQLDataSet *s) { usa = s->FieldByName(QStringLiteral("UtilizaPlrApi"))->AsString().trimmed(); });
    if (usa != QLatin1String("S"))
        return;

    const QString cliente = QString::number(piCliente);
    // A customer already present gets DTA_ENVIO set back to null instead of a second row;
    // otherwise a new row is inserted. Either way the statement reuses this same dataset.
    const bool naFila = LePrimeiraLinha(
        sds.get(), QStringLiteral("SELECT RLC.CLIENTE FROM REN_LIMITE_CREDITO RLC WHERE RLC.CLIENTE = ") + cliente,
        [](TSQLDataSet *) {});
    sds->SetCommandText(naFila ? QStringLiteral("UPDATE REN_LIMITE_CREDITO SET DTA_ENVIO = NULL WHERE CLIENTE = ") + cliente
                               : QStringLiteral("INSERT INTO REN_LIMITE_CREDITO (CLIENTE) VALUES (") + cliente +
                                     QLatin1Char(')'));
    sds->ExecSQL();
}
