#pragma once
// Small readings and roundings the units of the financial integration share.
#include "platform/data/DBClient.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/DBFields.h"
#include "platform/rtl/Rounding.h"

#include <QString>

#include <cmath>

namespace integracao {

// A calendar that marks a whole year as closed is a calendar to fix, not a
// reason to search on for ever.
inline constexpr int kDiasBuscaDiaUtil = 366;

// A column of the row; FieldByName raises for a column the row lacks.
inline TField *Campo(TClientDataSet *Linha, const QString &Nome) { return Linha->FieldByName(Nome); }
inline TField *Campo(TClientDataSet *Linha, const char *Nome) { return Linha->FieldByName(QString::fromLatin1(Nome)); }

// The trimmed text of a column, empty where the data set has no such column.
inline QString TextoCampo(TDataSet *ds, const char *Nome)
{
    TField *f = ds->FindField(QString::fromLatin1(Nome));
    return f ? f->AsString().trimmed() : QString();
}

// A whole number held as a floating value (a title or invoice number): its digits.
inline QString Digitos(double Valor) { return QString::number(Valor, 'f', 0); }

// Amounts that agree to the cent: a condition made of a row plus a carried
// difference (100.07 + 0.10) is not the double 100.17.
inline bool MesmoValor(double A, double B) { return std::fabs(A - B) < 0.001; }

// The amount rounded to the cent.
inline double Cents(double Valor) { return rtl::SimpleRoundTo(Valor, -2); }

// The SET part that gives an advance back the condition it had before an
// invoice used it: paying it recorded the using condition in
// CONDICAO_PAGAMENTO; once no payment remains (Status "EM") a condition
// among `Condicoes` (the using invoice's, comma-separated) is cleared.
// Empty otherwise.
inline QString LimpaCondicaoUso(const QString &Status, const QString &Condicoes)
{
    if (Status != QLatin1String("EM") || Condicoes.isEmpty())
        return QString();
    return QStringLiteral(", CONDICAO_PAGAMENTO = case when CONDICAO_PAGAMENTO in (") + Condicoes +
           QStringLiteral(") then null else CONDICAO_PAGAMENTO end");
}

} // namespace integracao
