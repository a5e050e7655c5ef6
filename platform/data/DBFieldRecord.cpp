// The members of TField that reach its dataset: attaching to it, its place in
// the field list, and reading and writing the record the dataset is on (or
// the old, new and current values while a provider applies or reconciles a
// row). Apart from the rest of the fields because they need the whole
// dataset class, which itself holds the fields.
#include "platform/data/DBDataSet.h"

#include <algorithm>

// Attaching is refused while the target dataset is open. The field leaves its old dataset's list
// before joining the new one, so it is never listed twice. Joining marks the dataset's field list
// as not default and rebinds the slots so the new field gets one. Setting the same dataset again
// does nothing.
void TField::SetDataSet(TDataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (dataSet && dataSet->Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"), dataSet);
    if (m_dataSet)
        m_dataSet->m_fields.Remove(this);
    m_dataSet = dataSet;
    if (dataSet) {
        dataSet->m_fields.Adiciona(this);
        dataSet->m_defaultFields = false;
        dataSet->BindFieldSlots();
    }
}

void TField::SetFieldName(const QString &name)
{
    // The list's name index is keyed on the name, so it is rebuilt after the rename; without that,
    // FindField would search the bucket of the old name.
    m_fieldName = name;
    if (m_dataSet)
        m_dataSet->m_fields.RefazIndice();
}

int TField::Index() const
{
    return m_dataSet ? m_dataSet->m_fields.IndexOf(this) : -1;
}

void TField::SetIndex(int index)
{
    if (!m_dataSet)
        return;
    TFields &fields = m_dataSet->m_fields;
    if (fields.IndexOf(this) < 0)
        return;
    // The target is clamped into the list: in a three-field list, 99 becomes 2 and -5 becomes 0.
    // Slots are rebound only while the dataset is closed.
    fields.Move(this, qBound(0, index, fields.Count() - 1));
    if (!m_dataSet->Active())
        m_dataSet->BindFieldSlots();
    m_dataSet->NotifyLayoutChanged();
}

// Reading a QPointer needs the whole dataset class, hence not in the header.
TDataSet *TField::LookupDataSet() const
{
    return m_lookupDataSet;
}

void TField::SetLookupDataSet(TDataSet *ds)
{
    m_lookupDataSet = ds;
}

QVariant TField::Value() const
{
    if (!m_dataSet)
        return QVariant();
    // While a value context is set, a data field with a slot reads the context: its new value if
    // one was assigned, else its old value. Other fields, and any field outside a context, read
    // the active record.
    if (m_dataSet->m_valueContext && m_fieldKind == fkData && m_slot >= 0) {
        const auto &ctx = *m_dataSet->m_valueContext;
        const QVariant nv = ctx.NewValues.value(m_slot, UnassignedValue());
        if (!IsUnassigned(nv))
            return nv;
        return ctx.OldValues.value(m_slot);
    }
    const auto *rec = m_dataSet->ActiveRecord();
    if (!rec)
        return QVariant();
    return m_dataSet->ReadFieldValue(*rec, this);
}

void TField::SetValue(const QVariant &value)
{
    if (!m_dataSet)
        DatabaseError(QStringLiteral("Field '%1' has no dataset").arg(m_fieldName));
    m_dataSet->SetFieldValueInternal(this, value);
}

QVariant TField::OldValue() const
{
    if (!m_dataSet || m_fieldKind != fkData || m_slot < 0)
        return QVariant();
    if (m_dataSet->m_valueContext)
        return m_dataSet->m_valueContext->OldValues.value(m_slot);
    auto rec = m_dataSet->CurrentRecordPtr();
    if (!rec)
        return QVariant();
    // A modified row answers with its original value, an inserted row has none, and an unmodified
    // row's values are its old ones.
    if (rec->Status == usModified)
        return rec->Original.value(m_slot);
    if (rec->Status == usInserted)
        return QVariant();
    return rec->Values.value(m_slot);
}

QVariant TField::NewValue() const
{
    if (!m_dataSet || m_fieldKind != fkData || m_slot < 0)
        return UnassignedValue();
    if (m_dataSet->m_valueContext)
        return m_dataSet->m_valueContext->NewValues.value(m_slot, UnassignedValue());
    const auto *rec = m_dataSet->ActiveRecord();
    if (!rec)
        return UnassignedValue();
    auto cur = m_dataSet->CurrentRecordPtr();
    const QVariant now = rec->Values.value(m_slot);
    // Unassigned means unchanged: a modified row whose value still equals the original, null-ness
    // included, or an unmodified row read through its own record. An active record other than the
    // current one returns its value.
    if (cur && cur->Status == usModified) {
        const QVariant old = cur->Original.value(m_slot);
        if (old == now && IsNullValue(old) == IsNullValue(now))
            return UnassignedValue();
    } else if (cur && cur->Status == usUnmodified && rec == cur.get()) {
        return UnassignedValue();
    }
    return now;
}

void TField::SetNewValue(const QVariant &value)
{
    if (!m_dataSet || m_fieldKind != fkData || m_slot < 0)
        return;
    if (m_dataSet->m_valueContext) {
        auto &nv = m_dataSet->m_valueContext->NewValues;
        // The new values grow to reach this slot, padded with unassigned: slot 4 in a list of 2
        // resizes it to 5. The stored value is first normalized to the field's type.
        if (nv.size() <= m_slot)
            nv.resize(m_slot + 1, UnassignedValue());
        nv[m_slot] = Normalize(value);
        return;
    }
    SetValue(value);
}

QVariant TField::CurValue() const
{
    if (!m_dataSet || !m_dataSet->m_valueContext || m_slot < 0 || m_fieldKind != fkData)
        return UnassignedValue();
    return m_dataSet->m_valueContext->CurValues.value(m_slot, UnassignedValue());
}
