// Colour texts of the saved layouts and the tag-block reader.
#include "components/cxCores.h"
#include "components/cxDBGridBrevik.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// One expected pairing of a colour value with its saved text, used by both the writer table and
// the reader table below.
struct CasoCor
{
    cx::TColor cor;
    const char *texto;
};

// Named constants come back as their names, and any other value is written as "$" plus eight hex
// digits. The RGBParaCor(1, 2, 3) case giving "$00030201" shows red in the lowest byte and blue in
// the third.
TEST(GridCores, ColorToStringNamesOrHex)
{
    const CasoCor casos[] = {
        {cx::clDefault, "clDefault"},
        {cx::clWhite, "clWhite"},
        {cx::clBtnFace, "clBtnFace"},
        {cx::clBlack, "clBlack"},
        {cx::clNone, "clNone"},
        {15918295, "$00F2E4D7"},
        {cx::RGBParaCor(1, 2, 3), "$00030201"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(cx::ColorToString(c.cor), QString::fromLatin1(c.texto)) << c.texto;
}

// Reading is looser than writing. Names ignore case ("clwhite"), "$" hex may drop the leading zero
// byte, plain and negative decimals are taken, and "0x" hex reads like "$" hex. So 15918295 and
// "$00F2E4D7" give the same colour.
TEST(GridCores, StringToColorReadsNamesHexAndDecimal)
{
    const CasoCor casos[] = {
        {cx::clDefault, "clDefault"},  {cx::clWhite, "clwhite"},     {cx::clBtnFace, "clBtnFace"},
        {15918295, "$00F2E4D7"},       {15918295, "15918295"},       {cx::RGBParaCor(215, 228, 242), "$F2E4D7"},
        {-16777201, "-16777201"},      {cx::clRed, "0x000000FF"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(cx::StringToColor(QString::fromLatin1(c.texto)), c.cor) << c.texto;
}

// Every refused text throws std::runtime_error, including the empty string; none falls back to a
// default colour.
TEST(GridCores, StringToColorRefusesOtherText)
{
    // Signs after "$" or "0x", and numbers beyond 64 bits (the smallest one
    // cannot be negated), are no colour either.
    for (const char *t : {"", "azul", "$XYZ", "12abc", "$1FFFFFFFF", "$-8000000000000000", "-0x-8000000000000000",
                          "-$-1", "-9223372036854775808", "99999999999999999999"})
        EXPECT_THROW(cx::StringToColor(QString::fromLatin1(t)), std::runtime_error) << t;
}

// The zebra text "$00F2E4D7" converts to QColor(215, 228, 242), following the byte order above.
// clDefault has no colour of its own, so ParaQColor returns the fallback passed as its second
// argument.
TEST(GridCores, ZebraColourIsRgb215_228_242)
{
    const QColor c = cx::ParaQColor(cx::StringToColor(QStringLiteral("$00F2E4D7")));
    EXPECT_EQ(c, QColor(215, 228, 242));
    EXPECT_EQ(cx::ParaQColor(cx::clDefault, Qt::magenta), QColor(Qt::magenta));
}

// The tag reader returns the text between a tag's opening and closing marks, even when that text
// is empty. A colour tag absent from the block gives "clDefault".
TEST(GridCores, ObtemTagConfiguracao)
{
    const QString bloco = QStringLiteral(
        "<CONFIGURACAO>\r\n<COR-BKG-TITULO>clRed</COR-BKG-TITULO>\r\n<COR-BKG-GRUPO></COR-BKG-GRUPO>\r\n"
        "<LEG-BKG-VALOR>3</LEG-BKG-VALOR>\r\n</CONFIGURACAO>");
    struct
    {
        const char *tag;
        const char *valor;
    } casos[] = {
        {"COR-BKG-TITULO", "clRed"},
        {"COR-BKG-GRUPO", ""},
        {"LEG-BKG-VALOR", "3"},
        {"COR-BKG-LINHA", "clDefault"},     // missing colour tag
        {"COR-BKG-TOTTITULO", "clDefault"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TcxDBGridBrevik::ObtemTagConfiguracao(bloco, QString::fromLatin1(c.tag)), QString::fromLatin1(c.valor))
            << c.tag;
    // An empty block asked for the legend tag gives "0", not an empty string.
    EXPECT_EQ(TcxDBGridBrevik::ObtemTagConfiguracao(QString(), QStringLiteral("LEG-BKG-VALOR")), QStringLiteral("0"));
}

// A layout stream whose length header is out of reach (the largest 64-bit
// number, negative, beyond the blob) is not ours: no sum overflows.
TEST(GridCores, LayoutLengthHeaderOutOfRange)
{
    const QByteArray marca = QByteArrayLiteral("BRVK-GRID-LAYOUT/1\n");
    // "3" is one byte more than the two-byte body "{}", and "x" is no number at all.
    for (const char *tamanho : {"9223372036854775807", "9223372036854775808", "-9223372036854775808", "-1", "3", "x"}) {
        const QByteArray blob = marca + tamanho + "\n{}";
        EXPECT_FALSE(TcxDBGridBrevik::StreamReconhecido(blob)) << tamanho;
    }
    // A header of 2 exactly covers "{}", so the length counts the bytes after the header's own
    // line.
    EXPECT_TRUE(TcxDBGridBrevik::StreamReconhecido(marca + "2\n{}"));
}

} // namespace
