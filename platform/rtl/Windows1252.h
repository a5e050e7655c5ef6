#pragma once
// windows-1252, the single-byte code page of the dealership databases, of the
// text logs and of the files a Brazilian spreadsheet or host program reads.
// One table for every reader and writer of it.
#include <QByteArray>
#include <QString>

namespace rtl {

// The byte of a character in windows-1252; -1 when the code page lacks it.
int ByteWindows1252(char32_t c);
inline bool CabeEmWindows1252(char32_t c) { return ByteWindows1252(c) >= 0; }

// windows-1252 bytes of a text; a character the code page lacks becomes "?"
// (one "?" for a character written as a surrogate pair).
QByteArray ParaWindows1252(const QString &texto);

// The text of windows-1252 bytes. The five bytes the code page leaves
// undefined (81, 8D, 8F, 90, 9D) come back as the control characters of the
// same number, so no byte is lost.
QString DeWindows1252(const QByteArray &bytes);

} // namespace rtl
