// TSQLDataSetKovra: a client dataset that also executes its own text.
#include "frame_apoio.h"

using frame::BancoDeTeste;
using frame::ContextoDeTeste;
using frame::ServidorDeTeste;

namespace {
class FrameKovra : public BancoDeTeste
{
protected:
    ContextoDeTeste ctx{QStringLiteral("INTERBASE")};
};
} // namespace

// A dataset built in code, with no provider bound, reports tClientServer and runs its text
// straight through the connection given by SetSQLConnection; ExecSQL returns true when the
// statement succeeds.
TEST_F(FrameKovra, CreatedInCodeItWorksDirectlyOverTheConnection)
{
    TSQLDataSetKovra ds;
    EXPECT_EQ(ds.Tecnologia(), tClientServer);
    ds.SetSQLConnection(&conexao);
    ds.SetCommandText(QStringLiteral("update TST_FRAME set NOME = 'x' where ID = 1"));
    EXPECT_TRUE(ds.ExecSQL());
    EXPECT_EQ(db.scalar(QStringLiteral("select NOME from TST_FRAME where ID = 1")).toString(), QStringLiteral("x"));
}

TEST_F(FrameKovra, ExecSqlRunsTheTextUnchangedAndRaisesOnFailure)
{
    // This second context is built for SQLSERVER and records chamadas; finding it still empty
    // after ExecSQL shows the text reached the database without passing through it.
    ContextoDeTeste sqlServer(QStringLiteral("SQLSERVER"));  // no hook runs on statements
    TSQLDataSetKovra ds;
    ds.SetSQLConnection(&conexao);
    ds.SetCommandText(QStringLiteral("delete from TST_FRAME where ID = 3"));
    EXPECT_TRUE(ds.ExecSQL());
    EXPECT_TRUE(sqlServer.chamadas.empty());
    // The table starts with three rows (IDs 1 to 3), so deleting ID 3 leaves 2.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TST_FRAME")).toInt(), 2);

    ds.SetCommandText(QStringLiteral("insert into TST_FRAME (ID) values (1)"));  // duplicate key
    EXPECT_THROW(ds.ExecSQL(), EDatabaseError);
    ds.SetCommandText(QStringLiteral("update TABELA_QUE_NAO_EXISTE set A = 1"));
    EXPECT_THROW(ds.ExecSQL(), EDatabaseError);

    // The dataset's own parameters are not passed: the values are missing.
    ds.SetCommandText(QStringLiteral("delete from TST_FRAME where ID = :ID"));
    // The parameter exists on the dataset with a value, yet both the plain and the direct ExecSQL
    // raise, and the count staying at 2 confirms that no row was deleted.
    ds.Params().CreateParam(ftInteger, QStringLiteral("ID")).SetAsInteger(1);
    EXPECT_THROW(ds.ExecSQL(), EDatabaseError);
    EXPECT_THROW(ds.ExecSQL(true), EDatabaseError);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TST_FRAME")).toInt(), 2);

    // ExecDirect runs what cannot be prepared as a plain statement.
    ds.SetCommandText(QStringLiteral(
        "execute block as declare variable n integer; begin n = 7; insert into TST_FRAME (ID) values (:n); end"));
    // The block declares and assigns its own variable n, so :n is resolved inside the block;
    // ExecSQL(true) runs it and row 7 appears.
    EXPECT_TRUE(ds.ExecSQL(true));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TST_FRAME where ID = 7")).toInt(), 1);
}

// Even with a connection set, the DataSnap technology makes ExecSQL raise an error whose message
// names DataSnap, and the count of 3 shows nothing was deleted; a dataset with no connection
// raises EDatabaseError.
TEST_F(FrameKovra, DataSnapIsRefusedWithAClearMessage)
{
    TSQLDataSetKovra ds;
    ds.setObjectName(QStringLiteral("sdsTransacao"));
    ds.SetSQLConnection(&conexao);
    ds.SetTecnologia(tDataSnap);
    ds.SetCommandText(QStringLiteral("delete from TST_FRAME"));
    try {
        ds.ExecSQL();
        // Reached only if ExecSQL did not throw.
        FAIL();
    } catch (const rtl::Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("DataSnap"))) << e.Message().toStdString();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TST_FRAME")).toInt(), 3);
    TSQLDataSetKovra semConexao;
    semConexao.SetCommandText(QStringLiteral("delete from TST_FRAME"));
    EXPECT_THROW(semConexao.ExecSQL(), EDatabaseError);
}

// With a provider bound, Open reads the three rows through it, ExecSQL still runs its own delete,
// and after the text is cleared Refresh reads back through the provider and sees the two rows
// left.
TEST_F(FrameKovra, ReadsThroughItsProviderAndRefreshesFromIt)
{
    ServidorDeTeste servidor(RegrasConexaoServer(), QStringLiteral("Frame"),
                             QStringLiteral("select * from TST_FRAME order by ID"));
    servidor.VinculaDataSets(&conexao);
    TSQLDataSetKovra ds;
    ds.setObjectName(QStringLiteral("sdsFrame"));
    VinculaProvedor(&ds, &servidor, Qt::CaseSensitive, &conexao);
    ASSERT_EQ(ds.Provider(), servidor.dsp);
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.SetCommandText(QStringLiteral("delete from TST_FRAME where ID = 2"));
    ds.ExecSQL();
    ds.SetCommandText(QString());
    ds.Refresh();
    EXPECT_EQ(ds.RecordCount(), 2);
}
