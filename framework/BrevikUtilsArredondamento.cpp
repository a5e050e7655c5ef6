/*
 * Rounds, truncates and derives percentage and instalment amounts, doing the rounding arithmetic
 * in long double with powers from Potencia10. ArredondaPorTipo maps a one-letter kind to
 * ArredondaMeioParaPar, ArredondaValor or CortaDecimais, and the Calcula routines compute a raw
 * amount and pass it through that choice.
 */
#include "framework/BrevikUtilsArredondamento.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"

#include <cmath>
#include <cstdlib>

namespace {

// 10 to the power e in extended precision, built as the run time's IntPower
// does (a negative power is the reciprocal of the positive one).
long double Potencia10(int e)
{
    long double p = 1.0L;
    for (int i = 0; i < std::abs(e); ++i)
        p *= 10.0L;
    return e < 0 ? 1.0L / p : p;
}

} // namespace

double ArredondaValor(int Expoente, double Valor)
{
    const long double p = Potencia10(Expoente);
    // The offset is added whatever the sign, so it lifts positive halves and pulls negative halves
    // towards zero.
    const long double x = static_cast<long double>(Valor) / p + p * 0.0001L;
    return static_cast<double>(static_cast<long double>(rtl::Round(x)) * p);
}

double ArredondaMeioParaPar(int Decimais, double Valor, double Tolerancia)
{
    const long double a = std::fabs(static_cast<long double>(Valor));
    const long double p = Potencia10(std::abs(Decimais));
    const long double dezenas = std::trunc(a / 10.0L);
    // Splitting off the tens keeps g below 10·p: 12.345 at two decimals gives dezenas 1 and g
    // 234.5.
    long double g = (a / 10.0L - dezenas) * 10.0L * p;
    // Rounding to nine decimals removes binary noise such as 234.4999999, so an exact half gives
    // seguinte 50.
    g = std::round(g * 1e9L) / 1e9L; // halves away from zero
    long double mantido = std::trunc(g);
    const long double seguinte = std::trunc((g - mantido) * 100.0L);
    if (seguinte > 50.0L) {
        mantido += 1.0L;
    } else if (seguinte == 50.0L) {
        const bool impar = static_cast<qint64>(mantido) % 2 != 0;
        const long double g10 = g * 10.0L;
        // On a half the kept value rises when it is odd (235.5 to 236) or when later digits exceed
        // Tolerancia (234.5049); 234.5 stays 234, giving 12.34.
        if (impar || g10 - std::trunc(g10) > static_cast<long double>(Tolerancia))
            mantido += 1.0L;
    }
    const long double resultado = dezenas * 10.0L + mantido / p;
    return static_cast<double>(Valor < 0 ? -resultado : resultado);
}

double CortaDecimais(int Decimais, double Valor)
{
    const QString geral = QString::number(Valor, 'g', 15);
    // A text with an exponent has no decimals to cut: tiny values become 0,
    // huge ones are whole already.
    if (geral.contains(QLatin1Char('e')) || geral.contains(QLatin1Char('E')))
        return std::trunc(Valor);
    const qsizetype ponto = geral.indexOf(QLatin1Char('.'));
    // A negative or zero Decimais, or a value with no point, leaves the digits "0"; 2.349 at two
    // decimals keeps "34".
    QString digitos = ponto < 0 ? QString() : geral.mid(ponto + 1).left(std::max(Decimais, 0));
    if (digitos.isEmpty())
        digitos = QStringLiteral("0");
    // The sign is written apart so that values between -1 and 0, whose
    // integer part is 0, stay negative.
    const QString texto = (Valor < 0 ? QStringLiteral("-") : QString())
                          + QString::number(std::fabs(std::trunc(Valor)), 'f', 0)
                          + QLatin1Char('.') + digitos;
    return texto.toDouble();
}

double TruncaDecimais(int Decimais, double Valor)
{
    const int d = std::max(Decimais, 0);
    const double inteiro = std::trunc(Valor);
    const double fracao = Valor - inteiro;
    // The fraction is written with one extra digit, which is then chopped: 0.349 at two decimals
    // becomes "0.34".
    QString texto = rtl::FloatToStrF(fracao, rtl::ffFixed, 15, d + 1);
    texto.chop(1);
    // With no decimals kept only the separator follows the integer digits, so it is removed too.
    if (texto.endsWith(rtl::DefaultFormatSettings().DecimalSeparator))
        texto.chop(1);
    return inteiro + rtl::StrToFloat(texto);
}

double TruncaValor(int Decimais, double Valor)
{
    return TruncaDecimais(Decimais, Valor);
}

namespace {
double ArredondaPorTipo(const QString &tipo, double x)
{
    if (tipo == QLatin1String("A"))
        return ArredondaMeioParaPar(2, x, 0.00001);
    if (tipo == QLatin1String("P"))
        return ArredondaValor(-2, x);
    return CortaDecimais(2, x);
}
} // namespace

double CalculaPercentual(const QString &Tipo, double Valor, double Percentual)
{
    if (Valor == 0 || Percentual == 0)
        return 0;
    return ArredondaPorTipo(Tipo, Valor * Percentual / 100.0);
}

double CalculaParcela(int Parcelas, const QString &Tipo, double Valor)
{
    // The Parcelas check also prevents a division by zero; 100 in 3 parts gives 33.33.
    if (Valor == 0 || Parcelas == 0)
        return 0;
    return ArredondaPorTipo(Tipo, Valor / Parcelas);
}

double CalculaDiferencaParcelas(int Parcelas, const QString &Tipo, double Total, double Parcela)
{
    if (Total == 0 || Parcela == 0 || Parcelas == 0)
        return 0;
    // x is the remainder that equal instalments leave: 100 - 33.33 × 3 = 0.01.
    const double x = Total - Parcela * Parcelas;
    if (Tipo == QLatin1String("A"))
        return ArredondaMeioParaPar(2, x, 0.00001);
    if (Tipo == QLatin1String("P"))
        return ArredondaValor(-2, x);
    // Other kinds are rounded here through the two-decimal formatted text instead of being cut.
    return rtl::StrToFloat(rtl::FormatFloat(QStringLiteral("0.00"), x));
}
