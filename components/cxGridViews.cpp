// The table view's widgets (the tree, its header, the group box, the find
// panel), the styles and the levels of the grid's views; the column model
// of the table view is in cxGridColunas.cpp.
#include "components/cxGridViews.h"
#include "components/SlotProtegido.h"

#include "components/cxGridDataSetAcesso.h"
#include "platform/data/DB.h"

#include "framework/TextosComponentes.h"
#include "platform/ui/Dialogs.h"
#include "platform/rtl/Conversions.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

// ---------------------------------------------------------------------------
// Styles

TcxStyle::TcxStyle(QObject *owner, const QString &name)
    : QObject(owner)
{
    setObjectName(name);
}

void TcxStyle::SetColor(cx::TColor color)
{
    // Setting the same colour again emits nothing, so views listening to Alterado do not rebuild
    // their appearance for no change.
    if (color == m_color)
        return;
    m_color = color;
    emit Alterado();
}

// ---------------------------------------------------------------------------
// Tree view of a table view: keeps group rows spanning all columns.

class TcxGridTableSite : public QTreeView
{
public:
    // The flag is read through a pointer to the view's member, so a later SetIncSearch takes
    // effect on the next key without calling into the tree; the flag must outlive the tree.
    explicit TcxGridTableSite(QWidget *parent, const bool *buscaIncremental)
        : QTreeView(parent)
        , m_buscaIncremental(buscaIncremental)
    {
    }

    // Incremental search looks in the focused column; from a check box or a
    // hidden column it looks in the first column that shows text.
    void keyboardSearch(const QString &search) override
    {
        // With incremental search off, typed keys never move the current row.
        if (!*m_buscaIncremental)
            return;
        const QModelIndex atual = currentIndex();
        // A hidden or check-box cell has no text to match, so the search start is first moved to
        // another column of the same row.
        if (atual.isValid() && (header()->isSectionHidden(atual.column())
                                || model()->flags(atual).testFlag(Qt::ItemIsUserCheckable)
                                || model()->data(atual, Qt::CheckStateRole).isValid())) {
            // Walks visual order, so the target is the leftmost column the user sees, not the
            // lowest logical one.
            for (int v = 0; v < header()->count(); ++v) {
                const int c = header()->logicalIndex(v);
                const QModelIndex alvo = atual.siblingAtColumn(c);
                if (!header()->isSectionHidden(c) && !model()->data(alvo, Qt::CheckStateRole).isValid()) {
                    // NoUpdate moves only the current index and leaves the selection alone, so the
                    // base search starts from the new column.
                    selectionModel()->setCurrentIndex(alvo, QItemSelectionModel::NoUpdate);
                    break;
                }
            }
        }
        QTreeView::keyboardSearch(search);
    }

protected:
    // A spanned row is drawn by the tree from column 0 only; once the first
    // column is the grouped (hidden) one, group rows are drawn here: the
    // expand mark in the tree column, then the group's text across the row.
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The tree's model is the view's TcxGridDataModel, set in Site, so the cast holds.
        auto *modelo = static_cast<TcxGridDataModel *>(model());
        // Only group rows with column 0 hidden are painted by hand; every other row, and every
        // group row while column 0 is shown, keeps the tree's own drawing with its span.
        if (!header()->isSectionHidden(0) || !modelo->EhGrupo(index)) {
            QTreeView::drawRow(painter, option, index);
            return;
        }
        // The selection colour wins over the group style's background; with neither, the row keeps
        // what is already behind it.
        const bool selecionada = selectionModel() && selectionModel()->isSelected(index);
        const QVariant fundo = modelo->data(index, Qt::BackgroundRole);
        if (selecionada)
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        else if (fundo.canConvert<QBrush>())
            painter->fillRect(option.rect, fundo.value<QBrush>());
        // nivel counts ancestors: a second-level group has one parent, so its branch area is one
        // indentation step wider than a top-level group's.
        int nivel = 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++nivel;
        const int x0 = columnViewportPosition(treePosition());
        // Example: indentation 20, a second-level group, root decorated: recuo = 20 * (1 + 1) = 40
        // pixels of expand marks before the text.
        const int recuo = indentation() * (nivel + (rootIsDecorated() ? 1 : 0));
        drawBranches(painter, QRect(x0, option.rect.y(), recuo, option.rect.height()), index);
        QRect texto = option.rect;
        // A 3-pixel gap keeps the caption off the expand mark.
        texto.setLeft(x0 + recuo + 3);
        painter->save();
        painter->setPen(option.palette.color(selecionada ? QPalette::HighlightedText : QPalette::Text));
        // The caption is the model's column-0 text of the group row, read even though that column
        // is hidden.
        painter->drawText(texto, Qt::AlignLeft | Qt::AlignVCenter,
                          modelo->data(index.siblingAtColumn(0), Qt::DisplayRole).toString());
        painter->restore();
    }
private:
    const bool *m_buscaIncremental;
};

namespace {

// First column the header shows (grouped and hidden columns are left out).
int PrimeiraColunaVisivel(const QHeaderView *h)
{
    // Goes by visual order, so a column the user dragged leftmost is the one returned; -1 when
    // every section is hidden.
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (!h->isSectionHidden(l))
            return l;
    }
    return -1;
}

// The row indicator: a narrow strip left of the rows, level with them, that
// marks the focused row with an arrow.
class TcxGridIndicador : public QWidget
{
public:
    TcxGridIndicador(QWidget *parent, QTreeView *tree)
        : QWidget(parent)
        , m_tree(tree)
    {
        setFixedWidth(12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        const QColor traco = palette().color(QPalette::Mid);
        // Level with the tree's viewport: the part above it faces the header.
        const int topo = m_tree->viewport()->mapTo(parentWidget(), QPoint()).y() - y();
        p.setPen(traco);
        if (topo > 0)
            p.drawLine(0, topo - 1, width(), topo - 1);
        // Row heights are measured in this column; with no column shown nothing is drawn below the
        // header line.
        const int coluna = PrimeiraColunaVisivel(m_tree->header());
        if (coluna < 0)
            return;
        const int alturaVista = m_tree->viewport()->height();
        // Clipping to the viewport's height keeps a partly scrolled last row from drawing under
        // the footer.
        p.setClipRect(QRect(0, topo, width(), alturaVista));
        const QModelIndex atual = m_tree->currentIndex();
        // Starts at the row under the viewport's top edge, one pixel in, so only rows in view are
        // walked, in display order through indexBelow.
        QModelIndex idx = m_tree->indexAt(QPoint(m_tree->header()->sectionViewportPosition(coluna) + 1, 1));
        for (; idx.isValid(); idx = m_tree->indexBelow(idx)) {
            const QRect r = m_tree->visualRect(idx.siblingAtColumn(coluna));
            // Stops at the first row past the bottom of the viewport, or at one with no area.
            if (r.isEmpty() || r.top() > alturaVista)
                break;
            const int y0 = topo + r.top();
            p.setPen(traco);
            p.drawLine(0, y0 + r.height() - 1, width(), y0 + r.height() - 1);
            // Compares row and parent instead of the indexes themselves, because idx is in the
            // indicator's column and the current index may be in any column.
            if (atual.isValid() && idx.row() == atual.row() && idx.parent() == atual.parent()) {
                const int cy = y0 + r.height() / 2;
                const int cx = width() / 2;
                p.setPen(Qt::NoPen);
                p.setBrush(palette().color(QPalette::WindowText));
                // A triangle 4 pixels wide and 8 high pointing right: with width 12, cx = 6 and
                // the points run from x 4 to 8, centred on the row.
                const QPoint seta[] = {QPoint(cx - 2, cy - 4), QPoint(cx + 2, cy), QPoint(cx - 2, cy + 4)};
                p.drawPolygon(seta, 3);
            }
        }
    }

private:
    QTreeView *m_tree;
};

// The view's footer: one cell under each column shown, holding the column's
// footer totals, in the footer style.
class TcxGridRodape : public QWidget
{
public:
    TcxGridRodape(QWidget *parent, TcxGridDBTableView *view, QTreeView *tree)
        : QWidget(parent)
        , m_view(view)
        , m_tree(tree)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // The height follows the tallest footer text: a cell holding two summaries on two lines
        // makes linhas 2, so the height is 2 font heights plus 8 pixels of margin.
        int linhas = 1;
        // Each call goes through the model's footer text, which is computed once per reload, so
        // sizing does not total the records again.
        for (int c = 0; c < m_view->ColumnCount(); ++c)
            linhas = std::max<int>(linhas, int(m_view->TextoRodape(c).count(u'\n')) + 1);
        return QSize(100, linhas * fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        TcxStyle *s = m_view->StyleFooter();
        // clDefault means no style colour, so the footer falls back to the palette's button
        // colour.
        const QColor fundo = s && s->Color() != cx::clDefault ? cx::ParaQColor(s->Color())
                                                               : palette().color(QPalette::Button);
        p.fillRect(rect(), fundo);
        // The footer cells must line up with the tree's viewport, which sits to the right of the
        // indicator when it is shown; esquerda is that offset in this widget.
        const int esquerda = m_tree->viewport()->mapTo(parentWidget(), QPoint()).x() - x();
        p.setClipRect(QRect(esquerda, 0, m_tree->viewport()->width(), height()));
        const QHeaderView *h = m_tree->header();
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            // sectionViewportPosition already includes horizontal scrolling, so cells move with
            // their columns; the 1- and 2-pixel insets keep neighbouring borders apart.
            const QRect celula(esquerda + h->sectionViewportPosition(c) + 1, 2, h->sectionSize(c) - 2, height() - 4);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(celula.adjusted(0, 0, -1, -1));
            const QString texto = m_view->TextoRodape(c);
            if (texto.isEmpty())
                continue;
            auto *col = m_view->Columns(c);
            // Totals of numeric fields are right-aligned like numbers, all others stay left.
            const bool numero = col && m_view->DataSet() && cxdados::Numerico(m_view->DataSet(), col->FieldName());
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(celula.adjusted(3, 0, -3, 0), (numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                       texto);
        }
    }

private:
    TcxGridDBTableView *m_view;
    QTreeView *m_tree;
};

} // namespace

TcxCustomGridView::TcxCustomGridView(QObject *owner, const QString &name)
    : QObject(owner)
{
    setObjectName(name);
}

TcxCustomGridView::~TcxCustomGridView() = default;

// ---------------------------------------------------------------------------
// Table view

TcxGridDBTableView::TcxGridDBTableView(QObject *owner, const QString &name)
    : TcxCustomGridView(owner, name)
    , m_model(std::make_unique<TcxGridDataModel>())
{
    // The model only reports the tick; the dataset is written in MarcaRegistro, which keeps edit
    // and post with the view.
    connect(m_model.get(), &TcxGridDataModel::MarcacaoAlterada, this,
            Protegido([this](int registro, int coluna, bool marcado) { MarcaRegistro(registro, coluna, marcado); }));
}

// The site is created with no parent (see Site), so the view deletes it.
TcxGridDBTableView::~TcxGridDBTableView()
{
    // The site may live in the grid's widget tree; it goes with the view.
    if (m_site)
        delete m_site.data();
}

void TcxGridDBTableView::ApplyBestFit()
{
    // Measures in the tree's font once the site exists, otherwise in the application's.
    const QFont fonte = m_tree ? m_tree->font() : QApplication::font();
    const QFontMetrics fm(fonte);
    QFont negrito = fonte;
    // Captions are measured in bold, so a bold header caption still fits the width given.
    negrito.setBold(true);
    const QFontMetrics fmCab(negrito);
    // Reading every record of a large result would make fitting slow; the
    // first records give the widths in practice.
    const int limite = std::min(m_model->TotalRegistros(), 2000);
    for (auto *c : m_columns) {
        int largura = fmCab.horizontalAdvance(c->Caption());
        if (m_dataSet && !c->FieldName().isEmpty()) {
            // r counts records from 0 in dataset order, not display rows, so the sort and find
            // text do not change which records are measured.
            for (int r = 0; r < limite; ++r)
                largura = std::max(largura, fm.horizontalAdvance(m_model->TextoCampo(r, c->FieldName())));
        }
        // A fixed 18 pixels over the widest text: widest text 82 pixels gives a width of 100.
        c->SetWidth(largura + 18);
    }
}

void TcxGridDBTableView::SetDataSet(TDataSet *dataSet)
{
    // Connections to the previous dataset are dropped first, so it no longer reloads this view.
    for (const auto &c : std::as_const(m_conexoesDataSet))
        disconnect(c);
    m_conexoesDataSet.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        // A structural change rebuilds the rows, so the header is reapplied and the focus goes
        // back to the dataset's current record in its new row.
        auto recarrega = [this]() {
            RecarregaModelo();
            AtualizaCabecalho();
            if (m_dataSet)
                CursorMudou(m_dataSet->CurrentIndex());
        };
        m_conexoesDataSet << connect(dataSet, &TDataSet::dataSetChanged, this, Protegido(recarrega))
                          << connect(dataSet, &TDataSet::layoutChanged, this, Protegido(recarrega))
                          << connect(dataSet, &TDataSet::activeChanged, this, Protegido(recarrega))
                          << connect(dataSet, &TDataSet::recordChanged, this,
                                     Protegido([this](int rec) { m_model->RegistroAlterado(rec); }))
                          << connect(dataSet, &TDataSet::recordScrolled, this,
                                     Protegido([this](int rec) { CursorMudou(rec); }))
                          << connect(dataSet, &QObject::destroyed, this, Protegido([this]() {
                                 // No cursor sync here: the dataset is being destroyed and its
                                 // current record is not read.
                                 RecarregaModelo();
                                 AtualizaCabecalho();
                             }));
    }
    // Runs for a null dataset too, which empties the rows and the header.
    RecarregaModelo();
    AtualizaCabecalho();
    if (dataSet)
        CursorMudou(dataSet->CurrentIndex());
    emit Alterada();
}

void TcxGridDBTableView::CursorMudou(int recIndex)
{
    // m_sincronizando breaks a loop: setting the tree's current index fires currentChanged, which
    // calls LinhaAtualMudou, which would move the dataset again. Without a site there is no row to
    // move.
    if (m_sincronizando || !m_tree)
        return;
    m_sincronizando = true;
    const QModelIndex idx = m_model->IndiceDoRegistro(recIndex);
    if (idx.isValid()) {
        m_tree->setCurrentIndex(idx);
        m_tree->scrollTo(idx);
    } else {
        // A record with no row, because it is filtered out or there is none, leaves the tree with
        // no current row.
        m_tree->setCurrentIndex(QModelIndex());
    }
    m_sincronizando = false;
}

void TcxGridDBTableView::LinhaAtualMudou(const QModelIndex &atual)
{
    // Skipped while the tree is being set from the dataset, and when there is no open dataset to
    // move.
    if (m_sincronizando || !m_dataSet || !m_dataSet->Active())
        return;
    const int reg = m_model->Registro(atual);
    // reg < 0 is a group or footer row, which has no record; the same record needs no cursor move,
    // so no post is triggered.
    if (reg < 0 || reg == m_dataSet->CurrentIndex())
        return;
    try {
        // The guard keeps recordScrolled, raised by the move, from setting the tree back, and it
        // is restored even when the move throws. SetRecNo is 1-based: the row of record 4 moves to
        // RecNo 5.
        const QScopedValueRollback guarda(m_sincronizando, true);
        // Moving the cursor posts a pending edit, which may refuse (or an
        // event of the dataset may fail): the row goes back to the dataset's
        // record and the failure goes on to the slot's guard.
        m_dataSet->SetRecNo(reg + 1);
    } catch (...) {
        // Puts the tree back on the record the dataset actually kept, then rethrows so the failure
        // is still reported.
        CursorMudou(m_dataSet->CurrentIndex());
        throw;
    }
}

int TcxGridDBTableView::RecordCount() const
{
    return m_model->TotalRegistros();
}

int TcxGridDBTableView::ViewRowCount() const
{
    // Flat: every model row is a record row.
    if (GroupedColumnCount() == 0)
        return m_model->rowCount();
    // Group rows plus the rows of expanded groups (group footers are not rows of the data).
    std::function<int(const QModelIndex &)> conta = [&](const QModelIndex &pai) {
        int total = 0;
        const int n = m_model->rowCount(pai);
        for (int i = 0; i < n; ++i) {
            const QModelIndex idx = m_model->index(i, 0, pai);
            if (m_model->EhRodapeGrupo(idx))
                continue;
            ++total;
            // Without a tree no group is expanded, so only the top-level group rows count.
            if (m_model->EhGrupo(idx) && m_tree && m_tree->isExpanded(idx))
                total += conta(idx);
        }
        return total;
    };
    return conta(QModelIndex());
}

void TcxGridDBTableView::FullCollapse()
{
    // Site() builds the tree on first use, so collapsing and expanding work before the grid is
    // shown.
    Site();
    m_tree->collapseAll();
}

void TcxGridDBTableView::FullExpand()
{
    Site();
    m_tree->expandAll();
}

void TcxGridDBTableView::SetGroupByBox(bool value)
{
    m_groupByBox = value;
    // AtualizaSite does nothing until the site exists; Site applies the stored flag when it builds
    // the widgets.
    AtualizaSite();
    emit Alterada();
}

void TcxGridDBTableView::SetIndicator(bool value)
{
    m_indicator = value;
    AtualizaSite();
}

void TcxGridDBTableView::SetGroupFooters(TcxGridGroupFootersMode value)
{
    // Returns early when nothing changes, because the change costs a full model rebuild.
    if (m_groupFooters == value)
        return;
    m_groupFooters = value;
    // The footer rows are rows of the model.
    RecarregaModelo();
    AtualizaCabecalho();
    emit Alterada();
}

void TcxGridDBTableView::SetFooter(bool value)
{
    m_footer = value;
    AtualizaSite();
    emit Alterada();
}

void TcxGridDBTableView::SetFooterSummaryItems(const QList<TcxGridDBTableSummaryItem> &items)
{
    m_resumosRodape = items;
    // Footer totals are computed per reload, so new items take a reload to show.
    RecarregaModelo();
    AtualizaCabecalho();
    emit Alterada();
}

void TcxGridDBTableView::SetDefaultGroupSummaryItems(const QList<TcxGridDBTableSummaryItem> &items)
{
    m_resumosGrupo = items;
    RecarregaModelo();
    AtualizaCabecalho();
    emit Alterada();
}

QString TcxGridDBTableView::TextoRodape(int coluna) const
{
    return m_model->TextoRodape(coluna);
}

QWidget *TcxGridDBTableView::CaixaAgrupamento()
{
    Site();
    return m_groupBox;
}

QWidget *TcxGridDBTableView::Indicador()
{
    Site();
    return m_indicador;
}

QWidget *TcxGridDBTableView::Rodape()
{
    Site();
    return m_rodape;
}

void TcxGridDBTableView::SetCellAutoHeight(bool value)
{
    m_cellAutoHeight = value;
    AtualizaSite();
}

void TcxGridDBTableView::SetCellSelect(bool value)
{
    m_cellSelect = value;
    AtualizaSite();
}

// Binds a style to one of the five style fields. It drops the old style's connections to this
// view, follows the new style's colour changes, and clears every field holding the style once it
// is destroyed, so no field keeps a dangling pointer.
void TcxGridDBTableView::LigaEstilo(TcxStyle *&campo, TcxStyle *novo)
{
    if (campo == novo)
        return;
    // disconnect with both slots null removes every connection from the old style to this view,
    // including the two made below.
    if (campo)
        disconnect(campo, nullptr, this, nullptr);
    campo = novo;
    if (novo) {
        connect(novo, &TcxStyle::Alterado, this, Protegido([this]() { AtualizaAparenciaModelo(); }));
        connect(novo, &QObject::destroyed, this, Protegido([this, novo]() {
            // All five fields are checked, since one style may be set in several of them.
            for (TcxStyle **s : {&m_stContent, &m_stContentOdd, &m_stFooter, &m_stGroup, &m_stHeader})
                if (*s == novo)
                    *s = nullptr;
        }));
    }
    // Applies the colours at once, also when a style is cleared.
    AtualizaAparenciaModelo();
}

void TcxGridDBTableView::SetStyleContent(TcxStyle *s) { LigaEstilo(m_stContent, s); }
void TcxGridDBTableView::SetStyleContentOdd(TcxStyle *s) { LigaEstilo(m_stContentOdd, s); }
void TcxGridDBTableView::SetStyleFooter(TcxStyle *s) { LigaEstilo(m_stFooter, s); }
void TcxGridDBTableView::SetStyleGroup(TcxStyle *s) { LigaEstilo(m_stGroup, s); }
void TcxGridDBTableView::SetStyleHeader(TcxStyle *s) { LigaEstilo(m_stHeader, s); }

QWidget *TcxGridDBTableView::Site()
{
    // Built once; later calls return the same widget.
    if (m_site)
        return m_site;
    // Created with no parent: the grid places it in its own widget tree, and the view's destructor
    // deletes it.
    auto *site = new QWidget;
    site->setObjectName(objectName() + QStringLiteral("Site"));
    auto *lay = new QVBoxLayout(site);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // The group-by box: the grouped columns, in grouping order; a header
    // dragged into it groups by its column, a column dragged out of it is
    // no longer grouped, a click on one reverses its order.
    m_groupBox = new QFrame(site);
    m_groupBox->setObjectName(objectName() + QStringLiteral("GroupByBox"));
    m_groupBox->setAutoFillBackground(true);
    m_groupBox->setBackgroundRole(QPalette::Dark);
    auto *layCaixa = new QHBoxLayout(m_groupBox);
    layCaixa->setContentsMargins(6, 6, 6, 6);
    layCaixa->setSpacing(4);
    m_groupBoxTexto = new QLabel(m_groupBox);
    m_groupBoxTexto->setObjectName(objectName() + QStringLiteral("GroupByBoxTexto"));
    // The component pack's own text, in Portuguese once the session installed the texts.
    m_groupBoxTexto->setText(TextosComponentes::Texto('C', u"Drag a column header here to group by that column"));
    layCaixa->addWidget(m_groupBoxTexto);
    layCaixa->addStretch(1);
    lay->addWidget(m_groupBox);
    CriaPainelBusca(site);
    lay->addWidget(m_painelBusca);
    auto *meio = new QHBoxLayout;
    meio->setContentsMargins(0, 0, 0, 0);
    meio->setSpacing(0);
    lay->addLayout(meio, 1);
    // The tree reads the view's m_incSearch through a pointer, so SetIncSearch needs no call into
    // the tree.
    m_tree = new TcxGridTableSite(site, &m_incSearch);
    m_tree->setObjectName(objectName());
    m_tree->setModel(m_model.get());
    m_tree->setUniformRowHeights(true);
    m_tree->setAllColumnsShowFocus(true);
    // No in-place editing; a check-box tick reaches the dataset through setData, MarcacaoAlterada
    // and MarcaRegistro.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->header()->setStretchLastSection(false);
    // Sections may be dragged, but the sectionMoved handler undoes the header's own move and moves
    // the column instead.
    m_tree->header()->setSectionsMovable(true);
    m_tree->header()->setSectionsClickable(true);
    m_indicador = new TcxGridIndicador(site, m_tree);
    m_indicador->setObjectName(objectName() + QStringLiteral("Indicador"));
    meio->addWidget(m_indicador);
    meio->addWidget(m_tree, 1);
    m_rodape = new TcxGridRodape(site, this, m_tree);
    m_rodape->setObjectName(objectName() + QStringLiteral("Rodape"));
    lay->addWidget(m_rodape);
    // This filter on the header's viewport lets a header be dragged up into the group-by box
    // (FiltroCabecalho).
    m_tree->header()->viewport()->installEventFilter(this);

    // Signals are connected before m_site is set, and the two updates run after it, because
    // AtualizaSite does nothing while m_site is null.
    LigaSinaisSite();
    m_site = site;
    AtualizaSite();
    AtualizaCabecalho();
    return site;
}

// The tree's, header's and model's signals the site follows.
void TcxGridDBTableView::LigaSinaisSite()
{
    // Indicator and footer follow the rows and the columns.
    auto redesenha = [this]() {
        if (m_indicador)
            m_indicador->update();
        if (m_rodape)
            m_rodape->update();
    };
    // The indicator and the footer are separate widgets that paint from the tree's geometry, so
    // every scroll, expand, collapse or resize repaints them.
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this, Protegido(redesenha));
    connect(m_tree->horizontalScrollBar(), &QScrollBar::valueChanged, this, Protegido(redesenha));
    connect(m_tree, &QTreeView::expanded, this, Protegido(redesenha));
    connect(m_tree, &QTreeView::collapsed, this, Protegido(redesenha));
    connect(m_tree->header(), &QHeaderView::geometriesChanged, this, Protegido(redesenha));
    connect(m_tree->header(), &QHeaderView::sectionResized, this, Protegido(redesenha));
    connect(m_model.get(), &QAbstractItemModel::layoutChanged, this, Protegido(redesenha));
    // Changed values can change the footer totals and their line count, so the footer's height is
    // recomputed as well as repainted.
    connect(m_model.get(), &QAbstractItemModel::dataChanged, this, Protegido([this]() {
        if (m_rodape) {
            m_rodape->updateGeometry();
            m_rodape->update();
        }
    }));

    connect(m_tree->header(), &QHeaderView::sectionResized, this, Protegido([this](int logical, int, int novo) {
        // The flag is set while AtualizaCabecalho sizes sections from the columns, so those
        // resizes are not written back to the columns.
        if (m_atualizandoCabecalho)
            return;
        if (auto *c = m_columns.value(logical)) {
            // Set while the column takes the width, so a header update it triggers does not come
            // back here.
            m_atualizandoCabecalho = true;
            c->SetWidth(novo);
            m_atualizandoCabecalho = false;
        }
    }));
    connect(m_tree->header(), &QHeaderView::sectionMoved, this, Protegido([this](int logical, int antigo, int novo) {
        if (m_atualizandoCabecalho)
            return;
        // The column list is the order of the model's columns: undo the
        // header's own move and move the column instead.
        m_atualizandoCabecalho = true;
        // With the flag set, moveSection(novo, antigo) puts the section back without re-entering
        // this handler, so the header's visual order stays the columns' order.
        m_tree->header()->moveSection(novo, antigo);
        m_atualizandoCabecalho = false;
        if (auto *c = m_columns.value(logical))
            ui::ReportExceptions([&]() { MoveColuna(c, novo); });
    }));
    connect(m_tree->header(), &QHeaderView::sectionClicked, this, Protegido([this](int logical) {
        auto *c = m_columns.value(logical);
        if (!c)
            return;
        // A click on an ascending column sorts it descending; from any other order it sorts
        // ascending.
        const auto nova = c->SortOrder() == TcxDataSortOrder::soAscending ? TcxDataSortOrder::soDescending
                                                                          : TcxDataSortOrder::soAscending;
        ui::ReportExceptions([&]() {
            // A click sorts by one column only: the other columns lose their order, except grouped
            // ones, whose order sorts their groups.
            for (auto *o : m_columns)
                if (o != c && o->GroupIndex() < 0)
                    o->SetSortOrder(TcxDataSortOrder::soNone);
            c->SetSortOrder(nova);
        });
    }));
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, Protegido([this]() {
        AtualizaCabecalho();
        // Sorting, grouping or footer rows rebuild the rows: the focused row
        // stays on the dataset's current record when that row is in view (a
        // record inside a collapsed group leaves its group collapsed).
        if (!m_dataSet || m_sincronizando)
            return;
        const QModelIndex idx = m_model->IndiceDoRegistro(m_dataSet->CurrentIndex());
        // If any group above the record's row is collapsed, the focus is left alone rather than
        // expanding the group.
        for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
            if (!m_tree->isExpanded(p))
                return;
        if (idx.isValid())
            CursorMudou(m_dataSet->CurrentIndex());
    }));
    // A new current row moves the indicator's arrow and the dataset's cursor.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Protegido([this, redesenha](const QModelIndex &atual) {
                redesenha();
                LinhaAtualMudou(atual);
            }));
}

// The find panel: its line, a button that applies the text at once and a
// timer that applies it FindDelay ms after the last change.
void TcxGridDBTableView::CriaPainelBusca(QWidget *site)
{
    m_painelBusca = new QFrame(site);
    m_painelBusca->setObjectName(objectName() + QStringLiteral("FindPanel"));
    auto *lay = new QHBoxLayout(m_painelBusca);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(4);
    m_editBusca = new QLineEdit(m_painelBusca);
    m_editBusca->setObjectName(objectName() + QStringLiteral("FindText"));
    m_editBusca->setPlaceholderText(QStringLiteral("Digite o texto a procurar..."));
    m_editBusca->setClearButtonEnabled(true);
    lay->addWidget(m_editBusca, 1);
    m_botaoBusca = new QToolButton(m_painelBusca);
    m_botaoBusca->setObjectName(objectName() + QStringLiteral("FindButton"));
    m_botaoBusca->setText(QStringLiteral("Procurar"));
    lay->addWidget(m_botaoBusca);
    // A single-shot timer restarted on every change: typing three letters with FindDelay 500
    // applies the text once, 500 ms after the last letter.
    m_timerBusca = new QTimer(m_painelBusca);
    m_timerBusca->setSingleShot(true);
    connect(m_editBusca, &QLineEdit::textChanged, this, Protegido([this]() {
        m_timerBusca->start(m_findDelay);
    }));
    connect(m_timerBusca, &QTimer::timeout, this, Protegido([this]() { ApplyFindFilter(); }));
    connect(m_botaoBusca, &QToolButton::clicked, this, Protegido([this]() { ApplyFindFilter(); }));
    // Enter applies at once; the keys that move through rows go to the rows.
    m_editBusca->installEventFilter(this);
}

void TcxGridDBTableView::SetFindPanelAlways(bool v)
{
    m_findPanelAlways = v;
    AtualizaSite();
}

void TcxGridDBTableView::SetFindShowFindButton(bool v)
{
    m_findShowFindButton = v;
    AtualizaSite();
}

void TcxGridDBTableView::SetIncSearch(bool v)
{
    // No AtualizaSite: the tree reads the flag on each key press.
    m_incSearch = v;
}

QString TcxGridDBTableView::FindPanelText()
{
    // Site() builds the find panel if needed, so the text can be read or set before the grid is
    // shown.
    Site();
    return m_editBusca->text();
}

void TcxGridDBTableView::SetFindPanelText(const QString &texto)
{
    Site();
    m_editBusca->setText(texto);
}

void TcxGridDBTableView::ApplyFindFilter()
{
    Site();
    // Stops a pending timer, so the text is not applied a second time when it fires.
    m_timerBusca->stop();
    ApplyFindFilterText(m_editBusca->text());
}

void TcxGridDBTableView::ApplyFindFilterText(const QString &texto)
{
    Site();
    // The blocker keeps setText from restarting the timer, which would apply the text again after
    // FindDelay.
    if (m_editBusca->text() != texto) {
        const QSignalBlocker bloqueio(m_editBusca);
        m_editBusca->setText(texto);
    }
    m_timerBusca->stop();
    // The text already applied: no reload, so pressing Enter twice costs nothing.
    if (texto == m_textoBusca)
        return;
    m_textoBusca = texto;
    RecarregaModelo();
    AtualizaCabecalho();
    // The rows were rebuilt, so the focus goes back to the dataset's current record, or to no row
    // when the text filters it out.
    if (m_dataSet)
        CursorMudou(m_dataSet->CurrentIndex());
    emit Alterada();
}

QVector<int> TcxGridDBTableView::FilteredRecordIndexes() const
{
    return m_model->RegistrosExibidos();
}

// A box ticked in a check-box column: the record becomes current, goes into
// edit with the new value, and the column's change handler runs.
void TcxGridDBTableView::MarcaRegistro(int registro, int coluna, bool marcado)
{
    TcxGridDBColumn *col = m_columns.value(coluna);
    // The tick is ignored unless the dataset is open and both the view and the column allow
    // editing.
    if (!col || !m_dataSet || !m_dataSet->Active() || !m_editing || !col->Editing())
        return;
    // registro is 0-based while SetRecNo is 1-based; the cursor moves only when another record is
    // current.
    if (m_dataSet->CurrentIndex() != registro)
        m_dataSet->SetRecNo(registro + 1);
    TField *campo = m_dataSet->FieldByName(col->FieldName());
    // Edit is called only when the dataset is neither editing nor inserting, so a record being
    // inserted keeps its insert state.
    if (m_dataSet->State() != dsEdit && m_dataSet->State() != dsInsert)
        m_dataSet->Edit();
    campo->SetAsBoolean(marcado);
    // The handler runs after the field holds the new value, so it sees the ticked state.
    if (col->OnPropertiesChange)
        col->OnPropertiesChange(col);
}

QTreeView *TcxGridDBTableView::TreeView()
{
    Site();
    return m_tree;
}

void TcxGridDBTableView::AtualizaSite()
{
    if (!m_site)
        return;
    // Each flag only shows or hides its widget; every widget stays in the layout.
    m_groupBox->setVisible(m_groupByBox);
    m_painelBusca->setVisible(m_findPanelAlways);
    m_botaoBusca->setVisible(m_findShowFindButton);
    m_indicador->setVisible(m_indicator);
    m_rodape->setVisible(m_footer);
    m_rodape->updateGeometry();
    m_rodape->update();
    m_indicador->update();
    // Cell select makes the current cell, not the whole row, the selection.
    m_tree->setSelectionBehavior(m_cellSelect ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    // With auto height, rows may differ in height, so uniform heights are turned off and text
    // wraps.
    m_tree->setUniformRowHeights(!m_cellAutoHeight);
    m_tree->setWordWrap(m_cellAutoHeight);
    // Expand marks and root indentation only when grouped; a flat list gets neither.
    m_tree->setRootIsDecorated(GroupedColumnCount() > 0);
}

void TcxGridDBTableView::AtualizaCabecalho()
{
    if (!m_tree)
        return;
    // Keeps the resizes below from being written back to the columns by the sectionResized
    // handler.
    m_atualizandoCabecalho = true;
    auto *h = m_tree->header();
    for (int i = 0; i < m_columns.size(); ++i) {
        auto *c = m_columns[i];
        // Grouped columns show in the group rows, not as columns.
        h->setSectionHidden(i, !c->Visible() || c->GroupIndex() >= 0);
        // Only sizes that differ are set, so unchanged columns raise no sectionResized.
        if (h->sectionSize(i) != c->Width())
            h->resizeSection(i, c->Width());
    }
    // The tree (group rows' text, expand marks, indentation) is drawn in the
    // first column shown: grouping by the first column hides it.
    int arvore = 0;
    // Example: columns A (grouped), B and C shown: arvore = 1, so expand marks and indentation are
    // drawn in B.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->Visible() && m_columns[i]->GroupIndex() < 0) {
            arvore = i;
            break;
        }
    if (m_tree->treePosition() != arvore)
        m_tree->setTreePosition(arvore);
    // Group rows span the whole row.
    std::function<void(const QModelIndex &)> marca = [&](const QModelIndex &pai) {
        // Walks one level at a time and stops at the first record row, from which the level is
        // taken to hold no more group rows; group footers are passed over.
        const int n = m_model->rowCount(pai);
        for (int i = 0; i < n; ++i) {
            const QModelIndex idx = m_model->index(i, 0, pai);
            if (m_model->EhRodapeGrupo(idx))
                continue; // a group footer keeps its cells under the columns
            if (!m_model->EhGrupo(idx))
                return;
            // Marked after every reload, since AtualizaCabecalho also runs on modelReset.
            m_tree->setFirstColumnSpanned(i, pai, true);
            marca(idx);
        }
    };
    if (GroupedColumnCount() > 0)
        marca(QModelIndex());
    m_atualizandoCabecalho = false;
    AtualizaCaixaAgrupamento();
    AtualizaSite();
}

void TcxGridDBTableView::AtualizaCaixaAgrupamento()
{
    if (!m_groupBox)
        return;
    QList<TcxGridDBColumn *> grupos;
    for (auto *c : m_columns)
        if (c->GroupIndex() >= 0)
            grupos << c;
    // stable_sort keeps columns with the same GroupIndex in column order.
    std::stable_sort(grupos.begin(), grupos.end(), [](auto *a, auto *b) { return a->GroupIndex() < b->GroupIndex(); });
    QStringList desejado;
    for (auto *c : grupos)
        desejado << c->Name() + u'\t' + c->Caption();
    // Skips the rebuild when the same columns are grouped in the same order and the hint label is
    // already hidden exactly when there are groups.
    if (m_groupBox->property("grupos").toStringList() == desejado && !desejado.isEmpty() == m_groupBoxTexto->isHidden())
        return;
    m_groupBox->setProperty("grupos", desejado);
    // A grouped column may be the one whose press is being handled: the old
    // pieces leave the box at once and are deleted later.
    for (QObject *o : m_groupBox->children()) {
        auto *w = qobject_cast<QLabel *>(o);
        if (w && w != m_groupBoxTexto && w->property("coluna").isValid()) {
            w->hide();
            // With its name and column property cleared, an old piece is no longer found by name
            // or by PosicaoNaCaixa and the event filter before deleteLater runs.
            w->setObjectName(QString());
            w->setProperty("coluna", QVariant());
            w->removeEventFilter(this);
            w->deleteLater();
        }
    }
    auto *lay = static_cast<QHBoxLayout *>(m_groupBox->layout());
    m_groupBoxTexto->setVisible(grupos.isEmpty());
    for (int i = 0; i < grupos.size(); ++i) {
        auto *ficha = new QLabel(grupos[i]->Caption(), m_groupBox);
        ficha->setObjectName(objectName() + QStringLiteral("GroupByBox_") + grupos[i]->Name());
        ficha->setProperty("coluna", grupos[i]->Name());
        ficha->setFrameShape(QFrame::Panel);
        ficha->setFrameShadow(QFrame::Raised);
        ficha->setAutoFillBackground(true);
        ficha->setBackgroundRole(QPalette::Button);
        ficha->setMargin(3);
        ficha->installEventFilter(this);
        // Inserted at 1 + i: after the hint label at index 0 and before the stretch, in grouping
        // order.
        lay->insertWidget(1 + i, ficha);
        ficha->show();
    }
}

int TcxGridDBTableView::PosicaoNaCaixa(const QPoint &global) const
{
    // Among the grouped columns shown in the box (the one dragged left out).
    const int x = m_groupBox->mapFromGlobal(global).x();
    // Counts the pieces whose centre is left of the drop point. Example: pieces centred at x 40
    // and 120, drop at x 90: pos = 1, between them.
    int pos = 0;
    for (QObject *o : m_groupBox->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || !w->property("coluna").isValid() || w == m_arrasto.ficha)
            continue;
        if (w->geometry().center().x() < x)
            ++pos;
    }
    return pos;
}

bool TcxGridDBTableView::eventFilter(QObject *obj, QEvent *ev)
{
    // Events that FiltroCabecalho resends to the header pass through untouched.
    if (m_reenviando)
        return false;
    if (m_editBusca && obj == m_editBusca && ev->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(ev)->key();
        // Enter applies the text at once instead of waiting for the timer.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            ui::ReportExceptions([this]() { ApplyFindFilter(); });
            return true;
        }
        // Row-moving keys go to the tree, which takes the focus, so the user can type and then
        // walk through the results.
        if (tecla == Qt::Key_Down || tecla == Qt::Key_Up || tecla == Qt::Key_PageDown || tecla == Qt::Key_PageUp) {
            m_tree->setFocus();
            QCoreApplication::sendEvent(m_tree, ev);
            return true;
        }
        return false;
    }
    // Past this point only mouse presses, moves and releases are handled.
    switch (ev->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    if (m_tree && obj == m_tree->header()->viewport())
        return FiltroCabecalho(ev);
    if (m_groupBox && obj->parent() == m_groupBox && obj->property("coluna").isValid())
        return FiltroFicha(obj, ev);
    return false;
}

bool TcxGridDBTableView::FiltroCabecalho(QEvent *ev)
{
    auto *me = static_cast<QMouseEvent *>(ev);
    QWidget *vp = m_tree->header()->viewport();
    // Pointer position in the header viewport's coordinates; y < 0 is above the header.
    const QPoint pos = me->position().toPoint();
    // Builds and sends a mouse event to the header viewport; m_reenviando keeps it from entering
    // this filter again.
    auto reenvia = [&](QEvent::Type tipo, const QPoint &p, Qt::MouseButton botao, Qt::MouseButtons botoes) {
        QMouseEvent e(tipo, QPointF(p), QPointF(vp->mapToGlobal(p)), botao, botoes, me->modifiers());
        m_reenviando = true;
        QCoreApplication::sendEvent(vp, &e);
        m_reenviando = false;
    };
    switch (ev->type()) {
    case QEvent::MouseButtonPress:
        // Each press starts a fresh drag record; only a left press records a section to drag.
        m_arrasto = Arrasto{};
        if (me->button() == Qt::LeftButton) {
            m_arrasto.secao = m_tree->header()->logicalIndexAt(pos);
            m_arrasto.inicio = pos;
        }
        // The press still reaches the header, which starts its own click or column move.
        return false;
    case QEvent::MouseMove:
        if (!(me->buttons() & Qt::LeftButton) || m_arrasto.secao < 0)
            return false;
        if (!m_arrasto.agrupando) {
            // The box stands above the header: leaving the header upwards
            // takes the column towards it.
            if (!m_groupByBox || !m_groupBox->isVisible() || pos.y() >= 0 ||
                (pos - m_arrasto.inicio).manhattanLength() < QApplication::startDragDistance())
                return false;
            m_arrasto.agrupando = true;
            // The header's own column move goes back to where it started.
            reenvia(QEvent::MouseMove, m_arrasto.inicio, Qt::NoButton, Qt::LeftButton);
            vp->setCursor(Qt::DragMoveCursor);
        }
        // From here on moves are eaten, so the header does not see the pointer leave.
        return true;
    case QEvent::MouseButtonRelease: {
        if (!m_arrasto.agrupando) {
            m_arrasto = Arrasto{};
            return false;
        }
        // The header ends its press away from every section: no move, no sort.
        reenvia(QEvent::MouseButtonRelease, QPoint(-10000, m_arrasto.inicio.y()), Qt::LeftButton, Qt::NoButton);
        vp->unsetCursor();
        const QPoint global = me->globalPosition().toPoint();
        TcxGridDBColumn *col = m_columns.value(m_arrasto.secao);
        // The drop point decides: inside the box the column is grouped at its position among the
        // pieces, anywhere else nothing happens.
        const bool naCaixa = m_groupBox->rect().contains(m_groupBox->mapFromGlobal(global));
        const int posicao = naCaixa ? PosicaoNaCaixa(global) : -1;
        // m_arrasto is cleared before AgrupaPor, which may rebuild the pieces and reload the
        // model.
        m_arrasto = Arrasto{};
        if (col && naCaixa)
            ui::ReportExceptions([&]() { AgrupaPor(col, posicao); });
        return true;
    }
    default:
        return false;
    }
}

bool TcxGridDBTableView::FiltroFicha(QObject *ficha, QEvent *ev)
{
    auto *me = static_cast<QMouseEvent *>(ev);
    const QPoint global = me->globalPosition().toPoint();
    switch (ev->type()) {
    case QEvent::MouseButtonPress:
        m_arrasto = Arrasto{};
        if (me->button() != Qt::LeftButton)
            return false;
        // The press is eaten: a piece has no behaviour of its own, and m_arrasto remembers which
        // piece was pressed.
        m_arrasto.ficha = qobject_cast<QWidget *>(ficha);
        m_arrasto.inicioFicha = global;
        return true;
    case QEvent::MouseMove:
        if (m_arrasto.ficha != ficha || !(me->buttons() & Qt::LeftButton))
            return false;
        // moveu stays true once set, so a piece dragged away and brought back still counts as
        // moved.
        if ((global - m_arrasto.inicioFicha).manhattanLength() >= QApplication::startDragDistance())
            m_arrasto.moveu = true;
        return true;
    case QEvent::MouseButtonRelease: {
        if (m_arrasto.ficha != ficha)
            return false;
        // The column is found by the name stored on the piece; when no column has that name, col
        // is null and the release does nothing.
        TcxGridDBColumn *col = FindItemByName(ficha->property("coluna").toString());
        const bool moveu = m_arrasto.moveu;
        const bool naCaixa = m_groupBox->rect().contains(m_groupBox->mapFromGlobal(global));
        const int posicao = naCaixa ? PosicaoNaCaixa(global) : -1;
        m_arrasto = Arrasto{};
        if (!col)
            return true;
        ui::ReportExceptions([&]() {
            // A click without a drag reverses the group's order, so soNone turns descending; a
            // drag dropped in the box moves the group, and a drop anywhere else ungroups the
            // column.
            if (!moveu)
                col->SetSortOrder(col->SortOrder() == TcxDataSortOrder::soDescending ? TcxDataSortOrder::soAscending
                                                                                     : TcxDataSortOrder::soDescending);
            else if (naCaixa)
                AgrupaPor(col, posicao);
            else
                Desagrupa(col);
        });
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Levels

TcxGridLevel::TcxGridLevel(QObject *owner, const QString &name)
    : QObject(owner)
{
    setObjectName(name);
}

void TcxGridLevel::SetVisible(bool v)
{
    // No signal when the value is unchanged.
    if (m_visible == v)
        return;
    m_visible = v;
    emit Alterado();
}
