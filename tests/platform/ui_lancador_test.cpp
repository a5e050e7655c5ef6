// The launcher: programs start with their arguments as they stand (no shell),
// only http and https addresses reach the desktop, the browser setting, and
// the recording double putting the previous launcher back.
#include "platform/ui/Lancador.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

TEST(UiLancador, OnlyWebAddressesReachTheDesktop)
{
    // The recording double makes itself the launcher while it lives, so AbreEndereco hands
    // addresses to it and not the desktop; Lancamentos lists each call it received.
    ui::TLancadorGravador lancador;
    struct Caso
    {
        const char *endereco;
        bool abre;
    };
    // Each case pairs an address with whether it opens: the scheme is matched without regard to
    // case (HTTP passes), and an https address with no host or an empty string opens nothing.
    const Caso casos[] = {
        {"https://x.example/dashboard-cross.html?&CNPJPDV=1", true},
        {"HTTP://x.example/a", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"smb://servidor/pasta", false},
        {"https://", false},
        {"", false},
    };
    for (const Caso &c : casos) {
        // Limpa empties the recorded calls so each case counts only its own launch: one when the
        // address opens, none when it is refused.
        lancador.Limpa();
        EXPECT_EQ(ui::AbreEndereco(QUrl(QString::fromUtf8(c.endereco))), c.abre) << c.endereco;
        EXPECT_EQ(lancador.Lancamentos().size(), c.abre ? 1 : 0) << c.endereco;
    }
}

TEST(UiLancador, TheDoubleRecordsAndPutsThePreviousLauncherBack)
{
    // The launcher in place before any double is kept here so the end of the test can show that
    // nesting unwinds all the way back to it.
    ui::ILancador *original = &ui::Lancador();
    {
        ui::TLancadorGravador externo;
        {
            // The inner double shadows the outer one: every call below reaches only the innermost
            // double.
            ui::TLancadorGravador interno;
            qint64 pid = -1;
            // The argument with a blank and a quote is recorded as one list entry, exactly as
            // passed.
            EXPECT_TRUE(ui::IniciaPrograma(QStringLiteral("chrome"), {QStringLiteral("--app=https://a b\"c")}, &pid));
            ASSERT_EQ(interno.Lancamentos().size(), 1);
            EXPECT_EQ(interno.Lancamentos()[0].Programa, QStringLiteral("chrome"));
            EXPECT_EQ(interno.Lancamentos()[0].Argumentos, QStringList{QStringLiteral("--app=https://a b\"c")});
            // DefineResultado(false) makes later launches report failure, and the pid
            // out-parameter is then set to 0.
            interno.DefineResultado(false);
            EXPECT_FALSE(ui::IniciaPrograma(QStringLiteral("chrome"), {}, &pid));
            EXPECT_EQ(pid, 0);
            // No program, no call.
            EXPECT_FALSE(ui::IniciaPrograma(QString(), {}));
            EXPECT_EQ(interno.Lancamentos().size(), 2);
        }
        // Destroying the inner double puts the outer one back, and the outer one saw none of the
        // inner calls.
        EXPECT_EQ(&ui::Lancador(), &externo);
        EXPECT_TRUE(externo.Lancamentos().isEmpty());
    }
    EXPECT_EQ(&ui::Lancador(), original);
}

TEST(UiLancador, TheBrowserSettingDefaultsToChrome)
{
    // A set path is returned as it stands; setting an empty string brings back the default
    // "chrome".
    ui::DefineProgramaNavegador(QStringLiteral("/opt/navegador/chromium"));
    EXPECT_EQ(ui::ProgramaNavegador(), QStringLiteral("/opt/navegador/chromium"));
    ui::DefineProgramaNavegador(QString());
    EXPECT_EQ(ui::ProgramaNavegador(), QStringLiteral("chrome"));
}

// The desktop launcher hands each argument over whole: a quote, a blank or a
// ";" is text, not shell syntax.
TEST(UiLancador, ArgumentsReachTheProgramUnchanged)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString saida = pasta.filePath(QStringLiteral("args.txt"));
    const QString marca = pasta.filePath(QStringLiteral("injetado"));
    // Python writes its arguments after the output path, joined by newlines, into a .tmp file and
    // then renames it, so the polling loop below never reads a half-written file.
    const QString script = QStringLiteral("import os, sys\n"
                                         "open(sys.argv[1] + '.tmp', 'w', newline='').write('\\n'.join(sys.argv[2:]))\n"
                                         "os.replace(sys.argv[1] + '.tmp', sys.argv[1])\n");
    // Under python3 -c, sys.argv[1] is the output path, so sys.argv[2:] is argumentos.mid(3): the
    // URL with CR LF and the quoted text with semicolons.
    const QStringList argumentos = {QStringLiteral("-c"), script, saida,
                                    QStringLiteral("--app=https://h/#/x?token=ab\r\ncd"),
                                    QStringLiteral("a\"; touch ") + marca + QStringLiteral("; \"")};
    qint64 pid = 0;
    ASSERT_TRUE(ui::IniciaPrograma(QStringLiteral("python3"), argumentos, &pid));
    EXPECT_GT(pid, 0);
    QElapsedTimer relogio;
    relogio.start();
    QString conteudo;
    // The test does not wait on the process: it polls every 50 ms for up to 20 s until the renamed
    // file appears.
    while (relogio.elapsed() < 20000) {
        QFile f(saida);
        if (f.open(QIODevice::ReadOnly)) {
            conteudo = QString::fromUtf8(f.readAll());
            break;
        }
        QThread::msleep(50);
    }
    // Both arguments must come back byte for byte, CR LF and quotes included.
    EXPECT_EQ(conteudo, argumentos.mid(3).join(QLatin1Char('\n')));
    // The marker file would exist only if the text between the semicolons had been run as a shell
    // command.
    EXPECT_FALSE(QFile::exists(marca));
}
