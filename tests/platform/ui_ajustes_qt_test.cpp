// A test run keeps Qt's own settings in a folder of its own (the tests' main,
// support/test_main.cpp): the dialogs the tests open never rewrite the user's
// ~/.config/QtProject.conf.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The bytes of a file; null when there is none.
QByteArray ConteudoDe(const QString &nome)
{
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AjustesQt, TheFileDialogsSettingsStayInTheRunsOwnFolder)
{
    const QString doUsuario = QDir::homePath() + QStringLiteral("/.config/QtProject.conf");
    const QByteArray antes = ConteudoDe(doUsuario);
    // A folder no other run names: the dialog keeps it as its last folder.
    QTemporaryDir visitada;
    ASSERT_TRUE(visitada.isValid());
    {
        QFileDialog dialogo;
        dialogo.setDirectory(visitada.path());
    }
    const QSettings ajustes(QSettings::UserScope, QStringLiteral("QtProject"));
    EXPECT_EQ(ajustes.value(QStringLiteral("FileDialog/lastVisited")).toUrl().toLocalFile().toStdString(),
              visitada.path().toStdString());
    const QString pasta = QFileInfo(ajustes.fileName()).absolutePath();
    EXPECT_TRUE(pasta.startsWith(QDir::tempPath() + QStringLiteral("/dms-testes-config-"))) << pasta.toStdString();
    EXPECT_EQ(qEnvironmentVariable("XDG_CONFIG_HOME").toStdString(), pasta.toStdString());
    EXPECT_EQ(ConteudoDe(doUsuario), antes);
}

} // namespace
