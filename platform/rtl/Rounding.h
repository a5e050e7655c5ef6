#pragma once
// Rounding routines with the semantics of the Delphi run time. They work in
// long double (80-bit extended on x86-64), as the original did in Extended:
// a double such as 0.015 is really 0.01499999999999999944..., and that is
// what gets rounded (no decimal "correction"): SimpleRoundTo(0.015) = 0.01,
// where double arithmetic (0.015 * 100 = 1.5 exactly) would give 0.02.
#include <QtGlobal>

namespace rtl {

// Nearest integer, exact halves to the even integer (Round(2.5) = 2,
// Round(3.5) = 4, Round(-2.5) = -2).
qint64 Round(long double value);
// Towards zero.
qint64 Trunc(long double value);
// Integer part as a float (Int(-2.7) = -2.0) and fractional part (Frac(-2.7) = -0.7).
double Int(long double value);
double Frac(long double value);
qint64 Ceil(long double value);
qint64 Floor(long double value);

// RoundTo(value, digit): digit = -2 rounds to the cent. For negative digits
// the value is multiplied by 10^-digit, rounded with Round (halves to even)
// and divided back; for positive digits it is divided by 10^digit, rounded
// and multiplied back (RoundTo(1234, 2) = 1200). digit in -20..20.
double RoundTo(double value, int digit);
// SimpleRoundTo(value, digit = -2): halves go away from zero:
// Int(value / 10^digit + 0.5) (or - 0.5 for negatives) * 10^digit, with the
// factor 10^digit in extended precision (1/100 for the cent).
double SimpleRoundTo(double value, int digit = -2);

// Delphi Math helpers.
double Power(double base, double exponent);
double IntPower(double base, int exponent);
bool IsZero(double value, double epsilon = 0);       // epsilon 0 = Delphi default
bool SameValue(double a, double b, double epsilon = 0);
int CompareValue(double a, double b, double epsilon = 0);  // -1, 0, 1

} // namespace rtl
