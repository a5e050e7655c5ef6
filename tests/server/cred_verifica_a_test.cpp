// The customer credit check of TdmIntegracaoKovraDMSGeral through the general
// server module's forwarder, on a Firebird copy: its codes, the monthly limit
// by installment, and what it refuses to read.
#include "cred_fixture.h"

#include "platform/rtl/Exceptions.h"
#include "server/udmIntegracaoKovraDMSGeral.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using CredVerificaA = CredServidor;

TEST_F(CredVerificaA, CodesOfTheCheck)
{
    // One case holds a trace label, the rows it adds, the status handed to VerificaA and the code
    // the check must return.
    struct Caso
    {
        const char *nome;
        std::function<void()> prepara;
        int status;
        int esperado;
    };
    // Inserts an approval for contact 900. A higher number is the later approval, and the cases
    // show that only the latest one decides.
    const auto aprovacao = [this](int numero, const char *aprovado) {
        db.exec(QStringLiteral("insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, APROVADO)"
                                 " values (1, 1, %1, 900, '%2')").arg(numero).arg(QLatin1String(aprovado)));
    };
    // Moves the attendance to department 20, turns on the 365-day rule for person customers
    // without a visit, and sets the customer's last movement date. A null pointer leaves that date
    // null.
    const auto semPassagem = [this](const char *ultimo) {
        db.exec(QStringLiteral("update OFI_ATENDIMENTO set DEPARTAMENTO = 20"));
        db.exec(QStringLiteral("insert into OFI_PARAMETRO (EMPRESA, REVENDA, BLOQUEAR_CLIENTE_SEM_CREDITO,"
                                 " BLOQUEAR_PF_SEM_PASSAGEM) values (1, 1, 'S', 365)"));
        db.exec(QStringLiteral("update FAT_CLIENTE set DTA_ULTIMO_MOVIMENTO = %1").arg(Texto(ultimo)));
    };
    // 400 days ago is past the 365-day parameter, while 300 days ago is within it.
    const QByteArray ha400 = Hoje().addDays(-400).toString(Qt::ISODate).toLatin1();
    const QByteArray ha300 = Hoje().addDays(-300).toString(Qt::ISODate).toLatin1();
    // Each case's status is passed to VerificaA as the step of the check, and the same rows can
    // give different codes at different steps, as the approval cases show.
    const Caso casos[] = {
        {"granted latest approval passes a blocked customer",
         [&] { Credito("1", "3", 0); aprovacao(1, "N"); aprovacao(2, "S"); }, 3, 0},
        {"an older grant does not count", [&] { Credito("1", "3", 0); aprovacao(1, "S"); aprovacao(2, "N"); },
         3, 11},
        {"the approval counts only at step 3", [&] { Credito("1", "3", 0); aprovacao(1, "S"); }, 1, 11},
        {"block 0 skips every credit rule",
         [this] {
             // Block "0" still returns 0 despite an overdue title of 900, a term of 500 and a
             // zero-day overdue limit, so none of these credit rules run.
             Credito("0", "0", 10);
             FormaPagamento(5, 500);
             Parametro(QStringLiteral("DIAS_BLOQUEIO_CREDITO = 0, DIAS_BLOQUEIO_CREDITO_BALCAO = 'S'"));
             Titulo(1, "CR", "EM", Hoje().addDays(-30), 900);
         },
         1, 0},
        {"block 0 still meets the workshop visit rule", [&] { Credito("0", "0", 10); semPassagem(ha400); }, 1, 9},
        {"block 4 on a cash sale", [this] { Credito("1", "4", 0); FormaPagamento(6); }, 2, 12},
        {"block 3 over the limit on term",
         [this] {
             // The limit is 300. The open title of 280 plus the term's 50 makes 330, which exceeds
             // 300 and gives 3.
             Credito("1", "3", 300);
             Parametro(QStringLiteral("CONS_LIMITECRED_CTARECEBER = 'S'"));
             FormaPagamento(5, 50);
             Titulo(1, "CR", "EM", Hoje().addDays(20), 280);
         },
         2, 3},
        {"block 3 within the limit on term keeps its own code",
         [this] {
             // Situation "2" has a limit of 400. 280 + 50 = 330 fits, so the code is block 3's own
             // 11 instead of the over-limit 3.
             Credito("2", "3", 400);
             Parametro(QStringLiteral("CONS_LIMITECRED_CTARECEBER = 'S'"));
             FormaPagamento(5, 50);
             Titulo(1, "CR", "EM", Hoje().addDays(20), 280);
         },
         2, 11},
        {"payments of vehicle-sale titles leave the total alone",
         [this] {
             // This is the same 330 over 300 as above. The vehicle-sale title of 1000 and its
             // payment of 200 must neither add to nor subtract from the total, so the result stays
             // 3.
             Credito("1", "1", 300);
             Parametro(QStringLiteral("CONS_LIMITECRED_CTARECEBER = 'S'"));
             FormaPagamento(5, 50);
             Titulo(1, "CR", "EM", Hoje().addDays(20), 280);
             VendaVeiculo(77);
             Titulo(2, "CR", "PP", Hoje().addDays(20), 1000, 77);
             Pagamento(2, "CR", 200);
         },
         2, 3},
        {"overdue limit 0 and a title due yesterday",
         [this] {
             // With a zero-day overdue limit and the counter switch on, a title one day late
             // already returns 4.
             Credito("1", "1", 1000);
             Parametro(QStringLiteral("CONS_LIMITECRED_CTARECEBER = 'S', DIAS_BLOQUEIO_CREDITO = 0,"
                                        " DIAS_BLOQUEIO_CREDITO_BALCAO = 'S'"));
             Titulo(1, "CR", "EM", Hoje().addDays(-1), 10);
         },
         1, 4},
        {"overdue days under the limit",
         [this] {
             // Four days late against a five-day limit stays within it and returns 0.
             Credito("1", "1", 1000);
             Parametro(QStringLiteral("CONS_LIMITECRED_CTARECEBER = 'S', DIAS_BLOQUEIO_CREDITO = 5,"
                                        " DIAS_BLOQUEIO_CREDITO_BALCAO = 'S'"));
             Titulo(1, "CR", "EM", Hoje().addDays(-4), 10);
         },
         1, 0},
        {"the counter switch does not serve the workshop",
         [this] {
             // These are the zero-day case's rows, but with the attendance in department 20
             // instead of the fixture's 10. The counter switch no longer applies and the check
             // returns 0.
             db.exec(QStringLiteral("update OFI_ATENDIMENTO set DEPARTAMENTO = 20"));
             Credito("1", "1", 1000);
             Parametro(QStringLiteral("CONS_LIMITECRED_CTARECEBER = 'S', DIAS_BLOQUEIO_CREDITO = 0,"
                                        " DIAS_BLOQUEIO_CREDITO_BALCAO = 'S'"));
             Titulo(1, "CR", "EM", Hoje().addDays(-1), 10);
         },
         1, 0},
        {"a returned title without overdue", [this] {
             // A cheque title in situation CD is due in ten days, so it is not overdue. With the
             // cheque rule on, it returns 8.
             Credito("1", "1", 1000);
             Titulo(1, "CH", "CD", Hoje().addDays(10), 10);
             Parametro(QStringLiteral("CONS_LIMITECRED_CHEQUE = 'S'"));
         }, 1, 8},
        {"situation 0 on term", [this] { Credito("0", "2", 1000); FormaPagamento(5); }, 2, 1},
        {"situation 1, block 2, on term", [this] { Credito("1", "2", 1000); FormaPagamento(5); }, 2, 2},
        {"situation 1, block 2, cash", [this] { Credito("1", "2", 1000); FormaPagamento(6); }, 2, 10},
        {"person customer 400 days without a visit", [&] { semPassagem(ha400); }, 1, 9},
        {"a customer never seen counts as without a visit", [&] { semPassagem(nullptr); }, 1, 9},
        {"300 days is within the limit", [&] { semPassagem(ha300); }, 1, 0},
        {"group 0 judges the customer alone",
         [this] {
             // The customer is in group 0, so the group's block 5 is ignored and the customer's
             // own block 2 gives 10.
             Parametro(QStringLiteral("UTILIZAR_LIMITE_GRUPO = 'S'"));
             Credito("1", "2", 0);
             db.exec(QStringLiteral("update FAT_CLIENTE set GRUPO_CLIENTE = 0"));
             db.exec(QStringLiteral("insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, BLOQUEIO_CREDITO) values (0, '5')"));
         },
         1, 10},
        {"a group customer is judged by the group",
         [this] {
             // Group 7's block 5 overrides the customer's block 2 and gives 13.
             Parametro(QStringLiteral("UTILIZAR_LIMITE_GRUPO = 'S'"));
             Credito("1", "2", 0);
             db.exec(QStringLiteral("update FAT_CLIENTE set GRUPO_CLIENTE = 7"));
             db.exec(QStringLiteral("insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, BLOQUEIO_CREDITO) values (7, '5')"));
         },
         1, 13},
        {"titles of another client of the group count",
         [this] {
             // Customer 300 has no credit of its own here. Group 7 has limit 100, and the title of
             // 95 belongs to customer 301 of the same group: 95 plus the term's 10 makes 105, over
             // 100, so the result is 3.
             Parametro(QStringLiteral("UTILIZAR_LIMITE_GRUPO = 'S', CONS_LIMITECRED_CTARECEBER = 'S'"));
             db.exec(QStringLiteral("update FAT_CLIENTE set GRUPO_CLIENTE = 7"));
             db.exec(QStringLiteral("insert into FAT_CLIENTE (CLIENTE, GRUPO_CLIENTE) values (301, 7)"));
             db.exec(QStringLiteral("insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, SITUACAO_CREDITO, BLOQUEIO_CREDITO,"
                                      " LIMITE_CREDITO) values (7, '1', '1', 100)"));
             FormaPagamento(5, 10);
             Titulo(1, "CR", "EM", Hoje().addDays(5), 95, 0, 301);
         },
         2, 3},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Approvals are cleared before each prepare so a case's approval numbers start from an
        // empty table.
        db.exec(QStringLiteral("delete from GER_APROVACAO"));
        c.prepara();
        EXPECT_EQ(VerificaA(c.status), c.esperado);
        // Back to the fixture's rows for the next case.
        for (const char *t : {"GER_APROVACAO", "OFI_PARAMETRO", "OFI_FORMA_PAGAMENTO", "FIN_TITULO",
                              "FIN_TITULO_PAGAMENTO", "FAT_GRUPO_CLIENTE", "CAC_CONTATO", "FAT_MOVIMENTO_CAPA"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // Only customer 300 survives, so rows such as customer 301 do not carry into the next
        // case.
        db.exec(QStringLiteral("delete from FAT_CLIENTE where CLIENTE <> 300"));
        db.exec(QStringLiteral("update FAT_CLIENTE set SITUACAO_CREDITO = null, BLOQUEIO_CREDITO = null,"
                               " LIMITE_CREDITO = null, GRUPO_CLIENTE = null, DTA_ULTIMO_MOVIMENTO = null"));
        // Restores the department that the department-20 cases changed.
        db.exec(QStringLiteral("update OFI_ATENDIMENTO set DEPARTAMENTO = 10"));
        db.exec(QStringLiteral("delete from FIN_PARAMETRO"));
        // Recreated with only its keys, so the columns a case set go back to null.
        db.exec(QStringLiteral("insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)"));
    }
}

// Monthly limit 500, installments at 30 and 60 days from 15/01/2025: February
// holds 400, March 600; a payment of 300 on a title due in April lowers
// neither month.
class CredLimiteMensal : public CredServidor
{
protected:
    void SetUp() override
    {
        CredServidor::SetUp();
        Parametro(QStringLiteral("LIMITE_CREDITO_MENSAL = 'S', CONS_LIMITECRED_CTARECEBER = 'S'"));
        Credito("1", "1", 500);
        FormaPagamento(5, 500);
        // February holds an open 400 and March an open 600. The April title of 900 with a payment
        // of 300 bears on neither month.
        Titulo(1, "CR", "EM", {2025, 2, 10}, 400);
        Titulo(2, "CR", "EM", {2025, 3, 10}, 600);
        Titulo(3, "CR", "PP", {2025, 4, 10}, 900);
        Pagamento(3, "CR", 300);
    }
};

TEST_F(CredLimiteMensal, EachInstallmentMonthAgainstTheLimit)
{
    // A 30-day installment falls in February, whose 400 stays within 500, so the result is 0.
    // Adding a 60-day installment reaches March at 600, over 500, so the result is 3.
    EXPECT_EQ(VerificaA(2, QStringLiteral("30||250")), 0);
    EXPECT_EQ(VerificaA(2, QStringLiteral("30||250\r\n60||250")), 3);
    // A lone March installment with a trailing line feed fails the same way. A bare \n separates
    // lines just as \r\n does.
    EXPECT_EQ(VerificaA(2, QStringLiteral("60||250\n")), 3);
}

TEST_F(CredLimiteMensal, PaymentsOfTheMonthsTitlesLowerIt)
{
    // The payment of 150 lowers March from 600 to 450, within 500, so both installments pass.
    Pagamento(2, "CR", 150);
    EXPECT_EQ(VerificaA(2, QStringLiteral("30||250\r\n60||250")), 0);
}

TEST_F(CredLimiteMensal, TextsThatAreNotDatesOrDaysRaiseNamingThem)
{
    // Returns the exception's message, or a marker text when nothing was thrown, so the contains
    // checks fail.
    const auto mensagem = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const std::exception &e) {
            return MensagemExcecao(e);
        }
        return QStringLiteral("no exception");
    };
    // "3x" is neither a day count nor a date, and the message must quote it.
    EXPECT_TRUE(mensagem([&] { VerificaA(2, QStringLiteral("3x||100")); }).contains(QLatin1String("'3x'")));
    EXPECT_TRUE(mensagem([&] {
                    // Month 13 makes the date text invalid, and the text must appear in the
                    // message.
                    servidor->VerificaCreditoClienteA(1, 1, kContato, 1, 0, kCliente, 2, {}, QStringLiteral("15/13/2025"),
                                                      QStringLiteral("INTERBASE"), {});
                }).contains(QLatin1String("15/13/2025")));
    // The global module pointer is null again after both failures, so the module is released on
    // the error path too.
    EXPECT_EQ(dmIntegracaoKovraDMSGeral, nullptr);
}

TEST_F(CredVerificaA, ServiceKindIsQuotedAndTheModuleReleased)
{
    // A limit of 100 against the workshop order's term of 150 gives 3.
    Credito("1", "1", 100);
    db.exec(QStringLiteral("insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, CONDICAO,"
                           " ORIGEM, VALOR) values (1, 1, 33, 'E', 5, 'G', 150)"));
    EXPECT_EQ(VerificaA(2, {}, 33, QStringLiteral("E")), 3);
    // A kind carrying quotes and an always-true clause must be read as one literal value. No
    // payment row then matches, and the check returns 0.
    EXPECT_EQ(VerificaA(2, {}, 33, QStringLiteral("E' or 'a' = 'a")), 0);
    EXPECT_EQ(dmIntegracaoKovraDMSGeral, nullptr);
}

TEST(CredGancho, SqlServerTextLosesItsLineFeedsAndOthersAreOnlyAdapted)
{
    // Built directly, without the server, so the before-open hook can be called by hand.
    TdmIntegracaoKovraDMSGeral modulo;
    modulo.iPbRevenda = 1;
    modulo.sPbBanco = QStringLiteral("SQLSERVER");
    modulo.sdsAux->SetCommandText(QStringLiteral("select A\nfrom B\n"));
    // With SQLSERVER the hook removes the line feeds, and the resulting text has no leading or
    // trailing whitespace.
    modulo.sdsPadraoBeforeOpen(modulo.sdsAux);
    EXPECT_FALSE(modulo.sdsAux->CommandText().contains(QLatin1Char('\n')));
    EXPECT_EQ(modulo.sdsAux->CommandText(), modulo.sdsAux->CommandText().trimmed());

    // With INTERBASE the line feed stays in the command text.
    modulo.sPbBanco = QStringLiteral("INTERBASE");
    modulo.sdsAux->SetCommandText(QStringLiteral("select A\nfrom B"));
    modulo.sdsPadraoBeforeOpen(modulo.sdsAux);
    EXPECT_TRUE(modulo.sdsAux->CommandText().contains(QLatin1Char('\n')));
}

} // namespace
