#pragma once
// The database connection and the SQL dataset over Qt SQL.
//
// TSQLConnection stands for the dbExpress connection: a driver name and a
// list of "Name=Value" parameters (DataBase, User_Name, Password, HostName,
// EnableBCD...) that are turned into a QSqlDatabase when it connects.
// TSQLDataSet runs its CommandText with its Params and holds the rows in
// memory (read-only, as the dbExpress dataset).
//
// Firebird through QIBASE: the connection character set is UTF8; CHAR columns
// come back cut to their declared size, VARCHAR sizes are in characters, text
// blobs are decoded as UTF-8, NUMERIC/DECIMAL values are rounded to their
// scale (the driver hands them over as binary doubles). With EnableBCD=False
// (the dbExpress parameter) NUMERIC columns with decimals become TFloatField;
// otherwise TBCDField (precision up to 18 and scale up to 4) or TFMTBCDField.
#include "platform/data/DB.h"
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <atomic>
#include <functional>

class QThread;

// The ODBC connection string of a SQL Server reached through FreeTDS, the
// server and the database brace-quoted as ODBC requires.
QString ConexaoODBCFreeTDS(const QString &Servidor, const QString &Banco);

class TSQLMonitor;

// A transaction begun on a connection (dbExpress TDBXTransaction).
class TDBXTransaction
{
public:
    explicit TDBXTransaction(class TSQLConnection *c) : m_connection(c) {}
    TSQLConnection *Connection() const { return m_connection; }

private:
    TSQLConnection *m_connection;
};

class TSQLConnection : public QObject
{
    Q_OBJECT
public:
    explicit TSQLConnection(QObject *owner = nullptr);
    ~TSQLConnection() override;

    // dbExpress names ("Firebird", "MSSQL", "DevartSQLServer", "ORACLE"...).
    QString DriverName() const { return m_driverName; }
    void SetDriverName(const QString &name) { m_driverName = name; }
    QString ConnectionName() const { return m_connectionName; }
    void SetConnectionName(const QString &name) { m_connectionName = name; }
    QString GetDriverFunc() const { return m_getDriverFunc; }
    void SetGetDriverFunc(const QString &v) { m_getDriverFunc = v; }
    QString LibraryName() const { return m_libraryName; }
    void SetLibraryName(const QString &v) { m_libraryName = v; }
    QString VendorLib() const { return m_vendorLib; }
    void SetVendorLib(const QString &v) { m_vendorLib = v; }
    bool LoginPrompt() const { return m_loginPrompt; }
    void SetLoginPrompt(bool v) { m_loginPrompt = v; }
    bool LoadParamsOnConnect() const { return m_loadParamsOnConnect; }
    void SetLoadParamsOnConnect(bool v) { m_loadParamsOnConnect = v; }
    // "Name=Value" lines, in order.
    QStringList &Params() { return m_params; }
    const QStringList &Params() const { return m_params; }
    QString ParamValue(const QString &name) const;  // case-insensitive; "" when absent

    // Qt driver used ("QIBASE", "QODBC"...). Empty = chosen from DriverName:
    // Firebird/InterBase names give QIBASE, every other name QODBC.
    QString QtDriver() const;
    void SetQtDriver(const QString &driver) { m_qtDriver = driver; }
    // Extra Qt connect options (QSqlDatabase::setConnectOptions).
    QString ConnectOptions() const { return m_connectOptions; }
    void SetConnectOptions(const QString &o) { m_connectOptions = o; }
    // Replaces the default mapping of parameters to the Qt connection.
    std::function<void(TSQLConnection &, QSqlDatabase &)> OnConfigure;
    // Uses a Qt connection opened elsewhere (tests, tools): the connection is
    // then considered connected and is not closed by Close().
    void UseDatabase(const QSqlDatabase &db);

    bool Connected() const;
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    QSqlDatabase Database() const;
    // Database kind of the Qt driver: "INTERBASE" for QIBASE, "" otherwise.
    bool IsFirebird() const;
    bool EnableBCD() const;

    // --- transactions (one at a time, as the Qt connection allows) ----------
    bool InTransaction() const { return m_inTransaction; }
    TDBXTransaction *BeginTransaction(TDBXIsolation isolation = ReadCommitted);
    void CommitFreeAndNil(TDBXTransaction *&transaction);
    void RollbackFreeAndNil(TDBXTransaction *&transaction);
    void RollbackIncompleteFreeAndNil(TDBXTransaction *&transaction);

    // Runs a text directly (no preparing, no parameters); rows affected.
    int ExecuteDirect(const QString &sql);
    // Prepares and runs a statement with ":Name" parameters; rows affected.
    int Execute(const QString &sql, const TParams *params);
    // A new connection with the same settings (not connected).
    TSQLConnection *CloneConnection(QObject *owner = nullptr) const;

    std::function<void(QObject *Sender)> BeforeConnect, AfterConnect, BeforeDisconnect,
        AfterDisconnect;

    // --- SQL monitors (platform/data/SqlMonitor.h) ----------------------------
    // Bound by TSQLMonitor::SetSQLConnection.
    void AddMonitor(TSQLMonitor *monitor);
    void RemoveMonitor(TSQLMonitor *monitor);
    // Hands the text about to be run to every bound, active monitor (a
    // statement when `abertura` is false, a query being opened when true).
    // A monitor's failure propagates: the caller then does not run the text.
    void TraceCommand(const QString &sql, bool abertura);

    // --- use from a worker thread ---------------------------------------------
    // The Qt connection answers only on the thread that owns its driver. A
    // long statement runs on a worker so that the window keeps painting:
    // EmprestaPara, called on the owning thread while nothing else uses the
    // connection, hands the driver to that thread (raises when it is lent
    // already); Devolve, called on the worker when it is done, hands it back
    // to `dono`. While it is lent, Emprestada() is true: code of the owning
    // thread (timers) leaves the connection alone, and Database() answers an
    // invalid connection there, so a call that does not look fails instead of
    // running on the worker's connection at the same time.
    void EmprestaPara(QThread *thread);
    void Devolve(QThread *dono);
    bool Emprestada() const { return m_emprestada.load(std::memory_order_acquire); }

private:
    QList<QPointer<TSQLMonitor>> m_monitors;
    QString m_driverName, m_connectionName, m_getDriverFunc, m_libraryName, m_vendorLib;
    bool m_loginPrompt = false;
    bool m_loadParamsOnConnect = false;
    QStringList m_params;
    QString m_qtDriver;
    QString m_connectOptions;
    QString m_qtName;          // our QSqlDatabase connection name
    bool m_external = false;   // the Qt connection exists already (UseDatabase, clones of it)
    bool m_ownsQt = true;      // remove the Qt connection when destroyed
    bool m_inTransaction = false;
    std::atomic<bool> m_emprestada{false};
};

enum TSQLCommandType { ctQuery, ctTable, ctStoredProc };

class TSQLDataSet : public TDataSet
{
    Q_OBJECT
public:
    explicit TSQLDataSet(QObject *owner = nullptr);
    ~TSQLDataSet() override;

    TSQLConnection *SQLConnection() const { return m_connection; }
    void SetSQLConnection(TSQLConnection *c) { m_connection = c; }
    QString CommandText() const { return m_commandText; }
    // Sets the text; with ParamCheck the parameters are rebuilt from its
    // ":Name" markers (values of parameters that keep their name are kept).
    void SetCommandText(const QString &sql);
    TSQLCommandType CommandType() const { return m_commandType; }
    void SetCommandType(TSQLCommandType t) { m_commandType = t; }
    TParams &Params() { return m_params; }
    const TParams &Params() const { return m_params; }
    TParam &ParamByName(const QString &name) { return m_params.ParamByName(name); }
    bool ParamCheck() const { return m_paramCheck; }
    void SetParamCheck(bool v) { m_paramCheck = v; }
    bool GetMetadata() const { return m_getMetadata; }
    void SetGetMetadata(bool v) { m_getMetadata = v; }
    int MaxBlobSize() const { return m_maxBlobSize; }
    void SetMaxBlobSize(int v) { m_maxBlobSize = v; }
    // Runs the text as a statement that returns no rows; ExecDirect runs it
    // without preparing (and without parameters). Answers the rows affected.
    int ExecSQL(bool ExecDirect = false);
    // Table the text reads from (first name after FROM), for providers.
    QString TableName() const;
    bool CanModify() const override { return false; }

protected:
    void InternalOpen() override;

private:
    QPointer<TSQLConnection> m_connection;
    QString m_commandText;
    TSQLCommandType m_commandType = ctQuery;
    TParams m_params;
    bool m_paramCheck = true;
    bool m_getMetadata = true;
    int m_maxBlobSize = -1;
    QString m_tableName;
};

// Builds the field definition (type, size, precision) of a column of a Qt
// result the way the dbExpress driver would, and reads its value.
struct TSqlColumnInfo
{
    TFieldDef Def;
    int Scale = 0;          // NUMERIC scale (rounding of values)
    bool TextBlob = false;  // BLOB SUB_TYPE TEXT
    int CharBytes = 1;      // bytes per character of the connection
};

// ---- SQL monitor -------------------------------------------------------------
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
