// Colours as the DMS stores them: the 32-bit colour value of the desktop
// platform (blue, green, red byte order; system colours and "default" as
// special values) and its text form ("clWhite", "$00F2E4D7"), which is what the
// saved grid layouts hold. The grid and its forms keep colours in this form and
// turn them into QColor only to paint.
#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

namespace cx {

using TColor = std::int32_t;

// Named colours (values as the DMS writes them).
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours: high byte 0xFF and the index of the system colour.
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnText = clSystemColor | 18;

// The colour's text: the name of a colour constant where it has one, else "$"
// and eight hexadecimal digits.
QString ColorToString(TColor cor);
// Name to colour; false when the text is no colour name.
bool IdentToColor(const QString &nome, TColor &cor);
// Inverse of ColorToString; also accepts decimal and "$" hexadecimal numbers.
// Throws std::runtime_error when the text is neither a name nor a number.
TColor StringToColor(const QString &texto);

// Colour value from red, green and blue.
constexpr TColor RGBParaCor(int r, int g, int b) { return (b << 16) | (g << 8) | r; }

// Colour to paint with: clDefault and clNone give `padrao`; system colours map to
// the application palette.
QColor ParaQColor(TColor cor, const QColor &padrao = QColor());
// A plain RGB colour value from a QColor.
TColor DeQColor(const QColor &cor);

} // namespace cx
