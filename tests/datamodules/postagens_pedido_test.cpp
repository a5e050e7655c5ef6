// End of the road of a purchase order: an entry consolidated with the
// postings the general modules install receives its order line in full, the
// arrival goes to the workshop request waiting for it, and the pending-item
// arrival hands the parts to the request's open OS. The financial integration
// is skipped by the operation's factory-billing title.
#include "gen_fixture.h"
#include "postagens_apoio.h"

namespace {

// The pending-item arrival traces to the web API's application log.
class PedidoConsolidado : public PostagensComAPI
{
protected:
    void SetUp() override
    {
        PostagensComAPI::SetUp();
        nota.Cabecalho["USUARIO"] = "3";
        auto &l = nota.AdicionaItem(60, 101);
        l["QUANTIDADE"] = "6";
        l["PEDIDO"] = "900";
        l["REVENDA_PEDIDO"] = "1";
        l["CONFERENCIA"] = Txt("N");
        nota.Extras
            << "insert into OFI_PARAMETRO (EMPRESA, REVENDA, ATUALIZAR_ITEM_PENDENTE) values (1, 1, 'S')"
            << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, OPERACAO, "
               "SITUACAO_FAT_FABRICA) values (1, 1, 9, '1', 500, 'PG', 77, 'A')"
            << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, "
               "QTD_PEDIDA, QTD_ORCADA) values (1, 1, 101, 0, 0, 6, 0)"
            << "insert into PEC_PEDIDO (EMPRESA, REVENDA, PEDIDO, TIPO) values (1, 1, 900, 'N')"
            << "insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, QTDE_PEDIDA, QTDE_BAIXADA, "
               "SITUACAO) values (1, 1, 900, 101, 6, 0, '0')"
            // The request of 6 of attendance 50, whose OS 700 is open.
            << "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, DTA_CONTATO, "
               "USUARIO_ABRIU) values (1, 1, 50, 'O', 'A', '2026-02-01', 7)"
            << "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, VENDEDOR) values (1, 1, 50, 33)"
            << "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO, "
               "TIPO_SERVICO_OS) values (1, 1, 50, 1, 'I', 'I')"
            << "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS, SITUACAO_OS, SERVICO_INTERNO) "
               "values (1, 1, 50, 700, '1', '1')"
            << "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
               "ITEM_ESTOQUE, QUANTIDADE, QTD_ALOCADA, SITUACAO, VAL_UNITARIO) values (1, 1, 50, 1, 1, 101, 6, 0, 4, 25)"
            << "insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, NRO_OS, "
               "NRO_SOLICITACAO, NRO_LANCAMENTO, PEDIDO, REVENDA_PEDIDO, QUANTIDADE, STATUS_PROVIDENCIA, "
               "DTA_INCLUSAO) values (1, 1, 50, 101, 1, 700, 1, 1, 900, 1, 6, '3', '2026-02-01')";
    }
    void TearDown() override
    {
        servidor->SetPostagensNotaEntrada(nullptr);
        PostagensComAPI::TearDown();
    }
};

} // namespace

TEST_F(PedidoConsolidado, PedidoRecebidoEntregueASolicitacaoDaOS)
{
    nota.Grava(db);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro) << callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(postagens->MensagemErroEstoque(), QString());
    EXPECT_EQ(Texto("select STATUS from FAT_MOVIMENTO_CAPA"), "F");
    // The order line received in full.
    EXPECT_EQ(Texto("select SITUACAO from PEC_ITEM_PEDIDO"), "3");
    EXPECT_EQ(Valor("select QTDE_BAIXADA from PEC_ITEM_PEDIDO"), 6);
    EXPECT_FALSE(Coluna("select DTA_BAIXA from PEC_ITEM_PEDIDO").isNull());
    // The request got its parts, allocated on the OS.
    EXPECT_EQ(Texto("select STATUS_PROVIDENCIA from OFI_PECA_PENDENTE"), "7");
    EXPECT_EQ(Valor("select QTD_ALOCADA from OFI_PECA_SOLICITADA"), 6);
    EXPECT_EQ(Valor("select count(*) from OFI_PECA_OS"), 1);
    EXPECT_EQ(Valor("select QUANTIDADE from OFI_PECA_OS"), 6);
    EXPECT_EQ(Valor("select QTD_CONTABIL from PEC_ITEM_REVENDA"), 6);
    EXPECT_EQ(Valor("select QTD_PEDIDA from PEC_ITEM_REVENDA"), 0);
}
