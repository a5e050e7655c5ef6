// Incoming-invoice validation: the per-item tax walk (own ICMS, deferral,
// reduced base, substitution ICMS, PIS/COFINS, import values).
#include "val_fixture.h"

#include "server/ArredondamentoFiscal.h"

#include <gtest/gtest.h>

namespace {

// Every test here runs with differences adjusted (PAjustarDiferencas). Without it, the last item
// would not absorb the header's ICMS rounding, and the expected cents would change.
class ValICMS : public ValidacaoNotaFirebird
{
protected:
    void SetUp() override
    {
        ValidacaoNotaFirebird::SetUp();
        args.PAjustarDiferencas = true;
    }
};

// 18 % of 1000.00 is 180.00, which is 18000 in the item's cent field. With deferral, 33.33 % of
// 180 is 59.994, which rounds to 59.99. The own ICMS left is 180 − 59.99 = 120.01, so 12001 cents.
TEST_F(ValICMS, OwnIcmsInCentsWithDeferral)
{
    nota.AdicionaItem(1000);
    nota.Grava(db);
    auto v = Calculada();
    EXPECT_EQ(v->Itens[0].Vlr_ICMS, 18000);
    EXPECT_DOUBLE_EQ(v->Itens[0].Vlr_Base_ICMS, 1000);
    EXPECT_DOUBLE_EQ(v->dLcTotICMS, 180);

    // The change goes straight to the database, so the second Calculada reads the CFOP again with
    // deferral switched on.
    db.exec(QStringLiteral("update FAT_CODFISCAL_OPERACAO set CALC_ICMS_DIFER_NT201305 = 'S', "
                           "ALIQ_DIFERIMENTO_ICMS = 33.33"));
    v = Calculada();
    EXPECT_DOUBLE_EQ(v->Itens[0].Vlr_ICMSDiferido, 59.99);
    EXPECT_EQ(v->Itens[0].Vlr_ICMS, 12001);
}

// The items give 18.00 + 18.00 + 10.02 = 46.02.
TEST_F(ValICMS, LastItemAbsorbsTheHeadersRoundingWithinFiveCents)
{
    nota.AdicionaItem(100);
    nota.AdicionaItem(100);
    nota.AdicionaItem(55.67);  // 18 % = 10.02
    // A header of 46 is 0.02 below the items' sum. That is within five cents, so the last item
    // takes 10.00.
    nota.Cabecalho["VAL_ICMS"] = "46";
    nota.Grava(db);
    auto v = Calculada();
    EXPECT_EQ(v->Itens[0].Vlr_ICMS, 1800);
    EXPECT_EQ(v->Itens[2].Vlr_ICMS, 1000);

    // Now the header is 0.06 below the items' sum. This is outside the five cents, so the last
    // item keeps its own 10.02.
    db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set VAL_ICMS = 45.96"));
    v = Calculada();
    EXPECT_EQ(v->Itens[2].Vlr_ICMS, 1002);
}

TEST_F(ValICMS, ReducedBaseGoesToOtherOrBecomesTheLostIcms)
{
    // With a 60 % base, 1000 splits into a 600 base and 400 under "other" (the code's
    // BCRED_ISEN_OUT is 'O'). ICMS is 18 % of 600 = 108.
    nota.Tributacoes[NotaEntradaFixture::kTributacao]["BASE_ICM"] = "60";
    nota.AdicionaItem(1000);
    nota.Grava(db);
    auto v = Calculada();
    const RItemLista &r = v->Itens[0];
    EXPECT_DOUBLE_EQ(r.Vlr_Outros, 400);
    EXPECT_DOUBLE_EQ(r.Vlr_Base_ICMS, 600);
    EXPECT_EQ(r.Vlr_ICMS, 10800);
    EXPECT_EQ(r.Diferenca_ICMS_Reduzido, 0);

    // With a reduced-base header, the 400 goes nowhere. Its 18 %, 72, is reported as the lost ICMS
    // on the item and in the total.
    db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set BASE_CALCULO_REDUZIDA = 'S'"));
    v = Calculada();
    EXPECT_EQ(v->Itens[0].Vlr_Outros, 0);
    EXPECT_EQ(v->Itens[0].Vlr_Isento, 0);
    EXPECT_DOUBLE_EQ(v->Itens[0].Diferenca_ICMS_Reduzido, 72);
    EXPECT_DOUBLE_EQ(v->dLcTotDiferencaICMSReduzido, 72);
}

TEST_F(ValICMS, SimplesNacionalCreditLeavesNoOwnIcms)
{
    // The credit is set on both the header and the item, so the totals match. The item ends with
    // no own ICMS base or value.
    nota.Cabecalho["VAL_CREDITO_ICMS_SIMPLES_NAC"] = "5";
    nota.AdicionaItem(1000)["VAL_CREDITO_ICMS_SIMPLES_NAC"] = "5";
    nota.Grava(db);
    auto v = Calculada();
    EXPECT_EQ(v->Itens[0].Vlr_ICMS, 0);
    EXPECT_EQ(v->Itens[0].Vlr_Base_ICMS, 0);
    EXPECT_EQ(v->dLcTotICMS, 0);
}

// The accessory ICMS is kept as A2 (freight, packaging) or E2 (insurance,
// charges) of an amount already at the cent: the two differ only on halves.
TEST_F(ValICMS, AccessoryRoundingsDifferOnHalves)
{
    // 0.125 is a half. A2 gives 0.13 and E2 gives 0.12. On 0.135 both give the same value.
    EXPECT_DOUBLE_EQ(A2(0.125), 0.13);
    EXPECT_DOUBLE_EQ(E2(0.125), 0.12);
    EXPECT_DOUBLE_EQ(A2(0.135), E2(0.135));
}

TEST_F(ValICMS, SubstitutionIcmsKeepsTheStatedValueWithinACent)
{
    // Tax code 3 is a substitution code. Only items that name it enter the substitution ICMS.
    nota.Tributacoes[3] = {{"OPERACAO_FISCAL", Txt("3")}, {"BASE_ICM", "100"},
                           {"SUBSTITUICAO", Txt("S")}};
    // The base is 1000 + 40 % margin = 1400, and 18 % of it is 252. Taking off the 120 of own ICMS
    // leaves 132 as the calculated substitution ICMS.
    nota.CFOP["ICMS_RETIDO"] = "18";
    auto &i = nota.AdicionaItem(1000);
    i["CODTRIBUTACAO_ITEM"] = "3";
    i["PCT_MARGEM_LUCRO_ITEM"] = "40";
    i["VALOR_ICMS_AUX_OUTROS"] = "120";
    nota.Grava(db);
    // The substitution values in these cases are worked out with EstPecas_ST on.
    args.EstPecas_ST = true;
    struct Caso
    {
        const char *declarado;
        double esperado;
    };
    // A null stated value gives the calculated 132. A stated 131.99 is within a cent and is kept.
    // A stated 131 is a whole unit off, so 132 is used.
    for (const Caso &c : {Caso{"null", 132}, Caso{"131.99", 131.99}, Caso{"131", 132}}) {
        SCOPED_TRACE(c.declarado);
        // Each case rewrites the stored item and then runs every phase again on a fresh run.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set VAL_ICMS_RETIDO = %1")
                    .arg(QLatin1String(c.declarado)));
        auto v = Calculada();
        EXPECT_DOUBLE_EQ(v->Itens[0].Vlr_Base_ICMS_RT, 1400);
        EXPECT_DOUBLE_EQ(v->Itens[0].Vlr_ICMS_RT, c.esperado);
    }
}

TEST_F(ValICMS, HeaderSubstitutionIcmsAddsUpOverTheItemsTakingPart)
{
    // The header's 100 of substitution ICMS is spread over the items whose CFOP has
    // ICMS_RETIDO_SUBST = 'S'. Here that is the fixture's CFOP 1102.
    nota.CFOP["ICMS_RETIDO_SUBST"] = Txt("S");
    nota.Cabecalho["VAL_ICMS_RETIDO"] = "100";
    for (int i = 0; i < 3; ++i)
        nota.AdicionaItem(100);
    // CFOP 1403 has no ICMS_RETIDO_SUBST, so an item under it stays outside the substitution
    // split.
    nota.Extras << "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, "
                   "ALIQUOTA_ICMS) values (1, 1, 1403, 18)";
    nota.Grava(db);
    args.UsarEstesVlrsICMSRet = true;
    auto v = Calculada();
    // 100 / 3 gives 33.33 twice. The last item taking part gets the rest: 100 − 66.66 = 33.34.
    EXPECT_DOUBLE_EQ(v->Itens[0].Vlr_ICMS_RT, 33.33);
    EXPECT_DOUBLE_EQ(v->Itens[1].Vlr_ICMS_RT, 33.33);
    EXPECT_DOUBLE_EQ(v->Itens[2].Vlr_ICMS_RT, 33.34);

    // A fourth item outside the substitution is last in the list: the third
    // still takes the rest.
    db.exec(QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                           "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, "
                           "QUANTIDADE, VAL_TOTAL_NOTA_ITEM, INDTOT, CODFISCAL_OPERACAO, "
                           "CODTRIBUTACAO_ITEM, CALCULADO) values (1, 1, 1001, '1', 'E01', 1, 4, "
                           "101, 1, 50, 1, 1403, 10, 'N')"));
    // The merchandise total is raised by the new item's 50, so the header still matches the items.
    db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set TOT_MERCADORIA = 350"));
    v = Calculada();
    ASSERT_EQ(v->Itens.size(), 4u);
    EXPECT_DOUBLE_EQ(v->Itens[2].Vlr_ICMS_RT, 33.34);
    EXPECT_EQ(v->Itens[3].Vlr_ICMS_RT, 0);
    double soma = 0;
    for (const RItemLista &r : v->Itens)
        soma += r.Vlr_ICMS_RT;
    EXPECT_NEAR(soma, 100, 1e-9);
}

// The test turns PIS/COFINS off so that only the import ICMS is checked.
TEST_F(ValICMS, ImportItemIcmsIsGrossedUp)
{
    nota.Cabecalho["NOTA_PRODUTO_IMPORTADO"] = Txt("S");
    nota.TipoTransacao["CALCULA_PIS_COFINS"] = Txt("N");
    nota.AdicionaItem(1000);
    nota.Grava(db);
    auto v = Calculada();
    // The base is grossed up as 1000 / (1 − 0.18) = 1219.51. Its 18 % is 219.51, which is 21951
    // cents.
    EXPECT_DOUBLE_EQ(v->Itens[0].Vlr_Base_ICMS, 1219.51);
    EXPECT_EQ(v->Itens[0].Vlr_ICMS, 21951);
}

TEST_F(ValICMS, ReturnInvoiceKeepsTheStatedPisInCurrency)
{
    // Subtype 'D' marks a return. There the item's stated PIS and COFINS are kept in currency, not
    // recalculated.
    nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt("D");
    nota.Estoque[101] = {{"BASE_PIS", "100"}, {"BASE_COFINS", "100"}};
    auto &i = nota.AdicionaItem(100);
    i["VAL_PIS"] = "1.23";
    i["BASE_PIS"] = "100";
    i["VAL_COFINS"] = "4.56";
    nota.Grava(db);
    auto v = Calculada();
    EXPECT_DOUBLE_EQ(v->Itens[0].Vlr_PIS, 1.23);
    EXPECT_DOUBLE_EQ(v->Itens[0].Vlr_COFINS, 4.56);
}

TEST_F(ValICMS, PisBaseNeverGoesBelowZero)
{
    // With ICMS excluded from the base, the base is 100 − 60 discount − 50 Simples credit = −10.
    // It is held at 0, and no message is sent.
    nota.TipoTransacao["EXCLUIR_ICMS_BASE_PIS_COFINS"] = Txt("S");
    nota.Estoque[101] = {{"BASE_PIS", "100"}, {"BASE_COFINS", "100"}};
    nota.Cabecalho["VALDESCONTO"] = "60";
    nota.Cabecalho["VAL_CREDITO_ICMS_SIMPLES_NAC"] = "50";
    auto &i = nota.AdicionaItem(100);
    i["VAL_DESCONTO"] = "60";
    i["VAL_CREDITO_ICMS_SIMPLES_NAC"] = "50";
    nota.Grava(db);
    auto v = Calculada();
    EXPECT_TRUE(callback.Recebidas.isEmpty()) << callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(v->Itens[0].Vlr_Base_PIS, 0);
    EXPECT_EQ(v->Itens[0].Vlr_PIS, 0);
    EXPECT_EQ(v->Itens[0].Vlr_Base_COFINS, 0);
    EXPECT_EQ(v->dLcTotBasePis, 0);

    // With a smaller credit the base is what is left.
    db.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set VAL_CREDITO_ICMS_SIMPLES_NAC = 10"));
    db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set VAL_CREDITO_ICMS_SIMPLES_NAC = 10"));
    v = Calculada();
    EXPECT_DOUBLE_EQ(v->Itens[0].Vlr_Base_PIS, 30);
    EXPECT_EQ(v->Itens[0].Vlr_PIS, 50);  // 1.65 % of 30.00 = 0.495 -> 0.50, in cents
}

// This is a full run through Valida with header freight spread over two items. It must return
// true, leave erro false and send nothing that stops it.
TEST_F(ValICMS, WholeRunReachesTheNormalEnd)
{
    nota.Cabecalho["VAL_FRETE"] = "10";
    nota.AdicionaItem(100);
    nota.AdicionaItem(200);
    nota.Grava(db);
    args.UsarEsteVlrFreteRateio = true;
    DataPacket chave = NotaEntradaFixture::PacoteChave();
    EXPECT_TRUE(Valida(&chave)) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro);
}

} // namespace
