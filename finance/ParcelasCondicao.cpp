/*
 * Computes the cent amounts of a payment condition's installments. ParcelasPercentuais and
 * ParcelasIguais build the split the condition's own rule gives. ReparteParcelas then checks that
 * split against a per-installment floor and, when any share falls short, spreads the total again
 * in whole cents. All of ReparteParcelas' arithmetic runs on integer cents so its sums and
 * comparisons are exact, and values go back to doubles only at the end.
 */
#include "finance/ParcelasCondicao.h"

#include "finance/ApoioIntegracao.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace integracao {

namespace {

// Rounds to the nearest whole cent, so the comparisons and sums below work on integers instead of
// drifting doubles.
qint64 EmCentavos(double Valor) { return std::llround(Valor * 100); }

} // namespace

std::optional<std::vector<double>> ReparteParcelas(const std::vector<double> &Regra, double Abatimento,
                                                   double Minimo)
{
    const auto parcelas = static_cast<qint64>(Regra.size());
    if (parcelas == 0)
        return std::nullopt;
    const qint64 minimo = EmCentavos(Minimo);
    qint64 total = 0;
    bool regraServe = true;
    for (double v : Regra) {
        const qint64 centavos = EmCentavos(v);
        total += centavos;
        regraServe = regraServe && centavos >= minimo;
    }
    if (regraServe)
        return Regra;
    // Regra {0.01, 0.00, 0.02} with Minimo 0.01 gives 3 cents for 3 shares: not below, so it goes
    // on to the even split.
    if (total < parcelas * minimo)
        return std::nullopt;

    // The ISS goes into the shares and comes off the first ones again, so the
    // whole stays what the rule gave.
    qint64 abatimento = parcelas > 1 ? std::max<qint64>(0, EmCentavos(Abatimento)) : 0;
    const qint64 bruto = total + abatimento;
    // With bruto 1001 cents over 3 shares, each starts at 333 and the 2 spare cents go to the
    // first two: 334, 334, 333.
    std::vector<qint64> centavos(static_cast<std::size_t>(parcelas), bruto / parcelas);
    for (qint64 i = 0; i < bruto % parcelas; ++i)
        ++centavos[static_cast<std::size_t>(i)];
    for (std::size_t i = 0; abatimento > 0 && i < centavos.size(); ++i) {
        // A share never drops below minimo. The shares exceed minimo by bruto minus parcelas times
        // minimo, which is at least abatimento, so the loop always takes all of it.
        const qint64 tira = std::min(abatimento, centavos[i] - minimo);
        centavos[i] -= tira;
        abatimento -= tira;
    }
    std::vector<double> valores;
    valores.reserve(centavos.size());
    for (qint64 c : centavos)
        valores.push_back(static_cast<double>(c) / 100);
    return valores;
}

std::vector<double> ParcelasPercentuais(const std::vector<double> &Percentuais, double Liquido,
                                        double Abatimento)
{
    std::vector<double> valores;
    valores.reserve(Percentuais.size());
    const double bruto = Liquido + Abatimento;
    double soma = 0;
    for (std::size_t k = 0; k < Percentuais.size(); ++k) {
        double valor = 0;
        // The last share takes Liquido less the rest, so the total is Liquido. For example, {50,
        // 50}, Liquido 100 and Abatimento 10 trace to 55 less 10 is 45, then 100 less 45 is 55.
        // With a single percentage, the first share is also the last, so Abatimento is never
        // subtracted.
        if (k + 1 == Percentuais.size()) {
            valor = Cents(Liquido - soma);
        } else {
            valor = Cents(Percentuais[k] * bruto / 100);
            if (k == 0)
                valor = Cents(valor - Abatimento);
        }
        soma += valor;
        valores.push_back(valor);
    }
    return valores;
}

std::vector<double> ParcelasIguais(int Parcelas, double Valor, double Ajuste, int Resto)
{
    // A negative count gives an empty vector. A Resto outside 1 to Parcelas leaves every share at
    // Valor.
    std::vector<double> valores(static_cast<std::size_t>(std::max(Parcelas, 0)), Valor);
    if (Resto >= 1 && Resto <= Parcelas)
        valores[static_cast<std::size_t>(Resto - 1)] = Valor + Ajuste;
    return valores;
}

} // namespace integracao
