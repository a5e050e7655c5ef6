#pragma once
// The shape of a statement written with its values as literals: the same
// text with a "?" in place of each literal whose type the engine takes from a
// column, and those literals apart. The Firebird connection prepares a shape
// once and runs it again with other values (CacheComandos.h).
//
// Only three places give a literal the type of a column:
//   - a comparison of a bare column with the bare literal, in a WHERE or an
//     ON condition ("A.EMPRESA = 1", "'S' = P.ATIVO");
//   - a value of an INSERT's VALUES list ("values (1, 'X')");
//   - the right side of an UPDATE's SET ("set QTD = 2.5000").
// Anywhere else (arithmetic, concatenation, function arguments and CAST, CASE,
// IN lists, LIKE, select lists) a literal stays in the text: there its type
// decides the scale and the overflow of a result. A sub-select is read as a
// statement of its own wherever it stands (in a select list, a function's
// argument, an assignment): the comparisons of its conditions are taken.
// A sign before a number is an operator: "-5" stays in the text.
//
// The reader reads the stretches of SqlTrechos.h. A text it cannot read for
// sure gives no shape and runs as it is: one with "?" or ":" in its code (the
// parameters of the caller), ";" (more than one statement), a literal,
// identifier or comment that never closes, parentheses that do not pair, a
// literal glued to a word (introducers such as _UTF8'x', X'0A', q'{...}'), a
// number glued to a word, or a statement that is not a SELECT, INSERT, UPDATE
// or DELETE.
#include <QString>
#include <QVector>

enum class TTipoValorForma { Cadeia, Numero };

struct TValorForma
{
    TTipoValorForma Tipo = TTipoValorForma::Cadeia;
    int Inicio = 0;   // where the literal stands in the statement (0-based)
    int Tamanho = 0;  // its length, quotes included
    QString Valor;    // a text without its quotes ("''" read as "'"), or the digits of a number
};

struct TFormaSQL
{
    QString Texto;                  // the statement with a "?" for each value
    QVector<TValorForma> Valores;   // in the order of the "?"s
    bool Consulta = false;          // a SELECT (it returns rows)
};

// Reads `sql` into `forma`; false when the text has no shape for sure (above).
// A statement without a literal to take out has itself as its shape.
bool FormaDoComando(const QString &sql, TFormaSQL &forma);

// The statement again: each "?" of the shape's code replaced by its value
// written as a literal (a text quoted, its quotes doubled). For every shape
// read from a statement, ComandoDaForma gives that statement back.
QString ComandoDaForma(const TFormaSQL &forma);

// True when `sql` changes the database's metadata (CREATE, ALTER, DROP,
// RECREATE, DECLARE, COMMENT, GRANT, REVOKE): the prepared statements of the
// connection must be let go first, or the engine finds the objects in use.
bool AlteraMetadados(const QString &sql);
