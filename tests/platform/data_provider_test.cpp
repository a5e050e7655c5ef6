// Client dataset through a provider on a Firebird test database: reading,
// applying by each update mode, reconcile errors with the database's current
// values, error limits and reconcile actions.
#include "TestDatabase.h"
#include "platform/data/DBClient.h"
#include "platform/data/Provider.h"
#include "platform/data/SqlExpr.h"
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh database holding three TST_PECA rows (A1 and B2 of company 1, A1 of
// company 2), a query and a provider owned by `server`, and a client owned by `client` that reads
// through the provider with EMPRESA = 1, so Open yields A1 and B2 in ITEM order.
class DataProvider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The composite key lets both companies hold an A1, which the tests use to check that a
        // company 1 change never reaches company 2. A1's PRECO 25.90 and B2's 12.00 are the values
        // later tests restore and compare against.
        db.load({QStringLiteral("create table TST_PECA (EMPRESA integer not null, ITEM varchar(20) not null,"
                                " DESCRICAO varchar(40), PRECO numeric(15,2), QTDE numeric(15,4), DATA date,"
                                " OBS blob sub_type text, primary key (EMPRESA, ITEM))"),
                 QStringLiteral("insert into TST_PECA values (1, 'A1', 'Filtro de óleo', 25.90, 3, '2024-01-31', 'obs')"),
                 QStringLiteral("insert into TST_PECA values (1, 'B2', 'Vela', 12.00, 0, null, null)"),
                 QStringLiteral("insert into TST_PECA values (2, 'A1', 'Pastilha', 80.00, 1.5, null, null)")});
        conn.UseDatabase(db.database());
        // With EnableBCD=False the numeric columns come back as floats. The read test checks that
        // PRECO becomes a TFloatField, and the tests set and compare PRECO as doubles.
        conn.Params() << QStringLiteral("EnableBCD=False");
        sds = new TSQLDataSet(&server);
        sds->setObjectName(QStringLiteral("sdsPeca"));
        sds->SetSQLConnection(&conn);
        // The :EMPRESA parameter comes from the client's Params created below. Ordering by ITEM
        // makes record 1 A1 and record 2 B2, which tests using First, Next and SetRecNo rely on.
        sds->SetCommandText(QStringLiteral("select * from TST_PECA where EMPRESA = :EMPRESA order by ITEM"));
        dsp = new TDataSetProvider(&server);
        dsp->setObjectName(QStringLiteral("dspPeca"));
        dsp->SetDataSet(sds);
        // poAllowCommandText lets the client replace the query's text with SetCommandText. The
        // read test clears this option and then expects Open to throw.
        dsp->SetOptions(poAllowCommandText);
        cds = new TClientDataSet(&client);
        cds->setObjectName(QStringLiteral("cdsPeca"));
        cds->SetProvider(dsp);
        // Every client Open sends EMPRESA = 1, so the client sees 2 of the 3 rows.
        cds->Params().CreateParam(ftInteger, QStringLiteral("EMPRESA")).SetAsInteger(1);
    }

    // The key of the table as the server modules' AfterOpen handlers mark it
    // (the other fields written but not compared), or with every field
    // compared as well.
    void MarkKeys(bool compareAll = false)
    {
        // Installed as AfterOpen, so the flags are set on every later open of the query and only
        // affect reads made after this call. The loop over all fields runs first so the key
        // fields' flags then override it. With compareAll every field goes into the WHERE, so
        // under upWhereAll a value changed in the database makes the statement match no row.
        sds->AfterOpen = [compareAll](TDataSet *ds) {
            for (TField *f : ds->Fields())
                f->SetProviderFlags(compareAll ? TProviderFlags(pfInUpdate) | pfInWhere : TProviderFlags(pfInUpdate));
            for (const char *k : {"EMPRESA", "ITEM"})
                ds->FieldByName(QString::fromLatin1(k))->SetProviderFlags(TProviderFlags(pfInUpdate) | pfInWhere | pfInKey);
        };
    }

    // Reads one value straight from the database, bypassing the provider. A query that matches no
    // row gives an invalid QVariant, and the delete checks rely on that.
    QVariant Db(const QString &sql) { return db.scalar(sql); }

    // Members are destroyed in reverse order, so `client` and `server`, the Qt parents of the
    // datasets and the provider, go before the connection and the database.
    TestDatabase db;
    TSQLConnection conn;
    QObject server, client;
    TSQLDataSet *sds = nullptr;
    TDataSetProvider *dsp = nullptr;
    TClientDataSet *cds = nullptr;
};

// What the reconcile handler saw. cur keeps only fields whose CurValue is assigned, while old and
// now hold every field. message and kind are overwritten on each call, so they keep the last
// error; calls counts the calls.
struct ReconcileLog
{
    QString message;
    TUpdateKind kind = ukModify;
    QMap<QString, QVariant> cur, old, now;
    int calls = 0;
};

// Builds an OnReconcileError handler that fills the log and answers with a fixed action. The log
// is held by reference, so each test keeps it in scope around the ApplyUpdates calls that can
// reach the handler.
TReconcileErrorEvent Recorder(ReconcileLog &log, TReconcileAction action)
{
    return [&log, action](TCustomClientDataSet *ds, EReconcileError &e, TUpdateKind kind, TReconcileAction &a) {
        ++log.calls;
        log.message = e.Message();
        log.kind = kind;
        for (TField *f : ds->Fields()) {
            if (!IsUnassigned(f->CurValue()))
                log.cur[f->FieldName()] = f->CurValue();
            log.old[f->FieldName()] = f->OldValue();
            log.now[f->FieldName()] = f->Value();
        }
        // The action written back decides the failed row's fate. In the tests below, raSkip leaves
        // it pending, raCancel restores the read values, raRefresh takes the database's values,
        // raMerge keeps the change over the database row, and raAbort stops the rest.
        a = action;
    };
}

} // namespace

TEST_F(DataProvider, ReadsThroughTheProviderWithParametersAndClosesAfter)
{
    int closes = 0;
    // Counts closes of the query. The provider opens it for the read and must close it afterwards,
    // so at least one close is expected.
    sds->AfterClose = [&](TDataSet *) { ++closes; };
    cds->Open();
    EXPECT_EQ(cds->RecordCount(), 2);
    EXPECT_FALSE(sds->Active());
    EXPECT_GE(closes, 1);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("Filtro de óleo"));
    // PRECO is numeric(15,2) but arrives as a TFloatField because of EnableBCD=False. A text blob
    // maps to TMemoField.
    EXPECT_EQ(cds->FieldByName(QStringLiteral("PRECO"))->ClassName(), QStringLiteral("TFloatField"));
    EXPECT_EQ(cds->FieldByName(QStringLiteral("OBS"))->ClassName(), QStringLiteral("TMemoField"));
    cds->Close();

    // The client text replaces the query's text, and the parameters are cleared because the new
    // text has none.
    cds->SetCommandText(QStringLiteral("select ITEM from TST_PECA where EMPRESA = 2"));
    cds->Params().Clear();
    cds->Open();
    EXPECT_EQ(cds->RecordCount(), 1);
    EXPECT_EQ(cds->FieldCount(), 1);
    cds->Close();

    // With no options the provider refuses client text, so Open with the text set above throws.
    dsp->SetOptions({});
    EXPECT_THROW(cds->Open(), EDatabaseError);  // the provider does not take client text
}

// The provider's records taken straight into a client give what a packet of
// them gives: the same fields, values, nulls and types, the query's dataset
// closed after, and a client that edits and applies like any other.
TEST_F(DataProvider, RecordsTakenWithoutAPacketAreThePacketsRows)
{
    // Reads all three rows without the parameter. GRANDE, EMPRESA times ten billion, gives
    // 10,000,000,000 and 20,000,000,000, beyond 32-bit range, to check that the big integer type
    // survives both paths.
    const QString sql = QStringLiteral("select EMPRESA, ITEM, DESCRICAO, PRECO, QTDE, DATA, OBS, "
                                       "cast(EMPRESA as bigint) * 10000000000 GRANDE from TST_PECA order by EMPRESA, ITEM");
    TClientDataSet porPacote;
    porPacote.SetData(dsp->GetRecords(sql));
    TClientDataSet direto;
    // GetRecordsInto fills the client without building a packet. The query must still be closed
    // afterwards, as after GetRecords.
    dsp->GetRecordsInto(direto, sql);
    EXPECT_FALSE(sds->Active());
    ASSERT_EQ(direto.RecordCount(), 3);
    ASSERT_EQ(direto.FieldCount(), porPacote.FieldCount());
    for (int f = 0; f < direto.FieldCount(); ++f) {
        EXPECT_EQ(direto.Fields()[f]->FieldName(), porPacote.Fields()[f]->FieldName());
        EXPECT_EQ(direto.Fields()[f]->ClassName(), porPacote.Fields()[f]->ClassName());
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(QStringLiteral("%1 linha %2").arg(direto.Fields()[f]->FieldName()).arg(r).toStdString());
            const QVariant a = direto.ValueAt(r, f), b = porPacote.ValueAt(r, f);
            // Type and nullness are checked apart from the value, since equal values need not mean
            // equal types.
            EXPECT_EQ(a.metaType(), b.metaType());
            EXPECT_EQ(IsNullValue(a), IsNullValue(b));
            EXPECT_EQ(a, b);
        }
    }
    EXPECT_EQ(direto.Data(), porPacote.Data());

    // The second read runs the handler set here, so the rows edited below come from a query whose
    // key fields are flagged.
    MarkKeys();
    dsp->GetRecordsInto(direto, sql);
    ASSERT_TRUE(direto.Locate(QStringLiteral("ITEM"), QStringLiteral("B2")));
    direto.Edit();
    direto.FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("Vela – iridium"));
    direto.Post();
    EXPECT_EQ(direto.FieldByName(QStringLiteral("DESCRICAO"))->OldValue().toString(), QStringLiteral("Vela"));
    // The client filled without a provider is tied to one only now. The apply sends its own change
    // log, and the return value is the error count.
    direto.SetProvider(dsp);
    direto.SetCommandText(QStringLiteral("select * from TST_PECA"));
    EXPECT_EQ(direto.ApplyUpdates(0), 0);
    EXPECT_EQ(Db(QStringLiteral("select DESCRICAO from TST_PECA where ITEM = 'B2'")).toString(),
              QStringLiteral("Vela – iridium"));
}

// A query the provider found open stays open after the read, so the client
// works on copies: an edit in the client never shows in the query's rows, and
// a client read twice from the same query holds two separate sets of rows.
TEST_F(DataProvider, RecordsOfAQueryLeftOpenAreCopiedNotShared)
{
    // Opened before the provider reads it, so the provider finds it active and leaves it open, as
    // checked below.
    sds->SetCommandText(QStringLiteral("select EMPRESA, ITEM, DESCRICAO from TST_PECA order by EMPRESA, ITEM"));
    sds->Open();
    TClientDataSet a, b;
    // Both reads come from the same open query, yet each client must end up with its own rows.
    dsp->GetRecordsInto(a);
    dsp->GetRecordsInto(b);
    ASSERT_TRUE(sds->Active());
    ASSERT_GT(a.RecordCount(), 0);
    const QString antes = sds->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
    a.First();
    a.Edit();
    a.FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("alterada no cliente"));
    a.Post();
    sds->First();
    EXPECT_EQ(sds->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), antes);
    b.First();
    EXPECT_EQ(b.FieldByName(QStringLiteral("DESCRICAO"))->AsString(), antes);
    EXPECT_EQ(b.RecordCount(), a.RecordCount());
    sds->Close();
}

TEST_F(DataProvider, AppliesEditsInsertsAndDeletesInEveryUpdateMode)
{
    // Each pass first resets the database so A1, B2 and the absence of N9 match the starting
    // state, whatever the previous pass applied.
    for (TUpdateMode mode : {upWhereAll, upWhereChanged, upWhereKeyOnly}) {
        SCOPED_TRACE(int(mode));
        db.exec(QStringLiteral("delete from TST_PECA where ITEM = 'N9'"));
        db.exec(QStringLiteral("update TST_PECA set DESCRICAO = 'Filtro de óleo', PRECO = 25.90 where EMPRESA = 1 and ITEM = 'A1'"));
        // Each pass deletes B2, so it is put back by key: the first pass updates the existing row,
        // and later passes insert it.
        db.exec(QStringLiteral("update or insert into TST_PECA (EMPRESA, ITEM, DESCRICAO, PRECO) values (1, 'B2', 'Vela', 12) matching (EMPRESA, ITEM)"));
        MarkKeys();
        dsp->SetUpdateMode(mode);
        cds->Open();
        ASSERT_TRUE(cds->Locate(QStringLiteral("ITEM"), QStringLiteral("A1")));
        cds->Edit();
        cds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("Filtro de ar – ação"));
        cds->FieldByName(QStringLiteral("PRECO"))->SetAsFloat(31.5);
        cds->Post();
        cds->Append();
        cds->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(1);
        cds->FieldByName(QStringLiteral("ITEM"))->SetAsString(QStringLiteral("N9"));
        // 2.0001 needs all four decimals of numeric(15,4); reading it back checks that it was not
        // rounded.
        cds->FieldByName(QStringLiteral("QTDE"))->SetAsFloat(2.0001);
        cds->Post();
        ASSERT_TRUE(cds->Locate(QStringLiteral("ITEM"), QStringLiteral("B2")));
        cds->Delete();
        EXPECT_EQ(cds->ChangeCount(), 3);
        // -1 sets no error limit. A result of 0 together with a ChangeCount of 0 means all three
        // changes were applied and the log emptied.
        EXPECT_EQ(cds->ApplyUpdates(-1), 0);
        EXPECT_EQ(cds->ChangeCount(), 0);
        EXPECT_EQ(Db(QStringLiteral("select DESCRICAO from TST_PECA where EMPRESA = 1 and ITEM = 'A1'")).toString(),
                  QStringLiteral("Filtro de ar – ação"));
        EXPECT_DOUBLE_EQ(Db(QStringLiteral("select PRECO from TST_PECA where EMPRESA = 1 and ITEM = 'A1'")).toDouble(), 31.5);
        EXPECT_DOUBLE_EQ(Db(QStringLiteral("select QTDE from TST_PECA where ITEM = 'N9'")).toDouble(), 2.0001);
        EXPECT_FALSE(Db(QStringLiteral("select ITEM from TST_PECA where EMPRESA = 1 and ITEM = 'B2'")).isValid());
        // The other company's A1 is untouched.
        EXPECT_EQ(Db(QStringLiteral("select DESCRICAO from TST_PECA where EMPRESA = 2")).toString(), QStringLiteral("Pastilha"));
        cds->Close();
    }
}

TEST_F(DataProvider, RowChangedMeanwhileIsAReconcileErrorWithTheCurrentValues)
{
    // DESCRICAO edited here while PRECO changed in the database: only
    // where-all compares PRECO.
    struct Case
    {
        TUpdateMode mode;
        bool conflict;
    };
    // Each case resets A1 so the client reads PRECO 25.90, then the database moves PRECO to 27.50
    // behind it. Only upWhereAll compares PRECO; upWhereChanged compares just the edited
    // DESCRICAO, still unchanged in the database, and upWhereKeyOnly compares just the key.
    for (const Case c : {Case{upWhereAll, true}, Case{upWhereChanged, false}, Case{upWhereKeyOnly, false}}) {
        SCOPED_TRACE(int(c.mode));
        db.exec(QStringLiteral("update TST_PECA set PRECO = 25.90, DESCRICAO = 'Filtro de óleo' where EMPRESA = 1 and ITEM = 'A1'"));
        MarkKeys(true);
        dsp->SetUpdateMode(c.mode);
        ReconcileLog log;
        // raSkip leaves the failed change in the log, so ChangeCount stays 1 below.
        cds->OnReconcileError = Recorder(log, raSkip);
        cds->Open();
        db.exec(QStringLiteral("update TST_PECA set PRECO = 27.50 where EMPRESA = 1 and ITEM = 'A1'"));
        // No Locate is needed: after Open the client is on its first record, A1.
        cds->Edit();
        cds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("Filtro novo"));
        cds->Post();
        const int errors = cds->ApplyUpdates(-1);
        if (c.conflict) {
            EXPECT_EQ(errors, 1);
            ASSERT_EQ(log.calls, 1);
            EXPECT_EQ(log.kind, ukModify);
            EXPECT_EQ(log.message, QStringLiteral("Record not found or changed by another user"));
            // Only the conflicting field carries a current value.
            EXPECT_EQ(log.cur.keys(), QStringList{QStringLiteral("PRECO")});
            // 27.5 is the database's value after the concurrent update, 25.9 the value read, and
            // now keeps the client's edit.
            EXPECT_EQ(log.cur.value(QStringLiteral("PRECO")).toDouble(), 27.5);
            EXPECT_EQ(log.old.value(QStringLiteral("PRECO")).toDouble(), 25.9);
            EXPECT_EQ(log.now.value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("Filtro novo"));
            EXPECT_EQ(cds->ChangeCount(), 1);  // skipped: still pending
            EXPECT_EQ(Db(QStringLiteral("select DESCRICAO from TST_PECA where EMPRESA = 1 and ITEM = 'A1'")).toString(),
                      QStringLiteral("Filtro de óleo"));
        } else {
            EXPECT_EQ(errors, 0);
            EXPECT_EQ(log.calls, 0);
            // With no conflict the database's 27.50 survives next to the new text, so the
            // statement wrote DESCRICAO without rewriting PRECO.
            EXPECT_EQ(Db(QStringLiteral("select DESCRICAO || '/' || PRECO from TST_PECA where EMPRESA = 1 and ITEM = 'A1'")).toString(),
                      QStringLiteral("Filtro novo/27.50"));
        }
        cds->Close();
    }
}

TEST_F(DataProvider, ReconcileActionsDecideWhatHappensToTheFailedRow)
{
    MarkKeys(true);
    // Each call reloads the client at 25.90, raises the database to 40 and sets the client to 30.
    // Every action therefore starts from the same conflict with three distinct values: 25.9 read,
    // 40 stored, 30 wanted.
    auto conflict = [&](TReconcileAction action, ReconcileLog &log) {
        db.exec(QStringLiteral("update TST_PECA set PRECO = 25.90 where EMPRESA = 1 and ITEM = 'A1'"));
        cds->Close();
        cds->OnReconcileError = Recorder(log, action);
        cds->Open();
        db.exec(QStringLiteral("update TST_PECA set PRECO = 40 where EMPRESA = 1 and ITEM = 'A1'"));
        cds->Edit();
        cds->FieldByName(QStringLiteral("PRECO"))->SetAsFloat(30);
        cds->Post();
        return cds->ApplyUpdates(-1);
    };
    {
        ReconcileLog log;
        // raCancel drops the change and shows the 25.9 that was read; raRefresh, below, drops it
        // and shows the database's 40.
        EXPECT_EQ(conflict(raCancel, log), 1);
        EXPECT_EQ(cds->ChangeCount(), 0);
        EXPECT_EQ(cds->FieldByName(QStringLiteral("PRECO"))->AsFloat(), 25.9);  // back to what was read
    }
    {
        ReconcileLog log;
        EXPECT_EQ(conflict(raRefresh, log), 1);
        EXPECT_EQ(cds->ChangeCount(), 0);
        EXPECT_EQ(cds->FieldByName(QStringLiteral("PRECO"))->AsFloat(), 40.0);  // the database's value
    }
    {
        ReconcileLog log;
        EXPECT_EQ(conflict(raMerge, log), 1);
        // raMerge keeps the change pending, now over the database's row, so the second apply
        // matches and writes 30.
        EXPECT_EQ(cds->ChangeCount(), 1);
        // Merged onto the database's row, the change now applies.
        EXPECT_EQ(cds->ApplyUpdates(-1), 0);
        EXPECT_DOUBLE_EQ(Db(QStringLiteral("select PRECO from TST_PECA where EMPRESA = 1 and ITEM = 'A1'")).toDouble(), 30.0);
    }
}

TEST_F(DataProvider, AbortStopsTheReconciliationOfTheRemainingRows)
{
    MarkKeys(true);
    ReconcileLog log;
    cds->OnReconcileError = Recorder(log, raAbort);
    cds->Open();
    // Both company 1 rows change in the database, so under full comparison both client edits
    // conflict.
    db.exec(QStringLiteral("update TST_PECA set PRECO = PRECO + 1 where EMPRESA = 1"));
    for (int i = 0; i < 2; ++i) {
        // SetRecNo counts from 1, so records 1 and 2 are A1 and B2.
        cds->SetRecNo(i + 1);
        cds->Edit();
        cds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("x"));
        cds->Post();
    }
    // Both rows are counted as errors, but raAbort on the first stops reconciliation. The handler
    // therefore runs once, and both changes stay pending.
    EXPECT_EQ(cds->ApplyUpdates(-1), 2);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(cds->ChangeCount(), 2);
}

TEST_F(DataProvider, RowDeletedMeanwhileHasNoCurrentValues)
{
    MarkKeys();
    ReconcileLog log;
    cds->OnReconcileError = Recorder(log, raCancel);
    cds->Open();
    // The row is already gone, so the client's delete matches nothing and no current values are
    // available; cur stays empty.
    db.exec(QStringLiteral("delete from TST_PECA where EMPRESA = 1 and ITEM = 'B2'"));
    ASSERT_TRUE(cds->Locate(QStringLiteral("ITEM"), QStringLiteral("B2")));
    cds->Delete();
    // Delete hides the row at once; after raCancel it comes back, and the count returns to 2.
    EXPECT_EQ(cds->RecordCount(), 1);
    EXPECT_EQ(cds->ApplyUpdates(-1), 1);
    EXPECT_EQ(log.kind, ukDelete);
    EXPECT_TRUE(log.cur.isEmpty());
    EXPECT_EQ(log.old.value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("Vela"));
    EXPECT_EQ(cds->RecordCount(), 2);  // cancelled: the row is back
}

TEST_F(DataProvider, ErrorLimitRollsBackTheWholeApply)
{
    MarkKeys(true);
    ReconcileLog log;
    cds->OnReconcileError = Recorder(log, raSkip);
    cds->Open();
    db.exec(QStringLiteral("update TST_PECA set PRECO = 99 where EMPRESA = 1 and ITEM = 'B2'"));
    cds->First();  // A1: applies
    cds->Edit();
    cds->FieldByName(QStringLiteral("PRECO"))->SetAsFloat(1);
    cds->Post();
    cds->Next();  // B2: conflicts
    cds->Edit();
    cds->FieldByName(QStringLiteral("PRECO"))->SetAsFloat(2);
    cds->Post();

    // With a limit of 0, B2's single error exceeds it, so the whole apply is rolled back. A1's
    // successful update is undone in the database, and both changes stay in the log.
    EXPECT_EQ(cds->ApplyUpdates(0), 1);
    EXPECT_EQ(cds->ChangeCount(), 2);  // nothing was kept
    EXPECT_DOUBLE_EQ(Db(QStringLiteral("select PRECO from TST_PECA where EMPRESA = 1 and ITEM = 'A1'")).toDouble(), 25.9);

    // With no limit, A1 is committed and leaves the log, while B2 fails again and is skipped.
    EXPECT_EQ(cds->ApplyUpdates(-1), 1);
    EXPECT_EQ(cds->ChangeCount(), 1);  // A1 applied, B2 pending
    EXPECT_DOUBLE_EQ(Db(QStringLiteral("select PRECO from TST_PECA where EMPRESA = 1 and ITEM = 'A1'")).toDouble(), 1.0);
    // Drops B2's pending change. The cursor is still on B2, which shows the 12.0 that was read,
    // not the database's 99.
    cds->CancelUpdates();
    EXPECT_EQ(cds->FieldByName(QStringLiteral("PRECO"))->AsFloat(), 12.0);
}

TEST_F(DataProvider, EngineErrorsAndMissingKeysBecomeReconcileErrors)
{
    ReconcileLog log;
    cds->OnReconcileError = Recorder(log, raSkip);
    // Key only, but no field marked as key.
    dsp->SetUpdateMode(upWhereKeyOnly);
    cds->Open();
    cds->Edit();
    cds->FieldByName(QStringLiteral("PRECO"))->SetAsFloat(1);
    cds->Post();
    EXPECT_EQ(cds->ApplyUpdates(-1), 1);
    EXPECT_EQ(log.message, QStringLiteral("Unable to find record. No key specified."));
    cds->CancelUpdates();
    cds->Close();

    // A duplicate primary key: the engine's message.
    MarkKeys();
    cds->Open();
    // A second A1 for company 1 breaks the primary key, and the engine's message becomes the
    // reconcile message.
    cds->AppendRecord({1, QStringLiteral("A1")});
    EXPECT_EQ(cds->ApplyUpdates(-1), 1);
    EXPECT_EQ(log.kind, ukInsert);
    EXPECT_TRUE(log.message.contains(QStringLiteral("PRIMARY"), Qt::CaseInsensitive)) << log.message.toStdString();

    // The apply of a table the provider cannot name fails as a whole.
    TSQLDataSet noTable;
    noTable.SetSQLConnection(&conn);
    noTable.SetCommandText(QStringLiteral("select 1 as X from RDB$DATABASE"));
    TDataSetProvider p;
    p.SetDataSet(&noTable);
    // The table name is emptied, so the apply has no table to write to. Unlike the row errors
    // above, this failure is thrown from ApplyUpdates.
    p.OnGetTableName = [](QObject *, TDataSet *, QString &name) { name.clear(); };
    TClientDataSet c;
    c.SetProvider(&p);
    c.Open();
    c.Edit();
    c.Fields()[0]->SetAsInteger(2);
    c.Post();
    EXPECT_THROW(c.ApplyUpdates(-1), EDatabaseError);
}

TEST_F(DataProvider, ProvidersAreFoundByNameAmongTheModuleComponents)
{
    // Lookup is by object name among the objects owned by server and ignores case. The query's
    // name and an empty name both give nullptr.
    EXPECT_EQ(FindProvider(&server, QStringLiteral("dspPeca")), dsp);
    EXPECT_EQ(FindProvider(&server, QStringLiteral("DSPPECA")), dsp);
    EXPECT_EQ(FindProvider(&server, QStringLiteral("sdsPeca")), nullptr);
    EXPECT_EQ(FindProvider(&server, QString()), nullptr);
    // Created under server, next to the provider it names. EMPRESA = 2 reads the single row of
    // company 2.
    TClientDataSet byName(&server);
    byName.SetProviderName(QStringLiteral("dspPeca"));
    byName.Params().CreateParam(ftInteger, QStringLiteral("EMPRESA")).SetAsInteger(2);
    byName.Open();
    EXPECT_EQ(byName.RecordCount(), 1);
}

// A dataset read through the provider hands its rows on to a second one
// (they share the values). Whatever the reconcile action writes into the
// failed row of the first (the database's values, merged values, the values
// read) never shows on the second, and the second's own change log still
// applies from the values it was given.
TEST_F(DataProvider, ReconcileOnSharedRowsLeavesTheOtherDatasetAlone)
{
    MarkKeys(true);
    for (TReconcileAction action : {raCancel, raRefresh, raMerge, raCorrect}) {
        SCOPED_TRACE(int(action));
        db.exec(QStringLiteral("update TST_PECA set PRECO = 25.90, DESCRICAO = 'Filtro de óleo' where EMPRESA = 1 and ITEM = 'A1'"));
        cds->Close();
        ReconcileLog log;
        cds->OnReconcileError = Recorder(log, action);
        cds->Open();
        TClientDataSet copia;
        // copia takes cds's rows through Data() and gets the same provider, so it can apply its
        // own change log later.
        copia.SetData(cds->Data());
        copia.SetProvider(dsp);

        db.exec(QStringLiteral("update TST_PECA set PRECO = 40 where EMPRESA = 1 and ITEM = 'A1'"));
        cds->Edit();
        cds->FieldByName(QStringLiteral("PRECO"))->SetAsFloat(30);
        cds->Post();
        // Whichever action rewrites cds's A1 row, copia must still show the 25.9 it read and no
        // pending changes.
        EXPECT_EQ(cds->ApplyUpdates(-1), 1);
        EXPECT_EQ(log.calls, 1);

        copia.First();
        EXPECT_DOUBLE_EQ(copia.FieldByName(QStringLiteral("PRECO"))->AsFloat(), 25.9);
        EXPECT_EQ(copia.ChangeCount(), 0);

        // The copy's change is checked against what it read (25.90 stands no
        // more in the database): a conflict of its own, with the value the
        // first dataset never touched as its old value.
        ReconcileLog logCopia;
        copia.OnReconcileError = Recorder(logCopia, raCancel);
        copia.Edit();
        copia.FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("Filtro"));
        copia.Post();
        // copia's old PRECO of 25.9 no longer matches the 40 in the database, so its own apply
        // conflicts. raCancel then brings back the DESCRICAO it read.
        EXPECT_EQ(copia.ApplyUpdates(-1), 1);
        EXPECT_DOUBLE_EQ(logCopia.old.value(QStringLiteral("PRECO")).toDouble(), 25.9);
        EXPECT_DOUBLE_EQ(logCopia.cur.value(QStringLiteral("PRECO")).toDouble(), 40.0);
        EXPECT_EQ(copia.FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("Filtro de óleo"));
    }
}

TEST_F(DataProvider, AStatementThatMatchesSeveralRowsIsUndoneUnlessAllowed)
{
    // EMPRESA alone as the key: the row A1 of company 1 matches B2 as well.
    sds->AfterOpen = [](TDataSet *ds) {
        for (TField *f : ds->Fields())
            f->SetProviderFlags(TProviderFlags(pfInUpdate));
        ds->FieldByName(QStringLiteral("EMPRESA"))->SetProviderFlags(TProviderFlags(pfInUpdate) | pfInWhere | pfInKey);
    };
    // With EMPRESA as the only key field, the key-only WHERE matches both A1 and B2 of company 1.
    dsp->SetUpdateMode(upWhereKeyOnly);
    ReconcileLog log;
    cds->OnReconcileError = Recorder(log, raSkip);
    // Reads a company 1 price straight from the database by ITEM.
    const auto preco = [this](const char *item) {
        return Db(QStringLiteral("select PRECO from TST_PECA where EMPRESA = 1 and ITEM = '%1'").arg(QLatin1String(item))).toDouble();
    };

    cds->Open();
    cds->Edit();
    cds->FieldByName(QStringLiteral("PRECO"))->SetAsFloat(7);
    cds->Post();
    // The statement hit two rows. Without poAllowMultiRecordUpdates it is undone and reported as
    // an error, leaving both prices as they were.
    EXPECT_EQ(cds->ApplyUpdates(-1), 1);
    EXPECT_EQ(log.message, QStringLiteral("Too many records found"));
    EXPECT_DOUBLE_EQ(preco("A1"), 25.9);  // both rows as they were
    EXPECT_DOUBLE_EQ(preco("B2"), 12.0);
    cds->CancelUpdates();
    cds->Close();

    // Adds the option to the ones set in SetUp, keeping poAllowCommandText.
    dsp->SetOptions(dsp->Options() | poAllowMultiRecordUpdates);
    cds->Open();
    cds->Edit();
    cds->FieldByName(QStringLiteral("PRECO"))->SetAsFloat(7);
    cds->Post();
    // Now the single edit of A1 writes 7 into both company 1 rows.
    EXPECT_EQ(cds->ApplyUpdates(-1), 0);
    EXPECT_DOUBLE_EQ(preco("A1"), 7.0);
    EXPECT_DOUBLE_EQ(preco("B2"), 7.0);
}

TEST_F(DataProvider, OptionsRefuseTheKindsOfChangeTheyForbid)
{
    struct Caso
    {
        TProviderOption opcao;
        TUpdateKind tipo;
        const char *mensagem;
    };
    // Each option refuses one kind of change; poReadOnly is exercised through an edit.
    const Caso casos[] = {
        {poDisableEdits, ukModify, "Record modification not allowed"},
        {poDisableInserts, ukInsert, "Record insertion not allowed"},
        {poDisableDeletes, ukDelete, "Record deletion not allowed"},
        {poReadOnly, ukModify, "Cannot modify a read-only dataset"},
    };
    MarkKeys();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        // Replaces the previous case's option while keeping poAllowCommandText.
        dsp->SetOptions(TProviderOptions(poAllowCommandText) | c.opcao);
        ReconcileLog log;
        cds->OnReconcileError = Recorder(log, raSkip);
        cds->Open();
        if (c.tipo == ukModify) {
            cds->Edit();
            cds->FieldByName(QStringLiteral("PRECO"))->SetAsFloat(1);
            cds->Post();
        } else if (c.tipo == ukInsert) {
            cds->AppendRecord({1, QStringLiteral("N1")});
        } else {
            // No cursor move, so the delete removes the first record, A1.
            cds->Delete();
        }
        EXPECT_EQ(cds->ApplyUpdates(-1), 1);
        EXPECT_EQ(log.kind, c.tipo);
        EXPECT_EQ(log.message, QString::fromLatin1(c.mensagem));
        // Both company 1 prices still above 1 and three rows in total show that no edit, insert or
        // delete reached the database.
        EXPECT_EQ(Db(QStringLiteral("select count(*) from TST_PECA where EMPRESA = 1 and PRECO > 1")).toInt(), 2);
        EXPECT_EQ(Db(QStringLiteral("select count(*) from TST_PECA")).toInt(), 3);
        cds->CancelUpdates();
        cds->Close();
    }
}
