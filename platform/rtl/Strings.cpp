/*
 * Delphi-style string routines over QString. Positions come in 1-based and are turned into Qt's
 * 0-based indexes, out-of-range values are clamped rather than rejected, and Copy is the shared
 * clamping core that MidStr and the one-argument Copy reuse. The plain case routines change only
 * ASCII letters through AsciiUpper/AsciiLower, while the Ansi forms use Qt's full case mapping.
 * The file-name routines all scan back from the end to the last '\\', '/' or ':'.
 */
#include "platform/rtl/Strings.h"
#include <algorithm>
#include <charconv>

namespace rtl {

namespace {

QChar AsciiUpper(QChar c)
{
    const char16_t u = c.unicode();
    // Subtracting 32 moves 'a'..'z' onto 'A'..'Z'; every other code unit, accented letters
    // included, passes unchanged, so 'ç' stays 'ç'.
    return (u >= u'a' && u <= u'z') ? QChar(u - 32) : c;
}

QChar AsciiLower(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? QChar(u + 32) : c;
}

bool IsDelimiter(QChar c)
{
    return c == u'\\' || c == u'/';
}

} // namespace

int Pos(const QString &sub, const QString &s)
{
    if (sub.isEmpty())
        return 0;
    // indexOf gives -1 when absent, so adding 1 yields the 0 for "not found"; a match at 0-based 2
    // yields 3.
    return static_cast<int>(s.indexOf(sub)) + 1;
}

int PosEx(const QString &sub, const QString &s, int offset)
{
    if (sub.isEmpty() || offset < 1 || offset > s.size())
        return 0;
    // PosEx("a", "banana", 3) searches from 0-based 2, finds index 3 and returns 4.
    return static_cast<int>(s.indexOf(sub, offset - 1)) + 1;
}

int AnsiPos(const QString &sub, const QString &s)
{
    return Pos(sub, s);
}

int LastDelimiter(const QString &delimiters, const QString &s)
{
    // The scan runs from the end so the rightmost match wins: LastDelimiter("\\/", "a/b\\c")
    // returns 4.
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (delimiters.contains(s.at(i)))
            return static_cast<int>(i) + 1;
    return 0;
}

QString Copy(const QString &s, int index, int count)
{
    if (index < 1)
        index = 1;
    // Copy("abcdef", 0, 2) first becomes index 1 and gives "ab"; an index past the end or a
    // non-positive count gives "".
    if (count <= 0 || index > s.size())
        return QString();
    const qsizetype start = index - 1;
    // The count is cut to what remains: Copy("abc", 2, 10) gives start 1, n = min(10, 2) and
    // returns "bc".
    const qsizetype n = std::min<qsizetype>(count, s.size() - start);
    return s.mid(start, n);
}

QString Copy(const QString &s, int index)
{
    // The full length is always enough, because no more than that many characters follow any
    // index.
    return Copy(s, index, static_cast<int>(s.size()));
}

void Delete(QString &s, int index, int count)
{
    if (index < 1 || index > s.size() || count <= 0)
        return;
    // Delete("abcdef", 5, 10) cuts the count to 2 and removes "ef".
    s.remove(index - 1, std::min<qsizetype>(count, s.size() - (index - 1)));
}

void Insert(const QString &sub, QString &s, int index)
{
    if (index < 1)
        index = 1;
    // Only an index past the end appends: Insert("x", "abc", 4) gives "abcx", while index 3
    // inserts before the 'c'.
    if (index > s.size())
        s.append(sub);
    else
        s.insert(index - 1, sub);
}

QString LeftStr(const QString &s, int count)
{
    return count <= 0 ? QString() : s.left(count);
}

QString RightStr(const QString &s, int count)
{
    return count <= 0 ? QString() : s.right(count);
}

QString MidStr(const QString &s, int start, int count)
{
    return Copy(s, start, count);
}

QString StringReplace(const QString &s, const QString &oldPattern, const QString &newPattern,
                      TReplaceFlags flags)
{
    // An empty pattern leaves the text as it is.
    if (oldPattern.isEmpty())
        return s;
    const Qt::CaseSensitivity cs =
        flags.testFlag(TReplaceFlag::rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (flags.testFlag(TReplaceFlag::rfReplaceAll)) {
        QString r = s;
        return r.replace(oldPattern, newPattern, cs);
    }
    // Only the first match is replaced, by position, with the chosen case sensitivity.
    const qsizetype at = s.indexOf(oldPattern, 0, cs);
    if (at < 0)
        return s;
    QString r = s;
    r.replace(at, oldPattern.size(), newPattern);
    return r;
}

QString ReplaceStr(const QString &s, const QString &from, const QString &to)
{
    return StringReplace(s, from, to, rfReplaceAll);
}

QString ReplaceText(const QString &s, const QString &from, const QString &to)
{
    return StringReplace(s, from, to, rfReplaceAll | rfIgnoreCase);
}

QString Trim(const QString &s)
{
    qsizetype b = 0, e = s.size();
    // Every code unit up to 0x20 is trimmed, so tab, CR, LF and NUL go too; 0xA0 is above the
    // limit and is kept.
    while (b < e && s.at(b).unicode() <= u' ')
        ++b;
    // The e > b bound makes an all-blank text give "" without rescanning it.
    while (e > b && s.at(e - 1).unicode() <= u' ')
        --e;
    return s.mid(b, e - b);
}

QString TrimLeft(const QString &s)
{
    qsizetype b = 0;
    while (b < s.size() && s.at(b).unicode() <= u' ')
        ++b;
    return s.mid(b);
}

QString TrimRight(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && s.at(e - 1).unicode() <= u' ')
        --e;
    return s.left(e);
}

QString UpperCase(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        c = AsciiUpper(c);
    return r;
}

QString LowerCase(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        c = AsciiLower(c);
    return r;
}

QString AnsiUpperCase(const QString &s) { return s.toUpper(); }
QString AnsiLowerCase(const QString &s) { return s.toLower(); }

int CompareText(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The result is the difference of the uppercased code units, not just its sign:
        // CompareText("abc", "ABD") gives 'C' - 'D' = -1.
        const int d = int(AsciiUpper(a.at(i)).unicode()) - int(AsciiUpper(b.at(i)).unicode());
        if (d != 0)
            return d;
    }
    // When one text is a prefix of the other, the length difference decides: "ab" against "abc"
    // gives -1.
    return static_cast<int>(a.size() - b.size());
}

bool SameText(const QString &a, const QString &b)
{
    // Texts of unequal length are rejected before any character is compared.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseSensitive);
}

bool AnsiSameText(const QString &a, const QString &b)
{
    // Qt's case-insensitive compare, so unlike SameText it also matches non-ASCII letters such as
    // 'ç' and 'Ç'.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool ContainsText(const QString &text, const QString &sub) { return text.contains(sub, Qt::CaseInsensitive); }
bool ContainsStr(const QString &text, const QString &sub) { return text.contains(sub, Qt::CaseSensitive); }
bool StartsText(const QString &sub, const QString &text) { return text.startsWith(sub, Qt::CaseInsensitive); }
bool EndsText(const QString &sub, const QString &text) { return text.endsWith(sub, Qt::CaseInsensitive); }
bool StartsStr(const QString &sub, const QString &text) { return text.startsWith(sub, Qt::CaseSensitive); }
bool EndsStr(const QString &sub, const QString &text) { return text.endsWith(sub, Qt::CaseSensitive); }

namespace {
template <typename T>
QString EmFormaFixa(T valor)
{
    // The longest: a subnormal double, "0." and 323 zeros before its digits.
    char texto[400];
    // Fixed format with no precision gives the shortest digits that read back as the same value,
    // with no exponent. The output is ASCII, so reading it as Latin-1 keeps it intact.
    const std::to_chars_result r = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::fixed);
    return QString::fromLatin1(texto, r.ptr - texto);
}
} // namespace

QString TextoArgumento(double valor)
{
    return EmFormaFixa(valor);
}

QString TextoArgumento(float valor)
{
    return EmFormaFixa(valor);
}

QString QuotedStr(const QString &s)
{
    return AnsiQuotedStr(s, u'\'');
}

QString AnsiQuotedStr(const QString &s, QChar quote)
{
    QString r;
    r.reserve(s.size() + 2);
    r += quote;
    for (QChar c : s) {
        r += c;
        // Each quote is doubled: It's becomes 'It''s'.
        if (c == quote)
            r += quote;
    }
    r += quote;
    return r;
}

QString AnsiDequotedStr(const QString &s, QChar quote)
{
    if (s.isEmpty() || s.at(0) != quote)
        return s;
    QString r;
    qsizetype i = 1;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c == quote) {
            // A doubled quote inside the body yields one quote: 'a''b' gives a'b.
            if (i + 1 < s.size() && s.at(i + 1) == quote) {
                r += quote;
                i += 2;
                continue;
            }
            return r;  // closing quote: the rest is ignored
        }
        r += c;
        ++i;
    }
    // No closing quote: the original gives the text back unchanged.
    return s;
}

QString StringOfChar(QChar ch, int count)
{
    return count <= 0 ? QString() : QString(count, ch);
}

QString DupeString(const QString &s, int count)
{
    return count <= 0 ? QString() : s.repeated(count);
}

QString ReverseString(const QString &s)
{
    QString r = s;
    std::reverse(r.begin(), r.end());
    return r;
}

QString IntToStr(int value) { return QString::number(value); }
QString IntToStr(qint64 value) { return QString::number(value); }

QString IntToHex(qint64 value, int digits)
{
    // A negative value shows its 64-bit two's complement, so -1 gives sixteen 'F's. Digits only
    // pad and never truncate.
    QString r = QString::number(static_cast<quint64>(value), 16).toUpper();
    if (r.size() < digits)
        r = QString(digits - r.size(), u'0') + r;
    return r;
}

QString ExtractFileName(const QString &path)
{
    qsizetype i = path.size();
    // The scan stops at a drive colon too, so "C:arq.txt" gives "arq.txt".
    while (i > 0 && !IsDelimiter(path.at(i - 1)) && path.at(i - 1) != u':')
        --i;
    return path.mid(i);
}

QString ExtractFilePath(const QString &path)
{
    qsizetype i = path.size();
    while (i > 0 && !IsDelimiter(path.at(i - 1)) && path.at(i - 1) != u':')
        --i;
    // The delimiter stays in the result: "dir/a.txt" gives "dir/".
    return path.left(i);
}

QString ExtractFileDir(const QString &path)
{
    QString dir = ExtractFilePath(path);
    // A lone delimiter and a delimiter right after a drive colon are kept: "/" and "C:/" stay,
    // while "a/b/" becomes "a/b".
    if (dir.size() > 1 && IsDelimiter(dir.back()) && dir.at(dir.size() - 2) != u':')
        dir.chop(1);
    return dir;
}

QString ExtractFileExt(const QString &path)
{
    const QString name = ExtractFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the file name is searched, so a dot in a directory is ignored: "v1.2/arq" gives "", and
    // "arq.tar.gz" gives ".gz".
    return dot < 0 ? QString() : name.mid(dot);
}

QString ChangeFileExt(const QString &path, const QString &ext)
{
    const QString name = ExtractFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return path + ext;
    // path.size() - name.size() is where the name starts, and adding dot reaches the dot. For
    // "d/a.txt" with ".bak": 7 - 5 + 1 = 3, so "d/a" + ".bak".
    return path.left(path.size() - name.size() + dot) + ext;
}

QString IncludeTrailingPathDelimiter(const QString &path)
{
    if (!path.isEmpty() && IsDelimiter(path.back()))
        return path;
    // Only '/' is ever added, even to a path written with '\\'.
    return path + u'/';
}

QString ExcludeTrailingPathDelimiter(const QString &path)
{
    QString r = path;
    // Requiring more than one character keeps a lone "/" intact.
    if (r.size() > 1 && IsDelimiter(r.back()))
        r.chop(1);
    return r;
}

} // namespace rtl
