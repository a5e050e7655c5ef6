// The dataset base: record store, visible order, cursor, state and editing.
#include "platform/data/DBDataSet.h"
#include "platform/data/DBFilter.h"
#include <algorithm>

namespace {

// Makes a record the one fields read (calculated fields, filters, texts of
// rows that are not current) for the length of a scope.
template <class P>
class CalcRecordScope
{
public:
    // The slot's value on entry is kept and written back by the destructor, so a nested scope
    // hands back the outer record and an exception leaves the slot as it was.
    CalcRecordScope(P &slot, P rec) : m_slot(slot), m_saved(slot) { m_slot = rec; }
    ~CalcRecordScope() { m_slot = m_saved; }

private:
    P &m_slot;
    P m_saved;
};

} // namespace

TDataSet::TDataSet(QObject *owner) : QObject(owner) {}

TDataSet::~TDataSet()
{
    // Descendants already closed; fields are owned here.
    DestroyFields();
}

// The collection hands its fields over in one step before any is deleted, and each field's dataset
// link is cleared first, so a field being destroyed no longer points at this dataset.
void TDataSet::DestroyFields()
{
    const std::vector<TField *> list = m_fields.Esvazia();
    for (TField *f : list) {
        f->m_dataSet = nullptr;
        delete f;
    }
}

// A name that is not found ends in DatabaseError. Nothing is returned after that call, so the
// function relies on DatabaseError not returning.
TField *TDataSet::FieldByName(const QString &name) const
{
    if (TField *f = m_fields.FindField(name))
        return f;
    DatabaseError(QStringLiteral("Field '%1' not found").arg(name), this);
}

QStringList TDataSet::GetFieldNames() const
{
    QStringList names;
    for (TField *f : m_fields)
        names << f->FieldName();
    return names;
}

// Names are split on ";" and trimmed, and empty pieces are skipped: "A; ;B" gives the fields A and
// B. Any unknown name raises the FieldByName error.
QVector<TField *> TDataSet::FieldList(const QString &names) const
{
    QVector<TField *> out;
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << FieldByName(t);
    }
    return out;
}

// One field answers its bare value. Several fields answer a QVariantList in the order of the
// names, and no names answer an empty list.
QVariant TDataSet::FieldValues(const QString &fieldNames) const
{
    const auto fields = FieldList(fieldNames);
    if (fields.size() == 1)
        return fields[0]->Value();
    QVariantList list;
    for (TField *f : fields)
        list << f->Value();
    return list;
}

// With several fields the value is read as a list. Fields past its end get list.value(i), an
// invalid QVariant, so a short list sets the remaining fields to null.
void TDataSet::SetFieldValues(const QString &fieldNames, const QVariant &values)
{
    const auto fields = FieldList(fieldNames);
    if (fields.size() == 1) {
        fields[0]->SetValue(values);
        return;
    }
    const QVariantList list = values.toList();
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->SetValue(list.value(i));
}

// ---------------------------------------------------------------------------
// Open / close
// ---------------------------------------------------------------------------
void TDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TDataSet::Open()
{
    if (Active())
        return;
    DoOpen();
}

// BeforeOpen runs before any state changes, and the state is dsOpening while InternalOpen fills
// the records and field defs. Default fields are built only when no field exists yet. The signals,
// AfterOpen and AfterScroll come only after success, and AfterScroll only when there is a row. On
// any exception the dataset goes back to inactive, the records are cleared, default fields are
// destroyed and the exception is rethrown.
void TDataSet::DoOpen()
{
    if (BeforeOpen)
        BeforeOpen(this);
    try {
        m_records.clear();
        m_view.clear();
        m_cur = -1;
        m_state = dsOpening;
        InternalOpen();
        if (m_fields.Count() == 0 && m_fieldDefs.Count() > 0)
            CreateFieldsFromDefs();
        m_state = dsBrowse;
        // A filter whose text is set but has no parsed expression yet is parsed here, before the
        // first view is built from it.
        if (m_filtered && !m_filter.trimmed().isEmpty() && !m_filterExpr)
            m_filterExpr = dbfilter::Parse(m_filter);
        RebuildView(false);
        // The cursor starts on the first visible row, or on none (-1) when the view is empty, with
        // BOF set in both cases.
        m_cur = m_view.empty() ? -1 : 0;
        m_bof = true;
        m_eof = m_view.empty();
    } catch (...) {
        m_state = dsInactive;
        // A second error from InternalClose is swallowed, so the caller gets the exception that
        // made the open fail.
        try {
            InternalClose();
        } catch (...) {
        }
        ClearRecords();
        if (m_defaultFields)
            DestroyFields();
        throw;
    }
    emit stateChanged(int(m_state));
    emit activeChanged(true);
    NotifyLayoutChanged();
    NotifyDataSetChanged();
    if (AfterOpen)
        AfterOpen(this);
    if (!IsEmpty())
        DoAfterScroll();
}

// A pending edit or insert is dropped, not posted, and BeforeClose sees it before it is dropped.
// Persistent fields survive the close; default fields are destroyed and rebuilt at the next open.
void TDataSet::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(this);
    DiscardEdit();
    InternalClose();
    ClearRecords();
    if (m_defaultFields)
        DestroyFields();
    m_state = dsInactive;
    emit stateChanged(int(m_state));
    emit activeChanged(false);
    NotifyLayoutChanged();
    NotifyDataSetChanged();
    if (AfterClose)
        AfterClose(this);
}

// Clears the rows, the view, the cursor and the edit buffer, leaving BOF and EOF both set.
void TDataSet::ClearRecords()
{
    m_records.clear();
    m_view.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_editBuffer.reset();
    m_modified = false;
}

// With default fields, one field is built per def, named the dataset's objectName followed by the
// field name ("cdsEmpresa" + "NOME" gives "cdsEmpresaNOME"). With persistent fields, each data
// field other than ftDataSet must match a def by name or DatabaseError is raised, and it takes
// that def's provider flags. In both cases m_defToSlot then maps each def index to its data slot,
// or to -1 when no data field has that name.
void TDataSet::CreateFieldsFromDefs()
{
    if (m_defaultFields) {
        DestroyFields();
        const QString prefixo = objectName();
        for (const TFieldDef &d : m_fieldDefs) {
            std::unique_ptr<TField> f = CreateFieldOfType(d.DataType);
            f->m_fieldName = d.Name;
            f->m_name = prefixo + d.Name;
            // The text, BCD and byte types take the def's size even when it is zero or less; any
            // other type takes it only when it is positive.
            if (d.DataType == ftString || d.DataType == ftFixedChar || d.DataType == ftWideString
                || d.DataType == ftFixedWideChar || d.DataType == ftBCD || d.DataType == ftFMTBcd
                || d.DataType == ftBytes || d.DataType == ftVarBytes)
                f->SetSize(d.Size);
            else if (d.Size > 0)
                f->SetSize(d.Size);
            if (d.Precision > 0)
                f->m_precision = d.Precision;
            f->m_required = d.Required;
            f->m_readOnly = d.ReadOnly;
            f->m_providerFlags = d.ProviderFlags;
            f->m_origin = d.Origin;
            if (auto *s = dynamic_cast<TStringField *>(f.get()))
                s->SetFixedChar(d.FixedChar);
            f->m_dataSet = this;
            m_fields.Adiciona(f.release());
        }
    }
    BindFieldSlots();
    // Map the source columns to the data fields.
    m_defToSlot.assign(size_t(m_fieldDefs.Count()), -1);
    for (int i = 0; i < m_fieldDefs.Count(); ++i) {
        TField *f = m_fields.FindField(m_fieldDefs[i].Name);
        if (f && f->m_fieldKind == fkData)
            m_defToSlot[size_t(i)] = f->m_slot;
    }
    if (!m_defaultFields) {
        for (TField *f : m_fields) {
            if (f->m_fieldKind != fkData || f->m_dataType == ftDataSet)
                continue;
            if (m_fieldDefs.IndexOf(f->m_fieldName) < 0)
                DatabaseError(QStringLiteral("Field '%1' not found").arg(f->m_fieldName), this);
            // Persistent fields take the source's provider flags.
            const TFieldDef &d = m_fieldDefs[m_fieldDefs.IndexOf(f->m_fieldName)];
            f->m_providerFlags = d.ProviderFlags;
        }
    }
}

// Data fields and the other kinds are numbered in separate slot sequences, in field order. For
// fields [A data, C calculated, B data]: A has slot 0 and FieldNo 1, C has calc slot 0 and FieldNo
// 0, B has slot 1 and FieldNo 2.
void TDataSet::BindFieldSlots()
{
    int data = 0, calc = 0;
    for (TField *f : m_fields) {
        if (f->m_fieldKind == fkData) {
            f->m_slot = data++;
            f->m_fieldNo = f->m_slot + 1;
        } else {
            f->m_slot = calc++;
            f->m_fieldNo = 0;
        }
    }
    m_dataSlots = data;
    m_calcSlots = calc;
}

namespace {
// Whether a normalized value is the value it came from, so that the row
// need not be copied to store it.
bool SameStoredValue(const QVariant &normalized, const QVariant &value)
{
    // Different types never count as the same. Two invalid values always do. Strings count as the
    // same only when they share one character buffer and size, so equal text in another buffer
    // still makes the caller copy the row. Other types compare with ==.
    if (normalized.metaType() != value.metaType())
        return false;
    if (!normalized.isValid())
        return true;
    if (normalized.metaType().id() == QMetaType::QString) {
        const QString *a = static_cast<const QString *>(normalized.constData());
        const QString *b = static_cast<const QString *>(value.constData());
        return a->constData() == b->constData() && a->size() == b->size();
    }
    return normalized == value;
}

// Whether Normalize would answer the value as it is, told from its type
// alone: the common case of rows read from the database or from a packet,
// checked without building a new value.
bool AlreadyNormal(const TField *f, const QVariant &v)
{
    // Only the integer, large integer, float/currency and text types can skip Normalize. Every
    // other type answers false and goes through Normalize. For a string field of Size 10, a
    // 12-character QString answers false because it still has to be cut.
    const int id = v.metaType().id();
    switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return id == QMetaType::Int;
    case ftLargeint:
        return id == QMetaType::LongLong;
    case ftFloat:
    case ftCurrency:
        return id == QMetaType::Double;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
        // Text fields cut what is longer than their size.
        return id == QMetaType::QString
            && (f->Size() <= 0 || static_cast<const QString *>(v.constData())->size() <= f->Size());
    default:
        return false;
    }
}
} // namespace

// The incoming values are used as they are only when there is one per data slot and def i maps to
// slot i. Otherwise a per-slot list is built. When the count matches the defs, it is placed
// through m_defToSlot, dropping defs with no data field. With defs [ID, NOME, X] where X has no
// field, the map [0,1,-1] keeps two values. Any other count is copied by position, up to the
// number of slots. Each record gets a new Id from NextId.
void TDataSet::AddLoadedRecord(const QVector<QVariant> &values)
{
    auto rec = std::make_shared<Record>();
    rec->Id = NextId();
    // The rows of a packet or of a query come with one value per data field
    // in slot order: then they are stored as they are, unless a field's type
    // changes one of them.
    bool direct = values.size() == m_dataSlots && m_defToSlot.size() == size_t(values.size());
    for (size_t i = 0; direct && i < m_defToSlot.size(); ++i)
        direct = m_defToSlot[i] == int(i);
    QVector<QVariant> porSlot;
    if (!direct) {
        porSlot = QVector<QVariant>(m_dataSlots);
        if (m_defToSlot.size() == size_t(values.size())) {
            for (int i = 0; i < values.size(); ++i) {
                const int slot = m_defToSlot[size_t(i)];
                if (slot >= 0)
                    porSlot[slot] = values[i];
            }
        } else {
            for (int i = 0; i < values.size() && i < m_dataSlots; ++i)
                porSlot[i] = values[i];
        }
    }
    const QVector<QVariant> &origem = direct ? values : porSlot;
    // Values in each field's own type: a copy of the list is made only when
    // a field changes one of them.
    QVector<QVariant> normalizados;
    // Fields that are not data fields, or have no slot, are skipped. A value is rewritten only
    // when Normalize actually changes it.
    for (TField *f : m_fields) {
        if (f->m_fieldKind != fkData || f->m_slot < 0)
            continue;
        const QVariant &v = origem[f->m_slot];
        if (AlreadyNormal(f, v))
            continue;
        QVariant n = f->Normalize(v);
        if (SameStoredValue(n, v))
            continue;
        // The source list is copied only when the first field changes a value. Later changes go
        // into that same copy.
        if (normalizados.isEmpty())
            normalizados = origem;
        normalizados[f->m_slot] = std::move(n);
    }
    rec->Values = TValoresCompactos(normalizados.isEmpty() ? origem : normalizados);
    m_records.push_back(std::move(rec));
}

// Takes the visible rows of the origin, in its view order. The direct path needs `fields` to be
// the origin's data fields in slot order, and this dataset's data field with the same slot to have
// the same type, size and precision, with an identity def-to-slot map. Otherwise each row is read
// field by field and goes through AddLoadedRecord.
void TDataSet::AddLoadedRecordsFrom(const TDataSet &origem, const QVector<TField *> &fields, bool partilha)
{
    // This dataset's data fields by slot.
    QVector<const TField *> destino(m_dataSlots, nullptr);
    for (const TField *f : m_fields)
        if (f->m_fieldKind == fkData && f->m_slot >= 0 && f->m_slot < m_dataSlots)
            destino[f->m_slot] = f;
    bool direto = fields.size() == origem.m_dataSlots && fields.size() == m_dataSlots;
    for (int i = 0; direto && i < fields.size(); ++i) {
        const TField *de = fields[i], *para = destino[i];
        direto = de->m_fieldKind == fkData && de->m_slot == i && para && m_defToSlot.size() == size_t(m_dataSlots)
            && m_defToSlot[size_t(i)] == i && para->DataType() == de->DataType() && para->Size() == de->Size()
            && para->Precision() == de->Precision();
    }
    m_records.reserve(m_records.size() + origem.m_view.size());
    for (const RecordPtr &r : origem.m_view) {
        if (!direto) {
            AddLoadedRecord(origem.ReadFieldValues(*r, fields));
            continue;
        }
        // Sharing puts the origin's own record object into this dataset. Its Id, original values,
        // calculated values, deleted position and status are reset in place, so the origin's view
        // holds a changed record from then on.
        if (partilha) {
            // The same record, renumbered here; whatever the origin kept
            // beside the values is not this dataset's.
            r->Id = NextId();
            r->Original = TValoresCompactos();
            r->Calc = TValoresCompactos();
            r->CalcValid = false;
            r->DeletedPos = 0;
            r->Status = usUnmodified;
            m_records.push_back(r);
            continue;
        }
        // Without sharing, a new record is made with a new Id, holding the origin's values as kept
        // and no change state.
        auto rec = std::make_shared<Record>();
        rec->Id = NextId();
        rec->Values = r->Values;
        m_records.push_back(std::move(rec));
    }
}

void TDataSet::CheckActive() const
{
    if (!Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), this);
}

void TDataSet::CheckInactive() const
{
    if (Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"), this);
}

// The base allows every change. The client dataset overrides this with its read-only flag.
bool TDataSet::CanModify() const
{
    return true;
}

// The signal is sent only for a real change. Paths that assign m_state directly, such as DoOpen
// and DiscardEdit, send it themselves.
void TDataSet::SetState(TDataSetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(int(s));
}

// ---------------------------------------------------------------------------
// Visible order
// ---------------------------------------------------------------------------
bool TDataSet::LessThan(const Record &, const Record &) const
{
    return false;
}

// The record under test is made the one fields read, and the state is dsFilter so writes from the
// handler are routed by SetFieldValueInternal. Both are restored on every exit, exceptions
// included. The parsed expression runs first, and a false result returns before OnFilterRecord is
// called. A field name the reader does not find is reported to the evaluator as false.
bool TDataSet::EvaluateFilter(const Record &rec) const
{
    auto *self = const_cast<TDataSet *>(this);
    CalcRecordScope<const Record *> scope(self->m_calcRecord, &rec);
    const TDataSetState saved = m_state;
    self->m_state = dsFilter;
    struct Restore
    {
        TDataSet *ds;
        TDataSetState s;
        ~Restore() { ds->m_state = s; }
    } restore{self, saved};
    if (m_filterExpr) {
        const auto *node = static_cast<const dbfilter::Node *>(m_filterExpr.get());
        dbfilter::FieldReader reader = [&](const QString &name, QVariant &value, TField *&field) {
            field = m_fields.FindField(name);
            if (!field)
                return false;
            value = ReadFieldValue(rec, field);
            return true;
        };
        if (!dbfilter::Evaluate(*node, reader, m_filterOptions))
            return false;
    }
    if (OnFilterRecord) {
        bool accept = true;
        OnFilterRecord(self, accept);
        if (!accept)
            return false;
    }
    return true;
}

bool TDataSet::RecordAccepted(const Record &rec) const
{
    if (!m_filtered)
        return true;
    return EvaluateFilter(rec);
}

// The row to keep is focusId if given, otherwise the current row when keepCursor is set. Every
// record's calculated values are invalidated. stable_sort keeps the stored order among equal keys.
// If that row is gone, keepCursor or focusId clamp the old index: with a cursor at 4 and the view
// shrinking to 4 rows, it becomes 3. Otherwise the cursor goes to 0. BOF and EOF change here only
// when the view is empty.
void TDataSet::RebuildView(bool keepCursor, TBookmark focusId)
{
    TBookmark curId = focusId;
    if (!curId && keepCursor && m_cur >= 0 && m_cur < int(m_view.size()))
        curId = m_view[size_t(m_cur)]->Id;
    const int oldCur = m_cur;
    m_view.clear();
    m_view.reserve(m_records.size());
    // Filtered alone is not enough: without a parsed expression or an OnFilterRecord handler every
    // record is accepted without evaluation.
    const bool filtering = m_filtered && (m_filterExpr || OnFilterRecord);
    for (const auto &rec : m_records) {
        rec->CalcValid = false;
        if (!filtering || RecordAccepted(*rec))
            m_view.push_back(rec);
    }
    if (HasOrder())
        std::stable_sort(m_view.begin(), m_view.end(),
                         [this](const RecordPtr &a, const RecordPtr &b) { return LessThan(*a, *b); });
    if (ParkOnEmptyView())
        return;
    int found = -1;
    if (curId) {
        for (size_t i = 0; i < m_view.size(); ++i)
            if (m_view[i]->Id == curId) {
                found = int(i);
                break;
            }
    }
    if (found >= 0)
        m_cur = found;
    else if (keepCursor || focusId)
        m_cur = qBound(0, oldCur, int(m_view.size()) - 1);
    else
        m_cur = 0;
    if (m_cur < 0)
        m_cur = 0;
}

// While controls are disabled, the change is only remembered, and EnableControls then sends one
// layout and one data change.
void TDataSet::NotifyDataSetChanged()
{
    if (ControlsDisabled()) {
        m_pendingChange = true;
        return;
    }
    emit dataSetChanged();
}

void TDataSet::NotifyLayoutChanged()
{
    if (ControlsDisabled()) {
        m_pendingChange = true;
        return;
    }
    emit layoutChanged();
}

// Scroll signals sent while controls are disabled are dropped, not remembered for EnableControls.
void TDataSet::EmitScrolled()
{
    if (!ControlsDisabled())
        emit recordScrolled(m_cur);
}

void TDataSet::DisableControls()
{
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    // An enable without a matching disable leaves the count at zero. Only the enable that brings
    // the count to zero sends the remembered changes.
    if (m_disableCount > 0 && --m_disableCount == 0 && m_pendingChange) {
        m_pendingChange = false;
        emit layoutChanged();
        emit dataSetChanged();
    }
}

// The text is parsed before any member changes, so if Parse throws, the previous filter and
// expression stay. While not Filtered, the text is stored without parsing and is parsed later by
// SetFiltered or DoOpen. A pending edit is posted or cancelled before the view is rebuilt, keeping
// the current row where it still passes.
void TDataSet::SetFilter(const QString &filter)
{
    if (m_filter == filter)
        return;
    std::shared_ptr<void> parsed;
    if (m_filtered && !filter.trimmed().isEmpty())
        parsed = dbfilter::Parse(filter);
    m_filter = filter;
    m_filterExpr = parsed;
    if (Active() && m_filtered) {
        CheckBrowseMode();
        RebuildView(true);
        NotifyDataSetChanged();
        EmitScrolled();
    }
}

// Turning Filtered off drops the parsed expression. Any change rebuilds the view with the cursor
// on the first row, BOF set, and AfterScroll when a row remains.
void TDataSet::SetFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    if (filtered && !m_filter.trimmed().isEmpty())
        m_filterExpr = dbfilter::Parse(m_filter);
    else if (!filtered)
        m_filterExpr.reset();
    m_filtered = filtered;
    if (Active()) {
        CheckBrowseMode();
        RebuildView(false);
        m_bof = true;
        m_eof = m_view.empty();
        NotifyDataSetChanged();
        EmitScrolled();
        if (!IsEmpty())
            DoAfterScroll();
    }
}

// The options are stored and the view is rebuilt on every call, even with equal options, keeping
// the current row where it still passes.
void TDataSet::SetFilterOptions(TFilterOptions o)
{
    m_filterOptions = o;
    if (Active() && m_filtered) {
        RebuildView(true);
        NotifyDataSetChanged();
    }
}

// ---------------------------------------------------------------------------
// Record access
// ---------------------------------------------------------------------------
TDataSet::RecordPtr TDataSet::CurrentRecordPtr() const
{
    if (m_cur >= 0 && m_cur < int(m_view.size()))
        return m_view[size_t(m_cur)];
    return nullptr;
}

// Field reads follow this order: the record set by a CalcRecordScope (calculating, filtering or
// display text of another row), then the edit buffer in edit or insert state, then the current
// visible row. With none of these, null is answered.
const TDataSet::Record *TDataSet::ActiveRecord() const
{
    if (m_calcRecord)
        return m_calcRecord;
    if ((m_state == dsEdit || m_state == dsInsert) && m_editBuffer)
        return m_editBuffer.get();
    if (m_cur >= 0 && m_cur < int(m_view.size()))
        return m_view[size_t(m_cur)].get();
    return nullptr;
}

// Calculated and lookup values are built once per record, until CalcValid is cleared again by
// RebuildView, Post or a data write into the edit buffer. CalcValid is set before the work, so
// reading a calculated field inside OnCalcFields does not start it again. A lookup field is left
// null when any key value is null or its lookup dataset is closed. Several key fields are passed
// as a QVariantList.
void TDataSet::EnsureCalc(const Record &rec) const
{
    if (rec.CalcValid)
        return;
    auto &r = const_cast<Record &>(rec);
    r.Calc = TValoresCompactos(m_calcSlots);
    r.CalcValid = true;
    if (m_calcSlots == 0)
        return;
    auto *self = const_cast<TDataSet *>(this);
    CalcRecordScope<const Record *> scope(self->m_calcRecord, &rec);
    const TDataSetState saved = m_state;
    self->m_state = dsCalcFields;
    struct Restore
    {
        TDataSet *ds;
        TDataSetState s;
        ~Restore() { ds->m_state = s; }
    } restore{self, saved};
    for (TField *f : m_fields) {
        if (f->m_fieldKind != fkLookup || !f->m_lookupDataSet)
            continue;
        QVariantList keys;
        bool anyNull = false;
        for (const QString &k : f->m_keyFields.split(u';', Qt::SkipEmptyParts)) {
            TField *kf = m_fields.FindField(k.trimmed());
            const QVariant v = kf ? ReadFieldValue(rec, kf) : QVariant();
            anyNull = anyNull || IsNullValue(v);
            keys << v;
        }
        if (anyNull || !f->m_lookupDataSet->Active())
            continue;
        const QVariant key = keys.size() == 1 ? keys[0] : QVariant(keys);
        r.Calc.set(f->m_slot,
                   f->Normalize(f->m_lookupDataSet->Lookup(f->m_lookupKeyFields, key, f->m_lookupResultField)));
    }
    if (OnCalcFields)
        OnCalcFields(self);
}

// A field without a slot reads as null. Data fields read the stored values, and every other kind
// reads the calculated values, computed on demand.
QVariant TDataSet::ReadFieldValue(const Record &rec, const TField *field) const
{
    if (field->m_slot < 0)
        return QVariant();
    if (field->m_fieldKind == fkData)
        return rec.Values.value(field->m_slot);
    EnsureCalc(rec);
    return rec.Calc.value(field->m_slot);
}

QVector<QVariant> TDataSet::ReadFieldValues(const Record &rec, const QVector<TField *> &fields) const
{
    // When the fields are exactly the record's data slots in order, the whole value list is
    // answered at once instead of field by field.
    bool own = fields.size() == rec.Values.size();
    for (int i = 0; own && i < fields.size(); ++i)
        own = fields[i]->m_fieldKind == fkData && fields[i]->m_slot == i;
    if (own)
        return rec.Values.toVector();
    QVector<QVariant> values;
    values.reserve(fields.size());
    for (const TField *f : fields)
        values << ReadFieldValue(rec, f);
    return values;
}

// While calculating or filtering, writes go to the record under calculation. A data field may be
// written there only in dsCalcFields: it goes into the stored record directly, outside the edit
// buffer and the change log. Otherwise the dataset must be in edit or insert state, and read-only
// data fields are refused. The value is normalized to the field's type before it is stored.
void TDataSet::SetFieldValueInternal(TField *field, const QVariant &value)
{
    if (field->m_slot < 0)
        DatabaseError(QStringLiteral("Field '%1' is not bound").arg(field->m_fieldName), this);
    if (m_calcRecord && (m_state == dsCalcFields || m_state == dsFilter)) {
        auto *rec = const_cast<Record *>(m_calcRecord);
        if (field->m_fieldKind == fkData) {
            // OnCalcFields may fill data columns that the statement only
            // reserves (the parts selection's availability): the value goes
            // into the record as it is kept, outside the change log.
            if (m_state != dsCalcFields)
                DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
            rec->Values.set(field->m_slot, field->Normalize(value));
            return;
        }
        if (rec->Calc.size() < m_calcSlots)
            rec->Calc.resize(m_calcSlots);
        rec->Calc.set(field->m_slot, field->Normalize(value));
        return;
    }
    if (m_state != dsEdit && m_state != dsInsert)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    if (field->m_readOnly && field->m_fieldKind == fkData)
        DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->m_fieldName), this);
    const QVariant v = field->Normalize(value);
    Record *buf = m_editBuffer.get();
    if (field->m_fieldKind == fkData) {
        const QVariant previous = buf->Values.value(field->m_slot);
        buf->Values.set(field->m_slot, v);
        // If OnValidate throws, the previous value is put back before the exception goes on, so a
        // refused value never stays in the buffer.
        if (field->OnValidate) {
            try {
                field->OnValidate(field);
            } catch (...) {
                buf->Values.set(field->m_slot, previous);
                throw;
            }
        }
    } else {
        // The buffer's calculated values are computed first. Otherwise the next read would rebuild
        // them and overwrite the value just written.
        EnsureCalc(*buf);
        buf->Calc.set(field->m_slot, v);
    }
    // A changed data value invalidates the calculated values, so they are computed again from the
    // new data.
    if (field->m_fieldKind == fkData)
        buf->CalcValid = false;
    // The modified flag makes CheckBrowseMode post rather than cancel the edit.
    m_modified = true;
    if (field->OnChange)
        field->OnChange(field);
    if (m_state == dsEdit && !ControlsDisabled())
        emit recordChanged(m_cur);
}

// ---------------------------------------------------------------------------
// Navigation
// ---------------------------------------------------------------------------
bool TDataSet::IsEmpty() const
{
    // While inserting, the dataset counts as not empty even with no visible rows, because the new
    // row exists in the edit buffer.
    return m_view.empty() && m_state != dsInsert;
}

int TDataSet::RecordCount() const
{
    if (!Active())
        return 0;
    return int(m_view.size());
}

// One-based position in the visible rows, or -1 when closed or on no row.
int TDataSet::RecNo() const
{
    if (!Active() || m_cur < 0)
        return -1;
    return m_cur + 1;
}

void TDataSet::DoAfterScroll()
{
    if (AfterScroll)
        AfterScroll(this);
}

// BeforeScroll and AfterScroll run only when fireEvents is set. BOF and EOF are left to the
// caller.
void TDataSet::MoveCursorTo(int index, bool fireEvents)
{
    if (fireEvents && BeforeScroll)
        BeforeScroll(this);
    m_cur = index;
    EmitScrolled();
    if (fireEvents)
        DoAfterScroll();
}

// With no record in view the cursor stands on none, at both ends at once.
// Answers whether the view was empty.
bool TDataSet::ParkOnEmptyView()
{
    if (!m_view.empty())
        return false;
    m_cur = -1;
    m_bof = m_eof = true;
    return true;
}

// The index is not checked against the view; both end flags are cleared.
void TDataSet::SetCursorIndex(int index)
{
    m_bof = m_eof = false;
    MoveCursorTo(index);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    if (ParkOnEmptyView())
        return;
    m_bof = true;
    m_eof = false;
    MoveCursorTo(0);
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    if (ParkOnEmptyView())
        return;
    m_bof = false;
    m_eof = true;
    MoveCursorTo(int(m_view.size()) - 1);
}

// On the last row the cursor stays put, EOF is set and no scroll event fires. On an empty view
// only EOF changes.
void TDataSet::Next()
{
    CheckActive();
    CheckBrowseMode();
    if (m_cur + 1 < int(m_view.size())) {
        m_bof = false;
        m_eof = false;
        MoveCursorTo(m_cur + 1);
    } else {
        m_eof = true;
        if (!m_view.empty())
            m_bof = false;
    }
}

void TDataSet::Prior()
{
    CheckActive();
    CheckBrowseMode();
    if (m_cur > 0) {
        m_bof = false;
        m_eof = false;
        MoveCursorTo(m_cur - 1);
    } else {
        m_bof = true;
        if (!m_view.empty())
            m_eof = false;
    }
}

// Answers how far the cursor actually moved. With 5 rows, cursor index 3 and distance 4: target 7,
// clamped to 4, moved 1, EOF set. From index 2 with distance -10: target -8, clamped to 0, moved
// -2, BOF set. Flags are cleared only when the target lies inside the view.
int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    if (m_view.empty() || distance == 0)
        return 0;
    const int target = m_cur + distance;
    const int clamped = qBound(0, target, int(m_view.size()) - 1);
    const int moved = clamped - m_cur;
    m_bof = target < 0 || (distance < 0 && clamped == 0 && target < 0);
    m_eof = target >= int(m_view.size());
    if (moved != 0) {
        if (target >= 0 && target < int(m_view.size())) {
            m_bof = false;
            m_eof = false;
        }
        MoveCursorTo(clamped);
    }
    return moved;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    if (m_view.empty())
        return;
    // The number is clamped to the visible rows: with 5 rows, 0 goes to the first row and 99 goes
    // to the last.
    const int index = qBound(1, recNo, int(m_view.size())) - 1;
    if (index == m_cur)
        return;
    m_bof = false;
    m_eof = false;
    MoveCursorTo(index);
}

// A bookmark is the record's Id; 0 means the cursor is on no row.
TBookmark TDataSet::GetBookmark() const
{
    auto rec = CurrentRecordPtr();
    return rec ? rec->Id : 0;
}

// Only visible rows are searched, so a record hidden by the filter raises "Record not found".
void TDataSet::GotoBookmark(TBookmark bookmark)
{
    CheckActive();
    CheckBrowseMode();
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->Id == bookmark) {
            m_bof = m_eof = false;
            MoveCursorTo(int(i));
            return;
        }
    DatabaseError(QStringLiteral("Record not found"), this);
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    for (const auto &r : m_view)
        if (r->Id == bookmark)
            return true;
    return false;
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    if (BeforeRefresh)
        BeforeRefresh(this);
    InternalRefresh();
    NotifyDataSetChanged();
    if (AfterRefresh)
        AfterRefresh(this);
    if (!IsEmpty())
        DoAfterScroll();
}

void TDataSet::InternalRefresh()
{
    RebuildView(true);
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert) {
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

// Ends the edit without BeforeCancel, AfterCancel or InternalCancel. Close and Delete use this.
void TDataSet::DiscardEdit()
{
    if (m_state == dsEdit || m_state == dsInsert) {
        m_editBuffer.reset();
        m_modified = false;
        m_state = dsBrowse;
        emit stateChanged(int(m_state));
    }
}

// Editing an empty view starts an insert instead. The buffer copies the current record, Id
// included. m_editBefore keeps its values as they were when the edit began.
void TDataSet::Edit()
{
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    CheckActive();
    if (m_view.empty()) {
        Insert();
        return;
    }
    if (!CanModify())
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"), this);
    if (BeforeEdit)
        BeforeEdit(this);
    m_editBuffer = std::make_unique<Record>(*CurrentRecordPtr());
    m_editBuffer->CalcValid = false;
    m_editBefore = m_editBuffer->Values.toVector();
    m_modified = false;
    SetState(dsEdit);
    if (AfterEdit)
        AfterEdit(this);
}

void TDataSet::Insert()
{
    StartInsert(true);
}

void TDataSet::Append()
{
    StartInsert(false);
}

// A new record in the edit buffer, to go before the current one or at the end.
void TDataSet::StartInsert(bool beforeCurrent)
{
    CheckActive();
    CheckBrowseMode();
    if (!CanModify())
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"), this);
    if (BeforeInsert)
        BeforeInsert(this);
    if (beforeCurrent) {
        auto rec = CurrentRecordPtr();
        m_insertBeforeId = rec ? rec->Id : 0;
    } else {
        m_insertBeforeId = 0;
    }
    m_editBuffer = std::make_unique<Record>();
    m_editBuffer->Values = TValoresCompactos(m_dataSlots);
    m_modified = false;
    SetState(dsInsert);
    if (OnNewRecord)
        OnNewRecord(this);
    m_modified = false;
    if (AfterInsert)
        AfterInsert(this);
    DoAfterScroll();
}

// Required data fields that are not read-only must be non-null. CheckKeyViolation runs before
// anything is stored, so a refused row leaves the dataset in edit or insert state with its buffer
// intact. An edit copies the buffer into the stored record and passes the values it held before.
// An insert stores a new record with a new Id.
void TDataSet::Post()
{
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (BeforePost)
        BeforePost(this);
    Record &buf = *m_editBuffer;
    for (TField *f : m_fields)
        if (f->m_fieldKind == fkData && f->m_required && !f->m_readOnly
            && IsNullValue(buf.Values.value(f->m_slot)))
            DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()), this);
    CheckKeyViolation(buf);
    TBookmark focus = 0;
    // Without an order or a filter the visible list follows the records
    // directly; otherwise it is rebuilt.
    const bool plain = !HasOrder() && !(m_filtered && (m_filterExpr || OnFilterRecord));
    bool viewDone = false;
    if (m_state == dsEdit) {
        auto rec = CurrentRecordPtr();
        // The before values come from the stored record at post time, not from the snapshot taken
        // by Edit.
        const QVector<QVariant> before = rec->Values.toVector();
        rec->Values = buf.Values;
        rec->CalcValid = false;
        InternalPost(*rec, false, before);
        focus = rec->Id;
        viewDone = plain;
    } else {
        auto rec = std::make_shared<Record>();
        rec->Id = NextId();
        rec->Values = buf.Values;
        auto pos = m_records.end();
        // An insert goes before the remembered record. If that record is no longer in the store,
        // find_if gives the end and the row is appended.
        if (m_insertBeforeId) {
            pos = std::find_if(m_records.begin(), m_records.end(),
                               [&](const RecordPtr &r) { return r->Id == m_insertBeforeId; });
        }
        m_records.insert(pos, rec);
        InternalPost(*rec, true, {});
        focus = rec->Id;
        // The view is patched directly only when it mirrors the records, which here means it has
        // exactly one row fewer than the store. Otherwise RebuildView runs and keeps the cursor on
        // the posted record.
        if (plain && m_view.size() + 1 == m_records.size()) {
            auto vpos = m_view.end();
            if (m_insertBeforeId)
                vpos = std::find_if(m_view.begin(), m_view.end(),
                                    [&](const RecordPtr &r) { return r->Id == m_insertBeforeId; });
            const auto inserted = m_view.insert(vpos, rec);
            m_cur = int(std::distance(m_view.begin(), inserted));
            m_bof = m_eof = false;
            viewDone = true;
        }
    }
    m_editBuffer.reset();
    m_modified = false;
    SetState(dsBrowse);
    if (!viewDone)
        RebuildView(true, focus);
    NotifyDataSetChanged();
    EmitScrolled();
    if (AfterPost)
        AfterPost(this);
}

void TDataSet::InternalPost(Record &, bool, const QVector<QVariant> &) {}

void TDataSet::InternalDelete(const RecordPtr &) {}

void TDataSet::CheckKeyViolation(const Record &) const {}

// A cancelled edit only repaints its row. A cancelled insert is announced as a data change,
// because its row was never in the view.
void TDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(this);
    const bool wasEdit = m_state == dsEdit;
    m_editBuffer.reset();
    m_modified = false;
    SetState(dsBrowse);
    InternalCancel();
    if (wasEdit) {
        if (!ControlsDisabled())
            emit recordChanged(m_cur);
    } else {
        NotifyDataSetChanged();
    }
    if (AfterCancel)
        AfterCancel(this);
}

// Deleting while inserting just cancels the insert, and a pending edit is dropped unposted.
// InternalDelete sees the record before it leaves the store. The cursor keeps its index, clamped:
// deleting index 3 of 4 rows leaves it on index 2. BOF is set only when the first row was deleted.
void TDataSet::Delete()
{
    CheckActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_view.empty())
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"), this);
    if (!CanModify())
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"), this);
    if (m_state == dsEdit)
        DiscardEdit();
    if (BeforeDelete)
        BeforeDelete(this);
    auto rec = CurrentRecordPtr();
    const int idx = m_cur;
    InternalDelete(rec);
    m_records.erase(std::remove(m_records.begin(), m_records.end(), rec), m_records.end());
    RebuildView(false);
    if (!m_view.empty()) {
        m_cur = qBound(0, idx, int(m_view.size()) - 1);
        m_bof = m_eof = false;
        if (m_cur == 0)
            m_bof = idx == 0;
    }
    NotifyDataSetChanged();
    EmitScrolled();
    if (AfterDelete)
        AfterDelete(this);
    DoAfterScroll();
}

void TDataSet::AppendRecord(const QVariantList &values)
{
    Append();
    // Values go to fields by position in the field list, calculated ones included. Unassigned
    // entries are skipped, so those fields keep what OnNewRecord gave them.
    for (int i = 0; i < values.size() && i < m_fields.Count(); ++i)
        if (!IsUnassigned(values[i]))
            m_fields[i]->SetValue(values[i]);
    Post();
}

void TDataSet::InsertRecord(const QVariantList &values)
{
    Insert();
    for (int i = 0; i < values.size() && i < m_fields.Count(); ++i)
        if (!IsUnassigned(values[i]))
            m_fields[i]->SetValue(values[i]);
    Post();
}

void TDataSet::ClearFields()
{
    if (m_state != dsEdit && m_state != dsInsert)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    // Every data value in the buffer becomes null, keeping the count. The record counts as
    // modified even if it was already blank.
    m_editBuffer->Values = TValoresCompactos(m_editBuffer->Values.size());
    m_editBuffer->CalcValid = false;
    m_modified = true;
}

// ---------------------------------------------------------------------------
// Search
// ---------------------------------------------------------------------------
bool TDataSet::MatchValue(const Record &rec, TField *field, const QVariant &value,
                          TLocateOptions options) const
{
    const QVariant fv = ReadFieldValue(rec, field);
    if (IsNullValue(value))
        return IsNullValue(fv);
    if (IsNullValue(fv))
        return false;
    const TFieldType t = field->DataType();
    if (t == ftString || t == ftFixedChar || t == ftWideString || t == ftFixedWideChar
        || t == ftMemo || t == ftWideMemo) {
        const QString a = fv.toString();
        const QString b = value.toString();
        const Qt::CaseSensitivity cs = options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive
                                                                           : Qt::CaseSensitive;
        if (options.testFlag(loPartialKey))
            return a.startsWith(b, cs);
        return a.compare(b, cs) == 0;
    }
    QVariant nv;
    try {
        nv = field->Normalize(value);
    } catch (const std::exception &) {
        return false;
    }
    if (nv.metaType().id() == QMetaType::Double)
        return fv.toDouble() == nv.toDouble();
    return fv == nv;
}

// Searches the visible rows in view order and stops at the first match. If none matches, the
// cursor stays put and false is answered. With several key fields the values come as a list, and
// missing entries are null, which match only null.
bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    const auto fields = FieldList(keyFields);
    QVariantList values;
    if (fields.size() == 1)
        values << keyValues;
    else
        values = keyValues.toList();
    for (size_t i = 0; i < m_view.size(); ++i) {
        bool ok = true;
        for (int k = 0; k < fields.size() && ok; ++k)
            ok = MatchValue(*m_view[i], fields[k], values.value(k), options);
        if (ok) {
            m_bof = m_eof = false;
            MoveCursorTo(int(i));
            return true;
        }
    }
    return false;
}

// Same matching as Locate with no options (exact and case-sensitive), but the cursor does not move
// and a pending edit is not posted. A closed dataset answers null. Several result fields answer a
// QVariantList.
QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues,
                          const QString &resultFields) const
{
    if (!Active())
        return QVariant();
    const auto fields = FieldList(keyFields);
    const auto results = FieldList(resultFields);
    QVariantList values;
    if (fields.size() == 1)
        values << keyValues;
    else
        values = keyValues.toList();
    for (const auto &rec : m_view) {
        bool ok = true;
        for (int k = 0; k < fields.size() && ok; ++k)
            ok = MatchValue(*rec, fields[k], values.value(k), {});
        if (!ok)
            continue;
        if (results.size() == 1)
            return ReadFieldValue(*rec, results[0]);
        QVariantList out;
        for (TField *r : results)
            out << ReadFieldValue(*rec, r);
        return out;
    }
    return QVariant();
}

// ---------------------------------------------------------------------------
// Grid access
// ---------------------------------------------------------------------------
QVariant TDataSet::ValueAt(int recIndex, int fieldIndex) const
{
    if (!Active() || recIndex < 0 || recIndex >= int(m_view.size()) || fieldIndex < 0
        || fieldIndex >= m_fields.Count())
        return QVariant();
    const Record *rec = m_view[size_t(recIndex)].get();
    if (m_state == dsEdit && recIndex == m_cur && m_editBuffer)
        rec = m_editBuffer.get();
    return ReadFieldValue(*rec, m_fields[fieldIndex]);
}

QVector<QVariant> TDataSet::ValuesAt(int recIndex, const QVector<TField *> &fields) const
{
    // An out-of-range row answers one null per requested field, so callers always get
    // fields.size() values.
    if (!Active() || recIndex < 0 || recIndex >= int(m_view.size()))
        return QVector<QVariant>(fields.size());
    const Record *rec = m_view[size_t(recIndex)].get();
    if (m_state == dsEdit && recIndex == m_cur && m_editBuffer)
        rec = m_editBuffer.get();
    return ReadFieldValues(*rec, fields);
}

QString TDataSet::DisplayTextAt(int recIndex, int fieldIndex) const
{
    if (!Active() || recIndex < 0 || recIndex >= int(m_view.size()) || fieldIndex < 0
        || fieldIndex >= m_fields.Count())
        return QString();
    const Record *rec = m_view[size_t(recIndex)].get();
    if (m_state == dsEdit && recIndex == m_cur && m_editBuffer)
        rec = m_editBuffer.get();
    TField *f = m_fields[fieldIndex];
    // Without OnGetText the value is formatted directly. With it, the row is made the one fields
    // read, so the handler's DisplayText reads that row instead of the current one.
    if (!f->OnGetText)
        return f->ValueToDisplayText(ReadFieldValue(*rec, f));
    auto *self = const_cast<TDataSet *>(this);
    CalcRecordScope<const Record *> scope(self->m_calcRecord, rec);
    return f->DisplayText();
}
