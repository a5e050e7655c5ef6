// Numeric edits: mask rules, typed keys, the text on leaving, the calculator
// and the data-aware edit replacing a selected value.
#include "grid_apoio.h"

#include "components/DBEditNumero.h"
#include "components/EditNumero.h"
#include "platform/data/DBClient.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace gridteste;

namespace {

// Focus events are sent straight to the widget, so the edit reacts to entering and leaving without
// a shown window or a real focus change.
void EntraNumero(QWidget *w)
{
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

void SaiNumero(QWidget *w)
{
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

// Any dialog a test does not script is answered with OK, so an unexpected box cannot block. Tests
// then check the recorded calls or messages.
class GridEditNumero : public ComDialogos
{
protected:
    void SetUp() override
    {
        dialogos->SetDefaultAnswer(ui::DialogAnswer::Result(ui::mrOk));
    }
};

// LimitesMascara counts integer and decimal places of the normalised mask, and MaximoMascara
// writes the largest value in nines with "," for decimals. For example, "#,##0.00" has 4 integer
// and 2 decimal places, hence "9999,99". In "#0:00" the ":" is kept as written.
TEST_F(GridEditNumero, MaskLimitsAndNormalisation)
{
    struct
    {
        const char *mascara;
        const char *normal;
        int inteiros;
        int decimais;
        const char *maximo;
    } casos[] = {
        {"#,##0.00", "#,##0.00", 4, 2, "9999,99"},
        {",0.##", "############0", 13, 0, "9999999999999"},
        {"0", "############0", 13, 0, "9999999999999"},
        {"##0", "##0", 3, 0, "999"},
        {".00", ".00", 2, 0, ",99"},   // a "." in first place does not split
        {"#0:00", "#0:00", 2, 2, "99:99"},
        {"", "", 0, 0, ""},
    };
    for (const auto &c : casos) {
        const QString normal = editnumero::NormalizaMascara(QString::fromLatin1(c.mascara));
        EXPECT_EQ(normal, QString::fromLatin1(c.normal)) << c.mascara;
        const auto lim = editnumero::LimitesMascara(normal);
        EXPECT_EQ(lim.inteiros, c.inteiros) << c.mascara;
        EXPECT_EQ(lim.decimais, c.decimais) << c.mascara;
        EXPECT_EQ(editnumero::MaximoMascara(normal), QString::fromLatin1(c.maximo)) << c.mascara;
    }
}

// While typing, the text holds bare digits with "," for decimals. On leaving, it is grouped with
// "." and padded to the mask's decimals, so "1234,5" becomes "1.234,50". A key past the integer or
// decimal places is undone, not shifted in.
TEST_F(GridEditNumero, TypedKeysAndTheTextOnLeaving)
{
    struct
    {
        const char *mascara;
        const char *digitado;
        const char *durante;
        const char *aoSair;
        double valor;
    } casos[] = {
        {"#,##0.00", "1234,5", "1234,5", "1.234,50", 1234.5},
        {"#,##0.00", "12345", "1234", "1.234,00", 1234},      // fifth integer digit undone
        {"#,##0.00", "1,234", "1,23", "1,23", 1.23},          // third decimal undone
        {"#,##0.00", "12a3", "123", "123,00", 123},           // letters refused
        {"#,##0.00", "-12", "-12", "-12,00", -12},
        {"#,##0.00", "12345,6", "1234,6", "1.234,60", 1234.6},
        {",0.##", "12,5", "125", "125", 125},                 // no decimals: "," refused
        {",0.##", "12345678901234", "1234567890123", "1234567890123", 1234567890123.0},
        {"", "12,5", "125", "125", 125},                      // no mask: no decimals either
    };
    for (const auto &c : casos) {
        TEditNumero e;
        e.SetMascaraEdicao(QString::fromLatin1(c.mascara));
        EntraNumero(&e);
        Digita(&e, QString::fromLatin1(c.digitado));
        EXPECT_EQ(e.text(), QString::fromLatin1(c.durante)) << c.mascara << " / " << c.digitado;
        SaiNumero(&e);
        EXPECT_EQ(e.text(), QString::fromLatin1(c.aoSair)) << c.mascara << " / " << c.digitado;
        EXPECT_DOUBLE_EQ(e.ValorFloat(), c.valor) << c.mascara << " / " << c.digitado;
    }
    // No case raises a dialog: input beyond the mask is trimmed silently rather than reported.
    EXPECT_TRUE(dialogos->Calls().empty());
}

// The minus typed after "12" is dropped, so Text() reads back 12 formatted by the mask.
TEST_F(GridEditNumero, MinusAfterTheFirstCharacterIsTakenBack)
{
    TEditNumero e;
    e.SetMascaraEdicao(QStringLiteral("#,##0.00"));
    EntraNumero(&e);
    Digita(&e, QStringLiteral("12-"));
    EXPECT_EQ(e.Text(), QStringLiteral("12,00"));
}

// SetValue and SetText both format through the mask. Text that is no number empties the edit,
// reads back as 0 and fires no OnChange.
TEST_F(GridEditNumero, ValueAndTextWriters)
{
    TEditNumero e;
    // Right alignment is already set on a new edit, before any mask is given.
    EXPECT_EQ(e.alignment() & Qt::AlignRight, Qt::AlignRight);
    e.SetMascaraEdicao(QStringLiteral("#,##0.00"));
    e.SetValue(1234.5);
    EXPECT_EQ(e.Text(), QStringLiteral("1.234,50"));
    EXPECT_DOUBLE_EQ(e.Value(), 1234.5);
    e.SetText(QStringLiteral("2.500,1"));
    EXPECT_EQ(e.Text(), QStringLiteral("2.500,10"));
    EXPECT_DOUBLE_EQ(e.Value(), 2500.1);
    int mudancas = 0;
    // Changes are counted only from here, so the two earlier writes are not included.
    QObject::connect(&e, &TEditNumero::OnChange, [&]() { ++mudancas; });
    e.SetText(QStringLiteral("abc"));
    EXPECT_EQ(e.Text(), QString());
    EXPECT_DOUBLE_EQ(e.Value(), 0);
    EXPECT_EQ(mudancas, 0); // emptied without change events
    EXPECT_DOUBLE_EQ(e.ValorFloat(), 0);
}

// Control, another key, then Control is not a double press, so no calculator opens. Only two
// Control presses with nothing between them count.
TEST_F(GridEditNumero, CtrlTwiceOpensTheCalculator)
{
    TEditNumero e;
    e.SetMascaraEdicao(QStringLiteral("#,##0.00"));
    Tecla(&e, Qt::Key_Control);
    Tecla(&e, Qt::Key_A, QStringLiteral("a"));
    Tecla(&e, Qt::Key_Control);
    EXPECT_TRUE(dialogos->Calls().empty());

    // Emptied first, so the calculator's result is written over an empty edit.
    e.clear();
    // The queued answer presses the popup's keys for 40 + 2 and closes it with OK. The result 42
    // is then written into the edit formatted by the mask as "42,00".
    dialogos->Enqueue(ui::DialogAnswer::Form([](QDialog &d) {
        auto *calc = qobject_cast<TCalculadoraPopup *>(&d);
        EXPECT_NE(calc, nullptr);
        calc->Tecla(QStringLiteral("4"));
        calc->Tecla(QStringLiteral("0"));
        calc->Tecla(QStringLiteral("+"));
        calc->Tecla(QStringLiteral("2"));
        calc->Tecla(QStringLiteral("="));
        return int(ui::mrOk);
    }));
    Tecla(&e, Qt::Key_Control);
    Tecla(&e, Qt::Key_Control);
    ASSERT_EQ(dialogos->Calls().size(), 1u);
    EXPECT_EQ(e.Text(), QStringLiteral("42,00"));
}

// Under ",0.##" the largest value is thirteen nines, so the fourteen-digit result is refused with
// a message. The edit ends empty rather than keeping the earlier 5.
TEST_F(GridEditNumero, CalculatorResultBeyondTheMaskIsRefused)
{
    TEditNumero e;
    e.SetMascaraEdicao(QStringLiteral(",0.##"));
    e.SetValue(5);
    dialogos->Enqueue(ui::DialogAnswer::Form([](QDialog &d) {
        qobject_cast<TCalculadoraPopup *>(&d)->SetValor(10000000000000.0); // above thirteen nines
        return int(ui::mrOk);
    }));
    Tecla(&e, Qt::Key_Control);
    Tecla(&e, Qt::Key_Control);
    EXPECT_EQ(dialogos->Messages(), QStringList{QStringLiteral("Número inválido!")});
    EXPECT_EQ(e.Text(), QString());
}

// The mask "##0" limits the edit to 3 characters, and the field's 123 shows as typed text. Typing
// over the whole selection moves the dataset from browse to edit and writes each keystroke to the
// field at once: "7" gives 7, then "89" gives 789, which Post keeps.
TEST_F(GridEditNumero, DataAwareEditReplacesTheSelectedValueOfABrowsedRecord)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(QStringLiteral("CONTADOR"), ftInteger);
    cds.CreateDataSet();
    cds.AppendRecord({123});
    cds.First();
    QWidget janela;
    auto *e = new TDBEditNumero(&janela);
    e->SetMascaraEdicao(QStringLiteral("##0"));
    e->SetDataSource(&cds);
    e->SetDataField(QStringLiteral("CONTADOR"));
    // Showing and activating the window, then processing events, lets setFocus really take effect.
    // The assertion stops the test early when focus did not arrive.
    janela.show();
    janela.activateWindow();
    e->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(e->hasFocus());
    EXPECT_EQ(e->text(), QStringLiteral("123"));
    EXPECT_EQ(e->maxLength(), 3);
    e->selectAll();
    ASSERT_EQ(cds.State(), dsBrowse);
    Digita(e, QStringLiteral("7"));
    EXPECT_EQ(e->text(), QStringLiteral("7"));
    EXPECT_EQ(cds.State(), dsEdit);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("CONTADOR"))->AsInteger(), 7);
    Digita(e, QStringLiteral("89"));
    EXPECT_EQ(e->text(), QStringLiteral("789"));
    cds.Post();
    EXPECT_EQ(cds.FieldByName(QStringLiteral("CONTADOR"))->AsInteger(), 789);
}

// Into an empty float field, "12345,678" keeps the four integer and two decimal places of
// "#,##0.00". The fifth integer digit and third decimal are refused, giving "1234,67" in both the
// text and the field.
TEST_F(GridEditNumero, DataAwareEditRefusesDigitsBeyondTheMask)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(QStringLiteral("VALOR"), ftFloat);
    cds.CreateDataSet();
    cds.AppendRecord({QVariant()});
    cds.First();
    QWidget janela;
    auto *e = new TDBEditNumero(&janela);
    e->SetMascaraEdicao(QStringLiteral("#,##0.00"));
    e->SetDataSource(&cds);
    e->SetDataField(QStringLiteral("VALOR"));
    janela.show();
    janela.activateWindow();
    e->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(e->hasFocus());
    Digita(e, QStringLiteral("12345,678"));
    EXPECT_EQ(e->text(), QStringLiteral("1234,67"));
    EXPECT_DOUBLE_EQ(cds.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 1234.67);
}

// TEditNumero groups thousands on leaving ("1.234,50"), but this data-aware edit shows "1234,50":
// decimals padded, no group separator. The field keeps the typed value.
TEST_F(GridEditNumero, DataAwareEditOnLeavingShowsTheMaskWithoutGroupingAndKeepsTheValue)
{
    struct
    {
        const char *mascara;
        const char *digitado;
        const char *aoSair;
        double valor;
    } casos[] = {
        {"#,##0.00", "1234,5", "1234,50", 1234.5},
        {"#,##0.00", "7", "7,00", 7},
        {"#,##0.00", "-12,3", "-12,30", -12.3},
        {"##0", "42", "42", 42},
    };
    for (const auto &c : casos) {
        TClientDataSet cds;
        cds.FieldDefs().Add(QStringLiteral("VALOR"), ftFloat);
        cds.CreateDataSet();
        cds.AppendRecord({QVariant()});
        cds.First();
        QWidget janela;
        auto *e = new TDBEditNumero(&janela);
        // A second edit in the same window takes focus, so the number edit gets a real focus-out.
        auto *outro = new QLineEdit(&janela);
        e->SetMascaraEdicao(QString::fromLatin1(c.mascara));
        e->SetDataSource(&cds);
        e->SetDataField(QStringLiteral("VALOR"));
        janela.show();
        janela.activateWindow();
        e->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(e->hasFocus());
        Digita(e, QString::fromLatin1(c.digitado));
        outro->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(e->hasFocus());
        EXPECT_EQ(e->text(), QString::fromLatin1(c.aoSair)) << c.mascara << " / " << c.digitado;
        EXPECT_DOUBLE_EQ(cds.FieldByName(QStringLiteral("VALOR"))->AsFloat(), c.valor)
            << c.mascara << " / " << c.digitado;
    }
    // Valid input raises no message; the joined list puts any that did appear into the failure
    // text.
    EXPECT_TRUE(dialogos->Messages().isEmpty()) << dialogos->Messages().join(QLatin1Char('|')).toStdString();
}

} // namespace
