#include "platform/rtl/Rounding.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace rtl {

namespace {

// Nearest integer with exact halves to even, kept in long double so that
// values beyond the 64-bit range do not overflow.
long double RoundHalfEven(long double v)
{
    const long double fl = std::floor(v);
    const long double diff = v - fl;  // exact: v and fl are close
    if (diff > 0.5L)
        return fl + 1;
    if (diff < 0.5L)
        return fl;
    return std::fmod(fl, 2.0L) == 0 ? fl : fl + 1;
}

long double Pow10(int n)
{
    // Repeated multiplication, as IntPower does; exact up to 10^27.
    long double r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

qint64 ToInt64(long double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0L)
        return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0L)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(v);
}

double DelphiEpsilon(double a, double b)
{
    // Math.SameValue/IsZero with epsilon 0 use 1E-12 scaled by the operands.
    constexpr double kResolution = 1E-15 * 1000;
    return std::max(std::min(std::fabs(a), std::fabs(b)) * kResolution, kResolution);
}

} // namespace

qint64 Round(long double value)
{
    return ToInt64(RoundHalfEven(value));
}

qint64 Trunc(long double value)
{
    return ToInt64(std::trunc(value));
}

double Int(long double value)
{
    return static_cast<double>(std::trunc(value));
}

double Frac(long double value)
{
    return static_cast<double>(value - std::trunc(value));
}

qint64 Ceil(long double value)
{
    return ToInt64(std::ceil(value));
}

qint64 Floor(long double value)
{
    return ToInt64(std::floor(value));
}

double RoundTo(double value, int digit)
{
    digit = std::clamp(digit, -20, 20);
    const long double v = value;
    if (digit < 0) {
        const long double factor = Pow10(-digit);
        return static_cast<double>(RoundHalfEven(v * factor) / factor);
    }
    const long double factor = Pow10(digit);
    return static_cast<double>(RoundHalfEven(v / factor) * factor);
}

double SimpleRoundTo(double value, int digit)
{
    // As the original: the value is divided by the factor 10^digit (for
    // digit -2 the extended 1/100, a hair below 0.01), 0.5 is added (or
    // subtracted for a negative value), the integral part is taken and
    // multiplied by the factor again.
    digit = std::clamp(digit, -37, 37);
    const long double v = value;
    const long double factor = digit < 0 ? 1.0L / Pow10(-digit) : Pow10(digit);
    const long double scaled = v / factor;
    const long double r = v < 0 ? std::trunc(scaled - 0.5L) : std::trunc(scaled + 0.5L);
    return static_cast<double>(r * factor);
}

double Power(double base, double exponent)
{
    return std::pow(base, exponent);
}

double IntPower(double base, int exponent)
{
    long double r = 1;
    long double b = base;
    int e = exponent < 0 ? -exponent : exponent;
    while (e > 0) {
        if (e & 1)
            r *= b;
        b *= b;
        e >>= 1;
    }
    return static_cast<double>(exponent < 0 ? 1 / r : r);
}

bool IsZero(double value, double epsilon)
{
    if (epsilon == 0)
        epsilon = 1E-12;
    return std::fabs(value) <= epsilon;
}

bool SameValue(double a, double b, double epsilon)
{
    if (epsilon == 0)
        epsilon = DelphiEpsilon(a, b);
    if (a > b)
        return (a - b) <= epsilon;
    return (b - a) <= epsilon;
}

int CompareValue(double a, double b, double epsilon)
{
    if (SameValue(a, b, epsilon))
        return 0;
    return a < b ? -1 : 1;
}

} // namespace rtl
