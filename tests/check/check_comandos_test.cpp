// The two check statements: their text, the literal that closes the month,
// and the rows they return on the hand-built history of check_cenario.h.
#include "check/ComandosVerificacao.h"
#include "check_cenario.h"
#include "framework/BrevikUtilsDatas.h"
#include "platform/rtl/DateTime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// Builds the values for one month of dealership data on the InterBase dialect: the 15th, a day
// every month has, picks the month, and IncMonth of it picks the following one. For 2024, 12 the
// dates are 2024-12-15 and 2025-01-15, so the cost check compares December's end with the January
// 2025 opening balance.
TValoresVerificacao Valores(const QString &empresa, const QString &revenda, int ano, int mes)
{
    const TDateTime mesAnterior = rtl::EncodeDate(ano, mes, 15);
    return MontaValoresVerificacao(empresa, revenda, QStringLiteral("INTERBASE"), mesAnterior,
                                   rtl::IncMonth(mesAnterior, 1));
}

// Runs a statement on the test database: the column names, and the numeric
// columns after ITEM_ESTOQUE keyed by ITEM_ESTOQUE.
struct Resultado
{
    // Column names in the order the record gives them, so a test can compare the whole heading.
    QStringList colunas;
    // Empty when the statement returned no rows; that equals the cases' empty expectation.
    cenario::Linhas linhas;
    // Empty on success; holds the driver's text whether the statement failed at exec or while rows
    // were fetched.
    QString erro;
};

// Reads every row once, forward only, and keeps, per item, the numeric columns that follow
// ITEM_ESTOQUE as doubles. A failed exec returns at once with no columns and no rows.
Resultado Executa(TestDatabase &db, const QString &sql)
{
    Resultado r;
    QSqlQuery q(db.database());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        r.erro = q.lastError().text();
        return r;
    }
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        r.colunas << rec.fieldName(i);
    // Values are taken by position after this index, so the statement must place ITEM_ESTOQUE just
    // before its numeric columns, as both checks do.
    const int item = rec.indexOf(QStringLiteral("ITEM_ESTOQUE"));
    while (q.next()) {
        std::vector<double> valores;
        for (int i = item + 1; i < rec.count(); ++i)
            valores.push_back(q.value(i).toDouble());
        // An item must come back once; a second row would otherwise silently overwrite the first
        // in the map.
        EXPECT_EQ(r.linhas.count(q.value(item).toInt()), 0u) << "item repeated: " << q.value(item).toInt();
        r.linhas[q.value(item).toInt()] = valores;
    }
    // The engine reports errors of the grouped query while rows are fetched.
    if (q.lastError().isValid())
        r.erro = q.lastError().text();
    return r;
}

} // namespace

// The placeholders {inicio} and {fim} go into the BETWEEN verbatim, which shows that the builder
// inserts Inicio and Fim without touching them. Year 2023, month 12 checks that the quantity
// statement reads the opening balance of the checked month itself.
TEST(CheckComandos, QuantityStatementIsTheDocumentedText)
{
    TValoresVerificacao v;
    v.Empresa = QStringLiteral("1");
    v.Revenda = QStringLiteral("2");
    v.Inicio = QStringLiteral("{inicio}");
    v.Fim = QStringLiteral("{fim}");
    v.Ano = 2023;
    v.Mes = 12;
    v.AnoSeguinte = 2024;
    v.MesSeguinte = 1;
    const QString movimento = QStringLiteral(
        "from FAT_MOVIMENTO_ITEM MI, FAT_MOVIMENTO_CAPA MC, FAT_TIPO_TRANSACAO TT where MI.EMPRESA = MC.EMPRESA and "
        "MI.REVENDA = MC.REVENDA and MI.TIPO_TRANSACAO = MC.TIPO_TRANSACAO and MI.NUMERO_NOTA_FISCAL = "
        "MC.NUMERO_NOTA_FISCAL and MI.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL and MI.CONTADOR = MC.CONTADOR and "
        "MI.TIPO_TRANSACAO = TT.TIPO_TRANSACAO and MI.EMPRESA = 1 and MI.REVENDA = 2 and MI.CALCULADO = 'F' and "
        "TT.TIPO = '%1' and DTA_ENTRADA_SAIDA between {inicio} and {fim} and MC.STATUS <> 'C' and "
        "TT.SUBTIPO_TRANSACAO <> 'P' and TT.SUBTIPO_TRANSACAO <> 'P' AND TT.SUBTIPO_TRANSACAO NOT IN ('S') AND NOT "
        "EXISTS ( SELECT 1 FROM FAT_MOVIMENTO_CAPA FMC2 INNER JOIN FAT_TIPO_TRANSACAO FTT2 ON (FMC2.TIPO_TRANSACAO = "
        "FTT2.TIPO_TRANSACAO) WHERE FMC2.EMPRESA = MC.EMPRESA AND FMC2.REVENDA = MC.REVENDA AND FMC2.FATOPERACAO = "
        "MC.FATOPERACAO_ORIGINAL AND FTT2.SUBTIPO_TRANSACAO = 'S' GROUP BY FMC2.FATOPERACAO )");
    const QString esperado =
        QStringLiteral(
            "select TABELA_AUXILIAR.EMPRESA, TABELA_AUXILIAR.REVENDA, PIE.ITEM_ESTOQUE_PUB, PIE.ITEM_ESTOQUE, "
            "coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) QUANTIDADE, TABELA_AUXILIAR.VALOR from PEC_ITEM_ESTOQUE "
            "PIE, ( select PIR.EMPRESA, PIR.REVENDA, PIR.ITEM_ESTOQUE, sum(coalesce(ENTRADAS.QUANTIDADE, 0) + "
            "coalesce(SAIDAS.QUANTIDADE, 0) + coalesce(ESTOQUE_INICIAL.QTD_CONTABIL, 0)) QUANTIDADE_REAL, "
            "sum(coalesce(ENTRADAS.VAL_CUSTO_TOTAL, 0) + coalesce(SAIDAS.VAL_CUSTO_TOTAL, 0) + "
            "coalesce(ESTOQUE_INICIAL.VAL_ESTOQUE, 0)) VALOR from PEC_ITEM_REVENDA PIR left outer join (select "
            "MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE, sum(MI.QUANTIDADE * 1) QUANTIDADE, sum(MI.VAL_CUSTO_MEDIO) "
            "VAL_CUSTO_TOTAL ")
        + movimento.arg(QLatin1Char('E'))
        + QStringLiteral(
            " group by MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE) ENTRADAS on (ENTRADAS.EMPRESA = PIR.EMPRESA and "
            "ENTRADAS.REVENDA = PIR.REVENDA and ENTRADAS.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE) left outer join (select "
            "MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE, sum(MI.QUANTIDADE * -1) QUANTIDADE, sum(MI.VAL_CUSTO_MEDIO * -1) "
            "VAL_CUSTO_TOTAL ")
        + movimento.arg(QLatin1Char('S'))
        + QStringLiteral(
            "group by MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE) SAIDAS on (SAIDAS.EMPRESA = PIR.EMPRESA and "
            "SAIDAS.REVENDA = PIR.REVENDA and SAIDAS.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE) left outer join (select EMPRESA, "
            "REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE from PEC_ESTOQUEINICIAL where EMPRESA = 1 and REVENDA = "
            "2 and ANO = 2023 and MES = 12) ESTOQUE_INICIAL on (ESTOQUE_INICIAL.EMPRESA = PIR.EMPRESA and "
            "ESTOQUE_INICIAL.REVENDA = PIR.REVENDA and ESTOQUE_INICIAL.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE) where "
            "PIR.EMPRESA = 1 and PIR.REVENDA = 2 group by PIR.EMPRESA, PIR.REVENDA, PIR.ITEM_ESTOQUE, "
            "PIR.QTD_CONTABIL) TABELA_AUXILIAR where PIE.EMPRESA = TABELA_AUXILIAR.EMPRESA and PIE.ITEM_ESTOQUE = "
            "TABELA_AUXILIAR.ITEM_ESTOQUE and PIE.EMPRESA = 1 and ((coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) > 0 "
            "and TABELA_AUXILIAR.VALOR <= 0) or (TABELA_AUXILIAR.VALOR > 0 and "
            "coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) <= 0) or (TABELA_AUXILIAR.VALOR < 0) or "
            "coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) < 0)");
    EXPECT_EQ(MontaSQLQuantidades(v), esperado);

    // The cost statement reads the following month's balance of the next year.
    const QString custo = MontaSQLCusto(v);
    // The following month crosses the year here: ANO 2024, MES 1.
    EXPECT_TRUE(custo.contains(QStringLiteral("and ANO = 2024 and MES = 1) ESTOQUE_INICIAL_PROX on (")));
    EXPECT_TRUE(custo.contains(QStringLiteral("and TT.SUBTIPO_TRANSACAO <> 'P' and TT.SUBTIPO_TRANSACAO <> 'S' group by")));
    // A double blank in the cost text would show a piece joined without trimming.
    EXPECT_FALSE(custo.contains(QStringLiteral("  ")));
}

// Each text has something other than plain ASCII digits: empty, a leading or trailing blank, a
// separator, a sign, a decimal point, a hex prefix or a non-ASCII digit. Both builders must refuse
// it with std::invalid_argument before any text is built.
TEST(CheckComandos, CompanyAndDealershipMustBeDigits)
{
    for (const QString &texto : {QString(), QStringLiteral(" 1"), QStringLiteral("1 "), QStringLiteral("1;"),
                                 QStringLiteral("-1"), QStringLiteral("1.0"), QStringLiteral("0x1"), QStringLiteral("١")}) {
        EXPECT_FALSE(ApenasDigitos(texto)) << texto.toStdString();
        TValoresVerificacao v = Valores(QStringLiteral("1"), texto, 2025, 3);
        EXPECT_THROW(MontaSQLQuantidades(v), std::invalid_argument) << texto.toStdString();
        EXPECT_THROW(MontaSQLCusto(v), std::invalid_argument) << texto.toStdString();
    }
    // A leading zero is still all digits.
    EXPECT_TRUE(ApenasDigitos(QStringLiteral("07")));
}

// 29 February 2024 checks that the leap day is taken as the month's last day. Each dialect's
// literal carries its own precision: four fractional digits, .997 ms, whole seconds, or
// microseconds.
TEST(CheckComandos, MonthEndsAtTheLastMomentOfItsLastDay)
{
    const TDateTime dia = rtl::EncodeDate(2024, 2, 29);
    const struct {
        const char *banco;
        const char *literal;
    } casos[] = {
        {"INTERBASE", "CAST('2024-02-29 23:59:59.9999' AS TIMESTAMP)"},
        {"SQLSERVER", "CONVERT(DATETIME, '2024-02-29 23:59:59.997', 121)"},
        {"ORACLE", "TO_DATE('2024-02-29 23:59:59', 'YYYY-MM-DD HH24:MI:SS')"},
        {"DB2", "TIMESTAMP('2024-02-29-23.59.59.999999')"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(FimDoDiaPSql(QLatin1String(c.banco), dia), QLatin1String(c.literal)) << c.banco;

    // Any day of the month gives the month's first day and last moment.
    const TValoresVerificacao v = MontaValoresVerificacao(QStringLiteral("1"), QStringLiteral("1"),
                                                          QStringLiteral("INTERBASE"), rtl::EncodeDate(2024, 2, 10),
                                                          rtl::EncodeDate(2024, 3, 10));
    EXPECT_EQ(v.Inicio, DataPSql(QStringLiteral("INTERBASE"), rtl::EncodeDate(2024, 2, 1)));
    EXPECT_EQ(v.Fim, QStringLiteral("CAST('2024-02-29 23:59:59.9999' AS TIMESTAMP)"));
    // Year times 100 plus month compares both parts in one number: 2024, 2 gives 202402.
    EXPECT_EQ(v.Ano * 100 + v.Mes, 202402);
    EXPECT_EQ(v.AnoSeguinte * 100 + v.MesSeguinte, 202403);
}

// Loads the history of check_cenario.h once for the whole suite; every test here only reads it, so
// their order does not matter.
class CheckComandosFirebird : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        db = new TestDatabase;
        cenario::Carrega(*db);
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    static TestDatabase *db;
};

TestDatabase *CheckComandosFirebird::db = nullptr;

// Worked example, March quantities for item 1012: +1 at 01/03 00:00 and -2 at 31/03 23:30 are
// inside the month, while the entry of 01/04 and the exit of 28/02 are not, giving -1 and -10. For
// December cost, item 1020 ends at 3-1 = 2, worth 20, equal to its January opening, so it is not
// listed.
TEST_F(CheckComandosFirebird, ReturnTheRowsWorkedOutByHand)
{
    const cenario::Linhas nenhuma;
    const struct {
        const char *caso;
        TTipoVerificacao tipo;
        const char *empresa, *revenda;
        int ano, mes;
        const cenario::Linhas &esperado;
    } casos[] = {
        {"quantities, March", TTipoVerificacao::Quantidades, "1", "1", 2025, 3, cenario::QuantidadesMarco2025()},
        {"cost, March", TTipoVerificacao::Custo, "1", "1", 2025, 3, cenario::CustoMarco2025()},
        {"quantities, December", TTipoVerificacao::Quantidades, "1", "1", 2024, 12, nenhuma},
        {"cost, December", TTipoVerificacao::Custo, "1", "1", 2024, 12, cenario::CustoDezembro2024()},
        {"quantities, dealership 2", TTipoVerificacao::Quantidades, "1", "2", 2025, 3, nenhuma},
        {"cost, dealership 2", TTipoVerificacao::Custo, "1", "2", 2025, 3, cenario::CustoMarco2025Revenda2()},
        {"quantities, a month with nothing", TTipoVerificacao::Quantidades, "1", "1", 2025, 6, nenhuma},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const Resultado r =
            Executa(*db, MontaSQLVerificacao(c.tipo, Valores(QLatin1String(c.empresa), QLatin1String(c.revenda), c.ano, c.mes)));
        // ASSERT stops the loop, since a failed statement leaves no columns or rows worth
        // comparing.
        ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        EXPECT_EQ(r.colunas, c.tipo == TTipoVerificacao::Custo ? cenario::ColunasCusto() : cenario::ColunasQuantidades());
        EXPECT_EQ(r.linhas, c.esperado);
    }
}

// Company 2 holds items 1001, 1002 and 1014 under the code EMPRESA-2. So a join that ignored the
// company would show that code or list item 1014, which company 1 lacks.
TEST_F(CheckComandosFirebird, ItemCodesComeFromTheCompanysItems)
{
    QSqlQuery q(db->database());
    ASSERT_TRUE(q.exec(MontaSQLQuantidades(Valores(QStringLiteral("1"), QStringLiteral("1"), 2025, 3))));
    QStringList codigos;
    while (q.next()) {
        EXPECT_EQ(q.value(0).toInt(), 1);
        EXPECT_EQ(q.value(1).toInt(), 1);
        codigos << q.value(2).toString();
    }
    // The statement has no order by, so the codes are sorted before comparing.
    codigos.sort();
    EXPECT_EQ(codigos, QStringList({"DEV-ORIG-S", "LIMITES-MES", "QTD-SEM-VALOR", "SEM-SALDO", "VALOR-NEGATIVO",
                                    "VALOR-SEM-QTD"}));
}

// The scalar sub-select of the cost check, written as a single value, fails
// as soon as an original operation has headers of two subtypes (item 1010's);
// the form the statement uses answers instead.
TEST_F(CheckComandosFirebird, CostCheckSurvivesAnOriginalOperationOfTwoSubtypes)
{
    // The same month and dealership as the hand-worked March cost case, which contains item 1010.
    const QString sql = MontaSQLCusto(Valores(QStringLiteral("1"), QStringLiteral("1"), 2025, 3));
    const int ini = sql.indexOf(QStringLiteral("AND (EXISTS (SELECT 1 FROM FAT_MOVIMENTO_CAPA SMC"));
    // Searched from ini, so the end marker found is the one that closes that same condition.
    const int fim = sql.indexOf(QStringLiteral("AND TT.SUBTIPO_TRANSACAO = 'D')"), ini);
    ASSERT_GE(ini, 0);
    ASSERT_GT(fim, ini);
    QString escalar = sql;
    // A scalar sub-select must yield one value; operation 700 has headers of subtypes N and D, so
    // for item 1010 it yields two rows.
    escalar.replace(ini, fim - ini,
                    QStringLiteral("AND ((SELECT DISTINCT STT.SUBTIPO_TRANSACAO FROM FAT_MOVIMENTO_CAPA SMC, "
                                   "FAT_TIPO_TRANSACAO STT WHERE SMC.TIPO_TRANSACAO = STT.TIPO_TRANSACAO AND "
                                   "SMC.EMPRESA = MC.EMPRESA AND SMC.REVENDA = MC.REVENDA AND SMC.FATOPERACAO = "
                                   "MC.FATOPERACAO_ORIGINAL) <> 'S' "));
    // Executa's check after fetching catches this error, which the engine raises during the fetch.
    EXPECT_FALSE(Executa(*db, escalar).erro.isEmpty());

    const Resultado r = Executa(*db, sql);
    EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    // Item 1010's original is not of subtype S, and its closing matches its April opening of 2 and
    // 20, so it is not listed.
    EXPECT_EQ(r.linhas.count(1010), 0u);
}
