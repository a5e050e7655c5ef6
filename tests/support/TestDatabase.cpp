#include "TestDatabase.h"
#include "CaminhosTeste.h"
#include "ServidorFirebird.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include <unistd.h>

namespace {

std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

QString cacheDir()
{
    const QString env = qEnvironmentVariable("DMS_TEST_DB_DIR");
    const QString dir = env.isEmpty() ? QDir::tempPath() + QStringLiteral("/dms-test-db") : env;
    if (!QDir().mkpath(dir))
        throw failure(QStringLiteral("cannot create the test database folder %1").arg(dir));
    return dir;
}

QStringList schemaFiles()
{
    QDir dir(caminhos::PastaEsquema());
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        throw failure(QStringLiteral("no schema files in %1").arg(dir.path()));
    QStringList files;
    for (const QString &n : names)
        files << dir.filePath(n);
    return files;
}

QByteArray readFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("cannot read %1").arg(fileName));
    return f.readAll();
}

// The columns DMS_TEST_SEM_COLUNAS leaves out of the template, as "TABLE.COLUMN",
// and the tables, as "TABLE" (upper-case); empty when it is unset.
QStringList missingColumns()
{
    QStringList columns;
    const QString env = qEnvironmentVariable("DMS_TEST_SEM_COLUNAS");
    static const QRegularExpression name(QStringLiteral("^[A-Z][A-Z0-9_$]*(\\.[A-Z][A-Z0-9_$]*)?$"));
    for (const QString &item : env.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString column = item.trimmed().toUpper();
        if (!name.match(column).hasMatch())
            throw failure(QStringLiteral("DMS_TEST_SEM_COLUNAS: \"%1\" is not TABLE.COLUMN or TABLE").arg(item));
        columns << column;
    }
    return columns;
}

// The statements that drop those columns and tables from a database built
// from the schema.
QByteArray dropStatements(const QStringList &columns)
{
    QByteArray ddl;
    for (const QString &c : columns) {
        const QStringList parts = c.split(QLatin1Char('.'));
        if (parts.size() == 1)
            ddl += "DROP TABLE " + parts[0].toLatin1() + ";\nCOMMIT;\n";
        else
            ddl += "ALTER TABLE " + parts[0].toLatin1() + " DROP " + parts[1].toLatin1() + ";\nCOMMIT;\n";
    }
    return ddl;
}

// The template is rebuilt whenever a schema file (or the way we build it) changes;
// each list of missing columns has a template of its own.
QString schemaHash()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArrayLiteral("dms-template-v2\n"));
    for (const QString &c : missingColumns())
        h.addData(QByteArrayLiteral("-") + c.toLatin1() + QByteArrayLiteral("\n"));
    for (const QString &f : schemaFiles()) {
        h.addData(QFileInfo(f).fileName().toUtf8());
        h.addData(QByteArrayLiteral("\n"));
        h.addData(readFile(f));
        h.addData(QByteArrayLiteral("\n"));
    }
    return QString::fromLatin1(h.result().toHex().left(16));
}

QString isqlProgram()
{
    const QString env = qEnvironmentVariable("DMS_ISQL");
    return env.isEmpty() ? QStringLiteral("isql-fb") : env;
}

QString gfixProgram()
{
    const QString env = qEnvironmentVariable("DMS_GFIX");
    return env.isEmpty() ? QStringLiteral("gfix") : env;
}

// Runs one of the engine's command-line tools to its end: false when it did
// not start, did not end within `timeoutMs` or failed, with what it printed
// (or why it did not run) in *output.
bool runTool(const QString &program, const QStringList &arguments, int timeoutMs, QString *output)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    const bool finished = tool.waitForStarted(30000) && tool.waitForFinished(timeoutMs);
    *output = QString::fromUtf8(tool.readAll());
    if (output->isEmpty())
        *output = tool.errorString();
    return finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QString uniqueSuffix()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("%1-%2-%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QString sqlQuote(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

void TestDatabase::prepareEmbeddedEngine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The embedded engine keeps its lock files in /tmp/firebird unless
        // FIREBIRD_LOCK says otherwise. That folder is created by whoever
        // uses the engine first (often root, mode 0770), so another user
        // cannot open any database. Our databases are private to the test
        // process and its isql child (which inherits the environment), so a
        // lock folder of our own is safe there.
        if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
            return;
        const QFileInfo standard(QStringLiteral("/tmp/firebird"));
        if (!standard.exists() || (standard.isWritable() && standard.isExecutable()))
            return;
        const QString own = QDir::tempPath() + QStringLiteral("/firebird-lock-") + QString::number(getuid());
        if (QDir().mkpath(own))
            qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
    });
}

QString TestDatabase::userName() { return QStringLiteral("SYSDBA"); }
QString TestDatabase::password() { return QStringLiteral("masterkey"); }
QString TestDatabase::connectOptions() { return QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"); }

void TestDatabase::createFromSchema(const QString &target)
{
    buildDatabase(target, QByteArray());
}

void TestDatabase::buildDatabase(const QString &target, const QByteArray &extraDdl)
{
    QFile::remove(target);
    // One script: create the database, then every family file in name order.
    // BAIL makes isql stop (and exit non-zero) on the first failing statement.
    QByteArray script;
    script += "SET BAIL ON;\nSET SQL DIALECT 3;\n";
    script += "CREATE DATABASE " + sqlQuote(target).toUtf8() + " USER " + sqlQuote(userName()).toUtf8()
              + " PASSWORD " + sqlQuote(password()).toUtf8()
              + " PAGE_SIZE 16384 DEFAULT CHARACTER SET WIN1252;\n";
    for (const QString &f : schemaFiles()) {
        script += "-- " + QFileInfo(f).fileName().toUtf8() + "\n";
        script += readFile(f);
        script += "\nCOMMIT;\n";
    }
    script += extraDdl;
    const QString scriptName = target + QStringLiteral(".sql");
    {
        QFile out(scriptName);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(script) != script.size())
            throw failure(QStringLiteral("cannot write %1").arg(scriptName));
    }
    QString output;
    const bool built = runTool(isqlProgram(),
                               {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                QStringLiteral("-i"), scriptName},
                               300000, &output);
    QFile::remove(scriptName);
    if (!built || !QFileInfo::exists(target)) {
        QFile::remove(target);
        throw failure(QStringLiteral("building the database from the schema failed (%1): %2").arg(isqlProgram(), output));
    }

    // Test databases are throwaway copies: without forced writes the engine
    // leaves the writing of each commit's pages to the system instead of
    // waiting for the disk, which the suite would otherwise do thousands of
    // times. The copies inherit the setting from the template.
    if (!runTool(gfixProgram(),
                 {QStringLiteral("-write"), QStringLiteral("async"), QStringLiteral("-user"), userName(),
                  QStringLiteral("-password"), password(), target},
                 60000, &output)) {
        QFile::remove(target);
        throw failure(QStringLiteral("turning forced writes off failed (%1): %2").arg(gfixProgram(), output));
    }
}

QString TestDatabase::templatePath()
{
    prepareEmbeddedEngine();
    static std::mutex mutex;
    static QString cached;
    std::lock_guard<std::mutex> lock(mutex);
    if (!cached.isEmpty() && QFileInfo::exists(cached))
        return cached;
    const QString target = cacheDir() + QStringLiteral("/template-") + schemaHash() + QStringLiteral(".fdb");
    if (!QFileInfo::exists(target)) {
        // Templates of older schemas, and copies left behind by test programs
        // that crashed, are dropped once they are a day old.
        const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
        const QFileInfoList old = QDir(cacheDir()).entryInfoList({QStringLiteral("*.fdb"), QStringLiteral("*.tmp")}, QDir::Files);
        for (const QFileInfo &f : old)
            if (f.lastModified() < dayAgo)
                QFile::remove(f.filePath());
        // Several test programs may start at once: each builds under its own
        // name and renames into place. rename(2) is atomic, so a reader sees
        // either no template or a complete one.
        const QString temp = target + QStringLiteral(".") + uniqueSuffix() + QStringLiteral(".tmp");
        buildDatabase(temp, dropStatements(missingColumns()));
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
            QFile::remove(temp);
            if (!QFileInfo::exists(target))
                throw failure(QStringLiteral("cannot move the template to %1").arg(target));
        }
    }
    cached = target;
    return cached;
}

namespace {

QString copyTemplate()
{
    const QString source = TestDatabase::templatePath();
    const QString path = cacheDir() + QStringLiteral("/test-") + uniqueSuffix() + QStringLiteral(".fdb");
    if (!QFile::copy(source, path))
        throw failure(QStringLiteral("cannot copy the template to %1").arg(path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup);
    return path;
}

} // namespace

TestDatabase::TestDatabase()
{
    m_path = copyTemplate();
    m_databaseName = m_path;
    open(userName(), password());
}

TestDatabase::TestDatabase(const ServidorFirebird &servidor)
{
    m_path = copyTemplate();
    m_databaseName = servidor.nomeRemoto(m_path);
    open(ServidorFirebird::usuario(), ServidorFirebird::senha());
}

void TestDatabase::open(const QString &user, const QString &password)
{
    m_connectionName = QStringLiteral("testdb-") + uniqueSuffix();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    db.setDatabaseName(m_databaseName);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(connectOptions());
    if (!db.open()) {
        const QString error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        QFile::remove(m_path);
        throw failure(QStringLiteral("cannot open the test database %1: %2").arg(m_databaseName, error));
    }
}

TestDatabase::~TestDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    QFile::remove(m_path);
}

QSqlDatabase TestDatabase::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool TestDatabase::tryExec(const QString &sql, QString *error)
{
    QSqlQuery q(database());
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

void TestDatabase::exec(const QString &sql)
{
    QString error;
    if (!tryExec(sql, &error))
        throw failure(QStringLiteral("%1\n-- in: %2").arg(error, sql));
}

QVariant TestDatabase::scalar(const QString &sql)
{
    QSqlQuery q(database());
    if (!q.exec(sql))
        throw failure(QStringLiteral("%1\n-- in: %2").arg(q.lastError().text(), sql));
    return q.next() ? q.value(0) : QVariant();
}

void TestDatabase::load(const QStringList &statements)
{
    for (const QString &s : statements)
        exec(s);
}

void TestDatabase::loadFile(const QString &fileName)
{
    load(splitStatements(QString::fromUtf8(readFile(fileName))));
}

QStringList TestDatabase::splitStatements(const QString &script)
{
    QStringList result;
    QString current;
    bool inQuote = false;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!inQuote && line.trimmed().startsWith(QStringLiteral("--")))
            continue;
        for (QChar c : line) {
            if (c == QLatin1Char('\''))
                inQuote = !inQuote;
            if (c == QLatin1Char(';') && !inQuote) {
                if (!current.trimmed().isEmpty())
                    result << current.trimmed();
                current.clear();
            } else {
                current += c;
            }
        }
        current += QLatin1Char('\n');
    }
    if (!current.trimmed().isEmpty())
        result << current.trimmed();
    return result;
}
