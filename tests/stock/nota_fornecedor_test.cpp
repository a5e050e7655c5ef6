// A supplier's invoice has no attendance (its header's CONTATO is 0): the
// stock posting touches no counter line, quote or attendance numbered 0,
// whose rows are planted here with values a posting would change: a committed
// counter line of the item, an open quote, an open attendance.
#include "estoque_fixture.h"

#include <gtest/gtest.h>

namespace {

class NotaFornecedor : public EstoqueFirebird
{
protected:
    void Planta()
    {
        nota.Extras
            << "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM, QUANTIDADE, "
               "QTDE_COMPROMETIDA, COMPROMETIDO, CONTATO_BOUTIQUE) values (1, 1, 0, 101, 1, 2, 2, 'S', 'N')"
            << "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, SITUACAO) values (1, 1, 0, 1, 1)"
            << "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO) values (1, 1, 0, 'P', 1)"
            << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, "
               "QTD_NEGOCIACAO) values (1, 1, 101, 10, 100, 2)";
    }
    // "committed / line count / quote / attendance / QTD_NEGOCIACAO".
    QString Planta0()
    {
        return QStringLiteral("%1/%2/%3/%4/%5")
            .arg(db.scalar("select QTDE_COMPROMETIDA from PEC_PECA_BALCAO where ATENDE_BALCAO = 0").toDouble())
            .arg(Conta(QStringLiteral("select count(*) from PEC_PECA_BALCAO where ATENDE_BALCAO = 0")))
            .arg(db.scalar("select SITUACAO from OFI_ORCAMENTO where CONTATO = 0").toInt())
            .arg(db.scalar("select SITUACAO from OFI_ATENDIMENTO where CONTATO = 0").toInt())
            .arg(db.scalar("select QTD_NEGOCIACAO from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 101").toDouble());
    }
};

} // namespace

// A purchase posted and then cancelled: the reservation release, the quote
// closing, the recomputation's counter commitment reset and the contact
// closing all pass attendance 0 by.
TEST_F(NotaFornecedor, CompraNaoTocaNoAtendimentoZero)
{
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "3";
    Planta();
    nota.Grava(db);
    ASSERT_EQ(Planta0(), QStringLiteral("2/1/1/1/2"));
    for (const char *acao : {"N", "C"}) {
        SCOPED_TRACE(acao);
        ASSERT_EQ(Transaciona(QString::fromLatin1(acao)), 0) << modulo->sPbMensagemErro.toStdString();
        EXPECT_EQ(Planta0(), QStringLiteral("2/1/1/1/2"));
    }
}
