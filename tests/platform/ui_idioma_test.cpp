// Qt's own dialogs speak Portuguese whatever the machine's locale (the suite
// runs under LC_ALL=C.UTF-8): the save dialog the print preview and the
// exports open, and the dates of the pt-BR locale.
#include "platform/ui/Idioma.h"
#include "support/CaminhosTeste.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Puts the test program's language back for the tests that follow.
struct IdiomaRestaurado
{
    QLocale anterior;
    ~IdiomaRestaurado()
    {
        QLocale::setDefault(anterior);
        for (QTranslator *t : qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
};

} // namespace

TEST(UiIdioma, SaveDialogAndDatesInPortugueseUnderTheCLocale)
{
    IdiomaRestaurado restaura;
    ASSERT_TRUE(ui::ConfiguraIdiomaPortugues(*qApp)) << "qt6-translations-l10n não instalado";
    EXPECT_EQ(QLocale().name(), "pt_BR");
    EXPECT_EQ(QLocale().monthName(1), "janeiro");
    EXPECT_EQ(QLocale().toString(QDate(2025, 3, 1), QLocale::ShortFormat), "01/03/2025");

    QFileDialog dialogo(nullptr, QStringLiteral("Salvar relatório"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.show();
    auto *botoes = dialogo.findChild<QDialogButtonBox *>();
    ASSERT_NE(botoes, nullptr);
    QStringList textos;
    for (QAbstractButton *b : botoes->buttons())
        textos << b->text().remove(u'&');
    dialogo.hide();
    EXPECT_TRUE(textos.contains("Salvar")) << textos.join('|').toStdString();
    EXPECT_TRUE(textos.contains("Cancelar")) << textos.join('|').toStdString();
}

// The file dialog's model reads Qt's system locale, which a process started
// as the program starts has in pt-BR under the C language: dates as
// dd/mm/yyyy hh:mm. The environment and the C library's locale stay the
// machine's (a comma in the C library's numbers would break every writer
// that formats with it). The folder's type has no translation in Qt: left.
TEST(UiIdioma, TheFileDialogsDatesFollowPtBrWhileTheCLibraryKeepsTheMachinesLocale)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QFile arquivo(pasta.filePath(QStringLiteral("notas.txt")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("x");
    ASSERT_TRUE(arquivo.flush());
    ASSERT_TRUE(arquivo.setFileTime(QDateTime(QDate(2025, 3, 1), QTime(14, 5)), QFileDevice::FileModificationTime));
    arquivo.close();

    QProcess sonda;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    sonda.setProcessEnvironment(ambiente);
    sonda.start(caminhos::SondaIdioma(), {pasta.path()});
    ASSERT_TRUE(sonda.waitForFinished(60000));
    const QString saida = QString::fromUtf8(sonda.readAllStandardOutput());
    ASSERT_EQ(sonda.exitCode(), 0) << saida.toStdString() << sonda.readAllStandardError().toStdString();
    const QStringList linhas = saida.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(linhas.contains(QStringLiteral("ambiente;C.UTF-8;C.UTF-8"))) << saida.toStdString();
    const QStringList notas = linhas.filter(QStringLiteral("notas.txt;"));
    ASSERT_EQ(notas.size(), 1) << saida.toStdString();
    EXPECT_TRUE(notas[0].endsWith(QStringLiteral(";01/03/2025 14:05"))) << notas[0].toStdString();
}
