// An entry invoice paid partly on term and partly with the client's credit,
// consolidated with the postings the general modules install: the payable,
// the payment of the credit and the client's movement date are committed
// with the invoice.
//
// Entry 1001 of client 500 (FATOPERACAO 88, OPERACAO 77, entered
// 02/03/2026), one item of 1,000.00: 600.00 on term (one installment of 30
// days) and 400.00 with the credit CR 14 of 400.00.
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "postagens_apoio.h"

namespace {

class ConsolidaCredito : public PostagensInstaladas
{
protected:
    void SetUp() override
    {
        PostagensInstaladas::SetUp();
        nota.Cabecalho["DEPARTAMENTO"] = "3";
        nota.Cabecalho["USUARIO"] = "12";
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2026-03-02");
        nota.Cabecalho["DTA_DOCUMENTO"] = Txt("2026-03-02");
        nota.AdicionaItem(1000);
        nota.Extras
            << "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, DTA_ULTIMO_MOVIMENTO, VAL_ULTIMA_FATURA,"
               " VAL_ULTIMA_COMPRA) values (500, 'CLIENTE', 'F', '2026-01-10', 50.00, 60.00)"
            << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
               " values (1, 1, 3, 'O')"
            << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
               " values (1, 10, 'F', 'A PRAZO')"
            << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
               " values (1, 10, 30, 100)"
            << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
               " values (1, 50, 'V', 'CREDITO')"
            << "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)"
            << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
               " VAL_OPERACAO_CONDICAO) values (1, 1, 88, 1, 10, 600.00)"
            << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
               " VAL_OPERACAO_CONDICAO) values (1, 1, 88, 2, 50, 400.00)"
            << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO,"
               " STATUS, DEPARTAMENTO) values (1, 1, 14, '01', 500, 'CR', 400.00, 'EM', 3)";
    }
};

} // namespace

TEST_F(ConsolidaCredito, PrazoECreditoGravadosComANota)
{
    nota.Grava(db);
    ASSERT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro) << callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(Coluna("select STATUS from FAT_MOVIMENTO_CAPA").toString().trimmed(), "F");
    EXPECT_EQ(Coluna("select TITULO || ' ' || DUPLICATA || ' ' || cast(VAL_TITULO as varchar(20))"
                     " from FIN_TITULO where TIPO = 'CP'")
                  .toString(),
              "1001 01 600.00");
    EXPECT_EQ(Coluna("select NRO_PAGAMENTO || ' ' || cast(VAL_PAGAMENTO as varchar(20)) from FIN_TITULO_PAGAMENTO"
                     " where TITULO = 14")
                  .toString(),
              "1 400.00");
    EXPECT_EQ(Coluna("select STATUS from FIN_TITULO where TITULO = 14").toString().trimmed(), "PT");
    // A purchase moves only the client's movement date.
    EXPECT_EQ(Coluna("select DTA_ULTIMO_MOVIMENTO || ' ' || cast(VAL_ULTIMA_FATURA as varchar(20)) || ' ' ||"
                     " cast(VAL_ULTIMA_COMPRA as varchar(20)) from FAT_CLIENTE where CLIENTE = 500")
                  .toString(),
              "2026-03-02 50.00 60.00");
}
