/*
 * Converts between QString and windows-1252 bytes through one 32-entry table for the bytes 80 to
 * 9F. Every other byte has the same number as its character, so it maps one to one.
 */
#include "platform/rtl/Windows1252.h"

namespace rtl {

namespace {

// Characters of the bytes 80 to 9F; 0 where the code page defines none.
constexpr char16_t kFaixa80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

int ByteWindows1252(char32_t c)
{
    // Below 0x80 and from 0xA0 to 0xFF the code point itself is the byte.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int i = 0; i < 32; ++i)
        if (kFaixa80[i] != 0 && kFaixa80[i] == c)
            return 0x80 + i;
    return -1;
}

QByteArray ParaWindows1252(const QString &texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // A surrogate pair is one character and becomes a single '?'; a lone surrogate gets -1
        // below and also becomes '?'.
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
            ++i;
            bytes += '?';
            continue;
        }
        const int b = ByteWindows1252(c.unicode());
        bytes += b >= 0 ? char(b) : '?';
    }
    return bytes;
}

QString DeWindows1252(const QByteArray &bytes)
{
    QString texto;
    texto.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u < 0xA0 && kFaixa80[u - 0x80] != 0)
            texto += QChar(kFaixa80[u - 0x80]);
        else
            texto += QChar(char16_t(u));
    }
    return texto;
}

} // namespace rtl
