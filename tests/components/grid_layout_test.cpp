// Layout records of the grid in GER_GRID_USUARIO on a Firebird test database:
// save and restore, the default configuration at first paint, blobs written
// by other programs and failures.
#include "grid_apoio.h"

#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace gridteste;

namespace {

// Fixture for the layout tests: every test builds its own database, result dataset and form, and
// the later tests expect GER_GRID_USUARIO to start with no rows, as their counts of zero require.
class GridLayout : public ComDialogos
{
protected:
    void SetUp() override
    {
        banco = std::make_unique<Banco>();
        cds = CriaResultado(nullptr);
        f = NovaForm();
    }
    void TearDown() override
    {
        // Torn down in reverse order of building: the form was made from the dataset pointer and
        // through the database, so it goes first and the database last.
        f.reset();
        cds.reset();
        banco.reset();
    }
    // Builds the form through the test database so that its grid can reach GER_GRID_USUARIO; a
    // FormGrade made directly from the dataset has no connection, and the last test expects both
    // save and restore to return false on it.
    std::unique_ptr<FormGrade> NovaForm()
    {
        return banco->NovaForm(cds.get());
    }
    int Linhas()
    {
        return banco->db.scalar(QStringLiteral("select count(*) from GER_GRID_USUARIO")).toInt();
    }
    // Reads the CONFIGURACAO blob of the row with the given CONTADOR and returns an empty array
    // when no such row exists, so a missing row shows up as a failed contains() or endsWith()
    // rather than a crash.
    QByteArray Blob(int contador = 0)
    {
        QSqlQuery q(banco->db.database());
        q.exec(QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = %1").arg(contador));
        return q.next() ? q.value(0).toByteArray() : QByteArray();
    }
    // Writes a row as another program would, with the same USUARIO, NOME_UNIT and default
    // NOME_GRID keys that the grid itself saves, a chosen DES_CONFIGURACAO and the OBSERVACAO
    // 'nota'. A failing ASSERT here returns only from this helper, so the calling test goes on
    // running.
    void InsereLinha(int contador, const QByteArray &blob, const QString &descricao = QStringLiteral("OUTRA"),
                     const QString &grid = QStringLiteral("GDRRESULTADO"))
    {
        QSqlQuery q(banco->db.database());
        q.prepare(QStringLiteral("insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONTADOR, CONFIGURACAO, "
                                 "DES_CONFIGURACAO, OBSERVACAO) values (0, 'FRMPRINCIPAL', :G, :C, :B, :D, 'nota')"));
        q.bindValue(QStringLiteral(":G"), grid);
        q.bindValue(QStringLiteral(":C"), contador);
        q.bindValue(QStringLiteral(":B"), blob);
        q.bindValue(QStringLiteral(":D"), descricao);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // Lists the names of the visible columns in column index order; comparing two such lists
    // checks visibility and order together.
    QStringList OrdemVisivel(TcxGridDBTableView *v)
    {
        QStringList r;
        for (int i = 0; i < v->ColumnCount(); ++i)
            if (v->Columns(i)->Visible())
                r << v->Columns(i)->Name();
        return r;
    }

    std::unique_ptr<Banco> banco;
    std::unique_ptr<TClientDataSet> cds;
    std::unique_ptr<FormGrade> f;
};

// A tag block in the form the grid appends after its layout stream: one tag per CRLF-ended line,
// colours as names or as a $-prefixed number, and the legend value as a digit. Later tests damage
// it by replacing the legend digit.
const QByteArray kTagBlocoZebra = QByteArrayLiteral(
    "<CONFIGURACAO>\r\n<COR-BKG-TITULO>clRed</COR-BKG-TITULO>\r\n<COR-BKG-GRUPO>clDefault</COR-BKG-GRUPO>\r\n"
    "<COR-BKG-LINHA>$00F2E4D7</COR-BKG-LINHA>\r\n<COR-BKG-TOTTITULO>clDefault</COR-BKG-TOTTITULO>\r\n"
    "<LEG-BKG-VALOR>2</LEG-BKG-VALOR>\r\n</CONFIGURACAO>\r\n");

TEST_F(GridLayout, SaveAndRestoreLayoutZeroRoundTrips)
{
    auto *v = f->view;
    // Changes order, visibility, width, all four style colours and the legend, so that each part
    // of the saved layout can be seen coming back in a second form.
    v->FindItemByName(QStringLiteral("VALOR"))->SetIndex(0);
    v->FindItemByName(QStringLiteral("QUANTIDADE"))->SetVisible(false);
    v->FindItemByName(QStringLiteral("ITEM_ESTOQUE_PUB"))->SetWidth(211);
    f->grade->cxEstiloTitulo->SetColor(cx::clRed);
    f->grade->cxEstiloGrupo->SetColor(cx::clWhite);
    f->grade->cxEstiloLinha->SetColor(15918295);
    f->grade->cxEstiloTotalTitulo->SetColor(cx::clBtnFace);
    f->grade->SetLegendaValor(3);
    f->grade->SetContador(0);
    // With false the call stores the layout as a full row; a second save of number 0 must still
    // leave one row, as the next test shows.
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));

    ASSERT_EQ(Linhas(), 1);
    QSqlQuery q(banco->db.database());
    ASSERT_TRUE(q.exec(QStringLiteral("select USUARIO, NOME_UNIT, NOME_GRID, CONTADOR, DES_CONFIGURACAO from GER_GRID_USUARIO")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("FRMPRINCIPAL"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("GDRRESULTADO"));
    EXPECT_EQ(q.value(3).toInt(), 0);
    // Number 0 is stored with the fixed Portuguese description for the default, not with the
    // grid's name.
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("CONFIGURAÇÃO PADRÃO"));
    const QByteArray blob = Blob();
    // The blob is the grid's recognised layout stream followed by the tag block; named colours are
    // written by name and the numeric row colour as $00F2E4D7.
    EXPECT_TRUE(TcxDBGridBrevik::StreamReconhecido(blob));
    EXPECT_TRUE(blob.endsWith(
        "<CONFIGURACAO>\r\n<COR-BKG-TITULO>clRed</COR-BKG-TITULO>\r\n<COR-BKG-GRUPO>clWhite</COR-BKG-GRUPO>\r\n"
        "<COR-BKG-LINHA>$00F2E4D7</COR-BKG-LINHA>\r\n<COR-BKG-TOTTITULO>clBtnFace</COR-BKG-TOTTITULO>\r\n"
        "<LEG-BKG-VALOR>3</LEG-BKG-VALOR>\r\n</CONFIGURACAO>\r\n"));

    // A fresh form (designed layout) applies the saved default at its first paint.
    auto outra = NovaForm();
    int restauracoes = 0;
    // Counts AfterRestore calls, so that the two grabs below prove the default is applied at the
    // first paint only, not again at the second.
    outra->grade->AfterRestore = [&](QObject *) { ++restauracoes; };
    outra->form->show();
    outra->grade->grab();
    outra->grade->grab();
    EXPECT_EQ(restauracoes, 1);
    auto *w = outra->view;
    EXPECT_EQ(OrdemVisivel(w), (QStringList{QStringLiteral("VALOR"), QStringLiteral("EMPRESA"), QStringLiteral("ITEM_ESTOQUE_PUB")}));
    EXPECT_FALSE(w->FindItemByName(QStringLiteral("QUANTIDADE"))->Visible());
    EXPECT_EQ(w->FindItemByName(QStringLiteral("ITEM_ESTOQUE_PUB"))->Width(), 211);
    // The width must reach the tree view's header section too, not only the column object.
    EXPECT_EQ(w->TreeView()->header()->sectionSize(w->FindItemByName(QStringLiteral("ITEM_ESTOQUE_PUB"))->Index()), 211);
    EXPECT_EQ(outra->grade->cxEstiloTitulo->Color(), cx::clRed);
    EXPECT_EQ(outra->grade->cxEstiloGrupo->Color(), cx::clWhite);
    EXPECT_EQ(outra->grade->cxEstiloLinha->Color(), 15918295);
    EXPECT_EQ(outra->grade->cxEstiloTotalTitulo->Color(), cx::clBtnFace);
    EXPECT_EQ(outra->grade->LegendaValor(), 3);
    // A successful restore at first paint must show no dialog at all.
    EXPECT_TRUE(dialogos->Calls().empty());
}

TEST_F(GridLayout, SavingLayoutZeroTwiceLeavesOneRow)
{
    f->grade->SetContador(0);
    // Saving number 0 twice, with the row colour changed between saves, must replace the row's
    // blob, not add a second row.
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    f->grade->cxEstiloLinha->SetColor(cx::clYellow);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    EXPECT_EQ(Linhas(), 1);
    EXPECT_EQ(banco->db.scalar(QStringLiteral("select DES_CONFIGURACAO from GER_GRID_USUARIO")).toString(),
              QStringLiteral("CONFIGURAÇÃO PADRÃO"));
    EXPECT_TRUE(Blob().contains("<COR-BKG-LINHA>clYellow</COR-BKG-LINHA>"));
}

TEST_F(GridLayout, OtherNumbersAreDescribedByTheViewNameAndSpanishZeroByItsText)
{
    // Any number other than 0 is described by the grid's name; with language 2 the default is
    // described by its Spanish text.
    f->grade->SetContador(7);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    EXPECT_EQ(banco->db.scalar(QStringLiteral("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 7")).toString(),
              QStringLiteral("GDRRESULTADO"));
    f->grade->SetIdioma(2);
    f->grade->SetContador(0);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    EXPECT_EQ(banco->db.scalar(QStringLiteral("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 0")).toString(),
              QStringLiteral("CONFIGURACIÓN PATRÓN"));
}

TEST_F(GridLayout, UpdateOnlyTouchesTheBlobOfAnExistingRow)
{
    f->grade->SetContador(5);
    // An update with no matching row still returns true but writes nothing.
    EXPECT_TRUE(f->grade->GravaPadraoGrid(true));
    EXPECT_EQ(Linhas(), 0);

    InsereLinha(5, QByteArrayLiteral("antigo"), QStringLiteral("MINHA"));
    f->grade->cxEstiloGrupo->SetColor(cx::clRed);
    // The update replaces only CONFIGURACAO: the row's own description "MINHA" and its observation
    // "nota" stay as they were.
    EXPECT_TRUE(f->grade->GravaPadraoGrid(true));
    EXPECT_EQ(Linhas(), 1);
    EXPECT_TRUE(Blob(5).contains("<COR-BKG-GRUPO>clRed</COR-BKG-GRUPO>"));
    EXPECT_EQ(banco->db.scalar(QStringLiteral("select DES_CONFIGURACAO from GER_GRID_USUARIO")).toString(), QStringLiteral("MINHA"));
    EXPECT_EQ(banco->db.scalar(QStringLiteral("select OBSERVACAO from GER_GRID_USUARIO")).toString(), QStringLiteral("nota"));
}

TEST_F(GridLayout, RestoreWithoutRowChangesNothingAndStillFiresAfterRestore)
{
    int restauracoes = 0;
    f->grade->AfterRestore = [&](QObject *) { ++restauracoes; };
    f->view->Columns(2)->SetVisible(false);
    f->grade->cxEstiloLinha->SetColor(cx::clRed);
    // With no stored row the restore still returns true and fires AfterRestore once, while the
    // hidden column and the red row colour are kept.
    EXPECT_TRUE(f->grade->RestauraPadraoGrid());
    EXPECT_EQ(restauracoes, 1);
    EXPECT_FALSE(f->view->Columns(2)->Visible());
    EXPECT_EQ(f->grade->cxEstiloLinha->Color(), cx::clRed);
}

TEST_F(GridLayout, ForeignBlobIsSkippedButItsTagBlockApplies)
{
    // What another program of the DMS writes: its own binary stream, then the tag block.
    QByteArray estrangeiro;
    // 300 leading bytes of a repeating pattern stand for another program's stream; the test
    // expects them to change nothing in the column order.
    for (int i = 0; i < 300; ++i)
        estrangeiro.append(char((i * 37) & 0xFF));
    InsereLinha(0, estrangeiro + kTagBlocoZebra);
    const QStringList antes = OrdemVisivel(f->view);

    EXPECT_TRUE(f->grade->RestauraPadraoGrid());
    EXPECT_EQ(OrdemVisivel(f->view), antes);
    EXPECT_EQ(f->grade->cxEstiloLinha->Color(), 15918295);
    // The same number written as $00F2E4D7 in the tag block maps to QColor(215, 228, 242), so the
    // stored order of the colour parts is checked too.
    EXPECT_EQ(cx::ParaQColor(f->grade->cxEstiloLinha->Color()), QColor(215, 228, 242));
    EXPECT_EQ(f->grade->cxEstiloTitulo->Color(), cx::clRed);
    EXPECT_EQ(f->grade->LegendaValor(), 2);
    EXPECT_TRUE(dialogos->Calls().empty());
}

TEST_F(GridLayout, BlobWithoutTagBlockRestoresTheLayoutWithDefaultColours)
{
    f->view->Columns(3)->SetVisible(false);
    // The stream alone, with column 3 hidden and no tag block; the grid is then changed away from
    // it.
    InsereLinha(0, f->grade->StreamLayout());
    f->view->Columns(3)->SetVisible(true);
    f->grade->cxEstiloLinha->SetColor(cx::clRed);
    f->grade->SetLegendaValor(4);

    // A blob without a tag block restores the columns, but the colours fall back to clDefault and
    // the legend to 0 instead of keeping the values set just before.
    EXPECT_TRUE(f->grade->RestauraPadraoGrid());
    EXPECT_FALSE(f->view->Columns(3)->Visible());
    EXPECT_TRUE(f->view->Columns(0)->Visible());
    EXPECT_EQ(f->grade->cxEstiloLinha->Color(), cx::clDefault);
    EXPECT_EQ(f->grade->LegendaValor(), 0);
}

TEST_F(GridLayout, DamagedLegendValueFailsTheRestoreWithItsMessage)
{
    struct
    {
        int idioma;
        const char *primeira;
    } casos[] = {
        {1, "Erro ao restaurar as configurações da grade!"},
        {2, "¡Error al restaurar las configuraciones de la grada!"},
    };
    QByteArray bloco = kTagBlocoZebra;
    // An "x" in place of the legend digit makes the tag block unreadable, so the restore must
    // throw.
    bloco.replace("<LEG-BKG-VALOR>2<", "<LEG-BKG-VALOR>x<");
    InsereLinha(0, f->grade->StreamLayout() + bloco);
    // The first line of the exception message is in the grid's current language: 1 gives
    // Portuguese, 2 gives Spanish, and each is followed by a line break and further text.
    for (const auto &c : casos) {
        f->grade->SetIdioma(c.idioma);
        try {
            f->grade->RestauraPadraoGrid();
            ADD_FAILURE() << "no exception";
        } catch (const rtl::Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.primeira) + QLatin1Char('\n')))
                << e.Message().toStdString();
        }
    }
}

TEST_F(GridLayout, AFailingDefaultAtFirstPaintIsReportedOnce)
{
    QByteArray bloco = kTagBlocoZebra;
    // A "?" as the legend value makes the default fail when it is applied at the first paint.
    bloco.replace("<LEG-BKG-VALOR>2<", "<LEG-BKG-VALOR>?<");
    InsereLinha(0, f->grade->StreamLayout() + bloco);
    f->form->show();
    // Two grabs and two event loop passes give the first paint every chance to report twice;
    // exactly one message is expected, and it starts with a first-paint line followed by the
    // general restore line.
    f->grade->grab();
    f->grade->grab();
    QApplication::processEvents();
    QApplication::processEvents();
    const QStringList msgs = dialogos->Messages();
    ASSERT_EQ(msgs.size(), 1) << msgs.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(msgs[0].startsWith(QStringLiteral(
        "Erro ao restaurar a configuração padrão da grade!\nErro ao restaurar as configurações da grade!\n")))
        << msgs[0].toStdString();
}

TEST_F(GridLayout, FailedInsertLeavesThePreviousLayout)
{
    f->grade->cxEstiloLinha->SetColor(cx::clAqua);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    // The trigger refuses every insert into GER_GRID_USUARIO, so the second save must throw its
    // Portuguese save message, while the row and clAqua blob from the first save must survive.
    banco->db.exec(QStringLiteral("create exception E_GRADE_RECUSADA 'gravacao recusada'"));
    banco->db.exec(QStringLiteral("create trigger T_GRADE_RECUSA for GER_GRID_USUARIO before insert as "
                                  "begin exception E_GRADE_RECUSADA; end"));
    f->grade->cxEstiloLinha->SetColor(cx::clRed);
    try {
        f->grade->GravaPadraoGrid(false);
        ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao gravar as configurações da grade!\n")));
    }
    EXPECT_EQ(Linhas(), 1);
    EXPECT_TRUE(Blob().contains("<COR-BKG-LINHA>clAqua</COR-BKG-LINHA>"));
}

TEST_F(GridLayout, NamesAreStoredUpperCasedAndQuoted)
{
    // A form name with a quote must stay a text value of the statement.
    auto form = banco->NovaForm(cds.get(), QStringLiteral("frm'Teste"));
    ASSERT_TRUE(form->grade->GravaPadraoGrid(false));
    EXPECT_EQ(banco->db.scalar(QStringLiteral("select NOME_UNIT from GER_GRID_USUARIO")).toString(), QStringLiteral("FRM'TESTE"));
    EXPECT_TRUE(form->grade->RestauraPadraoGrid());
}

TEST_F(GridLayout, WithoutConnectionNothingIsSavedOrRestored)
{
    auto semConexao = std::make_unique<FormGrade>(cds.get());
    // Without a connection both calls return false instead of throwing.
    EXPECT_FALSE(semConexao->grade->GravaPadraoGrid(false));
    EXPECT_FALSE(semConexao->grade->RestauraPadraoGrid());

    // A connection that was never opened also makes the restore return false, and no row appears
    // in the test database.
    TSQLConnection fechada;
    semConexao->grade->SetSQLConnection(&fechada);
    EXPECT_FALSE(semConexao->grade->RestauraPadraoGrid());
    EXPECT_EQ(Linhas(), 0);
}

} // namespace
