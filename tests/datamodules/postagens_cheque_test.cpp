// An invoice paid by a post-dated cheque consolidated with the postings the
// general modules install: a good cheque is committed with the invoice, a
// cheque number that is not a whole number rolls the whole consolidation
// back with the builders' text followed by the integration's failure.
//
// Entry 1001 of client 500 (FATOPERACAO 88, OPERACAO 77, department 3 'O',
// entered 02/03/2026), one item of 1,000.00, paid by condition 30 ('P').
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "postagens_apoio.h"

namespace {

class ConsolidaCheque : public PostagensInstaladas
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
            << "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'CLIENTE', 'F')"
            << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
               " values (1, 1, 3, 'O')"
            << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
               " values (1, 30, 'P', 'CHEQUE PRE')"
            << "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)";
    }
    void Cheque(const char *numero)
    {
        nota.Extras << QStringLiteral("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO,"
                                      " CONTADOR, CONDICAO, VAL_OPERACAO_CONDICAO, NUMERO_CHEQUE,"
                                      " DTA_VENCIMENTO_CHEQUE, NRO_BANCO_CHEQUE, AGENCIA_CHEQUE)"
                                      " values (1, 1, 88, 1, 30, 1000.00, '") +
                           QString::fromLatin1(numero) + QStringLiteral("', '2026-04-15', '341', '1234')");
    }
};

} // namespace

TEST_F(ConsolidaCheque, ChequeGravadoComANota)
{
    Cheque("123456");
    nota.Grava(db);
    ASSERT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro) << callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(Coluna("select STATUS from FAT_MOVIMENTO_CAPA").toString().trimmed(), "F");
    EXPECT_EQ(Coluna("select TIPO || ' ' || TITULO || ' ' || DUPLICATA || ' ' || BANCO_FAVORECIDO || ' ' ||"
                     " AGENCIA_FAVORECIDO || ' ' || cast(VAL_TITULO as varchar(20)) from FIN_TITULO")
                  .toString(),
              "CH 123456 00 341 1234 1000.00");
    EXPECT_EQ(Coluna("select count(*) from GER_PORTARIA where TIPO = 'CH'").toInt(), 1);
}

TEST_F(ConsolidaCheque, NumeroDoChequeQueNaoEhNumeroDesfazTudo)
{
    Cheque("12A4");
    nota.Grava(db);
    // The validation itself completes; the consolidation reports its failure.
    EXPECT_TRUE(Valida());
    EXPECT_TRUE(erro);
    const QString recusa = QString::fromUtf8("mtError#$#'12A4' não é um número válido para o comando SQL");
    const qsizetype onde = callback.Recebidas.indexOf(recusa);
    ASSERT_GE(onde, 0) << callback.Recebidas.join('|').toStdString();
    ASSERT_LT(onde + 1, callback.Recebidas.size());
    EXPECT_TRUE(callback.Recebidas.at(onde + 1).contains("[Erro 2114]"))
        << callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(Coluna("select STATUS from FAT_MOVIMENTO_CAPA").toString().trimmed(), "A");
    EXPECT_EQ(Coluna("select count(*) from FIN_TITULO").toInt(), 0);
    EXPECT_EQ(Coluna("select count(*) from GER_PORTARIA").toInt(), 0);
}
