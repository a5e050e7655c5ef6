// Qt's own dialogs speak Portuguese whatever the machine's locale (the suite
// runs under LC_ALL=C.UTF-8): the save dialog the print preview and the
// exports open, and the dates of the pt-BR locale.
#include "platform/ui/Idioma.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QPushButton>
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
