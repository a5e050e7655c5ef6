// An entry invoice consolidated with the postings the general modules
// install, delivering an ordered part to the workshop request waiting for
// it: the arrival is offered once per item and order, its trace goes to a
// loopback web API, the request's opener gets the arrival notice, and a
// refused financial integration rolls all of it back.
#include "gen_fixture.h"
#include "postagens_apoio.h"

namespace {

class PendenteConsolidado : public PostagensComAPI
{
protected:
    void SetUp() override
    {
        PostagensComAPI::SetUp();
        nota.Cabecalho["CONTATO"] = "5";
        nota.Cabecalho["USUARIO"] = "3";
        for (double quantidade : {2.0, 4.0}) {
            auto &l = nota.AdicionaItem(10 * quantidade, 101);
            l["QUANTIDADE"] = Num(quantidade);
            l["PEDIDO"] = "900";
            l["REVENDA_PEDIDO"] = "1";
            l["CONFERENCIA"] = Txt("N");
        }
        nota.Extras
            << "insert into OFI_PARAMETRO (EMPRESA, REVENDA, ATUALIZAR_ITEM_PENDENTE) values (1, 1, 'S')"
            << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, "
               "QTD_PEDIDA, QTD_ORCADA) values (1, 1, 101, 10, 100, 8, 0)"
            << "insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, QTDE_PEDIDA, QTDE_BAIXADA, "
               "SITUACAO) values (1, 1, 900, 101, 8, 0, '0')"
            << "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, DTA_CONTATO, "
               "USUARIO_ABRIU) values (1, 1, 50, 'O', 'A', '2026-02-01', 7)"
            << "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, VENDEDOR) values (1, 1, 50, 33)"
            << "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO, "
               "TIPO_SERVICO_OS) values (1, 1, 50, 1, 'I', 'I')"
            << "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS, SITUACAO_OS, SERVICO_INTERNO) "
               "values (1, 1, 50, 700, '1', '1')"
            << "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
               "ITEM_ESTOQUE, QUANTIDADE, QTD_ALOCADA, SITUACAO, VAL_UNITARIO) values (1, 1, 50, 1, 1, 101, 8, 0, 4, 25)"
            << "insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, NRO_OS, "
               "NRO_SOLICITACAO, NRO_LANCAMENTO, PEDIDO, REVENDA_PEDIDO, QUANTIDADE, STATUS_PROVIDENCIA) values "
               "(1, 1, 50, 101, 1, 700, 1, 1, 900, 1, 8, '6')";
    }
    int Logs() const
    {
        int n = 0;
        for (const TPedidoRecebido &p : peer.Pedidos())
            n += p.Caminho.startsWith(QLatin1String("/SisLog/"));
        return n;
    }
    // Condition 10 of the invoice's operation: without the factory titles the
    // integration refuses it.
    void CondicaoDePagamento()
    {
        nota.Cabecalho["DEPARTAMENTO"] = "4";
        nota.Extras << "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'FORNECEDOR', 'J')"
                    << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
                       " values (1, 1, 4, 'P')"
                    << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                       " values (1, 10, 'F', 'A PRAZO')"
                    << "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)"
                    << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                       " CONDICAO, VAL_OPERACAO_CONDICAO) values (1, 1, 88, 1, 10, 60.00)";
    }
    // The same condition with a factory title of the operation still open:
    // the consolidation counts the integration as done and commits.
    void IntegracaoDispensada()
    {
        CondicaoDePagamento();
        nota.Extras << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, "
                       "OPERACAO, SITUACAO_FAT_FABRICA) values (1, 1, 9, '1', 500, 'PG', 77, 'A')";
    }
};

} // namespace

TEST_F(PendenteConsolidado, ChegadaAlocadaUmaVezComANota)
{
    IntegracaoDispensada();
    nota.Grava(db);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro);
    EXPECT_EQ(Texto("select STATUS from FAT_MOVIMENTO_CAPA"), "F");
    EXPECT_EQ(Valor("select SITUACAO from OFI_PECA_SOLICITADA"), 2);
    EXPECT_EQ(Valor("select QTD_ALOCADA from OFI_PECA_SOLICITADA"), 6);
    EXPECT_EQ(Valor("select count(*) from OFI_PECA_OS"), 1);
    EXPECT_EQ(Valor("select QUANTIDADE from OFI_PECA_OS"), 6);
    EXPECT_EQ(Valor("select QTD_ORCADA from PEC_ITEM_REVENDA"), 6);
    EXPECT_EQ(Texto("select STATUS_PROVIDENCIA from OFI_PECA_PENDENTE"), "6");
    EXPECT_EQ(Logs(), 1);
    // The opener of the request is told that part of it arrived.
    EXPECT_EQ(Valor("select count(*) from GER_MENSAGEM"), 1);
    EXPECT_EQ(Valor("select USUARIO_DESTINO from GER_MENSAGEM where USUARIO_ORIGEM = 3"), 7);
    EXPECT_EQ(Texto("select ASSUNTO from GER_MENSAGEM"), "CHEGADA PARCIAL DE ITEM PENDENTE EMP/REV: 1/1");
}

TEST_F(PendenteConsolidado, IntegracaoRecusadaDesfazAChegada)
{
    CondicaoDePagamento();
    nota.Grava(db);
    Valida();
    EXPECT_TRUE(erro);
    EXPECT_EQ(Texto("select STATUS from FAT_MOVIMENTO_CAPA"), "A");
    EXPECT_EQ(Valor("select SITUACAO from OFI_PECA_SOLICITADA"), 4);
    EXPECT_EQ(Valor("select QTD_ALOCADA from OFI_PECA_SOLICITADA"), 0);
    EXPECT_EQ(Valor("select count(*) from OFI_PECA_OS"), 0);
    EXPECT_EQ(Valor("select QTD_ORCADA from PEC_ITEM_REVENDA"), 0);
    EXPECT_EQ(Valor("select count(*) from GER_MENSAGEM"), 0);
    EXPECT_FALSE(conexao->EmTransacao());
    // The arrival had run (its trace went out) before the rollback undid it.
    EXPECT_EQ(Logs(), 1);
}

// An entry of 5 (lines of 2 and 3) for the request of 2 of contact 50 and an
// older one of 4 of contact 49: 4 and 1 are allocated, nothing more; the
// other line of the item in contact 50's attendance, on no order, stays.
TEST_F(PendenteConsolidado, ChegadaRepartidaNaoPassaDaNota)
{
    IntegracaoDispensada();
    nota.Itens[1]["QUANTIDADE"] = Num(3);
    nota.Extras
        << "update OFI_PECA_SOLICITADA set QUANTIDADE = 2"
        << "update OFI_PECA_PENDENTE set QUANTIDADE = 2, STATUS_PROVIDENCIA = '0'"
        << "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
           "ITEM_ESTOQUE, QUANTIDADE, QTD_ALOCADA, SITUACAO) values (1, 1, 50, 1, 2, 101, 3, 0, 4)"
        << "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, DTA_CONTATO) "
           "values (1, 1, 49, 'O', 'A', '2026-01-15')"
        << "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, VENDEDOR) values (1, 1, 49, 33)"
        << "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO, "
           "TIPO_SERVICO_OS) values (1, 1, 49, 1, 'I', 'I')"
        << "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS, SITUACAO_OS, SERVICO_INTERNO) "
           "values (1, 1, 49, 699, '1', '1')"
        << "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
           "ITEM_ESTOQUE, QUANTIDADE, QTD_ALOCADA, SITUACAO) values (1, 1, 49, 1, 1, 101, 4, 0, 4)"
        << "insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, NRO_OS, "
           "NRO_SOLICITACAO, NRO_LANCAMENTO, PEDIDO, REVENDA_PEDIDO, QUANTIDADE, STATUS_PROVIDENCIA) values "
           "(1, 1, 49, 101, 1, 699, 1, 1, 900, 1, 4, '0')";
    nota.Grava(db);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro);

    EXPECT_EQ(Linhas("select CONTATO, NRO_LANCAMENTO, SITUACAO, cast(QTD_ALOCADA as integer) from OFI_PECA_SOLICITADA "
                     "order by CONTATO, NRO_LANCAMENTO"),
              QStringList({"49|1|2|4", "50|1|2|1", "50|2|4|0"}));
    EXPECT_EQ(Linhas("select CONTATO, cast(QUANTIDADE as integer) from OFI_PECA_OS order by CONTATO"),
              QStringList({"49|4", "50|1"}));
    EXPECT_EQ(Valor("select QTD_ORCADA from PEC_ITEM_REVENDA"), 5);
    EXPECT_EQ(Linhas("select CONTATO, STATUS_PROVIDENCIA from OFI_PECA_PENDENTE order by CONTATO"),
              QStringList({"49|7", "50|6"}));
    EXPECT_EQ(Logs(), 1);
}

// A request allocated in full (8 of 8) but still waiting gets no OS line and
// no reservation from a later entry.
TEST_F(PendenteConsolidado, RequisicaoJaAlocadaNaoGanhaLinha)
{
    IntegracaoDispensada();
    nota.Extras << "update OFI_PECA_SOLICITADA set QTD_ALOCADA = 8, SITUACAO = 2"
                << "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
                   "NRO_LANCAMENTO_SOL, ITEM_ESTOQUE, QUANTIDADE) values (1, 1, 700, 1, 50, 1, 1, 101, 8)";
    nota.Grava(db);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro);

    EXPECT_EQ(Linhas("select CONTATO, cast(QUANTIDADE as integer) from OFI_PECA_OS"), QStringList({"50|8"}));
    EXPECT_EQ(Valor("select QTD_ALOCADA from OFI_PECA_SOLICITADA"), 8);
    EXPECT_EQ(Valor("select QTD_ORCADA from PEC_ITEM_REVENDA"), 8);
    EXPECT_EQ(Texto("select STATUS_PROVIDENCIA from OFI_PECA_PENDENTE"), "6");
}
