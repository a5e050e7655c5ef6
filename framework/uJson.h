#pragma once
// Rows of a dataset as JSON: an array with one object per row, keyed by the
// lower-cased field names. The object serializer (superobject.h) calls it for
// every client dataset it writes, with or without the restriction to the
// current row.
//
// Values by field type: texts as strings (an empty wide text or memo as a
// single blank " "), integer and floating kinds as numbers (BCD through
// double), ftDate "yyyy-mm-dd", ftTimeStamp "yyyy-mm-dd hh:nn:ss", ftDateTime
// ISO 8601 with milliseconds and the local UTC offset ("Z" when it is zero),
// blobs and graphics as Base64 with CR LF after every 76 characters. Any other
// type (Boolean, time, fixed char, bytes...) gives no pair; a null value gives
// null when nulls are included, whatever the type.
#include "platform/data/DB.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <nlohmann/json.hpp>

using TJSONObject = nlohmann::ordered_json;

// The JSON text of RegistrosParaJSON, compact, UTF-8 characters kept.
QString DataSetParaJSON(TDataSet *DataSet, const QString &Nome, bool SomenteRegistroAtual);

// With Nome filled, {Nome: [rows]}; with Nome empty, the array itself. Walks
// the rows with the controls disabled and returns to the row the cursor was
// on; with SomenteRegistroAtual only the current row is written and the
// cursor does not move. A dataset without rows gives one object of nulls
// (the current row is written before the end is tested).
TJSONObject RegistrosParaJSON(TDataSet *DataSet, const QString &Nome, bool SomenteRegistroAtual);

// Adds the pairs of the current row's fields to *Objeto and answers how many
// fields were not null (whether or not their type gives a pair). Raises
// "Error Message, not init JSONOject " when Objeto is null.
int CamposParaJSON(const TFields &Campos, TJSONObject *Objeto, bool IncluiNulos);

// "yyyy-mm-dd".
QString FormataDataJSON(TDateTime Data);
// "yyyy-mm-ddThh:nn:ss.zzz" followed by the local UTC offset of that moment
// ("-03:00"), or "Z" when the offset is zero.
QString FormataDataHoraJSON(TDateTime DataHora);

// Base64 of the bytes with CR LF after every 76 characters (no break at the end).
QString Base64ComQuebras(const QByteArray &Bytes);

// The compact text of a JSON value (invalid UTF-8 replaced, never raises).
QString TextoJSON(const TJSONObject &Valor);
