/*
 * PreparaSessao sets the processing date before loading the ground rows, and every helper then
 * edits or adds rows for company 1, dealership 1, so a test only writes the rows its case needs.
 * Credito, Pagamento and VendaVeiculo write the literal customer 300, and FormaPagamento the
 * literal attendance 900, rather than using the constants. Titulo, Pagamento and VendaVeiculo add
 * rows that refer to each other by the title, customer and operation numbers the test chooses.
 * VerificaA sends the same attendance, customer and date string to VerificaCreditoClienteA on
 * every call and returns its code untouched.
 */
#pragma once
// The general server module on a private Firebird database of company 1,
// dealership 1, processing date 15/01/2025, with one customer (300) and one
// attendance (900) of the counter department: the ground of the credit checks.
// Each test varies the rows it needs.
#include "servidor_apoio.h"

#include "platform/rtl/DateTime.h"

#include <QDate>

class CredServidor : public ServidorGeralFirebird<>
{
protected:
    // This must stay equal to the 300 written literally in the loaded rows and in Credito,
    // Pagamento and VendaVeiculo; changing it alone would split the customer's rows.
    static constexpr int kCliente = 300;
    // This must match the attendance 900 loaded below and hard-coded in FormaPagamento.
    static constexpr int kContato = 900;

    void PreparaSessao() override
    {
        // This date must agree with Hoje() and with the date string VerificaA passes, because due
        // dates and quote validities in the tests are placed relative to it.
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 1, 15));
        // Department 10 ('B') is the attendance's department, and 20 ('O') is there for tests that
        // move the attendance. The FIN_PARAMETRO row holds only its keys, so every switch starts
        // null until Parametro sets it.
        db.load({
            QStringLiteral("insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 10, 'B')"),
            QStringLiteral("insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 20, 'O')"),
            QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO)"
                           " values (1, 1, 900, 10, 300, 'P', 0)"),
            QStringLiteral("insert into FAT_CLIENTE (CLIENTE, FISJUR) values (300, 'F')"),
            QStringLiteral("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, BLOQUEIA_CREDITO) values (1, 5, 'P', 'S')"),
            QStringLiteral("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, BLOQUEIA_CREDITO) values (1, 6, 'V', 'N')"),
            QStringLiteral("insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)"),
        });
    }

    // The customer's credit record.
    void Credito(const char *situacao, const char *bloqueio, double limite)
    {
        // Texto writes a null pointer as SQL null and anything else quoted, so Credito("1",
        // nullptr, 100) leaves BLOQUEIO_CREDITO null.
        db.exec(QStringLiteral("update FAT_CLIENTE set SITUACAO_CREDITO = %1, BLOQUEIO_CREDITO = %2, LIMITE_CREDITO = %3"
                               " where CLIENTE = 300")
                    .arg(Texto(situacao), Texto(bloqueio))
                    .arg(limite));
    }
    // One payment form of the attendance (condition 5: term, 6: cash).
    void FormaPagamento(int condicao, double valor = 100)
    {
        // Every call writes CONTADOR 1 and origin 'P' on attendance 900.
        db.exec(QStringLiteral("insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONTADOR, CONDICAO, ORIGEM, VALOR)"
                               " values (1, 1, 900, 1, %1, 'P', %2)")
                    .arg(condicao)
                    .arg(valor));
    }
    // The assignments go into an update with no where clause, so they change every FIN_PARAMETRO
    // row; the fixture keeps exactly one.
    void Parametro(const QString &atribuicoes)
    {
        db.exec(QStringLiteral("update FIN_PARAMETRO set ") + atribuicoes);
    }
    // A receivable of the customer; `operacao` > 0 ties it to an invoice.
    void Titulo(int titulo, const char *tipo, const char *status, const QDate &vencimento, double valor,
                int operacao = 0, int cliente = kCliente)
    {
        // An operation of 0 or less writes a null OPERACAO. The due date goes out in ISO form, and
        // every title is duplicate '01' and receivable 'R'.
        db.exec(QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS,"
                               " PAGAR_RECEBER, DTA_VENCIMENTO, VAL_TITULO, OPERACAO) values (1, 1, %1, '01', %2, '%3',"
                               " '%4', 'R', '%5', %6, %7)")
                    .arg(titulo)
                    .arg(cliente)
                    .arg(QLatin1String(tipo), QLatin1String(status), vencimento.toString(Qt::ISODate))
                    .arg(valor)
                    .arg(operacao > 0 ? QString::number(operacao) : QStringLiteral("null")));
    }
    // The payment always names customer 300 and duplicate '01', so it matches only titles created
    // with those. nro tells apart several payments of one title.
    void Pagamento(int titulo, const char *tipo, double valor, int nro = 1)
    {
        db.exec(QStringLiteral("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                               " NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, %1, '01', 300, '%2', %3, %4)")
                    .arg(titulo)
                    .arg(QLatin1String(tipo))
                    .arg(nro)
                    .arg(valor));
    }
    // Operation `operacao` is the invoice of a vehicle sale to the customer.
    void VendaVeiculo(int operacao)
    {
        // The contact number is 5000 plus the operation, so VendaVeiculo(77) writes contact 5077
        // with origin 'V'.
        db.exec(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM) values (1, 1, %1, 300, 'V')")
                    .arg(5000 + operacao));
        // %1 is replaced everywhere it appears, so the invoice number and OPERACAO both take the
        // operation, and the header is tied back to contact 5077.
        db.exec(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                               " TIPO_TRANSACAO, CONTADOR, OPERACAO, CONTATO, CLIENTE) values (1, 1, %1, '1', 'S21', 1, %1, %2, 300)")
                    .arg(operacao)
                    .arg(5000 + operacao));
    }

    // This must stay in step with the processing date set in PreparaSessao.
    static QDate Hoje() { return {2025, 1, 15}; }
    static QString Texto(const char *t) { return t ? QStringLiteral("'%1'").arg(QLatin1String(t)) : QStringLiteral("null"); }

    int VerificaA(int status, const QString &parcelas = {}, int nroOS = 0, const QString &tipoOS = {})
    {
        // Company, dealership, the fixed attendance and customer, the date string and "INTERBASE"
        // are the same on every call; only status, the installments and the order number and type
        // vary.
        return servidor->VerificaCreditoClienteA(1, 1, kContato, 1, nroOS, kCliente, status, tipoOS,
                                                 QStringLiteral("15/01/2025"), QStringLiteral("INTERBASE"), parcelas);
    }
};
