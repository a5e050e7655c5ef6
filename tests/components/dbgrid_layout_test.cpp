// The data grid's column layout in GER_USUARIO_GRID on a Firebird copy:
// written at a mouse-up, read back at the first painting, rows written by
// others (frozen rows, positions past the last column, GRIDDEMANDA), saves
// that fail or must wait, and Shift+R.
#include "dbgrid_apoio.h"

#include <gtest/gtest.h>

using namespace dbgridteste;

namespace {

// Every test starts with records A, B and C; Linhas counts all rows in GER_USUARIO_GRID, for any
// grid.
class DBGridLayout : public ComBanco
{
protected:
    std::unique_ptr<TClientDataSet> cds = CriaItens({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    int Linhas() { return banco.db.scalar(QStringLiteral("select count(*) from GER_USUARIO_GRID")).toInt(); }
};

TEST_F(DBGridLayout, MouseUpSavesTheLayoutAndANewGridReadsItBack)
{
    {
        // The form is destroyed at the end of the block; the rows it saved are what the rest of
        // the test reads.
        FormItens f(cds.get(), banco.conexao.get());
        f.Pinta();
        f.Clica(3, 1);  // a data cell: no sort, just the save of every mouse-up
    }
    // Form and grid names are stored upper-cased, positions count from 0 without the indicator,
    // and CODIGO alone is saved as frozen.
    const std::vector<LinhaLayout> esperado = {
        {7, "FRMTESTE", "DBGITENS", "CODIGO", 0, 60, "S", "CODIGO"},
        {7, "FRMTESTE", "DBGITENS", "NOME", 1, 64, "N", "Nome"},
        {7, "FRMTESTE", "DBGITENS", "VALOR", 2, 64, "N", "VALOR"},
    };
    EXPECT_EQ(LeLinhas(banco.db.database()), esperado);

    // A grid designed otherwise takes the saved order, widths, titles and
    // frozen columns at its first painting.
    FormItens g(cds.get(), banco.conexao.get(), QStringLiteral("frmTeste"),
                {QStringLiteral("VALOR"), QStringLiteral("NOME"), QStringLiteral("CODIGO")});
    // The designed order, width and frozen count all differ from the saved rows, so each
    // expectation below shows that the saved value won.
    g.Coluna(QStringLiteral("CODIGO"))->SetWidth(90);
    g.grid->SetFixedCols(1);
    // estado_gravado turns true at the first painting, when the saved layout is read.
    EXPECT_FALSE(g.grid->estado_gravado);
    g.Pinta();
    EXPECT_TRUE(g.grid->estado_gravado);
    EXPECT_EQ(g.Campos(), QStringList({"CODIGO", "NOME", "VALOR"}));
    EXPECT_EQ(g.Coluna(QStringLiteral("CODIGO"))->Width(), 60);
    EXPECT_EQ(g.Coluna(QStringLiteral("NOME"))->Title().Caption(), QStringLiteral("Nome"));
    // One frozen row plus the indicator gives 2 frozen columns.
    EXPECT_EQ(g.grid->FixedCols(), 2);
    EXPECT_TRUE(dialogos->Calls().empty());
}

// Cases: two S rows freeze the indicator and two columns; no S row keeps the designed 2; positions
// 9 and 3 lie past the last index 2, so the columns keep their places but take width and title;
// four S rows, one for a field the dataset lacks, clamp at 3; a blank title keeps the designed one
// while the width is taken.
TEST_F(DBGridLayout, SavedRowsReadAtFirstPainting)
{
    struct Linha
    {
        const char *campo;
        int posicao, largura;
        const char *fixo, *titulo;
    };
    const struct
    {
        const char *caso;
        const char *grid;
        std::vector<Linha> linhas;
        int fixasDesenho;
        QStringList ordem;
        int fixas;
        int larguraValor;
        QString tituloValor;
    } casos[] = {
        {"two frozen rows", "dbgItens",
         {{"CODIGO", 0, 60, "S", "Cod"}, {"NOME", 1, 70, "S", "Nome"}, {"VALOR", 2, 80, "N", "Valor"}},
         1, {"CODIGO", "NOME", "VALOR"}, 3, 80, "Valor"},
        {"no frozen row keeps the designed count", "dbgItens",
         {{"VALOR", 0, 80, "N", "Valor"}, {"CODIGO", 1, 60, "N", ""}, {"NOME", 2, 70, "N", "Nome"}},
         2, {"VALOR", "CODIGO", "NOME"}, 2, 80, "Valor"},
        {"a position past the last column leaves the column", "dbgItens",
         {{"CODIGO", 9, 60, "N", "Cod"}, {"VALOR", 3, 80, "N", "Valor"}},
         2, {"CODIGO", "NOME", "VALOR"}, 2, 80, "Valor"},
        {"more frozen rows than columns", "dbgItens",
         {{"CODIGO", 0, 60, "S", "C"},
          {"NOME", 1, 60, "S", "N"},
          {"VALOR", 2, 60, "S", "V"},
          {"ANTIGO", 3, 60, "S", "A"}},
         1, {"CODIGO", "NOME", "VALOR"}, 3, 60, "V"},
        {"a blank saved title keeps the title", "dbgItens",
         {{"VALOR", 2, 81, "N", " "}},
         2, {"CODIGO", "NOME", "VALOR"}, 2, 81, "VALOR"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Clearing the table makes each case read only its own rows.
        banco.db.exec(QStringLiteral("delete from GER_USUARIO_GRID"));
        for (const Linha &l : c.linhas)
            InsereLinha(banco.db, l.campo, l.posicao, l.largura, l.fixo, QString::fromUtf8(l.titulo),
                        QString::fromUtf8(c.grid).toUpper());
        FormItens f(cds.get(), banco.conexao.get());
        // The designed frozen count is set before the first painting so each case shows whether
        // the saved rows replace it.
        f.grid->SetFixedCols(c.fixasDesenho);
        f.Pinta();
        EXPECT_EQ(f.Campos(), c.ordem);
        EXPECT_EQ(f.grid->FixedCols(), c.fixas);
        EXPECT_EQ(f.Coluna(QStringLiteral("VALOR"))->Width(), c.larguraValor);
        EXPECT_EQ(f.Coluna(QStringLiteral("VALOR"))->Title().Caption(), c.tituloValor);
    }
    EXPECT_TRUE(dialogos->Calls().empty());
}

TEST_F(DBGridLayout, GridDemandaKeepsTheDesignedTitleOfDemandColumns)
{
    auto ds = CriaItens({QStringLiteral("A")}, {QStringLiteral("DEMANDA_MES")});
    // Saved rows for the GRIDDEMANDA grid: DEMANDA_MES first with the title "Outro" and width 77,
    // NOME second with its own title.
    banco.db.exec(QStringLiteral("insert into GER_USUARIO_GRID values (7, 'FRMTESTE', 'GRIDDEMANDA', 'DEMANDA_MES', "
                                 "'N', 77, 0, 'Outro')"));
    banco.db.exec(QStringLiteral("insert into GER_USUARIO_GRID values (7, 'FRMTESTE', 'GRIDDEMANDA', 'NOME', "
                                 "'N', 50, 1, 'Descrição')"));
    FormItens f(ds.get(), banco.conexao.get(), QStringLiteral("frmTeste"),
                {QStringLiteral("NOME"), QStringLiteral("DEMANDA_MES")});
    // Named so the grid reads the GRIDDEMANDA rows.
    f.grid->setObjectName(QStringLiteral("GRIDDEMANDA"));
    f.Coluna(QStringLiteral("DEMANDA_MES"))->Title().SetCaption(QStringLiteral("Demanda"));
    f.Pinta();
    // The saved order and width apply to DEMANDA_MES, but its designed title stays; NOME takes the
    // saved one.
    EXPECT_EQ(f.Campos(), QStringList({"DEMANDA_MES", "NOME"}));
    EXPECT_EQ(f.Coluna(QStringLiteral("DEMANDA_MES"))->Title().Caption(), QStringLiteral("Demanda"));
    EXPECT_EQ(f.Coluna(QStringLiteral("DEMANDA_MES"))->Width(), 77);
    EXPECT_EQ(f.Coluna(QStringLiteral("NOME"))->Title().Caption(), QStringLiteral("Descrição"));
}

TEST_F(DBGridLayout, AFailedReadIsReportedOnceAndNotRetriedAtEveryPainting)
{
    // Without the table the read at the first painting fails.
    banco.db.exec(QStringLiteral("drop table GER_USUARIO_GRID"));
    FormItens f(cds.get(), banco.conexao.get());
    f.Pinta();
    // grab, repaint and processEvents paint the grid again; the failure is still shown once,
    // because estado_gravado is set even after a failed read.
    f.grid->grab();
    f.grid->viewport()->repaint();
    QApplication::processEvents();
    EXPECT_TRUE(f.grid->estado_gravado);
    ASSERT_EQ(dialogos->Calls().size(), 1u);
    EXPECT_EQ(dialogos->Calls()[0].kind, ui::DialogCallKind::ShowException);
    // The designed columns stay after the failed read.
    EXPECT_EQ(f.Campos(), QStringList({"CODIGO", "NOME", "VALOR"}));
}

TEST_F(DBGridLayout, GridOnAFormOwnedByAnotherKeepsItsOwnFormName)
{
    QWidget dono;
    dono.setObjectName(QStringLiteral("frmDono"));
    {
        // The grid's form has dono as parent, yet the name used is the grid's own form, frmFilho.
        FormItens f(cds.get(), banco.conexao.get(), QStringLiteral("frmFilho"),
                    {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("VALOR")}, &dono);
        EXPECT_EQ(f.grid->NomeFormDono(), QStringLiteral("frmFilho"));
        f.grid->GravaEstado();
        // SetNomeFormPai changes the name for later reads and saves; the rows already written keep
        // FRMFILHO.
        f.grid->SetNomeFormPai(QStringLiteral("frmOutro"));
        EXPECT_EQ(f.grid->NomeFormDono(), QStringLiteral("frmOutro"));
    }
    const auto linhas = LeLinhas(banco.db.database());
    ASSERT_EQ(linhas.size(), 3u);
    for (const auto &l : linhas)
        EXPECT_EQ(l.unit, QStringLiteral("FRMFILHO"));
}

TEST_F(DBGridLayout, AFailedSaveLeavesThePreviousLayoutWhole)
{
    // Two old rows, to see that a failed save neither deletes nor changes them.
    InsereLinha(banco.db, QStringLiteral("CODIGO"), 0, 33, QStringLiteral("N"), QStringLiteral("Antigo"));
    InsereLinha(banco.db, QStringLiteral("NOME"), 1, 44, QStringLiteral("N"), QStringLiteral("Nome antigo"));
    const auto antes = LeLinhas(banco.db.database());
    // Two columns on one field: the second insert breaks the table's key.
    FormItens f(cds.get(), banco.conexao.get(), QStringLiteral("frmTeste"),
                {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("NOME")});
    f.Pinta();
    // The mouse-up tries to save; the second NOME insert fails, the whole save is undone and no
    // transaction is left open.
    f.Clica(3, 1);
    EXPECT_EQ(LeLinhas(banco.db.database()), antes);
    EXPECT_FALSE(banco.conexao->InTransaction());
    // The next save of a sound layout goes through.
    f.grid->Columns()[2]->SetFieldName(QStringLiteral("VALOR"));
    f.Clica(3, 1);
    EXPECT_EQ(Linhas(), 3);
}

TEST_F(DBGridLayout, SaveInsideAnotherTransactionWaitsForTheNextMouseUp)
{
    InsereLinha(banco.db, QStringLiteral("CODIGO"), 0, 33, QStringLiteral("N"), QStringLiteral("Antigo"));
    FormItens f(cds.get(), banco.conexao.get());
    f.Pinta();
    // Another transaction is open on the same connection when the grid tries to save.
    TDBXTransaction *t = banco.conexao->BeginTransaction();
    f.Clica(3, 1);
    // Nothing written inside the other transaction, which the grid neither
    // committed nor rolled back.
    EXPECT_EQ(Linhas(), 1);
    EXPECT_TRUE(banco.conexao->InTransaction());
    // The test itself rolls it back; only the grid's next mouse-up then saves.
    banco.conexao->RollbackFreeAndNil(t);
    EXPECT_EQ(Linhas(), 1);
    f.Clica(3, 1);
    EXPECT_EQ(Linhas(), 3);
}

TEST_F(DBGridLayout, TitlesAreStoredQuotedWithoutTheSortMarkAndCutToFit)
{
    FormItens f(cds.get(), banco.conexao.get());
    f.Pinta();
    const QString longo = QString(70, QLatin1Char('x'));
    // The stored title keeps the quote, semicolon and colon and loses only the three characters
    // "[*]", so "D'Ávila [*]; x: y" becomes "D'Ávila ; x: y" with both spaces kept.
    f.Coluna(QStringLiteral("CODIGO"))->Title().SetCaption(QStringLiteral("D'Ávila [*]; x: y"));
    f.Coluna(QStringLiteral("VALOR"))->Title().SetCaption(longo);
    f.grid->GravaEstado();
    const auto linhas = LeLinhas(banco.db.database());
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].titulo, QStringLiteral("D'Ávila ; x: y"));
    // A 70-character title is cut to its first 60.
    EXPECT_EQ(linhas[2].titulo, longo.left(60));
}

TEST_F(DBGridLayout, ShiftRDeletesTheSavedRowsButNotTheColumnsOnScreen)
{
    // This grid's row puts VALOR first, 99 wide and frozen; the same row for OUTRAGRID must
    // survive.
    InsereLinha(banco.db, QStringLiteral("VALOR"), 0, 99, QStringLiteral("S"), QStringLiteral("Valor"));
    InsereLinha(banco.db, QStringLiteral("VALOR"), 0, 99, QStringLiteral("S"), QStringLiteral("Valor"),
                QStringLiteral("OUTRAGRID"));
    FormItens f(cds.get(), banco.conexao.get());
    f.Pinta();
    ASSERT_EQ(f.Campos(), QStringList({"VALOR", "CODIGO", "NOME"}));
    f.grid->setFocus();
    f.Tecla(Qt::Key_R, Qt::ShiftModifier);
    // Shift+R leaves the columns on screen as they were read, order and width 99 included.
    EXPECT_EQ(f.Campos(), QStringList({"VALOR", "CODIGO", "NOME"}));
    EXPECT_EQ(f.Coluna(QStringLiteral("VALOR"))->Width(), 99);
    const auto linhas = LeLinhas(banco.db.database());
    ASSERT_EQ(linhas.size(), 1u);
    // Only this grid's row is deleted.
    EXPECT_EQ(linhas[0].grid, QStringLiteral("OUTRAGRID"));
}

TEST_F(DBGridLayout, GravarEstadoOffNeitherReadsNorWrites)
{
    InsereLinha(banco.db, QStringLiteral("VALOR"), 0, 99, QStringLiteral("N"), QStringLiteral("Valor"));
    FormItens f(cds.get(), banco.conexao.get());
    // GravarEstado is off before the first painting: the saved VALOR row is not applied and the
    // mouse-up writes nothing.
    f.grid->SetGravarEstado(false);
    f.Pinta();
    f.Clica(3, 1);
    EXPECT_EQ(f.Campos(), QStringList({"CODIGO", "NOME", "VALOR"}));
    EXPECT_EQ(Linhas(), 1);
}

} // namespace
