// 1-based string routines and their out-of-range behaviour.
#include "platform/rtl/Strings.h"
#include <gtest/gtest.h>

using namespace rtl;

namespace {

TEST(RtlStrings, PosIsOneBasedAndZeroWhenAbsent)
{
    // Pos takes the substring first and returns a 1-based index.
    EXPECT_EQ(Pos("c", "abc"), 3);
    EXPECT_EQ(Pos("a", "abc"), 1);
    EXPECT_EQ(Pos("x", "abc"), 0);
    // An empty substring gives 0, not 1.
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("a", ""), 0);
    // The search starts at position 3 of "banana", skipping the "a" at 2 and finding the one at 4.
    EXPECT_EQ(PosEx("a", "banana", 3), 4);
    EXPECT_EQ(PosEx("a", "banana", 1), 2);
    // Offset 0 is out of range and gives 0 instead of searching from the start; 7 is past the
    // length of 6.
    EXPECT_EQ(PosEx("a", "banana", 0), 0);
    EXPECT_EQ(PosEx("a", "banana", 7), 0);
    // Gives the position of the last character that belongs to the set: "/" at 7, after "\" at 3.
    EXPECT_EQ(LastDelimiter("\\/", "C:\\dir/file.txt"), 7);
    EXPECT_EQ(LastDelimiter(".", "abc"), 0);
}

TEST(RtlStrings, CopyDeleteInsertClampLikeTheOriginal)
{
    const QString s = "abcdef";
    // Copy clamps an index below 1 to 1 and trims a count that runs past the end. An index past
    // the end, or a count of zero or less, gives an empty string.
    const std::tuple<int, int, const char *> copies[] = {
        {1, 2, "ab"}, {0, 2, "ab"}, {-5, 2, "ab"}, {5, 10, "ef"}, {6, 1, "f"},
        {7, 1, ""},   {2, 0, ""},   {2, -1, ""},   {1, 100, "abcdef"}};
    for (auto [index, count, expected] : copies)
        EXPECT_EQ(Copy(s, index, count), QString(expected)) << index << "," << count;
    // Without a count, Copy runs to the end of the string.
    EXPECT_EQ(Copy(s, 3), "cdef");

    // Delete does not clamp the way Copy does: index 0 or an index past the end leaves the string
    // unchanged, while a long count stops at the end.
    const std::tuple<int, int, const char *> deletes[] = {
        {2, 2, "adef"}, {0, 2, "abcdef"}, {7, 1, "abcdef"}, {5, 100, "abcd"}, {1, 0, "abcdef"},
        {6, 1, "abcde"}};
    for (auto [index, count, expected] : deletes) {
        // A fresh copy for each row, because Delete changes its argument in place.
        QString t = s;
        Delete(t, index, count);
        EXPECT_EQ(t, QString(expected)) << index << "," << count;
    }

    // The inserted text comes first, then the target, then the index. An index below 1 inserts at
    // the start, and one past the end appends.
    const std::tuple<int, const char *> inserts[] = {
        {0, "XYabc"}, {1, "XYabc"}, {2, "aXYbc"}, {3, "abXYc"}, {4, "abcXY"}, {10, "abcXY"}};
    for (auto [index, expected] : inserts) {
        QString t = "abc";
        Insert("XY", t, index);
        EXPECT_EQ(t, QString(expected)) << index;
    }
    EXPECT_EQ(LeftStr("abc", 5), "abc");
    EXPECT_EQ(RightStr("abc", 2), "bc");
    // A negative count gives an empty string, as does a negative count for StringOfChar.
    EXPECT_EQ(LeftStr("abc", -1), "");
    EXPECT_EQ(StringOfChar(u'0', 3), "000");
    EXPECT_EQ(StringOfChar(u'0', -1), "");
}

TEST(RtlStrings, StringReplaceFlags)
{
    // With no flags, only the first match is replaced, and the match is case-sensitive.
    EXPECT_EQ(StringReplace("aAaA", "a", "x"), "xAaA");
    EXPECT_EQ(StringReplace("aAaA", "a", "x", rfReplaceAll), "xAxA");
    EXPECT_EQ(StringReplace("aAaA", "a", "x", rfIgnoreCase), "xAaA");
    // With only rfIgnoreCase, the first match is the "A" at position 1, and nothing after it
    // changes.
    EXPECT_EQ(StringReplace("AaAa", "a", "x", rfIgnoreCase), "xaAa");
    EXPECT_EQ(StringReplace("aAaA", "a", "x", rfReplaceAll | rfIgnoreCase), "xxxx");
    // Replaced text is not scanned again. The three spaces hold one pair, and the leftover space
    // stays next to the inserted one, leaving two.
    EXPECT_EQ(StringReplace("a  b   c", "  ", " ", rfReplaceAll), "a b  c");  // one pass only
    // An empty search string leaves the text unchanged.
    EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
}

TEST(RtlStrings, TrimRemovesEveryControlCharacter)
{
    // Every character up to the space is trimmed, including control bytes such as \x01.
    EXPECT_EQ(Trim(QString("\t\r\n abc \x01")), "abc");
    EXPECT_EQ(TrimLeft("  abc  "), "abc  ");
    EXPECT_EQ(TrimRight("  abc  "), "  abc");
    // U+00A0 lies above U+0020, so Trim keeps it.
    EXPECT_EQ(Trim(QString::fromUtf8("\xC2\xA0" "abc")), QString::fromUtf8("\xC2\xA0" "abc"));
    EXPECT_EQ(Trim(" \t "), "");
}

TEST(RtlStrings, CaseQuotingAndFileNames)
{
    // UpperCase changes only ASCII letters and keeps ç and ã; AnsiUpperCase changes them too.
    EXPECT_EQ(UpperCase(QString::fromUtf8("ação")), QString::fromUtf8("AçãO"));
    EXPECT_EQ(AnsiUpperCase(QString::fromUtf8("ação")), QString::fromUtf8("AÇÃO"));
    EXPECT_EQ(LowerCase("ABC"), "abc");
    EXPECT_TRUE(SameText("Abc", "aBC"));
    EXPECT_FALSE(SameText("Abc", "aBCd"));
    EXPECT_EQ(QuotedStr(QString::fromUtf8("D'Ávila")), QString::fromUtf8("'D''Ávila'"));
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(AnsiDequotedStr("'D''x'", u'\''), "D'x");
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(Q_INT64_C(12345678901)), "12345678901");
    // Pads to 4 hexadecimal digits, using uppercase letters.
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // Only the last path segment is searched, so the dot in a directory name is not taken as an
    // extension.
    EXPECT_EQ(ExtractFileExt("a/b.c/file.DLL"), ".DLL");
    EXPECT_EQ(ExtractFileExt("a.b/file"), "");
    EXPECT_EQ(ExtractFileName("C:\\x\\y.txt"), "y.txt");
    // Backslashes count as delimiters, and the path keeps its trailing one.
    EXPECT_EQ(ExtractFilePath("C:\\x\\y.txt"), "C:\\x\\");
    EXPECT_EQ(ChangeFileExt("/tmp/a.txt", ".log"), "/tmp/a.log");
    // The delimiter is added only when it is missing.
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp/"), "/tmp/");
}

// Every value is written in full, floating-point ones too: the fewest digits
// that read back as the value, never an exponent nor six rounded digits.
TEST(RtlStrings, PreencheEscreveCadaValorPorInteiro)
{
    // Floats are written with their own shortest digits: 0.1f widened to double would show many
    // more digits. 9007199254740993 is 2^53+1, which no double can hold, so it must take the
    // integer path. In the last row, the %1 inside the argument is not expanded again.
    const struct { QString obtido; const char *esperado; } casos[] = {
        {Preenche("%1", 1234567.89), "1234567.89"},
        {Preenche("%1", -1234567.89), "-1234567.89"},
        {Preenche("%1", 0.1), "0.1"},
        {Preenche("%1", 100.0), "100"},
        {Preenche("%1", 0.000001), "0.000001"},
        {Preenche("%1", 1e20), "100000000000000000000"},
        {Preenche("%1", 0.0), "0"},
        {Preenche("%1", 2.5f), "2.5"},
        {Preenche("%1", 0.1f), "0.1"},
        {Preenche("%1 %2", 99999999.99, qint64(9007199254740993)), "99999999.99 9007199254740993"},
        {Preenche("VALOR = %1 where SERIE = '%2'", 1500.75, QStringLiteral("%1")), "VALOR = 1500.75 where SERIE = '%1'"},
    };
    // Compared as std::string so that a failure prints both texts readably.
    for (const auto &c : casos)
        EXPECT_EQ(c.obtido.toStdString(), c.esperado);
}

} // namespace
