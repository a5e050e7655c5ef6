/*
 * Implements the date picker as a white sunken frame holding a masked line edit and an auto-raise
 * tool button side by side. Events of both children pass through eventFilter, which hands them to
 * the callback members inside ui::ReportExceptions. Typed text becomes FDate only in
 * ConverteTexto, reached on a bare Enter or through OnExit when the focus leaves the frame and its
 * children. Entrou and Saiu pair up through m_dentro, so each entry yields at most one exit. The
 * button toggles a drop-down created once, whose close callback sets the date and gives the focus
 * back to the edit.
 */
#include "components/DatePicker.h"

#include "components/Calendario.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>
#include <cmath>

static void IniciaRecursoDatePicker()
{
    // The glyph lives in a static library: its resource is registered by hand.
    Q_INIT_RESOURCE(DatePicker);
}

namespace {

// Width of the button, taken from the right end of the contents rect; the edit gets the rest.
constexpr int kLarguraBotaoData = 18;
constexpr int kAlturaEdit = 21;

// Only the mask's literals and blanks: nothing typed.
bool SoLiterais(const QString &texto)
{
    // With the mask's blank being a space, an untouched edit shows "  /  /    " and passes; a
    // single typed digit fails it.
    for (QChar c : texto)
        if (c != QLatin1Char(' ') && c != QLatin1Char('/'))
            return false;
    return true;
}

} // namespace

TDatePicker::TDatePicker(QWidget *owner)
    : QFrame(owner)
{
    IniciaRecursoDatePicker();
    resize(120, 21);
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, Qt::white);
    setPalette(fundo);
    // Flat bevel: no inner edge, a lowered outer one.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    QFont negrito = font();
    negrito.setBold(true);
    m_dayNameFont = {negrito, cx::clWindowText};
    m_grayDateFont = {font(), cx::clSilver};
    m_normalDateFont = {font(), cx::clWindowText};
    m_selectedDateFont = {negrito, cx::clBlue};

    FButton = new QToolButton(this);
    FButton->setObjectName(QStringLiteral("FButton"));
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setAutoRaise(true);
    FButton->installEventFilter(this);
    connect(FButton, &QToolButton::clicked, this, [this]() { ui::ReportExceptions([this]() { ClicaBotao(); }); });

    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("FEdit"));
    FEdit->setFrame(false);
    // The part after ';' makes unfilled positions spaces, which SoLiterais relies on to spot an
    // empty edit.
    FEdit->setInputMask(QStringLiteral("99/99/9999; "));
    FEdit->installEventFilter(this);
    setFocusProxy(FEdit);
    // Every text change fires OnChange, including the ones SetDate makes, so ConverteTexto can
    // fire it twice.
    connect(FEdit, &QLineEdit::textChanged, this, [this]() { ui::ReportExceptions([this]() { Change(); }); });

    // Default behaviour; a form that assigns OnEnter or OnExit replaces it.
    OnEnter = [this](QObject *) {
        if (!FEdit->hasFocus() && FEdit->isEnabled())
            FEdit->setFocus(Qt::OtherFocusReason);
    };
    OnExit = [this](QObject *) { ConverteTexto(); };

    // Lays the children out now, since no resize event has been handled yet.
    Resize();
    SetDate(rtl::Date());
}

TDatePicker::~TDatePicker()
{
    // The drop-down's callback points back here.
    if (FCalendario)
        FCalendario->OnFechaPopup = nullptr;
}

void TDatePicker::SetDate(TDateTime value)
{
    // Drops the time part: 45000.75 is kept as 45000.
    FDate = std::trunc(value);
    if (FDate != 0)
        FEdit->setText(rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), FDate));
    else
        FEdit->clear();
}

QString TDatePicker::Text() const
{
    return FDate == 0 ? QString() : rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), FDate);
}

// A text that is neither empty nor a date leaves FDate as it was, while the edit still shows the
// text.
void TDatePicker::SetText(const QString &value)
{
    TDateTime data = 0;
    if (value.isEmpty())
        Clear();
    else if (rtl::TryStrToDate(value, data))
        FDate = std::trunc(data);
    FEdit->setText(value);
}

QString TDatePicker::GetEditText() const
{
    return FEdit->displayText();
}

void TDatePicker::SetEditText(const QString &value)
{
    FEdit->setText(value);
}

void TDatePicker::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    FEdit->setEnabled(value);
    FButton->setEnabled(value);
}

void TDatePicker::SetFocus()
{
    setFocus(Qt::OtherFocusReason);
    if (FEnabled && FEdit->isEnabled())
        FEdit->setFocus(Qt::OtherFocusReason);
}

void TDatePicker::Change()
{
    if (OnChange)
        OnChange(this);
}

void TDatePicker::ConverteTexto()
{
    const QString texto = FEdit->displayText();
    TDateTime data = 0;
    if (SoLiterais(texto)) {
        SetDate(0);
    } else if (rtl::TryStrToDate(texto, data)) {
        SetDate(data);
    } else if (OnDateConvertError) {
        // The handler starts from the current date and may change it to repair the text.
        data = FDate;
        bool levanta = false;
        OnDateConvertError(this, texto, data, levanta);
        if (levanta) {
            // Cleared first, so that when StrToDate raises, the picker is left without a date;
            // SetDate(data) and Change are then skipped.
            SetDate(0);
            rtl::StrToDate(texto);  // raises the conversion error again
        }
        SetDate(data);
    } else {
        // Not a date and nobody to repair it: the previous date again.
        SetDate(FDate);
    }
    Change();
}

void TDatePicker::FechaPopup(QObject *, TDateTime Data)
{
    // Resets the toggle, so the next button click opens the calendar again.
    FDroppedDown = false;
    SetDate(Data);
    FEdit->setFocus(Qt::OtherFocusReason);
}

void TDatePicker::ClicaBotao()
{
    if (OnClick)
        OnClick(this);
    // FDroppedDown flips before the calendar is shown, so a second click closes it instead of
    // reopening it.
    const bool estava = FDroppedDown;
    FDroppedDown = !FDroppedDown;
    if (estava) {
        if (FCalendario && FCalendario->isVisible())
            FCalendario->Fecha();
        return;
    }
    if (!FCalendario) {
        FCalendario = new TDropDown(this);
        FCalendario->OnFechaPopup = [this](QObject *sender, TDateTime data) { FechaPopup(sender, data); };
    }
    // Screen position of the frame's bottom-left corner, where the calendar opens.
    const QPoint canto = mapToGlobal(QPoint(0, 0));
    FCalendario->Mostra(canto.x(), canto.y() + height(), FDate);
}

void TDatePicker::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    Resize();
}

void TDatePicker::Resize()
{
    const QRect area = contentsRect();
    // On a 120x21 frame with a 1-pixel line, the contents rect is (1,1,118,19): the button spans x
    // 101..118 and the edit gets width 100 and height min(21,19) = 19.
    FButton->setGeometry(area.right() + 1 - kLarguraBotaoData, area.top(), kLarguraBotaoData, area.height());
    FEdit->setGeometry(area.left(), area.top(), area.width() - kLarguraBotaoData, qMin(kAlturaEdit, area.height()));
    // Loads from the resource registered in the constructor, which must therefore run before the
    // first Resize.
    FButton->setIcon(QPixmap(QStringLiteral(":/glifos/DATEPICKER")));
}

void TDatePicker::Entrou()
{
    // Another FocusIn while already inside does not fire OnEnter again.
    if (m_dentro)
        return;
    m_dentro = true;
    if (OnEnter)
        OnEnter(this);
}

void TDatePicker::Saiu(QFocusEvent *e)
{
    // Another window taking the activation (the drop-down among them) is not
    // leaving the picker; neither is the focus moving inside it.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    // Focus that moves to the frame itself or to one of its children keeps the picker entered.
    QWidget *novo = QApplication::focusWidget();
    if (novo && (novo == this || isAncestorOf(novo)))
        return;
    if (!m_dentro)
        return;
    m_dentro = false;
    if (OnExit)
        OnExit(this);
}

bool TDatePicker::EventoEdit(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        Entrou();
        return false;
    case QEvent::FocusOut:
        Saiu(static_cast<QFocusEvent *>(event));
        return false;
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        int tecla = ke->key();
        // Only Shift, Ctrl and Alt count, so Enter on the keypad, which carries the keypad
        // modifier, still converts the text.
        const auto mods = ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && mods == Qt::NoModifier)
            ConverteTexto();
        if (OnKeyDown)
            OnKeyDown(this, tecla, ke->modifiers());
        // A handler that sets the key to 0 swallows it before the edit sees it.
        if (tecla == 0)
            return true;
        if (!ke->text().isEmpty() && OnKeyPress) {
            QChar c = ke->text().at(0);
            OnKeyPress(this, c);
            // OnKeyPress swallows the character by setting it to null.
            if (c.isNull())
                return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto *ke = static_cast<QKeyEvent *>(event);
        int tecla = ke->key();
        if (OnKeyUp)
            OnKeyUp(this, tecla, ke->modifiers());
        return tecla == 0;
    }
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (OnMouseDown)
            OnMouseDown(this, me->button(), me->modifiers(), int(me->position().x()), int(me->position().y()));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (OnMouseUp)
            OnMouseUp(this, me->button(), me->modifiers(), int(me->position().x()), int(me->position().y()));
        // Fires only when the release lands inside the edit, so a press dragged out of it is not a
        // click.
        if (OnClick && FEdit->rect().contains(me->position().toPoint()))
            OnClick(this);
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // Replaces the date directly, without going through ConverteTexto or OnDateConvertError.
        SetDate(rtl::Date());
        return false;
    default:
        return false;
    }
}

bool TDatePicker::EventoBotao(QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    // The press and release of the button go to OnMouseDown and OnMouseUp, with coordinates
    // relative to the button.
    const TMouseEvent &evento = event->type() == QEvent::MouseButtonPress ? OnMouseDown : OnMouseUp;
    if (evento)
        evento(this, me->button(), me->modifiers(), int(me->position().x()), int(me->position().y()));
    return false;
}

bool TDatePicker::eventFilter(QObject *watched, QEvent *event)
{
    bool consumido = false;
    if (watched == FEdit)
        ui::ReportExceptions([&]() { consumido = EventoEdit(event); });
    else if (watched == FButton)
        ui::ReportExceptions([&]() { consumido = EventoBotao(event); });
    // When a handler raises, consumido stays false and the event goes on to the base filter.
    return consumido || QFrame::eventFilter(watched, event);
}
