// Rows travel between datasets and packets without being copied: an edit on
// one side must never show on the other, and a loaded row still takes the
// types and sizes of the fields that receive it.
#include "platform/data/DBClient.h"
#include <gtest/gtest.h>

namespace {

std::unique_ptr<TClientDataSet> Source()
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->FieldDefs().Add(QStringLiteral("CODIGO"), ftInteger, 0, true);
    cds->FieldDefs().Add(QStringLiteral("NOME"), ftString, 10);
    cds->FieldDefs().Add(QStringLiteral("VALOR"), ftBCD, 2);
    cds->CreateDataSet();
    cds->AppendRecord({1, QStringLiteral("Óleo"), 10.5});
    cds->AppendRecord({2, QStringLiteral("Filtro"), 3.25});
    cds->MergeChangeLog();
    return cds;
}

QString Nome(TDataSet &ds, int row)
{
    return ds.ValueAt(row, ds.FieldByName(QStringLiteral("NOME"))->Index()).toString();
}

void EditFirst(TDataSet &ds, const QString &nome)
{
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("NOME"))->SetAsString(nome);
    ds.Post();
}

} // namespace

TEST(DataPacketSharing, EditsStayOnTheirOwnSide)
{
    auto source = Source();
    const DataPacket packet = source->Data();
    TClientDataSet copy;
    copy.SetData(packet);
    TClientDataSet moved;
    moved.SetData(source->Data());

    EditFirst(copy, QStringLiteral("Copiado"));
    EXPECT_EQ(Nome(copy, 0), QStringLiteral("Copiado"));
    EXPECT_EQ(Nome(*source, 0), QStringLiteral("Óleo"));
    EXPECT_EQ(Nome(moved, 0), QStringLiteral("Óleo"));
    EXPECT_EQ(packet.Value(0, QStringLiteral("NOME")).toString(), QStringLiteral("Óleo"));

    EditFirst(*source, QStringLiteral("Origem"));
    EXPECT_EQ(Nome(copy, 0), QStringLiteral("Copiado"));
    EXPECT_EQ(Nome(moved, 0), QStringLiteral("Óleo"));
    EXPECT_EQ(packet.Value(0, QStringLiteral("NOME")).toString(), QStringLiteral("Óleo"));

    // Cancelling the change log brings back the shared original.
    copy.CancelUpdates();
    EXPECT_EQ(Nome(copy, 0), QStringLiteral("Óleo"));
}

TEST(DataPacketSharing, LoadedRowsTakeTheFieldTypes)
{
    // A packet built by hand: values of other types than the fields', a text
    // longer than its field, and a modified row with fields left unassigned.
    DataPacket packet;
    TPacketField codigo;
    codigo.Name = QStringLiteral("CODIGO");
    codigo.DataType = ftInteger;
    TPacketField nome;
    nome.Name = QStringLiteral("NOME");
    nome.DataType = ftString;
    nome.Size = 4;
    TPacketField valor;
    valor.Name = QStringLiteral("VALOR");
    valor.DataType = ftBCD;
    valor.Size = 2;
    valor.Precision = 18;
    packet.Fields << codigo << nome << valor;
    packet.Rows.push_back({usUnmodified, {QStringLiteral("7"), QStringLiteral("Pastilha"), 1.005}, {}});
    packet.Rows.push_back({usUnmodified, {qint64(8), QStringLiteral("Vela"), QStringLiteral("2,5")}, {}});
    packet.Rows.push_back({usModified,
                           {UnassignedValue(), QStringLiteral("Novo"), UnassignedValue()},
                           {9, QStringLiteral("Velho"), 4.0}});

    TClientDataSet cds;
    cds.SetData(std::move(packet));
    ASSERT_EQ(cds.RecordCount(), 3);
    const int c = cds.FieldByName(QStringLiteral("CODIGO"))->Index();
    const int v = cds.FieldByName(QStringLiteral("VALOR"))->Index();
    EXPECT_EQ(cds.ValueAt(0, c).metaType().id(), QMetaType::Int);
    EXPECT_EQ(cds.ValueAt(0, c).toInt(), 7);
    EXPECT_EQ(Nome(cds, 0), QStringLiteral("Past"));
    EXPECT_EQ(cds.ValueAt(1, c).metaType().id(), QMetaType::Int);
    EXPECT_DOUBLE_EQ(cds.ValueAt(1, v).toDouble(), 2.5);
    EXPECT_EQ(cds.ValueAt(2, c).toInt(), 9);
    EXPECT_EQ(Nome(cds, 2), QStringLiteral("Novo"));
    EXPECT_DOUBLE_EQ(cds.ValueAt(2, v).toDouble(), 4.0);
}
