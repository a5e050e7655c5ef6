// The credit check with balances, the sales not billed yet and the open
// receivables month by month, on a Firebird copy.
#include "cred_fixture.h"

#include "platform/data/DBClient.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using CredSaldos = CredServidor;

// This collects the verdict code together with the two totals that VerificaCreditoClienteB writes
// through its reference arguments.
struct TResultadoB
{
    int codigo;
    // This is the total of the term, or not yet due, receivables that the check reports.
    double prazo;
    // This is the overdue total the check reports; it depends on the status passed in.
    double vencido;
};

class CredVerificaB : public CredServidor
{
protected:
    TResultadoB VerificaB(int status, const QString &parcelas = {})
    {
        // Starting every field at -1 makes a total that the call leaves unwritten show up as -1 in
        // the assertion, instead of an uninitialised value.
        TResultadoB r{-1, -1, -1};
        r.codigo = servidor->VerificaCreditoClienteB(1, 1, kContato, 1, 0, kCliente, status, {}, QStringLiteral("x"),
                                                     QStringLiteral("x"), r.prazo, r.vencido, parcelas, true);
        return r;
    }
};

// All cases share one fixture instance, so after each case the loop deletes or restores every row
// a case may have touched before the next one runs.
TEST_F(CredVerificaB, VerdictAndTotals)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> prepara;
        int status;
        TResultadoB esperado;
    };
    // Title 1 (500, due in ten days) is the term total. Title 2 (50, one day overdue) is overdue,
    // and title 3 (70, two days overdue) is tied to vehicle sale 77. With status 4 the overdue
    // total is 50 + 70 = 120; with status 1 it is 50.
    const auto vencidoComVeiculo = [this] {
        Credito("1", "1", 100);
        Parametro(QStringLiteral("CONS_LIMITECRED_CTARECEBER = 'S', DIAS_BLOQUEIO_CREDITO = 0,"
                                   " DIAS_BLOQUEIO_CREDITO_BALCAO = 'S'"));
        Titulo(1, "CR", "EM", Hoje().addDays(10), 500);
        Titulo(2, "CR", "EM", Hoje().addDays(-1), 50);
        VendaVeiculo(77);
        Titulo(3, "CR", "EM", Hoje().addDays(-2), 70, 77);
    };
    // Every case calls Credito itself, so the customer's credit fields left over from the previous
    // case never decide a result.
    const Caso casos[] = {
        {"over the limit with a block other than 0",
         [this] { Credito("1", "1", 100); Titulo(1, "CR", "EM", Hoje().addDays(10), 150); }, 1, {14, 150, 0}},
        {"an empty block counts as not 0", [this] { Credito("1", nullptr, 100); Titulo(1, "CR", "EM", Hoje(), 150); },
         1, {14, 150, 0}},
        {"block 0 never gives 14", [this] { Credito("1", "0", 100); Titulo(1, "CR", "EM", Hoje().addDays(10), 150); },
         1, {0, 150, 0}},
        {"9 of the first check beats 0",
         [this] {
             // Block "0" would give 0 here, yet the case expects 9, the code that comes from
             // moving the attendance to department 20 and adding the workshop parameter row.
             Credito("1", "0", 100);
             db.exec(QStringLiteral("update OFI_ATENDIMENTO set DEPARTAMENTO = 20"));
             db.exec(QStringLiteral("insert into OFI_PARAMETRO (EMPRESA, REVENDA, BLOQUEAR_SEM_ORCAMENTO,"
                                      " BLOQUEAR_PF_SEM_PASSAGEM) values (1, 1, 'S', 30)"));
         },
         1, {9, 0, 0}},
        {"status 4 with an overdue answer adds the vehicle-sale titles", vencidoComVeiculo, 4, {4, 500, 120}},
        {"other status keep 14 and leave them out", vencidoComVeiculo, 1, {14, 500, 50}},
        {"status 4 keeps 14 when the first check does not answer 4",
         [this] { Credito("1", "1", 100); Titulo(1, "CR", "EM", Hoje().addDays(10), 500); }, 4, {14, 500, 0}},
        {"partly paid 100, paid 120: the whole 100",
         [this] { Credito("1", "1", 1000); Titulo(1, "CR", "PP", Hoje().addDays(10), 100); Pagamento(1, "CR", 120); },
         1, {0, 100, 0}},
        {"partly paid 100, paid 30: 70",
         [this] { Credito("1", "1", 1000); Titulo(1, "CR", "PP", Hoje().addDays(10), 100); Pagamento(1, "CR", 30); },
         1, {0, 70, 0}},
        {"returns lower the term total",
         [this] {
             // The return of 40 on title 1 lowers the term total from 100 to 60.
             Credito("1", "1", 1000);
             Titulo(1, "CR", "EM", Hoje().addDays(10), 100);
             db.exec(QStringLiteral("insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                                      " NRO_DEVOLUCAO, VAL_DEVOLUCAO) values (1, 1, 1, '01', 300, 'CR', 1, 40)"));
         },
         1, {0, 60, 0}},
        {"no switch on: every type but BC and CX counts",
         [this] {
             // With no receivables switch, only the AD title of 100 counts, because BC and CX
             // titles are left out.
             Credito("1", "1", 1000);
             Titulo(1, "AD", "EM", Hoje().addDays(10), 100);
             Titulo(2, "BC", "EM", Hoje().addDays(10), 100);
             Titulo(3, "CX", "EM", Hoje().addDays(10), 100);
         },
         1, {0, 100, 0}},
        {"with the receivables switch only CF, CP and CR count",
         [this] {
             // With CONS_LIMITECRED_CTARECEBER on, the AD title drops out and only the CR title of
             // 10 remains.
             Credito("1", "1", 1000);
             Parametro(QStringLiteral("CONS_LIMITECRED_CTARECEBER = 'S'"));
             Titulo(1, "AD", "EM", Hoje().addDays(10), 100);
             Titulo(2, "CR", "EM", Hoje().addDays(10), 10);
         },
         1, {0, 10, 0}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        const TResultadoB r = VerificaB(c.status);
        EXPECT_EQ(r.codigo, c.esperado.codigo);
        EXPECT_DOUBLE_EQ(r.prazo, c.esperado.prazo);
        EXPECT_DOUBLE_EQ(r.vencido, c.esperado.vencido);
        // Deleting CAC_CONTATO and FAT_MOVIMENTO_CAPA is what lets the next case call
        // VendaVeiculo(77) again without repeating the same rows.
        for (const char *t : {"OFI_PARAMETRO", "FIN_TITULO", "FIN_TITULO_PAGAMENTO", "FIN_DEVOLUCAO", "CAC_CONTATO",
                              "FAT_MOVIMENTO_CAPA"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        db.exec(QStringLiteral("update OFI_ATENDIMENTO set DEPARTAMENTO = 10"));
        // Recreating the row with only its keys puts every switch back to null; a plain update
        // would keep any column the case set and this loop does not name.
        db.exec(QStringLiteral("delete from FIN_PARAMETRO"));
        db.exec(QStringLiteral("insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)"));
    }
}

TEST_F(CredVerificaB, MonthlyTotalStopsAtTheFirstMonthOverTheLimit)
{
    // Titles fall in February (400), March (600) and April (100) against a monthly limit of 500.
    Parametro(QStringLiteral("LIMITE_CREDITO_MENSAL = 'S', CONS_LIMITECRED_CTARECEBER = 'S'"));
    Credito("1", "1", 500);
    Titulo(1, "CR", "EM", {2025, 2, 10}, 400);
    Titulo(2, "CR", "EM", {2025, 3, 10}, 600);
    Titulo(3, "CR", "EM", {2025, 4, 10}, 100);
    // With three installment lines the term total reported is 600 and the code is 14. With the
    // single line below it is 400, the February total.
    const TResultadoB r = VerificaB(1, QStringLiteral("30||250\r\n60||250\r\n90||250"));
    EXPECT_EQ(r.codigo, 14);
    EXPECT_DOUBLE_EQ(r.prazo, 600);
    EXPECT_EQ(VerificaB(1, QStringLiteral("30||250")).prazo, 400);
}

// Open quotes of 100 and 250 on requests 1 and 2 of a workshop attendance
// without an order, counted by their requested value.
TEST_F(CredSaldos, EveryOpenQuoteCounts)
{
    // Quote 1 of attendance 901 holds a part of 50 × 2 with no discount, which is 100, and a
    // service of 300 × 1 minus a discount of 50, which is 250, for 350 in all.
    Parametro(QStringLiteral("SOMAR_VENDAS_ORCAMENTOS = 'S', SOMAR_TODO_ATENDIMENTO = 'S'"));
    db.load({
        QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO)"
                       " values (1, 1, 901, 300, 'O', 0)"),
        QStringLiteral("insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, DTA_VALIDADE)"
                       " values (1, 1, 901, 1, '2025-01-20')"),
        QStringLiteral("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_ORCAMENTO, TIPO_SERVICO_OS)"
                       " values (1, 1, 901, 1, 1, 'E')"),
        QStringLiteral("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_ORCAMENTO, TIPO_SERVICO_OS)"
                       " values (1, 1, 901, 2, 1, 'R')"),
        QStringLiteral("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO,"
                       " VAL_UNITARIO, QUANTIDADE, VAL_DESCONTO) values (1, 1, 901, 1, 1, 50, 2, 0)"),
        QStringLiteral("insert into OFI_SERVICO_SOLICITADO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO,"
                       " VAL_UNITARIO, QUANTIDADE, VAL_DESCONTO) values (1, 1, 901, 2, 300, 1, 50)"),
    });
    // Contact 0 leaves out no attendance. Passing 901 with false leaves out that attendance's
    // quote, giving 0, while true counts it again.
    EXPECT_DOUBLE_EQ(servidor->BuscaValoresNaoFaturados(kCliente, 0, 0, false), 350);
    // The attendance in hand is left out unless asked for.
    EXPECT_DOUBLE_EQ(servidor->BuscaValoresNaoFaturados(kCliente, 0, 901, false), 0);
    EXPECT_DOUBLE_EQ(servidor->BuscaValoresNaoFaturados(kCliente, 0, 901, true), 350);
    // An expired quote no longer counts.
    db.exec(QStringLiteral("update OFI_ORCAMENTO set DTA_VALIDADE = '2025-01-14'"));
    // A validity of the 14th falls before the processing date of the 15th, so the quote expires.
    EXPECT_DOUBLE_EQ(servidor->BuscaValoresNaoFaturados(kCliente, 0, 0, false), 0);
}

// A workshop attendance (903) with an order whose request has no quote, and
// an attendance (901) with a valid quote and no order; each switch form adds
// its own part.
TEST_F(CredSaldos, WorkshopOrdersAndQuotesByEachForm)
{
    // The expected totals, traced case by case: order 33 of attendance 903 has payment forms of
    // 120 (type E) and 999 (type R), and its requests hold a part of 45 × 1. Attendance 901 has a
    // payment form of 60 and a quoted part of 110 - 10 = 100.
    db.load({
        QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO)"
                       " values (1, 1, 903, 300, 'O', 0)"),
        QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SERVICO_EXTERNO) values (1, 1, 33, 903, 'S')"),
        QStringLiteral("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS)"
                       " values (1, 1, 903, 1, 'E')"),
        QStringLiteral("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO,"
                       " VAL_UNITARIO, QUANTIDADE) values (1, 1, 903, 1, 1, 45, 1)"),
        // A second request of another kind: the order's forms still count once.
        QStringLiteral("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS)"
                       " values (1, 1, 903, 2, 'R')"),
        QStringLiteral("insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, CONDICAO, ORIGEM, VALOR)"
                       " values (1, 1, 33, 'E', 5, 'P', 120)"),
        QStringLiteral("insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, CONDICAO, ORIGEM, VALOR)"
                       " values (1, 1, 33, 'R', 5, 'P', 999)"),
        QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO)"
                       " values (1, 1, 901, 300, 'O', 0)"),
        QStringLiteral("insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, ORIGEM, VALOR) values (1, 1, 901, 5, 'P', 60)"),
        QStringLiteral("insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, DTA_VALIDADE)"
                       " values (1, 1, 901, 1, '2025-01-15')"),
        QStringLiteral("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_ORCAMENTO, TIPO_SERVICO_OS)"
                       " values (1, 1, 901, 1, 1, 'E')"),
        QStringLiteral("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO,"
                       " VAL_UNITARIO, QUANTIDADE, VAL_DESCONTO) values (1, 1, 901, 1, 1, 110, 1, 10)"),
    });
    const struct
    {
        const char *switches;
        double esperado;
    } casos[] = {
        {"SOMAR_VENDAS_OFICINA = 'S', SOMAR_TODO_ATENDIMENTO = 'N'", 120},
        {"SOMAR_VENDAS_OFICINA = 'S', SOMAR_TODO_ATENDIMENTO = 'S'", 45},
        {"SOMAR_VENDAS_ORCAMENTOS = 'S', SOMAR_TODO_ATENDIMENTO = 'N'", 60},
        {"SOMAR_VENDAS_ORCAMENTOS = 'S', SOMAR_TODO_ATENDIMENTO = 'S'", 100},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.switches);
        // Both switches are cleared before each case so the previous case's switch cannot add its
        // part. SOMAR_TODO_ATENDIMENTO is set by every case.
        db.exec(QStringLiteral("update FIN_PARAMETRO set SOMAR_VENDAS_OFICINA = null, SOMAR_VENDAS_ORCAMENTOS = null"));
        Parametro(QLatin1String(c.switches));
        EXPECT_DOUBLE_EQ(servidor->BuscaValoresNaoFaturados(kCliente, 0, 0, false), c.esperado);
    }
    // Once the quoted request belongs to the order, the order's payment forms
    // count as quoted.
    db.exec(QStringLiteral("insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, DTA_VALIDADE)"
                           " values (1, 1, 903, 5, '2025-01-20')"));
    // With the requests of 903 under quote 5, the quote switch now adds the order as well: 60 +
    // 120 by payment form, and 100 + 45 by parts.
    db.exec(QStringLiteral("update OFI_SOLICITACAO set NRO_ORCAMENTO = 5 where CONTATO = 903"));
    db.exec(QStringLiteral("update FIN_PARAMETRO set SOMAR_VENDAS_OFICINA = null"));
    Parametro(QStringLiteral("SOMAR_VENDAS_ORCAMENTOS = 'S', SOMAR_TODO_ATENDIMENTO = 'N'"));
    EXPECT_DOUBLE_EQ(servidor->BuscaValoresNaoFaturados(kCliente, 0, 0, false), 60 + 120);
    Parametro(QStringLiteral("SOMAR_TODO_ATENDIMENTO = 'S'"));
    EXPECT_DOUBLE_EQ(servidor->BuscaValoresNaoFaturados(kCliente, 0, 0, false), 100 + 45);
}

TEST_F(CredSaldos, CounterSalesByPaymentFormOrByParts)
{
    // Condition 5 (term, 80) and condition 6 (cash, 20) are on attendance 900, whose parts total
    // 130. Attendance 902 belongs to customer 301 with 7 on term.
    db.load({
        QStringLiteral("insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, ORIGEM, VALOR)"
                       " values (1, 1, 900, 5, 'P', 80)"),
        QStringLiteral("insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, ORIGEM, VALOR)"
                       " values (1, 1, 900, 6, 'P', 20)"),
        QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM, VAL_TOTAL)"
                       " values (1, 1, 900, 1, 1, 130)"),
        QStringLiteral("insert into FAT_CLIENTE (CLIENTE, GRUPO_CLIENTE) values (301, 7)"),
        QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO)"
                       " values (1, 1, 902, 301, 'P', 1)"),
        QStringLiteral("insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, ORIGEM, VALOR)"
                       " values (1, 1, 902, 5, 'P', 7)"),
    });
    // This sets group 7 on every customer, 300 and 301 alike, so asking by group 7 reaches
    // attendance 902 as well.
    db.exec(QStringLiteral("update FAT_CLIENTE set GRUPO_CLIENTE = 7"));
    EXPECT_DOUBLE_EQ(servidor->BuscaValoresNaoFaturados(kCliente, 0, 0, false), 0);  // switch off
    Parametro(QStringLiteral("SOMAR_VENDAS_BALCAO = 'S', SOMAR_TODO_ATENDIMENTO = 'N'"));
    // Only the term form counts, giving 80. Group 7 adds 301's 7, giving 87, and counting by parts
    // gives the 130 of the counter parts.
    EXPECT_DOUBLE_EQ(servidor->BuscaValoresNaoFaturados(kCliente, 0, 0, false), 80);
    EXPECT_DOUBLE_EQ(servidor->BuscaValoresNaoFaturados(kCliente, 7, 0, false), 87);
    Parametro(QStringLiteral("SOMAR_TODO_ATENDIMENTO = 'S'"));
    EXPECT_DOUBLE_EQ(servidor->BuscaValoresNaoFaturados(kCliente, 0, 0, false), 130);

    // A Ford dealership with the online shop counts only the orders paid on
    // the dealer's credit (or no order at all).
    aplicacao.SetMarca(QStringLiteral("FORD"));
    Parametro(QStringLiteral("SOMAR_VENDAS_BALCAO = 'N', SOMAR_TODO_ATENDIMENTO = 'N'"));
    db.exec(QStringLiteral("insert into FOR_PARAMETRO (EMPRESA, REVENDA, INTEGRA_AUTO_BUSCA) values (1, 1, 'S')"));
    db.exec(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORDER_ID_AUTO_BUSCA) values (1, 1, 900, '44')"));
    db.exec(QStringLiteral("insert into FOR_AUTO_BUSCA_PEDIDO (EMPRESA, REVENDA, ORDER_ID, PAYMENT_CODE) values (1, 1, 44, 'CARD')"));
    // Order 44 paid by 'CARD' leaves attendance 900 out even with SOMAR_VENDAS_BALCAO off.
    // Switching it to 'DEALER_CREDIT' brings back its term 80.
    EXPECT_DOUBLE_EQ(servidor->BuscaValoresNaoFaturados(kCliente, 0, 0, false), 0);
    db.exec(QStringLiteral("update FOR_AUTO_BUSCA_PEDIDO set PAYMENT_CODE = 'DEALER_CREDIT'"));
    EXPECT_DOUBLE_EQ(servidor->BuscaValoresNaoFaturados(kCliente, 0, 0, false), 80);
}

TEST_F(CredSaldos, OpenTitlesMonthByMonthLatestFirst)
{
    // March holds 200 plus 250 - 100 paid, which is 350, and January holds 300. Both February
    // titles drop out: one is CH and the other is tied to vehicle sale 77, so February does not
    // appear.
    Credito("1", "1", 1000);
    Titulo(1, "CR", "EM", {2025, 3, 5}, 200);
    Titulo(2, "CR", "PP", {2025, 3, 20}, 250);
    Pagamento(2, "CR", 100);
    Titulo(3, "CR", "EM", {2025, 1, 10}, 300);
    Titulo(4, "CH", "EM", {2025, 2, 10}, 999);   // not a receivable of type CR
    VendaVeiculo(77);
    Titulo(5, "CR", "EM", {2025, 2, 10}, 999, 77);

    DataPacket pacote;
    ASSERT_TRUE(servidor->ValorTitulosAbertoMensal(pacote, kCliente, 0));
    TClientDataSet meses;
    meses.SetData(pacote);
    meses.Open();
    const struct
    {
        const char *mes;
        double valor, saldo;
    } esperado[] = {{"03/2025", 350, 650}, {"01/2025", 300, 700}};
    ASSERT_EQ(meses.RecordCount(), 2);
    meses.First();
    for (const auto &e : esperado) {
        EXPECT_EQ(meses.FieldByName(QStringLiteral("MES"))->AsString(), QLatin1String(e.mes));
        EXPECT_DOUBLE_EQ(meses.FieldByName(QStringLiteral("VALOR"))->AsFloat(), e.valor);
        EXPECT_DOUBLE_EQ(meses.FieldByName(QStringLiteral("SALDO"))->AsFloat(), e.saldo);
        meses.Next();
    }
}

TEST_F(CredSaldos, OneTitleGivesOneMonthAndAGroupWithoutClientsNone)
{
    db.exec(QStringLiteral("insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, LIMITE_CREDITO) values (7, 100)"));
    db.exec(QStringLiteral("update FAT_CLIENTE set GRUPO_CLIENTE = 7"));
    // Credito is never called here, so the 59.99 balance comes from group 7's limit: 100 - 40.01.
    Titulo(1, "CR", "EM", {2025, 3, 5}, 40.01);
    DataPacket pacote;
    ASSERT_TRUE(servidor->ValorTitulosAbertoMensal(pacote, kCliente, 7));
    TClientDataSet meses;
    meses.SetData(pacote);
    meses.Open();
    ASSERT_EQ(meses.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(meses.FieldByName(QStringLiteral("SALDO"))->AsFloat(), 59.99);

    DataPacket semClientes;
    // Group 8 has no customers, so the call answers false. The packet still carries the SALDO
    // field with zero records.
    EXPECT_FALSE(servidor->ValorTitulosAbertoMensal(semClientes, kCliente, 8));
    TClientDataSet vazios;
    vazios.SetData(semClientes);
    vazios.Open();
    EXPECT_EQ(vazios.RecordCount(), 0);
    EXPECT_NE(vazios.FindField(QStringLiteral("SALDO")), nullptr);
    // A customer without open titles: an empty packet, false.
    DataPacket vazio;
    // Customer 301 has no titles at all, so the answer is false with an empty packet.
    EXPECT_FALSE(servidor->ValorTitulosAbertoMensal(vazio, 301, 0));
}

} // namespace
