// Statements run as their prepared shape on Firebird: which literals the
// reader takes out, and, on a real database, the same rows, counts and errors
// as the statement run as its text.
#include "TestDatabase.h"
#include "platform/companion/ComandosBiblioteca.h"
#include "platform/data/CacheComandos.h"
#include "platform/data/FormaSQL.h"
#include "platform/data/SqlExpr.h"
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

struct CasoForma
{
    const char *sql;
    const char *forma;  // null: the reader gives no shape
    QStringList valores;
};

} // namespace

TEST(FormaSQL, OnlyLiteralsTypedByAColumnBecomeParameters)
{
    const CasoForma casos[] = {
        {"select A.X from T A where A.EMPRESA = 1 and A.NOME = 'O''Brien'",
         "select A.X from T A where A.EMPRESA = ? and A.NOME = ?", {"1", "O'Brien"}},
        {"select 1, 'x', A.X, 2.5 * A.Y from T A where 3 = A.X", "select 1, 'x', A.X, 2.5 * A.Y from T A where ? = A.X",
         {"3"}},
        // Arithmetic, signs, concatenation, functions, CAST, CASE, IN, LIKE.
        {"select * from T where X + 1 = 2 or X = 1 + 2 or X = -5 or X || 'a' = 'b'",
         "select * from T where X + 1 = 2 or X = 1 + 2 or X = -5 or X || 'a' = 'b'", {}},
        {"select * from T where UPPER(X) = 'A' and X = COALESCE(1, 2) and IIF(X = 1, 1, 0) = 1",
         "select * from T where UPPER(X) = 'A' and X = COALESCE(1, 2) and IIF(X = 1, 1, 0) = 1", {}},
        {"select * from T where D = CAST('2024-01-31' AS DATE) and D2 = '2024-01-31'",
         "select * from T where D = CAST('2024-01-31' AS DATE) and D2 = ?", {"2024-01-31"}},
        {"select * from T where X = case when Y = 1 then 2 else 3 end and Z = 4",
         "select * from T where X = case when Y = 1 then 2 else 3 end and Z = ?", {"4"}},
        {"select * from T where X in (1, 2) and Y like 'a%' and Y between 1 and 2",
         "select * from T where X in (1, 2) and Y like 'a%' and Y between 1 and 2", {}},
        // Sub-selects have conditions of their own wherever they stand; their
        // select lists, arithmetic and CASE stay.
        {"select (select max(U.X) + 1 from U where U.K = 1) M from T where exists (select 1 from U where U.ID = T.ID and U.K = 'a')",
         "select (select max(U.X) + 1 from U where U.K = ?) M from T where exists (select 1 from U where U.ID = T.ID and U.K = ?)",
         {"1", "a"}},
        {"update T set A = coalesce((select case when Q < 5 then Q else 5 end from U where U.K = 2 and U.L = 'x'), 0) where ID = 3",
         "update T set A = coalesce((select case when Q < 5 then Q else 5 end from U where U.K = ? and U.L = ?), 0) where ID = ?",
         {"2", "x", "3"}},
        {"select * from T join U on U.ID = T.ID and U.K = 3 where (T.A = 'b' or T.A = 'c') order by 1",
         "select * from T join U on U.ID = T.ID and U.K = ? where (T.A = ? or T.A = ?) order by 1", {"3", "b", "c"}},
        {"select * from T where A = '?' and B = ':nome' and \"C\" = '' -- fim ?\n",
         "select * from T where A = ? and B = ? and \"C\" = ? -- fim ?\n", {"?", ":nome", ""}},
        {"select * from T where V = null", "select * from T where V = null", {}},
        {"insert into T (A, B, C, D) values (1, 'x', null, 1 + 1)", "insert into T (A, B, C, D) values (?, ?, null, 1 + 1)",
         {"1", "x"}},
        {"insert into T (A) select 1 from RDB$DATABASE where 1 = 1",
         "insert into T (A) select 1 from RDB$DATABASE where 1 = 1", {}},
        {"update T set A = 1, B = 'x', C = C + 1, D = F(2) where ID = 5 and E >= 0.50",
         "update T set A = ?, B = ?, C = C + 1, D = F(2) where ID = ? and E >= ?", {"1", "x", "5", "0.50"}},
        {"delete from T where ID = 7", "delete from T where ID = ?", {"7"}},
        // No shape: the reader is not sure of the text.
        {"select * from T where A = ?", nullptr, {}},
        {"select * from T where A = :A", nullptr, {}},
        {"select * from T where A = 'x", nullptr, {}},
        {"select * from T where A = _UTF8'x'", nullptr, {}},
        {"select * from T where A = X'0A'", nullptr, {}},
        {"select * from T where A = 1; delete from T", nullptr, {}},
        {"select * from T where (A = 1", nullptr, {}},
        {"select * from T where A = 1)", nullptr, {}},
        {"select * from T where A = 1abc", nullptr, {}},
        {"create table X (A integer)", nullptr, {}},
        {"execute procedure P 1", nullptr, {}},
    };
    for (const CasoForma &c : casos) {
        const QString sql = QString::fromUtf8(c.sql);
        SCOPED_TRACE(c.sql);
        TFormaSQL forma;
        const bool lida = FormaDoComando(sql, forma);
        ASSERT_EQ(lida, c.forma != nullptr);
        if (!lida)
            continue;
        EXPECT_EQ(forma.Texto, QString::fromUtf8(c.forma));
        QStringList valores;
        for (const TValorForma &v : forma.Valores)
            valores << v.Valor;
        EXPECT_EQ(valores, c.valores);
        EXPECT_EQ(ComandoDaForma(forma), sql);
    }
    EXPECT_TRUE(AlteraMetadados(QStringLiteral(" /* x */ alter table T add B integer")));
    EXPECT_FALSE(AlteraMetadados(QStringLiteral("select 'create' from T")));
    for (const char *ddl : {"\n\tCREATE table T (A integer)", "Drop table T", "recreate view V as select 1 from T",
                            "grant select on T to U", "comment on table T is 'x'", "alter--x\n table T drop B"})
        EXPECT_TRUE(AlteraMetadados(QString::fromUtf8(ddl))) << ddl;
    for (const char *outro : {"alterar", "update CREATE set A = 1", "'drop' table T", "\"ALTER\" table T", "",
                              "   ", "-- drop\nselect 1 from T", "insert into T values ('alter')", "_drop table T"})
        EXPECT_FALSE(AlteraMetadados(QString::fromUtf8(outro))) << outro;
}

namespace {

class DataFormas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.exec(QStringLiteral(
            "create table TST_FORMA (ID integer not null primary key, S smallint, N numeric(15,2),"
            " N4 numeric(15,4), D date, TS timestamp, V varchar(10), C char(3), F double precision,"
            " M blob sub_type text)"));
        db.exec(QStringLiteral("insert into TST_FORMA values (1, 1, 10.50, 1.2345, '2024-01-31',"
                               " '2024-01-31 10:20:30.5', 'abc', 'AB', 1.5, 'memo')"));
        db.exec(QStringLiteral("insert into TST_FORMA values (2, 2, 0, 0, '2024-02-29', '2024-01-31 00:00:00',"
                               " '', 'S', 2, null)"));
        db.exec(QStringLiteral("insert into TST_FORMA values (3, 3, -7.25, 3, '2023-12-31', '2023-12-31 23:59:59',"
                               " '?', ':n', 3, null)"));
        db.exec(QStringLiteral("insert into TST_FORMA (ID, V) values (4, '5')"));
        conn.UseDatabase(db.database());
    }

    // The rows of `sql` (every field as text), or the engine's error.
    QString Linhas(const QString &sql)
    {
        TSQLDataSet ds;
        ds.SetSQLConnection(&conn);
        ds.SetCommandText(sql);
        QStringList linhas;
        try {
            ds.Open();
            for (ds.First(); !ds.Eof(); ds.Next()) {
                QStringList campos;
                for (int i = 0; i < ds.FieldCount(); ++i)
                    campos << (ds.Fields().Fields(i)->IsNull() ? QStringLiteral("<null>") : ds.Fields().Fields(i)->AsString());
                linhas << campos.join(u'|');
            }
        } catch (const EDatabaseError &e) {
            return QStringLiteral("erro: ") + e.Message();
        }
        return linhas.join(u'\n');
    }

    // `corpo` inside a transaction rolled back afterwards, with the shapes
    // on or off; answers what it answered.
    template <class F>
    QString NaTransacao(bool formas, F &&corpo)
    {
        SetFormasPreparadas(conn, formas);
        TDBXTransaction *t = conn.BeginTransaction();
        QString r;
        try {
            r = corpo();
        } catch (...) {
            conn.RollbackFreeAndNil(t);
            throw;
        }
        conn.RollbackFreeAndNil(t);
        SetFormasPreparadas(conn, true);
        return r;
    }

    int Execucoes() { return ComandosDaConexao(conn)->Execucoes(); }

    TestDatabase db;
    TSQLConnection conn;
};

struct CasoRoda
{
    const char *sql;
    bool comoForma;  // the statement runs as its shape
};

} // namespace

TEST_F(DataFormas, AQueryAsItsShapeGivesTheRowsOfItsText)
{
    const QString longo = QString(5000, u'x');
    const CasoRoda casos[] = {
        // Literals in arithmetic and in the select list stay in the text.
        {"select ID, N * 3 / 7, N4 * 1.5, 1.5 * N, 'a' || V, 2 from TST_FORMA where N = 10.5 order by ID", true},
        {"select ID from TST_FORMA where N = 10.50 or N = -7.25 order by ID", true},  // "-7.25": a sign and a number
        {"select ID from TST_FORMA where N = 10.505 order by ID", false},  // more decimals than the column keeps
        {"select ID from TST_FORMA where S = 1.5 or S = 100000 order by ID", false},
        {"select ID from TST_FORMA where S = 2.00 order by ID", true},
        {"select ID from TST_FORMA where V = '' order by ID", true},
        {"select ID from TST_FORMA where C = 'AB' order by ID", true},  // CHAR pads
        {"select ID from TST_FORMA where C = 'ABCD' order by ID", false},
        // A text compared with a number column (only digits alone go as the
        // number) and a number with a text column.
        {"select ID from TST_FORMA where ID = '2' order by ID", true},
        {"select ID from TST_FORMA where ID = '0002' or N = '10' order by ID", true},
        {"select ID from TST_FORMA where ID = 'abc' order by ID", false},
        {"select ID from TST_FORMA where ID = '' order by ID", false},
        {"select ID from TST_FORMA where ID = ' 2' order by ID", false},
        {"select ID from TST_FORMA where ID = '2.0' order by ID", false},
        {"select ID from TST_FORMA where ID = '-2' order by ID", false},
        {"select ID from TST_FORMA where ID = '99999999999' order by ID", false},
        {"select ID from TST_FORMA where V = 5 order by ID", false},
        // Dates and moments.
        {"select ID from TST_FORMA where D = '2024-01-31' order by ID", true},
        {"select ID from TST_FORMA where D = '31.01.2024' order by ID", false},
        {"select ID from TST_FORMA where D <= '2024-02-29' and D > '2023-12-31' order by ID", true},
        {"select ID from TST_FORMA where TS = '2024-01-31 10:20:30.5' order by ID", true},
        {"select ID from TST_FORMA where TS = '2024-01-31' or TS = '2023-12-31 23:59:59' order by ID", true},
        {"select ID from TST_FORMA where TS >= '2024-01-31 10:20' order by ID", true},
        {"select ID from TST_FORMA where D = '2024-02-30' order by ID", false},
        {"select ID from TST_FORMA where D = CAST('2024-01-31' AS DATE) order by ID", true},
        // null, quoted markers, a blob, a double, a very long literal.
        {"select ID from TST_FORMA where V = null order by ID", true},
        {"select ID from TST_FORMA where V = '?' or C = ':n' order by ID", true},
        {"select ID from TST_FORMA where F = 2 order by ID", true},
        {"select ID from TST_FORMA where F = 1.5 order by ID", false},
        {"select ID from TST_FORMA where M = 'memo' order by ID", false},
        {"select ID, V from TST_FORMA where V = '5' and ID = 4", true},
        // Characters the database's character set (WIN1252) lacks, and a
        // euro sign it has where Latin-1 has none.
        {"select ID from TST_FORMA where V = '→' order by ID", true},
        {"select ID from TST_FORMA where C = '→' order by ID", true},
        {"select ID from TST_FORMA where V = '😀' order by ID", true},
        {"select ID from TST_FORMA where V = 'a€' order by ID", true},
        // Sub-selects in the select list and in a function's argument.
        {"select ID, (select max(T.N) * 2 from TST_FORMA T where T.S = 2), coalesce((select T.V from TST_FORMA T"
         " where T.ID = 3), 'z') from TST_FORMA where ID = 1",
         true},
    };
    for (const CasoRoda &c : casos) {
        const QString sql = QString::fromUtf8(c.sql);
        SCOPED_TRACE(c.sql);
        const QString texto = NaTransacao(false, [&] { return Linhas(sql); });
        int antes = 0, depois = 0;
        const QString forma = NaTransacao(true, [&] {
            antes = Execucoes();
            const QString r = Linhas(sql);
            depois = Execucoes();
            return r;
        });
        EXPECT_EQ(forma, texto);
        EXPECT_EQ(depois - antes, c.comoForma ? 1 : 0);
    }
    // A literal longer than the column: no truncation to a match.
    db.exec(QStringLiteral("update TST_FORMA set V = 'xxxxxxxxxx' where ID = 4"));
    const QString sql = QStringLiteral("select ID from TST_FORMA where V = '") + longo + QStringLiteral("'");
    EXPECT_EQ(NaTransacao(true, [&] { return Linhas(sql); }), QString());
    EXPECT_EQ(NaTransacao(false, [&] { return Linhas(sql); }), QString());
}

TEST_F(DataFormas, AStatementAsItsShapeWritesWhatItsTextWrites)
{
    const char *casos[] = {
        "insert into TST_FORMA (ID, S, N, N4, D, TS, V, C, F) values (10, 1, 1.005, 2.5, '2024-02-29',"
        " '2024-02-29 23:59:59.999', 'x''y', 'Z', 7)",
        "insert into TST_FORMA (ID, N, V) values (11, 12345678901.23, 'áéíóúçãõ')",
        "update TST_FORMA set N = 2.5, V = 'zz', N4 = N4 * 2, S = S + 1 where ID = 1",
        "update TST_FORMA set V = 'abcdefghijk' where ID = 1",  // too long: the engine's error
        "update TST_FORMA set S = 40000 where ID = 1",          // overflow
        "insert into TST_FORMA (ID) values (1)",                // a key that exists
        "delete from TST_FORMA where V = '' or ID = 3",
        "update TST_FORMA set TS = '2024-03-10 00:30:00', D = '2024-03-10' where ID = 2",
        // Characters the database's character set (WIN1252) lacks: the
        // engine's own error, or no row, as for the text.
        "update TST_FORMA set V = '→' where ID = 2",
        "delete from TST_FORMA where V = '→'",
        "update TST_FORMA set V = 'x' where C = '→'",
        // A sub-select in an assignment: its condition bound, its CASE and
        // arithmetic as written.
        "update TST_FORMA set N = coalesce((select case when S < 2 then N4 * 1.5 else 7.125 end from TST_FORMA T"
        " where T.ID = 1 and T.V = 'abc'), 0) where ID = 3",
    };
    const QString tudo = QStringLiteral("select * from TST_FORMA order by ID");
    // Through a dataset and as a text run directly.
    for (const bool direto : {false, true}) {
        for (const char *c : casos) {
            const QString sql = QString::fromUtf8(c);
            SCOPED_TRACE(c);
            SCOPED_TRACE(direto ? "ExecuteDirect" : "ExecSQL");
            auto roda = [&] {
                QString r;
                try {
                    TSQLDataSet ds;
                    ds.SetSQLConnection(&conn);
                    ds.SetCommandText(sql);
                    r = QString::number(direto ? conn.ExecuteDirect(sql) : ds.ExecSQL());
                } catch (const EDatabaseError &e) {
                    r = QStringLiteral("erro: ") + e.Message();
                }
                return r + u'\n' + Linhas(tudo);
            };
            const int antes = Execucoes();
            EXPECT_EQ(NaTransacao(true, roda), NaTransacao(false, roda));
            if (c == casos[0]) {
                EXPECT_GT(Execucoes(), antes);
            }
        }
    }
}

TEST_F(DataFormas, RefusedShapesRunAsTextAndTheCacheKeepsItsLimit)
{
    TCacheComandos &cache = *ComandosDaConexao(conn);
    // A column of no type: its "?" takes no value.
    const QString semTipo = QStringLiteral("select X from (select null X from RDB$DATABASE) where X = 1");
    EXPECT_EQ(NaTransacao(true, [&] { return Linhas(semTipo); }), NaTransacao(false, [&] { return Linhas(semTipo); }));
    // A shape the engine refuses is refused once and remembered; its
    // statements fail as their text does.
    const QString recusada = QStringLiteral("select ID from NAO_EXISTE where ID = 1");
    const QString erro = NaTransacao(false, [&] { return Linhas(recusada); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("erro: "))) << erro.toStdString();
    const int preparos = cache.Preparos();
    EXPECT_EQ(NaTransacao(true, [&] { return Linhas(recusada); }), erro);
    EXPECT_EQ(NaTransacao(true, [&] { return Linhas(recusada); }), erro);
    EXPECT_EQ(cache.Preparos(), preparos + 1);

    // Three shapes in a cache of two: the oldest goes and is prepared again.
    cache.SetLimite(2);
    const QString a = QStringLiteral("select ID from TST_FORMA where ID = 1");
    const QString b = QStringLiteral("select ID from TST_FORMA where V = 'abc'");
    const QString c = QStringLiteral("select ID from TST_FORMA where S = 3");
    TDBXTransaction *t = conn.BeginTransaction();
    const int inicio = cache.Preparos();
    EXPECT_EQ(Linhas(a), QStringLiteral("1"));
    EXPECT_EQ(Linhas(b), QStringLiteral("1"));
    EXPECT_EQ(Linhas(a), QStringLiteral("1"));
    EXPECT_EQ(cache.Preparos(), inicio + 2);
    EXPECT_EQ(Linhas(c), QStringLiteral("3"));
    EXPECT_EQ(cache.Quantidade(), 2);
    EXPECT_EQ(Linhas(b), QStringLiteral("1"));  // b went, a stayed
    EXPECT_EQ(cache.Preparos(), inicio + 4);
    conn.CommitFreeAndNil(t);
    EXPECT_EQ(cache.Quantidade(), 0);  // the shapes of a transaction go with it

    // The next transaction prepares again and sees what was committed in
    // between; outside a transaction a statement runs as its text.
    db.exec(QStringLiteral("update TST_FORMA set ID = 21 where ID = 1"));
    t = conn.BeginTransaction();
    EXPECT_EQ(Linhas(QStringLiteral("select ID from TST_FORMA where S = 1")), QStringLiteral("21"));
    conn.CommitFreeAndNil(t);
    const int execucoes = cache.Execucoes();
    EXPECT_EQ(Linhas(QStringLiteral("select ID from TST_FORMA where ID = 2")), QStringLiteral("2"));
    EXPECT_EQ(cache.Execucoes(), execucoes);
}

TEST_F(DataFormas, MonitorsAndErrorsShowTheStatementWithItsValues)
{
    TSQLMonitor monitor;
    monitor.SetSQLConnection(&conn);
    monitor.SetActive(true);
    const QString sql = QStringLiteral("select ID from TST_FORMA where V = 'abc'");
    const QString dup = QStringLiteral("insert into TST_FORMA (ID, V) values (2, 'dup')");
    TDBXTransaction *t = conn.BeginTransaction();
    EXPECT_EQ(Linhas(sql), QStringLiteral("1"));
    TSQLDataSet ds;
    ds.SetSQLConnection(&conn);
    ds.SetCommandText(dup);
    QString erro;
    try {
        ds.ExecSQL();
    } catch (const EDatabaseError &e) {
        erro = e.Message();
    }
    conn.RollbackFreeAndNil(t);
    EXPECT_EQ(monitor.TraceList(), QStringList({sql, dup}));
    EXPECT_TRUE(erro.contains(QStringLiteral("PRIMARY"))) << erro.toStdString();
    EXPECT_GT(ComandosDaConexao(conn)->Execucoes(), 0);
}

// The statements of the companion libraries come with their values apart:
// inside a transaction each text is prepared once; rows a caller still
// reads stay its own when the same statement runs again.
TEST_F(DataFormas, StatementsWithValuesApartArePreparedOnceAndHeldRowsStay)
{
    const QString sql = QStringLiteral("select ID from TST_FORMA where ID >= ? order by ID");
    TCacheComandos &cache = *ComandosDaConexao(conn);
    TDBXTransaction *t = conn.BeginTransaction();
    const int preparos = cache.Preparos();
    biblioteca::TConsulta a = biblioteca::Executa(conn, sql, {3});
    ASSERT_TRUE(a.next());
    biblioteca::TConsulta b = biblioteca::Executa(conn, sql, {1});  // a still held: runs apart
    QStringList linhas;
    do
        linhas << a.value(0).toString();
    while (a.next());
    EXPECT_EQ(linhas, QStringList({"3", "4"}));
    ASSERT_TRUE(b.next());
    EXPECT_EQ(b.value(0).toInt(), 1);
    a = biblioteca::TConsulta();
    b = biblioteca::TConsulta();
    for (int id = 1; id <= 4; ++id) {
        biblioteca::TConsulta c = biblioteca::Executa(conn, sql, {id});
        ASSERT_TRUE(c.next());
        EXPECT_EQ(c.value(0).toInt(), id);
    }
    EXPECT_EQ(cache.Preparos(), preparos + 1);
    // A failure is the statement's own, and the next run goes on.
    biblioteca::TConsulta dup;
    EXPECT_FALSE(biblioteca::Roda(conn, dup, QStringLiteral("insert into TST_FORMA (ID, V) values (?, ?)"), {2, "x"}));
    EXPECT_TRUE(dup.lastError().databaseText().contains(QStringLiteral("PRIMARY"))) << dup.lastError().text().toStdString();
    EXPECT_TRUE(biblioteca::Roda(conn, dup, QStringLiteral("insert into TST_FORMA (ID, V) values (?, ?)"), {9, "x"}));
    EXPECT_EQ(dup.numRowsAffected(), 1);
    conn.RollbackFreeAndNil(t);
}

// A trigger refuses the first update of TST_FORMA and lets the next one
// pass, counting them with a generator; a function refuses its first call
// the same way, in a query whose rows are sorted when its cursor opens. On
// every road through the shapes, a statement refused when it runs raises the
// engine's error, the same as its text raises, and runs once; the same
// statement run again after the refusal is prepared again and passes.
TEST_F(DataFormas, AStatementRefusedWhenItRunsRaisesTheEnginesErrorAndRunsOnce)
{
    db.load({QStringLiteral("create sequence G_RECUSA_TESTE"),
             QStringLiteral("create exception E_RECUSA_TESTE 'recusada pelo teste'"),
             QStringLiteral("create trigger T_RECUSA_TESTE for TST_FORMA before update as begin"
                            " if (gen_id(G_RECUSA_TESTE, 1) = 1) then exception E_RECUSA_TESTE; end"),
             QStringLiteral("create function F_RECUSA_TESTE returns integer as begin"
                            " if (gen_id(G_RECUSA_TESTE, 1) = 1) then exception E_RECUSA_TESTE; return 1; end")});
    const QString altera = QStringLiteral("update TST_FORMA set V = 'novo' where ID = 1");
    auto erroOu = [](const std::function<QString()> &roda) {
        try {
            return roda();
        } catch (const EDatabaseError &e) {
            return QStringLiteral("erro: ") + e.Message();
        }
    };
    struct Estrada
    {
        const char *nome;
        std::function<QString()> roda;
        const char *passa;  // what the run after the refusal answers
    };
    const Estrada estradas[] = {
        {"ExecSQL",
         [&] {
             TSQLDataSet ds;
             ds.SetSQLConnection(&conn);
             ds.SetCommandText(altera);
             return QString::number(ds.ExecSQL());
         },
         "1"},
        {"Execute", [&] { return QString::number(conn.Execute(altera, nullptr)); }, "1"},
        {"ExecuteDirect", [&] { return QString::number(conn.ExecuteDirect(altera)); }, "1"},
        {"ExecutaComValores",
         [&] {
             return QString::number(biblioteca::Executa(conn, QStringLiteral("update TST_FORMA set V = ? where ID = ?"),
                                                        {QStringLiteral("novo"), 1})
                                        .numRowsAffected());
         },
         "1"},
        {"Open",
         [&] { return Linhas(QStringLiteral("select ID, F_RECUSA_TESTE() from TST_FORMA where ID = 1 order by 2")); },
         "1|1"},
    };
    TCacheComandos &cache = *ComandosDaConexao(conn);
    const QString tudo = QStringLiteral("select * from TST_FORMA order by ID");
    const QString antes = Linhas(tudo);
    for (const Estrada &e : estradas) {
        SCOPED_TRACE(e.nome);
        QString recusas[2];
        for (const bool formas : {true, false}) {
            SCOPED_TRACE(formas ? "formas" : "textos");
            db.exec(QStringLiteral("alter sequence G_RECUSA_TESTE restart with 0"));
            int execucoes = 0, preparos = 0;
            QString recusa, contagem, depois, passa;
            NaTransacao(formas, [&] {
                recusa = erroOu(e.roda);
                contagem = db.scalar(QStringLiteral("select gen_id(G_RECUSA_TESTE, 0) from RDB$DATABASE")).toString();
                depois = Linhas(tudo);
                execucoes = cache.Execucoes();
                preparos = cache.Preparos();
                passa = erroOu(e.roda);
                execucoes = cache.Execucoes() - execucoes;
                preparos = cache.Preparos() - preparos;
                return QString();
            });
            EXPECT_TRUE(recusa.startsWith(QStringLiteral("erro: "))) << recusa.toStdString();
            EXPECT_TRUE(recusa.contains(QStringLiteral("recusada pelo teste"))) << recusa.toStdString();
            EXPECT_EQ(contagem.toStdString(), "1");
            EXPECT_EQ(depois.toStdString(), antes.toStdString());
            EXPECT_EQ(passa.toStdString(), e.passa);
            // The refused statement was let go: the next run prepares it anew.
            EXPECT_EQ(execucoes, formas ? 1 : 0);
            EXPECT_EQ(preparos, formas ? 1 : 0);
            recusas[formas ? 0 : 1] = recusa;
        }
        EXPECT_EQ(recusas[0].toStdString(), recusas[1].toStdString());
    }
}
