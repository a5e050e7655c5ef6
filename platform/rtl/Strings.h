#pragma once
// String routines with Delphi semantics: positions are 1-based, out-of-range
// indexes are clamped the way the Delphi routines clamp them, Trim removes
// every character <= ' ' (control characters too), UpperCase/LowerCase only
// touch 'a'..'z'/'A'..'Z' while the Ansi... forms change every letter.
#include <QFlags>
#include <QString>
#include <QStringList>

namespace rtl {

// 1-based position of sub in s, 0 when absent (or when sub is empty).
int Pos(const QString &sub, const QString &s);
// Same, starting at 1-based offset; 0 when offset < 1 or past the end.
int PosEx(const QString &sub, const QString &s, int offset = 1);
int AnsiPos(const QString &sub, const QString &s);
// 1-based position of the last char of s that is in delimiters, 0 if none.
int LastDelimiter(const QString &delimiters, const QString &s);

// Copy(s, index, count): index < 1 counts as 1; count is cut at the end;
// count <= 0 or index past the end gives "".
QString Copy(const QString &s, int index, int count);
QString Copy(const QString &s, int index);   // to the end
// Delete(s, index, count): nothing when index < 1 or index > Length(s).
void Delete(QString &s, int index, int count);
// Insert(sub, s, index): index < 1 inserts at the start, past the end appends.
void Insert(const QString &sub, QString &s, int index);
inline int Length(const QString &s) { return int(s.size()); }

QString LeftStr(const QString &s, int count);
QString RightStr(const QString &s, int count);
QString MidStr(const QString &s, int start, int count);

enum class TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
Q_DECLARE_FLAGS(TReplaceFlags, TReplaceFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TReplaceFlags)
constexpr TReplaceFlag rfReplaceAll = TReplaceFlag::rfReplaceAll;
constexpr TReplaceFlag rfIgnoreCase = TReplaceFlag::rfIgnoreCase;
// Without rfReplaceAll only the first occurrence is replaced.
QString StringReplace(const QString &s, const QString &oldPattern, const QString &newPattern,
                      TReplaceFlags flags = {});
QString ReplaceStr(const QString &s, const QString &from, const QString &to);   // all, case-sensitive
QString ReplaceText(const QString &s, const QString &from, const QString &to);  // all, ignore case

QString Trim(const QString &s);
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);

QString UpperCase(const QString &s);       // ASCII letters only
QString LowerCase(const QString &s);       // ASCII letters only
QString AnsiUpperCase(const QString &s);   // every letter (ç -> Ç)
QString AnsiLowerCase(const QString &s);
bool SameText(const QString &a, const QString &b);   // ASCII case-insensitive
int CompareText(const QString &a, const QString &b); // <0, 0, >0, ASCII case-insensitive
int CompareStr(const QString &a, const QString &b);  // ordinal
bool AnsiSameText(const QString &a, const QString &b);
bool ContainsText(const QString &text, const QString &sub);
bool ContainsStr(const QString &text, const QString &sub);
bool StartsText(const QString &sub, const QString &text);
bool EndsText(const QString &sub, const QString &text);
bool StartsStr(const QString &sub, const QString &text);
bool EndsStr(const QString &sub, const QString &text);

// 'It''s' style quoting with doubled quote characters.
QString QuotedStr(const QString &s);
QString AnsiQuotedStr(const QString &s, QChar quote);
// Removes the surrounding quotes and undoubles inner ones; a text that does
// not start with quote is returned unchanged.
QString AnsiDequotedStr(const QString &s, QChar quote);

// Fills the placeholders %1, %2... of `modelo` with `valores` in one pass, as
// one multi-argument QString::arg() does, so that a "%1" inside a value (an
// invoice series, an IP, a quoted text) stays as it is. Chained arg() calls
// would hand the next argument the lowest "%N" left in the text, one inside an
// earlier value included. Each value is written as QString::arg() writes it
// (numbers in full, in the C locale). SQL and messages that carry values are
// built with this or by concatenation, never by chained arg() calls.
inline const QString &TextoArgumento(const QString &valor) { return valor; }
// A floating-point value in full: the fewest digits that read back as the same
// value, never an exponent ("1234567.89", "0.000001", "100").
QString TextoArgumento(double valor);
QString TextoArgumento(float valor);
template <typename T>
QString TextoArgumento(const T &valor)
{
    return QStringLiteral("%1").arg(valor);
}
template <typename... T>
QString Preenche(const QString &modelo, const T &...valores)
{
    static_assert(sizeof...(T) > 0, "Preenche fills at least one placeholder");
    return modelo.arg(TextoArgumento(valores)...);
}

QString StringOfChar(QChar ch, int count);
QString DupeString(const QString &s, int count);
QString ReverseString(const QString &s);

QString IntToStr(int value);
QString IntToStr(qint64 value);
QString IntToHex(qint64 value, int digits);

// File names: both "\" and "/" count as delimiters; the system writes "/".
QString ExtractFileName(const QString &path);
QString ExtractFilePath(const QString &path);     // with the trailing delimiter
QString ExtractFileDir(const QString &path);      // without it
QString ExtractFileExt(const QString &path);      // with the dot, "" if none
QString ChangeFileExt(const QString &path, const QString &ext);
QString IncludeTrailingPathDelimiter(const QString &path);
QString ExcludeTrailingPathDelimiter(const QString &path);

} // namespace rtl
