// Incoming-invoice validation: informed against calculated totals and the
// apportionment of the header amounts over the items.
#include "val_fixture.h"
#include "support/TextoUtf8.h"

#include <gtest/gtest.h>

namespace {

// Rateada stops before CalculaImpostosItens, so tests can read the apportioned values before any
// tax is worked out.
class ValTotais : public ValidacaoNotaFirebird
{
protected:
    // Set-up, first pass, first totals and the apportionment, as a run does.
    std::unique_ptr<TValidacaoNotaEntrada> Rateada()
    {
        auto v = Configurada();
        v->CriaListaItens();
        v->PrimeiraPassagemItens();
        v->ConfereTotaisPrimeiraPassagem();
        v->RateiaValores();
        return v;
    }
    // The refusal a phase throws, as its text (empty: none).
    template <class F>
    static std::optional<QString> Recusa(F f)
    {
        // Only TRecusaNota is caught; any other exception still reaches the test. An empty message
        // still counts as a refusal, because the optional holds a value.
        try {
            f();
        } catch (const TRecusaNota &r) {
            return r.Mensagem;
        }
        return std::nullopt;
    }
};

// ---------------------------------------------------------------------------
// Discount difference: blocked, placed by the informed value, or reported
// ---------------------------------------------------------------------------
TEST_F(ValTotais, DiscountDifferenceByTheDealershipsRule)
{
    // In each case the items' discounts add up to 30. The header states 30 plus diferenca, and the
    // tolerance is 0.05.
    struct Caso
    {
        const char *nome, *bloqueia, *tratar;
        int tipoDesconto;
        double diferenca;
        bool recusa;
        // This names the value the warning says will be used: Informado or Calculado.
        const char *aviso;     // the value the warning names (none: no warning)
        // This is in currency; Vlr_Desc holds cents, so the check multiplies it by 100.
        double descontoMaior;  // item 2's discount afterwards
    };
    const Caso casos[] = {
        {"bloqueio com diferenca abaixo da tolerancia", "S", "I", 2, 0.01, true, nullptr, 20},
        {"informado prevalece, dentro da tolerancia", "N", "I", 2, 0.03, false, nullptr, 20.03},
        {"informado prevalece, acima da tolerancia", "N", "I", 2, 0.06, false, "Informado", 20.06},
        {"calculado prevalece: apenas avisado", "N", "C", 2, 0.06, false, "Calculado", 20},
        {"calculado prevalece, desconto por item", "N", "C", 1, 0.03, false, nullptr, 20.03},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case rewrites all the rows. PEC_ITEM_REVENDA is not cleared, but Grava's insert
        // into it skips a row that already exists.
        for (const char *t : {"FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_CAPA", "GER_REVENDA",
                              "FAT_TIPO_TRANSACAO", "FAT_CODFISCAL_OPERACAO", "PEC_PARAMETRO",
                              "FAT_TOLERANCIA", "GER_CODIGO_TRIBUTACAO", "PEC_ITEM_ESTOQUE",
                              "PEC_ITEM_RELACAO"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // The fixture, the switches and the recorded messages are all reset, so no case carries
        // state into the next one.
        nota = NotaEntradaFixture{};
        nota.Tolerancia = {{"TOLERA_ENTRADA", "0.05"}};
        nota.ParametroPecas = {{"BLOQ_ENT_S_ICMS_OU_ICMSRETIDO", Txt(c.bloqueia)},
                               {"DIFERENCA_INFORMADO_CALCULADO", Txt(c.tratar)}};
        nota.AdicionaItem(100)["VAL_DESCONTO"] = "10";
        nota.AdicionaItem(200)["VAL_DESCONTO"] = "20";
        nota.Cabecalho["VALDESCONTO"] = Num(30 + c.diferenca);
        nota.Grava(db);
        args = TArgumentosValidacaoNota{};
        args.PAjustarDiferencas = true;
        args.Tipo_Desconto = c.tipoDesconto;
        callback.Recebidas.clear();

        std::unique_ptr<TValidacaoNotaEntrada> v;
        const auto recusa = Recusa([&] { v = Rateada(); });
        EXPECT_EQ(recusa.has_value(), c.recusa);
        // With blocking set to 'S', even a 0.01 difference under the tolerance is refused. The
        // refusal carries no text of its own; the only text is the message sent on the channel.
        if (c.recusa) {
            EXPECT_EQ(*recusa, QString());  // the warning is the only message
            ASSERT_EQ(callback.Recebidas.size(), 1);
            EXPECT_TRUE(callback.Recebidas[0].endsWith(
                T("do campo [Valor do Desconto] é maior que o permitido.\r\n\r\n"
                  "Consolidação não será executada!")))
                << callback.Recebidas[0].toStdString();
            continue;
        }
        if (c.aviso) {
            ASSERT_EQ(callback.Recebidas.size(), 1);
            EXPECT_EQ(callback.Recebidas[0],
                      T("mtWarning#$#A Diferença entre o valor informado [30,06] e o valor "
                        "calculado [30,00] do campo [Valor do Desconto] é maior que o permitido."
                        "\r\nSerá considerado o valor [")
                          + T(c.aviso)
                          + T("], conforme parâmetro [Tratar diferenças de valores na entrada de "
                              "peças pelo valor:] em Peças - Parâmetros, aba [Compras]."));
        } else {
            EXPECT_TRUE(callback.Recebidas.isEmpty()) << callback.Recebidas.join('|').toStdString();
        }
        // Item 1 always keeps its own 10.00. Item 2 has the larger discount, so it is the one that
        // takes any difference placed on it.
        EXPECT_NEAR(v->Itens[0].Vlr_Desc, 1000, 1e-6);
        EXPECT_NEAR(v->Itens[1].Vlr_Desc, c.descontoMaior * 100, 1e-6);
        // The header discount is the items' sum, the placed difference included.
        EXPECT_NEAR(v->dLcValDesconto, 10 + c.descontoMaior, 1e-9);
    }
}

TEST_F(ValTotais, DiscountPlacedBelowZeroRefuses)
{
    nota.ParametroPecas = {{"BLOQ_ENT_S_ICMS_OU_ICMSRETIDO", Txt("N")},
                           {"DIFERENCA_INFORMADO_CALCULADO", Txt("I")}};
    nota.AdicionaItem(100)["VAL_DESCONTO"] = "1";
    // The informed −5 against the items' 1 gives a difference of −6. Placing it on the item would
    // leave a negative discount, so the whole run is refused.
    nota.Cabecalho["VALDESCONTO"] = "-5";
    nota.Grava(db);
    args.PAjustarDiferencas = true;
    EXPECT_FALSE(Valida());
    EXPECT_TRUE(erro);
    // Only the second message is checked. It is the warning about the negative value.
    ASSERT_EQ(callback.Recebidas.size(), 2);
    EXPECT_EQ(callback.Recebidas[1],
              T("mtWarning#$#O Valor da diferença [-6,00] ajustado no campo [Valor do Desconto], "
                "deixou o mesmo negativo [-5,00].\r\nConsolidação não será executada!"));
}

// ---------------------------------------------------------------------------
// Totals after the first pass
// ---------------------------------------------------------------------------
TEST_F(ValTotais, MerchandiseIpiAndQuantityTotals)
{
    // The items' quantity total is 10.001.
    nota.AdicionaItem(100)["QUANTIDADE"] = "10.001";
    nota.Cabecalho["CALCULAR_IPI"] = Txt("S");
    nota.Itens[0]["VAL_IPI"] = "5";
    nota.Cabecalho["TOT_IPI"] = "5";
    nota.Grava(db);
    args.PAjustarDiferencas = true;
    struct Caso
    {
        const char *nome;
        double mercadoria, ipi, quantidades;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"meio centavo", 100.005, 5, 0, nullptr},
        {"um centavo", 100.01, 5, 0,
         "mtError#$#Atenção! Total de Mercadorias Informado: [100,01].\r\nTotal de Mercadorias "
         "Calculado: [100,00].\r\nConsolidação não será executada!"},
        {"ipi", 100, 5.01, 0,
         "mtError#$#Atenção! Total de IPI Informado: [5,01].\r\nTotal de IPI Calculado: "
         "[5,00].\r\nConsolidação não será executada!"},
        {"quantidades iguais a dois decimais", 100, 5, 10.004, nullptr},
        {"quantidades diferentes", 100, 5, 10.006,
         "mtError#$#Foram informadas [10] quantidades e totalizadas [10]!\r\nConsolidação não será "
         "executada!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case changes only the header's stated quantity total, then builds a fresh run.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set TOT_QUANTIDADES = %1").arg(Num(c.quantidades)));
        auto v = Configurada();
        // These are set after LeConfiguracoes and before the first pass, so they act as the
        // informed totals the pass is compared against.
        v->dLcTotMercadoria = c.mercadoria;
        v->dLcTotIPI = c.ipi;
        v->CriaListaItens();
        v->PrimeiraPassagemItens();
        // If a case expects a message and gets no refusal, the comparison fails against "nenhuma"
        // instead of throwing.
        const auto recusa = Recusa([&] { v->ConfereTotaisPrimeiraPassagem(); });
        if (c.mensagem)
            EXPECT_EQ(recusa.value_or(QStringLiteral("nenhuma")), T(c.mensagem));
        else
            EXPECT_FALSE(recusa.has_value());
    }
}

TEST_F(ValTotais, PrintingTakesTheItemSumsAsTheHeaderTotals)
{
    // The header states 1 on purpose. With ImprimeNota set, it is replaced by the items' sum, 100
    // + 50 = 150.
    nota.Cabecalho["TOT_MERCADORIA"] = "1";
    nota.AdicionaItem(100)["VAL_IPI"] = "7";
    nota.AdicionaItem(50);
    nota.Grava(db);
    args.ImprimeNota = true;
    args.PAjustarDiferencas = true;
    DataPacket chave = NotaEntradaFixture::PacoteChave();
    EXPECT_TRUE(Valida(&chave)) << callback.Recebidas.join('|').toStdString();
    EXPECT_DOUBLE_EQ(Coluna("select TOT_MERCADORIA from FAT_MOVIMENTO_CAPA").toDouble(), 150);
    EXPECT_DOUBLE_EQ(Coluna("select TOT_IPI from FAT_MOVIMENTO_CAPA").toDouble(), 7);
    // chave is passed by pointer, so the run writes the new total back into the caller's packet.
    EXPECT_DOUBLE_EQ(chave.Value(0, QStringLiteral("TOT_MERCADORIA")).toDouble(), 150);
}

TEST_F(ValTotais, TaxReformTotalsAreComparedOnlyWhenTheHeaderStatesThem)
{
    nota.AdicionaItem(100);
    // The item's reform taxes are stored with IBS 5 and CBS 2.
    nota.Extras << "insert into FAT_MOVIMENTO_IMPOSTOS (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                   "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM_ITEM, VAL_IBS, VAL_CBS) "
                   "values (1, 1, 1001, '1', 'E01', 1, 1, 5, 2)";
    // A header IBS of 0 is not compared. CBS 2 matches, so nothing is sent.
    nota.Cabecalho["VAL_IBS"] = "0";
    nota.Cabecalho["VAL_CBS"] = "2";
    nota.Grava(db);
    auto v = Rateada();
    EXPECT_TRUE(callback.Recebidas.isEmpty()) << callback.Recebidas.join('|').toStdString();

    // A stated IBS of 3 against the items' 5 sends one warning, and the items' sum is used. The
    // run's difference stays 0.
    db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set VAL_IBS = 3"));
    v = Rateada();
    EXPECT_EQ(callback.Recebidas,
              QStringList{T("mtWarning#$#Existe Diferença entre o valor informado [3,00] e o valor "
                            "somado [5,00] do campo [Valor do IBS]. Será considerado o valor da "
                            "soma dos itens!")});
    EXPECT_EQ(v->dPvDiferenca, 0);
}

// ---------------------------------------------------------------------------
// Apportionment
// ---------------------------------------------------------------------------
TEST_F(ValTotais, FreightSpreadByShareInWholeCents)
{
    // 100.00 over three equal items is 33.33 each, which leaves one cent over.
    nota.Cabecalho["VAL_FRETE"] = "100";
    for (int i = 0; i < 3; ++i)
        nota.AdicionaItem(100);
    nota.Grava(db);
    args.UsarEsteVlrFreteRateio = true;

    // Without adjusting, that cent is simply left out: each item gets 3333.
    auto v = Rateada();
    for (const RItemLista &r : v->Itens)
        EXPECT_EQ(r.Vlr_Frete, 3333);

    args.PAjustarDiferencas = true;
    // With adjusting, the left-over cent goes to the first item, because all three shares are
    // equal.
    v = Rateada();
    EXPECT_EQ(v->Itens[0].Vlr_Frete, 3334);
    EXPECT_EQ(v->Itens[1].Vlr_Frete, 3333);
    EXPECT_EQ(v->Itens[2].Vlr_Frete, 3333);
}

TEST_F(ValTotais, ItemDiscountsOwnShareOrPercentage)
{
    nota.Cabecalho["VALDESCONTO"] = "30";
    nota.AdicionaItem(55.55)["PER_DESCONTO"] = "10";
    nota.AdicionaItem(100)["VAL_DESCONTO"] = "7.77";
    nota.AdicionaItem(44.45);
    nota.Grava(db);

    // Share of the header discount: by value over the merchandise total.
    args.Tipo_Desconto = 2;
    auto v = Rateada();
    EXPECT_EQ(v->Itens[0].Vlr_Desc, 833);  // 30 x 55.55 / 200
    EXPECT_EQ(v->Itens[1].Vlr_Desc, 777);  // its own, kept
    EXPECT_NEAR(v->Itens[2].Vlr_Desc, 667, 1);

    // Tipo_Desconto 1: each item's own percentage, whatever the header says.
    args.Tipo_Desconto = 1;
    v = Rateada();
    EXPECT_EQ(v->Itens[0].Vlr_Desc, 556);
    EXPECT_EQ(v->Itens[1].Vlr_Desc, 777);
    EXPECT_EQ(v->Itens[2].Vlr_Desc, 0);
}

TEST_F(ValTotais, SubstitutionFreightCodeGivesATaxableShareOnlyUnderStockSubstitution)
{
    // The dealership's freight tax code is 30, and code 30 is a substitution code.
    nota.Revenda["TRIBUTA_FRETE"] = "30";
    nota.Tributacoes[30] = {{"OPERACAO_FISCAL", Txt("1")}, {"BASE_ICM", "100"},
                            {"SUBSTITUICAO", Txt("S")}};
    nota.AdicionaItem(100)["VAL_FRETE"] = "10";
    nota.Grava(db);
    // Without EstPecas_ST, the item's 10.00 freight is only freight; its taxable substitution
    // share (Vlr_FSE) stays 0.
    auto v = Rateada();
    EXPECT_EQ(v->Itens[0].Vlr_Frete, 1000);
    EXPECT_EQ(v->Itens[0].Vlr_FSE, 0);

    args.EstPecas_ST = true;
    v = Rateada();
    EXPECT_EQ(v->Itens[0].Vlr_FSE, 1000);
}

TEST_F(ValTotais, NaturalPersonFreightRemainderGoesToTheLargestShare)
{
    // 10.00 over three equal items is 3.33 each. The remaining cent goes to the first item, which
    // gives 334, 333 and 333.
    nota.Cabecalho["VAL_ICMS_FRETE_PF"] = "10";
    for (int i = 0; i < 3; ++i)
        nota.AdicionaItem(100);
    nota.Grava(db);
    args.PAjustarDiferencas = true;
    auto v = Rateada();
    EXPECT_EQ(v->Itens[0].Vlr_ICMS_FretePF, 334);
    EXPECT_EQ(v->Itens[1].Vlr_ICMS_FretePF, 333);
}

} // namespace
