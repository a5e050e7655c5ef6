/*
 * Converts between TDateTime doubles and calendar fields, Qt types and Unix seconds, and does date
 * arithmetic on them. Readers first pass the double through Split, which gives a whole day number
 * and a rounded millisecond count. Writers that join a day with a time go through Compose, so
 * negative values keep the backwards-day, forwards-time layout. Additions and differences work on
 * a linear millisecond count (ToLinearMs/FromLinearMs), which makes crossing midnight or day 0
 * exact integer work. Calendar math uses the Gregorian rules of IsLeapYear, counting days from
 * 01/01/0001 and shifting them by DateDelta.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include <cmath>
#include <cstdlib>

namespace rtl {

namespace {

// The ms produced by Split always lies in 0..kMsPerDay-1, which keeps every decoded hour within
// 0..23.
constexpr qint64 kMsPerDay = 86400000;

// Row 0 is a common year and row 1 a leap year, chosen by IsLeapYear(...) ? 1 : 0; the column is
// month - 1.
constexpr int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Splits a TDateTime into its day number (Trunc) and the milliseconds of its
// time of day (the absolute fraction, rounded to the millisecond). A time
// that rounds up to 24:00 moves to the next day in the direction of the sign.
void Split(TDateTime value, qint64 &day, qint64 &ms)
{
    const long double v = value;
    if (!std::isfinite(v) || std::fabs(v) > 1e7L) {
        // Far outside 0001..9999: decodes as "no date" instead of overflowing.
        day = -10000000;
        ms = 0;
        return;
    }
    // trunc rounds towards zero, so -1.25 gives day -1 and a fraction of 0.25 (06:00), the layout
    // in which negative days count back while the time counts forward.
    const long double whole = std::trunc(v);
    day = static_cast<qint64>(whole);
    // Rounding rather than truncating lets a double lying just below an exact millisecond still
    // decode to it.
    ms = static_cast<qint64>(std::llround(std::fabs(v - whole) * static_cast<long double>(kMsPerDay)));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        // Example: -1.99999999999 gives day -1 and a fraction that rounds to 86400000 ms, so it is
        // carried to day -2 at 00:00.
        day += (v < 0) ? -1 : 1;
    }
}

// Composes a day number and a time of day the Delphi way: negative days
// subtract the time (ComposeDateTime).
TDateTime Compose(qint64 day, qint64 ms)
{
    // Example: day -1 with 21600000 ms gives -1 - 0.25 = -1.25. Day 0 counts as positive, so times
    // on 30/12/1899 are added.
    const long double t = static_cast<long double>(ms) / kMsPerDay;
    return static_cast<double>(day < 0 ? day - t : day + t);
}

// Moment as a linear count of milliseconds (the day -1 06:00, stored as
// -1.25, is -18 hours), so that arithmetic and differences are exact.
qint64 ToLinearMs(TDateTime value)
{
    qint64 day, ms;
    Split(value, day, ms);
    return day * kMsPerDay + ms;
}

TDateTime FromLinearMs(qint64 linear)
{
    // Integer division truncates towards zero, so a negative remainder borrows a day. Example:
    // -64800000 gives day 0 and remainder -64800000, adjusted to day -1 and 21600000 ms, which
    // Compose turns back into -1.25.
    qint64 day = linear / kMsPerDay;
    qint64 ms = linear % kMsPerDay;
    if (ms < 0) {
        ms += kMsPerDay;
        --day;
    }
    return Compose(day, ms);
}

[[noreturn]] void InvalidDateEncode()
{
    throw EConvertError(QStringLiteral("Argumento inválido para codificar data"));
}

[[noreturn]] void InvalidTimeEncode()
{
    throw EConvertError(QStringLiteral("Argumento inválido para codificar hora"));
}

} // namespace

bool IsLeapYear(int year)
{
    // Example: 1900 is not a leap year, 2000 is.
    return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0));
}

int DaysInAMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

int DaysInMonth(TDateTime value)
{
    int y, m, d;
    // A value that decodes as no date yields month 0, so the result is 0.
    DecodeDate(value, y, m, d);
    return DaysInAMonth(y, m);
}

int DaysInAYear(int year)
{
    return IsLeapYear(year) ? 366 : 365;
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInAMonth(year, month);
}

bool IsValidTime(int hour, int min, int sec, int msec)
{
    return hour >= 0 && hour < 24 && min >= 0 && min < 60 && sec >= 0 && sec < 60 && msec >= 0 &&
           msec < 1000;
}

bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    if (!IsValidDate(year, month, day))
        return false;
    const int leap = IsLeapYear(year) ? 1 : 0;
    // days is the 1-based day of the year. y*365 plus the leap corrections counts the days of the
    // earlier years; subtracting DateDelta maps 30/12/1899 to 0 (1898*365 + 474 - 18 + 4 + 364 =
    // 693594).
    int days = day;
    for (int i = 0; i < month - 1; ++i)
        days += kMonthDays[leap][i];
    const qint64 y = year - 1;
    result = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + days - DateDelta);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result)
{
    if (!IsValidTime(hour, min, sec, msec))
        return false;
    // Example: 06:00 is 21600000 ms, which gives 0.25.
    const qint64 ms = ((static_cast<qint64>(hour) * 60 + min) * 60 + sec) * 1000 + msec;
    result = static_cast<double>(static_cast<long double>(ms) / kMsPerDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r))
        InvalidDateEncode();
    return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime r;
    if (!TryEncodeTime(hour, min, sec, msec, r))
        InvalidTimeEncode();
    return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    const TDateTime d = EncodeDate(year, month, day);
    // The time is checked here instead of through EncodeTime so that Compose can join it to the
    // day; before 30/12/1899 the day is negative and the time is subtracted.
    if (!IsValidTime(hour, min, sec, msec))
        InvalidTimeEncode();
    const qint64 ms = ((static_cast<qint64>(hour) * 60 + min) * 60 + sec) * 1000 + msec;
    return Compose(static_cast<qint64>(d), ms);
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    qint64 dayNo, ms;
    Split(value, dayNo, ms);
    qint64 t = dayNo + DateDelta - 1;  // days since 01/01/0001, 0-based
    if (t < 0 || t > 3652058) {    // outside 01/01/0001 .. 31/12/9999
        year = month = day = 0;
        return;
    }
    // Day lengths of the 1-, 4-, 100- and 400-year cycles: 365, 1461, 36524 and 146097.
    constexpr qint64 D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
    qint64 y = 1;
    y += (t / D400) * 400;
    t %= D400;
    qint64 i = t / D100, d = t % D100;
    // The last day of a 400-year cycle (t = 146096) gives i = 4. It belongs to the closing leap
    // year of the fourth century, so it is folded back to i = 3.
    if (i == 4) {
        --i;
        d += D100;
    }
    y += i * 100;
    i = d / D4;
    d %= D4;
    y += i * 4;
    i = d / D1;
    d %= D1;
    // The same fold applies to the last day of a 4-year cycle. d = 1460 gives i = 4, which becomes
    // year 3 with d = 365, that is 31/12 of the leap year.
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    const int leap = IsLeapYear(static_cast<int>(y)) ? 1 : 0;
    int m = 0;
    // d is the 0-based day of the year; month lengths are subtracted until it falls inside a
    // month.
    while (d >= kMonthDays[leap][m]) {
        d -= kMonthDays[leap][m];
        ++m;
    }
    year = static_cast<int>(y);
    month = m + 1;
    day = static_cast<int>(d) + 1;
}

void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec)
{
    qint64 dayNo, ms;
    Split(value, dayNo, ms);
    // For the out-of-range sentinel ms is 0, so such values decode as 00:00:00.000.
    msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    sec = static_cast<int>(ms % 60);
    ms /= 60;
    min = static_cast<int>(ms % 60);
    hour = static_cast<int>(ms / 60);
}

void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &min,
                    int &sec, int &msec)
{
    // Both calls split the same value, so a time that rounds up to 24:00 moves the date forward in
    // both.
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
}

TDateTime DateOf(TDateTime value)
{
    qint64 day, ms;
    Split(value, day, ms);
    // The time is dropped. An out-of-range value returns the sentinel day -10000000.
    return static_cast<double>(day);
}

TDateTime TimeOf(TDateTime value)
{
    qint64 day, ms;
    Split(value, day, ms);
    // The fraction is never negative: -1.25 gives 0.25.
    return static_cast<double>(static_cast<long double>(ms) / kMsPerDay);
}

int YearOf(TDateTime value) { int y, m, d; DecodeDate(value, y, m, d); return y; }
int MonthOf(TDateTime value) { int y, m, d; DecodeDate(value, y, m, d); return m; }
int DayOf(TDateTime value) { int y, m, d; DecodeDate(value, y, m, d); return d; }
int HourOf(TDateTime value) { int h, n, s, z; DecodeTime(value, h, n, s, z); return h; }
int MinuteOf(TDateTime value) { int h, n, s, z; DecodeTime(value, h, n, s, z); return n; }
int SecondOf(TDateTime value) { int h, n, s, z; DecodeTime(value, h, n, s, z); return s; }
int MilliSecondOf(TDateTime value) { int h, n, s, z; DecodeTime(value, h, n, s, z); return z; }

int DayOfWeek(TDateTime value)
{
    qint64 day, ms;
    // The day is shifted by DateDelta and reduced mod 7, with +7 and a second % 7 for negative
    // days. Day 0 gives 693594 % 7 = 6, so the result is 7.
    Split(value, day, ms);
    // 30/12/1899 (day 0) was a Saturday.
    return static_cast<int>(((day + DateDelta) % 7 + 7) % 7) + 1;
}

int DayOfTheWeek(TDateTime value)
{
    const int d = DayOfWeek(value);  // 1 = Sunday
    // Sunday (1) becomes 7; Monday (2) becomes 1.
    return d == 1 ? 7 : d - 1;
}

int DayOfTheYear(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    // Both operands are whole day numbers, so the difference is exact. Example: 01/03 in a leap
    // year gives 31 + 29 + 1 = 61.
    return static_cast<int>(DateOf(value) - EncodeDate(y, 1, 1)) + 1;
}

TDateTime IncMonth(TDateTime value, int numberOfMonths)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    // Months are counted as one linear index. Example: 31/01/2024 + 1 gives total 24289, which is
    // February 2024, and d is clamped to 29.
    qint64 total = static_cast<qint64>(y) * 12 + (m - 1) + numberOfMonths;
    // This is floor division for negative totals: total -1 gives (-12)/12 = -1 and nm = 12.
    const int ny = static_cast<int>(total >= 0 ? total / 12 : (total - 11) / 12);
    const int nm = static_cast<int>(total - static_cast<qint64>(ny) * 12) + 1;
    const int days = DaysInAMonth(ny, nm);
    if (d > days)
        d = days;
    qint64 dayNo, ms;
    Split(value, dayNo, ms);
    // The time of day comes from Split and is rejoined by Compose. EncodeDate raises when the
    // target year leaves 1..9999, and also when value decoded as no date (d = 0).
    return Compose(static_cast<qint64>(EncodeDate(ny, nm, d)), ms);
}

TDateTime IncYear(TDateTime value, int numberOfYears)
{
    return IncMonth(value, numberOfYears * 12);
}

TDateTime IncWeek(TDateTime value, int numberOfWeeks)
{
    return IncDay(value, numberOfWeeks * 7);
}

TDateTime IncDay(TDateTime value, int numberOfDays)
{
    // Example: 0.25 minus one day gives 21600000 - 86400000 = -64800000, which is -1.25.
    return FromLinearMs(ToLinearMs(value) + static_cast<qint64>(numberOfDays) * kMsPerDay);
}

TDateTime IncHour(TDateTime value, qint64 n) { return FromLinearMs(ToLinearMs(value) + n * 3600000); }
TDateTime IncMinute(TDateTime value, qint64 n) { return FromLinearMs(ToLinearMs(value) + n * 60000); }
TDateTime IncSecond(TDateTime value, qint64 n) { return FromLinearMs(ToLinearMs(value) + n * 1000); }
TDateTime IncMilliSecond(TDateTime value, qint64 n) { return FromLinearMs(ToLinearMs(value) + n); }

qint64 MilliSecondsBetween(TDateTime a, TDateTime b)
{
    // Example: 1.5 and 0.25 differ by 108000000 ms; DaysBetween truncates that to 1.
    return std::llabs(ToLinearMs(a) - ToLinearMs(b));
}
qint64 SecondsBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 1000; }
qint64 MinutesBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 60000; }
qint64 HoursBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 3600000; }
int DaysBetween(TDateTime a, TDateTime b)
{
    return static_cast<int>(MilliSecondsBetween(a, b) / kMsPerDay);
}

bool SameDate(TDateTime a, TDateTime b)
{
    // The day numbers come from Split, so a time that rounds up to 24:00 counts as the next day.
    return DateOf(a) == DateOf(b);
}

TDateTime StartOfAMonth(int year, int month)
{
    return EncodeDate(year, month, 1);
}

TDateTime EndOfAMonth(int year, int month)
{
    // An invalid month gives 0 days, which EncodeDateTime rejects by raising.
    return EncodeDateTime(year, month, DaysInAMonth(year, month), 23, 59, 59, 999);
}

TDateTime StartOfTheMonth(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    return StartOfAMonth(y, m);
}

TDateTime EndOfTheMonth(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    return EndOfAMonth(y, m);
}

TDateTime StartOfTheYear(TDateTime value)
{
    return EncodeDate(YearOf(value), 1, 1);
}

TDateTime EndOfTheYear(TDateTime value)
{
    return EncodeDateTime(YearOf(value), 12, 31, 23, 59, 59, 999);
}

TDateTime StartOfTheDay(TDateTime value)
{
    return DateOf(value);
}

TDateTime EndOfTheDay(TDateTime value)
{
    // kMsPerDay - 1 is 23:59:59.999; for a negative day Compose subtracts it.
    return Compose(static_cast<qint64>(DateOf(value)), kMsPerDay - 1);
}

QDate DateTimeToQDate(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    // Year 0 is DecodeDate's no-date result, and it maps to a null QDate.
    return y == 0 ? QDate() : QDate(y, m, d);
}

QTime DateTimeToQTime(TDateTime value)
{
    int h, n, s, z;
    DecodeTime(value, h, n, s, z);
    return QTime(h, n, s, z);
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    const QDate d = DateTimeToQDate(value);
    if (!d.isValid())
        return QDateTime();
    return QDateTime(d, DateTimeToQTime(value));
}

TDateTime QDateToDateTime(const QDate &date)
{
    if (!date.isValid())
        return 0;
    TDateTime r = 0;
    // Valid Qt dates outside 0001..9999 fail TryEncodeDate and give 0.
    if (!TryEncodeDate(date.year(), date.month(), date.day(), r))
        return 0;
    return r;
}

TDateTime QTimeToDateTime(const QTime &time)
{
    if (!time.isValid())
        return 0;
    // Any valid QTime passes IsValidTime, so EncodeTime does not raise here.
    return EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
}

TDateTime QDateTimeToDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0;
    const TDateTime d = QDateToDateTime(dateTime.date());
    const QTime t = dateTime.time();
    const qint64 ms = t.msecsSinceStartOfDay();
    return Compose(static_cast<qint64>(d), ms);
}

qint64 DateTimeToUnix(TDateTime value)
{
    // 25569 days is the TDateTime day number of 01/01/1970, the Unix epoch named in the header.
    const qint64 ms = ToLinearMs(value) - 25569LL * kMsPerDay;
    // This division rounds towards minus infinity: -1500 ms gives -((1500 + 999)/1000) = -2.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

TDateTime UnixToDateTime(qint64 seconds)
{
    return FromLinearMs(25569LL * kMsPerDay + seconds * 1000);
}

} // namespace rtl
