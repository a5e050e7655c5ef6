// A cancellation or a deletion gives back exactly what the posting of the
// same invoice took: the order line's received quantity (which the posting
// capped at the ordered quantity), the item's quantity on order (which it
// floored at 0) and the month's demand of a sale (cleared by the month reset
// when the sale was the item's only closed one). Each case posts the
// stock fixture's invoice in the database's month and then reverses it; every
// counter the posting moved is back to its value before the posting.
#include "estoque_fixture.h"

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
};

} // namespace

TEST_P(EstornoContadores, DevolveOQueAPostagemMoveu)
{
    const CasoEstorno &c = GetParam();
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
    EXPECT_EQ(Contadores(), antes) << "postado: " << postado.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EstornoContadores,
    testing::ValuesIn([] {
        // Line 10 ordered / 6 received, 4 on order: an entry of 5 receives 4
        // and releases 4. An open line with 2 on order: an entry of 4
        // receives 4 and releases 2. Two rows of 3 on the first line: 3 and
        // 1 received, 3 and 1 released. The item's only sale of the month.
        const CasoEstorno casos[] = {
            {"linha 10 de 6 recebidos, nota de 5", "E", {5}, 10, 6, "2", 4, ""},
            {"linha aberta, 2 pedidos, nota de 4", "E", {4}, 10, 0, "0", 2, ""},
            {"duas linhas de 3", "E", {3, 3}, 10, 6, "2", 4, ""},
            {"unica venda do mes", "S", {3}, 0, 0, nullptr, 0, ""},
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
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where QTD_BAIXA_PEDIDO is not null "
                                   "or QTD_LIBERADA_PEDIDA is not null")),
              0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_ITEM_REVENDA_FCI")), 0);
}
