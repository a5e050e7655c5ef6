// Roundings of the tax rules and the calculation routines of the
// incoming-invoice validation.
#include "fisc_apoio.h"

#include "platform/rtl/Exceptions.h"
#include "server/ArredondamentoFiscal.h"

#include <gtest/gtest.h>

namespace {

using F = TdmGeralServerFiscal;

// Each rounding helper is checked on its halfway and negative cases. R2 sends -2.345 to -2.34,
// while A2 sends -0.125 away from zero to -0.13. E2 takes a half to the even cent, so 0.125 gives
// 0.12 and 0.135 gives 0.14. C2 and T2 drop the digits past the cent on either sign.
TEST(FiscArredondamento, CadaNomeArredondaDoSeuJeito)
{
    struct Caso { const char *nome; double (*f)(double); double valor; double esperado; };
    // E2 goes in through a captureless lambda, which converts to the same double(*)(double)
    // pointer that the other entries use.
    const Caso casos[] = {
        {"R2", R2, 2.345, 2.35},   {"R2", R2, -2.345, -2.34}, {"R2", R2, 9.999, 10.00},
        {"E2", [](double v) { return E2(v); }, 0.125, 0.12},
        {"E2", [](double v) { return E2(v); }, 0.135, 0.14},
        {"A2", A2, 0.125, 0.13},   {"A2", A2, -0.125, -0.13},
        {"A0", A0, 2.5, 3},        {"A0", A0, -2.5, -3},      {"A0", A0, 2.49, 2},
        {"C2", C2, 2.349, 2.34},   {"C2", C2, -2.349, -2.34},
        {"T2", T2, 2.349, 2.34},   {"T2", T2, 8.33325, 8.33},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.nome) + " " + std::to_string(c.valor));
        // EXPECT_DOUBLE_EQ allows only a few units in the last place, so each expected value must
        // be the exact rounded cent.
        EXPECT_DOUBLE_EQ(c.f(c.valor), c.esperado);
    }
}

// Only the exact option "S" rounds, taking 2.345 to 2.35. "N", an empty string and lowercase "s"
// all truncate 2.349 to 2.34.
TEST_F(ServidorFiscal, ArredondaUmValorArredondaComSETruncaNoResto)
{
    EXPECT_DOUBLE_EQ(servidor->ArredondaUmValor(QStringLiteral("S"), 2.345), 2.35);
    EXPECT_DOUBLE_EQ(servidor->ArredondaUmValor(QStringLiteral("N"), 2.349), 2.34);
    EXPECT_DOUBLE_EQ(servidor->ArredondaUmValor(QString(), 2.349), 2.34);
    EXPECT_DOUBLE_EQ(servidor->ArredondaUmValor(QStringLiteral("s"), 2.349), 2.34);
}

// After a leading 2, the calls pass the percent of the base, an addend, the rate and the value.
// The third call shows that the base goes through half-to-even rounding before the rate is
// applied.
TEST(FiscCalculos, ValorImpostoArredondaABaseAntesDoAcrescimo)
{
    EXPECT_DOUBLE_EQ(F::CalculaValorImposto(2, 100, 0, 18, 55.55), 10.00);  // 9.999
    // The addend joins the rounded base: 18 % of 55.55 + 10.00 = 11.799.
    EXPECT_DOUBLE_EQ(F::CalculaValorImposto(2, 100, 10, 18, 55.55), 11.80);
    // Half of 10.25 = 5.125 goes to the even cent before the tax: 5.12, not 5.13.
    EXPECT_DOUBLE_EQ(F::CalculaValorImposto(2, 50, 0, 100, 10.25), 5.12);
}

TEST(FiscCalculos, BaseEValorCortaOuArredondaPelaOpcao)
{
    // Both outputs start at -1 so that the assertions prove the call writes them.
    double base = -1, valor = -1;
    F::CalculaBaseEValor(QStringLiteral("N"), -2, base, 100.99, 50, 17, valor);
    EXPECT_DOUBLE_EQ(base, 50.49);
    EXPECT_DOUBLE_EQ(valor, 8.58);
    F::CalculaBaseEValor(QStringLiteral("S"), -2, base, 100.99, 50, 17, valor);
    EXPECT_DOUBLE_EQ(base, 50.50);
    EXPECT_DOUBLE_EQ(valor, 8.59);
}

TEST(FiscCalculos, PorDentroRecusaAliquotaDeCemOuMais)
{
    // The grossed-up value is 1000 / (1 - 0.18) = 1219.512, taken to 1219.51. A zero rate leaves
    // the value unchanged.
    EXPECT_DOUBLE_EQ(F::CalculaPorDentro(2, 1000, 18), 1219.51);
    EXPECT_DOUBLE_EQ(F::CalculaPorDentro(2, 1000, 0), 1000.00);
    for (double aliquota : {100.0, 120.0}) {
        try {
            F::CalculaPorDentro(2, 1000, aliquota);
            // This line is reached only when no exception is thrown. An exception of a type other
            // than rtl::Exception escapes the try and fails the test.
            ADD_FAILURE() << aliquota;
        } catch (const rtl::Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Alíquota inválida [%1].").arg(aliquota));
        }
    }
}

TEST(FiscCalculos, EscolheMaiorValorSoTrocaAcimaDeUmCentavo)
{
    struct Caso { double calculado, informado, esperado; };
    const Caso casos[] = {
        {132.00, 131.99, 131.99}, {132.00, 131.00, 132.00}, {10.01, 10.00, 10.00},
        {10.02, 10.00, 10.02},    {10.03, 10.00, 10.03},    {9.00, 10.00, 10.00},
        {10.00, 10.00, 10.00},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.calculado) + " x " + std::to_string(c.informado));
        EXPECT_DOUBLE_EQ(F::EscolheMaiorValor(c.calculado, c.informado), c.esperado);
    }
}

// The substitution code 20 comes back negated, as -100, unless the ST flag for parts is set. The
// operation-2 code gives 0 with or without the flag. A zero base, another company's code or an
// unknown code also give 0.
TEST_F(ServidorFiscal, PctBaseTributacaoPelaSubstituicaoEOperacao)
{
    db.load({
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, SUBSTITUICAO, "
        "OPERACAO_FISCAL) values (1, 20, 100, 'S', '1')",
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, SUBSTITUICAO, "
        "OPERACAO_FISCAL) values (1, 21, 60, 'N', '1')",
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, SUBSTITUICAO, "
        "OPERACAO_FISCAL) values (1, 22, 100, 'S', '2')",
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, SUBSTITUICAO, "
        "OPERACAO_FISCAL) values (1, 23, 0, 'N', '1')",
        // Another company's code of the same number is never read.
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, SUBSTITUICAO, "
        "OPERACAO_FISCAL) values (2, 24, 100, 'N', '1')",
    });
    struct Caso { int codigo; bool estPecasST; double esperado; };
    const Caso casos[] = {
        {20, false, -100}, {20, true, 100}, {21, false, 60}, {22, true, 0},
        {22, false, 0},    {23, false, 0},  {24, false, 0},  {99, true, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.codigo) + (c.estPecasST ? " ST" : ""));
        EXPECT_DOUBLE_EQ(servidor->BuscaPctBaseTributacao(c.codigo, c.estPecasST), c.esperado);
    }
}

} // namespace
