// The configurable grid without a database: columns over a client dataset,
// styles and zebra rows, the tag block, the designed layout and the chart
// value-caption settings.
#include "grid_apoio.h"

#include "components/cxDBGridBrevik.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace gridteste;

namespace {

// Each test gets a fresh four-record dataset and a form whose grid is built over it. TearDown
// drops the form before the dataset, so the view goes before the data it reads.
class GridGrade : public ComDialogos
{
protected:
    void SetUp() override
    {
        cds = CriaResultado(nullptr);
        f = std::make_unique<FormGrade>(cds.get());
    }
    void TearDown() override
    {
        f.reset();
        cds.reset();
    }
    // Reads the Qt::BackgroundRole brush's colour of one cell in the view's model, column 0 by
    // default.
    QColor Fundo(int linha, int coluna = 0)
    {
        return f->view->Model()->data(f->view->Model()->index(linha, coluna), Qt::BackgroundRole).value<QBrush>().color();
    }

    std::unique_ptr<TClientDataSet> cds;
    std::unique_ptr<FormGrade> f;
};

// The model mirrors the dataset: four fields give four columns headed by the field names. Float
// cells are right-aligned and use a decimal comma.
TEST_F(GridGrade, ColumnsFollowTheDatasetFieldsAndShowItsRecords)
{
    auto *m = f->view->Model();
    ASSERT_EQ(m->columnCount(), 4);
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("ITEM_ESTOQUE_PUB"));
    EXPECT_EQ(m->data(m->index(2, 1)).toString(), QStringLiteral("PECA-3"));
    // Record 0's QUANTIDADE is 0 - 1.5 = -1.5 as CriaResultado builds it, shown as "-1,5".
    EXPECT_EQ(m->data(m->index(0, 2)).toString(), QStringLiteral("-1,5"));
    EXPECT_EQ(m->data(m->index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
    // Best fit gave every column room for its caption.
    EXPECT_GT(f->view->Columns(1)->Width(), 64);

    // A new record in the dataset shows without rebuilding the view.
    cds->AppendRecord({1, QStringLiteral("PECA-NOVA"), 1.0, 2.0});
    EXPECT_EQ(m->rowCount(), 5);
    EXPECT_EQ(f->view->RecordCount(), 5);

    // The tree's current row follows the dataset's cursor.
    cds->First();
    cds->Next();
    EXPECT_EQ(f->view->TreeView()->currentIndex().row(), 1);
    f->view->TreeView()->setCurrentIndex(m->index(3, 0));
    // RecNo counts from 1, so selecting tree row 3 puts the cursor on record 4.
    EXPECT_EQ(cds->RecNo(), 4);
}

// Descending by VALOR puts record 3 (VALOR 40, "PECA-4") first, and Registro maps that row back to
// record 3. The dataset's own order is untouched, so First still gives "PECA-1".
TEST_F(GridGrade, SortingReordersRowsWithoutTouchingTheDataset)
{
    auto *m = f->view->Model();
    auto *valor = f->view->FindItemByName(QStringLiteral("VALOR"));
    valor->SetSortOrder(TcxDataSortOrder::soDescending);
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("PECA-4"));
    EXPECT_EQ(m->Registro(m->index(0, 1)), 3);
    // A click on the header sorts ascending first, then flips.
    f->view->TreeView()->header()->sectionClicked(valor->Index());
    EXPECT_EQ(valor->SortOrder(), TcxDataSortOrder::soAscending);
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("PECA-1"));
    cds->First();
    EXPECT_EQ(cds->FieldByName(QStringLiteral("ITEM_ESTOQUE_PUB"))->AsString(), QStringLiteral("PECA-1"));
}

// Without zebra, odd rows use the normal style, which is white. The zebra style already holds
// 15918295, ready for SetZebrar.
TEST_F(GridGrade, NewGridHasZebraOffAndOddRowsWhite)
{
    EXPECT_FALSE(f->grade->Zebrar());
    EXPECT_EQ(f->view->StyleContentOdd(), f->grade->cxEstiloNormal);
    EXPECT_EQ(f->grade->cxEstiloNormal->Color(), cx::clWhite);
    EXPECT_EQ(f->grade->cxEstiloZebrado->Color(), 15918295);
    EXPECT_EQ(Fundo(1), QColor(Qt::white));
    // Even rows keep the data-row style (default colour: no brush).
    EXPECT_FALSE(f->view->Model()->data(f->view->Model()->index(0, 0), Qt::BackgroundRole).isValid());
}

// Zebra swaps only the odd-row style. Even rows follow the line style, so yellow in cxEstiloLinha
// recolours row 0 while row 1 keeps the zebra colour. Switching zebra off brings white back.
TEST_F(GridGrade, ZebraOnPaintsOddRowsWithTheZebraStyle)
{
    f->grade->SetZebrar(true);
    EXPECT_EQ(f->view->StyleContentOdd(), f->grade->cxEstiloZebrado);
    EXPECT_EQ(Fundo(1), QColor(215, 228, 242));
    EXPECT_EQ(Fundo(3), QColor(215, 228, 242));
    f->grade->cxEstiloLinha->SetColor(cx::clYellow);
    EXPECT_EQ(Fundo(0), QColor(Qt::yellow));
    EXPECT_EQ(Fundo(1), QColor(215, 228, 242));
    f->grade->SetZebrar(false);
    EXPECT_EQ(Fundo(1), QColor(Qt::white));
}

// With a chart as the active view, SetZebrar records the flag but leaves the table view's odd rows
// on the normal style.
TEST_F(GridGrade, ZebraOnAChartViewOnlyStoresTheValue)
{
    auto *grafico = f->grade->CreateChartView(QStringLiteral("gdrGrafico"));
    auto *nivel = f->grade->CreateLevel(QStringLiteral("lvlGrafico"), grafico);
    f->grade->SetActiveLevel(nivel);
    ASSERT_EQ(f->grade->ActiveView(), grafico);
    f->grade->SetZebrar(true);
    EXPECT_TRUE(f->grade->Zebrar());
    EXPECT_EQ(f->view->StyleContentOdd(), f->grade->cxEstiloNormal);
}

// The colour names map to Qt colours: clAqua shows as cyan and clLime as green. Grouping by
// EMPRESA, where every record holds 1, leaves one group row captioned "EMPRESA : 1" holding all
// four records.
TEST_F(GridGrade, HeaderAndGroupColoursComeFromTheStyles)
{
    f->grade->cxEstiloTitulo->SetColor(cx::clAqua);
    EXPECT_EQ(f->view->Model()->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
              QColor(Qt::cyan));
    f->view->Columns(0)->SetGroupIndex(0); // group by EMPRESA
    f->grade->cxEstiloGrupo->SetColor(cx::clLime);
    auto *m = f->view->Model();
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_TRUE(m->EhGrupo(m->index(0, 0)));
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), QStringLiteral("EMPRESA : 1"));
    EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::green));
    EXPECT_EQ(m->rowCount(m->index(0, 0)), 4);
}

// Tags come in a fixed order, each on its own CRLF-ended line, with a CRLF after the closing tag
// too. Colours go through ColorToString, so 15918295 becomes "$00F2E4D7" and RGB 255, 0, 1 becomes
// "$000100FF".
TEST_F(GridGrade, StringConfigAuxiliarIsTheExactTagBlock)
{
    EXPECT_EQ(f->grade->StringConfigAuxiliar(),
              QStringLiteral("<CONFIGURACAO>\r\n<COR-BKG-TITULO>clDefault</COR-BKG-TITULO>\r\n"
                             "<COR-BKG-GRUPO>clDefault</COR-BKG-GRUPO>\r\n<COR-BKG-LINHA>clDefault</COR-BKG-LINHA>\r\n"
                             "<COR-BKG-TOTTITULO>clDefault</COR-BKG-TOTTITULO>\r\n<LEG-BKG-VALOR>0</LEG-BKG-VALOR>\r\n"
                             "</CONFIGURACAO>\r\n"));
    f->grade->cxEstiloTitulo->SetColor(15918295);
    f->grade->cxEstiloGrupo->SetColor(cx::clWhite);
    f->grade->cxEstiloLinha->SetColor(cx::clBtnFace);
    f->grade->cxEstiloTotalTitulo->SetColor(cx::RGBParaCor(255, 0, 1));
    f->grade->SetLegendaValor(4);
    EXPECT_EQ(f->grade->StringConfigAuxiliar(),
              QStringLiteral("<CONFIGURACAO>\r\n<COR-BKG-TITULO>$00F2E4D7</COR-BKG-TITULO>\r\n"
                             "<COR-BKG-GRUPO>clWhite</COR-BKG-GRUPO>\r\n<COR-BKG-LINHA>clBtnFace</COR-BKG-LINHA>\r\n"
                             "<COR-BKG-TOTTITULO>$000100FF</COR-BKG-TOTTITULO>\r\n<LEG-BKG-VALOR>4</LEG-BKG-VALOR>\r\n"
                             "</CONFIGURACAO>\r\n"));
}

// Two grabs and an event pass give the grid more than one paint, yet the tab list names
// gdrResultado once.
TEST_F(GridGrade, FirstPaintCapturesTheDesignedLayoutOnce)
{
    int restauracoes = 0;
    f->grade->AfterRestore = [&](QObject *) { ++restauracoes; };
    f->form->show();
    f->grade->grab();
    f->grade->grab();
    QApplication::processEvents();
    EXPECT_EQ(f->grade->ListaAbasCriadas(), QStringLiteral("<gdrResultado>"));
    // No connection: the default configuration is not read (and nothing is reported).
    EXPECT_EQ(restauracoes, 0);
    EXPECT_TRUE(dialogos->Calls().empty());

    // The user changes the layout; "clear" brings the designed one back.
    TcxGridDBColumn *empresa = f->view->Columns(0);
    TcxGridDBColumn *item = f->view->Columns(1);
    const int larguraItem = item->Width();
    empresa->SetIndex(3);
    empresa->SetVisible(false);
    item->SetWidth(300);
    f->grade->cxEstiloLinha->SetColor(cx::clRed);
    f->grade->SetLegendaValor(2);
    // Clearing restores what the first paint captured: column order, visibility, width, line
    // colour and the legend setting.
    f->grade->LimpaConfiguracao();
    EXPECT_EQ(empresa->Index(), 0);
    EXPECT_TRUE(empresa->Visible());
    EXPECT_EQ(item->Width(), larguraItem);
    EXPECT_EQ(f->grade->cxEstiloLinha->Color(), cx::clDefault);
    EXPECT_EQ(f->grade->LegendaValor(), 0);
}

// With no paint, no designed layout was captured, so clearing neither throws nor reverts the
// hidden column or the red line colour.
TEST_F(GridGrade, LimpaConfiguracaoOnAViewNeverPaintedChangesNothing)
{
    f->view->Columns(0)->SetVisible(false);
    f->grade->cxEstiloLinha->SetColor(cx::clRed);
    EXPECT_NO_THROW(f->grade->LimpaConfiguracao());
    EXPECT_FALSE(f->view->Columns(0)->Visible());
    EXPECT_EQ(f->grade->cxEstiloLinha->Color(), cx::clRed);
}

// The legend setting picks a value caption position per diagram kind when
// AjustaPropriedadesDefault runs. 0 hides captions and 1 centres them all. From 2 to 4, column and
// bar agree, while pie and line/area each take their own positions.
TEST_F(GridGrade, ChartLegendSettingsSetTheCaptionPositions)
{
    using P = TcxGridChartValueCaptionPosition;
    using K = TcxGridChartDiagramKind;
    auto *grafico = f->grade->CreateChartView(QStringLiteral("gdrGrafico"));
    f->grade->SetActiveLevel(f->grade->CreateLevel(QStringLiteral("lvlGrafico"), grafico));
    struct Caso
    {
        int setting;
        P pos[5]; // column, bar, pie, line, area
    } casos[] = {
        {0, {P::cppNone, P::cppNone, P::cppNone, P::cppNone, P::cppNone}},
        {1, {P::cppCenter, P::cppCenter, P::cppCenter, P::cppCenter, P::cppCenter}},
        {2, {P::cppInsideBase, P::cppInsideBase, P::cppOutsideEnd, P::cppBelow, P::cppBelow}},
        {3, {P::cppInsideEnd, P::cppInsideEnd, P::cppInsideEnd, P::cppAbove, P::cppAbove}},
        {4, {P::cppOutsideEnd, P::cppOutsideEnd, P::cppOutsideEndWithLeaderLines, P::cppLeft, P::cppLeft}},
        // Outside 0 to 4: positions stay as the previous setting left them.
        {5, {P::cppOutsideEnd, P::cppOutsideEnd, P::cppOutsideEndWithLeaderLines, P::cppLeft, P::cppLeft}},
    };
    for (const auto &c : casos) {
        f->grade->SetLegendaValor(c.setting);
        f->grade->AjustaPropriedadesDefault(false);
        const K kinds[] = {K::dkColumn, K::dkBar, K::dkPie, K::dkLine, K::dkArea};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(grafico->Diagram(kinds[i]).valueCaptionPosition, c.pos[i])
                << "setting " << c.setting << " diagram " << i;
    }
}

// After SetarPadraoGraficoBrevik, the chart has no legend and no toolbox border, keeps the
// customize button and diagram selector, and the grid's detail tabs sit on top.
TEST_F(GridGrade, ChartDefaultsHideTheLegendAndShowTheTabs)
{
    auto *grafico = f->grade->CreateChartView(QStringLiteral("gdrGrafico"));
    f->grade->CreateLevel(QStringLiteral("lvlGrafico"), grafico);
    f->grade->SetarPadraoGraficoBrevik(grafico);
    EXPECT_EQ(grafico->LegendPosition(), TcxGridChartLegendPosition::cppNone);
    EXPECT_FALSE(grafico->ToolBoxBorder());
    EXPECT_TRUE(grafico->ToolBoxCustomizeButton());
    EXPECT_TRUE(grafico->ToolBoxDiagramSelector());
    EXPECT_TRUE(f->grade->DetailTabsTop());
}

// FormGrade cleared NomeFormPai, so FormPai is found from the grid's window. A grid built with no
// parent has neither a form name nor a form.
TEST_F(GridGrade, ParentFormIsFoundByTheGridsWindow)
{
    EXPECT_EQ(f->grade->FormPai, f->form.get());
    TcxDBGridBrevik solta;
    EXPECT_TRUE(solta.NomeFormPai.isEmpty());
    EXPECT_EQ(solta.FormPai, nullptr);
}

} // namespace
