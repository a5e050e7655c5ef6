#pragma once
// Reading JSON that comes from outside the program (the JSON written to the
// database through GravaBanco, the dataset JSON of JSONParaDataSet and
// PreencheDataSetJSON) so that no text can crash the reader: nesting is
// limited before anything is built, and numbers reach the dataset fields only
// when they fit.
#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>

// Deeper texts are refused: writing a value back (dump) and the readers above
// walk it recursively, and the stack would run out long before any record
// the system writes comes near this depth.
constexpr int kProfundidadeMaximaJSON = 512;

// Parses UTF-8 JSON. Throws rtl::EConvertError "JSON inválido: mais de 512
// níveis de aninhamento." for deeper texts; syntax errors come as
// nlohmann::json::exception, for the caller to word.
nlohmann::ordered_json LeJSONLimitado(const std::string &utf8);

// A JSON number as a whole number between `minimo` and `maximo`. False (and
// `valor` untouched) when it is not a number, has a fraction, or does not fit
// (1e300, 18446744073709551615 for a signed field).
bool InteiroJSON(const nlohmann::ordered_json &v, qint64 minimo, qint64 maximo, qint64 &valor);
