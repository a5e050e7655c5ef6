// Incoming-invoice validation: the item write-back (ICMS, charges, funds,
// CBS/IBS row, PIS/COFINS and their withholding, conference flag).
#include "val_fixture.h"

#include <gtest/gtest.h>

namespace {

class ValGravacaoItens : public ValidacaoNotaFirebird
{
protected:
    // Runs the calculation through the fixture's Calculada and then writes every item row in a
    // single GravaItens pass. Tests that must change the working records in between call these two
    // steps themselves.
    void Grava()
    {
        auto v = Calculada();
        v->GravaItens();
    }
    void SetUp() override
    {
        ValidacaoNotaFirebird::SetUp();
        // Every test in this file, including those of ValGravacaoRateio, runs with
        // PAjustarDiferencas on.
        args.PAjustarDiferencas = true;
    }
};

TEST_F(ValGravacaoItens, IcmsAndPisCofinsOfTheItemAreWrittenToItsRow)
{
    // Both bases at 100 make the item's full value of 1000 its PIS/COFINS base. The expected 16.50
    // and 76.00 are 1.65 % and 7.6 % of that base, and the ICMS of 180 is 18 % of 1000.
    nota.Estoque[101] = {{"BASE_PIS", "100"}, {"BASE_COFINS", "100"}};
    nota.AdicionaItem(1000);
    nota.Grava(db);
    Grava();
    EXPECT_DOUBLE_EQ(Linha(1, "BASE_ICMS"), 1000);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_ICMS"), 180);
    EXPECT_DOUBLE_EQ(Linha(1, "ALIQUOTA_ICMS"), 18);
    EXPECT_DOUBLE_EQ(Linha(1, "BASE_PIS"), 1000);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_PIS"), 16.50);
    EXPECT_DOUBLE_EQ(Linha(1, "BASE_COFINS"), 1000);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_COFINS"), 76.00);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_RETENCAO_PIS"), 0);
}

TEST_F(ValGravacaoItens, ReducedPisBaseIsNotReducedTwiceInTheValue)
{
    // A base of 50 halves the 1000 item to 500, and the value 8.25 is 1.65 % of 500. Applying the
    // reduction a second time would give 4.125.
    nota.Estoque[101] = {{"BASE_PIS", "50"}};
    nota.AdicionaItem(1000);
    nota.Grava(db);
    Grava();
    EXPECT_DOUBLE_EQ(Linha(1, "BASE_PIS"), 500);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_PIS"), 8.25);
}

TEST_F(ValGravacaoItens, ReturnKeepsItsStoredPisCofinsAndHasNoWithholding)
{
    // Subtype D marks the transaction as a return. The stored base and values set below must
    // survive the pass, while the stored withholding of 1 is still zeroed.
    nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt("D");
    auto &i = nota.AdicionaItem(1000);
    i["BASE_PIS"] = "900";
    i["VAL_PIS"] = "3.21";
    i["VAL_COFINS"] = "4.32";
    i["VAL_RETENCAO_PIS"] = "1";
    nota.Grava(db);
    Grava();
    EXPECT_DOUBLE_EQ(Linha(1, "BASE_PIS"), 900);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_PIS"), 3.21);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_COFINS"), 4.32);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_RETENCAO_PIS"), 0);
}

TEST_F(ValGravacaoItens, RowWithoutWorkingRecordIsNeitherEditedNorPosted)
{
    nota.AdicionaItem(1000);
    nota.AdicionaItem(500);
    nota.Grava(db);
    auto v = Calculada();
    // Changing the order of the second working record leaves row 2 without a matching record, so
    // GravaItens skips it. Its ICMS and conference columns stay null, while row 1 is still written
    // with 180.
    v->Itens[1].OrdemItem = 9;
    v->GravaItens();
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_ICMS"), 180);
    EXPECT_TRUE(LinhaVar(2, "VAL_ICMS").isNull());
    EXPECT_TRUE(LinhaVar(2, "CONFERENCIA").isNull());
}

TEST_F(ValGravacaoItens, TaxReformRowIsUpdatedOnlyWhenItExists)
{
    nota.AdicionaItem(1000);
    nota.AdicionaItem(500);
    // Only item 1 gets a tax-reform row, and it holds VAL_CBS 5 before the pass.
    nota.Extras << QStringLiteral(
        "insert into FAT_MOVIMENTO_IMPOSTOS (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
        "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM_ITEM, VAL_CBS) "
        "values (1, 1, 1001, '1', 'E01', 1, 1, 5)");
    nota.Grava(db);
    auto v = Calculada();
    // Item 2 also carries a CBS value, yet no row may be inserted for it. The count stays at 1,
    // and only the existing row takes 12.34.
    v->Itens[0].ValCBS = 12.34;
    v->Itens[1].ValCBS = 7;
    v->GravaItens();
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("select VAL_CBS from FAT_MOVIMENTO_IMPOSTOS")).toDouble(),
                     12.34);
    EXPECT_EQ(Coluna(QStringLiteral("select count(*) from FAT_MOVIMENTO_IMPOSTOS")).toInt(), 1);
}

TEST_F(ValGravacaoItens, FundToCollectOnlyForARowMarkedToCollectWithABase)
{
    struct Caso
    {
        const char *marca;
        double esperado;
    };
    // The marked row gets the fund at the CFOP-state rate of 2 % on the base of 500 set below,
    // which gives 10. The unmarked row gets 0 in value, base and rate alike.
    for (const Caso c : {Caso{"S", 10.0}, Caso{"N", 0.0}}) {
        SCOPED_TRACE(c.marca);
        // Each case writes the fixture again, so the tables it fills are emptied first. The
        // fixture is copied into n so that the marker and the extra insert do not build up in
        // nota.
        db.exec(QStringLiteral("delete from FAT_MOVIMENTO_ITEM"));
        db.exec(QStringLiteral("delete from FAT_MOVIMENTO_CAPA"));
        db.exec(QStringLiteral("delete from PEC_ITEM_RELACAO"));
        db.exec(QStringLiteral("delete from PEC_ITEM_ESTOQUE"));
        db.exec(QStringLiteral("delete from GER_CODIGO_TRIBUTACAO"));
        db.exec(QStringLiteral("delete from FAT_CODFISCAL_OPERACAO"));
        db.exec(QStringLiteral("delete from FAT_TIPO_TRANSACAO"));
        db.exec(QStringLiteral("delete from GER_REVENDA"));
        db.exec(QStringLiteral("delete from FAT_CFOP_UF"));
        NotaEntradaFixture n = nota;
        n.AdicionaItem(1000)["TEM_ICMSRET_ARECOLHER"] = Txt(c.marca);
        n.Extras << QStringLiteral("insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, "
                                   "UF, ALIQ_FCP_ST) values (1, 1, %1, 'SP', 2)")
                        .arg(NotaEntradaFixture::kCFOP);
        n.Grava(db);
        auto v = Calculada();
        // The base is set on the working record after the calculation, so the expected fund
        // depends only on this value and the row's marker.
        v->Itens[0].vlr_base_ICMSRET_ARecol = 500;
        v->GravaItens();
        EXPECT_DOUBLE_EQ(Linha(1, "VAL_FCP_ST_ARECOLHER"), c.esperado);
        EXPECT_DOUBLE_EQ(Linha(1, "VAL_BCFCP_ST_ARECOLHER"), c.esperado > 0 ? 500 : 0);
        EXPECT_DOUBLE_EQ(Linha(1, "ALIQ_FCP_ST_ARECOLHER"), c.esperado > 0 ? 2 : 0);
    }
}

TEST_F(ValGravacaoItens, ConferenceFlag)
{
    // Conferencia together with MARCAR_ITENS_CONFERE turns the flag on. Because the fixture's CFOP
    // row is marked as simple remittance, rows on that CFOP come out "N".
    args.Conferencia = true;
    nota.TipoTransacao["MARCAR_ITENS_CONFERE"] = Txt("S");
    nota.CFOP["SIMPLES_REMESSA_FCA"] = Txt("S");
    nota.AdicionaItem(100);                          // simple remittance: "N"
    nota.AdicionaItem(100)["CODFISCAL_OPERACAO"] = "1403";  // no CFOP row: not a remittance
    nota.AdicionaItem(100)["PEDIDO"] = "77";              // purchase order under receipt control
    nota.ParametroPecas = {{"CONTROLE_RECEBIMENTO_COMPRA", Txt("S")}};
    nota.Grava(db);
    Grava();
    EXPECT_EQ(LinhaVar(1, "CONFERENCIA").toString().trimmed(), QStringLiteral("N"));
    EXPECT_EQ(LinhaVar(2, "CONFERENCIA").toString().trimmed(), QStringLiteral("S"));
    EXPECT_EQ(LinhaVar(3, "CONFERENCIA").toString().trimmed(), QStringLiteral("S"));
}

} // namespace

namespace {

// Has the same SetUp as ValGravacaoItens and only groups the tests on header values shared out
// over the rows.
class ValGravacaoRateio : public ValGravacaoItens
{
};

TEST_F(ValGravacaoRateio, CustomsExpensesAreSharedByMerchandiseValue)
{
    for (int i = 0; i < 3; ++i)
        nota.AdicionaItem(100);
    nota.Cabecalho["VAL_DESP_ADUANEIRA"] = "100";
    nota.Grava(db);
    auto v = Calculada();
    v->GravaItens();
    for (int ordem = 1; ordem <= 3; ++ordem)
        EXPECT_DOUBLE_EQ(Linha(ordem, "VAL_DESP_ADUANEIRA"), 33.33);
    EXPECT_NEAR(v->dLcTotDespAduaneira, 99.99, 1e-9);
}

// Declaration rows with a base: each item takes its PIS/COFINS from its own
// addition and NCM, whatever the item before it found.
TEST_F(ValGravacaoRateio, DeclarationPisCofinsPerItemWhateverTheItemBefore)
{
    nota.Estoque[101] = {{"BASE_PIS", "100"}, {"BASE_COFINS", "100"}, {"POSICAO_FISCAL", "87089990"}};
    nota.Estoque[102] = {{"BASE_PIS", "100"}, {"BASE_COFINS", "100"}, {"POSICAO_FISCAL", "87089990"}};
    nota.AdicionaItem(500)["NFE_NUMERO_ADICAO"] = "1";   // its addition has no base
    nota.AdicionaItem(1000)["NFE_NUMERO_ADICAO"] = "2";
    nota.Grava(db);
    auto v = Calculada();
    // The declaration dataset lists each addition with its NCM and PIS/COFINS base: addition 1 has
    // base 0 and addition 2 has 2000. Its data is then copied into the working object's own
    // cdsNCMsDaDI.
    TClientDataSet di;
    di.FieldDefs().Add(QStringLiteral("NUMERO_ADICAO"), ftInteger);
    di.FieldDefs().Add(QStringLiteral("POSICAO_FISCAL"), ftString, 8);
    di.FieldDefs().Add(QStringLiteral("VAL_BASE_PIS_COFINS"), ftFloat);
    di.CreateDataSet();
    di.AppendRecord({1, QStringLiteral("87089990"), 0.0});
    di.AppendRecord({2, QStringLiteral("87089990"), 2000.0});
    v->cdsNCMsDaDI = std::make_unique<TClientDataSet>();
    v->cdsNCMsDaDI->SetData(di.Data());
    servidor->CriaValorPorNCM(QStringLiteral("1001"));
    // The 2.10 and 9.65 passed here match row 2's PIS of 21.00 and COFINS of 96.50. These are 2.10
    // % and 9.65 % of a base of 1000, which is the item's own value and not the addition's 2000.
    servidor->AcumulaValorPorNCM(2, 102, QStringLiteral("87089990"), 2000, 2.10, 9.65, 100);
    v->GravaItens();
    EXPECT_DOUBLE_EQ(Linha(2, "BASE_PIS"), 1000);
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_PIS"), 21.00);
    EXPECT_DOUBLE_EQ(Linha(2, "BASE_COFINS"), 1000);
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_COFINS"), 96.50);
    // Row 1 ends at zero even though its stock item has full bases, because its addition's base is
    // 0.
    EXPECT_DOUBLE_EQ(Linha(1, "BASE_PIS"), 0);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_PIS"), 0);
}

} // namespace
