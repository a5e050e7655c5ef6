// TDropDown: the month calendar that drops down below a date picker
// (DatePicker.h). It closes when it loses the activation, or when the user
// double-clicks a day; either way the close callback receives the calendar's
// date first. A double click on the title (month, year and day names) keeps
// it open.
#pragma once

#include <QWidget>
#include <functional>

#include "platform/rtl/DateTime.h"

class QCalendarWidget;

// Close callback: the drop-down and the date chosen.
using TFechaPopupEvent = std::function<void(QObject *Sender, TDateTime Data)>;

class TDropDown : public QWidget
{
    Q_OBJECT
public:
    explicit TDropDown(QWidget *owner = nullptr);
    ~TDropDown() override;

    QCalendarWidget *Calendario = nullptr;
    TFechaPopupEvent OnFechaPopup;

    // Shows the calendar on Data (today when Data is 0 or less) with its
    // top-left corner at X, Y (screen coordinates).
    void Mostra(int X, int Y, TDateTime Data);
    // Closes the drop-down, handing the calendar's date to the callback.
    void Fecha();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    bool NoDia(QObject *watched, const QPoint &pos) const;
    void Notifica();

    bool m_fechando = false;
};
