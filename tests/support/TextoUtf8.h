#pragma once
// T("..."): a QString of a UTF-8 literal, for the expected texts of the tests.
#include <QString>

inline QString T(const char *texto) { return QString::fromUtf8(texto); }
