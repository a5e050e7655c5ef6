#pragma once
// The dataset provider: serves the rows of its SQL dataset as a data packet
// and applies a client's delta back to the database.
//
// Applying a delta: each row becomes one INSERT, UPDATE or DELETE on the
// provider's table (OnGetTableName, else the table of the dataset's text).
//   - SET / INSERT columns: fields flagged pfInUpdate (changed ones for UPDATE,
//     non-null ones for INSERT);
//   - WHERE by UpdateMode: upWhereAll = every pfInWhere field (old values),
//     upWhereChanged = pfInKey fields plus the changed pfInWhere fields,
//     upWhereKeyOnly = pfInKey fields (no key field: error). Blob fields are
//     never compared; a null old value is compared with IS NULL.
// An UPDATE or DELETE that touches no row is a reconcile error ("Record not
// found or changed by another user"); the row is then re-read by its key and
// the fields whose database value differs from the old value carry that
// current value (CurValues). The whole apply runs in one transaction unless
// the connection is already inside one; when the errors exceed MaxErrors
// (-1 = no limit) the changes are rolled back.
#include "platform/data/DataPacket.h"
#include "platform/data/SqlExpr.h"
#include <QObject>
#include <QPointer>
#include <functional>

enum TProviderOption {
    poFetchBlobsOnDemand = 0x1, poFetchDetailsOnDemand = 0x2, poIncFieldProps = 0x4,
    poCascadeDeletes = 0x8, poCascadeUpdates = 0x10, poReadOnly = 0x20, poAllowMultiRecordUpdates = 0x40,
    poDisableInserts = 0x80, poDisableEdits = 0x100, poDisableDeletes = 0x200, poNoReset = 0x400,
    poAutoRefresh = 0x800, poPropogateChanges = 0x1000, poAllowCommandText = 0x2000,
    poRetainServerOrder = 0x4000, poUseQuoteChar = 0x8000
};
Q_DECLARE_FLAGS(TProviderOptions, TProviderOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderOptions)

// One row the provider could not apply.
struct TUpdateError
{
    int RowIndex = -1;           // index into the delta's Rows
    TUpdateKind UpdateKind = ukModify;
    QString Message;
    QString Context;
    int ErrorCode = 0;
    QVector<QVariant> CurValues; // per field; UnassignedValue() where not in conflict
};

struct TApplyResult
{
    int ErrorCount = 0;
    QVector<TUpdateError> Errors;
    QVector<int> AppliedRows;    // delta rows written to the database
    bool RolledBack = false;     // errors exceeded MaxErrors
};

class TCustomClientDataSet;

class TDataSetProvider : public QObject
{
    Q_OBJECT
public:
    explicit TDataSetProvider(QObject *owner = nullptr);
    ~TDataSetProvider() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }

    TSQLDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TSQLDataSet *ds) { m_dataSet = ds; }
    TProviderOptions Options() const { return m_options; }
    void SetOptions(TProviderOptions o) { m_options = o; }
    TUpdateMode UpdateMode() const { return m_updateMode; }
    void SetUpdateMode(TUpdateMode m) { m_updateMode = m; }

    // Opens the dataset (with the client's text when poAllowCommandText
    // allows it and the text is not empty, and with the client's parameter
    // values when it sends any), packs every row, and closes the dataset again
    // when it was closed before.
    DataPacket GetRecords(const QString &commandText = {}, const TParams *params = nullptr);
    // What destino.SetData(GetRecords(commandText, params)) does, with no
    // packet in between: the client takes copies of the query's records as
    // they are kept, and no value is turned into a QVariant and back.
    void GetRecordsInto(TCustomClientDataSet &destino, const QString &commandText = {},
                        const TParams *params = nullptr);
    // Parameters of the dataset (what a client fetches).
    TParams GetParams() const;
    // Runs the dataset's text (or the client's) as a statement.
    void Execute(const QString &commandText = {}, const TParams *params = nullptr);
    TApplyResult ApplyUpdates(const DataPacket &delta, int maxErrors);
    // Re-reads one row by its key fields (pfInKey, else every pfInWhere
    // field) from the values given; empty when not found.
    QVector<QVariant> ReadCurrentRow(const DataPacket &meta, const QVector<QVariant> &keyValues);

    std::function<void(QObject *Sender, TDataSet *DataSet, QString &TableName)> OnGetTableName;
    std::function<void(QObject *Sender, QVariant &OwnerData)> BeforeGetRecords, AfterGetRecords;
    std::function<void(QObject *Sender, QVariant &OwnerData)> BeforeExecute, AfterExecute;
    std::function<void(QObject *Sender, QVariant &OwnerData)> BeforeApplyUpdates, AfterApplyUpdates;

private:
    QString ResolveTableName();
    // The frame of GetRecords: the events, the text and parameters, the
    // dataset opened for `le` and closed again when it was closed before.
    // `le` learns whether the dataset is closed right after it (it was not
    // open before, or it was re-opened with other text or parameters).
    void LeRegistros(const QString &commandText, const TParams *params,
                     const std::function<void(TSQLDataSet *, bool)> &le);

    QPointer<TSQLDataSet> m_dataSet;
    TProviderOptions m_options;
    TUpdateMode m_updateMode = upWhereAll;
};

// Providers are components of a server module: finds the child of `module`
// (direct children, component order) whose name matches, ignoring case as the
// component look-up does. nullptr when none.
TDataSetProvider *FindProvider(const QObject *module, const QString &name);
