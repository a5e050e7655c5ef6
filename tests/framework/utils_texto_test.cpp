// Text, mask, CNPJ/CPF and rounding routines of BrevikUtils.
#include "framework/BrevikUtils.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

TEST(UtilsTexto, TextRoutines)
{
    // The cases expect RemoveVirgulasExtremas to trim spaces and then drop commas at both ends
    // while keeping inner ones: "  ,a,b,  " gives "a,b", and a lone "," gives an empty text.
    EXPECT_EQ(RemoveVirgulasExtremas("  ,a,b,  "), "a,b");
    EXPECT_EQ(RemoveVirgulasExtremas(","), "");
    EXPECT_EQ(RemoveVirgulasExtremas(" a , "), "a");

    // Each case gives the text sought, its replacement, the input and the expected result;
    // SubstituiTexto edits its third argument in place, so each case works on its own copy.
    struct Troca { const char *procurado, *novo, *texto, *esperado; };
    // Replacement runs left to right without overlap and is case-sensitive: "aa" in "aaa" yields
    // "ba", and "A" in "aA" changes only the capital.
    const Troca trocas[] = {
        {"aa", "b", "aaa", "ba"}, {"x", "yy", "axbxc", "ayybyyc"}, {"z", "q", "abc", "abc"}, {"A", "b", "aA", "ab"},
    };
    for (const auto &t : trocas) {
        QString texto = t.texto;
        SubstituiTexto(t.procurado, t.novo, texto);
        EXPECT_EQ(texto, t.esperado) << t.texto;
    }

    // ExtraiCampo counts fields from 1; index 0, an index past the last field and an empty field
    // between two separators all give an empty text.
    EXPECT_EQ(ExtraiCampo("a-b-c", 2, u'-'), "b");
    EXPECT_EQ(ExtraiCampo("a-b-c", 1, u'-'), "a");
    EXPECT_EQ(ExtraiCampo("a-b-c", 4, u'-'), "");
    EXPECT_EQ(ExtraiCampo("a-b-c", 0, u'-'), "");
    EXPECT_EQ(ExtraiCampo("a--c", 2, u'-'), "");

    // QuebraTexto keeps inner empty fields ("##" yields "") but drops a trailing empty one, and an
    // empty input gives an empty list rather than a list with one empty item.
    EXPECT_EQ(QuebraTexto("a#b##c", "", "#"), (QStringList{"a", "b", "", "c"}));
    EXPECT_EQ(QuebraTexto("a#", "", "#"), (QStringList{"a"}));
    EXPECT_EQ(QuebraTexto("", "", "#"), QStringList());
    EXPECT_EQ(QuebraTexto("abc", "", "#"), (QStringList{"abc"}));

    // The count is separators plus one, so an empty text still holds one field.
    EXPECT_EQ(QuantidadeCampos("a;b;c", ";"), 3);
    EXPECT_EQ(QuantidadeCampos("", ";"), 1);

    // With true, runs of spaces collapse and the ends are trimmed; with false, each end keeps a
    // single space.
    EXPECT_EQ(RemoveEspacosDuplos("a    b ", true), "a b");
    EXPECT_EQ(RemoveEspacosDuplos("  a     b ", false), " a b ");

    // Letters outside the mapped set, and punctuation such as '!', become spaces, so the length
    // never changes: the ten characters of the third case come back as ten spaces.
    EXPECT_EQ(RemoveAcentos("Ação é ótima!"), "Acao e otima ");
    EXPECT_EQ(RemoveAcentos("ÀÁÂÃ àáâã ÉÊ éê Íí ÓÔÕ óôõ Úú Çç"), "AAAA aaaa EE ee Ii OOO ooo Uu Cc");
    EXPECT_EQ(RemoveAcentos("è ü ñ #=\"'"), QString(10, u' '));
    // This punctuation passes through untouched.
    EXPECT_EQ(RemoveAcentos("a.b:c;d-e\\f/g[h](i)*j,k@l_m"), "a.b:c;d-e\\f/g[h](i)*j,k@l_m");

    EXPECT_EQ(BooleanoParaTexto(true), "True");
    EXPECT_EQ(BooleanoParaTexto(false), "False");
    // Only the exact text "True" reads as true; lower case and "1" read as false.
    EXPECT_TRUE(TextoParaBooleano("True"));
    EXPECT_FALSE(TextoParaBooleano("true"));
    EXPECT_FALSE(TextoParaBooleano("1"));
    // A text of spaces only becomes "-1"; any other text comes back unchanged, leading space
    // included.
    EXPECT_EQ(ValorOuMenosUm("   "), "-1");
    EXPECT_EQ(ValorOuMenosUm(" 5"), " 5");

    // MarcaConfere is case-sensitive, and the second argument decides whether "FIAT" is accepted.
    EXPECT_TRUE(MarcaConfere("LEAP", false));
    EXPECT_TRUE(MarcaConfere("FIAT", true));
    EXPECT_FALSE(MarcaConfere("FIAT", false));
    EXPECT_FALSE(MarcaConfere("leap", true));
}

TEST(UtilsTexto, WeekdayNames)
{
    struct Caso { int idioma; int dia; const char *nome; };
    // 02/03/2024 is a Saturday, 03/03/2024 a Sunday.
    const Caso casos[] = {
        {1, 2, "Sábado"}, {1, 3, "Domingo"}, {1, 4, "Segunda"}, {1, 5, "Terça"}, {1, 8, "Sexta"},
        {2, 2, "Sábado"}, {2, 4, "Lunes"}, {2, 6, "Miércoles"}, {2, 8, "Viernes"},
        {3, 2, ""}, {0, 4, ""},
    };
    // Each date is a day of March 2024 plus 0.6 of a day, so the time part must not shift the
    // weekday; language 1 gives Portuguese names, 2 Spanish, and 3 or 0 an empty text.
    for (const auto &c : casos)
        EXPECT_EQ(NomeDiaSemana(c.idioma, rtl::EncodeDate(2024, 3, c.dia) + 0.6), QString::fromUtf8(c.nome))
            << c.idioma << " " << c.dia;
}

TEST(UtilsTexto, Masks)
{
    struct Caso { const char *texto, *mascara, *esperado; };
    // In these cases '0' pads digits with zeros on the left and drops extra ones ("123" into "00"
    // is "12"), keeps a leading minus and trims spaces (" 7 " becomes "007"); '#' fills from the
    // left and leaves spaces where the text runs out ("abc" gives "ab-c "); '9' pads with spaces;
    // any other mask character is copied as is.
    const Caso mascaras[] = {
        {"5", "00", "05"},       {"12", "00", "12"},          {"123", "00", "12"},
        {"-5", "000", "-05"},    {" 7 ", "000", "007"},       {"abc", "##-##", "ab-c "},
        {"abcdef", "##-##", "ab-cd"}, {"12345", "99.999", "12.345"}, {"7", "99", " 7"},
        {"x", "AB", "AB"},
    };
    for (const auto &c : mascaras)
        EXPECT_EQ(AplicaMascara(c.texto, c.mascara), c.esperado) << c.texto << " " << c.mascara;

    // The right-aligned variant fills the same mask from its last position, so "123" lands as "
    // 1-23".
    EXPECT_EQ(AplicaMascaraDireita("123", "##-##"), " 1-23");
    // CPFs are padded with zeros to eleven digits before formatting: "191" becomes
    // "000.000.001-91".
    EXPECT_EQ(FormataCPF("12345678909"), "123.456.789-09");
    EXPECT_EQ(FormataCPF("191"), "000.000.001-91");
    // Non-digits are stripped first: "1.234/0001" leaves the eight digits 12340001, which pad to
    // 00000012340001 and format as 00.000.012/3400-01.
    EXPECT_EQ(FormataCNPJ("1.234/0001"), "00.000.012/3400-01");
    EXPECT_EQ(FormataCNPJ("11222333000181"), "11.222.333/0001-81");
    // Only the punctuation is removed; the space and the letter stay.
    EXPECT_EQ(SomenteDigitos("11.222.333/0001-81 x"), "11222333000181 x");
    // Short texts get leading zeros up to fourteen characters; longer ones come back unchanged.
    EXPECT_EQ(NormalizaCNPJ("123"), "00000000000123");
    EXPECT_EQ(NormalizaCNPJ("123456789012345"), "123456789012345");
}

TEST(UtilsTexto, ValidaCNPJ)
{
    struct Caso { const char *cnpj; bool valido; };
    // The cases expect a pass only for fourteen characters after padding, with no punctuation, not
    // all zeros or all ones, and matching check digits; letters are accepted.
    const Caso casos[] = {
        {"11222333000181", true},
        {"11222333000180", false},
        {"112223330001810", false},      // 15 characters
        {"11.222.333/0001-81", false},   // the check takes digits only
        {"123456000149", true},          // padded with zeros to 14
        {"12ABC34501DE35", true},        // letters count by their code, as the rule says
        {"", false},                     // would pad to fourteen zeros
        {"00000000000000", false},
        {"11111111111111", false},
        {"0", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ValidaCNPJ(c.cnpj), c.valido) << c.cnpj;
}

TEST(UtilsTexto, Rounding)
{
    struct Caso { double valor; double esperado; };

    // ArredondaValor's first argument is the power of ten to round to; at -2 a half cent goes up
    // toward positive, so 2.345 gives 2.35, -2.345 gives -2.34 and -0.005 gives 0.
    const Caso centavos[] = {{0.005, 0.01}, {2.345, 2.35}, {-2.345, -2.34}, {1.004, 1.0}, {-0.005, 0.0}, {2.3449, 2.34}};
    for (const auto &c : centavos)
        EXPECT_DOUBLE_EQ(ArredondaValor(-2, c.valor), c.esperado) << c.valor;
    EXPECT_DOUBLE_EQ(ArredondaValor(2, 149), 200);
    EXPECT_DOUBLE_EQ(ArredondaValor(2, 140), 100);
    // At exponent 0, 2.5 rounds up to 3.
    EXPECT_DOUBLE_EQ(ArredondaValor(0, 2.5), 3);

    // Halves within the 0.00001 tolerance go to the even last digit: 0.125 gives 0.12, 0.135 gives
    // 0.14 and 12.345 gives 12.34; 0.12501 is not taken as a tie and goes up to 0.13.
    const Caso meioPar[] = {{0.125, 0.12}, {0.135, 0.14}, {2.346, 2.35}, {2.3449, 2.34}, {0.005, 0.0},
                            {0.015, 0.02}, {-0.125, -0.12}, {-2.346, -2.35}, {12.345, 12.34}, {12.355, 12.36},
                            {0.12501, 0.13}};
    for (const auto &c : meioPar)
        EXPECT_DOUBLE_EQ(ArredondaMeioParaPar(2, c.valor, 0.00001), c.esperado) << c.valor;

    // CortaDecimais cuts toward zero (-0.567 gives -0.56); 0.1 + 0.2 and 123456.789 check that
    // binary representation error does not move the cut by a cent.
    const Caso corta[] = {{1.256, 1.25}, {-1.256, -1.25}, {3, 3}, {-0.567, -0.56}, {1e-7, 0},
                          {0.1 + 0.2, 0.3}, {123456.789, 123456.78}};
    for (const auto &c : corta)
        EXPECT_DOUBLE_EQ(CortaDecimais(2, c.valor), c.esperado) << c.valor;
    EXPECT_DOUBLE_EQ(CortaDecimais(0, 5.9), 5);

    // The expected values fit rounding to three places and then cutting to two: 1.4599 becomes
    // 1.460 and then 1.46, while -1.256 stays -1.256 and is cut to -1.25; TruncaDecimais and
    // TruncaValor must agree on every case.
    const Caso trunca[] = {{1.4599, 1.46}, {1.4549, 1.45}, {-1.256, -1.25}, {2, 2}, {-0.4599, -0.46}};
    for (const auto &c : trunca) {
        EXPECT_DOUBLE_EQ(TruncaDecimais(2, c.valor), c.esperado) << c.valor;
        EXPECT_DOUBLE_EQ(TruncaValor(2, c.valor), c.esperado) << c.valor;
    }
}

TEST(UtilsTexto, PercentagesAndInstalments)
{
    struct Percentual { const char *tipo; double valor, percentual, esperado; };
    // The kind letter picks how cents are rounded: "P" takes a half up (0.5 at 1% is 0.005, giving
    // 0.01), "A" takes it to the even digit (0.015 gives 0.02, 0.025 gives 0.02, 0.005 gives 0),
    // and "X" cuts (33.333 at 10% is 3.3333, giving 3.33).
    const Percentual percentuais[] = {
        {"P", 0.5, 1, 0.01}, {"A", 0.5, 1, 0}, {"X", 0.5, 1, 0}, {"P", 0, 5, 0}, {"A", 10, 0, 0},
        {"A", 100, 12.5, 12.5}, {"X", 33.333, 10, 3.33}, {"X", -10, 3.33, -0.33}, {"P", 1.5, 1, 0.02},
        {"A", 1.5, 1, 0.02}, {"A", 2.5, 1, 0.02},
    };
    for (const auto &c : percentuais)
        EXPECT_DOUBLE_EQ(CalculaPercentual(c.tipo, c.valor, c.percentual), c.esperado)
            << c.tipo << " " << c.valor << " " << c.percentual;

    struct Parcela { int n; const char *tipo; double valor, esperado; };
    // Each instalment is the value divided by the count, rounded by the same kind rules: 0.01 over
    // 2 is 0.005, which only "P" raises to 0.01; 200 over 3 under "P" gives 66.67; a count of zero
    // gives 0.
    const Parcela parcelas[] = {
        {3, "X", 100, 33.33}, {3, "P", 100, 33.33}, {3, "A", 100, 33.33}, {0, "P", 100, 0},
        {2, "P", 0.01, 0.01}, {2, "A", 0.01, 0}, {2, "X", 0.01, 0}, {3, "X", -100, -33.33},
        {3, "P", 200, 66.67},
    };
    for (const auto &c : parcelas)
        EXPECT_DOUBLE_EQ(CalculaParcela(c.n, c.tipo, c.valor), c.esperado) << c.n << " " << c.tipo << " " << c.valor;

    struct Diferenca { int n; const char *tipo; double total, parcela, esperado; };
    // The difference is the total minus count times instalment: 100 - 3 × 33.34 = -0.02 and 200 -
    // 3 × 66.67 = -0.01; a zero count or a zero instalment gives 0.
    const Diferenca diferencas[] = {
        {3, "X", 100, 33.33, 0.01}, {3, "A", 100, 33.33, 0.01}, {3, "P", 100, 33.34, -0.02},
        {0, "X", 100, 33.33, 0}, {3, "X", 100, 0, 0}, {3, "X", 200, 66.67, -0.01},
    };
    for (const auto &c : diferencas)
        EXPECT_DOUBLE_EQ(CalculaDiferencaParcelas(c.n, c.tipo, c.total, c.parcela), c.esperado)
            << c.n << " " << c.tipo << " " << c.total;
}

namespace {
// Writes a password the way the writer of the password file does, with the
// published tables; unmarked positions are filled with noise.
QString Embaralha(const QString &senha)
{
    using namespace EmbaralhamentoSenha;
    // The result is 254 characters of noise plus one trailing length character, 255 in all.
    QString texto(254, u'~');
    // The noise cycles through Alfabeto2 in steps of 7, so unmarked positions hold characters of
    // the same alphabet.
    for (int i = 0; i < 254; ++i)
        texto[i] = Alfabeto2[(i * 7) % Alfabeto2.size()];
    const int k = int(senha.size());
    // Read from the highest marked position down, the counters run 40, 39,
    // ... 1: the password sits on the k lowest positions, first character on
    // the highest of them.
    for (int i = 0; i < k; ++i) {
        // Posicoes holds 1-based positions; character i goes to entry k - 1 - i, so for "abc" the
        // 'b' lands on Posicoes[1].
        const int posicao = Posicoes[size_t(k - 1 - i)];
        // Each character is mapped through its index in Caracteres to the character at the same
        // index of Alfabeto2.
        texto[posicao - 1] = Alfabeto2[Caracteres.indexOf(senha[i])];
    }
    // The last character carries the length: Alfabeto1[k - 1] for k characters, '#' for an empty
    // password.
    return texto + (k == 0 ? QChar(u'#') : Alfabeto1[k - 1]);
}
} // namespace

TEST(UtilsTexto, DesembaralhaTexto)
{
    // The set covers the empty password, forty characters (the most the counters allow), and
    // quotes, a backslash and braces.
    const QString senhas[] = {"", "a", "S3nh@!Forte", "masterkey", QString(40, u'Z'), "'\"\\`~{}"};
    for (const QString &s : senhas)
        EXPECT_EQ(DesembaralhaTexto(Embaralha(s)), s) << s.toStdString();

    EXPECT_EQ(DesembaralhaTexto(""), "");
    // A character outside the alphabet contributes nothing.
    QString texto = Embaralha("abc");
    // With k = 3, 'b' is character 1 and sits on Posicoes[3 - 1 - 1], the slot overwritten here,
    // so only 'a' and 'c' come back.
    texto[EmbaralhamentoSenha::Posicoes[1] - 1] = u' ';
    EXPECT_EQ(DesembaralhaTexto(texto), "ac");
    // A text cut short loses the positions it no longer has ("a" sits on the
    // sixth marked position, beyond the cut).
    const QString curto = Embaralha("abcdef").left(EmbaralhamentoSenha::Posicoes[4]);
    // left() drops the original length character, so Alfabeto1[5], the mark for six characters, is
    // appended again.
    EXPECT_EQ(DesembaralhaTexto(curto + EmbaralhamentoSenha::Alfabeto1[5]), "bcdef");
}
