// A purchase consolidated with the installed postings, then cancelled with an
// origin amount to give back to its supplier: the remainder becomes a payable
// or an advance of the supplier's, with an alert to the users the dealership
// names, and the rest of the invoice's titles are undone as ever.
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "platform/rtl/Clock.h"
#include "postagens_apoio.h"

#include <optional>

namespace {

// Purchase 1001 of supplier 20, FATOPERACAO 800, OPERACAO 8000, entered on
// 20/05/2025: condition 10 of 1000.00 in two installments, 200.00 in cash on
// box 1 (open that day) and an advance of 300.00 to the supplier (condition
// 12 of -300.00).
class PostagensDevolucaoValor : public PostagensInstaladas
{
protected:
    // Prepares a purchase of 900.00 net (1000.00 term plus 200.00 cash less the 300.00 advance).
    // Each row below is what the integration reads: the term split 50/50 over 30 and 60 days gives
    // the two 500.00 payables, and the numerators give the cash posting 4001.
    void SetUp() override
    {
        PostagensInstaladas::SetUp();
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 5, 20));
        // The fixed instant is the DTA_MENSAGEM the alerts carry, 2025-05-20 10:15:30, so the
        // expected messages can be compared whole.
        relogio.emplace(std::make_shared<rtl::FixedClock>(rtl::EncodeDate(2025, 5, 20) +
                                                          rtl::EncodeTime(10, 15, 30, 0)));
        // Client 20 is FAT_CLIENTE's 'Auto Peças D''Oeste', the name the alert text ends with.
        nota.Cabecalho["CLIENTE"] = "20";
        nota.Cabecalho["CONTATO"] = "555";
        nota.Cabecalho["OPERACAO"] = "8000";
        nota.Cabecalho["FATOPERACAO"] = "800";
        nota.Cabecalho["DEPARTAMENTO"] = "3";
        nota.Cabecalho["USUARIO"] = "12";
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2025-05-20");
        nota.Cabecalho["DTA_DOCUMENTO"] = Txt("2025-05-20");
        nota.AdicionaItem(900);
        nota.Extras
            << "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (20, 'Auto Peças D''Oeste', 'J')"
            << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 3, 'P')"
            << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
               " values (1, 10, 'F', 'A PRAZO')"
            << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
               " values (1, 11, 'C', 'A VISTA')"
            << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
               " values (1, 12, 'A', 'ADIANTAMENTO')"
            << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
               " values (1, 10, 30, 50)"
            << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
               " values (1, 10, 60, 50)"
            << "insert into FIN_PARAMETRO (EMPRESA, REVENDA, TITPAGAR_CONSIDERA_CALENDARIO,"
               " NAOGERAR_TITPAGAR_MENOR_DTPROC, USU_ALERTA_DEVOLUCAO) values (1, 1, 'N', 'N', '1,2')"
            << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
               " VAL_OPERACAO_CONDICAO) values (1, 1, 800, 1, 10, 1000.00)"
            << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
               " VAL_OPERACAO_CONDICAO, CAIXA) values (1, 1, 800, 2, 11, 200.00, 1)"
            << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
               " VAL_OPERACAO_CONDICAO) values (1, 1, 800, 3, 12, -300.00)"
            << "insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA, OPERACIONAL) values (1, 1, 1, 'CAIXA', 'S')"
            << "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
               " values (1, 1, 1, '2025-05-20', 5000.00, 'N')"
            << "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
               " values (1, 1, 'LANCA_CAIXA', 'FIN_TITULO', 4001)"
            << "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
               " values (1, 1, 'OPERACAO', 'GER_OPERACAO', 9001)"
            << "insert into GER_USUARIO (USUARIO) values (1)" << "insert into GER_USUARIO (USUARIO) values (2)"
            << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE)"
               " values (1, 1, 101, 5, 50.00)";
    }
    // The fixed clock is released before the base fixture tears down, the reverse of the order
    // SetUp took.
    void TearDown() override
    {
        relogio.reset();
        PostagensInstaladas::TearDown();
    }
    // The consolidation, then the origin amount of 100.00 under the invoice
    // and its operation.
    void Consolida()
    {
        // The invoice is recorded, then consolidated. An ASSERT here leaves only this helper, so
        // each test's own checks still run afterwards.
        nota.Grava(db);
        ASSERT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
        // Title 77 carries this invoice's FATOPERACAO 800 and OPERACAO 8000, so its 100.00 is the
        // amount the cancellation hands back to the supplier.
        db.exec("insert into FIN_TITULO_ORIGEM (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, FATOPERACAO,"
                " OPERACAO, VAL_TITULO) values (1, 1, 77, '01', 20, 'CP', 800, 8000, 100.00)");
    }
    // Runs the financial integration of operation 800 with "C", inside a transaction of its own.
    // The transaction is committed whatever the result, so the queries that follow see what was
    // written.
    bool Cancela()
    {
        TSQLConnection *c = conexao->SQLConnection;
        TDBXTransaction *t = c->BeginTransaction();
        const bool ok = postagens->FinanceiroServer()->IntegraFinanceiro(
            c, 1, 1, 800, "INTERBASE", "S", "C", "20/05/2025", &callback, -1, QString(), QString(), -1);
        c->CommitFreeAndNil(t);
        return ok;
    }
    // One string per title, TIPO/TITULO/DUPLICATA/CLIENTE/VAL_TITULO/PAGAR_RECEBER/STATUS, ordered
    // so the expected lists can be compared as written.
    QStringList Titulos()
    {
        return Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || CLIENTE || '/' ||"
                      " cast(VAL_TITULO as varchar(20)) || '/' || PAGAR_RECEBER || '/' || STATUS from FIN_TITULO"
                      " order by TIPO, TITULO, DUPLICATA");
    }
    // Ordered by USUARIO_DESTINO, so user 1's alert comes before user 2's.
    QStringList Alertas()
    {
        return Linhas("select USUARIO_DESTINO || '/' || cast(DTA_MENSAGEM as varchar(24)) || '/' || USUARIO_ORIGEM"
                      " || '/' || ASSUNTO || '/' || MENSAGEM || '/' || SITUACAO from GER_MENSAGEM"
                      " order by USUARIO_DESTINO");
    }

    std::optional<rtl::ScopedClock> relogio;
};

} // namespace

// The term of 1000.00 becomes 01 and 02 of 500.00 each. The advance stands as AD/1 for 300.00, and
// the cash is CX/4001 for 200.00, marked paid (PT).
TEST_F(PostagensDevolucaoValor, RestoViraPagarOuAdiantamentoDoFornecedor)
{
    Consolida();
    ASSERT_EQ(Titulos(), QStringList({"AD/1/00/20/300.00/P/EM", "CP/1001/01/20/500.00/P/EM",
                                      "CP/1001/02/20/500.00/P/EM", "CX/4001/00/20/200.00/P/PT"}));
    EXPECT_TRUE(Cancela()) << callback.Recebidas.join('|').toStdString();
    // The advance started the return and stays open; the payables are gone,
    // the cash is reversed, and 100.00 is owed to the supplier.
    EXPECT_EQ(Titulos(), QStringList({"AD/1/00/20/300.00/P/EM", "CP/1001/03/20/100.00/P/EM",
                                      "CX/4001/00/20/200.00/P/PT", "CX/4002/00/20/200.00/R/PT"}));
    // USU_ALERTA_DEVOLUCAO '1,2' sends one identical alert to each user, with origin user 0 and
    // SITUACAO 'N'.
    const QString alerta = QStringLiteral("/2025-05-20 10:15:30.0000/0/AVISO CRÉDITO REF. DEVOLUÇÃO/"
                                          "FOI LANÇADO UM TÍTULO A PAGAR PARA O CLIENTE: Auto Peças D'Oeste/N");
    // The payable takes installment 03, the next after 01 and 02, and the amount of origin title
    // 77. The reversal of the cash is the next number, 4002, on the receiving side (R).
    EXPECT_EQ(Alertas(), QStringList({"1" + alerta, "2" + alerta}));
}

TEST_F(PostagensDevolucaoValor, AdiantamentoDoQueEDevido)
{
    // Joins the other setup rows before Consolida records the invoice, so FIN_PARAMETRO already
    // has the setting when the cancellation reads it.
    nota.Extras << "update FIN_PARAMETRO set TIPO_DEVOLUCAO_AUTOMATICA = 2";
    Consolida();
    EXPECT_TRUE(Cancela()) << callback.Recebidas.join('|').toStdString();
    // The amount owed, not the first condition's 1000.00.
    EXPECT_EQ(Titulos(), QStringList({"AD/1/00/20/300.00/P/EM", "AD/2/00/20/100.00/P/EM",
                                      "CX/4001/00/20/200.00/P/PT", "CX/4002/00/20/200.00/R/PT"}));
    // Only user 1's message is checked, since the test above already showed that both users
    // receive the same text.
    EXPECT_EQ(Linhas("select MENSAGEM from GER_MENSAGEM where USUARIO_DESTINO = 1"),
              QStringList({"FOI LANÇADO UM ADIANTAMENTO PARA O CLIENTE: Auto Peças D'Oeste"}));
}
