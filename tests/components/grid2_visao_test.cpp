// Table view of the configurable grid, shown offscreen: the row indicator, the
// footer and group footers with their summaries, the group-by box driven by
// dragging headers, and the totals in the print.
#include "grid_apoio.h"

#include "components/ExportacaoGrid.h"
#include "components/cxDBGridPanelBrevik.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace gridteste;

namespace {

// GRUPO, ITEM, VALOR, QTD: groups A (two rows), B (one row) and C (one row
// without a value).
std::unique_ptr<TClientDataSet> CriaVendas()
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->setObjectName(QStringLiteral("cdsVendas"));
    cds->FieldDefs().Add(QStringLiteral("GRUPO"), ftString, 10);
    cds->FieldDefs().Add(QStringLiteral("ITEM"), ftString, 20);
    cds->FieldDefs().Add(QStringLiteral("VALOR"), ftFloat);
    cds->FieldDefs().Add(QStringLiteral("QTD"), ftInteger);
    cds->CreateDataSet();
    cds->AppendRecord({QStringLiteral("B"), QStringLiteral("PNEU"), 34.0, 1});
    cds->AppendRecord({QStringLiteral("A"), QStringLiteral("FILTRO"), 1000.25, 3});
    cds->AppendRecord({QStringLiteral("C"), QStringLiteral("VELA"), QVariant(), 5});
    cds->AppendRecord({QStringLiteral("A"), QStringLiteral("CORREIA"), 200.25, 2});
    cds->First();
    return cds;
}

TcxGridDBTableSummaryItem Resumo(const char *coluna, TcxSummaryKind tipo, const char *formato = "",
                                 TcxSummaryPosition pos = TcxSummaryPosition::spFooter)
{
    return {QString::fromLatin1(coluna), tipo, QString::fromLatin1(formato), pos};
}

class Grid2Visao : public ComDialogos
{
protected:
    void SetUp() override
    {
        cds = CriaVendas();
        f = std::make_unique<FormGrade>(cds.get());
    }
    void TearDown() override
    {
        f.reset();
        cds.reset();
    }
    void Mostra()
    {
        f->form->show();
        QApplication::processEvents();
    }
    template <typename T = QWidget>
    T *Acha(const QString &nome)
    {
        return f->form->findChild<T *>(nome);
    }
    QTreeView *Arvore() { return f->view->TreeView(); }
    TcxGridDBColumn *Coluna(const char *nome) { return f->view->FindItemByName(QString::fromLatin1(nome)); }

    // The rows the tree shows, top to bottom: "G:<text>" for a group row,
    // "F:<texts>" for a group footer, the ITEM text for a record.
    QStringList LinhasVisiveis()
    {
        QStringList r;
        auto *m = f->view->Model();
        const int item = Coluna("ITEM")->Index();
        for (QModelIndex idx = m->index(0, 0); idx.isValid(); idx = Arvore()->indexBelow(idx)) {
            if (m->EhGrupo(idx)) {
                r << u"G:"_qs + m->data(idx).toString();
            } else if (m->EhRodapeGrupo(idx)) {
                QStringList textos;
                for (int c = 0; c < m->columnCount(); ++c)
                    if (const QString t = m->data(idx.siblingAtColumn(c)).toString(); !t.isEmpty())
                        textos << t;
                r << u"F:"_qs + textos.join(u'|');
            } else {
                r << m->data(idx.siblingAtColumn(item)).toString();
            }
        }
        return r;
    }

    // Rows of the tree (top-level, in view order) whose indicator cell holds
    // the dark arrow.
    QList<int> LinhasMarcadas()
    {
        QWidget *ind = Acha(u"gdrResultadoIndicador"_qs);
        const QImage img = ind->grab().toImage();
        const int topo = Arvore()->viewport()->mapTo(ind->parentWidget(), QPoint()).y() - ind->y();
        const int coluna = Arvore()->header()->logicalIndex(0);
        QList<int> r;
        auto *m = f->view->Model();
        for (int linha = 0; linha < m->rowCount(); ++linha) {
            const QRect rr = Arvore()->visualRect(m->index(linha, coluna));
            int escuros = 0;
            for (int y = topo + rr.top() + 1; y < topo + rr.bottom() - 1 && y < img.height(); ++y)
                for (int x = 2; x < img.width() - 2; ++x)
                    if (QColor(img.pixel(x, y)).lightness() < 80)
                        ++escuros;
            if (escuros > 4)
                r << linha;
        }
        return r;
    }

    // Mouse events sent straight to a widget, positions in its coordinates.
    static void Envia(QWidget *w, QEvent::Type tipo, const QPoint &pos, Qt::MouseButton botao, Qt::MouseButtons botoes)
    {
        QMouseEvent e(tipo, QPointF(pos), QPointF(w->mapToGlobal(pos)), botao, botoes, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Drags from `origem` (in `w`) through a point above it and releases over
    // `destino` (a widget and a point in it); the widget pressed receives the
    // whole drag, as a widget holding the mouse does.
    static void Arrasta(QWidget *w, const QPoint &origem, QWidget *destino, const QPoint &alvo)
    {
        Envia(w, QEvent::MouseButtonPress, origem, Qt::LeftButton, Qt::LeftButton);
        Envia(w, QEvent::MouseMove, origem + QPoint(3, -4), Qt::NoButton, Qt::LeftButton);
        Envia(w, QEvent::MouseMove, origem + QPoint(6, -30), Qt::NoButton, Qt::LeftButton);
        const QPoint fim = w->mapFromGlobal(destino->mapToGlobal(alvo));
        Envia(w, QEvent::MouseMove, fim, Qt::NoButton, Qt::LeftButton);
        Envia(w, QEvent::MouseButtonRelease, fim, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    QPoint CentroCabecalho(const char *coluna)
    {
        QHeaderView *h = Arvore()->header();
        const int l = Coluna(coluna)->Index();
        return QPoint(h->sectionViewportPosition(l) + h->sectionSize(l) / 2, h->height() / 2);
    }
    QStringList Agrupadas()
    {
        QStringList r;
        for (int g = 0; g < f->view->ColumnCount(); ++g)
            for (int i = 0; i < f->view->ColumnCount(); ++i)
                if (f->view->Columns(i)->GroupIndex() == g)
                    r << f->view->Columns(i)->Name();
        return r;
    }

    std::unique_ptr<TClientDataSet> cds;
    std::unique_ptr<FormGrade> f;
};

// --- Row indicator ---------------------------------------------------------

TEST_F(Grid2Visao, IndicatorMarksTheFocusedRowOnlyAndFollowsTheCursor)
{
    // The grid's table views show the indicator from creation.
    ASSERT_TRUE(f->view->Indicator());
    Mostra();
    QWidget *ind = Acha(u"gdrResultadoIndicador"_qs);
    ASSERT_TRUE(ind);
    EXPECT_TRUE(ind->isVisible());
    EXPECT_GT(ind->width(), 0);
    // Left of the rows, level with them.
    EXPECT_LT(ind->geometry().right(), Arvore()->geometry().left() + 1);

    const struct
    {
        const char *nome;
        TcxDataSortOrder ordemValor;
        int registro; // RecNo the dataset moves to
        int linha;    // row of the view that shows it
    } casos[] = {
        {"sem ordem, primeiro", TcxDataSortOrder::soNone, 1, 0},
        {"sem ordem, ultimo", TcxDataSortOrder::soNone, 4, 3},
        // VALOR descending: 1000,25 (rec 2), 200,25 (rec 4), 34 (rec 1), empty (rec 3).
        {"valor decrescente", TcxDataSortOrder::soDescending, 1, 2},
        {"valor decrescente, vazio por ultimo", TcxDataSortOrder::soDescending, 3, 3},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        Coluna("VALOR")->SetSortOrder(c.ordemValor);
        cds->SetRecNo(c.registro);
        QApplication::processEvents();
        EXPECT_EQ(LinhasMarcadas(), QList<int>{c.linha});
    }

    // A click on a row moves the dataset and the arrow with it.
    Coluna("VALOR")->SetSortOrder(TcxDataSortOrder::soNone);
    const QRect r = Arvore()->visualRect(f->view->Model()->index(1, 1));
    Envia(Arvore()->viewport(), QEvent::MouseButtonPress, r.center(), Qt::LeftButton, Qt::LeftButton);
    Envia(Arvore()->viewport(), QEvent::MouseButtonRelease, r.center(), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(cds->RecNo(), 2);
    EXPECT_EQ(LinhasMarcadas(), QList<int>{1});

    f->view->SetIndicator(false);
    EXPECT_FALSE(ind->isVisible());
    EXPECT_TRUE(dialogos->Calls().empty());
}

// --- Footer ----------------------------------------------------------------

TEST_F(Grid2Visao, FooterShowsEachSummaryUnderItsColumn)
{
    Mostra();
    QWidget *rodape = Acha(u"gdrResultadoRodape"_qs);
    ASSERT_TRUE(rodape);
    EXPECT_FALSE(rodape->isVisible()) << "footer off until asked";

    const struct
    {
        const char *nome;
        TcxGridDBTableSummaryItem item;
        const char *esperado;
    } casos[] = {
        {"soma sem formato", Resumo("VALOR", TcxSummaryKind::skSum), "1234,5"},
        {"soma com mascara", Resumo("VALOR", TcxSummaryKind::skSum, ",0.00"), "1.234,50"},
        // Empty values count as records but not in the average.
        {"contagem conta registros", Resumo("VALOR", TcxSummaryKind::skCount), "4"},
        {"media sem vazios", Resumo("VALOR", TcxSummaryKind::skAverage, "0.00"), "411,50"},
        {"minimo", Resumo("QTD", TcxSummaryKind::skMin), "1"},
        {"maximo", Resumo("VALOR", TcxSummaryKind::skMax, "#,##0.00"), "1.000,25"},
        {"maximo de texto", Resumo("ITEM", TcxSummaryKind::skMax), "VELA"},
        {"soma de texto nao soma", Resumo("ITEM", TcxSummaryKind::skSum), ""},
        {"coluna inexistente", Resumo("NENHUMA", TcxSummaryKind::skSum), ""},
    };
    f->view->SetFooter(true);
    QApplication::processEvents();
    EXPECT_TRUE(rodape->isVisible());
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        f->view->SetFooterSummaryItems({c.item});
        const int coluna = f->view->FindItemByName(c.item.coluna) ? f->view->FindItemByName(c.item.coluna)->Index() : -1;
        for (int i = 0; i < f->view->ColumnCount(); ++i)
            EXPECT_EQ(f->view->TextoRodape(i), i == coluna ? QString::fromUtf8(c.esperado) : QString()) << i;
    }

    // Two items under one column show one a line; the footer grows to hold them.
    const int alturaUma = rodape->sizeHint().height();
    f->view->SetFooterSummaryItems({Resumo("VALOR", TcxSummaryKind::skSum, "0.00"), Resumo("VALOR", TcxSummaryKind::skCount)});
    EXPECT_EQ(f->view->TextoRodape(Coluna("VALOR")->Index()), u"1234,50\n4"_qs);
    EXPECT_GT(rodape->sizeHint().height(), alturaUma);

    // Totals follow the data.
    cds->SetRecNo(1);
    cds->Edit();
    cds->FieldByName(u"VALOR"_qs)->SetAsFloat(44.0);
    cds->Post();
    EXPECT_EQ(f->view->TextoRodape(Coluna("VALOR")->Index()), u"1244,50\n4"_qs);

    // Drawn in the footer style of the grid.
    f->grade->cxEstiloTotalTitulo->SetColor(cx::clRed);
    QApplication::processEvents();
    const QImage img = rodape->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(img.width() - 3, 1)), QColor(Qt::red));
    EXPECT_TRUE(dialogos->Calls().empty());
}

// --- Group footers ---------------------------------------------------------

TEST_F(Grid2Visao, GroupFootersFollowTheirModeAndHoldTheGroupsTotals)
{
    Coluna("GRUPO")->SetGroupIndex(0);
    f->view->SetDefaultGroupSummaryItems({Resumo("VALOR", TcxSummaryKind::skSum, ",0.00"),
                                          Resumo("QTD", TcxSummaryKind::skCount, "0", TcxSummaryPosition::spGroup)});
    Mostra();
    const struct
    {
        const char *nome;
        TcxGridGroupFootersMode modo;
        bool expande;
        QStringList linhas;
    } casos[] = {
        {"invisiveis", TcxGridGroupFootersMode::gfInvisible, true,
         {u"G:GRUPO : A (2)"_qs, u"FILTRO"_qs, u"CORREIA"_qs, u"G:GRUPO : B (1)"_qs, u"PNEU"_qs, u"G:GRUPO : C (1)"_qs,
          u"VELA"_qs}},
        {"quando expandido, recolhido", TcxGridGroupFootersMode::gfVisibleWhenExpanded, false,
         {u"G:GRUPO : A (2)"_qs, u"G:GRUPO : B (1)"_qs, u"G:GRUPO : C (1)"_qs}},
        // A group without values still has its footer row (empty).
        {"quando expandido, expandido", TcxGridGroupFootersMode::gfVisibleWhenExpanded, true,
         {u"G:GRUPO : A (2)"_qs, u"FILTRO"_qs, u"CORREIA"_qs, u"F:1.200,50"_qs, u"G:GRUPO : B (1)"_qs, u"PNEU"_qs,
          u"F:34,00"_qs, u"G:GRUPO : C (1)"_qs, u"VELA"_qs, u"F:"_qs}},
        {"sempre, recolhido", TcxGridGroupFootersMode::gfAlwaysVisible, false,
         {u"G:GRUPO : A (2)"_qs, u"F:1.200,50"_qs, u"G:GRUPO : B (1)"_qs, u"F:34,00"_qs, u"G:GRUPO : C (1)"_qs, u"F:"_qs}},
        {"sempre, expandido", TcxGridGroupFootersMode::gfAlwaysVisible, true,
         {u"G:GRUPO : A (2)"_qs, u"FILTRO"_qs, u"CORREIA"_qs, u"F:1.200,50"_qs, u"G:GRUPO : B (1)"_qs, u"PNEU"_qs,
          u"F:34,00"_qs, u"G:GRUPO : C (1)"_qs, u"VELA"_qs, u"F:"_qs}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        f->view->SetGroupFooters(c.modo);
        if (c.expande)
            f->view->FullExpand();
        else
            f->view->FullCollapse();
        EXPECT_EQ(LinhasVisiveis(), c.linhas);
        // Footer rows are not rows of the data: the row count (export limits,
        // row-by-row expand) leaves them out.
        const int footers = int(c.linhas.filter(QRegularExpression(u"^F:"_qs)).size());
        EXPECT_EQ(f->view->ViewRowCount(), c.linhas.size() - footers);
        // The dataset's cursor still finds its row: record 4 (CORREIA) in group A.
        f->view->FullExpand();
        cds->SetRecNo(1);
        cds->SetRecNo(4);
        QApplication::processEvents();
        EXPECT_EQ(f->view->Model()->Registro(Arvore()->currentIndex()), 3);
    }

    // A footer row under the VALOR column, in the footer style, not selectable.
    auto *m = f->view->Model();
    const QModelIndex rodapeA = m->index(1, Coluna("VALOR")->Index());
    ASSERT_TRUE(m->EhRodapeGrupo(rodapeA));
    f->grade->cxEstiloTotalTitulo->SetColor(cx::clYellow);
    EXPECT_EQ(m->data(rodapeA, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
    EXPECT_FALSE(m->flags(rodapeA) & Qt::ItemIsSelectable);

    // Two grouping levels: each group has its footer, inner ones first.
    f->view->SetGroupFooters(TcxGridGroupFootersMode::gfVisibleWhenExpanded);
    Coluna("QTD")->SetGroupIndex(1);
    f->view->FullExpand();
    const QStringList linhas = LinhasVisiveis();
    const qsizetype fimA = linhas.indexOf(u"G:GRUPO : B (1)"_qs);
    ASSERT_GT(fimA, 2);
    EXPECT_EQ(linhas.mid(0, fimA),
              (QStringList{u"G:GRUPO : A (2)"_qs, u"G:QTD : 2 (1)"_qs, u"CORREIA"_qs, u"F:200,25"_qs, u"G:QTD : 3 (1)"_qs,
                           u"FILTRO"_qs, u"F:1.000,25"_qs, u"F:1.200,50"_qs}));
    EXPECT_TRUE(dialogos->Calls().empty());
}

// --- Group-by box ----------------------------------------------------------

TEST_F(Grid2Visao, HeadersDraggedIntoTheGroupByBoxGroupAndColumnsDraggedOutUngroup)
{
    f->view->SetGroupByBox(true);
    Mostra();
    QWidget *caixa = Acha(u"gdrResultadoGroupByBox"_qs);
    ASSERT_TRUE(caixa && caixa->isVisible());
    QWidget *cab = Arvore()->header()->viewport();
    const QStringList ordem{u"GRUPO"_qs, u"ITEM"_qs, u"VALOR"_qs, u"QTD"_qs};
    auto ordemAtual = [&]() {
        QStringList r;
        for (int i = 0; i < f->view->ColumnCount(); ++i)
            r << f->view->Columns(i)->Name();
        return r;
    };

    // With the box in view the header keeps its own ways: a click sorts, a
    // drag along it moves the column.
    Envia(cab, QEvent::MouseButtonPress, CentroCabecalho("VALOR"), Qt::LeftButton, Qt::LeftButton);
    Envia(cab, QEvent::MouseButtonRelease, CentroCabecalho("VALOR"), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Coluna("VALOR")->SortOrder(), TcxDataSortOrder::soAscending);
    Coluna("VALOR")->SetSortOrder(TcxDataSortOrder::soNone);
    {
        const QPoint de = CentroCabecalho("ITEM");
        const QPoint para = CentroCabecalho("QTD") + QPoint(Arvore()->header()->sectionSize(3) / 2 - 2, 0);
        Envia(cab, QEvent::MouseButtonPress, de, Qt::LeftButton, Qt::LeftButton);
        Envia(cab, QEvent::MouseMove, de + QPoint(15, 0), Qt::NoButton, Qt::LeftButton);
        Envia(cab, QEvent::MouseMove, para, Qt::NoButton, Qt::LeftButton);
        Envia(cab, QEvent::MouseButtonRelease, para, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    EXPECT_EQ(ordemAtual(), (QStringList{u"GRUPO"_qs, u"VALOR"_qs, u"QTD"_qs, u"ITEM"_qs}));
    EXPECT_TRUE(Agrupadas().isEmpty());
    Coluna("ITEM")->SetIndex(1);
    ASSERT_EQ(ordemAtual(), ordem);

    // Released outside the box: nothing grouped, no column moved, no sorting.
    Arrasta(cab, CentroCabecalho("ITEM"), Arvore()->viewport(), QPoint(20, 20));
    EXPECT_TRUE(Agrupadas().isEmpty());
    EXPECT_EQ(ordemAtual(), ordem);
    EXPECT_EQ(Coluna("ITEM")->SortOrder(), TcxDataSortOrder::soNone);

    // Into the box: grouped by that column.
    Arrasta(cab, CentroCabecalho("GRUPO"), caixa, QPoint(caixa->width() - 10, caixa->height() / 2));
    EXPECT_EQ(Agrupadas(), QStringList{u"GRUPO"_qs});
    EXPECT_EQ(ordemAtual(), ordem);
    EXPECT_EQ(Coluna("GRUPO")->SortOrder(), TcxDataSortOrder::soNone);
    QWidget *fichaGrupo = Acha(u"gdrResultadoGroupByBox_GRUPO"_qs);
    ASSERT_TRUE(fichaGrupo && fichaGrupo->isVisible());
    EXPECT_FALSE(Acha(u"gdrResultadoGroupByBoxTexto"_qs)->isVisible());
    EXPECT_TRUE(f->view->Model()->EhGrupo(f->view->Model()->index(0, 0)));
    // The grouped first column leaves the header; the group row, spanned
    // from the first column shown, still reads its group.
    const int primeira = Arvore()->header()->logicalIndex(Arvore()->header()->visualIndexAt(1));
    EXPECT_EQ(primeira, Coluna("ITEM")->Index());
    EXPECT_EQ(f->view->Model()->data(f->view->Model()->index(0, primeira)).toString(), u"GRUPO : A"_qs);
    {
        // ... and is drawn: text in the group row as painted.
        QApplication::processEvents();
        const QImage img = Arvore()->viewport()->grab().toImage();
        const QRect r = Arvore()->visualRect(f->view->Model()->index(0, primeira));
        int escuros = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x < std::min(r.right(), img.width()); ++x)
                escuros += QColor(img.pixel(x, y)).lightness() < 100 ? 1 : 0;
        EXPECT_GT(escuros, 20);
    }

    // A second header dropped left of the grouped one becomes the first level.
    Arrasta(cab, CentroCabecalho("QTD"), caixa, QPoint(fichaGrupo->geometry().left() - 2, caixa->height() / 2));
    EXPECT_EQ(Agrupadas(), (QStringList{u"QTD"_qs, u"GRUPO"_qs}));
    QApplication::processEvents();

    // A click on a grouped column reverses its order.
    QWidget *fichaQtd = Acha(u"gdrResultadoGroupByBox_QTD"_qs);
    ASSERT_TRUE(fichaQtd);
    Envia(fichaQtd, QEvent::MouseButtonPress, QPoint(4, 4), Qt::LeftButton, Qt::LeftButton);
    Envia(fichaQtd, QEvent::MouseButtonRelease, QPoint(4, 4), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(Coluna("QTD")->SortOrder(), TcxDataSortOrder::soDescending);
    EXPECT_EQ(Agrupadas(), (QStringList{u"QTD"_qs, u"GRUPO"_qs}));

    // Moved right of the other one inside the box: the levels swap.
    fichaQtd = Acha(u"gdrResultadoGroupByBox_QTD"_qs);
    fichaGrupo = Acha(u"gdrResultadoGroupByBox_GRUPO"_qs);
    Arrasta(fichaQtd, QPoint(4, 4), caixa, QPoint(fichaGrupo->geometry().right() + 4, caixa->height() / 2));
    EXPECT_EQ(Agrupadas(), (QStringList{u"GRUPO"_qs, u"QTD"_qs}));

    // Dragged out of the box onto the rows: no longer grouped, the gap closes.
    fichaGrupo = Acha(u"gdrResultadoGroupByBox_GRUPO"_qs);
    Arrasta(fichaGrupo, QPoint(4, 4), Arvore()->viewport(), QPoint(30, 30));
    EXPECT_EQ(Agrupadas(), QStringList{u"QTD"_qs});
    EXPECT_EQ(Coluna("QTD")->GroupIndex(), 0);
    EXPECT_FALSE(Acha(u"gdrResultadoGroupByBox_GRUPO"_qs));
    EXPECT_FALSE(Arvore()->header()->isSectionHidden(Coluna("GRUPO")->Index()));
    EXPECT_TRUE(dialogos->Calls().empty());
}

TEST_F(Grid2Visao, WithoutTheGroupByBoxADraggedHeaderDoesNotGroup)
{
    // The grid's views start without the box (the main form keeps it so).
    ASSERT_FALSE(f->view->GroupByBox());
    Mostra();
    EXPECT_FALSE(Acha(u"gdrResultadoGroupByBox"_qs)->isVisible());
    QWidget *cab = Arvore()->header()->viewport();
    Arrasta(cab, CentroCabecalho("GRUPO"), f->grade, QPoint(10, 2));
    EXPECT_TRUE(Agrupadas().isEmpty());
}

// --- Print -----------------------------------------------------------------

TEST_F(Grid2Visao, PrintShowsTheFooterOnceAndGroupFootersAsTheOptionsSay)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    auto *barra = new TcxDBGridPanelBrevik(f->form.get(), u"cxdbgrdpnlbrevik1"_qs);
    barra->SetcxDBGridBrevik(f->grade);
    Coluna("GRUPO")->SetGroupIndex(0);
    f->view->SetGroupFooters(TcxGridGroupFootersMode::gfVisibleWhenExpanded);
    f->view->SetDefaultGroupSummaryItems({Resumo("VALOR", TcxSummaryKind::skSum, "0.00 'SUBT'")});
    f->view->SetFooter(true);
    f->view->SetFooterSummaryItems({Resumo("VALOR", TcxSummaryKind::skSum, "0.00 'TOT'")});
    Coluna("VALOR")->SetWidth(160);
    Mostra();
    f->view->FullExpand();

    const struct
    {
        const char *nome;
        bool rodapes, rodapesGrupo;
        QStringList presentes, ausentes;
    } casos[] = {
        {"ambos", true, true, {u"1200,50 SUBT"_qs, u"34,00 SUBT"_qs, u"1234,50 TOT"_qs}, {}},
        {"sem rodape", false, true, {u"1200,50 SUBT"_qs}, {u"TOT"_qs}},
        {"sem rodapes de grupo", true, false, {u"1234,50 TOT"_qs}, {u"SUBT"_qs}},
        {"nenhum", false, false, {u"FILTRO"_qs}, {u"TOT"_qs, u"SUBT"_qs}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        barra->ImprimirFooters = c.rodapes;
        barra->ImprimirGroupFooters = c.rodapesGrupo;
        const QString pdf = pasta.filePath(QString::fromLatin1(c.nome) + u".pdf"_qs);
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(pdf);
        impressora.setPageSize(QPageSize(QPageSize::A4));
        impressora.setFullPage(true);
        TExportacaoGrid::DesenhaRelatorio(*barra, impressora);
        const QString texto = TextoPDF(pdf);
        for (const QString &t : c.presentes)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
        for (const QString &t : c.ausentes)
            EXPECT_FALSE(texto.contains(t)) << t.toStdString();
        // The footer is printed once, after the rows.
        EXPECT_LE(texto.count(u"TOT"_qs), 1);
        if (c.rodapes) {
            EXPECT_GT(texto.indexOf(u"TOT"_qs), texto.indexOf(u"VELA"_qs));
        }
    }
}

// --- Files -----------------------------------------------------------------

// Text of every cell of a written workbook, row by row ("a|b|c" per row, up
// to the last cell written; at most 26 columns), read with Python's zipfile.
QStringList CelulasPlanilha(const QString &arquivo)
{
    static const char *script = R"(
import re, sys, zipfile
xml = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode('utf-8')
for row in re.findall(r'<row[^>]*>(.*?)</row>', xml, re.S):
    cells = {}
    for col, c in re.findall(r'<c r="([A-Z]+)[0-9]+"[^>]*?(?:/>|>(.*?)</c>)', row, re.S):
        t = re.search(r'<t[^>]*>(.*?)</t>', c or '', re.S)
        v = re.search(r'<v>(.*?)</v>', c or '', re.S)
        cells[ord(col[-1]) - 65] = t.group(1) if t else (v.group(1) if v else '')
    print('|'.join(cells.get(i, '') for i in range(max(cells) + 1)) if cells else '')
)";
    QProcess py;
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), arquivo});
    if (!py.waitForFinished(60000) || py.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << py.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

TEST_F(Grid2Visao, SpreadsheetAndHtmlCarryTheTotalsAndCsvOnlyTheRows)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    Coluna("GRUPO")->SetGroupIndex(0);
    f->view->SetGroupFooters(TcxGridGroupFootersMode::gfVisibleWhenExpanded);
    f->view->SetDefaultGroupSummaryItems({Resumo("VALOR", TcxSummaryKind::skSum, "0.00 'SUBT'")});
    f->view->SetFooter(true);
    f->view->SetFooterSummaryItems({Resumo("VALOR", TcxSummaryKind::skSum, "0.00 'TOT'"),
                                    Resumo("ITEM", TcxSummaryKind::skCount, "0 'itens'")});
    Mostra();
    f->view->FullExpand();

    // Spreadsheet: each group footer under its group's rows, the footer last.
    const QString xls = pasta.filePath(u"totais.xls"_qs);
    TExportacaoGrid::GravaPlanilha(f->view, xls, QString());
    const QStringList linhas = CelulasPlanilha(xls);
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.indexOf(u"||1200,50 SUBT"_qs), 4) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(linhas.indexOf(u"||34,00 SUBT"_qs), 7);
    EXPECT_EQ(linhas.last(), u"|4 itens|1234,50 TOT"_qs);
    EXPECT_EQ(linhas.filter(u"SUBT"_qs).size(), 2); // group C has nothing to add up

    // HTML: the same rows, as totals rows.
    const QString html = pasta.filePath(u"totais.html"_qs);
    TExportacaoGrid::GravaHTML(f->view, html);
    QFile arquivoHtml(html);
    ASSERT_TRUE(arquivoHtml.open(QIODevice::ReadOnly));
    const QString textoHtml = QString::fromUtf8(arquivoHtml.readAll());
    EXPECT_TRUE(textoHtml.contains(u"<tr class=\"t\"><td></td><td>4 itens</td><td class=\"n\">1234,50 TOT</td>"_qs));
    EXPECT_EQ(textoHtml.count(u"<tr class=\"t\">"_qs), 4); // three group footers and the footer
    EXPECT_LT(textoHtml.indexOf(u"VELA"_qs), textoHtml.indexOf(u"1234,50 TOT"_qs));

    // CSV: the rows only.
    const QString csv = pasta.filePath(u"totais.csv"_qs);
    TExportacaoGrid::GravaCSV(f->view, csv);
    QFile arquivoCsv(csv);
    ASSERT_TRUE(arquivoCsv.open(QIODevice::ReadOnly));
    const QByteArray textoCsv = arquivoCsv.readAll();
    EXPECT_FALSE(textoCsv.contains("TOT"));
    EXPECT_FALSE(textoCsv.contains("SUBT"));
}

} // namespace
