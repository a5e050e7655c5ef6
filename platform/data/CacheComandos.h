#pragma once
// The prepared statements of a Firebird connection, one per statement shape.
//
// The statements of the system carry their values as literals, so the engine
// would compile each one anew although they have few shapes. A statement
// that has a shape (FormaSQL.h) runs here as that shape, prepared once and
// kept, with its values bound. The engine describes the type of each "?"
// (the column's); a value goes to it only when it reaches the engine exactly
// as its literal would: a text that fits the column and is quoted, a number
// written in digits whose decimals the column keeps, a date or a moment in
// the ISO form the engine reads. Any other value runs the statement as its
// literal text, as does a statement without a shape; a shape the engine
// refuses to prepare is remembered and its statements run as their text.
// A statement the engine refuses when it runs is let go and its error handed
// back (Falhou): the caller raises it and runs nothing again, so the text
// road is only for what fails before a statement runs.
//
// The statements of the companion libraries, written with "?" markers and
// their values apart, are kept the same way (ExecutaComValores), the values
// bound as they come.
//
// The cache holds at most Limite() statements; the one used least recently
// goes when a new one comes. A statement whose last result a caller still
// holds runs as its text, so no result changes under its reader. The Qt driver keeps, in a prepared statement, the
// transaction it was prepared in: shapes serve inside a transaction of the
// connection and are let go when it ends (a refused shape stays refused).
// Outside a transaction every statement runs as its text: the driver's own
// transaction of a prepared query would stay open and keep seeing the data
// of its start.
#include "platform/data/FormaSQL.h"

#include <QHash>
#include <QSqlError>
#include <QVariantList>
#include <QVector>
#include <list>
#include <memory>

class QSqlDatabase;
class QSqlQuery;
class TSQLConnection;
// What the reader of a prepared query's results keeps of it (the columns,
// platform/data/SqlExpr.cpp): it goes when the query goes.
struct TDescricaoConsulta;

// How the engine described one "?" of a prepared shape (its XSQLVAR).
struct TTipoParametro
{
    int Tipo = 0;      // SQL_TEXT, SQL_VARYING, SQL_LONG... without the null bit
    int Escala = 0;    // the scale, 0 or negative
    int Tamanho = 0;   // bytes
    int SubTipo = 0;   // the character set of a text in its low byte
};

// The values of `forma` as the parameters of types `tipos` must receive them
// to mean what the literals mean; false when one of them would not.
bool ValoresParaParametros(const TFormaSQL &forma, const QVector<TTipoParametro> &tipos, QVariantList &valores);

class TCacheComandos
{
public:
    enum class TResultado {
        Literal,    // nothing ran: run the statement as its text
        Executado,  // it ran as its shape; `consulta` holds it
        Falhou      // the engine refused it when it ran; `erro` says why; the
                    // statement's own changes are undone, and it is not to run again
    };

    explicit TCacheComandos(int limite = 100);
    ~TCacheComandos();
    TCacheComandos(const TCacheComandos &) = delete;
    TCacheComandos &operator=(const TCacheComandos &) = delete;

    // Runs `sql` (a statement without ":Name" parameters) as its shape on
    // `db`. `transacao` tells the transaction the connection is in (a number
    // that changes whenever one begins or ends), `emTransacao` whether one is
    // open: a shape prepared in another transaction is prepared again.
    TResultado Executa(const QSqlDatabase &db, const QString &sql, quint64 transacao, bool emTransacao,
                       std::shared_ptr<QSqlQuery> &consulta, QSqlError &erro);

    // Runs `texto`, a statement written with "?" markers, prepared once per
    // transaction and kept, with `valores` bound in order, as they are.
    // Literal here means nothing ran: the caller prepares the text itself
    // (outside a transaction, a text the engine refused to prepare, or the
    // last result of the text still held by a caller).
    TResultado ExecutaComValores(const QSqlDatabase &db, const QString &texto, const QVariantList &valores,
                                 quint64 transacao, bool emTransacao, std::shared_ptr<QSqlQuery> &consulta,
                                 QSqlError &erro);

    // What the reader of `consulta`'s results keeps of it, while the cache
    // keeps that query: `consulta` must be the query the last Executa ran;
    // null otherwise. Valid until the next call on the cache.
    std::shared_ptr<TDescricaoConsulta> *Descricao(const QSqlQuery *consulta);

    // Lets every prepared statement go (before the connection closes or the
    // metadata changes).
    void Limpa();
    // Lets the statements of the transaction that ended go.
    void FimDaTransacao();

    int Limite() const { return m_limite; }
    void SetLimite(int limite);
    int Quantidade() const { return int(m_indice.size()); }
    // Shapes prepared and statements run as a shape since the cache was made.
    int Preparos() const { return m_preparos; }
    int Execucoes() const { return m_execucoes; }

private:
    struct TEntrada
    {
        QString Forma;
        std::shared_ptr<QSqlQuery> Consulta;  // null: not prepared (or let go)
        std::shared_ptr<TDescricaoConsulta> Descricao;  // kept by its reader, for Consulta
        QVector<TTipoParametro> Tipos;
        bool Recusada = false;
        quint64 Transacao = 0;  // the transaction it was prepared in
    };
    using TLista = std::list<TEntrada>;

    TEntrada &Entrada(const QString &forma);
    // The statement of `e` prepared as `texto` in `transacao`; false (and
    // `e` refused) when the engine would not prepare it.
    bool Prepara(TEntrada &e, const QSqlDatabase &db, const QString &texto, quint64 transacao);
    // Lets the prepared statement of `e` go, with what was kept of it.
    static void Solta(TEntrada &e);
    // Whether a caller still holds the last result of `e` (a statement of
    // another transaction than `transacao` is let go first).
    static bool EmUso(TEntrada &e, quint64 transacao);
    // Runs the prepared statement of `e` with `valores` bound in order.
    TResultado Roda(TEntrada &e, const QVariantList &valores, std::shared_ptr<QSqlQuery> &consulta, QSqlError &erro);
    void Reduz();

    int m_limite;
    TLista m_lista;  // most recent first
    QHash<QString, TLista::iterator> m_indice;
    int m_preparos = 0;
    int m_execucoes = 0;
};

// --- the shapes of a connection (platform/data/SqlExpr.h) ----------------------
// On Firebird a statement written with its values as literals runs, inside a
// transaction of the connection, as its shape prepared by the connection's
// cache; what the monitors see stays the statement as written. Switched off,
// every statement runs as its text (the road of the other database kinds);
// the setting DMS_FORMAS_PREPARADAS=0 (environment) switches the shapes off
// for every connection of the program.
bool FormasPreparadas(const TSQLConnection &c);
void SetFormasPreparadas(TSQLConnection &c, bool ligadas);
// The cache of `c`; null while its statements run as their text (not
// Firebird, shapes switched off, lent to another thread).
TCacheComandos *ComandosDaConexao(TSQLConnection &c);
// Lets every prepared shape of `c` go.
void LiberaComandos(TSQLConnection &c);
// A number that changes whenever a transaction of `c` begins or ends.
quint64 GeracaoTransacao(const TSQLConnection &c);
