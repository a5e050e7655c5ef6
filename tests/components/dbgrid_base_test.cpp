// The data-aware grid base: its model under Qt's model tester, the cursor
// following clicks and the dataset following the cursor, columns moved and
// sized from the title row, default columns, a detached source, frozen
// column bounds and cell coordinates.
#include "dbgrid_apoio.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

using namespace dbgridteste;

namespace {

// A grid that records the handlers the base calls.
class GridRegistra : public TDBGrid
{
public:
    using TDBGrid::TDBGrid;
    // Handler calls in the order the base made them, one text per call; the tests compare whole
    // lists, so an extra or a missing call fails them.
    QStringList chamadas;

protected:
    // None of the overrides calls TDBGrid's own handler; each only appends the column's field
    // name, or the two header indexes of a move, to chamadas.
    void TitleClick(TColumn *c) override { chamadas << "TitleClick " + c->FieldName(); }
    void CellClick(TColumn *c) override { chamadas << "CellClick " + c->FieldName(); }
    void ColWidthsChanged() override { chamadas << QStringLiteral("ColWidthsChanged"); }
    void ColumnMoved(int de, int para) override { chamadas << QStringLiteral("ColumnMoved %1 %2").arg(de).arg(para); }
};

// Owns the form and the data source; the grid is created with the form as its Qt parent, so the
// form deletes it.
struct FormBase
{
    QWidget form;
    TDataSource fonte;
    GridRegistra *grid;
    explicit FormBase(TDataSet *ds)
    {
        form.setObjectName(QStringLiteral("frmBase"));
        form.resize(500, 250);
        grid = new GridRegistra(&form);
        grid->setGeometry(0, 0, 500, 250);
        fonte.SetDataSet(ds);
        grid->SetDataSource(&fonte);
        form.show();
        // Handles the pending show and resize events so that CellRect and childAt work on the
        // laid-out grid.
        QApplication::processEvents();
    }
    // Field names in the grid's column order; Columns() has no entry for the indicator, so a grid
    // with four model columns yields three names.
    QStringList Campos() const
    {
        QStringList r;
        for (int i = 0; i < grid->Columns().Count(); ++i)
            r << grid->Columns()[i]->FieldName();
        return r;
    }
    // col and row are grid cells, with 0 for the indicator column and for the title row; the click
    // goes to the child widget under the cell's centre (header or viewport), with the point mapped
    // into it, since that child takes the mouse events. ASSERT_NE returns from this helper only,
    // so the test goes on after a miss.
    void Clica(int col, int row)
    {
        const QPoint p = grid->CellRect(col, row).center();
        QWidget *w = grid->childAt(p);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFrom(grid, p));
    }
};

TEST(DBGridBase, ModelStaysConsistentThroughDatasetChanges)
{
    auto cds = CriaItens({"C", "A", "B"});
    FormBase f(cds.get());
    // Warning mode turns each model rule the tester finds broken into a Qt warning instead of
    // stopping the test, so the later expectations still run.
    QAbstractItemModelTester tester(f.grid->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(f.grid->model()->rowCount(), 3);
    EXPECT_EQ(f.grid->model()->columnCount(), 4);  // indicator + default columns
    cds->AppendRecord({4, QStringLiteral("D"), 1.0});
    // Sorting C, A, B, D by NOME puts A in row 0; column 2 is NOME because column 0 is the
    // indicator and column 1 is CODIGO.
    cds->SetIndexFieldNames(QStringLiteral("NOME"));
    EXPECT_EQ(f.grid->model()->index(0, 2).data().toString(), QStringLiteral("A"));
    cds->First();
    // The first record in NOME order is A; deleting it leaves three of the four.
    cds->Delete();
    EXPECT_EQ(f.grid->model()->rowCount(), 3);
    cds->SetFilter(QStringLiteral("NOME = 'B'"));
    cds->SetFiltered(true);
    EXPECT_EQ(f.grid->model()->rowCount(), 1);
    cds->SetFiltered(false);
    EXPECT_EQ(f.grid->model()->rowCount(), 3);
    cds->Close();
    // A closed dataset has no rows, yet the default columns stay as they were.
    EXPECT_EQ(f.grid->model()->rowCount(), 0);
    EXPECT_EQ(f.Campos(), QStringList({"CODIGO", "NOME", "VALOR"}));
}

TEST(DBGridBase, ClicksMoveTheCursorAndTheCursorMovesTheCurrentRow)
{
    auto cds = CriaItens({"A", "B", "C"});
    FormBase f(cds.get());
    // Cell (2, 3) is NOME in the third record, since row 0 is the title row; RecNo counts from 1,
    // so it becomes 3.
    f.Clica(2, 3);
    EXPECT_EQ(cds->RecNo(), 3);
    EXPECT_EQ(f.grid->chamadas, QStringList({"CellClick NOME"}));
    // A title click calls TitleClick and leaves the cursor on record 3.
    f.Clica(3, 0);
    EXPECT_EQ(f.grid->chamadas.last(), QStringLiteral("TitleClick VALOR"));
    EXPECT_EQ(cds->RecNo(), 3);
    cds->First();
    EXPECT_EQ(f.grid->currentIndex().row(), 0);
    // A click on the indicator is no column's click.
    const int antes = f.grid->chamadas.size();
    // Column 0 is the indicator: clicking it adds no handler call.
    f.Clica(0, 2);
    EXPECT_EQ(f.grid->chamadas.size(), antes);
}

TEST(DBGridBase, TitleRowMovesAndSizesColumnsButNeverTheIndicator)
{
    auto cds = CriaItens({"A"});
    FormBase f(cds.get());
    auto *titulos = f.grid->horizontalHeader();
    // Header sections count the indicator as section 0, so section 3 is VALOR and section 1 is
    // CODIGO's place.
    titulos->moveSection(3, 1);  // VALOR dragged to the front
    EXPECT_EQ(f.Campos(), QStringList({"VALOR", "CODIGO", "NOME"}));
    EXPECT_EQ(f.grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("VALOR"));
    // The grid reorders Columns and puts the header back in logical order, so visual and logical
    // indexes agree again.
    EXPECT_EQ(titulos->visualIndex(1), 1);  // the header shows the column order again
    // A move into section 0 is refused: the order stays and no ColumnMoved is recorded, as the
    // final list shows.
    titulos->moveSection(2, 0);  // nothing goes before the indicator
    EXPECT_EQ(f.Campos(), QStringList({"VALOR", "CODIGO", "NOME"}));
    // After the move, section 2 is column index 1, which is now CODIGO, so the new width goes to
    // that column.
    titulos->resizeSection(2, 120);
    EXPECT_EQ(f.grid->Columns()[1]->Width(), 120);
    EXPECT_EQ(f.grid->chamadas, QStringList({"ColumnMoved 3 1", "ColWidthsChanged"}));
}

TEST(DBGridBase, DefaultColumnsFollowTheFieldsUntilColumnsAreAdded)
{
    auto cds = CriaItens({"A"});
    auto outro = CriaItens({"B"}, {"EXTRA"});
    FormBase f(cds.get());
    // Padrao is true while the columns are the ones built from the dataset's fields.
    EXPECT_TRUE(f.grid->Columns().Padrao());
    // Changing a default column's width does not stop the columns from being rebuilt for the next
    // dataset, which brings EXTRA as a fourth column.
    f.grid->Columns()[0]->SetWidth(90);
    f.fonte.SetDataSet(outro.get());
    EXPECT_EQ(f.Campos(), QStringList({"CODIGO", "NOME", "VALOR", "EXTRA"}));
    f.grid->SetDataSource(nullptr);  // detached: the columns stay, no rows
    EXPECT_EQ(f.Campos(), QStringList({"CODIGO", "NOME", "VALOR", "EXTRA"}));
    EXPECT_EQ(f.grid->model()->rowCount(), 0);
    f.grid->SetDataSource(&f.fonte);
    EXPECT_EQ(f.grid->model()->rowCount(), 1);
    // Once a column is added the set is no longer default: the next dataset change keeps only the
    // added NOME column instead of rebuilding from the fields.
    f.grid->Columns().Add()->SetFieldName(QStringLiteral("NOME"));
    EXPECT_FALSE(f.grid->Columns().Padrao());
    f.fonte.SetDataSet(cds.get());
    EXPECT_EQ(f.Campos(), QStringList({"NOME"}));
}

// The cases show the clamp: below 1 gives 1 and above the three data columns gives 3, so the count
// includes the indicator but never exceeds Columns().Count().
TEST(DBGridBase, FixedColsStayBetweenOneAndTheColumnCount)
{
    auto cds = CriaItens({"A"});
    FormBase f(cds.get());
    const struct
    {
        int pedido, obtido;
    } casos[] = {{0, 1}, {-3, 1}, {2, 2}, {3, 3}, {4, 3}, {40, 3}};
    for (const auto &c : casos) {
        f.grid->SetFixedCols(c.pedido);
        EXPECT_EQ(f.grid->FixedCols(), c.obtido) << c.pedido;
    }
}

TEST(DBGridBase, MouseCoordNamesTitlesIndicatorCellsAndNothing)
{
    auto cds = CriaItens({"A", "B"});
    FormBase f(cds.get());
    // Two frozen columns, so the check covers cells on both sides of the frozen boundary, titles
    // and indicator included.
    f.grid->SetFixedCols(2);
    for (int col : {0, 1, 2, 3})
        for (int row : {0, 1, 2}) {
            const QPoint p = f.grid->CellRect(col, row).center();
            const TGridCoord c = f.grid->MouseCoord(p.x(), p.y());
            EXPECT_EQ(c.X, col) << col << "," << row;
            EXPECT_EQ(c.Y, row) << col << "," << row;
        }
    // The grid is 250 high with a title row and two records, so (480, 240) lies below the last
    // record and Y is -1.
    const TGridCoord fora = f.grid->MouseCoord(480, 240);  // below the last record
    EXPECT_EQ(fora.Y, -1);
}

} // namespace
