#pragma once
// The client dataset: an in-memory dataset that reads its rows through a
// provider (or from a data packet), keeps a change log of what is edited, and
// applies it through the provider.
//
//   TClientDataSet cds(module);
//   cds.setObjectName("cdsEmpresa");
//   cds.SetProvider(server->dspEmpresa);        // or SetProviderName("dspEmpresa")
//   cds.SetCommandText("select * from GER_EMPRESA");
//   cds.Open();
//   cds.Edit(); cds.FieldByName("NOME")->SetAsString("X"); cds.Post();
//   if (cds.ApplyUpdates(-1) > 0) ...            // OnReconcileError was called
//
// Change log: every posted insert/edit and every delete is logged with the
// original values; ChangeCount counts logged records, CancelUpdates undoes
// them, MergeChangeLog makes them the base data. With LogChanges off edits go
// straight to the base data.
//
// Indexes: IndexFieldNames ("A;B", ascending, case-sensitive) or IndexName of
// an index added with AddIndex (options ixPrimary/ixUnique/ixDescending/
// ixCaseInsensitive). A unique index refuses a duplicate key on Post ("Key
// violation."). FindKey/FindNearest search the active index's fields.
//
// Filter: Delphi filter expressions: comparisons (= <> < > <= >=) of fields
// and literals ('text' with '' for a quote, numbers, dates as 'dd/mm/yyyy'),
// IS NULL / IS NOT NULL, LIKE with % and _, AND / OR / NOT and parentheses;
// a text literal ending in "*" compares as a prefix (unless
// foNoPartialCompare). OnFilterRecord applies too while Filtered.
#include "platform/data/DataPacket.h"
#include "platform/data/DB.h"
#include "platform/data/Provider.h"
#include <QPointer>

enum TIndexOption { ixPrimary = 0x1, ixUnique = 0x2, ixDescending = 0x4, ixCaseInsensitive = 0x8 };
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

struct TIndexDef
{
    QString Name;
    QString Fields;              // ";"-separated
    TIndexOptions Options;
    QString DescFields;          // fields sorted descending
    QString CaseInsFields;       // fields compared ignoring case
};

class TCustomClientDataSet : public TDataSet
{
    Q_OBJECT
public:
    explicit TCustomClientDataSet(QObject *owner = nullptr);
    ~TCustomClientDataSet() override;

    // --- provider ----------------------------------------------------------
    QString ProviderName() const { return m_providerName; }
    // Sets the name; the provider is looked up at open among the components
    // of the owner (Owner()) unless one was given with SetProvider.
    void SetProviderName(const QString &name);
    // Binds a provider object directly (in-process server twin).
    void SetProvider(TDataSetProvider *provider);
    TDataSetProvider *Provider() const;   // bound or found by name; may be null
    bool HasProvider() const { return Provider() != nullptr; }
    // The remote server of the original; only "none" exists here.
    void SetRemoteServer(std::nullptr_t) {}
    QString CommandText() const { return m_commandText; }
    void SetCommandText(const QString &sql) { m_commandText = sql; }
    TParams &Params() { return m_params; }
    const TParams &Params() const { return m_params; }
    TParam &ParamByName(const QString &name) { return m_params.ParamByName(name); }
    void FetchParams();
    // Runs the command text through the provider as a statement.
    void Execute();

    // --- data packets --------------------------------------------------------
    // The rows as they are now (pending changes included, no change log).
    DataPacket Data() const;
    // Replaces structure and rows (opens the dataset; no change log).
    void SetData(const DataPacket &packet);
    void SetData(DataPacket &&packet);   // takes the packet's rows over
    // SetData(a packet of the data fields and visible rows of `origem`),
    // the records' values copied as they are kept.
    void SetDataFrom(const TDataSet &origem);
    // SetDataFrom for an origin that is closed right after (a provider's
    // query opened for this read): its records are taken over, not copied.
    void TakeDataFrom(TDataSet &origem);
    // The pending changes (see DataPacket.h).
    DataPacket Delta() const;
    // Creates an empty dataset from FieldDefs (or the persistent fields).
    void CreateDataSet();
    void EmptyDataSet();

    // --- change log ----------------------------------------------------------
    int ChangeCount() const;
    bool LogChanges() const { return m_logChanges; }
    void SetLogChanges(bool v) { m_logChanges = v; }
    // Applies the pending changes through the provider; OnReconcileError is
    // called for each failed row. Answers the number of errors.
    int ApplyUpdates(int MaxErrors);
    void CancelUpdates();
    void MergeChangeLog();
    void RevertRecord();
    TUpdateStatus UpdateStatus() const;
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    bool CanModify() const override { return !m_readOnly; }

    // --- indexes -------------------------------------------------------------
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString &names);
    QString IndexName() const { return m_indexName; }
    void SetIndexName(const QString &name);
    void AddIndex(const QString &name, const QString &fields, TIndexOptions options = {},
                  const QString &descFields = {}, const QString &caseInsFields = {});
    void DeleteIndex(const QString &name);
    const QVector<TIndexDef> &IndexDefs() const { return m_indexDefs; }
    // Fields of the active index (IndexFieldNames or IndexName); empty = none.
    QStringList IndexFieldList() const;
    bool FindKey(const QVariantList &keyValues);
    void FindNearest(const QVariantList &keyValues);

    TAggregates &Aggregates() { return m_aggregates; }
    const TAggregates &Aggregates() const { return m_aggregates; }

    TReconcileErrorEvent OnReconcileError;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalPost(Record &rec, bool inserted, const QVector<QVariant> &before) override;
    void InternalDelete(const RecordPtr &rec) override;
    void InternalRefresh() override;
    bool LessThan(const Record &a, const Record &b) const override;
    bool HasOrder() const override;
    void CheckKeyViolation(const Record &rec) const override;

private:
    void AbreDe(const TDataSet &origem, bool toma);
    struct IndexKey { int slot; bool desc; bool caseIns; TField *field; };
    QVector<IndexKey> ActiveIndexKeys() const;
    const TIndexDef *ActiveIndexDef() const;
    void LoadPacket(const DataPacket &packet);
    void OpenPacket(DataPacket packet);
    void Reconcile(const DataPacket &delta, const std::vector<RecordPtr> &sources,
                   const TApplyResult &result);
    RecordPtr FindLogged(TBookmark id) const;
    DataPacket BuildDelta(std::vector<RecordPtr> *sources) const;
    void RevertRecordPtr(const RecordPtr &rec);
    int CompareRecords(const Record &a, const Record &b, const QVector<IndexKey> &keys) const;

    QString m_providerName;
    QPointer<TDataSetProvider> m_provider;
    QString m_commandText;
    TParams m_params;
    bool m_logChanges = true;
    bool m_readOnly = false;
    // Deleted records still in the change log (their original values).
    std::vector<RecordPtr> m_deleted;
    // Pending change order (for ChangeCount and Delta): ids of changed records.
    std::vector<TBookmark> m_log;
    QString m_indexFieldNames;
    QString m_indexName;
    // Keys of the active index, taken once per rebuild of the order.
    mutable QVector<IndexKey> m_sortKeys;
    QVector<TIndexDef> m_indexDefs;
    TAggregates m_aggregates;
    DataPacket m_pendingPacket;
    bool m_hasPendingPacket = false;
    const TDataSet *m_pendingSource = nullptr;  // SetDataFrom while it opens
    bool m_pendingTake = false;                  // TakeDataFrom while it opens
};

class TClientDataSet : public TCustomClientDataSet
{
    Q_OBJECT
public:
    explicit TClientDataSet(QObject *owner = nullptr) : TCustomClientDataSet(owner) {}
};
