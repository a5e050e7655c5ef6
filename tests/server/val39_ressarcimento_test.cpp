// Incoming-invoice validation: retained ICMS to be refunded and the matching
// of an item row to its working record.
#include "val_fixture.h"

#include <gtest/gtest.h>

namespace {

class ValRessarcimento : public ValidacaoNotaFirebird
{
protected:
    // Returns the raw column of the row with the given ORDEM as a QVariant, so a test can check
    // for null as well as read a number.
    QVariant Linha(int ordem, const char *campo)
    {
        return Coluna(QStringLiteral("select %1 from FAT_MOVIMENTO_ITEM where ORDEM = %2")
                          .arg(QLatin1String(campo))
                          .arg(ordem));
    }
    void SetUp() override
    {
        ValidacaoNotaFirebird::SetUp();
        // Both switches start on, and the switch-off test turns them off one at a time.
        args.UsarEstesVlrsICMSRet = true;
        args.CalculaICMSRetARessarcir = true;
        nota.CFOP["ICMS_RETIDO"] = "18";
        // Code 20 has no substitution and is used by the second item to make it the untaxed row.
        nota.Tributacoes[20] = {{"OPERACAO_FISCAL", Txt("3")}, {"BASE_ICM", "100"},
                                {"SUBSTITUICAO", Txt("N")}, {"BCRED_ISEN_OUT", Txt("O")}};
        // Taxed: 1000.00, base 100 %, margin 40 %, rate 18 %, own ICMS 180.00.
        auto &a = nota.AdicionaItem(1000);
        a["PCT_MARGEM_LUCRO_ITEM"] = "40";
        a["VAL_BASE_ICM_RETIDO"] = "30";
        a["VAL_ICMS_RETIDO"] = "5";
        a["ALIQ_ICMS_RETIDO"] = "18";
        // Not taxed, with refund values stored.
        auto &b = nota.AdicionaItem(500);
        b["CODTRIBUTACAO_ITEM"] = "20";
        b["VAL_BASE_ICM_RETIDO"] = "30";
        b["VAL_ICMS_RETIDO"] = "5";
        b["BASE_ICMSRET_ARESSARCIR"] = "11";
        b["VALOR_ICMSRET_ARESSARCIR"] = "2";
        // The header totals match the taxed row. 1000 raised by the 40 % margin gives 1400, and 18
        // % of 1400 is 252, which less the own ICMS of 180 leaves 72.
        nota.Cabecalho["VAL_BASE_ICM_RETIDO"] = "1400";
        nota.Cabecalho["VAL_ICMS_RETIDO"] = "72";
    }
};

TEST_F(ValRessarcimento, TaxedItemGetsRefundBaseAndValueInPlaceOfItsRetainedIcms)
{
    nota.Grava(db);
    auto v = Calculada();
    // Vlr_ICMS is kept in cents, so 18000 is the own ICMS of 180.00.
    ASSERT_EQ(v->Itens[0].Vlr_ICMS, 18000);
    v->CalculaICMSRetidoARessarcir();
    // The taxed row takes the header's 1400 and 72 as its refund base and value, and the running
    // totals end equal to them.
    EXPECT_DOUBLE_EQ(Linha(1, "BASE_ICMSRET_ARESSARCIR").toDouble(), 1400);
    EXPECT_DOUBLE_EQ(Linha(1, "VALOR_ICMSRET_ARESSARCIR").toDouble(), 72);
    EXPECT_DOUBLE_EQ(v->dLcTotBaseICMSRetARessarcir, 1400);
    EXPECT_DOUBLE_EQ(v->dLcTotICMSRetARessarcir, 72);
    for (int ordem : {1, 2}) {
        SCOPED_TRACE(ordem);
        EXPECT_DOUBLE_EQ(Linha(ordem, "VAL_BASE_ICM_RETIDO").toDouble(), 0);
        EXPECT_DOUBLE_EQ(Linha(ordem, "VAL_ICMS_RETIDO").toDouble(), 0);
        EXPECT_DOUBLE_EQ(Linha(ordem, "ALIQ_ICMS_RETIDO").toDouble(), 0);
    }
    // The untaxed row keeps its refund values.
    EXPECT_DOUBLE_EQ(Linha(2, "BASE_ICMSRET_ARESSARCIR").toDouble(), 11);
    EXPECT_DOUBLE_EQ(Linha(2, "VALOR_ICMSRET_ARESSARCIR").toDouble(), 2);
}

TEST_F(ValRessarcimento, SpecialRegimeCarriesTheRefundIntoTheRetainedDiscount)
{
    // Under the special regime the refund value of 72 is also written to the row's retained-ICMS
    // discount.
    nota.Cabecalho["REGIME_ESPECIAL_ST"] = Txt("S");
    nota.Grava(db);
    auto v = Calculada();
    v->CalculaICMSRetidoARessarcir();
    EXPECT_DOUBLE_EQ(Linha(1, "DESCONTO_ICMS_RETIDO").toDouble(), 72);
}

TEST_F(ValRessarcimento, EitherSwitchOffTouchesNoRowAndZeroesTheSums)
{
    // The invoice is written only once, because neither case may change a row and so both see the
    // same stored values.
    nota.Grava(db);
    for (int caso = 0; caso < 2; ++caso) {
        SCOPED_TRACE(caso);
        args.UsarEstesVlrsICMSRet = caso == 0;
        args.CalculaICMSRetARessarcir = caso == 1;
        auto v = Calculada();
        // The sums start at 9 so the test can show they are set to zero rather than left as they
        // were.
        v->dLcTotBaseICMSRetARessarcir = 9;
        v->dLcTotICMSRetARessarcir = 9;
        v->CalculaICMSRetidoARessarcir();
        EXPECT_EQ(v->dLcTotBaseICMSRetARessarcir, 0);
        EXPECT_EQ(v->dLcTotICMSRetARessarcir, 0);
        EXPECT_DOUBLE_EQ(Linha(1, "VAL_ICMS_RETIDO").toDouble(), 5);
        EXPECT_TRUE(Linha(1, "BASE_ICMSRET_ARESSARCIR").isNull());
    }
}

TEST_F(ValRessarcimento, RowWithoutWorkingRecordIsLeftAlone)
{
    nota.Grava(db);
    auto v = Calculada();
    // Same stock item, other order: not the row's record.
    v->Itens[0].OrdemItem = 7;
    v->CalculaICMSRetidoARessarcir();
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_ICMS_RETIDO").toDouble(), 5);
    EXPECT_TRUE(Linha(1, "BASE_ICMSRET_ARESSARCIR").isNull());
    // Row 2 still matches its record and is processed, so its retained value is zeroed.
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_ICMS_RETIDO").toDouble(), 0);
}

} // namespace
