// An invoice paid with the client's advance, consolidated with the postings
// the general modules install: the advance is paid inside the
// consolidation's transaction, and an advance whose balance falls short
// fails the integration, which rolls everything back.
#include "postagens_apoio.h"

namespace {

// The validation's invoice 1001 (entry, client 500, attendance 5) paid 400.00
// by advance condition 14, which the attendance's payment names: advance AD
// 30/'00' of 1,000.00 with 600.00 already paid.
class PostagensAdiantamento : public PostagensInstaladas
{
protected:
    // The base SetUp must run first: it installs the postings and sets status 'A' and operations
    // 77 and 88 on the invoice header. The advance's balance is 1,000.00 - 200.00 - 400.00 =
    // 400.00, which the tests pay exactly or overrun by 0.01.
    void SetUp() override
    {
        PostagensInstaladas::SetUp();
        nota.Cabecalho["CONTATO"] = "5";
        nota.Cabecalho["DEPARTAMENTO"] = "3";
        nota.Cabecalho["USUARIO"] = "12";
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2026-03-02");
        // One item of 400.00, the same amount as the condition value the tests attach.
        nota.AdicionaItem(400);
        // The two existing payments are numbered 1 and 3, leaving a gap that the payment written
        // by the consolidation must not fill.
        nota.Extras
            << "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'FORNECEDOR', 'J')"
            << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
               " values (1, 1, 3, 'P')"
            << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
               " values (1, 14, 'A', 'ADIANTAMENTO')"
            << "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)"
            << "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_TITULO, CONDICAO,"
               " CONTADOR, NRO_DIAS, VALOR, TITULO, DUPLICATA) values (1, 1, 5, 500, 14, 1, 1, 400.00,"
               " 30, '00')"
            << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS,"
               " PAGAR_RECEBER, VAL_TITULO) values (1, 1, 30, '00', 500, 'AD', 'PP', 'R', 1000.00)"
            << "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
               " NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, 30, '00', 500, 'AD', 1, 200.00)"
            << "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
               " NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, 30, '00', 500, 'AD', 3, 400.00)";
    }
    // Inserts the operation-88 line for condition 14 straight into the database, so the tests call
    // it after nota.Grava. `valor` is spliced in unquoted and must be a numeric SQL literal such
    // as "400.00".
    void CondicaoDaNota(const char *valor)
    {
        db.exec(QStringLiteral("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                               " CONDICAO, VAL_OPERACAO_CONDICAO) values (1, 1, 88, 1, 14, ") +
                QString::fromLatin1(valor) + QLatin1Char(')'));
    }
};

} // namespace

TEST_F(PostagensAdiantamento, AdiantamentoPagoComANota)
{
    // The invoice is written before CondicaoDaNota and Valida read it.
    nota.Grava(db);
    CondicaoDaNota("400.00");
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    // After a successful validation, no transaction may be left open.
    EXPECT_FALSE(conexao->EmTransacao());
    EXPECT_EQ(Linhas("select STATUS from FAT_MOVIMENTO_CAPA"), QStringList({"F"}));
    EXPECT_EQ(Linhas("select STATUS || '/' || CONDICAO_PAGAMENTO from FIN_TITULO"), QStringList({"PT/14"}));
    // The new payment takes number 4, one past the highest existing number (3), not the row count
    // plus one. The older rows carry no operation or user and read as 0; the new one records
    // operation 77 and user 12.
    EXPECT_EQ(Linhas("select NRO_PAGAMENTO || '/' || VAL_PAGAMENTO || '/' || coalesce(OPERACAO, 0) || '/'"
                     " || coalesce(USUARIO, 0) from FIN_TITULO_PAGAMENTO order by NRO_PAGAMENTO"),
              QStringList({"1/200.00/0/0", "3/400.00/0/0", "4/400.00/77/12"}));
}

TEST_F(PostagensAdiantamento, SaldoCurtoDesfazAConsolidacao)
{
    nota.Grava(db);
    // 400.01 exceeds the 400.00 balance by one cent, which is enough to make the integration fail
    // with error 2114.
    CondicaoDaNota("400.01");
    Valida();
    EXPECT_TRUE(erro);
    EXPECT_EQ(Erros(), QStringList({QString::fromUtf8(kErro2114)}));
    // The failure path also closes its transaction, by rolling back, as the checks below show.
    EXPECT_FALSE(conexao->EmTransacao());
    // The header keeps the status 'A' set by the base fixture, so the invoice was not
    // consolidated.
    EXPECT_EQ(Linhas("select STATUS from FAT_MOVIMENTO_CAPA"), QStringList({"A"}));
    // The advance keeps its payments and status.
    EXPECT_EQ(Linhas("select STATUS from FIN_TITULO"), QStringList({"PP"}));
    // No payment 4 exists, so the advance's payment was undone together with the invoice.
    EXPECT_EQ(Linhas("select NRO_PAGAMENTO from FIN_TITULO_PAGAMENTO order by NRO_PAGAMENTO"),
              QStringList({"1", "3"}));
}

// The entry invoice names payment 1 of proposal 40, negotiation 2, and is
// paid by term: its payable is recorded on that payment.
class PostagensPagamentoProposta : public PostagensAdiantamento
{
protected:
    // Consolidates the invoice of client 700 (billing client `faturamento`)
    // with the payment's USADO_CP_TITULO `usado`; answers the payment's
    // USADO_CP columns.
    QStringList Consolida(const char *faturamento, const char *usado)
    {
        // Header fields must be set before nota.Grava writes the invoice; the rows loaded after it
        // go straight to the database. No condition 14 line is added, so the inherited advance
        // rows stay unused and only term condition 10 pays the 400.00.
        nota.Cabecalho["CLIENTE"] = "700";
        nota.Cabecalho["CLIENTE_FATURAMENTO"] = QString::fromLatin1(faturamento);
        nota.Cabecalho["VEIPAGTO_EMPRESA"] = "1";
        nota.Cabecalho["VEIPAGTO_REVENDA"] = "1";
        nota.Cabecalho["VEIPAGTO_PROPOSTA"] = "40";
        nota.Cabecalho["VEIPAGTO_NEGOCIACAO"] = "2";
        nota.Cabecalho["VEIPAGTO_NUMERO_PAGAMENTO"] = "1";
        nota.Grava(db);
        // `usado` is spliced in unquoted, so passing "null" stores SQL null.
        db.load({"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (700, 'VENDEDOR DO USADO', 'F')",
                 "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (710, 'FATURAMENTO', 'F')",
                 "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                 " values (1, 10, 'F', 'A PRAZO')",
                 "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
                 " values (1, 10, 30, 100)",
                 "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
                 " VAL_OPERACAO_CONDICAO) values (1, 1, 88, 1, 10, 400.00)",
                 QStringLiteral("insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, NUMERO_PAGAMENTO,"
                                " VAL_PAGAMENTO, USADO_CP_TITULO) values (1, 1, 40, 2, 1, 400.00, ") +
                     QString::fromLatin1(usado) + QLatin1Char(')')});
        EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
        EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
        // Null columns read as 0 or '-', so a payment the consolidation left alone shows as
        // 0/0/<title>/-/0/-.
        return Linhas("select coalesce(USADO_CP_EMPRESA, 0) || '/' || coalesce(USADO_CP_REVENDA, 0) || '/' ||"
                      " coalesce(USADO_CP_TITULO, 0) || '/' || coalesce(USADO_CP_DUPLICATA, '-') || '/' ||"
                      " coalesce(USADO_CP_CLIENTE, 0) || '/' || coalesce(USADO_CP_TIPO, '-') from VEI_PAGAMENTO");
    }
};

TEST_F(PostagensPagamentoProposta, TituloAPagarDoCliente)
{
    // With no billing client, payable 1001/01 of type CP is linked to the payment under client
    // 700.
    EXPECT_EQ(Consolida("null", "null"), QStringList({"1/1/1001/01/700/CP"}));
}

TEST_F(PostagensPagamentoProposta, TituloAPagarDoClienteDeFaturamento)
{
    // Billing client 710 takes the place of 700 on the linked payable.
    EXPECT_EQ(Consolida("710", "null"), QStringList({"1/1/1001/01/710/CP"}));
}

TEST_F(PostagensPagamentoProposta, PagamentoJaVinculadoFicaComoEstava)
{
    // A payment already holding title 999 keeps it, and its other columns stay null.
    EXPECT_EQ(Consolida("null", "999"), QStringList({"0/0/999/-/0/-"}));
}
