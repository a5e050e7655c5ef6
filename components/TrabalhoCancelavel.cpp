/*
 * Allows only one long user-interface job at a time, using a file-wide flag and an
 * application-wide event filter. The constructor refuses a second job and installs the filter, and
 * the destructor removes it and clears the flag.
 */
#include "components/TrabalhoCancelavel.h"

#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QEvent>

namespace {
bool g_emAndamento = false;
}

TTrabalhoCancelavel::TTrabalhoCancelavel(QWidget *cancelamento)
    : m_cancelamento(cancelamento)
{
    // The flag is checked before it is set, so a refused second constructor leaves the running
    // job's flag and filter in place.
    if (g_emAndamento)
        rtl::Abort();
    g_emAndamento = true;
    QCoreApplication::instance()->installEventFilter(this);
}

TTrabalhoCancelavel::~TTrabalhoCancelavel()
{
    QCoreApplication::instance()->removeEventFilter(this);
    g_emAndamento = false;
}

bool TTrabalhoCancelavel::EmAndamento()
{
    return g_emAndamento;
}

void TTrabalhoCancelavel::Bombeia()
{
    // The first call always pumps; later calls made within 100 ms of the last pump return at once.
    if (!m_primeira && m_ultima.isValid() && m_ultima.elapsed() < 100)
        return;
    m_primeira = false;
    m_ultima.restart();
    QCoreApplication::processEvents();
}

bool TTrabalhoCancelavel::eventFilter(QObject *alvo, QEvent *evento)
{
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Drop: {
        // Input for the cancel widget (or a child of it, a dialog's button) passes.
        auto *w = qobject_cast<QWidget *>(alvo);
        if (m_cancelamento && w && (w == m_cancelamento || m_cancelamento->isAncestorOf(w)))
            return false;
        return true;
    }
    case QEvent::Close:
        // No window closes under the work (the close comes back after it).
        return alvo != m_cancelamento && qobject_cast<QWidget *>(alvo) && qobject_cast<QWidget *>(alvo)->isWindow();
    default:
        return false;
    }
}
