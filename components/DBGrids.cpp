/*
 * Shows a dataset in a Qt table view with the hooks of a Delphi data grid. The column list
 * (TDBGridColumns of TColumn) decides what is shown: ColunasAlteradas turns it into column
 * descriptions for TDBGridModelo, then reapplies widths, hidden columns and the frozen part. The
 * model's column 0 is the record indicator, and column n shows field n-1 of the list. A second
 * view (TDBGridFixas) shares the model, selection and delegate and lies over the left edge to show
 * the frozen columns, with its vertical scroll bar kept in step. Painting, mouse and key events
 * from both views go through the grid into the virtual hooks (DrawCell, MouseUp, TitleClick,
 * KeyDown and the others). The m_ajustando flag stops header signals, the current index and the
 * dataset's record from feeding back into each other.
 */
#include "components/DBGrids.h"

#include "components/SlotProtegido.h"
#include "components/cxGridDataSetAcesso.h"
#include "platform/data/DB.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

// ---------------------------------------------------------------------------
// Images, canvas

void TImageList::Draw(QPainter &painter, int x, int y, int indice) const
{
    // An index outside the list draws nothing, so a missing image leaves the cell as it is.
    if (indice >= 0 && indice < Count())
        painter.drawPixmap(x, y, m_imagens[size_t(indice)]);
}

void TCanvas::FillRect(const QRect &rect) const
{
    if (Painter)
        Painter->fillRect(rect, BrushColor);
}

void TCanvas::TextOut(int x, int y, const QString &text) const
{
    if (!Painter)
        return;
    // Saving and restoring the painter keeps the pen change from leaking into whatever the caller
    // paints next with the same painter.
    Painter->save();
    Painter->setPen(FontColor);
    // TextOut places the text's top-left corner, not its base line.
    Painter->drawText(QPoint(x, y + Painter->fontMetrics().ascent()), text);
    Painter->restore();
}

int TCanvas::TextHeight() const
{
    // Gives 0 outside painting, when no painter is bound.
    return Painter ? Painter->fontMetrics().height() : 0;
}

// ---------------------------------------------------------------------------
// Columns

QString TColumnTitle::Caption() const
{
    // An explicit caption wins; otherwise the field's display label, or the bare field name when
    // the dataset has no such field.
    if (m_temCaption)
        return m_caption;
    const TField *f = m_coluna->Field();
    return f ? f->DisplayLabel() : m_coluna->FieldName();
}

void TColumnTitle::SetCaption(const QString &caption)
{
    // Only a repeat of an explicit caption is skipped: setting a caption equal to the derived
    // label still marks it explicit and refreshes the titles.
    if (m_temCaption && m_caption == caption)
        return;
    m_caption = caption;
    m_temCaption = true;
    // false: only titles changed, so the model repaints headers and cells without a reset.
    m_coluna->Grid()->ColunasAlteradas(false);
}

void TColumnTitle::SetAlignment(TAlignment a)
{
    m_alignment = a;
    m_coluna->Grid()->ColunasAlteradas(false);
}

void TColumn::SetFieldName(const QString &name)
{
    m_fieldName = name;
    // true: a new field means new cell contents, so the model is defined again (a reset).
    m_grid->ColunasAlteradas(true);
}

TField *TColumn::Field() const
{
    TDataSet *ds = m_grid->DataSet();
    // Null when the grid has no dataset or the column no field name, else whatever FindField
    // finds.
    return ds && !m_fieldName.isEmpty() ? ds->FindField(m_fieldName) : nullptr;
}

TAlignment TColumn::Alignment() const
{
    // An explicit alignment wins; otherwise the field's alignment, right tested before centre, and
    // left when there is no field.
    if (m_temAlinhamento)
        return m_alignment;
    const TField *f = Field();
    if (f && (f->Alignment() & Qt::AlignRight))
        return taRightJustify;
    if (f && (f->Alignment() & Qt::AlignHCenter))
        return taCenter;
    return taLeftJustify;
}

void TColumn::SetAlignment(TAlignment a)
{
    m_alignment = a;
    m_temAlinhamento = true;
    m_grid->ColunasAlteradas(false);
}

void TColumn::SetWidth(int width)
{
    // A width change reaches both views directly, without redefining the model.
    if (m_width == width)
        return;
    m_width = width;
    m_grid->AplicaLarguras();
    m_grid->AtualizaFixas();
}

int TColumn::Index() const
{
    // Linear search of the owning list; -1 when the column is not in it.
    const auto &itens = m_grid->m_colunas.m_itens;
    for (size_t i = 0; i < itens.size(); ++i)
        if (itens[i].get() == this)
            return int(i);
    return -1;
}

void TColumn::SetVisible(bool visivel)
{
    if (m_visivel == visivel)
        return;
    m_visivel = visivel;
    m_grid->ColunasAlteradas(false);
}

void TColumn::SetIndex(int index)
{
    auto &itens = m_grid->m_colunas.m_itens;
    const int atual = Index();
    if (atual < 0)
        return;
    // Out-of-range targets are pulled to the ends: with 3 columns, SetIndex(10) moves to 2 and
    // SetIndex(-1) to 0.
    index = std::clamp(index, 0, int(itens.size()) - 1);
    if (atual == index)
        return;
    // The unique_ptr is moved, not the column, so TColumn pointers held elsewhere stay valid after
    // the move.
    auto coluna = std::move(itens[size_t(atual)]);
    itens.erase(itens.begin() + atual);
    itens.insert(itens.begin() + index, std::move(coluna));
    m_grid->ColunasAlteradas(true);
}

TColumn *TDBGridColumns::Add()
{
    // m_padrao marks columns made from the dataset's fields rather than by code.
    if (m_padrao) {
        // The first column added by code replaces the default ones.
        m_itens.clear();
        m_padrao = false;
    }
    m_itens.push_back(std::unique_ptr<TColumn>(new TColumn(m_grid)));
    m_grid->ColunasAlteradas(true);
    return m_itens.back().get();
}

void TDBGridColumns::Clear()
{
    m_itens.clear();
    m_padrao = true;
    // Back to default columns, rebuilt from the dataset's fields when there is one.
    m_grid->CriaColunasPadrao();
    m_grid->ColunasAlteradas(true);
}

// ---------------------------------------------------------------------------
// Model

namespace {

Qt::Alignment Alinhamento(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

} // namespace

// Every change resets the model, and the old connections are dropped first so a previous dataset
// stops driving this model.
void TDBGridModelo::Define(TDataSet *dataSet, QVector<TDBGridColunaDados> colunas)
{
    beginResetModel();
    for (const auto &c : m_conexoes)
        disconnect(c);
    m_conexoes.clear();
    m_dataSet = dataSet;
    m_colunas = std::move(colunas);
    if (dataSet) {
        auto recarrega = Protegido([this]() { Recarrega(); });
        m_conexoes << connect(dataSet, &TDataSet::dataSetChanged, this, recarrega)
                   << connect(dataSet, &TDataSet::layoutChanged, this, recarrega)
                   << connect(dataSet, &TDataSet::activeChanged, this, recarrega)
                   << connect(dataSet, &QObject::destroyed, this, recarrega)
                   << connect(dataSet, &TDataSet::recordChanged, this, Protegido([this](int linha) {
                          // A changed record repaints its whole row; rows outside the model are
                          // ignored.
                          if (linha >= 0 && linha < rowCount())
                              emit dataChanged(index(linha, 0), index(linha, columnCount() - 1));
                      }))
                   << connect(dataSet, &TDataSet::recordScrolled, this, Protegido([this](int linha) {
                          // The indicator moves from the old row to the new one.
                          for (int l : {m_linhaAtual, linha})
                              if (l >= 0 && l < rowCount())
                                  emit dataChanged(index(l, 0), index(l, 0));
                          // The row is remembered so the next scroll can repaint the cell the
                          // indicator leaves.
                          m_linhaAtual = linha;
                      }));
        // -1 means no indicator row while the dataset is inactive.
        m_linhaAtual = dataSet->Active() ? dataSet->CurrentIndex() : -1;
    }
    endResetModel();
}

void TDBGridModelo::AtualizaTitulos(QVector<TDBGridColunaDados> colunas)
{
    // A different column count changes columnCount, which needs a reset; the same count only
    // repaints titles and all cells.
    if (colunas.size() != m_colunas.size()) {
        Define(m_dataSet, std::move(colunas));
        return;
    }
    m_colunas = std::move(colunas);
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TDBGridModelo::Recarrega()
{
    beginResetModel();
    m_linhaAtual = cxdados::Ativo(m_dataSet) ? m_dataSet->CurrentIndex() : -1;
    endResetModel();
}

int TDBGridModelo::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : cxdados::NumRegistros(m_dataSet);
}

int TDBGridModelo::columnCount(const QModelIndex &parent) const
{
    // One more than the described columns, for the indicator column 0.
    return parent.isValid() ? 0 : int(m_colunas.size()) + 1;
}

QVariant TDBGridModelo::data(const QModelIndex &index, int role) const
{
    // Column 0 holds no data; the delegate paints the indicator there.
    if (!index.isValid() || index.column() == 0)
        return {};
    // Model column n reads description n-1: model column 2 reads m_colunas[1].
    const TDBGridColunaDados &c = m_colunas[index.column() - 1];
    switch (role) {
    case Qt::DisplayRole:
        return cxdados::Texto(m_dataSet, index.row(), c.campo);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alinhamento | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TDBGridModelo::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Section 0, the indicator, has no title.
    if (orientation != Qt::Horizontal || section <= 0 || section > m_colunas.size())
        return {};
    const TDBGridColunaDados &c = m_colunas[section - 1];
    if (role == Qt::DisplayRole)
        return c.titulo;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.alinhamentoTitulo | Qt::AlignVCenter);
    return {};
}

// ---------------------------------------------------------------------------
// Title row, delegate, frozen part

TDBGridTitulos::TDBGridTitulos(TDBGrid *grid, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_grid(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    // A minimum of 0 lets a column be made zero-wide.
    setMinimumSectionSize(0);
}

void TDBGridTitulos::paintEvent(QPaintEvent *e)
{
    // The painting hook runs before the titles paint, so AntesDePintar can change the layout
    // before the first painted frame.
    m_grid->TrataPintura();
    QHeaderView::paintEvent(e);
}

void TDBGridTitulos::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The style's section is drawn first; the grid's DrawCell then paints over it.
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->save();
    m_grid->PintaTitulo(painter, rect, logicalIndex, false);
    painter->restore();
}

void TDBGridTitulos::mousePressEvent(QMouseEvent *e)
{
    QHeaderView::mousePressEvent(e);
    // The header handles the press first; the grid then gets the point mapped from this header's
    // viewport.
    m_grid->TrataPressao(viewport(), e);
}

void TDBGridTitulos::mouseReleaseEvent(QMouseEvent *e)
{
    QHeaderView::mouseReleaseEvent(e);
    m_grid->TrataSoltura(viewport(), e);
}

namespace {

class TDBGridDelegado : public QStyledItemDelegate
{
public:
    TDBGridDelegado(TDBGrid *grid, QObject *parent) : QStyledItemDelegate(parent), m_grid(grid) {}
    // All cell painting goes through the grid's PintaCelula.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        m_grid->PintaCelula(painter, option, index);
        painter->restore();
    }

private:
    TDBGrid *m_grid;
};

// The frozen columns: a view of the same model and selection drawn over the
// grid's left edge; its clicks and paints go to the grid.
class TDBGridFixas : public QTableView
{
public:
    // Made a child of the grid so it can be placed over the grid's left edge.
    TDBGridFixas(TDBGrid *grid) : QTableView(grid), m_grid(grid) {}

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        QTableView::mousePressEvent(e);
        m_grid->TrataPressao(viewport(), e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QTableView::mouseReleaseEvent(e);
        m_grid->TrataSoltura(viewport(), e);
    }
    bool viewportEvent(QEvent *e) override
    {
        // Paints of the frozen part also trigger the grid's painting hook, as the grid's own
        // viewport does.
        if (e->type() == QEvent::Paint)
            m_grid->TrataPintura();
        return QTableView::viewportEvent(e);
    }

private:
    TDBGrid *m_grid;
};

constexpr int kLarguraIndicador = 12;

} // namespace

// ---------------------------------------------------------------------------
// Grid

TDBGrid::TDBGrid(QWidget *owner)
    : QTableView(owner), m_modelo(new TDBGridModelo(this))
{
    m_titulos = new TDBGridTitulos(this, this);
    // Only the main header lets sections be dragged; SecaoMovida turns a drag into a column-list
    // move.
    m_titulos->setSectionsMovable(true);
    setHorizontalHeader(m_titulos);
    setModel(m_modelo);
    verticalHeader()->hide();
    // The same delegate is handed to the frozen view, so both views paint through PintaCelula.
    setItemDelegate(new TDBGridDelegado(this, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);

    auto *fixas = new TDBGridFixas(this);
    m_fixas = fixas;
    m_titulosFixas = new TDBGridTitulos(this, m_fixas);
    m_fixas->setHorizontalHeader(m_titulosFixas);
    m_fixas->setModel(m_modelo);
    // A shared selection model keeps the current cell the same in both views.
    m_fixas->setSelectionModel(selectionModel());
    m_fixas->setItemDelegate(itemDelegate());
    m_fixas->verticalHeader()->hide();
    m_fixas->setFocusPolicy(Qt::NoFocus);
    m_fixas->setFrameShape(QFrame::NoFrame);
    // The frozen view has no scroll bars of its own; its vertical position follows the grid's
    // through the connections below.
    m_fixas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fixas->setWordWrap(false);
    // Keeps the frozen view above the grid's viewport.
    viewport()->stackUnder(m_fixas);

    // Two-way link: setting a scroll bar to the value it already has emits nothing, so the pair
    // does not loop.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_fixas->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_fixas->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    // Hiding a section (the scrolling columns in the frozen part) reports
    // it resized to 0: only shown sections carry a width the user gave.
    for (QHeaderView *h : {static_cast<QHeaderView *>(m_titulos), static_cast<QHeaderView *>(m_titulosFixas)})
        connect(h, &QHeaderView::sectionResized, this, Protegido([this, h](int logico, int, int novo) {
                    if (!h->isSectionHidden(logico))
                        SecaoRedimensionada(logico, novo);
                }));
    connect(m_titulos, &QHeaderView::sectionMoved, this,
            Protegido([this](int logico, int antigo, int novo) { SecaoMovida(logico, antigo, novo); }));
    ColunasAlteradas(true);
}

TDBGrid::~TDBGrid()
{
    // Dataset connections are removed by hand, since the dataset is not a child of the grid.
    for (const auto &c : m_conexoesDataSet)
        disconnect(c);
}

TDataSet *TDBGrid::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

void TDBGrid::SetDataSource(TDataSource *source)
{
    // Every connection from the old source to this grid is removed before the new source is
    // linked.
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = source;
    if (source) {
        connect(source, &TDataSource::dataSetTrocado, this, Protegido([this]() { LigaDataSet(); }));
        // Losing the source also relinks the grid.
        connect(source, &QObject::destroyed, this, Protegido([this]() { LigaDataSet(); }));
    }
    LigaDataSet();
}

void TDBGrid::LigaDataSet()
{
    for (const auto &c : m_conexoesDataSet)
        disconnect(c);
    m_conexoesDataSet.clear();
    if (TDataSet *ds = DataSet()) {
        // A change of structure or activity rebuilds default columns and resets the model; data
        // changes and scrolls only move the current row.
        auto estrutura = Protegido([this]() {
            CriaColunasPadrao();
            ColunasAlteradas(true);
        });
        m_conexoesDataSet << connect(ds, &TDataSet::layoutChanged, this, estrutura)
                          << connect(ds, &TDataSet::activeChanged, this, estrutura)
                          << connect(ds, &TDataSet::dataSetChanged, this,
                                     Protegido([this]() { SincronizaLinhaAtual(); }))
                          << connect(ds, &TDataSet::recordScrolled, this,
                                     Protegido([this](int) { SincronizaLinhaAtual(); }));
    }
    // Runs even with no dataset, so a grid that loses its dataset is redefined too.
    CriaColunasPadrao();
    ColunasAlteradas(true);
    SincronizaLinhaAtual();
}

void TDBGrid::CriaColunasPadrao()
{
    TDataSet *ds = DataSet();
    // Columns added by code are never replaced, and neither are the columns on show while no
    // dataset or no fields are there.
    if (!m_colunas.m_padrao || !ds || ds->FieldCount() == 0)
        return;  // a detached grid keeps the columns it shows
    QStringList campos;
    for (const TField *f : ds->Fields())
        if (f->Visible())
            campos << f->FieldName();
    QStringList atuais;
    for (const auto &c : m_colunas.m_itens)
        atuais << c->FieldName();
    // Fields A,B,C after a reopen of A,B,C keep their columns; a change to A,C replaces them all.
    if (campos == atuais)
        return;  // the same fields again: widths and order stay
    m_colunas.m_itens.clear();
    for (const QString &campo : campos) {
        auto *c = new TColumn(this);
        c->m_fieldName = campo;
        m_colunas.m_itens.push_back(std::unique_ptr<TColumn>(c));
    }
}

QVector<TDBGridColunaDados> TDBGrid::DescricaoColunas() const
{
    QVector<TDBGridColunaDados> r;
    for (const auto &c : m_colunas.m_itens)
        r.push_back({c->FieldName(), c->Title().Caption(), Alinhamento(c->Alignment()),
                     Alinhamento(c->Title().Alignment())});
    return r;
}

void TDBGrid::ColunasAlteradas(bool estrutura)
{
    if (estrutura)
        m_modelo->Define(DataSet(), DescricaoColunas());
    else
        m_modelo->AtualizaTitulos(DescricaoColunas());
    // The frozen count is pulled within the column count: 3 frozen with 2 columns become 2.
    if (m_fixedCols > 1 && m_colunas.Count() > 0)
        m_fixedCols = std::min(m_fixedCols, m_colunas.Count());
    AplicaLarguras();
    AtualizaFixas();
    SincronizaLinhaAtual();
}

void TDBGrid::AplicaLarguras()
{
    // While set, the sectionResized signals caused here are not taken as user resizes; it is
    // restored on leaving.
    const QScopedValueRollback guarda(m_ajustando, true);
    // Both views get the same widths so the frozen columns line up with the ones under them.
    for (QTableView *v : {static_cast<QTableView *>(this), m_fixas}) {
        v->setColumnWidth(0, kLarguraIndicador);
        for (int i = 0; i < m_colunas.Count(); ++i)
            v->setColumnWidth(i + 1, m_colunas[i]->Width());
    }
    // Only the main view hides columns here; AtualizaFixas decides what the frozen view hides.
    for (int i = 0; i < m_colunas.Count(); ++i)
        setColumnHidden(i + 1, !m_colunas[i]->Visible());
}

void TDBGrid::AtualizaFixas()
{
    // Hiding a section of the frozen part reports it resized to 0.
    const QScopedValueRollback guarda(m_ajustando, true);
    // Columns below n, indicator included, are frozen: with m_fixedCols 3 and widths 12, 80 and
    // 60, columns 0 to 2 show and the overlay is 152 wide, less any hidden column.
    const int n = std::min(m_fixedCols, ColCount());
    int largura = 0;
    for (int c = 0; c < ColCount(); ++c) {
        const bool oculta = c >= 1 && c <= m_colunas.Count() && !m_colunas[c - 1]->Visible();
        m_fixas->setColumnHidden(c, c >= n || oculta);
        if (c < n && !oculta)
            largura += columnWidth(c);
    }
    // Same title height and row height so the frozen rows line up with the grid's.
    m_titulosFixas->setFixedHeight(horizontalHeader()->height());
    m_fixas->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    // Inside the frame, as tall as titles plus viewport, so the horizontal scroll bar stays
    // uncovered.
    m_fixas->setGeometry(frameWidth(), frameWidth(), largura,
                         viewport()->height() + horizontalHeader()->height());
    // Brought to the grid's scroll position after its size changed.
    m_fixas->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_fixas->show();
}

void TDBGrid::SetFixedCols(int value)
{
    // At least 1 keeps the indicator frozen; at most the column count.
    value = std::max(1, value);
    if (m_colunas.Count() > 0)
        value = std::min(value, m_colunas.Count());
    if (value == m_fixedCols)
        return;
    m_fixedCols = value;
    AtualizaFixas();
    viewport()->update();
    m_titulos->viewport()->update();
}

void TDBGrid::SecaoRedimensionada(int logico, int novo)
{
    // Resizes made by the code and resizes of the indicator are ignored.
    if (m_ajustando || logico < 1 || logico > m_colunas.Count())
        return;
    // The width is set directly so SetWidth's own refresh does not run twice; the hook runs after
    // both views are updated.
    m_colunas[logico - 1]->m_width = novo;
    AplicaLarguras();
    AtualizaFixas();
    ColWidthsChanged();
}

void TDBGrid::SecaoMovida(int logico, int antigo, int novo)
{
    if (m_ajustando)
        return;
    {
        // The columns keep their order in the column list; the header goes
        // back to showing them in that order.
        const QScopedValueRollback guarda(m_ajustando, true);
        // The header is put back at once, so visual order always equals the column list's order
        // and the move is made in the list instead.
        m_titulos->moveSection(novo, antigo);
    }
    // A move that involves the indicator is undone and not applied.
    if (logico == 0 || antigo == 0 || novo == 0)
        return;  // the indicator stays first
    // Header order equalled list order before the drag, so antigo-1 is the moved column's list
    // index; ColumnMoved gets indices that count the indicator.
    m_colunas[antigo - 1]->SetIndex(novo - 1);
    ColumnMoved(antigo, novo);
}

void TDBGrid::SincronizaLinhaAtual()
{
    TDataSet *ds = DataSet();
    if (!cxdados::Ativo(ds) || m_ajustando)
        return;
    const int linha = ds->CurrentIndex();
    // Nothing to do when the row is outside the model or already current.
    if (linha < 0 || linha >= m_modelo->rowCount() || currentIndex().row() == linha)
        return;
    const QScopedValueRollback guarda(m_ajustando, true);
    // The current column is kept, but never the indicator column 0.
    const int coluna = std::max(1, currentIndex().column());
    if (coluna < m_modelo->columnCount())
        setCurrentIndex(m_modelo->index(linha, coluna));
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    TDataSet *ds = DataSet();
    // m_ajustando stops the echo: SincronizaLinhaAtual moves the current index, and that must not
    // move the dataset again.
    if (m_ajustando || !current.isValid() || !cxdados::Ativo(ds) || current.row() == ds->CurrentIndex())
        return;
    const QScopedValueRollback guarda(m_ajustando, true);
    // Record numbers count from 1: row 0 becomes RecNo 1.
    ui::ReportExceptions([&]() { ds->SetRecNo(current.row() + 1); });
}

// ---------------------------------------------------------------------------
// Coordinates

TGridCoord TDBGrid::MouseCoord(int X, int Y) const
{
    const QPoint p(X, Y);
    // The frozen view lies on top, so a point inside it belongs to it.
    const bool naFixa = m_fixas->isVisible() && m_fixas->geometry().contains(p);
    const QTableView *v = naFixa ? m_fixas : static_cast<const QTableView *>(this);
    const QHeaderView *h = v->horizontalHeader();
    const QPoint ph = h->mapFrom(this, p);
    if (h->isVisible() && h->rect().contains(ph)) {
        const int c = h->logicalIndexAt(ph.x());
        // The title row is Y 0; a point left of every section gives an empty TGridCoord.
        return c < 0 ? TGridCoord{} : TGridCoord{c, 0};
    }
    const QPoint pv = v->viewport()->mapFrom(this, p);
    if (!v->viewport()->rect().contains(pv))
        return {};
    const int c = v->columnAt(pv.x());
    const int l = v->rowAt(pv.y());
    if (c < 0 || l < 0)
        return {};
    // Data rows count from 1: the first visible model row 0 gives Y 1.
    return {c, l + 1};
}

QRect TDBGrid::CellRect(int ACol, int ARow) const
{
    // ARow may equal rowCount because row 0 is the title row.
    if (ACol < 0 || ACol >= ColCount() || ARow < 0 || ARow > m_modelo->rowCount())
        return {};
    // A frozen column is measured in the frozen view, where it actually shows.
    const QTableView *v = ACol < std::min(m_fixedCols, ColCount()) ? m_fixas : static_cast<const QTableView *>(this);
    if (ARow == 0) {
        const QHeaderView *h = v->horizontalHeader();
        const QRect r(h->sectionViewportPosition(ACol), 0, h->sectionSize(ACol), h->height());
        // The rectangle is given in grid coordinates, as MouseCoord takes them.
        return QRect(h->viewport()->mapTo(this, r.topLeft()), r.size());
    }
    const QRect r = v->visualRect(m_modelo->index(ARow - 1, ACol));
    return r.isValid() ? QRect(v->viewport()->mapTo(this, r.topLeft()), r.size()) : QRect();
}

// ---------------------------------------------------------------------------
// Painting

void TDBGrid::TrataPintura()
{
    // A layout applied in AntesDePintar repaints the grid; the flag keeps that from starting the
    // hook again.
    if (m_preparandoPintura)
        return;  // a layout applied here repaints the grid
    const QScopedValueRollback guarda(m_preparandoPintura, true);
    ui::ReportExceptions([this]() { AntesDePintar(); });
}

void TDBGrid::PintaTitulo(QPainter *painter, const QRect &rect, int coluna, bool selecionada)
{
    // The canvas is bound to a painter only while DrawCell runs; afterwards TCanvas calls draw
    // nothing.
    m_canvas.Painter = painter;
    m_canvas.BrushColor = palette().color(QPalette::Button);
    m_canvas.FontColor = palette().color(QPalette::ButtonText);
    TGridDrawState estado = gdFixed;
    if (selecionada)
        estado |= gdSelected;
    try {
        // Painting errors are logged, not shown.
        DrawCell(coluna, 0, rect, estado);
    } catch (const std::exception &e) {
        qWarning("Title painting failed: %s", e.what());
    }
    m_canvas.Painter = nullptr;
}

void TDBGrid::PintaCelula(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const bool selecionada = option.state & QStyle::State_Selected;
    m_canvas.Painter = painter;
    m_canvas.BrushColor = palette().color(selecionada ? QPalette::Highlight : QPalette::Base);
    m_canvas.FontColor = palette().color(selecionada ? QPalette::HighlightedText : QPalette::Text);
    TGridDrawState estado;
    if (selecionada)
        estado |= gdSelected;
    if (option.state & QStyle::State_HasFocus)
        estado |= gdFocused;
    if (index.column() == 0)
        estado |= gdFixed;
    // The painted record (row 4 gives 5) is held for DrawCell and put back afterwards;
    // DefaultDrawColumnCell reads it.
    const QScopedValueRollback registro(m_recNoPintado, index.row() + 1);
    try {
        DrawCell(index.column(), index.row() + 1, option.rect, estado);
    } catch (const std::exception &e) {
        // A box shown in the middle of painting would repaint the grid under it.
        qWarning("Cell painting failed: %s", e.what());
    }
    m_canvas.Painter = nullptr;
}

void TDBGrid::DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState)
{
    // The base grid paints nothing on titles; subclasses override DrawCell to do so.
    if (ARow == 0)
        return;  // the title row painted the title already
    if (ACol == 0) {
        m_canvas.BrushColor = palette().color(QPalette::Button);
        m_canvas.FillRect(ARect);
        TDataSet *ds = DataSet();
        // A small triangle marks the dataset's current record in the indicator column.
        if (cxdados::Ativo(ds) && ARow - 1 == ds->CurrentIndex()) {
            const QPoint c = ARect.center();
            QPainter *p = m_canvas.Painter;
            p->setBrush(palette().color(QPalette::ButtonText));
            p->setPen(Qt::NoPen);
            p->drawPolygon(
                QPolygon({QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()), QPoint(c.x() - 2, c.y() + 4)}));
        }
        return;
    }
    // A column past the list gets a null column, and only the background is filled.
    TColumn *coluna = ACol - 1 < m_colunas.Count() ? m_colunas[ACol - 1] : nullptr;
    // The default drawing comes first so DrawColumnCell can paint over it.
    DefaultDrawColumnCell(ARect, ACol - 1, coluna, AState);
    DrawColumnCell(ARect, ACol - 1, coluna, AState);
}

void TDBGrid::DrawColumnCell(const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State)
{
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, Rect, DataCol, Column, State);
}

void TDBGrid::DefaultDrawColumnCell(const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State)
{
    m_canvas.FillRect(Rect);
    if (!Column || !m_canvas.Painter)
        return;
    // Back to a 0-based row for the text lookup.
    const QString texto = cxdados::Texto(DataSet(), m_recNoPintado - 1, Column->FieldName());
    m_canvas.Painter->setPen(m_canvas.FontColor);
    // The text is inset 2 pixels on each side and centred vertically.
    m_canvas.Painter->drawText(Rect.adjusted(2, 0, -2, 0), Alinhamento(Column->Alignment()) | Qt::AlignVCenter,
                               texto);
}

// ---------------------------------------------------------------------------
// Mouse and keys

void TDBGrid::TrataPressao(QWidget *origem, QMouseEvent *e)
{
    // Points from either view or header are mapped to grid coordinates, which MouseCoord expects.
    const QPoint p = origem->mapTo(this, e->position().toPoint());
    ui::ReportExceptions([&]() { MouseDown(e->button(), e->modifiers(), p.x(), p.y()); });
}

void TDBGrid::TrataSoltura(QWidget *origem, QMouseEvent *e)
{
    const QPoint p = origem->mapTo(this, e->position().toPoint());
    ui::ReportExceptions([&]() { MouseUp(e->button(), e->modifiers(), p.x(), p.y()); });
}

void TDBGrid::mousePressEvent(QMouseEvent *e)
{
    QTableView::mousePressEvent(e);
    TrataPressao(viewport(), e);
}

void TDBGrid::mouseReleaseEvent(QMouseEvent *e)
{
    QTableView::mouseReleaseEvent(e);
    TrataSoltura(viewport(), e);
}

void TDBGrid::keyPressEvent(QKeyEvent *e)
{
    int tecla = e->key();
    ui::ReportExceptions([&]() { KeyDown(tecla, e->modifiers()); });
    // A KeyDown override that sets the key to 0 keeps the view from handling it.
    if (tecla != 0)
        QTableView::keyPressEvent(e);
}

void TDBGrid::keyReleaseEvent(QKeyEvent *e)
{
    int tecla = e->key();
    ui::ReportExceptions([&]() { KeyUp(tecla, e->modifiers()); });
    if (tecla != 0)
        QTableView::keyReleaseEvent(e);
}

void TDBGrid::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    // The frozen overlay follows the grid's new size.
    AtualizaFixas();
}

bool TDBGrid::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::Paint)
        TrataPintura();
    return QTableView::viewportEvent(e);
}

void TDBGrid::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
}

void TDBGrid::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    // Only the left button makes a click.
    if (Button != Qt::LeftButton)
        return;
    const TGridCoord celula = MouseCoord(X, Y);
    // Clicks on the indicator or outside the columns are dropped.
    if (celula.X < 1 || celula.X > m_colunas.Count() || celula.Y < 0)
        return;
    if (celula.Y == 0)
        TitleClick(m_colunas[celula.X - 1]);
    else
        CellClick(m_colunas[celula.X - 1]);
}

// The empty hooks below do nothing in the base grid; subclasses override them.
void TDBGrid::TitleClick(TColumn *)
{
}

void TDBGrid::CellClick(TColumn *)
{
}

void TDBGrid::KeyDown(int &, Qt::KeyboardModifiers)
{
}

void TDBGrid::KeyUp(int &, Qt::KeyboardModifiers)
{
}

void TDBGrid::ColWidthsChanged()
{
}

void TDBGrid::ColumnMoved(int, int)
{
}
