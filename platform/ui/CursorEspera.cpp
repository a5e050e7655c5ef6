/*
 * Scoped cursor guards. Each pushes an override cursor on construction only inside a GUI
 * application and records it in m_ativo, so the destructor pops only what it pushed.
 */
#include "platform/ui/CursorEspera.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

TCursorEspera::TCursorEspera()
{
    // QGuiApplication's cursor stack exists only in a GUI application.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_ativo = true;
    }
}

TCursorEspera::~TCursorEspera()
{
    if (m_ativo && QCoreApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}

TCursorNormal::TCursorNormal()
{
    // The arrow is pushed only while some override is already in effect.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::overrideCursor()) {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        m_ativo = true;
    }
}

TCursorNormal::~TCursorNormal()
{
    if (m_ativo && QCoreApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace ui
