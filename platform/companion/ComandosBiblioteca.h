#pragma once
// Statements of the companion libraries' default implementations: a prepared
// statement with its values bound in order (never written into the text),
// shown to the connection's trace with its values in place, and
// the rule that a library's writes belong to the caller's open transaction, or
// to one of their own that is committed as a whole, so nothing is left
// half-written.
#include "platform/data/DBErrors.h"
#include "platform/data/SqlExpr.h"
#include "platform/data/SqlValores.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

#include <initializer_list>

namespace biblioteca {

// Raises EDatabaseError with the engine's text of the statement's failure.
[[noreturn]] inline void FalhaBanco(const QSqlQuery &q)
{
    QString t = q.lastError().databaseText().trimmed();
    if (t.isEmpty())
        t = q.lastError().text().trimmed();
    throw EDatabaseError(t);
}

// Prepares `Comando` on `q`, hands it with its values to the connection's
// trace (a query as a query opened) and runs it with its values in order.
// False when the engine refused it (the error is q's).
inline bool Roda(TSQLConnection &Conexao, QSqlQuery &q, const QString &Comando,
                 const QVariantList &Valores)
{
    if (!q.prepare(Comando))
        return false;
    Conexao.TraceCommand(TextoComValores(Comando, Valores), q.isSelect());
    for (const QVariant &v : Valores)
        q.addBindValue(v);
    return q.exec();
}

// The same for a statement without values.
inline bool Roda(TSQLConnection &Conexao, QSqlQuery &q, const QString &Comando)
{
    return Roda(Conexao, q, Comando, {});
}

// Runs a prepared statement with its values in order; raises on failure.
inline QSqlQuery Executa(TSQLConnection &Conexao, const QString &Comando,
                         const QVariantList &Valores)
{
    QSqlQuery q(Conexao.Database());
    if (!Roda(Conexao, q, Comando, Valores))
        FalhaBanco(q);
    return q;
}

inline QSqlQuery Executa(TSQLConnection &Conexao, const QString &Comando,
                         std::initializer_list<QVariant> Valores)
{
    return Executa(Conexao, Comando, QVariantList(Valores));
}

// Runs `Passos` inside the connection's open transaction, or in one of its
// own that is committed at the end and rolled back on any failure.
template <class F>
void NumaTransacao(TSQLConnection &Conexao, F Passos)
{
    if (Conexao.InTransaction()) {
        Passos();
        return;
    }
    TDBXTransaction *tr = Conexao.BeginTransaction();
    try {
        Passos();
        Conexao.CommitFreeAndNil(tr);
    } catch (...) {
        Conexao.RollbackIncompleteFreeAndNil(tr);
        throw;
    }
}

// A null value of a column of that type (Qt binds a typed null).
inline QVariant Nulo(QMetaType::Type Tipo)
{
    return QVariant(QMetaType(Tipo));
}

} // namespace biblioteca
