#include "components/Calendario.h"

#include "platform/rtl/Clock.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTableView>

TDropDown::TDropDown(QWidget *owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmDropDown"));
    // The click that closes the calendar (on the picker's button among
    // others) is spent on closing it, not replayed to open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    setWindowTitle(QStringLiteral("Selecione uma data"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(162, 153);
    // Border of one pixel, in black (painted).
    setContentsMargins(1, 1, 1, 1);
    Calendario = new QCalendarWidget(this);
    Calendario->setObjectName(QStringLiteral("Calendario"));
    Calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendario->move(1, 1);
    Calendario->adjustSize();
    if (auto *vista = Calendario->findChild<QTableView *>())
        vista->viewport()->installEventFilter(this);
}

TDropDown::~TDropDown() = default;

void TDropDown::Mostra(int X, int Y, TDateTime Data)
{
    Calendario->setSelectedDate(rtl::DateTimeToQDate(Data <= 0 ? rtl::Date() : Data));
    m_fechando = false;
    move(X, Y);
    show();
    Calendario->adjustSize();
    resize(Calendario->width() + 2, Calendario->height() + 2);
}

void TDropDown::Notifica()
{
    if (m_fechando)
        return;
    const QScopedValueRollback guarda(m_fechando, true);
    if (OnFechaPopup)
        OnFechaPopup(this, rtl::QDateToDateTime(Calendario->selectedDate()));
}

void TDropDown::Fecha()
{
    if (!isVisible())
        return;
    Notifica();
    m_fechando = true;
    hide();
    m_fechando = false;
}

bool TDropDown::NoDia(QObject *watched, const QPoint &pos) const
{
    // The first row of the month view holds the day names: it belongs to the
    // title, with the navigation bar above the view.
    auto *vista = Calendario->findChild<QTableView *>();
    if (!vista || watched != vista->viewport())
        return false;
    const QModelIndex indice = vista->indexAt(pos);
    return indice.isValid() && indice.row() >= 1;
}

bool TDropDown::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const auto *me = static_cast<QMouseEvent *>(event);
        if (NoDia(watched, me->position().toPoint())) {
            ui::ReportExceptions([this]() { Fecha(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDropDown::hideEvent(QHideEvent *e)
{
    // The pop-up window closes itself when the user clicks elsewhere or
    // switches to another application: that is its loss of activation.
    ui::ReportExceptions([this]() { Notifica(); });
    QWidget::hideEvent(e);
}

void TDropDown::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
