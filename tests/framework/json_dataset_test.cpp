// Rows of a dataset as JSON: Firebird columns read through a client dataset,
// the value of each field type, the cursor and the bound controls.
#include "framework/uJson.h"
#include "json_apoio.h"

#include "platform/data/Provider.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Checks how client-dataset rows become JSON. DataSetParaJSON returns the text of an array,
// RegistrosParaJSON returns the array itself or an object holding it under a name, and
// CamposParaJSON fills one object from a row's fields and returns a count. Fixture tests read a
// three-row Firebird table through a provider, and the other tests build datasets with
// DataSetMemoria. Besides the value written for each field type, the tests check that the cursor
// position and the control state come back as they were, even when reading a field throws.
TJSONObject Json(const char *texto)
{
    return TJSONObject::parse(texto);
}

// Parses the text DataSetParaJSON returns, so the checks compare JSON values rather than exact
// text.
TJSONObject Parse(const QString &texto)
{
    return TJSONObject::parse(texto.toStdString());
}

// Three rows of a Firebird table read through a provider, as the modules
// read theirs.
class JsonDataSet : public DataSetFirebirdJson
{
protected:
    void SetUp() override
    {
        // Row 2 holds a leap-day date and a null timestamp, and row 3 holds a non-ASCII name and
        // three null columns. The select given last is the query Abre runs when it is called with
        // no text.
        Prepara({QStringLiteral("create table TST_JSON (CODIGO integer, NOME varchar(30), VALOR numeric(15,2),"
                                " DTA date, FLAG char(1), MOMENTO timestamp)"),
                 QStringLiteral("insert into TST_JSON values (1, 'A', 10.5, '2024-03-05', 'S', '2024-03-05 10:20:30')"),
                 QStringLiteral("insert into TST_JSON values (2, 'B', 0.25, '2024-02-29', 'N', null)"),
                 QStringLiteral("insert into TST_JSON values (3, 'Ç', 1234.56, null, null, null)")},
                QStringLiteral("select CODIGO, NOME, VALOR, DTA from TST_JSON order by CODIGO"));
    }
};

} // namespace

TEST_F(JsonDataSet, AllRowsInOrderAndTheCursorComesBack)
{
    TClientDataSet &ds = Abre();
    // The cursor is left on row 2 before converting, so the checks after each call show that the
    // position is restored rather than left at the end.
    ds.First();
    ds.Next();
    const auto esperado = Json(R"([{"codigo":1,"nome":"A","valor":10.5,"dta":"2024-03-05"},
        {"codigo":2,"nome":"B","valor":0.25,"dta":"2024-02-29"},
        {"codigo":3,"nome":"Ç","valor":1234.56,"dta":null}])");

    // With the last argument false, every row is written, and the null date of row 3 still gets
    // its key with a null value.
    EXPECT_EQ(Parse(DataSetParaJSON(&ds, QString(), false)), esperado);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 2);
    EXPECT_FALSE(ds.ControlsDisabled());

    // Given a name, RegistrosParaJSON wraps the same array in an object under that key.
    const TJSONObject comNome = RegistrosParaJSON(&ds, QStringLiteral("itens"), false);
    EXPECT_EQ(comNome, (TJSONObject{{"itens", esperado}}));
    // RegistrosParaJSON also puts the cursor back on row 2.
    EXPECT_EQ(ds.RecNo(), 2);
    // The key order is the field order, as the text shows it.
    EXPECT_TRUE(DataSetParaJSON(&ds, QString(), false).startsWith(
        QStringLiteral(R"([{"codigo":1,"nome":"A","valor":10.5,"dta":"2024-03-05"},)")));
}

TEST_F(JsonDataSet, CurrentRowOnlyDoesNotMove)
{
    TClientDataSet &ds = Abre();
    ds.Last();
    int rolagens = 0;
    // Counts scrolls, so the check below shows that the current-row mode reads the fields in place
    // without moving the cursor.
    ds.AfterScroll = [&rolagens](TDataSet *) { ++rolagens; };

    // With true, only the current row is written, which is row 3 after Last.
    EXPECT_EQ(Parse(DataSetParaJSON(&ds, QString(), true)),
              Json(R"([{"codigo":3,"nome":"Ç","valor":1234.56,"dta":null}])"));
    EXPECT_EQ(rolagens, 0);
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_FALSE(ds.ControlsDisabled());
}

TEST_F(JsonDataSet, NoRowsGiveOneObjectOfNulls)
{
    // A query that matches nothing still gives the field list.
    TClientDataSet &ds = Abre(QStringLiteral("select CODIGO, NOME, VALOR, DTA, FLAG from TST_JSON where 1 = 0"));
    // An empty result gives one object whose fields are all null, not an empty array, and with the
    // current-row flag set the result is the same.
    EXPECT_EQ(Parse(DataSetParaJSON(&ds, QString(), false)),
              Json(R"([{"codigo":null,"nome":null,"valor":null,"dta":null,"flag":null}])"));
    EXPECT_EQ(RegistrosParaJSON(&ds, QStringLiteral("x"), true),
              Json(R"({"x":[{"codigo":null,"nome":null,"valor":null,"dta":null,"flag":null}]})"));
}

TEST_F(JsonDataSet, FirebirdCharAndTimestampColumns)
{
    // CHAR columns are fixed-char fields, which have no pair; TIMESTAMP
    // columns are time-stamp fields, written without the "T".
    TClientDataSet &ds = Abre(QStringLiteral("select FLAG, MOMENTO from TST_JSON order by CODIGO"));
    // These asserts fix the field types the provider gives, since the expected JSON below depends
    // on them.
    ASSERT_EQ(ds.FieldByName(QStringLiteral("FLAG"))->DataType(), ftFixedChar);
    ASSERT_EQ(ds.FieldByName(QStringLiteral("MOMENTO"))->DataType(), ftTimeStamp);
    // FLAG gets a key only where it is null, as in row 3, while the values S and N are left out.
    // The timestamp of row 1 has a space between date and time.
    EXPECT_EQ(Parse(DataSetParaJSON(&ds, QString(), false)),
              Json(R"([{"momento":"2024-03-05 10:20:30"},{"momento":null},{"flag":null,"momento":null}])"));
}

TEST(JsonCampos, ValueOfEachFieldType)
{
    // One field of each type; the expectation below shows which types get a key when they hold a
    // value.
    auto cds = DataSetMemoria({{"S", ftString, 10}, {"W", ftWideString, 10}, {"M", ftMemo}, {"WM", ftWideMemo},
                               {"I", ftInteger}, {"SI", ftSmallint}, {"L", ftLargeint}, {"F", ftFloat},
                               {"C", ftCurrency}, {"B", ftBoolean}, {"T", ftTime}, {"BL", ftBlob}});
    cds->Append();
    // The string, wide string and memo fields all get an empty string.
    cds->FieldByName("S")->SetAsString(QString());
    cds->FieldByName("W")->SetAsString(QString());
    cds->FieldByName("M")->SetAsString(QString());
    cds->FieldByName("WM")->SetAsString(QStringLiteral("linha 1\r\nlinha 2"));
    cds->FieldByName("I")->SetAsInteger(-7);
    cds->FieldByName("SI")->SetAsInteger(3);
    cds->FieldByName("L")->SetAsLargeInt(12345678901LL);
    cds->FieldByName("F")->SetAsFloat(0.1);
    cds->FieldByName("C")->SetAsFloat(99.99);
    cds->FieldByName("B")->SetAsBoolean(true);
    cds->FieldByName("T")->SetAsDateTime(0.5);
    cds->FieldByName("BL")->SetAsBytes(QByteArray(3, 'x'));
    cds->Post();

    TJSONObject linha = TJSONObject::object();
    // The count is 12 though only ten keys appear, so the Boolean and time fields are counted
    // without being written. In this test and the next, the return equals the number of fields
    // that hold a value.
    EXPECT_EQ(CamposParaJSON(cds->Fields(), &linha, true), 12);
    // The empty plain string stays empty, but the empty wide string and memo come out as one
    // space. The CRLF in the wide memo is kept, and three blob bytes give four base64 characters.
    EXPECT_EQ(linha, Json(R"({"s":"","w":" ","m":" ","wm":"linha 1\r\nlinha 2","i":-7,"si":3,
        "l":12345678901,"f":0.1,"c":99.99,"bl":"eHh4"})"));
    // The Int64 value must stay an integer in the JSON, not become a floating number.
    EXPECT_TRUE(linha["l"].is_number_integer());
}

TEST(JsonCampos, NullsCountAndTheMissingObject)
{
    auto cds = DataSetMemoria({{"A", ftInteger}, {"B", ftBoolean}, {"C", ftString, 5}});
    cds->Append();
    cds->FieldByName("C")->SetAsString(QStringLiteral("x"));
    cds->Post();

    TJSONObject comNulos = TJSONObject::object();
    // With the flag true, null fields get a null key; the return counts only C, the one field with
    // a value.
    EXPECT_EQ(CamposParaJSON(cds->Fields(), &comNulos, true), 1);
    EXPECT_EQ(comNulos, Json(R"({"a":null,"b":null,"c":"x"})"));
    TJSONObject semNulos = TJSONObject::object();
    // With the flag false, null fields get no key at all.
    EXPECT_EQ(CamposParaJSON(cds->Fields(), &semNulos, false), 1);
    EXPECT_EQ(semNulos, Json(R"({"c":"x"})"));

    try {
        // A null target object is refused with an rtl::Exception.
        CamposParaJSON(cds->Fields(), nullptr, true);
        FAIL() << "no exception";
    } catch (const rtl::Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error Message, not init JSONOject "));
    }
}

TEST(JsonCampos, BlobOfHundredBytesBreaksAfterTheSeventySixthCharacter)
{
    auto cds = DataSetMemoria({{"IMG", ftGraphic}});
    QByteArray bytes;
    for (int i = 0; i < 100; ++i)
        bytes.append(char(i * 7));
    cds->Append();
    cds->FieldByName("IMG")->SetAsBytes(bytes);
    cds->Post();

    const TJSONObject linhas = RegistrosParaJSON(cds.get(), QString(), false);
    QString texto = QString::fromStdString(linhas[0]["img"].get<std::string>());
    // 100 bytes give ceil(100/3)*4 = 136 base64 characters, plus one CRLF after the 76th
    // character, which makes 138.
    ASSERT_EQ(texto.size(), 138);
    // The break sits at offsets 76 and 77, right after the first 76 characters.
    EXPECT_EQ(texto.mid(76, 2), QStringLiteral("\r\n"));
    EXPECT_EQ(texto.remove(QStringLiteral("\r\n")).size(), 136);
    EXPECT_EQ(QByteArray::fromBase64(texto.toLatin1()), bytes);  // breaks removed above
}

TEST(JsonCampos, DateTimeCarriesTheLocalOffset)
{
    const TDateTime momento = rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 456);
    struct Caso { const char *tz; const char *esperado; };
    for (const Caso &c : {Caso{"America/Sao_Paulo", "2024-03-05T10:20:30.456-03:00"},
                          Caso{"UTC", "2024-03-05T10:20:30.456Z"},
                          Caso{"Asia/Kolkata", "2024-03-05T10:20:30.456+05:30"}}) {
        SCOPED_TRACE(c.tz);
        // Each pass sets the zone of its case through FusoHorario. The local 10:20:30.456 keeps
        // its clock digits, and only the suffix changes: -03:00, Z or +05:30.
        FusoHorario fuso(c.tz);
        EXPECT_EQ(FormataDataHoraJSON(momento), QString::fromLatin1(c.esperado));
        auto cds = DataSetMemoria({{"QUANDO", ftDateTime}, {"DIA", ftDate}});
        cds->AppendRecord({rtl::DateTimeToQDateTime(momento), QDate(2024, 3, 5)});
        // A DateTime field is written in the same form as FormataDataHoraJSON, with milliseconds
        // and offset, while a Date field gives the date alone.
        EXPECT_EQ(RegistrosParaJSON(cds.get(), QString(), true)[0],
                  (TJSONObject{{"quando", c.esperado}, {"dia", "2024-03-05"}}));
    }
    EXPECT_EQ(FormataDataJSON(rtl::EncodeDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
}

TEST(JsonCampos, AFailingFieldLeavesTheCursorAndControlsRestored)
{
    auto cds = DataSetMemoria({{"A", ftInteger}});
    for (int i = 1; i <= 3; ++i)
        cds->AppendRecord({i});
    cds->First();
    cds->Next();
    int lidos = 0;
    // The handler throws on the second scroll the conversion causes, partway through the rows.
    cds->AfterScroll = [&lidos](TDataSet *ds) {
        if (++lidos == 2)
            throw rtl::Exception(QStringLiteral("falha de leitura"));
    };
    EXPECT_THROW(RegistrosParaJSON(cds.get(), QString(), false), rtl::Exception);
    // Cleared so that no later scroll reaches the throwing handler.
    cds->AfterScroll = nullptr;
    // Controls must be enabled again and the cursor must be back on row 2, where it was before the
    // call, even though the conversion failed.
    EXPECT_FALSE(cds->ControlsDisabled());
    EXPECT_EQ(cds->FieldByName("A")->AsInteger(), 2);
}
