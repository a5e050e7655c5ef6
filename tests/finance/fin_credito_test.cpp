// Paying an entry invoice with the client's credit ('V'), and the client's
// invoice statistics kept by a normal run.
//
// The invoice of fin_titulos_apoio.h moved to FATOPERACAO 88, OPERACAO 77,
// user 12, entered 02/03/2026.
#include "fin_titulos_apoio.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Lifts three members of TdmIntegracaoFinanceiraServer into public access, so the tests can call
// AtualizaEstatisticaCliente, GeraTitulos and UtilizaCreditoCliente directly on the module.
class ModuloCredito : public ModuloTitulos
{
public:
    using TdmIntegracaoFinanceiraServer::AtualizaEstatisticaCliente;
    using TdmIntegracaoFinanceiraServer::GeraTitulos;
    using TdmIntegracaoFinanceiraServer::UtilizaCreditoCliente;
};

// Fixture for a credit-paid entry invoice. It runs the base invoice under FATOPERACAO 88, with
// condition 50 of type 'V' and every transaction type set to 'E'. Each test then adds the client's
// titles and the credit condition it needs.
class CreditoCliente : public NotaFinanceira
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first because the updates below change the invoice header and
        // transaction type rows that it creates.
        NotaFinanceira::SetUp();
        db.load({
            "update FAT_MOVIMENTO_CAPA set FATOPERACAO = 88, OPERACAO = 77, USUARIO = 12,"
            " DTA_ENTRADA_SAIDA = '2026-03-02', DTA_DOCUMENTO = '2026-03-02'",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 50, 'V', 'CREDITO')",
            "update FAT_TIPO_TRANSACAO set TIPO = 'E'",
        });
        // The module is rebuilt as a ModuloCredito, so the inherited tests and helpers work on the
        // same object through `modulo`.
        modulo = std::make_unique<ModuloCredito>();
        // The static_cast is sound because the object was just created as a ModuloCredito.
        // `credito` does not own it and is valid only while `modulo` holds it.
        credito = static_cast<ModuloCredito *>(modulo.get());
        // The run date equals the invoice date, so the payment date, the ledger date and
        // DTA_ULTIMA_ALTERACAO checked later all read 2026-03-02.
        modulo->DataAtual = rtl::EncodeDate(2026, 3, 2);
    }

    // A receivable of the client: (revenda, titulo, duplicata, cliente,
    // valor, origem or "null", status, departamento).
    void Titulo(int revenda, int titulo, double valor, const char *origem, const char *status = "EM",
                int departamento = 6)
    {
        // Every title gets duplicata '01', client 500 and type 'CR'. `origem` is pasted into the
        // SQL as it stands, so "null" gives an SQL null and "5" the number 5.
        db.exec(QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE,"
                               " TIPO, VAL_TITULO, ORIGEM, STATUS, DEPARTAMENTO) values (1, ") +
                QString::number(revenda) + QStringLiteral(", ") + QString::number(titulo) +
                QStringLiteral(", '01', 500, 'CR', ") + QString::number(valor, 'f', 2) + QStringLiteral(", ") +
                QString::fromLatin1(origem) + QStringLiteral(", '") + QString::fromLatin1(status) +
                QStringLiteral("', ") + QString::number(departamento) + QStringLiteral(")"));
    }
    // Replaces all of operation 88's conditions with one credit condition 50 carrying the amount
    // and origin, then reloads the invoice. A failed ASSERT here leaves only this helper, not the
    // test.
    void CondicaoCredito(double valor, const char *origem = "null")
    {
        db.exec("delete from FAT_OPERACAO_CONDICAO");
        db.exec(QStringLiteral("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                               " CONDICAO, VAL_OPERACAO_CONDICAO, ORIGEM) values (1, 1, 88, 1, 50, ") +
                QString::number(valor, 'f', 2) + QStringLiteral(", ") + QString::fromLatin1(origem) +
                QStringLiteral(")"));
        // The invoice and its conditions are loaded again after the insert, so the new condition
        // row is in what the module has loaded.
        ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 88, QString()));
        ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 88, QString()));
    }
    QStringList Pagamentos()
    {
        // One line per payment, ordered by key. The amount is cast to text so that 150 compares as
        // "150.00".
        return Linhas("select REVENDA || ' ' || TITULO || ' ' || DUPLICATA || ' ' || CLIENTE || ' ' || TIPO"
                      " || ' ' || NRO_PAGAMENTO || ' ' || cast(VAL_PAGAMENTO as varchar(20))"
                      " from FIN_TITULO_PAGAMENTO order by REVENDA, TITULO, NRO_PAGAMENTO");
    }
    QStringList Situacoes()
    {
        // Status of each title in key order, e.g. "1 12 PT" once title 12 is paid.
        return Linhas("select REVENDA || ' ' || TITULO || ' ' || STATUS from FIN_TITULO"
                      " order by REVENDA, TITULO");
    }

    // Typed view of `modulo`; it does not own the object.
    ModuloCredito *credito = nullptr;
};

// Credit matching by amount and origin. Title 11 has a different amount and title 15 is already
// paid, so each case pays exactly one of 12 and 13.
TEST_F(CreditoCliente, CreditoDeMesmoValorEOrigem)
{
    struct Caso
    {
        const char *nome;
        const char *origem;
        QStringList pagamentos;
        QStringList situacoes;
    };
    // With a null origin the open 150.00 credit with no origin (12) is paid. With origin 5 the one
    // of origin 5 (13) is paid. Either way the chosen title turns PT.
    const Caso casos[] = {
        {"sem origem", "null", {"1 12 01 500 CR 1 150.00"}, {"1 11 EM", "1 12 PT", "1 13 EM", "1 15 PT"}},
        {"origem 5", "5", {"1 13 01 500 CR 1 150.00"}, {"1 11 EM", "1 12 EM", "1 13 PT", "1 15 PT"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Both tables are emptied per case, so the second case starts from open titles and its
        // payment is the only one left.
        db.load({"delete from FIN_TITULO", "delete from FIN_TITULO_PAGAMENTO"});
        Titulo(1, 11, 100.00, "null");
        Titulo(1, 12, 150.00, "null");
        Titulo(1, 13, 150.00, "5");
        // A paid credit of the same amount is not used again.
        Titulo(1, 15, 150.00, "null", "PT");
        // The condition's 150.00 equals the amount of titles 12, 13 and 15, but not of 11.
        CondicaoCredito(150.00, c.origem);
        credito->UtilizaCreditoCliente(1, 1, "INTERBASE");
        // On failure the module's messages are printed, to show why the run set Erro.
        EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
        EXPECT_EQ(Pagamentos(), c.pagamentos);
        EXPECT_EQ(Situacoes(), c.situacoes);
    }
    // Only the origin-5 case's payment is left here. Department 6 comes from the title, both dates
    // from DataAtual, operation 77 and user 12 from the invoice header, and every adjustment is
    // zero.
    EXPECT_EQ(Linhas("select TIPO_COBRANCA || ' ' || DEPARTAMENTO || ' ' || DTA_PAGAMENTO || ' ' ||"
                     " DTA_CONTABIL || ' ' || cast(VAL_ACRESCIMO as varchar(20)) || ' ' ||"
                     " cast(VAL_DESCONTO as varchar(20)) || ' ' || cast(VAL_MULTA as varchar(20)) || ' ' ||"
                     " cast(VAL_HOLD_BACK as varchar(20)) || ' ' || cast(VAL_CONTRIBUICAO as varchar(20)) ||"
                     " ' ' || cast(VAL_FLOOR_PLAN as varchar(20)) || ' ' || cast(VAL_BONUS as varchar(20)) ||"
                     " ' ' || REVENDA_PAGAMENTO || ' ' || OPERACAO || ' ' || USUARIO"
                     " from FIN_TITULO_PAGAMENTO"),
              QStringList({"P 6 2026-03-02 2026-03-02 0.00 0.00 0.00 0.00 0.00 0.00 0.00 1 77 12"}));
    // The paid title's last-change date is the run date set in SetUp.
    EXPECT_EQ(Linhas("select DTA_ULTIMA_ALTERACAO from FIN_TITULO where TITULO = 13"),
              QStringList({"2026-03-02"}));
}

// A title that already has payment number 3 gets the next number, 4, for the credit of 150.00. The
// earlier 0.00 payment does not stop the title being used.
TEST_F(CreditoCliente, PagamentoSeguinteDoCredito)
{
    Titulo(1, 12, 150.00, "null");
    db.exec("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
            " NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, 12, '01', 500, 'CR', 3, 0.00)");
    CondicaoCredito(150.00);
    credito->UtilizaCreditoCliente(1, 1, "INTERBASE");
    EXPECT_FALSE(modulo->Erro);
    EXPECT_EQ(Pagamentos(), QStringList({"1 12 01 500 CR 3 0.00", "1 12 01 500 CR 4 150.00"}));
}

TEST_F(CreditoCliente, CreditoIndicadoNaNotaDeOutraRevenda)
{
    // The invoice names its credit: used whatever its amount, in its own
    // dealership, and paid in total by part of it.
    Titulo(2, 20, 500.00, "null");
    // Title 21 is open in the invoice's own dealership with the exact 200.00. It stays EM because
    // the invoice names title 20.
    Titulo(1, 21, 200.00, "null");
    db.exec("update FAT_MOVIMENTO_CAPA set USADO_CR_EMPRESA = 1, USADO_CR_REVENDA = 2, USADO_CR_TITULO = 20,"
            " USADO_CR_DUPLICATA = '01', USADO_CR_CLIENTE = 500, USADO_CR_TIPO = 'CR'");
    // The condition is 200.00 against the named credit of 500.00. The named title is paid that
    // amount and still ends PT.
    CondicaoCredito(200.00);
    credito->UtilizaCreditoCliente(1, 1, "INTERBASE");
    EXPECT_FALSE(modulo->Erro);
    EXPECT_EQ(Pagamentos(), QStringList({"2 20 01 500 CR 1 200.00"}));
    // The payment records the invoice's dealership (1) while the title belongs to dealership 2.
    EXPECT_EQ(Linhas("select REVENDA_PAGAMENTO from FIN_TITULO_PAGAMENTO"), QStringList({"1"}));
    EXPECT_EQ(Situacoes(), QStringList({"1 21 EM", "2 20 PT"}));

    // A second invoice naming it finds no open credit: nothing, no failure.
    CondicaoCredito(200.00);
    // Same arguments as the first run; only the title's status has changed between them.
    credito->UtilizaCreditoCliente(1, 1, "INTERBASE");
    EXPECT_FALSE(modulo->Erro);
    EXPECT_EQ(Pagamentos(), QStringList({"2 20 01 500 CR 1 200.00"}));
}

TEST_F(CreditoCliente, SemCreditoNadaEscreveEErroComoEstava)
{
    // 149.99 differs from the condition's 150.00 by 0.01, so no credit matches.
    Titulo(1, 12, 149.99, "null");
    // With no credit the run must neither clear a prior error nor raise one, so Erro is tried both
    // ways.
    for (const bool erroAntes : {false, true}) {
        SCOPED_TRACE(erroAntes);
        modulo->Erro = erroAntes;
        CondicaoCredito(150.00);
        credito->UtilizaCreditoCliente(1, 1, "INTERBASE");
        EXPECT_EQ(modulo->Erro, erroAntes);
        EXPECT_TRUE(Pagamentos().isEmpty());
    }
    // Through the generation of an entry invoice: no refusal either.
    modulo->Erro = false;
    // The generation path with mode 'N' and the fixture's callback; `mensagens` staying empty
    // shows that nothing was reported.
    credito->GeraTitulos(1, 1, 88, "INTERBASE", QLatin1Char('N'), &callback, QString(), QString(), -1);
    EXPECT_FALSE(modulo->Erro);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
}

// ---- statistics ------------------------------------------------------------------------------

// An exit invoice of client 700 run by IntegraFinanceiro in mode 'N'. The
// part that is not on term is one single receivable ('N'): the statistics
// see only the term sum and the invoice's total.
class EstatisticaCliente : public CreditoCliente
{
protected:
    // Sets up client 700 with VAL_PRIMEIRA_FATURA 0, cash condition 60 ('N') and term condition 10
    // (30 days, 100), on top of the credit fixture.
    void SetUp() override
    {
        // The credit fixture's invoice, condition and module come first; this SetUp only changes
        // them.
        CreditoCliente::SetUp();
        db.load({"update FAT_TIPO_TRANSACAO set TIPO = 'S'",
                 "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, VAL_PRIMEIRA_FATURA)"
                 " values (700, 'CLIENTE 700', 'F', 0)",
                 "update FAT_MOVIMENTO_CAPA set CLIENTE = 700",
                 "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                 " values (1, 60, 'N', 'A VISTA')",
                 "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
                 " values (1, 10, 30, 100)"});
    }
    // One run of the invoice on that date with a term and a single part.
    bool Venda(const char *data, double prazo, double vista, const char *tipo = "S")
    {
        // Conditions, titles and GER_PORTARIA rows are cleared per run, so each sale starts alone
        // and leaves only the client's statistics behind.
        db.load({"delete from FAT_OPERACAO_CONDICAO", "delete from FIN_TITULO", "delete from GER_PORTARIA"});
        // The transaction type is set per run: 'S' for a sale, 'E' for a purchase.
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set TIPO = '") + QString::fromLatin1(tipo) +
                QLatin1Char('\''));
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set DTA_ENTRADA_SAIDA = '") +
                QString::fromLatin1(data) + QLatin1Char('\''));
        // Conditions are numbered in insertion order, so with both parts present the term part is
        // CONTADOR 1 and the cash part 2.
        int contador = 0;
        if (prazo > 0)
            db.exec(QStringLiteral("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                                   " CONDICAO, VAL_OPERACAO_CONDICAO) values (1, 1, 88, ") +
                    QString::number(++contador) + QStringLiteral(", 10, ") + QString::number(prazo, 'f', 2) +
                    QStringLiteral(")"));
        // The cash part carries the run date as its cheque due date.
        if (vista > 0)
            db.exec(QStringLiteral("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                                   " CONDICAO, VAL_OPERACAO_CONDICAO, DTA_VENCIMENTO_CHEQUE) values (1, 1, 88, ") +
                    QString::number(++contador) + QStringLiteral(", 60, ") + QString::number(vista, 'f', 2) +
                    QStringLiteral(", '") + QString::fromLatin1(data) + QStringLiteral("')"));
        // The ISO date is turned into the run's day format, e.g. "2026-03-02" becomes
        // "02/03/2026".
        const QString dia = QDate::fromString(QString::fromLatin1(data), Qt::ISODate).toString("dd/MM/yyyy");
        // Runs the whole integration in mode 'N' and returns its result; the statistics are
        // updated inside this run.
        return modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 88, "INTERBASE", "S", "N", dia, &callback,
                                         -1, QString(), QString(), -1);
    }
    QString Estatisticas()
    {
        // Missing values are printed as 'null', so a single string shows every statistic,
        // including unset ones.
        const QStringList l = Linhas(
            "select coalesce(cast(VAL_ULTIMA_FATURA as varchar(20)), 'null') || ' ' ||"
            " coalesce(cast(DTA_ULTIMA_FATURA as varchar(10)), 'null') || ' ' ||"
            " coalesce(cast(VAL_MAIOR_FATURA as varchar(20)), 'null') || ' ' ||"
            " coalesce(cast(DTA_MAIOR_FATURA as varchar(10)), 'null') || ' ' ||"
            " coalesce(cast(VAL_PRIMEIRA_FATURA as varchar(20)), 'null') || ' ' ||"
            " coalesce(cast(DTA_PRIMEIRA_FATURA as varchar(10)), 'null') || ' ' ||"
            " coalesce(cast(VAL_ULTIMA_COMPRA as varchar(20)), 'null') || ' ' ||"
            " coalesce(cast(DTA_ULTIMO_MOVIMENTO as varchar(10)), 'null') from FAT_CLIENTE where CLIENTE = 700");
        // value(0) gives an empty string when client 700 has no row.
        return l.value(0);
    }
};

// Each step feeds the client's statistics from the previous one, so the order of the table
// matters.
TEST_F(EstatisticaCliente, FaturasCompraEMovimentoPorVenda)
{
    struct Passo
    {
        const char *nome;
        const char *data;
        double prazo, vista;
        const char *tipo;
        const char *estatisticas;
    };
    // First sale 700 term + 300 cash: last, largest and first invoice are 700, the last purchase
    // is the total 1000. At 500 the last invoice drops but the largest stays 700. At 800 both
    // move. Cash-only and purchase runs leave the invoice columns alone.
    const Passo passos[] = {
        {"primeira venda a prazo", "2026-03-02", 700.00, 300.00, "S",
         "700.00 2026-03-02 700.00 2026-03-02 700.00 2026-03-02 1000.00 2026-03-02"},
        {"venda menor depois", "2026-03-10", 500.00, 0, "S",
         "500.00 2026-03-10 700.00 2026-03-02 700.00 2026-03-02 500.00 2026-03-10"},
        {"venda maior", "2026-03-11", 800.00, 0, "S",
         "800.00 2026-03-11 800.00 2026-03-11 700.00 2026-03-02 800.00 2026-03-11"},
        {"venda só à vista", "2026-03-12", 0, 300.00, "S",
         "800.00 2026-03-11 800.00 2026-03-11 700.00 2026-03-02 300.00 2026-03-12"},
        {"compra", "2026-03-13", 0, 300.00, "E",
         "800.00 2026-03-11 800.00 2026-03-11 700.00 2026-03-02 300.00 2026-03-13"},
    };
    // Messages are cleared per step, so a failure prints only that step's messages.
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.nome);
        mensagens.clear();
        EXPECT_TRUE(Venda(p.data, p.prazo, p.vista, p.tipo)) << mensagens.join('|').toStdString();
        EXPECT_EQ(Estatisticas(), QString::fromLatin1(p.estatisticas));
    }
}

// An entry run leaves the value columns null and sets DTA_ULTIMO_MOVIMENTO to the run date,
// whether it was null, earlier or already equal.
TEST_F(EstatisticaCliente, CompraSoMoveAData)
{
    struct Caso
    {
        const char *nome;
        const char *antes;
        const char *depois;
    };
    const Caso casos[] = {
        {"data nula", "null", "2026-03-02"},
        {"outra data", "'2026-01-10'", "2026-03-02"},
        {"mesma data", "'2026-03-02'", "2026-03-02"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The value columns are reset each case, so the expected string checks that they stay
        // null.
        db.exec(QStringLiteral("update FAT_CLIENTE set DTA_ULTIMO_MOVIMENTO = ") + QString::fromLatin1(c.antes) +
                QStringLiteral(", VAL_ULTIMA_FATURA = null, VAL_ULTIMA_COMPRA = null"));
        EXPECT_TRUE(Venda("2026-03-02", 0, 300.00, "E"));
        EXPECT_EQ(Estatisticas(), QStringLiteral("null null null null 0.00 null null ") + c.depois);
    }
}

// A trigger that refuses every update of FAT_CLIENTE makes the statistics step fail. The run still
// returns true with Erro false, and the client row is unchanged.
TEST_F(EstatisticaCliente, FalhaDaEstatisticaNaoFalhaAExecucao)
{
    db.exec("create exception E_ESTATISTICA 'estatistica recusada'");
    db.exec("create trigger T_ESTATISTICA for FAT_CLIENTE before update as begin"
            " exception E_ESTATISTICA; end");
    EXPECT_TRUE(Venda("2026-03-02", 700.00, 300.00)) << mensagens.join('|').toStdString();
    EXPECT_FALSE(modulo->Erro);
    EXPECT_EQ(Estatisticas(), "null null null null 0.00 null null null");
}

TEST_F(EstatisticaCliente, ClienteSemCadastroSemEstatistica)
{
    // No integration run here, so the invoice is loaded and both totals are set by hand before the
    // statistics call.
    ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 88, QString()));
    modulo->ValorTotalFaturado = 100;
    modulo->ValorTotalNota = 100;
    // Client 701 has no FAT_CLIENTE row; the call must leave it that way without setting Erro.
    credito->AtualizaEstatisticaCliente(701, "INTERBASE", rtl::EncodeDate(2026, 3, 2));
    EXPECT_FALSE(modulo->Erro);
    EXPECT_EQ(Conta("select count(*) from FAT_CLIENTE where CLIENTE = 701"), 0);
}

} // namespace
