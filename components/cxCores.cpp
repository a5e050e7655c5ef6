/*
 * Converts between the platform's colour values and their names, numbers and QColor. One table,
 * searched in order, serves named colours in both directions. Values whose high byte is 0xFF are
 * drawn with application palette roles, and plain colours keep red in the low byte.
 */
#include "components/cxCores.h"

#include <QApplication>
#include <QPalette>
#include <array>
#include <stdexcept>

namespace cx {

namespace {

// One entry of the name table: a colour value and the identifier written for it.
struct NomeCor
{
    TColor cor;
    const char *nome;
};

// Same names and order as the platform's colour map, so that a colour with two
// possible names is always written with the first one.
constexpr std::array<NomeCor, 52> kCores{{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clSystemColor | 0, "clScrollBar"},
    {clSystemColor | 1, "clBackground"},
    {clSystemColor | 2, "clActiveCaption"},
    {clSystemColor | 3, "clInactiveCaption"},
    {clSystemColor | 4, "clMenu"},
    {clSystemColor | 5, "clWindow"},
    {clSystemColor | 6, "clWindowFrame"},
    {clSystemColor | 7, "clMenuText"},
    {clSystemColor | 8, "clWindowText"},
    {clSystemColor | 9, "clCaptionText"},
    {clSystemColor | 10, "clActiveBorder"},
    {clSystemColor | 11, "clInactiveBorder"},
    {clSystemColor | 12, "clAppWorkSpace"},
    {clSystemColor | 13, "clHighlight"},
    {clSystemColor | 14, "clHighlightText"},
    {clSystemColor | 15, "clBtnFace"},
    {clSystemColor | 16, "clBtnShadow"},
    {clSystemColor | 17, "clGrayText"},
    {clSystemColor | 18, "clBtnText"},
    {clSystemColor | 19, "clInactiveCaptionText"},
    {clSystemColor | 20, "clBtnHighlight"},
    {clSystemColor | 21, "cl3DDkShadow"},
    {clSystemColor | 22, "cl3DLight"},
    {clSystemColor | 23, "clInfoText"},
    {clSystemColor | 24, "clInfoBk"},
    {clSystemColor | 26, "clHotLight"},
    {clSystemColor | 27, "clGradientActiveCaption"},
    {clSystemColor | 28, "clGradientInactiveCaption"},
    {clSystemColor | 29, "clMenuHighlight"},
    {clSystemColor | 30, "clMenuBar"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
}};

} // namespace

QString ColorToString(TColor cor)
{
    for (const auto &c : kCores)
        if (c.cor == cor)
            return QString::fromLatin1(c.nome);
    // A colour not in the table is written as "$" plus eight upper-case hex digits, so 0x00FF8000
    // gives "$00FF8000".
    return QStringLiteral("$") + QStringLiteral("%1").arg(static_cast<quint32>(cor), 8, 16, QLatin1Char('0')).toUpper();
}

bool IdentToColor(const QString &nome, TColor &cor)
{
    for (const auto &c : kCores) {
        // The name match ignores case, so "CLRED" reads as clRed; numbers are not parsed here.
        if (nome.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0) {
            cor = c.cor;
            return true;
        }
    }
    return false;
}

TColor StringToColor(const QString &texto)
{
    TColor cor = clBlack;
    // Names are tried first; only a failed lookup goes on to the numeric forms.
    if (IdentToColor(texto, cor))
        return cor;
    // Number forms accepted by the platform's integer conversion: optional
    // sign, decimal digits, or "$" / "0x" followed by hexadecimal digits.
    QString s = texto.trimmed();
    bool negativo = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        // The sign is stripped before the prefix check, so "-$10" is accepted as minus sixteen.
        negativo = s.startsWith(QLatin1Char('-'));
        s = s.mid(1);
    }
    bool ok = false;
    qint64 valor = 0;
    if (s.startsWith(QLatin1Char('$')))
        valor = s.mid(1).toLongLong(&ok, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        valor = s.mid(2).toLongLong(&ok, 16);
    else if (!s.isEmpty() && s.at(0).isDigit())
        valor = s.toLongLong(&ok, 10);
    // The digits after "$" or "0x" carry no sign of their own: "$-8000000000000000"
    // is no colour, and negating the smallest 64-bit value is undefined.
    if (!ok || valor < 0 || valor > 0xFFFFFFFFLL)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(texto).toStdString());
    if (negativo)
        valor = -valor;
    return static_cast<TColor>(static_cast<quint32>(valor));
}

QColor ParaQColor(TColor cor, const QColor &padrao)
{
    // Both special values fall back to the caller's colour.
    if (cor == clDefault || cor == clNone)
        return padrao;
    // Only values whose high byte is 0xFF take a palette role; every other value is a plain
    // colour.
    if ((static_cast<quint32>(cor) & 0xFF000000u) == 0xFF000000u) {
        const QPalette pal = QApplication::palette();
        // The low byte picks the palette role, and indexes not listed get the window colour.
        switch (cor & 0xFF) {
        case 5:
            return pal.color(QPalette::Base);
        case 8:
            return pal.color(QPalette::Text);
        case 12:
            return pal.color(QPalette::Mid);
        case 13:
            return pal.color(QPalette::Highlight);
        case 14:
            return pal.color(QPalette::HighlightedText);
        case 15:
            return pal.color(QPalette::Button);
        case 18:
            return pal.color(QPalette::ButtonText);
        case 16:
            return pal.color(QPalette::Dark);
        case 20:
            return pal.color(QPalette::Light);
        case 23:
            return pal.color(QPalette::ToolTipText);
        case 24:
            return pal.color(QPalette::ToolTipBase);
        default:
            return pal.color(QPalette::Window);
        }
    }
    const quint32 v = static_cast<quint32>(cor);
    // Red is the low byte, then green, then blue: 0x000080FF gives RGB(255, 128, 0).
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

TColor DeQColor(const QColor &cor)
{
    // Alpha is dropped; RGBParaCor builds the value from the three channels.
    return RGBParaCor(cor.red(), cor.green(), cor.blue());
}

} // namespace cx
