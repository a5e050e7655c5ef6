// The data grid driven as a user does: title clicks that sort, Ctrl + right
// click that freezes, right click that renames, the selection column and its
// mark-all, and the zebra and check-box painting.
#include "dbgrid_apoio.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace dbgridteste;

namespace {

// Adds nothing to ComBanco; it only gives these tests their own name.
class DBGridInteracao : public ComBanco
{
};

// Display texts of one field for each record by position, so the list follows the dataset's
// current index order.
QStringList Valores(TDataSet *ds, const QString &campo)
{
    QStringList r;
    for (int i = 0; i < ds->RecordCount(); ++i)
        r << ds->DisplayTextAt(i, ds->FieldByName(campo)->Index());
    return r;
}

// The sort key on a title click: plain VALOR; VALOR_ORD when that field exists, even with
// _ORDEMLINHA present; _ORDEMLINHA ahead of the clicked field when only it exists; a fixed leading
// field ahead of it, with the spaces around " EMPRESA " ignored; and a fixed list with a semicolon
// names no one field, so plain VALOR is used.
TEST_F(DBGridInteracao, TitleClickSortsByTheColumnTheSortFieldsOrTheFixedLeadingField)
{
    const struct
    {
        const char *caso;
        QStringList extras;
        const char *fixa;
        const char *chave;
    } casos[] = {
        {"plain", {}, "", "VALOR"},
        {"VALOR_ORD", {"VALOR_ORD", "_ORDEMLINHA"}, "", "VALOR_ORD"},
        {"_ORDEMLINHA", {"_ORDEMLINHA"}, "", "_ORDEMLINHA;VALOR"},
        {"fixed leading field", {"EMPRESA"}, " EMPRESA ", "EMPRESA;VALOR"},
        {"fixed leading list names no field", {"EMPRESA"}, "EMPRESA;CODIGO", "VALOR"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case has its own dataset, since the extra fields differ.
        auto cds = CriaItens({"C", "A", "B"}, c.extras);
        FormItens f(cds.get(), banco.conexao.get());
        f.grid->SetCamposOrdenacaoFixa(QString::fromUtf8(c.fixa));
        f.Pinta();
        // Column 3, row 0 is VALOR's title.
        f.Clica(3, 0);  // VALOR's title
        EXPECT_EQ(cds->IndexFieldNames(), QString::fromUtf8(c.chave));
        // Only the clicked column's title gets the "[*]" mark, whatever key was used; the other
        // titles stay as FormItens set them.
        EXPECT_EQ(f.Coluna("CODIGO")->Title().Caption(), QStringLiteral("CODIGO"));
        EXPECT_EQ(f.Coluna("NOME")->Title().Caption(), QStringLiteral("Nome"));
        EXPECT_EQ(f.Coluna("VALOR")->Title().Caption(), QStringLiteral("VALOR[*]"));
    }
}

TEST_F(DBGridInteracao, TheMarkFollowsTheSortedColumnAndRowsFollowTheOrder)
{
    auto cds = CriaItens({"C", "A", "B"});
    FormItens f(cds.get(), banco.conexao.get());
    f.Pinta();
    // Sorting by VALOR orders the records B, A, C by name; a click on NOME then sorts them A, B,
    // C.
    f.Clica(3, 0);
    EXPECT_EQ(Valores(cds.get(), "NOME"), QStringList({"B", "A", "C"}));
    f.Clica(2, 0);
    EXPECT_EQ(Valores(cds.get(), "NOME"), QStringList({"A", "B", "C"}));
    // The mark moves to the newly sorted column and is taken off the old one.
    EXPECT_EQ(f.Coluna("NOME")->Title().Caption(), QStringLiteral("Nome[*]"));
    EXPECT_EQ(f.Coluna("VALOR")->Title().Caption(), QStringLiteral("VALOR"));
    // Row 0 of the model shows the dataset's first record in the new order.
    EXPECT_EQ(f.grid->model()->index(0, 2).data().toString(), QStringLiteral("A"));
    // The saved title never carries the mark.
    for (const auto &l : LeLinhas(banco.db.database()))
        EXPECT_FALSE(l.titulo.contains(QStringLiteral("[*]"))) << l;
}

TEST_F(DBGridInteracao, AColumnWithoutAFieldNeitherSortsNorTakesTheMark)
{
    auto cds = CriaItens({"C", "A", "B"});
    // FALTA names no field of the dataset.
    FormItens f(cds.get(), banco.conexao.get(), QStringLiteral("frmTeste"), {"CODIGO", "NOME", "VALOR", "FALTA"});
    f.Pinta();
    f.Clica(3, 0);
    ASSERT_EQ(cds->IndexFieldNames(), QStringLiteral("VALOR"));
    // Clicking FALTA's title keeps the previous key and mark and shows no message.
    f.Clica(4, 0);
    EXPECT_EQ(cds->IndexFieldNames(), QStringLiteral("VALOR"));
    EXPECT_EQ(f.Coluna("VALOR")->Title().Caption(), QStringLiteral("VALOR[*]"));
    EXPECT_EQ(f.Coluna("FALTA")->Title().Caption(), QStringLiteral("FALTA"));
    EXPECT_TRUE(dialogos->Calls().empty());
}

TEST_F(DBGridInteracao, NoSortWithoutOrdenarOrOnTheSelectionColumn)
{
    auto cds = CriaItens({"C", "A", "B"}, {"SEL"});
    {
        FormItens f(cds.get(), banco.conexao.get());
        f.grid->SetOrdenar(false);
        f.Pinta();
        // With Ordenar off a title click leaves the index empty.
        f.Clica(2, 0);
        EXPECT_EQ(cds->IndexFieldNames(), QString());
    }
    TImageList imagens;
    FormItens f(cds.get(), banco.conexao.get(), QStringLiteral("frmTeste"), {"SEL", "NOME"});
    f.grid->SetGridSelecao(true);
    f.grid->SetImageListSelecao(&imagens);
    f.Pinta();
    // Column 1 is SEL here; clicking its title leaves the dataset unsorted.
    f.Clica(1, 0);  // the selection column's title does not switch sorting on
    EXPECT_EQ(cds->IndexFieldNames(), QString());
}

// Ctrl with a right click on a title sets FixedCols to the clicked column plus one, clamped to the
// three data columns: column 2 gives 3, the indicator gives 1, column 1 gives 2 and column 3 gives
// 3. No input dialog is shown, unlike a plain right click.
TEST_F(DBGridInteracao, CtrlRightClickFreezesUpToTheClickedColumn)
{
    auto cds = CriaItens({"A", "B"});
    FormItens f(cds.get(), banco.conexao.get());
    f.Pinta();
    const struct
    {
        int coluna;
        int fixas;
    } casos[] = {{2, 3}, {0, 1}, {1, 2}, {3, 3}};
    for (const auto &c : casos) {
        f.Clica(c.coluna, 0, Qt::RightButton, Qt::ControlModifier);
        EXPECT_EQ(f.grid->FixedCols(), c.fixas) << "column " << c.coluna;
    }
    EXPECT_TRUE(dialogos->Calls().empty());
    // A left click elsewhere keeps the frozen columns.
    f.Clica(1, 1);
    EXPECT_EQ(f.grid->FixedCols(), 3);
    const auto linhas = LeLinhas(banco.db.database());
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[1].fixo, QStringLiteral("S"));
    EXPECT_EQ(linhas[2].fixo, QStringLiteral("N"));
}

// Language 3 falls back to the Portuguese texts; each case cancels the dialog.
TEST_F(DBGridInteracao, RightClickAsksForTheTitleInTheGridsLanguage)
{
    const struct
    {
        int idioma;
        const char *titulo, *pergunta;
    } casos[] = {
        {1, "Rótulo da Coluna", "Informe o Rótulo da Coluna"},
        {2, "Rótulo de la Columna", "Informe el Rótulo de la Columna"},
        {3, "Rótulo da Coluna", "Informe o Rótulo da Coluna"},
    };
    auto cds = CriaItens({"A"});
    for (const auto &c : casos) {
        dialogos->Clear();
        // Deleting the saved rows makes each case start from the designed titles.
        banco.db.exec(QStringLiteral("delete from GER_USUARIO_GRID"));
        FormItens f(cds.get(), banco.conexao.get());
        f.grid->SetIdioma(c.idioma);
        f.Pinta();
        dialogos->Enqueue(ui::DialogAnswer::Cancel());
        f.Clica(2, 0, Qt::RightButton);
        ASSERT_EQ(dialogos->Calls().size(), 1u);
        EXPECT_EQ(dialogos->Calls()[0].kind, ui::DialogCallKind::Input);
        EXPECT_EQ(dialogos->Calls()[0].caption, QString::fromUtf8(c.titulo));
        EXPECT_EQ(dialogos->Calls()[0].text, QString::fromUtf8(c.pergunta));
        // The dialog is offered the current caption, sort mark included.
        EXPECT_EQ(dialogos->Calls()[0].value, QStringLiteral("Nome[*]"));
        EXPECT_EQ(f.Coluna("NOME")->Title().Caption(), QStringLiteral("Nome[*]"));  // cancelled: kept
    }
}

TEST_F(DBGridInteracao, ATitleTypedWithAQuoteIsStoredAndReadBack)
{
    auto cds = CriaItens({"A"});
    {
        // This form is destroyed at the end of the block after its mouse-up saved; g then reads
        // the saved title at its first painting.
        FormItens f(cds.get(), banco.conexao.get());
        f.Pinta();
        dialogos->Enqueue(ui::DialogAnswer::Text(QStringLiteral("D'Ávila")));
        // The typed title is applied at once and saved, quote included, at the click's mouse-up.
        f.Clica(2, 0, Qt::RightButton);
        EXPECT_EQ(f.Coluna("NOME")->Title().Caption(), QStringLiteral("D'Ávila"));
    }
    const auto linhas = LeLinhas(banco.db.database());
    // Three saved rows, one per column; row 1 is NOME.
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[1].titulo, QStringLiteral("D'Ávila"));
    FormItens g(cds.get(), banco.conexao.get());
    g.Pinta();
    EXPECT_EQ(g.Coluna("NOME")->Title().Caption(), QStringLiteral("D'Ávila"));
}

// Image 0 red (unchecked), image 1 green (checked).
struct ImagensSelecao : TImageList
{
    // Two solid 8x8 pixmaps, so any pixel inside a drawn image tells which one was drawn.
    ImagensSelecao()
    {
        for (QColor cor : {QColor(Qt::red), QColor(Qt::green)}) {
            QPixmap p(8, 8);
            p.fill(cor);
            Add(p);
        }
    }
};

TEST_F(DBGridInteracao, SelectionColumnTogglesAndMarkAllComesBackToTheRecord)
{
    auto cds = CriaItens({"A", "B", "C", "D"}, {"SEL"});
    ImagensSelecao imagens;
    FormItens f(cds.get(), banco.conexao.get(), QStringLiteral("frmTeste"), {"SEL", "CODIGO", "NOME"});
    f.grid->SetGridSelecao(true);
    f.grid->SetImageListSelecao(&imagens);
    f.grid->SetFixedCols(1);
    f.Pinta();
    // Column 1 is SEL because of the indicator; clicking record 2's cell flips its mark and moves
    // the cursor to record 2.
    f.Clica(1, 2);  // record 2's check box
    auto marcados = [&]() {
        QList<bool> r;
        for (int i = 0; i < cds->RecordCount(); ++i)
            r << cds->ValueAt(i, cds->FieldByName("SEL")->Index()).toBool();
        return r;
    };
    EXPECT_EQ(marcados(), QList<bool>({false, true, false, false}));
    EXPECT_EQ(cds->RecNo(), 2);
    QImage img = f.Pinta();
    const QRect r1 = f.grid->CellRect(1, 1), r2 = f.grid->CellRect(1, 2);
    // The pixel 12 right and 3 down from the cell's corner falls inside the drawn image: unmarked
    // record 1 shows image 0, marked record 2 shows image 1.
    EXPECT_EQ(QColor(img.pixel(r1.left() + 12, r1.top() + 3)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(r2.left() + 12, r2.top() + 3)), QColor(Qt::green));
    // The selection column's title is blank.
    EXPECT_EQ(f.Coluna("SEL")->Title().Caption(), QString());

    cds->SetRecNo(3);
    // MarcarTodos sets SEL on every record and returns the cursor to record 3; DesMarcarTodos does
    // the same with false.
    f.grid->MarcarTodos();
    EXPECT_EQ(marcados(), QList<bool>({true, true, true, true}));
    EXPECT_EQ(cds->RecNo(), 3);
    EXPECT_EQ(f.grid->DataSource(), f.fonte);
    f.grid->DesMarcarTodos();
    EXPECT_EQ(marcados(), QList<bool>({false, false, false, false}));
    EXPECT_EQ(cds->RecNo(), 3);

    // Not a selection grid: clicks and mark-all leave SEL alone.
    f.grid->SetGridSelecao(false);
    // With the selection off, the click on SEL and MarcarTodos change no mark.
    f.Clica(1, 1);
    f.grid->MarcarTodos();
    EXPECT_EQ(marcados(), QList<bool>({false, false, false, false}));
}

TEST_F(DBGridInteracao, EvenRecordsArePaintedInTheZebraColour)
{
    auto cds = CriaItens({"A", "B", "C"});
    FormItens f(cds.get(), banco.conexao.get());
    QImage img = f.Pinta();
    // Samples the VALOR cell 2 pixels in and 1 down, away from any text.
    auto fundo = [&](int registro) {
        const QRect r = f.grid->CellRect(3, registro);
        return QColor(img.pixel(r.left() + 2, r.top() + 1));
    };
    // Record 2 is even and gets the zebra colour; records 1 and 3 do not.
    EXPECT_EQ(fundo(2), QColor(223, 239, 255));
    EXPECT_NE(fundo(1), QColor(223, 239, 255));
    EXPECT_NE(fundo(3), QColor(223, 239, 255));
    // With zebra off no record gets it.
    f.grid->SetZebrar(false);
    img = f.Pinta();
    EXPECT_NE(fundo(2), QColor(223, 239, 255));
}

} // namespace
