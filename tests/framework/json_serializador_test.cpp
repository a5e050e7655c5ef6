// The object serializer: each kind of field written and read back, the
// "NaoGerarJson" rule, client datasets as the text of their rows, shared and
// cyclic references, the record-picker edits and the bad inputs.
#include "framework/superobject.h"
#include "framework/UAplicacao.h"
#include "json_apoio.h"

#include "platform/data/Provider.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Tests the object serializer on classes described through DescreveJson. Classe names the unit and
// class, Herda brings in the base class's fields first, and Campo or CampoDataHora add members in
// the order they are written. ToJson builds an ISuperObject, and FromJson reads one back field by
// field; at the first field it cannot read it stops and returns false, keeping the fields already
// read. TSuperRttiContext exposes the per-kind readers directly, and the tests check which JSON
// forms each one accepts. Further tests cover the NaoGerarJson text, shared and cyclic references,
// the record-picker classes written with four fields, and text that is not JSON.
ISuperObject JsonLido(const char *texto)
{
    return ISuperObject::parse(texto);
}

// Written as its position, so tpEntrada gives 2.
enum TTipoPergunta { tpAviso, tpConfirmacao, tpEntrada };
// One bit each, so a TOpcoes set is written as the OR of its bits: opA with opC gives 5.
enum TOpcao { opA = 0x1, opB = 0x2, opC = 0x4 };
Q_DECLARE_FLAGS(TOpcoes, TOpcao)

struct TPonto
{
    int X = 0;
    int Y = 0;
    // TPonto is held by value inside TModelo, where a Nome of NaoGerarJson is still written.
    QString Nome;
    static void DescreveJson(TDescricaoJson<TPonto> &d)
    {
        d.Classe("uTeste", "TPonto");
        d.Campo("X", &TPonto::X);
        d.Campo("Y", &TPonto::Y);
        d.Campo("Nome", &TPonto::Nome);
    }
};

// A node that may point at another (shared references and cycles).
class TNo
{
public:
    QString Nome;
    // These are raw pointers. For a non-null object the reader creates a new TNo, and the caller
    // owns it from then on.
    TNo *Proximo = nullptr;
    TNo *Outro = nullptr;
    static void DescreveJson(TDescricaoJson<TNo> &d)
    {
        d.Classe("uTeste", "TNo");
        d.Campo("Nome", &TNo::Nome);
        d.Campo("Proximo", &TNo::Proximo);
        d.Campo("Outro", &TNo::Outro);
    }
    DMS_METODOS_JSON(TNo)
};

class TBaseModelo
{
public:
    virtual ~TBaseModelo() = default;
    int Empresa = 0;
    static void DescreveJson(TDescricaoJson<TBaseModelo> &d)
    {
        d.Classe("uTeste", "TBaseModelo");
        d.Campo("Empresa", &TBaseModelo::Empresa);
    }
};

// Every kind the serializer knows, in the order written.
class TModelo : public TBaseModelo
{
public:
    static void DescreveJson(TDescricaoJson<TModelo> &d)
    {
        d.Classe("uTeste", "TModelo");
        // Herda places the base fields first, so Empresa leads the output.
        d.Herda<TBaseModelo>();
        d.Campo("FAtivo", &TModelo::FAtivo);
        // CampoDataHora makes the TDateTime a number of milliseconds: 10:00 on the test date in
        // São Paulo becomes 1709643600000.
        d.CampoDataHora("FData", &TModelo::FData);
        d.Campo("FGuid", &TModelo::FGuid);
        d.Campo("FInteiro", &TModelo::FInteiro);
        d.Campo("FGrande", &TModelo::FGrande);
        d.Campo("FValor", &TModelo::FValor);
        d.Campo("FLetra", &TModelo::FLetra);
        d.Campo("FLetraQ", &TModelo::FLetraQ);
        d.Campo("FTexto", &TModelo::FTexto);
        d.Campo("FVariante", &TModelo::FVariante);
        d.Campo("FTipo", &TModelo::FTipo);
        d.Campo("FOpcoes", &TModelo::FOpcoes);
        d.Campo("FPonto", &TModelo::FPonto);
        d.Campo("FLista", &TModelo::FLista);
        d.Campo("FMatriz", &TModelo::FMatriz);
        d.Campo("FArvore", &TModelo::FArvore);
        d.Campo("FClasse", &TModelo::FClasse);
        // The callable is written as null, and reading stops there, so every field listed after it
        // is left unread.
        d.Campo("FEvento", &TModelo::FEvento);
        d.Campo("FFilho", &TModelo::FFilho);
    }
    DMS_METODOS_JSON(TModelo)

    bool FAtivo = false;
    TDateTime FData = 0;
    QUuid FGuid;
    int FInteiro = 0;
    qint64 FGrande = 0;
    double FValor = 0;
    char FLetra = ' ';
    QChar FLetraQ = QLatin1Char(' ');
    QString FTexto;
    QVariant FVariante;
    TTipoPergunta FTipo = tpAviso;
    TOpcoes FOpcoes;
    TPonto FPonto;
    std::vector<int> FLista;
    std::array<std::array<int, 2>, 2> FMatriz{};
    ISuperObject FArvore;
    // Written as the unit and class text of the description it points at.
    TClasseRef FClasse = nullptr;
    std::function<void()> FEvento;
    // An owned child written as a nested object; it stays null when reading stops at FEvento.
    std::unique_ptr<TNo> FFilho;
};

// Stand-ins of the record-picker edits: only their class names matter.
class TEditSelRegistro
{
public:
    // Of the six members, only fListaRegsitros, fCaption, fFieldIndex and fFieldLabel reach the
    // JSON; fCommandText and fTop are dropped.
    QString fListaRegsitros = QStringLiteral("1;2");
    QString fCaption = QStringLiteral("Cliente");
    int fFieldIndex = 1;
    QString fFieldLabel = QStringLiteral("NOME");
    QString fCommandText = QStringLiteral("select * from GER_CLIENTE");
    int fTop = 10;
    static void DescreveJson(TDescricaoJson<TEditSelRegistro> &d)
    {
        d.Classe("EditSelRegistro", "TEditSelRegistro");
        d.Campo("fCommandText", &TEditSelRegistro::fCommandText);
        d.Campo("fListaRegsitros", &TEditSelRegistro::fListaRegsitros);
        d.Campo("fCaption", &TEditSelRegistro::fCaption);
        d.Campo("fFieldIndex", &TEditSelRegistro::fFieldIndex);
        d.Campo("fFieldLabel", &TEditSelRegistro::fFieldLabel);
        d.Campo("fTop", &TEditSelRegistro::fTop);
    }
};
class TDBEditSelRegistro : public TEditSelRegistro
{
public:
    static void DescreveJson(TDescricaoJson<TDBEditSelRegistro> &d)
    {
        d.Classe("EditSelRegistro", "TDBEditSelRegistro");
        // Inherits the six fields, but when read, this class's object is skipped as a whole,
        // unlike its base.
        d.Herda<TEditSelRegistro>();
    }
};

// A request that carries a client dataset and two record pickers.
class TRequisicao
{
public:
    QString FNome;
    int FCodigo = 0;
    // A null FDados is written as null, and the two picker pointers are set to objects the test
    // owns.
    TClientDataSet *FDados = nullptr;
    TEditSelRegistro *FEdit = nullptr;
    TDBEditSelRegistro *FDBEdit = nullptr;
    static void DescreveJson(TDescricaoJson<TRequisicao> &d)
    {
        d.Classe("uTeste", "TRequisicao");
        d.Campo("FNome", &TRequisicao::FNome);
        d.Campo("FCodigo", &TRequisicao::FCodigo);
        d.Campo("FDados", &TRequisicao::FDados);
        d.Campo("FEdit", &TRequisicao::FEdit);
        d.Campo("FDBEdit", &TRequisicao::FDBEdit);
    }
    DMS_METODOS_JSON(TRequisicao)
};

class TSoTexto
{
public:
    QString FTexto;
    int FNumero = 0;
    // An object pointer placed between scalar fields, so a test can show what a number in its
    // place does to the fields before and after it.
    TNo *FObjeto = nullptr;
    QString FDepois;
    static void DescreveJson(TDescricaoJson<TSoTexto> &d)
    {
        d.Classe("uTeste", "TSoTexto");
        d.Campo("FTexto", &TSoTexto::FTexto);
        d.Campo("FNumero", &TSoTexto::FNumero);
        d.Campo("FObjeto", &TSoTexto::FObjeto);
        d.Campo("FDepois", &TSoTexto::FDepois);
    }
    DMS_METODOS_JSON(TSoTexto)
};

} // namespace

TEST(JsonSerializador, EveryKindWrittenInDeclarationOrderAndReadBack)
{
    // The zone fixes the offset that turns the local 10:00 into the millisecond count expected
    // below.
    FusoHorario fuso("America/Sao_Paulo");
    TModelo m;
    m.Empresa = 3;
    m.FAtivo = true;
    m.FData = rtl::EncodeDateTime(2024, 3, 5, 10, 0, 0, 0);
    m.FGuid = QUuid::fromString(QStringLiteral("{12345678-9ABC-DEF0-1234-56789ABCDEF0}"));
    m.FInteiro = -42;
    // This is 2^53 + 1, which a double cannot hold exactly, so equality proves the Int64 stays an
    // integer through writing and reading.
    m.FGrande = 9007199254740993LL;
    m.FValor = 12.5;
    m.FLetra = 'S';
    m.FLetraQ = QChar(0x00C7);
    m.FTexto = QStringLiteral("Peça\r\nnova");
    m.FVariante = 7;
    m.FTipo = tpEntrada;
    m.FOpcoes = TOpcoes(opA) | opC;
    // The NaoGerarJson text is inside a struct held by value, so it is still written.
    m.FPonto = {1, 2, QStringLiteral("NaoGerarJson")};
    m.FLista = {5, 6, 7};
    m.FMatriz = {{{1, 2}, {3, 4}}};
    m.FArvore = JsonLido(R"({"livre":[1,"a"]})");
    // Points at the description of TPonto, which is written as uTeste.TPonto.
    m.FClasse = &ClasseJsonDe<TPonto>();
    m.FEvento = [] {};
    m.FFilho = std::make_unique<TNo>();
    m.FFilho->Nome = QStringLiteral("filho");

    const ISuperObject json = m.ToJson();
    // The GUID comes out in lower case without braces, the enum as 2, the flags as 5, the Ç as
    // text and the callable as null.
    const ISuperObject esperado = JsonLido(R"({"Empresa":3,"FAtivo":true,"FData":1709643600000,
        "FGuid":"12345678-9abc-def0-1234-56789abcdef0","FInteiro":-42,"FGrande":9007199254740993,
        "FValor":12.5,"FLetra":"S","FLetraQ":"Ç","FTexto":"Peça\r\nnova","FVariante":7,"FTipo":2,
        "FOpcoes":5,"FPonto":{"X":1,"Y":2,"Nome":"NaoGerarJson"},"FLista":[5,6,7],
        "FMatriz":[[1,2],[3,4]],"FArvore":{"livre":[1,"a"]},"FClasse":"uTeste.TPonto","FEvento":null,
        "FFilho":{"Nome":"filho","Proximo":null,"Outro":null}})");
    EXPECT_EQ(json, esperado);
    EXPECT_EQ(json.dump(), esperado.dump());  // key order too

    // Everything before the callable reads back; a callable cannot be read,
    // so the read stops there and the field after it stays unread.
    TModelo lido;
    // The result is false because FEvento cannot be read, and FFilho after it stays null.
    EXPECT_FALSE(lido.FromJson(json));
    EXPECT_EQ(lido.Empresa, 3);
    EXPECT_TRUE(lido.FAtivo);
    EXPECT_EQ(lido.FData, m.FData);
    EXPECT_EQ(lido.FGuid, m.FGuid);
    EXPECT_EQ(lido.FInteiro, -42);
    EXPECT_EQ(lido.FGrande, 9007199254740993LL);
    EXPECT_EQ(lido.FValor, 12.5);
    EXPECT_EQ(lido.FLetra, 'S');
    EXPECT_EQ(lido.FLetraQ, QChar(0x00C7));
    EXPECT_EQ(lido.FTexto, m.FTexto);
    EXPECT_EQ(lido.FVariante.toInt(), 7);
    EXPECT_EQ(lido.FTipo, tpEntrada);
    EXPECT_EQ(lido.FOpcoes, m.FOpcoes);
    EXPECT_EQ(lido.FPonto.Nome, QStringLiteral("NaoGerarJson"));
    EXPECT_EQ(lido.FLista, m.FLista);
    EXPECT_EQ(lido.FMatriz, m.FMatriz);
    EXPECT_EQ(lido.FArvore, m.FArvore);
    EXPECT_EQ(lido.FClasse, m.FClasse);
    EXPECT_EQ(lido.FFilho, nullptr);
}

TEST(JsonSerializador, ReadingAModelWithoutCallables)
{
    TNo no;
    // The extra key is ignored and the nested object without Outro still reads, so the result is
    // true.
    EXPECT_TRUE(no.FromJson(QStringLiteral(R"({"Nome":"raiz","Proximo":{"Nome":"segundo","Proximo":null},
        "Outro":null,"Extra":1})")));
    EXPECT_EQ(no.Nome, QStringLiteral("raiz"));
    ASSERT_NE(no.Proximo, nullptr);  // made by the reader, owned by the test from here
    std::unique_ptr<TNo> segundo(no.Proximo);
    EXPECT_EQ(segundo->Nome, QStringLiteral("segundo"));
    EXPECT_EQ(segundo->Proximo, nullptr);
    EXPECT_EQ(no.Outro, nullptr);
}

TEST(JsonSerializador, NaoGerarJsonLeavesOutTextsAndVariantsOnly)
{
    TModelo m;
    // The exact marker text in a QString or QVariant field removes its key, while an int at zero
    // is still written.
    m.FTexto = QStringLiteral("NaoGerarJson");
    m.FVariante = QStringLiteral("NaoGerarJson");
    m.FInteiro = 0;
    const ISuperObject json = m.ToJson();
    EXPECT_FALSE(json.contains("FTexto"));
    EXPECT_FALSE(json.contains("FVariante"));
    EXPECT_EQ(json["FInteiro"], 0);
    // A struct held by value keeps every field.
    EXPECT_TRUE(json["FPonto"].contains("Nome"));

    m.FTexto = QStringLiteral("naogerarjson");  // the comparison is exact
    EXPECT_EQ(m.ToJson()["FTexto"], "naogerarjson");
}

TEST(JsonSerializador, SharedObjectsAndCycles)
{
    TNo a, b, c;
    a.Nome = QStringLiteral("a");
    b.Nome = QStringLiteral("b");
    c.Nome = QStringLiteral("c");
    a.Proximo = &c;
    a.Outro = &c;  // one object in two fields
    // A shared object is not a cycle: it is written in full in both fields.
    EXPECT_EQ(a.ToJson()["Proximo"], a.ToJson()["Outro"]);
    EXPECT_EQ(a.ToJson()["Outro"], JsonLido(R"({"Nome":"c","Proximo":null,"Outro":null})"));

    // b -> c -> b: the way back to b, still being written, is null.
    b.Proximo = &c;
    c.Proximo = &b;
    const ISuperObject json = b.ToJson();
    EXPECT_EQ(json, JsonLido(R"({"Nome":"b","Proximo":{"Nome":"c","Proximo":null,"Outro":null},"Outro":null})"));
    // A non-empty dump shows that the cut cycle gives finite text.
    EXPECT_FALSE(json.dump().empty());

    // A self-reference too.
    TNo so;
    so.Proximo = &so;
    // so.Proximo points back at so while it is being written, so it becomes null.
    EXPECT_EQ(so.ToJson(), JsonLido(R"({"Nome":"","Proximo":null,"Outro":null})"));
}

TEST(JsonSerializador, RecordPickerEditsGiveTheirFourFields)
{
    TEditSelRegistro edit;
    TDBEditSelRegistro dbedit;
    TRequisicao req;
    req.FEdit = &edit;
    req.FDBEdit = &dbedit;
    // The four expected fields; the dump equality below also checks their order.
    const ISuperObject quatro = JsonLido(R"({"fListaRegsitros":"1;2","fCaption":"Cliente","fFieldIndex":1,
        "fFieldLabel":"NOME"})");
    const ISuperObject json = req.ToJson();
    EXPECT_EQ(json["FEdit"], quatro);
    EXPECT_EQ(json["FDBEdit"], quatro);
    EXPECT_EQ(json["FDados"], nullptr);
    EXPECT_EQ(json["FEdit"].dump(), quatro.dump());

    // The data-aware picker is not read; the plain one is, field by field.
    ISuperObject outro = json;
    // New values for all six fields, given to both pickers.
    outro["FEdit"] = JsonLido(R"({"fCommandText":"x","fListaRegsitros":"9","fCaption":"C","fFieldIndex":2,
        "fFieldLabel":"L","fTop":3})");
    outro["FDBEdit"] = outro["FEdit"];
    EXPECT_TRUE(req.FromJson(outro));
    // The plain picker takes the new values, fTop included, even though fTop is never written.
    EXPECT_EQ(edit.fListaRegsitros, QStringLiteral("9"));
    EXPECT_EQ(edit.fTop, 3);
    // The data-aware picker keeps its defaults.
    EXPECT_EQ(dbedit.fListaRegsitros, QStringLiteral("1;2"));
    EXPECT_EQ(dbedit.fTop, 10);
}

TEST(JsonSerializador, RegisteredReadersAcceptTheirForms)
{
    TSuperRttiContext ctx;
    struct CasoBool { const char *json; bool lido; bool esperado; };
    // true, nonzero integers such as -3, and the strings "1" and "true" read as true; 0 and
    // "false" read as false. Other strings, fractions, null and arrays are refused.
    for (const CasoBool &c : {CasoBool{"true", true, true}, CasoBool{"1", true, true}, CasoBool{"0", true, false},
                              CasoBool{"-3", true, true}, CasoBool{"\"1\"", true, true},
                              CasoBool{"\"true\"", true, true}, CasoBool{"\"false\"", true, false},
                              CasoBool{"\"sim\"", false, false}, CasoBool{"1.5", false, false},
                              CasoBool{"null", false, false}, CasoBool{"[]", false, false}}) {
        SCOPED_TRACE(c.json);
        // b starts opposite to the expected value, so a read that leaves it untouched is caught.
        bool b = !c.esperado;
        EXPECT_EQ(ctx.FromJson(JsonLido(c.json), b), c.lido);
        if (c.lido) {
            EXPECT_EQ(b, c.esperado);
        }
    }

    QUuid guid = QUuid::createUuid();
    // null reads as a success and clears the GUID to the null value.
    EXPECT_TRUE(ctx.FromJson(JsonLido("null"), guid));
    EXPECT_TRUE(guid.isNull());
    // Braced text is read, and the value shows without braces in lower case.
    EXPECT_TRUE(ctx.FromJson(JsonLido(R"("{12345678-9abc-def0-1234-56789abcdef0}")"), guid));
    EXPECT_EQ(guid.toString(QUuid::WithoutBraces), QStringLiteral("12345678-9abc-def0-1234-56789abcdef0"));
    EXPECT_FALSE(ctx.FromJson(JsonLido(R"("não é guid")"), guid));
    EXPECT_FALSE(ctx.FromJson(JsonLido("12"), guid));

    FusoHorario fuso("America/Sao_Paulo");
    const TDateTime dezHoras = rtl::EncodeDateTime(2024, 3, 5, 10, 0, 0, 0);
    struct CasoData { const char *json; bool lido; };
    // Every accepted form names 10:00 in São Paulo: the millisecond count, 13:00 UTC, 10:00 with
    // -03:00, and local texts without a zone in ISO or day/month/year form.
    for (const CasoData &c : {CasoData{"1709643600000", true}, CasoData{R"("2024-03-05T13:00:00.000Z")", true},
                              CasoData{R"("2024-03-05T10:00:00-03:00")", true},
                              CasoData{R"("2024-03-05T10:00:00")", true}, CasoData{R"("05/03/2024 10:00")", true},
                              CasoData{R"("amanhã")", false}, CasoData{"true", false}}) {
        SCOPED_TRACE(c.json);
        TDateTime d = 0;
        EXPECT_EQ(ctx.LeDataHora(JsonLido(c.json), d), c.lido);
        if (c.lido) {
            // A tolerance of half a millisecond allows for floating error in the TDateTime day
            // fraction.
            EXPECT_NEAR(d, dezHoras, rtl::OneMillisecond / 2);
        }
    }
    EXPECT_EQ(ctx.EscreveDataHora(dezHoras), 1709643600000LL);
}

TEST(JsonSerializador, ReadingByKindRefusesWhatDoesNotFit)
{
    TSuperRttiContext ctx;
    struct Caso { const char *json; bool inteiro; bool grande; bool real; bool texto; bool letra; };
    // integer (also from a boolean or a string holding one), Int64 (no
    // boolean), floating, text (nothing structured), one character.
    for (const Caso &c : {Caso{"7", true, true, true, true, false}, Caso{"true", true, false, false, true, false},
                          Caso{"\"12\"", true, true, true, true, false}, Caso{"12.5", false, false, true, true, false},
                          Caso{"\"12.5\"", false, false, true, true, false},
                          Caso{"\"12,5\"", false, false, false, true, false},
                          Caso{"3000000000", false, true, true, true, false},
                          Caso{"\"x\"", false, false, false, true, true}, Caso{"null", false, false, false, true, false},
                          Caso{"{}", false, false, false, false, false}, Caso{"[1]", false, false, false, false, false}}) {
        SCOPED_TRACE(c.json);
        const ISuperObject v = JsonLido(c.json);
        int i = 0;
        qint64 g = 0;
        double r = 0;
        QString t;
        QChar l;
        // 3000000000 is above the int maximum of 2147483647, so the int reader refuses it while
        // Int64, float and text accept it.
        EXPECT_EQ(ctx.FromJson(v, i), c.inteiro);
        // Int64 refuses a boolean, although int accepts one.
        EXPECT_EQ(ctx.FromJson(v, g), c.grande);
        // The float reader takes 12.5 as a number or as text but refuses the comma form.
        EXPECT_EQ(ctx.FromJson(v, r), c.real);
        // Text takes any scalar, null included, but no object or array.
        EXPECT_EQ(ctx.FromJson(v, t), c.texto);
        // QChar accepts only a one-character string.
        EXPECT_EQ(ctx.FromJson(v, l), c.letra);
    }
    QString t = QStringLiteral("velho");
    // null clears a QString to empty and counts as read.
    EXPECT_TRUE(ctx.FromJson(JsonLido("null"), t));
    EXPECT_EQ(t, QString());
    // A number read into text keeps its JSON form.
    EXPECT_TRUE(ctx.FromJson(JsonLido("12.5"), t));
    EXPECT_EQ(t, QStringLiteral("12.5"));
}

TEST(JsonSerializador, ANumberIntoAnObjectFieldFailsKeepingEarlierFields)
{
    TSoTexto s;
    // FObjeto receives 12, which cannot become an object, so the read stops with false.
    EXPECT_FALSE(s.FromJson(QStringLiteral(R"({"FTexto":"lido","FNumero":4,"FObjeto":12,"FDepois":"não lido"})")));
    EXPECT_EQ(s.FTexto, QStringLiteral("lido"));
    EXPECT_EQ(s.FNumero, 4);
    // FObjeto stays null, and FDepois, listed after it, is never read.
    EXPECT_EQ(s.FObjeto, nullptr);
    EXPECT_EQ(s.FDepois, QString());
}

TEST(JsonSerializador, TextThatIsNotJsonIsAConversionError)
{
    TSoTexto s;
    s.FTexto = QStringLiteral("intacto");
    // Truncated JSON, plain text and the empty string all throw rather than returning false.
    for (const char *texto : {"{\"FTexto\":", "não é json", ""}) {
        SCOPED_TRACE(texto);
        try {
            s.FromJson(QString::fromUtf8(texto));
            FAIL() << "no exception";
        } catch (const rtl::EConvertError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Texto JSON inválido: esperado")));
        }
    }
    // None of the failed parses touched a field.
    EXPECT_EQ(s.FTexto, QStringLiteral("intacto"));
    // Valid JSON that is not an object returns false without throwing.
    EXPECT_FALSE(s.FromJson(QStringLiteral("[1,2]")));
}

TEST(JsonSerializador, UtilsHasNoFields)
{
    TUtils utils;
    // TUtils writes an empty object, accepts any object when reading, and refuses a number.
    EXPECT_EQ(utils.ToJson(), ISuperObject::object());
    EXPECT_TRUE(utils.FromJson(QStringLiteral(R"({"qualquer":1})")));
    EXPECT_FALSE(utils.FromJson(QStringLiteral("3")));
}
