// The program itself (the real executable, unattended) on a database it
// cannot reach: one "[Erro 2004]" box and nothing else, the window never
// opens, the exit status says it failed and the cause is in the text log.
// Its command line: the usage on --help, and on an argument it does not know.
#include "support/CaminhosTeste.h"

#include "support/PortaLivre.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

struct Execucao
{
    bool terminou = false;
    int codigo = 0;
    QStringList caixas;  // what the program showed, one line per box
    QString log;
    QString saida, erros;  // standard output and error, whole
    bool iniGravado = false;  // the program wrote a meridan.ini beside itself
    QString pasta;  // the program's folder
    // Files that appeared in the run's folder (the working folder, which
    // holds the program's folder, the server folder and the log folder).
    QStringList arquivosNovos;
    qint64 duracaoMs = 0;  // from the start to the end of the process
};

// How the program is started: its arguments, and whether it has a display
// (the offscreen one) or none at all.
struct Partida
{
    QStringList argumentos;
    bool semTela = false;
    QList<QPair<QString, QString>> ambiente;  // further settings
};

// Every file under `pasta`, relative to it.
QSet<QString> Arquivos(const QString &pasta)
{
    QSet<QString> r;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        r.insert(QDir(pasta).relativeFilePath(it.next()));
    return r;
}

// Runs a copy of the program from its own folder (it reads meridan.ini
// there), with conexao.dat holding `conexao`; without `conexao`, the folder
// holds no meridan.ini (the program would ask for the server folder).
Execucao ExecutaPrograma(const std::optional<QByteArray> &conexao, const Partida &partida = {})
{
    Execucao r;
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString bin = dir.path() + QStringLiteral("/bin");
    const QString servidor = dir.path() + QStringLiteral("/servidor");
    const QString logs = dir.path() + QStringLiteral("/log");
    for (const QString &p : {bin, servidor, logs})
        EXPECT_TRUE(QDir().mkpath(p));
    const QString programa = bin + QStringLiteral("/stoqval");
    EXPECT_TRUE(QFile::copy(caminhos::Stoqval(), programa));
    const QString nomeIni = bin + QStringLiteral("/meridan.ini");
    if (conexao) {
        QFile ini(nomeIni);
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(servidor.toLocal8Bit() + "\r\n");
        ini.close();
        QFile dat(servidor + QStringLiteral("/conexao.dat"));
        EXPECT_TRUE(dat.open(QIODevice::WriteOnly));
        dat.write(*conexao);
        dat.close();
    }

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (partida.semTela) {
        // Nothing Qt could show a window on: the program must not need one.
        for (const char *v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(v));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    env.insert(QStringLiteral("DMS_DIALOGOS_SEM_TELA"), QStringLiteral("1"));
    env.insert(QStringLiteral("DMS_PASTA_LOG"), logs);
    for (const auto &[nome, valor] : partida.ambiente)
        env.insert(nome, valor);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    const QSet<QString> antes = Arquivos(dir.path());
    QElapsedTimer relogio;
    relogio.start();
    p.start(programa, partida.argumentos);
    EXPECT_TRUE(p.waitForStarted());
    // A program that opened its window would wait for the user for ever.
    r.terminou = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit;
    if (!r.terminou) {
        p.kill();
        p.waitForFinished();
    }
    r.duracaoMs = relogio.elapsed();
    r.codigo = p.exitCode();
    r.saida = QString::fromUtf8(p.readAllStandardOutput());
    r.erros = QString::fromUtf8(p.readAllStandardError());
    for (const QString &linha : r.erros.split(u'\n'))
        if (linha.startsWith(QStringLiteral("stoqval ")))
            r.caixas << linha;
    r.iniGravado = !conexao && QFile::exists(nomeIni);
    r.pasta = bin;
    const QSet<QString> depois = Arquivos(dir.path());
    for (const QString &f : depois)
        if (!antes.contains(f))
            r.arquivosNovos << f;
    QFile log(logs + QStringLiteral("/Log.txt"));
    if (log.open(QIODevice::ReadOnly))
        r.log = QString::fromLatin1(log.readAll());
    return r;
}

QByteArray Lixo()
{
    // The same bytes every run: every value but line breaks, in no order.
    QByteArray b;
    quint32 x = 12345;
    for (int i = 0; i < 4096; ++i) {
        x = x * 1103515245u + 12345u;
        const char c = char(x >> 24);
        b += (c == '\n' || c == '\r') ? 'x' : c;
    }
    return b;
}

} // namespace

TEST(CheckPrograma, AnUnreachableDatabaseShowsOneBoxAndEndsWithFailure)
{
    const struct
    {
        const char *nome;
        QByteArray conexao;
    } casos[] = {
        {"banco inexistente", "[BANCODADOS]=INTERBASE\r\n[DATABASE]=/nao/existe/dms.fdb\r\n"},
        {"conexao.dat sem sentido", Lixo()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const Execucao r = ExecutaPrograma(c.conexao);
        ASSERT_TRUE(r.terminou) << r.caixas.join('|').toStdString();
        EXPECT_NE(r.codigo, 0);
        EXPECT_EQ(r.caixas,
                  QStringList{QStringLiteral("stoqval caixa: [Erro 2004] Não consegui conectar com o banco de dados.")});
        EXPECT_TRUE(r.log.contains(QStringLiteral("[Erro 2004]"))) << r.log.toStdString();
    }
}

// --help (or -h) answers with the usage and nothing more: no display is
// needed, no box is shown, no meridan.ini is asked for or written.
TEST(CheckPrograma, HelpPrintsTheUsageWithoutOpeningAnything)
{
    for (const char *opcao : {"--help", "-h"}) {
        SCOPED_TRACE(opcao);
        const Execucao r = ExecutaPrograma(std::nullopt, {{QString::fromLatin1(opcao)}, true, {}});
        ASSERT_TRUE(r.terminou) << r.erros.toStdString();
        EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
        EXPECT_TRUE(r.saida.startsWith(QStringLiteral("Uso: stoqval"))) << r.saida.toStdString();
        // Where this copy of the program looks for its configuration.
        EXPECT_TRUE(r.saida.contains(r.pasta + QStringLiteral("/meridan.ini"))) << r.saida.toStdString();
        EXPECT_TRUE(r.caixas.isEmpty()) << r.caixas.join('|').toStdString();
        EXPECT_FALSE(r.iniGravado);
    }
}

// An argument the program does not know is refused with the usage on
// standard error and status 2, before any box or window, and nothing is
// written; Qt's own options (and their values) are still Qt's. The same
// with no display at all (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM,
// as in a root shell): the refusal needs none, so the program does not
// abort where Qt finds nothing to show a window on.
TEST(CheckPrograma, AnUnknownArgumentIsRefusedWithTheUsage)
{
    const QString desconhecida = QStringLiteral("stoqval: opção desconhecida: ");
    const struct
    {
        QStringList argumentos;
        QString recusa;
    } casos[] = {
        {{QStringLiteral("--ajuda")}, desconhecida + QStringLiteral("--ajuda")},
        {{QStringLiteral("--bogus")}, desconhecida + QStringLiteral("--bogus")},
        {{QStringLiteral("-x")}, desconhecida + QStringLiteral("-x")},
        {{QStringLiteral("/srv/dms")}, desconhecida + QStringLiteral("/srv/dms")},
        {{QStringLiteral("--")}, desconhecida + QStringLiteral("--")},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--versao")},
         desconhecida + QStringLiteral("--versao")},
        // A value is never read as an option, and the first argument not
        // understood is the one named.
        {{QStringLiteral("--style"), QStringLiteral("-x"), QStringLiteral("-reverse"), QStringLiteral("-y"),
          QStringLiteral("/srv/dms")},
         desconhecida + QStringLiteral("-y")},
        {{QStringLiteral("-style=fusion"), QStringLiteral("-platform")},
         QStringLiteral("stoqval: falta o valor da opção: -platform")},
    };
    for (const bool semTela : {false, true}) {
        for (const auto &c : casos) {
            SCOPED_TRACE((c.argumentos.join(u' ') + (semTela ? QStringLiteral(" (sem tela)") : QString())).toStdString());
            const Execucao r = ExecutaPrograma(std::nullopt, {c.argumentos, semTela, {}});
            // Ended by itself, with no signal (an abort would dump a core).
            ASSERT_TRUE(r.terminou) << r.erros.toStdString();
            EXPECT_EQ(r.codigo, 2) << r.erros.toStdString();
            EXPECT_TRUE(r.erros.split(u'\n').contains(c.recusa)) << r.erros.toStdString();
            EXPECT_TRUE(r.erros.contains(QStringLiteral("Uso: stoqval"))) << r.erros.toStdString();
            EXPECT_FALSE(r.erros.contains(QStringLiteral("qt.qpa"))) << r.erros.toStdString();
            EXPECT_TRUE(r.caixas.isEmpty()) << r.caixas.join('|').toStdString();
            EXPECT_TRUE(r.saida.isEmpty()) << r.saida.toStdString();
            EXPECT_TRUE(r.arquivosNovos.isEmpty()) << r.arquivosNovos.join(u' ').toStdString();
        }
    }
}

// A usage request wins wherever it stands, unless it is the value of one of
// Qt's options.
TEST(CheckPrograma, HelpAmongOtherArgumentsPrintsTheUsage)
{
    const Execucao r = ExecutaPrograma(std::nullopt,
                                       {{QStringLiteral("--bogus"), QStringLiteral("-platform"),
                                         QStringLiteral("offscreen"), QStringLiteral("-h")},
                                        true,
                                        {}});
    ASSERT_TRUE(r.terminou) << r.erros.toStdString();
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.startsWith(QStringLiteral("Uso: stoqval"))) << r.saida.toStdString();
    EXPECT_TRUE(r.erros.isEmpty()) << r.erros.toStdString();
    EXPECT_TRUE(r.arquivosNovos.isEmpty()) << r.arquivosNovos.join(u' ').toStdString();
}

// A database server that accepts the connection and never answers: the
// program waits for it the whole limit it was given (DMS_TEMPO_CONEXAO_BANCO;
// the log says "within the limit of 2 s", so not less), then shows the one
// "[Erro 2004]" box and ends with a failure. Only a lower bound: a slow
// machine may take longer.
TEST(CheckPrograma, AServerThatNeverAnswersIsWaitedForTheWholeLimit)
{
    PortaMuda muda;
    const QByteArray conexao =
        "[BANCODADOS]=INTERBASE\r\n[DATABASE]=127.0.0.1/" + QByteArray::number(muda.porta) + ":/dados/dms.fdb\r\n";
    const Execucao r = ExecutaPrograma(conexao, {{}, false, {{QStringLiteral("DMS_TEMPO_CONEXAO_BANCO"), QStringLiteral("2")}}});
    ASSERT_TRUE(r.terminou) << r.erros.toStdString();
    EXPECT_NE(r.codigo, 0);
    EXPECT_EQ(r.caixas,
              QStringList{QStringLiteral("stoqval caixa: [Erro 2004] Não consegui conectar com o banco de dados.")});
    EXPECT_TRUE(r.log.contains(QStringLiteral("não respondeu dentro do limite de 2 s"))) << r.log.toStdString();
    EXPECT_GE(r.duracaoMs, 2000);
}
