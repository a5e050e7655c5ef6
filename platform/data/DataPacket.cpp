// The data packet value type.
#include "platform/data/DataPacket.h"

// Linear scan over the metadata with a case-insensitive name match, so of two names differing only
// in case the first one wins.
int DataPacket::FieldIndex(const QString &name) const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataPacket::Value(int row, const QString &field) const
{
    const int f = FieldIndex(field);
    if (f < 0 || row < 0 || row >= Rows.size())
        return QVariant();
    const TPacketRow &r = Rows[row];
    // A deleted row carries only OldValues; QVector::value gives an invalid QVariant when f lies
    // past the end of a shorter row instead of reading out of range.
    if (r.Status == usDeleted)
        return r.OldValues.value(f);
    const QVariant v = r.Values.value(f);
    // In a modification delta an unchanged field holds the unassigned marker, so a row that
    // changed only field 2 answers field 0 from OldValues[0].
    if (IsUnassigned(v))
        return r.OldValues.value(f);
    return v;
}

QVector<TField *> AddPacketFields(const TFields &fields, DataPacket &packet)
{
    QVector<TField *> described;
    for (TField *f : fields) {
        // Only data-kind fields are described; the k-th pointer returned matches the k-th field
        // appended to packet.Fields here.
        if (f->FieldKind() != fkData)
            continue;
        TPacketField pf;
        pf.Name = f->FieldName();
        pf.DataType = f->DataType();
        pf.Size = f->Size();
        pf.Precision = f->Precision();
        pf.Required = f->Required();
        pf.ReadOnly = f->ReadOnly();
        if (auto *s = dynamic_cast<TStringField *>(f))
            pf.FixedChar = s->FixedChar();
        pf.ProviderFlags = f->ProviderFlags();
        pf.Origin = f->Origin();
        packet.Fields << pf;
        described << f;
    }
    return described;
}

namespace {
// Null matches only null, and unassigned matches only unassigned, before QVariant's own == is
// asked, so a null and an unassigned value never compare equal.
bool MesmoValorPacote(const QVariant &a, const QVariant &b)
{
    const bool na = IsNullValue(a), nb = IsNullValue(b);
    if (na || nb)
        return na == nb;
    if (IsUnassigned(a) || IsUnassigned(b))
        return IsUnassigned(a) == IsUnassigned(b);
    return a == b;
}
} // namespace

bool DataPacket::operator==(const DataPacket &o) const
{
    if (Fields.size() != o.Fields.size() || Rows.size() != o.Rows.size())
        return false;
    for (int i = 0; i < Fields.size(); ++i) {
        const auto &a = Fields[i];
        const auto &b = o.Fields[i];
        // Required, ReadOnly, FixedChar, Origin and TableName are not compared, so packets
        // differing only there count as equal.
        if (a.Name != b.Name || a.DataType != b.DataType || a.Size != b.Size
            || a.Precision != b.Precision || a.ProviderFlags != b.ProviderFlags)
            return false;
    }
    for (int r = 0; r < Rows.size(); ++r) {
        const auto &a = Rows[r];
        const auto &b = o.Rows[r];
        if (a.Status != b.Status || a.Values.size() != b.Values.size()
            || a.OldValues.size() != b.OldValues.size())
            return false;
        for (int i = 0; i < a.Values.size(); ++i)
            if (!MesmoValorPacote(a.Values[i], b.Values[i]))
                return false;
        for (int i = 0; i < a.OldValues.size(); ++i)
            if (!MesmoValorPacote(a.OldValues[i], b.OldValues[i]))
                return false;
    }
    return true;
}
