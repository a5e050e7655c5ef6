#pragma once
// The data packet: what crosses between a client dataset and its provider,
// and between modules ("datasets cross as client-dataset data"). A value type:
// metadata (one entry per data field) plus rows.
//
// A plain packet (Data) holds rows with Status usUnmodified and their Values.
// A delta packet (Delta, what ApplyUpdates sends) holds one row per pending
// change:
//   usModified: OldValues = the row before the change, Values = the new value
//               of each changed field and UnassignedValue() for the others;
//   usInserted: Values = the new row;
//   usDeleted:  OldValues = the row that was deleted.
// A default-constructed packet is the empty (Null) packet.
#include "platform/data/DBFields.h"
#include <QString>
#include <QVariant>
#include <QVector>

// The packet describes each field as a field definition does (Origin: the
// base column name when it differs from Name).
using TPacketField = TFieldDef;

struct TPacketRow
{
    TUpdateStatus Status = usUnmodified;
    QVector<QVariant> Values;
    QVector<QVariant> OldValues;
};

class DataPacket;
// Describes the data fields (fkData) of `fields` in the packet's metadata, in
// order, and answers them: the rows are then read field by field.
QVector<TField *> AddPacketFields(const TFields &fields, DataPacket &packet);

class DataPacket
{
public:
    QVector<TPacketField> Fields;
    QVector<TPacketRow> Rows;
    // Table the rows were read from, when the provider knows it.
    QString TableName;

    // No metadata at all (the Null OleVariant).
    bool IsNull() const { return Fields.isEmpty(); }
    int RecordCount() const { return int(Rows.size()); }
    int FieldIndex(const QString &name) const;  // case-insensitive, -1 when missing
    // Value of a row's field (the new value, or the old one for deletions
    // and for fields a modification left unassigned).
    QVariant Value(int row, const QString &field) const;

    bool operator==(const DataPacket &other) const;
    bool operator!=(const DataPacket &other) const { return !(*this == other); }
};
