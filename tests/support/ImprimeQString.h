#pragma once
// How GoogleTest prints a QString in a failure message: its text, quoted.
#include <QString>

#include <ostream>

inline void PrintTo(const QString &Texto, std::ostream *os) { *os << '"' << Texto.toStdString() << '"'; }
