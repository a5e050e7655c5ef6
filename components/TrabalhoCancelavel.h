// Long work of the grid on the user-interface thread (row-by-row expand,
// print of a large grid) that the user can still cancel: the one place where
// the grid's work lets the event loop run before it is done.
//
// While a TTrabalhoCancelavel lives, Bombeia() paints and delivers pending
// events (at most every 100 ms), but mouse and key input reaches only the
// cancel widget it was given: no other button, menu or timer-driven click can
// start new work on the data being read. A second one while the first lives
// is refused (rtl::EAbort), so the work is never entered twice.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

class TTrabalhoCancelavel : public QObject
{
public:
    explicit TTrabalhoCancelavel(QWidget *cancelamento);
    ~TTrabalhoCancelavel() override;

    // Lets the screen repaint and the cancel widget take its click.
    void Bombeia();
    // True while one is running (its caller's buttons refuse new work).
    static bool EmAndamento();

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
    QPointer<QWidget> m_cancelamento;
    QElapsedTimer m_ultima;
    bool m_primeira = true;
};
