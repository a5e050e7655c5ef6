#pragma once
// How the recording fakes of the companion libraries write a call down: the
// function's name and its arguments in order, "Nome(a,b,c)". Texts stand as
// they are, integers in digits, floating values with up to 15 significant
// digits, Booleans as T/F, a connection as "con" (or "null").
#include <QString>
#include <QStringList>

class TSQLConnection;
class TDBXCallback;

namespace gravador {

inline QString Texto(const QString &s) { return s; }
inline QString Texto(const char *s) { return QString::fromUtf8(s); }
inline QString Texto(int v) { return QString::number(v); }
inline QString Texto(double v) { return QString::number(v, 'g', 15); }
inline QString Texto(bool v) { return v ? QStringLiteral("T") : QStringLiteral("F"); }
inline QString Texto(TSQLConnection *c) { return c ? QStringLiteral("con") : QStringLiteral("null"); }
inline QString Texto(TDBXCallback *c) { return c ? QStringLiteral("cb") : QStringLiteral("nocb"); }

template <class... A>
QString Junta(const char *nome, const A &...a)
{
    QStringList partes;
    if constexpr (sizeof...(a) > 0)
        (partes << ... << Texto(a));
    return QString::fromLatin1(nome) + QLatin1Char('(') + partes.join(QLatin1Char(','))
           + QLatin1Char(')');
}

} // namespace gravador
