// The subtype postings of the item loop of the invoice stock transaction:
// stock held by others or owned by others, the customer warehouse, the stock
// in dispute, the item's entry and exit dates, the availability written back
// onto the invoice rows and the month's demand. Whole calls on item 101,
// company 1, dealership 1, dated in the database's current month unless a
// case says otherwise; the reservation recomputation after the loop is left
// out (it sets counters these steps do not touch).
#include "estoque_fixture.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class TransacaoSubtipoSemRecalculo : public TTransacaoNota
{
public:
    using TTransacaoNota::TTransacaoNota;
    // An empty override, so every call below runs the whole transaction except the recomputation.
    void RecalculaReservasItens() override {}
};

using ColunasDaLinha = std::vector<std::pair<const char *, const char *>>;
using Esperados = std::vector<std::pair<const char *, double>>;

// Each test fills the invoice and its Extras and writes them with nota.Grava(db). Several tests
// then loop over cases, resetting rows with db.exec and running the same written invoice again.
class SubtiposItem : public EstoqueFirebird
{
protected:
    void SetUp() override
    {
        EstoqueFirebird::SetUp();
        // The movement date defaults to the database server's date, read through servidor->DataBD,
        // rather than the test machine's clock.
        hoje = rtl::StrToDate(servidor->DataBD());
        DataMovimento(hoje);
    }
    void Tipo(const char *tipo, const char *subtipo)
    {
        nota.TipoTransacao["TIPO"] = Txt(QLatin1String(tipo));
        nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt(QLatin1String(subtipo));
    }
    void DataMovimento(rtl::TDateTime data)
    {
        // ISO date text, quoted for SQL.
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt(rtl::DateTimeToQDate(data).toString(Qt::ISODate));
    }
    static QString Iso(rtl::TDateTime data) { return rtl::DateTimeToQDate(data).toString(Qt::ISODate); }
    // The stock row of item 101 (absent when Sem is set).
    void Estoque(const ColunasDaLinha &colunas)
    {
        // Key columns come first. Each further value is appended unquoted, so text must be passed
        // already quoted, for example "'S'".
        QStringList nomes{QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("ITEM_ESTOQUE")};
        QStringList valores{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("101")};
        for (const auto &[c, v] : colunas) {
            nomes << QLatin1String(c);
            valores << QLatin1String(v);
        }
        nota.Extras << QStringLiteral("insert into PEC_ITEM_REVENDA (") + nomes.join(QStringLiteral(", "))
                           + QStringLiteral(") values (") + valores.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    QVariant Revenda(const char *coluna)
    {
        // Returns the raw value, so a test can tell a null column from 0.
        return db.scalar(QStringLiteral("select ") + QLatin1String(coluna)
                         + QStringLiteral(" from PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = 1 and ITEM_ESTOQUE = 101"));
    }
    // One call with the operation time given (dd/MM/yyyy hh:mm:ss).
    int Executa(const QString &acao, TArgumentosTransacaoNota a)
    {
        // Only the action changes; origin, permission and operation time come from the caller's
        // arguments.
        a.Acao = acao;
        TransacaoSubtipoSemRecalculo t(*modulo, a);
        const int r = t.Executa();
        // The action is streamed into the failure message, so a failure in "NC" shows which call
        // it was.
        EXPECT_EQ(modulo->sPbMensagemErro, QString()) << acao.toStdString();
        return r;
    }
    // The calls one after the other ("NC": posted, then cancelled).
    void ExecutaAcoes(const char *acoes, const TArgumentosTransacaoNota &a)
    {
        // Each letter is a separate call with the same arguments. A failed ASSERT stops the
        // remaining letters, but since it sits inside a helper it does not stop the test's later
        // checks.
        for (const char *c = acoes; *c; ++c)
            ASSERT_EQ(Executa(QString(QLatin1Char(*c)), a), 0) << *c;
    }
    void ExecutaAcoes(const char *acoes) { ExecutaAcoes(acoes, Argumentos()); }
    void Confere(const Esperados &esperados)
    {
        for (const auto &[coluna, valor] : esperados)
            EXPECT_DOUBLE_EQ(Revenda(coluna).toDouble(), valor) << coluna;
    }

    rtl::TDateTime hoje = 0;
};

// ---- Held by others, owned by others, dispute

struct TCasoContador
{
    const char *Nome;
    const char *Tipo, *Subtipo;
    // Quantity of the single line, as a literal.
    const char *Quantidade;
    ColunasDaLinha Estoque;      // besides QTD_CONTABIL 10, ORDEM_TRANSACAO 0
    // One call per letter, for example "NC".
    const char *Acoes;
    bool RetornoRemessa;  // returns an S/S remittance
    // Copied into the arguments' Origem; "ATENDIMENTOBALCAO" is the only other value used.
    const char *Origem;
    // Copied into AtualizaPertenceTerceiros.
    bool AtualizaPertence;
    // Expected counters after all calls; columns not listed are not checked.
    Esperados Depois;
};

void PrintTo(const TCasoContador &c, std::ostream *os)
{
    *os << c.Nome;
}

class ContadoresSubtipo : public SubtiposItem, public ::testing::WithParamInterface<TCasoContador>
{
};

TEST_P(ContadoresSubtipo, MoveOContadorDoSubtipo)
{
    const TCasoContador &c = GetParam();
    Tipo(c.Tipo, c.Subtipo);
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = QLatin1String(c.Quantidade);
    // The return's header names operation 77. The S/S invoice written with FATOPERACAO 77, under
    // transaction type S09, is the remittance it returns.
    if (c.RetornoRemessa) {
        nota.Cabecalho["FATOPERACAO_ORIGINAL"] = "77";
        nota.Extras << "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S09', 'S', 'S')"
                    << "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                       "TIPO_TRANSACAO, CONTADOR, FATOPERACAO) values (1, 1, 900, '1', 'S09', 1, 77)";
    }
    // QTD_CONTABIL 10 and ORDEM_TRANSACAO 0 come first, and the case's columns are appended after
    // them.
    ColunasDaLinha estoque{{"QTD_CONTABIL", "10"}, {"ORDEM_TRANSACAO", "0"}};
    estoque.insert(estoque.end(), c.Estoque.begin(), c.Estoque.end());
    Estoque(estoque);
    nota.Grava(db);
    TArgumentosTransacaoNota a = Argumentos();
    a.Origem = QLatin1String(c.Origem);
    a.AtualizaPertenceTerceiros = c.AtualizaPertence;
    ExecutaAcoes(c.Acoes, a);
    Confere(c.Depois);
}

// Traced: an S/S remittance of 2 raises QTD_TERCEIROS to 2 and leaves QTD_CONTABIL at 10, and its
// cancellation takes it back to 0. A return of 2 takes 3 to 1. A null QTD_PERTENCE_TERCEIROS plus
// 4 gives 4. An S/R exit of 3 takes 4 to 1 only with origin ATENDIMENTOBALCAO and the permission
// set; without the permission, ORDEM_TRANSACAO does not move either. ORDEM_TRANSACAO ends at 1
// after one call and at 2 after "NC", and the dispute entry expects 2 from its single call. A
// dispute exit of 3 takes QTD_CONTABIL to 7 while QTD_LITIGIO stops at 0.
INSTANTIATE_TEST_SUITE_P(
    Casos, ContadoresSubtipo,
    ::testing::Values(
        TCasoContador{"RemessaS", "S", "S", "2", {}, "N", false, "null", true,
                      {{"QTD_TERCEIROS", 2}, {"QTD_CONTABIL", 10}, {"ORDEM_TRANSACAO", 1}}},
        TCasoContador{"RemessaSCancelada", "S", "S", "2", {}, "NC", false, "null", true,
                      {{"QTD_TERCEIROS", 0}, {"QTD_CONTABIL", 10}, {"ORDEM_TRANSACAO", 2}}},
        TCasoContador{"RetornoRemessa", "E", "D", "2", {{"QTD_TERCEIROS", "3"}}, "N", true, "null", true,
                      {{"QTD_TERCEIROS", 1}, {"ORDEM_TRANSACAO", 1}}},
        // More comes back than was out: never below 0.
        TCasoContador{"RetornoAlemDoRemetido", "E", "D", "5", {{"QTD_TERCEIROS", "3"}}, "N", true, "null", true,
                      {{"QTD_TERCEIROS", 0}}},
        TCasoContador{"EntradaP", "E", "P", "4", {{"QTD_PERTENCE_TERCEIROS", "NULL"}}, "N", false, "null", true,
                      {{"QTD_PERTENCE_TERCEIROS", 4}, {"ORDEM_TRANSACAO", 1}}},
        TCasoContador{"SaidaRSemBalcao", "S", "R", "3", {{"QTD_PERTENCE_TERCEIROS", "4"}}, "N", false, "null", true,
                      {{"QTD_PERTENCE_TERCEIROS", 4}, {"ORDEM_TRANSACAO", 1}}},
        TCasoContador{"SaidaRBalcao", "S", "R", "3", {{"QTD_PERTENCE_TERCEIROS", "4"}}, "N", false,
                      "ATENDIMENTOBALCAO", true, {{"QTD_PERTENCE_TERCEIROS", 1}, {"ORDEM_TRANSACAO", 1}}},
        TCasoContador{"SaidaRSemPermissao", "S", "R", "3", {{"QTD_PERTENCE_TERCEIROS", "4"}}, "N", false,
                      "ATENDIMENTOBALCAO", false, {{"QTD_PERTENCE_TERCEIROS", 4}, {"ORDEM_TRANSACAO", 0}}},
        TCasoContador{"EntradaLitigio", "E", "L", "2", {}, "N", false, "null", true,
                      {{"QTD_CONTABIL", 12}, {"QTD_LITIGIO", 2}, {"ORDEM_TRANSACAO", 2}}},
        TCasoContador{"SaidaLitigioAlemDoSaldo", "S", "L", "3", {{"QTD_LITIGIO", "2"}}, "N", false, "null", true,
                      {{"QTD_CONTABIL", 7}, {"QTD_LITIGIO", 0}}}),
    [](const ::testing::TestParamInfo<TCasoContador> &i) { return std::string(i.param.Nome); });

// ---- Customer warehouse

class ArmazemCliente : public SubtiposItem
{
protected:
    // Month and year of the database date, the month in which the default movement date falls.
    QString Mes() const { return QString::number(rtl::DateTimeToQDate(hoje).month()); }
    QString Ano() const { return QString::number(rtl::DateTimeToQDate(hoje).year()); }
    void LinhaArmazem(int cliente, const char *quantidade)
    {
        nota.Extras << QStringLiteral("insert into PEC_ITEM_ARMAZEM (EMPRESA, REVENDA, ITEM_ESTOQUE, CLIENTE_ARMAZEM, "
                                      "ANO, MES, QUANTIDADE) values (1, 1, 101, ")
                           + QString::number(cliente) + QStringLiteral(", ") + Ano() + QStringLiteral(", ")
                           + Mes() + QStringLiteral(", ") + QLatin1String(quantidade) + QLatin1Char(')');
    }
    // The month's quantity of a customer; null when there is no row.
    QVariant Armazem(int cliente)
    {
        // Reads only item 101's row for that customer and month; a missing row gives a null
        // QVariant.
        return db.scalar(QStringLiteral("select QUANTIDADE from PEC_ITEM_ARMAZEM where ITEM_ESTOQUE = 101 "
                                        "and CLIENTE_ARMAZEM = ")
                         + QString::number(cliente) + QStringLiteral(" and ANO = ") + Ano()
                         + QStringLiteral(" and MES = ") + Mes());
    }
    // Counts every warehouse row, of any item, customer or month.
    int Linhas() { return Conta(QStringLiteral("select count(*) from PEC_ITEM_ARMAZEM")); }
};

TEST_F(ArmazemCliente, SaidaDoArmazemSoMoveOMesQueTemSaldo)
{
    struct Caso
    {
        const char *nome;
        const char *saldo;  // nullptr: no row of the month
        double depois;
    };
    // A sale of 2 takes 5 to 3 and 1 to 0, with no negative balance. A balance of 0 stays 0, and
    // without a month row none is created.
    const Caso casos[] = {{"saldo 5", "5", 3}, {"saldo 1", "1", 0}, {"saldo 0", "0", 0}, {"sem linha", nullptr, -1}};
    Tipo("S", "N");
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "2";
    // The line draws from customer 15's warehouse.
    nota.Itens[0]["CLIENTE_ARMAZEM"] = "15";
    Estoque({{"QTD_CONTABIL", "10"}});
    // Written once, and each case reruns the same invoice; four sales of 2 take 8 of the 10 in
    // stock.
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from no warehouse row, or from just the case's balance.
        db.exec(QStringLiteral("delete from PEC_ITEM_ARMAZEM"));
        if (c.saldo)
            db.exec(QStringLiteral("insert into PEC_ITEM_ARMAZEM (EMPRESA, REVENDA, ITEM_ESTOQUE, CLIENTE_ARMAZEM, "
                                   "ANO, MES, QUANTIDADE) values (1, 1, 101, 15, ")
                    + Ano() + QStringLiteral(", ") + Mes() + QStringLiteral(", ") + QLatin1String(c.saldo)
                    + QLatin1Char(')'));
        ExecutaAcoes("N");
        if (c.saldo) {
            EXPECT_DOUBLE_EQ(Armazem(15).toDouble(), c.depois);
        } else {
            EXPECT_EQ(Linhas(), 0);
        }
    }
}

TEST_F(ArmazemCliente, EntradaZGuardaPorClienteDoArmazemOuDaNota)
{
    Tipo("E", "Z");
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "3";
    // The first line names customer 15. The second names none, and its 2 units land under customer
    // 500.
    nota.Itens[0]["CLIENTE_ARMAZEM"] = "15";
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "2";
    Estoque({{"QTD_CONTABIL", "10"}});
    nota.Grava(db);
    ExecutaAcoes("N");
    EXPECT_DOUBLE_EQ(Armazem(15).toDouble(), 3);
    EXPECT_DOUBLE_EQ(Armazem(500).toDouble(), 2);
    // Exactly one row per customer.
    EXPECT_EQ(Linhas(), 2);
}

TEST_F(ArmazemCliente, DuasLinhasDoMesmoClienteInseremESomam)
{
    Tipo("E", "Z");
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "3";
    nota.Itens[0]["CLIENTE_ARMAZEM"] = "15";
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "2";
    nota.Itens[1]["CLIENTE_ARMAZEM"] = "15";
    Estoque({{"QTD_CONTABIL", "10"}});
    nota.Grava(db);
    ExecutaAcoes("N");
    // The first line inserts the row with 3 and the second adds 2 to it: 5 in a single row.
    EXPECT_DOUBLE_EQ(Armazem(15).toDouble(), 5);
    EXPECT_EQ(Linhas(), 1);
}

// A cancellation whose month row is gone must not store the quantity as if
// it had arrived.
TEST_F(ArmazemCliente, CancelamentoSemLinhaNaoInsere)
{
    Tipo("E", "Z");
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "3";
    nota.Itens[0]["CLIENTE_ARMAZEM"] = "15";
    Estoque({{"QTD_CONTABIL", "10"}});
    nota.Grava(db);
    // A cancellation alone, with no entry before it, so the month row never existed.
    ExecutaAcoes("C");
    EXPECT_EQ(Linhas(), 0);
}

// ---- Item dates

TEST_F(SubtiposItem, EntradaGravaUltimaEPrimeiraEntrada)
{
    struct Caso
    {
        const char *nome;
        const char *acao;
        const char *primeira;  // DTA_PRIM_ENTRADA before
        const char *primeiraDepois;
        bool ultima;           // the last-entry columns written
    };
    // "1900-01-01" is replaced by the movement date, while a real earlier date is kept. The
    // cancellation keeps the date too and writes neither the last-entry columns nor the change
    // stamp.
    const Caso casos[] = {
        {"primeira entrada", "N", "'1900-01-01'", "2025-03-18", true},
        {"data real mantida", "N", "'2024-01-05'", "2024-01-05", true},
        {"cancelada", "C", "'2024-01-05'", "2024-01-05", false},
    };
    // A fixed clock at 20/03/2025 10:15:30, so DTA_ESTOQUE_ALTERADO can be compared exactly, while
    // the movement date is 18/03.
    const rtl::ScopedClock relogio(std::make_shared<rtl::FixedClock>(rtl::EncodeDateTime(2025, 3, 20, 10, 15, 30, 0)));
    Tipo("E", "N");
    DataMovimento(rtl::EncodeDate(2025, 3, 18));
    auto &linha = nota.AdicionaItem(125, 101);
    linha["QUANTIDADE"] = "10";
    linha["VAL_CUSTO_MEDIO"] = "125";
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec(QStringLiteral("delete from PEC_ITEM_REVENDA"));
        // Each case rebuilds the stock row: 20 units worth 250, the given first-entry date, and a
        // last entry of 1 unit at 1. A case that writes nothing can then be told from one that
        // does.
        db.exec(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, "
                               "VAL_ESTOQUE, DTA_PRIM_ENTRADA, QTD_ULT_ENTRADA, CUS_ULT_ENTRADA) "
                               "values (1, 1, 101, 20, 250, ")
                + QLatin1String(c.primeira) + QStringLiteral(", 1, 1)"));
        ExecutaAcoes(c.acao);
        EXPECT_EQ(Iso(rtl::QDateToDateTime(Revenda("DTA_PRIM_ENTRADA").toDate())), QLatin1String(c.primeiraDepois));
        if (c.ultima) {
            EXPECT_DOUBLE_EQ(Revenda("QTD_ULT_ENTRADA").toDouble(), 10);
            // 125 over 10 units.
            EXPECT_DOUBLE_EQ(Revenda("CUS_ULT_ENTRADA").toDouble(), 12.5);
            EXPECT_EQ(Revenda("DTA_ULT_ENTRADA").toDate(), QDate(2025, 3, 18));
            EXPECT_EQ(Revenda("DTA_ESTOQUE_ALTERADO").toDateTime(), QDateTime(QDate(2025, 3, 20), QTime(10, 15, 30)));
        } else {
            EXPECT_DOUBLE_EQ(Revenda("QTD_ULT_ENTRADA").toDouble(), 1);
            EXPECT_DOUBLE_EQ(Revenda("CUS_ULT_ENTRADA").toDouble(), 1);
            EXPECT_TRUE(Revenda("DTA_ESTOQUE_ALTERADO").isNull());
        }
    }
}

TEST_F(SubtiposItem, SaidaGravaDataDeSaidaEACorrecaoSCA)
{
    for (const char *marca : {"FIAT", "SCA"}) {
        SCOPED_TRACE(marca);
        // Brand FIAT first, then SCA, in one test.
        aplicacao.SetMarca(QLatin1String(marca));
        // Only the first pass builds the invoice and the stock row. The SCA pass reruns the same
        // invoice on the row the FIAT pass left.
        if (QLatin1String(marca) == QLatin1String("FIAT")) {
            Tipo("S", "N");
            DataMovimento(rtl::EncodeDate(2025, 3, 18));
            nota.AdicionaItem(10, 101)["QUANTIDADE"] = "1";
            // DSM_ENVIO_CORRECAO starts as 'S'.
            Estoque({{"QTD_CONTABIL", "10"}, {"DSM_ENVIO_CORRECAO", "'S'"}});
            nota.Grava(db);
        }
        ExecutaAcoes("N");
        EXPECT_EQ(Revenda("DTA_SAIDA").toDate(), QDate(2025, 3, 18));
        // Under FIAT the flag stays 'S'; under SCA the sale sets it to 'N'. The value is trimmed
        // before comparing.
        EXPECT_EQ(Revenda("DSM_ENVIO_CORRECAO").toString().trimmed(), QLatin1String(QLatin1String(marca) == QLatin1String("SCA") ? "N" : "S"));
    }
}

// ---- Availability on the invoice rows

TEST_F(SubtiposItem, DisponibilidadeVaiParaAsLinhasDaNota)
{
    struct Caso
    {
        const char *nome;
        const char *resOficina;  // nullptr: no stock row at all
        QVariant ordem, disponivel;
    };
    // The stock row holds QTD_CONTABIL 10, QTD_PEDIDA 5, QTD_NEGOCIACAO 2, QTD_RES_OFICINA 1 and
    // ORDEM_TRANSACAO 7. The invoice line gets ORDEM 8 and QTD_DISPONIVEL 12. A null
    // QTD_RES_OFICINA still gives ORDEM 8 but a null availability, and with no stock row both stay
    // null.
    const Caso casos[] = {
        {"formula", "1", 8, 12},
        {"contador nulo", "NULL", 8, QVariant()},
        {"sem linha de estoque", nullptr, QVariant(), QVariant()},
    };
    Tipo("S", "N");
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "4";
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec(QStringLiteral("delete from PEC_ITEM_REVENDA"));
        // Both invoice columns are cleared, so each case's values come from its own call.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set ORDEM_TRANSACAO = NULL, QTD_DISPONIVEL = NULL"));
        // Inserted here rather than through Estoque, because each case deletes and recreates the
        // row.
        if (c.resOficina)
            db.exec(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, "
                                   "QTD_PEDIDA, QTD_NEGOCIACAO, QTD_RES_OFICINA, ORDEM_TRANSACAO, VAL_ESTOQUE) "
                                   "values (1, 1, 101, 10, 5, 2, ")
                    + QLatin1String(c.resOficina) + QStringLiteral(", 7, 100)"));
        ExecutaAcoes("N");
        const QVariant ordem = db.scalar(QStringLiteral("select ORDEM_TRANSACAO from FAT_MOVIMENTO_ITEM"));
        const QVariant disponivel = db.scalar(QStringLiteral("select QTD_DISPONIVEL from FAT_MOVIMENTO_ITEM"));
        EXPECT_EQ(ordem.isNull(), c.ordem.isNull());
        EXPECT_EQ(disponivel.isNull(), c.disponivel.isNull());
        if (!c.ordem.isNull()) {
            EXPECT_EQ(ordem.toInt(), c.ordem.toInt());
        }
        if (!c.disponivel.isNull()) {
            EXPECT_DOUBLE_EQ(disponivel.toDouble(), c.disponivel.toDouble());
        }
    }
}

// ---- Month demand

struct TCasoDemanda
{
    const char *Nome;
    const char *Tipo, *Subtipo;
    const char *Identificacao;  // nullptr: no department
    int Meses;                  // the movement date, months from today's
    const char *Acoes;
    // ATUALIZA_DEMANDA_TRANSF of the transaction type.
    const char *DemandaTransf;
    // Expected DEMANDA_MES and OCORRENCIA_VENDAS.
    double Demanda, Ocorrencias;
    const char *Canal;          // the channel counter expected to hold Demanda
};

void PrintTo(const TCasoDemanda &c, std::ostream *os)
{
    *os << c.Nome;
}

class DemandaMes : public SubtiposItem, public ::testing::WithParamInterface<TCasoDemanda>
{
};

TEST_P(DemandaMes, SaidaDoMesContaNaDemanda)
{
    const TCasoDemanda &c = GetParam();
    Tipo(c.Tipo, c.Subtipo);
    // Demand updating is on in every case.
    nota.TipoTransacao["ATUALIZA_DEMANDA"] = Txt("S");
    nota.TipoTransacao["ATUALIZA_DEMANDA_TRANSF"] = Txt(QLatin1String(c.DemandaTransf));
    // IncMonth from the database date, so -12 lands in the same month a year earlier.
    DataMovimento(rtl::IncMonth(hoje, c.Meses));
    if (c.Identificacao) {
        // Department 5 in the header, with the case's identification letter.
        nota.Cabecalho["DEPARTAMENTO"] = "5";
        nota.Extras << QStringLiteral("insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) "
                                      "values (1, 1, 5, ")
                           + Txt(QLatin1String(c.Identificacao)) + QLatin1Char(')');
    }
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "3";
    // QTD_CONTABIL 10 with VAL_ESTOQUE 100.
    Estoque({{"QTD_CONTABIL", "10"}, {"VAL_ESTOQUE", "100"}});
    nota.Grava(db);
    // An operation time outside the current month: the month demand is not
    // cleared by the item's first movement of the month.
    TArgumentosTransacaoNota a = Argumentos();
    a.DataHoraOperacao = rtl::DateTimeToQDate(rtl::IncMonth(hoje, -2)).toString(QStringLiteral("dd/MM/yyyy"))
                         + QStringLiteral(" 10:30:00");
    ExecutaAcoes(c.Acoes, a);
    Confere({{"DEMANDA_MES", c.Demanda}, {"OCORRENCIA_VENDAS", c.Ocorrencias}});
    // The channel named by Canal must hold the demand and the other two stay 0; an empty Canal
    // expects all three at 0.
    for (const char *canal : {"DEMANDA_BALCAO", "DEMANDA_OFICINA", "DEMANDA_TELEMARK"})
        EXPECT_DOUBLE_EQ(Revenda(canal).toDouble(),
                         QLatin1String(canal) == QLatin1String(c.Canal) ? c.Demanda : 0)
            << canal;
}

// Traced: identification "O" counts in DEMANDA_OFICINA, "T" in DEMANDA_TELEMARK, and "B" or no
// department in DEMANDA_BALCAO, each 3 with one occurrence. "NC" brings both back to 0. A movement
// 12 months back still counts, but one month back does not. An entry, and an S/T transfer with
// ATUALIZA_DEMANDA_TRANSF "N", count nothing.
INSTANTIATE_TEST_SUITE_P(
    Casos, DemandaMes,
    ::testing::Values(TCasoDemanda{"Oficina", "S", "N", "O", 0, "N", "S", 3, 1, "DEMANDA_OFICINA"},
                      TCasoDemanda{"Telemarketing", "S", "N", "T", 0, "N", "S", 3, 1, "DEMANDA_TELEMARK"},
                      TCasoDemanda{"OutroDepartamento", "S", "N", "B", 0, "N", "S", 3, 1, "DEMANDA_BALCAO"},
                      TCasoDemanda{"SemDepartamento", "S", "N", nullptr, 0, "N", "S", 3, 1, "DEMANDA_BALCAO"},
                      TCasoDemanda{"Cancelada", "S", "N", "O", 0, "NC", "S", 0, 0, "DEMANDA_OFICINA"},
                      TCasoDemanda{"MesmoMesAnoPassado", "S", "N", "O", -12, "N", "S", 3, 1, "DEMANDA_OFICINA"},
                      TCasoDemanda{"OutroMes", "S", "N", "O", -1, "N", "S", 0, 0, ""},
                      TCasoDemanda{"Entrada", "E", "N", "O", 0, "N", "S", 0, 0, ""},
                      TCasoDemanda{"TransferenciaSemDemanda", "S", "T", "O", 0, "N", "N", 0, 0, ""}),
    [](const ::testing::TestParamInfo<TCasoDemanda> &i) { return std::string(i.param.Nome); });

} // namespace
