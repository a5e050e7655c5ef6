// Failures inside the grid's and the button bar's slots, of any kind (here an
// int, which no catch of std::exception takes), end in the error box: the
// event loop never sees them, the cursor comes back and the grid stays usable.
#include "grid_apoio.h"

#include "components/cxDBGridPanelBrevik.h"

#include <QApplication>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace gridteste;

namespace {

struct ExportacaoQueLanca : IExportacaoGrade
{
    void ExportaExcel(TcxDBGridPanelBrevik &) override { throw 42; }
    void ExportaExcelLinhaUnica(TcxDBGridPanelBrevik &) override { throw 42; }
    void ExportaHTML(TcxDBGridPanelBrevik &) override { throw 42; }
    void Imprimir(TcxDBGridPanelBrevik &) override { throw 42; }
    void AgrupaExpandeLinhas(TcxDBGridPanelBrevik &, bool) override { throw 42; }
};

class GridGuarda : public ComDialogos
{
protected:
    void SetUp() override
    {
        cds = CriaResultado(nullptr, 6);
        f = std::make_unique<FormGrade>(cds.get());
        barra = new TcxDBGridPanelBrevik(f->form.get(), QStringLiteral("cxdbgrdpnlbrevik1"));
        barra->SetcxDBGridBrevik(f->grade);
        barra->SetExportacao(std::make_shared<ExportacaoQueLanca>());
        barra->SetVerificaPermissao([](int, int) { return true; });
        barra->SetEnableExcel(true);
        barra->SetEnableHTML(true);
        barra->SetEnableImprimir(true);
        f->form->show();
    }
    void TearDown() override
    {
        f.reset();
        cds.reset();
    }

    std::unique_ptr<TClientDataSet> cds;
    std::unique_ptr<FormGrade> f;
    TcxDBGridPanelBrevik *barra = nullptr;
};

TEST_F(GridGuarda, ANonStandardExceptionInAButtonSlotReachesTheErrorBox)
{
    for (const char *botao : {"fBtnExcel", "fBtnHTML", "fBtnImprimir"}) {
        SCOPED_TRACE(botao);
        dialogos->Clear();
        auto *b = barra->findChild<QToolButton *>(QString::fromLatin1(botao));
        ASSERT_NE(b, nullptr);
        b->click();
        ASSERT_EQ(dialogos->Calls().size(), 1u);
        EXPECT_EQ(dialogos->Calls()[0].kind, ui::DialogCallKind::ShowException);
        EXPECT_EQ(dialogos->Calls()[0].type, ui::mtError);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(GridGuarda, ANonStandardExceptionInTheGridsRowSlotReachesTheErrorBox)
{
    QTreeView *arvore = f->view->TreeView();
    cds->First();
    cds->AfterScroll = [](TDataSet *) { throw 42; };
    // The user moves to the fourth row: the dataset's scroll event fails.
    arvore->setCurrentIndex(f->view->Model()->index(3, 0));
    ASSERT_EQ(dialogos->Calls().size(), 1u);
    EXPECT_EQ(dialogos->Calls()[0].kind, ui::DialogCallKind::ShowException);
    // The grid shows the dataset's own current record and keeps following it.
    EXPECT_EQ(f->view->Model()->Registro(arvore->currentIndex()), cds->CurrentIndex());
    cds->AfterScroll = nullptr;
    cds->First();
    cds->Next();
    EXPECT_EQ(arvore->currentIndex().row(), 1);
}

} // namespace
