// Rows travel between datasets and packets without being copied: an edit on
// one side must never show on the other, and a loaded row still takes the
// types and sizes of the fields that receive it.
#include "platform/data/DBClient.h"
#include <gtest/gtest.h>
#include <functional>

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

namespace {

struct SharedLogCase
{
    const char *name;
    std::function<void(TClientDataSet &)> change;
    int changeCount;
    // Old values the delta's first row must carry (empty for an insertion).
    QString oldNome;
};

} // namespace

// Every kind of change made on a dataset whose rows are shared with a packet
// and with another dataset: the change log keeps the shared row as its old
// value, the other side never sees the change, and cancelling the log gives
// back exactly the packet.
TEST(DataPacketSharing, ChangeLogOnSharedRowsStaysApart)
{
    const SharedLogCase cases[] = {
        {"edit", [](TClientDataSet &d) { EditFirst(d, QStringLiteral("Um")); }, 1, QStringLiteral("Óleo")},
        {"edit twice",
         [](TClientDataSet &d) {
             EditFirst(d, QStringLiteral("Um"));
             EditFirst(d, QStringLiteral("Dois"));
         },
         1, QStringLiteral("Óleo")},
        {"delete",
         [](TClientDataSet &d) {
             d.First();
             d.Delete();
         },
         1, QStringLiteral("Óleo")},
        {"insert then edit",
         [](TClientDataSet &d) {
             d.AppendRecord({3, QStringLiteral("Correia"), 1.0});
             d.Last();
             d.Edit();
             d.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Corrente"));
             d.Post();
         },
         1, QString()},
        {"edit, merge, edit again",
         [](TClientDataSet &d) {
             EditFirst(d, QStringLiteral("Um"));
             d.MergeChangeLog();
             EditFirst(d, QStringLiteral("Dois"));
         },
         1, QStringLiteral("Um")},
        {"edit, delete the same row",
         [](TClientDataSet &d) {
             EditFirst(d, QStringLiteral("Um"));
             d.First();
             d.Delete();
         },
         1, QStringLiteral("Óleo")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto source = Source();
        const DataPacket original = source->Data();
        const DataPacket packet = source->Data();
        TClientDataSet a;
        a.SetData(packet);
        TClientDataSet b;
        b.SetData(packet);

        c.change(a);
        ASSERT_EQ(a.ChangeCount(), c.changeCount);
        const DataPacket delta = a.Delta();
        ASSERT_EQ(delta.RecordCount(), c.changeCount);
        if (!c.oldNome.isNull()) {
            EXPECT_EQ(delta.Rows[0].OldValues.value(1).toString(), c.oldNome);
        }
        else
            EXPECT_EQ(delta.Rows[0].Status, usInserted);

        EXPECT_TRUE(packet == original);
        EXPECT_TRUE(source->Data() == original);
        EXPECT_TRUE(b.Data() == original);
        EXPECT_EQ(b.ChangeCount(), 0);

        // The other side changes afterwards: the first one's log is untouched.
        EditFirst(b, QStringLiteral("Outro"));
        EXPECT_TRUE(a.Delta() == delta);
        EXPECT_TRUE(packet == original);
        EXPECT_TRUE(source->Data() == original);

        // Cancelling the log gives back the shared rows (after a merge, the
        // merged state).
        const bool merged = QString::fromLatin1(c.name).contains(QStringLiteral("merge"));
        a.CancelUpdates();
        EXPECT_EQ(Nome(a, 0), merged ? QStringLiteral("Um") : QStringLiteral("Óleo"));
        if (!merged) {
            EXPECT_TRUE(a.Data() == original);
        }
    }
}
