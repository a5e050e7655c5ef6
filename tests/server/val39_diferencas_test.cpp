// Incoming-invoice validation: retained, charge and header ICMS against the
// informed values, and the header tax write-out.
#include "val_fixture.h"

#include <gtest/gtest.h>

namespace {

// Each test writes an incoming invoice through the fixture and runs the calculation. It then
// checks ConfereICMSRetidoEAcessorios or the header write-out, with warnings arriving in
// callback.Recebidas.
class ValDiferencas : public ValidacaoNotaFirebird
{
protected:
    // True when any received message contains the given text.
    bool Avisou(const QString &campo) const
    {
        for (const QString &m : callback.Recebidas)
            if (m.contains(campo))
                return true;
        return false;
    }
    // Two items of 1000.00 at 18 %, header ICMS matching, retained values
    // placed on the records by hand (100.00 and 300.00 of base, the second
    // the largest) and an informed retained base of 402.50.
    std::unique_ptr<TValidacaoNotaEntrada> ComRetido(const QString &tratar, const QString &bloqueia)
    {
        // tratar 'C' keeps the calculated values and 'I' moves them to the informed ones; bloqueia
        // 'S' refuses the invoice when there is a difference.
        nota.ParametroPecas = {{"DIFERENCA_INFORMADO_CALCULADO", Txt(tratar)},
                               {"BLOQ_ENT_S_ICMS_OU_ICMSRETIDO", Txt(bloqueia)}};
        nota.AdicionaItem(1000);
        nota.AdicionaItem(1000);
        nota.Cabecalho["VAL_ICMS"] = "360";
        nota.Cabecalho["VAL_BASE_ICMS"] = "2000";
        // The informed 402.50 against the 400.00 placed below gives a difference of 2.50.
        nota.Cabecalho["VAL_BASE_ICM_RETIDO"] = "402.5";
        nota.Grava(db);
        auto v = Calculada();
        // Overwritten after the calculation so that the retained values are known exactly.
        v->Itens[0].Vlr_Base_ICMS_RT = 100;
        v->Itens[1].Vlr_Base_ICMS_RT = 300;
        // Index of the item with the largest retained base (300.00).
        v->iLcItemMaiorBaseICMSRetido = 1;
        v->dLcTotBaseICMSRetido = 400;
        return v;
    }
    void SetUp() override
    {
        ValidacaoNotaFirebird::SetUp();
        // Difference adjustment is on here; the charge fixtures below turn it off.
        args.PAjustarDiferencas = true;
    }
};

TEST_F(ValDiferencas, CalculatedModeOnlyWarnsAndChangesNothing)
{
    auto v = ComRetido("C", "N");
    v->ConfereICMSRetidoEAcessorios();
    EXPECT_DOUBLE_EQ(v->Itens[0].Vlr_Base_ICMS_RT, 100);
    EXPECT_DOUBLE_EQ(v->Itens[1].Vlr_Base_ICMS_RT, 300);
    EXPECT_DOUBLE_EQ(v->dLcTotBaseICMSRetido, 400);
    // In mode 'C' the retained-base difference only produces a warning.
    EXPECT_TRUE(Avisou(QStringLiteral("Base de ICMS Retido")));
}

TEST_F(ValDiferencas, WithinToleranceInCalculatedModeChangesNothingEither)
{
    nota.Tolerancia = {{"TOLERA_ENTRADA", "5"}};
    auto v = ComRetido("C", "N");
    // The 2.50 difference is within the tolerance of 5, so mode 'C' still leaves everything as
    // calculated.
    v->ConfereICMSRetidoEAcessorios();
    EXPECT_DOUBLE_EQ(v->Itens[1].Vlr_Base_ICMS_RT, 300);
    EXPECT_DOUBLE_EQ(v->dLcTotBaseICMSRetido, 400);
}

TEST_F(ValDiferencas, BlockedRetainedBaseDifferenceRefuses)
{
    auto v = ComRetido("C", "S");
    // With blocking on, the difference raises TRecusaNota, and the warning says consolidation will
    // not run.
    EXPECT_THROW(v->ConfereICMSRetidoEAcessorios(), TRecusaNota);
    EXPECT_TRUE(Avisou(QStringLiteral("Consolidação não será executada")));
}

TEST_F(ValDiferencas, InformedModePutsTheDifferenceOnTheLargestRetainedBase)
{
    auto v = ComRetido("I", "N");
    // Mode 'I' adds 402.50 − 400.00 = 2.50 to item 1, the one with the largest base: 300 → 302.50.
    v->ConfereICMSRetidoEAcessorios();
    EXPECT_DOUBLE_EQ(v->Itens[0].Vlr_Base_ICMS_RT, 100);
    EXPECT_DOUBLE_EQ(v->Itens[1].Vlr_Base_ICMS_RT, 302.5);
    EXPECT_DOUBLE_EQ(v->Itens[0].Vlr_Base_ICMS_RT + v->Itens[1].Vlr_Base_ICMS_RT, 402.5);
    EXPECT_DOUBLE_EQ(v->dLcTotBaseICMSRetido, 402.5);
    // The item that took it is the current item from then on.
    EXPECT_EQ(v->ItemCorrente(), &v->Itens[1]);
}

TEST_F(ValDiferencas, InformedModeRefusesAnItemValueTurnedNegative)
{
    nota.ParametroPecas = {{"DIFERENCA_INFORMADO_CALCULADO", Txt("I")}};
    nota.AdicionaItem(1000);
    nota.Cabecalho["VAL_ICMS"] = "180";
    nota.Cabecalho["VAL_BASE_ICMS"] = "1000";
    nota.Cabecalho["VAL_BASE_ICM_RETIDO"] = "0";
    nota.Grava(db);
    auto v = Calculada();
    v->Itens[0].Vlr_Base_ICMS_RT = 50;
    v->dLcTotBaseICMSRetido = 80;  // d = -80 leaves the item at -30
    // A negative item value refuses the invoice instead of being kept.
    EXPECT_THROW(v->ConfereICMSRetidoEAcessorios(), TRecusaNota);
    EXPECT_TRUE(Avisou(QStringLiteral("deixou o mesmo negativo")));
}

// Freight 10.00 at 17 % over three equal items: 0.57 on each item, 1.70 on
// the header value.
class ValFrete : public ValDiferencas
{
protected:
    // Three items of 100 under a CFOP rate of 17 %, plus freight of 10 at 17 %, so the freight
    // ICMS is 1.70.
    void SetUp() override
    {
        ValDiferencas::SetUp();
        args.PAjustarDiferencas = false;
        args.UsarEsteVlrFreteRateio = true;
        nota.CFOP["ALIQUOTA_ICMS"] = "17";
        // Gives the CFOP key the same taxation entry as the items.
        nota.Tributacoes[NotaEntradaFixture::kCFOP] = nota.Tributacoes[NotaEntradaFixture::kTributacao];
        for (int i = 0; i < 3; ++i)
            nota.AdicionaItem(100);
        nota.Cabecalho["VAL_FRETE"] = "10";
        nota.Cabecalho["ALIQ_ICMS_FRETE"] = "17";
        nota.Cabecalho["CFOP_ICMS_FRETE"] = QString::number(NotaEntradaFixture::kCFOP);
        nota.Cabecalho["VAL_ICMS"] = "51";
        nota.Cabecalho["VAL_BASE_ICMS"] = "300";
    }
};

TEST_F(ValFrete, HeaderValueRoundingGoesOnTheItemOfLargestShare)
{
    nota.Grava(db);
    auto v = Calculada();
    ASSERT_EQ(v->Itens.size(), 3u);
    // Item charge ICMS is kept in cents: 10 / 3 × 17 % = 0.5667 → 57 on each item, 171 in all.
    for (const RItemLista &r : v->Itens)
        ASSERT_DOUBLE_EQ(r.Vlr_ICMFreteSeg, 57);
    v->ConfereICMSRetidoEAcessorios();
    // 171 against the header's 170 leaves 1 cent over. All shares are equal, so the first item
    // takes it: 57 → 56, for a total of 170.
    EXPECT_DOUBLE_EQ(v->Itens[0].Vlr_ICMFreteSeg, 56);
    EXPECT_DOUBLE_EQ(v->Itens[1].Vlr_ICMFreteSeg, 57);
    EXPECT_DOUBLE_EQ(v->Itens[2].Vlr_ICMFreteSeg, 57);
    EXPECT_DOUBLE_EQ(v->dLcTotICMSAcessorio[0], 170);
    // A zero informed charge ICMS becomes the items' sum.
    EXPECT_DOUBLE_EQ(v->dLcICMSAcessoriosInformado, 1.70);
}

TEST_F(ValFrete, InformedChargeIcmsMovesItsDifferenceOntoTheSameItem)
{
    // The informed 1.72 against the 171 computed cents moves +1 cent onto item 0: 57 → 58.
    nota.Cabecalho["VAL_ICMS_FRETE"] = "1.72";
    nota.Grava(db);
    auto v = Calculada();
    v->ConfereICMSRetidoEAcessorios();
    EXPECT_DOUBLE_EQ(v->Itens[0].Vlr_ICMFreteSeg, 58);
    EXPECT_DOUBLE_EQ(v->dLcICMSAcessoriosInformado, 1.72);
}

TEST_F(ValFrete, ZeroChargeOrChargesTaxedWithTheItemsCodeAreLeftAsComputed)
{
    struct Caso
    {
        const char *campo;
        const char *valor;
    };
    // Zero freight, or freight taxed with the items' code, leaves every item's charge ICMS as
    // computed.
    for (const Caso c : {Caso{"VAL_FRETE", "0"}, Caso{"FRETE_USA_CODTRBUT_ITEM", "'S'"}}) {
        SCOPED_TRACE(c.campo);
        // Each pass wipes the rows Grava writes, items before headers, then writes a fresh copy of
        // the fixture with one header change.
        db.exec(QStringLiteral("delete from FAT_MOVIMENTO_ITEM"));
        db.exec(QStringLiteral("delete from FAT_MOVIMENTO_CAPA"));
        db.exec(QStringLiteral("delete from PEC_ITEM_RELACAO"));
        db.exec(QStringLiteral("delete from PEC_ITEM_ESTOQUE"));
        db.exec(QStringLiteral("delete from GER_CODIGO_TRIBUTACAO"));
        db.exec(QStringLiteral("delete from FAT_CODFISCAL_OPERACAO"));
        db.exec(QStringLiteral("delete from FAT_TIPO_TRANSACAO"));
        db.exec(QStringLiteral("delete from GER_REVENDA"));
        // Working on a copy keeps the fixture's own header unchanged for the next pass.
        NotaEntradaFixture n = nota;
        n.Cabecalho[c.campo] = c.valor;
        n.Grava(db);
        auto v = Calculada();
        std::vector<double> antes;
        for (const RItemLista &r : v->Itens)
            antes.push_back(r.Vlr_ICMFreteSeg);
        v->ConfereICMSRetidoEAcessorios();
        for (size_t i = 0; i < antes.size(); ++i)
            EXPECT_DOUBLE_EQ(v->Itens[i].Vlr_ICMFreteSeg, antes[i]);
    }
}

// The header write-out, read back from the database after its post.
class ValGravacaoCabecalho : public ValDiferencas
{
protected:
    QVariant Capa(const char *campo)
    {
        // The table holds a single header, so the query reads that row.
        return Coluna(QStringLiteral("select %1 from FAT_MOVIMENTO_CAPA").arg(QLatin1String(campo)));
    }
    void Executa()
    {
        // Calculation, check and write-out run in this order, on a fresh object each time.
        auto v = Calculada();
        v->ConfereICMSRetidoEAcessorios();
        v->GravaImpostosCabecalho();
    }
    void SetUp() override
    {
        ValDiferencas::SetUp();
        args.PAjustarDiferencas = false;
        args.UsarEsteVlrFreteRateio = true;
        nota.AdicionaItem(1000);
        nota.Cabecalho["VAL_ICMS"] = "180";
        // One item of 1000 with a header ICMS of 180 at 18 %.
        nota.Cabecalho["VAL_BASE_ICMS"] = "1000";
    }
};

TEST_F(ValGravacaoCabecalho, WithoutChargesStaleFseeFieldsAreZeroedAndPerChargeFieldsKept)
{
    nota.Cabecalho["FRETE_USA_CODTRBUT_ITEM"] = Txt("S");
    nota.Cabecalho["BASE_ICMS_FSEE"] = "50";
    nota.Cabecalho["VAL_OUTROS_FSEE"] = "7";
    nota.Cabecalho["VAL_ICMS_SEGURO"] = "3";
    nota.Cabecalho["BASE_ICMS_FRETE"] = "40";
    nota.Grava(db);
    // With item-code charges and no freight, the stale FSEE base and "other" value are written as
    // 0. The per-charge values 3 and 40 and the header ICMS stay as they were.
    Executa();
    EXPECT_DOUBLE_EQ(Capa("BASE_ICMS_FSEE").toDouble(), 0);
    EXPECT_DOUBLE_EQ(Capa("VAL_OUTROS_FSEE").toDouble(), 0);
    EXPECT_DOUBLE_EQ(Capa("VAL_ICMS_SEGURO").toDouble(), 3);
    EXPECT_DOUBLE_EQ(Capa("BASE_ICMS_FRETE").toDouble(), 40);
    EXPECT_DOUBLE_EQ(Capa("VAL_ICMS").toDouble(), 180);
    EXPECT_DOUBLE_EQ(Capa("VAL_BASE_ICMS").toDouble(), 1000);
}

TEST_F(ValGravacaoCabecalho, FreightBaseMovesToOtherWhenChargesAreNotTaxedWithTheItems)
{
    nota.Cabecalho["BASE_ICMS_FRETE"] = "40";
    nota.Cabecalho["VAL_ICMS_OUTROS_FRETE"] = "9";
    nota.Cabecalho["BASE_ICMS_FSEE"] = "50";
    nota.Grava(db);
    // When charges are not taxed with the items' code, the freight base 40 replaces the "other" 9.
    // The freight base, the FSEE base and the combined charge ICMS are all written as null.
    Executa();
    EXPECT_DOUBLE_EQ(Capa("VAL_ICMS_OUTROS_FRETE").toDouble(), 40);
    EXPECT_TRUE(Capa("BASE_ICMS_FRETE").isNull());
    EXPECT_TRUE(Capa("BASE_ICMS_FSEE").isNull());
    EXPECT_TRUE(Capa("VAL_ICM_FRETE_SEGURO").isNull());

    // Without a freight base the "other" read at the start stays.
    db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set BASE_ICMS_FRETE = 0, "
                           "VAL_ICMS_OUTROS_FRETE = 9"));
    Executa();
    EXPECT_DOUBLE_EQ(Capa("VAL_ICMS_OUTROS_FRETE").toDouble(), 9);
}

TEST_F(ValGravacaoCabecalho, GrossSubstitutionFlagFollowsTheItemsCfop)
{
    nota.Cabecalho["CALCULAR_ICMS_ST_BRUTO"] = Txt("S");
    nota.Cabecalho["VALDESCONTO"] = "0";
    nota.Grava(db);
    // The header's 'S' is written back as 'N'.
    Executa();
    EXPECT_EQ(Capa("CALCULAR_ICMS_ST_BRUTO").toString().trimmed(), QStringLiteral("N"));
}

TEST_F(ValGravacaoCabecalho, ChargesTaxedWithTheItemsGatherIntoTheFseeFields)
{
    nota.Cabecalho["FRETE_USA_CODTRBUT_ITEM"] = Txt("S");
    nota.Cabecalho["VAL_FRETE"] = "10";
    nota.Cabecalho["VAL_ICMS_FRETE"] = "1.80";
    nota.Cabecalho["ALIQ_ICMS_FRETE"] = "18";
    nota.Grava(db);
    // Freight taxed with the items' code puts its ICMS of 1.80 into the combined field and its 10
    // into the FSEE base. The per-freight ICMS and rate become null.
    Executa();
    EXPECT_DOUBLE_EQ(Capa("VAL_ICM_FRETE_SEGURO").toDouble(), 1.80);
    EXPECT_DOUBLE_EQ(Capa("BASE_ICMS_FSEE").toDouble(), 10);
    EXPECT_TRUE(Capa("VAL_ICMS_FRETE").isNull());
    EXPECT_TRUE(Capa("ALIQ_ICMS_FRETE").isNull());
}

} // namespace
