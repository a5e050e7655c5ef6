// Dataset routines of BrevikUtils: JSON to dataset, dataset copy, and the
// string list loaded from a query, over real Firebird queries.
#include "framework/BrevikUtils.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Exceptions.h"

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A Firebird table read through the SQL dataset, as the modules read them.
class UtilsDataSet : public ::testing::Test
{
protected:
    // Runs before each test on a fresh TestDatabase; row 2 has null DTA and VALOR, and 'Peça'
    // appears twice (groups 10 and 20), which the distinct and grouping checks rely on.
    void SetUp() override
    {
        db.exec("create table T_ITENS (ID integer, NOME varchar(30), GRUPO integer, DTA date, VALOR numeric(15,2))");
        db.load({"insert into T_ITENS values (1, 'Peça', 10, '2024-02-29', 12.5)",
                 "insert into T_ITENS values (2, 'Óleo', 10, null, null)",
                 "insert into T_ITENS values (3, 'Filtro', 20, '2024-03-01', 7)",
                 "insert into T_ITENS values (4, 'Peça', 20, '2024-03-02', 1)",
                 "insert into T_ITENS values (5, 'Vela', 20, '2024-03-03', 2)"});
        conexao.UseDatabase(db.database());
        // The dataset needs the connection attached before any Open in Consulta.
        consulta.SetSQLConnection(&conexao);
    }
    // Closes before setting the new text so the one member dataset can be reused; every call
    // returns the same object, so a reference from an earlier call now sees the new query.
    TSQLDataSet &Consulta(const QString &sql)
    {
        consulta.Close();
        consulta.SetCommandText(sql);
        consulta.Open();
        return consulta;
    }

    TestDatabase db;
    TSQLConnection conexao;
    TSQLDataSet consulta;
};

} // namespace

TEST(UtilsJson, JSONParaDataSetReadsTableKeysActionAndRows)
{
    std::unique_ptr<TClientDataSet> linhas;
    QString tabela, where, acao;
    // The "dataset" array becomes the rows; the other members go to the out parameters. Field
    // order follows the keys of the first row.
    JSONParaDataSet(QString::fromUtf8(R"({"tabela":"GER_CLIENTE","where":"EMPRESA,CLIENTE","acao":"E",
        "dataset":[{"ZONA":"São Paulo","CLIENTE":7,"LIMITE":1500.5,"ATIVO":true,"OBS":null},
                   {"ZONA":"Jo\u00e3o","CLIENTE":12345678901,"LIMITE":2,"ATIVO":false,"OBS":"x"}]})"),
                    linhas, tabela, where, acao);
    EXPECT_EQ(tabela, "GER_CLIENTE");
    EXPECT_EQ(where, "EMPRESA,CLIENTE");
    EXPECT_EQ(acao, "E");
    ASSERT_TRUE(linhas);
    ASSERT_TRUE(linhas->Active());
    EXPECT_EQ(linhas->GetFieldNames(), (QStringList{"ZONA", "CLIENTE", "LIMITE", "ATIVO", "OBS"}));
    // CLIENTE holds 7 and 12345678901; the second needs more than 32 bits, so the column is
    // ftLargeint, while LIMITE mixes 1500.5 and 2 and becomes ftFloat.
    EXPECT_EQ(linhas->FieldByName("CLIENTE")->DataType(), ftLargeint);
    EXPECT_EQ(linhas->FieldByName("LIMITE")->DataType(), ftFloat);
    EXPECT_EQ(linhas->FieldByName("ATIVO")->DataType(), ftBoolean);
    EXPECT_EQ(linhas->RecordCount(), 2);
    // Loaded rows count as the dataset's data, not as pending edits.
    EXPECT_EQ(linhas->ChangeCount(), 0);

    linhas->First();
    EXPECT_EQ(linhas->FieldByName("ZONA")->AsString(), QString::fromUtf8("São Paulo"));  // not "S?o Paulo"
    EXPECT_EQ(linhas->FieldByName("CLIENTE")->AsLargeInt(), 7);
    EXPECT_DOUBLE_EQ(linhas->FieldByName("LIMITE")->AsFloat(), 1500.5);
    EXPECT_TRUE(linhas->FieldByName("ATIVO")->AsBoolean());
    EXPECT_TRUE(linhas->FieldByName("OBS")->IsNull());
    linhas->Next();
    EXPECT_EQ(linhas->FieldByName("ZONA")->AsString(), QString::fromUtf8("João"));
    EXPECT_EQ(linhas->FieldByName("CLIENTE")->AsLargeInt(), 12345678901LL);
    EXPECT_EQ(linhas->FieldByName("OBS")->AsString(), "x");
}

TEST(UtilsJson, JSONParaDataSetMissingMembersAndBadText)
{
    std::unique_ptr<TClientDataSet> linhas;
    // Preset to "velho" so the test shows that members absent from the text clear the out
    // parameter to empty instead of leaving the old value.
    QString tabela = "velho", where = "velho", acao = "velho";
    JSONParaDataSet(R"({"tabela":"GER_EMPRESA","dataset":[{"EMPRESA":1}]})", linhas, tabela, where, acao);
    EXPECT_EQ(tabela, "GER_EMPRESA");
    EXPECT_EQ(where, "");
    EXPECT_EQ(acao, "");
    EXPECT_EQ(linhas->RecordCount(), 1);

    // Malformed text and a top-level array (no object with members) are both rejected with
    // EConvertError.
    EXPECT_THROW(JSONParaDataSet("{tabela", linhas, tabela, where, acao), rtl::EConvertError);
    EXPECT_THROW(JSONParaDataSet("[1, 2]", linhas, tabela, where, acao), rtl::EConvertError);
}

TEST(UtilsJson, PreencheDataSetJSONWithAndWithoutDefinitions)
{
    TClientDataSet vazio;
    // Empty text builds no fields and leaves the dataset closed.
    PreencheDataSetJSON(&vazio, "");
    EXPECT_FALSE(vazio.Active());

    // Mixed kinds in one column become text; keys missing in a row stay null.
    TClientDataSet misto;
    // Columns are the union of keys in first-seen order (A, B from row 1, C from row 2); A holds
    // 1, "dois" and 2, so it becomes text; B is absent from rows 2 and 3 and reads null there.
    PreencheDataSetJSON(&misto, R"([{"A":1,"B":"x"},{"A":"dois","C":2.5},{"A":2}])");
    EXPECT_EQ(misto.GetFieldNames(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(misto.FieldByName("A")->DataType(), ftString);
    EXPECT_EQ(misto.FieldByName("C")->DataType(), ftFloat);
    misto.First();
    EXPECT_EQ(misto.FieldByName("A")->AsString(), "1");
    misto.Next();
    EXPECT_EQ(misto.FieldByName("A")->AsString(), "dois");
    EXPECT_TRUE(misto.FieldByName("B")->IsNull());

    // With definitions, only these fields exist, in this order: EXTRA is dropped, "nome" fills
    // NOME, and the strings "2024-02-29" and "1.5" are converted to the date and float types.
    TFieldDefs defs;
    defs.Add("DTA", ftDate);
    defs.Add("VALOR", ftFloat);
    defs.Add("NOME", ftString, 10);
    TClientDataSet definido;
    PreencheDataSetJSON(&definido, R"([{"nome":"a","DTA":"2024-02-29","VALOR":"1.5","EXTRA":1}])", &defs);
    EXPECT_EQ(definido.GetFieldNames(), (QStringList{"DTA", "VALOR", "NOME"}));
    definido.First();
    EXPECT_EQ(definido.FieldByName("DTA")->AsQDateTime().date(), QDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(definido.FieldByName("VALOR")->AsFloat(), 1.5);
    EXPECT_EQ(definido.FieldByName("NOME")->AsString(), "a");   // keys match names in any case
}

// Text nested deeper than 512 levels is refused before any dataset is built
// (writing it back would overflow the stack); numbers that do not fit their
// field are refused, never converted into another number.
TEST(UtilsJson, DeepNestingAndNumbersOutOfRangeAreRefused)
{
    // 50000 opening brackets followed by 50000 closing ones: valid JSON, far past the 512-level
    // limit.
    const QString fundo = QString(50000, u'[') + QString(50000, u']');
    std::unique_ptr<TClientDataSet> linhas;
    QString tabela, where, acao;
    try {
        JSONParaDataSet(QStringLiteral(R"({"tabela":"T","dataset":[{"A":%1}]})").arg(fundo), linhas, tabela, where, acao);
        ADD_FAILURE() << "deep text accepted";
    } catch (const rtl::EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("JSON inválido: mais de 512 níveis de aninhamento."));
    }
    // The out parameter is not assigned when parsing fails, so it stays null.
    EXPECT_EQ(linhas, nullptr);
    TClientDataSet fundoDs;
    EXPECT_THROW(PreencheDataSetJSON(&fundoDs, fundo), rtl::EConvertError);
    EXPECT_FALSE(fundoDs.Active());

    // 511 levels inside the array of rows still read.
    TClientDataSet raso;
    // The outer array and the row object add two levels to the 510 brackets of the value.
    PreencheDataSetJSON(&raso, QStringLiteral(R"([{"A":%1}])").arg(QString(510, u'[') + QString(510, u']')));
    EXPECT_EQ(raso.RecordCount(), 1);

    TFieldDefs defs;
    defs.Add("ID", ftInteger);
    defs.Add("GRANDE", ftLargeint);
    // 1e300 and 2147483648 exceed a 32-bit ID (largest 2147483647); 18446744073709551615 and -1e19
    // fall outside qint64.
    for (const char *json : {R"([{"ID":1e300}])", R"([{"ID":2147483648}])", R"([{"GRANDE":18446744073709551615}])",
                             R"([{"GRANDE":-1e19}])"}) {
        TClientDataSet ds;
        EXPECT_THROW(PreencheDataSetJSON(&ds, json, &defs), rtl::EConvertError) << json;
    }
    TClientDataSet semDefinicoes;
    // Without definitions a number beyond qint64 is also refused rather than stored as a float.
    EXPECT_THROW(PreencheDataSetJSON(&semDefinicoes, R"([{"N":18446744073709551615}])"), rtl::EConvertError);
    TClientDataSet cabe;
    // -2147483648.9 is cut toward zero to -2147483648, which fits; 9223372036854775807 is exactly
    // the qint64 maximum.
    PreencheDataSetJSON(&cabe, R"([{"ID":-2147483648.9,"GRANDE":9223372036854775807}])", &defs);
    EXPECT_EQ(cabe.FieldByName("ID")->AsInteger(), -2147483648);
    EXPECT_EQ(cabe.FieldByName("GRANDE")->AsLargeInt(), std::numeric_limits<qint64>::max());
}

TEST_F(UtilsDataSet, CopiaDataSetCopiesStructureAndRows)
{
    TSQLDataSet &origem = Consulta("select ID, NOME, DTA, VALOR from T_ITENS order by ID");
    // Moves the source off its first record, to show the copy still starts from record 1.
    origem.Next();
    std::unique_ptr<TClientDataSet> copia;
    ASSERT_TRUE(CopiaDataSet(copia, &origem));
    EXPECT_TRUE(origem.Eof());
    ASSERT_TRUE(copia);
    EXPECT_EQ(copia->RecordCount(), 5);            // from the first record, not the current one
    EXPECT_EQ(copia->RecNo(), 1);
    EXPECT_EQ(copia->GetFieldNames(), (QStringList{"ID", "NOME", "DTA", "VALOR"}));
    for (int i = 0; i < origem.FieldCount(); ++i) {
        EXPECT_EQ(copia->Fields()[i]->DataType(), origem.Fields()[i]->DataType());
        EXPECT_EQ(copia->Fields()[i]->Size(), origem.Fields()[i]->Size());
    }
    EXPECT_EQ(copia->FieldByName("NOME")->AsString(), QString::fromUtf8("Peça"));
    EXPECT_DOUBLE_EQ(copia->FieldByName("VALOR")->AsFloat(), 12.5);
    copia->Next();
    EXPECT_TRUE(copia->FieldByName("DTA")->IsNull());
    EXPECT_TRUE(copia->FieldByName("VALOR")->IsNull());

    TSQLDataSet fechada;
    // A dataset that was never opened yields false.
    EXPECT_FALSE(CopiaDataSet(copia, &fechada));
}

TEST_F(UtilsDataSet, StringListaLoadsDistinctValues)
{
    TStringLista l;
    // Distinct values of column 0 in first-seen order: the second 'Peça' (ID 4) is skipped.
    l.CarregaQuery(&Consulta("select NOME, GRUPO from T_ITENS order by ID"), 0);
    EXPECT_EQ(l, (QStringList{QString::fromUtf8("Peça"), QString::fromUtf8("Óleo"), "Filtro", "Vela"}));
    // Reuses the already open dataset: rows 10,10,20,20,20 give "10" and "20", so all rows are
    // read even though the previous load left the cursor at the end.
    l.CarregaDataSet(&consulta, 1);
    EXPECT_EQ(l, (QStringList{"10", "20"}));
    // Column 2 does not exist in this two-column query; the previous contents are cleared as well.
    l.CarregaDataSet(&consulta, 2);                  // not a field: nothing
    EXPECT_TRUE(l.isEmpty());
    l.CarregaQuery(&Consulta("select NOME from T_ITENS where ID < 0"), 0);
    EXPECT_EQ(l, QStringList{""});                    // an empty result gives one empty line

    // Group 10 holds Peça, Óleo and group 20 holds Filtro, Peça, Vela; line i joins the i-th value
    // of each group with ";", giving "Peça;Filtro", "Óleo;Peça", "Vela".
    l.CarregaQueryGrupo(&Consulta("select NOME, GRUPO from T_ITENS order by ID"), 0, 1, ";");
    EXPECT_EQ(l, (QStringList{QString::fromUtf8("Peça;Filtro"), QString::fromUtf8("Óleo;Peça"), "Vela"}));
    // A value column beyond the query's fields leaves the list empty.
    l.CarregaQueryGrupo(&consulta, 5, 1, ";");
    EXPECT_TRUE(l.isEmpty());
}
