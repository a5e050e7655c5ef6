#pragma once
// Column descriptions of a Firebird result without a statement per column.
//
// Qt's Firebird driver answers QSqlQuery::record() by running, for every
// column with decimals (NUMERIC/DECIMAL), a catalogue query for its precision
// and NOT NULL flag, every time it is asked; those statements reach no trace.
// Here the statement's own description (isc_dsql_describe: the client library
// keeps it from the prepare, no round trip) gives the columns, and the
// catalogue of the table columns with decimals is read once per connection in
// one statement (ComandoColunasDecimais) that the connection traces like any
// other. The record built is, field by field, the one the driver's record()
// gives: name, Qt type, table, size, precision, NOT NULL and SQL type.
//
// The connection forgets what it read when it connects or disconnects and
// before it runs a statement that changes the structure of the database
// (ComandoDeEstrutura). A change of a column's type made by another connection
// is seen after this one connects again.
#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <QString>

#include <functional>

class QSqlQuery;
class TSQLConnection;

// What the catalogue says of a table (or view) column with decimals.
struct TColunaDecimal
{
    int Precisao = 0;  // RDB$FIELD_PRECISION (0 when null)
    int Escala = 0;    // |RDB$FIELD_SCALE|
    bool NaoNula = false;
};

// The table columns with decimals of a database, read once.
class TColunasDecimais
{
public:
    bool Lidas() const { return m_lidas; }
    // Keeps the rows of ComandoColunasDecimais, run on `q`.
    void Le(QSqlQuery &q);
    // Null when the catalogue names no such column.
    const TColunaDecimal *Procura(const QString &Tabela, const QString &Coluna) const;
    void Esquece();

private:
    bool m_lidas = false;
    QHash<QString, TColunaDecimal> m_colunas;  // "TABELA.COLUNA"
};

// The catalogue statement of every table column with decimals.
QString ComandoColunasDecimais();

// The catalogue of a table column with decimals; null when it names none.
using TCatalogoDecimais = std::function<const TColunaDecimal *(const QString &Tabela, const QString &Coluna)>;

// The record of the result `q` holds (executed on QIBASE), as the driver's
// record() builds it, asking `catalogo` for the columns with decimals that
// come from a table. False when the statement's description cannot be read
// here (no client library found, another driver): then ask q.record().
bool RegistroFirebird(const QSqlQuery &q, const TCatalogoDecimais &catalogo, QSqlRecord &registro);

// A statement that changes the structure of the database (create, alter,
// drop, recreate), after blanks and comments.
bool ComandoDeEstrutura(const QString &sql);

// The record of the result `q` holds, a query run on `Conexao`: on Firebird
// built by RegistroFirebird with the catalogue `Conexao` read once (traced on
// its first need), elsewhere, or when that cannot be, q.record().
QSqlRecord RegistroDoResultado(TSQLConnection &Conexao, const QSqlQuery &q);

// The columns the catalogue of `Conexao` gives the table (or view) `Tabela`,
// upper-case; empty when there is no such table. Read once per connection and
// table (on Firebird one traced catalogue statement; elsewhere the driver's
// description of the table) and forgotten with the decimals above, so code
// that needs a table or column of this program's own asks here instead of
// letting a statement fail. Raises EDatabaseError when the catalogue cannot
// be read.
QSet<QString> ColunasDoCatalogo(TSQLConnection &Conexao, const QString &Tabela);
bool TabelaNoCatalogo(TSQLConnection &Conexao, const QString &Tabela);
bool ColunaNoCatalogo(TSQLConnection &Conexao, const QString &Tabela, const QString &Coluna);

// Forgets the catalogue `Conexao` read (it is read again when needed).
void EsqueceColunas(const TSQLConnection &Conexao);
// Drops what was kept for `Conexao` (its destruction).
void ApagaColunas(const TSQLConnection &Conexao);
