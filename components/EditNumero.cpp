/*
 * Implements the mask helpers, the pop-up calculator and the numeric edit. On focus in (DoEnter)
 * the edit drops the dots from its text and selects all of it. Every text change goes to Change,
 * which emits OnChange and, only while editando is set, takes back a keystroke the mask refuses.
 * On focus out (DoExit) it stores the number and shows it formatted by the mask. Writes the edit
 * makes to itself through DefineSemEventos or Recusa set naopassou, so Change skips them. Two Ctrl
 * presses in a row open the calculator, whose result is checked against MaximoMascara.
 */
#include "components/EditNumero.h"
#include "components/SlotProtegido.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace editnumero {

QString NormalizaMascara(const QString &mascara)
{
    if (mascara == QLatin1String(",0.##") || mascara == QLatin1String("0"))
        return QStringLiteral("############0");
    return mascara;
}

namespace {

int ContaDigitos(const QString &parte)
{
    // Each '#' or '0' is one digit place and other characters count for nothing, so "#,##0" gives
    // 4.
    return int(parte.count(QLatin1Char('#')) + parte.count(QLatin1Char('0')));
}

} // namespace

Limites LimitesMascara(const QString &mascara)
{
    QString inteira = mascara;
    QString decimal;
    // The split counts only from the mask's second character on.
    int p = mascara.indexOf(QLatin1Char('.'), 1);
    if (p < 0)
        p = mascara.indexOf(QLatin1Char(':'), 1);
    // Example: "#,##0.00" splits at 5 into "#,##0" and "00", giving {4, 2}; "00:00" splits at the
    // colon into {2, 2}; with no separator after the first character every digit place is an
    // integer one and decimais stays 0.
    if (p >= 1) {
        inteira = mascara.left(p);
        // At most ten characters after the separator are counted as decimal places.
        decimal = mascara.mid(p + 1, 10);
    }
    return {ContaDigitos(inteira), ContaDigitos(decimal)};
}

bool TextoNumerico(const QString &texto)
{
    QString s = texto;
    s.remove(QLatin1Char(','));
    s.remove(QLatin1Char('.'));
    // Text made only of separators, such as ",", is empty here and is not numeric; a '-' passes at
    // any place, so "1.234,5" and "-12" are both numeric.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit() && c != QLatin1Char('-'))
            return false;
    return true;
}

QString MaximoMascara(const QString &mascara)
{
    QString m = mascara;
    // Thousands commas go first so that only the decimal point becomes ','; example: "#,##0.00" ->
    // "###0.00" -> "###0,00" -> "9999,99".
    m.remove(QLatin1Char(','));
    m.replace(QLatin1Char('.'), QLatin1Char(','));
    m.replace(QLatin1Char('#'), QLatin1Char('9'));
    m.replace(QLatin1Char('0'), QLatin1Char('9'));
    return m;
}

} // namespace editnumero

// ---------------------------------------------------------------------------
// Calculator

TCalculadoraPopup::TCalculadoraPopup(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmCalculadora"));
    setWindowTitle(QStringLiteral("Calculadora"));
    auto *lay = new QVBoxLayout(this);
    m_visor = new QLabel(QStringLiteral("0"), this);
    m_visor->setObjectName(QStringLiteral("lblVisor"));
    m_visor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_visor->setFrameShape(QFrame::Panel);
    m_visor->setFrameShadow(QFrame::Sunken);
    lay->addWidget(m_visor);
    auto *grade = new QGridLayout;
    // Five rows of four key labels; null cells stay empty, and the last row's two right cells take
    // OK and Cancelar below.
    const char *teclas[5][4] = {{"7", "8", "9", "/"},
                                {"4", "5", "6", "*"},
                                {"1", "2", "3", "-"},
                                {"0", ",", "=", "+"},
                                {"C", nullptr, nullptr, nullptr}};
    for (int l = 0; l < 5; ++l) {
        for (int c = 0; c < 4; ++c) {
            if (!teclas[l][c])
                continue;
            const QString t = QString::fromLatin1(teclas[l][c]);
            auto *b = new QPushButton(t, this);
            // Object names follow the label, as "btnTecla7" or "btnTecla,".
            b->setObjectName(QStringLiteral("btnTecla") + t);
            // Keeps a focused key button from acting as the dialog's default button when Return is
            // pressed.
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, Protegido([this, t]() { Tecla(t); }));
            grade->addWidget(b, l, c);
        }
    }
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    connect(ok, &QPushButton::clicked, this, Protegido([this]() {
        // The pending entry and operator are folded into the value before the dialog closes, so
        // Valor() reads the final result.
        Calcula();
        done(ui::mrOk);
    }));
    auto *cancela = new QPushButton(QStringLiteral("Cancelar"), this);
    cancela->setObjectName(QStringLiteral("btnCancelar"));
    connect(cancela, &QPushButton::clicked, this, Protegido([this]() { done(ui::mrCancel); }));
    grade->addWidget(ok, 4, 2);
    grade->addWidget(cancela, 4, 3);
    lay->addLayout(grade);
}

void TCalculadoraPopup::SetValor(double v)
{
    // Value and accumulator both start at v, with no entry and no pending operator.
    m_valor = v;
    m_acumulado = v;
    m_entrada.clear();
    m_operacao = QChar();
    Mostra();
}

void TCalculadoraPopup::Mostra()
{
    // While digits are being typed they are shown as typed; otherwise the last result is shown.
    m_visor->setText(m_entrada.isEmpty() ? rtl::FloatToStr(m_valor) : m_entrada);
}

void TCalculadoraPopup::Calcula()
{
    // With no digits typed nothing changes, so "=" twice, or an operator right after another,
    // keeps the value.
    if (m_entrada.isEmpty())
        return;
    double v = 0;
    // An entry that does not parse counts as 0.
    if (!rtl::TryStrToFloat(m_entrada, v))
        v = 0;
    // Operations run left to right with no precedence: 2 * 3 + 4 gives 6 at "+" and 10 at "=";
    // division by zero gives 0.
    if (m_operacao.isNull())
        m_valor = v;
    else if (m_operacao == QLatin1Char('+'))
        m_valor = m_acumulado + v;
    else if (m_operacao == QLatin1Char('-'))
        m_valor = m_acumulado - v;
    else if (m_operacao == QLatin1Char('*'))
        m_valor = m_acumulado * v;
    else if (m_operacao == QLatin1Char('/'))
        m_valor = v == 0 ? 0 : m_acumulado / v;
    m_acumulado = m_valor;
    m_entrada.clear();
    m_operacao = QChar();
}

void TCalculadoraPopup::Tecla(const QString &tecla)
{
    if (tecla.size() == 1 && (tecla[0].isDigit() || tecla[0] == QLatin1Char(','))) {
        // A second decimal comma in one entry is ignored.
        if (tecla == QLatin1String(",") && m_entrada.contains(QLatin1Char(',')))
            return;
        m_entrada += tecla;
    } else if (tecla == QLatin1String("C")) {
        // SetValor already refreshes the display, hence the early return.
        SetValor(0);
        return;
    } else if (tecla == QLatin1String("=")) {
        Calcula();
    } else if (tecla.size() == 1 && QStringLiteral("+-*/").contains(tecla)) {
        // Any pending operation is finished first, so the new operator applies to that result; "+"
        // then "-" with no digits between just replaces the operator.
        Calcula();
        m_acumulado = m_valor;
        m_operacao = tecla[0];
    }
    Mostra();
}

// ---------------------------------------------------------------------------
// TEditNumero

TEditNumero::TEditNumero(QWidget *owner)
    : QLineEdit(owner)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Every text change, typed or set in code, reaches Change; errors in it are reported instead
    // of passed up.
    connect(this, &QLineEdit::textChanged, this, Protegido([this]() {
        ui::ReportExceptions([this]() { Change(); });
    }));
}

TEditNumero::~TEditNumero() = default;

QString TEditNumero::Text() const
{
    return text().trimmed();
}

void TEditNumero::DefineSemEventos(const QString &texto)
{
    // The previous flag is restored rather than false, so a call nested inside another silent
    // write keeps the outer one silent.
    const bool antes = naopassou;
    naopassou = true;
    setText(texto);
    naopassou = antes;
}

void TEditNumero::SetText(const QString &value)
{
    m_mascara = editnumero::NormalizaMascara(m_mascara);
    const QString t = value.trimmed();
    // Example: "1.234,5" loses its dots to "1234,5" before rtl::StrToFloat, then is shown
    // formatted by the mask; this setText is not silent, so OnChange fires.
    if (!t.isEmpty() && editnumero::TextoNumerico(t)) {
        QString semPontos = t;
        semPontos.remove(QLatin1Char('.'));
        const double v = rtl::StrToFloat(semPontos);
        m_value = v;
        setText(rtl::FormatFloat(m_mascara, v));
    } else {
        // Empty or non-numeric text clears value and text without OnChange.
        m_value = 0;
        DefineSemEventos(QString());
    }
}

void TEditNumero::SetValue(double value)
{
    m_mascara = editnumero::NormalizaMascara(m_mascara);
    m_value = value;
    // SetText parses the formatted text again and stores that reading in m_value.
    SetText(rtl::FormatFloat(m_mascara, value));
}

double TEditNumero::ValorFloat() const
{
    QString s = text().trimmed();
    if (s.isEmpty())
        return 0;
    // Example: "1.234,56" -> "1234,56" -> "1234.56" -> 1234.56; a second comma stays in the text
    // and makes the conversion fail, giving 0.
    s.remove(QLatin1Char('.'));
    const int virgula = s.indexOf(QLatin1Char(','));
    if (virgula >= 0)
        s[virgula] = QLatin1Char('.');
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok ? v : 0;
}

void TEditNumero::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // The base handling runs first; DoEnter then rewrites and selects the whole text.
    ui::ReportExceptions([this]() { DoEnter(); });
}

void TEditNumero::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    ui::ReportExceptions([this]() { DoExit(); });
}

void TEditNumero::keyPressEvent(QKeyEvent *e)
{
    ui::ReportExceptions([&]() { KeyDown(e->key(), e->modifiers()); });
    // The platform's key handling runs in every case.
    QLineEdit::keyPressEvent(e);
}

void TEditNumero::DoEnter()
{
    editando = true;
    saindo = false;
    m_mascara = editnumero::NormalizaMascara(m_mascara);
    QString t = text();
    t.remove(QLatin1Char('.'));
    // Without the dots a plain number is left to edit, and selectAll lets the first key replace
    // it.
    SetText(t);
    selectAll();
}

void TEditNumero::Recusa()
{
    // One Backspace, as if the user had pressed it; the change it makes is
    // not checked again (it only takes back the refused character).
    const bool antes = naopassou;
    naopassou = true;
    backspace();
    naopassou = antes;
}

void TEditNumero::Change()
{
    if (naopassou)
        return;
    // OnChange fires for every change not made silently, even one the checks below then undo.
    emit OnChange();
    // Keys are only checked between DoEnter and DoExit.
    if (!editando)
        return;
    const QString t = text();
    QString permitidos = QStringLiteral("-0123456789");
    // A ',' is only allowed when the mask has a decimal point.
    if (m_mascara.contains(QLatin1Char('.')))
        permitidos += QLatin1Char(',');
    // A '-' past the first place is taken as the last character typed and is cut off through
    // SetText.
    if (t.contains(QLatin1Char('-')) && !t.startsWith(QLatin1Char('-'))) {
        SetText(t.left(t.size() - 1));
        return;
    }
    for (QChar c : t) {
        if (!permitidos.contains(c)) {
            Recusa();
            return;
        }
    }
    // Without a mask there are no length limits.
    if (m_mascara.isEmpty())
        return;
    const auto lim = editnumero::LimitesMascara(m_mascara);
    const int virgula = t.indexOf(QLatin1Char(','));
    // Example with "#,##0.00" (4 integer, 2 decimal places): "12345" has 5 characters and loses
    // the last; a leading '-' counts as one of them too.
    if (virgula < 0) {
        if (t.size() > lim.inteiros)
            Recusa();
        return;
    }
    // "12,345" has 3 decimals and "12345,6" its comma at place 5, past 4, so both are refused; at
    // most 20 characters after the comma are measured.
    if (t.mid(virgula + 1, 20).size() > lim.decimais || virgula > lim.inteiros)
        Recusa();
}

void TEditNumero::DoExit()
{
    editando = false;
    saindo = true;
    // Text under a mask with ':', or with an empty text or mask, is left as typed; otherwise the
    // dots are dropped and the number is shown formatted, silently.
    if (!m_mascara.isEmpty() && !text().isEmpty() && !m_mascara.contains(QLatin1Char(':'))) {
        QString t = text();
        t.remove(QLatin1Char('.'));
        double v = 0;
        if (rtl::TryStrToFloat(t, v)) {
            m_value = v;
            DefineSemEventos(rtl::FormatFloat(m_mascara, v));
        } else {
            // Text that does not parse is cleared, with m_value set to 0.
            m_value = 0;
            DefineSemEventos(QString());
        }
    }
    saindo = false;
}

void TEditNumero::KeyDown(int key, Qt::KeyboardModifiers)
{
    // Counts Control presses in a row and any other key starts the count again: Ctrl, Ctrl opens
    // the calculator; Ctrl, A, Ctrl does not.
    if (key != Qt::Key_Control) {
        m_ctrl = 0;
        return;
    }
    if (++m_ctrl < 2)
        return;
    m_ctrl = 0;
    AbreCalculadora();
}

void TEditNumero::AbreCalculadora()
{
    TCalculadoraPopup *calc = CriaCalculadora(this);
    // The calculator starts from the number the text reads as now.
    calc->SetValor(ValorFloat());
    try {
        if (ui::ShowModal(*calc) == ui::mrOk) {
            m_mascara = editnumero::NormalizaMascara(m_mascara);
            const QString maximo = editnumero::MaximoMascara(m_mascara);
            double vMax = 0;
            // The result must not exceed the mask's largest number, read from "9999,99" for
            // "#,##0.00"; a mask with ':' gives a limit text that is not numeric and an empty mask
            // an empty one, so both are refused.
            if (editnumero::TextoNumerico(maximo) && rtl::TryStrToFloat(maximo, vMax) && vMax >= calc->Valor()) {
                // SetText formats the result by the mask.
                SetText(rtl::FloatToStr(calc->Valor()));
            } else {
                ui::MessageDlg(QStringLiteral("Número inválido!"), ui::mtError, ui::mbOK);
                DefineSemEventos(QString());
                m_value = 0;
            }
        }
    } catch (...) {
        // Any exception leaves the edit empty and is not passed on.
        DefineSemEventos(QString());
        m_value = 0;
    }
    // The calculator is deleted on every path, as the edit owns it while it is open.
    delete calc;
    m_ctrl = 0;
}
