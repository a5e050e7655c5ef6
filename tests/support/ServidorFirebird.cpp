/*
 * Runs one private Firebird server for the test program. A temporary root gets copies of the
 * installed engine's configuration, with its own port, bind address, security database and server
 * mode. A security database with a login is then built through embedded isql, and the server
 * binary is forked with FIREBIRD pointing at that root. Compartilhado keeps one instance for the
 * whole run. The constructor retries start-up on new ports, inicia waits until the port accepts
 * connections, and para stops the process with SIGTERM and then SIGKILL.
 */
#include "ServidorFirebird.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

std::runtime_error falha(const QString &texto)
{
    return std::runtime_error(texto.toStdString());
}

// A variable that is unset and one that is empty both give the default.
QString ValorOuPadrao(const char *variavel, const QString &padrao)
{
    const QString v = qEnvironmentVariable(variavel);
    return v.isEmpty() ? padrao : v;
}

// The folder the engine reads its configuration and messages from
// (firebird.conf, databases.conf, plugins.conf, firebird.msg).
QString RaizDoMotor()
{
    // When DMS_FIREBIRD_RAIZ is set it is the only candidate; otherwise the first listed folder
    // holding a firebird.conf wins.
    const QString env = qEnvironmentVariable("DMS_FIREBIRD_RAIZ");
    const QStringList candidatas = env.isEmpty()
        ? QStringList{QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"),
                      QStringLiteral("/usr/lib/aarch64-linux-gnu/firebird/3.0"),
                      QStringLiteral("/usr/lib/firebird/3.0"), QStringLiteral("/opt/firebird")}
        : QStringList{env};
    for (const QString &c : candidatas)
        if (QFileInfo::exists(c + QStringLiteral("/firebird.conf")))
            return c;
    throw falha(QStringLiteral("no Firebird configuration folder among %1 (DMS_FIREBIRD_RAIZ)")
                    .arg(candidatas.join(QStringLiteral(", "))));
}

QByteArray Le(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw falha(QStringLiteral("cannot read %1").arg(arquivo));
    return f.readAll();
}

void Grava(const QString &arquivo, const QByteArray &conteudo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size())
        throw falha(QStringLiteral("cannot write %1").arg(arquivo));
}

// The lines of a configuration file, without the ones that set `chaves`
// (the copy sets them itself at its end).
QByteArray SemChaves(const QByteArray &conteudo, const QList<QByteArray> &chaves)
{
    // Example with the key "RemoteServicePort": "RemoteServicePort = 3050" and "
    // RemoteServicePort=3050" are dropped. "#RemoteServicePort = 3050" and "RemoteServicePortX =
    // 1" stay, since the text after the key must begin with "=". Each kept line gets a newline
    // back.
    QByteArray r;
    for (const QByteArray &linha : conteudo.split('\n')) {
        const QByteArray t = linha.trimmed();
        bool tira = false;
        for (const QByteArray &c : chaves) {
            if (t.startsWith(c)) {
                const QByteArray resto = t.mid(c.size()).trimmed();
                tira = resto.startsWith('=');
            }
            if (tira)
                break;
        }
        if (!tira)
            r += linha + '\n';
    }
    return r;
}

// True when a TCP connect to the loopback port completes; inicia uses it as its readiness test.
bool PortaResponde(int porta)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Runs isql on the embedded engine of the server's root; throws with its
// output when it fails.
void Isql(const QString &raiz, const QStringList &argumentos, const QByteArray &entrada)
{
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD makes isql's embedded engine read the copied configuration in the root, and
    // FIREBIRD_LOCK keeps its lock files there.
    env.insert(QStringLiteral("FIREBIRD"), raiz);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), raiz + QStringLiteral("/lock"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    isql.setProcessEnvironment(env);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(ValorOuPadrao("DMS_ISQL", QStringLiteral("isql-fb")), QStringList{QStringLiteral("-q")} + argumentos);
    // When isql does not start, nothing is written and waitForFinished fails, so the error below
    // carries errorString() in place of the empty output.
    if (isql.waitForStarted(30000)) {
        isql.write(entrada);
        isql.closeWriteChannel();
    }
    const bool terminou = isql.waitForFinished(60000);
    const QString saida = QString::fromUtf8(isql.readAll());
    if (!terminou || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0)
        throw falha(QStringLiteral("isql failed preparing the test server (%1): %2")
                        .arg(argumentos.join(u' '), saida.isEmpty() ? isql.errorString() : saida));
}

// Doubles inner quotes for an SQL string literal: O'Neil becomes 'O''Neil'.
QString Aspas(QString texto)
{
    return u'\'' + texto.replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

ServidorFirebird &ServidorFirebird::Compartilhado()
{
    // A function-local static built on the first call; its destructor stops the server at normal
    // program exit.
    static ServidorFirebird servidor;
    return servidor;
}

ServidorFirebird::ServidorFirebird()
{
    m_raiz = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/dms-fbservidor-XXXXXX"));
    if (!m_raiz->isValid())
        throw falha(QStringLiteral("cannot create the test server's folder: %1").arg(m_raiz->errorString()));
    QDir().mkpath(m_raiz->path() + QStringLiteral("/lock"));
    // A port found free may be taken before the server binds it: another
    // free one is tried then.
    for (int tentativa = 0;; ++tentativa) {
        // Each try takes a new port, and preparaRaiz rewrites firebird.conf to use it.
        m_porta = portaLivre();
        preparaRaiz();
        // The security database does not depend on the port, so it is made only on the first try.
        if (tentativa == 0)
            criaSeguranca();
        try {
            inicia();
            return;
        } catch (const std::exception &) {
            // A third failure is rethrown; earlier ones lead to the next try.
            if (tentativa >= 2)
                throw;
        }
    }
}

ServidorFirebird::~ServidorFirebird()
{
    para();
}

QString ServidorFirebird::nomeRemoto(const QString &arquivo) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_porta).arg(arquivo);
}

bool ServidorFirebird::ativo() const
{
    // Signal 0 delivers nothing; it only checks that the process still exists.
    return m_pid > 0 && ::kill(m_pid, 0) == 0;
}

int ServidorFirebird::portaLivre()
{
    // Binding port 0 lets the kernel pick a free port, which getsockname reads back. The socket is
    // closed before the server binds the same number, hence the retries in the constructor.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        throw falha(QStringLiteral("socket() failed"));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
        || ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &tamanho) != 0) {
        ::close(s);
        throw falha(QStringLiteral("no free loopback port"));
    }
    ::close(s);
    return ntohs(a.sin_port);
}

void ServidorFirebird::preparaRaiz()
{
    const QString motor = RaizDoMotor();
    const QString raiz = m_raiz->path();
    const QString seguranca = raiz + QStringLiteral("/security3.fdb");
    QByteArray conf = SemChaves(Le(motor + QStringLiteral("/firebird.conf")),
                                {"RemoteServicePort", "RemoteBindAddress", "SecurityDatabase", "ServerMode",
                                 "RemoteServiceName"});
    // The keys that SemChaves removed are appended after this marker, so each one is set once,
    // with this server's values.
    conf += "\n# Private test server (tests/support/ServidorFirebird.cpp)\n";
    conf += "RemoteServicePort = " + QByteArray::number(m_porta) + "\n";
    conf += "RemoteBindAddress = 127.0.0.1\n";
    conf += "SecurityDatabase = " + seguranca.toLocal8Bit() + "\n";
    conf += "ServerMode = Super\n";
    Grava(raiz + QStringLiteral("/firebird.conf"), conf);

    // databases.conf names the security database by its alias too.
    QByteArray bancos;
    // The security.db alias is pointed at the root's security3.fdb; every other line is copied
    // unchanged.
    for (const QByteArray &linha : Le(motor + QStringLiteral("/databases.conf")).split('\n'))
        bancos += (linha.trimmed().startsWith("security.db") ? "security.db = " + seguranca.toLocal8Bit() : linha)
                  + '\n';
    Grava(raiz + QStringLiteral("/databases.conf"), bancos);

    // The character sets are loaded from the root too ($(root)/intl in
    // fbintl.conf), and the engine does not take a module through a link
    // (WIN1252 would be "not installed"): the files are copied.
    const QDir intl(motor + QStringLiteral("/intl"));
    QDir().mkpath(raiz + QStringLiteral("/intl"));
    for (const QFileInfo &f : intl.entryInfoList(QDir::Files)) {
        const QString destino = raiz + QStringLiteral("/intl/") + f.fileName();
        // Files copied on an earlier try are skipped, since QFile::copy does not overwrite an
        // existing file.
        if (!QFileInfo::exists(destino) && !QFile::copy(f.canonicalFilePath(), destino))
            throw falha(QStringLiteral("cannot copy %1").arg(destino));
    }
    for (const char *nome : {"plugins.conf", "firebird.msg"}) {
        const QString origem = motor + u'/' + QLatin1String(nome);
        if (QFileInfo::exists(origem))
            Grava(raiz + u'/' + QLatin1String(nome), Le(origem));
    }
}

void ServidorFirebird::criaSeguranca()
{
    const QString raiz = m_raiz->path();
    const QString seguranca = raiz + QStringLiteral("/security3.fdb");
    // Three steps in order: create an empty database, load the structure script when it exists,
    // then create the user or reset its password with the Srp plugin and commit.
    Isql(raiz, {}, "create database " + Aspas(seguranca).toLocal8Bit() + ";\n");
    const QString estrutura = ValorOuPadrao("DMS_FIREBIRD_SEGURANCA_SQL",
                                            QStringLiteral("/usr/share/firebird/3.0/security.sql"));
    if (QFileInfo::exists(estrutura))
        Isql(raiz, {QStringLiteral("-user"), usuario(), QStringLiteral("-i"), estrutura, seguranca}, {});
    Isql(raiz, {QStringLiteral("-user"), usuario(), seguranca},
         "create or alter user " + usuario().toLatin1() + " password " + Aspas(senha()).toUtf8()
             + " using plugin Srp;\ncommit;\n");
}

void ServidorFirebird::inicia()
{
    const QString raiz = m_raiz->path();
    const QByteArray programa = QFile::encodeName(
        ValorOuPadrao("DMS_FIREBIRD_SERVIDOR", QStringLiteral("/usr/sbin/firebird")));
    const QByteArray saida = QFile::encodeName(raiz + QStringLiteral("/servidor.log"));

    // Everything the child needs is built before fork().
    std::vector<QByteArray> ambiente;
    // Drops any inherited FIREBIRD and FIREBIRD_LOCK, so the child sees exactly one of each, both
    // pointing at the root.
    for (char **e = environ; *e; ++e) {
        const QByteArray v(*e);
        if (!v.startsWith("FIREBIRD=") && !v.startsWith("FIREBIRD_LOCK="))
            ambiente.push_back(v);
    }
    ambiente.push_back("FIREBIRD=" + QFile::encodeName(raiz));
    ambiente.push_back("FIREBIRD_LOCK=" + QFile::encodeName(raiz + QStringLiteral("/lock")));
    std::vector<char *> envp;
    // envp points into the QByteArrays of ambiente, which must stay alive and unchanged until
    // execve.
    for (QByteArray &v : ambiente)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(programa.constData()), nullptr};
    const pid_t pai = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0)
        throw falha(QStringLiteral("fork() failed"));
    if (pid == 0) {
        // The server dies with the test program, whatever ends it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the test program died between fork() and prctl(), the child has already been
        // reparented and the death signal would never come, so it leaves at once.
        if (::getppid() != pai)
            ::_exit(127);
        // Standard output and error go to servidor.log, which is read back if start-up fails;
        // standard input is /dev/null.
        const int fd = ::open(saida.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        const int nulo = ::open("/dev/null", O_RDONLY);
        if (nulo >= 0) {
            ::dup2(nulo, 0);
            ::close(nulo);
        }
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    m_pid = pid;

    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limite) {
        int status = 0;
        // A child that has already exited is reaped here, and its log becomes part of the error.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            throw falha(QStringLiteral("the test server %1 ended at start-up: %2")
                            .arg(QString::fromLocal8Bit(programa),
                                 QString::fromLocal8Bit(Le(QString::fromLocal8Bit(saida)))));
        }
        if (PortaResponde(m_porta))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // On timeout the still-running server is stopped before throwing, so a retry in the
    // constructor starts with no leftover process.
    para();
    throw falha(QStringLiteral("the test server did not answer on port %1 within 30 s").arg(m_porta));
}

void ServidorFirebird::para()
{
    // Returns when no server runs, so the destructor may call para after inicia already has.
    if (m_pid <= 0)
        return;
    // The server leaves on SIGTERM only once its attachments are gone, and
    // may take its time: it is killed after a short grace. It holds nothing
    // but this program's copies, which are thrown away.
    ::kill(m_pid, SIGTERM);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int status = 0;
    // Polls every 20 ms. After 1.5 s the server is killed and waited for with a blocking call, so
    // no unreaped child is left behind.
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= limite) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_pid = -1;
}
