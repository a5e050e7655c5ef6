// Currency edit: cash-register typing, the sign key, the calculator keys, the
// length limit, the display with and without "R$", red negatives, and the
// display rules of its properties class.
#include "components/EditNumero.h"
#include "components/cxCurrencyCalcEdit.h"
#include "platform/ui/ScriptedDialogService.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// Each test gets its own scripted dialog service: tests queue answers on `dialogos` with Enqueue
// and read back the boxes and forms shown through Calls() and Messages().
class EditsMoeda : public ::testing::Test
{
protected:
    std::shared_ptr<ui::ScriptedDialogService> dialogos = std::make_shared<ui::ScriptedDialogService>();

private:
    // Members are built in declaration order, so `dialogos` already holds its service when `m_uso`
    // is built from it; declaring `m_uso` first would hand it an empty pointer.
    ui::ScopedDialogService m_uso{dialogos};
};

// One key on the edit as the keyboard sends it: "1", ".", "-", or the named
// keys "<BS>", "<ESC>", "<DEL>".
void TeclaMoeda(QWidget *w, const QString &tecla)
{
    // Digits become Qt::Key_0 plus their value, so "7" sends Key_7. Other single characters use
    // their Unicode code as the key code, which for ASCII marks such as "." or "-" is the matching
    // Qt key. The named keys carry their control character as text: 8, 27 or 127.
    int codigo = 0;
    QString texto = tecla;
    if (tecla == QLatin1String("<BS>")) {
        codigo = Qt::Key_Backspace;
        texto = QString(QChar(8));
    } else if (tecla == QLatin1String("<ESC>")) {
        codigo = Qt::Key_Escape;
        texto = QString(QChar(27));
    } else if (tecla == QLatin1String("<DEL>")) {
        codigo = Qt::Key_Delete;
        texto = QString(QChar(127));
    } else if (tecla.at(0).isDigit()) {
        codigo = Qt::Key_0 + tecla.at(0).digitValue();
    } else {
        codigo = tecla.at(0).unicode();
    }
    // Press and release are both delivered at once through sendEvent with no modifiers, so the
    // edit handles a complete keystroke without an event loop running.
    QKeyEvent press(QEvent::KeyPress, codigo, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, codigo, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &release);
}

} // namespace

// Each case builds a new edit, sends its keys in order and checks the value, the text and the
// cursor after every key. For example, "1", "2", "3" give 0,01, 0,12 and 1,23: each digit shifts
// the value one decimal place left. Backspace drops the last digit, and at 0,00 it stays there.
// Here "." is the sign key, not the decimal point.
TEST_F(EditsMoeda, DigitsEnterFromTheRightWithTwoDecimals)
{
    struct Passo
    {
        const char *tecla;
        double valor;
        const char *texto;
    };
    const struct
    {
        const char *caso;
        bool simbolo;
        bool aceitaNegativo;
        double inicial;
        std::vector<Passo> passos;
    } casos[] = {
        {"empty edit", false, false, 0,
         {{"1", 0.01, "0,01"}, {"2", 0.12, "0,12"}, {"3", 1.23, "1,23"}, {"4", 12.34, "12,34"},
          {"<BS>", 1.23, "1,23"}, {"<BS>", 0.12, "0,12"}, {"<BS>", 0.01, "0,01"}, {"<BS>", 0, "0,00"},
          {"<BS>", 0, "0,00"}}},
        {"with the symbol", true, false, 0,
         {{"5", 0.05, "R$ 0,05"}, {"0", 0.5, "R$ 0,50"}, {"0", 5, "R$ 5,00"}, {"0", 50, "R$ 50,00"},
          {"0", 500, "R$ 500,00"}, {"0", 5000, "R$ 5.000,00"}, {"<BS>", 500, "R$ 500,00"}}},
        {"sign turned with negatives accepted", false, true, 12.34,
         {{".", -12.34, "-12,34"}, {"5", -123.45, "-123,45"}, {"<BS>", -12.34, "-12,34"}, {".", 12.34, "12,34"}}},
        {"sign turned with the symbol", true, true, 1234.5,
         {{".", -1234.5, "R$ -1.234,50"}, {".", 1234.5, "R$ 1.234,50"}}},
        {"sign key ignored without negatives", false, false, 12.34, {{".", 12.34, "12,34"}}},
        {"Escape and Delete zero the value", false, true, -7.5,
         {{"<ESC>", 0, "0,00"}, {"9", 0.09, "0,09"}, {"<DEL>", 0, "0,00"}}},
        {"other keys do nothing", false, false, 3.21, {{"a", 3.21, "3,21"}, {",", 3.21, "3,21"}, {" ", 3.21, "3,21"}}},
    };
    for (const auto &c : casos) {
        TcxMoedaEdit e;
        e.SetSimboloMoeda(c.simbolo);
        e.AceitaNegativo = c.aceitaNegativo;
        // A zero start is never passed to SetValue, so those cases begin from an edit whose value
        // was never set.
        if (c.inicial != 0)
            e.SetValue(c.inicial);
        for (const auto &p : c.passos) {
            TeclaMoeda(&e, QString::fromLatin1(p.tecla));
            EXPECT_DOUBLE_EQ(e.Value(), p.valor) << c.caso << " after " << p.tecla;
            EXPECT_EQ(e.text(), QString::fromUtf8(p.texto)) << c.caso << " after " << p.tecla;
            // After every key, accepted or refused, the cursor must sit after the last character.
            EXPECT_EQ(e.cursorPosition(), e.text().size()) << c.caso << " after " << p.tecla;
        }
    }
    // None of these keys may open a box or the calculator.
    EXPECT_TRUE(dialogos->Calls().empty());
}

// With the whole text selected, "5" starts over from zero: 98,76 becomes 0,05. The one-character
// selection that follows is ignored: "1" is appended as usual, so 0,05 becomes 0,51.
TEST_F(EditsMoeda, DigitOverTheWholeSelectedTextStartsAgain)
{
    TcxMoedaEdit e;
    e.SetValue(98.76);
    e.selectAll();
    TeclaMoeda(&e, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(e.Value(), 0.05);
    // A partial selection does not.
    e.setSelection(0, 1);
    TeclaMoeda(&e, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(e.Value(), 0.51);
}

TEST_F(EditsMoeda, LongTextTakesBackspaceButNoFurtherDigit)
{
    const struct
    {
        bool simbolo;
        double valor;
        const char *texto;
        double depoisDigito;
    } casos[] = {
        // 20 characters without the symbol: full.
        {false, 1234567890123.45, "1.234.567.890.123,45", 1234567890123.45},
        // 18 characters: one more digit goes in.
        {false, 123456789012.34, "123.456.789.012,34", 1234567890123.45},
        // 23 characters with the symbol: full; 21 still takes one.
        {true, 1234567890123.45, "R$ 1.234.567.890.123,45", 1234567890123.45},
        {true, 123456789012.34, "R$ 123.456.789.012,34", 1234567890123.45},
    };
    for (const auto &c : casos) {
        TcxMoedaEdit e;
        e.SetSimboloMoeda(c.simbolo);
        e.SetValue(c.valor);
        ASSERT_EQ(e.text(), QString::fromLatin1(c.texto));
        TeclaMoeda(&e, QStringLiteral("5"));
        EXPECT_DOUBLE_EQ(e.Value(), c.depoisDigito) << c.texto;
    }
    TcxMoedaEdit e;
    e.SetValue(1234567890123.45);
    TeclaMoeda(&e, QStringLiteral("<BS>"));
    EXPECT_DOUBLE_EQ(e.Value(), 123456789012.34);
    EXPECT_EQ(e.text(), QStringLiteral("123.456.789.012,34"));
}

// Each case queues one form answer, and its lambda runs while the calculator is shown modally. The
// lambda records the edit's value, types the digits and "=", and returns the reply. For example,
// 12,34 - 20 = -7,66, which the edit keeps as 7,66 unless negatives are accepted; 12,34 / 2 =
// 6,17; a cancel keeps 12,34.
TEST_F(EditsMoeda, OperatorKeysOpenTheCalculatorWithThatOperation)
{
    const struct
    {
        const char *tecla;
        bool aceitaNegativo;
        const char *digitado;
        int resposta;
        double valor;
    } casos[] = {
        {"-", false, "20", ui::mrOk, 7.66},      // 12,34 - 20 stays positive
        {"-", true, "20", ui::mrOk, -7.66},      // unless negatives are accepted
        {"+", false, "1", ui::mrOk, 13.34},
        {"*", false, "2", ui::mrOk, 24.68},
        {"/", false, "2", ui::mrOk, 6.17},
        {"-", false, "20", ui::mrCancel, 12.34}, // cancelled: the value stays
    };
    for (const auto &c : casos) {
        TcxMoedaEdit e;
        e.AceitaNegativo = c.aceitaNegativo;
        e.SetValue(12.34);
        // The -1 start makes the check at 304 fail if the lambda never ran.
        double valorAoAbrir = -1;
        dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &d) {
            auto *calc = qobject_cast<TCalculadoraPopup *>(&d);
            EXPECT_NE(calc, nullptr);
            valorAoAbrir = e.Value();
            if (calc) {
                for (QChar ch : QString::fromLatin1(c.digitado))
                    calc->Tecla(QString(ch));
                calc->Tecla(QStringLiteral("="));
            }
            return c.resposta;
        }));
        TeclaMoeda(&e, QString::fromLatin1(c.tecla));
        // Each operator key must show exactly one dialog, and it must be modal.
        ASSERT_EQ(dialogos->Calls().size(), 1u) << c.tecla;
        EXPECT_EQ(dialogos->Calls()[0].kind, ui::DialogCallKind::Modal);
        EXPECT_DOUBLE_EQ(valorAoAbrir, 12.34) << "the key itself changes nothing";
        EXPECT_NEAR(e.Value(), c.valor, 1e-9) << c.tecla << " " << c.digitado;
        // Clearing the recorded calls lets the next case's count of one see only its own dialog.
        dialogos->Clear();
    }
}

// In read-only mode no key changes the value, including the sign, Escape and Delete. The "-" key
// does not open the calculator either.
TEST_F(EditsMoeda, ReadOnlyEditKeepsItsValue)
{
    TcxMoedaEdit e;
    e.SetValue(45.6);
    e.setReadOnly(true);
    for (const char *t : {"1", "<BS>", ".", "<ESC>", "<DEL>", "-"})
        TeclaMoeda(&e, QString::fromLatin1(t));
    EXPECT_DOUBLE_EQ(e.Value(), 45.6);
    EXPECT_TRUE(dialogos->Calls().empty());
}

// The edit shows two decimals with "." for thousands and "," for decimals, so 0,005 rounds up to
// "0,01". With the symbol, "R$ " comes before the minus sign. An edit whose value was never set
// shows "0,00" even with the symbol on, while an explicit zero shows "R$ 0,00".
TEST_F(EditsMoeda, DisplayWithAndWithoutTheSymbol)
{
    const struct
    {
        bool simbolo;
        bool vazio;
        double valor;
        const char *texto;
    } casos[] = {
        {false, false, 1234.56, "1.234,56"}, {true, false, 1234.56, "R$ 1.234,56"},
        {false, false, -1234.56, "-1.234,56"}, {true, false, -1234.56, "R$ -1.234,56"},
        {false, false, 0, "0,00"},           {true, false, 0, "R$ 0,00"},
        {false, true, 0, "0,00"},            {true, true, 0, "0,00"},
        {false, false, 0.005, "0,01"},       {false, false, 1e6, "1.000.000,00"},
    };
    for (const auto &c : casos) {
        TcxMoedaEdit e;
        e.SetSimboloMoeda(c.simbolo);
        if (!c.vazio)
            e.SetValue(c.valor);
        EXPECT_EQ(e.text(), QString::fromLatin1(c.texto)) << c.valor << " symbol " << c.simbolo;
        // The text is right-aligned in every case.
        EXPECT_EQ(e.alignment() & Qt::AlignRight, Qt::AlignRight);
    }
    // Switching the symbol shows the value again at once.
    TcxMoedaEdit e;
    e.SetValue(10);
    e.SetSimboloMoeda(true);
    EXPECT_EQ(e.text(), QStringLiteral("R$ 10,00"));
    e.SetSimboloMoeda(false);
    EXPECT_EQ(e.text(), QStringLiteral("10,00"));
    // After the symbol is switched off again, the properties keep the two-section format
    // (positive;negative) with no symbol in it.
    EXPECT_EQ(e.Properties()->DisplayFormat(), QStringLiteral(",0.00;-,0.00"));
}

// NegativoVermelho starts on. A negative value then paints the text red, and a positive one paints
// it black. When it is off, a negative value keeps whatever text colour the palette already had.
TEST_F(EditsMoeda, NegativeIsRedOnlyWhenAsked)
{
    TcxMoedaEdit vermelho;
    EXPECT_TRUE(vermelho.NegativoVermelho);
    vermelho.SetValue(-3);
    EXPECT_EQ(vermelho.palette().color(QPalette::Text), QColor(Qt::red));
    vermelho.SetValue(3);
    EXPECT_EQ(vermelho.palette().color(QPalette::Text), QColor(Qt::black));

    TcxMoedaEdit semCor;
    semCor.NegativoVermelho = false;
    QPalette p = semCor.palette();
    p.setColor(QPalette::Text, QColor(Qt::darkGreen));
    semCor.setPalette(p);
    semCor.SetValue(-3);
    EXPECT_EQ(semCor.palette().color(QPalette::Text), QColor(Qt::darkGreen));
}

// PrepareDisplayValue rewrites the text from the value and the properties. A null value gives "".
// With no format, the value shows up to 15 digits in general form, and thousands separators appear
// only when asked. Precision 4 keeps four significant digits: 3,14159 becomes "3,142". Scientific
// form trims trailing zeros and also a bare separator, so 1000 becomes "1E+3".
TEST_F(EditsMoeda, PropertiesPrepareTheDisplayedText)
{
    const struct
    {
        const char *caso;
        const char *formato;
        int precisao;
        bool milhares;
        bool cientifico;
        QVariant valor;
        const char *texto;
    } casos[] = {
        {"null", ",0.00", 0, false, false, QVariant(), ""},
        {"display format", ",0.00;-,0.00", 0, false, false, QVariant(-1234.5), "-1.234,50"},
        {"general, 15 digits", "", 0, false, false, QVariant(1234567.125), "1234567,125"},
        {"general with thousands", "", 0, true, false, QVariant(1234567.125), "1.234.567,125"},
        {"negative with thousands", "", 0, true, false, QVariant(-1234.5), "-1.234,5"},
        {"precision 4", "", 4, false, false, QVariant(3.14159), "3,142"},
        {"scientific, zeros trimmed", "", 0, false, true, QVariant(1234.5), "1,2345E+3"},
        {"scientific, separator trimmed", "", 0, true, true, QVariant(1000.0), "1E+3"},
    };
    for (const auto &c : casos) {
        TcxCurrencyCalcProperties p;
        p.SetDisplayFormat(QString::fromLatin1(c.formato));
        p.Precision = c.precisao;
        p.UseThousandSeparator = c.milhares;
        p.ScientificFormat = c.cientifico;
        // The "antes" seed shows the text is replaced, even by "" for a null value.
        QString texto = QStringLiteral("antes");
        p.PrepareDisplayValue(c.valor, texto, false);
        EXPECT_EQ(texto, QString::fromLatin1(c.texto)) << c.caso;
    }
    // The default format puts the symbol after the minus sign ("-R$ 1.234,50"), unlike the edit's
    // own "R$ -1.234,56".
    TcxCurrencyCalcProperties padrao;
    EXPECT_TRUE(padrao.DisplayFormatAssigned());
    EXPECT_EQ(padrao.DisplayFormat(), TcxCurrencyCalcProperties::DefaultDisplayFormat());
    QString texto;
    padrao.PrepareDisplayValue(QVariant(-1234.5), texto, false);
    EXPECT_EQ(texto, QStringLiteral("-R$ 1.234,50"));
}

// ValidateDisplayValue turns valid text into a double and empty text into a null value. Text that
// does not parse, such as "1,2,3" with two commas, stays as the string and sets the flag and a
// message.
TEST_F(EditsMoeda, PropertiesValidateTheDisplayedText)
{
    const struct
    {
        const char *texto;
        bool erro;
        QVariant valor;
    } casos[] = {
        {"R$ 1.234,56", false, QVariant(1234.56)},
        {"-12,5", false, QVariant(-12.5)},
        {"", false, QVariant()},
        {"abc", true, QVariant(QStringLiteral("abc"))},
        {"1,2,3", true, QVariant(QStringLiteral("1,2,3"))},
    };
    TcxMoedaEdit e;
    for (const auto &c : casos) {
        QVariant valor(QString::fromLatin1(c.texto));
        QString erroTexto;
        // The flag starts true so that valid cases prove the call resets it to false.
        bool erro = true; // cleared first
        e.Properties()->ValidateDisplayValue(valor, erroTexto, erro, &e);
        EXPECT_EQ(erro, c.erro) << c.texto;
        EXPECT_EQ(erroTexto.isEmpty(), !c.erro) << c.texto;
        EXPECT_EQ(valor, c.valor) << c.texto;
    }
}
