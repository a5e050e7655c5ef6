/*
 * Raises rtl::Exception, with the operation's name inserted into a fixed message, and never
 * returns.
 */
#include "server/OperacaoNaoDisponivel.h"

#include "platform/rtl/Exceptions.h"

#include <QString>

void OperacaoNaoDisponivel(const char *nome)
{
    throw rtl::Exception(QStringLiteral("Operação %1 não disponível nesta versão.")
                             .arg(QLatin1String(nome)));
}
