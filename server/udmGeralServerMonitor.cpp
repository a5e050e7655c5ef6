// TdmGeralServer: the general operations' access to the connection module's
// SQL trace (the web requests and their answers are traced through it).
#include "server/udmGeralServer.h"

#include "framework/udmConexao.h"

namespace {

TSQLMonitor *MonitorConexao()
{
    return dmConexao ? dmConexao->SQLMonitor1 : nullptr;
}

} // namespace

void TdmGeralServer::RegistraMonitor(const QString &sPfRegistro)
{
    TSQLMonitor *monitor = MonitorConexao();
    if (!monitor || !monitor->Active())
        return;
    monitor->TraceList() << sPfRegistro;
    if (monitor->OnLogTrace)
        monitor->OnLogTrace(this, TDBXTraceInfo());
}

bool TdmGeralServer::MonitorAtivo() const
{
    const TSQLMonitor *monitor = MonitorConexao();
    return monitor && monitor->Active();
}
