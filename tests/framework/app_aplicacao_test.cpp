// Session context: defaults after construction, properties with rules, brand
// functions.
#include "framework/BrevikUtilsListas.h"
#include "framework/UAplicacao.h"
#include "framework/UVariaveis.h"
#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <memory>
#include <set>
#include <string>

namespace {

// Each overload wraps one getter result type in a QVariant, so values of every property type fit
// in one map and compare with QVariant equality; the overload chosen must match the property's
// declared type or the macro expansion below will not compile.
QVariant ComoVariant(const QString &v) { return v; }
QVariant ComoVariant(int v) { return v; }
QVariant ComoVariant(bool v) { return v; }
QVariant ComoVariant(double v) { return v; }
// The federated-login struct becomes a three-string list: Usuario as decimal text, then Login and
// Passwd, so a user number of -1 with empty texts compares equal to {"-1", "", ""}.
QVariant ComoVariant(const TUsuarioAutenticacaoFederada &v)
{
    return QStringList{QString::number(v.Usuario), v.Login, v.Passwd};
}

// Vazio gives the value-initialized value of a property's declared type, wrapped the same way
// (empty QString, 0, false, 0.0); this is what "empty" means in the pass over the remaining
// properties.
template <typename T>
QVariant Vazio()
{
    return ComoVariant(T{});
}

// Pairs a property name, spelled exactly as in the property macro list, with the QVariant its
// getter must return right after construction.
struct ValorPadrao
{
    const char *propriedade;
    QVariant esperado;
};

}  // namespace

TEST(AppAplicacaoPadroes, ValoresQueNaoSaoVazios)
{
    const TAplicacao app;
    // The processing date defaults to the current date, so its expectation is taken at run time
    // rather than written as a literal.
    const QVariant hoje = rtl::Date();
    const ValorPadrao casos[] = {
        {"DataProcessamento", hoje},
        {"PctMaxMemoriaUsada", 85},
        {"Idioma", 1},
        {"RevendaMontadora", QStringLiteral("N")},
        {"Redirecionador", QStringLiteral("N")},
        {"UsuarioOracle", QStringLiteral("Brevik")},
        {"TempoLock", -1},
        {"CaixaUsuarioRevenda", -1},
        {"ImpressoraUsuarioRomaneio", -1},
        {"VersaoOracle", 12.0},
        {"ReleaseBD", QStringLiteral("0")},
        {"VersaoEIS", QStringLiteral("7.0")},
        {"DirArquivosWebPadrao", QStringLiteral("DocumentosWeb\\")},
        {"UsuarioAutenticacaoFederada", QStringList{"-1", "", ""}},
        {"SenhadoBanco", QStringLiteral("pedralouvar")},
        {"PodeAtualizarIcone", true},
    };

    // Filled by expanding the X-macro DMS_APLICACAO_PROPRIEDADES, which invokes the given macro
    // once per property with its type, name and default; the key is the stringized name and the
    // value is that getter's result.
    std::map<std::string, QVariant> lidos;
#define LE(Tipo, Nome, Padrao) lidos[#Nome] = ComoVariant(app.Nome());
    DMS_APLICACAO_PROPRIEDADES(LE)
#undef LE

    std::set<std::string> especiais;
    // Each special case is recorded so the emptiness pass skips it; the ASSERT stops the test when
    // a name in the table is not produced by the macro list, before operator[] could insert an
    // empty entry.
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.propriedade);
        especiais.insert(caso.propriedade);
        ASSERT_TRUE(lidos.count(caso.propriedade));
        EXPECT_EQ(lidos[caso.propriedade], caso.esperado);
    }

    // Every other property starts empty, 0 or False (or without an object).
    int vazias = 0;
// Counts and checks every property that is not in the special table; Tipo must be
// default-constructible and have a ComoVariant overload.
#define CONFERE_VAZIA(Tipo, Nome, Padrao)                                  \
    if (!especiais.count(#Nome)) {                                         \
        ++vazias;                                                          \
        EXPECT_EQ(lidos[#Nome], Vazio<Tipo>()) << "propriedade " << #Nome; \
    }
    DMS_APLICACAO_PROPRIEDADES(CONFERE_VAZIA)
#undef CONFERE_VAZIA

    // 306 properties: 16 with other defaults, 7 with accessors of their own
    // and the 4 of the web question channel (empty too: web_canal_test).
    EXPECT_EQ(vazias + int(especiais.size()) + 7 + 4, 306);
}

TEST(AppAplicacaoPadroes, PropriedadesComRegrasELista)
{
    // The export folder global is set before construction; the constructor's default goes through
    // the property's writer, which overwrites the global.
    DiretorioExportacaoPadrao = QStringLiteral("/tmp/antes");
    const TAplicacao app;
    // Reads 20 on a new instance; the setter does not change it.
    EXPECT_EQ(app.PosicaoForm(), 20);
    EXPECT_EQ(app.Marca(), QString());
    EXPECT_FALSE(app.MeridanVW());
    EXPECT_EQ(app.DirArquivosExportacao(), QString());
    EXPECT_EQ(DiretorioExportacaoPadrao, QString()) << "the default goes through the writer";
    EXPECT_EQ(app.APIKovraDMS(), QString());
    // QStringList comparison is order-sensitive, so the brand code groups must come back in
    // exactly this order.
    EXPECT_EQ(app.MarcaCherry(), (QStringList{"CHE", "CH", "CHER", "CAOA"}));
    EXPECT_EQ(app.MarcaHyundai(), (QStringList{"HYU", "HYUN", "HYD", "HMB"}));
    EXPECT_TRUE(app.lstServers.isEmpty());
    EXPECT_FALSE(app.FRealizouResposta);

    // The constructor creates this list; the ASSERT keeps the test from dereferencing a null
    // pointer.
    ASSERT_TRUE(app.LstMenuSempreVisivel);
    // Ints(i) reads each of the eight entries as a 64-bit integer, in ascending insertion order.
    const qint64 esperados[] = {10000, 19000, 980000, 982000, 983000, 984000, 990000, 999000};
    ASSERT_EQ(app.LstMenuSempreVisivel->Count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(app.LstMenuSempreVisivel->Ints(i), esperados[i]);
}

TEST(AppAplicacaoPadroes, SenhaEUsuarioDoBancoVemDaConfiguracao)
{
    // Both variables are set before construction and removed right after it: the instance keeps
    // what it read, while later tests see the built-in defaults.
    qputenv("DMS_SENHA_BANCO", "outra-senha");
    qputenv("DMS_USUARIO_BANCO", "DMSUSER");
    const TAplicacao app;
    qunsetenv("DMS_SENHA_BANCO");
    qunsetenv("DMS_USUARIO_BANCO");
    EXPECT_EQ(app.SenhadoBanco(), QStringLiteral("outra-senha"));
    EXPECT_EQ(app.UsuarioOracle(), QStringLiteral("DMSUSER"));
}

TEST(AppAplicacaoPropriedades, PosicaoFormIgnoraEscrita)
{
    TAplicacao app;
    // Writing 7 is ignored and the getter still gives 20.
    app.SetPosicaoForm(7);
    EXPECT_EQ(app.PosicaoForm(), 20);
}

TEST(AppAplicacaoPropriedades, DirArquivosExportacaoAcompanhaVariavelDosComponentes)
{
    TAplicacao app;
    // The setter also writes the shared global, including when the value is cleared to an empty
    // string.
    app.SetDirArquivosExportacao(QStringLiteral("/dados/exporta"));
    EXPECT_EQ(DiretorioExportacaoPadrao, QStringLiteral("/dados/exporta"));
    app.SetDirArquivosExportacao(QString());
    EXPECT_EQ(DiretorioExportacaoPadrao, QString());
}

TEST(AppAplicacaoPropriedades, APIKovraDMSPrefereAConfiguracao)
{
    TAplicacao app;
    app.SetAPIKovraDMS(QStringLiteral("https://revenda/KovraDMS"));
    EXPECT_EQ(app.APIKovraDMS(), QStringLiteral("https://revenda/KovraDMS"));
    // Once the configured API URL is non-empty, the getter returns it even though its own value
    // was written earlier.
    app.SetURL_API_KOVRA(QStringLiteral("https://api.configurada"));
    EXPECT_EQ(app.APIKovraDMS(), QStringLiteral("https://api.configurada"));
}

TEST(AppAplicacaoMarca, MeridanVW)
{
    struct Caso
    {
        const char *tipoMarca;
        const char *marca;
        bool meridanVW;
    };
    // From the table: the first brand code gives true under any kind, including an empty kind or
    // "C"; the "VW" code gives true only with kind "A"; matching is case- and space-sensitive, so
    // a lower-case brand, a leading space or a lower-case kind gives false.
    const Caso casos[] = {
        {"", "AUDI", true},   {"A", "VW", true},   {"C", "VW", false},  {"", "audi", false},
        {"A", " VW", false},  {"a", "VW", false},  {"A", "FIAT", false}, {"C", "AUDI", true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.marca) + "/" + caso.tipoMarca);
        // A fresh instance per case; the kind is set before the brand, and the flag is derived
        // from both.
        TAplicacao app;
        app.SetTipoMarca(caso.tipoMarca);
        app.SetMarca(caso.marca);
        EXPECT_EQ(app.MeridanVW(), caso.meridanVW);
    }
}

TEST(AppAplicacaoMarca, EscritaDeMeridanVW)
{
    TAplicacao app;
    app.SetMarca(QStringLiteral("AUDI"));
    app.SetMeridanVW(false);
    EXPECT_TRUE(app.MeridanVW()) << "False is refused while the brand is AUDI";

    // Moving to a brand outside the rule makes the flag false again; from then on, the setter's
    // value holds in both directions.
    app.SetMarca(QStringLiteral("FIAT"));
    EXPECT_FALSE(app.MeridanVW());
    app.SetMeridanVW(true);
    EXPECT_TRUE(app.MeridanVW());
    app.SetMeridanVW(false);
    EXPECT_FALSE(app.MeridanVW());
}

TEST(AppAplicacaoMarca, GetMarca)
{
    // Brand codes are trimmed of surrounding whitespace (tab, CR and LF included) and matched
    // case-insensitively, but inner spaces stay ("V W" is tmNone); several codes share one enum
    // value, and "HYU" maps to tmNone even though it appears in the MarcaHyundai list.
    const std::pair<const char *, TMarca> casos[] = {
        {"FIAT", tmFiat},       {"LEAP", tmFiat},      {"MBB", tmMercedes},  {"GM", tmGM},
        {"HYUN", tmHyundai},    {"HYU", tmNone},       {"NISS", tmNissan},   {"NIS", tmNissan},
        {"TOYO", tmToyota},     {"LX", tmNone},        {"AUDI", tmAudi},     {" audi ", tmAudi},
        {"\taudi\r\n", tmAudi}, {"JEEP", tmJeep},      {"CHRY", tmChrysler}, {"VW", tmVolkswagen},
        {"BYD", tmBYD},         {"CHER", tmCHER},      {"CH", tmCH},         {"CAOA", tmCAOA},
        {"CHE", tmCHE},         {"", tmNone},          {"FORD", tmNone},     {"V W", tmNone},
    };
    for (const auto &[marca, esperado] : casos) {
        SCOPED_TRACE(marca);
        TAplicacao app;
        app.SetMarca(marca);
        EXPECT_EQ(app.Get_Marca(), esperado);
    }
}

TEST(AppAplicacaoMarca, GetTipoMarca)
{
    // The kind is one letter, trimmed and matched case-insensitively; two letters or an unknown
    // letter give ttmNone.
    const std::pair<const char *, TTipoMarca> casos[] = {
        {"Q", ttmMaquinas}, {"A", ttmAutomoveis}, {" a ", ttmAutomoveis}, {"C", ttmCaminhoes},
        {"M", ttmMotos},    {"T", ttmTratores},   {"P", ttmPostos},       {"", ttmNone},
        {"X", ttmNone},     {"AA", ttmNone},
    };
    for (const auto &[tipo, esperado] : casos) {
        SCOPED_TRACE(tipo);
        TAplicacao app;
        app.SetTipoMarca(tipo);
        EXPECT_EQ(app.Get_TipoMarca(), esperado);
        // This overload reports whether the current kind equals the argument, so the kind just
        // read always matches itself.
        EXPECT_TRUE(app.Get_TipoMarca(esperado));
        EXPECT_EQ(app.Get_TipoMarca(ttmNone), esperado == ttmNone)
            << "ttmNone matches only a dealership of no known kind";
    }
}

TEST(AppAplicacaoMarca, GetMarcaComFiltro)
{
    struct Caso
    {
        const char *marca;
        const char *tipo;
        TMarca filtroMarca;
        TTipoMarca filtroTipo;
        bool esperado;
    };
    // As a filter, tmNone or ttmNone accepts any brand or kind, unlike Get_TipoMarca(ttmNone);
    // when both filters are given, both must match.
    const Caso casos[] = {
        {"FIAT", "C", tmNone, ttmNone, true},
        {"", "", tmNone, ttmNone, true},
        {"VW", "A", tmVolkswagen, ttmAutomoveis, true},
        {"VW", "C", tmVolkswagen, ttmAutomoveis, false},
        {"AUDI", "A", tmVolkswagen, ttmAutomoveis, false},
        {"VW", "C", tmVolkswagen, ttmNone, true},
        {"FIAT", "A", tmNone, ttmAutomoveis, true},
        {"FIAT", "M", tmNone, ttmAutomoveis, false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.marca) + "/" + caso.tipo);
        TAplicacao app;
        app.SetMarca(caso.marca);
        app.SetTipoMarca(caso.tipo);
        EXPECT_EQ(app.Get_Marca(caso.filtroMarca, caso.filtroTipo), caso.esperado);
    }
}

TEST(AppAplicacaoMarca, TabelaAGCO)
{
    struct Caso
    {
        const char *marca;
        TTipoTabela tipo;
        const char *esperado;
    };
    // Only the exact upper-case code "FEND" selects its own prefix for the per-brand tables; any
    // other brand, including a lower-case code or one with a leading space, falls back to the
    // other prefix. The parameter table ignores the brand.
    const Caso casos[] = {
        {"FEND", tttTabelaDIn, "FEN_D_IN"},
        {"MASS", tttTabelaDIn, "MAS_D_IN"},
        {"FEND", tttTabelaParametro, "AGC_PARAMETRO"},
        {"", tttTabelaParametro, "AGC_PARAMETRO"},
        {"FEND", tttTabelaXML, "FEN_XML"},
        {"fend", tttTabelaXML, "MAS_XML"},
        {" FEND", tttTabelaXML, "MAS_XML"},
    };
    for (const Caso &caso : casos) {
        // std::to_string accepts the unscoped enum through integral promotion.
        SCOPED_TRACE(std::string(caso.marca) + "/" + std::to_string(caso.tipo));
        TAplicacao app;
        app.SetMarca(caso.marca);
        EXPECT_EQ(app.TabelaAGCO(caso.tipo), QString::fromUtf8(caso.esperado));
    }
    TAplicacao app;
    // A table kind outside the enum's values gives an empty name.
    EXPECT_EQ(app.TabelaAGCO(static_cast<TTipoTabela>(7)), QString());
}

TEST(AppAplicacaoDiversos, BuscaCnpjBaseEVersoes)
{
    TAplicacao app;
    // The root is the trimmed text minus its last 6 characters, with punctuation kept: 18
    // characters "12.345.678/0001-95" give 12 characters "12.345.678/0"; 7 characters give 1; 6 or
    // fewer give an empty string.
    const std::pair<const char *, const char *> casos[] = {
        {"12345678000195", "12345678"},
        {"  12345678000195 ", "12345678"},
        {"12.345.678/0001-95", "12.345.678/0"},
        {"1234567", "1"},
        {"123456", ""},
        {"   123456   ", ""},
        {"", ""},
    };
    for (const auto &[cnpj, raiz] : casos) {
        SCOPED_TRACE(cnpj);
        EXPECT_EQ(app.BuscaCnpjBase(cnpj), QString::fromUtf8(raiz));
    }
    // On a new instance, with no version read, both checks pass and the database version is empty.
    EXPECT_TRUE(app.VersaoOk());
    EXPECT_TRUE(app.VersaoBDValida());
    EXPECT_TRUE(app.VersaoBD().isEmpty());
    // Escolhe returns its second argument when the condition is true and its third otherwise.
    EXPECT_EQ(TUtils::Escolhe(true, QStringLiteral("a"), QStringLiteral("b")), "a");
    EXPECT_EQ(TUtils::Escolhe(false, QStringLiteral("a"), QStringLiteral("b")), "b");
}
