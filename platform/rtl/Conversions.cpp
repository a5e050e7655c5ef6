// Number readers: StrToFloat, StrToInt(64) and StrToBool, and the one way
// these conversions report a text they cannot read.
#include "platform/rtl/ConversionsInternas.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include <charconv>
#include <cmath>
#include <limits>

namespace rtl {

using detail::ConvertError;

namespace {

// Copies the trimmed text into an ASCII buffer, replacing DecimalSeparator with '.', and hands it
// to from_chars. With ',' as the separator, " -1,5e3 " becomes "-1.5e3" and reads as -1500.
bool ParseFloat(const QString &s, double &value, const FormatSettings &fs)
{
    const QString t = Trim(s);
    if (t.isEmpty())
        return false;
    QByteArray buf;
    buf.reserve(t.size());
    qsizetype i = 0;
    if (t.at(i) == u'+' || t.at(i) == u'-')
        buf += static_cast<char>(t.at(i++).unicode());
    int digits = 0;
    while (i < t.size() && t.at(i).unicode() >= u'0' && t.at(i).unicode() <= u'9') {
        buf += static_cast<char>(t.at(i++).unicode());
        ++digits;
    }
    // A '.' under Brazilian settings is not the separator, so scanning stops there and the final
    // length check rejects the text.
    if (i < t.size() && t.at(i) == fs.DecimalSeparator) {
        buf += '.';
        ++i;
        while (i < t.size() && t.at(i).unicode() >= u'0' && t.at(i).unicode() <= u'9') {
            buf += static_cast<char>(t.at(i++).unicode());
            ++digits;
        }
    }
    // Integer and fraction digits are counted together, so ",5" reads as 0.5 and "5," as 5, while
    // "," or "-" alone fail.
    if (digits == 0)
        return false;
    if (i < t.size() && (t.at(i) == u'e' || t.at(i) == u'E')) {
        buf += 'e';
        ++i;
        if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
            buf += static_cast<char>(t.at(i++).unicode());
        int expDigits = 0;
        while (i < t.size() && t.at(i).unicode() >= u'0' && t.at(i).unicode() <= u'9') {
            buf += static_cast<char>(t.at(i++).unicode());
            ++expDigits;
        }
        // An exponent mark must be followed by at least one digit: "1e" and "1e+" fail.
        if (expDigits == 0)
            return false;
    }
    // Anything left over, such as a thousands separator or trailing letters, fails the whole text.
    if (i != t.size())
        return false;
    const char *b = buf.constData();
    // from_chars does not take a leading '+', so it is skipped here.
    if (*b == '+')
        ++b;
    double v = 0;
    const auto res = std::from_chars(b, buf.constData() + buf.size(), v);
    // "1e400" fails, either through the range error from from_chars or through the finiteness
    // check.
    if (res.ec != std::errc() || res.ptr != buf.constData() + buf.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// Skips only leading spaces and tabs. Any other character, trailing blanks included, fails. The
// magnitude is built in unsigned arithmetic and checked against lo or hi before each step.
bool ParseInt64(const QString &s, qint64 &value, qint64 lo, qint64 hi)
{
    qsizetype i = 0;
    while (i < s.size() && (s.at(i) == u' ' || s.at(i) == u'\t'))
        ++i;
    bool neg = false;
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-'))
        neg = s.at(i++) == u'-';
    int base = 10;
    if (i < s.size() && s.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s.at(i) == u'0' && (s.at(i + 1) == u'x' || s.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    } else if (i < s.size() && (s.at(i) == u'x' || s.at(i) == u'X')) {
        base = 16;
        ++i;
    }
    // Empty text, or a sign or hex prefix with no digits after it, is rejected.
    if (i >= s.size())
        return false;
    unsigned long long acc = 0;
    // The negative limit is written as -(lo+1)+1 so that negating the minimum never overflows. For
    // int this gives 2147483648, so "-2147483648" is accepted while "2147483648" fails against hi.
    const unsigned long long limit = neg ? static_cast<unsigned long long>(-(lo + 1)) + 1
                                         : static_cast<unsigned long long>(hi);
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        // This is the same test as acc*base+digit > limit, made without overflow. With limit
        // 2147483647, acc 214748364 and digit 8: (2147483647-8)/10 = 214748363 < acc, so the text
        // is rejected.
        if (acc > (limit - static_cast<unsigned long long>(digit)) / static_cast<unsigned long long>(base))
            return false;
        acc = acc * base + digit;
    }
    // 0 - acc wraps in unsigned arithmetic, so a magnitude of 2^63 comes out as the qint64
    // minimum.
    value = neg ? static_cast<qint64>(0 - acc) : static_cast<qint64>(acc);
    return true;
}

} // namespace

bool TryStrToFloat(const QString &s, double &value)
{
    return ParseFloat(s, value, DefaultFormatSettings());
}

bool TryStrToFloat(const QString &s, double &value, const FormatSettings &fs)
{
    return ParseFloat(s, value, fs);
}

double StrToFloat(const QString &s) { return StrToFloat(s, DefaultFormatSettings()); }
double StrToFloat(const QString &s, const FormatSettings &fs)
{
    double v;
    if (!ParseFloat(s, v, fs))
        ConvertError("'%1' não é um valor de ponto flutuante válido", s);
    return v;
}

double StrToFloatDef(const QString &s, double def)
{
    return StrToFloatDef(s, def, DefaultFormatSettings());
}

double StrToFloatDef(const QString &s, double def, const FormatSettings &fs)
{
    double v;
    return ParseFloat(s, v, fs) ? v : def;
}

bool TryStrToInt(const QString &s, int &value)
{
    qint64 v;
    if (!ParseInt64(s, v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
        return false;
    // The bounds passed to ParseInt64 already keep v inside int.
    value = static_cast<int>(v);
    return true;
}

bool TryStrToInt64(const QString &s, qint64 &value)
{
    return ParseInt64(s, value, std::numeric_limits<qint64>::min(),
                      std::numeric_limits<qint64>::max());
}

int StrToInt(const QString &s)
{
    int v;
    if (!TryStrToInt(s, v))
        ConvertError("'%1' não é um valor inteiro válido", s);
    return v;
}

qint64 StrToInt64(const QString &s)
{
    qint64 v;
    if (!TryStrToInt64(s, v))
        ConvertError("'%1' não é um valor inteiro válido", s);
    return v;
}

int StrToIntDef(const QString &s, int def)
{
    int v;
    return TryStrToInt(s, v) ? v : def;
}

qint64 StrToInt64Def(const QString &s, qint64 def)
{
    qint64 v;
    return TryStrToInt64(s, v) ? v : def;
}

QString BoolToStr(bool value, bool useBoolStrs)
{
    if (useBoolStrs)
        return value ? QStringLiteral("True") : QStringLiteral("False");
    // Without useBoolStrs, true is written "-1" and false "0".
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

bool StrToBool(const QString &s)
{
    const QString t = Trim(s);
    if (SameText(t, QStringLiteral("True")))
        return true;
    if (SameText(t, QStringLiteral("False")))
        return false;
    double v;
    // Numbers are read with the default settings: "0,0" gives false and "2" gives true. Any other
    // text raises an error.
    if (ParseFloat(t, v, DefaultFormatSettings()))
        return v != 0;
    ConvertError("'%1' não é um valor booleano válido", s);
}

namespace detail {

[[noreturn]] void ConvertError(const char *pattern, const QString &s)
{
    // %1 is replaced by the caller's text as given, untrimmed.
    throw EConvertError(QString::fromUtf8(pattern).arg(s));
}

} // namespace detail

} // namespace rtl
