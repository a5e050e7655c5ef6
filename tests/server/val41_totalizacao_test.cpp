// Incoming-invoice validation: the invoice totals (summing statement, header
// totals, TOT_NOTA_FISCAL), the spread of the retained ICMS on
// natural-person freight and of the substitution PIS/COFINS, and the
// rate-difference ICMS of the rows. The phase runs on stored item rows after
// the set-up, so each test writes the rows as the write-back would leave them.
#include "val_fixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the totals phase, which works from the stored header and item rows rather than from
// a fresh calculation.
class ValTotalizacao : public ValidacaoNotaFirebird
{
protected:
    // The totals phase on the header and rows as they are stored now.
    std::unique_ptr<TValidacaoNotaEntrada> Totaliza()
    {
        // Configurada loads the invoice, then TotalizaNota sums the stored rows onto the header.
        auto v = Configurada();
        v->TotalizaNota();
        return v;
    }
    double Cabecalho(const char *campo)
    {
        // Reads one column of the only stored header.
        return Coluna(QStringLiteral("select %1 from FAT_MOVIMENTO_CAPA").arg(QLatin1String(campo)))
            .toDouble();
    }
};

TEST_F(ValTotalizacao, SummingStatementTextIsExact)
{
    nota.AdicionaItem(100);
    nota.Grava(db);
    auto v = Configurada();
    // The fixed text sums each item column under an alias, then filters on the invoice's key
    // (company 1, dealership 1, E01, number 1001, series 1, counter 1) with its exact spacing, so
    // any change to the statement fails here.
    EXPECT_EQ(
        v->MontaSQLSomaItens(),
        QStringLiteral(
            "SELECT SUM(BASE_PIS) BASEPIS, SUM(VAL_PIS) VALPIS, SUM(BASE_COFINS) BASECOFINS, "
            "SUM(VAL_COFINS) VALCOFINS, SUM(VAL_BASE_MAJORACAO_COFINS) VAL_BASE_MAJORACAO_COFINS, "
            "SUM(VAL_MAJORACAO_COFINS) VAL_MAJORACAO_COFINS, SUM(VAL_BC_FCP) VAL_BC_FCP, "
            "SUM(VAL_ICMS_COMB_POBREZA) VAL_ICMS_COMB_POBREZA, "
            "SUM(VAL_ICMS_PARTIL_UF_REM) VAL_ICMS_PARTIL_UF_REM, "
            "SUM(VAL_ICMS_PARTIL_UF_DEST) VAL_ICMS_PARTIL_UF_DEST, "
            "SUM(VAL_BCICMS_UF_DEST) VAL_BCICMS_UF_DEST, SUM(VAL_BCFCP_ST) VAL_BCFCP_ST, "
            "SUM(VAL_FCP_ST) VAL_FCP_ST, SUM(BASE_ICMS_ANTECIPADO) BASE_ICMS_ANTECIPADO, "
            "SUM(VAL_ICMS_ANTECIPADO) VAL_ICMS_ANTECIPADO, SUM(VAL_BC_FCP_OUTROS) VAL_BC_FCP_OUTROS, "
            "SUM(VAL_FCP_OUTROS) VAL_FCP_OUTROS, SUM(BASE_PIS_FPF) BASE_PIS_FPF, "
            "SUM(VAL_PIS_FPF) VAL_PIS_FPF, SUM(BASE_COFINS_FPF) BASE_COFINS_FPF, "
            "SUM(VAL_COFINS_FPF) VAL_COFINS_FPF, "
            "SUM(VAL_BCFCP_ST_ARECOLHER) VAL_BCFCP_ST_ARECOLHER, "
            "SUM(VAL_FCP_ST_ARECOLHER) VAL_FCP_ST_ARECOLHER, "
            "SUM(BASEST_NAO_DESTACADO) BASEST_NAO_DESTACADO, "
            "SUM(VALORST_NAO_DESTACADO) VALORST_NAO_DESTACADO, SUM(VAL_CUSTO_MEDIO) VAL_CUSTO_MEDIO, "
            "SUM(VAL_CUSTO_MEDIO_SEM_ICMSRET) VAL_CUSTO_MEDIO_SEM_ICMSRET, "
            "SUM(VAL_BASE_ICM_RETIDO) VAL_BASE_ICM_RETIDO, SUM(VAL_ICMS_RETIDO) VAL_ICMS_RETIDO, "
            "SUM(BASE_ICMSRET_ARECOLHER) BASE_ICMSRET_ARECOLHER, "
            "SUM(VALOR_ICMSRET_ARECOLHER) VALOR_ICMSRET_ARECOLHER "
            "FROM FAT_MOVIMENTO_ITEM  WHERE EMPRESA = 1   AND REVENDA = 1   AND TIPO_TRANSACAO = "
            "'E01'   AND NUMERO_NOTA_FISCAL = 1001   AND SERIE_NOTA_FISCAL = '1'   AND CONTADOR = 1"));
}

TEST_F(ValTotalizacao, SeriesWithAQuoteIsMatchedLiterally)
{
    nota.AdicionaItem(100);
    nota.Grava(db);
    auto v = Configurada();
    // Edits the loaded header in memory only; the Cancel at the end leaves the stored series
    // unchanged.
    servidor->cdsNota->Edit();
    servidor->cdsNota->FieldByName(QStringLiteral("SERIE_NOTA_FISCAL"))->SetAsString(QStringLiteral("1'--"));
    // The quote is doubled, so 1'-- stays a literal series value inside the filter.
    EXPECT_TRUE(v->FiltroNotaSessao().endsWith(
        QStringLiteral("AND SERIE_NOTA_FISCAL = '1''--'   AND CONTADOR = 1")));
    servidor->cdsNota->Cancel();
}

TEST_F(ValTotalizacao, HeaderTakesTheItemSumsAndTheRunSums)
{
    auto &i1 = nota.AdicionaItem(600);
    i1["BASE_PIS"] = "600";
    i1["VAL_PIS"] = "9.90";
    i1["VAL_CUSTO_MEDIO"] = "610";
    i1["VAL_FCP_ST"] = "1.50";
    auto &i2 = nota.AdicionaItem(400);
    i2["BASE_PIS"] = "400";
    i2["VAL_PIS"] = "6.60";
    i2["VAL_CUSTO_MEDIO"] = "405.25";
    nota.Grava(db);
    auto v = Configurada();
    // With this flag, the run's ICMS base and value totals go onto the header, and 180.004 is
    // stored rounded to 180.
    v->bLcGravaICMSOperPropria = true;
    v->dLcTotBaseICMS = 1000;
    v->dLcTotICMS = 180.004;
    v->dLcTotRetencaoPis = 2.5;
    // The item sums are PIS base 600 + 400, PIS 9.90 + 6.60 and cost 610 + 405.25, plus FCP ST
    // 1.50 from row 1 alone.
    v->TotalizaNota();
    EXPECT_DOUBLE_EQ(Cabecalho("VAL_BASE_PIS"), 1000);
    EXPECT_DOUBLE_EQ(Cabecalho("VAL_PIS"), 16.50);
    EXPECT_DOUBLE_EQ(Cabecalho("VAL_RETENCAO_PIS"), 2.5);
    EXPECT_DOUBLE_EQ(Cabecalho("TOT_CUSTO_MEDIO"), 1015.25);
    EXPECT_DOUBLE_EQ(Cabecalho("VAL_FCP_ST"), 1.50);
    EXPECT_DOUBLE_EQ(Cabecalho("VAL_BASE_ICMS"), 1000);
    EXPECT_DOUBLE_EQ(Cabecalho("VAL_ICMS"), 180);
    // The fund of substitution goes into the invoice total.
    EXPECT_DOUBLE_EQ(Cabecalho("TOT_NOTA_FISCAL"), 1001.50);
}

TEST_F(ValTotalizacao, InvoiceTotalKeepsTheDiscountOnlyWhenRecorded)
{
    nota.Cabecalho["TOT_MERCADORIA"] = "1000";
    nota.Cabecalho["TOT_IPI"] = "50";
    nota.Cabecalho["VAL_FRETE"] = "30";
    nota.Cabecalho["VALDESCONTO"] = "10";
    nota.Cabecalho["SOMA_ICMS_RETIDO"] = Txt("S");
    nota.AdicionaItem(1000)["VAL_ICMS_RETIDO"] = "132";
    nota.Grava(db);
    struct Caso
    {
        const char *nome;
        bool gravar;
        bool imprimir;
        const char *regimeEspecial;
        double total;
    };
    // Printing gives 1000 + 50 IPI + 30 freight + 132 retained ICMS - 10 = 1202. Recording gives
    // 1212, with the 10 not subtracted. The special regime while printing gives 1202 - 132 = 1070,
    // and the 132 is written to DESCONTO_ICMS_RETIDO.
    for (const Caso c : {Caso{"impressão", false, true, "N", 1202.00},
                         Caso{"gravação", true, false, "N", 1212.00},
                         Caso{"regime especial", false, true, "S", 1070.00}}) {
        SCOPED_TRACE(c.nome);
        // DESCONTO_ICMS_RETIDO is cleared in each case, so the expected 0 or 132 comes from that
        // run alone.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set REGIME_ESPECIAL_ST = '%1', "
                               "DESCONTO_ICMS_RETIDO = null")
                    .arg(QLatin1String(c.regimeEspecial)));
        args.GravarDados = c.gravar;
        args.ImprimeNota = c.imprimir;
        Totaliza();
        EXPECT_DOUBLE_EQ(Cabecalho("TOT_NOTA_FISCAL"), c.total);
        EXPECT_DOUBLE_EQ(Cabecalho("VAL_ICMS_RETIDO"), 132);
        EXPECT_DOUBLE_EQ(Cabecalho("DESCONTO_ICMS_RETIDO"), c.regimeEspecial[0] == 'S' ? 132 : 0);
    }
}

TEST_F(ValTotalizacao, ImportTotalAddsItsTaxesAndCharges)
{
    nota.Cabecalho["TOT_MERCADORIA"] = "1000";
    nota.Cabecalho["NOTA_PRODUTO_IMPORTADO"] = Txt("S");
    nota.Cabecalho["SOMA_ICMS_NORMAL"] = Txt("S");
    nota.Cabecalho["VAL_ICMS"] = "180";
    nota.Cabecalho["VAL_ICM_FRETE_SEGURO"] = "5";
    nota.Cabecalho["VAL_DESP_ADUANEIRA"] = "20";
    nota.Cabecalho["VAL_AFRMM"] = "-3";  // only amounts above 0 are added
    nota.Cabecalho["VAL_TXSISCOMEX"] = "7";
    nota.Cabecalho["IMPOSTO_IMPORTACAO"] = "100";
    nota.Cabecalho["SOMAR_II_TOTAL_NF"] = Txt("S");
    auto &i = nota.AdicionaItem(1000);
    i["VAL_PIS"] = "21";
    i["VAL_COFINS"] = "96.50";
    nota.Grava(db);
    args.ImprimeNota = true;
    auto v = Configurada();
    v->bLcGravaICMSOperPropria = false;  // the stored header ICMS stands
    v->TotalizaNota();
    // The total is 1000 merchandise, ICMS 180, freight-and-insurance ICMS 5, PIS 21, COFINS 96.50,
    // customs 20, TXSISCOMEX 7 and import tax 100. The -3 AFRMM is left out.
    EXPECT_DOUBLE_EQ(Cabecalho("TOT_NOTA_FISCAL"),
                     1000 + 180 + 5 + 21 + 96.50 + 20 + 7 + 100);
}

TEST_F(ValTotalizacao, WithoutNaturalPersonPercentagesBothFieldsAreZeroAndNoRowIsTouched)
{
    nota.Cabecalho["BASE_ICMS_RETIDO_PF"] = "100";
    nota.Cabecalho["VAL_ICMS_RETIDO_PF"] = "17";
    nota.Cabecalho["PCT_MVA_ICMSRET_PF"] = "40";  // the rate is missing
    nota.AdicionaItem(100)["VAL_CUSTO_MEDIO"] = "10";
    nota.Grava(db);
    // Without the rate, the header's base and value are zeroed, and the rows and their cost stay
    // as stored.
    Totaliza();
    EXPECT_DOUBLE_EQ(Cabecalho("BASE_ICMS_RETIDO_PF"), 0);
    EXPECT_DOUBLE_EQ(Cabecalho("VAL_ICMS_RETIDO_PF"), 0);
    EXPECT_TRUE(LinhaVar(1, "BASE_ICMS_RETIDO_PF").isNull());
    EXPECT_TRUE(LinhaVar(1, "VAL_ICMS_RETIDO_PF").isNull());
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_CUSTO_MEDIO"), 10);
}

TEST_F(ValTotalizacao, NaturalPersonFreightIcmsIsSpreadWithTheCentOnTheFirstRow)
{
    nota.Cabecalho["BASE_ICMS_RETIDO_PF"] = "100";
    nota.Cabecalho["VAL_ICMS_RETIDO_PF"] = "17";
    nota.Cabecalho["PCT_MVA_ICMSRET_PF"] = "40";
    nota.Cabecalho["PCT_ALIQICMS_ICMSRET_PF"] = "17";
    for (int i = 0; i < 3; ++i)
        nota.AdicionaItem(100)["VAL_CUSTO_MEDIO"] = "10";
    nota.Grava(db);
    // A base of 100 over three rows gives 33.33 each, with row 1 taking 100 - 66.66 = 33.34. Of
    // the value 17, rows 2 and 3 get 5.67 and row 1 the rest, 17 - 11.34 = 5.66. Each row's cost
    // rises by its own value.
    Totaliza();
    EXPECT_DOUBLE_EQ(Linha(1, "BASE_ICMS_RETIDO_PF"), 33.34);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_ICMS_RETIDO_PF"), 5.66);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_CUSTO_MEDIO"), 10 + 5.66);
    for (int ordem : {2, 3}) {
        SCOPED_TRACE(ordem);
        EXPECT_DOUBLE_EQ(Linha(ordem, "BASE_ICMS_RETIDO_PF"), 33.33);
        EXPECT_DOUBLE_EQ(Linha(ordem, "VAL_ICMS_RETIDO_PF"), 5.67);
        EXPECT_DOUBLE_EQ(Linha(ordem, "VAL_CUSTO_MEDIO"), 10 + 5.67);
    }
    EXPECT_DOUBLE_EQ(Cabecalho("BASE_ICMS_RETIDO_PF"), 100);
    EXPECT_DOUBLE_EQ(Cabecalho("VAL_ICMS_RETIDO_PF"), 17);
    // The header's cost total was summed before the spread.
    EXPECT_DOUBLE_EQ(Cabecalho("TOT_CUSTO_MEDIO"), 30);
}

TEST_F(ValTotalizacao, ImportComputesTheNaturalPersonBaseFromTheInvoiceTotal)
{
    nota.Cabecalho["NOTA_PRODUTO_IMPORTADO"] = Txt("S");
    nota.Cabecalho["PCT_MVA_ICMSRET_PF"] = "40";
    nota.Cabecalho["PCT_ALIQICMS_ICMSRET_PF"] = "18";
    nota.AdicionaItem(200);
    nota.AdicionaItem(100);
    nota.Grava(db);
    // On an import, the base comes from the invoice total of 300 and the value is 420 x 18% =
    // 75.60. Rows share by item value: 200/300 gives 280 and 50.40, and 100/300 gives 25.20.
    Totaliza();
    EXPECT_DOUBLE_EQ(Cabecalho("BASE_ICMS_RETIDO_PF"), 420);  // 300 x 1.4
    EXPECT_DOUBLE_EQ(Cabecalho("VAL_ICMS_RETIDO_PF"), 75.60);
    EXPECT_DOUBLE_EQ(Linha(1, "BASE_ICMS_RETIDO_PF"), 280);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_ICMS_RETIDO_PF"), 50.40);
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_ICMS_RETIDO_PF"), 25.20);
}

TEST_F(ValTotalizacao, NaturalPersonSpreadWithoutMerchandiseTotalRefusesInsteadOfDividingByZero)
{
    nota.Cabecalho["TOT_MERCADORIA"] = "0";
    nota.Cabecalho["BASE_ICMS_RETIDO_PF"] = "100";
    nota.Cabecalho["VAL_ICMS_RETIDO_PF"] = "17";
    nota.Cabecalho["PCT_MVA_ICMSRET_PF"] = "40";
    nota.Cabecalho["PCT_ALIQICMS_ICMSRET_PF"] = "17";
    nota.AdicionaItem(100);
    nota.Grava(db);
    auto v = Configurada();
    // A zero merchandise total would divide the spread by zero, so TotalizaNota throws instead,
    // before any row or header total is stored.
    EXPECT_THROW(v->TotalizaNota(), std::exception);
    EXPECT_TRUE(LinhaVar(1, "VAL_ICMS_RETIDO_PF").isNull());
    // The header is not left in edit with half its totals.
    EXPECT_NE(servidor->cdsNota->State(), dsEdit);
    EXPECT_TRUE(Coluna(QStringLiteral("select TOT_NOTA_FISCAL from FAT_MOVIMENTO_CAPA")).isNull());
}

TEST_F(ValTotalizacao, SubstitutionPisCofinsIsSpreadAndAddedToTheTotal)
{
    nota.Cabecalho["SOMA_PIS_COFINS"] = Txt("S");
    nota.Cabecalho["VAL_PIS_SUBST_TRIBUTARIA"] = "10";
    nota.Cabecalho["VAL_COFINS_SUBST_TRIBUTA"] = "20";
    auto &i1 = nota.AdicionaItem(600);
    i1["BASE_PIS"] = "600";
    i1["BASE_COFINS"] = "600";
    auto &i2 = nota.AdicionaItem(400);
    i2["BASE_PIS"] = "400";
    i2["BASE_COFINS"] = "400";
    nota.Grava(db);
    args.ImprimeNota = true;
    auto v = Configurada();
    // The PIS base of 1000 is the divisor. PIS 10 x 600/1000 = 6 goes on row 1 and COFINS 20 x
    // 400/1000 = 8 on row 2, and both are added to the 1000 total, giving 1030.
    v->dLcTotBasePis = 1000;
    v->TotalizaNota();
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_PIS_SUBTRIBUTARIA"), 6);
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_COFINS_SUBST_TRIBUTARIA"), 8);
    EXPECT_DOUBLE_EQ(Cabecalho("TOT_NOTA_FISCAL"), 1030);
}

TEST_F(ValTotalizacao, InformedIpiBaseIsKeptForANationalInvoiceOnly)
{
    struct Caso
    {
        const char *importado;
        double esperado;
    };
    nota.AdicionaItem(1000);
    nota.Grava(db);
    // The stored base of 200 stands for a national invoice, while an imported one takes the run's
    // 350.
    for (const Caso c : {Caso{"N", 200}, Caso{"S", 350}}) {
        SCOPED_TRACE(c.importado);
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set VAL_BASE_IPI = 200, "
                               "NOTA_PRODUTO_IMPORTADO = '%1'")
                    .arg(QLatin1String(c.importado)));
        auto v = Configurada();
        v->dLcTotBaseIPI = 350;
        v->TotalizaNota();
        EXPECT_DOUBLE_EQ(Cabecalho("VAL_BASE_IPI"), c.esperado);
    }
}

TEST_F(ValTotalizacao, RateDifferenceIcmsPerRowAndTheirSumOnTheHeader)
{
    nota.Cabecalho["DIFERENCIAL_ICMS"] = Txt("S");
    nota.Cabecalho["UF_CLIENTE"] = Txt("PR");
    nota.Extras << "insert into GER_ESTADO (UF, PCT_ICMS_ESTADUAL, PCT_ICMS_ITEM_NACIONAL, "
                   "PCT_ICMS_ITEM_IMPORTADA) values ('PR', 19, 12, 4)";
    nota.AdicionaItem(1000);
    auto &i2 = nota.AdicionaItem(600);
    i2["VAL_DESCONTO"] = "100";  // 500 net
    nota.Grava(db);
    // Net values of 1000 and 500 give 60 and 30, that is net x (18 - 12)%, where 12 is the state's
    // national-item rate written as the row's rate. The header gets their sum of 90.
    args.AliqICMSDiferRev = 18;
    Totaliza();
    EXPECT_DOUBLE_EQ(Linha(1, "ALIQUOTA_DIFERENCA_ICMS"), 12);
    EXPECT_DOUBLE_EQ(Linha(1, "DIFERENCA_ICMS_REDUZIDO"), 60.00);
    EXPECT_DOUBLE_EQ(Linha(2, "DIFERENCA_ICMS_REDUZIDO"), 30.00);
    EXPECT_DOUBLE_EQ(Cabecalho("DIFERENCA_ICMS_REDUZIDO"), 90.00);
}

TEST_F(ValTotalizacao, WithoutRateDifferenceTheRowsKeepTheirWrittenValues)
{
    // With the rate difference off, the rows keep 7 and 3 and the header keeps 4, even though
    // rates are available.
    nota.Cabecalho["DIFERENCIAL_ICMS"] = Txt("N");
    nota.Cabecalho["UF_CLIENTE"] = Txt("PR");
    nota.Cabecalho["DIFERENCA_ICMS_REDUZIDO"] = "4";
    nota.Extras << "insert into GER_ESTADO (UF, PCT_ICMS_ITEM_NACIONAL) values ('PR', 12)";
    auto &i = nota.AdicionaItem(1000);
    i["ALIQUOTA_DIFERENCA_ICMS"] = "7";
    i["DIFERENCA_ICMS_REDUZIDO"] = "3";
    nota.Grava(db);
    args.AliqICMSDiferRev = 18;
    Totaliza();
    EXPECT_DOUBLE_EQ(Linha(1, "ALIQUOTA_DIFERENCA_ICMS"), 7);
    EXPECT_DOUBLE_EQ(Linha(1, "DIFERENCA_ICMS_REDUZIDO"), 3);
    EXPECT_DOUBLE_EQ(Cabecalho("DIFERENCA_ICMS_REDUZIDO"), 4);
}

} // namespace
