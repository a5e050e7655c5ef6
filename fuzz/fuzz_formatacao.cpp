// Formatting routines of the run time: FormatFloat masks, Format directives,
// FormatDateTime and the number and date readers. Any text formats, reads or
// raises EConvertError; nothing else may happen.
#include "FuzzApoio.h"
#include "platform/rtl/Conversions.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    double valor = 0;
    if (size >= sizeof valor) {
        std::memcpy(&valor, data, sizeof valor);
        data += sizeof valor;
        size -= sizeof valor;
    }
    const QString texto = fuzz::Texto(data, size);
    try {
        (void)rtl::FormatFloat(texto, valor);
    } catch (const rtl::EConvertError &) {
    }
    try {
        (void)rtl::Format(texto, {valor, qint64(valor == valor && valor > -9e18 && valor < 9e18 ? qint64(valor) : 0),
                                  texto, 7});
    } catch (const rtl::EConvertError &) {
    }
    try {
        (void)rtl::FormatDateTime(texto, valor == valor && valor > -600000 && valor < 3000000 ? valor : 45000.5);
    } catch (const rtl::EConvertError &) {
    }
    double d = 0;
    (void)rtl::TryStrToFloat(texto, d);
    qint64 i = 0;
    (void)rtl::TryStrToInt64(texto, i);
    rtl::TDateTime dt = 0;
    (void)rtl::TryStrToDateTime(texto, dt);
    return 0;
}
