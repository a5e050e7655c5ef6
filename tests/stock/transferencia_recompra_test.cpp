// The transfer and repurchase steps of the invoice stock transaction: the
// quantity in transit at the destination of a transfer exit and at the
// receiver of a transfer entry, the repurchase column of GM, MBB and Cummins
// back-order return exits, and the repurchase and back-order lines their
// cancellation or deletion frees. Whole calls of a test double whose row
// valuation takes the row's item and quantity as they are and whose other
// postings do nothing, so that only these steps move the counters.
#include "estoque_fixture.h"

#include "platform/data/DBClient.h"
#include "stock/MovimentoEstoque.h"

#include <gtest/gtest.h>

namespace {

// Runs the real transaction with only the hooks below replaced, on the module and arguments it is
// built with. t.Executa() therefore still reaches the transfer and repurchase steps of
// TTransacaoNota, while every posting overridden here is skipped.
class TransacaoTransferencia : public TTransacaoNota
{
public:
    using TTransacaoNota::TTransacaoNota;

    // Reads the record the base class is valuing, the current one of Modulo.cdsTrNF02.
    // ITEM_ESTOQUE_RECEB_TRANSF is kept exactly as stored, so a public code such as 9302 is not
    // mapped to a stock item here. That mapping is seen only through Transaciona, which uses the
    // real valuation.
    void ValorizaItem() override
    {
        TClientDataSet *cds = Modulo.cdsTrNF02;
        // Starts from a default line, so no field set for the previous row carries over. Only the
        // four fields read below are filled.
        Linha = TLinhaTransacao();
        Linha.ItemEstoque = cds->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
        Linha.ItemEstoqueTransf = cds->FieldByName(QStringLiteral("ITEM_ESTOQUE_RECEB_TRANSF"))->AsInteger();
        Linha.Quantidade = cds->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
        // Keeps the quantity also as text, as movimento::NumeroCampo renders the field, next to
        // the float read just above.
        Linha.TextoQuantidade = movimento::NumeroCampo(cds->FieldByName(QStringLiteral("QUANTIDADE")));
    }
    void PostaItemNormal() override {}
    void LiberaReservasItem() override {}
    void PostaSubtiposItem() override {}
    void PostaEntradaItem() override {}
    void EstornaPecasPendentes() override {}
    void EncerraNota() override {}
    void RecalculaReservasItens() override {}
    void ChegadaPecasPendentes() override {}
    void EstornaDemandaSemanal() override {}
};

// The helpers below append rows to nota.Extras or change nota's columns. They take effect only
// when a test calls nota.Grava(db), so every test calls them before Grava. After that, the tests
// change the data with db.exec or db.load.
class TransferenciaRecompra : public EstoqueFirebird
{
protected:
    // Sets TIPO and SUBTIPO_TRANSACAO of the invoice's transaction type, such as 'S'/'T' for a
    // transfer exit or 'E'/'T' for a transfer entry.
    void Tipo(const char *tipo, const char *subtipo)
    {
        nota.TipoTransacao["TIPO"] = Txt(QLatin1String(tipo));
        nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt(QLatin1String(subtipo));
    }
    // A PEC_ITEM_REVENDA row of company 1 (further columns and values given
    // as they go into the insert).
    void ItemRevenda(int revenda, int item, const QString &colunas = QString(),
                     const QString &valores = QString())
    {
        // Example: ItemRevenda(2, 3002, "QTD_TRANSITO", "1") gives insert into PEC_ITEM_REVENDA
        // (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_TRANSITO) values (1, 2, 3002, 1). With no columns,
        // no comma is added. colunas and valores must list the same number of entries, and text
        // values arrive already quoted through Txt.
        nota.Extras << QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE")
                           + (colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas)
                           + QStringLiteral(") values (1, ") + QString::number(revenda)
                           + QStringLiteral(", ") + QString::number(item)
                           + (valores.isEmpty() ? QString() : QStringLiteral(", ") + valores)
                           + QLatin1Char(')');
    }
    // The attendance 5 of the invoice, whose contact has that origin.
    void Origem(const char *origem)
    {
        // Links the invoice header to contact 5, which the next insert creates at dealership 1
        // with the given ORIGEM.
        nota.Cabecalho["CONTATO"] = "5";
        nota.Extras << QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) "
                                      "values (1, 1, 5, '%1')").arg(QLatin1String(origem));
    }

    // Every call made through this helper fails the test if the module leaves a message. A case
    // that expects a refusal has to run TransacaoTransferencia directly instead.
    int Executa(const QString &acao, TArgumentosTransacaoNota a)
    {
        a.Acao = acao;
        TransacaoTransferencia t(*modulo, a);
        const int r = t.Executa();
        EXPECT_EQ(modulo->sPbMensagemErro, QString());
        return r;
    }
    // Posts ('N') with the fixture's default arguments.
    int Executa(const QString &acao = QStringLiteral("N")) { return Executa(acao, Argumentos()); }

    // A missing row or a null column both read as 0, because the query's result turns into 0. A
    // test that must tell a missing row apart from a zero counts the rows instead.
    double Contador(const char *coluna, int revenda, int item)
    {
        return db.scalar(QStringLiteral("select %1 from PEC_ITEM_REVENDA where EMPRESA = 1 and "
                                        "REVENDA = %2 and ITEM_ESTOQUE = %3")
                             .arg(QLatin1String(coluna), QString::number(revenda), QString::number(item)))
            .toDouble();
    }
    double Transito(int revenda, int item) { return Contador("QTD_TRANSITO", revenda, item); }
};

} // namespace

// ---- In transit -----------------------------------------------------------------

TEST_F(TransferenciaRecompra, SaidaPoeEmTransitoNoItemQueODestinoConhece)
{
    // A transfer exit. Its destination is dealership 2, because GER_REVENDA gives that dealership
    // the invoice's client code 500.
    Tipo("S", "T");
    nota.Extras << QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, CLIENTE) values (1, 2, 500)");
    nota.Estoque[3002] = {{"ITEM_ESTOQUE_PUB", Txt("X7")}};
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "4";  // known at 2 as 'X7', item 3002
    nota.AdicionaItem(10, 102)["QUANTIDADE"] = "3";  // no transfer code at 2
    nota.AdicionaItem(10, 103)["QUANTIDADE"] = "1";  // no row at 2
    nota.AdicionaItem(10, 104)["QUANTIDADE"] = "2";  // a code no item of the company has
    // At dealership 2, item 101 carries the transfer code X7, which is the public code of item
    // 3002. The 4 units therefore go into transit on 3002, so 1 + 4 = 5, and 101 itself stays at
    // 0.
    ItemRevenda(2, 101, "COD_ITEM_TRANSFERENCIA", Txt("X7"));
    ItemRevenda(2, 3002, "QTD_TRANSITO", "1");
    // Item 102 has no transfer code, so its 3 units go into transit on the same item number at 2.
    ItemRevenda(2, 102);
    // The quote in Z'Z must survive the lookup. No item has that code, so the 2 units land on item
    // 104 itself.
    ItemRevenda(2, 104, "COD_ITEM_TRANSFERENCIA", Txt("Z'Z"));
    for (int item : {101, 102, 103, 104})
        ItemRevenda(1, item);
    nota.Grava(db);

    EXPECT_EQ(Executa(), 0);
    EXPECT_EQ(Transito(2, 3002), 5);
    EXPECT_EQ(Transito(2, 101), 0);
    EXPECT_EQ(Transito(2, 102), 3);
    EXPECT_EQ(Transito(2, 104), 2);
    // Item 103 has no row at 2 and none is created. Transito would read 0 either way, so the row
    // count is checked instead.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_ITEM_REVENDA where REVENDA = 2 and ITEM_ESTOQUE = 103")), 0);
    // Nothing in transit at the dealership that sends.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_ITEM_REVENDA where REVENDA = 1 and QTD_TRANSITO <> 0")), 0);

    // Cancelled: back out of transit, never below 0.
    EXPECT_EQ(Executa(QStringLiteral("C")), 0);
    // The cancellation takes each quantity back: 5 - 4 = 1 on 3002, and 3 - 3 = 0 on 102.
    EXPECT_EQ(Transito(2, 3002), 1);
    EXPECT_EQ(Transito(2, 102), 0);
    // With 2 in transit on every row at 2, a second cancellation would give 2 - 4 and 2 - 3. Both
    // stop at 0, and 104's 2 - 2 is exactly 0.
    db.exec(QStringLiteral("update PEC_ITEM_REVENDA set QTD_TRANSITO = 2 where REVENDA = 2"));
    EXPECT_EQ(Executa(QStringLiteral("C")), 0);
    EXPECT_EQ(Transito(2, 3002), 0);
    EXPECT_EQ(Transito(2, 102), 0);
    EXPECT_EQ(Transito(2, 104), 0);
}

TEST_F(TransferenciaRecompra, SaidaSemDestinoOuQueNaoETransferenciaNadaPoeEmTransito)
{
    struct Caso
    {
        const char *subtipo;
        int clienteRevenda2;  // the destination is the dealership of the invoice's client (500)
    };
    // The first case is a transfer whose client code (600 against the invoice's 500) matches no
    // dealership. The other two are subtypes N and D, where dealership 2 does match.
    const Caso casos[] = {{"T", 600}, {"N", 500}, {"D", 500}};
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "4";
    nota.Extras << QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, CLIENTE) values (1, 2, 600)");
    ItemRevenda(1, 101);
    ItemRevenda(2, 101);
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.subtipo);
        // Rewrites every transaction type row, so each case reposts the same invoice under a new
        // subtype.
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set TIPO = 'S', SUBTIPO_TRANSACAO = '%1'")
                    .arg(QLatin1String(c.subtipo)));
        db.exec(QStringLiteral("update GER_REVENDA set CLIENTE = %1 where REVENDA = 2").arg(c.clienteRevenda2));
        EXPECT_EQ(Executa(), 0);
        // Counts every row, the sender's included, so nothing may enter transit anywhere.
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_ITEM_REVENDA where QTD_TRANSITO <> 0")), 0);
    }
}

TEST_F(TransferenciaRecompra, EntradaTiraDeTransitoSeASaidaDeOrigemNaoFoiCancelada)
{
    struct Caso
    {
        const char *acao;
        int operacaoOrigem;  // OPERACAO_ORIGINAL_TRANS of the entry; the source exit is 900
        const char *status;  // of the source exit
        int itemRecebido;    // ITEM_ESTOQUE_RECEB_TRANSF of the row
        double transito3002, transito101;
    };
    // Each case starts from 6. A matching posting takes the 4 units out of the received item,
    // 3002, or 101 when ITEM_ESTOQUE_RECEB_TRANSF is 0, leaving 2. A cancelled source exit, or an
    // operation that matches no exit, leaves 6. Cancelling or deleting the entry puts the units
    // back, giving 10.
    const Caso casos[] = {
        {"N", 900, "F", 3002, 2, 6},
        {"N", 900, "F", 0, 6, 2},
        {"N", 900, "C", 3002, 6, 6},
        {"N", 0, "F", 3002, 6, 6},
        {"C", 900, "F", 3002, 10, 6},
        {"E", 900, "F", 0, 6, 10},
        // No exit 901 (deleted since: its deletion took its goods out of
        // transit already).
        {"N", 901, "F", 3002, 6, 6},
        {"C", 901, "F", 0, 6, 6},
    };
    // The invoice is an entry at dealership 1 whose source is dealership 2. Transit moves at
    // dealership 1, the receiver.
    Tipo("E", "T");
    nota.Cabecalho["EMPRESA_ORIGINAL_TRANS"] = "1";
    nota.Cabecalho["REVENDA_ORIGINAL_TRANS"] = "2";
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "4";
    // The source exit at dealership 2, with operation 900. Each case rewrites its STATUS, and the
    // entry's OPERACAO_ORIGINAL_TRANS, to decide whether it matches.
    nota.Extras << QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                  "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, OPERACAO, STATUS) "
                                  "values (1, 2, 555, '1', 'S01', 1, 900, 'F')");
    ItemRevenda(1, 101);
    ItemRevenda(1, 3002);
    // The source's own rows are not this dealership's transit.
    ItemRevenda(2, 101, "QTD_TRANSITO", "6");
    ItemRevenda(2, 3002, "QTD_TRANSITO", "6");
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.acao) + " " + std::to_string(c.operacaoOrigem) + c.status
                     + std::to_string(c.itemRecebido));
        // Puts every counter back to 6, so no case depends on what the one before it left.
        db.exec(QStringLiteral("update PEC_ITEM_REVENDA set QTD_TRANSITO = 6"));
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set STATUS = '%1' where REVENDA = 2")
                    .arg(QLatin1String(c.status)));
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set OPERACAO_ORIGINAL_TRANS = %1 where REVENDA = 1")
                    .arg(c.operacaoOrigem));
        // A value of 0 means the row names no received item, so the row's own item 101 is the one
        // moved.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set ITEM_ESTOQUE_RECEB_TRANSF = %1").arg(c.itemRecebido));
        EXPECT_EQ(Executa(QLatin1String(c.acao)), 0);
        EXPECT_EQ(Transito(1, 3002), c.transito3002);
        EXPECT_EQ(Transito(1, 101), c.transito101);
        // Dealership 2's rows have the same item numbers but keep 6: the entry never touches the
        // source's transit.
        EXPECT_EQ(Transito(2, 101), 6);
        EXPECT_EQ(Transito(2, 3002), 6);
    }
    // More than is in transit: 0.
    db.exec(QStringLiteral("update PEC_ITEM_REVENDA set QTD_TRANSITO = 3"));
    // The last case left ITEM_ESTOQUE_RECEB_TRANSF at 0 and the exit at 'F'. With 900 matching
    // again, this posting takes 4 from item 101's 3 and stops at 0.
    db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set OPERACAO_ORIGINAL_TRANS = 900 where REVENDA = 1"));
    EXPECT_EQ(Executa(), 0);
    EXPECT_EQ(Transito(1, 101), 0);
}

// Once the destination has received a transfer exit, the goods are out of
// transit there: reversing the exit is refused (the entry goes first), so
// it cannot take out what another transfer still has in transit.
TEST_F(TransferenciaRecompra, EstornoDaSaidaJaRecebidaNaoTiraDoTransito)
{
    struct Caso
    {
        const char *acao;
        const char *statusEntrada; // of the entry at 2 whose source is this exit; "" none
        int operacaoOrigem;        // that entry's source operation (this exit is 900)
        double transito;           // at 2, from 10
        int resultado;
    };
    // Transit at 2 starts at 10. A received entry ('F', source 900) refuses both the cancellation
    // and the deletion with result 3 and leaves 10. An open, cancelled, missing or other-source
    // entry lets the reversal take the 4 out, leaving 6. A posting is never refused and adds 4,
    // giving 14.
    const Caso casos[] = {
        {"C", "F", 900, 10, 3}, {"E", "F", 900, 10, 3}, {"C", "A", 900, 6, 0}, {"E", "C", 900, 6, 0},
        {"C", "", 900, 6, 0},   {"C", "F", 901, 6, 0},  {"N", "F", 900, 14, 0},
    };
    Tipo("S", "T");
    nota.Cabecalho["OPERACAO"] = "900";
    nota.Extras << QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, CLIENTE) values (1, 2, 500)")
                << QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) "
                                  "values ('E5T', 'E', 'T')");
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "4";
    ItemRevenda(1, 101);
    ItemRevenda(2, 101);
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.acao) + " " + c.statusEntrada + " " + std::to_string(c.operacaoOrigem));
        // Only the entry lives at dealership 2, so this removes it and leaves the exit at
        // dealership 1 in place.
        db.exec(QStringLiteral("delete from FAT_MOVIMENTO_CAPA where REVENDA = 2"));
        // An empty status means the case has no entry at all.
        if (*c.statusEntrada)
            db.exec(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                   "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, STATUS, EMPRESA_ORIGINAL_TRANS, "
                                   "REVENDA_ORIGINAL_TRANS, OPERACAO_ORIGINAL_TRANS) values (1, 2, 1001, '1', "
                                   "'E5T', 1, '%1', 1, 1, %2)")
                        .arg(QLatin1String(c.statusEntrada))
                        .arg(c.operacaoOrigem));
        db.exec(QStringLiteral("update PEC_ITEM_REVENDA set QTD_TRANSITO = 10 where REVENDA = 2"));
        // Built directly rather than through Executa, because that helper's check for an empty
        // message would fail the refused cases.
        TArgumentosTransacaoNota a = Argumentos();
        a.Acao = QLatin1String(c.acao);
        TransacaoTransferencia t(*modulo, a);
        EXPECT_EQ(t.Executa(), c.resultado) << modulo->sPbMensagemErro.toStdString();
        // A message is left exactly when the call returns non-zero.
        EXPECT_EQ(modulo->sPbMensagemErro.isEmpty(), c.resultado == 0);
        EXPECT_EQ(Transito(2, 101), c.transito);
    }
}

// The module's own call, with the real row valuation: the transfer code of
// the entry row is a public code, mapped to its stock item.
TEST_F(TransferenciaRecompra, ChamadaDoModuloMovimentaOTransitoDosDoisLados)
{
    Tipo("S", "T");
    nota.Extras << QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, CLIENTE) values (1, 2, 500)");
    nota.Estoque[3002] = {{"ITEM_ESTOQUE_PUB", Txt("X7")}};
    NotaEntradaFixture::Colunas &linha = nota.AdicionaItem(10, 101);
    linha["QUANTIDADE"] = "4";
    linha["VAL_CUSTO_MEDIO"] = "40";
    // This is a public code, not a stock item: the PEC_ITEM_RELACAO row below maps 9302 to 3002.
    linha["ITEM_ESTOQUE_RECEB_TRANSF"] = "9302";
    nota.Extras << QStringLiteral("insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) "
                                  "values (1, 9302, 3002)");
    ItemRevenda(2, 101, "COD_ITEM_TRANSFERENCIA", Txt("X7"));
    ItemRevenda(2, 3002, "QTD_TRANSITO", "1");
    // The sender starts with 6 in transit on 101. The exit leaves it at 6 and moves transit only
    // at the destination.
    ItemRevenda(1, 101, "QTD_CONTABIL, VAL_ESTOQUE, QTD_TRANSITO", "10, 100, 6");
    ItemRevenda(1, 3002, "QTD_TRANSITO", "6");
    nota.Grava(db);

    // Item 101 at 2 carries X7, item 3002's public code, so 3002 goes from 1 to 1 + 4 = 5.
    EXPECT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(Transito(2, 3002), 5);
    EXPECT_EQ(Transito(2, 101), 0);
    EXPECT_EQ(Transito(1, 101), 6);

    // The same invoice received at dealership 1 from an exit of dealership 2.
    db.load({QStringLiteral("update FAT_TIPO_TRANSACAO set TIPO = 'E'"),
             QStringLiteral("update FAT_MOVIMENTO_CAPA set STATUS = 'A', EMPRESA_ORIGINAL_TRANS = 1, "
                            "REVENDA_ORIGINAL_TRANS = 2, OPERACAO_ORIGINAL_TRANS = 900"),
             QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                            "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, OPERACAO, STATUS) "
                            "values (1, 2, 555, '1', 'S01', 1, 900, 'F')")});
    // An entry at 1 from exit 555 of dealership 2 (operation 900, 'F'). The row's 9302 resolves to
    // 3002, so 3002 at 1 goes 6 - 4 = 2, while 101 keeps 6 and dealership 2 keeps 5.
    EXPECT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(Transito(1, 3002), 2);
    EXPECT_EQ(Transito(1, 101), 6);
    EXPECT_EQ(Transito(2, 3002), 5);
}

// ---- GM and MBB repurchases -----------------------------------------------------

TEST_F(TransferenciaRecompra, RecompraGMEMBBPorAcaoOrigemESubtipo)
{
    struct Caso
    {
        const char *tabela;
        const char *acao;
        const char *origem;
        const char *subtipo;
        double conferencia;  // from 1, the exit of 2 units
        bool liberada;
    };
    // QTD_CONFERENCIA starts at 1 and the exit has 2 units. A reversal that frees lines gives 3,
    // and a posting gives 0 and frees nothing. Origin 'P' frees nothing and leaves 1, and so does
    // GM with subtype N. GM frees only on subtype D, while MBB frees on N and on D.
    const Caso casos[] = {
        {"GMC_RECOMPRA", "C", "S", "D", 3, true},
        {"GMC_RECOMPRA", "E", "S", "D", 3, true},  // a deletion frees them too
        {"GMC_RECOMPRA", "N", "S", "D", 0, false},
        {"GMC_RECOMPRA", "C", "P", "D", 1, false},
        {"GMC_RECOMPRA", "C", "S", "N", 1, false},  // GM asks for a return
        {"MBB_RECOMPRA", "C", "S", "N", 3, true},
        {"MBB_RECOMPRA", "E", "S", "D", 3, true},
        {"MBB_RECOMPRA", "N", "S", "N", 0, false},
        {"MBB_RECOMPRA", "C", "P", "D", 1, false},
    };
    nota.Cabecalho["CONTATO"] = "5";
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "2";
    nota.Extras << QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 5, 'S')");
    ItemRevenda(1, 101);
    nota.Grava(db);
    for (const Caso &c : casos) {
        const QString tabela = QLatin1String(c.tabela);
        SCOPED_TRACE((tabela + QLatin1Char(' ') + QLatin1String(c.acao) + QLatin1String(c.origem)
                      + QLatin1String(c.subtipo)).toStdString());
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set TIPO = 'S', SUBTIPO_TRANSACAO = '%1'")
                    .arg(QLatin1String(c.subtipo)));
        db.exec(QStringLiteral("update CAC_CONTATO set ORIGEM = '%1'").arg(QLatin1String(c.origem)));
        // Puts both counters back to 1 before each case.
        db.exec(QStringLiteral("update PEC_ITEM_REVENDA set QTD_CONFERENCIA = 1, QTD_COMPROMETIDA = 1"));
        // Empties both tables, so lines a previous case left in either table cannot be counted.
        for (const char *t : {"GMC_RECOMPRA", "MBB_RECOMPRA"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // Two lines of this exit and one of another invoice.
        for (const QString &v : {QStringLiteral("1, 1001, '1', 'E01', 1, 1"), QStringLiteral("2, 1001, '1', 'E01', 1, 2"),
                                 QStringLiteral("3, 1002, '1', 'E01', 1, 1")})
            db.exec(QStringLiteral("insert into %1 (EMPRESA, REVENDA, NUMERO_ORDEM_RETORNO, NUMERO_NOTA_SAIDA, "
                                   "SERIE_NOTA_SAIDA, TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA, ORDEM_NOTA_SAIDA, "
                                   "SITUACAO_ITEM) values (1, 1, %2, 'A')")
                        .arg(tabela, v));

        EXPECT_EQ(Executa(QLatin1String(c.acao)), 0);
        EXPECT_EQ(Contador("QTD_CONFERENCIA", 1, 101), c.conferencia);
        EXPECT_EQ(Contador("QTD_COMPROMETIDA", 1, 101), 1);
        const bool mbb = tabela == QLatin1String("MBB_RECOMPRA");
        // A freed line has a null invoice number, a blank series and type, and SITUACAO_ITEM 'C'.
        // GM zeroes CONTADOR_SAIDA and ORDEM_NOTA_SAIDA, while MBB sets them null.
        const QString liberadas =
            QStringLiteral("select count(*) from %1 where NUMERO_NOTA_SAIDA is null and SERIE_NOTA_SAIDA = '' "
                           "and TIPO_TRANSACAO_SAIDA = '' and SITUACAO_ITEM = 'C' and ")
                .arg(tabela)
            + (mbb ? QStringLiteral("CONTADOR_SAIDA is null and ORDEM_NOTA_SAIDA is null")
                   : QStringLiteral("CONTADOR_SAIDA = 0 and ORDEM_NOTA_SAIDA = 0"));
        EXPECT_EQ(Conta(liberadas), c.liberada ? 2 : 0);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from %1 where NUMERO_NOTA_SAIDA = 1001 and SITUACAO_ITEM = 'A'")
                            .arg(tabela)),
                  c.liberada ? 0 : 2);
        // The line of invoice 1002 keeps its link and stays 'A' in every case.
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from %1 where NUMERO_NOTA_SAIDA = 1002 and SITUACAO_ITEM = 'A' "
                                       "and CONTADOR_SAIDA = 1 and ORDEM_NOTA_SAIDA = 1")
                            .arg(tabela)),
                  1);
    }
}

TEST_F(TransferenciaRecompra, SerieComAspaLiberaSoAsLinhasDaSuaSaida)
{
    Tipo("S", "D");
    Origem("S");
    // The series contains a quote. Only the line stored as A'1 (written 'A''1' in SQL) belongs to
    // this exit, so the one in series 'A' must stay untouched.
    nota.Serie = QStringLiteral("A'1");
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "2";
    ItemRevenda(1, 101);
    nota.Extras << QStringLiteral("insert into GMC_RECOMPRA (EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, "
                                  "TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA, SITUACAO_ITEM) values (1, 1, 1001, 'A''1', 'E01', 1, 'A')")
                << QStringLiteral("insert into GMC_RECOMPRA (EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, "
                                  "TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA, SITUACAO_ITEM) values (1, 1, 1001, 'A', 'E01', 1, 'A')");
    nota.Grava(db);
    TArgumentosTransacaoNota a = Argumentos();
    // The call must name the same series as the stored invoice.
    a.SerieNotaFiscal = QStringLiteral("A'1");
    EXPECT_EQ(Executa(QStringLiteral("C"), a), 0);
    // The row was inserted without QTD_CONFERENCIA and reads 2 once the 2 units are freed.
    EXPECT_EQ(Contador("QTD_CONFERENCIA", 1, 101), 2);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GMC_RECOMPRA where SITUACAO_ITEM = 'C'")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GMC_RECOMPRA where SERIE_NOTA_SAIDA = 'A' and SITUACAO_ITEM = 'A'")), 1);
}

// ---- Cummins back orders --------------------------------------------------------

namespace {

// Prepara comes first. Then Linha rows go into nota.Extras, or are loaded later, and Estado reads
// a line back as one string to compare.
class BackOrder : public TransferenciaRecompra
{
protected:
    // An exit of item 101 (contact origin 'S') whose invoice attended
    // back-order lines; CUM_PARAMETRO asks for QTD_COMPROMETIDA (from 1).
    void Prepara(const char *quantidade, bool vovozo = false)
    {
        Tipo("S", "N");
        Origem("S");
        nota.AdicionaItem(10, 101)["QUANTIDADE"] = quantidade;
        // Both counters start at 1 so the changes show: QTD_COMPROMETIDA takes the exit's
        // quantity, while QTD_CONFERENCIA is expected to stay 1.
        ItemRevenda(1, 101, "QTD_COMPROMETIDA, QTD_CONFERENCIA", "1, 1");
        nota.Extras << QStringLiteral("insert into CUM_PARAMETRO (EMPRESA, REVENDA, QTD_CONTROLE_SALDO_ITENS, "
                                      "QTD_CTRL_SALDO_ITENS_VOVOZO) values (1, 1, 1, 1)");
        // Moves the freeing to CUM_VOVOZO_PEDIDO_ITENS and the stamping to CUM_VOVOZO_ORDER, and
        // leaves CUM_PARTNET alone.
        if (vovozo)
            nota.Cabecalho["PROCESSO_CUMMINS"] = Txt("C");
    }
    // A line of the order `pedido`, QTD_SELECAO 10, with a packing list and
    // the invoice `numeroNota` (this one by default) as its exit.
    static QString Linha(const char *tabela, int pedido, const char *itemCummins, const char *substituto,
                         int atendida, int bo, const char *situacao, int numeroNota = 1001)
    {
        // substituto goes into the SQL unquoted, so "null" gives a SQL null. Every line is linked
        // to order 1 of invoice numeroNota/'1'/'E01'/1 and to packing list 3 of contact 9.
        return QStringLiteral("insert into %1 (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE_CUMMINS, "
                              "ITEM_SUBSTITUTO_CUMMINS, QTD_ATENDIDA, QUANTIDADE_BO, SITUACAO_ITEM, "
                              "QTD_SELECAO, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, TIPO_TRANSACAO_SAIDA, "
                              "CONTADOR_SAIDA, ORDEM_NOTA_SAIDA, ROMANEIO_AUTO_GERADO, CONTATO_ROMANEIO, "
                              "ROMANEIO) values (1, 1, %2, %3, %4, %5, %6, '%7', 10, %8, '1', 'E01', 1, 1, "
                              "'S', 9, 3)")
            .arg(QLatin1String(tabela), QString::number(pedido), QLatin1String(itemCummins),
                 QLatin1String(substituto), QString::number(atendida), QString::number(bo),
                 QLatin1String(situacao), QString::number(numeroNota));
    }
    // QTD_ATENDIDA, SITUACAO_ITEM and QTD_SELECAO of the order's line, and
    // whether its exit link and packing list are cleared ("livre").
    QString Estado(int pedido, const char *tabela = "CUM_PARTNET")
    {
        // With ||, any null part makes the whole result null, which reads as an empty string.
        // Example: atendida 2, situation 'S', selection 10 and every link cleared give "2 S 10
        // livre".
        return db.scalar(QStringLiteral("select cast(QTD_ATENDIDA as integer) || ' ' || SITUACAO_ITEM || ' ' || "
                                        "cast(QTD_SELECAO as integer) || ' ' || "
                                        "case when NUMERO_NOTA_SAIDA is null and SERIE_NOTA_SAIDA = '' and "
                                        "TIPO_TRANSACAO_SAIDA = '' and CONTADOR_SAIDA = 0 and ORDEM_NOTA_SAIDA = 0 "
                                        "and ROMANEIO_AUTO_GERADO is null and CONTATO_ROMANEIO is null and "
                                        "ROMANEIO is null then 'livre' else 'ligada' end from %1 where PEDIDO = %2")
                             .arg(QLatin1String(tabela), QString::number(pedido)))
            .toString()
            .trimmed();
    }
};

} // namespace

TEST_F(BackOrder, CancelamentoLiberaCadaLinhaComOsSeusNumeros)
{
    Prepara("2");
    nota.Extras << Linha("CUM_PARTNET", 71, "101", "null", 4, 0, "S")
                << Linha("CUM_PARTNET", 72, "900", "101", 6, 2, "S")
                << Linha("CUM_PARTNET", 73, "101", "null", 6, 2, "N")
                // Served as its substitute, another item.
                << Linha("CUM_PARTNET", 74, "101", "102", 6, 2, "S")
                // Another invoice's exit.
                << Linha("CUM_PARTNET", 75, "101", "null", 6, 2, "S", 1002);
    nota.Grava(db);

    EXPECT_EQ(Executa(QStringLiteral("C")), 0);
    // 1 + the 2 freed units.
    EXPECT_EQ(Contador("QTD_COMPROMETIDA", 1, 101), 3);
    EXPECT_EQ(Contador("QTD_CONFERENCIA", 1, 101), 1);
    EXPECT_EQ(Estado(71), QStringLiteral("2 S 10 livre"));
    // This line has QUANTIDADE_BO 2: 6 - 2 = 4, its situation becomes 'B' and QTD_SELECAO becomes
    // 16.
    EXPECT_EQ(Estado(72), QStringLiteral("4 B 16 livre"));
    // Situation 'N' also becomes 'B', but here QTD_SELECAO stays 10.
    EXPECT_EQ(Estado(73), QStringLiteral("4 B 10 livre"));
    EXPECT_EQ(Estado(74), QStringLiteral("6 S 10 ligada"));
    EXPECT_EQ(Estado(75), QStringLiteral("6 S 10 ligada"));
}

TEST_F(BackOrder, QuantidadeFracionadaBaixaOInteiroArredondado)
{
    struct Caso
    {
        const char *quantidade;
        const char *estado;
    };
    // QTD_ATENDIDA starts at 5 and loses the quantity rounded to the nearest integer, halves up.
    // So 2.5 takes 3 (leaving 2), 2.4 takes 2 (leaving 3) and 0.5 takes 1 (leaving 4).
    // QTD_COMPROMETIDA gets the exact fraction, for example 1 + 2.5 = 3.5.
    const Caso casos[] = {{"2.5", "2 S 10 livre"}, {"2.4", "3 S 10 livre"}, {"0.5", "4 S 10 livre"}};
    Prepara("1");
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.quantidade);
        // Restores the line, the row's quantity and the committed counter, so each case cancels
        // from the same state.
        db.load({QStringLiteral("delete from CUM_PARTNET"), Linha("CUM_PARTNET", 71, "101", "null", 5, 0, "S"),
                 QStringLiteral("update FAT_MOVIMENTO_ITEM set QUANTIDADE = ") + QLatin1String(c.quantidade),
                 QStringLiteral("update PEC_ITEM_REVENDA set QTD_COMPROMETIDA = 1")});
        EXPECT_EQ(Executa(QStringLiteral("C")), 0);
        EXPECT_EQ(Estado(71), QLatin1String(c.estado));
        EXPECT_DOUBLE_EQ(Contador("QTD_COMPROMETIDA", 1, 101), 1 + QString::fromLatin1(c.quantidade).toDouble());
    }
}

TEST_F(BackOrder, SaidaLancadaBaixaAColunaENaoLiberaNada)
{
    Prepara("2");
    nota.Extras << Linha("CUM_PARTNET", 71, "101", "null", 4, 0, "S");
    nota.Grava(db);
    EXPECT_EQ(Executa(), 0);
    // From 1, the posting of 2 units reads 0, and the line keeps its link.
    EXPECT_EQ(Contador("QTD_COMPROMETIDA", 1, 101), 0);
    EXPECT_EQ(Estado(71), QStringLiteral("4 S 10 ligada"));
}

TEST_F(BackOrder, ExclusaoTambemLibera)
{
    Prepara("2");
    nota.Extras << Linha("CUM_PARTNET", 71, "101", "null", 4, 0, "S");
    nota.Grava(db);
    EXPECT_EQ(Executa(QStringLiteral("E")), 0);
    EXPECT_EQ(Contador("QTD_COMPROMETIDA", 1, 101), 3);
    EXPECT_EQ(Estado(71), QStringLiteral("2 S 10 livre"));
}

TEST_F(BackOrder, ProcessoVovozoLiberaSuasLinhasECarimbaOsPedidos)
{
    Prepara("2", true);
    nota.Grava(db);
    for (const char *acao : {"C", "E"}) {
        SCOPED_TRACE(acao);
        // Both the C and E passes restart from the same tables.
        db.load({QStringLiteral("delete from CUM_PARTNET"), QStringLiteral("delete from CUM_VOVOZO_PEDIDO_ITENS"),
                 QStringLiteral("delete from CUM_VOVOZO_ORDER"),
                 QStringLiteral("update PEC_ITEM_REVENDA set QTD_COMPROMETIDA = 1"),
                 // The ordinary table is not this process's.
                 Linha("CUM_PARTNET", 71, "101", "null", 4, 0, "S"),
                 Linha("CUM_VOVOZO_PEDIDO_ITENS", 71, "101", "null", 4, 0, "S"),
                 Linha("CUM_VOVOZO_PEDIDO_ITENS", 72, "101", "null", 6, 2, "S"),
                 QStringLiteral("insert into CUM_VOVOZO_ORDER (EMPRESA, REVENDA, ID) values (1, 1, '71')"),
                 QStringLiteral("insert into CUM_VOVOZO_ORDER (EMPRESA, REVENDA, ID) values (1, 1, '72')"),
                 QStringLiteral("insert into CUM_VOVOZO_ORDER (EMPRESA, REVENDA, ID) values (1, 1, '99')")});

        EXPECT_EQ(Executa(QLatin1String(acao)), 0);
        EXPECT_EQ(Contador("QTD_COMPROMETIDA", 1, 101), 3);
        EXPECT_EQ(Estado(71, "CUM_VOVOZO_PEDIDO_ITENS"), QStringLiteral("2 S 10 livre"));
        // The numbers match the ordinary table's back-order case: 6 - 2 = 4, situation 'B' and
        // selection 16.
        EXPECT_EQ(Estado(72, "CUM_VOVOZO_PEDIDO_ITENS"), QStringLiteral("4 B 16 livre"));
        // The CUM_PARTNET line with the same order number stays linked and unchanged.
        EXPECT_EQ(Estado(71), QStringLiteral("4 S 10 ligada"));
        // Only orders whose ID matches a freed line's order number get DTA_ATUALIZACAO_ERP set;
        // order '99' is left unstamped.
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from CUM_VOVOZO_ORDER where DTA_ATUALIZACAO_ERP is not null "
                                       "and ID in ('71', '72')")),
                  2);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from CUM_VOVOZO_ORDER where DTA_ATUALIZACAO_ERP is not null "
                                       "and ID = '99'")),
                  0);
    }
}
