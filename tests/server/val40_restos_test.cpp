// Incoming-invoice validation: the remainders of the values spread over the
// items, where they land, and the import declaration's PIS/COFINS compared
// per addition and NCM.
#include "val_fixture.h"

#include <gtest/gtest.h>

namespace {

#define T QStringLiteral

class ValRestos : public ValidacaoNotaFirebird
{
protected:
    void SetUp() override
    {
        ValidacaoNotaFirebird::SetUp();
        // Set after the base SetUp so the base set-up's arguments are in place before this flag is
        // turned on.
        args.PAjustarDiferencas = true;
    }
    // Write-back and remainders on the fixture's invoice.
    std::unique_ptr<TValidacaoNotaEntrada> Ajustada()
    {
        // GravaItens runs first because AjustaRestosCabecalho places the remainders on the stored
        // rows that GravaItens leaves.
        auto v = Calculada();
        v->GravaItens();
        v->AjustaRestosCabecalho();
        return v;
    }

    // The declaration rows as the caller sends them.
    struct LinhaDI
    {
        int adicao;
        const char *ncm;
        double base, pis, cofins;
    };
    // Builds an in-memory declaration dataset with the five columns that ExistemValoresPisCofinsDI
    // and ConfereValoresPisCofinsDI read. It holds one record per LinhaDI, in the order given.
    static std::unique_ptr<TClientDataSet> DI(std::initializer_list<LinhaDI> linhas)
    {
        auto cds = std::make_unique<TClientDataSet>();
        cds->FieldDefs().Add(T("NUMERO_ADICAO"), ftInteger);
        // Width 8 holds an eight-digit NCM such as 87089990.
        cds->FieldDefs().Add(T("POSICAO_FISCAL"), ftString, 8);
        cds->FieldDefs().Add(T("VAL_BASE_PIS_COFINS"), ftFloat);
        cds->FieldDefs().Add(T("VAL_PIS"), ftFloat);
        cds->FieldDefs().Add(T("VAL_COFINS"), ftFloat);
        cds->CreateDataSet();
        for (const LinhaDI &l : linhas)
            cds->AppendRecord({l.adicao, QString::fromLatin1(l.ncm), l.base, l.pis, l.cofins});
        return cds;
    }
    // One summary row per addition and NCM with what the items computed.
    void Resumo(int adicao, const char *ncm, int maiorItem, double base, double pis, double cofins)
    {
        // Creates or accumulates into the row keyed by addition and NCM, with maiorItem as its
        // largest item. The fixed amounts passed here are overwritten below by the computed values
        // the test wants.
        servidor->AcumulaValorPorNCM(adicao, maiorItem, QString::fromLatin1(ncm), 300, 2.1, 9.65, 100);
        TClientDataSet *cds = servidor->cdsValorPorNCM;
        // An ASSERT inside a void helper only returns from Resumo, so the calling test carries on
        // after a failure.
        ASSERT_TRUE(cds->FindKey({adicao, QString::fromLatin1(ncm)}));
        cds->Edit();
        cds->FieldByName(T("BASE_PIS_COFINS_CALC"))->SetAsFloat(base);
        cds->FieldByName(T("VAL_PIS"))->SetAsFloat(pis);
        cds->FieldByName(T("VAL_COFINS"))->SetAsFloat(cofins);
        cds->Post();
    }
    // Two imported items (300.00 and 100.00) whose rows already hold their
    // declaration PIS/COFINS and a cost of 250.00.
    void NotaDeclaracao()
    {
        nota.Cabecalho["NOTA_PRODUTO_IMPORTADO"] = Txt("S");
        // Each row gets base 300, PIS 6.3, COFINS 28.95 and cost 250, so any difference moved
        // later can be read off against these numbers.
        for (double valor : {300.0, 100.0}) {
            auto &i = nota.AdicionaItem(valor);
            i["BASE_PIS"] = "300";
            i["VAL_PIS"] = "6.3";
            i["BASE_COFINS"] = "300";
            i["VAL_COFINS"] = "28.95";
            i["VAL_CUSTO_MEDIO"] = "250";
        }
        nota.Grava(db);
        // Builds the per-addition and per-NCM summary dataset for invoice 1001, which Resumo then
        // fills.
        servidor->CriaValorPorNCM(T("1001"));
    }
    QString LinhasDI()
    {
        // Produces one ORDEM:BASE_PIS:VAL_PIS:BASE_COFINS:VAL_COFINS:VAL_CUSTO_MEDIO entry per
        // row, compared before and after a call to show that no row changed.
        return Coluna(T("select list(ORDEM || ':' || BASE_PIS || ':' || VAL_PIS || ':' || BASE_COFINS "
                        "|| ':' || VAL_COFINS || ':' || VAL_CUSTO_MEDIO, ' ') from FAT_MOVIMENTO_ITEM"))
            .toString();
    }
};

// ---------------------------------------------------------------------------
// Remainders of the spread values
// ---------------------------------------------------------------------------
TEST_F(ValRestos, CustomsRemainderGoesToTheFirstRowAndItsCost)
{
    // 100.00 over three rows of 100.00 gives 33.33 each, which sums to 99.99. The 0.01 left goes
    // to row 1, which becomes 33.34.
    nota.Cabecalho["VAL_DESP_ADUANEIRA"] = "100";
    for (int i = 0; i < 3; ++i)
        nota.AdicionaItem(100);
    nota.Grava(db);
    Ajustada();
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_DESP_ADUANEIRA"), 33.34);
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_DESP_ADUANEIRA"), 33.33);
    EXPECT_DOUBLE_EQ(Linha(3, "VAL_DESP_ADUANEIRA"), 33.33);
    // The same cent raises row 1's cost, so its cost stands 0.01 above the others.
    EXPECT_NEAR(Linha(1, "VAL_CUSTO_MEDIO") - Linha(2, "VAL_CUSTO_MEDIO"), 0.01, 1e-9);
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_CUSTO_MEDIO"), Linha(3, "VAL_CUSTO_MEDIO"));
}

TEST_F(ValRestos, TheWholeRunPlacesTheRemainders)
{
    nota.Cabecalho["VAL_DESP_ADUANEIRA"] = "100";
    for (int i = 0; i < 3; ++i)
        nota.AdicionaItem(100);
    nota.Grava(db);
    // Even with printing requested, a full Valida run still leaves row 1 holding the remainder.
    args.ImprimeNota = true;
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_DESP_ADUANEIRA"), 33.34);
    EXPECT_DOUBLE_EQ(Linha(3, "VAL_DESP_ADUANEIRA"), 33.33);
}

TEST_F(ValRestos, RemainderOfASpreadThatGaveTheRowsNothingIsDropped)
{
    // The import tax is not spread: the rows' own values are its sum.
    const struct
    {
        const char *porLinha;
        double primeira, segunda;
    } casos[] = {{"0", 0, 0}, {"-5", -5, -5}, {"10", 40, 10}};
    nota.Cabecalho["IMPOSTO_IMPORTACAO"] = "50";
    nota.AdicionaItem(100);
    nota.AdicionaItem(100);
    nota.Grava(db);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.porLinha);
        // Every row is reset to the case's value and a fresh Ajustada reads them, so the cases do
        // not build on each other.
        db.exec(T("update FAT_MOVIMENTO_ITEM set IMPOSTO_IMPORTACAO = %1").arg(QLatin1String(c.porLinha)));
        Ajustada();
        EXPECT_DOUBLE_EQ(Linha(1, "IMPOSTO_IMPORTACAO"), c.primeira);
        EXPECT_DOUBLE_EQ(Linha(2, "IMPOSTO_IMPORTACAO"), c.segunda);
    }
}

TEST_F(ValRestos, IpiBaseRemainderLandsOnTheFirstIpiItemWhoseBaseExceedsIt)
{
    // The header base is 100.00 and the IPI of 15.00 comes from three rows of 5.00. The three IPI
    // rows get 33.33 each, and the 0.01 left goes to row 2, the first IPI row whose base exceeds
    // it.
    nota.Cabecalho["VAL_BASE_IPI"] = "100";
    nota.Cabecalho["TOT_IPI"] = "15";
    nota.AdicionaItem(100);  // no IPI: never takes the remainder
    for (int i = 0; i < 3; ++i)
        nota.AdicionaItem(100)["VAL_IPI"] = "5";
    nota.Grava(db);
    Ajustada();
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_BASE_IPI"), 0);
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_BASE_IPI"), 33.34);
    EXPECT_DOUBLE_EQ(Linha(3, "VAL_BASE_IPI"), 33.33);
    EXPECT_DOUBLE_EQ(Linha(4, "VAL_BASE_IPI"), 33.33);
}

TEST_F(ValRestos, IpiBaseRemainderLargerThanEveryBaseIsNotPlaced)
{
    nota.Cabecalho["VAL_BASE_IPI"] = "100";
    nota.Cabecalho["TOT_IPI"] = "10";
    for (int i = 0; i < 2; ++i)
        nota.AdicionaItem(100)["VAL_IPI"] = "5";
    nota.Grava(db);
    auto v = Calculada();
    v->GravaItens();
    // As if the IPI items had taken only 40.00 of the header's 100.00.
    v->dLcTotBaseIPIItensIPI = 40;
    // With 40.00 taken, the remainder is 60.00. That is above each row's 50.00 base, so no row
    // receives it and both stay at 50.00.
    v->AjustaRestosCabecalho();
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_BASE_IPI"), 50);
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_BASE_IPI"), 50);
}

TEST_F(ValRestos, PisRemaindersGoToTheFirstRowThatHasPisAndLowerItsCost)
{
    nota.Cabecalho["VAL_BASE_PIS"] = "100";
    nota.Cabecalho["VAL_PIS"] = "1.65";
    nota.AdicionaItem(100);  // no PIS: skipped
    for (int i = 0; i < 2; ++i) {
        auto &item = nota.AdicionaItem(100);
        item["BASE_PIS"] = "49.99";
        item["VAL_PIS"] = "0.82";
        item["VAL_CUSTO_MEDIO"] = "40";
    }
    nota.Grava(db);
    // Configurada runs without GravaItens, so the rows keep their stored PIS and only the totals
    // set below feed the remainders.
    auto v = Configurada();
    // What the write-back spread over the rows.
    v->dLcTotBasePisGravado = 99.98;
    // Header minus these totals leaves 0.02 of base and 0.01 of PIS. Row 2, the first with PIS,
    // gets 49.99 + 0.02 = 50.01 and 0.82 + 0.01 = 0.83, and its cost drops by the PIS cent from 40
    // to 39.99. Row 3 is untouched.
    v->dLcTotPisGravado = 1.64;
    v->AjustaRestosCabecalho();
    EXPECT_DOUBLE_EQ(Linha(1, "BASE_PIS"), 0);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_PIS"), 0);
    EXPECT_DOUBLE_EQ(Linha(2, "BASE_PIS"), 50.01);
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_PIS"), 0.83);
    EXPECT_NEAR(Linha(2, "VAL_CUSTO_MEDIO"), 39.99, 1e-9);
    EXPECT_DOUBLE_EQ(Linha(3, "BASE_PIS"), 49.99);
    EXPECT_DOUBLE_EQ(Linha(3, "VAL_CUSTO_MEDIO"), 40);
}

// ---------------------------------------------------------------------------
// Import declaration PIS/COFINS by addition and NCM
// ---------------------------------------------------------------------------
TEST_F(ValRestos, DeclarationRowsWithoutValuesAreNotCompared)
{
    // Every value in every row is zero, so the check answers false after reading every record,
    // leaving the dataset at Eof.
    auto vazia = DI({{1, "87089990", 0, 0, 0}, {2, "40169990", 0, 0, 0}});
    EXPECT_FALSE(TValidacaoNotaEntrada::ExistemValoresPisCofinsDI(*vazia));
    EXPECT_TRUE(vazia->Eof());
    // A single nonzero value, PIS 0.01 in the second row, is enough for true.
    auto comValor = DI({{1, "87089990", 0, 0, 0}, {2, "40169990", 0, 0.01, 0}});
    EXPECT_TRUE(TValidacaoNotaEntrada::ExistemValoresPisCofinsDI(*comValor));
}

TEST_F(ValRestos, DifferencesWithinToleranceMoveToTheItemOfLargestValueWithoutAsking)
{
    NotaDeclaracao();
    // The summary for addition 1 names item 102 as its largest, and that item is row 2 here.
    Resumo(1, "87089990", 102, 400, 8.40, 38.60);
    // The differences of 0.02 base, 0.01 PIS and 0.02 COFINS all lie within the 0.05 tolerance, so
    // they move without a question.
    auto di = DI({{1, "87089990", 400.02, 8.41, 38.62}});
    auto v = Configurada();
    bool aceito = false;
    v->ConfereValoresPisCofinsDI(*servidor->cdsValorPorNCM, *di, aceito, 0.05);
    EXPECT_TRUE(aceito);
    EXPECT_TRUE(callback.Recebidas.isEmpty());
    EXPECT_DOUBLE_EQ(Linha(2, "BASE_PIS"), 300.02);
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_PIS"), 6.31);
    EXPECT_DOUBLE_EQ(Linha(2, "BASE_COFINS"), 300.02);
    EXPECT_DOUBLE_EQ(Linha(2, "VAL_COFINS"), 28.97);
    // Row 2's cost drops by the PIS and COFINS differences: 250 - 0.01 - 0.02 = 249.97.
    EXPECT_NEAR(Linha(2, "VAL_CUSTO_MEDIO"), 249.97, 1e-9);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_PIS"), 6.3);
}

TEST_F(ValRestos, DifferenceBeyondToleranceAsksAndNoRefusesTheInvoice)
{
    NotaDeclaracao();
    // Item 101 is row 1. The declared base of 1400.02 differs from the computed 400 by 1000.02,
    // far over the tolerance.
    Resumo(1, "87089990", 101, 400, 8.40, 38.60);
    // The amounts are in Brazilian format (1.400,02), and the mtConfirmation type comes before the
    // #$# separator.
    const QString pergunta = T(
        "mtConfirmation#$#Valores de Base e/ou Valor do PIS/COFINS informados desta Adição [1] e "
        "deste NCM [87089990] \r\nBase PIS/COFINS [1.400,02]: \r\nValor PIS [8,41]: \r\nValor "
        "COFINS [38,62]: \r\nDiferem dos valores de Base e/ou Valor do PIS/COFINS calculados: "
        "\r\nBase PIS/COFINS [400,00]: \r\nValor PIS [8,40]: \r\nValor COFINS [38,60]: \r\n "
        "Aceitar o valor informado? ");
    const QString antes = LinhasDI();

    // "No" inside the remainders phase: the run is refused, the question
    // being its only message, and no row changes.
    auto v = Configurada();
    // AjustaRestosCabecalho runs the declaration comparison itself, using this tolerance and the
    // declaration placed in cdsNCMsDaDI.
    v->dLcToleranciaEntrada = 0.05;
    v->cdsNCMsDaDI = DI({{1, "87089990", 1400.02, 8.41, 38.62}});
    // The callback answers the confirmation with No.
    callback.Respostas = {false};
    try {
        v->AjustaRestosCabecalho();
        ADD_FAILURE() << "not refused";
    } catch (const TRecusaNota &r) {
        EXPECT_TRUE(r.Mensagem.isEmpty());
    }
    EXPECT_EQ(callback.Recebidas, QStringList{pergunta});
    EXPECT_EQ(LinhasDI(), antes);

    // "Yes": the differences move.
    callback.Recebidas.clear();
    callback.Respostas = {true};
    // Same validation object, now answered Yes: row 1 takes a base of 300 + 1000.02 and COFINS of
    // 28.95 + 0.02.
    v->AjustaRestosCabecalho();
    EXPECT_EQ(callback.Recebidas, QStringList{pergunta});
    EXPECT_DOUBLE_EQ(Linha(1, "BASE_PIS"), 1300.02);
    EXPECT_DOUBLE_EQ(Linha(1, "VAL_COFINS"), 28.97);
}

TEST_F(ValRestos, UnplacedDifferenceIsNotCarriedToTheNextDeclarationRow)
{
    NotaDeclaracao();
    // The largest item of addition 1 is not on this invoice; addition 2 has
    // no summary row at all.
    Resumo(1, "87089990", 999, 400, 8.40, 38.60);
    auto di = DI({{1, "87089990", 400.02, 8.41, 38.62}, {2, "40169990", 10, 1, 1}});
    const QString antes = LinhasDI();
    auto v = Configurada();
    bool aceito = false;
    // A tolerance of 0.01 is below the 0.02 base difference, so addition 1 asks. Item 999 is no
    // row, so nothing moves. Addition 2 has no summary row, so it neither asks nor inherits
    // addition 1's leftover.
    v->ConfereValoresPisCofinsDI(*servidor->cdsValorPorNCM, *di, aceito, 0.01);
    EXPECT_TRUE(aceito);
    ASSERT_EQ(callback.Recebidas.size(), 1);
    EXPECT_TRUE(callback.Recebidas.front().contains(T("Adição [1]")));
    EXPECT_EQ(LinhasDI(), antes);
}

} // namespace

#undef T
