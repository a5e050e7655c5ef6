#pragma once
// SQL text builders of BrevikUtils: insert values, IN lists and key filters.
//
// Every text value goes through rtl::QuotedStr (embedded quotes doubled) and
// every value written without quotes must read as a number, else
// rtl::EConvertError is raised with a message naming the value; an outside
// text can never change the statement.

#include <QString>
#include <QStringList>

// The text itself when it reads as an SQL number (optional sign, digits, "."
// decimals, an optional exponent such as "1E-5", blanks around), else
// rtl::EConvertError "'<text>' não é um número válido para o comando SQL". An
// empty text is refused the same way. For every value written into a
// statement without quotes.
const QString &ExigeNumeroSQL(const QString &Valor);
// One value of an insert's values list, followed by ",": "NULL," for an empty
// value; by the first letter of the kind: "A" quoted text, "D" a date text
// (short date format) as DataPSql, "F" a decimal text in the Brazilian form
// ("1.234,56" -> "1234.56,"), "N" a number as it is; other kinds "".
QString ValorParaSQL(const QString &Valor, const QString &Tipo, const QString &BancoDados);
// Condition "Campo in (...)" from a comma list, at most Grupo values per IN
// list, the lists joined by "or". With Aspas every value is quoted.
QString MontaListaIn(const QString &Campo, const QString &Lista, int Grupo, bool Aspas);
// Filter on pairs "empresa.revenda" separated by ",". Opcao 0: one condition
// per pair; 1: companies in a list; 2: one dealership list per run of the same
// company (at most 900 per list). An item without "." is a company alone (its
// dealership is -1).
QString MontaFiltroEmpresaRevenda(const QString &Lista, const QString &CampoEmpresa,
                                  const QString &CampoRevenda, int Opcao);
// "((F1 = a and F2 = b ) or ( F1 = c and F2 = d))" from the comma text "a.b,c.d".
QString MontaFiltroChaves(const QStringList &Campos, const QString &Lista);
