#pragma once
// TSQLMonitor: the dbExpress SQL monitor stand-in. Bound to a connection
// (SetSQLConnection) and switched on (SetActive), it receives from that
// connection one trace line per statement run and per query opened: the SQL
// text as the connection hands it to the engine, just before it does so (the
// connection's log-in parameters are never traced). Each line is added to
// TraceList and then OnLogTrace is fired with the monitor as sender.
//
// An exception thrown by OnLogTrace (a trace file that cannot be written)
// reaches the caller of the traced call, and the statement does not run.
// Clones of a connection (TSQLConnection::CloneConnection) carry no monitor.
#include "platform/data/SqlExpr.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

// What a traced call reports (dbExpress TDBXTraceInfo). A line added by hand
// to the trace list is announced with an empty record.
struct TDBXTraceInfo
{
    enum TTraceFlag { Nenhum = 0, Execute = 1, Abertura = 2 };
    QString Message;
    TTraceFlag TraceFlag = Nenhum;
};

class TSQLMonitor : public QObject
{
    Q_OBJECT
public:
    explicit TSQLMonitor(QObject *owner = nullptr) : QObject(owner) {}
    ~TSQLMonitor() override;

    bool Active() const { return FActive; }
    void SetActive(bool v) { FActive = v; }
    TSQLConnection *SQLConnection() const { return FSQLConnection; }
    // Unbinds from the previous connection and binds to `c` (null: none).
    void SetSQLConnection(TSQLConnection *c);
    QStringList &TraceList() { return FTraceList; }
    const QStringList &TraceList() const { return FTraceList; }

    std::function<void(QObject *Sender, const TDBXTraceInfo &TraceInfo)> OnLogTrace;

    // Called by the bound connection while the monitor is active: adds the
    // message to the trace list and fires OnLogTrace.
    void Rastreia(const TDBXTraceInfo &TraceInfo);

private:
    bool FActive = false;
    QPointer<TSQLConnection> FSQLConnection;
    QStringList FTraceList;
};
