// The grid button bar: the main form's set-up, rights 339 and 340, layout
// save and restore, the saved-layout menus, the reduced bar, the chart button.
#include "grid_apoio.h"

#include "components/cxDBGridPanelBrevik.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSqlQuery>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace gridteste;

namespace {

// Stands in for the real export routines and only records each call in order. `chamadas` can then
// be compared with the expected sequence, and the group/expand call logs "expande" or "agrupa"
// according to its flag.
struct ExportacaoFalsa : IExportacaoGrade
{
    QStringList chamadas;
    void ExportaExcel(TcxDBGridPanelBrevik &) override { chamadas << QStringLiteral("excel"); }
    void ExportaExcelLinhaUnica(TcxDBGridPanelBrevik &) override { chamadas << QStringLiteral("linha"); }
    void ExportaHTML(TcxDBGridPanelBrevik &) override { chamadas << QStringLiteral("html"); }
    void Imprimir(TcxDBGridPanelBrevik &) override { chamadas << QStringLiteral("imprimir"); }
    void AgrupaExpandeLinhas(TcxDBGridPanelBrevik &, bool expandir) override
    {
        chamadas << (expandir ? QStringLiteral("expande") : QStringLiteral("agrupa"));
    }
};

// Each test starts from a fresh database, dataset and form with its grid. The bar sits inside a
// footer widget named pnlRodape, with the recording export routines installed.
class GridPainel : public ComDialogos
{
protected:
    void SetUp() override
    {
        // Every dialog answers OK unless a test says otherwise, so a confirmation from the bar
        // never blocks a test; what was shown is read back through `dialogos`.
        dialogos->SetDefaultAnswer(ui::DialogAnswer::Result(ui::mrOk));
        banco = std::make_unique<Banco>();
        cds = CriaResultado(nullptr);
        f = banco->NovaForm(cds.get());
        rodape = new QWidget(f->form.get());
        rodape->setObjectName(QStringLiteral("pnlRodape"));
        // The footer strip starts at y 266 and is 34 pixels tall; the first test counts a button
        // as in view only if it overlaps this rectangle.
        rodape->setGeometry(0, 266, 450, 34);
        barra = new TcxDBGridPanelBrevik(rodape, QStringLiteral("cxdbgrdpnlbrevik1"));
        exportacao = std::make_shared<ExportacaoFalsa>();
        // Ownership is shared, so the test can still read `chamadas` after the bar has called the
        // fake.
        barra->SetExportacao(exportacao);
    }
    // The form was built over the dataset and by the database, so it is released before both.
    void TearDown() override
    {
        f.reset();
        cds.reset();
        banco.reset();
    }
    // The main form's settings of its bar.
    void ConfiguraComoFormPrincipal()
    {
        // The negative x pushes the left part of the bar past the footer's left edge. That is why
        // the first test checks overlap with the footer and not just visibility.
        barra->setGeometry(-34, 1, 128, 33);
        barra->SetcxDBGridBrevik(f->grade);
        barra->SetIdioma(1);
        barra->ArqExcelExporta = QStringLiteral("Rel_Stoqval");
        barra->ArqHTMLExporta = QStringLiteral("Rel_Stoqval");
        barra->SetEnableExcel(true);
        barra->SetEnableHTML(true);
        barra->SetEnableImprimir(true);
        // Save, restore and the two group buttons are disabled here while spreadsheet, HTML and
        // print stay enabled; the first test expects exactly those three in view.
        barra->SetEnableDefault(false);
        barra->SetEnableSalvarConf(false);
        barra->SetEnableRestaurarConf(false);
        barra->SetEnableAgrupa(false);
        barra->SetEnableDesagrupa(false);
        barra->SetEnableGrafico(true);
        // The chart button is enabled but hidden, so it must not count as in view.
        barra->SetVisibleBtnGrafico(false);
        barra->SetPanelSimples(false);
        barra->HabilitarBotoesAgrupamentoAutomatico = false;
        barra->AjustarAPagina = true;
        barra->ImprimirFilterBar = false;
    }
    // Finds a button among all descendants of the bar by its object name.
    QToolButton *Botao(const char *nome) { return barra->findChild<QToolButton *>(QString::fromLatin1(nome)); }
    // Sends a synthetic mouse move with no button held straight to the widget, so the bar's hover
    // handling runs without a real pointer.
    void MoveMouse(QWidget *w)
    {
        QMouseEvent ev(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &ev);
    }
    // Grants a right to user 0 by inserting the row directly. In these tests 339 guards
    // spreadsheet and HTML export, and 340 guards printing.
    void Concede(int funcao)
    {
        banco->db.exec(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (0, %1)").arg(funcao));
    }

    std::unique_ptr<Banco> banco;
    std::unique_ptr<TClientDataSet> cds;
    std::unique_ptr<FormGrade> f;
    QWidget *rodape = nullptr;
    TcxDBGridPanelBrevik *barra = nullptr;
    std::shared_ptr<ExportacaoFalsa> exportacao;
};

TEST_F(GridPainel, MainFormBarShowsExactlySpreadsheetHtmlAndPrint)
{
    ConfiguraComoFormPrincipal();
    f->form->show();
    // The bar's rectangle in the footer's coordinates, since the bar is the footer's child.
    const QRect areaBarra(barra->pos(), barra->size());
    QStringList emVista;
    for (QToolButton *b : barra->findChildren<QToolButton *>()) {
        // Each button's rectangle in footer coordinates: the bar's origin there, (-34, 1) after
        // set-up, plus the button's offset inside the bar.
        const QRect r(barra->mapTo(rodape, QPoint(0, 0)) + b->pos(), b->size());
        // A button counts only if it is visible and overlaps both the footer and the bar. Buttons
        // cut off by the bar's width or by the footer's left edge drop out.
        if (b->isVisible() && r.intersects(rodape->rect()) && r.intersects(areaBarra))
            emVista << b->objectName();
    }
    // Sorted so the check does not depend on the order findChildren returns.
    emVista.sort();
    EXPECT_EQ(emVista, (QStringList{QStringLiteral("fBtnExcel"), QStringLiteral("fBtnHTML"), QStringLiteral("fBtnImprimir")}));
    EXPECT_TRUE(barra->EnableExcel() && barra->EnableHTML() && barra->EnableImprimir());
    EXPECT_FALSE(barra->EnableDefault() || barra->EnableSalvarConf() || barra->EnableRestaurarConf() ||
                 barra->EnableAgrupa() || barra->EnableDesagrupa());
    EXPECT_FALSE(Botao("fBtnGrafico")->isVisible());
    EXPECT_FALSE(barra->findChild<QLabel *>(QStringLiteral("fImgGrid"))->isVisible());
    EXPECT_EQ(Botao("fBtnDefault")->x(), 5);
    // Buttons start at x 5 and sit 31 pixels apart.
    EXPECT_EQ(Botao("fBtnExcel")->x() - Botao("fBtnDefault")->x(), 31);
    EXPECT_EQ(Botao("fBtnExcel")->toolTip(), QStringLiteral("Exportar para planilha XLS"));
    EXPECT_EQ(Botao("fBtnImprimir")->property("glifo").toString(), QStringLiteral("IMPRESSORA"));
    EXPECT_FALSE(Botao("fBtnExcel")->icon().isNull());
}

TEST_F(GridPainel, HintsFollowTheGridsLanguage)
{
    struct
    {
        const char *botao;
        const char *pt;
        const char *es;
    } casos[] = {
        {"fBtnDefault", "Manutenção de Configurações", "Mantenimiento de Configuraciones"},
        {"fBtnExcel", "Exportar para planilha XLS", "Exportar para archivo XLS"},
        {"fBtnHTML", "Exportar para planilha HTML", "Exportar para archivo HTML"},
        {"fBtnImprimir", "Imprimir grade", "Imprimir grada"},
        {"fBtnSalvarConf", "Gravar configuração padrão da grade", "Grabar configuración standard de la grada"},
        {"fBtnRestaurarConf", "Restaurar configuração padrão da grade", "Restaurar configuración standard de la grada"},
        {"fBtnAgrupa", "Agrupar Tudo", "Agrupar Todo"},
        {"fBtnDesagrupa", "Expandir Tudo", "Expandir Todo"},
        {"fBtnGrafico", "Exibir Gráfico", "Exhibir Gráfico"},
    };
    // Language 1 gives the Portuguese hints and 2 the Spanish ones. The language lives on the
    // grid, and the hints are checked only after the grid is bound again.
    for (int idioma : {1, 2}) {
        f->grade->SetIdioma(idioma);
        barra->SetcxDBGridBrevik(f->grade);
        for (const auto &c : casos)
            EXPECT_EQ(Botao(c.botao)->toolTip(), QString::fromUtf8(idioma == 2 ? c.es : c.pt)) << c.botao;
        EXPECT_EQ(barra->PanelMensagem()->toolTip(),
                  idioma == 2 ? QStringLiteral("¡Clic aquí para cancelar!") : QStringLiteral("Clique aqui para cancelar!"));
    }
    // The bar's own hint is the name of the bound grid.
    EXPECT_EQ(barra->toolTip(), QStringLiteral("cxdbgrdResultado"));
    f->grade->SetIdioma(1);
    // In single-line mode the spreadsheet hint becomes a warning listing what that export leaves
    // out.
    barra->SetExpExcelRegistroUnico(true);
    barra->SetcxDBGridBrevik(f->grade);
    EXPECT_EQ(Botao("fBtnExcel")->toolTip(),
              QStringLiteral("Na expotação em linha única não será exportado para o excel os seguintes itens: \n\r"
                             " - Formatação \n\r - Cores \n\r - Icones \n\r - Totalizadores"));
}

TEST_F(GridPainel, WithoutTheRightTheExportAndPrintButtonsRefuse)
{
    ConfiguraComoFormPrincipal();
    struct
    {
        const char *botao;
        int idioma;
        const char *mensagem;
    } casos[] = {
        {"fBtnExcel", 1, "Usuário não possui permissão (339) para utilizar esta opção."},
        {"fBtnHTML", 1, "Usuário não possui permissão (339) para utilizar esta opção."},
        {"fBtnImprimir", 1, "Usuário não possui permissão (340) para utilizar esta opção."},
        // The right is asked whatever the language.
        {"fBtnExcel", 2, "Usuário não possui permissão (339) para utilizar esta opção."},
        {"fBtnImprimir", 2, "Usuário não possui permissão (340) para utilizar esta opção."},
    };
    // Each click must raise exactly one error dialog naming the missing right. The language is
    // switched first to show the message does not change with it.
    for (const auto &c : casos) {
        f->grade->SetIdioma(c.idioma);
        dialogos->Clear();
        Botao(c.botao)->click();
        ASSERT_EQ(dialogos->Calls().size(), 1u) << c.botao;
        EXPECT_EQ(dialogos->Calls()[0].text, QString::fromUtf8(c.mensagem)) << c.botao;
        EXPECT_EQ(dialogos->Calls()[0].type, ui::mtError);
    }
    // No refused click reached the export routines.
    EXPECT_TRUE(exportacao->chamadas.isEmpty());
}

TEST_F(GridPainel, WithTheRightsTheRoutinesRun)
{
    ConfiguraComoFormPrincipal();
    // Only 339 is granted, so both exports run and print is refused with the 340 message; once 340
    // is granted, print reaches the fake.
    Concede(339);
    Botao("fBtnExcel")->click();
    Botao("fBtnHTML")->click();
    Botao("fBtnImprimir")->click();
    EXPECT_EQ(exportacao->chamadas, (QStringList{QStringLiteral("excel"), QStringLiteral("html")}));
    EXPECT_EQ(dialogos->Messages(), QStringList{QStringLiteral("Usuário não possui permissão (340) para utilizar esta opção.")});
    Concede(340);
    Botao("fBtnImprimir")->click();
    EXPECT_EQ(exportacao->chamadas.last(), QStringLiteral("imprimir"));
}

TEST_F(GridPainel, SingleLineModeOffersBothSpreadsheetExports)
{
    ConfiguraComoFormPrincipal();
    Concede(339);
    barra->SetExpExcelRegistroUnico(true);
    barra->SetcxDBGridBrevik(f->grade);
    Botao("fBtnExcel")->click();
    // In single-line mode the click offers a choice instead of exporting at once.
    EXPECT_TRUE(exportacao->chamadas.isEmpty()); // the menu is offered first
    QMenu *menu = barra->MenuExportacaoExcel();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Exportação padrão"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Exportação em linha única"));
    // The actions are triggered directly, second then first, and the recorded calls follow that
    // order: single line, then standard.
    menu->close();
    menu->actions()[1]->trigger();
    menu->actions()[0]->trigger();
    EXPECT_EQ(exportacao->chamadas, (QStringList{QStringLiteral("linha"), QStringLiteral("excel")}));
}

TEST_F(GridPainel, AnInstalledRightsCheckReplacesTheQuery)
{
    ConfiguraComoFormPrincipal();
    QList<std::pair<int, int>> pedidos;
    // The installed check replaces the database lookup. It receives the grid's user and the right
    // number, here 12 and 339, and although no right was granted, returning true lets the HTML
    // export run.
    barra->SetVerificaPermissao([&](int usuario, int funcao) {
        pedidos << std::make_pair(usuario, funcao);
        return true;
    });
    f->grade->SetUsuario(12);
    Botao("fBtnHTML")->click();
    EXPECT_EQ(pedidos, (QList<std::pair<int, int>>{{12, 339}}));
    EXPECT_EQ(exportacao->chamadas, QStringList{QStringLiteral("html")});
}

TEST_F(GridPainel, WithoutExportRoutinesNothingClaimsSuccess)
{
    ConfiguraComoFormPrincipal();
    Concede(339);
    // With no export routines, the spreadsheet click must end in one error dialog rather than
    // silent success.
    barra->SetExportacao(nullptr);
    Botao("fBtnExcel")->click();
    ASSERT_EQ(dialogos->Calls().size(), 1u);
    EXPECT_EQ(dialogos->Calls()[0].type, ui::mtError);
}

TEST_F(GridPainel, ABarWithoutGridSaysSoOnEveryButton)
{
    // The bar is never bound to a grid here. Each button is forced enabled so its click handler
    // runs and reports the missing grid.
    for (const char *b : {"fBtnExcel", "fBtnHTML", "fBtnImprimir", "fBtnSalvarConf", "fBtnRestaurarConf",
                          "fBtnDefault", "fBtnGrafico", "fBtnAgrupa"}) {
        dialogos->Clear();
        Botao(b)->setEnabled(true);
        Botao(b)->click();
        EXPECT_EQ(dialogos->Messages(), QStringList{QStringLiteral("Grade não associada!")}) << b;
    }
    EXPECT_TRUE(exportacao->chamadas.isEmpty());
}

TEST_F(GridPainel, SaveAndRestoreButtonsUseLayoutZero)
{
    barra->SetcxDBGridBrevik(f->grade);
    // Contador picks the saved layout. The save button resets it to 0 and writes exactly one row
    // under CONTADOR 0.
    f->grade->SetContador(4);
    f->view->Columns(1)->SetVisible(false);
    Botao("fBtnSalvarConf")->click();
    EXPECT_EQ(f->grade->Contador(), 0);
    EXPECT_EQ(banco->db.scalar(QStringLiteral("select count(*) from GER_GRID_USUARIO where CONTADOR = 0")).toInt(), 1);
    f->view->Columns(1)->SetVisible(true);
    // Restore reads layout 0 back, so column 1, hidden when saved, is hidden again even though it
    // was shown in between.
    Botao("fBtnRestaurarConf")->click();
    EXPECT_FALSE(f->view->Columns(1)->Visible());
    EXPECT_TRUE(dialogos->Calls().empty());

    // Without a connection, save and restore each report failure, and the default button reports
    // the missing connection.
    f->grade->SetSQLConnection(nullptr);
    Botao("fBtnSalvarConf")->click();
    Botao("fBtnRestaurarConf")->click();
    EXPECT_EQ(dialogos->Messages(), (QStringList{QStringLiteral("Não foi possível gravar a configuração!"),
                                                 QStringLiteral("Não foi possível restaurar a configuração!")}));
    dialogos->Clear();
    Botao("fBtnDefault")->click();
    EXPECT_EQ(dialogos->Messages(), QStringList{QStringLiteral("Conexão não associada à grade!")});
}

TEST_F(GridPainel, MouseMoveBuildsTheSavedLayoutMenus)
{
    barra->SetcxDBGridBrevik(f->grade);
    // Before any layout is saved, hovering builds neither menu.
    MoveMouse(Botao("fBtnSalvarConf"));
    EXPECT_EQ(barra->MenuAbrir(), nullptr);
    EXPECT_EQ(barra->MenuGravar(), nullptr);

    f->grade->SetContador(0);
    // Layouts 0 and 3 are saved, the second with column 2 hidden, and the column is shown again
    // afterwards.
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    f->view->Columns(2)->SetVisible(false);
    f->grade->SetContador(3);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));
    f->view->Columns(2)->SetVisible(true);
    // A new view name is needed for the menus to be rebuilt: bind again.
    barra->SetcxDBGridBrevik(f->grade);
    // The open menu lists one entry per saved layout, with layout 0 shown as the default
    // configuration. Each action's tooltip holds its layout number, 0 and 3 here.
    MoveMouse(Botao("fBtnRestaurarConf"));
    ASSERT_NE(barra->MenuAbrir(), nullptr);
    QStringList textos;
    for (QAction *a : barra->MenuAbrir()->actions())
        textos << a->text();
    textos.sort();
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Abrir \"CONFIGURAÇÃO PADRÃO\""), QStringLiteral("Abrir \"GDRRESULTADO\"")}));
    ASSERT_NE(barra->MenuGravar(), nullptr);
    EXPECT_TRUE(barra->MenuGravar()->actions().first()->text().startsWith(QStringLiteral("Gravar \"")));
    QStringList numeros;
    for (QAction *a : barra->MenuGravar()->actions())
        numeros << a->toolTip();
    numeros.sort();
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("0"), QStringLiteral("3")}));

    // Triggering the entry whose tooltip is 3 loads that layout: the counter becomes 3 and column
    // 2 is hidden again.
    for (QAction *a : barra->MenuAbrir()->actions())
        if (a->toolTip() == QStringLiteral("3"))
            a->trigger();
    EXPECT_EQ(f->grade->Contador(), 3);
    EXPECT_FALSE(f->view->Columns(2)->Visible());
}

TEST_F(GridPainel, ReducedBarHidesFiveButtonsAndBringsThemBack)
{
    barra->SetcxDBGridBrevik(f->grade);
    // The five buttons the reduced bar hides. Their positions are kept so they can be compared
    // once the full bar returns.
    const char *cinco[] = {"fBtnAgrupa", "fBtnDesagrupa", "fBtnExcel", "fBtnHTML", "fBtnImprimir"};
    QList<QPoint> antes;
    for (const char *b : cinco)
        antes << Botao(b)->pos();
    barra->SetPanelSimples(true);
    EXPECT_TRUE(barra->PanelSimples());
    for (const char *b : cinco) {
        EXPECT_TRUE(Botao(b)->isHidden()) << b;
        // Hidden buttons are also moved to y -50, and the save button takes the slot 31 pixels
        // after the default button.
        EXPECT_EQ(Botao(b)->y(), -50) << b;
    }
    EXPECT_EQ(Botao("fBtnSalvarConf")->x(), Botao("fBtnDefault")->x() + 31);
    barra->SetPanelSimples(false);
    EXPECT_FALSE(barra->PanelSimples());
    // Going back to the full bar returns each of the five to the exact position it had before.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(Botao(cinco[i])->isHidden()) << cinco[i];
        EXPECT_EQ(Botao(cinco[i])->pos(), antes[i]) << cinco[i];
    }
}

TEST_F(GridPainel, ChartButtonShowsTheSeriesOfTheChosenType)
{
    barra->SetcxDBGridBrevik(f->grade);
    Botao("fBtnGrafico")->click();
    // With no chart view assigned, the chart button only reports that.
    EXPECT_EQ(dialogos->Messages(), QStringList{QStringLiteral("Gráfico não associado!")});

    auto *grafico = f->grade->CreateChartView(QStringLiteral("gdrGrafico"));
    auto *nivel = f->grade->CreateLevel(QStringLiteral("lvlGrafico"), grafico);
    nivel->SetVisible(false);
    // Four series on the same field. The percentage type must leave exactly SER_PER and OUTRA_PER
    // visible, in that order, and hide the other two.
    for (const char *s : {"SER_VLR", "SER_QTD", "SER_PER", "OUTRA_PER"})
        grafico->CreateSeries(QString::fromLatin1(s))->SetFieldName(QStringLiteral("VALOR"));
    grafico->SetDataSet(cds.get());
    barra->SetGrafico(grafico);
    barra->TipoGrafico = gPercentuais;
    Botao("fBtnGrafico")->click();
    // The click makes the chart the grid's active view, shows its hidden level and removes the
    // legend.
    EXPECT_EQ(f->grade->ActiveView(), grafico);
    EXPECT_TRUE(nivel->Visible());
    QStringList visiveis;
    for (int i = 0; i < grafico->SeriesCount(); ++i)
        if (grafico->Series(i)->Visible())
            visiveis << grafico->Series(i)->Name();
    EXPECT_EQ(visiveis, (QStringList{QStringLiteral("SER_PER"), QStringLiteral("OUTRA_PER")}));
    EXPECT_EQ(grafico->LegendPosition(), TcxGridChartLegendPosition::cppNone);
}

TEST_F(GridPainel, GroupButtonsFollowTheViewsGrouping)
{
    barra->SetcxDBGridBrevik(f->grade);
    EXPECT_FALSE(barra->EnableAgrupa());
    f->view->Columns(0)->SetGroupIndex(0);
    // The group buttons become enabled only after the bar checks the view's grouping again.
    barra->AjustaOpcoesAgrupamento();
    EXPECT_TRUE(barra->EnableAgrupa() && barra->EnableDesagrupa());

    f->view->FullExpand();
    Botao("fBtnAgrupa")->click();
    // With column 0 grouped, collapsing leaves one row and expanding shows 5 rows of this dataset
    // in the view.
    EXPECT_EQ(f->view->ViewRowCount(), 1);
    Botao("fBtnDesagrupa")->click();
    EXPECT_EQ(f->view->ViewRowCount(), 5);
    // In master-detail mode, collapsing goes to AgrupaExpandeLinhas with false, recorded as
    // "agrupa". The two clicks before it never reached the fake.
    barra->TipoAgrupaExpande = teMasterDetail;
    Botao("fBtnAgrupa")->click();
    EXPECT_EQ(exportacao->chamadas, QStringList{QStringLiteral("agrupa")});
}

TEST_F(GridPainel, GridMenuListsTheGridsOfTheContainer)
{
    // A second grid on the same form; its help keyword, trimmed of spaces, is the name the menu
    // shows for it.
    auto *segunda = new TcxDBGridBrevik(f->form.get(), QStringLiteral("cxdbgrdSegunda"));
    segunda->SetHelpKeyword(QStringLiteral(" Segunda grade "));
    barra->SetcxDBGridBrevik(f->grade);
    // With a container set, the bar lists each grid in it and shows the grid image. The default
    // button moves to 2 pixels right of the image, and the second grid's entry is the checked one.
    barra->SetComponentePaiGrid(f->form.get());
    auto *imagem = barra->findChild<QLabel *>(QStringLiteral("fImgGrid"));
    EXPECT_FALSE(imagem->isHidden());
    ASSERT_EQ(barra->MenuGrades()->actions().size(), 2);
    EXPECT_EQ(barra->MenuGrades()->actions()[0]->text(), QStringLiteral("cxdbgrdResultado"));
    EXPECT_FALSE(barra->MenuGrades()->actions()[0]->isChecked());
    EXPECT_EQ(barra->MenuGrades()->actions()[1]->text(), QStringLiteral("Segunda grade"));
    EXPECT_TRUE(barra->MenuGrades()->actions()[1]->isChecked());
    EXPECT_EQ(Botao("fBtnDefault")->x(), imagem->x() + imagem->width() + 2);

    // Picking an entry binds the bar to that grid.
    barra->MenuGrades()->actions()[1]->trigger();
    EXPECT_EQ(barra->cxDBGridBrevik(), segunda);
    // With the second grid deleted, setting the container again hides the image.
    delete segunda;
    barra->SetComponentePaiGrid(f->form.get());
    EXPECT_TRUE(imagem->isHidden());
}

} // namespace
