#pragma once
// Splits an SQL text into the stretches that the text rewriters must tell
// apart: code, quoted literals, quoted identifiers and comments. The parameter
// inlining of the server modules (framework/ModuloDados) and the dialect
// adapter (framework/BrevikUtilsSQL) rewrite code only; what stands inside a
// literal or a comment is a value or a remark and passes unchanged.
#include <QString>
#include <QVector>

enum class TTipoTrecho { Codigo, Literal, Identificador, Comentario };

struct TTrechoSQL
{
    TTipoTrecho Tipo = TTipoTrecho::Codigo;
    int Inicio = 0;   // 0-based
    int Tamanho = 0;
    bool Fechado = true;  // the closing delimiter is there
};

// The stretches of `sql`, in order, covering the whole text. A literal runs
// from "'" to the closing "'" (a doubled "''" stays inside), an identifier
// likewise between double quotes, a block comment from "/*" through "*/" and
// a line comment from "--" up to (not including) the line feed. A literal,
// identifier or block comment that never closes runs to the end of the text.
QVector<TTrechoSQL> TrechosSQL(const QString &sql);

// True when some ":" of `sql` stands in code (not in a literal, identifier or
// comment).
bool TemDoisPontosNoCodigo(const QString &sql);

// Every line feed of `sql` becomes a blank, as SQL Server statements are
// passed on one line, except a line feed that ends a line comment ("--"): a
// blank there would carry the comment over the rest of the statement.
QString QuebrasParaBrancos(const QString &sql);
