#pragma once
// Copies between datasets, and between JSON texts and client datasets, by
// field name. They keep no state.

#include "platform/data/DBClient.h"

#include <QString>

#include <memory>

// A new client dataset (owned by the caller) with the fields of Origem (name,
// type, size) and a copy of every record, values copied by field name; the
// copy is left on its first record and Origem at its end. False on any error;
// Destino then holds what was copied so far.
bool CopiaDataSet(std::unique_ptr<TClientDataSet> &Destino, TDataSet *Origem);
// Reads the JSON object written for GravaBanco: Tabela := "tabela", Where :=
// "where" ("" when absent), Acao := "acao" ("" when absent), and the rows of
// "dataset" into a new client dataset (owned by the caller). The text is read
// as Unicode: accented letters stay as they are, escaped or not. A text that
// is not a JSON object raises rtl::EConvertError.
void JSONParaDataSet(const QString &Json, std::unique_ptr<TClientDataSet> &DataSet, QString &Tabela,
                     QString &Where, QString &Acao);
// Loads a JSON array of objects into DataSet (nothing for an empty text). With
// Definicoes the fields are those; otherwise one field per key, in the order
// the keys first appear: texts ftString (size of the longest), whole numbers
// ftInteger/ftLargeint, other numbers ftFloat, booleans ftBoolean, objects
// and arrays ftMemo (their JSON text); a column of mixed kinds becomes text.
// Values go to fields by name. The loaded rows are the dataset's base data
// (no pending changes).
void PreencheDataSetJSON(TClientDataSet *DataSet, const QString &JsonArray,
                         const TFieldDefs *Definicoes = nullptr);
