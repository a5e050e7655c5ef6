// Number and format texts: FormatFloat masks, FloatToStr(F), currency and
// Format. The decimal digits come from one routine (ToDecimal) so that every
// text rounds the same way.
#include "platform/rtl/ConversionsInternas.h"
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
    // Sign of the value; false for zero, including negative zero.
    bool negative = false;
    // Position of the decimal point: value = 0.digits × 10^exponent, so 1234.5 is digits "12345"
    // with exponent 4, and 0.05 is "5" with exponent -1.
    int exponent = 0;
    QByteArray digits;  // no leading/trailing zeros; empty means zero
    bool IsZero() const { return digits.isEmpty(); }
};

// Passed as decimals to mean "round only to the precision", with no rounding to a number of
// decimal places.
constexpr int kNoDecimalLimit = 9999;

// Keeps the first `keep` digits, rounding half up; may carry into a new
// leading digit (exponent + 1).
void RoundDigits(QByteArray &digits, int &exponent, int keep)
{
    // A negative keep means the first digit lies more than one place past the cut, so the value
    // rounds to zero: 0.004 cut to one decimal has exponent -2, giving keep -1.
    if (keep < 0) {
        digits.clear();
        return;
    }
    if (keep >= digits.size())
        return;
    // Only the first dropped digit decides: "1249" kept to 2 digits gives "12", while "125" gives
    // "13".
    const bool up = digits.at(keep) >= '5';
    digits.truncate(keep);
    if (!up)
        return;
    int i = keep - 1;
    while (i >= 0 && digits[i] == '9') {
        digits[i] = '0';
        --i;
    }
    // If every kept digit was 9, the carry runs off the front: "999" kept to 2 becomes "00", then
    // "100" with the exponent one higher, and ToDecimal later strips the trailing zeros. With keep
    // 0 and a digit of 5 or more, the result is "1": 0.6 rounded to 0 decimals has exponent 0 and
    // becomes 1.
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
    // "%.17e" prints 18 significant digits as d.ddd...e±xx. The loop keeps only the digits, and
    // the exponent is raised by one to fit the 0.ddd form: 1234.5 prints as
    // 1.23450000000000000e+03, which gives exponent 4.
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));  // d.ddddde[+-]xx
    QByteArray digits;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    d.exponent = ((*p == 'e') ? std::atoi(p + 1) : 0) + 1;
    RoundDigits(digits, d.exponent, precision);
    // Keeps exponent + decimals digits, which means every digit up to the requested decimal place:
    // 1.25 with 1 decimal has exponent 1, keeps 2 digits and rounds to "13", that is 1.3.
    if (decimals < kNoDecimalLimit)
        RoundDigits(digits, d.exponent, d.exponent + decimals);
    while (!digits.isEmpty() && digits.back() == '0')
        digits.chop(1);
    d.digits = digits;
    // A value rounded away entirely becomes an unsigned zero, so -0.001 at two decimals prints
    // without a minus.
    if (d.digits.isEmpty()) {
        d.exponent = 0;
        d.negative = false;
    }
    return d;
}

// Digits outside the stored ones read as '0'. This supplies both the zeros between the point and a
// small value's first digit (negative indexes) and the padding after the last digit.
QChar DigitAt(const Decimal &d, int index)  // index 0 = first significant digit
{
    return (index >= 0 && index < d.digits.size()) ? QChar(d.digits.at(index)) : QChar(u'0');
}

// Inserts sep before each group of three digits counted from the right: "1234567" with '.' gives
// "1.234.567".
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
    // With exponent 0 or less the integer part is "0"; otherwise it is the first exponent digits,
    // zero-padded, so digits "5" with exponent 3 give "500".
    if (d.exponent <= 0)
        intPart = QStringLiteral("0");
    else
        for (int i = 0; i < d.exponent; ++i)
            intPart += DigitAt(d, i);
    if (thousands)
        intPart = GroupThousands(intPart, fs.ThousandSeparator);
    QString r = intPart;
    // Decimal place i reads digit exponent + i, so 0.05 (exponent -1) with 3 places reads indexes
    // -1, 0 and 1, giving "050". No sign is written here; callers add it.
    if (decimals > 0) {
        r += fs.DecimalSeparator;
        for (int i = 0; i < decimals; ++i)
            r += DigitAt(d, d.exponent + i);
    }
    return r;
}

// ExponentText(5, true, 3) gives "+005", and ExponentText(-12, false, 0) gives "-12".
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
    // Every float routine here prints non-finite values as NAN, INF or -INF.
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
    // Switches to scientific form when the integer part needs more digits than the precision or
    // the value is below 0.001. With precision 15, 1e15 (exponent 16) gives "1E15" and 0.00001
    // (exponent -4) gives "1E-5", while 0.0001 stays "0.0001". The mantissa keeps only significant
    // digits.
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
    // Decimals are just the significant digits past the point, so trailing zeros never show: 2.50
    // gives "2.5".
    const int decimals = std::max<int>(0, static_cast<int>(d.digits.size()) - d.exponent);
    r += FixedText(d, decimals, false, fs);
    return r;
}

// Always writes one integer digit, precision - 1 zero-padded decimals and a signed exponent:
// 1234.5 with precision 4 and 3 exponent digits gives "1.235E+003", and zero gives "0.000E+000".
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

// number carries no sign; the minus or parentheses go where NegCurrFormat places them.
// CurrencyFormat 0, 1 and 3 are handled directly, and every other value is treated as 2: currency,
// space, number.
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
    // This default also covers every NegCurrFormat outside 0 to 15.
    default: return u'-' + c + u' ' + number;  // 9
    }
}

// ---------------------------------------------------------------------------
// FormatFloat masks.

QStringList SplitSections(const QString &format)
{
    // Splits a FormatFloat mask on unquoted semicolons into at most three sections (positive,
    // negative, zero). Quotes stay in the sections, and anything after a third semicolon is
    // dropped. "0;" gives two sections, the second one empty.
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

// Shape of one mask section; ScanMask fills it and ApplyMask and FormatFloat read it.
struct MaskInfo
{
    int intPlaceholders = 0;
    int decPlaceholders = 0;
    int firstIntZero = -1;   // index among integer placeholders of the first '0'
    int lastDecZero = -1;    // index among decimal placeholders of the last '0'
    bool hasPoint = false;
    // Set by a comma anywhere outside quotes, whatever its position in the section.
    bool thousands = false;
    bool scientific = false;
};

// Counts placeholders before and after the first point. Placeholders after an E+ or E- belong to
// the exponent and are not counted, and a point after it is ignored. "#,##0.0#" gives 4 integer
// placeholders with firstIntZero 3, 2 decimal ones with lastDecZero 0, and thousands set.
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

// Writes one mask section for absValue. The digits are worked out first, then the section is
// walked again to place them, copying literal characters and quoted text in order. A true minus
// puts the sign before everything else.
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
        // Scientific masks round to as many significant digits as there are placeholders: 1234.5
        // under "0.00E+00" keeps "123", and one integer digit leaves exponent 4 - 1 = 3, giving
        // "1.23E+03".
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
        // Fixed masks round at the mask's decimal places; intDigits then holds exactly the integer
        // digits, and none when the value is below 1.
        const Decimal d = ToDecimal(absValue, 15, m.decPlaceholders);
        for (int i = 0; i < d.exponent; ++i)
            intDigits += DigitAt(d, i);
        for (int i = 0; i < m.decPlaceholders; ++i)
            decDigits += DigitAt(d, d.exponent + i);
    }

    // Optional decimal places ('#') drop trailing zeros, down to the last '0'.
    int decShown = static_cast<int>(decDigits.size());
    // Under "0.0#", 1.50 shows as "1.5" and 1.00 as "1.0": trailing zeros are dropped until the
    // last '0' placeholder is reached.
    while (decShown > m.lastDecZero + 1 && decDigits.at(decShown - 1) == u'0')
        --decShown;

    const int nInt = m.intPlaceholders;
    const int nDigits = static_cast<int>(intDigits.size());
    // forced counts the placeholders from the first integer '0' onward, which always print.
    // Together with printedLen it fixes where thousands separators fall, so 1234567 under "#,##0"
    // prints as 1,234,567 with ',' as separator.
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
    // Integer digits beyond the number of placeholders are all written at the first placeholder,
    // so 12345 under "00" gives "12345".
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
            // Right-aligns the digits to the placeholders. For 5 under "000", nInt is 3 and
            // nDigits is 1, so the first two placeholders come before the digits and print '0'
            // because firstIntZero is 0, giving "005". Under "##0" those two print nothing.
            const int digitIndex = intIdx - (nInt - nDigits);
            if (digitIndex >= 0 && digitIndex < nDigits)
                emitIntDigit(intDigits.at(digitIndex));
            else if (intIdx >= m.firstIntZero && m.firstIntZero >= 0)
                emitIntDigit(QChar(u'0'));
            ++intIdx;
        } else if ((c == u'0' || c == u'#') && pointSeen) {
            // Decimal placeholders past decShown print nothing.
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
            // The separator prints only when some decimal digit will show: 3 under "0.##" gives
            // "3".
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
            // Every placeholder after the exponent sign belongs to the
            // exponent (ScanMask counts none of them as a digit of the
            // number); its '0's, up to four, give its minimum width.
            int zeros = 0;
            while (i < section.size() && (section.at(i) == u'0' || section.at(i) == u'#')) {
                if (section.at(i) == u'0' && zeros < 4)
                    ++zeros;
                ++i;
            }
            // Steps back so that the loop's ++i lands on the character after the exponent
            // placeholders.
            --i;
            out += c;
            out += ExponentText(exponent, plus, zeros);
        } else {
            out += c;
        }
    }
    // A section with no placeholders still shows the integer digits, appended after its literal
    // text.
    if (!extraDone)
        emitLeadingExtra();
    return out;
}

} // namespace

// ---------------------------------------------------------------------------

QString FormatFloat(const QString &format, double value)
{
    return FormatFloat(format, value, DefaultFormatSettings());
}

QString FormatFloat(const QString &format, double value, const FormatSettings &fs)
{
    // Empty masks, non-finite values and magnitudes of 1e18 or more are written as FloatToStr
    // would write them.
    if (format.isEmpty() || !std::isfinite(value) || std::fabs(value) >= 1e18)
        return FloatToStr(value, fs);
    const QStringList sections = SplitSections(format);
    const double absValue = std::fabs(value);
    int index = 0;
    // A negative value uses the second section when it exists and is not empty. That section gets
    // no minus sign, so under "0;(0)" the value -5 shows as "(5)".
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty())
        index = 1;
    MaskInfo mask = ScanMask(sections.at(index));
    // A value that rounds to zero at the mask's decimals takes the zero
    // section when there is one, and never shows a minus sign.
    bool roundsToZero = false;
    // For fixed masks, rounding at the mask's decimal places decides: -0.001 under
    // "0.00;(0.00);zero" gives "zero". Scientific masks treat only an exact zero as zero.
    if (!mask.scientific)
        roundsToZero = ToDecimal(absValue, 15, mask.decPlaceholders).IsZero();
    else
        roundsToZero = value == 0;
    if (roundsToZero) {
        if (sections.size() > 2 && !sections.at(2).isEmpty()) {
            const MaskInfo zeroMask = ScanMask(sections.at(2));
            return ApplyMask(sections.at(2), zeroMask, 0, false, fs);
        }
        // Without a zero section, a negative value that rounds to zero uses the first section and
        // prints as zero with no sign.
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
    // General format with 15 digits and no exponent padding: 1e20 gives "1E20".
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
        // ffFixed and ffNumber fall back to ffExponent when the integer part has more digits than
        // the precision, as 1e20 does with precision 15; ffCurrency never falls back.
        if (format != ffCurrency && probe.exponent > precision)
            return ExponentFormText(value, precision, 0, fs);
        const Decimal d = ToDecimal(value, precision, digits);
        // ffNumber and ffCurrency group thousands; ffFixed does not.
        const QString number = FixedText(d, digits, format != ffFixed, fs);
        if (format == ffCurrency)
            return CurrencyText(number, d.negative, fs);
        return d.negative ? u'-' + number : number;
    }
    }
    // Reached only for a format value outside the enumeration.
    return QString();
}

QString CurrToStr(double value)
{
    // Uses the default settings and FloatToStr's general form, so the text has no currency string
    // and no fixed number of decimals.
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

// Expands directives of the form % [index :] [-] [width] [. precision] type, with the type letter
// in any case; "%%" writes one percent sign. A malformed directive, or an argument of the wrong
// kind, throws EConvertError.
QString Format(const QString &format, const QVariantList &args, const FormatSettings &fs)
{
    constexpr int kMaiorNumeroFormato = 1000000;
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
            // "%*:" takes its index from an argument, which may be negative.
            if (argIndex < 0 || argIndex >= args.size())
                throw EConvertError(QStringLiteral("Nenhum argumento para o formato '%1'")
                                        .arg(format.mid(start, to - start)));
            // argIndex advances after each use, so after "%2:d" the next plain directive takes
            // argument 3.
            return args.at(argIndex++);
        };
        // Widths, precisions and indexes beyond kMaiorNumeroFormato are
        // refused: "%2000000000d" would ask for gigabytes of blanks and a
        // longer run of digits would overflow.
        auto readNumber = [&](int &v) -> bool {
            // A "*" takes the number from the next argument, which must be an integer within
            // ±kMaiorNumeroFormato; a negative index obtained this way fails in takeArg.
            if (i < n && format.at(i) == u'*') {
                ++i;
                const QVariant &a = takeArg(i);
                if (a.typeId() != QMetaType::Int && a.typeId() != QMetaType::LongLong &&
                    a.typeId() != QMetaType::UInt)
                    invalid(start, i);
                const qint64 lido = a.toLongLong();
                if (lido > kMaiorNumeroFormato || lido < -kMaiorNumeroFormato)
                    invalid(start, i);
                v = int(lido);
                return true;
            }
            bool any = false;
            v = 0;
            while (i < n && format.at(i).isDigit()) {
                const int digito = format.at(i).digitValue();
                // Checks before multiplying: with v = 100000, digit 0 gives 1000000 and is
                // accepted, while digit 1 would give 1000001 and throws.
                if (digito < 0 || v > (kMaiorNumeroFormato - digito) / 10)
                    invalid(start, i + 1);
                v = v * 10 + digito;
                ++i;
                any = true;
            }
            return any;
        };
        int num = 0;
        bool hasNum = readNumber(num);
        // A number followed by ':' is an argument index; any other leading number is the width.
        // After an index, the width is read after the optional '-'.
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
            // A point with no number after it means precision 0.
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
            // Under %u a negative value keeps only its low 32 bits: -1 prints as 4294967295.
            if (type == u'u' && v < 0)
                v = static_cast<qint64>(static_cast<quint32>(v));
            // The magnitude in unsigned arithmetic: -v overflows for the
            // smallest 64-bit integer.
            const quint64 magnitude = v < 0 ? quint64(0) - quint64(v) : quint64(v);
            QString digits = QString::number(magnitude);
            // The precision is a minimum digit count, with zeros added after the sign: "%.5d" with
            // -42 gives "-00042".
            if (prec > 0 && digits.size() < prec)
                digits = QString(prec - digits.size(), u'0') + digits;
            text = (v < 0 ? QStringLiteral("-") : QString()) + digits;
            break;
        }
        case u'x': {
            if (!isInt)
                invalid(start, i);
            // A positive precision is passed to IntToHex as its digit count.
            text = IntToHex(arg.toLongLong(), prec > 0 ? prec : 0);
            break;
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm': {
            // Integer arguments are accepted here and converted to double.
            if (!isFloat && !isInt)
                invalid(start, i);
            const double v = arg.toDouble();
            switch (type.unicode()) {
            // Defaults when no precision is given: 15 significant digits for e and g, 2 decimals
            // for f and n, and CurrencyDecimals for m; e and g get 3 exponent digits.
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
            // For %s the precision is a maximum length.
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
        // Width pads with blanks on the left, or on the right after '-'. Longer text is never cut,
        // and a negative width from "*" adds no padding.
        if (text.size() < width) {
            const QString pad(width - text.size(), u' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

} // namespace rtl
