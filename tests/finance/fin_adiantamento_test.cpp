// Advances: paying one the client holds, writing a new one, the open balance
// of an advance and the search for another that covers the rest, and the
// business-day shift of a receivable's due date.
//
// The invoice of fin_titulos_apoio.h moved to FATOPERACAO 88, OPERACAO 77,
// department 3 ('O', workshop), user 12, issued 02/03/2026 (a Monday), the
// run's DataAtual 02/03/2026; client 500, CONTATO 70. Condition 14 is an
// advance ('A').
#include "fin_titulos_apoio.h"
#include "platform/rtl/Conversions.h"
#include "support/FakesFinanceiro.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using rtl::EncodeDate;

// Makes the base module's BaixaAdiantamento, GeraTitulos, GravaTituloAdiantamento and
// TipoDiaCalendario public in this class so the tests can call them directly; it adds nothing else
// to ModuloTitulos.
class ModuloAdiantamento : public ModuloTitulos
{
public:
    using TdmIntegracaoFinanceiraServer::BaixaAdiantamento;
    using TdmIntegracaoFinanceiraServer::GeraTitulos;
    using TdmIntegracaoFinanceiraServer::GravaTituloAdiantamento;
    using TdmIntegracaoFinanceiraServer::TipoDiaCalendario;
};

// Builds on the NotaFinanceira fixture. The helpers below set the invoice's single condition,
// insert advances and their payments, plant the advance the look-up found, and pay it, so each
// test composes its own state from these calls.
class Adiantamentos : public NotaFinanceira
{
protected:
    // Order matters: the base SetUp must load the invoice before the update below rewrites it. The
    // module is then replaced, so anything the base set on the old module is gone.
    void SetUp() override
    {
        NotaFinanceira::SetUp();
        // The update has no where clause, so it rewrites every FAT_MOVIMENTO_CAPA row, which is
        // the invoice the base fixture loaded.
        db.load({
            "update FAT_MOVIMENTO_CAPA set FATOPERACAO = 88, OPERACAO = 77, DEPARTAMENTO = 3, USUARIO = 12,"
            " DTA_ENTRADA_SAIDA = '2026-03-02'",
            "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 3, 'O')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 14, 'A', 'ADIANTAMENTO')",
        });
        // The processing date and DataAtual are both 02/03/2026; the tests expect this date in
        // DTA_ULTIMA_ALTERACAO, DTA_PAGAMENTO, DTA_CONTABIL and the new advance's emission.
        aplicacao.SetDataProcessamento(EncodeDate(2026, 3, 2));
        modulo = std::make_unique<ModuloAdiantamento>();
        // The static_cast holds because modulo was just built as a ModuloAdiantamento; m does not
        // own it and is valid only while modulo holds that object.
        m = static_cast<ModuloAdiantamento *>(modulo.get());
        m->DataAtual = EncodeDate(2026, 3, 2);
        m->NotaFiscalFatura = QLatin1Char('S');
    }

    // The advance condition of the invoice (operation 88).
    void CondicaoAdiantamento(double valor, const QString &colunas = QString(),
                              const QString &valores = QString())
    {
        // Clearing first leaves the invoice with exactly one condition row, CONTADOR 1 with
        // condition 14.
        db.exec("delete from FAT_OPERACAO_CONDICAO");
        // colunas and valores extend the two lists in step and must each start with a comma: ",
        // ORIGEM" and ", 7" give "(..., VAL_OPERACAO_CONDICAO, ORIGEM) values (1, 1, 88, 1, 14,
        // 100.00, 7)". The value is written with two decimals, so -250 becomes -250.00.
        db.exec(QStringLiteral("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                               " CONDICAO, VAL_OPERACAO_CONDICAO") +
                colunas + QStringLiteral(") values (1, 1, 88, 1, 14, ") + QString::number(valor, 'f', 2) +
                valores + QStringLiteral(")"));
        // The module is reloaded after the insert so its datasets see the new row; an ASSERT
        // failing here returns only from this helper, and the calling test keeps running.
        ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 88, QString()));
        ASSERT_TRUE(m->CarregaCondicoesNota(1, 1, 88, QString()));
    }
    // Inserts an open receivable advance: TIPO 'AD', STATUS 'EM', PAGAR_RECEBER 'R', duplicate
    // '00'. The client defaults to 500, the invoice's client.
    void Adiantamento(int revenda, int titulo, double valor, int cliente = 500)
    {
        db.exec(QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                               " STATUS, PAGAR_RECEBER, VAL_TITULO) values (1, ") +
                QString::number(revenda) + ", " + QString::number(titulo) + ", '00', " +
                QString::number(cliente) + ", 'AD', 'EM', 'R', " + QString::number(valor, 'f', 2) + ")");
    }
    // Payment rows always go to client 500, type AD, duplicate '00'; numero is NRO_PAGAMENTO, and
    // gaps are allowed (the pay test uses 1 and 3).
    void Pagamento(int revenda, int titulo, int numero, double valor)
    {
        db.exec(QStringLiteral("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA,"
                               " CLIENTE, TIPO, NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, ") +
                QString::number(revenda) + ", " + QString::number(titulo) + ", '00', 500, 'AD', " +
                QString::number(numero) + ", " + QString::number(valor, 'f', 2) + ")");
    }
    // The advance the look-up found, as the generation leaves it in
    // cdsFormaPagamento (REVENDA_TITULO null when `revenda` is "null").
    void Encontrado(int titulo, const char *revenda)
    {
        // The query is closed before its text changes; the select from RDB$DATABASE yields exactly
        // one row. revenda is pasted into the SQL as is, so "null" gives a null REVENDA_TITULO.
        // The row is then copied into cdsFormaPagamento.
        m->sdsFormaPagamento->Close();
        m->sdsFormaPagamento->SetCommandText(
            QStringLiteral("select cast(") + QString::number(titulo) +
            QStringLiteral(" as numeric(15,0)) as TITULO, cast('00' as varchar(3)) as DUPLICATA,"
                           " cast(") +
            QString::fromLatin1(revenda) +
            QStringLiteral(" as integer) as REVENDA_TITULO, 500 as CLIENTE from RDB$DATABASE"));
        m->CopiaParaClientDataSet(m->sdsFormaPagamento, m->cdsFormaPagamento);
    }
    // Pays with company 1, dealership 1, operation 77 and condition 14; revendaTitulo is the
    // dealership given for the found advance.
    void Baixa(int revendaTitulo, bool contabiliza = false)
    {
        m->BaixaAdiantamento(1, 1, 77, "INTERBASE", &callback, revendaTitulo, 14, contabiliza);
    }

    // Non-owning alias of modulo, set in SetUp.
    ModuloAdiantamento *m = nullptr;
};

// ---- paying an advance -------------------------------------------------------------------

TEST_F(Adiantamentos, BaixaPeloSaldoDoAdiantamento)
{
    struct Caso
    {
        const char *nome;
        double condicao;
        int revenda;            // of the advance
        const char *encontrada; // REVENDA_TITULO the look-up gave
        // Whether m->Erro must be set after the payment.
        bool erro;
        // Expected FIN_TITULO.STATUS afterwards.
        const char *status;
    };
    // Each case's advance is 1000.00 less payments of 200.00 and 400.00, a balance of 400.00. A
    // condition of 400.00 pays it all (PT), 300.00 pays part (PP), and 400.01 exceeds it by a
    // cent, so an error is raised and the advance stays EM.
    const Caso casos[] = {
        {"paga o saldo inteiro", 400.00, 1, "1", false, "PT"},
        {"paga parte do saldo", 300.00, 1, "1", false, "PP"},
        {"um centavo além do saldo", 400.01, 1, "1", true, "EM"},
        {"adiantamento de outra revenda", 400.00, 2, "2", false, "PT"},
        {"revenda do título nula: a da nota", 400.00, 1, "null", false, "PT"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Both tables are emptied so each case starts from one advance with exactly two payments.
        db.load({"delete from FIN_TITULO", "delete from FIN_TITULO_PAGAMENTO"});
        // Cleared per case so an earlier case's error cannot satisfy this case's check.
        m->Erro = false;
        Adiantamento(c.revenda, 30, 1000.00);
        Pagamento(c.revenda, 30, 1, 200.00);
        Pagamento(c.revenda, 30, 3, 400.00);
        CondicaoAdiantamento(c.condicao);
        Encontrado(30, c.encontrada);
        // For "null", toInt fails and gives 0, so the payment runs with revendaTitulo 0 and still
        // finds the advance in dealership 1.
        Baixa(QString::fromLatin1(c.encontrada).toInt());
        EXPECT_EQ(m->Erro, c.erro);
        const QString revenda = QString::number(c.revenda);
        // coalesce shows nulls as -1 and 1900-01-01, so an error case proves the condition and the
        // change date were left unwritten.
        EXPECT_EQ(Linhas("select STATUS || '/' || coalesce(CONDICAO_PAGAMENTO, -1) || '/' ||"
                         " coalesce(DTA_ULTIMA_ALTERACAO, '1900-01-01') from FIN_TITULO"),
                  QStringList({QString::fromLatin1(c.status) +
                               (c.erro ? "/-1/1900-01-01" : "/14/2026-03-02")}));
        // A refused payment writes no payment row, so there is nothing more to check.
        if (c.erro)
            continue;
        // The new payment is number 4, one above the highest existing (3), not the count of rows
        // (2). REVENDA is the advance's dealership while REVENDA_PAGAMENTO is the invoice's 1, and
        // the paid value equals the condition.
        EXPECT_EQ(Linhas("select REVENDA || '/' || TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || CLIENTE"
                         " || '/' || TIPO_COBRANCA || '/' || DEPARTAMENTO || '/' || DTA_PAGAMENTO || '/' ||"
                         " DTA_CONTABIL || '/' || VAL_PAGAMENTO || '/' || REVENDA_PAGAMENTO || '/' || OPERACAO"
                         " || '/' || USUARIO || '/' || coalesce(REFCRUZADA, 'null')"
                         " from FIN_TITULO_PAGAMENTO where NRO_PAGAMENTO = 4"),
                  QStringList({revenda + "/AD/30/00/500/P/3/2026-03-02/2026-03-02/" +
                               QString::number(c.condicao, 'f', 2) + "/1/77/12/null"}));
        // Every surcharge and deduction column of the new payment is written as 0.00.
        EXPECT_EQ(Linhas("select VAL_ACRESCIMO || '/' || VAL_DESCONTO || '/' || VAL_MULTA || '/' || VAL_HOLD_BACK"
                         " || '/' || VAL_CONTRIBUICAO || '/' || VAL_FLOOR_PLAN || '/' || VAL_BONUS"
                         " from FIN_TITULO_PAGAMENTO where NRO_PAGAMENTO = 4"),
                  QStringList({"0.00/0.00/0.00/0.00/0.00/0.00/0.00"}));
    }
    // No message was shown in any case, the refused one included.
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(Adiantamentos, AdiantamentoQueNaoExisteFalhaARodada)
{
    // The look-up named advance 31, which FIN_TITULO lacks: nothing is open,
    // even for a condition of 0.00.
    for (double valor : {250.00, 0.00}) {
        SCOPED_TRACE(valor);
        m->Erro = false;
        CondicaoAdiantamento(valor);
        // Advance 31 is planted as found but never inserted into FIN_TITULO.
        Encontrado(31, "1");
        Baixa(1);
        // Both amounts fail, so a zero condition does not get past a missing advance.
        EXPECT_TRUE(m->Erro);
        EXPECT_TRUE(mensagens.isEmpty());
    }
}

TEST_F(Adiantamentos, BaixaContabilizada)
{
    // refCruzada 55 is the cross reference the fake hands back; the guard installs the fake for
    // this test's scope.
    fakes::ContabilFake contabil;
    contabil.refCruzada = 55;
    fakes::InstalaFake guarda(contabil);
    Adiantamento(2, 30, 1000.00);
    CondicaoAdiantamento(400.00);
    Encontrado(30, "2");
    Baixa(2, true);
    EXPECT_FALSE(m->Erro);
    // REVENDA_REFCRUZADA is 1, the invoice's dealership, although the advance lives in dealership
    // 2.
    EXPECT_EQ(Linhas("select REVENDA_REFCRUZADA || '/' || REFCRUZADA from FIN_TITULO_PAGAMENTO"),
              QStringList({"1/55"}));
    EXPECT_EQ(contabil.chamadas.filter("BuscaRefCruzada"),
              QStringList({"BuscaRefCruzada(1,1,-1,-1,-1,AD,PG,P,cb,T,R,0)"}));
    // Posted for the advance's dealership, the operation twice.
    EXPECT_EQ(contabil.chamadas.filter("LancaContabilidade"),
              QStringList({"LancaContabilidade(P,con,1,2,77,77,12,cb,null,0,0,,0,,0)"}));

    // No cross reference: no row, no posting, the advance as it was.
    db.exec("delete from FIN_TITULO_PAGAMENTO");
    // With the payment rows gone and the status back to EM, the advance again has its full 1000.00
    // open for the second attempt.
    db.exec("update FIN_TITULO set STATUS = 'EM'");
    contabil.chamadas.clear();
    // With origemRecusada at -1, the checks below expect the payment to fail as a whole: Erro set,
    // no payment row, no posting, status still EM.
    contabil.origemRecusada = -1;
    m->Erro = false;
    Baixa(2, true);
    EXPECT_TRUE(m->Erro);
    EXPECT_EQ(db.scalar("select count(*) from FIN_TITULO_PAGAMENTO").toInt(), 0);
    EXPECT_TRUE(contabil.chamadas.filter("LancaContabilidade").isEmpty());
    EXPECT_EQ(Linhas("select STATUS from FIN_TITULO"), QStringList({"EM"}));
}

// ---- a new advance ------------------------------------------------------------------------

TEST_F(Adiantamentos, NovoAdiantamentoNumeradoPorCliente)
{
    // Client 500 holds titles 1 to 7, so the new advance must be number 8.
    for (int t = 1; t <= 7; ++t)
        Adiantamento(1, t, 10.00);
    // Title 40 of client 501 is higher but is not counted.
    Adiantamento(1, 40, 10.00, 501);  // another client's numbers do not count
    CondicaoAdiantamento(150.00);
    double titulo = 0;
    QString duplicata;
    // titulo and duplicata are outputs; the char argument is written to PAGAR_RECEBER, as the 'R'
    // call below also shows.
    m->GravaTituloAdiantamento(1, 1, 88, "INTERBASE", titulo, duplicata, QLatin1Char('P'), &callback, false);
    EXPECT_FALSE(m->Erro);
    EXPECT_EQ(titulo, 8);
    EXPECT_EQ(duplicata, "00");
    // Value 150.00 comes from the condition; due date and emission are both 02/03/2026,
    // TIPO_COBRANCA is C, and BANCO and ORIGEM stay null.
    EXPECT_EQ(Linhas("select TITULO || '/' || DUPLICATA || '/' || CLIENTE || '/' || STATUS || '/' ||"
                     " TIPO_COBRANCA || '/' || DTA_VENCIMENTO || '/' || DTA_EMISSAO || '/' || PAGAR_RECEBER"
                     " || '/' || VAL_TITULO || '/' || OPERACAO || '/' || DEPARTAMENTO || '/' || USUARIO || '/'"
                     " || FATOPERACAO || '/' || CONDICAO_PAGAMENTO || '/' || PREVISAO || '/' ||"
                     " coalesce(BANCO, -1) || '/' || coalesce(ORIGEM, -1) || '/' || DTA_ULTIMA_ALTERACAO"
                     " from FIN_TITULO where TITULO = 8"),
              QStringList({"8/00/500/EM/C/2026-03-02/2026-03-02/P/150.00/77/3/12/88/14/N/-1/-1/2026-03-02"}));
    EXPECT_EQ(Linhas("select HISTORICO from FIN_TITULO where TITULO = 8"),
              QStringList({"LANCAMENTO REF. NOTA(S) FISCAL(IS) : 1001 OPERACAO: 88"}));

    // With no titles left, numbering starts at 1.
    db.exec("delete from FIN_TITULO");
    m->GravaTituloAdiantamento(1, 1, 88, "INTERBASE", titulo, duplicata, QLatin1Char('R'), &callback, false);
    EXPECT_EQ(titulo, 1);
    // An amount the caller owes replaces the condition's.
    db.exec("delete from FIN_TITULO");
    // The trailing 75.50 is written instead of the condition's 150.00.
    m->GravaTituloAdiantamento(1, 1, 88, "INTERBASE", titulo, duplicata, QLatin1Char('R'), &callback, false,
                               75.50);
    EXPECT_EQ(Linhas("select VAL_TITULO || '/' || PAGAR_RECEBER from FIN_TITULO"), QStringList({"75.50/R"}));
    EXPECT_FALSE(m->Erro);
}

TEST_F(Adiantamentos, AdiantamentoDevidoVenceComOPagamentoDaProposta)
{
    // Proposal 5 is on CONTATO 70, the invoice's, and its final negotiation is 2; the payment of
    // negotiation 1 must be ignored.
    db.load({"insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, NEGOCIACAO_FINAL)"
             " values (1, 1, 5, 70, 2)",
             "insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, NUMERO_PAGAMENTO,"
             " VAL_PAGAMENTO, DTA_VENCIMENTO) values (1, 1, 5, 1, 1, -250.00, '2026-04-30')",  // not final
             "insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, NUMERO_PAGAMENTO,"
             " VAL_PAGAMENTO, DTA_VENCIMENTO) values (1, 1, 5, 2, 1, -250.00, '2026-03-20')"});
    struct Caso
    {
        const char *nome;
        const char *vencimento;  // of the final negotiation's payment
        const char *esperado;
    };
    // The due date is the final negotiation's date when it falls after the invoice date, else the
    // invoice date; a null date also gives the invoice date.
    const Caso casos[] = {
        {"vence depois da nota", "'2026-03-20'", "2026-03-02/2026-03-20"},
        {"venceu antes da nota", "'2026-02-20'", "2026-03-02/2026-03-02"},
        {"sem data", "null", "2026-03-02/2026-03-02"},
    };
    // Set once; each case only changes negotiation 2's due date. The condition is -250.00, but the
    // title is stored as 250.00 with TIPO_COBRANCA P.
    CondicaoAdiantamento(-250.00);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from FIN_TITULO");
        db.exec(QStringLiteral("update VEI_PAGAMENTO set DTA_VENCIMENTO = ") + QString::fromLatin1(c.vencimento) +
                QStringLiteral(" where NEGOCIACAO = 2"));
        double titulo = 0;
        QString duplicata;
        m->GravaTituloAdiantamento(1, 1, 88, "INTERBASE", titulo, duplicata, QLatin1Char('P'), &callback, false);
        EXPECT_EQ(Linhas("select DTA_EMISSAO || '/' || DTA_VENCIMENTO from FIN_TITULO"),
                  QStringList({QString::fromLatin1(c.esperado)}));
        EXPECT_EQ(Linhas("select VAL_TITULO || '/' || TIPO_COBRANCA from FIN_TITULO"), QStringList({"250.00/P"}));
    }
    EXPECT_FALSE(m->Erro);
}

TEST_F(Adiantamentos, OrigemDoNovoAdiantamento)
{
    // Origin 7 is registered for company 1, dealership 1; origin 8 is not.
    db.exec("insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM) values (1, 1, 7)");
    struct Caso
    {
        const char *nome;
        const char *origemNota;
        const char *origemCondicao;
        const char *esperada;
    };
    // The invoice's origin wins; without it, the condition's origin is used only if registered,
    // else ORIGEM stays null.
    const Caso casos[] = {
        {"a da nota", "4", "7", "4"},
        {"a da condição cadastrada", "null", "7", "7"},
        {"a da condição sem cadastro", "null", "8", "null"},
        {"nenhuma", "null", "null", "null"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from FIN_TITULO");
        // The text is pasted as is, so "null" clears the invoice's origin; there is no where
        // clause.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set ORIGEM = ") + QString::fromLatin1(c.origemNota));
        CondicaoAdiantamento(100.00, ", ORIGEM", QStringLiteral(", ") + QString::fromLatin1(c.origemCondicao));
        double titulo = 0;
        QString duplicata;
        m->GravaTituloAdiantamento(1, 1, 88, "INTERBASE", titulo, duplicata, QLatin1Char('P'), &callback, false);
        EXPECT_EQ(Linhas("select ORIGEM from FIN_TITULO"), QStringList({QString::fromLatin1(c.esperada)}));
    }
    EXPECT_FALSE(m->Erro);
}

TEST_F(Adiantamentos, NovoAdiantamentoContabilizado)
{
    fakes::ContabilFake contabil;
    contabil.refCruzada = 55;
    fakes::InstalaFake guarda(contabil);
    CondicaoAdiantamento(100.00);
    double titulo = 0;
    QString duplicata;
    m->GravaTituloAdiantamento(1, 1, 88, "INTERBASE", titulo, duplicata, QLatin1Char('P'), &callback, true);
    EXPECT_FALSE(m->Erro);
    EXPECT_EQ(Linhas("select REVENDA_REFCRUZADA || '/' || REFCRUZADA from FIN_TITULO"), QStringList({"1/55"}));
    // The date is formatted with 'g' and 15 digits to match how the fake records it in the call
    // text.
    const QString data = QString::number(EncodeDate(2026, 3, 2), 'g', 15);
    EXPECT_EQ(contabil.chamadas.filter(QRegularExpression("^(BuscaRefCruzada|LancaContabilidade)")),
              QStringList({"BuscaRefCruzada(1,1,-1,-1,-1,AD,LC,C,cb,T,P,0)",
                           "LancaContabilidade(L,con,1,1,77,77,12,cb,null," + data + ",0,00,0,1,0)"}));

    // No cross reference: no title, no posting, the outputs as they were.
    db.exec("delete from FIN_TITULO");
    contabil.chamadas.clear();
    contabil.origemRecusada = -1;
    // Sentinel values prove a failed call leaves both outputs untouched.
    titulo = 99;
    duplicata = "xx";
    m->GravaTituloAdiantamento(1, 1, 88, "INTERBASE", titulo, duplicata, QLatin1Char('P'), &callback, true);
    EXPECT_TRUE(m->Erro);
    EXPECT_EQ(db.scalar("select count(*) from FIN_TITULO").toInt(), 0);
    EXPECT_TRUE(contabil.chamadas.filter("LancaContabilidade").isEmpty());
    EXPECT_EQ(titulo, 99);
    EXPECT_EQ(duplicata, "xx");
}

TEST_F(Adiantamentos, CondicaoNegativaPelaGeracaoLiberadaNaPortaria)
{
    CondicaoAdiantamento(-250.00);
    // Generation with a condition of -250.00 writes one AD title of 250.00 and one GER_PORTARIA
    // row for operation 88.
    m->GeraTitulos(1, 1, 88, "INTERBASE", QLatin1Char('N'), &callback, QString(), QString(), -1);
    // The new advance and its release row; no advance to pay is found.
    EXPECT_EQ(Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || VAL_TITULO || '/' ||"
                     " TIPO_COBRANCA from FIN_TITULO"),
              QStringList({"AD/1/00/250.00/P"}));
    EXPECT_EQ(Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || CLIENTE || '/' || VAL_PAGAMENTO"
                     " || '/' || OPERACAO from GER_PORTARIA"),
              QStringList({"AD/1/00/500/250.00/88"}));
    EXPECT_FALSE(m->Erro);
    EXPECT_TRUE(mensagens.isEmpty());
}

// ---- balance of an advance ---------------------------------------------------------------

TEST_F(Adiantamentos, SaldoCortadoNoCentavo)
{
    CondicaoAdiantamento(100.00);
    Adiantamento(1, 30, 10.00);
    Pagamento(1, 30, 1, 0.10);
    Pagamento(1, 30, 2, 0.20);
    Encontrado(30, "1");
    // 10.00 - 0.30 is 9.6999... as a double: cut through its text, 9.70.
    EXPECT_DOUBLE_EQ(m->retornaSaldoAd(1, 1, 77, 0, 0, 0), 9.70);
    // An advance that does not exist: minus its payments.
    Pagamento(1, 31, 1, 2.50);
    // Advance 31 does not exist, so its balance is 0 less its 2.50 payment, -2.50.
    Encontrado(31, "1");
    EXPECT_DOUBLE_EQ(m->retornaSaldoAd(1, 1, 77, 0, 0, 0), -2.50);
    // Revenda_Origem above 0 names the advance's dealership.
    Adiantamento(2, 32, 80.00);
    Encontrado(32, "2");
    // With 2, advance 32 is looked up in dealership 2 and its full 80.00 is open; with 0,
    // dealership 1 is searched, where 32 has no title and no payments, giving 0.00.
    EXPECT_DOUBLE_EQ(m->retornaSaldoAd(1, 1, 77, 2, 0, 0), 80.00);
    EXPECT_DOUBLE_EQ(m->retornaSaldoAd(1, 1, 77, 0, 0, 0), 0.00);
    EXPECT_FALSE(m->Erro);
}

TEST_F(Adiantamentos, OutroAdiantamentoDoAtendimentoCobreOResto)
{
    // Advance 30 was found; 31 is another of the client on attendance 70.
    CondicaoAdiantamento(100.17);
    // Advance 30 is the found one. Advance 31 is 150.00 less the 49.83 payment below, a balance of
    // 100.17, exactly the condition.
    Adiantamento(1, 30, 100.17);
    Adiantamento(1, 31, 150.00);
    db.load({"insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, TITULO, DUPLICATA) values"
             " (1, 1, 70, 30, '00')",
             "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, TITULO, DUPLICATA) values"
             " (1, 1, 70, 31, '00')"});
    Pagamento(1, 31, 1, 49.83);
    Encontrado(30, "1");
    EXPECT_TRUE(m->VerificaProxAdiantamento(1, 1, 77, 0, 0, 0, 0));

    // The same amount made of a row and a carried difference.
    TField *valor = m->cdsCondicoesNota->FieldByName("VAL_OPERACAO_CONDICAO");
    m->cdsCondicoesNota->Edit();
    // 100.07 + 0.10 as a double need not equal 100.17 bit for bit, yet it is still accepted.
    valor->SetAsFloat(100.07 + 0.10);
    m->cdsCondicoesNota->Post();
    EXPECT_TRUE(m->VerificaProxAdiantamento(1, 1, 77, 0, 0, 0, 0));

    // A cent away: no.
    m->cdsCondicoesNota->Edit();
    // One cent above advance 31's 100.17 balance, so no cover.
    valor->SetAsFloat(100.18);
    m->cdsCondicoesNota->Post();
    EXPECT_FALSE(m->VerificaProxAdiantamento(1, 1, 77, 0, 0, 0, 0));

    // The found advance is never its own cover, whatever its balance.
    m->cdsCondicoesNota->Edit();
    valor->SetAsFloat(100.17);
    m->cdsCondicoesNota->Post();
    // Only advance 30 remains; its 100.17 balance equals the condition but does not count.
    db.exec("delete from FIN_TITULO where TITULO = 31");
    EXPECT_FALSE(m->VerificaProxAdiantamento(1, 1, 77, 0, 0, 0, 0));
    // Nor is an advance of another attendance.
    Adiantamento(1, 31, 150.00);
    // Advance 31 is back with its 49.83 payment, so its balance is again 100.17.
    EXPECT_TRUE(m->VerificaProxAdiantamento(1, 1, 77, 0, 0, 0, 0));
    // Moving advance 31 to contact 71 takes it off attendance 70.
    db.exec("update OFI_FORMA_PAGAMENTO set CONTATO = 71 where TITULO = 31");
    EXPECT_FALSE(m->VerificaProxAdiantamento(1, 1, 77, 0, 0, 0, 0));
    EXPECT_FALSE(m->Erro);
}

// ---- business-day shift ------------------------------------------------------------------

TEST_F(Adiantamentos, AjusteDoVencimentoPeloCalendario)
{
    struct Caso
    {
        const char *nome;
        int dia;              // of March 2026
        const char *tipo;     // TIPO_DA_DATA, null: no row
        int tipoDia;
        int ajuste;
    };
    // 02/03/2026 is a Monday, so the 7th is a Saturday. Without a calendar row there is no shift;
    // a normal Saturday shifts 2 days and a normal Sunday 1, both to Monday the 9th. A holiday on
    // Friday the 6th shifts 1 day, to the 7th.
    const Caso casos[] = {
        {"sábado sem calendário", 7, nullptr, 0, 0},
        {"sábado normal", 7, "N", 2, 2},
        {"domingo normal", 8, "N", 2, 1},
        {"segunda normal", 9, "N", 0, 0},
        {"feriado na sexta", 6, "F", 1, 1},
        {"feriado no domingo", 8, "F", 2, 1},
        {"meio expediente na quarta", 4, "1", 0, 0},
    };
    CondicaoAdiantamento(100.00);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Cleared per case so only this case's row, if any, exists.
        db.exec("delete from GER_CALENDARIO");
        if (c.tipo)
            db.exec(QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA)"
                                   " values (1, 1, '2026-03-") +
                    QString::number(c.dia).rightJustified(2, '0') + "', '" + QString::fromLatin1(c.tipo) + "')");
        const rtl::TDateTime data = EncodeDate(2026, 3, c.dia);
        // TipoDiaCalendario is given company and dealership; DiasAjusteVencimento is given only
        // the connection.
        EXPECT_EQ(m->TipoDiaCalendario(1, 1, "INTERBASE", data), c.tipoDia);
        EXPECT_EQ(m->DiasAjusteVencimento("INTERBASE", data), c.ajuste);
    }
    // The session's dealership's calendar decides.
    db.exec("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA)"
            " values (2, 1, '2026-03-07', 'N')");
    // After the loop, dealership 1 of company 1 only has the row for the 4th, so the 7th gets no
    // shift; the row of company 2 is ignored.
    EXPECT_EQ(m->DiasAjusteVencimento("INTERBASE", EncodeDate(2026, 3, 7)), 0);
}

} // namespace
