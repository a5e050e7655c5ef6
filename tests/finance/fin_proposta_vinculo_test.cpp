// The vehicle-proposal payment link of the receivables, run as the
// consolidation runs the integration (mode 'N', in a transaction the test
// opens and commits), with the trade-in offset and the aggregated discount.
//
// Sale 5001 'S01' (exit, subtype 'N') of FATOPERACAO 90, OPERACAO 79, CONTATO
// 9, client 700, department 4 ('V'), user 12, 02/03/2026; proposal 40, final
// negotiation 2: payment 1 a trade-in (AVALIACAO 15) of 30,000.00 whose used
// vehicle is the open payable CP 1001/'01' of client 700 (operation 66),
// payment 2 an aggregated discount of 2,000.00, payment 3 48,000.00; one 'N'
// condition 20 per payment. The next GER_OPERACAO number is 9001; the
// accounting fake answers cross reference 55.
#include "fin_proposta_apoio.h"
#include "support/FakesFinanceiro.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Fixture for the proposal link. SetUp adds condition 20 ('N') and 21 ('F'), the sale header of
// operation 90, proposal 40 with final negotiation 2 and the GER_OPERACAO numerator. Venda and
// Condicao add the payments and condition rows, Integra runs the integration and Vinculos reads
// back each payment's link. Each test seeds its own rows before calling Integra.
class PropostaVinculo : public PropostaFinanceira
{
protected:
    // IniciaProposta comes first: it opens the session and loads the common rows together with
    // these, so the server and financial modules it builds afterwards find every row in place.
    void SetUp() override
    {
        IniciaProposta({
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 20, 'N', 'A VISTA')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 21, 'F', 'A PRAZO')",
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
            " TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, CONTATO,"
            " DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL)"
            " values (1, 1, 5001, '1', 'S01', 1, 90, 79, 700, 4, 9, '2026-03-02', '2026-03-02', 12, 80000.00)",
            "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, NEGOCIACAO_FINAL)"
            " values (1, 1, 40, 9, 2)",
            "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
            " values (1, 1, 'OPERACAO', 'GER_OPERACAO', 9001)",
        });
        // 55 is the REFCRUZADA the test expects on each settlement row;
        // SemReferenciaCruzadaNadaECompensado sets it to -1 to make the lookup fail.
        contabil.refCruzada = 55;
    }

    // The three payments of the sale and their 'N' conditions.
    void Venda()
    {
        // Payment 1 names the used vehicle's payable through the USADO_CP_* columns
        // (1/1/1001/'01'/700/'CP'). That CP title is seeded open ('EM') for the same 30,000.00 as
        // the trade-in, so the offset can settle it in full.
        db.load({
            "insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, NUMERO_PAGAMENTO, AVALIACAO,"
            " CONDICAO, VAL_PAGAMENTO, USADO_CP_EMPRESA, USADO_CP_REVENDA, USADO_CP_TITULO, USADO_CP_DUPLICATA,"
            " USADO_CP_CLIENTE, USADO_CP_TIPO) values (1, 1, 40, 2, 1, 15, 20, 30000.00, 1, 1, 1001, '01', 700,"
            " 'CP')",
            "insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, NUMERO_PAGAMENTO,"
            " DESCONTO_AGREGADO, CONDICAO, VAL_PAGAMENTO, DES_PAGAMENTO) values (1, 1, 40, 2, 2, 'S', 20,"
            " 2000.00, 'DESCONTO AGREGADO')",
            "insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, NUMERO_PAGAMENTO, CONDICAO,"
            " VAL_PAGAMENTO) values (1, 1, 40, 2, 3, 20, 48000.00)",
            "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, OPERACAO,"
            " VAL_TITULO, PAGAR_RECEBER) values (1, 1, 1001, '01', 700, 'CP', 'EM', 66, 30000.00, 'P')",
        });
        // The counter equals the payment number here, so condition row n is tied to VEI_PAGAMENTO
        // n through NUMERO_PAGAMENTO.
        Condicao(1, 20, 30000.00, 1);
        Condicao(2, 20, 2000.00, 2);
        Condicao(3, 20, 48000.00, 3);
    }
    // Adds one FAT_OPERACAO_CONDICAO row of operation 90, cheque due 2026-04-02. A numeroPagamento
    // of 0 or less is written as null. `identificacao` goes into the SQL as it stands, so text
    // must arrive quoted, e.g. "'B'"; the default writes null.
    void Condicao(int contador, int condicao, double valor, int numeroPagamento,
                  const QString &identificacao = QStringLiteral("null"))
    {
        // The value is formatted with two decimals, e.g. 30000 becomes "30000.00".
        db.exec(QStringLiteral("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                               " CONDICAO, VAL_OPERACAO_CONDICAO, NUMERO_PAGAMENTO, IDENTIFICACAO,"
                               " DTA_VENCIMENTO_CHEQUE) values (1, 1, 90, ") +
                QString::number(contador) + ", " + QString::number(condicao) + ", " +
                QString::number(valor, 'f', 2) + ", " +
                (numeroPagamento > 0 ? QString::number(numeroPagamento) : QStringLiteral("null")) + ", " +
                identificacao + ", '2026-04-02')");
    }
    // Runs IntegraFinanceiro as the consolidation does: fakes installed for this scope, mode 'N',
    // for operation 90. The transaction is committed whatever the result, so the failing tests
    // read whatever a false run left in the tables.
    bool Integra()
    {
        // The guard keeps the accounting fake in place only until Integra returns.
        fakes::InstalaFake guarda(contabil);
        // EXPECT rather than ASSERT, because gtest's ASSERT_* can only return from a void function
        // and Integra returns bool.
        EXPECT_TRUE(conexao->IniciaTransacao());
        const bool ok = modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 90, "INTERBASE", "S", "N",
                                                  "02/03/2026 00:00:00", &callback, -1, QString(), QString(), -1);
        EXPECT_TRUE(conexao->ComitaTransacao());
        return ok;
    }
    // "<numero>:<revenda_titulo>/<titulo>/<duplicata>/<cliente>/<tipo>" per proposal payment.
    QStringList Vinculos()
    {
        // coalesce makes an unlinked payment read "n:0/0//0/" instead of a null row.
        return Linhas("select NUMERO_PAGAMENTO || ':' || coalesce(REVENDA_TITULO, 0) || '/' || coalesce(TITULO, 0)"
                      " || '/' || coalesce(DUPLICATA, '') || '/' || coalesce(CLIENTE, 0) || '/' || coalesce(TIPO, '')"
                      " from VEI_PAGAMENTO order by NUMERO_PAGAMENTO");
    }

    // Records each accounting call as text in `chamadas` and answers BuscaRefCruzada with
    // `refCruzada`.
    fakes::ContabilFake contabil;
};

// The sale yields receivables CR 5001/01 (30,000.00), /02 (2,000.00) and /03 (48,000.00).
// Duplicata 01 is settled by offset against CP 1001 under operation 9001. Duplicata 02 is settled
// by the discount under 9002. Duplicata 03 stays open ('EM').
TEST_F(PropostaVinculo, TrocaEDescontoAgregadoQuitadosComAVenda)
{
    Venda();
    EXPECT_TRUE(Integra()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    // The fourth row is the CP title: its HISTORICO is null, so the concatenated text is null.
    // "TIPO desc" puts the CR rows before it.
    EXPECT_EQ(Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || STATUS || '/' || HISTORICO"
                     " from FIN_TITULO order by TIPO desc, DUPLICATA"),
              QStringList({"CR/5001/01/PT/LANCAMENTO REF. PEDIDO: 9", "CR/5001/02/PT/DESCONTO AGREGADO",
                           "CR/5001/03/EM/LANCAMENTO REF. PEDIDO: 9", "null"}));
    // The payable is settled on the processing date.
    EXPECT_EQ(Linhas("select STATUS || '/' || DTA_ULTIMA_ALTERACAO from FIN_TITULO where TIPO = 'CP'"),
              QStringList({"PT/2026-03-02"}));
    // Every payment is linked to the CR duplicata bearing its own payment number.
    EXPECT_EQ(Vinculos(), QStringList({"1:1/5001/01/700/CR", "2:1/5001/02/700/CR", "3:1/5001/03/700/CR"}));
    // Numbers are drawn from the numerator in order: 9001 for the trade-in, 9002 for the discount,
    // both with the sale's user 12.
    EXPECT_EQ(Linhas("select OPERACAO || '/' || DTA_OPERACAO || '/' || DES_OPERACAO || '/' || USUARIO"
                     " from GER_OPERACAO order by OPERACAO"),
              QStringList({"9001/2026-03-02/Operacao Financeira/12", "9002/2026-03-02/Operacao Financeira/12"}));
    // The trade-in writes one payment row on each side, and each row names the other in its *_PGTO
    // columns. The discount has no counterpart, so coalesce reads 'sem'.
    EXPECT_EQ(Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || NRO_PAGAMENTO || '/' || VAL_PAGAMENTO"
                     " || '/' || TIPO_COBRANCA || '/' || DEPARTAMENTO || '/' || DTA_PAGAMENTO || '/' || DTA_CONTABIL"
                     " || '/' || REVENDA_PAGAMENTO || '/' || OPERACAO || '/' || USUARIO || '/' || REVENDA_REFCRUZADA"
                     " || '/' || REFCRUZADA || '/' || VAL_ACRESCIMO || '/' || VAL_BONUS || '|' ||"
                     " coalesce(EMPRESA_PGTO || '/' || REVENDA_PGTO || '/' || TITULO_PGTO || '/' || DUPLICATA_PGTO"
                     " || '/' || CLIENTE_PGTO || '/' || TIPO_PGTO || '/' || NRO_PAGAMENTO_PGTO, 'sem')"
                     " from FIN_TITULO_PAGAMENTO order by TIPO desc, DUPLICATA"),
              QStringList({"CR/5001/01/1/30000.00/P/4/2026-03-02/2026-03-02/1/9001/12/1/55/0.00/0.00|1/1/1001/01/700/CP/1",
                           "CR/5001/02/1/2000.00/P/4/2026-03-02/2026-03-02/1/9002/12/1/55/0.00/0.00|sem",
                           "CP/1001/01/1/30000.00/P/4/2026-03-02/2026-03-02/1/9001/12/1/55/0.00/0.00|1/1/5001/01/700/CR/1"}));
    // Posting 9001 carries the payable's operation 66; posting 9002 carries the sale's OPERACAO
    // 79.
    const QStringList lancamentos = contabil.chamadas.filter("LancaContabilidade");
    EXPECT_EQ(lancamentos, QStringList({"LancaContabilidade(P,con,1,1,9001,66,12,cb,null,0,0,,0,,0)",
                                        "LancaContabilidade(P,con,1,1,9002,79,12,cb,null,0,0,,0,,0)"}));
    // One lookup per payment row written, in the order CR/01, CP/1001, CR/02.
    EXPECT_EQ(contabil.chamadas.filter("BuscaRefCruzada"),
              QStringList({"BuscaRefCruzada(1,1,-1,-1,-1,CR,PG,P,cb,T,,0)",
                           "BuscaRefCruzada(1,1,-1,-1,-1,CP,PG,P,cb,T,,0)",
                           "BuscaRefCruzada(1,1,-1,-1,-1,CR,PG,P,cb,T,,0)"}));
}

// When the cross reference fails the run returns false; no payment row, settlement or accounting
// posting is left behind, even though Integra commits.
TEST_F(PropostaVinculo, SemReferenciaCruzadaNadaECompensado)
{
    Venda();
    contabil.refCruzada = -1;
    EXPECT_FALSE(Integra());
    EXPECT_EQ(db.scalar("select count(*) from FIN_TITULO_PAGAMENTO").toInt(), 0);
    EXPECT_EQ(Linhas("select STATUS from FIN_TITULO where TIPO = 'CP'"), QStringList({"EM"}));
    EXPECT_TRUE(contabil.chamadas.filter("LancaContabilidade").isEmpty());
}

// Condition 21 has one installment 30 days after 02/03/2026, due 2026-04-01. The condition row has
// a null payment number, so the title must find its payment by due date or by identification. Two
// matching dates are told apart by the row's IDENTIFICACAO ('B' picks payment 2). With no matching
// date nothing is linked.
TEST_F(PropostaVinculo, PagamentoDoVencimentoOuDaIdentificacao)
{
    struct Caso
    {
        const char *nome;
        const char *pagamento1;  // DTA_VENCIMENTO, IDENTIFICACAO
        const char *pagamento2;
        const char *identificacao;  // of the condition
        QStringList vinculos;
    };
    const Caso casos[] = {
        {"o que vence com o título", "'2026-05-01', null", "'2026-04-01', null", "null",
         {"1:0/0//0/", "2:1/5001/01/700/CR"}},
        {"o da identificação", "'2026-04-01', 'A'", "'2026-04-01', 'B'", "'B'",
         {"1:0/0//0/", "2:1/5001/01/700/CR"}},
        {"nenhum vence com o título", "'2026-05-01', null", "'2026-05-02', null", "null",
         {"1:0/0//0/", "2:0/0//0/"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears what the previous case wrote so that each case integrates from scratch.
        db.load({"delete from VEI_PAGAMENTO", "delete from FIN_TITULO", "delete from FAT_OPERACAO_CONDICAO",
                 "delete from FAT_CONDICAO_DIAS", "delete from GER_PORTARIA"});
        for (const auto &[numero, dados] : {std::pair{1, c.pagamento1}, std::pair{2, c.pagamento2}})
            db.exec(QStringLiteral("insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO,"
                                   " NUMERO_PAGAMENTO, CONDICAO, VAL_PAGAMENTO, DTA_VENCIMENTO, IDENTIFICACAO)"
                                   " values (1, 1, 40, 2, ") +
                    QString::number(numero) + ", 21, 500.00, " + QString::fromLatin1(dados) + ")");
        // One installment 30 days after 02/03/2026: due 01/04/2026.
        db.exec("insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
                " values (1, 21, 30, 100)");
        // Payment number 0 writes null, which leaves only the due date and the identification to
        // choose the payment.
        Condicao(1, 21, 500.00, 0, QString::fromLatin1(c.identificacao));
        EXPECT_TRUE(Integra()) << mensagens.join('|').toStdString();
        EXPECT_EQ(Vinculos(), c.vinculos);
    }
    // Nothing offset, nothing discounted.
    EXPECT_EQ(db.scalar("select count(*) from GER_OPERACAO").toInt(), 0);
}

// An exit of subtype 'T' still links each payment to its title, but settles nothing: no operation
// is drawn and no payment row is written.
TEST_F(PropostaVinculo, SaidaQueNaoEhNormalSoVincula)
{
    Venda();
    db.exec("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('T01', 'S', 'T')");
    db.exec("update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'T01'");
    EXPECT_TRUE(Integra()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Vinculos(), QStringList({"1:1/5001/01/700/CR", "2:1/5001/02/700/CR", "3:1/5001/03/700/CR"}));
    EXPECT_EQ(db.scalar("select count(*) from GER_OPERACAO").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from FIN_TITULO_PAGAMENTO").toInt(), 0);
}

// Integrates first, so that titles exist; then unlinks the discount as a cancelled title would.
TEST_F(PropostaVinculo, DesvinculoPeloTituloCancelado)
{
    Venda();
    ASSERT_TRUE(Integra());
    // As the cancellation calls it: the invoice and its conditions loaded,
    // the current condition row not the cancelled title's.
    ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 90, QString()));
    ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 90, QString()));
    modulo->cdsCondicoesNota->Last();
    // Mode 'C' for title CR 5001/'02' of 2,000.00 unlinks only payment 2; the other two keep their
    // links.
    EXPECT_TRUE(modulo->VinculaPagamentoProposta(1, 1, &callback, QLatin1Char('C'), 0, 2000.00, "INTERBASE", "CR",
                                                 "02", 20, 700, 5001, 79, 9));
    EXPECT_EQ(Vinculos(), QStringList({"1:1/5001/01/700/CR", "2:0/0//0/", "3:1/5001/03/700/CR"}));
    // Nothing more is settled.
    EXPECT_EQ(db.scalar("select count(*) from GER_OPERACAO").toInt(), 2);
}

// Condition 21 is split 30, 30 and 40 % across duplicatas 01, 02 and 03. No proposal payment
// exists here.
TEST_F(PropostaVinculo, ParcelaRecusadaNaoEhEsquecidaPelaSeguinte)
{
    db.exec("insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 21, 30, 30)");
    db.exec("insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 21, 60, 30)");
    db.exec("insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 21, 90, 40)");
    Condicao(1, 21, 1000.00, 0);
    // The check refuses duplicata '01', so the insert of the first installment fails.
    db.exec("alter table FIN_TITULO add constraint CK_TESTE_PARCELA check (DUPLICATA <> '01')");
    EXPECT_FALSE(Integra());
    // The run reports failure, yet installments 02 and 03 are still written: the refused one does
    // not stop those after it.
    EXPECT_EQ(Linhas("select DUPLICATA from FIN_TITULO order by DUPLICATA"), QStringList({"02", "03"}));
}

} // namespace
