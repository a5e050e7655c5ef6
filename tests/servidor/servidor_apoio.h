// Shared pieces of the server-road tests: an installation folder of the
// program (bin/meridan.ini naming servidor/, whose conexao.dat names the
// database), and the real executable or the driver run from it as a separate
// process, with the server's password given through the password setting.
#pragma once

#include "support/CaminhosTeste.h"
#include "support/ServidorFirebird.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace servidor {

struct Instalacao
{
    explicit Instalacao(const QString &banco)
    {
        EXPECT_TRUE(dir.isValid());
        for (const QString &p : {Bin(), Servidor(), Logs()})
            EXPECT_TRUE(QDir().mkpath(p));
        Grava(Bin() + QStringLiteral("/meridan.ini"), Servidor().toLocal8Bit() + "\r\n");
        Grava(Servidor() + QStringLiteral("/conexao.dat"),
              "[BANCODADOS]=INTERBASE\r\n[DATABASE]=" + banco.toLocal8Bit() + "\r\n");
    }
    QString Bin() const { return dir.path() + QStringLiteral("/bin"); }
    QString Servidor() const { return dir.path() + QStringLiteral("/servidor"); }
    QString Logs() const { return dir.path() + QStringLiteral("/log"); }
    QString Log() const
    {
        QFile f(Logs() + QStringLiteral("/Log.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    static void Grava(const QString &nome, const QByteArray &conteudo)
    {
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << nome.toStdString();
        f.write(conteudo);
    }

    QTemporaryDir dir;
};

// The environment of a program under test: offscreen, boxes on standard
// error, the text log in the installation's folder, and `senha` as the
// Firebird password setting.
inline QProcessEnvironment Ambiente(const Instalacao &inst, const QString &senha = ServidorFirebird::senha())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DMS_DIALOGOS_SEM_TELA"), QStringLiteral("1"));
    env.insert(QStringLiteral("DMS_PASTA_LOG"), inst.Logs());
    env.insert(QStringLiteral("DMS_SENHA_FIREBIRD"), senha);
    return env;
}

struct Saida
{
    bool terminou = false;
    int codigo = -1;
    QString saida;
    QStringList caixas;  // lines "<program> caixa: ..." of standard error
    QString erros;
};

// Collects what a finished (or killed) process left.
inline Saida Colhe(QProcess &p, bool terminou, const char *prefixo)
{
    Saida r;
    if (!terminou) {
        p.kill();
        p.waitForFinished();
    }
    r.terminou = terminou && p.exitStatus() == QProcess::NormalExit;
    r.codigo = p.exitCode();
    r.saida = QString::fromUtf8(p.readAllStandardOutput());
    r.erros = QString::fromUtf8(p.readAllStandardError());
    for (const QString &linha : r.erros.split(u'\n'))
        if (linha.startsWith(QLatin1String(prefixo) + QStringLiteral(" caixa: ")))
            r.caixas << linha.mid(int(qstrlen(prefixo)) + 8);
    return r;
}

// Starts the driver from the installation with its arguments.
inline void IniciaDriver(QProcess &p, const Instalacao &inst, const QStringList &argumentos)
{
    p.setProcessEnvironment(Ambiente(inst));
    p.setWorkingDirectory(inst.dir.path());
    p.start(caminhos::Driver(), QStringList{inst.Bin()} + argumentos);
    EXPECT_TRUE(p.waitForStarted()) << p.errorString().toStdString();
}

inline Saida Driver(const Instalacao &inst, const QStringList &argumentos)
{
    QProcess p;
    IniciaDriver(p, inst, argumentos);
    const bool terminou = p.waitForFinished(180000);
    return Colhe(p, terminou, "dms_driver");
}

} // namespace servidor
