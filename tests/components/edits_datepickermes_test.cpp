// The month picker of the main form takes typing as the date fields of the
// desktop do: digits typed over a selected part replace it, whatever way the
// part was selected (click, double click, dragging over the separator too,
// Ctrl+A), and a whole month typed over the whole text replaces it.
#include "components/DatePickerMes.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct Campo
{
    Campo()
    {
        picker.setDisplayFormat(QStringLiteral("MM/yyyy"));
        picker.setCalendarPopup(true);
        picker.setGeometry(0, 0, 90, 21);
        picker.setDate(QDate(2026, 12, 15));
        picker.show();
        QApplication::setActiveWindow(&picker);
        picker.setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&picker));
    }
    QLineEdit *Edit() const { return picker.findChild<QLineEdit *>(); }
    // A point of the edit over character `pos` of its text.
    QPoint Sobre(int pos) const
    {
        const QLineEdit *e = Edit();
        const QString t = e->text();
        const int x = e->fontMetrics().horizontalAdvance(t.left(pos))
                      + e->fontMetrics().horizontalAdvance(t.at(pos)) / 2;
        return {x + e->textMargins().left() + 2, e->height() / 2};
    }

    TDatePickerMes picker;
};

using Seleciona = std::function<void(Campo &)>;

Seleciona Trecho(int inicio, int tamanho)
{
    return [=](Campo &c) { c.Edit()->setSelection(inicio, tamanho); };
}

void Tudo(Campo &c)
{
    QTest::keyClick(&c.picker, Qt::Key_A, Qt::ControlModifier);
}

void CliqueNoMes(Campo &c)
{
    QTest::mouseClick(c.Edit(), Qt::LeftButton, {}, c.Sobre(1));
}

void CliqueNoAno(Campo &c)
{
    QTest::mouseClick(c.Edit(), Qt::LeftButton, {}, c.Sobre(5));
}

void CliqueDuploNoMes(Campo &c)
{
    QTest::mouseDClick(c.Edit(), Qt::LeftButton, {}, c.Sobre(0));
}

TEST(EditsDatePickerMes, DigitsTypedOverASelectionReplaceThePartOrTheWhole)
{
    const struct
    {
        const char *caso;
        Seleciona seleciona;
        const char *selecionado;
        const char *digitado;
        QDate esperado;
    } casos[] = {
        {"Ctrl+A, mês e ano com a barra", Tudo, "12/2026", "03/2025", QDate(2025, 3, 15)},
        {"Ctrl+A, mês e ano sem a barra", Tudo, "12/2026", "032025", QDate(2025, 3, 15)},
        {"Ctrl+A, mês de um dígito", Tudo, "12/2026", "3/2025", QDate(2025, 3, 15)},
        {"Ctrl+A, só o mês", Tudo, "12/2026", "03", QDate(2026, 3, 15)},
        {"o mês", Trecho(0, 2), "12", "03", QDate(2026, 3, 15)},
        {"o ano", Trecho(3, 4), "2026", "2025", QDate(2025, 12, 15)},
        {"o mês e a barra", Trecho(0, 3), "12/", "03", QDate(2026, 3, 15)},
        {"a barra e o ano", Trecho(2, 5), "/2026", "2025", QDate(2025, 12, 15)},
        {"por cima da barra", Trecho(1, 3), "2/2", "05", QDate(2026, 5, 15)},
        {"parte do mês", Trecho(1, 1), "2", "3", QDate(2026, 3, 15)},
        {"parte do ano", Trecho(5, 2), "26", "1999", QDate(1999, 12, 15)},
        {"clique no mês", CliqueNoMes, "12", "03", QDate(2026, 3, 15)},
        {"clique no ano", CliqueNoAno, "2026", "2025", QDate(2025, 12, 15)},
        {"clique duplo no mês", CliqueDuploNoMes, "12", "07", QDate(2026, 7, 15)},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        Campo campo;
        c.seleciona(campo);
        ASSERT_EQ(campo.Edit()->selectedText().toStdString(), c.selecionado);
        QTest::keyClicks(&campo.picker, QLatin1String(c.digitado));
        EXPECT_EQ(campo.picker.text().toStdString(), c.esperado.toString(QStringLiteral("MM/yyyy")).toStdString());
        EXPECT_EQ(campo.picker.date(), c.esperado);
    }
}

// A letter typed over the whole text is refused; the arrow keys still step
// the part clicked.
TEST(EditsDatePickerMes, WhatIsNotAMonthIsRefused)
{
    Campo campo;
    Tudo(campo);
    QTest::keyClicks(&campo.picker, QStringLiteral("x"));
    EXPECT_EQ(campo.picker.text().toStdString(), "12/2026");
    EXPECT_EQ(campo.picker.date(), QDate(2026, 12, 15));

    Campo setas;
    CliqueNoMes(setas);
    QTest::keyClick(&setas.picker, Qt::Key_Down);
    EXPECT_EQ(setas.picker.date(), QDate(2026, 11, 15));
}

} // namespace
