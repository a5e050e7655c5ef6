// The layout maintenance form, opened by the bar's maintenance button and
// driven through its widgets while the scripted dialog service holds it open.
#include "grid_apoio.h"

#include "components/cxDBGridPanelBrevik.h"
#include "components/uMntcxDBGridConfiguracao.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace gridteste;

namespace {

// Types into `w` as a user would: its window active and the focus on it.
void DigitaNoCampo(QWidget *w, const QString &texto)
{
    // The window is activated and focused, and pending events are run, before any keys are sent,
    // so that the typing reaches the field as it would for a user.
    w->window()->activateWindow();
    w->setFocus();
    QApplication::processEvents();
    Digita(w, texto);
}

// Fixture for the maintenance form: a grid form on the test database with the button bar on it.
// Dialogs that have no queued answer are answered with mrOk.
class GridManutencao : public ComDialogos
{
protected:
    void SetUp() override
    {
        dialogos->SetDefaultAnswer(ui::DialogAnswer::Result(ui::mrOk));
        banco = std::make_unique<Banco>();
        cds = CriaResultado(nullptr);
        f = banco->NovaForm(cds.get());
        // Made with the form as its parent, so the bar is destroyed with the form and needs no
        // reset in TearDown.
        barra = new TcxDBGridPanelBrevik(f->form.get(), QStringLiteral("cxdbgrdpnlbrevik1"));
        barra->SetcxDBGridBrevik(f->grade);
        f->form->show();
        // First paint: the designed layout is kept before any row exists.
        f->grade->grab();
    }
    void TearDown() override
    {
        f.reset();
        cds.reset();
        banco.reset();
    }
    // Opens the form from the bar and runs `passos` while it is shown.
    void Abre(const std::function<void(TfrmMntcxDBGridConfiguracao &)> &passos)
    {
        bool rodou = false;
        dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &d) {
            auto *frm = qobject_cast<TfrmMntcxDBGridConfiguracao *>(&d);
            EXPECT_NE(frm, nullptr);
            if (frm)
                passos(*frm);
            rodou = true;
            return int(ui::mrOk);
        }));
        barra->findChild<QToolButton *>(QStringLiteral("fBtnDefault"))->click();
        EXPECT_TRUE(rodou);
    }
    // Clicks a navigator button by its name, such as "nbInsert", "nbPost", "nbCancel" or
    // "nbDelete".
    static void Clica(TfrmMntcxDBGridConfiguracao &frm, const char *botaoNavegador)
    {
        frm.navGeral->Botao(QString::fromLatin1(botaoNavegador))->click();
    }
    // `onde` is pasted into the statement as it stands; the default "1 = 1" counts every row.
    int Linhas(const QString &onde = QStringLiteral("1 = 1"))
    {
        return banco->db.scalar(QStringLiteral("select count(*) from GER_GRID_USUARIO where ") + onde).toInt();
    }

    std::unique_ptr<Banco> banco;
    std::unique_ptr<TClientDataSet> cds;
    std::unique_ptr<FormGrade> f;
    TcxDBGridPanelBrevik *barra = nullptr;
};

TEST_F(GridManutencao, OpeningWithoutRowsCreatesTheDefaultConfiguration)
{
    // Opening the form with no stored rows must create row 0, both in the form's list and in the
    // table.
    Abre([&](TfrmMntcxDBGridConfiguracao &frm) {
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("Configurações da Grade"));
        auto *m = frm.grdGeral->model();
        ASSERT_EQ(m->rowCount(), 1);
        EXPECT_EQ(m->data(m->index(0, 0)).toString(), QStringLiteral("0"));
        EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("CONFIGURAÇÃO PADRÃO"));
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Cód."));
        // Layout 0 cannot have its number or description changed.
        EXPECT_FALSE(frm.edtCodConfiguracao->isEnabled());
        EXPECT_FALSE(frm.edtDesConfiguracao->isEnabled());
        // The default row shows the extra observation memo, and the other-settings button is on
        // because the grid uses this row.
        EXPECT_TRUE(frm.memObsPadrao->isVisible());
        EXPECT_TRUE(frm.btnOutrasConfiguracoes->isEnabled());
    });
    EXPECT_EQ(Linhas(QStringLiteral("CONTADOR = 0")), 1);
    EXPECT_TRUE(dialogos->Messages().isEmpty());
}

TEST_F(GridManutencao, InsertRequiresNumberAndDescription)
{
    Abre([&](TfrmMntcxDBGridConfiguracao &frm) {
        // Description only: the number is asked for.
        Clica(frm, "nbInsert");
        DigitaNoCampo(frm.edtDesConfiguracao, QStringLiteral("Minha"));
        Clica(frm, "nbPost");
        // A missing number is reported by the field's bracketed label, and the dataset stays in
        // insert so the user can fill it in.
        EXPECT_EQ(dialogos->Messages().value(0), QStringLiteral("Necessário informar o campo [Código]!"));
        EXPECT_EQ(frm.cdsConfiguracao->State(), dsInsert);
        Clica(frm, "nbCancel");

        // Number only: the description is asked for.
        dialogos->Clear();
        Clica(frm, "nbInsert");
        // Insert puts the focus on the number field first.
        ASSERT_TRUE(frm.edtCodConfiguracao->hasFocus());
        DigitaNoCampo(frm.edtCodConfiguracao, QStringLiteral("5"));
        // A description of only spaces counts as missing.
        DigitaNoCampo(frm.edtDesConfiguracao, QStringLiteral("   "));
        Clica(frm, "nbPost");
        EXPECT_EQ(dialogos->Messages().value(0), QStringLiteral("Necessário informar o campo [Descrição]!"));
        EXPECT_EQ(frm.cdsConfiguracao->State(), dsInsert);

        // Both: stored at once, with the grid's keys and the layout alone.
        dialogos->Clear();
        // The field still holds the spaces typed before, so it is cleared before the real
        // description is typed.
        frm.edtDesConfiguracao->clear();
        DigitaNoCampo(frm.edtDesConfiguracao, QStringLiteral("Minha"));
        Clica(frm, "nbPost");
        EXPECT_TRUE(dialogos->Messages().isEmpty()) << dialogos->Messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(frm.cdsConfiguracao->State(), dsBrowse);
        EXPECT_FALSE(frm.btnOutrasConfiguracoes->isEnabled()); // the grid uses layout 0
    });
    ASSERT_EQ(Linhas(QStringLiteral("CONTADOR = 5")), 1);
    QSqlQuery q(banco->db.database());
    ASSERT_TRUE(q.exec(QStringLiteral("select USUARIO, NOME_UNIT, NOME_GRID, DES_CONFIGURACAO, CONFIGURACAO "
                                      "from GER_GRID_USUARIO where CONTADOR = 5")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("FRMPRINCIPAL"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("GDRRESULTADO"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("Minha"));
    // A row inserted from the form holds the recognised layout stream without any tag block.
    const QByteArray blob = q.value(4).toByteArray();
    EXPECT_TRUE(TcxDBGridBrevik::StreamReconhecido(blob));
    EXPECT_FALSE(blob.contains("<CONFIGURACAO>"));
}

TEST_F(GridManutencao, DefaultRowKeepsItsDescriptionAndRowsCanBeDeleted)
{
    f->grade->SetContador(0);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    f->grade->SetContador(8);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    f->grade->SetContador(0);
    Abre([&](TfrmMntcxDBGridConfiguracao &frm) {
        ASSERT_EQ(frm.grdGeral->model()->rowCount(), 2);
        // Renames row 0 and sets its observation; the final checks expect the new observation to
        // be stored while the description goes back to the fixed default text.
        ASSERT_TRUE(frm.cdsConfiguracao->Locate(QStringLiteral("CONTADOR"), 0));
        frm.cdsConfiguracao->Edit();
        frm.cdsConfiguracao->FieldByName(QStringLiteral("DES_CONFIGURACAO"))->SetAsString(QStringLiteral("OUTRO NOME"));
        frm.memObservacao->setPlainText(QStringLiteral("anotação"));
        Clica(frm, "nbPost");

        ASSERT_TRUE(frm.cdsConfiguracao->Locate(QStringLiteral("CONTADOR"), 8));
        // A row other than 0 lets its number be edited, hides the default's memo, and disables
        // other settings because the grid does not use it.
        EXPECT_TRUE(frm.edtCodConfiguracao->isEnabled());
        EXPECT_FALSE(frm.memObsPadrao->isVisible());
        EXPECT_FALSE(frm.btnOutrasConfiguracoes->isEnabled());
        dialogos->Enqueue(ui::mrOk); // "Excluir registro?"
        Clica(frm, "nbDelete");
        // After the confirmed delete the list keeps only row 0, and the final check shows row 8
        // gone from the table as well.
        EXPECT_EQ(frm.grdGeral->model()->rowCount(), 1);
    });
    EXPECT_EQ(banco->db.scalar(QStringLiteral("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 0")).toString(),
              QStringLiteral("CONFIGURAÇÃO PADRÃO"));
    EXPECT_EQ(banco->db.scalar(QStringLiteral("select OBSERVACAO from GER_GRID_USUARIO where CONTADOR = 0")).toString(),
              QStringLiteral("anotação"));
    EXPECT_EQ(Linhas(QStringLiteral("CONTADOR = 8")), 0);
}

TEST_F(GridManutencao, ApplyingARowRestoresItsLayout)
{
    // Row 0 is saved with every column visible and row 3 with column 1 hidden; the grid is then
    // put back on 0 with the column shown.
    f->grade->SetContador(0);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    f->view->Columns(1)->SetVisible(false);
    f->grade->SetContador(3);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    f->view->Columns(1)->SetVisible(true);
    f->grade->SetContador(0);
    Abre([&](TfrmMntcxDBGridConfiguracao &frm) {
        ASSERT_TRUE(frm.cdsConfiguracao->Locate(QStringLiteral("CONTADOR"), 3));
        // Applying row 3 switches the grid's number to 3 and restores that layout, which also
        // enables the other-settings button.
        frm.btnAbrirConfiguracao->click();
        EXPECT_EQ(f->grade->Contador(), 3);
        EXPECT_FALSE(f->view->Columns(1)->Visible());
        EXPECT_TRUE(frm.btnOutrasConfiguracoes->isEnabled());
        frm.btnLimparConfiguracao->click();
    });
    // "Limpar" gave the designed layout back only for a painted view: this
    // grid was painted when the form showed.
    EXPECT_TRUE(f->view->Columns(1)->Visible());
}

TEST_F(GridManutencao, OtherSettingsShowTheRowColoursAndCancelReappliesTheRow)
{
    // The row keeps clAqua while the grid shows an unsaved red, so the panels can be seen reading
    // the row and not the grid.
    f->grade->cxEstiloLinha->SetColor(cx::clAqua);
    f->grade->SetContador(0);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    f->grade->cxEstiloLinha->SetColor(cx::clRed); // not saved
    Abre([&](TfrmMntcxDBGridConfiguracao &frm) {
        // The other-settings button opens a second dialog, "mform", inside which the test runs. It
        // shows the row's line colour and a default header colour, with the chart group hidden and
        // the summary group shown.
        dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("mform"));
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Configurações da Grade"));
            EXPECT_TRUE(frm.pnlConfiguracoes->isVisible());
            EXPECT_FALSE(frm.grpGrafico->isVisibleTo(frm.pnlConfiguracoes));
            EXPECT_TRUE(frm.grpSumarizacao->isVisibleTo(frm.pnlConfiguracoes));
            EXPECT_EQ(frm.pnlCorLinhaDetalhe->Color(), cx::clAqua);
            EXPECT_EQ(frm.pnlCorCabecalho->Color(), cx::clDefault);
            frm.btnCancelar->click();
            return int(ui::mrCancel);
        }));
        frm.btnOutrasConfiguracoes->click();
        // Cancel gives the grid back the row's clAqua and leaves the row in browse.
        EXPECT_EQ(f->grade->cxEstiloLinha->Color(), cx::clAqua);
        EXPECT_FALSE(frm.pnlConfiguracoes->isVisible());
        EXPECT_EQ(frm.cdsConfiguracao->State(), dsBrowse);
    });
    EXPECT_TRUE(dialogos->Messages().isEmpty());
}

TEST_F(GridManutencao, ApplyingOtherSettingsChangesTheGridAndImportsIntoTheRow)
{
    f->grade->SetContador(0);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    Abre([&](TfrmMntcxDBGridConfiguracao &frm) {
        // Two nested answers: the first drives the other-settings dialog, and inside it the second
        // answers the colour dialog opened by the header panel's click.
        dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &) {
            dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &cor) {
                EXPECT_EQ(cor.objectName(), QStringLiteral("dlgColor"));
                qobject_cast<QColorDialog *>(&cor)->setCurrentColor(QColor(215, 228, 242));
                return int(ui::mrOk);
            }));
            emit frm.pnlCorCabecalho->Clicado();
            // The colour from QColorDialog comes back as the same number the layout tests tie to
            // $00F2E4D7.
            EXPECT_EQ(frm.pnlCorCabecalho->Color(), 15918295);
            frm.cbxExibirSumarizaGrupo->setCurrentIndex(1);
            frm.btnAplicar->click();
            return int(ui::mrOk);
        }));
        frm.btnOutrasConfiguracoes->click();
        // Apply changes the grid at once: the header colour, and combo index 1 gives group footers
        // that are always visible. It also puts the row into edit, so posting stores the new tag
        // block in its blob.
        EXPECT_EQ(f->grade->cxEstiloTitulo->Color(), 15918295);
        EXPECT_EQ(f->view->GroupFooters(), TcxGridGroupFootersMode::gfAlwaysVisible);
        EXPECT_EQ(frm.cdsConfiguracao->State(), dsEdit);
        Clica(frm, "nbPost");
    });
    QSqlQuery q(banco->db.database());
    ASSERT_TRUE(q.exec(QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 0")));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toByteArray().contains("<COR-BKG-TITULO>$00F2E4D7</COR-BKG-TITULO>"));
}

TEST_F(GridManutencao, OtherSettingsShowTheViewsGroupFooterMode)
{
    f->grade->SetContador(0);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    // Pairs each group footer mode with the combo index the dialog must show for it: 0 for
    // invisible, 1 for always visible and 2 for visible when expanded.
    const std::pair<TcxGridGroupFootersMode, int> casos[] = {{TcxGridGroupFootersMode::gfVisibleWhenExpanded, 2},
                                                             {TcxGridGroupFootersMode::gfAlwaysVisible, 1},
                                                             {TcxGridGroupFootersMode::gfInvisible, 0}};
    for (const auto &[modo, item] : casos) {
        f->view->SetGroupFooters(modo);
        Abre([&](TfrmMntcxDBGridConfiguracao &frm) {
            dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &) {
                EXPECT_EQ(frm.cbxExibirSumarizaGrupo->currentIndex(), item);
                return int(ui::mrCancel);
            }));
            frm.btnOutrasConfiguracoes->click();
        });
    }
}

TEST_F(GridManutencao, ARowWithoutTagBlockShowsDefaultColours)
{
    f->grade->SetContador(0);
    {
        QSqlQuery q(banco->db.database());
        // A row stored with the layout stream alone and no tag block.
        q.prepare(QStringLiteral("insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONTADOR, CONFIGURACAO, "
                                 "DES_CONFIGURACAO) values (0, 'FRMPRINCIPAL', 'GDRRESULTADO', 0, :B, 'X')"));
        q.bindValue(QStringLiteral(":B"), f->grade->StreamLayout());
        ASSERT_TRUE(q.exec());
    }
    f->grade->cxEstiloGrupo->SetColor(cx::clRed);
    Abre([&](TfrmMntcxDBGridConfiguracao &frm) {
        dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &) {
            // With no tag block in the row, every colour panel shows clDefault, even though the
            // grid's group colour was set to red.
            for (TPainelCor *p : {frm.pnlCorCabecalho, frm.pnlCorGrupo, frm.pnlCorLinhaDetalhe, frm.pnlCorTotais})
                EXPECT_EQ(p->Color(), cx::clDefault) << p->objectName().toStdString();
            return int(ui::mrCancel);
        }));
        frm.btnOutrasConfiguracoes->click();
    });
}

} // namespace

TEST_F(GridManutencao, ARowTheDatabaseRefusesStaysInEditingAndTheStoredRowStays)
{
    f->grade->SetContador(0);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    f->grade->SetContador(4);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    f->grade->SetContador(0);
    Abre([&](TfrmMntcxDBGridConfiguracao &frm) {
        // A second row with number 4: the key already exists in the table.
        Clica(frm, "nbInsert");
        DigitaNoCampo(frm.edtCodConfiguracao, QStringLiteral("4"));
        DigitaNoCampo(frm.edtDesConfiguracao, QStringLiteral("Repetida"));
        Clica(frm, "nbPost");
        // The database's refusal is told, not swallowed.
        EXPECT_TRUE(dialogos->Messages().join(QLatin1Char('|')).contains(QStringLiteral("PRIMARY"), Qt::CaseInsensitive))
            << dialogos->Messages().join(QLatin1Char('|')).toStdString();
        // After the refusal the dataset is still in insert or edit, so the user's input is not
        // lost.
        EXPECT_TRUE(frm.cdsConfiguracao->State() == dsInsert || frm.cdsConfiguracao->State() == dsEdit)
            << int(frm.cdsConfiguracao->State());
        Clica(frm, "nbCancel");
        EXPECT_EQ(frm.cdsConfiguracao->State(), dsBrowse);
        // Cancel leaves no pending changes and the same two rows, and the stored row 4 keeps its
        // description, the grid's name.
        EXPECT_EQ(frm.cdsConfiguracao->ChangeCount(), 0);
        EXPECT_EQ(frm.grdGeral->model()->rowCount(), 2);
    });
    EXPECT_EQ(Linhas(QStringLiteral("CONTADOR = 4")), 1);
    EXPECT_EQ(banco->db.scalar(QStringLiteral("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 4"))
                  .toString(),
              QStringLiteral("GDRRESULTADO"));
}
