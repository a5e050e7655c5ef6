#include "platform/rtl/Conversions.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace rtl {

namespace {

// ---------------------------------------------------------------------------
// Decimal form of a double: value = 0.d1d2d3... x 10^exponent, obtained as the
// original FloatToDecimal does: the value is first written with 18
// significant digits (correctly rounded), that digit string is then rounded
// to `precision` digits and, when `decimals` is given, to that many places
// after the point; both of these roundings take halves away from zero.
struct Decimal
{
    bool negative = false;
    int exponent = 0;
    QByteArray digits;  // no leading/trailing zeros; empty means zero
    bool IsZero() const { return digits.isEmpty(); }
};

constexpr int kNoDecimalLimit = 9999;

// Keeps the first `keep` digits, rounding half up; may carry into a new
// leading digit (exponent + 1).
void RoundDigits(QByteArray &digits, int &exponent, int keep)
{
    if (keep < 0) {
        digits.clear();
        return;
    }
    if (keep >= digits.size())
        return;
    const bool up = digits.at(keep) >= '5';
    digits.truncate(keep);
    if (!up)
        return;
    int i = keep - 1;
    while (i >= 0 && digits[i] == '9') {
        digits[i] = '0';
        --i;
    }
    if (i < 0) {
        digits.prepend('1');
        ++exponent;
    } else {
        digits[i] = static_cast<char>(digits[i] + 1);
    }
}

Decimal ToDecimal(double value, int precision, int decimals)
{
    Decimal d;
    d.negative = std::signbit(value) && value != 0;
    if (value == 0)
        return d;
    precision = std::clamp(precision, 1, 18);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));  // d.ddddde[+-]xx
    QByteArray digits;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    d.exponent = ((*p == 'e') ? std::atoi(p + 1) : 0) + 1;
    RoundDigits(digits, d.exponent, precision);
    if (decimals < kNoDecimalLimit)
        RoundDigits(digits, d.exponent, d.exponent + decimals);
    while (!digits.isEmpty() && digits.back() == '0')
        digits.chop(1);
    d.digits = digits;
    if (d.digits.isEmpty()) {
        d.exponent = 0;
        d.negative = false;
    }
    return d;
}

QChar DigitAt(const Decimal &d, int index)  // index 0 = first significant digit
{
    return (index >= 0 && index < d.digits.size()) ? QChar(d.digits.at(index)) : QChar(u'0');
}

QString GroupThousands(const QString &intPart, QChar sep)
{
    QString r;
    const qsizetype n = intPart.size();
    for (qsizetype i = 0; i < n; ++i) {
        r += intPart.at(i);
        const qsizetype left = n - i - 1;
        if (left > 0 && left % 3 == 0)
            r += sep;
    }
    return r;
}

// Fixed notation of a Decimal with exactly `decimals` places (zeros added).
QString FixedText(const Decimal &d, int decimals, bool thousands, const FormatSettings &fs)
{
    QString intPart;
    if (d.exponent <= 0)
        intPart = QStringLiteral("0");
    else
        for (int i = 0; i < d.exponent; ++i)
            intPart += DigitAt(d, i);
    if (thousands)
        intPart = GroupThousands(intPart, fs.ThousandSeparator);
    QString r = intPart;
    if (decimals > 0) {
        r += fs.DecimalSeparator;
        for (int i = 0; i < decimals; ++i)
            r += DigitAt(d, d.exponent + i);
    }
    return r;
}

QString ExponentText(int exp, bool plusSign, int minDigits)
{
    QString r;
    if (exp < 0)
        r += u'-';
    else if (plusSign)
        r += u'+';
    QString digits = QString::number(std::abs(exp));
    if (digits.size() < minDigits)
        digits = QString(minDigits - digits.size(), u'0') + digits;
    return r + digits;
}

QString SpecialText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// ffGeneral: shortest of fixed and scientific, trailing zeros removed.
QString GeneralText(double value, int precision, int expDigits, const FormatSettings &fs)
{
    if (!std::isfinite(value))
        return SpecialText(value);
    precision = std::clamp(precision, 1, 15);
    const Decimal d = ToDecimal(value, precision, kNoDecimalLimit);
    if (d.IsZero())
        return QStringLiteral("0");
    QString r = d.negative ? QStringLiteral("-") : QString();
    if (d.exponent > precision || d.exponent < -3) {
        r += QChar(d.digits.at(0));
        if (d.digits.size() > 1) {
            r += fs.DecimalSeparator;
            r += QString::fromLatin1(d.digits.mid(1));
        }
        r += u'E';
        r += ExponentText(d.exponent - 1, false, std::clamp(expDigits, 0, 4));
        return r;
    }
    const int decimals = std::max<int>(0, static_cast<int>(d.digits.size()) - d.exponent);
    r += FixedText(d, decimals, false, fs);
    return r;
}

QString ExponentFormText(double value, int precision, int expDigits, const FormatSettings &fs)
{
    if (!std::isfinite(value))
        return SpecialText(value);
    precision = std::clamp(precision, 1, 18);
    const Decimal d = ToDecimal(value, precision, kNoDecimalLimit);
    QString r = d.negative ? QStringLiteral("-") : QString();
    r += DigitAt(d, 0);
    if (precision > 1) {
        r += fs.DecimalSeparator;
        for (int i = 1; i < precision; ++i)
            r += DigitAt(d, i);
    }
    r += u'E';
    r += ExponentText(d.IsZero() ? 0 : d.exponent - 1, true, std::clamp(expDigits, 0, 4));
    return r;
}

QString CurrencyText(const QString &number, bool negative, const FormatSettings &fs)
{
    const QString &c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 0: return c + number;
        case 1: return number + c;
        case 3: return number + u' ' + c;
        default: return c + u' ' + number;
        }
    }
    switch (fs.NegCurrFormat) {
    case 0: return u'(' + c + number + u')';
    case 1: return u'-' + c + number;
    case 2: return c + u'-' + number;
    case 3: return c + number + u'-';
    case 4: return u'(' + number + c + u')';
    case 5: return u'-' + number + c;
    case 6: return number + u'-' + c;
    case 7: return number + c + u'-';
    case 8: return u'-' + number + u' ' + c;
    case 10: return number + u' ' + c + u'-';
    case 11: return c + u' ' + number + u'-';
    case 12: return c + u' ' + u'-' + number;
    case 13: return number + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + number + u')';
    case 15: return u'(' + number + u' ' + c + u')';
    default: return u'-' + c + u' ' + number;  // 9
    }
}

// ---------------------------------------------------------------------------
// FormatFloat masks.

QStringList SplitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            if (sections.size() == 3)
                break;
        } else {
            current += c;
        }
    }
    if (sections.size() < 3)
        sections << current;
    return sections;
}

struct MaskInfo
{
    int intPlaceholders = 0;
    int decPlaceholders = 0;
    int firstIntZero = -1;   // index among integer placeholders of the first '0'
    int lastDecZero = -1;    // index among decimal placeholders of the last '0'
    bool hasPoint = false;
    bool thousands = false;
    bool scientific = false;
};

MaskInfo ScanMask(const QString &section)
{
    MaskInfo m;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (m.scientific)
                continue;  // exponent digits
            if (m.hasPoint) {
                if (c == u'0')
                    m.lastDecZero = m.decPlaceholders;
                ++m.decPlaceholders;
            } else {
                if (c == u'0' && m.firstIntZero < 0)
                    m.firstIntZero = m.intPlaceholders;
                ++m.intPlaceholders;
            }
        } else if (c == u'.') {
            if (!m.scientific)
                m.hasPoint = true;
        } else if (c == u',') {
            m.thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < section.size() &&
                   (section.at(i + 1) == u'+' || section.at(i + 1) == u'-')) {
            m.scientific = true;
            ++i;
        }
    }
    return m;
}

QString ApplyMask(const QString &section, const MaskInfo &m, double absValue, bool minus,
                  const FormatSettings &fs)
{
    QString out;
    if (minus)
        out += u'-';

    // Digits of the integer and decimal parts, and the exponent when scientific.
    QString intDigits;
    QString decDigits;
    int exponent = 0;
    if (m.scientific) {
        const int precision = std::max(1, m.intPlaceholders + m.decPlaceholders);
        const Decimal d = ToDecimal(absValue, std::min(precision, 18), kNoDecimalLimit);
        const int intCount = std::max(1, m.intPlaceholders);
        for (int i = 0; i < intCount; ++i)
            intDigits += DigitAt(d, i);
        for (int i = 0; i < m.decPlaceholders; ++i)
            decDigits += DigitAt(d, intCount + i);
        exponent = d.IsZero() ? 0 : d.exponent - intCount;
        // Leading zeros of the integer part are not significant here.
        while (intDigits.size() > 1 && intDigits.at(0) == u'0' && m.intPlaceholders > 0 &&
               d.IsZero())
            intDigits.remove(0, 1);
    } else {
        const Decimal d = ToDecimal(absValue, 15, m.decPlaceholders);
        for (int i = 0; i < d.exponent; ++i)
            intDigits += DigitAt(d, i);
        for (int i = 0; i < m.decPlaceholders; ++i)
            decDigits += DigitAt(d, d.exponent + i);
    }

    // Optional decimal places ('#') drop trailing zeros, down to the last '0'.
    int decShown = static_cast<int>(decDigits.size());
    while (decShown > m.lastDecZero + 1 && decDigits.at(decShown - 1) == u'0')
        --decShown;

    const int nInt = m.intPlaceholders;
    const int nDigits = static_cast<int>(intDigits.size());
    const int forced = m.firstIntZero < 0 ? 0 : nInt - m.firstIntZero;
    const int printedLen = std::max(nDigits, forced);  // integer digits that will be printed
    int printed = 0;
    auto emitIntDigit = [&](QChar digit) {
        out += digit;
        ++printed;
        const int left = printedLen - printed;
        if (m.thousands && left > 0 && left % 3 == 0)
            out += fs.ThousandSeparator;
    };
    auto emitLeadingExtra = [&]() {
        for (int i = 0; i < nDigits - nInt; ++i)
            emitIntDigit(intDigits.at(i));
    };

    int intIdx = 0;
    int decIdx = 0;
    bool pointSeen = false;
    bool extraDone = false;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if ((c == u'0' || c == u'#') && !pointSeen) {
            if (!extraDone) {
                emitLeadingExtra();
                extraDone = true;
            }
            const int digitIndex = intIdx - (nInt - nDigits);
            if (digitIndex >= 0)
                emitIntDigit(intDigits.at(digitIndex));
            else if (intIdx >= m.firstIntZero && m.firstIntZero >= 0)
                emitIntDigit(QChar(u'0'));
            ++intIdx;
        } else if ((c == u'0' || c == u'#') && pointSeen) {
            if (decIdx < decShown)
                out += decDigits.at(decIdx);
            ++decIdx;
        } else if (c == u'.') {
            if (pointSeen)
                continue;
            if (!extraDone) {  // mask without integer placeholders: ".00"
                emitLeadingExtra();
                extraDone = true;
            }
            pointSeen = true;
            if (decShown > 0)
                out += fs.DecimalSeparator;
        } else if (c == u',') {
            // thousands flag only
        } else if ((c == u'E' || c == u'e') && i + 1 < section.size() &&
                   (section.at(i + 1) == u'+' || section.at(i + 1) == u'-')) {
            if (!extraDone) {
                emitLeadingExtra();
                extraDone = true;
            }
            const bool plus = section.at(i + 1) == u'+';
            i += 2;
            int zeros = 0;
            while (i < section.size() && section.at(i) == u'0' && zeros < 4) {
                ++zeros;
                ++i;
            }
            while (i < section.size() && section.at(i) == u'0')
                ++i;
            --i;
            out += c;
            out += ExponentText(exponent, plus, zeros);
        } else {
            out += c;
        }
    }
    if (!extraDone)
        emitLeadingExtra();
    return out;
}

// ---------------------------------------------------------------------------
// FormatDateTime.

bool Uses12Hour(const QString &format)
{
    QChar quote;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (c == u'a' || c == u'A') {
            const QString rest = format.mid(i);
            if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive) ||
                rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

QString Pad(int value, int width)
{
    QString s = QString::number(value);
    if (s.size() < width)
        s = QString(width - s.size(), u'0') + s;
    return s;
}

void AppendDateTime(QString &out, const QString &format, TDateTime value, const FormatSettings &fs,
                    int depth)
{
    if (depth > 2)
        return;
    int year, month, day, hour, min, sec, msec;
    DecodeDateTime(value, year, month, day, hour, min, sec, msec);
    const bool twelve = Uses12Hour(format);
    QChar lastToken = u' ';
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const QChar c = format.at(i);
        const QChar up = c.toUpper();
        auto count = [&]() {
            qsizetype j = i + 1;
            while (j < n && format.at(j).toUpper() == up)
                ++j;
            return static_cast<int>(j - i);
        };
        if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            while (j < n && format.at(j) != c)
                out += format.at(j++);
            i = j + 1;
            continue;
        }
        QChar token = up;
        if (token >= u'A' && token <= u'Z') {
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        switch (token.unicode()) {
        case u'C': {
            ++i;
            AppendDateTime(out, fs.ShortDateFormat, value, fs, depth + 1);
            // Milliseconds alone do not bring the time in (as the original).
            if (hour != 0 || min != 0 || sec != 0) {
                out += u' ';
                AppendDateTime(out, fs.LongTimeFormat, value, fs, depth + 1);
            }
            break;
        }
        case u'D': {
            const int k = count();
            i += k;
            switch (k) {
            case 1: out += QString::number(day); break;
            case 2: out += Pad(day, 2); break;
            case 3: out += fs.ShortDayNames[DayOfWeek(value) - 1]; break;
            case 4: out += fs.LongDayNames[DayOfWeek(value) - 1]; break;
            case 5: AppendDateTime(out, fs.ShortDateFormat, value, fs, depth + 1); break;
            default: AppendDateTime(out, fs.LongDateFormat, value, fs, depth + 1); break;
            }
            break;
        }
        case u'M': {
            const int k = count();
            i += k;
            if (k == 1)
                out += QString::number(month);
            else if (k == 2)
                out += Pad(month, 2);
            else if (month >= 1 && month <= 12)
                out += (k == 3 ? fs.ShortMonthNames : fs.LongMonthNames)[month - 1];
            break;
        }
        case u'Y': {
            const int k = count();
            i += k;
            out += k <= 2 ? Pad(year % 100, 2) : Pad(year, 4);
            break;
        }
        case u'H': {
            const int k = count();
            i += k;
            int h = hour;
            if (twelve) {
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            out += k == 1 ? QString::number(h) : Pad(h, 2);
            break;
        }
        case u'N': {
            const int k = count();
            i += k;
            out += k == 1 ? QString::number(min) : Pad(min, 2);
            break;
        }
        case u'S': {
            const int k = count();
            i += k;
            out += k == 1 ? QString::number(sec) : Pad(sec, 2);
            break;
        }
        case u'Z': {
            const int k = count();
            i += k;
            out += k == 1 ? QString::number(msec) : Pad(msec, 3);
            break;
        }
        case u'T': {
            const int k = count();
            i += k;
            AppendDateTime(out, k == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs,
                           depth + 1);
            break;
        }
        case u'A': {
            const QString rest = format.mid(i);
            const bool pm = hour >= 12;
            if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
                const QString src = rest.left(5);
                out += pm ? src.mid(3, 2) : src.left(2);
                i += 5;
            } else if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
                out += pm ? rest.at(2) : rest.at(0);
                i += 3;
            } else if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            break;
        }
        case u'/':
            out += fs.DateSeparator;
            ++i;
            break;
        case u':':
            out += fs.TimeSeparator;
            ++i;
            break;
        default:
            out += c;
            ++i;
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Parsing.

class Scanner
{
public:
    explicit Scanner(const QString &s) : m_s(s) {}
    void SkipBlanks()
    {
        while (m_pos < m_s.size() && m_s.at(m_pos) == u' ')
            ++m_pos;
    }
    bool AtEnd() const { return m_pos >= m_s.size(); }
    bool ScanChar(QChar c)
    {
        if (m_pos < m_s.size() && m_s.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Unsigned decimal number (at most 9 digits); length receives the digit count.
    bool ScanNumber(int &value, int &length)
    {
        qsizetype p = m_pos;
        qint64 v = 0;
        while (p < m_s.size() && m_s.at(p).isDigit() && m_s.at(p).unicode() < 128) {
            if (p - m_pos >= 9)
                return false;
            v = v * 10 + (m_s.at(p).unicode() - u'0');
            ++p;
        }
        if (p == m_pos)
            return false;
        length = static_cast<int>(p - m_pos);
        value = static_cast<int>(v);
        m_pos = p;
        return true;
    }
    bool ScanText(const QString &text)
    {
        if (!text.isEmpty() && m_s.mid(m_pos, text.size()).compare(text, Qt::CaseInsensitive) == 0) {
            m_pos += text.size();
            return true;
        }
        return false;
    }
    qsizetype Pos() const { return m_pos; }
    void SetPos(qsizetype p) { m_pos = p; }

private:
    const QString &m_s;
    qsizetype m_pos = 0;
};

enum class DateOrder { DMY, MDY, YMD };

DateOrder OrderOf(const QString &shortDateFormat)
{
    for (QChar c : shortDateFormat) {
        const QChar u = c.toUpper();
        if (u == u'D')
            return DateOrder::DMY;
        if (u == u'M')
            return DateOrder::MDY;
        if (u == u'Y')
            return DateOrder::YMD;
    }
    return DateOrder::DMY;
}

bool ScanDate(Scanner &sc, TDateTime &value, const FormatSettings &fs)
{
    const qsizetype start = sc.Pos();
    int n1, n2, n3 = 0, l1, l2, l3 = 0;
    sc.SkipBlanks();
    if (!sc.ScanNumber(n1, l1) || !sc.ScanChar(fs.DateSeparator) || !sc.ScanNumber(n2, l2)) {
        sc.SetPos(start);
        return false;
    }
    bool hasThird = false;
    if (sc.ScanChar(fs.DateSeparator)) {
        if (!sc.ScanNumber(n3, l3)) {
            sc.SetPos(start);
            return false;
        }
        hasThird = true;
    }
    const int currentYear = YearOf(Now());
    int y, m, d, yearLen;
    const DateOrder order = OrderOf(fs.ShortDateFormat);
    if (!hasThird) {
        y = currentYear;
        yearLen = 4;
        if (order == DateOrder::MDY) {
            m = n1;
            d = n2;
        } else {
            d = n1;
            m = n2;
            if (order == DateOrder::YMD) {
                m = n1;
                d = n2;
            }
        }
    } else {
        switch (order) {
        case DateOrder::MDY: m = n1; d = n2; y = n3; yearLen = l3; break;
        case DateOrder::YMD: y = n1; m = n2; d = n3; yearLen = l1; break;
        default: d = n1; m = n2; y = n3; yearLen = l3; break;
        }
        if (y <= 99 && yearLen <= 2) {
            const int window = fs.TwoDigitYearCenturyWindow;
            if (window > 0) {
                const int base = currentYear - window;
                y += base / 100 * 100;
                if (y < base)
                    y += 100;
            } else {
                y += currentYear / 100 * 100;
            }
        }
    }
    if (!TryEncodeDate(y, m, d, value)) {
        sc.SetPos(start);
        return false;
    }
    return true;
}

bool ScanAmPm(Scanner &sc, const FormatSettings &fs, int &which)  // 0 none, 1 am, 2 pm
{
    which = 0;
    if (sc.ScanText(fs.TimeAMString) || sc.ScanText(QStringLiteral("AM")) ||
        sc.ScanText(QStringLiteral("A")))
        which = 1;
    else if (sc.ScanText(fs.TimePMString) || sc.ScanText(QStringLiteral("PM")) ||
             sc.ScanText(QStringLiteral("P")))
        which = 2;
    return which != 0;
}

bool ScanTime(Scanner &sc, TDateTime &value, const FormatSettings &fs)
{
    const qsizetype start = sc.Pos();
    int hour, min = 0, sec = 0, msec = 0, len;
    sc.SkipBlanks();
    int ampm = 0;
    ScanAmPm(sc, fs, ampm);
    sc.SkipBlanks();
    if (!sc.ScanNumber(hour, len)) {
        sc.SetPos(start);
        return false;
    }
    bool hasMinutes = false;
    if (sc.ScanChar(fs.TimeSeparator)) {
        if (!sc.ScanNumber(min, len)) {
            sc.SetPos(start);
            return false;
        }
        hasMinutes = true;
        if (sc.ScanChar(fs.TimeSeparator)) {
            if (!sc.ScanNumber(sec, len)) {
                sc.SetPos(start);
                return false;
            }
            if (sc.ScanChar(fs.DecimalSeparator) || sc.ScanChar(u'.')) {
                if (!sc.ScanNumber(msec, len)) {
                    sc.SetPos(start);
                    return false;
                }
            }
        }
    }
    sc.SkipBlanks();
    if (ampm == 0)
        ScanAmPm(sc, fs, ampm);
    if (!hasMinutes && ampm == 0) {
        sc.SetPos(start);
        return false;
    }
    if (ampm != 0) {
        if (hour > 12 || hour == 0) {
            sc.SetPos(start);
            return false;
        }
        if (hour == 12)
            hour = 0;
        if (ampm == 2)
            hour += 12;
    }
    if (!TryEncodeTime(hour, min, sec, msec, value)) {
        sc.SetPos(start);
        return false;
    }
    return true;
}

[[noreturn]] void ConvertError(const char *pattern, const QString &s)
{
    throw EConvertError(QString::fromUtf8(pattern).arg(s));
}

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
    if (i < t.size() && t.at(i) == fs.DecimalSeparator) {
        buf += '.';
        ++i;
        while (i < t.size() && t.at(i).unicode() >= u'0' && t.at(i).unicode() <= u'9') {
            buf += static_cast<char>(t.at(i++).unicode());
            ++digits;
        }
    }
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
        if (expDigits == 0)
            return false;
    }
    if (i != t.size())
        return false;
    const char *b = buf.constData();
    if (*b == '+')
        ++b;
    double v = 0;
    const auto res = std::from_chars(b, buf.constData() + buf.size(), v);
    if (res.ec != std::errc() || res.ptr != buf.constData() + buf.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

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
    if (i >= s.size())
        return false;
    unsigned long long acc = 0;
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
        if (acc > (limit - static_cast<unsigned long long>(digit)) / static_cast<unsigned long long>(base))
            return false;
        acc = acc * base + digit;
    }
    value = neg ? static_cast<qint64>(0 - acc) : static_cast<qint64>(acc);
    return true;
}

// The whole text is one date (or one time) and blanks after it: the value
// is given back only then.
bool ScanWhole(bool (*scan)(Scanner &, TDateTime &, const FormatSettings &), const QString &s,
               TDateTime &value, const FormatSettings &fs)
{
    Scanner sc(s);
    TDateTime v;
    if (!scan(sc, v, fs))
        return false;
    sc.SkipBlanks();
    if (!sc.AtEnd())
        return false;
    value = v;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

QString FormatFloat(const QString &format, double value)
{
    return FormatFloat(format, value, DefaultFormatSettings());
}

QString FormatFloat(const QString &format, double value, const FormatSettings &fs)
{
    if (format.isEmpty() || !std::isfinite(value) || std::fabs(value) >= 1e18)
        return FloatToStr(value, fs);
    const QStringList sections = SplitSections(format);
    const double absValue = std::fabs(value);
    int index = 0;
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty())
        index = 1;
    MaskInfo mask = ScanMask(sections.at(index));
    // A value that rounds to zero at the mask's decimals takes the zero
    // section when there is one, and never shows a minus sign.
    bool roundsToZero = false;
    if (!mask.scientific)
        roundsToZero = ToDecimal(absValue, 15, mask.decPlaceholders).IsZero();
    else
        roundsToZero = value == 0;
    if (roundsToZero) {
        if (sections.size() > 2 && !sections.at(2).isEmpty()) {
            const MaskInfo zeroMask = ScanMask(sections.at(2));
            return ApplyMask(sections.at(2), zeroMask, 0, false, fs);
        }
        if (index == 1) {
            index = 0;
            mask = ScanMask(sections.at(0));
        }
        return ApplyMask(sections.at(index), mask, 0, false, fs);
    }
    const bool minus = value < 0 && index == 0;
    return ApplyMask(sections.at(index), mask, absValue, minus, fs);
}

QString FloatToStr(double value)
{
    return FloatToStr(value, DefaultFormatSettings());
}

QString FloatToStr(double value, const FormatSettings &fs)
{
    return GeneralText(value, 15, 0, fs);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, DefaultFormatSettings());
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const FormatSettings &fs)
{
    if (!std::isfinite(value))
        return SpecialText(value);
    precision = std::clamp(precision, 1, 18);
    switch (format) {
    case ffGeneral:
        return GeneralText(value, precision, digits, fs);
    case ffExponent:
        return ExponentFormText(value, precision, digits, fs);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        digits = std::clamp(digits, 0, 18);
        const Decimal probe = ToDecimal(value, precision, kNoDecimalLimit);
        if (format != ffCurrency && probe.exponent > precision)
            return ExponentFormText(value, precision, 0, fs);
        const Decimal d = ToDecimal(value, precision, digits);
        const QString number = FixedText(d, digits, format != ffFixed, fs);
        if (format == ffCurrency)
            return CurrencyText(number, d.negative, fs);
        return d.negative ? u'-' + number : number;
    }
    }
    return QString();
}

QString CurrToStr(double value)
{
    return FloatToStr(SimpleRoundTo(value, -4));
}

QString FormatCurr(const QString &format, double value)
{
    return FormatFloat(format, SimpleRoundTo(value, -4));
}

// ---------------------------------------------------------------------------

QString Format(const QString &format, const QVariantList &args)
{
    return Format(format, args, DefaultFormatSettings());
}

QString Format(const QString &format, const QVariantList &args, const FormatSettings &fs)
{
    QString out;
    int argIndex = 0;
    qsizetype i = 0;
    const qsizetype n = format.size();
    auto invalid = [&](qsizetype from, qsizetype to) {
        throw EConvertError(QStringLiteral("Formato '%1' inválido ou incompatível com o argumento")
                                .arg(format.mid(from, to - from)));
    };
    while (i < n) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        const qsizetype start = i;
        ++i;
        if (i < n && format.at(i) == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        auto takeArg = [&](qsizetype to) -> const QVariant & {
            if (argIndex >= args.size())
                throw EConvertError(QStringLiteral("Nenhum argumento para o formato '%1'")
                                        .arg(format.mid(start, to - start)));
            return args.at(argIndex++);
        };
        auto readNumber = [&](int &v) -> bool {
            if (i < n && format.at(i) == u'*') {
                ++i;
                const QVariant &a = takeArg(i);
                if (a.typeId() != QMetaType::Int && a.typeId() != QMetaType::LongLong &&
                    a.typeId() != QMetaType::UInt)
                    invalid(start, i);
                v = a.toInt();
                return true;
            }
            bool any = false;
            v = 0;
            while (i < n && format.at(i).isDigit()) {
                v = v * 10 + (format.at(i).unicode() - u'0');
                ++i;
                any = true;
            }
            return any;
        };
        int num = 0;
        bool hasNum = readNumber(num);
        if (hasNum && i < n && format.at(i) == u':') {
            argIndex = num;
            ++i;
            hasNum = false;
        }
        bool left = false;
        if (i < n && format.at(i) == u'-') {
            left = true;
            ++i;
        }
        int width = 0;
        if (!hasNum)
            hasNum = readNumber(width);
        else
            width = num;
        int prec = -1;
        if (i < n && format.at(i) == u'.') {
            ++i;
            int p = 0;
            if (!readNumber(p))
                p = 0;
            prec = p;
        }
        if (i >= n)
            invalid(start, i);
        const QChar type = format.at(i).toLower();
        ++i;
        const QVariant &arg = takeArg(i);
        const int tid = arg.typeId();
        const bool isInt = tid == QMetaType::Int || tid == QMetaType::UInt ||
                           tid == QMetaType::LongLong || tid == QMetaType::ULongLong ||
                           tid == QMetaType::Short || tid == QMetaType::UShort ||
                           tid == QMetaType::Long || tid == QMetaType::ULong;
        const bool isFloat = tid == QMetaType::Double || tid == QMetaType::Float;
        const bool isText = tid == QMetaType::QString || tid == QMetaType::QByteArray ||
                            tid == QMetaType::QChar || tid == QMetaType::Char;
        QString text;
        switch (type.unicode()) {
        case u'd':
        case u'u': {
            if (!isInt)
                invalid(start, i);
            qint64 v = arg.toLongLong();
            if (type == u'u' && v < 0)
                v = static_cast<qint64>(static_cast<quint32>(v));
            QString digits = QString::number(v < 0 ? -v : v);
            if (prec > 0 && digits.size() < prec)
                digits = QString(prec - digits.size(), u'0') + digits;
            text = (v < 0 ? QStringLiteral("-") : QString()) + digits;
            break;
        }
        case u'x': {
            if (!isInt)
                invalid(start, i);
            text = IntToHex(arg.toLongLong(), prec > 0 ? prec : 0);
            break;
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm': {
            if (!isFloat && !isInt)
                invalid(start, i);
            const double v = arg.toDouble();
            switch (type.unicode()) {
            case u'e': text = FloatToStrF(v, ffExponent, prec < 0 ? 15 : prec, 3, fs); break;
            case u'f': text = FloatToStrF(v, ffFixed, 15, prec < 0 ? 2 : prec, fs); break;
            case u'g': text = FloatToStrF(v, ffGeneral, prec < 0 ? 15 : prec, 3, fs); break;
            case u'n': text = FloatToStrF(v, ffNumber, 15, prec < 0 ? 2 : prec, fs); break;
            default:
                text = FloatToStrF(v, ffCurrency, 15, prec < 0 ? fs.CurrencyDecimals : prec, fs);
                break;
            }
            break;
        }
        case u's': {
            if (!isText)
                invalid(start, i);
            text = arg.toString();
            if (prec >= 0 && text.size() > prec)
                text.truncate(prec);
            break;
        }
        case u'p': {
            if (!isInt)
                invalid(start, i);
            text = IntToHex(arg.toLongLong(), 16);
            break;
        }
        default:
            invalid(start, i);
        }
        if (text.size() < width) {
            const QString pad(width - text.size(), u' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

// ---------------------------------------------------------------------------

QString FormatDateTime(const QString &format, TDateTime value)
{
    return FormatDateTime(format, value, DefaultFormatSettings());
}

QString FormatDateTime(const QString &format, TDateTime value, const FormatSettings &fs)
{
    QString out;
    AppendDateTime(out, format.isEmpty() ? QStringLiteral("c") : format, value, fs, 0);
    return out;
}

QString DateToStr(TDateTime value) { return DateToStr(value, DefaultFormatSettings()); }
QString DateToStr(TDateTime value, const FormatSettings &fs)
{
    return FormatDateTime(fs.ShortDateFormat, value, fs);
}

QString TimeToStr(TDateTime value) { return TimeToStr(value, DefaultFormatSettings()); }
QString TimeToStr(TDateTime value, const FormatSettings &fs)
{
    return FormatDateTime(fs.LongTimeFormat, value, fs);
}

QString DateTimeToStr(TDateTime value) { return DateTimeToStr(value, DefaultFormatSettings()); }
QString DateTimeToStr(TDateTime value, const FormatSettings &fs)
{
    return FormatDateTime(QStringLiteral("c"), value, fs);
}

bool TryStrToDate(const QString &s, TDateTime &value)
{
    return TryStrToDate(s, value, DefaultFormatSettings());
}

bool TryStrToDate(const QString &s, TDateTime &value, const FormatSettings &fs)
{
    return ScanWhole(ScanDate, s, value, fs);
}

bool TryStrToTime(const QString &s, TDateTime &value)
{
    return TryStrToTime(s, value, DefaultFormatSettings());
}

bool TryStrToTime(const QString &s, TDateTime &value, const FormatSettings &fs)
{
    return ScanWhole(ScanTime, s, value, fs);
}

bool TryStrToDateTime(const QString &s, TDateTime &value)
{
    return TryStrToDateTime(s, value, DefaultFormatSettings());
}

bool TryStrToDateTime(const QString &s, TDateTime &value, const FormatSettings &fs)
{
    Scanner sc(s);
    TDateTime date = 0, time = 0;
    if (ScanDate(sc, date, fs)) {
        sc.SkipBlanks();
        if (!sc.AtEnd()) {
            if (!ScanTime(sc, time, fs))
                return false;
            sc.SkipBlanks();
            if (!sc.AtEnd())
                return false;
        }
        value = date < 0 ? date - time : date + time;
        return true;
    }
    sc.SetPos(0);
    if (!ScanTime(sc, time, fs))
        return false;
    sc.SkipBlanks();
    if (!sc.AtEnd())
        return false;
    value = time;
    return true;
}

TDateTime StrToDate(const QString &s) { return StrToDate(s, DefaultFormatSettings()); }
TDateTime StrToDate(const QString &s, const FormatSettings &fs)
{
    TDateTime v;
    if (!TryStrToDate(s, v, fs))
        ConvertError("'%1' não é uma data válida", s);
    return v;
}

TDateTime StrToTime(const QString &s) { return StrToTime(s, DefaultFormatSettings()); }
TDateTime StrToTime(const QString &s, const FormatSettings &fs)
{
    TDateTime v;
    if (!TryStrToTime(s, v, fs))
        ConvertError("'%1' não é uma hora válida", s);
    return v;
}

TDateTime StrToDateTime(const QString &s) { return StrToDateTime(s, DefaultFormatSettings()); }
TDateTime StrToDateTime(const QString &s, const FormatSettings &fs)
{
    TDateTime v;
    if (!TryStrToDateTime(s, v, fs))
        ConvertError("'%1' não é uma data e hora válida", s);
    return v;
}

TDateTime StrToDateDef(const QString &s, TDateTime def)
{
    TDateTime v;
    return TryStrToDate(s, v) ? v : def;
}

TDateTime StrToDateTimeDef(const QString &s, TDateTime def)
{
    TDateTime v;
    return TryStrToDateTime(s, v) ? v : def;
}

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
    if (ParseFloat(t, v, DefaultFormatSettings()))
        return v != 0;
    ConvertError("'%1' não é um valor booleano válido", s);
}

} // namespace rtl
