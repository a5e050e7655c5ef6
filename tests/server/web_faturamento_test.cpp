// Billing a sale to another customer than the attendance's (function 368
// approvals) and the queue of the brand's credit-limit service, on a private
// Firebird database.
#include "servidor_apoio.h"

#include <QSqlQuery>

namespace {

// Fixture for ValidaClienteFaturamento. Its arguments are read from the rows below: EMPRESA 1,
// REVENDA 1, then contact or attendance, order, customer and service type. Contact 7 belongs to
// customer 10 and counter attendance 8 to customer 30, so customer 20 is always "another
// customer".
class WebFaturamento : public ServidorGeralFirebird<>
{
protected:
    void SetUp() override
    {
        ServidorGeralFirebird<>::SetUp();
        // Workshop order 50 of contact 7 (customer 10); counter attendance 8
        // (customer 30).
        db.exec("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 7, 10)");
        db.exec("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM, CLIENTE_ATENDIMENTO)"
                " values (1, 1, 8, 1, 1, 30)");
        // The tests treat condition 1 ('A') as cash and condition 2 ('P') as term. Only a cash
        // form on the order or attendance makes a different customer need approval.
        db.exec("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO) values (1, 1, 'A')");
        db.exec("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO) values (1, 2, 'P')");
    }

    // Payment form of order 50 only. The default type "I" matches the service type most calls
    // validate, so FormaOS(1) makes "I" cash-paid while "E" stays without a form.
    void FormaOS(int condicao, const char *tipoServico = "I")
    {
        db.exec(QStringLiteral("insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO, TIPO_SERVICO_OS)"
                               " values (1, 1, 50, %1, '%2')")
                    .arg(condicao)
                    .arg(QLatin1String(tipoServico)));
    }
    // Counter payment form, keyed by attendance with no order number. The calls that use it pass
    // order 0.
    void FormaBalcao(int contato, int condicao)
    {
        db.exec(QStringLiteral("insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO)"
                               " values (1, 1, %1, %2)")
                    .arg(contato)
                    .arg(condicao));
    }
    // A request of function 368 for the contact (APROVADO null: pending).
    void Aprovacao(int numero, int contato, const char *aprovado)
    {
        // A null `aprovado` is written as SQL null. Any other value is quoted as a text.
        db.exec(QStringLiteral("insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, APROVADO)"
                               " values (1, 1, %1, %2, 368, %3)")
                    .arg(numero)
                    .arg(contato)
                    .arg(aprovado ? QStringLiteral("'%1'").arg(QLatin1String(aprovado)) : QStringLiteral("null")));
    }
};

} // namespace

TEST_F(WebFaturamento, MesmoClienteOuSemPagamentoAVistaLibera)
{
    FormaOS(1);
    // Customer 10 is the one CAC_CONTATO gives contact 7, so no form is looked at.
    EXPECT_EQ(servidor->ValidaClienteFaturamento(1, 1, 7, 50, 10, "I"), 0);  // the attendance's own customer
    EXPECT_EQ(servidor->ValidaClienteFaturamento(1, 1, 7, 50, 20, "E"), 0);  // no cash form for that service type
    EXPECT_EQ(servidor->ValidaClienteFaturamento(1, 1, 7, 51, 20, "I"), 0);  // no form on that order
    FormaBalcao(8, 2);                                                       // a term condition only
    // Attendance 8 has only condition 2, so both customer 20 and its own customer 30 get 0.
    EXPECT_EQ(servidor->ValidaClienteFaturamento(1, 1, 8, 0, 20, "I"), 0);
    EXPECT_EQ(servidor->ValidaClienteFaturamento(1, 1, 8, 0, 30, "I"), 0);
    // A quote in the service type stays a value.
    EXPECT_EQ(servidor->ValidaClienteFaturamento(1, 1, 7, 50, 20, "I' or '1'='1"), 0);
}

// Expected codes, as the table below sets them: 1 with no request, 2 pending, 3 refused or
// cancelled, 4 granted.
TEST_F(WebFaturamento, PagamentoAVistaAOutroClienteSegueAAprovacao)
{
    FormaOS(1);
    const struct { const char *nome; int aprovacoes; const char *ultima; int codigo; } casos[] = {
        {"nenhuma", 0, nullptr, 1},
        {"pendente", 1, nullptr, 2},
        {"recusada", 2, "N", 3},
        {"cancelada", 1, "C", 3},
        {"concedida", 2, "S", 4},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Cleared on each pass so requests from the previous case don't stay in the count.
        db.exec("delete from GER_APROVACAO");
        // Earlier requests are granted ('S'). "recusada" writes 1 'S' then 2 'N' and still expects
        // 3, so a grant before the last request doesn't decide.
        for (int i = 1; i <= c.aprovacoes; ++i)
            Aprovacao(i, 7, i == c.aprovacoes ? c.ultima : "S");  // the latest one counts
        EXPECT_EQ(servidor->ValidaClienteFaturamento(1, 1, 7, 50, 20, "I"), c.codigo);
    }
}

// With no PEC_PECA_BALCAO row, the attendance's customer counts as 0, so customer 20 differs. It
// gets 1 with no request and 4 once one is granted, even with an empty service type.
TEST_F(WebFaturamento, BalcaoSemAtendimentoTemClienteZero)
{
    FormaBalcao(9, 1);  // attendance 9 has no PEC_PECA_BALCAO rows
    EXPECT_EQ(servidor->ValidaClienteFaturamento(1, 1, 9, 0, 20, ""), 1);
    Aprovacao(1, 9, "S");
    EXPECT_EQ(servidor->ValidaClienteFaturamento(1, 1, 9, 0, 20, ""), 4);
}

// ---- queue of the credit-limit service

namespace {

class WebLimiteCredito : public ServidorGeralFirebird<>
{
protected:
    void Parametro(const char *utiliza)
    {
        db.exec(QStringLiteral("insert into REN_PARAMETRO (EMPRESA, REVENDA, UTILIZA_PLR_API) values (1, 1, %1)")
                    .arg(utiliza ? QStringLiteral("'%1'").arg(QLatin1String(utiliza)) : QStringLiteral("null")));
    }
    // "cliente:pendente" per row, in customer order.
    QStringList Fila()
    {
        // Read on the test's own connection, after GravaLimiteCredito has run.
        QSqlQuery q(db.database());
        EXPECT_TRUE(q.exec("select CLIENTE, DTA_ENVIO from REN_LIMITE_CREDITO order by CLIENTE"));
        QStringList linhas;
        while (q.next())
            linhas << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).isNull() ? "pendente" : "enviado");
        return linhas;
    }
};

} // namespace

TEST_F(WebLimiteCredito, EnfileiraOuVoltaAPendente)
{
    Parametro("S");
    // Customer 20 starts already sent, to show a new call puts it back to pending.
    db.exec("insert into REN_LIMITE_CREDITO (CLIENTE, DTA_ENVIO) values (20, '2026-12-01 10:00:00')");
    servidor->GravaLimiteCredito(1, 1, 10, true);
    servidor->GravaLimiteCredito(1, 1, 20, true);
    EXPECT_EQ(Fila(), QStringList({"10:pendente", "20:pendente"}));
    // A second call for customer 10 adds no second row: the queue keeps one row per customer.
    servidor->GravaLimiteCredito(1, 1, 10, true);
    EXPECT_EQ(Fila(), QStringList({"10:pendente", "20:pendente"}));
}

// None of these cases writes a row: 'N', null, lowercase 's', no parameter row, verifica false,
// customer 0. Only the exact 'S' with a customer and verifica true enqueues.
TEST_F(WebLimiteCredito, SemUsoDoServicoNadaMuda)
{
    const struct { const char *nome; bool linha; const char *utiliza; int cliente; bool verifica; } casos[] = {
        {"N", true, "N", 10, true},
        {"nulo", true, nullptr, 10, true},
        {"minúsculo", true, "s", 10, true},
        {"sem parâmetro", false, nullptr, 10, true},
        {"sem verificar", true, "S", 10, false},
        {"sem cliente", true, "S", 0, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // The parameter row is removed each pass. The queue needs no clearing, since each case is
        // expected to leave it empty.
        db.exec("delete from REN_PARAMETRO");
        if (c.linha)
            Parametro(c.utiliza);
        servidor->GravaLimiteCredito(1, 1, c.cliente, c.verifica);
        EXPECT_TRUE(Fila().isEmpty());
    }
}
