// The page layout of a grid's print (TExportacaoGrid::Imprimir and
// DesenhaRelatorio draw by it): the table's columns with their captions and
// widths, the texts of every printed row and the scale of the table, all in
// points between the page margins.
//
// The texts are the grid's own (the field's display text, its display format
// included), never cut: every column is at least as wide as its widest text
// at the print letters (the bold caption, the rows, the footers). With
// AjustarAPagina the columns take exactly that width, and share out what is
// left of the page width when the table is narrower; otherwise they take the
// grid's widths, widened where a text needs more. A table wider than the page
// is scaled down to the page width, letters and all (EncolherAPagina); with
// no option the print does the same, as a report that hides a digit would be
// wrong.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

class QPaintDevice;
class QPrinter;
class TcxDBGridPanelBrevik;

// The page header's texts: the left part (company and dealership lines, after
// the logo when there is one) and the centre (the report's title).
struct TCabecalhoImpressao
{
    QStringList esquerda;
    QString titulo;
};

struct TLayoutImpressao
{
    TCabecalhoImpressao cabecalho; // printed at the top of every page
    struct Coluna
    {
        QString titulo;
        double largura = 0; // points, before the scale
        bool numero = false; // right-aligned
    };
    double larguraUtil = 0; // width between the margins (points)
    double escala = 1;      // the table's scale: below 1 when shrunk to the page
    double folga = 0;       // space left and right of each cell's text
    QFont fonte;            // letters of the rows and footers (before the scale)
    QFont fonteNegrito;     // letters of the captions and group rows
    std::vector<Coluna> colunas;
    // Per row of the print (records, group rows, group footers, in print
    // order): the text of each column (a group row holds its text alone).
    std::vector<QStringList> textos;
    QStringList rodape; // the view's footer, per column (empty: none)

    double LarguraTabela() const;
};

// The header of the bar's print (its language, DescEmpresa, DescRevenda and
// TituloRelatorio).
TCabecalhoImpressao CabecalhoImpressao(const TcxDBGridPanelBrevik &barra);

// The layout of the bar's grid (its active table view) on the page of the
// printer; texts are measured on `impressora`.
TLayoutImpressao LayoutImpressao(TcxDBGridPanelBrevik &barra, QPrinter &impressora);

// The PDF file a print to a file proposes: the report's title as a file name
// (each character a file name cannot hold, above all the "/" of a month such
// as "03/2025", becomes "-"; "Relatorio" when there is no title) in the folder
// the exports use (the session's export folder, else the executable's), or in
// the home folder when that one cannot be written. The printed title keeps
// its own text.
QString ArquivoPDFProposto(const TcxDBGridPanelBrevik &barra);
