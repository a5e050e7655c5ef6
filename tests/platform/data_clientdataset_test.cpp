// Client dataset in memory: cursor, editing, change log, indexes, search,
// filters, calculated and lookup fields, data packets and notifications.
#include "platform/data/DBClient.h"
#include <gtest/gtest.h>

namespace {

// A dataset of items keyed by CODIGO with a text, a value and a date.
std::unique_ptr<TClientDataSet> Items(const QList<QVariantList> &rows)
{
    // Builds a fresh dataset for each call. The rows are appended and then merged, so every test
    // starts with ChangeCount 0 and the cursor on record 1.
    auto cds = std::make_unique<TClientDataSet>();
    cds->setObjectName(QStringLiteral("cdsItens"));
    // The trailing true marks CODIGO as required. The Post check in the editing test depends on
    // it.
    cds->FieldDefs().Add(QStringLiteral("CODIGO"), ftInteger, 0, true);
    cds->FieldDefs().Add(QStringLiteral("NOME"), ftString, 20);
    cds->FieldDefs().Add(QStringLiteral("VALOR"), ftFloat);
    cds->FieldDefs().Add(QStringLiteral("DATA"), ftDate);
    // The dataset is created from the definitions above, so rows can only be appended after this
    // call.
    cds->CreateDataSet();
    for (const auto &r : rows)
        cds->AppendRecord(r);
    // Merging makes the appended rows the base data. Without it they would count as pending
    // inserts, and CancelUpdates would remove them.
    cds->MergeChangeLog();
    // Lookup and grid tests expect RecNo 1 here. An empty dataset reports RecNo -1 instead.
    cds->First();
    return cds;
}

// Reads CODIGO of each visible row by row index through ValueAt, so the result follows the active
// index and filter without moving the cursor.
QList<int> Codes(TDataSet &ds)
{
    QList<int> out;
    // RecordCount counts only the rows the current filter lets through; it is back to 4 once the
    // filter is off.
    for (int i = 0; i < ds.RecordCount(); ++i)
        out << ds.ValueAt(i, ds.FieldByName(QStringLiteral("CODIGO"))->Index()).toInt();
    return out;
}

// Row 3 holds the nulls. Rows 2 and 3 differ in case and length for the case and partial-key
// checks, and row 4 has the only negative value.
const QList<QVariantList> kRows = {
    {1, QStringLiteral("Óleo"), 10.5, QDate(2024, 1, 31)},
    {2, QStringLiteral("filtro"), 3.25, QDate(2024, 2, 29)},
    {3, QStringLiteral("Filtro de ar"), QVariant(), QVariant()},
    {4, QStringLiteral("Vela"), -2.0, QDate(2023, 12, 1)},
};

} // namespace

TEST(DataClientDataSet, CursorWalksAndReportsBofEof)
{
    auto cds = Items(kRows);
    // A freshly opened, non-empty dataset is at Bof on record 1.
    EXPECT_TRUE(cds->Bof());
    EXPECT_FALSE(cds->Eof());
    QList<int> seen;
    while (!cds->Eof()) {
        seen << cds->FieldByName(QStringLiteral("CODIGO"))->AsInteger();
        cds->Next();
    }
    // Next past the last record sets Eof but leaves RecNo at 4; there is no extra position after
    // the end.
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(cds->RecNo(), 4);
    cds->Prior();
    EXPECT_EQ(cds->RecNo(), 3);
    // Last alone already reports Eof.
    cds->Last();
    EXPECT_TRUE(cds->Eof());
    // SetRecNo is 1-based, so 2 selects the row named "filtro".
    cds->SetRecNo(2);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("filtro"));

    auto empty = Items({});
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_TRUE(empty->Bof());
    EXPECT_TRUE(empty->Eof());
    // An empty dataset is at Bof and Eof at once, with RecNo -1.
    EXPECT_EQ(empty->RecNo(), -1);
}

TEST(DataClientDataSet, FieldConversionsFollowTheBrazilianRunTime)
{
    auto cds = Items(kRows);
    TField *valor = cds->FieldByName(QStringLiteral("VALOR"));
    TField *data = cds->FieldByName(QStringLiteral("DATA"));
    EXPECT_EQ(valor->ClassName(), QStringLiteral("TFloatField"));
    // Text follows the Brazilian format: comma decimal separator and dd/mm/yyyy dates.
    EXPECT_EQ(valor->AsString(), QStringLiteral("10,5"));
    EXPECT_EQ(data->AsString(), QStringLiteral("31/01/2024"));
    // Dates count days from 30/12/1899: 01/01/2024 is 45292, and 30 days later 31/01/2024 is
    // 45322.
    EXPECT_DOUBLE_EQ(data->AsDateTime(), 45322.0);
    // The format pads to two decimals, so 10.5 shows as "10,50".
    valor->SetDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(valor->DisplayText(), QStringLiteral("10,50"));

    cds->SetRecNo(3);  // nulls
    EXPECT_TRUE(valor->IsNull());
    // A null field reads as an empty string and as zero; only IsNull tells it apart from a stored
    // 0.
    EXPECT_EQ(valor->AsString(), QString());
    EXPECT_EQ(valor->AsFloat(), 0.0);
    EXPECT_EQ(data->AsDateTime(), 0.0);

    cds->Edit();
    // Setting text parses the comma decimal: "1234,5" becomes 1234.5.
    valor->SetAsString(QStringLiteral("1234,5"));
    data->SetAsString(QStringLiteral("29/02/2024"));
    // This text is 32 characters long; the NOME field keeps only its first 20.
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("texto maior que vinte caracteres"));
    cds->Post();
    EXPECT_DOUBLE_EQ(valor->AsFloat(), 1234.5);
    EXPECT_EQ(data->AsQDateTime().date(), QDate(2024, 2, 29));
    // Strings are cut at the field size.
    EXPECT_EQ(cds->FieldByName(QStringLiteral("NOME"))->AsString().size(), 20);
    // An unknown field name raises EDatabaseError rather than returning null.
    EXPECT_THROW(cds->FieldByName(QStringLiteral("NAO_EXISTE")), EDatabaseError);
}

TEST(DataClientDataSet, EditingNeedsEditStateAndPostChecksRequiredFields)
{
    auto cds = Items(kRows);
    // In browse state any field write raises, because Edit, Insert or Append must come first.
    EXPECT_THROW(cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("x")), EDatabaseError);
    cds->Append();
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("sem código"));
    // The Post fails and the state stays dsInsert, so the caller can fill CODIGO and post again.
    EXPECT_THROW(cds->Post(), EDatabaseError);  // CODIGO is required
    EXPECT_EQ(cds->State(), dsInsert);
    // Cancel drops the pending insert, leaving 4 records and no logged change.
    cds->Cancel();
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(cds->RecordCount(), 4);
    EXPECT_EQ(cds->ChangeCount(), 0);
}

TEST(DataClientDataSet, InsertGoesBeforeTheCurrentRecordAppendAtTheEnd)
{
    auto cds = Items(kRows);
    cds->SetRecNo(2);
    // Insert places the new record before the current one. Code 10 lands ahead of code 2 and takes
    // position 2.
    cds->Insert();
    cds->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(10);
    cds->Post();
    EXPECT_EQ(cds->RecNo(), 2);
    // Append adds at the end wherever the cursor is, and the cursor stays on the appended record.
    cds->Append();
    cds->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(11);
    cds->Post();
    EXPECT_EQ(Codes(*cds), (QList<int>{1, 10, 2, 3, 4, 11}));
    EXPECT_EQ(cds->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 11);
}

TEST(DataClientDataSet, ChangeLogKeepsOriginalValuesUntilMergedOrCancelled)
{
    auto cds = Items(kRows);
    // modify 1 twice, insert 5, delete 3, insert-then-delete 6
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("A"));
    cds->Post();
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("B"));
    cds->Post();
    cds->AppendRecord({5, QStringLiteral("novo")});
    ASSERT_TRUE(cds->Locate(QStringLiteral("CODIGO"), 3));
    cds->Delete();
    cds->AppendRecord({6, QStringLiteral("efêmero")});
    cds->Delete();

    // Three changes remain. Record 1 is logged once despite two posts, 5 is inserted and 3
    // deleted, and 6, inserted then deleted, leaves no entry.
    EXPECT_EQ(cds->ChangeCount(), 3);
    const DataPacket delta = cds->Delta();
    ASSERT_EQ(delta.Rows.size(), 3);
    const int nome = delta.FieldIndex(QStringLiteral("NOME"));
    const int valor = delta.FieldIndex(QStringLiteral("VALOR"));
    // The delta lists the modified row, then the insert, then the deletion.
    EXPECT_EQ(delta.Rows[0].Status, usModified);
    // OldValues keeps the value from before the first edit ("Óleo"), not the intermediate "A".
    EXPECT_EQ(delta.Rows[0].OldValues[nome].toString(), QStringLiteral("Óleo"));
    EXPECT_EQ(delta.Rows[0].Values[nome].toString(), QStringLiteral("B"));
    // In a modified row, fields that did not change hold unassigned values rather than a copy of
    // the data.
    EXPECT_TRUE(IsUnassigned(delta.Rows[0].Values[valor]));
    EXPECT_EQ(delta.Rows[1].Status, usInserted);
    EXPECT_EQ(delta.Rows[2].Status, usDeleted);
    EXPECT_EQ(delta.Rows[2].OldValues[nome].toString(), QStringLiteral("Filtro de ar"));

    cds->First();
    // OldValue on the live field also returns the value from before the logged change.
    EXPECT_EQ(cds->FieldByName(QStringLiteral("NOME"))->OldValue().toString(), QStringLiteral("Óleo"));

    // Undoing the log restores record 3, drops record 5 and puts "Óleo" back in record 1.
    cds->CancelUpdates();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(Codes(*cds), (QList<int>{1, 2, 3, 4}));
    cds->First();
    EXPECT_EQ(cds->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Óleo"));

    cds->Delete();
    // Merging makes the deletion permanent, so the following CancelUpdates has nothing to undo.
    cds->MergeChangeLog();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(Codes(*cds), (QList<int>{2, 3, 4}));
    cds->CancelUpdates();
    EXPECT_EQ(Codes(*cds), (QList<int>{2, 3, 4}));
}

TEST(DataClientDataSet, LogChangesOffWritesStraightToTheData)
{
    auto cds = Items(kRows);
    // With logging off, the edit and the append of 9 go straight into the data. ChangeCount stays
    // 0, and CancelUpdates keeps all 5 rows.
    cds->SetLogChanges(false);
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("X"));
    cds->Post();
    cds->AppendRecord({9});
    EXPECT_EQ(cds->ChangeCount(), 0);
    cds->CancelUpdates();
    EXPECT_EQ(cds->RecordCount(), 5);
}

TEST(DataClientDataSet, IndexesOrderSearchAndRefuseDuplicateKeys)
{
    auto cds = Items(kRows);
    // Ordinal order: "F" (0x46) < "V" < "f" < "Ó" (0xD3). That gives codes 3, 4, 2, 1.
    cds->SetIndexFieldNames(QStringLiteral("NOME"));
    // Case-sensitive ordinal order; "Ó" sorts after ASCII letters.
    EXPECT_EQ(Codes(*cds), (QList<int>{3, 4, 2, 1}));
    // FindKey matches exactly and case-sensitively on the fields of the active index.
    EXPECT_TRUE(cds->FindKey({QStringLiteral("Vela")}));
    EXPECT_EQ(cds->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 4);
    EXPECT_FALSE(cds->FindKey({QStringLiteral("vela")}));
    // FindNearest lands on the first key not below "G". "Filtro de ar" is smaller, so the cursor
    // lands on "Vela", code 4.
    cds->FindNearest({QStringLiteral("G")});
    EXPECT_EQ(cds->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 4);

    // Descending VALOR gives 10.5, 3.25 and -2.0, with row 3's null placed last.
    cds->AddIndex(QStringLiteral("IDX_DESC"), QStringLiteral("VALOR"), ixDescending);
    cds->SetIndexName(QStringLiteral("IDX_DESC"));
    EXPECT_EQ(Codes(*cds), (QList<int>{1, 2, 4, 3}));  // null last when descending

    // A unique index refuses a second CODIGO 2 on Post, while 7 is accepted.
    cds->AddIndex(QStringLiteral("IDX_COD"), QStringLiteral("CODIGO"), TIndexOptions(ixPrimary) | ixUnique);
    cds->SetIndexName(QStringLiteral("IDX_COD"));
    cds->Append();
    cds->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(2);
    EXPECT_THROW(cds->Post(), EDatabaseError);
    cds->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(7);
    cds->Post();
    EXPECT_TRUE(cds->FindKey({7}));
    // Re-posting a record with its own key is no violation.
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("sete"));
    EXPECT_NO_THROW(cds->Post());
    // A new record posted in an index lands in index order.
    cds->AppendRecord({0});
    // With IDX_COD active, the appended 0 sorts to the front instead of the end.
    EXPECT_EQ(Codes(*cds).first(), 0);
}

TEST(DataClientDataSet, LocateAndLookupByOptions)
{
    struct Case
    {
        QString fields;
        QVariant values;
        TLocateOptions options;
        int expected;  // CODIGO found, 0 = not found
    };
    // No row has CODIGO 0, so 0 can mark "not found". "Filtro" as a partial key matches only
    // "Filtro de ar" when case counts; ignoring case, row 2 comes first. Several fields are
    // separated by semicolons, take a list of values and must all match.
    const Case cases[] = {
        {QStringLiteral("NOME"), QStringLiteral("Vela"), {}, 4},
        {QStringLiteral("NOME"), QStringLiteral("vela"), {}, 0},
        {QStringLiteral("NOME"), QStringLiteral("vela"), loCaseInsensitive, 4},
        {QStringLiteral("NOME"), QStringLiteral("Filtro"), loPartialKey, 3},
        {QStringLiteral("NOME"), QStringLiteral("filtro"), TLocateOptions(loPartialKey) | loCaseInsensitive, 2},
        {QStringLiteral("CODIGO;NOME"), QVariantList{2, QStringLiteral("filtro")}, {}, 2},
        {QStringLiteral("CODIGO;NOME"), QVariantList{2, QStringLiteral("Vela")}, {}, 0},
        {QStringLiteral("VALOR"), QVariant(), {}, 3},  // null finds the null row
        {QStringLiteral("VALOR"), QStringLiteral("3,25"), {}, 2},
        {QStringLiteral("DATA"), QDate(2024, 2, 29), {}, 2},
        {QStringLiteral("CODIGO"), QStringLiteral("abc"), {}, 0},
    };
    for (const Case &c : cases) {
        auto cds = Items(kRows);
        // Starting at the last record lets a failed Locate be seen as the cursor staying at 4.
        cds->Last();
        const bool found = cds->Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.expected != 0) << c.fields.toStdString() << " " << c.values.toString().toStdString();
        if (found) {
            EXPECT_EQ(cds->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), c.expected);
        } else {
            EXPECT_EQ(cds->RecNo(), 4);  // the cursor stays where it was
        }
    }
    auto cds = Items(kRows);
    // Lookup returns the result field without moving the cursor (RecNo stays 1). A missing key
    // yields an invalid QVariant.
    EXPECT_EQ(cds->Lookup(QStringLiteral("CODIGO"), 4, QStringLiteral("NOME")).toString(), QStringLiteral("Vela"));
    EXPECT_FALSE(cds->Lookup(QStringLiteral("CODIGO"), 99, QStringLiteral("NOME")).isValid());
    EXPECT_EQ(cds->RecNo(), 1);
}

TEST(DataClientDataSet, FilterExpressions)
{
    struct Case
    {
        QString filter;
        TFilterOptions options;
        QList<int> expected;
    };
    // A quoted value ending in * compares as a prefix unless foNoPartialCompare is set. The date
    // literal reads as dd/mm, so only 29/02/2024 is after 01/02/2024, and with VALOR < 0 that
    // gives {2, 4}. Null rows satisfy neither side. Numeric literals use a dot, and a doubled
    // quote escapes a quote.
    const QList<Case> cases = {
        {QStringLiteral("CODIGO = 2"), {}, {2}},
        {QStringLiteral("CODIGO >= 2 and CODIGO < 4"), {}, {2, 3}},
        {QStringLiteral("NOME = 'Filtro*'"), {}, {3}},
        {QStringLiteral("NOME = 'Filtro*'"), foCaseInsensitive, {2, 3}},
        {QStringLiteral("NOME = 'Filtro*'"), foNoPartialCompare, {}},
        {QStringLiteral("NOME like '%tro%'"), {}, {2, 3}},
        {QStringLiteral("VALOR is null"), {}, {3}},
        {QStringLiteral("VALOR <> null"), {}, {1, 2, 4}},
        {QStringLiteral("VALOR < 0 or DATA > '01/02/2024'"), {}, {2, 4}},
        {QStringLiteral("not (CODIGO in (1, 4))"), {}, {2, 3}},
        {QStringLiteral("[NOME] = 'Óleo'"), {}, {1}},
        {QStringLiteral("upper(NOME) = 'FILTRO'"), {}, {2}},
        {QStringLiteral("NOME = 'D''Água'"), {}, {}},
        {QStringLiteral("VALOR > 3.5"), {}, {1}},
    };
    for (const Case &c : cases) {
        auto cds = Items(kRows);
        cds->SetFilterOptions(c.options);
        cds->SetFilter(c.filter);
        cds->SetFiltered(true);
        EXPECT_EQ(Codes(*cds), c.expected) << c.filter.toStdString();
        // Turning the filter off brings back all 4 rows.
        cds->SetFiltered(false);
        EXPECT_EQ(cds->RecordCount(), 4);
    }
    auto cds = Items(kRows);
    // The bad expression is only reported when the filter is applied, not when the text is set.
    cds->SetFilter(QStringLiteral("CODIGO = = 1"));
    EXPECT_THROW(cds->SetFiltered(true), EDatabaseError);
}

// Nesting is bounded (a clear error, not a stack overflow); long runs of OR
// and AND terms are no nesting and still filter.
TEST(DataClientDataSet, FilterNestingIsLimited)
{
    // Each of these three filters must raise EDatabaseError: 10000 nested parentheses, 10000
    // chained nots, and 10000 unclosed parentheses.
    const QString fundo = QString(10000, u'(') + QStringLiteral("CODIGO = 1") + QString(10000, u')');
    QString negacoes;
    for (int i = 0; i < 10000; ++i)
        negacoes += QStringLiteral("not ");
    for (const QString &filtro : {fundo, negacoes + QStringLiteral("CODIGO = 1"), QString(10000, u'(')}) {
        auto cds = Items(kRows);
        cds->SetFilter(filtro);
        EXPECT_THROW(cds->SetFiltered(true), EDatabaseError);
    }
    QStringList termos;
    // 20000 OR terms alternating 2 and 7; only code 2 exists, so a single row passes.
    for (int i = 0; i < 20000; ++i)
        termos << QStringLiteral("CODIGO = %1").arg(i % 2 ? 2 : 7);
    auto cds = Items(kRows);
    cds->SetFilter(termos.join(QStringLiteral(" or ")));
    cds->SetFiltered(true);
    EXPECT_EQ(Codes(*cds), QList<int>{2});
    // Changing the text while Filtered is on reapplies it at once, and 200 levels of parentheses
    // still filter.
    cds->SetFilter(QString(200, u'(') + QStringLiteral("CODIGO = 3") + QString(200, u')'));
    EXPECT_EQ(Codes(*cds), QList<int>{3});
}

TEST(DataClientDataSet, OnFilterRecordAndEditsRespectTheFilter)
{
    auto cds = Items(kRows);
    // The handler runs with the dataset positioned on each candidate record and decides through
    // accept.
    cds->OnFilterRecord = [](TDataSet *ds, bool &accept) {
        accept = ds->FieldByName(QStringLiteral("CODIGO"))->AsInteger() % 2 == 0;
    };
    cds->SetFiltered(true);
    EXPECT_EQ(Codes(*cds), (QList<int>{2, 4}));
    cds->AppendRecord({8});
    // Code 9 fails the filter and is hidden, yet both appends are logged, so ChangeCount is 2.
    cds->AppendRecord({9});
    EXPECT_EQ(Codes(*cds), (QList<int>{2, 4, 8}));
    EXPECT_EQ(cds->ChangeCount(), 2);
}

TEST(DataClientDataSet, CalculatedAndLookupFields)
{
    TClientDataSet grupos;
    grupos.FieldDefs().Add(QStringLiteral("GRUPO"), ftInteger);
    grupos.FieldDefs().Add(QStringLiteral("DESCRICAO"), ftString, 30);
    grupos.CreateDataSet();
    grupos.AppendRecord({1, QStringLiteral("Lubrificantes")});
    grupos.AppendRecord({2, QStringLiteral("Filtros")});

    TClientDataSet cds;
    // Fields attached with SetDataSet before CreateDataSet make up the structure, 4 fields
    // including the calculated and lookup ones.
    auto *codigo = new TIntegerField;
    codigo->SetFieldName(QStringLiteral("CODIGO"));
    codigo->SetDataSet(&cds);
    auto *grupo = new TIntegerField;
    grupo->SetFieldName(QStringLiteral("GRUPO"));
    grupo->SetDataSet(&cds);
    auto *dobro = new TIntegerField;
    dobro->SetFieldName(QStringLiteral("DOBRO"));
    dobro->SetFieldKind(fkCalculated);
    dobro->SetDataSet(&cds);
    auto *descricao = new TStringField;
    descricao->SetFieldName(QStringLiteral("DESC_GRUPO"));
    descricao->SetSize(30);
    // Each row's GRUPO is matched against GRUPO in grupos, and DESCRICAO is shown. The row with
    // group 7 finds no match and reads as null.
    descricao->SetFieldKind(fkLookup);
    descricao->SetLookupDataSet(&grupos);
    descricao->SetKeyFields(QStringLiteral("GRUPO"));
    descricao->SetLookupKeyFields(QStringLiteral("GRUPO"));
    descricao->SetLookupResultField(QStringLiteral("DESCRICAO"));
    descricao->SetDataSet(&cds);
    int calcs = 0;
    // Counting calls shows the handler runs when rows are read. CODIGO 10 gives DOBRO 20, and 20
    // gives 40.
    cds.OnCalcFields = [&](TDataSet *ds) {
        ++calcs;
        ds->FieldByName(QStringLiteral("DOBRO"))->SetAsInteger(ds->FieldByName(QStringLiteral("CODIGO"))->AsInteger() * 2);
    };
    cds.CreateDataSet();
    EXPECT_EQ(cds.FieldCount(), 4);
    // The values fill only the data fields, CODIGO then GRUPO; calculated and lookup fields get no
    // slot.
    cds.AppendRecord({10, 2});
    cds.AppendRecord({20, 1});
    cds.AppendRecord({30, 7});
    EXPECT_EQ(cds.ValueAt(0, dobro->Index()).toInt(), 20);
    EXPECT_EQ(cds.ValueAt(1, dobro->Index()).toInt(), 40);
    EXPECT_EQ(cds.DisplayTextAt(0, descricao->Index()), QStringLiteral("Filtros"));
    EXPECT_EQ(cds.DisplayTextAt(1, descricao->Index()), QStringLiteral("Lubrificantes"));
    EXPECT_TRUE(IsNullValue(cds.ValueAt(2, descricao->Index())));
    EXPECT_GT(calcs, 0);
    // The calculation follows an edit.
    cds.First();
    cds.Edit();
    // The calculation reruns when CODIGO changes in the edit buffer: 11 gives 22 before Post.
    codigo->SetAsInteger(11);
    EXPECT_EQ(dobro->AsInteger(), 22);
    cds.Post();
    EXPECT_EQ(cds.ValueAt(0, dobro->Index()).toInt(), 22);
}

TEST(DataClientDataSet, DataPacketRoundTripsEveryFieldKind)
{
    struct Kind
    {
        TFieldType type;
        int size;
        QVariant value;
        QString className;
    };
    // The values probe limits. 9007199254740993 is 2^53+1, which a double would round. Also
    // covered are a time with milliseconds, the day-zero date 30/12/1899, and a blob with a zero
    // byte and 0xFF. The BCD sizes match the decimal places of their values.
    const QList<Kind> kinds = {
        {ftString, 30, QStringLiteral("Manutenção às 8h – ação"), QStringLiteral("TStringField")},
        {ftWideString, 10, QStringLiteral("çÇãõ"), QStringLiteral("TWideStringField")},
        {ftSmallint, 0, 32000, QStringLiteral("TSmallintField")},
        {ftInteger, 0, -2147483647, QStringLiteral("TIntegerField")},
        {ftLargeint, 0, qint64(9007199254740993LL), QStringLiteral("TLargeintField")},
        {ftFloat, 0, 0.1 + 0.2, QStringLiteral("TFloatField")},
        {ftCurrency, 0, 1234.56, QStringLiteral("TCurrencyField")},
        {ftBCD, 2, 99999999.99, QStringLiteral("TBCDField")},
        {ftFMTBcd, 4, 1.2345, QStringLiteral("TFMTBCDField")},
        {ftBoolean, 0, true, QStringLiteral("TBooleanField")},
        {ftDate, 0, QDate(2024, 2, 29), QStringLiteral("TDateField")},
        {ftTime, 0, QTime(23, 59, 58, 999), QStringLiteral("TTimeField")},
        {ftDateTime, 0, QDateTime(QDate(1899, 12, 30), QTime(6, 0)), QStringLiteral("TDateTimeField")},
        {ftTimeStamp, 0, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 123)), QStringLiteral("TSQLTimeStampField")},
        {ftMemo, 0, QStringLiteral("linha 1\nlinha 2 é"), QStringLiteral("TMemoField")},
        {ftBlob, 0, QByteArray("\x00\x01\xff", 3), QStringLiteral("TBlobField")},
    };
    TClientDataSet source;
    // Each kind gets its own field, F0, F1, and so on, with the kind's size.
    for (int i = 0; i < kinds.size(); ++i)
        source.FieldDefs().Add(QStringLiteral("F%1").arg(i), kinds[i].type, kinds[i].size);
    source.CreateDataSet();
    QVariantList full, nulls;
    for (const auto &k : kinds) {
        full << k.value;
        nulls << QVariant();
    }
    source.AppendRecord(full);
    // A second row of nulls checks that null survives the packet in every type.
    source.AppendRecord(nulls);

    const DataPacket packet = source.Data();
    TClientDataSet copy;
    // SetData rebuilds the field classes from the packet's types and loads the rows with no
    // pending changes.
    copy.SetData(packet);
    ASSERT_EQ(copy.FieldCount(), kinds.size());
    EXPECT_EQ(copy.RecordCount(), 2);
    EXPECT_EQ(copy.ChangeCount(), 0);
    for (int i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].className.toStdString());
        EXPECT_EQ(copy.Fields()[i]->ClassName(), kinds[i].className);
        EXPECT_EQ(copy.Fields()[i]->DataType(), kinds[i].type);
        EXPECT_EQ(copy.ValueAt(0, i), kinds[i].value);
        EXPECT_TRUE(IsNullValue(copy.ValueAt(1, i)));
    }
    // Writing the copy back out gives a packet equal to the source's.
    EXPECT_TRUE(copy.Data() == packet);
}

TEST(DataClientDataSet, GridReadsRowsWithoutScrollingAndHearsChanges)
{
    auto cds = Items(kRows);
    int scrolls = 0;
    cds->AfterScroll = [&](TDataSet *) { ++scrolls; };
    int changed = 0, record = 0;
    QObject::connect(cds.get(), &TDataSet::dataSetChanged, [&] { ++changed; });
    QObject::connect(cds.get(), &TDataSet::recordChanged, [&] { ++record; });
    for (int r = 0; r < cds->RecordCount(); ++r)
        (void)cds->DisplayTextAt(r, 2);
    EXPECT_EQ(cds->DisplayTextAt(1, 2), QStringLiteral("3,25"));
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(cds->RecNo(), 1);

    cds->Edit();
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo"));
    // A field write during Edit emits recordChanged once. ValueAt on the current row then shows
    // the unposted buffer.
    EXPECT_EQ(record, 1);
    EXPECT_EQ(cds->ValueAt(0, 1).toString(), QStringLiteral("novo"));  // edit buffer shown
    cds->Post();
    EXPECT_GE(changed, 1);

    changed = 0;
    // While controls are disabled, dataSetChanged is held back; EnableControls emits it once for
    // both appends.
    cds->DisableControls();
    cds->AppendRecord({50});
    cds->AppendRecord({51});
    EXPECT_EQ(changed, 0);
    cds->EnableControls();
    EXPECT_EQ(changed, 1);
}

TEST(DataClientDataSet, EventsFireInTheVclOrder)
{
    auto cds = Items(kRows);
    QStringList log;
    // note returns a handler that records its name; log is captured by reference so every handler
    // writes to the same list.
    auto note = [&](const char *name) { return [&log, name](TDataSet *) { log << QString::fromLatin1(name); }; };
    cds->BeforeEdit = note("BeforeEdit");
    cds->AfterEdit = note("AfterEdit");
    cds->BeforePost = note("BeforePost");
    cds->AfterPost = note("AfterPost");
    cds->BeforeInsert = note("BeforeInsert");
    // OnNewRecord runs between BeforeInsert and AfterInsert and can set defaults; here CODIGO
    // becomes 99.
    cds->OnNewRecord = [&](TDataSet *ds) {
        log << QStringLiteral("OnNewRecord");
        ds->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(99);
    };
    cds->AfterInsert = note("AfterInsert");
    cds->BeforeCancel = note("BeforeCancel");
    cds->AfterCancel = note("AfterCancel");
    cds->BeforeDelete = note("BeforeDelete");
    cds->AfterDelete = note("AfterDelete");

    cds->Edit();
    // Posting an unmodified record still fires BeforePost and AfterPost.
    cds->Post();  // nothing modified still posts
    cds->Append();
    EXPECT_EQ(cds->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 99);
    cds->Cancel();
    cds->Delete();
    EXPECT_EQ(log, (QStringList{QStringLiteral("BeforeEdit"), QStringLiteral("AfterEdit"),
                                QStringLiteral("BeforePost"), QStringLiteral("AfterPost"),
                                QStringLiteral("BeforeInsert"), QStringLiteral("OnNewRecord"),
                                QStringLiteral("AfterInsert"), QStringLiteral("BeforeCancel"),
                                QStringLiteral("AfterCancel"), QStringLiteral("BeforeDelete"),
                                QStringLiteral("AfterDelete")}));
    // A handler that raises keeps the dataset where it was.
    cds->BeforePost = [](TDataSet *) { rtl::Abort(); };
    // Abort in BeforePost raises EAbort and the record stays in dsEdit.
    cds->Edit();
    EXPECT_THROW(cds->Post(), rtl::EAbort);
    EXPECT_EQ(cds->State(), dsEdit);
}

TEST(DataClientDataSet, OpeningWithoutProviderOrDataFails)
{
    TClientDataSet cds;
    cds.setObjectName(QStringLiteral("cdsSemProvedor"));
    // The provider named here is not available, and no data packet was set.
    cds.SetProviderName(QStringLiteral("dspNaoExiste"));
    try {
        cds.Open();
        FAIL() << "opened without provider";
    } catch (const EDatabaseError &e) {
        // The message starts with the dataset's object name.
        EXPECT_EQ(e.Message(), QStringLiteral("cdsSemProvedor: Missing data provider or data packet"));
    }
    // After the failed Open the dataset stays inactive.
    EXPECT_FALSE(cds.Active());
}
