// A new vehicle's purchase consolidated with the postings the general modules
// install: the payable the title generation writes for the manufacturer gets
// the vehicle in its history and the purchase index of the vehicle's
// commercialisation type.
//
// Entry 1001 of supplier 800 (FATOPERACAO 88, OPERACAO 77, entered and
// documented 20/02/2026) bringing in vehicle 55 (chassis 9BWZZZ377VT004251,
// type 4) on a 30-day term condition.
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "postagens_apoio.h"

namespace {

class CompraVeiculo : public PostagensInstaladas
{
protected:
    void SetUp() override
    {
        PostagensInstaladas::SetUp();
        nota.Cabecalho["CLIENTE"] = "800";
        nota.Cabecalho["DEPARTAMENTO"] = "4";
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2026-02-20");
        nota.Cabecalho["DTA_DOCUMENTO"] = Txt("2026-02-20");
        nota.AdicionaItem(1000);
        nota.Extras
            << "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (800, 'MONTADORA', 'J')"
            << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
               " values (1, 1, 4, 'V')"
            << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
               " values (1, 10, 'F', 'A PRAZO')"
            << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
               " values (1, 10, 30, 100)"
            << "insert into FIN_PARAMETRO (EMPRESA, REVENDA, INDICE, TIPO_INDICE) values (1, 1, 3, 'IGPM')"
            << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
               " CONDICAO, VAL_OPERACAO_CONDICAO) values (1, 1, 88, 1, 10, 1000.00)"
            << "insert into VEI_TIPO_COMERCIALIZACAO (EMPRESA, TIPO_COMERCIALIZACAO, TIPO_INDICE)"
               " values (1, 4, 'INCC')"
            << "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, NOVO_USADO, TIPO_COMERCIALIZACAO,"
               " EMPRESA_NFENTRADA, REVENDA_NFENTRADA, NUMERO_NOTA_NFENTRADA, SERIE_NOTA_NFENTRADA,"
               " TIPO_TRANSACAO_NFENTRADA, CONTADOR_NFENTRADA)"
               " values (1, 55, '9BWZZZ377VT004251', 'N', 4, 1, 1, 1001, '1', 'E01', 1)"
            << "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
               " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO)"
               " values (1, 1, 1001, '1', 'E01', 1, 1, 55)";
    }
};

} // namespace

TEST_F(CompraVeiculo, TituloDaMontadoraComVeiculoEIndice)
{
    nota.Grava(db);
    ASSERT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(Coluna("select count(*) from FIN_TITULO").toInt(), 1);
    EXPECT_EQ(Coluna("select TIPO || ' ' || TITULO || ' ' || DUPLICATA || ' ' || CLIENTE from FIN_TITULO")
                  .toString(),
              "CP 1001 01 800");
    EXPECT_EQ(Coluna("select DTA_VENCIMENTO from FIN_TITULO").toDate(), QDate(2026, 3, 22));
    EXPECT_EQ(Coluna("select HISTORICO from FIN_TITULO").toString(),
              "LANCAMENTO REF. NOTA(S) FISCAL(IS) : 1001 OPERACAO: 88  COD. VEICULO: 55  CHASSI: "
              "9BWZZZ377VT004251 ");
    EXPECT_EQ(Coluna("select INDICE || ' ' || TIPO_INDICE from FIN_TITULO").toString(), "3 INCC");
}
