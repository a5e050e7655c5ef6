#include "framework/LeituraJSON.h"

#include "platform/rtl/Exceptions.h"

#include <cmath>

nlohmann::ordered_json LeJSONLimitado(const std::string &utf8)
{
    // The parser itself keeps its own stack (no recursion); the callback
    // stops it at the first value opened beyond the limit.
    const auto limite = [](int profundidade, nlohmann::ordered_json::parse_event_t evento, nlohmann::ordered_json &) {
        if ((evento == nlohmann::ordered_json::parse_event_t::object_start ||
             evento == nlohmann::ordered_json::parse_event_t::array_start) &&
            profundidade >= kProfundidadeMaximaJSON)
            throw rtl::EConvertError(QStringLiteral("JSON inválido: mais de %1 níveis de aninhamento.")
                                         .arg(kProfundidadeMaximaJSON));
        return true;
    };
    return nlohmann::ordered_json::parse(utf8, limite);
}

bool InteiroJSON(const nlohmann::ordered_json &v, qint64 minimo, qint64 maximo, qint64 &valor)
{
    if (v.is_number_unsigned()) {
        const quint64 u = v.get<quint64>();
        if (maximo < 0 || u > quint64(maximo))
            return false;
        valor = qint64(u);
        return valor >= minimo;
    }
    if (v.is_number_integer()) {
        const qint64 i = v.get<qint64>();
        if (i < minimo || i > maximo)
            return false;
        valor = i;
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Compared as doubles before any cast: a double outside the range
        // has no integer value to convert to.
        if (!std::isfinite(d) || d != std::trunc(d) || d < double(minimo) || d >= std::ldexp(1.0, 63) ||
            d > double(maximo))
            return false;
        valor = qint64(d);
        return valor >= minimo && valor <= maximo;
    }
    return false;
}
