// Steps of the run that this program does not carry out yet. Each stands
// under its own name and arguments where the run calls it and refuses,
// through RecusaEtapaPendente, exactly when it would write: the run then
// fails and the caller rolls back, so no invoice passes as integrated
// without the records these steps owe it. When a step is written, its body
// here gives way to it; the call stays.
#include "finance/udmIntegracaoFinanceiraServer.h"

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

bool TdmIntegracaoFinanceiraServer::PegaInformacaoFormula(int, int, int, const QString &,
                                                          TSQLConnection *,
                                                          TDBXCallback *cbPfMensagem)
{
    if (TextoNota("NOTA_VEICULO") == QLatin1String("S"))
        RecusaEtapaPendente(QStringLiteral("os títulos de bônus"), cbPfMensagem);
    return true;
}
