// TDateTime arithmetic, FormatDateTime and date/time parsing with the
// Brazilian settings; "now" comes from a fixed clock.
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace rtl;

namespace {

// Formats down to milliseconds, so results compared as text also show rounding and end-of-day
// values.
QString Dmy(TDateTime v)
{
    return FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", v);
}

TEST(RtlDateTime, EncodeMatchesTheDelphiEpoch)
{
    // Day 0 is 30/12/1899, so 31/12/1899 is 1 and 01/01/1900 is 2.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_EQ(EncodeDate(2024, 2, 29), 45351);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    // Each rejected date is checked both ways: 2023 and 1900 are not leap years (1900 by the
    // century rule), and the list also has month 13, April 31, year 0 and day 0. TryEncodeDate
    // returns false and EncodeDate throws EConvertError.
    for (auto [y, m, d] : {std::tuple{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 4, 31},
                           {0, 1, 1}, {2024, 1, 0}}) {
        TDateTime v;
        EXPECT_FALSE(TryEncodeDate(y, m, d, v)) << y << "-" << m << "-" << d;
        EXPECT_THROW(EncodeDate(y, m, d), EConvertError);
    }
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(RtlDateTime, DecodeRoundTripsEveryDayOfLeapAndCommonYears)
{
    // Walks every day of the year by adding 1 until YearOf changes, checking that decoding and
    // re-encoding round-trips, then counts 365 or 366; 1900 and 2100 are century years that are
    // not leap, and 2000 is.
    for (int year : {1900, 1999, 2000, 2023, 2024, 2100}) {
        TDateTime d = EncodeDate(year, 1, 1);
        int count = 0;
        while (YearOf(d) == year) {
            int y, m, dd;
            DecodeDate(d, y, m, dd);
            ASSERT_EQ(EncodeDate(y, m, dd), d);
            d += 1;
            ++count;
        }
        EXPECT_EQ(count, IsLeapYear(year) ? 366 : 365) << year;
    }
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(2100));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(EncodeDate(2024, 4, 10)), 30);
}

TEST(RtlDateTime, NegativeValuesAndTimeRounding)
{
    // -1.25 is 29/12/1899 06:00: the fraction counts forward from the day.
    EXPECT_EQ(Dmy(-1.25), "29/12/1899 06:00:00.000");
    // Encoding a day before the epoch subtracts the time: day -1 at 06:00 is -1 - 0.25 = -1.25.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    // A time that rounds to 24:00 is the next day at 00:00.
    EXPECT_EQ(Dmy(EncodeDate(2024, 1, 31) + 0.999999999999), "01/02/2024 00:00:00.000");
    // Values far outside the calendar decode as "no date" rather than overflow.
    int y = -1, m = -1, d = -1;
    // y starts at -1, so reading 0 shows that DecodeDate wrote the no-date year.
    DecodeDate(std::nan(""), y, m, d);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(DateTimeToQDate(1e300).isValid());
    // DayOfWeek counts Sunday as 1, so 7 is Saturday; DayOfTheWeek counts Monday as 1.
    EXPECT_EQ(DayOfWeek(0), 7);                          // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 12, 13)), 6);   // Friday
    EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 12, 15)), 7);  // Sunday, ISO
}

// Fields: the start year, month and day, the months to add, then the expected year, month and day.
struct IncMonthCase
{
    int y, m, d, months, ey, em, ed;
};

class RtlIncMonth : public ::testing::TestWithParam<IncMonthCase> {};

TEST_P(RtlIncMonth, ClampsToTheEndOfTheTargetMonth)
{
    const IncMonthCase &c = GetParam();
    const TDateTime time = EncodeTime(13, 45, 10, 500);
    // The time of day is added on both sides, so IncMonth must keep it while moving the date.
    EXPECT_EQ(IncMonth(EncodeDate(c.y, c.m, c.d) + time, c.months),
              EncodeDate(c.ey, c.em, c.ed) + time);
}

// 31/01/2024 plus 1 month clamps to 29/02 in a leap year, 31/05/2024 minus 15 months gives
// 28/02/2023, and 0 months leaves the date unchanged.
INSTANTIATE_TEST_SUITE_P(Rtl, RtlIncMonth,
                         ::testing::Values(IncMonthCase{2024, 1, 31, 1, 2024, 2, 29},
                                           IncMonthCase{2023, 1, 31, 1, 2023, 2, 28},
                                           IncMonthCase{2024, 3, 31, -1, 2024, 2, 29},
                                           IncMonthCase{2024, 12, 31, 2, 2025, 2, 28},
                                           IncMonthCase{2024, 2, 29, 12, 2025, 2, 28},
                                           IncMonthCase{2024, 5, 31, -15, 2023, 2, 28},
                                           IncMonthCase{2024, 8, 31, 1, 2024, 9, 30},
                                           IncMonthCase{2024, 1, 15, -1, 2023, 12, 15},
                                           IncMonthCase{2024, 11, 30, 0, 2024, 11, 30}));

TEST(RtlDateTime, MonthBoundsAndSpans)
{
    const TDateTime mid = EncodeDateTime(2024, 2, 15, 10, 0, 0, 0);
    EXPECT_EQ(Dmy(StartOfTheMonth(mid)), "01/02/2024 00:00:00.000");
    // The end of the month is its last millisecond, 23:59:59.999, which is why the seconds show
    // .999.
    EXPECT_EQ(Dmy(EndOfTheMonth(mid)), "29/02/2024 23:59:59.999");
    EXPECT_EQ(Dmy(EndOfTheMonth(EncodeDate(2023, 2, 1))), "28/02/2023 23:59:59.999");
    EXPECT_EQ(Dmy(EndOfTheMonth(EncodeDate(2024, 12, 31))), "31/12/2024 23:59:59.999");
    EXPECT_EQ(DateOf(mid), EncodeDate(2024, 2, 15));
    // The later date is passed first and the result is 29, the length of February 2024.
    EXPECT_EQ(DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 1)), 29);
    // Two minutes from 23:59 on 31/12 roll over both the day and the year.
    EXPECT_EQ(Dmy(IncMinute(EncodeDate(2024, 12, 31) + EncodeTime(23, 59, 0, 0), 2)),
              "01/01/2025 00:01:00.000");
}

TEST(RtlDateTime, QtConversionsKeepMilliseconds)
{
    const TDateTime v = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    EXPECT_EQ(DateTimeToQDateTime(v), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45)));
    EXPECT_EQ(QDateTimeToDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45))), v);
    EXPECT_EQ(QDateToDateTime(QDate()), 0);
    // One day after the Unix epoch is 86400 seconds.
    EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 2)), 86400);
}

struct FormatCase
{
    const char *format;
    const char *expected;
};

class RtlFormatDateTime : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RtlFormatDateTime, DelphiTokens)
{
    // 5 March 2024 fell on a Tuesday, which gives the expected "terça-feira" and "ter".
    const TDateTime v = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);  // a Tuesday
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(GetParam().format), v),
              QString::fromUtf8(GetParam().expected))
        << GetParam().format;
}

// mm right after hh means minutes, as in "hh:mm" giving 14:07; an am/pm token switches to 12-hour
// time; c, ddddd, t and tt use the settings' formats; quoted text, single or double, is copied
// with its spaces; yyy still prints four digits.
INSTANTIATE_TEST_SUITE_P(
    Rtl, RtlFormatDateTime,
    ::testing::Values(FormatCase{"dd/mm/yyyy", "05/03/2024"}, FormatCase{"d/m/yy", "5/3/24"},
                      FormatCase{"yyyy/mm/dd - HH:nn:ss:zzz", "2024/03/05 - 14:07:09:045"},
                      FormatCase{"yyyymmddHHnnsszzz", "20240305140709045"},
                      FormatCase{"yyyymmdd_hhmmss.zzz", "20240305_140709.045"},
                      FormatCase{"hh:mm", "14:07"}, FormatCase{"MM/yyyy", "03/2024"},
                      FormatCase{"dddd, d 'de' mmmm 'de' yyyy", "terça-feira, 5 de março de 2024"},
                      FormatCase{"ddd mmm", "ter mar"}, FormatCase{"h:nn am/pm", "2:07 pm"},
                      FormatCase{"h:nn AM/PM", "2:07 PM"}, FormatCase{"h:nn a/p", "2:07 p"},
                      FormatCase{"c", "05/03/2024 14:07:09"}, FormatCase{"ddddd", "05/03/2024"},
                      FormatCase{"t", "14:07"}, FormatCase{"tt", "14:07:09"},
                      FormatCase{"yyyy'-'mm'-'dd'T'hh':'nn':'ss'.'zzz", "2024-03-05T14:07:09.045"},
                      FormatCase{"\"Hoje: \"d \" de \" mmmm, yyy", "Hoje: 5  de  março, 2024"},
                      FormatCase{"dd-mm-yyyy", "05-03-2024"}, FormatCase{"z", "45"}));

TEST(RtlFormatDateTime, SeparatorsComeFromTheSettings)
{
    const TDateTime v = EncodeDateTime(2024, 3, 5, 0, 30, 0, 0);
    // DateTimeToStr leaves out the time when the value is exactly midnight, and also at 500 ms
    // past midnight, as the third check shows.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "05/03/2024");  // no time at midnight
    EXPECT_EQ(DateTimeToStr(v), "05/03/2024 00:30:00");
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(2024, 3, 5, 0, 0, 0, 500)), "05/03/2024");
    // 00:30 in 12-hour time is 12 am.
    EXPECT_EQ(FormatDateTime("h am/pm", v), "12 am");
    FormatSettingsOverride iso;
    iso.Settings().ShortDateFormat = "yyyy-mm-dd";
    iso.Settings().DateSeparator = u'-';
    EXPECT_EQ(DateToStr(v), "2024-03-05");
    // A "/" in a format prints as the current DateSeparator, so the override turns "dd/mm/yyyy"
    // into dashes.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", v), "05-03-2024");
    // Parsing follows the overridden ShortDateFormat, so the ISO-like text is accepted here even
    // though the default settings reject it.
    EXPECT_EQ(StrToDate("2024-03-05"), EncodeDate(2024, 3, 5));
}

TEST(RtlFormatSettings, OverrideIsRestoredOnException)
{
    try {
        // The override's destructor runs during stack unwinding; the checks after the catch
        // confirm the separator is "/" again.
        FormatSettingsOverride o;
        o.Settings().DateSeparator = u'-';
        throw std::runtime_error("x");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(DefaultFormatSettings().DateSeparator, u'/');
    EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5)), "05/03/2024");
}

// ScopedClock installs the fixed clock for each test, so partial dates and two-digit years are
// read relative to 13/12/2026.
class RtlStrToDate : public ::testing::Test
{
protected:
    // Today is 13/12/2026 for the parsing of partial dates and two-digit years.
    ScopedClock clock{std::make_shared<FixedClock>(EncodeDateTime(2026, 12, 13, 19, 0, 0, 0))};
};

TEST_F(RtlStrToDate, AcceptedForms)
{
    EXPECT_EQ(StrToDate("05/03/2024"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDate(" 5/3/2024 "), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDate("29/02/2024"), EncodeDate(2024, 2, 29));
    // A date with no year takes the current year, 2026.
    EXPECT_EQ(StrToDate("5/3"), EncodeDate(2026, 3, 5));
    EXPECT_EQ(StrToDate("5/3/24"), EncodeDate(2024, 3, 5));
    // With today in 2026, two-digit years map into 1976..2075: 80 becomes 1980 and 75 becomes
    // 2075.
    EXPECT_EQ(StrToDate("5/3/80"), EncodeDate(1980, 3, 5));
    EXPECT_EQ(StrToDate("5/3/75"), EncodeDate(2075, 3, 5));  // window of 50 years
    EXPECT_EQ(StrToDateTime("05/03/2024 14:07:09"), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    EXPECT_EQ(StrToDateTime("05/03/2024"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDateTime("14:07"), EncodeTime(14, 7, 0, 0));
    EXPECT_EQ(StrToTime("14:07:09.045"), EncodeTime(14, 7, 9, 45));
    EXPECT_EQ(StrToTime("2:07 PM"), EncodeTime(14, 7, 0, 0));
    // 12:00 AM is midnight, so the result is the zero fraction.
    EXPECT_EQ(StrToTime("12:00 AM"), 0);
    EXPECT_EQ(StrToTime("2 PM"), EncodeTime(14, 0, 0, 0));
    // What DateTimeToStr writes reads back (the server's date texts).
    const TDateTime v = EncodeDateTime(2024, 12, 31, 23, 59, 59, 0);
    EXPECT_EQ(StrToDateTime(DateTimeToStr(v)), v);
}

TEST_F(RtlStrToDate, RejectedForms)
{
    // Rejected: dates that do not exist, the ISO order under the default settings, trailing junk,
    // empty text, dot separators, and a missing year after the separator.
    for (const char *bad : {"31/02/2024", "29/02/2023", "2024-03-05", "05/03/2024x", "", "ab",
                            "05.03.2024", "32/01/2024", "05/13/2024", "05/03/"}) {
        TDateTime v;
        EXPECT_FALSE(TryStrToDate(bad, v)) << bad;
        EXPECT_THROW(StrToDate(bad), EConvertError) << bad;
    }
    for (const char *bad : {"24:00", "14", "14:60", "13:00 PM", "14:07x"})
        EXPECT_THROW(StrToTime(bad), EConvertError) << bad;
    EXPECT_THROW(StrToDateTime("05/03/2024 25:00"), EConvertError);
    try {
        StrToDate("31/02/2024");
        FAIL();
    } catch (const EConvertError &e) {
        // The message quotes the input text and is written in Portuguese.
        EXPECT_EQ(e.Message(), "'31/02/2024' não é uma data válida");
    }
    // On text that cannot be parsed, StrToDateDef returns the default, 7.
    EXPECT_EQ(StrToDateDef("x", 7), 7);
}

TEST(RtlClock, FixedClockDrivesNowDateAndSleep)
{
    auto fixed = std::make_shared<FixedClock>(EncodeDateTime(2024, 3, 5, 23, 59, 59, 500));
    ScopedClock use(fixed);
    EXPECT_EQ(Date(), EncodeDate(2024, 3, 5));
    EXPECT_EQ(Now(), EncodeDateTime(2024, 3, 5, 23, 59, 59, 500));
    // Sleep on the fixed clock moves it forward instead of blocking: 23:59:59.500 plus 1000 ms
    // crosses into 06/03, and SleptMilliseconds adds up the total slept.
    Sleep(1000);  // advances instead of waiting
    EXPECT_EQ(Dmy(Now()), "06/03/2024 00:00:00.500");
    EXPECT_EQ(fixed->SleptMilliseconds(), 1000);
}

} // namespace
