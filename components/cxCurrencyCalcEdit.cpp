/*
 * TcxMoedaEdit keeps its amount as null or a double in m_editValue, and every change goes through
 * SetEditValue, which redraws through Mostra and fires EditValueChanged only when the value really
 * differs. Mostra asks TcxCurrencyCalcProperties::PrepareDisplayValue for the text, using the
 * format FormataParametros installs as both display and edit format. keyPressEvent passes caret,
 * copy and Enter keys to QLineEdit and sends the rest to KeyPress or KeyDown inside
 * ui::ReportExceptions; these rebuild the amount from the typed digits and write it back through
 * DefineValorDigitado. Operator keys open a modal TCalculadoraPopup whose result returns through
 * PopupFechado.
 */
#include "components/cxCurrencyCalcEdit.h"

#include "components/EditNumero.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Dialogs.h"

#include <QKeyEvent>
#include <QPalette>
#include <cmath>

namespace {

// Formats for rtl::FormatFloat; as in DefaultDisplayFormat, the section after ";" is the one for
// negative amounts.
const QString kFormatoSimbolo = QStringLiteral("R$ ,0.00;R$ -,0.00");
const QString kFormatoSemSimbolo = QStringLiteral(",0.00;-,0.00");

// Text longer than this (with / without "R$ ") takes no further digit.
constexpr int kMaximoComSimbolo = 22;
// Three characters fewer than with the symbol, the length of the "R$ " prefix the other format
// adds.
constexpr int kMaximoSemSimbolo = 19;

// "." thousands separators put into the integer part of a general text.
QString ComMilhares(const QString &texto, QChar decimal, QChar milhar)
{
    // A leading minus is skipped so no separator lands right after it. Trace with decimal ',' and
    // milhar '.': "-1234567,5" has inicio 1 and fim 8; inserting at 5 gives "-1234.567,5", then at
    // 2 gives "-1.234.567,5", and p = -1 stops. Inserting from right to left keeps the earlier
    // positions valid.
    int inicio = texto.startsWith(QLatin1Char('-')) ? 1 : 0;
    int fim = int(texto.indexOf(decimal));
    if (fim < 0)
        fim = int(texto.size());
    QString r = texto;
    for (int p = fim - 3; p > inicio; p -= 3)
        r.insert(p, milhar);
    return r;
}

// The mantissa of "1,23450000000000E+3" without its trailing zeros (and
// without a decimal separator left at its end).
QString SemZerosMantissa(const QString &texto, QChar decimal)
{
    // Text without 'E' is not exponent notation and is returned unchanged.
    const int e = int(texto.indexOf(QLatin1Char('E')));
    if (e < 0)
        return texto;
    QString mantissa = texto.left(e);
    // Zeros are stripped only when a decimal separator is present: "1,23450000000000E+3" becomes
    // "1,2345E+3" and "1,00000E+3" becomes "1E+3", while "100E+3" keeps its zeros.
    if (mantissa.contains(decimal)) {
        while (mantissa.endsWith(QLatin1Char('0')))
            mantissa.chop(1);
        if (mantissa.endsWith(decimal))
            mantissa.chop(1);
    }
    return mantissa + texto.mid(e);
}

} // namespace

// ---------------------------------------------------------------------------
// TcxCurrencyCalcProperties

TcxCurrencyCalcProperties::TcxCurrencyCalcProperties(QObject *owner)
    : QObject(owner)
{
    m_displayFormatAssigned = true;
    m_displayFormat = DefaultDisplayFormat();
}

// Example: with CurrencyString "R$", CurrencyDecimals 2, CurrencyFormat 2 and NegCurrFormat 9, the
// default branch gives "\"R$\" ,0.00" and case 9 gives "-\"R$\" ,0.00". The unlisted negative
// codes just put a minus before the positive pattern.
QString TcxCurrencyCalcProperties::DefaultDisplayFormat()
{
    const rtl::FormatSettings &fs = rtl::DefaultFormatSettings();
    const QString simbolo = QLatin1Char('"') + fs.CurrencyString + QLatin1Char('"');
    QString numero = QStringLiteral(",0");
    // With zero currency decimals the pattern stays ",0", with no decimal point.
    if (fs.CurrencyDecimals > 0)
        numero += QLatin1Char('.') + QString(fs.CurrencyDecimals, QLatin1Char('0'));
    QString positivo;
    switch (fs.CurrencyFormat) {
    case 0: positivo = simbolo + numero; break;
    case 1: positivo = numero + simbolo; break;
    case 3: positivo = numero + QLatin1Char(' ') + simbolo; break;
    default: positivo = simbolo + QLatin1Char(' ') + numero; break;
    }
    QString negativo;
    switch (fs.NegCurrFormat) {
    case 1: negativo = QLatin1Char('-') + simbolo + numero; break;
    case 5: negativo = QLatin1Char('-') + numero + simbolo; break;
    case 8: negativo = QLatin1Char('-') + numero + QLatin1Char(' ') + simbolo; break;
    case 9: negativo = QLatin1Char('-') + simbolo + QLatin1Char(' ') + numero; break;
    default: negativo = QLatin1Char('-') + positivo; break;
    }
    return positivo + QLatin1Char(';') + negativo;
}

void TcxCurrencyCalcProperties::SetDisplayFormat(const QString &f)
{
    m_displayFormat = f;
    m_displayFormatAssigned = true;
}

void TcxCurrencyCalcProperties::PrepareDisplayValue(const QVariant &AEditValue, QString &DisplayValue,
                                                    bool AEditFocused) const
{
    // An empty result here is replaced by Nullstring in TcxMoedaEdit::Mostra.
    if (!AEditValue.isValid() || AEditValue.isNull()) {
        DisplayValue.clear();
        return;
    }
    const double valor = AEditValue.toDouble();
    // TcxMoedaEdit sets both formats to the same text, so for it the focus never changes the
    // output; an empty chosen format falls through to the general text below.
    const QString formato = (AEditFocused && !UseDisplayFormatWhenEditing) ? EditFormat : m_displayFormat;
    if (!formato.isEmpty()) {
        DisplayValue = rtl::FormatFloat(formato, valor);
        return;
    }
    const rtl::FormatSettings &fs = rtl::DefaultFormatSettings();
    const int precisao = Precision > 0 ? Precision : 15;
    if (ScientificFormat) {
        DisplayValue = SemZerosMantissa(rtl::FloatToStrF(valor, rtl::ffExponent, precisao, 0), fs.DecimalSeparator);
        return;
    }
    DisplayValue = rtl::FloatToStrF(valor, rtl::ffGeneral, precisao, 0);
    // Separators go only into non-exponent text, because ComMilhares counts digits left of the
    // decimal and would break a mantissa such as "1,2E+20".
    if (UseThousandSeparator && !DisplayValue.contains(QLatin1Char('E')))
        DisplayValue = ComMilhares(DisplayValue, fs.DecimalSeparator, fs.ThousandSeparator);
}

void TcxCurrencyCalcProperties::ValidateDisplayValue(QVariant &ADisplayValue, QString &AErrorText, bool &Error,
                                                     TcxMoedaEdit *) const
{
    Error = false;
    // The amount as the edit shows it: an optional "R$", "." thousands
    // separators and "," decimals; an empty text is the null value.
    QString texto = ADisplayValue.toString().trimmed();
    // The Nullstring text reads back as 0.0, not null; only an empty text gives the null value.
    if (texto.isEmpty() || texto == Nullstring) {
        ADisplayValue = texto.isEmpty() ? QVariant() : QVariant(0.0);
        return;
    }
    // "R$ 1.234,56" becomes "1234,56" before parsing; a failed or non-finite parse leaves
    // ADisplayValue as it was.
    texto.remove(QStringLiteral("R$"));
    texto.remove(QLatin1Char('.'));
    texto = texto.trimmed();
    double v = 0;
    if (!rtl::TryStrToFloat(texto, v) || !std::isfinite(v)) {
        Error = true;
        AErrorText = QStringLiteral("Valor inválido");
        return;
    }
    ADisplayValue = v;
}

// ---------------------------------------------------------------------------
// TcxMoedaEdit

TcxMoedaEdit::TcxMoedaEdit(QWidget *owner)
    : QLineEdit(owner)
    , m_properties(new TcxCurrencyCalcProperties(this))
{
    // The display format is kept while editing, so the text looks the same with or without focus,
    // and "0,00" is what an empty edit shows.
    m_properties->UseDisplayFormatWhenEditing = true;
    m_properties->ImmediatePost = true;
    m_properties->Nullstring = QStringLiteral("0,00");
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Text reaches the edit only through the key rules (no pasting or
    // dropping of arbitrary text).
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    NegativoVermelho = true;
    // FormataParametros runs last so the first text appears with the settings above.
    FormataParametros();
}

TcxMoedaEdit::~TcxMoedaEdit() = default;

void TcxMoedaEdit::SetSimboloMoeda(bool mostrar)
{
    m_simbolo = mostrar;
    FormataParametros();
}

void TcxMoedaEdit::FormataParametros()
{
    const QString formato = m_simbolo ? kFormatoSimbolo : kFormatoSemSimbolo;
    m_properties->SetDisplayFormat(formato);
    m_properties->EditFormat = formato;
    Mostra();
}

double TcxMoedaEdit::Value() const
{
    return m_editValue.isNull() ? 0.0 : m_editValue.toDouble();
}

void TcxMoedaEdit::SetValue(double value)
{
    SetEditValue(QVariant(value));
}

// An invalid or null value stays null, and a non-finite one becomes 0. The comparison is made
// before the assignment, so only a real change fires EditValueChanged, while Mostra always runs so
// a new format still shows.
void TcxMoedaEdit::SetEditValue(const QVariant &value)
{
    QVariant novo;
    if (value.isValid() && !value.isNull()) {
        const double v = value.toDouble();
        novo = std::isfinite(v) ? v : 0.0;
    }
    const bool mudou = novo != m_editValue;
    m_editValue = novo;
    Mostra();
    if (mudou)
        EditValueChanged();
}

void TcxMoedaEdit::Mostra()
{
    QString texto;
    m_properties->PrepareDisplayValue(m_editValue, texto, hasFocus());
    if (texto.isEmpty())
        texto = m_properties->Nullstring;
    // setText is skipped when the text is already the same, leaving caret and selection untouched.
    if (texto != text())
        setText(texto);
}

void TcxMoedaEdit::EditValueChanged()
{
    // Turning NegativoVermelho off later leaves the last colour set here in place.
    if (NegativoVermelho) {
        QPalette p = palette();
        p.setColor(QPalette::Text, Value() < 0 ? QColor(Qt::red) : QColor(Qt::black));
        setPalette(p);
    }
    emit OnEditValueChanged();
}

void TcxMoedaEdit::CaretNoFim()
{
    deselect();
    setCursorPosition(int(text().size()));
}

void TcxMoedaEdit::DefineValorDigitado(double valor)
{
    SetValue(valor);
    CaretNoFim();
}

// Cash-register entry. Trace: text "R$ 12,34" plus key '5' gives "R$ 12,345", which strips to
// "12345"; a comma before the last two digits gives "123,45", that is 123.45. Backspace on "R$
// 12,34" strips to "1234", chops to "123" and becomes 1,23. The "." key adds no digit: the same
// amount is rebuilt and negated when AceitaNegativo is set.
void TcxMoedaEdit::KeyPress(QChar key)
{
    const bool backspace = key == QChar(8);
    if (backspace || key == QLatin1Char('.') || key.isDigit()) {
        if (isReadOnly())
            return;
        // With the whole text selected, a digit starts a new amount: the value drops to 0, so "R$
        // 0,00" plus '5' gives "0005", which becomes "00,05", that is 0.05.
        if (key.isDigit() && hasSelectedText() && selectedText() == text()) {
            SetValue(0);
            CaretNoFim();
        }
        const int maximo = m_simbolo ? kMaximoComSimbolo : kMaximoSemSimbolo;
        // At the length limit digits are ignored, but Backspace still works.
        if (!backspace && text().size() > maximo)
            return;
        QString s = text().trimmed();
        if (key.isDigit())
            s += key;
        s.remove(QLatin1Char('.'));
        s.remove(QStringLiteral("R$ "));
        s.remove(QLatin1Char(','));
        s.remove(QLatin1Char(')'));
        // Parentheses around a negative amount become a leading minus, which is read back below.
        s.replace(QLatin1Char('('), QLatin1Char('-'));
        if (backspace)
            s.chop(1);
        // Two implied decimals: "5" is 0,05, "1234" is 12,34.
        const bool negativo = s.startsWith(QLatin1Char('-'));
        QString digitos = negativo ? s.mid(1) : s;
        double valor = 0;
        if (!digitos.isEmpty()) {
            if (digitos.size() == 1)
                digitos = QStringLiteral("0,0") + digitos;
            else
                digitos.insert(digitos.size() - 2, QLatin1Char(','));
            // Text that does not parse leaves the value as it was.
            if (!rtl::TryStrToFloat(digitos, valor))
                return;
        }
        if (negativo)
            valor = -valor;
        if (key == QLatin1Char('.') && AceitaNegativo)
            valor = -valor;
        DefineValorDigitado(valor);
        return;
    }
    if (QStringLiteral("*+-/").contains(key)) {
        if (!isReadOnly())
            AbreCalculadora(key);
        return;
    }
    // Character 27 is Escape, which keyPressEvent maps here; it zeroes the amount.
    if (key == QChar(27) && !isReadOnly())
        DefineValorDigitado(0);
}

void TcxMoedaEdit::KeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Delete && !isReadOnly())
        DefineValorDigitado(0);
}

// The calculator starts from the current amount with the operator key as its first keystroke;
// PopupFechado runs whether or not the result was accepted.
void TcxMoedaEdit::AbreCalculadora(QChar operacao)
{
    TCalculadoraPopup calculadora(this);
    calculadora.SetValor(Value());
    calculadora.Tecla(QString(operacao));
    const bool aceito = ui::ShowModal(calculadora) == ui::mrOk;
    PopupFechado(aceito, calculadora.Valor());
}

void TcxMoedaEdit::PopupFechado(bool aceito, double valor)
{
    if (aceito)
        SetEditValue(std::isfinite(valor) ? valor : 0.0);
    // This also runs when the calculator was cancelled, so a negative amount is made positive
    // whenever negatives are not accepted.
    if (!m_editValue.isNull() && !AceitaNegativo && Value() < 0)
        SetValue(-Value());
    if (m_properties->AutoSelect)
        selectAll();
    else
        CaretNoFim();
}

void TcxMoedaEdit::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    // The event is accepted up front, so keys this edit drops, such as paste, cut and undo, do not
    // reach a parent either.
    e->accept();
    if (key == Qt::Key_Delete) {
        ui::ReportExceptions([&]() { KeyDown(key, e->modifiers()); });
        return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Escape) {
        // Backspace and Escape become the character codes 8 and 27 that KeyPress tests for.
        ui::ReportExceptions([&]() { KeyPress(QChar(key == Qt::Key_Backspace ? 8 : 27)); });
        return;
    }
    // Moving the caret, copying and Enter keep the line edit's handling;
    // pasting, cutting and undoing would put text past the key rules.
    const bool navegacao = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home
        || key == Qt::Key_End || key == Qt::Key_Return || key == Qt::Key_Enter
        || e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll)
        || e->matches(QKeySequence::SelectStartOfLine) || e->matches(QKeySequence::SelectEndOfLine)
        || e->matches(QKeySequence::SelectPreviousChar) || e->matches(QKeySequence::SelectNextChar);
    if (navegacao) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString texto = e->text();
    // Only the first character of the key text is used, and Ctrl or Alt combinations are dropped.
    if (!texto.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        ui::ReportExceptions([&]() { KeyPress(texto.at(0)); });
}

void TcxMoedaEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // PrepareDisplayValue chooses its format from hasFocus(), so the text is rebuilt after each
    // focus change.
    Mostra();
}

void TcxMoedaEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    Mostra();
}
