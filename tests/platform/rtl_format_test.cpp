// Number formatting of the run time: FormatFloat masks, FloatToStr, FloatToStrF
// and Format, always with the Brazilian settings ("," decimal, "." thousands).
#include "platform/rtl/Conversions.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace rtl;

namespace {

// One row of the FormatFloat table: the mask, the input value and the exact text expected with the
// comma as decimal separator and the point as thousands separator.
struct MaskCase
{
    // Kept as a C string so the whole table can be written as aggregates; the test turns it into a
    // QString with QString::fromUtf8.
    const char *mask;
    double value;
    const char *expected;
};

// Holds no state of its own; gtest runs each MaskCase listed in the instantiation below as a
// separate test instance.
class RtlFormatFloat : public ::testing::TestWithParam<MaskCase> {};

TEST_P(RtlFormatFloat, MatchesDelphiMask)
{
    const MaskCase &c = GetParam();
    // The streamed message names the mask and the value, so a failing row in the long table can be
    // found without knowing its index.
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected))
        << "mask " << c.mask << " value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Rtl, RtlFormatFloat,
    ::testing::Values(
        // thousands and decimals
        MaskCase{"#,##0.00", 1234567.891, "1.234.567,89"},
        MaskCase{"#,##0.00", 999.999, "1.000,00"},
        MaskCase{"#,##0.00", 0.5, "0,50"},
        MaskCase{"#,##0", 999999.5, "1.000.000"},
        MaskCase{"#,##0.00", 123, "123,00"},
        MaskCase{"000,000", 5, "000.005"},
        // the money text written into SQL and files
        MaskCase{"########0.00", 1234.5, "1234,50"},
        MaskCase{"########0.00", 0, "0,00"},
        MaskCase{"########0.00", 123456789012.345, "123456789012,35"},
        MaskCase{"###0.00", 12.3, "12,30"},
        MaskCase{"0.00", 0.005, "0,01"},
        // rounding is on the 15-digit decimal text, halves away from zero
        MaskCase{"0.00", 2.345, "2,35"},
        MaskCase{"0.00", 1.005, "1,01"},
        MaskCase{"0.00", -2.345, "-2,35"},
        MaskCase{"0", 2.5, "3"},
        MaskCase{"0", -2.5, "-3"},
        // negative numbers and sections
        MaskCase{"#,##0.00", -1234.5, "-1.234,50"},
        MaskCase{"#,##0.00;(#,##0.00)", -1234.5, "(1.234,50)"},
        MaskCase{"#,##0.00;(#,##0.00)", 1234.5, "1.234,50"},
        MaskCase{"#,##0.00;;\"zero\"", -5, "-5,00"},
        MaskCase{"#,##0.00;(#,##0.00);\"zero\"", 0, "zero"},
        MaskCase{"0.00;-0.00;\"-\"", 0.001, "-"},
        MaskCase{"0.00;(0.00)", -0.001, "0,00"},
        MaskCase{"#,##0.00", -0.001, "0,00"},
        // optional digits
        MaskCase{"0.###", 1.5, "1,5"},
        MaskCase{"0.###", 2, "2"},
        MaskCase{"0.0#", 1.5, "1,5"},
        MaskCase{"0.0#", 1.567, "1,57"},
        MaskCase{"#.##", 0.5, ",5"},
        MaskCase{"#", 0, ""},
        MaskCase{"000", 7, "007"},
        MaskCase{".00", 12.5, "12,50"},
        // literals and scientific
        MaskCase{"\"R$ \"#,##0.00", 1234.5, "R$ 1.234,50"},
        MaskCase{"\"R$ \"#,##0.00", -1234.5, "-R$ 1.234,50"},
        MaskCase{"'Total: '0", 42, "Total: 42"},
        MaskCase{"0.00E+00", 12345, "1,23E+04"},
        MaskCase{"0.00E-00", 0.00012345, "1,23E-04"},
        MaskCase{"0.00E-00", 12345, "1,23E04"},
        MaskCase{"0.0E+0", 0, "0,0E+0"},
        MaskCase{"0.000E+00", 12345, "1,235E+04"},  // exact tie: away from zero
        MaskCase{"", 1.5, "1,5"},
        // the reference table of the original run time's documentation
        MaskCase{"0", 1234, "1234"}, MaskCase{"0", -1234, "-1234"}, MaskCase{"0", 0.5, "1"},
        MaskCase{"0", 0, "0"}, MaskCase{"0.00", 1234, "1234,00"},
        MaskCase{"0.00", -1234, "-1234,00"}, MaskCase{"0.00", 0.5, "0,50"},
        MaskCase{"#.##", 1234, "1234"}, MaskCase{"#.##", -1234, "-1234"},
        MaskCase{"#,##0.00", 1234, "1.234,00"}, MaskCase{"#,##0.00", 0, "0,00"},
        MaskCase{"#,##0.00;(#,##0.00)", -1234, "(1.234,00)"},
        MaskCase{"#,##0.00;(#,##0.00)", 0.5, "0,50"},
        MaskCase{"#,##0.00;;Zero", 0, "Zero"}, MaskCase{"#,##0.00;;Zero", -1234, "-1.234,00"},
        MaskCase{"0.000E+00", 1234, "1,234E+03"}, MaskCase{"0.000E+00", -1234, "-1,234E+03"},
        MaskCase{"0.000E+00", 0.5, "5,000E-01"}, MaskCase{"0.000E+00", 0, "0,000E+00"},
        MaskCase{"#.###E-0", 1234, "1,234E3"}, MaskCase{"#.###E-0", -1234, "-1,234E3"},
        MaskCase{"#.###E-0", 0.5, "5E-1"}, MaskCase{"#.###E-0", 0, "0E0"}));

// One FloatToStr case: the input and the text it must produce under the default Brazilian
// settings.
struct GeneralCase
{
    double value;
    const char *expected;
};

class RtlFloatToStr : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(RtlFloatToStr, FifteenSignificantDigits)
{
    // Calls FloatToStr with no settings argument, so every expected string uses the comma as
    // decimal separator.
    EXPECT_EQ(FloatToStr(GetParam().value), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Rtl, RtlFloatToStr,
                         ::testing::Values(GeneralCase{0, "0"}, GeneralCase{100, "100"},
                                           GeneralCase{1234.5, "1234,5"},
                                           GeneralCase{-0.1, "-0,1"},
                                           GeneralCase{0.1 + 0.2, "0,3"},
                                           GeneralCase{1.0 / 3, "0,333333333333333"},
                                           GeneralCase{2.0 / 3, "0,666666666666667"},
                                           GeneralCase{123456789012345, "123456789012345"},
                                           GeneralCase{1e15, "1E15"},
                                           GeneralCase{1.5e20, "1,5E20"},
                                           GeneralCase{0.0001, "0,0001"},
                                           GeneralCase{0.00001, "1E-5"},
                                           GeneralCase{-1.5e-7, "-1,5E-7"}));

TEST(RtlFloatToStrF, FixedNumberCurrencyExponent)
{
    EXPECT_EQ(FloatToStrF(1234.567, ffFixed, 15, 2), "1234,57");
    EXPECT_EQ(FloatToStrF(1234.567, ffNumber, 15, 2), "1.234,57");
    EXPECT_EQ(FloatToStrF(1234.567, ffCurrency, 15, 2), "R$ 1.234,57");
    EXPECT_EQ(FloatToStrF(-5, ffCurrency, 15, 2), "-R$ 5,00");
    // With 0 digits, ffNumber rounds -1234.5 away from zero to -1235 and only then adds the
    // thousands point.
    EXPECT_EQ(FloatToStrF(-1234.5, ffNumber, 15, 0), "-1.235");
    // For ffExponent, 4 is the number of significant digits and 2 is the minimum number of
    // exponent digits: 1,235 and +03.
    EXPECT_EQ(FloatToStrF(1234.567, ffExponent, 4, 2), "1,235E+03");
    // ffGeneral with precision 4 rounds 1234.567 to four significant digits, 1235, and drops the
    // decimals.
    EXPECT_EQ(FloatToStrF(1234.567, ffGeneral, 4, 0), "1235");
    // A value with 21 integer digits exceeds precision 15, so ffFixed falls back to the exponent
    // form with 15 significant digits: a 1 followed by 14 zeros.
    EXPECT_EQ(FloatToStrF(1e20, ffFixed, 15, 2), "1,00000000000000E+20");
}

TEST(RtlFloatToStr, PointFormForSqlIsObtainedByReplacingTheComma)
{
    // Server code writes values into SQL as FloatToStr with the comma turned
    // into a point; the text must not depend on the machine locale.
    EXPECT_EQ(FloatToStr(1500.25).replace(u',', u'.'), "1500.25");
    // Starts from the Brazilian settings and changes only the decimal separator, so the thousands
    // separator is still a point.
    FormatSettings us = FormatSettings::Brazilian();
    us.DecimalSeparator = u'.';
    EXPECT_EQ(FloatToStr(1500.25, us), "1500.25");
    // With a grouping mask, both separators are now points, giving 1.234.50. Only the ungrouped
    // FloatToStr text reads as a plain point number.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, us), "1.234.50");
}

TEST(RtlFormat, DirectivesWidthsAndIndexes)
{
    // Arguments are passed as a braced list, and each directive takes the next argument in order.
    EXPECT_EQ(Format("%s - %d", {QString("a"), 5}), "a - 5");
    EXPECT_EQ(Format("UF \"%s\"", {"SP"}), "UF \"SP\"");
    EXPECT_EQ(Format("%.2f", {2.5}), "2,50");
    // Plain %f accepts an integer argument and shows two decimals by default.
    EXPECT_EQ(Format("%f", {2}), "2,00");
    EXPECT_EQ(Format("%n", {1234567.891}), "1.234.567,89");
    EXPECT_EQ(Format("%m", {1234.5}), "R$ 1.234,50");
    // A number after % pads to that width on the left, and a minus pads on the right instead.
    EXPECT_EQ(Format("%5d|%-5d|", {42, 42}), "   42|42   |");
    // For %d the precision is a minimum digit count; the zeros go after the sign, so -7 becomes
    // -007.
    EXPECT_EQ(Format("%.3d", {-7}), "-007");
    // The index before the colon is zero-based, so 1:s reads "b".
    EXPECT_EQ(Format("%1:s %0:s", {"a", "b"}), "b a");
    EXPECT_EQ(Format("%x", {255}), "FF");
    // For %s the precision cuts the string to that many characters.
    EXPECT_EQ(Format("%.3s", {"abcdef"}), "abc");
    EXPECT_EQ(Format("100%%", {}), "100%");
    // The * takes the width, 4, from the next argument, and the value, 7, from the one after it.
    EXPECT_EQ(Format("[%*d]", {4, 7}), "[   7]");
}

TEST(RtlFormat, WrongOrMissingArgumentRaisesConvertError)
{
    EXPECT_THROW(Format("%d", {1.5}), EConvertError);
    // Two directives with only one argument throw rather than printing an empty text.
    EXPECT_THROW(Format("%s %s", {"a"}), EConvertError);
    EXPECT_THROW(Format("%s", {3}), EConvertError);
    // An unknown directive letter also raises EConvertError.
    EXPECT_THROW(Format("%q", {3}), EConvertError);
    // An index taken from a negative argument points at no argument.
    EXPECT_THROW(Format("%*:d", {-1, 5}), EConvertError);
    // A large negative value taken by * as an index is refused the same way.
    EXPECT_THROW(Format("%*:d", {-1000000, 5}), EConvertError);
}

// Widths, precisions and indexes too large to honour are refused, never
// overflowed; the smallest 64-bit integer keeps its digits.
TEST(RtlFormat, HugeNumbersInTheFormatRaiseConvertError)
{
    // The list covers an index of 2^32−1, a width and a precision of two billion, a 20-digit width
    // that cannot fit in 64 bits, and * taking two billion as width from the first argument. Each
    // one is refused, even though the arguments would satisfy an ordinary directive.
    for (const char *formato : {"%4294967295:s", "%2000000000d", "%.2000000000d", "%99999999999999999999d", "%*d"}) {
        SCOPED_TRACE(formato);
        // The arguments are the same for every format; for "%*d" the first one becomes the width.
        EXPECT_THROW(Format(QString::fromLatin1(formato), {qint64(2000000000), 1}), EConvertError);
    }
    // Negating this value is not representable in qint64, and the expected text still keeps all 19
    // digits after the minus sign.
    EXPECT_EQ(Format("%d", {std::numeric_limits<qint64>::min()}), "-9223372036854775808");
    // Normal widths still work: the number is padded on the left to 8 characters, and the string
    // is padded on the right to 4.
    EXPECT_EQ(Format("%8d|%-4s|", {12, "ab"}), "      12|ab  |");
}

// Masks of any shape format the number or raise: placeholders after the
// exponent (also found in layout footers) belong to the exponent.
TEST(RtlFormatFloat, MasksOfAnyShapeFormat)
{
    // In these cases, digit placeholders after E belong to the exponent. "0E+0####" prints 12345
    // as 1E+4 because the trailing # are optional exponent digits. In "00#0" the three 0 are
    // required, so 0.000123 gets E-004. In "#E+0 #" the space stays as a literal and the last #
    // prints nothing.
    const struct
    {
        const char *mascara;
        double valor;
        const char *esperado;
    } casos[] = {
        {"0E+0####", 12345, "1E+4"},
        {"0E+0####", 0, "0E+0"},
        {"#.##E-00#0", 0.000123, "1,23E-004"},
        {"E+#", 5, "5E+0"},
        {"0.0E+", -2.5, "-2,5E+0"},
        {"#E+0 #", 12, "1E+1 "},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mascara);
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.mascara), c.valor), QString::fromLatin1(c.esperado));
    }
}

TEST(RtlStrToFloat, OnlyTheBrazilianDecimalCommaIsAccepted)
{
    EXPECT_DOUBLE_EQ(StrToFloat("1234,5"), 1234.5);
    // Spaces around the number are skipped, unlike StrToInt, where "12 " is refused.
    EXPECT_DOUBLE_EQ(StrToFloat(" -1,5 "), -1.5);
    EXPECT_DOUBLE_EQ(StrToFloat(",5"), 0.5);
    // An exponent is accepted after a comma mantissa: 1,5E3 is 1500.
    EXPECT_DOUBLE_EQ(StrToFloat("1,5E3"), 1500);
    EXPECT_DOUBLE_EQ(StrToFloat("+2"), 2);
    // "1.234,5" fails as well, so a thousands point is never accepted on input.
    for (const char *bad : {"1.5", "1.234,5", "", " ", "abc", "1,5x", "1e", "--1"}) {
        // The value is set to 0 first so the call starts from a defined variable.
        double v = 0;
        // Each bad text is checked through all three entry points: the Try form returns false, the
        // plain form throws, and the Def form returns the default 7.
        EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
        EXPECT_THROW(StrToFloat(bad), EConvertError) << bad;
        EXPECT_EQ(StrToFloatDef(bad, 7), 7) << bad;
    }
    // The exception is caught here to check its message, which quotes the rejected input between
    // single quotes.
    try {
        StrToFloat("1.5");
        // Reached only if StrToFloat returned instead of throwing.
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "'1.5' não é um valor de ponto flutuante válido");
    }
}

TEST(RtlStrToInt, DelphiSyntaxAndRange)
{
    EXPECT_EQ(StrToInt("12"), 12);
    // A leading space is accepted, but a trailing one is not (see "12 " below).
    EXPECT_EQ(StrToInt(" 12"), 12);
    EXPECT_EQ(StrToInt("-12"), -12);
    // Both "$" and "0x" start a hexadecimal number.
    EXPECT_EQ(StrToInt("$1F"), 31);
    EXPECT_EQ(StrToInt("0x10"), 16);
    // Written as -2147483647 - 1 so the expected value stays an int expression; the text form
    // parses to the int minimum.
    EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(StrToInt64("9223372036854775807"), Q_INT64_C(9223372036854775807));
    // "2147483648" is one past the int maximum, and "-" or "$" alone have no digits.
    for (const char *bad : {"12 ", "2147483648", "", "1,5", "abc", "-", "$"})
        EXPECT_EQ(StrToIntDef(bad, -1), -1) << bad;
    // A fractional part is refused even when it is zero.
    EXPECT_THROW(StrToInt("15.0"), EConvertError);
}

} // namespace
