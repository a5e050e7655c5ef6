// The general module's saved grid layouts (LeGrid, SalvaGrid, RemoveGrid) on
// a Firebird copy, with real data grids: the rows it writes are the rows the
// data grid writes for itself, a save is all or nothing, and the cached rows
// belong to one user and unit.
#include "datamodules/gen_fixture.h"
#include "dbgrid_apoio.h"

using namespace dbgridteste;

namespace {

// Each test runs as user 7 on a started module, with a two-row item dataset (A and B) that every
// grid from Form shows.
class GeralLayoutGrade : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        // The user is set before Inicia, so every layout row these tests write or read carries
        // user 7 unless a test switches it.
        aplicacao.SetUsuario(7);
        ASSERT_TRUE(Inicia());
    }
    // A grid that neither reads nor writes its own layout.
    std::unique_ptr<FormItens> Form(const QStringList &campos = {QStringLiteral("CODIGO"), QStringLiteral("NOME"),
                                                                 QStringLiteral("VALOR")})
    {
        auto f = std::make_unique<FormItens>(cds.get(), nullptr, QStringLiteral("frmPedido"), campos);
        // With the grid's own saving off, every row in GER_USUARIO_GRID comes from InsereLinha or
        // from geral, so row-by-row comparisons are exact.
        f->grid->SetGravarEstado(false);
        return f;
    }
    std::unique_ptr<TClientDataSet> cds = CriaItens({QStringLiteral("A"), QStringLiteral("B")});
};

TEST_F(GeralLayoutGrade, FrozenColumnsTitlesAndUnitCaseRoundTrip)
{
    auto f = Form();
    // Three frozen columns are saved as FIXO 'S' on CODIGO and NOME and 'N' on VALOR; reading back
    // gives 3 again.
    f->grid->SetFixedCols(3);
    // The "[*]" mark is cut from a saved caption: "Valor [*]" is stored as "Valor ", with its
    // trailing space.
    f->Coluna(QStringLiteral("VALOR"))->Title().SetCaption(QStringLiteral("Valor [*]"));
    f->Coluna(QStringLiteral("CODIGO"))->Title().SetCaption(QStringLiteral("Cód. D'Água"));
    geral->SalvaGrid(QStringLiteral("frmPedido"), *f->grid);
    // Each row is user, unit in upper case, grid name, field, position, width, frozen flag and
    // caption; 60 and 64 are the widths the grid had, and the accented, quoted caption is stored
    // unchanged.
    const std::vector<LinhaLayout> esperado = {
        {7, "FRMPEDIDO", "DBGITENS", "CODIGO", 0, 60, "S", "Cód. D'Água"},
        {7, "FRMPEDIDO", "DBGITENS", "NOME", 1, 64, "S", "Nome"},
        {7, "FRMPEDIDO", "DBGITENS", "VALOR", 2, 64, "N", "Valor "},
    };
    EXPECT_EQ(LeLinhas(db.database()), esperado);

    // Saved again under the unit's name in upper case: the same layout, not a second one.
    geral->SalvaGrid(QStringLiteral("FRMPEDIDO"), *f->grid);
    EXPECT_EQ(LeLinhas(db.database()), esperado);

    // The reading grid starts with its columns reversed and one frozen column, so each restored
    // value must come from the saved rows.
    auto g = Form({QStringLiteral("VALOR"), QStringLiteral("NOME"), QStringLiteral("CODIGO")});
    g->grid->SetFixedCols(1);
    // The unit is given in mixed case and still finds the rows saved as FRMPEDIDO.
    geral->LeGrid(QStringLiteral("FrmPedido"), *g->grid);
    EXPECT_EQ(g->Campos(), QStringList({"CODIGO", "NOME", "VALOR"}));
    EXPECT_EQ(g->grid->FixedCols(), 3);
    EXPECT_EQ(g->Coluna(QStringLiteral("VALOR"))->Title().Caption(), QStringLiteral("Valor "));
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(GeralLayoutGrade, PlainGridKeepsNoFrozenColumns)
{
    // A bare TDBGrid rather than a FormItens grid: even with two frozen columns, no row is saved
    // as frozen.
    TDBGrid plano;
    plano.setObjectName(QStringLiteral("grdPlano"));
    for (const char *campo : {"CODIGO", "NOME"})
        plano.Columns().Add()->SetFieldName(QString::fromLatin1(campo));
    plano.SetFixedCols(2);
    geral->SalvaGrid(QStringLiteral("frmPedido"), plano);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GER_USUARIO_GRID where FIXO = 'N'")).toInt(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GER_USUARIO_GRID")).toInt(), 2);
}

TEST_F(GeralLayoutGrade, FailingInsertKeepsThePreviousLayoutWhole)
{
    auto f = Form();
    geral->SalvaGrid(QStringLiteral("frmPedido"), *f->grid);
    const auto antes = LeLinhas(db.database());
    ASSERT_EQ(antes.size(), 3u);

    // A second column of the same field breaks the table's key at its insert.
    auto duplo = Form({QStringLiteral("NOME"), QStringLiteral("NOME")});
    dialogs->Enqueue(ui::DialogAnswer::Result(ui::mrOk));
    geral->SalvaGrid(QStringLiteral("frmPedido"), *duplo->grid);
    // The rows from the first save are all still there and unchanged, so nothing that failed to
    // insert replaced them.
    EXPECT_EQ(LeLinhas(db.database()), antes);
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].formClass, QStringLiteral("TfrmMsgErro"));
    // The failure is also logged with its message and with dmGeral as the form.
    EXPECT_EQ(db.scalar(QStringLiteral("select MENSAGEM from GER_LOG_ERRO")).toString().trimmed(),
              QStringLiteral("Erro ao gravar configuração da grade."));
    EXPECT_EQ(db.scalar(QStringLiteral("select FORMULARIO from GER_LOG_ERRO")).toString().trimmed(),
              QStringLiteral("dmGeral"));
    // The connection's transaction is closed after the failed save.
    EXPECT_FALSE(conexao->SQLConnection->InTransaction());
}

TEST_F(GeralLayoutGrade, CachedRowsBelongToOneUserAndUnit)
{
    // One saved row per user, both for VALOR in unit frmTeste: user 7 has width 90 and 'N', user 8
    // has width 50 and 'S'.
    InsereLinha(db, QStringLiteral("VALOR"), 0, 90, QStringLiteral("N"), QStringLiteral("Do sete"));
    InsereLinha(db, QStringLiteral("VALOR"), 0, 50, QStringLiteral("S"), QStringLiteral("Do oito"),
                QStringLiteral("DBGITENS"), 8);
    // With a single saved row, the frozen count read is one more than the rows marked 'S': 'N'
    // gives 1 and 'S' gives 2, as in the first test, where two 'S' rows give 3.
    const struct
    {
        int usuario;
        const char *unit;
        QString titulo;
        int largura;
        int fixas;
        const char *primeiro;
    } casos[] = {
        {7, "frmTeste", "Do sete", 90, 1, "VALOR"},
        {7, "frmTeste", "Do sete", 90, 1, "VALOR"},  // from the cache
        {8, "frmTeste", "Do oito", 50, 2, "VALOR"},  // another user: read again
        {8, "frmOutro", "VALOR", 64, 1, "CODIGO"},   // another unit: nothing saved there
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.usuario);
        aplicacao.SetUsuario(c.usuario);
        auto f = Form();
        f->grid->SetFixedCols(1);
        geral->LeGrid(QString::fromLatin1(c.unit), *f->grid);
        EXPECT_EQ(f->Coluna(QStringLiteral("VALOR"))->Title().Caption(), c.titulo);
        EXPECT_EQ(f->Coluna(QStringLiteral("VALOR"))->Width(), c.largura);
        EXPECT_EQ(f->Campos().first(), QString::fromLatin1(c.primeiro));
        EXPECT_EQ(f->grid->FixedCols(), c.fixas);
    }
}

TEST_F(GeralLayoutGrade, RemoveGridDeletesOnlyThatGridAndDropsTheCache)
{
    InsereLinha(db, QStringLiteral("NOME"), 0, 90, QStringLiteral("N"), QStringLiteral("Nome salvo"));
    InsereLinha(db, QStringLiteral("NOME"), 0, 90, QStringLiteral("N"), QStringLiteral("Outra"),
                QStringLiteral("DBGOUTRA"));
    auto f = Form();
    geral->LeGrid(QStringLiteral("frmTeste"), *f->grid);
    EXPECT_EQ(f->Coluna(QStringLiteral("NOME"))->Title().Caption(), QStringLiteral("Nome salvo"));
    // The unit is in upper case, yet only DBGITENS rows of frmTeste go; the DBGOUTRA row stays.
    geral->RemoveGrid(QStringLiteral("FRMTESTE"), *f->grid);
    EXPECT_EQ(db.scalar(QStringLiteral("select list(NOME_GRID) from GER_USUARIO_GRID")).toString(),
              QStringLiteral("DBGOUTRA"));
    auto g = Form();
    geral->LeGrid(QStringLiteral("frmTeste"), *g->grid);
    // The next read shows the grid's default caption, so the earlier read's cached "Nome salvo"
    // was not reused.
    EXPECT_EQ(g->Coluna(QStringLiteral("NOME"))->Title().Caption(), QStringLiteral("Nome[*]"));
    EXPECT_TRUE(dialogs->Calls().empty());
}

} // namespace
