/*
 * Fits text into display masks and formats and checks the Brazilian registration numbers. The CNPJ
 * and CPF helpers left-pad with zeros and then fill a '#' mask from the right. ValidaCNPJ
 * recomputes both check digits with the modulo-11 weights in DigitoCNPJ.
 */
#include "framework/BrevikUtilsMascaras.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"

namespace {

// The check digit of a CNPJ over the given characters.
int DigitoCNPJ(const QString &base)
{
    // Weights run 2 to 9 from the rightmost character and then start again at 2. For
    // "112223330001", the sum is 102 and 102 % 11 = 3, so the digit is 11 - 3 = 8.
    int soma = 0;
    int peso = 2;
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        soma += (base[i].unicode() - u'0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

QString PadEsquerda(const QString &texto, int tamanho)
{
    // A text already as long as the width, or longer, is returned untouched.
    return texto.size() >= tamanho ? texto : QString(tamanho - texto.size(), QLatin1Char('0')) + texto;
}

} // namespace

QString AplicaMascara(const QString &Texto, const QString &Mascara)
{
    QString resultado = Mascara;
    // The text is trimmed and cut to the mask's length before any mode runs. The first of '#', '9'
    // or '0' found in the mask chooses the mode.
    QString fonte = rtl::Trim(Texto).left(Mascara.size());
    if (Mascara.contains(QLatin1Char('#'))) {
        qsizetype j = 0;
        for (qsizetype i = 0; i < resultado.size(); ++i) {
            if (resultado[i] != QLatin1Char('#'))
                continue;
            // '#' slots are filled from the left, and slots beyond the text become blanks.
            resultado[i] = j < fonte.size() ? fonte[j++] : QLatin1Char(' ');
        }
    } else if (Mascara.contains(QLatin1Char('9'))) {
        // Every blank is filled from the right, including blanks that were already in the mask.
        // For example, "999-99" with "1234" gives " 12-34".
        resultado.replace(QLatin1Char('9'), QLatin1Char(' '));
        qsizetype j = fonte.size() - 1;
        for (qsizetype i = resultado.size() - 1; i >= 0 && j >= 0; --i)
            if (resultado[i] == QLatin1Char(' '))
                resultado[i] = fonte[j--];
    } else if (Mascara.contains(QLatin1Char('0'))) {
        bool negativo = false;
        qint64 numero = 0;
        // Only a text that parses as a negative integer loses its sign here. For example, "00000"
        // with "-42" gives "00042", and then the '-' overwrites the first slot, giving "-0042".
        if (rtl::TryStrToInt64(fonte, numero) && numero < 0) {
            negativo = true;
            fonte = fonte.mid(fonte.indexOf(QLatin1Char('-')) + 1);
        }
        qsizetype j = fonte.size() - 1;
        for (qsizetype i = resultado.size() - 1; i >= 0 && j >= 0; --i)
            if (resultado[i] == QLatin1Char('0'))
                resultado[i] = fonte[j--];
        if (negativo && !resultado.isEmpty())
            resultado[0] = QLatin1Char('-');
    }
    return resultado;
}

// A mask without '#' comes back unchanged. The text is not cut, so characters beyond the slots on
// the left are dropped.
QString AplicaMascaraDireita(const QString &Texto, const QString &Mascara)
{
    QString resultado = Mascara;
    if (!Mascara.contains(QLatin1Char('#')))
        return resultado;
    const QString fonte = rtl::Trim(Texto);
    qsizetype j = fonte.size() - 1;
    for (qsizetype i = resultado.size() - 1; i >= 0; --i) {
        if (resultado[i] != QLatin1Char('#'))
            continue;
        resultado[i] = j >= 0 ? fonte[j--] : QLatin1Char(' ');
    }
    return resultado;
}

QString SomenteDigitos(const QString &Texto)
{
    // Letters, blanks and any other characters are kept.
    QString t = Texto;
    t.remove(QLatin1Char('.'));
    t.remove(QLatin1Char('-'));
    t.remove(QLatin1Char('/'));
    return t;
}

QString NormalizaCNPJ(const QString &Texto)
{
    return PadEsquerda(SomenteDigitos(Texto), 14);
}

QString FormataCNPJ(const QString &Texto)
{
    // Text longer than 14 digits keeps only its last 14 in the mask.
    return AplicaMascaraDireita(NormalizaCNPJ(Texto), QStringLiteral("##.###.###/####-##"));
}

QString FormataCPF(const QString &Texto)
{
    return AplicaMascaraDireita(PadEsquerda(Texto, 11), QStringLiteral("###.###.###-##"));
}

bool ValidaCNPJ(const QString &Texto)
{
    // The empty text would pad to fourteen zeros, whose check digits are
    // zeros too; neither it nor any one-digit repetition is a real CNPJ.
    if (Texto.isEmpty())
        return false;
    // The text is not stripped, so a formatted CNPJ with punctuation is longer than 14 characters
    // and is refused.
    const QString cnpj = PadEsquerda(Texto, 14);
    if (cnpj.size() != 14)
        return false;
    if (cnpj.count(cnpj[0]) == cnpj.size())
        return false;
    const int d1 = DigitoCNPJ(cnpj.left(12));
    // The second digit is computed over the twelve digits plus the first check digit.
    const int d2 = DigitoCNPJ(cnpj.left(12) + QChar(u'0' + d1));
    return cnpj[12] == QChar(u'0' + d1) && cnpj[13] == QChar(u'0' + d2);
}
