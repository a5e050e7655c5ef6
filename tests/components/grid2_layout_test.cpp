// Layout records of the table view's footer, group footers, summaries,
// grouping, group-by box and row indicator through GER_GRID_USUARIO on a
// Firebird test database, and "clear" bringing the designed ones back.
#include "grid_apoio.h"


#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace gridteste;

namespace {

class Grid2Layout : public ComDialogos
{
protected:
    void SetUp() override
    {
        banco = std::make_unique<Banco>();
        cds = CriaResultado(nullptr, 6);
    }
    void TearDown() override
    {
        cds.reset();
        banco.reset();
    }
    std::unique_ptr<FormGrade> NovaForm()
    {
        return banco->NovaForm(cds.get());
    }
    // Shows the form: the first paint keeps the designed layout and applies
    // the saved default configuration.
    static void PrimeiraPintura(FormGrade &f)
    {
        f.form->show();
        f.grade->grab();
        QApplication::processEvents();
    }

    std::unique_ptr<Banco> banco;
    std::unique_ptr<TClientDataSet> cds;
};

const QList<TcxGridDBTableSummaryItem> kRodape{
    {u"VALOR"_qs, TcxSummaryKind::skSum, u",0.00"_qs, TcxSummaryPosition::spFooter},
    {u"VALOR"_qs, TcxSummaryKind::skCount, QString(), TcxSummaryPosition::spFooter},
    {u"QUANTIDADE"_qs, TcxSummaryKind::skMin, u"0.0"_qs, TcxSummaryPosition::spFooter},
};
const QList<TcxGridDBTableSummaryItem> kGrupo{
    {u"VALOR"_qs, TcxSummaryKind::skAverage, u"0.00"_qs, TcxSummaryPosition::spFooter},
    {u"QUANTIDADE"_qs, TcxSummaryKind::skMax, QString(), TcxSummaryPosition::spGroup},
};

TEST_F(Grid2Layout, FooterSummariesGroupingAndIndicatorRoundTripThroughLayoutZero)
{
    auto f = NovaForm();
    PrimeiraPintura(*f);
    auto *v = f->view;
    v->SetFooter(true);
    v->SetFooterSummaryItems(kRodape);
    v->SetDefaultGroupSummaryItems(kGrupo);
    v->SetGroupFooters(TcxGridGroupFootersMode::gfAlwaysVisible);
    v->SetGroupByBox(true);
    v->SetIndicator(false);
    v->AgrupaPor(v->FindItemByName(u"EMPRESA"_qs), 0);
    const QString rodapeValor = v->TextoRodape(v->FindItemByName(u"VALOR"_qs)->Index());
    EXPECT_EQ(rodapeValor, u"210,00\n6"_qs);
    f->grade->SetContador(0);
    ASSERT_TRUE(f->grade->GravaPadraoGrid(false));

    // A fresh form of the same design gets it all back at its first paint.
    auto outra = NovaForm();
    auto *w = outra->view;
    ASSERT_FALSE(w->Footer());
    PrimeiraPintura(*outra);
    EXPECT_TRUE(w->Footer());
    EXPECT_EQ(w->FooterSummaryItems(), kRodape);
    EXPECT_EQ(w->DefaultGroupSummaryItems(), kGrupo);
    EXPECT_EQ(w->GroupFooters(), TcxGridGroupFootersMode::gfAlwaysVisible);
    EXPECT_TRUE(w->GroupByBox());
    EXPECT_FALSE(w->Indicator());
    EXPECT_EQ(w->FindItemByName(u"EMPRESA"_qs)->GroupIndex(), 0);
    // ... and shows it: footer and box in view, the indicator not, totals drawn.
    EXPECT_TRUE(outra->form->findChild<QWidget *>(u"gdrResultadoRodape"_qs)->isVisible());
    EXPECT_TRUE(outra->form->findChild<QWidget *>(u"gdrResultadoGroupByBox_EMPRESA"_qs)->isVisible());
    EXPECT_FALSE(outra->form->findChild<QWidget *>(u"gdrResultadoIndicador"_qs)->isVisible());
    EXPECT_EQ(w->TextoRodape(w->FindItemByName(u"VALOR"_qs)->Index()), rodapeValor);
    auto *m = w->Model();
    ASSERT_EQ(m->rowCount(), 2); // one group and its footer, shown even collapsed
    EXPECT_TRUE(m->EhRodapeGrupo(m->index(1, 0)));
    EXPECT_EQ(m->data(m->index(1, w->FindItemByName(u"VALOR"_qs)->Index())).toString(), u"35,00"_qs);
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), u"EMPRESA : 1 (3,5)"_qs);

    // "Clear" brings back the designed view: no footer, no summaries, no
    // grouping, indicator shown.
    outra->grade->LimpaConfiguracao();
    EXPECT_FALSE(w->Footer());
    EXPECT_TRUE(w->FooterSummaryItems().isEmpty());
    EXPECT_TRUE(w->DefaultGroupSummaryItems().isEmpty());
    EXPECT_EQ(w->GroupFooters(), TcxGridGroupFootersMode::gfInvisible);
    EXPECT_EQ(w->FindItemByName(u"EMPRESA"_qs)->GroupIndex(), -1);
    EXPECT_TRUE(w->Indicator());
    EXPECT_FALSE(w->GroupByBox());
    EXPECT_TRUE(dialogos->Calls().empty());
}

TEST_F(Grid2Layout, SummaryItemsOfUnknownKindOrWithoutColumnAreDroppedOrNeutral)
{
    // A stored layout edited by hand or by a later version: an unknown kind
    // totals nothing, an item without a column is left out, the rest applies.
    auto f = NovaForm();
    QJsonObject layout = f->view->GravaLayout();
    QJsonArray itens;
    itens.append(QJsonObject{{u"coluna"_qs, u"VALOR"_qs}, {u"tipo"_qs, 42}, {u"formato"_qs, QString()}});
    itens.append(QJsonObject{{u"coluna"_qs, QString()}, {u"tipo"_qs, int(TcxSummaryKind::skSum)}});
    itens.append(QJsonObject{{u"coluna"_qs, u"QUANTIDADE"_qs}, {u"tipo"_qs, int(TcxSummaryKind::skSum)},
                             {u"formato"_qs, u"0.00"_qs}});
    layout[u"resumosRodape"_qs] = itens;
    layout[u"rodape"_qs] = true;
    f->view->RestauraLayout(layout, true);
    ASSERT_EQ(f->view->FooterSummaryItems().size(), 2);
    EXPECT_EQ(f->view->FooterSummaryItems()[0].kind, TcxSummaryKind::skNone);
    EXPECT_EQ(f->view->TextoRodape(f->view->FindItemByName(u"VALOR"_qs)->Index()), QString());
    // -1,5 -0,5 0,5 1,5 2,5 3,5
    EXPECT_EQ(f->view->TextoRodape(f->view->FindItemByName(u"QUANTIDADE"_qs)->Index()), u"6,00"_qs);
}

} // namespace
