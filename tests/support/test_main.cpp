// Every test program runs with a QApplication (offscreen) so that data, dialog
// and widget code can be exercised alike.
//
// The text logs of a run (Log.txt and the others of the log folder) go to a
// folder of the run's own, never to the default one a user reads for the
// cause of a failed connection: DMS_PASTA_LOG names it for the tests and for
// the programs they start. It is removed when every test passed and kept,
// its path printed, when one failed.
//
// Qt's own settings (QtProject.conf, where the file dialog keeps its last
// folder and the colour dialog its custom colours) go to the user's
// configuration folder, ~/.config. A run keeps them in a folder of its own
// instead (XDG_CONFIG_HOME, which the programs it starts inherit too),
// removed at the end, so no test rewrites the user's file.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir pastaLog(QDir::tempPath() + QStringLiteral("/dms-testes-log-XXXXXX"));
    if (!pastaLog.isValid()) {
        std::fprintf(stderr, "cannot create the tests' log folder: %s\n",
                     pastaLog.errorString().toLocal8Bit().constData());
        return 1;
    }
    qputenv("DMS_PASTA_LOG", QFile::encodeName(pastaLog.path()));
    // Before the application exists: Qt reads the folder once, at the first
    // settings it opens.
    QTemporaryDir pastaAjustes(QDir::tempPath() + QStringLiteral("/dms-testes-config-XXXXXX"));
    if (!pastaAjustes.isValid()) {
        std::fprintf(stderr, "cannot create the tests' settings folder: %s\n",
                     pastaAjustes.errorString().toLocal8Bit().constData());
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(pastaAjustes.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int resultado = RUN_ALL_TESTS();
    if (resultado != 0) {
        pastaLog.setAutoRemove(false);
        std::fprintf(stderr, "text logs of this run: %s\n", pastaLog.path().toLocal8Bit().constData());
    }
    return resultado;
}
