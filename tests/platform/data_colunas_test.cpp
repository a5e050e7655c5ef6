// Column descriptions of Firebird results: the record the connection builds
// from the statement's description and the catalogue it reads once equals the
// driver's record(), field by field, and an open runs no statement besides
// its own (counted where the driver hands statements to the engine).
#include "ContaComandosFirebird.h"
#include "TestDatabase.h"
#include "platform/data/SqlExpr.h"
#include "platform/data/ColunasFirebird.h"
#include "platform/data/SqlMonitor.h"

#include <QMap>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

class ColunasFirebird : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.exec(QStringLiteral(
            "create table TST_COLUNAS (ID integer not null primary key, S smallint, B bigint,"
            " N numeric(15,2), N4 numeric(15,4) not null, N9 numeric(9,2), NG numeric(18,6), NP numeric(4,1),"
            " DC decimal(10,3), D date, TS timestamp, TM time, V varchar(40), C char(3), F double precision,"
            " M blob sub_type text, BL blob sub_type 0, BO boolean)"));
        db.exec(QStringLiteral("create view TST_VISAO (CHAVE, VALOR, DOBRO) as"
                               " select ID, N, N * 2 from TST_COLUNAS"));
        db.exec(QStringLiteral("insert into TST_COLUNAS (ID, N, N4, N9, V, C) values (1, 12.34, 5.6789, 7.5, 'a', 'b')"));
        conn.UseDatabase(db.database());
    }

    // Every property of a field the descriptions read, as one text.
    static QString Campo(const QSqlField &f)
    {
        return QStringLiteral("%1 %2 [%3] %4/%5 %6 %7")
            .arg(f.name(), QString::fromLatin1(f.metaType().name() ? f.metaType().name() : "-"), f.tableName())
            .arg(f.length())
            .arg(f.precision())
            .arg(f.requiredStatus() == QSqlField::Required ? "nn" : "n")
            .arg(f.typeID());
    }
    static QStringList Campos(const QSqlRecord &r)
    {
        QStringList l;
        for (int i = 0; i < r.count(); ++i)
            l << Campo(r.field(i));
        return l;
    }

    TSQLDataSet *Query(const QString &sql)
    {
        auto *ds = new TSQLDataSet(&owner);
        ds->SetSQLConnection(&conn);
        ds->SetCommandText(sql);
        return ds;
    }
    static long Executados() { return ContagemFirebird().Executados; }

    TestDatabase db;
    QObject owner;
    TSQLConnection conn;
};

} // namespace

TEST_F(ColunasFirebird, RegistroIgualAoDoDriver)
{
    const char *const comandos[] = {
        // every kind of table column, NOT NULL or not
        "select * from TST_COLUNAS",
        // aliases, a column of a view and a computed one of it
        "select T.N as VALOR_NOTA, T.N4 \"Minúsculo\", T.ID from TST_COLUNAS T",
        "select * from TST_VISAO",
        // a NOT NULL column read through an outer join stays as the catalogue says
        "select A.ID, B.N4 from TST_COLUNAS A left join TST_COLUNAS B on B.ID = A.ID + 1",
        // computed columns with decimals: sums, products, casts, literals
        "select sum(N) SOMA, max(N9), N * N4, cast(N as numeric(18,4)) C4, 1.50 LIT, N + 0 from TST_COLUNAS"
        " group by N, N4",
        // text, null and boolean expressions, the same table twice
        "select null, 'x' || A.V, A.C, true, A.N, B.N from TST_COLUNAS A join TST_COLUNAS B on B.ID = A.ID",
        // a result without rows, a system table, a derived table
        "select N, DC from TST_COLUNAS where 1 = 0",
        "select RDB$RELATION_NAME, RDB$FIELD_POSITION from RDB$RELATION_FIELDS where 1 = 0",
        "select X.N from (select N from TST_COLUNAS) X",
        // a DMS table
        "select * from PEC_ITEM_REVENDA",
    };
    for (const char *sql : comandos) {
        SCOPED_TRACE(sql);
        QSqlQuery q(conn.Database());
        q.setForwardOnly(true);
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << q.lastError().text().toStdString();
        EXPECT_EQ(Campos(RegistroDoResultado(conn, q)), Campos(q.record()));
    }
}

TEST_F(ColunasFirebird, AberturaRodaSoOProprioComando)
{
    TSQLMonitor monitor;
    monitor.SetSQLConnection(&conn);
    monitor.SetActive(true);
    TSQLDataSet *ds = Query(QStringLiteral("select N, N4, N9, NG, NP, DC from TST_COLUNAS"));

    // The first open reads the catalogue of the columns with decimals once,
    // traced like the query; every statement the engine ran is in the trace.
    long antes = Executados();
    ds->Open();
    EXPECT_EQ(Executados() - antes, 2);
    ASSERT_EQ(monitor.TraceList().size(), 2);
    EXPECT_EQ(monitor.TraceList().at(1), ComandoColunasDecimais());
    ds->Close();

    // Later opens, of this query or another on other tables, run their own
    // statement alone.
    for (const QString &sql : {ds->CommandText(), QStringLiteral("select * from PEC_ITEM_REVENDA"),
                               QStringLiteral("select * from TST_VISAO")}) {
        SCOPED_TRACE(sql.toStdString());
        ds->SetCommandText(sql);
        antes = Executados();
        const qsizetype linhas = monitor.TraceList().size();
        ds->Open();
        EXPECT_EQ(Executados() - antes, 1);
        EXPECT_EQ(monitor.TraceList().size(), linhas + 1);
        ds->Close();
    }
}

TEST_F(ColunasFirebird, MudancaDeEstruturaRenovaAsDescricoes)
{
    TSQLDataSet *ds = Query(QStringLiteral("select N9 from TST_COLUNAS"));
    ds->Open();
    EXPECT_EQ(ds->FieldDefs()[0].Precision, 9);
    EXPECT_EQ(ds->FieldDefs()[0].Size, 2);
    ds->Close();

    TSQLDataSet *ddl = Query(QStringLiteral("alter table TST_COLUNAS alter N9 type numeric(15,4)"));
    ddl->ExecSQL(true);
    ds->Open();
    EXPECT_EQ(ds->FieldDefs()[0].Precision, 15);
    EXPECT_EQ(ds->FieldDefs()[0].Size, 4);
    EXPECT_DOUBLE_EQ(ds->Fields().Fields(0)->AsFloat(), 7.5);
    ds->Close();

    // Also after a comment, and on a connection that connects again.
    EXPECT_TRUE(ComandoDeEstrutura(QStringLiteral("  /* x */ -- y\n ALTER table T")));
    EXPECT_TRUE(ComandoDeEstrutura(QStringLiteral("recreate view V as select 1 from RDB$DATABASE")));
    EXPECT_FALSE(ComandoDeEstrutura(QStringLiteral("select 'alter' from RDB$DATABASE")));
    EXPECT_FALSE(ComandoDeEstrutura(QStringLiteral("update CREATED set X = 1")));
}

// Inside a transaction the statements run as their prepared shapes and a
// dataset keeps the columns of each: opened again with other values, in
// turn with more shapes than it keeps, every open has the fields and values
// of its own statement.
TEST_F(ColunasFirebird, FormasReabertasTemSuasColunas)
{
    db.exec(QStringLiteral("insert into TST_COLUNAS (ID, N, N4, N9, V, C) values (2, 1.25, 0.5, 3, 'b', 'c')"));
    QStringList formas;
    for (const char *colunas : {"ID, N", "N4, V", "C, ID, N9", "S, B, NG", "NP, DC", "D, TS, TM", "F, BO",
                                "V, C, N", "N as VALOR, ID", "*", "CHAVE, DOBRO from TST_VISAO --"})
        formas << QStringLiteral("select %1 from TST_COLUNAS where ID = ").arg(QLatin1String(colunas));
    formas.last().replace(QLatin1String("-- from TST_COLUNAS where ID"), QLatin1String("where CHAVE"));
    const auto descreve = [](TSQLDataSet *ds) {
        QStringList l;
        for (const TFieldDef &d : ds->FieldDefs())
            l << QStringLiteral("%1 %2 %3/%4").arg(d.Name).arg(int(d.DataType)).arg(d.Size).arg(d.Precision);
        for (TField *f : ds->Fields())
            l << f->AsString();
        return l;
    };
    // What each statement gives opened on its own, outside a transaction.
    QMap<QString, QStringList> esperado;
    for (const QString &forma : formas)
        for (int id : {1, 2}) {
            TSQLDataSet *ds = Query(forma + QString::number(id));
            ds->Open();
            esperado[ds->CommandText()] = descreve(ds);
        }

    TSQLDataSet *ds = Query(QString());
    TDBXTransaction *t = conn.BeginTransaction();
    for (int volta = 0; volta < 3; ++volta)
        for (const QString &forma : formas) {
            const QString sql = forma + QString::number(1 + (volta % 2));
            SCOPED_TRACE(sql.toStdString());
            ds->SetCommandText(sql);
            ds->Open();
            EXPECT_EQ(descreve(ds), esperado.value(sql));
            ds->Close();
        }
    conn.RollbackFreeAndNil(t);
}

// The columns of a table are read once per connection and table, answer
// "absent" for a table or column the database does not have, and are read
// again after a change of structure on the connection.
TEST_F(ColunasFirebird, ColunasDoCatalogoLidasUmaVezEEsquecidasNaEstrutura)
{
    EXPECT_TRUE(TabelaNoCatalogo(conn, QStringLiteral("TST_COLUNAS")));
    EXPECT_TRUE(ColunaNoCatalogo(conn, QStringLiteral("tst_colunas"), QStringLiteral("n4")));
    EXPECT_FALSE(ColunaNoCatalogo(conn, QStringLiteral("TST_COLUNAS"), QStringLiteral("NOVA")));
    EXPECT_FALSE(TabelaNoCatalogo(conn, QStringLiteral("TST_NAO_EXISTE")));
    EXPECT_FALSE(TabelaNoCatalogo(conn, QStringLiteral("O'BRIEN")));

    const long antes = Executados();
    EXPECT_TRUE(ColunaNoCatalogo(conn, QStringLiteral("TST_COLUNAS"), QStringLiteral("ID")));
    EXPECT_FALSE(TabelaNoCatalogo(conn, QStringLiteral("TST_NAO_EXISTE")));
    EXPECT_EQ(Executados(), antes);

    Query(QStringLiteral("alter table TST_COLUNAS add NOVA integer"))->ExecSQL(true);
    EXPECT_TRUE(ColunaNoCatalogo(conn, QStringLiteral("TST_COLUNAS"), QStringLiteral("NOVA")));
}
