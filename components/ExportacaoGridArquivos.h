// The file writers of the grid's exports (internal to the grid's export
// units): a view's columns and rows (ExportacaoGridFonte.h) written as an
// .xlsx workbook (libxlsxwriter), a CSV file or an HTML page. Each raises
// rtl::Exception when the file cannot be written (or a CSV value holds a
// NUL), and leaves no partial file.
#pragma once

#include "components/ExportacaoGridFonte.h"

#include <QString>

namespace exportacao {

// `aba` names the worksheet (empty: the library's default).
void EscrevePlanilha(const Fonte &f, const QString &arquivo, const QString &aba);
void EscreveCSV(const Fonte &f, const QString &arquivo);
void EscreveHTML(const Fonte &f, const QString &arquivo, const QString &titulo);

} // namespace exportacao
