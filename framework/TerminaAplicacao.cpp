/*
 * Records a quit request in a process-wide flag, then queues on the application object either the
 * replacement action or QCoreApplication::quit, so the quit happens only once the event loop runs.
 */
#include "framework/TerminaAplicacao.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
bool gTerminada = false;
std::function<void()> gAcao;
}

void ApplicationTerminate()
{
    gTerminada = true;
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object only the flag is set and nothing is queued.
    if (!app)
        return;
    // Queued: quit() called now, before the loop runs, would be lost.
    QMetaObject::invokeMethod(
        app,
        [] {
            if (gAcao)
                gAcao();
            else
                QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}

bool ApplicationTerminated()
{
    return gTerminada;
}

void ReiniciaTerminacao()
{
    gTerminada = false;
}

void SetAcaoTerminar(std::function<void()> acao)
{
    gAcao = std::move(acao);
}
