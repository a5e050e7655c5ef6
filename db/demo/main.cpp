// make-demo: builds the demo dealership database in a server folder and writes
// the configuration files that point the program at it.
//
//   dms_make_demo [--force | --reuse] [--program-dir DIR] [--items N] <server folder>
//
// The server folder receives the database ("demo.fdb"), "conexao.dat" and a
// list of what each check lists, month by month ("divergencias-demo.txt"); "meridan.ini"
// (one line: the server folder) goes beside the program. An existing database
// is never overwritten unless --force is given; --reuse keeps it and only
// rewrites the configuration files. A meridan.ini that names another server
// folder (the dealership's real one, set by hand) is never overwritten: the
// command then refuses before doing anything (exit status 4).
#include "DemoGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringDecoder>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#ifndef DMS_SCHEMA_DIR
#error "DMS_SCHEMA_DIR must name the db/schema folder"
#endif

namespace {

const char kDatabaseFile[] = "demo.fdb";
// TAplicacao keeps at most 100 characters of the [DATABASE] value.
const int kMaxDatabasePath = 100;

void usage()
{
    std::fprintf(stderr,
                 "Uso: make-demo [--force | --reuse] [--program-dir PASTA] [--items N] <pasta do servidor>\n"
                 "  --force        recria o banco de demonstração mesmo que ele já exista\n"
                 "  --reuse        mantém um banco existente e só regrava os arquivos de configuração\n"
                 "  --program-dir  pasta do executável, onde é gravado o meridan.ini (um meridan.ini que aponta\n"
                 "                 para outra pasta do servidor é mantido, e o comando para)\n"
                 "  --items N      itens de estoque por empresa (padrão 12000)\n");
}

// Configuration files are ANSI text with CR LF line ends.
void writeAnsiLines(const QString &fileName, const QStringList &lines)
{
    QByteArray data;
    for (const QString &l : lines) {
        for (QChar c : l)
            if (c.unicode() > 0xFF)
                throw std::runtime_error(QStringLiteral("caractere não representável em %1: %2")
                                             .arg(fileName, l)
                                             .toStdString());
        data += l.toLatin1() + "\r\n";
    }
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw std::runtime_error(QStringLiteral("não foi possível gravar %1").arg(fileName).toStdString());
}

void writeConfiguration(const QString &serverDir, const QString &dbPath, const QString &programDir)
{
    writeAnsiLines(serverDir + QStringLiteral("/conexao.dat"),
                   {QStringLiteral("// Banco de demonstração (gerado por make-demo)"),
                    QStringLiteral("[BANCODADOS]=INTERBASE"),
                    QStringLiteral("[DATABASE]=") + dbPath,
                    QStringLiteral("[USUARIOPADRAOFIREBIRD]=SIM"),
                    // The demo's ledger is ours: the accounting library may post to it.
                    QStringLiteral("[LANCAMENTOS_CONTABEIS]=S")});
    if (!programDir.isEmpty()) {
        if (!QDir().mkpath(programDir))
            throw std::runtime_error(QStringLiteral("não foi possível criar %1").arg(programDir).toStdString());
        writeAnsiLines(programDir + QStringLiteral("/meridan.ini"), {serverDir});
    }
}

// The server folder a meridan.ini names, as the program reads it: its first
// line (UTF-8, or ANSI when it is not valid UTF-8).
QString pastaDoMeridan(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("não foi possível ler %1").arg(fileName).toStdString());
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8(bytes);
    if (utf8.hasError())
        texto = QString::fromLatin1(bytes);
    texto = texto.section(QLatin1Char('\n'), 0, 0);
    texto.remove(QLatin1Char('\r'));
    return texto.trimmed();
}

bool mesmaPasta(const QString &a, const QString &b)
{
    // The program takes a backslash for a slash (the DMS writes Windows paths).
    const auto forma = [](QString p) {
        const QFileInfo info(p.replace(QLatin1Char('\\'), QLatin1Char('/')));
        return info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    };
    return forma(a) == forma(b);
}

// A meridan.ini beside the program that names another server folder is the
// user's configuration (the README tells how to point the program at a real
// database); it is kept, and the command stops before building anything.
// Returns the folder it names, or an empty text when the demo may write it.
QString outraPastaConfigurada(const QString &programDir, const QString &serverDir)
{
    const QString ini = programDir + QStringLiteral("/meridan.ini");
    if (programDir.isEmpty() || !QFileInfo::exists(ini))
        return QString();
    const QString pasta = pastaDoMeridan(ini);
    return pasta.isEmpty() || mesmaPasta(pasta, serverDir) ? QString() : pasta;
}

QString centavos(qint64 valor)
{
    const qint64 a = valor < 0 ? -valor : valor;
    return (valor < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + u','
           + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

// The list of what each check shows, per dealership, month of the history
// and check: a comment line with the count, then one line per row the
// program lists.
void writeManifest(const QString &fileName, const std::vector<demo::Listed> &listed)
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("não foi possível gravar %1").arg(fileName).toStdString());
    QTextStream out(&f);
    out << "# O que cada verificação lista no banco de demonstração, por revenda, mês e verificação:\n"
        << "# primeiro as divergências plantadas, depois as que a verificação de custo mostra por causa do\n"
        << "# movimento do mês (entradas que ela não soma: compras, transferências, ajustes, retornos de\n"
        << "# garantia; e vendas de mercadoria em simples remessa, que ela subtrai).\n"
        << "# Quantidades: quantidade e valor calculados (QUANTIDADE, VALOR); Custo: DIF_QTD e DIF_VALOR.\n"
        << "# empresa;revenda;mês;verificação;item;item público;quantidade;valor;origem;motivo\n";
    std::vector<std::pair<int, int>> revendas;
    for (const demo::Listed &l : listed)
        if (std::find(revendas.begin(), revendas.end(), std::pair{l.empresa, l.revenda}) == revendas.end())
            revendas.emplace_back(l.empresa, l.revenda);
    for (const auto &[empresa, revenda] : revendas) {
        for (int m = 0; m < demo::Generator::months(); ++m) {
            const QDate month = demo::Generator::firstMonth().addMonths(m);
            const QString mes = month.toString(QStringLiteral("MM/yyyy"));
            for (const char *verificacao : {"Quantidades", "Custo"}) {
                std::vector<const demo::Listed *> linhas;
                int plantadas = 0;
                for (const demo::Listed &l : listed)
                    if (l.empresa == empresa && l.revenda == revenda && l.ano == month.year() && l.mes == month.month()
                        && l.verificacao == QLatin1String(verificacao)) {
                        linhas.push_back(&l);
                        plantadas += l.plantada ? 1 : 0;
                    }
                out << "# " << empresa << '.' << revenda << ' ' << mes << ' ' << verificacao << ": ";
                if (linhas.empty())
                    out << "nenhuma linha (\"Não há divergências no período informado!\")\n";
                else
                    out << linhas.size() << (linhas.size() == 1 ? " linha, " : " linhas, ") << plantadas
                        << (plantadas == 1 ? " plantada" : " plantadas") << '\n';
                for (const demo::Listed *l : linhas)
                    out << l->empresa << ';' << l->revenda << ';' << mes << ';' << l->verificacao << ';'
                        << l->itemEstoque << ';' << l->itemPublico << ';' << l->quantidade << ';'
                        << centavos(l->valor) << ';' << (l->plantada ? "plantada" : "movimento do mês") << ';'
                        << l->descricao << '\n';
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool force = false, reuse = false;
    QString programDir, serverDir;
    demo::Options options;
    QString schemaDir = QStringLiteral(DMS_SCHEMA_DIR);
    const QString isql = qEnvironmentVariable("DMS_ISQL").isEmpty() ? QStringLiteral("isql-fb")
                                                                     : qEnvironmentVariable("DMS_ISQL");
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) {
                usage();
                std::exit(2);
            }
            return args[++i];
        };
        if (a == QLatin1String("--force")) {
            force = true;
        } else if (a == QLatin1String("--reuse")) {
            reuse = true;
        } else if (a == QLatin1String("--program-dir")) {
            programDir = value();
        } else if (a == QLatin1String("--schema-dir")) {
            schemaDir = value();
        } else if (a == QLatin1String("--items")) {
            bool ok = false;
            options.itemsPerCompany = value().toInt(&ok);
            if (!ok || options.itemsPerCompany < 200 || options.itemsPerCompany > 1000000) {
                std::fprintf(stderr, "make-demo: --items deve ser um número entre 200 e 1000000\n");
                return 2;
            }
            options.activeItems = std::min(options.activeItems, options.itemsPerCompany / 4);
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            usage();
            return 0;
        } else if (a.startsWith(QLatin1String("--")) || !serverDir.isEmpty()) {
            usage();
            return 2;
        } else {
            serverDir = a;
        }
    }
    if (serverDir.isEmpty() || (force && reuse)) {
        usage();
        return 2;
    }

    QString temp;
    try {
        if (!programDir.isEmpty())
            programDir = QDir::cleanPath(QDir(programDir).absolutePath());
        const QString outraPasta = outraPastaConfigurada(programDir, serverDir);
        if (!outraPasta.isEmpty()) {
            std::fprintf(stderr,
                         "make-demo: %s/meridan.ini aponta para outra pasta do servidor (%s) e foi mantido.\n"
                         "  Para ter os dois, abra o demo com scripts/run-demo (ele usa uma cópia do programa em "
                         "<pasta do demo>/programa) ou grave o meridan.ini do demo em outra pasta com --program-dir.\n"
                         "  Para apontar este programa para o demo, apague antes esse meridan.ini.\n",
                         qPrintable(programDir), qPrintable(outraPasta));
            return 4;
        }
        if (!QDir().mkpath(serverDir))
            throw std::runtime_error(QStringLiteral("não foi possível criar %1").arg(serverDir).toStdString());
        serverDir = QFileInfo(serverDir).canonicalFilePath();
        const QString dbPath = serverDir + QLatin1Char('/') + QLatin1String(kDatabaseFile);
        if (dbPath.size() > kMaxDatabasePath)
            throw std::runtime_error(
                QStringLiteral("o caminho do banco (%1) passa de %2 caracteres, o limite de [DATABASE] em conexao.dat")
                    .arg(dbPath, QString::number(kMaxDatabasePath))
                    .toStdString());

        if (QFileInfo::exists(dbPath) && !force) {
            if (!reuse) {
                std::fprintf(stderr, "make-demo: o banco %s já existe; use --force para recriá-lo ou --reuse para mantê-lo\n",
                             qPrintable(dbPath));
                return 3;
            }
            writeConfiguration(serverDir, dbPath, programDir);
            std::printf("Banco de demonstração mantido: %s\n", qPrintable(dbPath));
            return 0;
        }

        QElapsedTimer timer;
        timer.start();
        // Built under a temporary name and renamed at the end, so an interrupted
        // run never leaves a half-filled database that a later run would reuse.
        temp = dbPath + QStringLiteral(".tmp");
        QFile::remove(temp);
        demo::createDatabase(temp, schemaDir, isql);
        std::vector<demo::Planted> planted;
        std::vector<demo::Listed> listed;
        std::map<QString, int> counts;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("demo"));
            db.setDatabaseName(temp);
            db.setUserName(QStringLiteral("SYSDBA"));
            db.setPassword(QStringLiteral("masterkey"));
            db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
            if (!db.open())
                throw std::runtime_error(db.lastError().text().toStdString());
            demo::Generator gen(db, options);
            gen.run();
            planted = gen.planted();
            listed = gen.listed();
            counts = gen.counts();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
        if (QFileInfo::exists(dbPath) && !QFile::remove(dbPath))
            throw std::runtime_error(QStringLiteral("não foi possível substituir %1").arg(dbPath).toStdString());
        if (!QFile::rename(temp, dbPath))
            throw std::runtime_error(QStringLiteral("não foi possível renomear %1").arg(temp).toStdString());

        writeConfiguration(serverDir, dbPath, programDir);
        writeManifest(serverDir + QStringLiteral("/divergencias-demo.txt"), listed);

        std::printf("Banco de demonstração criado em %.1f s: %s\n", double(timer.elapsed()) / 1000.0, qPrintable(dbPath));
        for (const auto &[table, n] : counts)
            std::printf("  %-22s %8d linhas\n", qPrintable(table), n);
        std::printf("Divergências plantadas: %d; linhas que as verificações listam nos %d meses: %d (lista em "
                    "%s/divergencias-demo.txt)\n",
                    int(planted.size()), demo::Generator::months(), int(listed.size()), qPrintable(serverDir));
        if (!programDir.isEmpty())
            std::printf("meridan.ini gravado em %s\n", qPrintable(programDir));
    } catch (const std::exception &e) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        std::fprintf(stderr, "make-demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
