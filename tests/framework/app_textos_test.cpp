// Portuguese texts of the interface components, installed by the session
// context.
#include "framework/TextosComponentes.h"
#include "framework/UAplicacao.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Tests the table of component texts and the Portuguese texts that constructing a TAplicacao
// installs into TextosComponentes. TextosComponentes is process-wide state, so SetUp and TearDown
// both call RestauraPadroes and every test starts and ends with the English defaults. Texts are
// read either by an id of the form group letter, colon and default text (repeats carry a "#2"
// suffix) or by group, text and a number. The tests check the table's size and per-group counts,
// the fallback before installation, that construction installs the texts and notifies format
// listeners once, which rows may keep their English text, and that a second installation resets
// edits.
class AppTextosComponentes : public ::testing::Test
{
protected:
    void SetUp() override { TextosComponentes::RestauraPadroes(); }
    void TearDown() override { TextosComponentes::RestauraPadroes(); }
};

// Pairs an id passed to Texto with the text expected after installation; both are UTF-8 literals
// converted with fromUtf8 where they are used.
struct Linha
{
    const char *id;
    const char *texto;
};

}  // namespace

TEST_F(AppTextosComponentes, TabelaTemUmaLinhaPorTextoEmCadaGrupo)
{
    const auto tabela = TabelaTextosComponentes();
    // The table has 976 rows; every id built by IdTextoComponente goes into a set, so any
    // duplicate id would shrink the set below 976.
    ASSERT_EQ(tabela.size(), 976u);

    QMap<char, int> porGrupo;
    QSet<QString> ids;
    for (std::size_t i = 0; i < tabela.size(); ++i) {
        ++porGrupo[tabela[i].Grupo];
        ids.insert(IdTextoComponente(i));
    }
    EXPECT_EQ(ids.size(), 976) << "no resource text occurs twice";
    // The group counts must add up to the table size: 50+33+26+5+812+2+4+13+20+5+6 = 976.
    const QMap<char, int> esperado{{'A', 50}, {'B', 33}, {'C', 26}, {'D', 5},  {'E', 812}, {'F', 2},
                                   {'G', 4},  {'H', 13}, {'I', 20}, {'J', 5},  {'K', 6}};
    EXPECT_EQ(porGrupo, esperado);
}

TEST_F(AppTextosComponentes, AntesDaInstalacaoValeOTextoEmIngles)
{
    // No TAplicacao exists yet, so known ids give their English default, the unknown group 'Z'
    // gives an empty string, and DefineTexto rejects it by returning false.
    EXPECT_EQ(TextosComponentes::Texto(u"C:<No data to display>"), QStringLiteral("<No data to display>"));
    EXPECT_EQ(TextosComponentes::Texto('E', u"Center", 3), QStringLiteral("Center"));
    EXPECT_EQ(TextosComponentes::Texto(u"Z:nada"), QString());
    EXPECT_FALSE(TextosComponentes::DefineTexto(u"Z:nada", QStringLiteral("x")));
}

TEST_F(AppTextosComponentes, ConstrucaoDoContextoInstalaOsTextos)
{
    int avisos = 0;
    // The listener is registered before construction so that the single notification sent by the
    // install is counted, and it is removed while the captured local is still alive.
    const int ouvinte = TextosComponentes::RegistraOuvinteFormatos([&avisos] { ++avisos; });
    const TAplicacao app;
    TextosComponentes::RemoveOuvinteFormatos(ouvinte);
    EXPECT_EQ(avisos, 1) << "date editors already created are told once";

    // Each comparison is exact, character for character, so accents, spacing and the order of
    // line-break characters in these literals must match the installed table.
    const Linha linhas[] = {
        {"C:<No data to display>", "<Não existem dados para visualizar>"},
        {"A:equals", "igual a"},
        {"A:like", "like (SQL)"},
        {"A:not like", "not like (SQL)"},
        {"A:is yesterday", "foi ontem"},
        {"A:is tomorrow", "será amanhã"},
        {"A:is last 7 days", "Últimos 7 días"},
        {"A:is last 14 days", "Últimos 14 días"},
        {"A:is last 30 days", "Últimos 30 días"},
        {"A:is next 7 days", "Próximos 7 días"},
        {"A:is next 14 days", "Próximos 14 días"},
        {"A:is next 30 days", "Próximos 30 días"},
        {"A:is past", "Pasado"},
        {"A:(Custom...)", "(Filtro...)"},
        {"A:(NonBlanks)", "(Não Vazios)"},
        {"B:NOT AND", "E NÃO"},
        {"B:Add &Group", "Agregar &Grupo"},
        {"B:&Remove Row", "&Remover Coluna"},
        {"B:Show rows where:", "Mostrar coluna a onde:"},
        {"B:to represent any single character", " para representar um único caracter"},
        {"B:untitled.flt", "semnome.flt"},
        {"B:Open an existing filter", "Abrir un filtro existente"},
        {"B:flt", "flt"},
        {"B:Filters (*.flt)|*.flt", "Filtros (*.flt)|*.flt"},
        {"C:Missing an intermediary component!\r\nPlease add a %s component to the form.",
         "Omitiu um componente intermediário!"},
        {"C:Delete record?", "Apagar registo?"},
        {"C:Data Levels:", "Níveis"},
        {"E:Percent &100", "&100%"},
        {"E:Transparent &Graphics", "Gráficos Transparentes "},
        {"E:in", "\""},
        {"E:Printer is currently printing.\r\nPlease wait.",
         "A impressora está imprimindo no momento.\n\rPor favor aguarde."},
        {"E:Enter page number and/or page ranges\r\nseparated by commas. For example: 1,3,5-12.",
         "Entre com o número da página e/ou faixa de páginas\n\rseparadas por vírgulas. Por exemplo: 1,3,5-12."},
        {"E:Component \"%s\" not supported by TdxComponentPrinter",
         "Component \"%s\" not supported by TdxComponentPrinter"},
        {"E:Component \"%s\" not supported by TdxComponentPrinter#2",
         "Component \"%s\" not supported by TdxComponentPrinter"},
        {"E:True", "Sim"},
        {"E:False", "Não"},
        {"F:True", "Sim"},
        {"F:False", "Não"},
        {"G:True", "Sim"},
        {"G:False#2", "Não"},
        {"H:%s for %s is %s", "%s para %s é %s"},
        {"H:Pie diagram", "Gráfico de Pizza"},
        {"I:first", "1"},
        {"I:fourth", "4"},
        {"I:seventh", "7"},
        {"I:bom", "idm"},
        {"I:eom", "fdm"},
        {"I:tomorrow", "Amanha"},
        {"I:Saturday", "Sabado"},
        {"K:&Copy", "Copiar"},
        {"K:&Load...", "Abrir..."},
    };
    for (const Linha &linha : linhas) {
        // Tags each failure with its id, so a mismatch inside the loop names its row.
        SCOPED_TRACE(linha.id);
        EXPECT_EQ(TextosComponentes::Texto(QString::fromUtf8(linha.id)), QString::fromUtf8(linha.texto));
    }
}

TEST_F(AppTextosComponentes, LinhasVaziasEIguaisAoOriginal)
{
    const TAplicacao app;
    const auto tabela = TabelaTextosComponentes();
    int vazias = 0;
    QSet<QString> iguais;
    for (std::size_t i = 0; i < tabela.size(); ++i) {
        const QString texto = TextosComponentes::Texto(IdTextoComponente(i));
        const QString padrao = QString::fromUtf8(tabela[i].Padrao);
        // Rows with an empty default must stay empty after installation; there are exactly 9 of
        // them.
        if (padrao.isEmpty()) {
            ++vazias;
            EXPECT_TRUE(texto.isEmpty());
        } else if (texto == padrao) {
            iguais.insert(padrao);
        }
    }
    EXPECT_EQ(vazias, 9);

    // Only these keep the text they replace (names, units, samples).
    const QSet<QString> permitidos{
        "OK", "&OK", "D&esign...", "&Design...", "Sof&t3D", "Zig zag", "Plaid", "Divot", "Canvas",
        "Bouquet", "Status:", "Offline", "Page Punt", "cm", "mm", "pt", "pi", "pt.", "Picas", "5%",
        "10%", "20%", "25%", "30%", "40%", "50%", "60%", "70%", "75%", "80%", "90%", "&Zoom", "Zoom",
        "Zoom 100%", "Header/Footer Background", "Total", "H&orizontal:", "V&ertical:",
        " 12pt Times New Roman ", "AaBbCcDdEeXxYyZz", "flt",
        "Component \"%s\" not supported by TdxComponentPrinter"};
    // subtract removes the allowed texts in place; whatever remains is joined with " | ", so the
    // failure lists every unexpected untranslated text.
    EXPECT_TRUE(iguais.subtract(permitidos).isEmpty()) << iguais.values().join(" | ").toStdString();
}

TEST_F(AppTextosComponentes, InstalarDeNovoNaoMudaOsTextos)
{
    // primeira stays alive while segunda is built, so this checks that a second construction
    // installs the whole table again: the DefineTexto edit goes back to "igual a" and an id that
    // was already translated keeps its value.
    TAplicacao primeira;
    const QString antes = TextosComponentes::Texto(u"E:Center#2");
    EXPECT_NE(antes, QStringLiteral("Center"));
    TextosComponentes::DefineTexto(u"A:equals", QStringLiteral("é igual a"));
    EXPECT_EQ(TextosComponentes::Texto(u"A:equals"), QStringLiteral("é igual a"));
    TAplicacao segunda;
    EXPECT_EQ(TextosComponentes::Texto(u"A:equals"), QStringLiteral("igual a"));
    EXPECT_EQ(TextosComponentes::Texto(u"E:Center#2"), antes);
}
