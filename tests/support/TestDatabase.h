// A private Firebird database for one test.
//
// The first TestDatabase of a test run builds a template database from the DDL
// in db/schema (through isql-fb, because the Qt driver cannot create databases)
// and keeps it in a cache folder keyed by a hash of the schema files, so later
// runs reuse it until the schema changes. It is made without forced writes
// (nothing of a test's database has to survive a crash of the machine), which
// makes every commit cheaper. Every TestDatabase then works on its
// own file copy of the template, opened on the embedded engine through QIBASE
// under a connection name of its own; the copy is removed when the object dies.
//
//     TestDatabase db;
//     db.exec("insert into GER_EMPRESA (EMPRESA) values (1)");
//     QSqlQuery q(db.database());
//
// A TestDatabase made with a ServidorFirebird is served by that private
// server instead: the same kind of copy, opened (by the test and by the
// program under test) as databaseName(), "127.0.0.1/<port>:<file>".
//
// DMS_TEST_SEM_COLUNAS, when set, names columns ("TABLE.COLUMN") and tables
// ("TABLE"), separated by commas, that the template is built without: columns
// and tables of this program's own (db/upgrade) that a dealership's database
// may lack, so that a test program
// can run on a database as the dealership has it. Each list gets a template
// of its own.
//
// Fixture statements that fail throw std::runtime_error with the engine's
// message, so a broken fixture fails the test loudly.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class ServidorFirebird;

class TestDatabase
{
public:
    TestDatabase();
    explicit TestDatabase(const ServidorFirebird &servidor);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // File path of this test's database (for the embedded engine the path is
    // the whole database name).
    QString path() const { return m_path; }
    // What a client names to open it: path() on the embedded engine, the
    // server's name of path() for a served copy ("[DATABASE]" of conexao.dat).
    QString databaseName() const { return m_databaseName; }
    // Name of the QSqlDatabase connection opened on it.
    QString connectionName() const { return m_connectionName; }
    QSqlDatabase database() const;

    // Runs one statement (committed at once); throws std::runtime_error on error.
    void exec(const QString &sql);
    // Runs one statement; false (and the engine's message in *error) on error.
    bool tryExec(const QString &sql, QString *error = nullptr);
    // First column of the first row of a query; an invalid QVariant when there
    // is no row. Throws on error.
    QVariant scalar(const QString &sql);

    // Runs the statements in order; throws on the first one that fails.
    void load(const QStringList &statements);
    // Runs a .sql file: statements end with ';' (outside quotes); lines that
    // start with "--" are comments.
    void loadFile(const QString &fileName);

    // Splits a script into statements the way loadFile does.
    static QStringList splitStatements(const QString &script);

    // Options of a QIBASE connection as the tests open it (connection
    // character set UTF8), for code that opens its own connection on path().
    static QString connectOptions();
    // User and password of the embedded engine.
    static QString userName();
    static QString password();

    // Makes the embedded engine usable by the current user (a lock folder of
    // its own when the standard one belongs to someone else). Called by every
    // other entry point; call it before opening a database by other means.
    static void prepareEmbeddedEngine();

    // Path of the template database (built on first use).
    static QString templatePath();
    // Builds a fresh database from the schema files at `target`, without
    // forced writes (a throwaway database: gfix -write async, or the program
    // DMS_GFIX names), used for the template; exposed for tools that need an
    // empty database.
    static void createFromSchema(const QString &target);

private:
    void open(const QString &user, const QString &password);
    // createFromSchema, then `extraDdl` (isql statements) on the new database.
    static void buildDatabase(const QString &target, const QByteArray &extraDdl);

    QString m_path;
    QString m_databaseName;
    QString m_connectionName;
};
