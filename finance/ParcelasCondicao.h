#pragma once
// The installments of one payment condition: the one place that decides the
// amounts the title writers put on a condition's titles (receivables and
// payables of a term condition, card titles), so that every installment is
// above zero and they add up to the condition's amount to the cent. The title
// generation (IntegracaoFinanceiraGeraTitulos.cpp) calls it before it writes
// a condition's first title.
#include <optional>
#include <vector>

namespace integracao {

// The smallest installment a title may carry.
inline constexpr double kParcelaMinima = 0.01;

// Regra: the installments as the condition's own rule gives them, in order
// (each its percentage of the amount rounded to the cent and the last taking
// what is left; a card's equal shares with the remainder on one of them);
// their sum is the whole to share. Where each reaches Minimo, Regra stands as
// it is. Otherwise the whole is shared in whole cents: each installment the
// whole divided by their number, rounded down to the cent, the cents left over
// one each to the first installments. Abatimento (the ISS withheld, taken off
// the first installment; ignored for a single one) is shared in with the whole
// and then taken off the first installment and, where it exceeds what that one
// can give down to Minimo, off the following ones in turn.
// Empty when the whole holds fewer than Minimo per installment (a negative
// whole, or fewer cents than installments for Minimo 0.01), or when Regra is
// empty: such an amount cannot be split.
std::optional<std::vector<double>> ReparteParcelas(const std::vector<double> &Regra, double Abatimento,
                                                   double Minimo);

// The rule of a term condition's installments (receivables and payables):
// installment k, all but the last, is Percentuais[k] of Liquido + Abatimento
// rounded to the cent, the first (of more than one) less Abatimento; the last
// takes Liquido less the others, to the cent. One installment per percentage.
std::vector<double> ParcelasPercentuais(const std::vector<double> &Percentuais, double Liquido,
                                        double Abatimento);

// The rule of a card condition's installments: Parcelas shares of Valor,
// the one numbered Resto (counted from 1) with Ajuste added.
std::vector<double> ParcelasIguais(int Parcelas, double Valor, double Ajuste, int Resto);

} // namespace integracao
