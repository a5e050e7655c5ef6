#pragma once
// Statements of the companion libraries' default implementations: a prepared
// statement with its values bound in order (never written into the text),
// shown to the connection's trace with its values in place, and
// the rule that a library's writes belong to the caller's open transaction, or
// to one of their own that is committed as a whole, so nothing is left
// half-written.
#include "platform/data/CacheComandos.h"
#include "platform/data/DBErrors.h"
#include "platform/data/SqlExpr.h"
#include "platform/data/SqlValores.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

#include <initializer_list>
#include <memory>

namespace biblioteca {

class TConsulta;
inline bool Roda(TSQLConnection &Conexao, TConsulta &q, const QString &Comando, const QVariantList &Valores = {});

// What a statement of a library answered: the rows of a query, the rows a
// statement changed, or why the engine refused it. The rows may be those of
// a statement the connection keeps prepared: read them before running the
// same statement again (the connection runs it apart while they are held).
class TConsulta
{
public:
    bool next() { return q && q->next(); }
    QVariant value(int i) const { return q ? q->value(i) : QVariant(); }
    int numRowsAffected() const { return q ? q->numRowsAffected() : -1; }
    QSqlError lastError() const { return q ? q->lastError() : erro; }

private:
    friend bool Roda(TSQLConnection &, TConsulta &, const QString &, const QVariantList &);
    std::shared_ptr<QSqlQuery> q;
    QSqlError erro;
};

// Raises EDatabaseError with the engine's text of the statement's failure.
[[noreturn]] inline void FalhaBanco(const TConsulta &q)
{
    QString t = q.lastError().databaseText().trimmed();
    if (t.isEmpty())
        t = q.lastError().text().trimmed();
    throw EDatabaseError(t);
}

// Hands `Comando` with its values to the connection's trace (a query as a
// query opened) and runs it with its values bound in order: prepared once
// and kept by the connection inside a transaction (CacheComandos.h),
// prepared for this run otherwise. False when the engine refused it (the
// error is q's).
inline bool Roda(TSQLConnection &Conexao, TConsulta &q, const QString &Comando, const QVariantList &Valores)
{
    const QString inicio = Comando.trimmed().left(6);
    Conexao.TraceCommand(TextoComValores(Comando, Valores),
                         inicio.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0);
    q = TConsulta();
    if (TCacheComandos *comandos = ComandosDaConexao(Conexao)) {
        switch (comandos->ExecutaComValores(Conexao.Database(), Comando, Valores, GeracaoTransacao(Conexao),
                                            Conexao.InTransaction(), q.q, q.erro)) {
        case TCacheComandos::TResultado::Executado:
            return true;
        case TCacheComandos::TResultado::Falhou:
            return false;
        case TCacheComandos::TResultado::Literal:
            break;
        }
    }
    q.q = std::make_shared<QSqlQuery>(Conexao.Database());
    q.q->setForwardOnly(true);
    if (!q.q->prepare(Comando))
        return false;
    for (const QVariant &v : Valores)
        q.q->addBindValue(v);
    return q.q->exec();
}

// Runs a statement with its values in order; raises on failure.
inline TConsulta Executa(TSQLConnection &Conexao, const QString &Comando, const QVariantList &Valores)
{
    TConsulta q;
    if (!Roda(Conexao, q, Comando, Valores))
        FalhaBanco(q);
    return q;
}

inline TConsulta Executa(TSQLConnection &Conexao, const QString &Comando,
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
