#pragma once
// The two statements of the stock-composition check. Each recomputes, per
// stock item of one company and dealership, the month's closing position
// (opening balance + entries - exits) and returns the items that look wrong.
// The statements are plain text with the values written in; only the date
// literals depend on the database kind, so the caller hands them ready.

#include "platform/rtl/DateTime.h"

#include <QString>

struct TValoresVerificacao {
    QString Empresa;        // company edit text, digits as typed
    QString Revenda;        // dealership edit text, digits as typed
    QString Inicio;         // SQL literal of the first day of the checked month
    QString Fim;            // SQL literal of the last moment of the checked month
    int Ano = 0;            // checked month
    int Mes = 0;
    int AnoSeguinte = 0;    // the month after it
    int MesSeguinte = 0;
};

enum class TTipoVerificacao { Quantidades = 0, Custo = 1 };

// The values of one check: company and dealership as typed, the checked
// month (any day of it) and the month after it, for the database kind.
// {inicio} is the date literal of the month's first day; {fim} is the last
// moment of the month's last day (see FimDoDiaPSql), so that invoices dated
// late on that day still belong to the month.
TValoresVerificacao MontaValoresVerificacao(const QString &Empresa, const QString &Revenda,
                                            const QString &BancoDados, TDateTime MesAnterior,
                                            TDateTime MesSeguinte);

// SQL literal of the last moment of a day for the database kind. Entry and exit
// dates are moments (date and time of the invoice); a date literal alone
// would stand for midnight and leave the rest of the last day out of the
// month's "between". The fraction is the finest each kind keeps.
QString FimDoDiaPSql(const QString &BancoDados, TDateTime Data);

// Quantity check: items whose computed quantity or value is negative or whose
// quantity and value disagree in sign.
QString MontaSQLQuantidades(const TValoresVerificacao &v);

// Cost check: items whose computed closing quantity or value differs from the
// opening balance stored for the following month.
QString MontaSQLCusto(const TValoresVerificacao &v);

QString MontaSQLVerificacao(TTipoVerificacao tipo, const TValoresVerificacao &v);

// True when the text is a non-empty run of decimal digits (what the company
// and dealership edits accept); the statements write these values unquoted.
bool ApenasDigitos(const QString &texto);
