// An entry with two lines, one a simple remittance of goods owned by others
// (its fiscal operation has SIMPLES_REMESSA_FCA 'S') and one a purchase, with
// warranty remittances handled by the session: each line's own decision
// applies to that line and its item, whichever comes first in the loop. The
// remittance moves QTD_PERTENCE_TERCEIROS, loses its cost and gets no stock
// correction; the purchase moves QTD_CONTABIL, keeps its cost (the header's
// total) and gets its correction.
#include "estoque_fixture.h"

#include "TaviraPecas02Falsa.h"

#include <gtest/gtest.h>

namespace {

constexpr int kCFOPCompra = NotaEntradaFixture::kCFOP + 1;

class PertenceTerceirosLinhas : public EstoqueFirebird, public testing::WithParamInterface<int>
{
protected:
    // "QTD_CONTABIL/QTD_PERTENCE_TERCEIROS/row cost" of an item.
    QString Item(int item)
    {
        const QString onde = QStringLiteral(" where ITEM_ESTOQUE = ") + QString::number(item);
        return QStringLiteral("%1/%2/%3")
            .arg(db.scalar(QStringLiteral("select QTD_CONTABIL from PEC_ITEM_REVENDA") + onde).toDouble())
            .arg(db.scalar(QStringLiteral("select coalesce(QTD_PERTENCE_TERCEIROS, 0) from PEC_ITEM_REVENDA") + onde)
                     .toDouble())
            .arg(db.scalar(QStringLiteral("select VAL_CUSTO_MEDIO from FAT_MOVIMENTO_ITEM") + onde).toDouble());
    }

    TTaviraPecas02Falsa pecas02;
};

} // namespace

// The parameter is the item of the remittance line (101 is read first).
TEST_P(PertenceTerceirosLinhas, CadaLinhaDecideSoPorSi)
{
    const int remessa = GetParam();
    const int compra = remessa == 101 ? 102 : 101;
    aplicacao.SetMarca(QStringLiteral("FIAT"));
    nota.CFOP["SIMPLES_REMESSA_FCA"] = Txt("S");
    nota.Extras << "insert into GER_PROJETOS (PROJETO, ATIVO, SITUACAO, TIPO, MARCA) "
                   "values ('P639', 'S', 'L', 'P', 'FIAT')"
                << "insert into OFI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_GAR_RECALL) values (1, 1, 'S')"
                << QStringLiteral("insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, "
                                  "SIMPLES_REMESSA_FCA) values (1, 1, %1, 'N')")
                       .arg(kCFOPCompra);
    for (int item : {101, 102}) {
        auto &l = nota.AdicionaItem(10, item);
        l["QUANTIDADE"] = item == remessa ? "3" : "2";
        l["VAL_CUSTO_MEDIO"] = item == remessa ? "30" : "20";
        if (item == compra)
            l["CODFISCAL_OPERACAO"] = QString::number(kCFOPCompra);
        nota.Extras << QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, "
                                      "VAL_ESTOQUE) values (1, 1, %1, 10, 100)")
                           .arg(item);
    }
    nota.Grava(db);

    ASSERT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(Item(remessa), QStringLiteral("10/3/0"));
    EXPECT_EQ(Item(compra), QStringLiteral("12/0/20"));
    EXPECT_DOUBLE_EQ(db.scalar("select TOT_CUSTO_MEDIO from FAT_MOVIMENTO_CAPA").toDouble(), 20);
    ASSERT_EQ(pecas02.Acertos.size(), 1);
    EXPECT_EQ(pecas02.Acertos[0].ItemEstoque, compra);
}

INSTANTIATE_TEST_SUITE_P(Ordens, PertenceTerceirosLinhas, testing::Values(101, 102),
                         [](const testing::TestParamInfo<int> &i) {
                             return i.param == 101 ? std::string("RemessaPrimeiro")
                                                   : std::string("RemessaPorUltimo");
                         });
