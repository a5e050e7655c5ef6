#pragma once
// The roundings of the tax rules, by the short names the tax and cost
// routines of the general server module use. Every rounding of those
// routines goes through one of these (or TdmGeralServer::ArredondaUmValor,
// which chooses between R2 and T2 by a rounding flag), so that a value is
// never rounded by an ad hoc formula.
#include "framework/BrevikUtilsArredondamento.h"
#include "platform/rtl/Rounding.h"

// To the cent, exact halves up (2.345 -> 2.35).
inline double R2(double v) { return ArredondaValor(-2, v); }
// Banker's rounding to `decimais` places, halves to the even digit (0.125 -> 0.12).
inline double E2(double v, int decimais = 2) { return rtl::RoundTo(v, -decimais); }
// Halves away from zero, to the cent and to the unit (0.125 -> 0.13).
inline double A2(double v) { return rtl::SimpleRoundTo(v, -2); }
inline double A0(double v) { return rtl::SimpleRoundTo(v, 0); }
// Truncation to the cent: by the decimal text (C2) and by the fraction (T2).
inline double C2(double v) { return CortaDecimais(2, v); }
inline double T2(double v) { return TruncaDecimais(2, v); }
