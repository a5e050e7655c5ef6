// The demo database generator: configuration files, refusal to overwrite, and
// a history whose only discrepancies are the planted ones. The stock-composition
// statements below are written out here (with ISO date literals) as the oracle.
#include "support/CaminhosTeste.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace {

// This is the left-joined subquery of entry movements ('E') for one month, with a quantity and a
// cost sum per item. Cancelled invoices, CALCULADO lines other than 'F' and subtype 'P' are left
// out. It has no group by, so each check appends its own conditions and then join().
const char kEntradas[] =
    "left outer join (select MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE, sum(MI.QUANTIDADE * 1) QUANTIDADE, "
    "sum(MI.VAL_CUSTO_MEDIO) VAL_CUSTO_TOTAL from FAT_MOVIMENTO_ITEM MI, FAT_MOVIMENTO_CAPA MC, FAT_TIPO_TRANSACAO TT "
    "where MI.EMPRESA = MC.EMPRESA and MI.REVENDA = MC.REVENDA and MI.TIPO_TRANSACAO = MC.TIPO_TRANSACAO and "
    "MI.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL and MI.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL and "
    "MI.CONTADOR = MC.CONTADOR and MI.TIPO_TRANSACAO = TT.TIPO_TRANSACAO and MI.EMPRESA = {empresa} and "
    "MI.REVENDA = {revenda} and MI.CALCULADO = 'F' and TT.TIPO = 'E' and DTA_ENTRADA_SAIDA between {inicio} and "
    "{fim} and MC.STATUS <> 'C' and TT.SUBTIPO_TRANSACAO <> 'P' ";

// This mirrors kEntradas for exit movements ('S'), with quantity and cost multiplied by -1, so
// adding entries, exits and the opening balance gives the month-end figure.
const char kSaidas[] =
    "left outer join (select MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE, sum(MI.QUANTIDADE * -1) QUANTIDADE, "
    "sum(MI.VAL_CUSTO_MEDIO * -1) VAL_CUSTO_TOTAL from FAT_MOVIMENTO_ITEM MI, FAT_MOVIMENTO_CAPA MC, "
    "FAT_TIPO_TRANSACAO TT where MI.EMPRESA = MC.EMPRESA and MI.REVENDA = MC.REVENDA and "
    "MI.TIPO_TRANSACAO = MC.TIPO_TRANSACAO and MI.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL and "
    "MI.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL and MI.CONTADOR = MC.CONTADOR and "
    "MI.TIPO_TRANSACAO = TT.TIPO_TRANSACAO and MI.EMPRESA = {empresa} and MI.REVENDA = {revenda} and "
    "MI.CALCULADO = 'F' and TT.TIPO = 'S' and DTA_ENTRADA_SAIDA between {inicio} and {fim} and "
    "MC.STATUS <> 'C' and TT.SUBTIPO_TRANSACAO <> 'P' ";

// This removes invoices of subtype 'S', and invoices whose FATOPERACAO_ORIGINAL points to an
// invoice of that subtype, from a movement subquery.
const char kSemRemessaOriginal[] =
    "and TT.SUBTIPO_TRANSACAO <> 'P' AND TT.SUBTIPO_TRANSACAO NOT IN ('S') AND NOT EXISTS ( SELECT 1 FROM "
    "FAT_MOVIMENTO_CAPA FMC2 INNER JOIN FAT_TIPO_TRANSACAO FTT2 ON (FMC2.TIPO_TRANSACAO = FTT2.TIPO_TRANSACAO) "
    "WHERE FMC2.EMPRESA = MC.EMPRESA AND FMC2.REVENDA = MC.REVENDA AND FMC2.FATOPERACAO = MC.FATOPERACAO_ORIGINAL "
    "AND FTT2.SUBTIPO_TRANSACAO = 'S' GROUP BY FMC2.FATOPERACAO ) ";

// This closes a movement subquery with its group by and joins it to PIR on company, dealership and
// item under the alias given to join().
const char kJoinMovimento[] =
    "group by MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE) {alias} on ({alias}.EMPRESA = PIR.EMPRESA and "
    "{alias}.REVENDA = PIR.REVENDA and {alias}.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE) ";

// This builds an opening-balance subquery joined to PIR. %1 is the alias, used four times, and %2
// and %3 are the year and month text. Given "{ano}" and "{mes}", those are left for fill() to
// replace.
QString saldo(const char *alias, const char *ano, const char *mes)
{
    return QStringLiteral("left outer join (select EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE from "
                          "PEC_ESTOQUEINICIAL where EMPRESA = {empresa} and REVENDA = {revenda} and ANO = %2 and "
                          "MES = %3) %1 on (%1.EMPRESA = PIR.EMPRESA and %1.REVENDA = PIR.REVENDA and "
                          "%1.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE) ")
        .arg(QLatin1String(alias), QLatin1String(ano), QLatin1String(mes));
}

QString join(const char *alias)
{
    // QString::replace substitutes every occurrence of {alias}, both in the subquery name and in
    // the on clause.
    return QString::fromLatin1(kJoinMovimento).replace(QStringLiteral("{alias}"), QLatin1String(alias));
}

// This lists, per item, the month's quantity and value (opening balance plus entries plus exits)
// when either is negative or when one is positive while the other is not.
QString quantityCheck()
{
    return QStringLiteral(
               "select TABELA_AUXILIAR.EMPRESA, TABELA_AUXILIAR.REVENDA, PIE.ITEM_ESTOQUE_PUB, PIE.ITEM_ESTOQUE, "
               "coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) QUANTIDADE, TABELA_AUXILIAR.VALOR from PEC_ITEM_ESTOQUE "
               "PIE, ( select PIR.EMPRESA, PIR.REVENDA, PIR.ITEM_ESTOQUE, sum(coalesce(ENTRADAS.QUANTIDADE, 0) + "
               "coalesce(SAIDAS.QUANTIDADE, 0) + coalesce(ESTOQUE_INICIAL.QTD_CONTABIL, 0)) QUANTIDADE_REAL, "
               "sum(coalesce(ENTRADAS.VAL_CUSTO_TOTAL, 0) + coalesce(SAIDAS.VAL_CUSTO_TOTAL, 0) + "
               "coalesce(ESTOQUE_INICIAL.VAL_ESTOQUE, 0)) VALOR from PEC_ITEM_REVENDA PIR ")
           + QLatin1String(kEntradas) + QLatin1String(kSemRemessaOriginal) + join("ENTRADAS")
           + QLatin1String(kSaidas) + QLatin1String(kSemRemessaOriginal) + join("SAIDAS")
           + saldo("ESTOQUE_INICIAL", "{ano}", "{mes}")
           + QStringLiteral(
               "where PIR.EMPRESA = {empresa} and PIR.REVENDA = {revenda} group by PIR.EMPRESA, PIR.REVENDA, "
               "PIR.ITEM_ESTOQUE, PIR.QTD_CONTABIL) TABELA_AUXILIAR where PIE.EMPRESA = TABELA_AUXILIAR.EMPRESA and "
               "PIE.ITEM_ESTOQUE = TABELA_AUXILIAR.ITEM_ESTOQUE and PIE.EMPRESA = {empresa} and "
               "((coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) > 0 and TABELA_AUXILIAR.VALOR <= 0) or "
               "(TABELA_AUXILIAR.VALOR > 0 and coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) <= 0) or "
               "(TABELA_AUXILIAR.VALOR < 0) or coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) < 0)");
}

// This compares the month-end quantity and value with next month's opening balance. DIF_QTD and
// DIF_VALOR are the next opening minus the month end, so an opening one unit higher gives DIF_QTD
// 1. Here entries count only subtype 'D' whose original operation is not 'S', and exits exclude
// subtype 'S'.
QString costCheck()
{
    return QStringLiteral(
               "select TABELA_AUXILIAR.EMPRESA, TABELA_AUXILIAR.REVENDA, PIE.ITEM_ESTOQUE_PUB, PIE.ITEM_ESTOQUE, "
               "coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) QUANTIDADE_FINAL_MES, TABELA_AUXILIAR.QTD_INICIAL_PROX "
               "QTD_INICIAL_PROX, TABELA_AUXILIAR.QTD_INICIAL_PROX - coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) "
               "DIF_QTD, TABELA_AUXILIAR.VALOR_INICIAL_PROX VALOR_INICIAL_PROX, coalesce(TABELA_AUXILIAR.VALOR, 0) "
               "VALOR_FINAL_MES, TABELA_AUXILIAR.VALOR_INICIAL_PROX - coalesce(TABELA_AUXILIAR.VALOR, 0) DIF_VALOR "
               "from PEC_ITEM_ESTOQUE PIE, ( select PIR.EMPRESA, PIR.REVENDA, PIR.ITEM_ESTOQUE, "
               "sum(coalesce(ENTRADAS.QUANTIDADE, 0) + coalesce(SAIDAS.QUANTIDADE, 0) + "
               "coalesce(ESTOQUE_INICIAL.QTD_CONTABIL, 0)) QUANTIDADE_REAL, sum(coalesce(ENTRADAS.VAL_CUSTO_TOTAL, 0) + "
               "coalesce(SAIDAS.VAL_CUSTO_TOTAL, 0) + coalesce(ESTOQUE_INICIAL.VAL_ESTOQUE, 0)) VALOR, "
               "sum(coalesce(ESTOQUE_INICIAL_PROX.QTD_CONTABIL, 0)) QTD_INICIAL_PROX, "
               "sum(coalesce(ESTOQUE_INICIAL_PROX.VAL_ESTOQUE, 0)) VALOR_INICIAL_PROX from PEC_ITEM_REVENDA PIR ")
           + QLatin1String(kEntradas)
           + QStringLiteral(
               "AND ((SELECT DISTINCT STT.SUBTIPO_TRANSACAO FROM FAT_MOVIMENTO_CAPA SMC, FAT_TIPO_TRANSACAO STT WHERE "
               "SMC.TIPO_TRANSACAO = STT.TIPO_TRANSACAO AND SMC.EMPRESA = MC.EMPRESA AND SMC.REVENDA = MC.REVENDA AND "
               "SMC.FATOPERACAO = MC.FATOPERACAO_ORIGINAL) <> 'S' AND TT.SUBTIPO_TRANSACAO = 'D') ")
           + join("ENTRADAS") + QLatin1String(kSaidas) + QStringLiteral("and TT.SUBTIPO_TRANSACAO <> 'S' ")
           + join("SAIDAS") + saldo("ESTOQUE_INICIAL", "{ano}", "{mes}")
           + saldo("ESTOQUE_INICIAL_PROX", "{ano_seguinte}", "{mes_seguinte}")
           + QStringLiteral(
               "where PIR.EMPRESA = {empresa} and PIR.REVENDA = {revenda} group by PIR.EMPRESA, PIR.REVENDA, "
               "PIR.ITEM_ESTOQUE, PIR.QTD_CONTABIL) TABELA_AUXILIAR where PIE.EMPRESA = TABELA_AUXILIAR.EMPRESA and "
               "PIE.ITEM_ESTOQUE = TABELA_AUXILIAR.ITEM_ESTOQUE and PIE.EMPRESA = {empresa} and "
               "((TABELA_AUXILIAR.QTD_INICIAL_PROX <> coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0)) or "
               "(TABELA_AUXILIAR.VALOR_INICIAL_PROX <> coalesce(TABELA_AUXILIAR.VALOR, 0)))");
}

// month must be the first day of its month: {fim} is derived from it, and every caller passes a
// day-1 date.
QString fill(QString sql, int empresa, int revenda, const QDate &month)
{
    // addMonths carries into the next year, so a December month gives January with {ano_seguinte}
    // one higher.
    const QDate next = month.addMonths(1);
    sql.replace(QStringLiteral("{empresa}"), QString::number(empresa));
    sql.replace(QStringLiteral("{revenda}"), QString::number(revenda));
    // In the date format each '' is a literal quote, so the dates come out as quoted ISO literals
    // ready for SQL.
    sql.replace(QStringLiteral("{inicio}"), month.toString(QStringLiteral("''yyyy-MM-dd''")));
    // The last day of the month: for a 30-day month, day 1 plus 29 days is day 30.
    sql.replace(QStringLiteral("{fim}"), month.addDays(month.daysInMonth() - 1).toString(QStringLiteral("''yyyy-MM-dd''")));
    sql.replace(QStringLiteral("{ano_seguinte}"), QString::number(next.year()));
    sql.replace(QStringLiteral("{mes_seguinte}"), QString::number(next.month()));
    sql.replace(QStringLiteral("{ano}"), QString::number(month.year()));
    sql.replace(QStringLiteral("{mes}"), QString::number(month.month()));
    return sql;
}

// This is one planted row of divergencias-demo.txt, taken from columns 0, 1, 2, 3, 4 and 9 of the
// file.
struct Planted {
    int empresa, revenda;
    QDate month;
    QString check;
    int item;
    QString why;
};

struct Row {
    double a = 0, b = 0;  // quantity and value (quantity check) or DIF_QTD and DIF_VALOR (cost check)
};

// This returns -1 if the generator does not start within 30 seconds, does not finish within 300,
// or ends abnormally. Otherwise it returns its exit code. Standard output and error are merged
// into one text.
int runGenerator(const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(caminhos::GeradorDemo(), args);
    if (!p.waitForStarted(30000) || !p.waitForFinished(300000))
        return -1;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The generator runs once for the whole suite, and every test reads the same folder and database.
// Tests that change them put back what the later ones expect.
class DemoGenerator : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir->isValid());
        QString out;
        // The first run builds 600 items into server(), with the program folder at bin(). It must
        // exit with 0.
        ASSERT_EQ(runGenerator({QStringLiteral("--items"), QStringLiteral("600"), QStringLiteral("--program-dir"),
                                bin(), server()},
                               &out),
                  0)
            << out.toStdString();
        QFile f(server() + QStringLiteral("/divergencias-demo.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QStringList c = line.split(QLatin1Char(';'));
            // The list holds what the checks show; the planted rows are marked.
            if (line.startsWith(QLatin1Char('#')) || c.size() != 10 || c[8] != QLatin1String("plantada"))
                continue;
            // Field 2 holds month and year. The "01/" prefix makes it the first of the month,
            // which fill() requires.
            planted.push_back({c[0].toInt(), c[1].toInt(), QDate::fromString(QStringLiteral("01/") + c[2], QStringLiteral("dd/MM/yyyy")),
                               c[3], c[4].toInt(), c[9]});
        }
        // The connection is registered under a name, so tests and helpers fetch it with
        // QSqlDatabase::database instead of holding one.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("demo-test"));
        db.setDatabaseName(server() + QStringLiteral("/demo.fdb"));
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(QStringLiteral("masterkey"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    static void TearDownTestSuite()
    {
        // The named connection is closed before it is removed, and the temporary folder, database
        // included, goes with dir.reset().
        QSqlDatabase::database(QStringLiteral("demo-test"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("demo-test"));
        planted.clear();
        dir.reset();
    }
    static QString server() { return dir->path() + QStringLiteral("/servidor"); }
    static QString bin() { return dir->path() + QStringLiteral("/bin"); }

    // The rows are keyed by ITEM_ESTOQUE, and a later row for the same item replaces the earlier
    // one. cost picks which two columns fill Row.
    static std::map<int, Row> check(const QString &statement, int empresa, int revenda, const QDate &month, bool cost)
    {
        std::map<int, Row> rows;
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("demo-test")));
        q.setForwardOnly(true);
        const QString sql = fill(statement, empresa, revenda, month);
        // A failing statement is reported but not fatal, and it yields an empty map.
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next())
            rows[q.value(QStringLiteral("ITEM_ESTOQUE")).toInt()] =
                cost ? Row{q.value(QStringLiteral("DIF_QTD")).toDouble(), q.value(QStringLiteral("DIF_VALOR")).toDouble()}
                     : Row{q.value(QStringLiteral("QUANTIDADE")).toDouble(), q.value(QStringLiteral("VALOR")).toDouble()};
        return rows;
    }

    static std::unique_ptr<QTemporaryDir> dir;
    static std::vector<Planted> planted;
};

std::unique_ptr<QTemporaryDir> DemoGenerator::dir;
std::vector<Planted> DemoGenerator::planted;

// These are the (company, dealership) pairs the checks run for: three dealerships under two
// companies.
const std::tuple<int, int> kDealers[] = {{1, 1}, {1, 2}, {2, 1}};

TEST_F(DemoGenerator, WritesTheConfigurationFiles)
{
    QFile ini(bin() + QStringLiteral("/meridan.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The ini holds only the canonical server path followed by CRLF.
    EXPECT_EQ(ini.readAll(), (QDir(server()).canonicalPath() + QStringLiteral("\r\n")).toLatin1());

    QFile dat(server() + QStringLiteral("/conexao.dat"));
    ASSERT_TRUE(dat.open(QIODevice::ReadOnly));
    // Splitting on '\n' leaves the '\r' of each CRLF line, so the expected lines end with it.
    const QList<QByteArray> lines = dat.readAll().split('\n');
    EXPECT_TRUE(lines.contains("[BANCODADOS]=INTERBASE\r"));
    EXPECT_TRUE(lines.contains("[DATABASE]=" + (QDir(server()).canonicalPath() + QStringLiteral("/demo.fdb\r")).toLatin1()));
    // The demo's ledger is the program's own: its accounting entries are on.
    EXPECT_TRUE(lines.contains("[LANCAMENTOS_CONTABEIS]=S\r"));
}

TEST_F(DemoGenerator, HasTheAdvertisedShape)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("demo-test")));
    auto count = [&](const char *sql) {
        EXPECT_TRUE(q.exec(QLatin1String(sql))) << sql;
        return q.next() ? q.value(0).toInt() : -1;
    };
    EXPECT_EQ(count("select count(*) from GER_EMPRESA"), 2);
    EXPECT_EQ(count("select count(*) from GER_REVENDA"), 3);
    EXPECT_EQ(count("select count(*) from PEC_ITEM_ESTOQUE"), 1200);
    // Every kind and subtype of transaction appears on invoices.
    EXPECT_EQ(count("select count(distinct TT.TIPO || TT.SUBTIPO_TRANSACAO) from FAT_MOVIMENTO_CAPA MC "
                    "join FAT_TIPO_TRANSACAO TT on TT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO"),
              14);
    // Invoices and opening balances in every month of the two years, per dealership.
    EXPECT_EQ(count("select count(*) from (select distinct EMPRESA, REVENDA, extract(year from DTA_ENTRADA_SAIDA) A, "
                    "extract(month from DTA_ENTRADA_SAIDA) M from FAT_MOVIMENTO_CAPA)"),
              3 * 24);
    // Opening balances cover 25 months, one more than the invoices, so the cost check of the last
    // month has a following opening balance to compare with.
    EXPECT_EQ(count("select count(*) from (select distinct EMPRESA, REVENDA, ANO, MES from PEC_ESTOQUEINICIAL)"), 3 * 25);
    // Cancelled invoices and calculated lines exist, so the exclusions in the movement subqueries
    // actually filter something.
    EXPECT_GT(count("select count(*) from FAT_MOVIMENTO_CAPA where STATUS = 'C'"), 0);
    EXPECT_GT(count("select count(*) from FAT_MOVIMENTO_ITEM where CALCULADO = 'T'"), 0);
}

// Month by month, the quantity check lists exactly the planted items: the rest
// of the history is consistent, and the movements it must leave out (cancelled
// invoices, calculated lines, remittances, sales of remitted goods, items
// missing from the catalogue) do not show up.
TEST_F(DemoGenerator, QuantityCheckFindsExactlyThePlantedItems)
{
    for (const auto &[empresa, revenda] : kDealers) {
        for (int m = 0; m < 24; ++m) {
            const QDate month = QDate(2024, 1, 1).addMonths(m);
            std::set<int> expected;
            // The expected items are those planted for the quantity check in this dealership and
            // month.
            for (const Planted &p : planted)
                if (p.check == QLatin1String("Quantidades") && p.empresa == empresa && p.revenda == revenda && p.month == month)
                    expected.insert(p.item);
            std::set<int> found;
            for (const auto &[item, row] : check(quantityCheck(), empresa, revenda, month, false))
                found.insert(item);
            // The sets must be equal, so both an unplanted item and a missing planted one fail the
            // month.
            EXPECT_EQ(found, expected) << empresa << "." << revenda << " " << month.toString("MM/yyyy").toStdString();
        }
    }
}

// Each suspicious shape appears in 03/2025 for every dealership.
TEST_F(DemoGenerator, QuantityCheckShowsEveryKindOfDiscrepancy)
{
    // Values within 0.00001 of zero count as zero, so rounding residue does not change a sign.
    auto sign = [](double v) { return v > 0.00001 ? 1 : (v < -0.00001 ? -1 : 0); };
    // These are (quantity sign, value sign) pairs. For example, an item at quantity 0 with a
    // positive value is {0, 1}, and both negative is {-1, -1}.
    const std::set<std::pair<int, int>> kinds = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}};
    for (const auto &[empresa, revenda] : kDealers) {
        std::set<std::pair<int, int>> shapes;
        for (const auto &[item, row] : check(quantityCheck(), empresa, revenda, QDate(2025, 3, 1), false))
            shapes.insert({sign(row.a), sign(row.b)});
        // Equality means every shape is there and no other appears, such as a {1, -1}.
        EXPECT_EQ(shapes, kinds) << empresa << "." << revenda;
    }
}

// The cost check lists every planted difference with the planted amounts.
TEST_F(DemoGenerator, CostCheckFindsThePlantedDifferences)
{
    int seen = 0;
    for (const Planted &p : planted) {
        if (p.check != QLatin1String("Custo"))
            continue;
        // The check runs for the plant's own dealership and month, and the plant's item must be
        // among the rows.
        const auto rows = check(costCheck(), p.empresa, p.revenda, p.month, true);
        const auto it = rows.find(p.item);
        ASSERT_NE(it, rows.end()) << p.item << " " << p.why.toStdString();
        const Row r = it->second;
        // The plant's description picks the expected amounts. An opening one unit higher than the
        // month end gives DIF_QTD 1 with no value difference.
        if (p.why.contains(QStringLiteral("uma unidade a mais"))) {
            EXPECT_DOUBLE_EQ(r.a, 1);
            EXPECT_DOUBLE_EQ(r.b, 0);
        } else if (p.why.contains(QStringLiteral("12,34"))) {
            EXPECT_DOUBLE_EQ(r.a, 0);
            EXPECT_NEAR(r.b, 12.34, 0.001);
        } else if (p.why.contains(QStringLiteral("duas unidades"))) {
            EXPECT_DOUBLE_EQ(r.a, -2);
            EXPECT_LT(r.b, 0);
        } else {
            // Any other description counts as the sale of remitted goods.
            EXPECT_DOUBLE_EQ(r.a, 30);  // the sale of remitted goods
            EXPECT_GT(r.b, 0);
        }
        ++seen;
    }
    // At least 3 × 5 cost plants must have been checked, so an empty or short list fails.
    EXPECT_GE(seen, 3 * 5);
}

TEST_F(DemoGenerator, RefusesToOverwriteUnlessTold)
{
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("demo-test")));
        // The marker row shows later whether a run kept the database or rebuilt it.
        ASSERT_TRUE(q.exec("insert into GER_LOG_ERRO (MENSAGEM) values ('marca')"));
    }
    auto marked = [] {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("demo-test")));
        EXPECT_TRUE(q.exec("select count(*) from GER_LOG_ERRO where MENSAGEM = 'marca'"));
        // This is true only when exactly one marker row exists.
        return q.next() && q.value(0).toInt() == 1;
    };
    QString out;
    // The target already exists and neither --force nor --reuse is given, so the generator exits
    // with 3, names --force, and leaves the data alone.
    EXPECT_EQ(runGenerator({QStringLiteral("--items"), QStringLiteral("600"), server()}, &out), 3);
    EXPECT_TRUE(out.contains(QStringLiteral("--force"))) << out.toStdString();
    EXPECT_TRUE(marked());

    QFile::remove(bin() + QStringLiteral("/meridan.ini"));
    // --reuse keeps the data and writes the missing ini again.
    EXPECT_EQ(runGenerator({QStringLiteral("--reuse"), QStringLiteral("--program-dir"), bin(), server()}), 0);
    EXPECT_TRUE(marked());
    EXPECT_TRUE(QFile::exists(bin() + QStringLiteral("/meridan.ini")));

    // --force rebuilds it: the same seed gives the same history, without the mark.
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("demo-test"), false);
    // The test's connection is closed while the generator rebuilds the file, and it is opened
    // again afterwards.
    db.close();
    EXPECT_EQ(runGenerator({QStringLiteral("--force"), QStringLiteral("--items"), QStringLiteral("600"), server()}, &out), 0)
        << out.toStdString();
    ASSERT_TRUE(db.open());
    // The marker is gone, so the database was built anew.
    EXPECT_FALSE(marked());
}

// The meridan.ini beside the program may be the user's, pointing it at a real
// database: one that names another server folder is kept, and the command
// stops before doing anything; one that names the demo (by any path), or an
// empty one, is the demo's to write.
TEST_F(DemoGenerator, KeepsAMeridanIniThatNamesAnotherServerFolder)
{
    // This canonical demo path is what an ini the generator writes must contain.
    const QString demo = QDir(server()).canonicalPath();
    const struct
    {
        const char *caso;
        QByteArray antes;
        int status;
        QByteArray depois;
    } casos[] = {
        {"outra pasta", "/srv/dms-real\r\n", 4, "/srv/dms-real\r\n"},
        {"outra pasta, com barras invertidas", "C:\\DMS\\Servidor\r\n", 4, "C:\\DMS\\Servidor\r\n"},
        {"outra pasta, sem fim de linha", "/srv/dms-real", 4, "/srv/dms-real"},
        {"a do demo", (demo + QStringLiteral("\r\n")).toLatin1(), 0, (demo + QStringLiteral("\r\n")).toLatin1()},
        {"a do demo por outro caminho", (server() + QStringLiteral("/../servidor/\n")).toLatin1(), 0,
         (demo + QStringLiteral("\r\n")).toLatin1()},
        {"vazio", "", 0, (demo + QStringLiteral("\r\n")).toLatin1()},
    };
    const QString ini = bin() + QStringLiteral("/meridan.ini");
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file is written in its own scope, so QFile's destructor closes it before the
            // generator reads it.
            f.write(c.antes);
        }
        QString out;
        // --reuse keeps the database, so only the decision about the ini varies from case to case.
        EXPECT_EQ(runGenerator({QStringLiteral("--reuse"), QStringLiteral("--program-dir"), bin(), server()}, &out),
                  c.status)
            << out.toStdString();
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Comparing as std::string makes a failure print both contents.
        EXPECT_EQ(f.readAll().toStdString(), c.depois.toStdString());
        if (c.status == 4) {
            // It says which folder the file names and how to have both.
            EXPECT_TRUE(out.contains(QString::fromLatin1(c.antes).trimmed())) << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("--program-dir"))) << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("scripts/run-demo"))) << out.toStdString();
        }
    }

    // Refused before anything is built: no database, not even its folder.
    QTemporaryDir outro;
    // novo does not exist yet, so its absence afterwards shows the refusal came before anything
    // was created.
    const QString novo = outro.path() + QStringLiteral("/novo-demo");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("/srv/dms-real\r\n");
    }
    EXPECT_EQ(runGenerator({QStringLiteral("--items"), QStringLiteral("600"), QStringLiteral("--program-dir"), bin(), novo}),
              4);
    EXPECT_FALSE(QFileInfo::exists(novo));
    // The demo's own again, for the other tests of the suite.
    QFile::remove(ini);
    EXPECT_EQ(runGenerator({QStringLiteral("--reuse"), QStringLiteral("--program-dir"), bin(), server()}), 0);
}

// Argument errors end with status 2 before anything is written.
TEST(DemoGeneratorArguments, RejectsBadInput)
{
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/srv");
    EXPECT_EQ(runGenerator({}), 2);
    // --force and --reuse together are refused.
    EXPECT_EQ(runGenerator({QStringLiteral("--force"), QStringLiteral("--reuse"), target}), 2);
    EXPECT_EQ(runGenerator({QStringLiteral("--items"), QStringLiteral("abc"), target}), 2);
    EXPECT_EQ(runGenerator({QStringLiteral("--bogus"), target}), 2);
    // No database file was created in the target by any of the refused runs.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/demo.fdb")));
}

} // namespace
