// Date and time texts: FormatDateTime and the StrToDate/StrToTime readers in
// the Brazilian settings.
#include "platform/rtl/ConversionsInternas.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include <cmath>
#include <limits>

namespace rtl {

using detail::ConvertError;

namespace {

// ---------------------------------------------------------------------------
// FormatDateTime.

bool Uses12Hour(const QString &format)
{
    // Tells AppendDateTime whether hours print on a 12-hour clock. It walks the format, skipping
    // text inside single or double quotes, and returns true at the first unquoted "am/pm", "a/p"
    // or "ampm" in any letter case, so "hh:nn AMPM" counts but "hh:nn 'ampm'" does not.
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

// Left-pads the decimal text of value with zeros up to width characters and never truncates:
// Pad(7, 2) gives "07", while Pad(2024, 2) stays "2024".
QString Pad(int value, int width)
{
    QString s = QString::number(value);
    if (s.size() < width)
        s = QString(width - s.size(), u'0') + s;
    return s;
}

// Appends value, rendered by format, to out, reading one token or one run of the same letter at a
// time; the tokens c, ddddd, dddddd and t recurse into the settings' own formats with depth + 1.
void AppendDateTime(QString &out, const QString &format, TDateTime value, const FormatSettings &fs,
                    int depth)
{
    // Recursion stops past depth 2, so a settings format that names c, t or ddddd again, directly
    // or through another format, appends nothing at that level instead of recursing without end.
    if (depth > 2)
        return;
    int year, month, day, hour, min, sec, msec;
    DecodeDateTime(value, year, month, day, hour, min, sec, msec);
    // Computed once per level: each recursive call checks its own format, so a nested
    // LongTimeFormat follows its own am/pm markers.
    const bool twelve = Uses12Hour(format);
    // Remembers the last letter token; only letters A to Z update it, so separators between "h"
    // and "m" do not break the rule that an m after an h means minutes.
    QChar lastToken = u' ';
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const QChar c = format.at(i);
        const QChar up = c.toUpper();
        // Length of the run of the current letter starting at i, compared case-insensitively: in
        // "ddMM" at i = 0 it returns 2.
        auto count = [&]() {
            qsizetype j = i + 1;
            while (j < n && format.at(j).toUpper() == up)
                ++j;
            return static_cast<int>(j - i);
        };
        // Quoted text is copied without its quotes; an unclosed quote copies the rest of the
        // format and ends the loop, since i becomes n + 1.
        if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            while (j < n && format.at(j) != c)
                out += format.at(j++);
            i = j + 1;
            continue;
        }
        QChar token = up;
        if (token >= u'A' && token <= u'Z') {
            // An m right after an h token is read as minutes: in "hh:mm" the second run becomes N,
            // while in "dd/mm" it stays the month.
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        switch (token.unicode()) {
        case u'C': {
            // Only one c is consumed per step, so "cc" writes the whole date and time twice.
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
            // Run lengths: 1 and 2 give the day number without and with padding, 3 and 4 the short
            // and long day names indexed by DayOfWeek(value) - 1, 5 the short date format, and 6
            // or more the long date format.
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
            // Three or more m's print a name only for months 1 to 12; outside that range nothing
            // is written.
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
            // One or two y's give the last two digits, so year 2024 gives "24"; three or more pad
            // to four digits, so year 5 gives "0005".
            out += k <= 2 ? Pad(year % 100, 2) : Pad(year, 4);
            break;
        }
        case u'H': {
            const int k = count();
            i += k;
            int h = hour;
            // On a 12-hour clock hour 0 becomes 12 and hour 13 becomes 1; minutes and seconds are
            // unaffected.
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
            // Two or more z's pad to three digits: 7 ms gives "007".
            out += k == 1 ? QString::number(msec) : Pad(msec, 3);
            break;
        }
        case u'T': {
            const int k = count();
            i += k;
            // One t uses the short time format; two or more use the long one.
            AppendDateTime(out, k == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs,
                           depth + 1);
            break;
        }
        case u'A': {
            const QString rest = format.mid(i);
            const bool pm = hour >= 12;
            // "am/pm" and "a/p" echo the format's own letters, so "AM/PM" yields "AM" or "PM" and
            // "a/p" yields "a" or "p", with the pm half chosen from hour 12 on. "ampm" takes
            // TimeAMString or TimePMString from the settings. An a that starts none of these is
            // copied as a literal.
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
        // A slash and a colon stand for the settings' separators, not for themselves; every other
        // unquoted character, including letters with no meaning here, is copied as is.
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
    // Forward-only cursor over a string held by reference, so the string must outlive the scanner;
    // callers here scan their own parameter. Every Scan method moves the position only on success.
    explicit Scanner(const QString &s) : m_s(s) {}
    void SkipBlanks()
    {
        // Only the space character counts as a blank; a tab stops the skip.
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
        // Accepts only ASCII digits. A tenth digit fails the whole number without moving, which
        // keeps the value below one billion and within int.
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
        // The match ignores case. An empty text never matches, so an empty TimeAMString or
        // TimePMString in the settings is simply passed over.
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

// Parsed dates take their field order from the first D, M or Y letter in the short date format:
// "dd/mm/yyyy" gives DMY and "yyyy-mm-dd" gives YMD. A format with none of these letters falls
// back to DMY.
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

// Reads "a/b" or "a/b/c" with the settings' date separator between the numbers, allowing blanks
// only before the first. On any failure the scanner goes back to where it started, so the caller
// can try reading a time from the same place.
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
    // With only two numbers the year is the current one; for YMD the two numbers are taken as
    // month then day, and for the other orders they follow the format.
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
        // A year written with one or two digits is placed in a century. With a window, the year
        // falls in the hundred years starting at currentYear - window: if that base is 1975, then
        // 80 gives 1980 and 30 gives 1930, raised to 2030. Without a window the current century is
        // used. "0030" keeps year 30.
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
    // TryEncodeDate checks month and day ranges, so "31/02" fails and the position is restored.
    if (!TryEncodeDate(y, m, d, value)) {
        sc.SetPos(start);
        return false;
    }
    return true;
}

// Tries the settings' AM text, then "AM", then a bare "A", and after those the PM equivalents, all
// ignoring case; which ends as 0 for none, 1 for am or 2 for pm.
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

// Reads hours, optional :minutes, optional :seconds and a fraction after the decimal separator or
// a dot, with an am/pm marker allowed before or after the numbers. The fraction's digits go to
// msec as an integer, exactly as written.
bool ScanTime(Scanner &sc, TDateTime &value, const FormatSettings &fs)
{
    const qsizetype start = sc.Pos();
    int hour, min = 0, sec = 0, msec = 0, len;
    sc.SkipBlanks();
    int ampm = 0;
    // A marker may come before the number; only one marker is used, because the second look below
    // happens only when none was found here.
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
    // An hour on its own counts as a time only with a marker: "3 pm" is read but "3" is not, so a
    // bare number is never taken as a time.
    if (!hasMinutes && ampm == 0) {
        sc.SetPos(start);
        return false;
    }
    if (ampm != 0) {
        // With a marker the hour must be 1 to 12: 12 am becomes 0, 12 pm stays 12, and 3 pm
        // becomes 15.
        if (hour > 12 || hour == 0) {
            sc.SetPos(start);
            return false;
        }
        if (hour == 12)
            hour = 0;
        if (ampm == 2)
            hour += 12;
    }
    // TryEncodeTime rejects minutes, seconds or milliseconds that are out of range, and the
    // position is restored.
    if (!TryEncodeTime(hour, min, sec, msec, value)) {
        sc.SetPos(start);
        return false;
    }
    return true;
}

// The whole text is one date (or one time) and blanks after it: the value
// is given back only then.
bool ScanWhole(bool (*scan)(Scanner &, TDateTime &, const FormatSettings &), const QString &s,
               TDateTime &value, const FormatSettings &fs)
{
    // value is written only when the whole text parses; on failure the caller's variable keeps its
    // old content.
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

QString FormatDateTime(const QString &format, TDateTime value)
{
    return FormatDateTime(format, value, DefaultFormatSettings());
}

QString FormatDateTime(const QString &format, TDateTime value, const FormatSettings &fs)
{
    QString out;
    // An empty format means "c": the short date, followed by the long time unless the time is
    // midnight.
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
    // A date may be followed by blanks and a time. If no date can be read at all, the scanner
    // rewinds to the start and the text must be a time alone, which gives a value with a zero date
    // part.
    if (ScanDate(sc, date, fs)) {
        sc.SkipBlanks();
        if (!sc.AtEnd()) {
            if (!ScanTime(sc, time, fs))
                return false;
            sc.SkipBlanks();
            if (!sc.AtEnd())
                return false;
        }
        // Date and time are joined on the magnitude: for a date before day zero the time is
        // subtracted, so date -1 with time 0.25 gives -1.25.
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
    // ConvertError never returns, so v is returned only after a successful parse.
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
    // Uses the default settings and returns def unchanged when the text is not a date.
    return TryStrToDate(s, v) ? v : def;
}

TDateTime StrToDateTimeDef(const QString &s, TDateTime def)
{
    TDateTime v;
    return TryStrToDateTime(s, v) ? v : def;
}

} // namespace rtl
