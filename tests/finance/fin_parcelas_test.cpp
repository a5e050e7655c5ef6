// The installments of a condition: every one above zero and all adding up to
// the condition's amount, the usual rounding kept wherever it already gives
// that, and an amount too small for its installments refused.
#include "finance/ParcelasCondicao.h"
#include "platform/rtl/Rounding.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

using integracao::ParcelasPercentuais;
using integracao::ReparteParcelas;

qint64 Centavos(double v) { return std::llround(v * 100); }

std::vector<double> Repetido(std::initializer_list<std::pair<int, double>> blocos)
{
    std::vector<double> v;
    for (const auto &[quantidade, valor] : blocos)
        v.insert(v.end(), static_cast<std::size_t>(quantidade), valor);
    return v;
}

// The percentages a condition of n equal installments carries (4 decimals,
// the last making up 100).
std::vector<double> PercentuaisIguais(int n)
{
    std::vector<double> p(static_cast<std::size_t>(n), rtl::SimpleRoundTo(100.0 / n, -4));
    p.back() = rtl::SimpleRoundTo(100 - p.front() * (n - 1), -4);
    return p;
}

TEST(ReparteParcelas, CasosDaRegraEDosCentavos)
{
    struct Caso
    {
        const char *nome;
        std::vector<double> regra;
        double abatimento, minimo;
        std::optional<std::vector<double>> esperado;
    };
    const Caso casos[] = {
        {"regra positiva fica", {26.50, 31.50, 42.00}, 5.00, 0.01, std::vector<double>{26.50, 31.50, 42.00}},
        {"10,00 em 60: centavos aos primeiros", Repetido({{59, 0.17}, {1, -0.03}}), 0, 0.01,
         Repetido({{40, 0.17}, {20, 0.16}})},
        {"0,05 em 7 recusado", Repetido({{6, 0.01}, {1, -0.01}}), 0, 0.01, std::nullopt},
        {"0,01 em 2 recusado", {0.01, 0.00}, 0, 0.01, std::nullopt},
        {"0,07 em 7: um centavo cada", Repetido({{6, 0.01}, {1, 0.01}}), 0, 0.01, Repetido({{7, 0.01}})},
        {"valor zero numa parcela", {0.00}, 0, 0.01, std::nullopt},
        {"valor negativo", {-5.00, -5.00}, 0, 0.01, std::nullopt},
        {"ISS passa da primeira: segue nas seguintes", Repetido({{1, -6.25}, {22, 43.75}, {1, 43.76}}), 50.00, 0.01,
         Repetido({{1, 0.01}, {1, 37.50}, {22, 43.75}})},
        {"ISS numa parcela única não se desconta", {-1.00}, 5.00, 0.01, std::nullopt},
        {"taxa pode ser zero, nunca negativa", Repetido({{1, -0.01}, {6, 0.01}}), 0, 0,
         Repetido({{5, 0.01}, {2, 0.00}})},
        {"sem parcelas", {}, 0, 0.01, std::nullopt},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ReparteParcelas(c.regra, c.abatimento, c.minimo), c.esperado);
    }
}

// The rule as the writers apply it: 1,000.01 in 24 with 50.00 of ISS gives a
// first installment of -6.25, which the shares mend.
TEST(ReparteParcelas, RegraDosPercentuaisComISS)
{
    const std::vector<double> regra = ParcelasPercentuais(PercentuaisIguais(24), 1000.01, 50.00);
    ASSERT_EQ(regra.size(), 24u);
    EXPECT_DOUBLE_EQ(regra.front(), -6.25);
    EXPECT_DOUBLE_EQ(regra.back(), 43.76);
    EXPECT_EQ(ParcelasPercentuais({30, 30, 40}, 100.00, 5.00), (std::vector<double>{26.50, 31.50, 42.00}));
}

// Any amount, count, set of percentages and ISS: refused exactly when the
// amount holds fewer cents than installments; otherwise every installment at
// least one cent, the sum exact, and the rule's figures kept where all of
// them were positive.
TEST(ReparteParcelas, SequenciasAleatorias)
{
    const quint32 semente = QRandomGenerator::global()->generate();
    SCOPED_TRACE("semente " + std::to_string(semente));
    QRandomGenerator aleatorio(semente);
    for (int i = 0; i < 20000; ++i) {
        const int n = aleatorio.bounded(1, 61);
        const qint64 liquido = aleatorio.bounded(-100, 200001);
        const double iss = aleatorio.bounded(3) == 0 ? aleatorio.bounded(0, 10001) / 100.0 : 0;
        std::vector<double> percentuais = PercentuaisIguais(n);
        if (aleatorio.bounded(2) == 0)
            for (double &p : percentuais)
                p = aleatorio.bounded(0, 1000001) / 10000.0;
        const std::vector<double> regra = ParcelasPercentuais(percentuais, liquido / 100.0, iss);
        const auto parcelas = ReparteParcelas(regra, iss, 0.01);
        SCOPED_TRACE("n " + std::to_string(n) + " liquido " + std::to_string(liquido) + " iss " +
                     std::to_string(iss));
        if (liquido < n) {
            EXPECT_FALSE(parcelas);
            continue;
        }
        ASSERT_TRUE(parcelas);
        ASSERT_EQ(parcelas->size(), static_cast<std::size_t>(n));
        qint64 soma = 0;
        for (double v : *parcelas) {
            EXPECT_GE(Centavos(v), 1);
            soma += Centavos(v);
        }
        EXPECT_EQ(soma, liquido);
        if (std::all_of(regra.begin(), regra.end(), [](double v) { return Centavos(v) >= 1; })) {
            EXPECT_EQ(*parcelas, regra);
        }
    }
}

} // namespace
