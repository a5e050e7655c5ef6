// Steps of the run that this program does not carry out yet. Each stands
// under its own name and arguments where the run calls it and refuses,
// through RecusaEtapaPendente, exactly when it would write: the run then
// fails and the caller rolls back, so no invoice passes as integrated
// without the records these steps owe it. When a step is written, its body
// here gives way to it; the call stays.
#include "finance/udmIntegracaoFinanceiraServer.h"

// ---- steps of the run ---------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::IntegraNotaDevolucao(int, int, int, const QString &, QChar,
                                                         TDBXCallback *cbPfMensagem,
                                                         const QString &, const QString &, int)
{
    RecusaEtapaPendente(QStringLiteral("as notas de devolução"), cbPfMensagem);
}
