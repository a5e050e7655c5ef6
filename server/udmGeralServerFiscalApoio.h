#pragma once
// What the tax routines of the general server module (udmGeralServerFiscal*.cpp)
// share: the session's keys, the checks on values written into their SQL and
// on rates that end up as divisors. Only those units and
// udmGeralServerTributacao.cpp include it.
#include "framework/UAplicacao.h"
#include "server/ConsultaAberta.h"
#include "server/SessaoServidor.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"

#include <QString>

namespace fiscal {

using ::EmpresaSessao;
using ::RevendaSessao;
inline QString UFRevendaSessao() { return Aplicacao ? Aplicacao->UFRevenda() : QString(); }

// NCMs and fiscal positions are compared with their reference columns as
// numbers, so they are written into the statement without quotes: only a
// text of digits (blanks around are dropped) may go there; anything else
// would change the statement. Same message as the other SQL builders
// (framework/BrevikUtilsMontaSQL.cpp).
inline QString DigitosSQL(const QString &valor)
{
    const QString t = valor.trimmed();
    bool ok = !t.isEmpty();
    for (const QChar c : t)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok)
        throw rtl::EConvertError(
            QStringLiteral("'%1' não é um número válido para o comando SQL").arg(valor));
    return t;
}

// A rate of 100 % or more would make the divisor (100 - rate) zero or
// negative: an infinite or negative tax instead of an error.
inline void ExigeAliquotaAbaixoDeCem(double aliquota)
{
    if (!(aliquota < 100))
        throw rtl::Exception(QStringLiteral("Alíquota inválida [%1].").arg(rtl::FloatToStr(aliquota)));
}

using ::TConsultaAberta;

} // namespace fiscal
