// Steps of the run that this program does not carry out yet. Each stands
// under its own name and arguments where the run calls it and refuses,
// through RecusaEtapaPendente, exactly when it would write: the run then
// fails and the caller rolls back, so no invoice passes as integrated
// without the records these steps owe it. When a step is written, its body
// here gives way to it; the call stays.
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "server/ConsultaAberta.h"

namespace {

QString N(int Valor) { return QString::number(Valor); }

} // namespace

// ---- writers the title generation calls ---------------------------------------------
// The generation refuses their payment types before it reaches them; they
// refuse as well, should anything else call them first.

void TdmIntegracaoFinanceiraServer::LancaCaixa(int, int, int, const QString &, QChar, QChar,
                                               TDBXCallback *cbPfMensagem, int, bool,
                                               const QString &)
{
    RecusaEtapaPendente(QStringLiteral("os lançamentos de caixa"), cbPfMensagem);
}

void TdmIntegracaoFinanceiraServer::GravaTituloCheque(int, int, int, const QString &)
{
    RecusaEtapaPendente(QStringLiteral("os títulos de cheque"), FcbEtapa);
}

void TdmIntegracaoFinanceiraServer::GravaTituloCartao(int, int, int, const QString &)
{
    RecusaEtapaPendente(QStringLiteral("os títulos de cartão"), FcbEtapa);
}

void TdmIntegracaoFinanceiraServer::BaixaAdiantamento(int, int, int, const QString &,
                                                      TDBXCallback *cbPfMensagem, int, int, bool)
{
    RecusaEtapaPendente(QStringLiteral("a baixa de adiantamentos"), cbPfMensagem);
}

void TdmIntegracaoFinanceiraServer::GravaTituloAdiantamento(int, int, int, const QString &,
                                                            double &Titulo, QString &Duplicata,
                                                            QChar, TDBXCallback *cbPfMensagem,
                                                            bool, double)
{
    Titulo = 0;
    Duplicata.clear();
    RecusaEtapaPendente(QStringLiteral("os títulos de adiantamento"), cbPfMensagem);
}

double TdmIntegracaoFinanceiraServer::retornaSaldoAd(int, int, int, int, double, double)
{
    RecusaEtapaPendente(QStringLiteral("o saldo do adiantamento"), FcbEtapa);
    return 0;
}

bool TdmIntegracaoFinanceiraServer::VerificaProxAdiantamento(int, int, int, int, double, double,
                                                             double)
{
    RecusaEtapaPendente(QStringLiteral("o próximo adiantamento do cliente"), FcbEtapa);
    return false;
}

void TdmIntegracaoFinanceiraServer::UtilizaCreditoCliente(int, int, const QString &)
{
    RecusaEtapaPendente(QStringLiteral("o uso do crédito do cliente"), FcbEtapa);
}

// ---- steps of the run ---------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::CancelaIntegracao(int, int, int, const QString &, QChar,
                                                      rtl::TDateTime, TDBXCallback *cbPfMensagem,
                                                      int)
{
    RecusaEtapaPendente(QStringLiteral("o cancelamento da integração"), cbPfMensagem);
}

bool TdmIntegracaoFinanceiraServer::VerificaADCR(TSQLConnection *, int, int, int, int)
{
    const int falhas = FalhasRegistradas();
    RecusaEtapaPendente(QStringLiteral("os adiantamentos da proposta"), FcbEtapa);
    return FalhasRegistradas() == falhas;
}

void TdmIntegracaoFinanceiraServer::IntegraNotaDevolucao(int, int, int, const QString &, QChar,
                                                         TDBXCallback *cbPfMensagem,
                                                         const QString &, const QString &, int)
{
    RecusaEtapaPendente(QStringLiteral("as notas de devolução"), cbPfMensagem);
}

void TdmIntegracaoFinanceiraServer::AtualizaEstatisticaCliente(int Cliente, const QString &,
                                                               rtl::TDateTime)
{
    // The statistics never fail a run: nothing is refused, only noted.
    RegistraLogIntegracao(QStringLiteral("AtualizaEstatisticaCliente: cliente ") + N(Cliente) +
                              QStringLiteral(" - "),
                          QStringLiteral("Integração financeira ainda não disponível para as "
                                         "estatísticas do cliente."));
}
