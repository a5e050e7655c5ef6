// The program itself (the real executable, unattended) on a database it
// cannot reach: one "[Erro 2004]" box and nothing else, the window never
// opens, the exit status says it failed and the cause is in the text log.
#include "support/CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Execucao
{
    bool terminou = false;
    int codigo = 0;
    QStringList caixas;  // what the program showed, one line per box
    QString log;
};

// Runs a copy of the program from its own folder (it reads meridan.ini
// there), with conexao.dat holding `conexao`.
Execucao ExecutaPrograma(const QByteArray &conexao)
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
    QFile ini(bin + QStringLiteral("/meridan.ini"));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(servidor.toLocal8Bit() + "\r\n");
    ini.close();
    QFile dat(servidor + QStringLiteral("/conexao.dat"));
    EXPECT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write(conexao);
    dat.close();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DMS_DIALOGOS_SEM_TELA"), QStringLiteral("1"));
    env.insert(QStringLiteral("DMS_PASTA_LOG"), logs);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(programa, {});
    EXPECT_TRUE(p.waitForStarted());
    // A program that opened its window would wait for the user for ever.
    r.terminou = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit;
    if (!r.terminou) {
        p.kill();
        p.waitForFinished();
    }
    r.codigo = p.exitCode();
    for (const QString &linha : QString::fromUtf8(p.readAllStandardError()).split(u'\n'))
        if (linha.startsWith(QStringLiteral("stoqval ")))
            r.caixas << linha;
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
