// A cancellation or a deletion gives back exactly what the posting of the
// same invoice took: the order line's received quantity (which the posting
// capped at the ordered quantity), the item's quantity on order (which it
// floored at 0) and the month's demand of a sale (cleared by the month reset
// when the sale was the item's only closed one). Each case posts the
// stock fixture's invoice in the database's month and then reverses it; every
// counter the posting moved is back to its value before the posting.
//
// The exact give-back of the order needs FAT_MOVIMENTO_ITEM's
// QTD_BAIXA_PEDIDO and QTD_LIBERADA_PEDIDA, which a dealership's database may
// lack. Without them (a database built without them, or one they are dropped
// from here) the reversal gives back each row's whole quantity: the order
// line's received quantity less it (floored at 0) and the item's quantity on
// order plus it.
#include "estoque_fixture.h"

#include "platform/data/ColunasFirebird.h"
#include "platform/data/SqlMonitor.h"
#include "platform/rtl/Conversions.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

namespace {

struct CasoEstorno
{
    const char *nome;
    const char *tipo;               // 'E' entry on order 900, 'S' a sale
    std::vector<double> linhas;     // the invoice's rows of item 101
    double pedidaLinha, baixadaLinha;
    const char *situacaoLinha;      // nullptr: no order line
    double pedidaItem;              // PEC_ITEM_REVENDA.QTD_PEDIDA
    // Without the columns: the line's QTDE_BAIXADA and SITUACAO and the
    // item's QTD_PEDIDA after the reversal.
    double baixadaSem;
    const char *situacaoSem;
    double pedidaSem;
    const char *acao;
};

void PrintTo(const CasoEstorno &c, std::ostream *os)
{
    *os << c.nome << ' ' << c.acao;
}

class EstornoContadores : public EstoqueFirebird, public testing::WithParamInterface<CasoEstorno>
{
protected:
    // What the posting may move and the reversal must give back.
    QStringList Contadores()
    {
        QStringList v;
        for (const char *c : {"QTD_CONTABIL", "QTD_PEDIDA", "DEMANDA_MES", "OCORRENCIA_VENDAS", "DEMANDA_BALCAO"})
            v << QStringLiteral("%1 %2").arg(QLatin1String(c)).arg(
                db.scalar(QStringLiteral("select %1 from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 101").arg(QLatin1String(c)))
                    .toDouble());
        v << QStringLiteral("QTDE_BAIXADA %1").arg(db.scalar("select QTDE_BAIXADA from PEC_ITEM_PEDIDO").toDouble())
          << QStringLiteral("SITUACAO %1").arg(db.scalar("select SITUACAO from PEC_ITEM_PEDIDO").toString().trimmed());
        return v;
    }
    // `antes` with the order's figures of a reversal without the columns.
    static QStringList SemColunas(QStringList antes, const CasoEstorno &c)
    {
        if (!c.situacaoLinha)
            return antes;
        for (QString &v : antes) {
            if (v.startsWith(QLatin1String("QTD_PEDIDA ")))
                v = QStringLiteral("QTD_PEDIDA %1").arg(c.pedidaSem);
            else if (v.startsWith(QLatin1String("QTDE_BAIXADA ")))
                v = QStringLiteral("QTDE_BAIXADA %1").arg(c.baixadaSem);
            else if (v.startsWith(QLatin1String("SITUACAO ")))
                v = QStringLiteral("SITUACAO %1").arg(QLatin1String(c.situacaoSem));
        }
        return antes;
    }
};

// An entry of 5 of item 101 for order 900: the order's line of 10 with 6
// received, the item with 4 on order.
void EntradaDoPedido900(NotaEntradaFixture &nota)
{
    auto &l = nota.AdicionaItem(50, 101);
    l["QUANTIDADE"] = "5";
    l["PEDIDO"] = QStringLiteral("900");
    l["REVENDA_PEDIDO"] = QStringLiteral("1");
    nota.Extras << "insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, QTDE_PEDIDA, QTDE_BAIXADA, "
                   "SITUACAO) values (1, 1, 900, 101, 10, 6, '2')"
                << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, "
                   "QTD_PEDIDA) values (1, 1, 101, 100, 1000, 4)";
}

} // namespace

TEST_P(EstornoContadores, DevolveOQueAPostagemMoveu)
{
    const CasoEstorno &c = GetParam();
    const bool colunas = ColunasEstornoPedido();
    const rtl::TDateTime hoje = rtl::StrToDate(servidor->DataBD());
    const QString dia = rtl::DateTimeToQDate(hoje).toString(QStringLiteral("yyyy-MM-dd"));
    nota.TipoTransacao["TIPO"] = Txt(QLatin1String(c.tipo));
    nota.TipoTransacao["ATUALIZA_DEMANDA"] = Txt("S");
    nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt(dia);
    nota.Cabecalho["DTA_DOCUMENTO"] = Txt(dia);
    for (double q : c.linhas) {
        auto &l = nota.AdicionaItem(10 * q, 101);
        l["QUANTIDADE"] = Num(q);
        if (c.situacaoLinha) {
            l["PEDIDO"] = QStringLiteral("900");
            l["REVENDA_PEDIDO"] = QStringLiteral("1");
        }
    }
    if (c.situacaoLinha)
        nota.Extras << QStringLiteral("insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, "
                                      "QTDE_PEDIDA, QTDE_BAIXADA, SITUACAO) values (1, 1, 900, 101, %1, %2, %3)")
                           .arg(Num(c.pedidaLinha), Num(c.baixadaLinha), Txt(QLatin1String(c.situacaoLinha)));
    nota.Extras << QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, "
                                  "VAL_ESTOQUE, QTD_PEDIDA, DEMANDA_MES, OCORRENCIA_VENDAS, DEMANDA_BALCAO) "
                                  "values (1, 1, 101, 100, 1000, %1, 0, 0, 0)")
                       .arg(Num(c.pedidaItem));
    nota.Grava(db);
    TArgumentosTransacaoNota a = Argumentos();
    a.DataHoraOperacao = rtl::DateTimeToQDate(hoje).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 10:30:00");

    const QStringList antes = Contadores();
    ASSERT_EQ(Transaciona(a), 0) << modulo->sPbMensagemErro.toStdString();
    const QStringList postado = Contadores();
    EXPECT_NE(postado, antes);
    a.Acao = QLatin1String(c.acao);
    ASSERT_EQ(Transaciona(a), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(Contadores(), colunas ? antes : SemColunas(antes, c))
        << "postado: " << postado.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EstornoContadores,
    testing::ValuesIn([] {
        // Line 10 ordered / 6 received, 4 on order: an entry of 5 receives 4
        // and releases 4. An open line with 2 on order: an entry of 4
        // receives 4 and releases 2. Two rows of 3 on the first line: 3 and
        // 1 received, 3 and 1 released. The item's only sale of the month.
        // Without the columns each row gives back its whole quantity: 10 - 5
        // received and 0 + 5 on order; 4 - 4 and 0 + 4; 10 - 3 - 3 and
        // 0 + 3 + 3.
        const CasoEstorno casos[] = {
            {"linha 10 de 6 recebidos, nota de 5", "E", {5}, 10, 6, "2", 4, 5, "2", 5, ""},
            {"linha aberta, 2 pedidos, nota de 4", "E", {4}, 10, 0, "0", 2, 0, "0", 4, ""},
            {"duas linhas de 3", "E", {3, 3}, 10, 6, "2", 4, 4, "2", 6, ""},
            {"unica venda do mes", "S", {3}, 0, 0, nullptr, 0, 0, nullptr, 0, ""},
        };
        std::vector<CasoEstorno> v;
        for (const char *acao : {"C", "E"})
            for (CasoEstorno c : casos) {
                c.acao = acao;
                v.push_back(c);
            }
        return v;
    }()),
    [](const testing::TestParamInfo<CasoEstorno> &i) {
        std::string nome = std::string(i.param.nome) + "_" + i.param.acao;
        for (char &ch : nome)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return nome;
    });

// A row whose FCI quantity cannot be read ends the posting with 3 and the
// reason; the caller's rollback leaves nothing of the rows before it: neither
// the order line's receipt nor what the row kept for its reversal.
TEST_F(EstoqueFirebird, QuantidadeIlegivelNaoDeixaMeiaPostagem)
{
    for (const char *fci : {"2", "x"}) {
        auto &l = nota.AdicionaItem(20, 101);
        l["QUANTIDADE"] = "2";
        l["PEDIDO"] = QStringLiteral("900");
        l["REVENDA_PEDIDO"] = QStringLiteral("1");
        l["CODIGO_FCI"] = Txt("A1");
        l["QTDE_CADA_FCI"] = Txt(QLatin1String(fci));
    }
    nota.Extras << "insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, QTDE_PEDIDA, QTDE_BAIXADA, "
                   "SITUACAO) values (1, 1, 900, 101, 10, 0, '0')"
                << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, "
                   "QTD_PEDIDA) values (1, 1, 101, 100, 1000, 10)";
    nota.Grava(db);
    ASSERT_TRUE(conexao->IniciaTransacao());
    EXPECT_EQ(Transaciona(), 3);
    EXPECT_FALSE(modulo->sPbMensagemErro.isEmpty());
    conexao->RollbackTransacao();
    EXPECT_DOUBLE_EQ(db.scalar("select QTDE_BAIXADA from PEC_ITEM_PEDIDO").toDouble(), 0);
    EXPECT_DOUBLE_EQ(db.scalar("select QTD_PEDIDA from PEC_ITEM_REVENDA").toDouble(), 10);
    if (ColunasEstornoPedido()) {
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where QTD_BAIXA_PEDIDO is not null "
                                       "or QTD_LIBERADA_PEDIDA is not null")),
                  0);
    }
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_ITEM_REVENDA_FCI")), 0);
}

// On a database without the two columns an entry on an order is posted and
// cancelled: no statement names them, the SQL trace says once per call that
// the reversal goes by the invoice's quantity, and the order gets back the
// row's whole quantity (line 10 / 6 received, 4 on order, an entry of 5:
// received 10 and 0 on order after the posting, 5 and 5 after the
// cancellation).
TEST_F(EstoqueFirebird, SemColunasDeEstornoPostaEDevolvePelaQuantidadeDaNota)
{
    RemoveColunasEstornoPedido();
    EsqueceColunas(*conexao->SQLConnection);
    EntradaDoPedido900(nota);
    nota.Grava(db);

    const QString aviso = QStringLiteral("colunas de estorno do pedido ausentes: estorno pela quantidade da nota");
    TSQLMonitor *monitor = conexao->SQLMonitor1;
    monitor->OnLogTrace = nullptr;  // the lines stay in TraceList, no monitor file
    monitor->SetSQLConnection(conexao->SQLConnection);
    monitor->SetActive(true);
    const auto semColunas = [](const QStringList &trace) {
        for (const QString &linha : trace)
            if (linha.contains(QLatin1String("QTD_BAIXA_PEDIDO")) || linha.contains(QLatin1String("QTD_LIBERADA_PEDIDA")))
                return false;
        return true;
    };

    ASSERT_EQ(Transaciona(QStringLiteral("N")), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(monitor->TraceList().count(aviso), 1);
    EXPECT_TRUE(semColunas(monitor->TraceList()));
    EXPECT_DOUBLE_EQ(db.scalar("select QTDE_BAIXADA from PEC_ITEM_PEDIDO").toDouble(), 10);
    EXPECT_DOUBLE_EQ(db.scalar("select QTD_PEDIDA from PEC_ITEM_REVENDA").toDouble(), 0);

    monitor->TraceList().clear();
    ASSERT_EQ(Transaciona(QStringLiteral("C")), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(monitor->TraceList().count(aviso), 1);
    EXPECT_TRUE(semColunas(monitor->TraceList()));
    EXPECT_DOUBLE_EQ(db.scalar("select QTDE_BAIXADA from PEC_ITEM_PEDIDO").toDouble(), 5);
    EXPECT_EQ(db.scalar("select SITUACAO from PEC_ITEM_PEDIDO").toString().trimmed(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(db.scalar("select QTD_PEDIDA from PEC_ITEM_REVENDA").toDouble(), 5);
    monitor->SetActive(false);
}

// With the columns the posting keeps what it moved and says nothing of them.
TEST_F(EstoqueFirebird, ComColunasDeEstornoNadaAvisa)
{
    if (!ColunasEstornoPedido())
        GTEST_SKIP() << "database built without QTD_BAIXA_PEDIDO and QTD_LIBERADA_PEDIDA";
    EntradaDoPedido900(nota);
    nota.Grava(db);
    TSQLMonitor *monitor = conexao->SQLMonitor1;
    monitor->OnLogTrace = nullptr;
    monitor->SetSQLConnection(conexao->SQLConnection);
    monitor->SetActive(true);
    ASSERT_EQ(Transaciona(QStringLiteral("N")), 0) << modulo->sPbMensagemErro.toStdString();
    monitor->SetActive(false);
    EXPECT_FALSE(monitor->TraceList().join(u'\n').contains(QLatin1String("colunas de estorno")));
    EXPECT_DOUBLE_EQ(db.scalar("select QTD_BAIXA_PEDIDO from FAT_MOVIMENTO_ITEM").toDouble(), 4);
    EXPECT_DOUBLE_EQ(db.scalar("select QTD_LIBERADA_PEDIDA from FAT_MOVIMENTO_ITEM").toDouble(), 4);
}

// The run of these tests on a database built without the columns
// (DMS_TEST_SEM_COLUNAS naming them, tests/stock/CMakeLists.txt) does run
// without them, and the ordinary run with them.
TEST_F(EstoqueFirebird, BancoDeTesteTemAsColunasQueOAmbientePede)
{
    const QString sem = qEnvironmentVariable("DMS_TEST_SEM_COLUNAS").toUpper();
    EXPECT_EQ(ColunasEstornoPedido(), !sem.contains(QLatin1String("FAT_MOVIMENTO_ITEM.QTD_BAIXA_PEDIDO")));
}
