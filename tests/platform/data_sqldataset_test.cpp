// SQL dataset on a Firebird test database: field kinds as dbExpress gives
// them, the driver's quirks (CHAR padding, UTF8 sizes, NUMERIC as doubles,
// text blobs), parameters and statements.
#include "TestDatabase.h"
#include "platform/data/FirebirdIsolamento.h"
#include "platform/data/SqlExpr.h"
#include <gtest/gtest.h>

namespace {

class DataSqlDataSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table has one column per Firebird type the tests look at, with NUMERIC at three
        // precisions and NG at precision 18, the one the next test expects as FMTBcd rather than
        // BCD.
        db.exec(QStringLiteral(
            "create table TST_TIPOS (ID integer not null primary key, S smallint, B bigint,"
            " N numeric(15,2), N4 numeric(15,4), N9 numeric(9,2), NG numeric(18,6), D date,"
            " TS timestamp, TM time, V varchar(40), C char(3), F double precision,"
            " M blob sub_type text, BL blob sub_type 0, BO boolean)"));
        // The table is created through db before conn is handed the database, so it exists before
        // any data set built on conn runs a statement.
        conn.UseDatabase(db.database());
    }

    // Each data set is created with owner as its owner and given conn. The tests never delete one,
    // so a test may build as many as it needs.
    TSQLDataSet *Query(const QString &sql)
    {
        auto *ds = new TSQLDataSet(&owner);
        ds->SetSQLConnection(&conn);
        ds->SetCommandText(sql);
        return ds;
    }

    // Declared first, db is destroyed after owner and conn.
    TestDatabase db;
    QObject owner;
    TSQLConnection conn;
};

} // namespace

// Each column is checked against the field class, the TFieldType and, where not zero, the size and
// precision that dbExpress gives it.
TEST_F(DataSqlDataSet, FirebirdColumnsBecomeTheDbExpressFieldKinds)
{
    // A size or precision of 0 in a case means that value is not checked.
    struct Case
    {
        const char *column;
        const char *className;
        TFieldType type;
        int size;
        int precision;
    };
    // With EnableBCD on (the dbExpress default) NUMERIC columns are BCD...
    const Case bcd[] = {
        {"ID", "TIntegerField", ftInteger, 0, 0},
        {"S", "TSmallintField", ftSmallint, 0, 0},
        {"B", "TLargeintField", ftLargeint, 0, 0},
        {"N", "TBCDField", ftBCD, 2, 15},
        {"N4", "TBCDField", ftBCD, 4, 15},
        {"N9", "TBCDField", ftBCD, 2, 9},
        {"NG", "TFMTBCDField", ftFMTBcd, 6, 18},
        {"D", "TDateField", ftDate, 0, 0},
        {"TS", "TSQLTimeStampField", ftTimeStamp, 0, 0},
        {"TM", "TTimeField", ftTime, 0, 0},
        {"V", "TStringField", ftString, 40, 0},
        {"C", "TStringField", ftFixedChar, 3, 0},
        {"F", "TFloatField", ftFloat, 0, 15},
        {"M", "TMemoField", ftMemo, 0, 0},
        {"BL", "TBlobField", ftBlob, 0, 0},
        {"BO", "TBooleanField", ftBoolean, 0, 0},
    };
    TSQLDataSet *ds = Query(QStringLiteral("select * from TST_TIPOS"));
    ds->Open();
    // The statement is select *, so the field count must equal the 16 columns of the table, which
    // is also the number of cases.
    ASSERT_EQ(ds->FieldCount(), int(std::size(bcd)));
    for (const Case &c : bcd) {
        SCOPED_TRACE(c.column);
        TField *f = ds->FieldByName(QString::fromLatin1(c.column));
        EXPECT_EQ(f->ClassName(), QString::fromLatin1(c.className));
        EXPECT_EQ(f->DataType(), c.type);
        if (c.size) {
            EXPECT_EQ(f->Size(), c.size);
        }
        if (c.precision) {
            EXPECT_EQ(f->Precision(), c.precision);
        }
    }
    // ID is declared not null, and its field is expected to be Required.
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("ID"))->Required());
    // Closing first lets the next Open build the fields again after the connection parameter below
    // is changed.
    ds->Close();

    // ...and with EnableBCD=False (what the connection module sets) they are floats.
    conn.Params() << QStringLiteral("EnableBCD=False");
    ds->Open();
    // The four NUMERIC columns become TFloatField, the precision-18 column included.
    for (const char *c : {"N", "N4", "N9", "NG"})
        EXPECT_EQ(ds->FieldByName(QString::fromLatin1(c))->ClassName(), QStringLiteral("TFloatField")) << c;
    EXPECT_EQ(ds->TableName(), QStringLiteral("TST_TIPOS"));
}

TEST_F(DataSqlDataSet, ValuesComeBackExactAndInTheirTypes)
{
    // Every column is bound through a named parameter of the type its field takes.
    TSQLDataSet *ins = Query(QStringLiteral(
        "insert into TST_TIPOS (ID, S, B, N, N4, N9, NG, D, TS, TM, V, C, F, M, BL, BO) values"
        " (:ID, :S, :B, :N, :N4, :N9, :NG, :D, :TS, :TM, :V, :C, :F, :M, :BL, :BO)"));
    ins->ParamByName(QStringLiteral("ID")).SetAsInteger(1);
    ins->ParamByName(QStringLiteral("S")).SetAsInteger(-7);
    // The value lies beyond the 32-bit range, so it exercises the 64-bit path of the parameter and
    // the field.
    ins->ParamByName(QStringLiteral("B")).SetAsLargeInt(300000000000LL);
    ins->ParamByName(QStringLiteral("N")).SetAsFloat(1234.56);
    ins->ParamByName(QStringLiteral("N4")).SetAsFloat(1.2345);
    ins->ParamByName(QStringLiteral("N9")).SetAsFloat(-0.05);
    ins->ParamByName(QStringLiteral("NG")).SetAsFloat(123456789012.123456);
    ins->ParamByName(QStringLiteral("D")).SetAsDate(45351);  // 29/02/2024
    ins->ParamByName(QStringLiteral("TS")).SetAsSQLTimeStamp(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 123)));
    ins->ParamByName(QStringLiteral("TM")).SetValue(QTime(8, 30));
    ins->ParamByName(QStringLiteral("V")).SetAsString(QStringLiteral("Peça de reposição"));
    ins->ParamByName(QStringLiteral("C")).SetAsString(QStringLiteral("ç"));
    ins->ParamByName(QStringLiteral("F")).SetAsFloat(0.1);
    ins->ParamByName(QStringLiteral("M")).SetAsMemo(QStringLiteral("texto longo com acentuação é"));
    // The blob starts with a zero byte, so any handling that stops at the first NUL would lose all
    // three bytes.
    ins->ParamByName(QStringLiteral("BL")).SetAsBlob(QByteArray("\x00\x01\x02", 3));
    ins->ParamByName(QStringLiteral("BO")).SetAsBoolean(true);
    // ExecSQL returns the affected row count, 1 for a single-row insert.
    EXPECT_EQ(ins->ExecSQL(), 1);
    // Row 2 sets only ID, so every other column stays null and is checked after Next.
    db.exec(QStringLiteral("insert into TST_TIPOS (ID) values (2)"));

    TSQLDataSet *ds = Query(QStringLiteral("select * from TST_TIPOS order by ID"));
    ds->Open();
    ASSERT_EQ(ds->RecordCount(), 2);
    auto f = [&](const char *n) { return ds->FieldByName(QString::fromLatin1(n)); };
    EXPECT_EQ(f("S")->AsInteger(), -7);
    EXPECT_EQ(f("B")->AsLargeInt(), 300000000000LL);
    // The comparison is exact, not within a tolerance.
    EXPECT_EQ(f("N")->AsFloat(), 1234.56);
    EXPECT_EQ(f("N4")->AsFloat(), 1.2345);  // the driver's 1.2345000000000002 is rounded to the scale
    EXPECT_EQ(f("N9")->AsFloat(), -0.05);
    // As a string the value keeps the four decimals of the scale and uses a comma as the decimal
    // separator.
    EXPECT_EQ(f("N4")->AsString(), QStringLiteral("1,2345"));
    EXPECT_EQ(f("D")->AsString(), QStringLiteral("29/02/2024"));
    EXPECT_EQ(f("TS")->AsQDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 123)));
    EXPECT_EQ(f("TM")->AsString(), QStringLiteral("08:30:00"));
    EXPECT_EQ(f("V")->AsString(), QStringLiteral("Peça de reposição"));
    EXPECT_EQ(f("C")->AsString(), QStringLiteral("ç  "));  // CHAR(3), not 12 bytes of padding
    EXPECT_EQ(f("M")->AsString(), QStringLiteral("texto longo com acentuação é"));
    EXPECT_EQ(f("BL")->AsBytes(), QByteArray("\x00\x01\x02", 3));
    EXPECT_TRUE(f("BO")->AsBoolean());
    ds->Next();
    // Booleans and blobs come back null as well, not as false or as empty bytes.
    for (TField *field : ds->Fields()) {
        if (field->FieldName() != QStringLiteral("ID")) {
            EXPECT_TRUE(field->IsNull()) << field->FieldName().toStdString();
        }
    }
}

TEST_F(DataSqlDataSet, ParametersBindByNameOnEveryOccurrence)
{
    db.exec(QStringLiteral("insert into TST_TIPOS (ID, V) values (1, 'a:b')"));
    db.exec(QStringLiteral("insert into TST_TIPOS (ID, V) values (2, 'x')"));
    TSQLDataSet *ds = Query(QStringLiteral(
        "select ID from TST_TIPOS where (ID = :Id or ID = :ID + 10) and V <> ':Id' -- :Nada\n"
        " /* :Outro */ order by ID"));
    ASSERT_EQ(ds->Params().Count(), 1);  // quotes and comments hold no parameter
    // The lower-case "id" still finds the parameter. With 2, row 1 fails both 1 = 2 and 1 = 12,
    // while row 2 passes 2 = 2 and 'x' <> ':Id', so one row comes back.
    ds->ParamByName(QStringLiteral("id")).SetAsInteger(2);
    ds->Open();
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    ds->Close();

    // A parameter without value is refused before the statement runs.
    TSQLDataSet *missing = Query(QStringLiteral("select ID from TST_TIPOS where ID = :X"));
    // X has neither a value nor a type, so Open throws.
    EXPECT_THROW(missing->Open(), EDatabaseError);
    // A null value with a type is a value.
    missing->ParamByName(QStringLiteral("X")).SetDataType(ftInteger);
    // A typed null makes the condition ID = null, which matches no row, so the set is empty rather
    // than failing.
    missing->Open();
    EXPECT_TRUE(missing->IsEmpty());
}

TEST_F(DataSqlDataSet, StatementsReportRowsAndEngineErrors)
{
    db.exec(QStringLiteral("insert into TST_TIPOS (ID) values (1)"));
    db.exec(QStringLiteral("insert into TST_TIPOS (ID) values (2)"));
    TSQLDataSet *upd = Query(QStringLiteral("update TST_TIPOS set S = 1"));
    // The update has no where clause, so both inserted rows count.
    EXPECT_EQ(upd->ExecSQL(), 2);
    TSQLDataSet *direct = Query(QStringLiteral(
        "execute block as declare variable i integer; begin i = 3; insert into TST_TIPOS (ID) values (:i); end"));
    // The :i inside the block is a PSQL variable. The statement must run without it being taken as
    // an unbound parameter.
    EXPECT_NO_THROW(direct->ExecSQL(true));
    // Rows 1 and 2 plus the row with ID 3 inserted by the block.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TST_TIPOS")).toInt(), 3);
    TSQLDataSet *bad = Query(QStringLiteral("select * from NAO_EXISTE"));
    try {
        bad->Open();
        FAIL();
    } catch (const EDatabaseError &e) {
        // The message carries the engine's text, which names the missing table.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("NAO_EXISTE"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(bad->Active());
    TSQLDataSet *dup = Query(QStringLiteral("insert into TST_TIPOS (ID) values (1)"));
    // ID 1 already exists, so the primary key refuses the insert.
    EXPECT_THROW(dup->ExecSQL(), EDatabaseError);

    // A failure while the rows are fetched (the second row does not convert)
    // is an error, not the end of the rows.
    db.exec(QStringLiteral("update TST_TIPOS set V = '10' where ID = 1"));
    db.exec(QStringLiteral("update TST_TIPOS set V = 'dez' where ID = 2"));
    // Row 1 casts '10' fine, while row 2's 'dez' fails only when it is fetched. Open must throw
    // instead of returning just the first row.
    TSQLDataSet *fetch = Query(QStringLiteral("select ID, cast(V as integer) N from TST_TIPOS where ID < 3 order by ID"));
    EXPECT_THROW(fetch->Open(), EDatabaseError);
    EXPECT_FALSE(fetch->Active());
}

TEST_F(DataSqlDataSet, TransactionsCommitAndRollBack)
{
    TDBXTransaction *tx = conn.BeginTransaction();
    EXPECT_TRUE(conn.InTransaction());
    // A second BeginTransaction while one is open throws.
    EXPECT_THROW(conn.BeginTransaction(), EDatabaseError);
    conn.ExecuteDirect(QStringLiteral("insert into TST_TIPOS (ID) values (1)"));
    // Rolling back also frees the transaction and sets the caller's pointer to nullptr.
    conn.RollbackFreeAndNil(tx);
    EXPECT_EQ(tx, nullptr);
    EXPECT_FALSE(conn.InTransaction());
    // The rolled-back insert left no row.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TST_TIPOS")).toInt(), 0);
    tx = conn.BeginTransaction();
    conn.ExecuteDirect(QStringLiteral("insert into TST_TIPOS (ID) values (1)"));
    conn.CommitFreeAndNil(tx);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TST_TIPOS")).toInt(), 1);
}

TEST_F(DataSqlDataSet, AReadCommittedTransactionSeesWhatOthersCommit)
{
    // outra opens its own connection from parameters, so its transactions are separate from
    // conn's.
    TSQLConnection outra;
    outra.SetDriverName(QStringLiteral("Firebird"));
    outra.Params() << QStringLiteral("DataBase=") + db.path()
                   << QStringLiteral("User_Name=") + TestDatabase::userName()
                   << QStringLiteral("Password=") + TestDatabase::password();
    outra.Open();
    // count runs each time through conn, so it reads inside whatever transaction conn has open.
    auto count = [&] {
        TSQLDataSet *q = Query(QStringLiteral("select count(*) from TST_TIPOS"));
        q->Open();
        return q->Fields()[0]->AsInteger();
    };
    const int before = IsolamentoFirebird::TransacoesAjustadas();
    TDBXTransaction *tx = conn.BeginTransaction(ReadCommitted);
    // Beginning a ReadCommitted transaction raises the counter by exactly one.
    EXPECT_EQ(IsolamentoFirebird::TransacoesAjustadas(), before + 1);
    EXPECT_EQ(count(), 0);
    outra.ExecuteDirect(QStringLiteral("insert into TST_TIPOS (ID) values (1)"));
    // Inside the same read-committed transaction, the row that outra inserted is now seen.
    EXPECT_EQ(count(), 1);
    // A row the other connection changed and committed can be updated here.
    outra.ExecuteDirect(QStringLiteral("update TST_TIPOS set S = 2 where ID = 1"));
    // The row outra changed and committed is updated here without a conflict, and one row is
    // reported.
    EXPECT_EQ(conn.ExecuteDirect(QStringLiteral("update TST_TIPOS set S = 3 where ID = 1")), 1);
    conn.RollbackFreeAndNil(tx);

    // A snapshot keeps the database as it was when it began.
    tx = conn.BeginTransaction(Snapshot);
    EXPECT_EQ(count(), 1);
    outra.ExecuteDirect(QStringLiteral("insert into TST_TIPOS (ID) values (2)"));
    // Still 1: the snapshot does not see outra's insert of ID 2.
    EXPECT_EQ(count(), 1);
    conn.RollbackFreeAndNil(tx);
    // Outside the snapshot, both committed rows are counted.
    EXPECT_EQ(count(), 2);
}

TEST_F(DataSqlDataSet, ACloneIsASecondConnectionOfItsOwn)
{
    // The clone is owned by the unique_ptr and destroyed at reset.
    std::unique_ptr<TSQLConnection> clone(conn.CloneConnection());
    // The clone starts disconnected even though conn is connected.
    EXPECT_FALSE(clone->Connected());
    clone->Open();
    TDBXTransaction *tx = clone->BeginTransaction();
    clone->ExecuteDirect(QStringLiteral("insert into TST_TIPOS (ID) values (8)"));
    // The clone's open transaction does not show as one on conn.
    EXPECT_FALSE(conn.InTransaction());
    clone->RollbackFreeAndNil(tx);
    clone->Close();
    clone.reset();
    // Closing and destroying the clone leaves conn connected, and the clone's rolled-back insert
    // is not in the table.
    EXPECT_TRUE(conn.Connected());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TST_TIPOS")).toInt(), 0);
}

TEST_F(DataSqlDataSet, ConnectionOpensAFirebirdFileFromItsParameters)
{
    TSQLConnection own;
    own.SetDriverName(QStringLiteral("Firebird"));
    own.Params() << QStringLiteral("DataBase=") + db.path()
                 << QStringLiteral("User_Name=") + TestDatabase::userName()
                 << QStringLiteral("Password=") + TestDatabase::password();
    int connected = 0;
    // The callback counts connects, so exactly one is expected per Open.
    own.AfterConnect = [&](QObject *) { ++connected; };
    own.Open();
    EXPECT_TRUE(own.Connected());
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(own.ExecuteDirect(QStringLiteral("insert into TST_TIPOS (ID) values (5)")), 1);
    own.Close();
    EXPECT_FALSE(own.Connected());

    TSQLConnection wrong;
    wrong.SetDriverName(QStringLiteral("Firebird"));
    // The path does not exist, so Open throws and the connection stays disconnected.
    wrong.Params() << QStringLiteral("DataBase=/nao/existe.fdb");
    EXPECT_THROW(wrong.Open(), EDatabaseError);
    EXPECT_FALSE(wrong.Connected());
}
