// The test-database helper itself: each test gets a private copy of the
// schema, on the embedded engine, with the types the schema declares.
#include "tests/support/TestDatabase.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

// Each TestDatabase opens its own file under its own connection name.
TEST(TestDatabaseHelper, TwoCopiesDoNotShareWrites)
{
    TestDatabase a;
    TestDatabase b;
    EXPECT_NE(a.path(), b.path());
    EXPECT_NE(a.connectionName(), b.connectionName());

    a.exec("insert into GER_EMPRESA (EMPRESA, EMPRESAS_DESTINO) values (7, 'Sete')");
    EXPECT_EQ(a.scalar("select count(*) from GER_EMPRESA").toInt(), 1);
    // b still has no rows, so a's insert reached neither b nor the template.
    EXPECT_EQ(b.scalar("select count(*) from GER_EMPRESA").toInt(), 0);

    // The same key 7 is accepted in b because its tables are separate from a's.
    b.exec("insert into GER_EMPRESA (EMPRESA, EMPRESAS_DESTINO) values (7, 'Outra')");
    EXPECT_EQ(a.scalar("select EMPRESAS_DESTINO from GER_EMPRESA where EMPRESA = 7").toString(), "Sete");
    EXPECT_EQ(b.scalar("select EMPRESAS_DESTINO from GER_EMPRESA where EMPRESA = 7").toString(), "Outra");
}

TEST(TestDatabaseHelper, CopyIsRemovedAndTemplateStaysEmpty)
{
    // Declared outside the block so the path can be checked after the destructor has run.
    QString path;
    {
        TestDatabase db;
        path = db.path();
        db.exec("insert into GER_DBVERSAO (VERSAO) values ('1.0')");
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    // The file is gone once db goes out of scope.
    EXPECT_FALSE(QFileInfo::exists(path));
    TestDatabase fresh;
    // A new copy starts with no rows, so the insert in the earlier copy never reached the
    // template.
    EXPECT_EQ(fresh.scalar("select count(*) from GER_DBVERSAO").toInt(), 0);
}

TEST(TestDatabaseHelper, PrimaryKeyRejectsDuplicateAndErrorsAreReported)
{
    TestDatabase db;
    db.exec("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE) values (1, 10)");
    QString error;
    EXPECT_FALSE(db.tryExec("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE) values (1, 10)", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_THROW(db.exec("select NO_SUCH_COLUMN from GER_EMPRESA"), std::runtime_error);
}

// Text goes in and out as UTF-8 over a WIN1252 database; money keeps two
// decimals and quantities four, exactly.
TEST(TestDatabaseHelper, TextAndNumericRoundTrip)
{
    TestDatabase db;
    db.exec(QString::fromUtf8("insert into GER_EMPRESA (EMPRESA, EMPRESAS_DESTINO) values (1, 'Peças São João Ltda')"));
    EXPECT_EQ(db.scalar("select EMPRESAS_DESTINO from GER_EMPRESA").toString(),
              QString::fromUtf8("Peças São João Ltda"));

    db.exec("insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, QTD_CONTABIL, VAL_ESTOQUE) "
            "values (1, 1, 1, 2024, 2, -1.2345, 1234567890123.45)");
    // The engine keeps the scale exactly (seen through a text cast); the
    // driver hands NUMERIC columns over as floating values.
    QSqlQuery q(db.database());
    // The varchar casts show the engine's own decimal text, and the last two columns show the
    // values as the driver delivers them.
    ASSERT_TRUE(q.exec("select cast(QTD_CONTABIL as varchar(30)), cast(VAL_ESTOQUE as varchar(30)), "
                       "cast(QTD_CONTABIL * 2 as varchar(30)), QTD_CONTABIL, VAL_ESTOQUE from PEC_ESTOQUEINICIAL"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "-1.2345");
    EXPECT_EQ(q.value(1).toString(), "1234567890123.45");
    // Doubling keeps the scale of 4, trailing zero included: -2.4690.
    EXPECT_EQ(q.value(2).toString(), "-2.4690");
    // EXPECT_DOUBLE_EQ allows a few units in the last place, since the driver converts the value
    // to a double.
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), -1.2345);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 1234567890123.45);
}

TEST(TestDatabaseHelper, LoadsFixtureStatementsAndScripts)
{
    // The comment line, the semicolon inside quotes, the doubled quote and the trailing blank line
    // each test a different splitting rule.
    const QStringList parts = TestDatabase::splitStatements(
        "-- comment; not a statement\n"
        "insert into GER_LOG_ERRO (MENSAGEM) values ('a;b');\n"
        "insert into GER_LOG_ERRO (MENSAGEM) values ('it''s');\n"
        "\n");
    ASSERT_EQ(parts.size(), 2);
    // The terminating semicolon is removed, and the quoted ";" does not split the statement.
    EXPECT_EQ(parts[0], "insert into GER_LOG_ERRO (MENSAGEM) values ('a;b')");

    TestDatabase db;
    db.load({"insert into GER_EMPRESA (EMPRESA) values (1)", "insert into GER_EMPRESA (EMPRESA) values (2)"});
    EXPECT_EQ(db.scalar("select sum(EMPRESA) from GER_EMPRESA").toInt(), 3);
    EXPECT_THROW(db.load({"insert into GER_EMPRESA (EMPRESA) values (3)", "insert into NO_SUCH_TABLE values (1)"}),
                 std::runtime_error);
    // The count is 3 because the row inserted before the failing statement stays, so load does not
    // undo earlier statements of the same call.
    EXPECT_EQ(db.scalar("select count(*) from GER_EMPRESA").toInt(), 3);
}
