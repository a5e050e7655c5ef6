// The work behind the button bar's spreadsheet, HTML, single-line, print and
// row-by-row group buttons (TcxDBGridPanelBrevik): the export file names, the
// spreadsheet file (an .xlsx workbook written with libxlsxwriter; CSV when the
// view has more rows than the old spreadsheet format held), the HTML file, the
// single-line export of master and detail rows, the print of the grid with
// its page header and footer, and the row-by-row collapse and expand with
// progress and cancel.
//
// The bar has already checked the bound grid and the user's right (339 for
// the exports, 340 for printing) when it calls these routines; every message
// goes through the dialog service. A written spreadsheet or HTML file is
// opened with the desktop's default program (QDesktopServices, never through
// a shell); tests replace that with DefineAbreArquivo.
//
// What the files hold: the view data as the grid shows it (visible columns in
// order, group rows and the rows of expanded groups, records in display
// order). Spreadsheet cells keep their kind: numbers as numbers (with the
// field's display mask when it has one), dates as dates, texts as text cells,
// which a spreadsheet never evaluates. CSV values are the grid's texts between
// double quotes with embedded quotes doubled; a text value that a spreadsheet
// would read as a formula (starting with = + - @, tab or carriage return) gets
// a leading apostrophe so that it stays text. HTML values are escaped.
//
// The single-line export joins master (the first level's view) and detail
// rows on the master's key fields: the view's dynamic property
// "KeyFieldNames" (";"-separated, as the original data controller held them),
// else the fields of its dataset flagged pfInKey.
#pragma once

#include "components/cxDBGridPanelBrevik.h"

#include <QString>
#include <functional>

class QPrinter;
class TcxCustomGridView;

enum class TTipoArquivoExportacao { Planilha, PlanilhaLinhaUnica, HTML };

class TExportacaoGrid : public IExportacaoGrade
{
public:
    // Button handlers: build the file name, then write the file.
    void ExportaExcel(TcxDBGridPanelBrevik &barra) override;
    void ExportaExcelLinhaUnica(TcxDBGridPanelBrevik &barra) override;
    void ExportaHTML(TcxDBGridPanelBrevik &barra) override;
    // Print preview of the bound grid (printable, also to PDF).
    void Imprimir(TcxDBGridPanelBrevik &barra) override;
    void AgrupaExpandeLinhas(TcxDBGridPanelBrevik &barra, bool expandir) override;

    // The export file name by the bar's rules (default name with a time stamp,
    // the grid's or the bar's name, the session's export folder, the
    // executable's folder when the folder does not exist; with Spanish texts
    // the save dialog).
    static QString NomeArquivo(TcxDBGridPanelBrevik &barra, TTipoArquivoExportacao tipo);

    // The writers behind the buttons. Each answers the name of the file it
    // wrote (empty when none) and raises rtl::Exception on failure.
    static QString GeraArquivoExcel(TcxDBGridPanelBrevik &barra, const QString &arquivo);
    static QString GeraExcelLinhaUnica(TcxDBGridPanelBrevik &barra, const QString &arquivo);
    static QString GeraArquivoHTML(TcxDBGridPanelBrevik &barra, const QString &arquivo);

    // Draws the print of the bar's grid (page header and footer, column
    // headers, rows) on a printer; the preview and the PDF both use it.
    static void DesenhaRelatorio(TcxDBGridPanelBrevik &barra, QPrinter &impressora);

    // Plain writers of one view (no messages, no opening), used by the
    // routines above and by the benchmark. `aba` names the worksheet (empty:
    // the library's default). Raise rtl::Exception on failure.
    static void GravaPlanilha(TcxCustomGridView *view, const QString &arquivo, const QString &aba);
    static void GravaCSV(TcxCustomGridView *view, const QString &arquivo);
    static void GravaHTML(TcxCustomGridView *view, const QString &arquivo);
    // Rows of the view data (group rows and rows of expanded groups).
    static int LinhasDaVisao(TcxCustomGridView *view);

    // Opening of a written file, answering whether it opened (when not, the
    // user is told where the file is); nullptr brings back the desktop's
    // default program (QDesktopServices::openUrl).
    using TAbreArquivo = std::function<bool(const QString &arquivo)>;
    static void DefineAbreArquivo(TAbreArquivo abre);
    // The executable's folder of the file-name rules; empty brings back
    // QCoreApplication::applicationDirPath().
    static void DefineDiretorioExecutavel(const QString &pasta);
    static QString DiretorioExecutavel();

    // Largest view (in rows) that still goes to the spreadsheet format.
    static constexpr int LimiteLinhasPlanilha = 65536;
};
