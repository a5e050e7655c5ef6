/*
 * Draws a number from a counter row with one statement that advances the column and returns its
 * previous value. SorteiaContador builds that statement once through SQLAvancaContador and then
 * loops. On each pass, Avanca runs the statement and sorts the outcome into a number, no row, or a
 * conflict. ChaveDuplicada and Conflito classify engine errors by native code or message text, and
 * Falha turns any other error into EDatabaseError. When no row matches, the caller's insert
 * creates it, and a lost insert race sends the loop back to the update.
 */
#include "platform/companion/Numerador.h"

#include "platform/data/DBErrors.h"
#include "platform/data/SqlExpr.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Firebird reports a lost key race as SQLCODE -803 and a concurrent change of
// the row as -913 (update conflict, deadlock) or -901 (lock conflict); the
// other kinds through ODBC are recognised by their messages.
bool ContemAlgum(const QString &texto, std::initializer_list<const char *> trechos)
{
    // Case-insensitive substring match against each fragment in turn; an empty fragment list gives
    // false.
    for (const char *t : trechos)
        if (texto.contains(QLatin1String(t), Qt::CaseInsensitive))
            return true;
    return false;
}

bool ChaveDuplicada(const QSqlError &e)
{
    // Either Firebird's native code or one of the other engines' messages counts; an error with
    // neither is not a lost key race.
    return e.nativeErrorCode() == QLatin1String("-803")
           || ContemAlgum(e.databaseText(), {"violation of PRIMARY or UNIQUE KEY", "duplicate key",
                                            "unique constraint", "SQL0803N"});
}

bool Conflito(const QSqlError &e)
{
    // Either native code, or any of the messages, marks a change that another connection made to
    // the same row; the caller runs the draw again.
    return e.nativeErrorCode() == QLatin1String("-913")
           || e.nativeErrorCode() == QLatin1String("-901")
           || ContemAlgum(e.databaseText(), {"update conflicts with concurrent update", "deadlock",
                                            "lock conflict", "concurrent transaction"});
}

[[noreturn]] void Falha(const QSqlError &e)
{
    // The engine's own text comes first, and the driver's text covers errors that carry no
    // database text.
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    throw EDatabaseError(t);
}

// SemLinha stands both for no matching row and for a row whose counter is null; either way the
// caller falls back to the insert.
enum class TResultado { Numero, SemLinha, Conflito };

TResultado Avanca(QSqlQuery &q, TTipoBanco Tipo, const QString &sql, qint64 &numero)
{
    bool ok = false;
    // Dialects that return the old value through an output parameter (:ANTERIOR) are prepared and
    // bound; the others return it as the first column of a result row.
    if (DialetoBanco(Tipo).ContadorEmParametro) {
        ok = q.prepare(sql);
        if (ok) {
            q.bindValue(QStringLiteral(":ANTERIOR"), QVariant(qint64(0)), QSql::Out);
            ok = q.exec();
        }
        if (ok) {
            // No affected row means the condition matched no counter row, so the output value is
            // not read.
            if (q.numRowsAffected() <= 0)
                return TResultado::SemLinha;
            numero = q.boundValue(QStringLiteral(":ANTERIOR")).toLongLong();
            return TResultado::Numero;
        }
    } else {
        ok = q.exec(sql);
        if (ok) {
            if (!q.next())
                return TResultado::SemLinha;
            const QVariant v = q.value(0);
            if (v.isNull())  // a row whose counter is null advances nothing
                return TResultado::SemLinha;
            numero = v.toLongLong();
            return TResultado::Numero;
        }
    }
    // Reached only when prepare or exec failed: a conflict goes back to the caller's loop, and any
    // other error raises here.
    if (Conflito(q.lastError()))
        return TResultado::Conflito;
    Falha(q.lastError());
}

} // namespace

QString SQLAvancaContador(TTipoBanco Tipo, const QString &Tabela, const QString &Coluna,
                          qint64 Incremento, const QString &Condicao)
{
    // %2 appears twice, so the column fills both places; with table T, column N and increment 1,
    // the result is "update T set N = N + 1" before the dialect adds the condition and the return
    // of the old value.
    const QString incremento = QString::number(Incremento);
    const QString atualizacao =
        QStringLiteral("update %1 set %2 = %2 + %3").arg(Tabela, Coluna, incremento);
    return DialetoBanco(Tipo).AvancaContador(atualizacao, Coluna, incremento, Condicao);
}

qint64 SorteiaContador(TSQLConnection &Conexao, TTipoBanco Tipo, const QString &Tabela,
                       const QString &Coluna, qint64 Incremento, const QString &Condicao,
                       const std::function<TPrimeiroNumero()> &Primeiro)
{
    // A transaction already open on the connection is left open, so every attempt runs inside it.
    if (!Conexao.Connected())
        Conexao.Open();
    const QString sql = SQLAvancaContador(Tipo, Tabela, Coluna, Incremento, Condicao);
    constexpr int kTentativas = 1000;
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
        // A fresh query on each attempt keeps a failed prepare or exec from leaving state for the
        // next one.
        QSqlQuery q(Conexao.Database());
        Conexao.TraceCommand(sql, false);
        qint64 numero = 0;
        const TResultado r = Avanca(q, Tipo, sql, numero);
        if (r == TResultado::Numero)
            return numero;
        if (r == TResultado::Conflito)
            continue;
        // Asked again on every attempt that finds no row, not just the first.
        const TPrimeiroNumero primeiro = Primeiro();
        QSqlQuery ins(Conexao.Database());
        Conexao.TraceCommand(primeiro.Insercao, false);
        if (ins.exec(primeiro.Insercao))
            return primeiro.Numero;
        // Someone else created the row first (or holds it): draw by update.
        if (!ChaveDuplicada(ins.lastError()) && !Conflito(ins.lastError()))
            Falha(ins.lastError());
    }
    // Reached only after 1000 attempts that each ended in a conflict or in a lost insert.
    throw EDatabaseError(QStringLiteral("O contador %1.%2 não pôde ser lido: conflitos demais.")
                             .arg(Tabela, Coluna));
}
