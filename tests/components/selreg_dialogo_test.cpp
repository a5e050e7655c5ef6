// The record search dialog: its controls, pre-marking from a key list, "&Todos"
// and "&Nenhum" with and without a find text, the check column, incremental
// search, and the find panel of the grid's table view it is built on.
#include "grid_apoio.h"

#include "components/FindRegistro.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace gridteste;

namespace {

// One row of the test data; company and code together serve as the two-field key in the key-list
// cases.
struct Linha
{
    int empresa;
    int codigo;
    const char *nome;
};

// The rows are picked to collide: code 4 occurs under companies 1, 3 and 13, code 24 holds the
// digits of codes 2 and 4, two names start with ALF, and the names with a quote, an accent or a
// space exercise the key parser and the find text.
const Linha kLinhas[] = {
    {1, 2, "ALFA"}, {1, 4, "BETA"}, {3, 4, "ALFREDO"}, {3, 2, "D'ÁVILA"}, {13, 4, "GAMA"}, {1, 24, "SÃO PAULO"},
};

// Each test or loop pass calls Monta, which replaces form, so every case starts from a new dialog
// with nothing ticked.
class Dialogo : public ComDialogos
{
protected:
    // A multiple selection over kLinhas, built as a caller builds it.
    void Monta(bool multipla = true)
    {
        form = std::make_unique<TfrmFindRegistro>();
        form->SelecaoMultipla = multipla;
        form->CriaCamposGrid(QStringLiteral("Empresa"), 0);
        form->CriaCamposGrid(QStringLiteral("Código"), 1);
        form->CriaCamposGrid(QStringLiteral("Nome"), 2);
        // Only Empresa is given an SQL expression, so it is the only field CamposSQL reports, as
        // "Empresa;E.EMPRESA".
        form->CriaCampos(QStringLiteral("Empresa"), ftInteger, 0, QStringLiteral("E.EMPRESA"));
        form->CriaCampos(QStringLiteral("Codigo"), ftInteger, 0, QString());
        form->CriaCampos(QStringLiteral("Nome"), ftString, 30, QString());
        // In a multiple selection the dataset gains a leading Sel field, which is why the rows
        // appended below start with false only when multipla is set.
        form->CriaDataSet();
        for (const Linha &l : kLinhas) {
            if (multipla)
                Cds()->AppendRecord({false, l.empresa, l.codigo, QString::fromUtf8(l.nome)});
            else
                Cds()->AppendRecord({l.empresa, l.codigo, QString::fromUtf8(l.nome)});
        }
        // Shown so that isVisible on the buttons and the find panel depends on the dialog's own
        // settings.
        form->show();
    }
    TClientDataSet *Cds() const { return form->cdsConsRegistro; }
    TcxGridDBTableView *View() const { return form->cxgrdbtblvwConsulta; }
    // Names of the ticked records.
    QStringList Marcados() const
    {
        QStringList nomes;
        // Reads every record by position through ValueAt, so rows hidden by the find filter count
        // too and the cursor does not move; sorting makes the result independent of record order.
        for (int r = 0; r < Cds()->RecordCount(); ++r)
            if (Cds()->ValueAt(r, Cds()->FieldByName(QStringLiteral("Sel"))->Index()).toBool())
                nomes << Cds()->ValueAt(r, Cds()->FieldByName(QStringLiteral("Nome"))->Index()).toString();
        nomes.sort();
        return nomes;
    }
    std::unique_ptr<TfrmFindRegistro> form;
};

TEST_F(Dialogo, ControlsOfTheDialog)
{
    Monta();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Selecione um registro"));
    EXPECT_EQ(form->size(), QSize(411, 431));
    const struct
    {
        const char *nome, *texto, *dica;
    } botoes[] = {
        {"btnMarcaTodos", "&Todos", "Marca Todos os Itens"},
        {"btnNenhum", "&Nenhum", "Desmarca Todos os Itens"},
        {"btnOk", "OK", ""},
        {"btnCancel", "Cancelar", ""},
    };
    for (const auto &b : botoes) {
        auto *w = form->findChild<QPushButton *>(QLatin1String(b.nome));
        ASSERT_NE(w, nullptr) << b.nome;
        EXPECT_EQ(w->text(), QString::fromUtf8(b.texto));
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(b.dica));
    }
    EXPECT_NE(form->findChild<QStatusBar *>(QStringLiteral("barMsg")), nullptr);
    EXPECT_NE(form->findChild<QWidget *>(QStringLiteral("pnlConsulta")), nullptr);
    EXPECT_NE(form->findChild<QWidget *>(QStringLiteral("pnlProcura")), nullptr);
    // The check column comes first, the caller's columns after it, bound to
    // the titles without accents; only the check column can be edited.
    ASSERT_EQ(View()->ColumnCount(), 4);
    const char *campos[] = {"Sel", "Empresa", "Codigo", "Nome"};
    // Columns follow the check column and then the CriaCampos calls; Editing is true for index 0
    // alone.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(View()->Columns(i)->FieldName(), QLatin1String(campos[i]));
        EXPECT_EQ(View()->Columns(i)->Editing(), i == 0);
    }
    EXPECT_EQ(View()->Columns(0)->Caption(), QStringLiteral("Sel."));
    EXPECT_EQ(View()->Columns(0)->Width(), 29);
    EXPECT_EQ(View()->Columns(2)->Caption(), QStringLiteral("Código"));
    EXPECT_TRUE(View()->FindPanelAlways());
    EXPECT_EQ(View()->FindDelay(), 500);
    EXPECT_FALSE(View()->Inserting());
    EXPECT_FALSE(View()->Deleting());
    EXPECT_TRUE(View()->Site()->findChild<QWidget *>(QStringLiteral("cxgrdbtblvwConsultaFindPanel"))->isVisible());
    EXPECT_EQ(form->CamposSQL(), QStringList{QStringLiteral("Empresa;E.EMPRESA")});
    EXPECT_EQ(form->NomesColunas(), (QStringList{"Sel", "Empresa", "Codigo", "Nome"}));
}

TEST_F(Dialogo, SingleSelectionHidesTheMarkingControls)
{
    // The same checks run for both modes; in the single one the Sel field is never created, so the
    // check column and the marking buttons are hidden.
    for (bool multipla : {true, false}) {
        SCOPED_TRACE(multipla);
        Monta(multipla);
        EXPECT_EQ(form->btnMarcaTodos->isVisible(), multipla);
        EXPECT_EQ(form->btnNenhum->isVisible(), multipla);
        EXPECT_EQ(form->columnCheck->Visible(), multipla);
        EXPECT_EQ(Cds()->FindField(QStringLiteral("Sel")) != nullptr, multipla);
    }
}

TEST_F(Dialogo, KeyListMarksExactlyItsRecords)
{
    // Each case gives the key fields, the list handed to SelecionaRegistros, the names expected
    // ticked and the text expected in SelecaoString.
    struct Caso
    {
        QStringList chaves;
        const char *lista;
        QStringList marcados;
        const char *selecaoString;
    };
    const Caso casos[] = {
        {{"Empresa", "Codigo"}, ",1.2,3.4,", {"ALFA", "ALFREDO"}, "1.2,3.4"},
        {{"Empresa", "Codigo"}, "1.24", {"SÃO PAULO"}, ""},
        {{"Empresa", "Codigo"}, "\"13\".\"4\"", {"GAMA"}, ""},
        // Text keys between quotes, an inner quote doubled, as the picker
        // writes them in Selecionados.
        {{"Nome"}, "'D''ÁVILA','SÃO PAULO'", {"D'ÁVILA", "SÃO PAULO"}, ""},
        {{"Nome"}, "'ALF'", {}, ""},
    };
    // ",1.2,3.4," splits on commas into records and on dots into fields, ticking company 1 code 2
    // (ALFA) and company 3 code 4 (ALFREDO); "1.24" ticks only code 24, as whole values are
    // compared; quoted numbers match too; 'ALF' is no prefix match. SelecaoString is expected
    // filled only in the first case, its outer commas dropped.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.lista);
        Monta();
        form->ListaCamposChave = c.chaves;
        form->SelecionaRegistros(QString::fromUtf8(c.lista));
        EXPECT_EQ(Marcados(), c.marcados);
        EXPECT_EQ(form->SelecaoString, QString::fromUtf8(c.selecaoString));
    }
    // "-1" marks the list kept before; an empty list marks nothing.
    Monta();
    form->ListaCamposChave = QStringList{"Empresa", "Codigo"};
    form->SelecionaRegistros(QStringLiteral(",1.4,"));
    // None clears the ticks but not the kept list, so "-1" restores 1.4 (BETA) and an empty list
    // then leaves that tick in place.
    form->btnNenhum->click();
    EXPECT_TRUE(Marcados().isEmpty());
    form->SelecionaRegistros(QStringLiteral("-1"));
    EXPECT_EQ(Marcados(), QStringList{"BETA"});
    form->SelecionaRegistros(QString());
    EXPECT_EQ(Marcados(), QStringList{"BETA"});
}

TEST_F(Dialogo, AllAndNoneChangeOnlyTheRowsTheFindTextShows)
{
    struct Caso
    {
        const char *busca;
        QStringList exibidos;
    };
    // A row is shown when every blank-separated word of the find text appears, in any case, inside
    // some column: in "  4   a " the 4 comes from codes 4 and 24 and the a from the names, which
    // leaves ALFA and D'ÁVILA (code 2) out.
    const Caso casos[] = {
        {"", {"ALFA", "ALFREDO", "BETA", "D'ÁVILA", "GAMA", "SÃO PAULO"}},
        {"alf", {"ALFA", "ALFREDO"}},
        // Every word in some column: "3" is the company of ALFREDO and D'ÁVILA.
        {"ALF 3", {"ALFREDO"}},
        {"  4   a ", {"ALFREDO", "BETA", "GAMA", "SÃO PAULO"}},
        {"zzz", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.busca);
        Monta();
        // The text is only typed here, which by itself filters nothing; the expected row counts
        // show the click applies it before ticking.
        View()->SetFindPanelText(QString::fromUtf8(c.busca));
        form->btnMarcaTodos->click();
        EXPECT_EQ(Marcados(), c.exibidos);
        // The rows shown stay the filtered ones after the marking.
        EXPECT_EQ(View()->Model()->rowCount(), c.exibidos.size());
    }
    // Ticks everything unfiltered, then None under "alf" unticks only ALFA and ALFREDO; the
    // dataset must be back in browse, its edits posted.
    Monta();
    View()->ApplyFindFilterText(QString());
    form->btnMarcaTodos->click();
    View()->ApplyFindFilterText(QStringLiteral("alf"));
    form->btnNenhum->click();
    EXPECT_EQ(Marcados(), (QStringList{"BETA", "D'ÁVILA", "GAMA", "SÃO PAULO"}));
    EXPECT_EQ(Cds()->State(), dsBrowse);
}

TEST_F(Dialogo, TickingTheCheckColumnPostsAtOnce)
{
    Monta();
    QAbstractItemModel *m = View()->Model();
    // The name is read from the model at the same row, so the check does not depend on which
    // record sits at row 2.
    const int linha = 2;
    const QModelIndex celula = m->index(linha, 0);
    ASSERT_TRUE(m->flags(celula).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(m->flags(m->index(linha, 3)).testFlag(Qt::ItemIsUserCheckable));
    ASSERT_TRUE(m->setData(celula, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(Cds()->State(), dsBrowse);
    EXPECT_EQ(m->data(celula, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(Marcados(), QStringList{m->data(m->index(linha, 3)).toString()});
    ASSERT_TRUE(m->setData(celula, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(Marcados().isEmpty());
    EXPECT_EQ(Cds()->State(), dsBrowse);
}

TEST_F(Dialogo, EscapeUnmarksInsteadOfClosing)
{
    Monta();
    form->btnMarcaTodos->click();
    ASSERT_EQ(Marcados().size(), 6);
    // Escape is taken as None: every tick goes and the dialog stays open.
    Tecla(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(Marcados().isEmpty());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Dialogo, IncrementalSearchLooksInATextColumn)
{
    Monta(false);
    QTreeView *t = View()->TreeView();
    t->setCurrentIndex(View()->Model()->index(0, 3));
    t->keyboardSearch(QStringLiteral("GA"));
    EXPECT_EQ(Cds()->FieldByName(QStringLiteral("Nome"))->AsString(), QStringLiteral("GAMA"));
    // From the check column of a multiple selection too.
    Monta(true);
    t = View()->TreeView();
    t->setCurrentIndex(View()->Model()->index(0, 0));
    // Starting on the check column, "3" lands on ALFREDO, whose company is 3, so the search ran in
    // a data column rather than in Sel.
    t->keyboardSearch(QStringLiteral("3"));
    EXPECT_EQ(Cds()->FieldByName(QStringLiteral("Nome"))->AsString(), QStringLiteral("ALFREDO"));
    // With incremental search off the key press moves nothing and ALFREDO stays current.
    View()->SetIncSearch(false);
    t->keyboardSearch(QStringLiteral("G"));
    EXPECT_EQ(Cds()->FieldByName(QStringLiteral("Nome"))->AsString(), QStringLiteral("ALFREDO"));
}

TEST_F(Dialogo, FindTextTypedIsAppliedByTheDelayOrByEnter)
{
    Monta();
    View()->SetFindPanelText(QStringLiteral("beta"));
    // Typing alone filters nothing until the delay runs out.
    EXPECT_EQ(View()->FilteredRecordIndexes().size(), 6);
    EXPECT_TRUE(View()->FindFilterText().isEmpty());
    auto *linha = View()->Site()->findChild<QWidget *>(QStringLiteral("cxgrdbtblvwConsultaFindText"));
    ASSERT_NE(linha, nullptr);
    // Enter applies the typed text at once instead of waiting for the delay.
    Tecla(linha, Qt::Key_Return);
    EXPECT_EQ(View()->FindFilterText(), QStringLiteral("beta"));
    ASSERT_EQ(View()->FilteredRecordIndexes().size(), 1);
    // FilteredRecordIndexes holds zero-based positions while SetRecNo counts from 1, hence the +1.
    Cds()->SetRecNo(View()->FilteredRecordIndexes()[0] + 1);
    EXPECT_EQ(Cds()->FieldByName(QStringLiteral("Nome"))->AsString(), QStringLiteral("BETA"));
}

TEST_F(Dialogo, PrimaryIndexRefusesARepeatedKey)
{
    form = std::make_unique<TfrmFindRegistro>();
    form->CriaCampos(QStringLiteral("Codigo"), ftInteger, 0, QString());
    // No CriaDataSet call here: the assertion below expects CriaIndice to leave the dataset open,
    // with Codigo as a unique index.
    form->CriaIndice(QStringLiteral("Codigo"));
    EXPECT_EQ(form->Indice(), QStringLiteral("Codigo"));
    ASSERT_TRUE(Cds()->Active());
    Cds()->AppendRecord({2});
    Cds()->AppendRecord({1});
    // A second 2 breaks the index and throws; Cancel drops the pending append so the dataset can
    // be read again.
    EXPECT_ANY_THROW(Cds()->AppendRecord({2}));
    Cds()->Cancel();
    // Though 2 was appended before 1, the first record is 1, so the index also orders the rows.
    Cds()->First();
    EXPECT_EQ(Cds()->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 1);
    form->FinalizaSelecao();
    EXPECT_FALSE(Cds()->Active());
}

} // namespace
