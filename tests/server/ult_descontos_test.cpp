// Selling and moving parts on a Firebird copy: the verdicts of the discount
// check, the promotion list and its reloads, the replaced item, the
// picking-list printer and the item closing through the parts library.
#include "servidor_apoio.h"

#include "platform/companion/TaviraPecas01.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

namespace {

class UltDescontos : public ServidorGeralFirebird<>
{
protected:
    void PreparaSessao() override
    {
        aplicacao.SetPct_Usuario(8);
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2024, 3, 10));
        aplicacao.SetImpressoraUsuarioRomaneio(9);
    }
    // SetUp runs the base set-up first so that db exists before rows are loaded. The rows turn the
    // lot check and the mark-up price off. Group 1 allows 5 %, and group 2's 0 leaves the user's 8
    // % to decide. Clients 900 (5 %) and 901 (no limit) share segment 3, which permits 6 %.
    void SetUp() override
    {
        ServidorGeralFirebird::SetUp();
        db.load({
            "insert into PEC_PARAMETRO (EMPRESA, REVENDA, CONSISTE_DESC_LOTE, USA_PRECO_MARKUP) values (1, 1, 'N', 'N')",
            "insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO_VENDA) values (1, 1, 5)",
            "insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO_VENDA) values (1, 2, 0)",
            "insert into FAT_CLIENTE (CLIENTE, PCT_DESCONTO, SEGMENTO_PADRAO) values (900, 5, 3)",
            "insert into FAT_CLIENTE (CLIENTE, PCT_DESCONTO, SEGMENTO_PADRAO) values (901, 0, 3)",
            "insert into FAT_SEGMENTO (SEGMENTO, PCTO_DESC_PERMITIDO) values (3, 6)",
        });
        // item, group, rule, public price, mark-up price, stock value (1 unit); -1: no stock row
        const struct
        {
            int item, grupo;
            const char *regra;
            // An estoque of -1 makes the loop skip the stock row. Only item 17 has a mark-up
            // price.
            double publico, markup, estoque;
        } itens[] = {
            {10, 1, nullptr, 100, 0, 50}, {11, 2, nullptr, 100, 0, 50}, {12, 2, nullptr, 100, 0, 95},
            {13, 2, "A", 100, 0, 10},    {14, 2, "D", 100, 0, 10},    {15, 2, "N", 100, 0, 10},
            {16, 1, nullptr, 100, 0, -1}, {17, 2, nullptr, 100, 120, 110},
        };
        // Each item gets an item row. A null regra becomes SQL null; otherwise the letter is
        // quoted as a string literal.
        for (const auto &i : itens) {
            db.exec(QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, GRUPO_DESCONTO, "
                                   "ACRESCIMO_DESCONTO, PRECO_PUBLICO_ATUAL, PRECO_MARKUP) values (1, %1, %2, %3, %4, %5)")
                        .arg(i.item)
                        .arg(i.grupo)
                        .arg(i.regra ? QStringLiteral("'%1'").arg(QLatin1String(i.regra)) : QStringLiteral("null"))
                        .arg(i.publico)
                        .arg(i.markup));
            // QTD_CONTABIL is 1, so VAL_ESTOQUE is the cost of one unit. For example, item 12 at 7
            // % off 100 gives 93.00, which is under its 95.00, and that yields verdict 3.
            if (i.estoque >= 0)
                db.exec(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, "
                                       "QTD_CONTABIL) values (1, 1, %1, %2, 1)")
                            .arg(i.item)
                            .arg(i.estoque));
        }
    }
    // nullptr replaces whatever parts library a test installed before the base tears down. This
    // matters for the PecasEncerramento that lives on a test's stack.
    void TearDown() override
    {
        InstalaTaviraPecas01(nullptr);
        ServidorGeralFirebird::TearDown();
    }
    // Comandos counts the traced statements whose text contains tabela, ignoring case. A statement
    // that names the table twice still counts once.
    int Comandos(const QString &tabela) const
    {
        int n = 0;
        for (const QString &l : monitor.TraceList())
            if (l.contains(tabela, Qt::CaseInsensitive))
                ++n;
        return n;
    }
    // Only statements that run after this call are traced. It needs the server's connection to
    // exist already, so tests call it after their rows are loaded.
    void Monitora()
    {
        monitor.SetSQLConnection(conexao->SQLConnection);
        monitor.SetActive(true);
    }
    TSQLMonitor monitor;
};

TEST_F(UltDescontos, VereditosDoDesconto)
{
    const struct
    {
        int item;
        // pct is a percent of the price, so 110 means an increase to 110.00. A nonzero valor
        // replaces the public price: 7 % off 200 gives 186.00, which stays above the cost of
        // 95.00.
        double pct, valor;
        // The cases show what verifica does. With true, an increase passes and the item's rule
        // letter is applied. With false, a pct above 100 returns 4 and rule A is not applied.
        bool verifica;
        // politica 1 together with valor 120 makes rule D measure against 120.00. For example, 105
        // % gives 126.00, which returns 6.
        int cliente, politica;
        const char *origem;
        int codigo;
        const char *porque;
    } casos[] = {
        {0, 10, 0, true, 0, 0, "", 4, "no item"},
        {-3, 10, 0, true, 0, 0, "", 4, "no item"},
        {10, 10, 0, false, 0, 0, "", 1, "above the group's 5 %"},
        {10, 5, 0, false, 0, 0, "", 0, "within the group"},
        {11, 10, 0, false, 0, 0, "", 2, "group 0: above the user's 8 %"},
        {11, 8, 0, false, 0, 0, "", 0, "group 0: within the user's limit"},
        {12, 7, 0, false, 0, 0, "", 3, "93.00 under the average cost 95.00"},
        {12, 7, 200, false, 0, 0, "", 0, "a given part value: 186.00"},
        {16, 5, 0, false, 0, 0, "", 0, "no stock row: the group still limits"},
        {16, 6, 0, false, 0, 0, "", 1, "no stock row: the group still limits"},
        {11, 110, 0, false, 0, 0, "", 4, "an increase without the item's rules"},
        {11, 110, 0, true, 0, 0, "", 0, "an increase, no rule"},
        {13, 5, 0, true, 0, 0, "", 7, "rule A: any discount"},
        {13, 110, 0, true, 0, 0, "", 0, "rule A: an increase"},
        {13, 5, 0, false, 0, 0, "", 0, "rule A not checked"},
        {14, 110, 0, true, 0, 0, "", 6, "rule D: an increase"},
        {14, 5, 0, true, 0, 0, "", 0, "rule D: a discount"},
        {15, 1, 0, true, 0, 0, "", 5, "rule N"},
        {14, 105, 120, true, 0, 1, "", 6, "rule D against the policy price 120: 126.00"},
        {14, 5, 120, true, 0, 1, "", 0, "rule D against the policy price 120: 114.00"},
        {11, 7, 0, true, 900, 0, "B", 8, "client limit 5 %, checking the item"},
        {11, 7, 0, false, 900, 0, "B", 0, "client limit without checking the item"},
        {11, 7, 0, false, 900, 0, "P", 9, "segment limit 6 % for origin P"},
        {11, 7, 0, true, 900, 0, "P", 8, "the client's verdict stays"},
        {11, 7, 0, true, 901, 0, "P", 9, "client without a limit, segment 6 %"},
        {11, 5, 0, true, 901, 0, "P", 0, "within the segment"},
        {99, 5, 0, false, 0, 0, "", 0, "unknown item: nothing limits"},
    };
    // SCOPED_TRACE puts each case's reason on any failure inside the loop, so a failed row can be
    // named.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.porque);
        EXPECT_EQ(servidor->Desconto_Individual(c.item, c.pct, c.valor, c.verifica, c.cliente, c.politica,
                                                QString::fromLatin1(c.origem)),
                  c.codigo)
            << c.item << " " << c.pct;
    }
}

TEST_F(UltDescontos, ItemZeroNaoLePrecos)
{
    Monitora();
    // Item 0 returns 4 even with a client and origin given. The counts below show that no item row
    // is read, while both parameter switches still are.
    EXPECT_EQ(servidor->Desconto_Individual(0, 10, 0, true, 900, 0, QStringLiteral("P")), 4);
    EXPECT_EQ(Comandos(QStringLiteral("PEC_ITEM_ESTOQUE")), 0);
    EXPECT_EQ(Comandos(QStringLiteral("PEC_PARAMETRO")), 2);  // the lot switch, the mark-up switch
}

TEST_F(UltDescontos, LoteEconomicoEPrecoMarkup)
{
    db.load({"update PEC_PARAMETRO set CONSISTE_DESC_LOTE = 'S'",
             "insert into PEC_LOTE_ECONOMICO (EMPRESA, COD_LOTE, DESCONTO_MAXIMO) values (1, 1, 3)",
             "update PEC_ITEM_ESTOQUE set LOTE_ECONOMICO = 1 where ITEM_ESTOQUE = 11"});
    // Item 11's group would let the user's 8 % pass 5 %. The lot's 3 % refuses it with code 1, the
    // same code a group limit gives.
    EXPECT_EQ(servidor->Desconto_Individual(11, 5, 0, false, 0, 0, QString()), 1);
    EXPECT_EQ(servidor->Desconto_Individual(11, 3, 0, false, 0, 0, QString()), 0);
    // Without a lot the group decides; the lot check reads no average cost.
    EXPECT_EQ(servidor->Desconto_Individual(10, 6, 0, false, 0, 0, QString()), 1);
    // Without the lot check this case returns 3, as in the verdict table.
    EXPECT_EQ(servidor->Desconto_Individual(12, 7, 0, false, 0, 0, QString()), 0);

    // Item 17 costs 110.00: 5 % off the public 100.00 is under it, off the mark-up 120.00 is not.
    db.exec("update PEC_PARAMETRO set CONSISTE_DESC_LOTE = 'N'");
    EXPECT_EQ(servidor->Desconto_Individual(17, 5, 0, false, 0, 0, QString()), 3);
    db.exec("update PEC_PARAMETRO set USA_PRECO_MARKUP = 'S'");
    EXPECT_EQ(servidor->Desconto_Individual(17, 5, 0, false, 0, 0, QString()), 0);
    // The mark-up switch read during the call stays in the server's field after it.
    EXPECT_TRUE(servidor->bpvUsaPrecoMarkUp);
}

TEST_F(UltDescontos, RegraComparadaAoPrecoDePromocao)
{
    // Promotion 7 covers the processing date of 10 March, so item 14's promotional 80.00 becomes
    // the price that rule D compares against.
    db.load({"insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM) values (1, 1, 7, '2024-03-01', '2024-03-31')",
             "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values (1, 1, 7, 14, 80)"});
    // 90.00 is under the public price but above the promotional 80.00.
    EXPECT_EQ(servidor->Desconto_Individual(14, 10, 0, true, 0, 0, QString()), 6);
}

TEST_F(UltDescontos, PromocaoRecarregaSoComChaveNova)
{
    // Promotion 7 is limited to departments 2 and 3. Promotion 8 has no department list. Promotion
    // 9 only starts in April.
    db.load({"insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, DEPARTAMENTOS_VALIDADE)"
             " values (1, 1, 7, '2024-03-01', '2024-03-31', '2, 3')",
             "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM) values (1, 1, 8, '2024-03-01', '2024-03-31')",
             "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM) values (1, 1, 9, '2024-04-01', '2024-04-30')",
             "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values (1, 1, 7, 10, 70)",
             "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values (1, 1, 8, 10, 80)",
             "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values (1, 1, 8, 11, 60)",
             "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values (1, 1, 9, 12, 50)"});
    Monitora();
    // The -1 sentinel shows whether a call writes the price at all.
    double preco = -1;
    // Item 10 is in both 7 and 8. The call returns 7 with 70.00, and the second call reuses the
    // same list.
    EXPECT_EQ(servidor->ItemEmPromocao(1, 1, 10, preco, QStringLiteral("10/03/2024")), 7);
    EXPECT_EQ(preco, 70);
    EXPECT_EQ(servidor->ItemEmPromocao(1, 1, 11, preco, QStringLiteral("10/03/2024")), 8);
    EXPECT_EQ(preco, 60);
    EXPECT_EQ(Comandos(QStringLiteral("from PEC_PROMOCAO")), 1);
    // The list keeps the March promotions as strings and leaves out 9 because of its dates.
    EXPECT_EQ(servidor->sPvPromocoes, (QStringList{"7", "8"}));

    // With department 3, promotion 7 stays and 8, which has no departments, drops out. Item 11,
    // found only in 8, then gets 0.
    servidor->SetsPbDepartamentoPromocao(QStringLiteral("3"));
    EXPECT_EQ(servidor->ItemEmPromocao(1, 1, 11, preco, QStringLiteral("10/03/2024")), 0);
    EXPECT_EQ(servidor->sPvPromocoes, QStringList{"7"});
    servidor->SetsPbDepartamentoPromocao(QStringLiteral("5"));
    preco = -1;
    // Department 5 matches no promotion, so the call returns 0 and leaves the price untouched.
    // Each department change reloads the list, which makes 3 reads in all.
    EXPECT_EQ(servidor->ItemEmPromocao(1, 1, 10, preco, QStringLiteral("10/03/2024")), 0);
    EXPECT_EQ(preco, -1);
    EXPECT_EQ(Comandos(QStringLiteral("from PEC_PROMOCAO")), 3);

    servidor->SetsPbDepartamentoPromocao(QString());
    // Clearing the department and moving the date to April force a fourth read. That read finds
    // promotion 9.
    EXPECT_EQ(servidor->ItemEmPromocao(1, 1, 12, preco, QStringLiteral("01/04/2024")), 9);
    EXPECT_EQ(preco, 50);
    EXPECT_EQ(Comandos(QStringLiteral("from PEC_PROMOCAO")), 4);

    // The date 31/02 is not a valid date, and the call throws.
    EXPECT_ANY_THROW(servidor->ItemEmPromocao(1, 1, 10, preco, QStringLiteral("31/02/2024")));
}

TEST_F(UltDescontos, ItemSubstituido)
{
    db.load({"insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 30, 31)",
             "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 32, 32)"});
    // Only a relation to a different stock item counts. An item related to itself, an unknown item
    // and another company all return 0.
    EXPECT_EQ(servidor->ItemSubstituido(1, 30), 31);
    EXPECT_EQ(servidor->ItemSubstituido(1, 32), 0);
    EXPECT_EQ(servidor->ItemSubstituido(1, 33), 0);
    EXPECT_EQ(servidor->ItemSubstituido(2, 30), 0);
}

TEST_F(UltDescontos, ImpressoraDoRomaneio)
{
    // The cases below show the matching rules for these rows. A match on the user's printer 9 ends
    // the search at once; otherwise a later matching row overrides an earlier one. The last row
    // belongs to dealer 2, which these lookups do not use.
    db.load({
        "insert into PEC_CONFIG_IMP values (1, 1, 1, 10, 1, 3, 100, 1, '99', '01', 10, 1, 'C', 'A')",
        "insert into PEC_CONFIG_IMP values (1, 1, 2, 10, 1, 4, 100, 1, '99', '01', 10, 1, 'B', 'B')",
        "insert into PEC_CONFIG_IMP values (1, 1, 3, 10, 1, 9, 100, 1, '99', '01', 10, 1, 'Z', 'X')",
        "insert into PEC_CONFIG_IMP values (1, 1, 4, 10, 1, 5, 100, 1, '99', '01', 10, 1, 'Z', 'X')",
        "insert into PEC_CONFIG_IMP values (1, 2, 1, 10, 1, 6, 100, 1, '99', '01', 10, 1, 'Z', 'A')",
    });
    const struct
    {
        int item;
        const char *zona;
        int rua;
        int impressora;
        const char *porque;
    } casos[] = {
        {40, "B", 5, 4, "inside two ranges: the later"},
        {41, "A", 5, 3, "inside one"},
        {42, "Y", 5, 9, "the user's printer wins at once"},
        {43, "M", 5, 9, "outside every range"},
        {44, "B", 11, 9, "street outside"},
    };
    // Every case item gets a location row. Only the zone and the street vary.
    for (const auto &c : casos)
        db.exec(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, LOCACAO_ZONA, "
                               "LOCACAO_PRATELEIRA, LOCACAO_RUA, LOCACAO_NUMERO, LOCACAO_ESTANTE) "
                               "values (1, 1, %1, '%2', '05', %3, 50, 5)")
                    .arg(c.item)
                    .arg(QLatin1String(c.zona))
                    .arg(c.rua));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.porque);
        EXPECT_EQ(servidor->ImpressoraRomaneio(c.item), c.impressora);
    }
    EXPECT_EQ(servidor->ImpressoraRomaneio(45), 9);  // no location
}

// Writes down the item-closing calls.
class PecasEncerramento : public TTaviraPecas01Padrao
{
public:
    // chamadas records each call in order as text, so the test can compare the whole sequence at
    // once.
    QStringList chamadas;
    void AtualizaTAplicacaoPecas01(const TContextoTavira &, TSQLConnection *Conexao, int IDSessao) override
    {
        // The line records only whether a connection was passed, together with the session id it
        // received.
        chamadas << QStringLiteral("contexto %1 %2").arg(Conexao ? "conexao" : "nada").arg(IDSessao);
    }
    bool LancaEncerramentoItem(int Empresa, int Revenda, int Codigo_Interno, rtl::TDateTime DataInicial,
                               int IDSessao, bool Encerramento) override
    {
        // The date is formatted to the minute, so both a full time and a date-only string can be
        // checked.
        chamadas << QStringLiteral("encerramento %1 %2 %3 %4 %5 %6")
                        .arg(Empresa)
                        .arg(Revenda)
                        .arg(Codigo_Interno)
                        .arg(rtl::DateTimeToQDateTime(DataInicial).toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                        .arg(IDSessao)
                        .arg(Encerramento ? "S" : "N");
        // The method returns false only for code 13. That lets the test see the server pass the
        // library's result through.
        return Codigo_Interno != 13;
    }
};

TEST_F(UltDescontos, EncerramentoDoItemPelaBibliotecaDePecas)
{
    PecasEncerramento pecas;
    InstalaTaviraPecas01(&pecas);
    servidor->iPvIDSessao = 4;
    // Session 4 reaches the context call, yet the closing call receives 0. Each server call
    // updates the context first and then launches the closing.
    EXPECT_TRUE(servidor->LancaEncerramentoItem(1, 2, 12, QStringLiteral("01/03/2024 08:30:00"), true));
    EXPECT_FALSE(servidor->LancaEncerramentoItem(1, 2, 13, QStringLiteral("01/03/2024"), false));
    EXPECT_EQ(pecas.chamadas, (QStringList{"contexto conexao 4", "encerramento 1 2 12 2024-03-01 08:30 0 S",
                                           "contexto conexao 4", "encerramento 1 2 13 2024-03-01 00:00 0 N"}));
    pecas.chamadas.clear();
    // An unreadable date throws before either library call is made, which leaves chamadas empty.
    EXPECT_ANY_THROW(servidor->LancaEncerramentoItem(1, 2, 12, QStringLiteral("ontem"), true));
    EXPECT_TRUE(pecas.chamadas.isEmpty());
}

} // namespace
