// ICMS rates by state and CFOP, the ICMS split of an item by its tax code and
// the difference-of-rate ICMS by the dealership's state.
#include "fisc_apoio.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Each test here starts from three states and six tax codes, and the rates and splits below depend
// on these rows. Company 2's code 10 must not replace company 1's 60 % base.
class FiscICMS : public ServidorFiscal
{
protected:
    void SetUp() override
    {
        ServidorFiscal::SetUp();
        db.load({
            "insert into GER_ESTADO (UF, PCT_ICMS_ESTADUAL, PCT_ICMS_ITEM_NACIONAL, "
            "PCT_ICMS_ITEM_IMPORTADA) values ('SP', 18, 12, 4)",
            "insert into GER_ESTADO (UF, PCT_ICMS_ESTADUAL, PCT_ICMS_ITEM_NACIONAL, "
            "PCT_ICMS_ITEM_IMPORTADA) values ('RJ', 20.5, null, null)",
            "insert into GER_ESTADO (UF, PCT_ICMS_ESTADUAL, PCT_ICMS_ITEM_NACIONAL, "
            "PCT_ICMS_ITEM_IMPORTADA) values ('MG', 18, 7, 4)",
            // Tax codes of the session's company 1; company 2 has a code 10 of its own.
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, "
            "OPERACAO_FISCAL, SUBSTITUICAO, BCRED_ISEN_OUT) values (1, 10, 60, '1', 'N', 'I')",
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, "
            "OPERACAO_FISCAL, SUBSTITUICAO, BCRED_ISEN_OUT) values (1, 11, 60, '1', 'S', 'O')",
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, "
            "OPERACAO_FISCAL, SUBSTITUICAO) values (1, 2, 100, '2', 'S')",
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, "
            "OPERACAO_FISCAL, SUBSTITUICAO) values (1, 3, 100, '3', 'N')",
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, "
            "OPERACAO_FISCAL, SUBSTITUICAO) values (1, 12, 100, '1', 'N')",
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, "
            "OPERACAO_FISCAL, SUBSTITUICAO) values (2, 10, 100, '3', 'N')",
        });
    }

    // Every output starts at -1 and the substitution flag at true, so each assertion shows that
    // the call wrote that field. The unknown-code case relies on this to see the flag turned
    // false.
    struct TSaida
    {
        double icms = -1, isento = -1, outros = -1, base = -1, reduzido = -1;
        bool substituicao = true;
    };
    // The rounding option goes first and the reduction option second. The ICMS value is returned,
    // and the exempt, other, base and reduced amounts and the substitution flag come back through
    // the reference parameters.
    TSaida Divide(const char *arredonda, const char *reduz, double valor, double aliquota,
                  int codigo)
    {
        TSaida s;
        s.icms = servidor->CalculaICMSFSEE(QString::fromLatin1(arredonda),
                                           QString::fromLatin1(reduz), valor, aliquota, codigo,
                                           s.isento, s.outros, s.base, s.reduzido,
                                           s.substituicao);
        return s;
    }
};

// The result is text with a decimal comma and two places. For the session's own state SP the
// internal rate is used. For other states, origin 0 takes the national item rate and origin 1 the
// imported one, giving 7 and 4 for MG. A null item rate falls back to the state's rate, and an
// unknown or empty state gives "0,00".
TEST_F(FiscICMS, AliquotaEstadualPelaOrigemEPeloEstadoDaRevenda)
{
    struct Caso { const char *uf; int origem; const char *esperado; };
    const Caso casos[] = {
        {"SP", 0, "18,00"},  // own state: the internal rate, not the national one
        {"MG", 0, "7,00"},   {"MG", 1, "4,00"},
        {"RJ", 0, "20,50"},  // null national rate: the state's own
        {"RJ", 2, "20,50"},  // null imported rate: the state's own
        {"XX", 0, "0,00"},   {"", 0, "0,00"},
        {"S'P", 0, "0,00"},  // a quote in the state stays inside the literal
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + std::to_string(c.origem));
        EXPECT_EQ(servidor->RetornaAliqICMSEstadual(QString::fromLatin1(c.uf), c.origem),
                  QString::fromLatin1(c.esperado));
    }
}

// A -1 company or dealership stands for the session's, which is company 1, dealership 1. A CFOP
// that is unknown, or missing for the resolved pair, gives 0.
TEST_F(FiscICMS, AliquotasDoCFOPComEmpresaDaSessaoEDiferimento)
{
    db.load({
        "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS, "
        "CALC_ICMS_DIFER_NT201305, ALIQ_DIFERIMENTO_ICMS) values (1, 1, 5102, 18, 'S', 33.33)",
        "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS, "
        "CALC_ICMS_DIFER_NT201305, ALIQ_DIFERIMENTO_ICMS) values (1, 1, 5405, 12, 'N', 50)",
        "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) "
        "values (2, 3, 5102, 7)",
        "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_FCP_ST) "
        "values (1, 1, 5102, 'RJ', 2)",
    });
    EXPECT_DOUBLE_EQ(servidor->BuscaAliquotaICMS(5102, -1, -1), 18);
    EXPECT_DOUBLE_EQ(servidor->BuscaAliquotaICMS(5102, 2, 3), 7);
    EXPECT_DOUBLE_EQ(servidor->BuscaAliquotaICMS(5102, 2, -1), 0);  // company 2, dealership 1
    EXPECT_DOUBLE_EQ(servidor->BuscaAliquotaICMS(9999, -1, -1), 0);

    // These outputs are reused by the later calls, so the 9999 lookup must reset aliq from 12 to
    // 0.
    double aliq = -1, difer = -1;
    servidor->BuscaAliquotaICMSDiferimento(5102, 1, 1, aliq, difer);
    EXPECT_DOUBLE_EQ(aliq, 18);
    EXPECT_DOUBLE_EQ(difer, 33.33);
    servidor->BuscaAliquotaICMSDiferimento(5405, 1, 1, aliq, difer);  // deferral not computed
    EXPECT_DOUBLE_EQ(aliq, 12);
    // The deferral rate is 0 although the row holds 50, because its CALC_ICMS_DIFER_NT201305 flag
    // is 'N'.
    EXPECT_DOUBLE_EQ(difer, 0);
    servidor->BuscaAliquotaICMSDiferimento(9999, 1, 1, aliq, difer);
    EXPECT_DOUBLE_EQ(aliq, 0);
    EXPECT_DOUBLE_EQ(difer, 0);

    // The FCP ST rate is read by company, dealership, CFOP and state. RJ has a row, SP has none
    // and gives 0, and a state string carrying quotes and an extra condition matches no row.
    EXPECT_DOUBLE_EQ(servidor->BuscaAliquotaFCPSTARecolher(1, 1, 5102, QStringLiteral("RJ")), 2);
    EXPECT_DOUBLE_EQ(servidor->BuscaAliquotaFCPSTARecolher(1, 1, 5102, QStringLiteral("SP")), 0);
    EXPECT_DOUBLE_EQ(servidor->BuscaAliquotaFCPSTARecolher(1, 1, 5102, QStringLiteral("RJ' or '1'='1")), 0);
}

// Code 10 keeps 60 % of 1000 as the base, 600, and the ICMS is 600 x 18 % = 108. Its 'I'
// destination sends the 400 left out of the base to exempt, and its 'N' substitution clears the
// flag.
TEST_F(FiscICMS, DivisaoDoItemComBaseReduzida)
{
    TSaida s = Divide("S", "N", 1000, 18, 10);
    EXPECT_DOUBLE_EQ(s.icms, 108.00);
    EXPECT_DOUBLE_EQ(s.base, 600.00);
    EXPECT_DOUBLE_EQ(s.reduzido, 0);
    EXPECT_DOUBLE_EQ(s.isento, 400.00);
    EXPECT_DOUBLE_EQ(s.outros, 0);
    EXPECT_FALSE(s.substituicao);

    // The reduction keeps the full base and gives what it takes off: the
    // ICMS of the full base less the ICMS of the reduced one.
    s = Divide("S", "S", 1000, 18, 10);
    EXPECT_DOUBLE_EQ(s.icms, 108.00);
    EXPECT_DOUBLE_EQ(s.base, 1000.00);
    EXPECT_DOUBLE_EQ(s.reduzido, 72.00);
    EXPECT_DOUBLE_EQ(s.isento, 0);
    EXPECT_DOUBLE_EQ(s.outros, 0);

    // Truncating: 123.50 x 60 % x 18 % = 13.338 -> 13.33 (rounding would give 13.34).
    s = Divide("N", "N", 123.50, 18, 10);
    EXPECT_DOUBLE_EQ(s.icms, 13.33);
    EXPECT_DOUBLE_EQ(s.base, 74.10);
    // EXPECT_NEAR is used because 123.50 - 74.10 in doubles is not exactly 49.40.
    EXPECT_NEAR(s.isento, 49.40, 1e-9);
    // Code 11 has the same 60 % base as code 10, but with substitution 'S' and destination 'O', so
    // the flag comes back true.
    s = Divide("N", "S", 123.50, 18, 11);
    EXPECT_NEAR(s.reduzido, 8.90, 1e-9);  // T2(22.23) - 13.33
    EXPECT_DOUBLE_EQ(s.outros, 0);
    EXPECT_TRUE(s.substituicao);
}

TEST_F(FiscICMS, DivisaoPeloDestinoDaReducaoEPelaOperacao)
{
    // BCRED_ISEN_OUT "O": the reduced part is "other" only when the base is reduced.
    TSaida s = Divide("S", "N", 1000, 18, 11);
    // With reduction "N", code 11 still counts the 400 left out of the base as exempt, not as
    // other.
    EXPECT_DOUBLE_EQ(s.isento, 400.00);
    EXPECT_DOUBLE_EQ(s.outros, 0);
    EXPECT_TRUE(s.substituicao);

    s = Divide("S", "S", 1000, 18, 12);  // full base: nothing reduced
    // A 100 % base leaves nothing to reduce, so the ICMS is the full 1000 x 18 % = 180.
    EXPECT_DOUBLE_EQ(s.icms, 180.00);
    EXPECT_DOUBLE_EQ(s.base, 1000.00);
    EXPECT_DOUBLE_EQ(s.reduzido, 0);
    EXPECT_DOUBLE_EQ(s.isento, 0);

    // Operation '2' (code 2) puts the whole 1000 in exempt with no base or ICMS. Operation '3'
    // (code 3) puts all of it in other.
    s = Divide("S", "S", 1000, 18, 2);
    EXPECT_DOUBLE_EQ(s.icms, 0);
    EXPECT_DOUBLE_EQ(s.isento, 1000);
    EXPECT_DOUBLE_EQ(s.outros, 0);
    EXPECT_DOUBLE_EQ(s.base, 0);
    EXPECT_TRUE(s.substituicao);

    s = Divide("S", "S", 1000, 18, 3);
    EXPECT_DOUBLE_EQ(s.icms, 0);
    EXPECT_DOUBLE_EQ(s.isento, 0);
    EXPECT_DOUBLE_EQ(s.outros, 1000);

    s = Divide("S", "S", 1000, 18, 99);  // unknown code: everything 0
    EXPECT_DOUBLE_EQ(s.icms, 0);
    EXPECT_DOUBLE_EQ(s.isento, 0);
    EXPECT_DOUBLE_EQ(s.outros, 0);
    EXPECT_DOUBLE_EQ(s.base, 0);
    EXPECT_DOUBLE_EQ(s.reduzido, 0);
    // The flag, preset to true, comes back false, so the unknown code clears it as well.
    EXPECT_FALSE(s.substituicao);
}

// The general formula, seen in SP and GO, is the value times the rate difference: 1000 x (18 - 12)
// % = 60. PR divides that by (100 - 12) %, giving 60 / 0.88 = 68.18. MG, RS and BA gross the net
// value up by the higher rate: 880 / 0.82 x 18 % - 120 = 73.17. With "S" as the last argument,
// every state tried gives the plain 60, including SP with a retained value.
TEST_F(FiscICMS, DiferencaDeAliquotaPeloEstadoDaRevenda)
{
    struct Caso { const char *uf; const char *diferMGSP; double retido; double esperado; };
    const Caso casos[] = {
        {"PR", "N", 0, 68.18}, {"MG", "N", 0, 73.17}, {"RS", "N", 0, 73.17},
        {"BA", "N", 0, 73.17}, {"SP", "N", 0, 60.00}, {"SP", "N", 50, 7.00},
        {"SP", "N", 80, 55.20}, {"GO", "N", 0, 60.00},
        {"MG", "S", 0, 60.00}, {"PR", "S", 0, 60.00}, {"SP", "S", 50, 60.00},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.diferMGSP + " " + std::to_string(c.retido));
        // The state is read from the session, so each case sets it before the call.
        aplicacao.SetUFRevenda(QString::fromLatin1(c.uf));
        EXPECT_NEAR(servidor->CalculaDiferICMSReduzido(1000, 12, 18, 0, c.retido,
                                                       QString::fromLatin1(c.diferMGSP)),
                    c.esperado, 1e-9);
    }
    // The item's freight and charges join the base: 900 + 100.
    aplicacao.SetUFRevenda(QStringLiteral("PR"));
    EXPECT_NEAR(servidor->CalculaDiferICMSReduzido(900, 12, 18, 100, 0, QStringLiteral("N")),
                68.18, 1e-9);
}

// Equal rates, a zero interstate rate or a zero value give exactly 0 in every state tried. With
// "S", an interstate rate above the destination's (18 over 12) also gives 0 rather than a negative
// difference.
TEST_F(FiscICMS, DiferencaDeAliquotaZeradaOuRecusada)
{
    for (const char *uf : {"PR", "MG", "RS", "SP"}) {
        SCOPED_TRACE(uf);
        aplicacao.SetUFRevenda(QString::fromLatin1(uf));
        EXPECT_EQ(servidor->CalculaDiferICMSReduzido(1000, 18, 18, 0, 0, QStringLiteral("N")), 0);
        EXPECT_EQ(servidor->CalculaDiferICMSReduzido(1000, 18, 12, 0, 0, QStringLiteral("S")), 0);
        EXPECT_EQ(servidor->CalculaDiferICMSReduzido(1000, 0, 18, 0, 0, QStringLiteral("N")), 0);
        EXPECT_EQ(servidor->CalculaDiferICMSReduzido(0, 12, 18, 0, 0, QStringLiteral("N")), 0);
    }
    // A base made negative by the item's charges: MG gives 0 where the
    // general formula gives the negative difference.
    aplicacao.SetUFRevenda(QStringLiteral("MG"));
    EXPECT_EQ(servidor->CalculaDiferICMSReduzido(1000, 12, 18, -2000, 0, QStringLiteral("N")), 0);
    aplicacao.SetUFRevenda(QStringLiteral("SP"));
    // SP keeps the sign of the general formula: (1000 - 2000) x 6 % = -60.
    EXPECT_NEAR(servidor->CalculaDiferICMSReduzido(1000, 12, 18, -2000, 0, QStringLiteral("N")),
                -60, 1e-9);

    // Rates that reach 100 % where the formula divides by (100 - rate).
    struct Caso { const char *uf; double inter, difer; double recusada; };
    // The message carries the rate that reached 100. MG and RS divide by (100 - destination rate),
    // so their 100 and 150 are refused. PR divides by (100 - interstate rate), so its 100 is
    // refused, while its 120 does not enter that division.
    const Caso casos[] = {{"MG", 12, 100, 100}, {"RS", 12, 150, 150}, {"PR", 100, 120, 100}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.uf);
        aplicacao.SetUFRevenda(QString::fromLatin1(c.uf));
        try {
            servidor->CalculaDiferICMSReduzido(1000, c.inter, c.difer, 0, 0, QStringLiteral("N"));
            ADD_FAILURE();
        } catch (const rtl::Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Alíquota inválida [%1].").arg(c.recusada));
        }
    }
    aplicacao.SetUFRevenda(QStringLiteral("SP"));  // no division there
    // The plain difference without division gives 1000 x (100 - 12) % = 880.
    EXPECT_NEAR(servidor->CalculaDiferICMSReduzido(1000, 12, 100, 0, 0, QStringLiteral("N")), 880,
                1e-9);
}

} // namespace
