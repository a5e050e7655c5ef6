// The page layout of the grid's print under the report options: every
// caption and value fits its column at the print letters, whatever the
// grid's widths; AjustarAPagina sizes the columns by their texts and fills
// the page; a table wider than the page is scaled down to it, never cut;
// the texts are the grid's, display format included.
#include "grid_apoio.h"

#include "components/ExportacaoGrid.h"
#include "components/ExportacaoGridImpressao.h"
#include "components/cxDBGridPanelBrevik.h"
#include "components/cxGridDataModel.h"

#include <QFontMetricsF>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace gridteste;

namespace {

// Ten columns as the cost check's result: long captions, money values.
std::unique_ptr<TClientDataSet> ResultadoLargo(int colunas, bool mascara)
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->FieldDefs().Add(QStringLiteral("ITEM_ESTOQUE_PUB"), ftString, 30);
    for (int c = 1; c < colunas; ++c)
        cds->FieldDefs().Add(QStringLiteral("VALOR_INICIAL_PROXIMO_%1").arg(c), ftFloat);
    cds->CreateDataSet();
    if (mascara)
        for (int c = 1; c < colunas; ++c)
            cds->Fields()[c]->SetDisplayFormat(QStringLiteral("#,##0.00"));
    for (int r = 0; r < 5; ++r) {
        QVariantList valores{QStringLiteral("PECA-%1-COM-CODIGO-LONGO").arg(r)};
        for (int c = 1; c < colunas; ++c)
            valores << (r == 3 ? 10316.4 * c : 1677.0 + r);
        cds->AppendRecord(valores);
    }
    cds->First();
    return cds;
}

class LayoutImpressaoGrade : public ComDialogos
{
protected:
    void Monta(std::unique_ptr<TClientDataSet> ds)
    {
        f.reset();
        cds = std::move(ds);
        f = std::make_unique<FormGrade>(cds.get());
        barra = new TcxDBGridPanelBrevik(f->form.get(), QStringLiteral("cxdbgrdpnlbrevik1"));
        barra->SetcxDBGridBrevik(f->grade);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(pasta.filePath(QStringLiteral("p.pdf")));
        impressora.setPageSize(QPageSize(QPageSize::A4));
        impressora.setFullPage(true);
    }

    // Every caption (bold) and text fits its column; the table fits the page.
    void ConfereQueCabe(const TLayoutImpressao &lay)
    {
        const QFontMetricsF fm(lay.fonte, &impressora), fmTitulo(lay.fonteNegrito, &impressora);
        ASSERT_EQ(lay.colunas.size(), size_t(cds->Fields().Count()));
        EXPECT_LE(lay.LarguraTabela() * lay.escala, lay.larguraUtil + 0.01);
        TcxGridDataModel *modelo = f->view->Model();
        ASSERT_EQ(lay.textos.size(), size_t(modelo->rowCount()));
        for (size_t c = 0; c < lay.colunas.size(); ++c) {
            const TLayoutImpressao::Coluna &col = lay.colunas[c];
            EXPECT_LE(fmTitulo.horizontalAdvance(col.titulo) + 2 * lay.folga, col.largura) << col.titulo.toStdString();
            for (size_t r = 0; r < lay.textos.size(); ++r) {
                const QString &texto = lay.textos[r][int(c)];
                EXPECT_EQ(texto, modelo->data(modelo->index(int(r), int(c)), Qt::DisplayRole).toString());
                EXPECT_LE(fm.horizontalAdvance(texto) + 2 * lay.folga, col.largura) << texto.toStdString();
            }
        }
    }

    QTemporaryDir pasta;
    QPrinter impressora{QPrinter::HighResolution};
    std::unique_ptr<TClientDataSet> cds;
    std::unique_ptr<FormGrade> f;
    TcxDBGridPanelBrevik *barra = nullptr;
};

} // namespace

TEST_F(LayoutImpressaoGrade, EveryTextFitsUnderEachOption)
{
    const struct
    {
        const char *nome;
        int colunas;
        bool ajustar, encolher, paisagem;
        int larguraGrade; // screen pixels of every column; 0 keeps the best fit
        bool reduz;       // the table is scaled down to the page
        bool preenche;    // the columns fill the page width
    } casos[] = {
        {"ajustar, cabe", 3, true, false, false, 0, false, true},
        {"ajustar, largo", 10, true, false, false, 0, true, true},
        {"ajustar, largo em paisagem", 10, true, false, true, 0, true, true},
        {"encolher, colunas estreitas", 10, false, true, false, 20, true, true},
        {"encolher, cabe", 3, false, true, false, 0, false, false},
        {"nenhuma, colunas estreitas", 3, false, false, false, 15, false, false},
        {"nenhuma, largo", 10, false, false, false, 0, true, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        Monta(ResultadoLargo(c.colunas, true));
        if (c.larguraGrade > 0)
            for (int i = 0; i < f->view->ColumnCount(); ++i)
                f->view->Columns(i)->SetWidth(c.larguraGrade);
        barra->AjustarAPagina = c.ajustar;
        barra->EncolherAPagina = c.encolher;
        impressora.setPageOrientation(c.paisagem ? QPageLayout::Landscape : QPageLayout::Portrait);

        const TLayoutImpressao lay = LayoutImpressao(*barra, impressora);
        ConfereQueCabe(lay);
        EXPECT_EQ(lay.escala < 1.0, c.reduz) << lay.escala;
        if (c.preenche) {
            EXPECT_NEAR(lay.LarguraTabela() * lay.escala, lay.larguraUtil, 0.01);
        } else {
            EXPECT_LT(lay.LarguraTabela(), lay.larguraUtil - 1);
        }
        // The money columns as the grid shows them: two decimals, thousands grouped.
        EXPECT_EQ(lay.textos[3][1], QStringLiteral("10.316,40"));
        EXPECT_EQ(lay.textos[0][1], QStringLiteral("1.677,00"));
        // Drawn by it, without a fault.
        TExportacaoGrid::DesenhaRelatorio(*barra, impressora);
        EXPECT_TRUE(TextoPDF(impressora.outputFileName()).contains(QStringLiteral("10.316,40")));
    }
}

// Without a display format the print keeps the grid's general format; with
// the headers off the captions no longer widen their columns.
TEST_F(LayoutImpressaoGrade, TextsAreTheGridsAndOnlyPrintedOnesWidenAColumn)
{
    Monta(ResultadoLargo(2, false));
    barra->AjustarAPagina = false;
    barra->EncolherAPagina = false;
    f->view->Columns(1)->SetWidth(10);
    const TLayoutImpressao comTitulos = LayoutImpressao(*barra, impressora);
    ConfereQueCabe(comTitulos);
    EXPECT_EQ(comTitulos.textos[3][1], QStringLiteral("10316,4"));
    EXPECT_EQ(comTitulos.textos[0][1], QStringLiteral("1677"));

    barra->ImprimirHeaders = false;
    const TLayoutImpressao semTitulos = LayoutImpressao(*barra, impressora);
    EXPECT_LT(semTitulos.colunas[1].largura, comTitulos.colunas[1].largura);
    const QFontMetricsF fm(semTitulos.fonte, &impressora);
    EXPECT_GE(semTitulos.colunas[1].largura, fm.horizontalAdvance(QStringLiteral("10316,4")) + 2 * semTitulos.folga);
}
