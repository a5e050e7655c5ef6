#pragma once
// Number and date conversions with Delphi semantics. Every routine has a form
// that uses the process settings (DefaultFormatSettings(), Brazilian unless a
// caller changed them) and one that takes explicit settings. Failed
// conversions of the StrTo... forms raise rtl::EConvertError with the
// Portuguese message of the run time ("'x' não é uma data válida", ...).
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace rtl {

// --- numbers to text ---------------------------------------------------------
// FormatFloat with Delphi masks: "0" digit, "#" optional digit, "." decimal
// point, "," thousands separators, "E+"/"E-"/"e+"/"e-" scientific, text in
// "..." or '...' copied literally, up to three sections "positive;negative;zero"
// (the negative section prints the absolute value; an empty section falls
// back to the first). The value is taken at 15 significant digits and then
// rounded to the mask's decimals with halves away from zero. Empty mask =
// FloatToStr.
QString FormatFloat(const QString &format, double value);
QString FormatFloat(const QString &format, double value, const FormatSettings &fs);
// 15 significant digits, general format: "1234,5", "0,1", "1E15", "1E-5".
QString FloatToStr(double value);
QString FloatToStr(double value, const FormatSettings &fs);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const FormatSettings &fs);
QString CurrToStr(double value);                       // ffGeneral, 19 digits, 4 decimals max
QString FormatCurr(const QString &format, double value);  // as FormatFloat, 4 decimals max

// Delphi Format: %s %d %u %x %e %f %g %n %m %p %%, with index "%1:s",
// "-" left alignment, width and ".prec" ("*" takes them from the arguments).
// Raises EConvertError when an argument is missing or of the wrong kind.
QString Format(const QString &format, const QVariantList &args);
QString Format(const QString &format, const QVariantList &args, const FormatSettings &fs);

// --- dates to text -----------------------------------------------------------
// FormatDateTime tokens (case-insensitive): c d dd ddd dddd ddddd dddddd
// m mm mmm mmmm (minutes right after h/hh) yy yyyy h hh n nn s ss z zzz
// t tt am/pm a/p ampm, "/" and ":" become the date and time separators,
// '...' and "..." are literal, anything else is copied. Empty format = "c".
QString FormatDateTime(const QString &format, TDateTime value);
QString FormatDateTime(const QString &format, TDateTime value, const FormatSettings &fs);
QString DateToStr(TDateTime value);                  // ShortDateFormat
QString DateToStr(TDateTime value, const FormatSettings &fs);
QString TimeToStr(TDateTime value);                  // LongTimeFormat
QString TimeToStr(TDateTime value, const FormatSettings &fs);
// ShortDateFormat + " " + LongTimeFormat; the time is left out when it is 00:00:00.
QString DateTimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value, const FormatSettings &fs);

// --- text to dates -------------------------------------------------------------
// Dates are read in the order of ShortDateFormat (day, month, year for the
// Brazilian settings) separated by DateSeparator; blanks around are ignored;
// the year may be left out (current year) or given with two digits
// (TwoDigitYearCenturyWindow); "31/02/2024" is not a date. Times are
// h[:n[:s[.zzz]]] with an optional AM/PM; hour-only is accepted only with AM/PM.
bool TryStrToDate(const QString &s, TDateTime &value);
bool TryStrToDate(const QString &s, TDateTime &value, const FormatSettings &fs);
bool TryStrToTime(const QString &s, TDateTime &value);
bool TryStrToTime(const QString &s, TDateTime &value, const FormatSettings &fs);
// A date, a date followed by a time, or a time alone.
bool TryStrToDateTime(const QString &s, TDateTime &value);
bool TryStrToDateTime(const QString &s, TDateTime &value, const FormatSettings &fs);
TDateTime StrToDate(const QString &s);
TDateTime StrToDate(const QString &s, const FormatSettings &fs);
TDateTime StrToTime(const QString &s);
TDateTime StrToTime(const QString &s, const FormatSettings &fs);
TDateTime StrToDateTime(const QString &s);
TDateTime StrToDateTime(const QString &s, const FormatSettings &fs);
TDateTime StrToDateDef(const QString &s, TDateTime def);
TDateTime StrToDateTimeDef(const QString &s, TDateTime def);

// --- text to numbers -----------------------------------------------------------
// Floats: blanks around allowed, optional sign, digits with DecimalSeparator
// (the Brazilian "," — a "." is NOT accepted, as in the original), optional
// exponent. Thousands separators are not accepted.
bool TryStrToFloat(const QString &s, double &value);
bool TryStrToFloat(const QString &s, double &value, const FormatSettings &fs);
double StrToFloat(const QString &s);
double StrToFloat(const QString &s, const FormatSettings &fs);
double StrToFloatDef(const QString &s, double def);
double StrToFloatDef(const QString &s, double def, const FormatSettings &fs);
// Integers: leading blanks allowed, optional sign, decimal digits or hex
// with "$", "0x" or "x"; nothing may follow. Out of range is an error.
bool TryStrToInt(const QString &s, int &value);
bool TryStrToInt64(const QString &s, qint64 &value);
int StrToInt(const QString &s);
qint64 StrToInt64(const QString &s);
int StrToIntDef(const QString &s, int def);
qint64 StrToInt64Def(const QString &s, qint64 def);

// Boolean texts as Delphi: "True"/"False"; StrToBool also takes numbers (0 = false).
QString BoolToStr(bool value, bool useBoolStrs = false);   // useBoolStrs false: "-1"/"0"
bool StrToBool(const QString &s);

} // namespace rtl
