// The cancellation of an invoice's financial integration (IntegraFinanceiro
// in mode "C"): invoice 1001 of client 500 (fin_titulos_apoio.h), OPERACAO
// 300, FATOPERACAO 9, CONTATO 70, dated 14/02/2025, cancelled on 20/05/2025.
// The titles stand as the integration left them under operation 300.
#include "fin_titulos_apoio.h"
#include "server/udmGeralServer.h"
#include "support/FakesFinanceiro.h"
#include "support/ImprimeQString.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Brings CancelaIntegracao from TdmIntegracaoFinanceiraServer into the public section, so
// RecusasENadaPelaMetade can run the cancellation step directly, with Erro and DataAtual set by
// hand, instead of going through IntegraFinanceiro.
class ModuloCancela : public ModuloTitulos
{
public:
    using TdmIntegracaoFinanceiraServer::CancelaIntegracao;
};

// Fixture for every cancellation test. SetUp prepares the installation, the processing date, the
// numerators and one payment condition, and then replaces the module with a ModuloCancela. Each
// test adds the titles it needs with Titulo and Pagamento, then calls Cancela.
class Cancelamento : public NotaFinanceira
{
protected:
    void SetUp() override
    {
        NotaFinanceira::SetUp();
        // Paired with geral.Restaura() in TearDown.
        geral.Instala();
        // The processing date 20/05/2025 is the date that later shows up as DTA_CANCELAMENTO,
        // DTA_EMISSAO and DTA_ULTIMA_ALTERACAO ("2025-05-20") in the expected rows.
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 5, 20));
        // The numerators fix the keys of new rows. ChequesECartoes expects new operations 9001 and
        // 9002 from OPERACAO. CaixaEstornadoNoSeuCaixa expects the reversal title 4001 from
        // LANCA_CAIXA.
        db.load({"insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
                 " values (1, 1, 'OPERACAO', 'GER_OPERACAO', 9001)",
                 "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
                 " values (1, 1, 'LANCA_CAIXA', 'FIN_TITULO', 4001)"});
        // A single condition row of condition 10, worth 1000.00. Tests that need more add rows
        // numbered from 2 upward.
        Condicao(1, 10, 1000.00);
        // The module from NotaFinanceira is released before the new one is built. modulo then owns
        // the ModuloCancela, and m is only a typed, non-owning view of that same object.
        modulo.reset();
        auto *c = new ModuloCancela;
        modulo.reset(c);
        m = c;
    }
    void TearDown() override
    {
        // The module goes first, then the general installation is restored, and only then does the
        // base fixture tear down.
        modulo.reset();
        geral.Restaura();
        NotaFinanceira::TearDown();
    }

    // A title of the invoice's operation.
    void Titulo(const char *tipo, int titulo, const char *duplicata, double valor, const char *status,
                const QString &extraColunas = QString(), const QString &extraValores = QString())
    {
        // Inserts a receivable-side ('R') title of client 500 under operation 300 with
        // USUARIO_OPERACAO 3. extraColunas and extraValores are pasted in as they are, so each
        // must start with ", " and name as many columns as values. For example, ", CAIXA,
        // DEPARTAMENTO" goes with ", 3, 4". The value is written with two decimals, e.g. 33.33.
        db.exec(QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                               " VAL_TITULO, STATUS, PAGAR_RECEBER, OPERACAO, USUARIO_OPERACAO") +
                extraColunas + QStringLiteral(") values (1, 1, ") + QString::number(titulo) + ", '" + duplicata +
                "', 500, '" + tipo + "', " + QString::number(valor, 'f', 2) + ", '" + status + "', 'R', 300, 3" +
                extraValores + ")");
    }
    void Pagamento(const char *tipo, int titulo, const char *duplicata, int nro, double valor)
    {
        // Inserts payment number nro with only the key columns and the value. DTA_PAGAMENTO and
        // OPERACAO stay unset, unlike the advance payments that other tests write by hand.
        db.exec(QStringLiteral("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE,"
                               " TIPO, NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, ") +
                QString::number(titulo) + ", '" + duplicata + "', 500, '" + tipo + "', " + QString::number(nro) +
                ", " + QString::number(valor, 'f', 2) + ")");
    }
    // Runs IntegraFinanceiro in mode "C" for FATOPERACAO 9 on 20/05/2025 and returns its success
    // flag. With the default usuario of -1, the titles keep USUARIO_OPERACAO 3 from Titulo.
    // Cancela(7) writes 7 instead.
    bool Cancela(int usuario = -1)
    {
        return m->IntegraFinanceiro(Compartilhada(), 1, 1, 9, "INTERBASE", "S", "C", "20/05/2025", &callback,
                                    usuario, QString(), QString(), -1);
    }
    // Renders each title as
    // TIPO/TITULO/DUPLICATA/STATUS/USUARIO_OPERACAO/DTA_CANCELAMENTO/OPERACAO, with 'null' for
    // empty columns, so the whole table compares as one list. A cancelled receivable reads like
    // "CR/1001/01/CA/3/2025-05-20/300".
    QStringList Titulos()
    {
        return Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || STATUS || '/' ||"
                      " coalesce(USUARIO_OPERACAO, 'null') || '/' || coalesce(cast(DTA_CANCELAMENTO as varchar(10)),"
                      " 'null') || '/' || OPERACAO from FIN_TITULO order by TIPO, TITULO, DUPLICATA");
    }

    // Installed in SetUp and restored in TearDown around each test.
    GeralInstalado geral;
    // Set in SetUp. It points at the object that modulo owns.
    ModuloCancela *m = nullptr;
};

// Receivables of the invoice are kept but marked CA with the cancellation date. The payable CP
// 7001 is removed together with its history, view and receipt rows. Title 1002, under operation
// 301, is left as it was.
TEST_F(Cancelamento, ReceberCanceladoPagarExcluido)
{
    Titulo("CR", 1001, "01", 500.00, "EM");
    Titulo("CR", 1001, "02", 500.00, "EM");
    Titulo("CP", 7001, "01", 200.00, "EM");
    db.load({"insert into FIN_HISTORICO_TITULO (EMPRESA_HISTORICO, REVENDA_HISTORICO, TITULO_HISTORICO,"
             " DUPLICATA_HISTORICO, CLIENTE_HISTORICO, TIPO_HISTORICO) values (1, 1, 7001, '01', 500, 'CP')",
             "insert into VWB_NOTAS_FA3 (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
             " values (1, 1, 7001, '01', 500, 'CP')",
             "insert into FIN_RECIBO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO)"
             " values (1, 1, 7001, '01', 500, 'CP', 1)",
             // Another invoice's title is not touched.
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS,"
             " OPERACAO) values (1, 1, 1002, '01', 500, 'CR', 10.00, 'EM', 301)"});
    // On failure, the collected messages are printed to show why the cancellation refused.
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    // CP 7001 is absent from the list, so the payable was deleted rather than marked.
    EXPECT_EQ(Titulos(), QStringList({"CR/1001/01/CA/3/2025-05-20/300", "CR/1001/02/CA/3/2025-05-20/300",
                                      "CR/1002/01/EM/null/null/301"}));
    // All three dependent tables of the payable must end up empty.
    for (const char *tabela : {"FIN_HISTORICO_TITULO", "VWB_NOTAS_FA3", "FIN_RECIBO"})
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from ") + tabela).toInt(), 0) << tabela;

    // The cancelling user is written when there is one.
    db.exec("update FIN_TITULO set STATUS = 'EM', DTA_CANCELAMENTO = null");
    // The earlier update reopened the titles, so this second run treats them again; user 7
    // replaces the 3 that Titulo wrote.
    EXPECT_TRUE(Cancela(7));
    EXPECT_EQ(Titulos().first(), "CR/1001/01/CA/7/2025-05-20/300");
}

// A payment on one installment blocks the cancellation of the whole invoice, for both a tiny
// amount (0.50) and a large one (100.00). The unpaid installment 01 stays EM as well.
TEST_F(Cancelamento, TituloComPagamentoParaOCancelamento)
{
    for (double valor : {0.50, 100.00}) {
        SCOPED_TRACE(valor);
        // Each pass starts with empty title and payment tables, so the second value is not mixed
        // with the first.
        db.load({"delete from FIN_TITULO", "delete from FIN_TITULO_PAGAMENTO"});
        Titulo("CR", 1001, "01", 500.00, "EM");
        Titulo("CR", 1001, "02", 500.00, "PP");
        Pagamento("CR", 1001, "02", 1, valor);
        // Cancela runs inside a transaction that the test rolls back. The titles are checked after
        // the rollback, so they must read exactly as inserted.
        TDBXTransaction *t = Compartilhada()->BeginTransaction();
        EXPECT_FALSE(Cancela());
        Compartilhada()->RollbackFreeAndNil(t);
        EXPECT_EQ(Titulos(), QStringList({"CR/1001/01/EM/3/null/300", "CR/1001/02/PP/3/null/300"}));
    }
}

// One title of every kind is paid in turn: the cancellation looks at every
// title before it changes any, so even without the caller's rollback nothing
// is written, and the message names the invoice, the title and its payment.
TEST_F(Cancelamento, PagamentoEmQualquerTituloRecusadoAntesDeMudarAlgo)
{
    // Payment types 'P' (cheque) and 'T' (card), so that the check and card titles below belong to
    // the invoice's conditions.
    db.load({"insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 11, 'P', 'CHEQUE')",
             "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 14, 'T', 'CARTAO')"});
    // Row 2 carries NUMERO_CHEQUE '880', which matches the title CH 880 inserted in every pass.
    Condicao(2, 11, 100.00, ", NUMERO_CHEQUE", ", '880'");
    Condicao(3, 14, 100.00);
    // A title to pay and the cause expected in the refusal message for it.
    struct Caso
    {
        const char *tipo;
        int titulo;
        const char *duplicata;
        double valor;
        const char *causa;
    };
    // The amounts in the causes use a decimal comma. For example, 33.33 paid on CT 5-03 must read
    // "(33,33)".
    const Caso casos[] = {
        {"CR", 1001, "02", 40.00, "o título CR 1001-02 do cliente 500 já tem pagamentos (40,00)"},
        {"CP", 7001, "01", 40.00, "o título CP 7001-01 do cliente 500 já tem pagamentos (40,00)"},
        {"CT", 5, "03", 33.33, "o título CT 5-03 do cliente 500 já tem pagamentos (33,33)"},
        {"CH", 880, "01", 100.00, "o título CH 880-01 do cliente 500 já tem pagamentos (100,00)"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.causa);
        // GER_PORTARIA is cleared too, because each pass inserts the same gatehouse row again.
        db.load({"delete from FIN_TITULO", "delete from FIN_TITULO_PAGAMENTO", "delete from GER_PORTARIA"});
        mensagens.clear();
        // Every pass builds the full set: one check, three receivables, three cards and one
        // payable. Only the paid title changes between cases.
        Titulo("CH", 880, "01", 100.00, "EM");
        for (const char *d : {"01", "02", "03"}) {
            Titulo("CR", 1001, d, 300.00, "EM");
            Titulo("CT", 5, d, 33.33, "EM");
        }
        Titulo("CP", 7001, "01", 100.00, "EM");
        // A release of check 880 that is awaiting the gate ('N'). It must survive the refused
        // cancellation as well.
        db.exec("insert into GER_PORTARIA (EMPRESA, REVENDA, OPERACAO, CONTADOR, TITULO, DUPLICATA, CLIENTE, TIPO,"
                " SITUACAO) values (1, 1, 9, 1, 880, '01', 500, 'CH', 'N')");
        Pagamento(c.tipo, c.titulo, c.duplicata, 1, c.valor);
        // A snapshot from Retrato, compared after the refusal with no rollback by the caller.
        // Equality shows the refusal happened before any row changed.
        const auto antes = Retrato({});
        EXPECT_FALSE(Cancela());
        EXPECT_EQ(Retrato({}), antes);
        // Exactly one message: the invoice number, the cause for the paid title, and the
        // instruction to reverse the payments.
        EXPECT_EQ(mensagens, QStringList({QStringLiteral("mtError#$#Nota fiscal 1001: cancelamento da integração "
                                                         "financeira não efetuado, ") +
                                          QString::fromUtf8(c.causa) +
                                          QStringLiteral(": estorne os pagamentos antes de cancelar a nota.")}));
    }
}

// The gatehouse releases the invoice wrote for its receivable, card and
// advance go with the cancellation while they await the gate ('N'); one used
// at the gate, and one another invoice wrote for the same advance, stay.
TEST_F(Cancelamento, LiberacoesDaPortariaNaoUsadasSaem)
{
    // Condition 30 is an advance type ('A').
    db.exec("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 30, 'A', 'ADTO')");
    // The advance condition's row 2, worth 400.00.
    Condicao(2, 30, 400.00);
    Titulo("CR", 1001, "01", 300.00, "EM");
    Titulo("CR", 1001, "02", 300.00, "EM");
    Titulo("CT", 5, "01", 100.00, "EM");
    // Advance 55 is partly paid (PP). Its payment of 400.00 on 14/02/2025 under operation 300 is
    // what links it to this invoice.
    db.load({"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS)"
             " values (1, 1, 55, '00', 500, 'AD', 1000.00, 'PP')",
             "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO,"
             " VAL_PAGAMENTO, DTA_PAGAMENTO, OPERACAO, REVENDA_PAGAMENTO) values (1, 1, 55, '00', 500, 'AD', 1,"
             " 400.00, '2025-02-14', 300, 1)"});
    // Builds one gatehouse release. CONTADOR = titulo * 10 + operacao keeps the rows distinct. AD
    // 55 gets 559 under operation 9 and 558 under operation 8.
    const auto liberacao = [](const char *tipo, int titulo, const char *duplicata, int operacao, const char *situacao) {
        return QStringLiteral("insert into GER_PORTARIA (EMPRESA, REVENDA, OPERACAO, CONTADOR, TITULO, DUPLICATA,"
                              " CLIENTE, TIPO, SITUACAO) values (1, 1, %1, %2, %3, '%4', 500, '%5', '%6')")
            .arg(QString::number(operacao), QString::number(titulo * 10 + operacao), QString::number(titulo),
                 QString::fromLatin1(duplicata), QString::fromLatin1(tipo), QString::fromLatin1(situacao));
    };
    // Under operation 9, CR 1001-01, CT 5 and AD 55 await the gate, while CR 1001-02 was used
    // ('S'). The fifth row is AD 55 under operation 8.
    db.load({liberacao("CR", 1001, "01", 9, "N"), liberacao("CR", 1001, "02", 9, "S"),
             liberacao("CT", 5, "01", 9, "N"), liberacao("AD", 55, "00", 9, "N"),
             liberacao("AD", 55, "00", 8, "N")});
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    // Only the used release and the one from operation 8 remain.
    EXPECT_EQ(Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || OPERACAO || '/' || SITUACAO"
                     " from GER_PORTARIA order by TIPO, OPERACAO"),
              QStringList({"AD/55/00/8/N", "CR/1001/02/9/S"}));
}

// A payable whose payments of 100.00 and -100.00 net to zero does not block the cancellation. The
// title and both payments are removed in either status.
TEST_F(Cancelamento, PagarComPagamentosQueSeAnulam)
{
    struct Caso
    {
        const char *status;
        // The number of rows left in total across FIN_DEVOLUCAO, FIN_DEVOLUCAO_CHEQUE and
        // FIN_TITULO_APROVACAO.
        int restantes;  // devoluções, devoluções de cheque, aprovações
    };
    // A payable already CA loses its return, check-return and approval rows (0 left). An EM
    // payable keeps all three (3 left).
    for (const Caso &c : {Caso{"CA", 0}, Caso{"EM", 3}}) {
        SCOPED_TRACE(c.status);
        // Every pass starts with the title, payment and the three dependent tables empty.
        db.load({"delete from FIN_TITULO", "delete from FIN_TITULO_PAGAMENTO", "delete from FIN_DEVOLUCAO",
                 "delete from FIN_DEVOLUCAO_CHEQUE", "delete from FIN_TITULO_APROVACAO"});
        Titulo("CP", 7001, "01", 200.00, c.status);
        Pagamento("CP", 7001, "01", 1, 100.00);
        Pagamento("CP", 7001, "01", 2, -100.00);
        db.load({"insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_DEVOLUCAO)"
                 " values (1, 1, 7001, '01', 500, 'CP', 1)",
                 "insert into FIN_DEVOLUCAO_CHEQUE (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
                 " values (1, 1, 7001, '01', 500, 'CP')",
                 "insert into FIN_TITULO_APROVACAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
                 " values (1, 1, 7001, '01', 500, 'CP')"});
        // The payments sum to zero, so no payment blocks the cancellation.
        EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
        // The payable is gone in both cases.
        EXPECT_TRUE(Titulos().isEmpty());
        EXPECT_EQ(db.scalar("select count(*) from FIN_TITULO_PAGAMENTO").toInt(), 0);
        EXPECT_EQ(db.scalar("select (select count(*) from FIN_DEVOLUCAO) + (select count(*) from"
                            " FIN_DEVOLUCAO_CHEQUE) + (select count(*) from FIN_TITULO_APROVACAO)"
                            " from RDB$DATABASE")
                      .toInt(),
                  c.restantes);
    }
}

// The invoice's checks and cards: the check that the invoice itself wrote is removed, while the
// other check and the card with a matching history are moved to new operations. The plain card is
// cancelled.
TEST_F(Cancelamento, ChequesECartoes)
{
    // The fake records accounting calls in chamadas. InstalaFake keeps it in place for this test's
    // scope.
    fakes::ContabilFake contabil;
    fakes::InstalaFake instala(contabil);
    // Four payment types for conditions 11 to 14: check, check proposal, card proposal and card.
    db.load({"insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 11, 'P', 'CHEQUE')",
             "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 12, 'H', 'CHEQUE PROPOSTA')",
             "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 13, 'R', 'CARTAO PROPOSTA')",
             "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 14, 'T', 'CARTAO')"});
    // Only row 2 names check 880. Rows 3 to 5 give the other types a place in the invoice's
    // conditions.
    Condicao(2, 11, 100.00, ", NUMERO_CHEQUE", ", '880'");
    Condicao(3, 12, 100.00);
    Condicao(4, 13, 100.00);
    Condicao(5, 14, 100.00);
    // CH 880 matches row 2's check number. CH 990 does not. CT 5 carries a history naming invoice
    // 1001 and operation 300. CT 6 has no history.
    Titulo("CH", 880, "01", 100.00, "EM");
    Titulo("CH", 990, "01", 100.00, "EM");
    Titulo("CT", 5, "01", 100.00, "EM", ", HISTORICO", ", 'X nf: 1001 Nova Operacao: 300'");
    Titulo("CT", 6, "01", 100.00, "EM");
    // A release of check 880 with no SITUACAO; it is expected to leave along with the check.
    db.exec("insert into GER_PORTARIA (EMPRESA, REVENDA, OPERACAO, CONTADOR, TITULO, DUPLICATA, CLIENTE, TIPO)"
            " values (1, 1, 9, 1, 880, '01', 500, 'CH')");
    // User 7 is passed so that the new operations record who made them.
    EXPECT_TRUE(Cancela(7)) << mensagens.join('|').toStdString();
    // CH 880 is gone. CH 990 and CT 5 are kept EM under the new operations 9001 and 9002 with the
    // history "Lançamento de cheque". CT 6 is cancelled and stays under 300.
    EXPECT_EQ(Linhas("select TIPO || '/' || TITULO || '/' || STATUS || '/' || OPERACAO || '/' ||"
                     " coalesce(HISTORICO, '') from FIN_TITULO order by TIPO, TITULO"),
              QStringList({"CH/990/EM/9001/Lançamento de cheque", "CT/5/EM/9002/Lançamento de cheque",
                           "CT/6/CA/300/"}));
    // The check's gatehouse release is removed.
    EXPECT_EQ(db.scalar("select count(*) from GER_PORTARIA").toInt(), 0);
    // Each new operation is written with user 7 and the description "Operacao Financeira".
    EXPECT_EQ(Linhas("select OPERACAO || '/' || USUARIO || '/' || DES_OPERACAO from GER_OPERACAO order by 1"),
              QStringList({"9001/7/Operacao Financeira", "9002/7/Operacao Financeira"}));
    // Two accounting entries are expected. The first is checked only at its start (operation 9001,
    // user 7) and its end.
    const QStringList lancamentos = contabil.chamadas.filter("LancaContabilidade(");
    ASSERT_EQ(lancamentos.size(), 2);
    EXPECT_TRUE(lancamentos[0].startsWith("LancaContabilidade(L,con,1,1,9001,9001,7,cb,null,"))
        << lancamentos[0].toStdString();
    EXPECT_TRUE(lancamentos[0].endsWith(",0,01,0,,0)")) << lancamentos[0].toStdString();
}

// A cash title of the invoice is reversed in the same cash box (3), whose balance for the
// processing date is still open (DIA_ENCERRADO 'N').
TEST_F(Cancelamento, CaixaEstornadoNoSeuCaixa)
{
    // Payment type 'C' for condition 20. Cash box 3 is active and has a balance row for
    // 20/05/2025.
    db.load({"insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 20, 'C', 'A VISTA')",
             "insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, OPERACIONAL, CAIXA_INATIVO) values (1, 1, 3, 'N', 'N')",
             "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
             " values (1, 1, 3, '2025-05-20', 0, 'N')"});
    // Row 2 pays 200.00 through cash box 3.
    Condicao(2, 20, 200.00, ", CAIXA", ", 3");
    // A CX title for cash box 3 and department 4. The update that follows turns it to the paying
    // side ('P').
    Titulo("CX", 3999, "00", 200.00, "PT", ", CAIXA, DEPARTAMENTO", ", 3, 4");
    db.exec("update FIN_TITULO set PAGAR_RECEBER = 'P'");
    // The messages are printed if the reversal of the cash title fails.
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    // The reversal takes number 4001 from LANCA_CAIXA and sits on the opposite side ('R') in the
    // same box, for the same 200.00, dated on the processing date. Its history names CONTATO 70
    // and the client.
    EXPECT_EQ(Linhas("select TITULO || '/' || PAGAR_RECEBER || '/' || CAIXA || '/' || cast(VAL_TITULO as varchar(20))"
                     " || '/' || cast(DTA_EMISSAO as varchar(10)) || '/' || HISTORICO from FIN_TITULO"
                     " where TITULO = 4001"),
              QStringList({"4001/R/3/200.00/2025-05-20/Ref. Cancelamento Nota(s) Fiscal(is): 70 Cliente: "
                           "OFICINA D'ÁVILA"}));
}

// Only the advance payment made by operation 300 is reversed, whether the advance title sits in
// dealership 1 or 2. The earlier payment from operation 100 stays.
TEST_F(Cancelamento, AdiantamentoDaCondicaoEstornado)
{
    db.exec("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 30, 'A', 'ADTO')");
    Condicao(2, 30, 400.00);
    // REVENDA_PAGAMENTO is 1 in both passes, while the title's REVENDA changes.
    for (int revenda : {1, 2}) {
        SCOPED_TRACE(revenda);
        db.load({"delete from FIN_TITULO", "delete from FIN_TITULO_PAGAMENTO", "delete from FIN_RECIBO"});
        const QString r = QString::number(revenda);
        // Advance 55 of 1000.00 is fully paid (PT) by 600.00 from operation 100 and 400.00 from
        // operation 300, with a receipt for each payment.
        db.load({"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS)"
                 " values (1, " + r + ", 55, '00', 500, 'AD', 1000.00, 'PT')",
                 "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                 " NRO_PAGAMENTO, VAL_PAGAMENTO, DTA_PAGAMENTO, OPERACAO, REVENDA_PAGAMENTO) values (1, " + r +
                     ", 55, '00', 500, 'AD', 1, 600.00, '2025-01-10', 100, 1)",
                 "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                 " NRO_PAGAMENTO, VAL_PAGAMENTO, DTA_PAGAMENTO, OPERACAO, REVENDA_PAGAMENTO) values (1, " + r +
                     ", 55, '00', 500, 'AD', 2, 400.00, '2025-02-14', 300, 1)",
                 "insert into FIN_RECIBO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO)"
                 " values (1, " + r + ", 55, '00', 500, 'AD', 1)",
                 "insert into FIN_RECIBO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO)"
                 " values (1, " + r + ", 55, '00', 500, 'AD', 2)"});
        EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
        // Payment 2 and its receipt are removed, and payment 1 is kept.
        EXPECT_EQ(Linhas("select NRO_PAGAMENTO from FIN_TITULO_PAGAMENTO"), QStringList({"1"}));
        EXPECT_EQ(Linhas("select NRO_PAGAMENTO from FIN_RECIBO"), QStringList({"1"}));
        // One payment of 600.00 is left out of 1000.00, so the status drops to PP and the
        // last-change date becomes the processing date.
        EXPECT_EQ(Linhas("select STATUS || '/' || cast(DTA_ULTIMA_ALTERACAO as varchar(10)) from FIN_TITULO"),
                  QStringList({"PP/2025-05-20"}));
    }
}

// Two advance conditions of 100.00: the first advance (55, 20.00 of it used
// before) could cover only 80.00 and another of the client (56) paid the
// other 120.00. The payments are found by what links them to the invoice,
// not by the conditions' amounts.
class CancelamentoAdiantamentos : public Cancelamento
{
protected:
    // Both advances are fully paid (PT). The payments of operation 300 (55-2 for 80.00 and 56-1
    // for 120.00) total 200.00, the sum of the two conditions, but neither matches a single
    // condition's 100.00.
    void SetUp() override
    {
        Cancelamento::SetUp();
        db.exec("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                " values (1, 30, 'A', 'ADTO')");
        // Two rows of the same advance condition, each worth 100.00.
        Condicao(2, 30, 100.00);
        Condicao(3, 30, 100.00);
        // Builds an advance payment dated 14/02/2025. valor is pasted as SQL text, e.g. "80.00".
        const auto pagamento = [](int titulo, int nro, const char *valor, int operacao) {
            return QStringLiteral("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE,"
                                  " TIPO, NRO_PAGAMENTO, VAL_PAGAMENTO, DTA_PAGAMENTO, OPERACAO, REVENDA_PAGAMENTO)"
                                  " values (1, 1, %1, '00', 500, 'AD', %2, %3, '2025-02-14', %4, 1)")
                .arg(QString::number(titulo), QString::number(nro), QString::fromLatin1(valor),
                     QString::number(operacao));
        };
        // Builds the receipt for an advance payment.
        const auto recibo = [](int titulo, int nro) {
            return QStringLiteral("insert into FIN_RECIBO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                                  " NRO_PAGAMENTO) values (1, 1, %1, '00', 500, 'AD', %2)")
                .arg(QString::number(titulo), QString::number(nro));
        };
        // Advance 55 (100.00) has 20.00 from operation 100 and 80.00 from operation 300. Advance
        // 56 (120.00) has 120.00 from operation 300. Every payment has a receipt.
        db.load({"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS)"
                 " values (1, 1, 55, '00', 500, 'AD', 100.00, 'PT')",
                 "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS)"
                 " values (1, 1, 56, '00', 500, 'AD', 120.00, 'PT')",
                 pagamento(55, 1, "20.00", 100), recibo(55, 1), pagamento(55, 2, "80.00", 300), recibo(55, 2),
                 pagamento(56, 1, "120.00", 300), recibo(56, 1)});
    }
    // Lists the remaining payments as TITULO/NRO_PAGAMENTO.
    QStringList Pagamentos()
    {
        return Linhas("select TITULO || '/' || NRO_PAGAMENTO from FIN_TITULO_PAGAMENTO order by TITULO, NRO_PAGAMENTO");
    }
};

TEST_F(CancelamentoAdiantamentos, DevolvidosQualquerQueSejaOValorPago)
{
    // The run should succeed without any message, not even a warning.
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    // Both payments of operation 300 go, even though 120.00 is more than a condition's 100.00.
    // Payment 55/1 from operation 100 stays.
    EXPECT_EQ(Pagamentos(), QStringList({"55/1"}));
    EXPECT_EQ(Linhas("select TITULO || '/' || NRO_PAGAMENTO from FIN_RECIBO"), QStringList({"55/1"}));
    // Advance 55 still holds 20.00 of 100.00, so it drops to PP. Advance 56 has nothing left, so
    // it becomes EM. Both take the processing date.
    EXPECT_EQ(Linhas("select TITULO || '/' || STATUS || '/' || cast(DTA_ULTIMA_ALTERACAO as varchar(10))"
                     " from FIN_TITULO where TIPO = 'AD' order by TITULO"),
              QStringList({"55/PP/2025-05-20", "56/EM/2025-05-20"}));
}

TEST_F(CancelamentoAdiantamentos, PagamentoQueNaoSaiFalhaOCancelamento)
{
    // The trigger makes the delete of any payment of advance 56 fail, while the payments of 55 can
    // still be deleted.
    db.load({"create exception E_PAGAMENTO_PRESO 'pagamento preso'",
             "create trigger T_PAGAMENTO_PRESO for FIN_TITULO_PAGAMENTO before delete as begin"
             " if (old.TITULO = 56) then exception E_PAGAMENTO_PRESO; end"});
    // The caller's transaction is rolled back, so anything deleted before the failure is undone by
    // the test itself.
    TDBXTransaction *t = Compartilhada()->BeginTransaction();
    EXPECT_FALSE(Cancela());
    Compartilhada()->RollbackFreeAndNil(t);
    // The payment's own message, then the cancellation's cause.
    ASSERT_EQ(mensagens.size(), 2) << mensagens.join('|').toStdString();
    // The payment's message names the payment number, the advance, its client and its dealership.
    EXPECT_EQ(mensagens[0], QStringLiteral("mtError#$#O pagamento 1 do adiantamento 56-00 do cliente 500 (revenda 1)"
                                           " não pôde ser estornado: cancelamento não realizado."));
    EXPECT_TRUE(mensagens[1].startsWith(
        QStringLiteral("mtError#$#Cancelamento da integração financeira da operação")))
        << mensagens[1].toStdString();
    // After the rollback all three payments are back, and both advances are still PT.
    EXPECT_EQ(Pagamentos(), QStringList({"55/1", "55/2", "56/1"}));
    EXPECT_EQ(Linhas("select STATUS from FIN_TITULO where TIPO = 'AD' order by TITULO"), QStringList({"PT", "PT"}));
}

TEST_F(Cancelamento, RegimeDeCaixaDesmarcaSoOAtendimentoDaNota)
{
    // The update turns on cash regime if the row exists. The merge inserts the row if it does not,
    // so dealership 1/1 ends with 'S' either way.
    db.exec("update GER_REVENDA set PCC_REGIME_CAIXA = 'S'");
    db.exec("merge into GER_REVENDA R using RDB$DATABASE on R.EMPRESA = 1 and R.REVENDA = 1"
            " when not matched then insert (EMPRESA, REVENDA, PCC_REGIME_CAIXA) values (1, 1, 'S')");
    Titulo("CR", 1001, "01", 500.00, "EM");
    // Titles 800 and 801 belong to another operation (290). Their CONTATO_SERVIU_BASE_PCC is 70
    // (the invoice's CONTATO) and 300 (the invoice's OPERACAO).
    db.load({"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, OPERACAO,"
             " CONTATO_SERVIU_BASE_PCC) values (1, 1, 800, '01', 500, 'CR', 'EM', 290, 70)",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, OPERACAO,"
             " CONTATO_SERVIU_BASE_PCC) values (1, 1, 801, '01', 500, 'CR', 'EM', 290, 300)"});
    EXPECT_TRUE(Cancela());
    // Only the mark equal to the invoice's CONTATO is cleared. A mark that happens to equal the
    // operation number 300 is left alone.
    EXPECT_EQ(Linhas("select TITULO || '/' || coalesce(CONTATO_SERVIU_BASE_PCC, 'null') from FIN_TITULO"
                     " where TITULO < 1000 order by TITULO"),
              QStringList({"800/null", "801/300"}));
}

TEST_F(Cancelamento, RecusasENadaPelaMetade)
{
    Titulo("CR", 1001, "01", 500.00, "EM");
    // A failure already recorded: nothing is treated.
    ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 9, QString()));
    ASSERT_TRUE(m->CarregaCondicoesNota(1, 1, 9, QString()));
    m->Erro = true;
    m->DataAtual = rtl::EncodeDate(2025, 5, 20);
    m->CancelaIntegracao(1, 1, 9, "INTERBASE", QLatin1Char('C'), m->DataAtual, &callback, -1);
    EXPECT_TRUE(m->Erro);
    EXPECT_EQ(Titulos(), QStringList({"CR/1001/01/EM/3/null/300"}));

    // An origin amount to give back is returned (fin_devolucao_valor_test):
    // the title that started it stays open, the remainder is a new title.
    db.exec("insert into FIN_TITULO_ORIGEM (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, FATOPERACAO,"
            " OPERACAO, VAL_TITULO) values (1, 1, 10, '01', 500, 'CR', 9, 300, 100.00)");
    // The title of origin 10 is not in FIN_TITULO, so after this run only the invoice's own rows
    // are listed.
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens.isEmpty());
    // Installment 01 stays EM at 500.00, and a new installment 02 of 100.00, the origin's amount,
    // is opened.
    EXPECT_EQ(Linhas("select TITULO || '/' || DUPLICATA || '/' || STATUS || '/' || cast(VAL_TITULO as varchar(20))"
                     " from FIN_TITULO order by DUPLICATA"),
              QStringList({"1001/01/EM/500.00", "1001/02/EM/100.00"}));

    // A return invoice is cancelled as one (fin_cancelamento_devolucao_test).
    mensagens.clear();
    // SUBTIPO_TRANSACAO 'D' makes every transaction type a return. Cancela's result is ignored;
    // only the absence of the not-available message is checked.
    db.exec("update FAT_TIPO_TRANSACAO set SUBTIPO_TRANSACAO = 'D'");
    Cancela();
    EXPECT_FALSE(mensagens.contains("mtError#$#Cancelamento de nota de devolução ainda não disponível."));
}

} // namespace
