#pragma once
// TDateTime: a double counting days since 30/12/1899 00:00; the fraction is
// the time of day. Negative values count backwards by whole days while the
// fraction still counts forward (-1.25 is 29/12/1899 06:00), as in Delphi.
// Invalid encodes raise rtl::EConvertError; the Try... forms answer false.
#include "platform/rtl/Clock.h"
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace rtl {

using TDateTime = double;

constexpr double HoursPerDay = 24;
constexpr double MinsPerDay = 24 * 60;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr double MSecsPerDay = 24.0 * 60 * 60 * 1000;
constexpr double OneHour = 1.0 / HoursPerDay;
constexpr double OneMinute = 1.0 / MinsPerDay;
constexpr double OneSecond = 1.0 / SecsPerDay;
constexpr double OneMillisecond = 1.0 / MSecsPerDay;
// Days between 01/01/0001 and 30/12/1899 (the epoch of TDateTime).
constexpr int DateDelta = 693594;

// --- encode / decode ----------------------------------------------------------
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
int DaysInMonth(TDateTime value);          // days of the month of the date
int DaysInAYear(int year);

bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime &result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result);
TDateTime EncodeDate(int year, int month, int day);                   // raises
TDateTime EncodeTime(int hour, int min, int sec, int msec);           // raises
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec);
void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &min,
                    int &sec, int &msec);

// --- parts ---------------------------------------------------------------------
TDateTime DateOf(TDateTime value);   // whole day (time 00:00)
TDateTime TimeOf(TDateTime value);   // time of day only
int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
int HourOf(TDateTime value);
int MinuteOf(TDateTime value);
int SecondOf(TDateTime value);
int MilliSecondOf(TDateTime value);
int DayOfWeek(TDateTime value);      // 1 = Sunday .. 7 = Saturday (SysUtils)
int DayOfTheWeek(TDateTime value);   // 1 = Monday .. 7 = Sunday (ISO, DateUtils)
int DayOfTheYear(TDateTime value);   // 1..366

// --- arithmetic ----------------------------------------------------------------
// Same day N months later/earlier; a day past the end of the target month is
// clamped to its last day (31/01 + 1 month = 28/02 or 29/02). Time is kept.
TDateTime IncMonth(TDateTime value, int numberOfMonths = 1);
TDateTime IncYear(TDateTime value, int numberOfYears = 1);
TDateTime IncWeek(TDateTime value, int numberOfWeeks = 1);
TDateTime IncDay(TDateTime value, int numberOfDays = 1);
TDateTime IncHour(TDateTime value, qint64 numberOfHours = 1);
TDateTime IncMinute(TDateTime value, qint64 numberOfMinutes = 1);
TDateTime IncSecond(TDateTime value, qint64 numberOfSeconds = 1);
TDateTime IncMilliSecond(TDateTime value, qint64 numberOfMilliSeconds = 1);
// Whole days/hours/... between two moments (absolute value, truncated).
int DaysBetween(TDateTime a, TDateTime b);
qint64 HoursBetween(TDateTime a, TDateTime b);
qint64 MinutesBetween(TDateTime a, TDateTime b);
qint64 SecondsBetween(TDateTime a, TDateTime b);
qint64 MilliSecondsBetween(TDateTime a, TDateTime b);
bool SameDate(TDateTime a, TDateTime b);

TDateTime StartOfTheMonth(TDateTime value);  // first day, 00:00:00.000
TDateTime EndOfTheMonth(TDateTime value);    // last day, 23:59:59.999
TDateTime StartOfAMonth(int year, int month);
TDateTime EndOfAMonth(int year, int month);
TDateTime StartOfTheYear(TDateTime value);
TDateTime EndOfTheYear(TDateTime value);
TDateTime StartOfTheDay(TDateTime value);
TDateTime EndOfTheDay(TDateTime value);

// --- Qt conversions ----------------------------------------------------------
// Invalid/null Qt values convert to 0 (Delphi's "no date"); the reverse of
// 0 is 30/12/1899, so callers that mean "empty" must test for 0 themselves.
QDate DateTimeToQDate(TDateTime value);
QTime DateTimeToQTime(TDateTime value);
QDateTime DateTimeToQDateTime(TDateTime value);   // local time, ms precision
TDateTime QDateToDateTime(const QDate &date);
TDateTime QTimeToDateTime(const QTime &time);
TDateTime QDateTimeToDateTime(const QDateTime &dateTime);

// Unix time (seconds since 1970-01-01, taken as the same time zone as value).
qint64 DateTimeToUnix(TDateTime value);
TDateTime UnixToDateTime(qint64 seconds);

} // namespace rtl

using rtl::TDateTime;
