// Incoming-invoice validation, its frame and first phases: the header checks,
// the settings read at set-up, the first item pass with its refusals and
// look-ups, the item record's shares, the import-declaration values and the
// item rebate.
#include "val_fixture.h"
#include "support/TextoUtf8.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ValValidacao = ValidacaoNotaFirebird;

// Tests of the incoming-invoice validation, run against a Firebird database that a
// NotaEntradaFixture fills with a header, items, stock rows, tax codes and parameters, then writes
// with Grava. Some tests run the whole validation through Valida and check the messages the
// callback received, the error flag and the rows left behind. Others take a configured validator
// from Configurada and call CriaListaItens and then PrimeiraPassagemItens, so the item records and
// running totals can be read directly. Each message is a type such as "mtError", the separator
// "#$#" and the text. Tests that loop over cases empty the tables and reset the received messages
// and the error flag before each case, so no case sees another case's rows or outcome.
const char *const kConsolidacao = "Consolidação não será executada!";

// ---------------------------------------------------------------------------
// Frame and header checks
// ---------------------------------------------------------------------------
TEST_F(ValValidacao, KeyWithoutHeaderIsRefusedAndNothingIsWritten)
{
    nota.AdicionaItem(100);
    nota.Grava(db);
    // The key asks for invoice 9999, which has no header row, while the item was written under the
    // fixture's own invoice.
    DataPacket outra = NotaEntradaFixture::PacoteChave(9999);
    // The copy shows that a refused key packet is not replaced by a header packet.
    const DataPacket antes = outra;
    EXPECT_FALSE(Valida(&outra));
    EXPECT_EQ(callback.Recebidas, QStringList{T("mtError#$#Nota fiscal não encontrada.")});
    EXPECT_EQ(outra, antes);
}

TEST_F(ValValidacao, HeaderChecksRefuseBeforeAnyItemIsRead)
{
    struct Caso
    {
        // The first three fields are the texts put into the header's TOT_MERCADORIA, TOT_IPI and
        // CALCULAR_IPI columns; the last is the one message expected.
        const char *mercadoria, *ipi, *calcularIPI, *mensagem;
    };
    // The cases cover a zero merchandise total, IPI calculation asked for with a zero IPI total,
    // and an IPI total given without the calculation being asked for.
    const Caso casos[] = {
        {"0", "0", "N",
         "mtError#$#Não informado o valor total das mercadorias.\r\nConsolidação não será executada!"},
        {"100", "0", "S", "mtError#$#Solicitou cálculo do IPI mas não informou valor total do IPI."},
        {"100", "0.01", "N", "mtError#$#Informou valor total do IPI mas não solicitou cálculo do IPI."},
    };
    // The only item is already consolidated: had any item been read, its own
    // refusal would be the message.
    nota.AdicionaItem(100)["CALCULADO"] = Txt("F");
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        // The update has no where clause, so it changes every header row; the fixture wrote only
        // one.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set TOT_MERCADORIA = %1, TOT_IPI = %2, "
                               "CALCULAR_IPI = '%3'")
                    .arg(c.mercadoria, c.ipi, c.calcularIPI));
        // Reset per case, so each case is judged only on its own messages and error flag.
        callback.Recebidas.clear();
        erro = false;
        DataPacket chave = NotaEntradaFixture::PacoteChave();
        const DataPacket antes = chave;
        EXPECT_FALSE(Valida(&chave));
        EXPECT_TRUE(erro);
        EXPECT_EQ(callback.Recebidas, QStringList{T(c.mensagem)});
        // On refusal the key packet comes back unchanged.
        EXPECT_EQ(chave, antes);
    }
}

TEST_F(ValValidacao, PrintingSkipsTheHeaderChecksAndAnswersTheHeader)
{
    // A zero merchandise total would be refused by the first header check unless printing skips
    // that check.
    nota.Cabecalho["TOT_MERCADORIA"] = "0";
    nota.AdicionaItem(100);
    nota.Grava(db);
    args.ImprimeNota = true;
    DataPacket chave = NotaEntradaFixture::PacoteChave();
    // On failure the received messages are printed joined by '|'.
    EXPECT_TRUE(Valida(&chave)) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro);
    EXPECT_TRUE(callback.Recebidas.isEmpty());
    // The header packet comes back in place of the key.
    EXPECT_GE(chave.FieldIndex(QStringLiteral("TOT_MERCADORIA")), 0);
    EXPECT_GE(chave.FieldIndex(QStringLiteral("VALDESCONTO")), 0);
}

TEST_F(ValValidacao, UnreadSwitchesChangeNothing)
{
    nota.AdicionaItem(100);
    // The zero quantity gives every run the same refusal, so the two runs have messages to
    // compare.
    nota.AdicionaItem(50)["QUANTIDADE"] = "0";
    nota.Grava(db);
    QStringList mensagens;
    // The two runs differ only in PedeCodTributacao and TotMercadoria_devol; equal message lists
    // show that neither switch changes this path.
    for (const auto &[pede, devol] : {std::pair{false, 0.0}, std::pair{true, 12345.67}}) {
        args.PedeCodTributacao = pede;
        args.TotMercadoria_devol = devol;
        callback.Recebidas.clear();
        EXPECT_FALSE(Valida());
        mensagens << callback.Recebidas.join('|');
    }
    EXPECT_EQ(mensagens[0], mensagens[1]);
    EXPECT_EQ(mensagens[0], T("mtError#$#[Erro 2435] Existem peças com Quantidade igual a zeros!"));
}

// ---------------------------------------------------------------------------
// Settings read at set-up
// ---------------------------------------------------------------------------
TEST_F(ValValidacao, NullReducedBaseKeepsTheDealershipsAccessoryCodes)
{
    // The dealership names code 20 for the reduced base and code 11 for insurance; code 20 has a
    // base of 60 and the exempt/other flag "I".
    nota.Revenda["COD_TRIBUT_BCRED"] = "20";
    nota.Revenda["TRIBUTA_SEGURO"] = "11";
    nota.Tributacoes[20] = {{"OPERACAO_FISCAL", Txt("1")}, {"BASE_ICM", "60"},
                            {"BCRED_ISEN_OUT", Txt("I")}};
    nota.Tributacoes[11] = {{"OPERACAO_FISCAL", Txt("3")}, {"BASE_ICM", "100"}};
    nota.AdicionaItem(100);
    nota.Grava(db);

    // With BASE_CALCULO_REDUZIDA left null the setting reads "N" and code 20 is not taken: the
    // reduced-base code reads 0, its flag reads "O", and the dealership's accessory codes stay (10
    // for freight and packaging, 11 for insurance).
    auto v = Configurada();
    EXPECT_EQ(v->sLcBaseCalculoReduzida, QStringLiteral("N"));
    EXPECT_EQ(v->iLcTributaFrete, 10);
    EXPECT_EQ(v->iLcTributaSeguro, 11);
    EXPECT_EQ(v->iLcTributaEmbalagem, 10);
    EXPECT_EQ(v->iLcCodTributBCRed, 0);
    EXPECT_EQ(v->sLcBCRedIsenOut, QStringLiteral("O"));

    // Once the header asks for the reduced base, every accessory code becomes 20, the flag is code
    // 20's "I" and code 20's BASE_ICM of 60 is the freight base percentage.
    db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set BASE_CALCULO_REDUZIDA = 'S'"));
    v = Configurada();
    EXPECT_EQ(v->iLcTributaFrete, 20);
    EXPECT_EQ(v->iLcTributaSeguro, 20);
    EXPECT_EQ(v->iLcTributaEncargos, 20);
    EXPECT_EQ(v->iLcTributaEmbalagem, 20);
    EXPECT_EQ(v->sLcBCRedIsenOut, QStringLiteral("I"));
    EXPECT_DOUBLE_EQ(v->dLcPctBaseFrete, 60);
}

TEST_F(ValValidacao, XmlImportParametersChooseTheModes)
{
    nota.AdicionaItem(100);
    // A null DIFERENCA_INFORMADO_CALCULADO reads as the mode "I".
    nota.ParametroPecas = {{"DIFERENCA_INFORMADO_CALCULADO", "null"},
                           {"IMPORTAR_SOMENTE_VALOR_XML", Txt("S")}};
    nota.Cabecalho["CONSIDERA_ICMS_ST_XML"] = Txt("N");
    nota.Cabecalho["VAL_BASE_ICMS"] = "90";
    nota.Cabecalho["VAL_ICMS"] = "16.2";
    nota.Grava(db);
    // The template is filled per case: %1 is the XML base total, %2 TEM_BASE_ICMS_REDUZIDO, %3
    // IMPORTA_MVA and %4 IMPORTA_CST; the XML ICMS value is always 5.
    const QString xml =
        QStringLiteral("insert into FAT_PARAMETROS_IMPORTACAO_XML (EMPRESA, REVENDA, "
                       "NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, "
                       "TOTAL_BASE_ICMS_XML, TOTAL_VALOR_ICMS_XML, TEM_BASE_ICMS_REDUZIDO, "
                       "IMPORTA_MVA, IMPORTA_CST) values (1, 1, 1001, '1', 'E01', 1, %1, 5, '%2', "
                       "'%3', '%4')");

    // Values only: the ST values of the XML are taken whatever the header says.
    db.exec(xml.arg("0", "N", "X", "X"));
    // The header's CONSIDERA_ICMS_ST_XML of 'N' is overridden because only XML values are
    // imported.
    auto v = Configurada();
    EXPECT_EQ(v->sLcTratarDiferencaPor, QStringLiteral("I"));
    EXPECT_TRUE(v->bLcSomenteValoresXML);
    EXPECT_TRUE(v->bLcConsideraICMSSTXML);

    // No XML base and no reduced base: CST mode "T" whatever IMPORTA_CST holds.
    db.exec(QStringLiteral("delete from FAT_PARAMETROS_IMPORTACAO_XML"));
    // The table is emptied first so that one parameter row under the invoice's key is read.
    db.exec(xml.arg("0", "N", "R", "C"));
    v = Configurada();
    EXPECT_EQ(v->sLcModoCST, QStringLiteral("T"));
    EXPECT_FALSE(v->bLcSomenteValoresXML);
    EXPECT_FALSE(v->bLcConsideraICMSSTXML);
    // With an XML base of 0 the informed base and value come from the header: 90 and 16.2.
    EXPECT_DOUBLE_EQ(v->dLcBaseICMSInformada, 90);
    EXPECT_DOUBLE_EQ(v->dLcValorICMSInformado, 16.2);

    // An XML base (and no auxiliary base on the header) is the informed one.
    db.exec(QStringLiteral("delete from FAT_PARAMETROS_IMPORTACAO_XML"));
    // An XML base of 80 replaces the header's 90, and the informed value becomes the XML row's 5.
    db.exec(xml.arg("80", "N", "R", "T"));
    v = Configurada();
    EXPECT_EQ(v->sLcModoCST, QStringLiteral("T"));
    // IMPORTA_MVA 'R' turns the reduced-MVA flag on.
    EXPECT_TRUE(v->bLcMVAReduzidaXML);
    EXPECT_DOUBLE_EQ(v->dLcBaseICMSInformada, 80);
    EXPECT_DOUBLE_EQ(v->dLcValorICMSInformado, 5);
}

TEST_F(ValValidacao, ReturnInTheFreeZoneReadsTheFinalConsumer)
{
    // Subtype 'D' makes the invoice a return; the operation 4444 points to the original invoice,
    // which has no row yet.
    nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt("D");
    nota.TipoTransacao["ISENTO_CALCULA_PIS_COFINS_ZFM"] = Txt("S");
    nota.Cabecalho["CONTATO"] = "7";
    nota.Cabecalho["FATOPERACAO_ORIGINAL"] = "4444";
    nota.AdicionaItem(100);
    nota.Extras << "insert into FAT_CLIENTE (CLIENTE, FISJUR) values (500, 'J')";
    nota.Grava(db);
    // The module's consumer setting is fixed before set-up, so only the client and the original
    // invoice rows vary between the three runs.
    servidor->Consumidor = TdmGeralServerValidacao::TConsumidor{1, QStringLiteral("N"), true};

    // No original invoice and a legal-person client: still "N".
    auto v = Configurada();
    // A legal-person client ('J') with no original invoice leaves the final-consumer answer "N",
    // so PIS/COFINS is still computed.
    EXPECT_EQ(servidor->sPvConsumidorFinal, QStringLiteral("N"));
    EXPECT_EQ(v->sLcCalculaPisCofins, QStringLiteral("S"));

    // A natural-person client is a final consumer, and the free zone then
    // exempts the return from PIS/COFINS.
    db.exec(QStringLiteral("update FAT_CLIENTE set FISJUR = 'F'"));
    // With FISJUR 'F' the client is a final consumer ("S"), and the transaction's
    // ISENTO_CALCULA_PIS_COFINS_ZFM 'S' then turns sLcCalculaPisCofins to "N".
    v = Configurada();
    EXPECT_EQ(servidor->sPvConsumidorFinal, QStringLiteral("S"));
    EXPECT_EQ(v->sLcCalculaPisCofins, QStringLiteral("N"));

    // The original invoice found: its contact's additional data decide.
    db.load({"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
             "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, FATOPERACAO, CONTATO) values "
             "(1, 1, 1, '1', 'S01', 1, 4444, 88)",
             "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, CONSUMIDOR_FINAL) "
             "values (1, 1, 88, 'N')"});
    // The original invoice with operation 4444 now exists, and its contact 88 has CONSUMIDOR_FINAL
    // 'N', which wins over the natural-person client.
    v = Configurada();
    EXPECT_EQ(servidor->sPvConsumidorFinal, QStringLiteral("N"));
}

TEST_F(ValValidacao, ModuleFieldsOfAPreviousRunAreCleared)
{
    nota.AdicionaItem(100);
    nota.Grava(db);
    // These values are left from an earlier run; set-up must reset each one, because a look-up
    // that finds no row does not write them.
    servidor->iPvIndicadorPresenca = 9;
    servidor->sPvConsumidorFinal = QStringLiteral("S");
    servidor->bPvEhZonaFrancaManaus = true;
    // Contact 0: the look-up finds nothing and changes nothing.
    Configurada();
    EXPECT_EQ(servidor->iPvIndicadorPresenca, 0);
    EXPECT_EQ(servidor->sPvConsumidorFinal, QString());
    EXPECT_FALSE(servidor->bPvEhZonaFrancaManaus);
}

// ---------------------------------------------------------------------------
// First item pass: refusals
// ---------------------------------------------------------------------------
TEST_F(ValValidacao, ConsolidatedSecondItemStopsTheRunWithNothingWritten)
{
    nota.AdicionaItem(100);
    // Only the second item is consolidated, so the first item is read before the refusal.
    nota.AdicionaItem(100)["CALCULADO"] = Txt("F");
    nota.Grava(db);
    // Nulls become -1, so a value written into a null column shows up as a change in the snapshot.
    const QString linhas = QStringLiteral(
        "select list(ORDEM || ':' || coalesce(BASE_ICMS, -1) || ':' || coalesce(VAL_DESCONTO, -1) "
        "|| ':' || coalesce(VAL_REBATE, -1) || ':' || ITEM_ESTOQUE) from FAT_MOVIMENTO_ITEM");
    const QString capa = QStringLiteral(
        "select coalesce(VALDESCONTO, -1) || ':' || TOT_MERCADORIA from FAT_MOVIMENTO_CAPA");
    const QVariant antesItens = Coluna(linhas), antesCapa = Coluna(capa);
    EXPECT_FALSE(Valida());
    EXPECT_TRUE(erro);
    EXPECT_EQ(callback.Recebidas,
              QStringList{T("mtError#$#Atenção! Nota já possui itens consolidados. A totalização "
                            "não será efetuada.")});
    // The snapshots match: not even the first item, read before the refusal, was written.
    EXPECT_EQ(Coluna(linhas), antesItens);
    EXPECT_EQ(Coluna(capa), antesCapa);
}

TEST_F(ValValidacao, EachItemCheckRefusesWithItsText)
{
    struct Caso
    {
        const char *nome;
        std::function<void(NotaEntradaFixture &)> prepara;
        QString mensagem;
    };
    // The item is named by its public code, P101.
    const QString bloqueio = T("mtError#$#O item [P101] não pode ser movimentado, pois encontra-se "
                               "em processo de Bloqueio para Entrada. \r\n\r\nConforme marcação do "
                               "parâmetro em: [Peças - Cadastros - Itens - Aba Manutenção] o campo "
                               "[Bloqueado para Entrada]");
    const QString inventario =
        T("mtError#$#O item [P101] não pode ser movimentado, pois encontra-se em processo de "
          "inventário no momento. \r\n\r\nConforme marcação do parâmetro em: [Peças - Parâmetros "
          "- Aba Peças] o campo [Bloquear a utilização de itens que estão com processo de "
          "inventário em andamento.]");
    // Each case changes one thing on a single-item invoice of 100 and expects exactly one refusal
    // message.
    const Caso casos[] = {
        {"zeros", [](NotaEntradaFixture &n) {
             n.Itens[0]["QUANTIDADE"] = "0";
             n.Itens[0]["VAL_TOTAL_NOTA_ITEM"] = "0";
             // A header total of 10 lets the header check pass, so the item check is the one that
             // refuses.
             n.Cabecalho["TOT_MERCADORIA"] = "10";
         }, T("mtError#$#[Erro 2435] Existem peças com Quantidade e Valor igual a zeros!")},
        {"valor zero", [](NotaEntradaFixture &n) {
             n.Itens[0]["VAL_TOTAL_NOTA_ITEM"] = "0";
             n.Cabecalho["TOT_MERCADORIA"] = "10";
         }, T("mtError#$#[Erro 2435] Existem peças com Valor igual a zeros!")},
        {"sem CFOP", [](NotaEntradaFixture &n) { n.Itens[0]["CODFISCAL_OPERACAO"] = "0"; },
         T("mtError#$#Item da Nota sem Código Fiscal da Operação.")},
        {"bloqueado", [](NotaEntradaFixture &n) { n.Estoque[101] = {{"BLOQUEAR_COMPRA", Txt("S")}}; },
         bloqueio},
        {"inventario", [](NotaEntradaFixture &n) {
             n.ParametroPecas = {{"BLOQ_ITENS_INVENTARIADOS", Txt("S")}};
             n.Extras << "insert into PEC_ITEM_INVENTARIO (EMPRESA, REVENDA, ITEM_ESTOQUE, "
                         "SITUACAO, QTDE_AJUSTE) values (1, 1, 101, 'A', 0)";
         }, inventario},
        {"inventario encerrado com ajuste", [](NotaEntradaFixture &n) {
             n.ParametroPecas = {{"BLOQ_ITENS_INVENTARIADOS", Txt("S")}};
             // A finished inventory ('F') with an adjustment of 2 blocks the item just as an open
             // one ('A', adjustment 0) does.
             n.Extras << "insert into PEC_ITEM_INVENTARIO (EMPRESA, REVENDA, ITEM_ESTOQUE, "
                         "SITUACAO, QTDE_AJUSTE) values (1, 1, 101, 'F', 2)";
         }, inventario},
        {"sem relacao", [](NotaEntradaFixture &n) { n.SemRelacao << 101; },
         T("mtError#$#O item [101] não possui relação de itens.\r\nConsolidação não será executada!")},
        {"codigo de tributacao", [](NotaEntradaFixture &n) { n.Itens[0]["CODTRIBUTACAO_ITEM"] = "77"; },
         T("mtError#$#Erro Código Tributação!")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh fixture per case; the test's own nota is never written here.
        NotaEntradaFixture n;
        n.AdicionaItem(100);
        c.prepara(n);
        // Each case on a database of its own: the fixture's rows clash otherwise.
        db.exec(QStringLiteral("delete from FAT_MOVIMENTO_ITEM"));
        db.exec(QStringLiteral("delete from FAT_MOVIMENTO_CAPA"));
        // Every table a case may fill is emptied, including the inventory and relation rows added
        // by earlier cases.
        for (const char *t : {"GER_REVENDA", "FAT_TIPO_TRANSACAO", "FAT_CODFISCAL_OPERACAO",
                              "GER_CODIGO_TRIBUTACAO", "PEC_PARAMETRO", "PEC_ITEM_ESTOQUE",
                              "PEC_ITEM_RELACAO", "PEC_ITEM_INVENTARIO"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        n.Grava(db);
        callback.Recebidas.clear();
        erro = false;
        EXPECT_FALSE(Valida());
        EXPECT_TRUE(erro);
        EXPECT_EQ(callback.Recebidas, QStringList{c.mensagem});
    }
}

TEST_F(ValValidacao, ReplacedStockItemStaysReplacedAfterARefusal)
{
    // Public item 900 stands for stock item 101; the second item has no CFOP.
    nota.Estoque[101] = {};
    // The first item is entered with public item 900, and its relation row maps it to stock item
    // 101.
    nota.AdicionaItem(100, 900);
    nota.AdicionaItem(100)["CODFISCAL_OPERACAO"] = "0";
    // The fixture writes no relation of its own for 900, so the extra row is the only mapping.
    nota.SemRelacao << 900;
    nota.Extras << "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) "
                   "values (1, 900, 101)";
    nota.Grava(db);
    EXPECT_FALSE(Valida());
    EXPECT_EQ(callback.Recebidas, QStringList{T("mtError#$#Item da Nota sem Código Fiscal da Operação.")});
    // The first item's replacement of 900 by 101 stays in the row after the second item's refusal.
    EXPECT_EQ(Coluna("select ITEM_ESTOQUE from FAT_MOVIMENTO_ITEM where ORDEM = 1").toInt(), 101);
}

TEST_F(ValValidacao, PostRefusedByTheDatabaseEndsTheRunWithItsText)
{
    nota.Estoque[101] = {};
    nota.AdicionaItem(100, 900);
    nota.SemRelacao << 900;
    nota.Extras << "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) "
                   "values (1, 900, 101)";
    nota.Grava(db);
    db.exec(QStringLiteral("create exception E_ITEM_RECUSADO 'item recusado pelo banco'"));
    // The trigger refuses any update that sets stock item 101, so posting the replacement of 900
    // fails.
    db.exec(QStringLiteral("create trigger T_RECUSA_ITEM for FAT_MOVIMENTO_ITEM before update "
                           "as begin if (new.ITEM_ESTOQUE = 101) then exception E_ITEM_RECUSADO; end"));
    EXPECT_FALSE(Valida());
    EXPECT_TRUE(erro);
    // Exactly one error message, carrying the database exception's text; no dialog is shown.
    ASSERT_EQ(callback.Recebidas.size(), 1);
    EXPECT_TRUE(callback.Recebidas[0].startsWith(QStringLiteral("mtError#$#")));
    EXPECT_TRUE(callback.Recebidas[0].contains(QStringLiteral("item recusado pelo banco")))
        << callback.Recebidas[0].toStdString();
    EXPECT_TRUE(dialogs->Calls().empty());
    // The refused post leaves the row at its public item 900.
    EXPECT_EQ(Coluna("select ITEM_ESTOQUE from FAT_MOVIMENTO_ITEM").toInt(), 900);
    // The module's handlers are back: a later refused post reaches its dialog again.
    EXPECT_TRUE(bool(servidor->cdsItens->OnReconcileError));
}

// ---------------------------------------------------------------------------
// First item pass: values
// ---------------------------------------------------------------------------
TEST_F(ValValidacao, MerchandiseTotalDeductsOnlyAmountsAboveATenthOfACent)
{
    // Only amounts above 0.001 are deducted: 0.001 gives 0, 0.0011 is kept and a negative amount
    // gives 0.
    EXPECT_EQ(TValidacaoNotaEntrada::ValorDeduzivel(0.001), 0);
    EXPECT_DOUBLE_EQ(TValidacaoNotaEntrada::ValorDeduzivel(0.0011), 0.0011);
    EXPECT_EQ(TValidacaoNotaEntrada::ValorDeduzivel(-5), 0);

    // Item 1's CSLL of 0.01 is above the threshold, so it is deducted.
    nota.AdicionaItem(100)["VAL_CSLL"] = "0.01";
    // INDTOT 0 keeps item 2 out of the merchandise total.
    nota.AdicionaItem(50)["INDTOT"] = "0";
    auto &i3 = nota.AdicionaItem(30);
    i3["VAL_DESCONTO_IRRF"] = "1";
    i3["VAL_PIS_SUBTRIBUTARIA"] = "2";
    i3["VAL_COFINS_SUBST_TRIBUTARIA"] = "3";
    i3["VAL_IPI"] = "4.5";
    i3["QUANTIDADE"] = "2.5";
    nota.Grava(db);
    auto v = Configurada();
    v->CriaListaItens();
    v->PrimeiraPassagemItens();
    // 99.99 is item 1's 100 less its CSLL; 24 is item 3's 30 less 1 + 2 + 3; item 2 adds nothing
    // to the total, but its quantity is still part of the 4.5, with item 3's 2.5.
    EXPECT_NEAR(v->dLcTotMercadoriaCalc, 99.99 + 24, 1e-9);
    // IPI is totalled, not deducted: only item 3's 4.5.
    EXPECT_NEAR(v->dLcTotIPICalc, 4.5, 1e-9);
    EXPECT_NEAR(v->dLcTotQuantidade, 4.5, 1e-9);
    ASSERT_EQ(v->Itens.size(), 3u);
}

TEST_F(ValValidacao, CfopSettingsReachTheItemRecord)
{
    nota.CFOP = {{"ALIQUOTA_ICMS", "12"}, {"ARREDONDA_ICMS", Txt("N")}, {"ICMS_RETIDO", "18"},
                 {"CALC_ICMS_DIFER_NT201305", Txt("S")}, {"ALIQ_DIFERIMENTO_ICMS", "33.33"},
                 {"PCT_FECOP", "2"}, {"ANTECIPACAO", Txt("S")}, {"GRAVAR_ICMS_OPER_PROP", Txt("S")},
                 {"CALCULA_ICMS_ANTECIPADO", Txt("S")}, {"CALCULA_ST_CARGATRIB", Txt("S")}};
    // Item 1's own rate of 7 is ignored in CST mode "T".
    nota.AdicionaItem(100)["ALIQUOTA_ICMS"] = "7";
    auto &i2 = nota.AdicionaItem(100);
    i2["CALCULA_ICMS_ANTECIPADO"] = Txt("N");
    i2["ALIQ_ICMS_COMB_POBRE"] = "1";
    nota.Grava(db);
    auto v = Configurada();
    v->CriaListaItens();
    v->PrimeiraPassagemItens();
    ASSERT_EQ(v->Itens.size(), 2u);
    const RItemLista &a = v->Itens[0];
    const RItemLista &b = v->Itens[1];
    // CST mode "T": the CFOP's rate, not the item's.
    EXPECT_DOUBLE_EQ(a.AliqICMS, 12);
    EXPECT_DOUBLE_EQ(a.AliqICMSDiferimento, 33.33);
    EXPECT_DOUBLE_EQ(a.PctICMSRet, 18);
    // Item a takes the CFOP's PCT_FECOP of 2; item b keeps its own rate of 1.
    EXPECT_DOUBLE_EQ(a.AliqICMSCombPobre, 2);
    EXPECT_DOUBLE_EQ(b.AliqICMSCombPobre, 1);
    EXPECT_EQ(a.ArredICMS, QStringLiteral("N"));
    EXPECT_TRUE(a.ICMSRet_por_Subst);
    // ICMS to collect comes from CALCULA_ST_CARGATRIB on the CFOP.
    EXPECT_TRUE(a.TemICMSRetARecolher);  // by the CFOP's tax-burden substitution
    EXPECT_TRUE(v->bLcGravaICMSOperPropria);
    // Null on the item follows the CFOP; 'N' never computes it.
    EXPECT_EQ(a.Calcula_icms_antecipado, QStringLiteral("S"));
    // The origin rate is the CFOP's 12 and the internal rate its ICMS_RETIDO of 18.
    EXPECT_DOUBLE_EQ(a.Aliq_icms_antecipado_nf_origem, 12);
    EXPECT_DOUBLE_EQ(a.Aliq_icms_antecipado_interna, 18);
    EXPECT_EQ(b.Calcula_icms_antecipado, QStringLiteral("N"));
    // Item b's 'N' leaves the internal rate at 0.
    EXPECT_DOUBLE_EQ(b.Aliq_icms_antecipado_interna, 0);
    EXPECT_EQ(a.CodigoPublico, QStringLiteral("P101"));
    EXPECT_EQ(a.OperFiscal, 1);
    EXPECT_TRUE(a.Tributado);
}

TEST_F(ValValidacao, ExemptCodeOutsideModeTTakesTheXmlReducedBase)
{
    // Code 2 has fiscal operation 2, a base of 100 and a retained-base percentage of 70.
    nota.Tributacoes[2] = {{"OPERACAO_FISCAL", Txt("2")}, {"BASE_ICM", "100"},
                           {"SUBSTITUICAO", Txt("N")}, {"PCT_BASE_ICMS_RETIDO", "70"}};
    nota.AdicionaItem(100)["PCT_BASE_REDUZIDA_XML"] = "40";
    auto &i2 = nota.AdicionaItem(100);
    i2["CODTRIBUTACAO_ITEM"] = "2";
    i2["PCT_BASE_REDUZIDA_XML"] = "40";
    i2["PCT_BASE_REDUZIDA_ST_XML"] = "55";
    nota.Grava(db);
    db.exec(QStringLiteral("insert into FAT_PARAMETROS_IMPORTACAO_XML (EMPRESA, REVENDA, "
                           "NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, "
                           "TOTAL_BASE_ICMS_XML, TEM_BASE_ICMS_REDUZIDO, IMPORTA_CST) values "
                           "(1, 1, 1001, '1', 'E01', 1, 0, 'S', 'C')"));
    // IMPORTA_CST 'C' with a reduced XML base and a zero XML total selects mode "C".
    auto v = Configurada();
    ASSERT_EQ(v->sLcModoCST, QStringLiteral("C"));
    v->CriaListaItens();
    v->PrimeiraPassagemItens();
    EXPECT_DOUBLE_EQ(v->Itens[0].BaseICMS, 100);  // taxed: the code's base
    // 100 less the XML reduction of 40 gives 60.
    EXPECT_DOUBLE_EQ(v->Itens[1].BaseICMS, 60);   // exempt: the XML's reduced base
    // The XML's ST reduction of 55 replaces code 2's 70.
    EXPECT_DOUBLE_EQ(v->Itens[1].PctBaseICMSRetido, 55);
    EXPECT_EQ(v->Itens[1].OperFiscal, 2);
}

TEST_F(ValValidacao, NaturalPersonFreightIcmsIsTruncatedInCents)
{
    nota.Cabecalho["VAL_ICMS_FRETE_PF"] = "10";
    nota.Cabecalho["VAL_FRETE_PF"] = "100";
    for (int i = 0; i < 3; ++i)
        nota.AdicionaItem(100);
    nota.Grava(db);
    auto v = Configurada();
    v->CriaListaItens();
    v->PrimeiraPassagemItens();
    ASSERT_EQ(v->Itens.size(), 3u);
    for (const RItemLista &r : v->Itens) {
        // Each item holds a third: 10/3 = 3.333… truncates to 333 cents and 100/3 = 33.333… to
        // 3333, so the three shares add to 999, one cent short of the header's 10.
        EXPECT_EQ(r.Vlr_ICMS_FretePF, 333);
        EXPECT_EQ(r.Vlr_FretePF, 3333);
    }
    EXPECT_EQ(v->dLcTotICMSFretePF, 999);
    EXPECT_EQ(v->iLcItemMaiorPct, 0);  // the first of equal shares
}

TEST_F(ValValidacao, MerchandiseEqualToDiscountGivesEveryShareZero)
{
    // Merchandise less discount is 0, so there is nothing to share the freight by.
    nota.Cabecalho["TOT_MERCADORIA"] = "200";
    nota.Cabecalho["VALDESCONTO"] = "200";
    nota.Cabecalho["VAL_FRETE_PF"] = "30";
    nota.AdicionaItem(100);
    nota.AdicionaItem(100);
    nota.Grava(db);
    auto v = Configurada();
    v->CriaListaItens();
    v->PrimeiraPassagemItens();
    for (const RItemLista &r : v->Itens) {
        EXPECT_EQ(r.Pct_Item, 0);
        EXPECT_EQ(r.Vlr_FretePF, 0);
        // The share is set to 0 rather than reached by a division by zero.
        EXPECT_FALSE(std::isnan(r.Pct_Item));
    }
}

TEST_F(ValValidacao, ZeroMerchandiseTotalUnderPrintingIsRefusedByName)
{
    // Printing skips the header check, so the freight share would divide by 0.
    nota.Cabecalho["TOT_MERCADORIA"] = "0";
    // A discount of -1 does not equal the total, unlike the zero-share case above.
    nota.Cabecalho["VALDESCONTO"] = "-1";
    nota.Cabecalho["VAL_FRETE_PF"] = "30";
    nota.TipoTransacao["CALCULA_PIS_COFINS_FPF"] = Txt("S");
    nota.AdicionaItem(100);
    nota.Grava(db);
    args.ImprimeNota = true;
    EXPECT_FALSE(Valida());
    EXPECT_TRUE(erro);
    // The message names the column whose total was zero.
    EXPECT_EQ(callback.Recebidas,
              QStringList{T("mtError#$#Total zerado no cálculo da nota [TOT_MERCADORIA].")});
}

TEST_F(ValValidacao, PisRatesByTheItemTheImportAndTheDealership)
{
    struct Caso
    {
        // The texts are the transaction subtype, the item's PCT_PIS and the header's imported
        // flag; the two numbers are the expected item rate and import rate.
        const char *nome, *subtipo, *pctPisItem, *importado;
        double pct, pisImportado;
    };
    // Cases: a return keeps the item's 0; an imported invoice takes the stock item's 1.65;
    // otherwise the dealership's 2.1; a rate of 3 on the item is kept.
    const Caso casos[] = {
        // Return: the item's rate (0), not the import rate.
        {"devolucao", "D", "0", "N", 0, 0},
        {"importado", "N", "0", "S", 1.65, 1.65},
        {"revenda", "N", "0", "N", 2.1, 0},
        // A rate on the item is kept when the informed values are used.
        {"informado", "N", "3", "N", 3, 1.65},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        NotaEntradaFixture n;
        n.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt(c.subtipo);
        n.Revenda["PCT_PIS"] = "2.1";
        n.Cabecalho["NOTA_PRODUTO_IMPORTADO"] = Txt(c.importado);
        n.Estoque[101] = {{"PCT_PIS_IMPORTA", "1.65"}};
        n.AdicionaItem(100)["PCT_PIS"] = c.pctPisItem;
        for (const char *t : {"FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_CAPA", "GER_REVENDA",
                              "FAT_TIPO_TRANSACAO", "FAT_CODFISCAL_OPERACAO",
                              "GER_CODIGO_TRIBUTACAO", "PEC_ITEM_ESTOQUE", "PEC_ITEM_RELACAO"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        n.Grava(db);
        // Every case uses the informed PIS/COFINS values.
        args.UsarBasePisCofinsInformada = true;
        auto v = Configurada();
        v->CriaListaItens();
        v->PrimeiraPassagemItens();
        // The item record's rate after the first pass, compared with the case's expectation.
        EXPECT_DOUBLE_EQ(v->Itens[0].PctPISItem, c.pct);
        EXPECT_DOUBLE_EQ(v->Itens[0].dLcPisImportado, c.pisImportado);
    }
}

TEST_F(ValValidacao, NaturalPersonFreightPisOnlyWhenTheTransactionAsks)
{
    for (const char *fpf : {"N", "S"}) {
        SCOPED_TRACE(fpf);
        for (const char *t : {"FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_CAPA", "GER_REVENDA",
                              "FAT_TIPO_TRANSACAO", "FAT_CODFISCAL_OPERACAO",
                              "GER_CODIGO_TRIBUTACAO", "PEC_ITEM_ESTOQUE", "PEC_ITEM_RELACAO"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        NotaEntradaFixture n;
        n.TipoTransacao["CALCULA_PIS_COFINS_FPF"] = Txt(fpf);
        n.Cabecalho["VAL_FRETE_PF"] = "100";
        // A PIS and COFINS base of 100% on the stock item; the single item takes the whole freight
        // of 100.
        n.Estoque[101] = {{"BASE_PIS", "100"}, {"BASE_COFINS", "100"}};
        n.AdicionaItem(300);
        n.Grava(db);
        auto v = Configurada();
        v->CriaListaItens();
        v->PrimeiraPassagemItens();
        const RItemLista &r = v->Itens[0];
        // With 'S' the freight base is 100 and carries 1.65 of PIS and 7.6 of COFINS; with 'N' all
        // three stay 0.
        if (QLatin1String(fpf) == QLatin1String("S")) {
            EXPECT_DOUBLE_EQ(r.Base_PIS_FPF, 100);
            EXPECT_DOUBLE_EQ(r.VAL_PIS_FPF, 1.65);
            EXPECT_DOUBLE_EQ(r.VAL_COFINS_FPF, 7.6);
        } else {
            EXPECT_EQ(r.Base_PIS_FPF, 0);
            EXPECT_EQ(r.VAL_PIS_FPF, 0);
            EXPECT_EQ(r.VAL_COFINS_FPF, 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Import-declaration values by addition and NCM
// ---------------------------------------------------------------------------
TEST_F(ValValidacao, DeclarationValuesAccumulatePerAdditionAndNcm)
{
    servidor->CriaValorPorNCM(QStringLiteral("1001"));
    TClientDataSet *cds = servidor->cdsValorPorNCM;
    // Arguments are the addition, stock item, NCM, value, PIS and COFINS import rates and base
    // percentage.
    servidor->AcumulaValorPorNCM(1, 101, QStringLiteral("87089990"), 100, 2.1, 9.65, 50);
    servidor->AcumulaValorPorNCM(1, 102, QStringLiteral("87089990"), 300, 2.1, 9.65, 50);
    // A zero PIS import rate adds its base but is never the largest.
    servidor->AcumulaValorPorNCM(1, 103, QStringLiteral("87089990"), 900, 0, 9.65, 100);
    // Another addition, and a base percentage of 0.
    servidor->AcumulaValorPorNCM(2, 104, QStringLiteral("87089990"), 80, 2.1, 9.65, 0);
    // Two rows, one per addition and NCM: addition 1 sums 100×50% + 300×50% + 900×100% = 1100, and
    // its largest value is item 102's 300 because item 103 has a zero PIS rate.
    ASSERT_EQ(cds->RecordCount(), 2);
    ASSERT_TRUE(cds->FindKey({1, QStringLiteral("87089990")}));
    EXPECT_DOUBLE_EQ(cds->FieldByName(QStringLiteral("VAL_BASE_PIS_COFINS"))->AsFloat(), 1100);
    EXPECT_DOUBLE_EQ(cds->FieldByName(QStringLiteral("MAIOR_VALOR"))->AsFloat(), 300);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("ITEM_ESTOQUE_MAIOR_VLR"))->AsInteger(), 102);
    EXPECT_DOUBLE_EQ(cds->FieldByName(QStringLiteral("PCT_PIS_IMPORTA"))->AsFloat(), 0);
    ASSERT_TRUE(cds->FindKey({2, QStringLiteral("87089990")}));
    // Addition 2's base percentage of 0 gives a base of 0, yet item 104 is still recorded as its
    // largest.
    EXPECT_DOUBLE_EQ(cds->FieldByName(QStringLiteral("VAL_BASE_PIS_COFINS"))->AsFloat(), 0);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("ITEM_ESTOQUE_MAIOR_VLR"))->AsInteger(), 104);

    // Created again: empty. No text: left as it is.
    servidor->CriaValorPorNCM(QStringLiteral("1001"));
    // Creating the dataset again for an invoice empties it.
    EXPECT_EQ(cds->RecordCount(), 0);
    servidor->AcumulaValorPorNCM(1, 101, QStringLiteral("87089990"), 100, 2.1, 9.65, 100);
    servidor->CriaValorPorNCM(QString());
    // An empty text leaves the existing row in place.
    EXPECT_EQ(cds->RecordCount(), 1);
}

TEST_F(ValValidacao, FirstPassFeedsTheDeclarationRowsByTheFirstEightCharacters)
{
    // The leading space is dropped before the first eight characters are taken, so both positions
    // give NCM 87089990.
    nota.Estoque[101] = {{"POSICAO_FISCAL", Txt(" 87089990.01")}, {"PCT_PIS_IMPORTA", "2.1"},
                         {"BASE_PIS", "50"}};
    nota.Estoque[102] = {{"POSICAO_FISCAL", Txt("87089990.77")}, {"PCT_PIS_IMPORTA", "2.1"},
                         {"BASE_PIS", "50"}};
    nota.AdicionaItem(100)["NFE_NUMERO_ADICAO"] = "1";
    nota.AdicionaItem(300)["NFE_NUMERO_ADICAO"] = "1";
    nota.Grava(db);
    auto v = Configurada();
    // The declaration packet is handed to the validator directly, and the dataset is opened if
    // SetData left it closed.
    v->cdsNCMsDaDI = std::make_unique<TClientDataSet>();
    v->cdsNCMsDaDI->SetData(NotaEntradaFixture::PacoteDI());
    if (!v->cdsNCMsDaDI->Active())
        v->cdsNCMsDaDI->Open();
    v->CriaListaItens();
    v->PrimeiraPassagemItens();
    TClientDataSet *cds = servidor->cdsValorPorNCM;
    ASSERT_EQ(cds->RecordCount(), 1);
    ASSERT_TRUE(cds->FindKey({1, QStringLiteral("87089990")}));
    // 100×50% + 300×50% = 200; item 102's 300 is the largest.
    EXPECT_DOUBLE_EQ(cds->FieldByName(QStringLiteral("VAL_BASE_PIS_COFINS"))->AsFloat(), 200);
    EXPECT_DOUBLE_EQ(cds->FieldByName(QStringLiteral("MAIOR_VALOR"))->AsFloat(), 300);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("ITEM_ESTOQUE_MAIOR_VLR"))->AsInteger(), 102);
}

TEST_F(ValValidacao, EmptyDeclarationPacketSkipsEveryDeclarationStep)
{
    nota.AdicionaItem(100);
    nota.Grava(db);
    // Closed first, so its state shows whether the run touched it.
    servidor->cdsValorPorNCM->Close();
    EXPECT_TRUE(Valida());
    // With no declaration packet, the dataset stays closed.
    EXPECT_FALSE(servidor->cdsValorPorNCM->Active());
    EXPECT_TRUE(Valida(nullptr, NotaEntradaFixture::PacoteDI()));
    // Given the packet, the run opens the dataset.
    EXPECT_TRUE(servidor->cdsValorPorNCM->Active());
}

// ---------------------------------------------------------------------------
// Item rebate
// ---------------------------------------------------------------------------
TEST_F(ValValidacao, RebateIsComputedInSinglePrecision)
{
    // Stock item 101 belongs to group 5 of brand 1, whose rebate is 2.5%.
    nota.Estoque[101] = {{"GRUPO", "5"}, {"MARCA", "1"}};
    nota.AdicionaItem(199.99);
    nota.AdicionaItem(50);  // no group row
    nota.Extras << "insert into PEC_GRUPO (EMPRESA, GRUPO, MARCA, PER_REBATE) values (1, 5, 1, 2.5)";
    nota.Grava(db);
    args.GravarDados = true;
    // GravarDados writes the rebate; printing keeps the run from consolidating.
    args.ImprimeNota = true;  // records the rebate without consolidating
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    const double rebate =
        Coluna("select VAL_REBATE from FAT_MOVIMENTO_ITEM where ORDEM = 1").toDouble();
    // The rebate matches single-precision arithmetic: 199.99f × 2.5f / 100f is near 4.99975 but
    // not equal to it as a double.
    EXPECT_EQ(rebate, double(199.99f * 2.5f / 100.0f));
    EXPECT_NEAR(rebate, 4.99975, 1e-6);
    EXPECT_NE(rebate, 4.99975);
    EXPECT_DOUBLE_EQ(Coluna("select VAL_BASE_REBATE from FAT_MOVIMENTO_ITEM where ORDEM = 1").toDouble(),
                     199.99);
    EXPECT_DOUBLE_EQ(Coluna("select VAL_PER_REBATE from FAT_MOVIMENTO_ITEM where ORDEM = 1").toDouble(),
                     2.5);
    // An item with no group row gets neither a rebate nor a rebate base.
    EXPECT_TRUE(Coluna("select VAL_REBATE from FAT_MOVIMENTO_ITEM where ORDEM = 2").isNull());
    EXPECT_TRUE(Coluna("select VAL_BASE_REBATE from FAT_MOVIMENTO_ITEM where ORDEM = 2").isNull());
}

} // namespace
