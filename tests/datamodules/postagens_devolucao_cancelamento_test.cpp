// A customer's return consolidated through the installed postings, then its
// financial integration cancelled in mode "C" in a transaction the test
// commits: the returns it wrote on the sale's receivables are taken back.
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "gen_fixture.h"
#include "postagens_apoio.h"

namespace {

// The return NF 1001 (FATOPERACAO 910, OPERACAO 9100) of part of the sale NF
// 4711 (FATOPERACAO 900, OPERACAO 9000) of client 500, integrated in mode
// "N" into three receivables of 100.00 (the writer sets no exclusion mark);
// one term condition of the return with automatic return.
class CancelamentoDevolucaoPostada : public PostagensInstaladas
{
protected:
    void SetUp() override
    {
        PostagensInstaladas::SetUp();
        nota.Cabecalho["CONTATO"] = "5";
        nota.Cabecalho["OPERACAO"] = "9100";
        nota.Cabecalho["FATOPERACAO"] = "910";
        nota.AdicionaItem(1000);
    }
    void Consolida(double valor)
    {
        DevolucaoDoCliente();
        nota.Extras
            << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO,"
               " DEVOLUCAO_AUTOMATICA) values (1, 21, 'F', 'VENDA EM 3 VEZES', 'S')"
            << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
               " values (1, 21, 30, 33.3333)"
            << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
               " values (1, 21, 60, 33.3333)"
            << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
               " values (1, 21, 90, 33.3334)"
            << "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S51', 'S', 'N')"
            << "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
               " TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, DTA_ENTRADA_SAIDA,"
               " DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL, STATUS)"
               " values (1, 1, 4711, '1', 'S51', 1, 900, 9000, 500, 4, '2026-02-01', '2026-02-01', 7, 300.00, 'F')"
            << "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
               " TIPO_TRANSACAO, CONTADOR, ORDEM) values (1, 1, 4711, '1', 'S51', 1, 1)"
            << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
               " VAL_OPERACAO_CONDICAO) values (1, 1, 900, 1, 21, 300.00)";
        nota.Extras << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
                       " VAL_OPERACAO_CONDICAO) values (1, 1, 910, 1, 20, " +
                           QString::number(valor, 'f', 2) + ")";
        nota.Grava(db);
        // The sale integrated first: its receivables as the writer leaves them.
        TSQLConnection *c = conexao->SQLConnection;
        TDBXTransaction *t = c->BeginTransaction();
        const bool integrada = postagens->FinanceiroServer()->IntegraFinanceiro(
            c, 1, 1, 900, "INTERBASE", "S", "N", "01/02/2026", &callback, 7, QString(), QString(), -1);
        c->CommitFreeAndNil(t);
        ASSERT_TRUE(integrada) << callback.Recebidas.join('|').toStdString();
        ASSERT_EQ(Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || VAL_TITULO || '/' ||"
                         " coalesce(EXCLUI_TITULO_NA_DEVOLUCAO, 'null') from FIN_TITULO order by DUPLICATA"),
                  QStringList({"CR/4711/01/100.00/null", "CR/4711/02/100.00/null", "CR/4711/03/100.00/null"}));
        ASSERT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
        ASSERT_FALSE(erro) << callback.Recebidas.join('|').toStdString();
    }
    bool Cancela()
    {
        TSQLConnection *c = conexao->SQLConnection;
        TDBXTransaction *t = c->BeginTransaction();
        callback.Recebidas.clear();
        const bool cancelado = postagens->FinanceiroServer()->IntegraFinanceiro(
            c, 1, 1, 910, "INTERBASE", "S", "C", "02/03/2026", &callback, 7, QString(), QString(), -1);
        c->CommitFreeAndNil(t);
        return cancelado;
    }
    QStringList Devolucoes()
    {
        return Linhas("select DUPLICATA || '/' || VAL_DEVOLUCAO || '/' || OPERACAO from FIN_DEVOLUCAO"
                      " order by DUPLICATA");
    }
    QStringList Status() { return Linhas("select STATUS from FIN_TITULO where TITULO = 4711 order by DUPLICATA"); }

    void DiferencaExcluida(const char *automatica)
    {
        Consolida(350.00);
        ASSERT_EQ(Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || VAL_TITULO from FIN_TITULO"
                         " where OPERACAO = 9100"),
                  QStringList({"CP/1001/01/50.00"}));
        db.exec(QStringLiteral("update FIN_PARAMETRO set DEVOLUCAO_AUTOMATICA = '") + QLatin1String(automatica) +
                QLatin1Char('\''));
        EXPECT_TRUE(Cancela()) << callback.Recebidas.join('|').toStdString();
        EXPECT_EQ(Linhas("select count(*) from FIN_TITULO where OPERACAO = 9100"), QStringList({"0"}));
        EXPECT_EQ(Devolucoes(), QStringList());
        EXPECT_EQ(Status(), QStringList({"EM", "EM", "EM"}));
    }
};

} // namespace

// Automatic return on: the returns the cancelled return wrote on the
// unmarked receivables go, and the three are open again.
TEST_F(CancelamentoDevolucaoPostada, ComDevolucaoAutomatica)
{
    Consolida(250.00);
    ASSERT_EQ(Devolucoes(), QStringList({"01/100.00/9100", "02/100.00/9100", "03/50.00/9100"}));
    ASSERT_EQ(Status(), QStringList({"DE", "DE", "PP"}));
    EXPECT_TRUE(Cancela()) << callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(Devolucoes(), QStringList());
    EXPECT_EQ(Status(), QStringList({"EM", "EM", "EM"}));
    EXPECT_FALSE(conexao->EmTransacao());
}

// Automatic return off before the cancellation: the return rows under the
// return's operation go; a title the client paid 20.00 on is "PP".
TEST_F(CancelamentoDevolucaoPostada, SemDevolucaoAutomatica)
{
    Consolida(250.00);
    db.load({"update FIN_PARAMETRO set DEVOLUCAO_AUTOMATICA = 'N'",
             "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO,"
             " VAL_PAGAMENTO, TIPO_COBRANCA) values (1, 1, 4711, '03', 500, 'CR', 1, 20.00, 'C')"});
    EXPECT_TRUE(Cancela()) << callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(Devolucoes(), QStringList());
    EXPECT_EQ(Status(), QStringList({"EM", "EM", "PP"}));
}

// Returned 350.00: the 50.00 no receivable took became the return's own
// payable, which the cancellation deletes, on either path.
TEST_F(CancelamentoDevolucaoPostada, TituloDaDiferencaExcluidoComDevolucaoAutomatica)
{
    DiferencaExcluida("S");
}

TEST_F(CancelamentoDevolucaoPostada, TituloDaDiferencaExcluidoSemDevolucaoAutomatica)
{
    DiferencaExcluida("N");
}
