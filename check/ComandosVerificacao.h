#pragma once
// The two statements of the stock-composition check. Each recomputes, per
// stock item of one company and dealership, the month's closing position
// (opening balance + entries - exits) and returns the items that look wrong.
// The statements are plain text with the values written in; only the date
// literals depend on the database kind, so the caller hands them ready.

#include <QString>

struct TValoresVerificacao {
    QString Empresa;        // company edit text, digits as typed
    QString Revenda;        // dealership edit text, digits as typed
    QString Inicio;         // SQL literal of the first day of the checked month
    QString Fim;            // SQL literal of the last day of the checked month
    int Ano = 0;            // checked month
    int Mes = 0;
    int AnoSeguinte = 0;    // the month after it
    int MesSeguinte = 0;
};

enum class TTipoVerificacao { Quantidades = 0, Custo = 1 };

// Quantity check: items whose computed quantity or value is negative or whose
// quantity and value disagree in sign.
QString MontaSQLQuantidades(const TValoresVerificacao &v);

// Cost check: items whose computed closing quantity or value differs from the
// opening balance stored for the following month.
QString MontaSQLCusto(const TValoresVerificacao &v);

QString MontaSQLVerificacao(TTipoVerificacao tipo, const TValoresVerificacao &v);

// True when the text is a non-empty run of decimal digits (what the company
// and dealership edits accept); the statements write these values unquoted.
bool SomenteDigitos(const QString &texto);
