#pragma once
// What the conversion units (Conversions.cpp, ConversionsNumeros.cpp,
// ConversionsDatas.cpp) share and nobody else uses.
#include <QString>

namespace rtl::detail {

// Throws EConvertError with `pattern`'s "%1" filled with `s`.
[[noreturn]] void ConvertError(const char *pattern, const QString &s);

} // namespace rtl::detail
