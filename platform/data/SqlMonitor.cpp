/*
 * Keeps the monitor registered with at most one connection and drops that registration on
 * destruction. Rastreia records each trace message and then passes it to OnLogTrace.
 */
#include "platform/data/SqlMonitor.h"

#include "platform/data/SqlExpr.h"

TSQLMonitor::~TSQLMonitor()
{
    if (FSQLConnection)
        FSQLConnection->RemoveMonitor(this);
}

void TSQLMonitor::SetSQLConnection(TSQLConnection *c)
{
    if (FSQLConnection == c)
        return;
    if (FSQLConnection)
        FSQLConnection->RemoveMonitor(this);
    FSQLConnection = c;
    if (c)
        c->AddMonitor(this);
}

void TSQLMonitor::Rastreia(const TDBXTraceInfo &TraceInfo)
{
    FTraceList << TraceInfo.Message;
    if (OnLogTrace)
        OnLogTrace(this, TraceInfo);
}
