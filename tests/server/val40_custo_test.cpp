// Incoming-invoice validation: the entry cost of each row (with and without
// the retained ICMS), the row's remaining fields, the refusal of a negative
// cost and the warning on retained ICMS to collect.
#include "val_fixture.h"

#include "framework/BrevikUtilsDatas.h"

#include <gtest/gtest.h>

namespace {

// Short alias for QStringLiteral, undefined again at the end of the file.
#define T QStringLiteral

class ValCusto : public ValidacaoNotaFirebird
{
protected:
    void SetUp() override
    {
        ValidacaoNotaFirebird::SetUp();
        args.PAjustarDiferencas = true;
    }
    // True when the column of the row with the given ORDEM is SQL null. This tells a row never
    // written apart from one written with zero.
    bool Nulo(int ordem, const char *campo)
    {
        return Coluna(T("select %1 from FAT_MOVIMENTO_ITEM where ORDEM = %2")
                          .arg(QLatin1String(campo))
                          .arg(ordem))
            .isNull();
    }
    // Reads the field from the current record of the server's item dataset, so it sees an edit
    // before that edit is posted.
    double Campo(const char *nome)
    {
        return servidor->cdsItens->FieldByName(QString::fromLatin1(nome))->AsFloat();
    }
    // The working record of the reference row: value 1000.00, IPI 50.00,
    // freight 30.00, PIS 16.50, COFINS 76.00, ICMS 180.00 (cents where the
    // record keeps cents).
    static RItemLista Registro()
    {
        RItemLista r;
        r.Vlr_Total = 1000;
        r.Vlr_IPI = 50;
        r.Vlr_Frete = 3000;
        r.Vlr_PIS = 1650;
        r.Vlr_COFINS = 7600;
        r.Vlr_ICMS = 18000;
        r.CodigoItemAtual = 101;
        return r;
    }
    // A contact whose return invoice returned a zero-net invoice, in a
    // dealership that does not block zero-value service orders.
    void ContatoDispensado(int contato)
    {
        nota.Cabecalho["CONTATO"] = QString::number(contato);
        // The return E1 with this contact points through FATOPERACAO_ORIGINAL 900 to invoice 10.
        // That invoice's total of 100 less its discount of 100 nets to zero.
        nota.Extras
            << T("insert into OFI_PARAMETRO (EMPRESA, REVENDA, BLOQUEAR_OS_ZERADA) values (1, 1, 'N')")
            << T("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) "
                 "values ('E1', 'E', 'D')")
            << T("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                 "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, FATOPERACAO, TOT_NOTA_FISCAL, "
                 "VALDESCONTO) values (1, 1, 10, '1', 'E01', 2, 900, 100, 100)")
            << T("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                 "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CONTATO, FATOPERACAO_ORIGINAL) "
                 "values (1, 1, 20, '1', 'E1', 3, %1, 900)")
                   .arg(contato);
    }
};

// ---------------------------------------------------------------------------
// Cost of one row, alone
// ---------------------------------------------------------------------------
TEST_F(ValCusto, CostOfOneRowToTheCent)
{
    // Each case sets the header's ICMS mode, whether the transaction's 10 % increase applies, and
    // the processing month, along with the expected costs in reais.
    const struct
    {
        const char *somaICMS;
        const char *aplicaAcrescimo;
        const char *processamento;
        double custo;
        double custoSemRetido;
    } casos[] = {
        {"D", "N", "202506", 807.50, 807.50},
        {"D", "S", "202506", 888.25, 807.50},
        // Before February 2004 COFINS credits are not deducted.
        {"D", "N", "200401", 883.50, 883.50},
        {"S", "N", "202506", 1167.50, 1167.50},
    };
    // In mode D the reference record gives 1000 + 50 IPI + 30 freight − 180 ICMS − 16.50 PIS −
    // 76.00 COFINS = 807.50. The 10 % increase raises only the cost with retained ICMS, to 888.25.
    // Keeping COFINS gives 883.50, and mode S adds the ICMS instead, giving 1167.50.
    nota.Cabecalho["SOMA_ICMS_NORMAL_CUSTO"] = Txt("D");
    nota.TipoTransacao["PCT_ACRESC_CUSTO_MED"] = "10";
    nota.AdicionaItem(1000)["VAL_ICMS"] = "180";
    nota.Grava(db);
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.somaICMS) + c.aplicaAcrescimo + c.processamento);
        // These updates overwrite what the fixture wrote, so one stored invoice serves every case.
        db.exec(T("update FAT_MOVIMENTO_CAPA set SOMA_ICMS_NORMAL_CUSTO = '%1'").arg(QLatin1String(c.somaICMS)));
        db.exec(T("update FAT_TIPO_TRANSACAO set APLICA_PCT_ACRESC_CUSTOMED = '%1'")
                    .arg(QLatin1String(c.aplicaAcrescimo)));
        aplicacao.SetDataProcessamento(AmPData(QLatin1String(c.processamento)));
        auto v = Configurada();
        v->ReabreItens();
        double c2 = 0;
        // CalculaCustoItem returns the cost in cents and fills c2 with the cost without retained
        // ICMS. GravaCustoItem then writes both to the edited item record in reais.
        const double custo = v->CalculaCustoItem(Registro(), c2);
        servidor->cdsItens->Edit();
        v->GravaCustoItem(custo, c2);
        EXPECT_NEAR(Campo("VAL_CUSTO_MEDIO"), c.custo, 1e-9);
        EXPECT_NEAR(Campo("VAL_CUSTO_MEDIO_SEM_ICMSRET"), c.custoSemRetido, 1e-9);
        // Cancelling discards the edit, so each case starts again from the stored row.
        servidor->cdsItens->Cancel();
    }
}

TEST_F(ValCusto, CostOfAnImportedRow)
{
    // Value 1000.00 + SISCOMEX 10.00 + customs 20.00 + import tax 100.00 +
    // IPI 50.00 - PIS 16.50 - COFINS 76.00 + freight 30.00 + COFINS increase
    // 4.00, then the ICMS.
    const struct
    {
        const char *uf;
        const char *somaICMSNormal;
        const char *pesoLiquido;
        double custo;
    } casos[] = {
        {"SP", "S", "0", 1301.50},  // ICMS 180.00 added
        {"PR", "N", "0", 941.50},   // ICMS 180.00 deducted in Paraná
        {"SP", "S", "12", 1191.50}, // with a net weight only the customs join
    };
    nota.Cabecalho["NOTA_PRODUTO_IMPORTADO"] = Txt("S");
    nota.Cabecalho["SOMA_ICMS_NORMAL_CUSTO"] = Txt("S");
    nota.Cabecalho["VAL_IPI_CUSTO"] = Txt("S");
    nota.Cabecalho["SUBST_PISCOFINS_PECA"] = Txt("D");
    auto &i = nota.AdicionaItem(1000);
    i["VAL_ICMS"] = "180";
    i["VAL_TXSISCOMEX"] = "10";
    i["VAL_DESP_ADUANEIRA"] = "20";
    i["VAL_MAJORACAO_COFINS"] = "4";
    nota.Grava(db);
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.uf) + c.somaICMSNormal + c.pesoLiquido);
        // Only the ICMS mode and the net weight change between cases, and Configurada reads them
        // back.
        db.exec(T("update FAT_MOVIMENTO_CAPA set SOMA_ICMS_NORMAL = '%1', VAL_PESO_LIQUIDO = %2")
                    .arg(QLatin1String(c.somaICMSNormal), QLatin1String(c.pesoLiquido)));
        aplicacao.SetUFRevenda(QLatin1String(c.uf));
        auto v = Configurada();
        v->ReabreItens();
        RItemLista r = Registro();
        // The sum in the comment above comes to 1121.50 before ICMS. Adding 180 gives 1301.50, and
        // deducting it in PR gives 941.50. With a net weight of 12, the SISCOMEX of 10 and the
        // import tax of 100 drop out: 1301.50 − 110 = 1191.50.
        r.Imposto_importacao = 100;
        double c2 = 0;
        // The result is in cents, hence the factor of 100.
        EXPECT_NEAR(v->CalculaCustoItem(r, c2), c.custo * 100, 1e-6);
    }
}

TEST_F(ValCusto, RetainedIcmsJoinsOnlyTheCostWithRetainedIcms)
{
    nota.Cabecalho["SOMA_ICMRET_CUSTO"] = Txt("S");
    auto &i = nota.AdicionaItem(1000);
    i["VAL_ICMS_RETIDO"] = "40";
    i["VALOR_ICMSRET_ARECOLHER"] = "5";
    i["VAL_CREDITO_ICMS_SIMPLES_NAC"] = "10";
    nota.Grava(db);
    aplicacao.SetDataProcessamento(AmPData(T("202506")));
    for (const char *regime : {"N", "S"}) {
        SCOPED_TRACE(regime);
        db.exec(T("update FAT_MOVIMENTO_CAPA set REGIME_ESPECIAL_ST = '%1'").arg(QLatin1String(regime)));
        auto v = Configurada();
        v->ReabreItens();
        RItemLista r;
        r.Vlr_Total = 1000;
        double c2 = 0;
        const double c = v->CalculaCustoItem(r, c2);
        // c2 is 1000 less the Simples credit of 10.00, giving 990.00, with no retained ICMS in it.
        EXPECT_DOUBLE_EQ(c2, 99000);
        // Outside the special regime the retained 40 and the 5 to collect are added, so 990 + 45 =
        // 1035.00. Under the special regime the cost equals c2.
        EXPECT_DOUBLE_EQ(c, QLatin1String(regime) == QLatin1String("S") ? 99000 : 103500);
    }
}

TEST_F(ValCusto, StoredCostsStayWhenTheCallerKeepsThemOrAReturnHasOne)
{
    // Each case sets the subtype, whether the caller keeps stored costs, and the cost already on
    // the row. The computed cost is 1000, which is the record's value alone.
    const struct
    {
        const char *subtipo;
        bool usarCustoMedio;
        const char *guardado;
        double esperado;
    } casos[] = {
        {"N", true, "123.45", 123.45},
        {"D", false, "123.45", 123.45},
        // A return without a cost of its own gets the computed one.
        {"D", false, "0", 1000},
        {"N", false, "123.45", 1000},
    };
    nota.AdicionaItem(1000);
    nota.Grava(db);
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.subtipo) + c.guardado + (c.usarCustoMedio ? "+" : "-"));
        db.exec(T("update FAT_TIPO_TRANSACAO set SUBTIPO_TRANSACAO = '%1'").arg(QLatin1String(c.subtipo)));
        db.exec(T("update FAT_MOVIMENTO_ITEM set VAL_CUSTO_MEDIO = %1, VAL_CUSTO_MEDIO_SEM_ICMSRET = %1")
                    .arg(QLatin1String(c.guardado)));
        // With UsarCustoMedio on, the row's stored cost is kept whatever the subtype.
        args.UsarCustoMedio = c.usarCustoMedio;
        auto v = Configurada();
        v->ReabreItens();
        RItemLista r;
        r.Vlr_Total = 1000;
        double c2 = 0;
        const double custo = v->CalculaCustoItem(r, c2);
        servidor->cdsItens->Edit();
        v->GravaCustoItem(custo, c2);
        EXPECT_DOUBLE_EQ(Campo("VAL_CUSTO_MEDIO"), c.esperado);
        EXPECT_DOUBLE_EQ(Campo("VAL_CUSTO_MEDIO_SEM_ICMSRET"), c.esperado);
        servidor->cdsItens->Cancel();
    }
}

// ---------------------------------------------------------------------------
// The pass: cost, remaining fields, post
// ---------------------------------------------------------------------------
TEST_F(ValCusto, EveryRowIsCostedAndClosedWhenPosted)
{
    nota.Estoque[101] = {{"BASE_PIS", "100"}, {"BASE_COFINS", "100"}};
    nota.Estoque[102] = {{"BASE_PIS", "100"}, {"BASE_COFINS", "100"}};
    nota.Cabecalho["SOMA_ICMS_NORMAL_CUSTO"] = Txt("D");
    nota.AdicionaItem(1000)["PCT_PIS"] = "1.65";
    auto &segundo = nota.AdicionaItem(500);
    segundo["VAL_PIS_FPF"] = "3";  // replaced by the working record's (none)
    segundo["BASE_ICMS_RETIDO_PF"] = "7";
    nota.Grava(db);
    aplicacao.SetDataProcessamento(AmPData(T("202506")));
    args.GravarDados = true;
    auto v = Calculada();
    // With GravarDados on, the pass computes the costs, fills the remaining fields and posts every
    // row, which sets CALCULADO to "S".
    v->GravaItens();
    // 1000 - 180 ICMS - 16.50 PIS - 76.00 COFINS.
    EXPECT_NEAR(Linha(1, "VAL_CUSTO_MEDIO"), 727.50, 1e-9);
    // 500 - 90 - 8.25 - 38 - 3.00 of the row's natural-person-freight PIS.
    EXPECT_NEAR(Linha(2, "VAL_CUSTO_MEDIO"), 360.75, 1e-9);
    // The freight PIS of 3.00 has already taken 3.00 off row 2's cost before both fields are
    // written back as zero.
    EXPECT_NEAR(Linha(2, "VAL_PIS_FPF"), 0, 1e-9);
    EXPECT_NEAR(Linha(2, "BASE_ICMS_RETIDO_PF"), 0, 1e-9);
    for (int ordem : {1, 2})
        EXPECT_EQ(Coluna(T("select CALCULADO from FAT_MOVIMENTO_ITEM where ORDEM = %1").arg(ordem))
                      .toString()
                      .trimmed(),
                  T("S"));
    // dLcCustoMedio ends with the last row's cost in cents, 360.75, and not the sum of both rows.
    EXPECT_NEAR(v->dLcCustoMedio, 36075, 1e-6);
}

TEST_F(ValCusto, UnitRetainedIcmsComesFromTheStockWhenTheRowHasNoBase)
{
    nota.AdicionaItem(1000)["QUANTIDADE"] = "2";
    nota.AdicionaItem(500);
    // Item 101 has an accounting quantity of 3 with a retained value of 10 and a base of 100. Item
    // 102 has an accounting quantity of 0.
    nota.Extras << T("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, "
                     "VAL_ICMS_RETIDO, BASE_ICMS_RETIDO) values (1, 1, 101, 3, 10, 100)")
                << T("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, "
                     "VAL_ICMS_RETIDO, BASE_ICMS_RETIDO) values (1, 1, 102, 0, 10, 100)");
    nota.Grava(db);
    auto v = Calculada();
    v->GravaItens();
    // The row's share is the stock amount divided by the accounting quantity, times the row's
    // quantity. This gives 10 / 3 × 2 = 6.67 and 100 / 3 × 2 = 66.67 after rounding to cents.
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_ICMS_RETIDO_UNITARIO_AUX"), 6.67);
    EXPECT_DOUBLE_EQ(Linha(1, "BASE_ICMS_RETIDO_UNITARIO_AUX"), 66.67);
    // No accounting quantity: nothing to take a proportion of.
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_ICMS_RETIDO_UNITARIO_AUX"), 0);
    EXPECT_DOUBLE_EQ(Linha(2, "BASE_ICMS_RETIDO_UNITARIO_AUX"), 0);
}

TEST_F(ValCusto, PisRateIsClearedWhereTheRowHasNoBase)
{
    nota.AdicionaItem(1000);  // no PIS/COFINS base on the stock item
    nota.Grava(db);
    auto v = Calculada();
    v->GravaItens();
    EXPECT_DOUBLE_EQ(Linha(1, "PCT_PIS"), 0);
    EXPECT_DOUBLE_EQ(Linha(1, "PCT_COFINS"), 0);
}

TEST_F(ValCusto, SubstitutionNotHighlightedKeepsOnlyWhatTheRowHoldsBeyondIt)
{
    // The row's retained ICMS is the working record's: none here, so both
    // fields are cleared whatever they held.
    const struct
    {
        const char *base, *valor;
        double esperadoBase, esperadoValor;
    } casos[] = {{"0", "0", 0, 0}, {"10", "2", 0, 0}};
    nota.AdicionaItem(1000);
    nota.Grava(db);
    args.GravarDados = true;
    for (const auto &c : casos) {
        db.exec(T("update FAT_MOVIMENTO_ITEM set BASEST_NAO_DESTACADO = %1, VALORST_NAO_DESTACADO = %2")
                    .arg(QLatin1String(c.base), QLatin1String(c.valor)));
        auto v = Calculada();
        v->GravaItens();
        EXPECT_DOUBLE_EQ(Linha(1, "BASEST_NAO_DESTACADO"), c.esperadoBase);
        EXPECT_DOUBLE_EQ(Linha(1, "VALORST_NAO_DESTACADO"), c.esperadoValor);
    }
    // With a retained ICMS on the row the difference is kept.
    auto v = Calculada();
    v->ReabreItens();
    servidor->cdsItens->Edit();
    servidor->cdsItens->FieldByName(T("VAL_BASE_ICM_RETIDO"))->SetAsFloat(150);
    servidor->cdsItens->FieldByName(T("VAL_ICMS_RETIDO"))->SetAsFloat(27);
    servidor->cdsItens->FieldByName(T("BASEST_NAO_DESTACADO"))->SetAsFloat(100);
    servidor->cdsItens->FieldByName(T("VALORST_NAO_DESTACADO"))->SetAsFloat(18);
    // The first call subtracts the not-highlighted amounts from the row's retained ones: 150 − 100
    // = 50 and 27 − 18 = 9.
    v->GravaDemaisCamposItem(v->Itens.front());
    EXPECT_DOUBLE_EQ(Campo("BASEST_NAO_DESTACADO"), 50);
    EXPECT_DOUBLE_EQ(Campo("VALORST_NAO_DESTACADO"), 9);
    servidor->cdsItens->FieldByName(T("BASEST_NAO_DESTACADO"))->SetAsFloat(150);
    servidor->cdsItens->FieldByName(T("VALORST_NAO_DESTACADO"))->SetAsFloat(20);
    // When the not-highlighted base equals the retained base of 150, both fields end at zero here,
    // the value as well as the base.
    v->GravaDemaisCamposItem(v->Itens.front());
    EXPECT_DOUBLE_EQ(Campo("BASEST_NAO_DESTACADO"), 0);
    EXPECT_DOUBLE_EQ(Campo("VALORST_NAO_DESTACADO"), 0);
    servidor->cdsItens->Cancel();
}

// ---------------------------------------------------------------------------
// Negative cost and the retained-ICMS warning
// ---------------------------------------------------------------------------
TEST_F(ValCusto, FirstNegativeRowRefusesEvenWhenTheLastIsPositive)
{
    nota.AdicionaItem(1000);
    // The row's natural-person-freight PIS (cleared only after the cost)
    // takes this row below zero.
    nota.AdicionaItem(1000)["VAL_PIS_FPF"] = "2000";
    nota.AdicionaItem(1000);
    nota.Grava(db);
    args.ImprimeNota = true;
    // The refusal makes Valida return false and sets erro. The last callback message quotes the
    // negative cost with dot thousands and comma decimals: 1000 − 2000 = −1.000,00.
    EXPECT_FALSE(Valida());
    EXPECT_TRUE(erro);
    ASSERT_FALSE(callback.Recebidas.isEmpty());
    EXPECT_EQ(callback.Recebidas.last(),
              T("mtError#$#A Nota Fiscal gerou custo médio negativo [-1.000,00].\r\n"
                "A operação não será efetuada."));
    // The row before stays posted; the refused row and the rows after it are
    // not written.
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_CUSTO_MEDIO"), 1000);
    EXPECT_TRUE(Nulo(2, "VAL_CUSTO_MEDIO"));
    // VAL_PIS_FPF still holds 2000 because that field is cleared only after the cost has been
    // accepted.
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_PIS_FPF"), 2000);
    EXPECT_TRUE(Nulo(3, "VAL_CUSTO_MEDIO"));
}

TEST_F(ValCusto, ExcusedContactGetsZeroCostsOnTheNegativeRow)
{
    // Links contact 51 to the zero-net invoice, so its negative row is excused rather than
    // refused.
    ContatoDispensado(51);
    nota.AdicionaItem(1000)["VAL_PIS_FPF"] = "2000";
    nota.AdicionaItem(1000);
    nota.Grava(db);
    args.ImprimeNota = true;
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_CUSTO_MEDIO"), 0);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_CUSTO_MEDIO_SEM_ICMSRET"), 0);
    // Zero rather than null shows that the negative row is still written, with both costs forced
    // to 0.
    EXPECT_FALSE(Nulo(1, "VAL_CUSTO_MEDIO"));
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_CUSTO_MEDIO"), 1000);
}

TEST_F(ValCusto, KeptCostsStillRefuseANegativeComputedCost)
{
    nota.AdicionaItem(1000)["VAL_PIS_FPF"] = "2000";
    nota.Grava(db);
    args.ImprimeNota = true;
    // Keeping stored costs does not skip the check on the computed cost.
    args.UsarCustoMedio = true;
    EXPECT_FALSE(Valida());
    EXPECT_TRUE(erro);
    EXPECT_TRUE(callback.Recebidas.last().startsWith(T("mtError#$#A Nota Fiscal gerou custo médio negativo")));
}

TEST_F(ValCusto, RetainedIcmsToCollectWarnsOnlyWithReducedMvaFromTheXml)
{
    nota.AdicionaItem(1000);
    nota.Grava(db);
    const QString aviso = T("mtWarning#$#Esta Nota Fiscal terá ICMS Retido a Recolher a ser pago ao Sefaz.");
    const struct
    {
        bool mvaReduzida;
        double aRecolher;
        bool avisa;
    } casos[] = {{true, 12.5, true}, {true, 0, false}, {false, 12.5, false}};
    for (const auto &c : casos) {
        // The messages are cleared for each case so that a warning from an earlier case is not
        // counted.
        callback.Recebidas.clear();
        auto v = Calculada();
        v->bLcMVAReduzidaXML = c.mvaReduzida;
        v->dLcTotICMSRetRecolherMVA = c.aRecolher;
        v->GravaItens();
        EXPECT_EQ(callback.Recebidas.contains(aviso), c.avisa);
    }
}

} // namespace

#undef T
