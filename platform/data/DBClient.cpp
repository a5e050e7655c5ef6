// The client dataset: provider binding, data packets, change log, indexes.
#include "platform/data/DBClient.h"
#include <algorithm>
#include <utility>

namespace {

// `values` with each value `others` assigns (not UnassignedValue()) in its
// place; values beyond the shorter of the two lists stay as they are.
QVector<QVariant> SobrepoeAtribuidos(const TValoresCompactos &values, const QVector<QVariant> &others)
{
    // Starts from a full copy of `values` and overlays only the positions both lists share. With 5
    // values and 3 others, positions 3 and 4 keep their own values, and an unassigned entry in
    // `others` leaves that position unchanged too.
    QVector<QVariant> result = values.toVector();
    for (int i = 0; i < others.size() && i < result.size(); ++i)
        if (!IsUnassigned(others[i]))
            result[i] = others[i];
    return result;
}

} // namespace

TCustomClientDataSet::TCustomClientDataSet(QObject *owner) : TDataSet(owner) {}

TCustomClientDataSet::~TCustomClientDataSet()
{
    // Close runs inside a catch-all so that an error raised while closing never leaves the
    // destructor.
    try {
        Close();
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------
// Provider
// ---------------------------------------------------------------------------
void TCustomClientDataSet::SetProviderName(const QString &name)
{
    // Setting a name drops the direct pointer, so Provider() resolves the name again through
    // FindProvider on each call.
    m_providerName = name;
    m_provider = nullptr;
}

void TCustomClientDataSet::SetProvider(TDataSetProvider *provider)
{
    m_provider = provider;
    // The name follows the object's name so the two never disagree; passing null clears both.
    m_providerName = provider ? provider->objectName() : QString();
}

// A provider set directly wins. Otherwise the name is looked up among the owner's providers, and
// an empty name gives null, which the callers below turn into the "Missing data provider" error.
TDataSetProvider *TCustomClientDataSet::Provider() const
{
    if (m_provider)
        return m_provider;
    if (m_providerName.isEmpty())
        return nullptr;
    return FindProvider(Owner(), m_providerName);
}

void TCustomClientDataSet::FetchParams()
{
    TDataSetProvider *p = Provider();
    if (!p)
        DatabaseError(QStringLiteral("Missing data provider or data packet"), this);
    // The dataset's parameters are replaced by the provider's list, not merged with it.
    m_params = p->GetParams();
}

void TCustomClientDataSet::Execute()
{
    TDataSetProvider *p = Provider();
    if (!p)
        DatabaseError(QStringLiteral("Missing data provider or data packet"), this);
    // The provider gets the address of this dataset's own parameter list, not a copy.
    p->Execute(m_commandText, &m_params);
}

// ---------------------------------------------------------------------------
// Open / packets
// ---------------------------------------------------------------------------
void TCustomClientDataSet::InternalOpen()
{
    // The log and the list of deleted records are emptied first so nothing from an earlier open
    // survives. The source is then chosen in a fixed order: a dataset handed over by AbreDe, then
    // a packet left by OpenPacket, and only then the provider.
    m_log.clear();
    m_deleted.clear();
    if (m_pendingSource) {
        // std::exchange reads and clears the pending source in one step, so a load that throws
        // cannot be replayed by the next Open.
        const TDataSet *origem = std::exchange(m_pendingSource, nullptr);
        const bool toma = std::exchange(m_pendingTake, false);
        DataPacket campos;
        // The field list is built from the origin's fields. The fields this returns, together with
        // the take flag, tell AddLoadedRecordsFrom what to read from the origin.
        const QVector<TField *> lidos = AddPacketFields(origem->Fields(), campos);
        LoadPacket(campos);
        AddLoadedRecordsFrom(*origem, lidos, toma);
        return;
    }
    if (m_hasPendingPacket) {
        // The packet is moved out, and the flag is cleared before loading, so each pending packet
        // is consumed by exactly one open.
        DataPacket packet = std::move(m_pendingPacket);
        m_pendingPacket = DataPacket();
        m_hasPendingPacket = false;
        LoadPacket(packet);
        return;
    }
    TDataSetProvider *p = Provider();
    if (!p)
        DatabaseError(QStringLiteral("Missing data provider or data packet"), this);
    LoadPacket(p->GetRecords(m_commandText, &m_params));
}

void TCustomClientDataSet::LoadPacket(const DataPacket &packet)
{
    // The field definitions are rebuilt from the packet on every load, then the fields are created
    // from them before any row is added.
    FieldDefs().Clear();
    for (const TPacketField &pf : packet.Fields)
        FieldDefs().Add(pf.Name, pf.DataType) = pf;
    CreateFieldsFromDefs();
    for (const TPacketRow &row : packet.Rows) {
        // Rows marked deleted in the packet are not loaded.
        if (row.Status == usDeleted)
            continue;
        // A field left unassigned takes its old value.
        bool completa = true;
        // Example: Values [5, unassigned, "x"] with OldValues [4, 7, "y"] loads as [5, 7, "x"]. A
        // position past the end of OldValues takes a default QVariant.
        for (const QVariant &v : row.Values)
            completa = completa && !IsUnassigned(v);
        if (completa) {
            AddLoadedRecord(row.Values);
            continue;
        }
        QVector<QVariant> values = row.Values;
        for (int i = 0; i < values.size(); ++i)
            if (IsUnassigned(std::as_const(values)[i]))
                values[i] = row.OldValues.value(i);
        AddLoadedRecord(values);
    }
}

// Writes every record in AllRecords, so records hidden by a filter are included. Each row carries
// only current values; old values and the change log are not written. A closed dataset gives an
// empty packet.
DataPacket TCustomClientDataSet::Data() const
{
    DataPacket packet;
    if (!Active())
        return packet;
    const QVector<TField *> fields = AddPacketFields(Fields(), packet);
    packet.Rows.reserve(qsizetype(AllRecords().size()));
    for (const auto &rec : AllRecords()) {
        TPacketRow row;
        row.Values = ReadFieldValues(*rec, fields);
        packet.Rows.push_back(std::move(row));
    }
    return packet;
}

// Opens on the packet given instead of the provider's; a failed open leaves
// no packet behind for the next one.
void TCustomClientDataSet::OpenPacket(DataPacket packet)
{
    m_pendingPacket = std::move(packet);
    m_hasPendingPacket = true;
    try {
        Open();
    } catch (...) {
        // Clears the pending packet so a failed open leaves nothing for the next one, then
        // rethrows the original error.
        m_hasPendingPacket = false;
        m_pendingPacket = DataPacket();
        throw;
    }
}

void TCustomClientDataSet::SetData(const DataPacket &packet)
{
    // Copies the packet and hands it to the overload that takes it by move.
    SetData(DataPacket(packet));
}

void TCustomClientDataSet::SetData(DataPacket &&packet)
{
    // Closing comes first, so a null packet leaves the dataset closed and empty.
    if (Active())
        Close();
    if (packet.IsNull())
        return;
    OpenPacket(std::move(packet));
}

void TCustomClientDataSet::SetDataFrom(const TDataSet &origem)
{
    // Copies from `origem`; TakeDataFrom passes the take flag as true instead.
    AbreDe(origem, false);
}

void TCustomClientDataSet::TakeDataFrom(TDataSet &origem)
{
    AbreDe(origem, true);
}

// The field packet is built here only to test whether `origem` has any data field; with none, the
// dataset stays closed. The pointer to `origem` is kept only for the length of Open and is cleared
// whether Open succeeds or throws.
void TCustomClientDataSet::AbreDe(const TDataSet &origem, bool toma)
{
    if (Active())
        Close();
    // No data field: the Null packet, which opens nothing.
    DataPacket campos;
    AddPacketFields(origem.Fields(), campos);
    if (campos.IsNull())
        return;
    m_pendingSource = &origem;
    m_pendingTake = toma;
    try {
        Open();
    } catch (...) {
        m_pendingSource = nullptr;
        m_pendingTake = false;
        throw;
    }
    m_pendingSource = nullptr;
    m_pendingTake = false;
}

// The provider's member is written here, beside the client it fills: the
// provider's unit knows no client dataset.
void TDataSetProvider::GetRecordsInto(TCustomClientDataSet &destino, const QString &commandText,
                                      const TParams *params)
{
    // LeRegistros hands over the dataset it read together with a flag. When the flag is set, the
    // records are taken with TakeDataFrom; otherwise they are copied with SetDataFrom.
    LeRegistros(commandText, params, [&](TSQLDataSet *ds, bool fechaDepois) {
        if (fechaDepois)
            destino.TakeDataFrom(*ds);
        else
            destino.SetDataFrom(*ds);
    });
}

// The structure comes from FieldDefs when there are any. Otherwise it comes from the persistent
// fields, where only data fields count, so calculated and lookup fields are skipped. The dataset
// then opens on a packet with no rows; with no field from either source it raises.
void TCustomClientDataSet::CreateDataSet()
{
    CheckInactive();
    DataPacket packet;
    if (FieldDefs().Count() > 0) {
        for (const TFieldDef &d : FieldDefs())
            packet.Fields << d;
    } else {
        for (TField *f : Fields()) {
            if (f->FieldKind() != fkData)
                continue;
            TPacketField pf;
            pf.Name = f->FieldName();
            pf.DataType = f->DataType();
            pf.Size = f->Size();
            pf.Precision = f->Precision();
            pf.Required = f->Required();
            pf.ProviderFlags = f->ProviderFlags();
            packet.Fields << pf;
        }
    }
    if (packet.Fields.isEmpty())
        DatabaseError(QStringLiteral("Missing data provider or data packet"), this);
    OpenPacket(std::move(packet));
}

void TCustomClientDataSet::EmptyDataSet()
{
    CheckActive();
    // A pending edit or insert is cancelled first so that its buffer is not posted into the
    // emptied set.
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    // Records are dropped without logging deletions, so a later ApplyUpdates has nothing to send
    // for them.
    AllRecords().clear();
    m_log.clear();
    m_deleted.clear();
    RebuildView(false);
    NotifyDataSetChanged();
    EmitScrolled();
}

void TCustomClientDataSet::InternalClose()
{
    // Unapplied changes are lost when the dataset closes.
    m_log.clear();
    m_deleted.clear();
}

void TCustomClientDataSet::InternalRefresh()
{
    // A refresh would overwrite logged changes, so it is refused while any are pending.
    if (ChangeCount() > 0)
        DatabaseError(QStringLiteral("Must apply updates before refreshing data"), this);
    TDataSetProvider *p = Provider();
    if (!p) {
        RebuildView(true);
        return;
    }
    const DataPacket packet = p->GetRecords(m_commandText, &m_params);
    // The cursor keeps its index, clamped to the new size: at index 7 with 5 rows after reloading,
    // it lands on 4.
    const int pos = CurrentIndex();
    AllRecords().clear();
    // Same structure expected; the values are reloaded in place.
    for (const TPacketRow &row : packet.Rows)
        AddLoadedRecord(row.Values);
    RebuildView(false);
    if (pos >= 0 && RecordCount() > 0)
        SetCursorIndex(qMin(pos, RecordCount() - 1));
}

// ---------------------------------------------------------------------------
// Change log
// ---------------------------------------------------------------------------
void TCustomClientDataSet::InternalPost(Record &rec, bool inserted, const QVector<QVariant> &before)
{
    // With logging off, a post only resets a record that carries no logged insert or modify
    // status; a record already in the log keeps its status.
    if (!m_logChanges) {
        if (rec.Status != usInserted && rec.Status != usModified) {
            rec.Status = usUnmodified;
            rec.Original.clear();
        }
        return;
    }
    // An insert is logged once, by Id. A record already modified or inserted is not logged again
    // and keeps its first Original, so Original holds the values from before the first edit since
    // the log was last emptied.
    if (inserted) {
        rec.Status = usInserted;
        m_log.push_back(rec.Id);
    } else if (rec.Status == usUnmodified) {
        rec.Original = before;
        rec.Status = usModified;
        m_log.push_back(rec.Id);
    }
}

void TCustomClientDataSet::InternalDelete(const RecordPtr &rec)
{
    if (!m_logChanges && rec->Status == usUnmodified)
        return;
    // Deleting a logged insert just drops its log entry, so nothing reaches the database for it.
    if (rec->Status == usInserted) {
        m_log.erase(std::remove(m_log.begin(), m_log.end(), rec->Id), m_log.end());
        return;
    }
    // Only an unmodified record saves its values as Original here. An already modified record
    // keeps the Original it has, so the delta still identifies the row as it was read.
    if (rec->Status == usUnmodified) {
        rec->Original = rec->Values;
        m_log.push_back(rec->Id);
    }
    rec->Status = usDeleted;
    const auto &all = AllRecords();
    // Its position in AllRecords is kept so that RevertRecordPtr can put it back there.
    rec->DeletedPos = std::uint32_t(std::find(all.begin(), all.end(), rec) - all.begin());
    m_deleted.push_back(rec);
}

int TCustomClientDataSet::ChangeCount() const
{
    // Counts changed records, not edits: editing one record three times counts once.
    return int(m_log.size());
}

// Searches live records first and then the deleted ones, with a linear scan of each.
TCustomClientDataSet::RecordPtr TCustomClientDataSet::FindLogged(TBookmark id) const
{
    for (const auto &r : AllRecords())
        if (r->Id == id)
            return r;
    for (const auto &r : m_deleted)
        if (r->Id == id)
            return r;
    return nullptr;
}

// Only data fields go into the delta. Rows follow log order, and `sources` receives the record
// behind each row, so delta row i belongs to sources[i]. Reconcile relies on this, and a log entry
// with no record is skipped in both lists.
DataPacket TCustomClientDataSet::BuildDelta(std::vector<RecordPtr> *sources) const
{
    DataPacket delta;
    QVector<TField *> fields;
    for (TField *f : Fields()) {
        if (f->FieldKind() != fkData)
            continue;
        TPacketField pf;
        pf.Name = f->FieldName();
        pf.DataType = f->DataType();
        pf.Size = f->Size();
        pf.Precision = f->Precision();
        pf.Required = f->Required();
        pf.ReadOnly = f->ReadOnly();
        pf.ProviderFlags = f->ProviderFlags();
        pf.Origin = f->Origin();
        delta.Fields << pf;
        fields << f;
    }
    if (TDataSetProvider *p = Provider(); p && p->DataSet())
        delta.TableName = p->DataSet()->TableName();
    for (TBookmark id : m_log) {
        RecordPtr rec = FindLogged(id);
        if (!rec)
            continue;
        TPacketRow row;
        row.Status = rec->Status;
        for (TField *f : fields) {
            // FieldNo is 1-based, while the value vectors are 0-based.
            const int s = f->FieldNo() - 1;
            switch (rec->Status) {
            case usModified: {
                const QVariant o = rec->Original.value(s);
                const QVariant n = rec->Values.value(s);
                row.OldValues << o;
                // A modified row carries only the fields that changed; two nulls count as equal.
                // Example: Original [1, "a"] and Values [1, "b"] give OldValues [1, "a"] and
                // Values [unassigned, "b"].
                const bool same = IsNullValue(o) == IsNullValue(n) && (IsNullValue(o) || o == n);
                row.Values << (same ? UnassignedValue() : n);
                break;
            }
            case usInserted:
                row.Values << rec->Values.value(s);
                break;
            // A deleted row carries only old values, which identify the row to remove.
            case usDeleted:
                row.OldValues << rec->Original.value(s);
                row.Values << UnassignedValue();
                break;
            default:
                break;
            }
        }
        delta.Rows << row;
        if (sources)
            sources->push_back(rec);
    }
    return delta;
}

DataPacket TCustomClientDataSet::Delta() const
{
    return BuildDelta(nullptr);
}

// Undoes one logged change. A modified record gets its Original back, an inserted record leaves
// AllRecords, and a deleted record is restored at DeletedPos, clamped to the current size. Its Id
// always leaves the log, and calculated values are marked for recalculation.
void TCustomClientDataSet::RevertRecordPtr(const RecordPtr &rec)
{
    auto &all = AllRecords();
    switch (rec->Status) {
    case usModified:
        rec->Values = rec->Original;
        rec->Original.clear();
        rec->Status = usUnmodified;
        rec->CalcValid = false;
        break;
    case usInserted:
        all.erase(std::remove(all.begin(), all.end(), rec), all.end());
        break;
    case usDeleted:
        rec->Values = rec->Original;
        rec->Original.clear();
        rec->Status = usUnmodified;
        rec->CalcValid = false;
        all.insert(all.begin() + std::min(size_t(rec->DeletedPos), all.size()), rec);
        m_deleted.erase(std::remove(m_deleted.begin(), m_deleted.end(), rec), m_deleted.end());
        break;
    default:
        break;
    }
    m_log.erase(std::remove(m_log.begin(), m_log.end(), rec->Id), m_log.end());
}

void TCustomClientDataSet::CancelUpdates()
{
    if (!Active())
        return;
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    // Newest changes first, so deleted rows go back to their places.
    std::vector<TBookmark> log = m_log;
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (RecordPtr rec = FindLogged(*it))
            RevertRecordPtr(rec);
    m_log.clear();
    m_deleted.clear();
    RebuildView(true);
    NotifyDataSetChanged();
    EmitScrolled();
}

// Accepts every change as the new base. Deleted records are dropped for good because their list is
// cleared.
void TCustomClientDataSet::MergeChangeLog()
{
    if (!Active())
        return;
    for (const auto &rec : AllRecords()) {
        rec->Status = usUnmodified;
        rec->Original.clear();
    }
    m_log.clear();
    m_deleted.clear();
}

void TCustomClientDataSet::RevertRecord()
{
    CheckActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    RecordPtr rec = CurrentRecordPtr();
    // Only the current record is reverted; an unmodified one is left as it is.
    if (!rec || rec->Status == usUnmodified)
        return;
    RevertRecordPtr(rec);
    RebuildView(true);
    NotifyDataSetChanged();
}

TUpdateStatus TCustomClientDataSet::UpdateStatus() const
{
    // During an insert, the new row is not yet among the records, so its status is reported
    // directly.
    if (State() == dsInsert)
        return usInserted;
    RecordPtr rec = CurrentRecordPtr();
    return rec ? rec->Status : usUnmodified;
}

int TCustomClientDataSet::ApplyUpdates(int MaxErrors)
{
    CheckActive();
    // Changes must be posted first. With nothing logged, the provider is never called and 0 is
    // returned.
    CheckBrowseMode();
    if (ChangeCount() == 0)
        return 0;
    TDataSetProvider *p = Provider();
    if (!p)
        DatabaseError(QStringLiteral("Missing data provider or data packet"), this);
    std::vector<RecordPtr> sources;
    const DataPacket delta = BuildDelta(&sources);
    // The value returned is the provider's error count.
    const TApplyResult result = p->ApplyUpdates(delta, MaxErrors);
    Reconcile(delta, sources, result);
    return result.ErrorCount;
}

void TCustomClientDataSet::Reconcile(const DataPacket &delta, const std::vector<RecordPtr> &sources,
                                     const TApplyResult &result)
{
    // Merging a record makes it unmodified, takes it out of the log and, if it was deleted, drops
    // it for good.
    auto merge = [&](const RecordPtr &rec) {
        if (rec->Status == usDeleted)
            m_deleted.erase(std::remove(m_deleted.begin(), m_deleted.end(), rec), m_deleted.end());
        rec->Status = usUnmodified;
        rec->Original.clear();
        m_log.erase(std::remove(m_log.begin(), m_log.end(), rec->Id), m_log.end());
    };
    // When the provider rolled back, no row is merged; every change stays logged.
    if (!result.RolledBack)
        for (int i : result.AppliedRows)
            if (i >= 0 && size_t(i) < sources.size())
                merge(sources[size_t(i)]);

    // The guard clears m_valueContext even if the handler throws, so the pointer never outlives
    // `ctx`.
    struct ContextGuard
    {
        ValueContext *&slot;
        ~ContextGuard() { slot = nullptr; }
    };
    for (const TUpdateError &err : result.Errors) {
        if (err.RowIndex < 0 || size_t(err.RowIndex) >= sources.size())
            continue;
        const RecordPtr rec = sources[size_t(err.RowIndex)];
        const TPacketRow &row = delta.Rows[err.RowIndex];
        ValueContext ctx;
        const int n = int(delta.Fields.size());
        // Missing lists are filled to the field count: old values as null, new and current values
        // as unassigned.
        ctx.OldValues = row.OldValues.isEmpty() ? QVector<QVariant>(n) : row.OldValues;
        ctx.NewValues = row.Values.isEmpty() ? QVector<QVariant>(n, UnassignedValue()) : row.Values;
        ctx.CurValues = err.CurValues.isEmpty() ? QVector<QVariant>(n, UnassignedValue()) : err.CurValues;
        // Without a handler the action stays raSkip, which leaves the record in the log to be sent
        // again.
        TReconcileAction action = raSkip;
        {
            m_valueContext = &ctx;
            ContextGuard guard{m_valueContext};
            EReconcileError e(err.Message, err.Context, err.ErrorCode);
            if (OnReconcileError)
                OnReconcileError(this, e, err.UpdateKind, action);
        }
        bool stop = false;
        switch (action) {
        case raSkip:
            break;
        // Stops handling the remaining errors; rows merged above stay merged.
        case raAbort:
            stop = true;
            break;
        case raCancel:
            RevertRecordPtr(rec);
            break;
        // Reverts the change, then lays the database's current values over the record.
        case raRefresh:
            RevertRecordPtr(rec);
            rec->Values = SobrepoeAtribuidos(rec->Values, ctx.CurValues);
            rec->CalcValid = false;
            break;
        // The record stays logged, so the next ApplyUpdates sends the change against the new base.
        case raMerge:
            // The database's values become the base the change is applied on.
            rec->Original = SobrepoeAtribuidos(rec->Original, ctx.CurValues);
            break;
        case raCorrect:
            // Lays over the values the handler assigned in NewValues; the record stays logged to
            // be sent again.
            if (rec->Status != usDeleted)
                rec->Values = SobrepoeAtribuidos(rec->Values, ctx.NewValues);
            rec->CalcValid = false;
            break;
        }
        if (stop)
            break;
    }
    RebuildView(true);
    NotifyDataSetChanged();
}

// ---------------------------------------------------------------------------
// Indexes
// ---------------------------------------------------------------------------
void TCustomClientDataSet::SetIndexFieldNames(const QString &names)
{
    if (Active())
        CheckBrowseMode();
    // Field names and a named index exclude each other: setting one clears the other.
    m_indexFieldNames = names;
    m_indexName.clear();
    if (Active()) {
        // Building the keys looks up each named field, which is what checks the names.
        ActiveIndexKeys();  // validates the names
        RebuildView(true);
        NotifyDataSetChanged();
        EmitScrolled();
    }
}

void TCustomClientDataSet::SetIndexName(const QString &name)
{
    if (Active())
        CheckBrowseMode();
    // The name is checked case-insensitively against the definitions. An empty name is accepted
    // and removes the order.
    if (!name.isEmpty()) {
        bool found = false;
        for (const auto &d : m_indexDefs)
            found = found || d.Name.compare(name, Qt::CaseInsensitive) == 0;
        if (!found)
            DatabaseError(QStringLiteral("Index '%1' not found").arg(name), this);
    }
    m_indexName = name;
    m_indexFieldNames.clear();
    if (Active()) {
        RebuildView(true);
        NotifyDataSetChanged();
        EmitScrolled();
    }
}

void TCustomClientDataSet::AddIndex(const QString &name, const QString &fields, TIndexOptions options,
                                    const QString &descFields, const QString &caseInsFields)
{
    for (auto &d : m_indexDefs)
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
            DatabaseError(QStringLiteral("Index '%1' already exists").arg(name), this);
    // Only stores the definition; the view is not rebuilt here.
    m_indexDefs.push_back({name, fields, options, descFields, caseInsFields});
}

void TCustomClientDataSet::DeleteIndex(const QString &name)
{
    for (int i = 0; i < m_indexDefs.size(); ++i)
        if (m_indexDefs[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
            m_indexDefs.removeAt(i);
            // Deleting the active index falls back to no order. An unknown name is ignored.
            if (m_indexName.compare(name, Qt::CaseInsensitive) == 0)
                SetIndexName(QString());
            return;
        }
}

const TIndexDef *TCustomClientDataSet::ActiveIndexDef() const
{
    if (m_indexName.isEmpty())
        return nullptr;
    for (const auto &d : m_indexDefs)
        if (d.Name.compare(m_indexName, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

QStringList TCustomClientDataSet::IndexFieldList() const
{
    QString names = m_indexFieldNames;
    // A named index's fields take precedence over the field names. Example: " A ; ;B" gives ["A",
    // "B"].
    if (const TIndexDef *d = ActiveIndexDef())
        names = d->Fields;
    QStringList out;
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            out << n.trimmed();
    return out;
}

QVector<TCustomClientDataSet::IndexKey> TCustomClientDataSet::ActiveIndexKeys() const
{
    QVector<IndexKey> keys;
    const TIndexDef *def = ActiveIndexDef();
    auto listOf = [](const QString &s) {
        QStringList out;
        for (const QString &n : s.split(u';', Qt::SkipEmptyParts))
            out << n.trimmed().toUpper();
        return out;
    };
    // Descending and case-insensitive keys come only from a named index; plain field names always
    // sort ascending and case-sensitive. Names are compared in upper case.
    const QStringList desc = def ? listOf(def->DescFields) : QStringList();
    const QStringList caseIns = def ? listOf(def->CaseInsFields) : QStringList();
    for (const QString &n : IndexFieldList()) {
        TField *f = FieldByName(n);
        IndexKey k{0, false, false, f};
        if (def) {
            k.desc = def->Options.testFlag(ixDescending) || desc.contains(n.toUpper());
            k.caseIns = def->Options.testFlag(ixCaseInsensitive) || caseIns.contains(n.toUpper());
        }
        keys << k;
    }
    return keys;
}

bool TCustomClientDataSet::HasOrder() const
{
    // Stores the keys that LessThan sorts by, and clears them when there is no order.
    if (IndexFieldList().isEmpty()) {
        m_sortKeys.clear();
        return false;
    }
    m_sortKeys = ActiveIndexKeys();
    return true;
}

namespace {
int CompareValues(const QVariant &a, const QVariant &b, bool caseIns)
{
    const bool na = IsNullValue(a), nb = IsNullValue(b);
    // Null sorts before any value, and two nulls are equal.
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    // The branch follows the type of `a`, and `b` is converted to it: Int 5 against LongLong 7
    // compares 5 with 7 and gives -1.
    switch (a.metaType().id()) {
    case QMetaType::QString:
        return a.toString().compare(b.toString(), caseIns ? Qt::CaseInsensitive : Qt::CaseSensitive);
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case QMetaType::QDate:
        return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    case QMetaType::QDateTime:
        return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    case QMetaType::QTime:
        return a.toTime() < b.toTime() ? -1 : (b.toTime() < a.toTime() ? 1 : 0);
    case QMetaType::Bool:
        return int(a.toBool()) - int(b.toBool());
    case QMetaType::QByteArray:
        return a.toByteArray().compare(b.toByteArray());
    default:
        return QVariant::compare(a, b) == QPartialOrdering::Less ? -1
             : QVariant::compare(a, b) == QPartialOrdering::Greater ? 1 : 0;
    }
}
} // namespace

int TCustomClientDataSet::CompareRecords(const Record &a, const Record &b,
                                         const QVector<IndexKey> &keys) const
{
    // The first key that differs decides, with the sign flipped for a descending key.
    for (const IndexKey &k : keys) {
        int c = CompareValues(ReadFieldValue(a, k.field), ReadFieldValue(b, k.field), k.caseIns);
        if (k.desc)
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

bool TCustomClientDataSet::LessThan(const Record &a, const Record &b) const
{
    return CompareRecords(a, b, m_sortKeys) < 0;
}

void TCustomClientDataSet::CheckKeyViolation(const Record &rec) const
{
    const TIndexDef *def = ActiveIndexDef();
    // Only a unique or primary index is checked.
    if (!def || !(def->Options & (TIndexOptions(ixUnique) | ixPrimary)))
        return;
    const auto keys = ActiveIndexKeys();
    // The record being edited is skipped by Id, so posting it with its key unchanged does not
    // count as a violation.
    const RecordPtr current = State() == dsEdit ? CurrentRecordPtr() : nullptr;
    for (const auto &other : AllRecords()) {
        if (current && other->Id == current->Id)
            continue;
        bool equal = true;
        for (const IndexKey &k : keys)
            if (CompareValues(ReadFieldValue(rec, k.field), ReadFieldValue(*other, k.field), k.caseIns) != 0) {
                equal = false;
                break;
            }
        if (equal)
            DatabaseError(QStringLiteral("Key violation."), this);
    }
}

bool TCustomClientDataSet::FindKey(const QVariantList &keyValues)
{
    CheckActive();
    CheckBrowseMode();
    const auto keys = ActiveIndexKeys();
    if (keys.isEmpty())
        DatabaseError(QStringLiteral("No index currently active"), this);
    // With fewer values than keys, only the leading keys are compared; extra values are ignored.
    const int n = int(std::min<qsizetype>(keys.size(), keyValues.size()));
    QVector<QVariant> want(n);
    for (int k = 0; k < n; ++k) {
        try {
            want[k] = keys[k].field->Normalize(keyValues[k]);
        } catch (const std::exception &) {
            // A value that cannot be normalized to its field's type gives a failed search instead
            // of an error.
            return false;
        }
    }
    // The visible records are kept in the order of the active index, so the
    // first record with the key is found by halving (look-up tables of
    // thousands of rows are searched once per row of another dataset).
    auto compara = [&](const Record &rec) {
        for (int k = 0; k < n; ++k) {
            int c = CompareValues(ReadFieldValue(rec, keys[k].field), want[k], keys[k].caseIns);
            if (keys[k].desc)
                c = -c;
            if (c != 0)
                return c;
        }
        return 0;
    };
    const auto &view = VisibleRecords();
    // partition_point needs the view to be sorted by these keys. It returns the first record not
    // less than the wanted key, which is then checked for equality.
    const auto primeiro = std::partition_point(view.begin(), view.end(),
                                               [&](const RecordPtr &r) { return compara(*r) < 0; });
    if (primeiro == view.end() || compara(**primeiro) != 0)
        return false;
    SetCursorIndex(int(std::distance(view.begin(), primeiro)));
    return true;
}

void TCustomClientDataSet::FindNearest(const QVariantList &keyValues)
{
    CheckActive();
    CheckBrowseMode();
    const auto keys = ActiveIndexKeys();
    if (keys.isEmpty())
        DatabaseError(QStringLiteral("No index currently active"), this);
    const auto &view = VisibleRecords();
    if (view.empty())
        return;
    // A linear scan stops on the first record at or after the key. When every record is smaller,
    // the cursor goes to the last one.
    for (size_t i = 0; i < view.size(); ++i) {
        int c = 0;
        for (int k = 0; k < keys.size() && k < keyValues.size() && c == 0; ++k) {
            c = CompareValues(ReadFieldValue(*view[i], keys[k].field),
                              keys[k].field->Normalize(keyValues[k]), keys[k].caseIns);
            if (keys[k].desc)
                c = -c;
        }
        if (c >= 0) {
            SetCursorIndex(int(i));
            return;
        }
    }
    SetCursorIndex(int(view.size()) - 1);
}
