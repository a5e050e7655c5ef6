#pragma once
// Rounding, truncation and the percentage and instalment amounts of BrevikUtils,
// computed in extended precision where exact halves matter. They keep no state.

#include <QString>

// round(v / 10^e + 10^e * 0.0001) * 10^e, halves to even: with e = -2 a half
// cent goes up (2.345 -> 2.35, -2.345 -> -2.34).
double ArredondaValor(int Expoente, double Valor);
double ArredondaMeioParaPar(int Decimais, double Valor, double Tolerancia);
// Truncation towards zero on the value's decimal text; keeps the sign of
// values between -1 and 0; a value whose text needs an exponent gives 0.
double CortaDecimais(int Decimais, double Valor);
double TruncaDecimais(int Decimais, double Valor);
double TruncaValor(int Decimais, double Valor);
// Rounding kinds: "A" half to even at two decimals, "P" half cent up, other
// kinds cut after two decimals.
double CalculaPercentual(const QString &Tipo, double Valor, double Percentual);
double CalculaParcela(int Parcelas, const QString &Tipo, double Valor);
double CalculaDiferencaParcelas(int Parcelas, const QString &Tipo, double Total, double Parcela);
