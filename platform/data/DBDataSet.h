#pragma once
// The dataset base every module keeps its data in: records, state,
// navigation, editing, filters and events.
//
// Every class is a QObject child of its owner (the data module or form): the
// component name is objectName(), and providers are found by that name.

#include "platform/data/DBAggregates.h"
#include "platform/data/DBErrors.h"
#include "platform/data/DBEvents.h"
#include "platform/data/DBFields.h"
#include "platform/data/DBParams.h"
#include "platform/data/DBTypes.h"
#include "platform/data/DBValoresCompactos.h"

#include <cstdint>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

using TBookmark = qint64;  // identity of a record; 0 = none

// The dataset base: fields, an in-memory record store, cursor and state.
// Descendants fill the store when opening (TSQLDataSet from a query,
// TClientDataSet from a provider or a data packet).
//
// Records are addressed two ways: the cursor (First/Next/RecNo, what the
// Delphi-shaped code uses) and by position in the visible order (filter and
// index applied) through RecordCount/ValueAt/DisplayTextAt, which read record
// N without moving the cursor or firing scroll events (grids).
class TDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TDataSet(QObject *owner = nullptr);
    ~TDataSet() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    QObject *Owner() const { return parent(); }

    // --- structure ---------------------------------------------------------
    TFields &Fields() { return m_fields; }
    const TFields &Fields() const { return m_fields; }
    int FieldCount() const { return m_fields.Count(); }
    TField *FindField(const QString &name) const { return m_fields.FindField(name); }
    TField *FieldByName(const QString &name) const;
    QStringList GetFieldNames() const;
    TFieldDefs &FieldDefs() { return m_fieldDefs; }
    const TFieldDefs &FieldDefs() const { return m_fieldDefs; }
    // True when the fields were created by code before opening (persistent);
    // otherwise they are made from FieldDefs at open and freed at close.
    bool DefaultFields() const { return m_defaultFields; }
    // Values of several fields (";"-separated) as a list, or one value.
    QVariant FieldValues(const QString &fieldNames) const;
    void SetFieldValues(const QString &fieldNames, const QVariant &values);

    // --- state -------------------------------------------------------------
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active);
    void Open();
    void Close();
    TDataSetState State() const { return m_state; }
    bool Modified() const { return m_modified; }
    virtual bool CanModify() const;

    // --- navigation ----------------------------------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    int RecordCount() const;
    // 1-based position of the cursor in the visible order; -1 when none.
    int RecNo() const;
    void SetRecNo(int recNo);
    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark bookmark);
    bool BookmarkValid(TBookmark bookmark) const;
    void Refresh();
    void Resync() { RebuildView(true); }

    // --- editing -------------------------------------------------------------
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();  // posts a pending edit
    void AppendRecord(const QVariantList &values);
    void InsertRecord(const QVariantList &values);
    void ClearFields();

    // --- search and filter ---------------------------------------------------
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = {});
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues,
                    const QString &resultFields) const;
    QString Filter() const { return m_filter; }
    void SetFilter(const QString &filter);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(TFilterOptions o);

    // --- controls ----------------------------------------------------------------
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // --- grid access (no scrolling) ------------------------------------------------
    // recIndex is 0-based in the visible order; fieldIndex indexes Fields().
    QVariant ValueAt(int recIndex, int fieldIndex) const;
    QString DisplayTextAt(int recIndex, int fieldIndex) const;
    // The values of `fields` (data fields of this dataset) of a visible
    // record, in the order given: what a data packet row holds. When the
    // fields are the data fields in slot order the record's own value list is
    // answered (shared, not copied).
    QVector<QVariant> ValuesAt(int recIndex, const QVector<TField *> &fields) const;
    // 0-based visible position of the cursor (-1 when none).
    int CurrentIndex() const { return m_cur; }

    // --- events ----------------------------------------------------------------------
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord;
    TDataSetNotifyEvent OnCalcFields;
    TFilterRecordEvent OnFilterRecord;

signals:
    // Opened or closed (fields may have changed).
    void activeChanged(bool active);
    // Records added, removed, reordered or reloaded: re-read everything.
    void dataSetChanged();
    // The field list or a field's display properties changed.
    void layoutChanged();
    // One record's values changed (visible position).
    void recordChanged(int recIndex);
    // The cursor moved (visible position, -1 when none).
    void recordScrolled(int recIndex);
    void stateChanged(int state);

protected:
    // One record of the store. Its values are kept in compact blocks (one
    // allocation each, QVariants built only when a field is read): a result
    // of 100,000 rows is held in a fraction of what one QVariant per field
    // took.
    struct Record
    {
        TBookmark Id = 0;
        TValoresCompactos Values;     // data fields by slot
        TValoresCompactos Original;   // values before the pending change
        TValoresCompactos Calc;       // calculated/lookup fields by slot
        // The three below share one word: with the shared pointer's counts a
        // record then fills a 64-byte heap block instead of an 80-byte one,
        // 1.6 MB less on a result of 100,000 rows.
        std::uint32_t DeletedPos = 0; // natural position when it was deleted
        TUpdateStatus Status : 8 = usUnmodified;
        bool CalcValid = false;
    };
    static_assert(sizeof(void *) != 8 || sizeof(Record) <= 40, "a record no longer fits its 64-byte block");
    using RecordPtr = std::shared_ptr<Record>;

    // Descendants: fill FieldDefs (when the fields are not persistent) and the
    // records, by calling AddLoadedRecord, inside InternalOpen.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Called after a record was posted/deleted (client datasets log changes).
    virtual void InternalPost(Record &rec, bool inserted, const QVector<QVariant> &before);
    virtual void InternalDelete(const RecordPtr &rec);
    virtual void InternalCancel() {}
    virtual void InternalRefresh();
    // Order of the visible records (index), and whether a record is visible.
    virtual bool LessThan(const Record &a, const Record &b) const;
    virtual bool HasOrder() const { return false; }
    virtual bool RecordAccepted(const Record &rec) const;
    // Uniqueness check before a post (active unique index).
    virtual void CheckKeyViolation(const Record &rec) const;

    void CreateFieldsFromDefs();
    void BindFieldSlots();
    void AddLoadedRecord(const QVector<QVariant> &values);
    // AddLoadedRecord for each visible record of `origem` with the values of
    // `fields` (its data fields, as AddPacketFields answers them). Where they
    // are its records' own values and this dataset's data fields have the
    // same types and sizes, the values are copied as they are kept; with
    // `partilha` those records are taken over rather than copied, which is
    // only sound when `origem` is closed right after and never edited.
    void AddLoadedRecordsFrom(const TDataSet &origem, const QVector<TField *> &fields, bool partilha = false);
    void ClearRecords();
    // Rebuilds the visible order; the cursor stays on focusId (or on the
    // current record with keepCursor) when it is still visible.
    void RebuildView(bool keepCursor, TBookmark focusId = 0);
    void NotifyDataSetChanged();
    void NotifyLayoutChanged();
    void SetState(TDataSetState s);
    void DoAfterScroll();
    void EmitScrolled();
    // Moves the cursor to a visible position with the scroll events.
    void SetCursorIndex(int index);
    RecordPtr CurrentRecordPtr() const;
    const Record *ActiveRecord() const;  // edit buffer, calc record or current
    Record *EditBuffer() { return m_editBuffer.get(); }
    void EnsureCalc(const Record &rec) const;
    TBookmark NextId() { return ++m_lastId; }
    QVariant ReadFieldValue(const Record &rec, const TField *field) const;
    // The record's values of `fields`, as ValuesAt answers them.
    QVector<QVariant> ReadFieldValues(const Record &rec, const QVector<TField *> &fields) const;
    std::vector<RecordPtr> &AllRecords() { return m_records; }
    const std::vector<RecordPtr> &AllRecords() const { return m_records; }
    const std::vector<RecordPtr> &VisibleRecords() const { return m_view; }
    int DataFieldCount() const { return m_dataSlots; }
    void CheckActive() const;
    void CheckInactive() const;
    // Reconciliation context: while set, OldValue/NewValue/CurValue read it.
    struct ValueContext
    {
        QVector<QVariant> OldValues, NewValues, CurValues;  // by data slot
    };
    ValueContext *m_valueContext = nullptr;

private:
    friend class TField;
    void DoOpen();
    void SetFieldValueInternal(TField *field, const QVariant &value);
    void DestroyFields();
    void DiscardEdit();
    void StartInsert(bool beforeCurrent);
    bool ParkOnEmptyView();
    bool MatchValue(const Record &rec, TField *field, const QVariant &value,
                    TLocateOptions options) const;
    QVector<TField *> FieldList(const QString &names) const;
    void MoveCursorTo(int index, bool fireEvents = true);
    bool EvaluateFilter(const Record &rec) const;

    TFields m_fields;
    TFieldDefs m_fieldDefs;
    bool m_defaultFields = true;
    int m_dataSlots = 0;
    int m_calcSlots = 0;
    TDataSetState m_state = dsInactive;
    std::vector<RecordPtr> m_records;  // every live record, natural order
    std::vector<RecordPtr> m_view;     // visible records, in order
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    std::unique_ptr<Record> m_editBuffer;
    QVector<QVariant> m_editBefore;
    TBookmark m_insertBeforeId = 0;  // insert position (0 = append)
    std::vector<int> m_defToSlot;    // FieldDefs index -> data slot (-1 = unused)
    mutable const Record *m_calcRecord = nullptr;
    TBookmark m_lastId = 0;
    QString m_filter;
    bool m_filtered = false;
    TFilterOptions m_filterOptions;
    std::shared_ptr<void> m_filterExpr;  // parsed filter
    int m_disableCount = 0;
    bool m_pendingChange = false;
};
