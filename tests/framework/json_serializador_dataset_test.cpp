// Client datasets through the object serializer: written as the text of their
// rows (Firebird rows read through a provider), and loaded back from JSON.
#include "framework/superobject.h"
#include "json_apoio.h"

#include "platform/data/Provider.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Tests how the object serializer handles client datasets. ToJson writes a dataset member of a
// class described through DescreveJson as a string holding the JSON array of its rows. FromJson
// fills a dataset back from such text, matching keys to fields by name whatever their case.
// Fixture tests use Firebird rows read through a provider, including text and binary blob columns,
// and the rest use datasets built by DataSetMemoria. The tests cover null, empty, fieldless and
// closed datasets, the round trip of each field type, and bad text that leaves the dataset empty.
ISuperObject JsonDoTexto(const char *texto)
{
    return ISuperObject::parse(texto);
}

// The JSON held in a string member.
ISuperObject Conteudo(const ISuperObject &texto)
{
    // A dataset member is stored as text rather than as a nested array, so its string is parsed a
    // second time before comparing.
    return ISuperObject::parse(texto.get<std::string>());
}

class TPedido
{
public:
    QString FCliente;
    // The tests point FItens at datasets they keep themselves; a null pointer is written as JSON
    // null.
    TClientDataSet *FItens = nullptr;
    static void DescreveJson(TDescricaoJson<TPedido> &d)
    {
        // Classe names the unit and class, and Campo lists the members in the order the expected
        // texts show them written.
        d.Classe("uTeste", "TPedido");
        d.Campo("FCliente", &TPedido::FCliente);
        d.Campo("FItens", &TPedido::FItens);
    }
    // The macro gives TPedido the ToJson and FromJson members the tests call.
    DMS_METODOS_JSON(TPedido)
};

class JsonSerializadorDataSet : public DataSetFirebirdJson
{
protected:
    void SetUp() override
    {
        // The table has a text blob and a binary blob. The default select reads three columns, and
        // the loading test selects all seven.
        Prepara({QStringLiteral("create table TST_ITEM (CODIGO integer, NOME varchar(30), VALOR numeric(15,2),"
                                " DTA date, MOMENTO timestamp, OBS blob sub_type text, FOTO blob)"),
                 QStringLiteral("insert into TST_ITEM values (1, 'Filtro', 10.5, '2024-03-05',"
                                " '2024-03-05 10:20:30', 'linha 1', null)"),
                 QStringLiteral("insert into TST_ITEM values (2, 'Vela', 1234.56, null, null, null, null)")},
                QStringLiteral("select CODIGO, NOME, VALOR from TST_ITEM order by CODIGO"));
    }
};

} // namespace

TEST_F(JsonSerializadorDataSet, AMemberDatasetIsAStringOfAllItsRows)
{
    TPedido pedido;
    pedido.FCliente = QStringLiteral("Oficina");
    pedido.FItens = &Abre();
    // Last leaves the cursor on row 2, and the check below shows that writing every row moves it
    // back there.
    pedido.FItens->Last();

    for (bool somenteLinha : {false, true}) {  // members always carry every row
        SCOPED_TRACE(somenteLinha);
        // The second argument is the current-row flag; for a member dataset it has no effect, so
        // both passes give two rows.
        const ISuperObject json = pedido.ToJson(nullptr, somenteLinha);
        ASSERT_TRUE(json["FItens"].is_string());
        EXPECT_EQ(Conteudo(json["FItens"]),
                  JsonDoTexto(R"([{"codigo":1,"nome":"Filtro","valor":10.5},{"codigo":2,"nome":"Vela","valor":1234.56}])"));
        EXPECT_EQ(pedido.FItens->RecNo(), 2);
    }

    // Handed to ToJson itself, a dataset can be its current row only.
    EXPECT_EQ(Conteudo(ToJson(*cds, nullptr, true)), JsonDoTexto(R"([{"codigo":2,"nome":"Vela","valor":1234.56}])"));
    // Without the flag, both rows are written.
    EXPECT_EQ(Conteudo(ToJson(*cds)).size(), 2u);
}

TEST_F(JsonSerializadorDataSet, EmptyMissingAndFieldlessDatasets)
{
    TPedido pedido;
    // A null dataset pointer is written as JSON null, and an empty QString as an empty string.
    EXPECT_EQ(pedido.ToJson(), JsonDoTexto(R"({"FCliente":"","FItens":null})"));

    TClientDataSet semCampos;
    pedido.FItens = &semCampos;
    // A dataset with no fields gives the text [{}], compared here as a plain string.
    EXPECT_EQ(pedido.ToJson()["FItens"], "[{}]");

    pedido.FItens = &Abre(QStringLiteral("select CODIGO, NOME from TST_ITEM where 1 = 0"));
    // An open but empty result gives one object of nulls, as the row conversion does.
    EXPECT_EQ(Conteudo(pedido.ToJson()["FItens"]), JsonDoTexto(R"([{"codigo":null,"nome":null}])"));

    TClientDataSet fechado;
    fechado.FieldDefs().Add(QStringLiteral("A"), ftInteger);
    // Created and then closed, the dataset gives the same [{}] as one that never had fields.
    fechado.CreateDataSet();
    fechado.Close();
    pedido.FItens = &fechado;  // its fields went with the close
    EXPECT_EQ(pedido.ToJson()["FItens"], "[{}]");
}

TEST_F(JsonSerializadorDataSet, LineBreaksInsideValuesSurvive)
{
    auto memoria = DataSetMemoria({{"OBS", ftMemo}, {"FOTO", ftBlob}});
    memoria->Append();
    memoria->FieldByName("OBS")->SetAsString(QStringLiteral("linha 1\r\nlinha 2"));
    // 100 bytes make a base64 text longer than 76 characters, so the stored text holds a CRLF that
    // must survive inside the string member.
    memoria->FieldByName("FOTO")->SetAsBytes(QByteArray(100, '\x7f'));
    memoria->Post();
    TPedido pedido;
    pedido.FItens = memoria.get();
    const ISuperObject linhas = Conteudo(pedido.ToJson()["FItens"]);
    EXPECT_EQ(linhas[0]["obs"], "linha 1\r\nlinha 2");
    // The break is still at character 76 after the member text is parsed again.
    EXPECT_EQ(linhas[0]["foto"].get<std::string>().substr(76, 2), "\r\n");
}

TEST_F(JsonSerializadorDataSet, LoadingFillsFieldsByNameAndKind)
{
    TClientDataSet &ds = Abre(QStringLiteral("select CODIGO, NOME, VALOR, DTA, MOMENTO, OBS, FOTO from TST_ITEM"));
    TPedido pedido;
    pedido.FItens = &ds;
    ds.First();
    ds.Edit();  // a pending edit is dropped, not posted
    ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("editado"));
    // A filter that hides row 2 is set, so the check below shows that loading turns the filter
    // off.
    ds.SetFilter(QStringLiteral("CODIGO = 1"));
    ds.SetFiltered(true);

    // Keys come in mixed case and include unknown ones, and VALOR arrives as a number, as text
    // with a decimal comma and as an integer. The third object holds only an unknown key and a
    // null, so four objects give three rows.
    const ISuperObject entrada = {{"FCliente", "x"}, {"FItens", R"(
        [{"NOME":"Pastilha","valor":12.5,"CODIGO":7,"extra":1,"dta":"2024-03-05"},
         {"nome":"Disco","valor":"1234,5","codigo":8,"momento":"2024-03-05 10:20:30"},
         {"nao":1,"codigo":null},
         {"codigo":9,"valor":1234}])"}};
    // The load replaces the two rows the select read rather than adding to them, so the count is
    // three.
    EXPECT_TRUE(pedido.FromJson(entrada));
    EXPECT_FALSE(ds.Filtered());
    ASSERT_EQ(ds.RecordCount(), 3);
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Pastilha"));
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 12.5);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 7);
    // The date text fills the DATE column, and the timestamp text of the second object fills
    // MOMENTO.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DTA"))->Value().toDate(), QDate(2024, 3, 5));
    ds.Next();
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 1234.5);  // text: the field's own form
    EXPECT_EQ(ds.FieldByName(QStringLiteral("MOMENTO"))->Value().toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    ds.Next();
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 1234);  // not 1.234
}

TEST_F(JsonSerializadorDataSet, WrittenRowsReadBackEqual)
{
    // The zone is fixed so that the offset ToJson writes for the DateTime reads back as the same
    // local time.
    FusoHorario fuso("America/Sao_Paulo");
    auto origem = DataSetMemoria({{"NOME", ftString, 20}, {"VALOR", ftFloat}, {"ATIVO", ftBoolean},
                                  {"QUANDO", ftDateTime}, {"DIA", ftDate}, {"MOMENTO", ftTimeStamp},
                                  {"FOTO", ftBlob}, {"GRANDE", ftLargeint}});
    QByteArray foto;
    // 200 bytes give 268 base64 characters, which carry three line breaks through the round trip.
    for (int i = 0; i < 200; ++i)
        foto.append(char(i));
    origem->AppendRecord({QStringLiteral("Peça"), 0.1, true, QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30, 456)),
                          QDate(2024, 2, 29), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)), foto,
                          qint64(12345678901LL)});
    auto destino = DataSetMemoria({{"NOME", ftString, 20}, {"VALOR", ftFloat}, {"ATIVO", ftBoolean},
                                   {"QUANDO", ftDateTime}, {"DIA", ftDate}, {"MOMENTO", ftTimeStamp},
                                   {"FOTO", ftBlob}, {"GRANDE", ftLargeint}});

    // ToJson of the dataset returns the text of its rows, and FromJson on the second dataset reads
    // that text back.
    ASSERT_TRUE(FromJson(*destino, ToJson(*origem)));
    ASSERT_EQ(destino->RecordCount(), 1);
    for (TField *campo : origem->Fields()) {
        SCOPED_TRACE(campo->FieldName().toStdString());
        if (campo->DataType() == ftBoolean) {  // no pair: Boolean fields are not written
            EXPECT_TRUE(destino->FieldByName(campo->FieldName())->IsNull());
        } else {
            // Every other field must read back equal, including the DateTime milliseconds, the
            // leap day, the binary bytes and the Int64.
            EXPECT_EQ(destino->FieldByName(campo->FieldName())->Value(), campo->Value());
        }
    }
}

TEST_F(JsonSerializadorDataSet, EmptyTextsEmptyTheDataset)
{
    TClientDataSet &ds = Abre();
    // Each of these counts as no rows: [{}] with or without spaces, blank text, and a null value.
    for (const char *texto : {"[{}]", "[ { } ]", "", "   ", "null"}) {
        SCOPED_TRACE(texto);
        // Reopening reloads the two table rows, so a count of zero shows that the load removed
        // them.
        ds.Close();
        ds.Open();
        // The null case is built as a default ISuperObject rather than parsed from text.
        ISuperObject valor = std::string(texto) == "null" ? ISuperObject() : ISuperObject(texto);
        EXPECT_TRUE(FromJson(ds, valor));
        EXPECT_EQ(ds.RecordCount(), 0);
    }
    TClientDataSet semCampos;
    // A dataset without fields takes the load as a success and gains no fields from the keys.
    EXPECT_TRUE(FromJson(semCampos, ISuperObject(R"([{"a":1}])")));
    EXPECT_EQ(semCampos.FieldCount(), 0);
}

TEST_F(JsonSerializadorDataSet, BadTextsLeaveTheDatasetEmpty)
{
    TClientDataSet &ds = Abre(QStringLiteral("select CODIGO, NOME, VALOR, DTA from TST_ITEM"));
    struct Caso { const char *texto; const char *mensagem; };
    // The three messages tell apart text that is not JSON, JSON that is not an array, and an array
    // with an element that is not an object.
    for (const Caso &c : {Caso{"não é json", "Texto JSON inválido: esperado um array de objetos"},
                          Caso{R"({"codigo":1})", "JSON inesperado: esperado um array de objetos"},
                          Caso{R"([{"codigo":1},2])", "JSON inesperado: cada elemento"}}) {
        SCOPED_TRACE(c.texto);
        ds.Close();
        ds.Open();
        try {
            FromJson(ds, ISuperObject(c.texto));
            FAIL() << "no exception";
        } catch (const rtl::EConvertError &e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.mensagem))) << e.what();
        }
        // Even when the load fails, the rows read at open are gone.
        EXPECT_EQ(ds.RecordCount(), 0);
    }

    // A value a field cannot take: the field's error, and no row of the
    // text stays behind.
    struct CasoCampo { const char *texto; };
    // Each text has a valid first row and then a value the field rejects: text into an integer, a
    // fraction into an integer, or text that is no date.
    for (const CasoCampo &c : {CasoCampo{R"([{"codigo":1},{"codigo":"um"}])"},
                               CasoCampo{R"([{"codigo":1},{"codigo":2.5}])"},
                               CasoCampo{R"([{"codigo":1},{"dta":"ontem"}])"}}) {
        SCOPED_TRACE(c.texto);
        ds.Close();
        ds.Open();
        EXPECT_THROW(FromJson(ds, ISuperObject(c.texto)), rtl::Exception);
        // The valid first row is not kept and no insert stays pending: the dataset ends empty and
        // in browse state.
        EXPECT_EQ(ds.RecordCount(), 0);
        EXPECT_EQ(ds.State(), dsBrowse);
    }
}

TEST(JsonSerializadorCarga, KeysMatchFieldsWhateverTheirCase)
{
    auto ds = DataSetMemoria({{"nome", ftString, 20}, {"Valor", ftFloat}});
    // Upper-case keys fill fields named in lower or mixed case, and the unknown key OUTRO is
    // ignored.
    ASSERT_TRUE(FromJson(*ds, ISuperObject(R"([{"NOME":"Filtro","VALOR":2,"OUTRO":"x"}])")));
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Filtro"));
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("Valor"))->AsFloat(), 2);
}
