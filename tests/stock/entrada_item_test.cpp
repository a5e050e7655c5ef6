// The entry steps of the item loop, through whole calls on the stock
// fixture's entry (subtype 'N', item 101, order 900 of dealership 1): the
// receipt of the order line and its reversal, and the arrival shared out
// among the pending requests, with the lists handed to the notices (a test
// double keeps them).
#include "estoque_fixture.h"

#include <QVector>

#include <gtest/gtest.h>

namespace {

// Replaces the notice step with a recorder, so each test can read what the entry would have
// announced without anything being sent.
class TransacaoEntrada : public TTransacaoNota
{
public:
    using TTransacaoNota::TTransacaoNota;

    // One entry per call of AvisaChegadaPendentes, in call order; its size tells how many notices
    // the entry raised (0 on a reversal, 1 per item and order).
    QVector<TListasChegada> Avisos;
    void AvisaChegadaPendentes(const TListasChegada &Listas) override { Avisos.push_back(Listas); }
};

class EntradaItem : public EstoqueFirebird
{
protected:
    void SetUp() override
    {
        EstoqueFirebird::SetUp();
        // Fixes the invoice's entry date, which the receipt writes to the order line's DTA_BAIXA
        // (checked as 2026-03-01).
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2026-03-01 08:15:00");
        // Stock enough for any reversal to pass the sufficiency check.
        Extra(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, "
                             "VAL_ESTOQUE, QTD_PEDIDA) values (1, 1, 101, 100, 1000, 20)"));
    }
    // Statements are queued on the fixture invoice's Extras, so each helper below has to run
    // before nota.Grava.
    void Extra(const QString &sql) { nota.Extras << sql; }

    // An invoice line of item 101 for the order.
    void Linha(double quantidade, const char *pedido = "900", const char *revendaPedido = "1")
    {
        // The value is 10 per unit (Linha(4) is worth 40). A null pedido or revendaPedido leaves
        // that column unset, which gives a row with no order.
        auto &l = nota.AdicionaItem(10 * quantidade, 101);
        l["QUANTIDADE"] = Num(quantidade);
        if (pedido)
            l["PEDIDO"] = QString::fromLatin1(pedido);
        if (revendaPedido)
            l["REVENDA_PEDIDO"] = QString::fromLatin1(revendaPedido);
    }
    // The order line of item 101 on order 900.
    void LinhaPedido(double pedida, double baixada, const char *situacao, int revenda = 1,
                     const char *baixa = "2026-02-10")
    {
        // A null baixa writes a null DTA_BAIXA; the default 2026-02-10 lets a reversal show that
        // the old date is kept.
        Extra(QStringLiteral("insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, "
                             "QTDE_PEDIDA, QTDE_BAIXADA, SITUACAO, DTA_BAIXA) values (1, ")
              + QString::number(revenda) + QStringLiteral(", 900, 101, ") + Num(pedida)
              + QStringLiteral(", ") + Num(baixada) + QStringLiteral(", ") + Txt(QLatin1String(situacao))
              + QStringLiteral(", ") + (baixa ? Txt(QLatin1String(baixa)) : QStringLiteral("null"))
              + QLatin1Char(')'));
    }
    // A contact and its date (the share-out goes by it).
    void Contato(int revenda, int contato, const char *data)
    {
        Extra(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO) values (1, ")
              + QString::number(revenda) + QStringLiteral(", ") + QString::number(contato)
              + QStringLiteral(", ") + Txt(QLatin1String(data)) + QLatin1Char(')'));
    }
    // A request of item 101, ordered by REVENDA_PEDIDO on the order.
    void Pendente(int revenda, int contato, int contador, double quantidade, const char *status,
                  int revendaPedido = 1, int pedido = 900)
    {
        // The defaults tie the request to the fixture's order (dealership 1, order 900); passing
        // 901 gives a request that is off this order.
        Extra(QStringLiteral("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, "
                             "CONTADOR, QUANTIDADE, STATUS_PROVIDENCIA, REVENDA_PEDIDO, PEDIDO) values (1, ")
              + QString::number(revenda) + QStringLiteral(", ") + QString::number(contato)
              + QStringLiteral(", 101, ") + QString::number(contador) + QStringLiteral(", ")
              + Num(quantidade) + QStringLiteral(", ") + Txt(QLatin1String(status))
              + QStringLiteral(", ") + QString::number(revendaPedido) + QStringLiteral(", ")
              + QString::number(pedido) + QLatin1Char(')'));
    }

    // Writes the invoice, then runs a whole call on a new TransacaoEntrada kept in t for later
    // checks. An error message fails the test even when the result is still returned; tests that
    // expect a failure build the call themselves.
    int Executa(const QString &acao = QStringLiteral("N"))
    {
        nota.Grava(db);
        t = std::make_unique<TransacaoEntrada>(*modulo, Argumentos(acao));
        const int r = t->Executa();
        EXPECT_EQ(modulo->sPbMensagemErro, QString());
        return r;
    }

    QString Status(int revenda, int contato, int contador)
    {
        // The lookup has no item or company filter, so each (REVENDA, CONTATO, CONTADOR) must be
        // unique within a test.
        return db.scalar(QStringLiteral("select STATUS_PROVIDENCIA from OFI_PECA_PENDENTE where REVENDA = ")
                         + QString::number(revenda) + QStringLiteral(" and CONTATO = ")
                         + QString::number(contato) + QStringLiteral(" and CONTADOR = ")
                         + QString::number(contador))
            .toString()
            .trimmed();  // CHAR(1) comes back padded
    }
    QVariant Pedido(const char *coluna, int revenda = 1)
    {
        // coluna is pasted into the SQL as given, so it must be a column name of PEC_ITEM_PEDIDO.
        return db.scalar(QStringLiteral("select ") + QLatin1String(coluna)
                         + QStringLiteral(" from PEC_ITEM_PEDIDO where PEDIDO = 900 and REVENDA = ")
                         + QString::number(revenda));
    }
    double Pedida(int revenda)
    {
        // The item's quantity on order at one dealership; the reversal test reads 7 on dealership
        // 2 and 20, from SetUp, on dealership 1.
        return db.scalar(QStringLiteral("select QTD_PEDIDA from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 101"
                                        " and REVENDA = ")
                         + QString::number(revenda))
            .toDouble();
    }

    // Kept after Executa so tests can read Avisos, QuantidadeBaixadaAnterior and
    // PedidoUltimaEntrada.
    std::unique_ptr<TransacaoEntrada> t;
};

// ---- Order receipt

struct CasoRecebimento
{
    const char *nome;
    // The order line before the call (ordered, received, situation); nota is the invoice row's
    // quantity, and the last three are the expected line and QuantidadeBaixadaAnterior afterwards.
    double pedida, baixada;
    const char *situacao;
    double nota;
    const char *situacaoFinal;
    double baixadaFinal;
    double recebidoAntes;
};

class RecebimentoPedido : public EntradaItem, public ::testing::WithParamInterface<CasoRecebimento>
{
};

// With 10 ordered and 6 received: an invoice of 4 gives 10 and '3', an invoice of 5 is capped at
// 10, and an invoice of 3 gives 9 and stays '2'.
TEST_P(RecebimentoPedido, MarcaALinhaRecebidaNoTodoOuEmParte)
{
    const CasoRecebimento &c = GetParam();
    LinhaPedido(c.pedida, c.baixada, c.situacao);
    Linha(c.nota);
    ASSERT_EQ(Executa(), 0);
    EXPECT_EQ(Pedido("SITUACAO").toString().trimmed(), QLatin1String(c.situacaoFinal));
    EXPECT_DOUBLE_EQ(Pedido("QTDE_BAIXADA").toDouble(), c.baixadaFinal);
    EXPECT_EQ(Pedido("DTA_BAIXA").toDate(), QDate(2026, 3, 1));  // the invoice's entry date
    EXPECT_DOUBLE_EQ(t->QuantidadeBaixadaAnterior, c.recebidoAntes);
    EXPECT_EQ(t->PedidoUltimaEntrada, QStringLiteral("900"));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RecebimentoPedido,
    ::testing::Values(CasoRecebimento{"completa", 10, 6, "2", 4, "3", 10, 6},
                      CasoRecebimento{"excede", 10, 6, "2", 5, "3", 10, 6},
                      CasoRecebimento{"parcial", 10, 6, "2", 3, "2", 9, 6},
                      // '9' is left out of what was received before; the
                      // receipt itself still reaches the line.
                      CasoRecebimento{"excluida", 10, 6, "9", 3, "2", 9, 0}),
    [](const auto &info) { return std::string(info.param.nome); });

// Two rows: item 101 on order 900, and item 102 with no order. No order line exists, so the
// receipt finds nothing to update.
TEST_F(EntradaItem, SemLinhaDePedidoNadaRecebidoELinhaSemPedidoVaiDiretoAosAvisos)
{
    Linha(3);
    Linha(2, nullptr, nullptr);
    // A different item keeps the second row from merging with the first, so it raises a notice of
    // its own, keyed by REVENDA and with no orders.
    nota.Itens.last()["ITEM_ESTOQUE"] = "102";
    ASSERT_EQ(Executa(), 0);
    EXPECT_EQ(db.scalar("select count(*) from PEC_ITEM_PEDIDO").toInt(), 0);
    ASSERT_EQ(t->Avisos.size(), 2);
    EXPECT_EQ(t->Avisos[0].Pedidos, QStringLiteral("'900'"));
    EXPECT_EQ(t->Avisos[1].Pedidos, QString());
    EXPECT_EQ(t->Avisos[1].ColunaPendente, QStringLiteral("REVENDA"));
    EXPECT_EQ(t->PedidoUltimaEntrada, QString());  // the last entry row has none
}

// ---- Reversal

TEST_F(EntradaItem, CancelamentoTiraAQuantidadeDestaNotaEMantemADataEnquantoRestaRecebido)
{
    LinhaPedido(10, 10, "3");  // 6 by an earlier invoice, 4 by this one
    Linha(4);
    // Contact 50 is already at '5' and 51 at '0'; the reversal must leave both statuses as they
    // are and raise no notice.
    Pendente(1, 50, 1, 4, "5");
    Pendente(1, 51, 1, 2, "0");
    Contato(1, 50, "2026-03-01");
    Contato(1, 51, "2026-03-01");
    ASSERT_EQ(Executa(QStringLiteral("C")), 0);
    EXPECT_DOUBLE_EQ(Pedido("QTDE_BAIXADA").toDouble(), 6);
    EXPECT_EQ(Pedido("SITUACAO").toString().trimmed(), QStringLiteral("2"));
    EXPECT_EQ(Pedido("DTA_BAIXA").toDate(), QDate(2026, 2, 10));
    EXPECT_EQ(Status(1, 50, 1), QStringLiteral("5"));
    EXPECT_EQ(Status(1, 51, 1), QStringLiteral("0"));
    EXPECT_TRUE(t->Avisos.isEmpty());
}

TEST_F(EntradaItem, CancelarAUnicaRecepcaoReabreALinhaEDevolveAoPedidoDaRevendaDoPedido)
{
    // The order line belongs to dealership 2 and has exactly this invoice's 4 received, so the
    // reversal takes it back to 0.
    LinhaPedido(10, 4, "2", 2);
    Linha(4, "900", "2");
    // Dealership 2's item row, with 3 on order; giving back the 4 makes it 7.
    Extra(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_PEDIDA) "
                         "values (1, 2, 101, 3)"));
    ASSERT_EQ(Executa(QStringLiteral("E")), 0);
    EXPECT_DOUBLE_EQ(Pedido("QTDE_BAIXADA", 2).toDouble(), 0);
    EXPECT_EQ(Pedido("SITUACAO", 2).toString().trimmed(), QStringLiteral("0"));
    EXPECT_TRUE(Pedido("DTA_BAIXA", 2).isNull());
    EXPECT_DOUBLE_EQ(Pedida(2), 7);
    EXPECT_DOUBLE_EQ(Pedida(1), 20);
}

// ---- Arrival of pending parts

TEST_F(EntradaItem, DuasLinhasDoMesmoItemEPedidoChegamUmaVezComASoma)
{
    // Rows of 2 and 3 on the same item and order are read as one arrival of 5, which fills the
    // request of 5 and sets the line's receipt to 5.
    LinhaPedido(10, 0, "0");
    Linha(2);
    Linha(3);
    Pendente(1, 50, 1, 5, "0");
    Contato(1, 50, "2026-03-01");
    ASSERT_EQ(Executa(), 0);
    ASSERT_EQ(t->Avisos.size(), 1);
    EXPECT_EQ(Status(1, 50, 1), QStringLiteral("5"));  // NF 5 covers the request of 5
    EXPECT_EQ(t->Avisos[0].ContatosTotal, QStringLiteral("50"));
    EXPECT_EQ(t->Avisos[0].ColunaPendente, QStringLiteral("REVENDA_PEDIDO"));
    EXPECT_DOUBLE_EQ(Pedido("QTDE_BAIXADA").toDouble(), 5);
}

struct CasoDistribuicao
{
    const char *nome;
    double baixadaAntes;
    const char *status50, *status51;
    const char *contatosTotal, *pedidosTotal, *contatosParcial, *pedidosParcial;
};

class DistribuicaoChegada : public EntradaItem, public ::testing::WithParamInterface<CasoDistribuicao>
{
};

// The arrival for all lists the open requests in the order the database
// reads them.
QString Ordenada(const QString &lista)
{
    // Splits on commas, sorts and rejoins, so "51,50" becomes "50,51" whatever order the rows came
    // in.
    QStringList l = lista.split(QLatin1Char(','));
    l.sort();
    return l.join(QLatin1Char(','));
}

TEST_P(DistribuicaoChegada, ContatoMaisAntigoPrimeiro)
{
    const CasoDistribuicao &c = GetParam();
    // The line's situation is '2' when something was received before, and '0' otherwise.
    LinhaPedido(10, c.baixadaAntes, c.baixadaAntes > 0 ? "2" : "0");
    Linha(5);
    // Inserted newer contact first, so the share-out order comes from DTA_CONTATO and not from
    // insertion order.
    Pendente(1, 51, 1, 4, "3");
    Pendente(1, 50, 1, 2, "0");
    Contato(1, 50, "2026-03-01");
    Contato(1, 51, "2026-03-02");
    ASSERT_EQ(Executa(), 0);
    EXPECT_EQ(Status(1, 50, 1), QLatin1String(c.status50));
    EXPECT_EQ(Status(1, 51, 1), QLatin1String(c.status51));
    ASSERT_EQ(t->Avisos.size(), 1);
    const TListasChegada &l = t->Avisos[0];
    EXPECT_EQ(l.Pedidos, QStringLiteral("'900'"));
    EXPECT_EQ(Ordenada(l.ContatosTotal), QLatin1String(c.contatosTotal));
    EXPECT_EQ(l.PedidosTotal, QLatin1String(c.pedidosTotal));
    EXPECT_EQ(l.ContatosParcial, QLatin1String(c.contatosParcial));
    EXPECT_EQ(l.PedidosParcial, QLatin1String(c.pedidosParcial));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DistribuicaoChegada,
    ::testing::Values(
        CasoDistribuicao{"nadaAntes", 0, "5", "6", "50", "'900'", "51", "'900'"},
        // 2 received earlier and not yet given: 5 is not below 6 - 2.
        CasoDistribuicao{"recebidoAntes", 2, "5", "5", "50,51", "'900'", "", ""}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(EntradaItem, ContatoComDuasSolicitacoesEAtendidoUmaVez)
{
    // 6 arrives against 9 requested: contact 50's two requests (2 and 3) are both met and each is
    // listed in ContatosTotal, which leaves 1 for 51's 4.
    LinhaPedido(10, 0, "0");
    Linha(6);
    Pendente(1, 50, 1, 2, "0");
    Pendente(1, 50, 2, 3, "2");
    Pendente(1, 51, 1, 4, "0");
    Contato(1, 50, "2026-03-01");
    Contato(1, 51, "2026-03-02");
    ASSERT_EQ(Executa(), 0);
    EXPECT_EQ(Status(1, 50, 1), QStringLiteral("5"));
    EXPECT_EQ(Status(1, 50, 2), QStringLiteral("5"));
    EXPECT_EQ(Status(1, 51, 1), QStringLiteral("6"));
    ASSERT_EQ(t->Avisos.size(), 1);
    EXPECT_EQ(t->Avisos[0].ContatosTotal, QStringLiteral("50,50"));
    EXPECT_EQ(t->Avisos[0].ContatosParcial, QStringLiteral("51"));
}

TEST_F(EntradaItem, SolicitacaoDeOutraRevendaChegaNaQuePediuEDepoisNaSua)
{
    // A request of dealership 2 on dealership 1's order 900.
    LinhaPedido(10, 0, "0");
    Linha(2);
    Pendente(2, 60, 1, 2, "0");
    Contato(2, 60, "2026-03-01");
    nota.Grava(db);
    t = std::make_unique<TransacaoEntrada>(*modulo, Argumentos());
    // Runs the phases one by one up to the item's valuation, so the share-out can be called twice
    // on the same arrival.
    t->ValidaArgumentos();
    t->Prepara();
    t->LeParametros();
    t->LeCabecalho();
    t->LeItens();
    t->ValorizaItem();
    // The first call sets '1', at the dealership that ordered; the second sets '5', at the
    // request's own dealership.
    t->DistribuiChegadaItem();
    EXPECT_EQ(Status(2, 60, 1), QStringLiteral("1"));
    t->DistribuiChegadaItem();
    EXPECT_EQ(Status(2, 60, 1), QStringLiteral("5"));
    t->Finaliza();
}

TEST_F(EntradaItem, OutraRevendaComOMesmoContatoEContadorMantemSeuStatus)
{
    LinhaPedido(10, 0, "0");
    Linha(2);
    Pendente(1, 50, 1, 2, "0");
    // Same contact and counter as the first request, but on dealership 2 and order 901; its status
    // must stay '0', so the update has to key on REVENDA as well.
    Pendente(2, 50, 1, 3, "0", 1, 901);
    Contato(1, 50, "2026-03-01");
    Contato(2, 50, "2026-03-01");
    ASSERT_EQ(Executa(), 0);
    EXPECT_EQ(Status(1, 50, 1), QStringLiteral("5"));
    EXPECT_EQ(Status(2, 50, 1), QStringLiteral("0"));
}

} // namespace

namespace {

// A failed read of what the line received must not pass for "nothing": the
// arrival would be shared out on it.
TEST_F(EntradaItem, LeituraDoRecebidoQueFalhaTerminaAChamadaComResultado3)
{
    Linha(3);
    Pendente(1, 50, 1, 3, "0");
    // Dropping the table makes the read of the line's received quantity fail during the call.
    Extra(QStringLiteral("drop table PEC_ITEM_PEDIDO"));
    nota.Grava(db);
    // Built directly because the fixture's Executa expects no error message.
    t = std::make_unique<TransacaoEntrada>(*modulo, Argumentos());
    EXPECT_EQ(t->Executa(), 3);
    EXPECT_TRUE(modulo->sPbMensagemErro.startsWith(QStringLiteral("Erro ao ler a quantidade recebida do pedido [900]")))
        << modulo->sPbMensagemErro.toStdString();
    EXPECT_TRUE(t->Avisos.isEmpty());
    // The request keeps '0', so nothing was shared out on the failed read.
    EXPECT_EQ(Status(1, 50, 1), QStringLiteral("0"));
}

} // namespace
