#include "components/cxGridViews.h"

#include "components/cxGridDataSetAcesso.h"
#include "platform/data/DB.h"

#include "framework/TextosComponentes.h"
#include "platform/ui/Dialogs.h"
#include "platform/rtl/Conversions.h"

#include <QAbstractSeries>
#include <QApplication>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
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
    explicit TcxGridTableSite(QWidget *parent)
        : QTreeView(parent)
    {
    }

protected:
    // A spanned row is drawn by the tree from column 0 only; once the first
    // column is the grouped (hidden) one, group rows are drawn here: the
    // expand mark in the tree column, then the group's text across the row.
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *modelo = static_cast<TcxGridDataModel *>(model());
        if (!header()->isSectionHidden(0) || !modelo->EhGrupo(index)) {
            QTreeView::drawRow(painter, option, index);
            return;
        }
        const bool selecionada = selectionModel() && selectionModel()->isSelected(index);
        const QVariant fundo = modelo->data(index, Qt::BackgroundRole);
        if (selecionada)
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        else if (fundo.canConvert<QBrush>())
            painter->fillRect(option.rect, fundo.value<QBrush>());
        int nivel = 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++nivel;
        const int x0 = columnViewportPosition(treePosition());
        const int recuo = indentation() * (nivel + (rootIsDecorated() ? 1 : 0));
        drawBranches(painter, QRect(x0, option.rect.y(), recuo, option.rect.height()), index);
        QRect texto = option.rect;
        texto.setLeft(x0 + recuo + 3);
        painter->save();
        painter->setPen(option.palette.color(selecionada ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(texto, Qt::AlignLeft | Qt::AlignVCenter,
                          modelo->data(index.siblingAtColumn(0), Qt::DisplayRole).toString());
        painter->restore();
    }
};

namespace {

// First column the header shows (grouped and hidden columns are left out).
int PrimeiraColunaVisivel(const QHeaderView *h)
{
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
        const int coluna = PrimeiraColunaVisivel(m_tree->header());
        if (coluna < 0)
            return;
        const int alturaVista = m_tree->viewport()->height();
        p.setClipRect(QRect(0, topo, width(), alturaVista));
        const QModelIndex atual = m_tree->currentIndex();
        QModelIndex idx = m_tree->indexAt(QPoint(m_tree->header()->sectionViewportPosition(coluna) + 1, 1));
        for (; idx.isValid(); idx = m_tree->indexBelow(idx)) {
            const QRect r = m_tree->visualRect(idx.siblingAtColumn(coluna));
            if (r.isEmpty() || r.top() > alturaVista)
                break;
            const int y0 = topo + r.top();
            p.setPen(traco);
            p.drawLine(0, y0 + r.height() - 1, width(), y0 + r.height() - 1);
            if (atual.isValid() && idx.row() == atual.row() && idx.parent() == atual.parent()) {
                const int cy = y0 + r.height() / 2;
                const int cx = width() / 2;
                p.setPen(Qt::NoPen);
                p.setBrush(palette().color(QPalette::WindowText));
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
        int linhas = 1;
        for (int c = 0; c < m_view->ColumnCount(); ++c)
            linhas = std::max<int>(linhas, int(m_view->TextoRodape(c).count(u'\n')) + 1);
        return QSize(100, linhas * fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        TcxStyle *s = m_view->StyleFooter();
        const QColor fundo = s && s->Color() != cx::clDefault ? cx::ParaQColor(s->Color())
                                                               : palette().color(QPalette::Button);
        p.fillRect(rect(), fundo);
        const int esquerda = m_tree->viewport()->mapTo(parentWidget(), QPoint()).x() - x();
        p.setClipRect(QRect(esquerda, 0, m_tree->viewport()->width(), height()));
        const QHeaderView *h = m_tree->header();
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const QRect celula(esquerda + h->sectionViewportPosition(c) + 1, 2, h->sectionSize(c) - 2, height() - 4);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(celula.adjusted(0, 0, -1, -1));
            const QString texto = m_view->TextoRodape(c);
            if (texto.isEmpty())
                continue;
            auto *col = m_view->Columns(c);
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
// Columns

TcxGridDBColumn::TcxGridDBColumn(TcxGridDBTableView *view, const QString &name)
    : QObject(view)
    , m_view(view)
{
    setObjectName(name);
}

void TcxGridDBColumn::SetCaption(const QString &caption)
{
    m_caption = caption;
    m_view->ColunaAlterada(this, false);
}

void TcxGridDBColumn::SetFieldName(const QString &fieldName)
{
    m_fieldName = fieldName;
    m_view->ColunaAlterada(this, true);
}

void TcxGridDBColumn::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    m_view->ColunaAlterada(this, false);
}

void TcxGridDBColumn::SetWidth(int width)
{
    width = std::max(width, 1);
    if (m_width == width)
        return;
    m_width = width;
    m_view->ColunaAlterada(this, false);
}

int TcxGridDBColumn::Index() const
{
    return m_view->IndiceColuna(this);
}

void TcxGridDBColumn::SetIndex(int index)
{
    m_view->MoveColuna(this, index);
}

void TcxGridDBColumn::SetGroupIndex(int groupIndex)
{
    if (groupIndex < -1)
        groupIndex = -1;
    if (m_groupIndex == groupIndex)
        return;
    m_groupIndex = groupIndex;
    m_view->ColunaAlterada(this, true);
}

void TcxGridDBColumn::SetSortOrder(TcxDataSortOrder order)
{
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    m_view->ColunaAlterada(this, true);
}

// ---------------------------------------------------------------------------
// Table view

TcxGridDBTableView::TcxGridDBTableView(QObject *owner, const QString &name)
    : TcxCustomGridView(owner, name)
    , m_model(std::make_unique<TcxGridDataModel>(this))
{
}

TcxGridDBTableView::~TcxGridDBTableView()
{
    // The site may live in the grid's widget tree; it goes with the view.
    if (m_site)
        delete m_site.data();
}

TcxGridDBColumn *TcxGridDBTableView::CreateColumn(const QString &name)
{
    auto *col = new TcxGridDBColumn(this, name);
    m_columns.append(col);
    m_model->Recarrega();
    AtualizaCabecalho();
    emit Alterada();
    return col;
}

TcxGridDBColumn *TcxGridDBTableView::FindItemByName(const QString &name) const
{
    for (auto *c : m_columns)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

TcxGridDBColumn *TcxGridDBTableView::GetColumnByFieldName(const QString &fieldName) const
{
    for (auto *c : m_columns)
        if (c->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TcxGridDBTableView::ClearItems()
{
    const auto cols = m_columns;
    m_columns.clear();
    qDeleteAll(cols);
    m_model->Recarrega();
    AtualizaCabecalho();
    emit Alterada();
}

int TcxGridDBTableView::GroupedColumnCount() const
{
    return int(std::count_if(m_columns.begin(), m_columns.end(), [](auto *c) { return c->GroupIndex() >= 0; }));
}

void TcxGridDBTableView::ApplyBestFit()
{
    const QFont fonte = m_tree ? m_tree->font() : QApplication::font();
    const QFontMetrics fm(fonte);
    QFont negrito = fonte;
    negrito.setBold(true);
    const QFontMetrics fmCab(negrito);
    // Reading every record of a large result would make fitting slow; the
    // first records give the widths in practice.
    const int limite = std::min(m_model->TotalRegistros(), 2000);
    for (auto *c : m_columns) {
        int largura = fmCab.horizontalAdvance(c->Caption());
        if (m_dataSet && !c->FieldName().isEmpty()) {
            for (int r = 0; r < limite; ++r)
                largura = std::max(largura, fm.horizontalAdvance(m_model->TextoCampo(r, c->FieldName())));
        }
        c->SetWidth(largura + 18);
    }
}

void TcxGridDBTableView::SetDataSet(TDataSet *dataSet)
{
    for (const auto &c : std::as_const(m_conexoesDataSet))
        disconnect(c);
    m_conexoesDataSet.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        auto recarrega = [this]() {
            m_model->Recarrega();
            AtualizaCabecalho();
            if (m_dataSet)
                CursorMudou(m_dataSet->CurrentIndex());
        };
        m_conexoesDataSet << connect(dataSet, &TDataSet::dataSetChanged, this, recarrega)
                          << connect(dataSet, &TDataSet::layoutChanged, this, recarrega)
                          << connect(dataSet, &TDataSet::activeChanged, this, recarrega)
                          << connect(dataSet, &TDataSet::recordChanged, this,
                                     [this](int rec) { m_model->RegistroAlterado(rec); })
                          << connect(dataSet, &TDataSet::recordScrolled, this, [this](int rec) { CursorMudou(rec); })
                          << connect(dataSet, &QObject::destroyed, this, [this]() {
                                 m_model->Recarrega();
                                 AtualizaCabecalho();
                             });
    }
    m_model->Recarrega();
    AtualizaCabecalho();
    if (dataSet)
        CursorMudou(dataSet->CurrentIndex());
    emit Alterada();
}

void TcxGridDBTableView::CursorMudou(int recIndex)
{
    if (m_sincronizando || !m_tree)
        return;
    m_sincronizando = true;
    const QModelIndex idx = m_model->IndiceDoRegistro(recIndex);
    if (idx.isValid()) {
        m_tree->setCurrentIndex(idx);
        m_tree->scrollTo(idx);
    } else {
        m_tree->setCurrentIndex(QModelIndex());
    }
    m_sincronizando = false;
}

void TcxGridDBTableView::LinhaAtualMudou(const QModelIndex &atual)
{
    if (m_sincronizando || !m_dataSet || !m_dataSet->Active())
        return;
    const int reg = m_model->Registro(atual);
    if (reg < 0 || reg == m_dataSet->CurrentIndex())
        return;
    m_sincronizando = true;
    try {
        // Moving the cursor posts a pending edit, which may refuse.
        m_dataSet->SetRecNo(reg + 1);
    } catch (const std::exception &e) {
        m_sincronizando = false;
        CursorMudou(m_dataSet->CurrentIndex());
        ui::DialogService().ShowException(QString::fromUtf8(e.what()));
        return;
    }
    m_sincronizando = false;
}

int TcxGridDBTableView::RecordCount() const
{
    return m_model->TotalRegistros();
}

int TcxGridDBTableView::ViewRowCount() const
{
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
            if (m_model->EhGrupo(idx) && m_tree && m_tree->isExpanded(idx))
                total += conta(idx);
        }
        return total;
    };
    return conta(QModelIndex());
}

void TcxGridDBTableView::FullCollapse()
{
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
    if (m_groupFooters == value)
        return;
    m_groupFooters = value;
    // The footer rows are rows of the model.
    m_model->Recarrega();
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
    m_model->Recarrega();
    AtualizaCabecalho();
    emit Alterada();
}

void TcxGridDBTableView::SetDefaultGroupSummaryItems(const QList<TcxGridDBTableSummaryItem> &items)
{
    m_resumosGrupo = items;
    m_model->Recarrega();
    AtualizaCabecalho();
    emit Alterada();
}

QString TcxGridDBTableView::TextoRodape(int coluna) const
{
    return m_model->TextoRodape(coluna);
}

void TcxGridDBTableView::AgrupaPor(TcxGridDBColumn *column, int posicao)
{
    if (!column || column->GridView() != this)
        return;
    QList<TcxGridDBColumn *> grupos;
    for (auto *c : m_columns)
        if (c != column && c->GroupIndex() >= 0)
            grupos << c;
    std::stable_sort(grupos.begin(), grupos.end(), [](auto *a, auto *b) { return a->GroupIndex() < b->GroupIndex(); });
    grupos.insert(std::clamp(posicao, 0, int(grupos.size())), column);
    for (int i = 0; i < grupos.size(); ++i)
        grupos[i]->SetGroupIndex(i);
}

void TcxGridDBTableView::Desagrupa(TcxGridDBColumn *column)
{
    if (!column || column->GridView() != this || column->GroupIndex() < 0)
        return;
    column->SetGroupIndex(-1);
    QList<TcxGridDBColumn *> grupos;
    for (auto *c : m_columns)
        if (c->GroupIndex() >= 0)
            grupos << c;
    std::stable_sort(grupos.begin(), grupos.end(), [](auto *a, auto *b) { return a->GroupIndex() < b->GroupIndex(); });
    for (int i = 0; i < grupos.size(); ++i)
        grupos[i]->SetGroupIndex(i);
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

void TcxGridDBTableView::LigaEstilo(TcxStyle *&campo, TcxStyle *novo)
{
    if (campo == novo)
        return;
    if (campo)
        disconnect(campo, nullptr, this, nullptr);
    campo = novo;
    if (novo) {
        connect(novo, &TcxStyle::Alterado, this, [this]() { m_model->AtualizaAparencia(); });
        connect(novo, &QObject::destroyed, this, [this, novo]() {
            for (TcxStyle **s : {&m_stContent, &m_stContentOdd, &m_stFooter, &m_stGroup, &m_stHeader})
                if (*s == novo)
                    *s = nullptr;
        });
    }
    m_model->AtualizaAparencia();
}

void TcxGridDBTableView::SetStyleContent(TcxStyle *s) { LigaEstilo(m_stContent, s); }
void TcxGridDBTableView::SetStyleContentOdd(TcxStyle *s) { LigaEstilo(m_stContentOdd, s); }
void TcxGridDBTableView::SetStyleFooter(TcxStyle *s) { LigaEstilo(m_stFooter, s); }
void TcxGridDBTableView::SetStyleGroup(TcxStyle *s) { LigaEstilo(m_stGroup, s); }
void TcxGridDBTableView::SetStyleHeader(TcxStyle *s) { LigaEstilo(m_stHeader, s); }

QWidget *TcxGridDBTableView::Site()
{
    if (m_site)
        return m_site;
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
    auto *meio = new QHBoxLayout;
    meio->setContentsMargins(0, 0, 0, 0);
    meio->setSpacing(0);
    lay->addLayout(meio, 1);
    m_tree = new TcxGridTableSite(site);
    m_tree->setObjectName(objectName());
    m_tree->setModel(m_model.get());
    m_tree->setUniformRowHeights(true);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionsMovable(true);
    m_tree->header()->setSectionsClickable(true);
    m_indicador = new TcxGridIndicador(site, m_tree);
    m_indicador->setObjectName(objectName() + QStringLiteral("Indicador"));
    meio->addWidget(m_indicador);
    meio->addWidget(m_tree, 1);
    m_rodape = new TcxGridRodape(site, this, m_tree);
    m_rodape->setObjectName(objectName() + QStringLiteral("Rodape"));
    lay->addWidget(m_rodape);
    m_tree->header()->viewport()->installEventFilter(this);

    // Indicator and footer follow the rows and the columns.
    auto redesenha = [this]() {
        if (m_indicador)
            m_indicador->update();
        if (m_rodape)
            m_rodape->update();
    };
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this, redesenha);
    connect(m_tree->horizontalScrollBar(), &QScrollBar::valueChanged, this, redesenha);
    connect(m_tree, &QTreeView::expanded, this, redesenha);
    connect(m_tree, &QTreeView::collapsed, this, redesenha);
    connect(m_tree->header(), &QHeaderView::geometriesChanged, this, redesenha);
    connect(m_tree->header(), &QHeaderView::sectionResized, this, redesenha);
    connect(m_model.get(), &QAbstractItemModel::layoutChanged, this, redesenha);
    connect(m_model.get(), &QAbstractItemModel::dataChanged, this, [this]() {
        if (m_rodape) {
            m_rodape->updateGeometry();
            m_rodape->update();
        }
    });

    connect(m_tree->header(), &QHeaderView::sectionResized, this, [this](int logical, int, int novo) {
        if (m_atualizandoCabecalho)
            return;
        if (auto *c = m_columns.value(logical)) {
            m_atualizandoCabecalho = true;
            c->SetWidth(novo);
            m_atualizandoCabecalho = false;
        }
    });
    connect(m_tree->header(), &QHeaderView::sectionMoved, this, [this](int logical, int antigo, int novo) {
        if (m_atualizandoCabecalho)
            return;
        // The column list is the order of the model's columns: undo the
        // header's own move and move the column instead.
        m_atualizandoCabecalho = true;
        m_tree->header()->moveSection(novo, antigo);
        m_atualizandoCabecalho = false;
        if (auto *c = m_columns.value(logical))
            ui::ReportExceptions([&]() { MoveColuna(c, novo); });
    });
    connect(m_tree->header(), &QHeaderView::sectionClicked, this, [this](int logical) {
        auto *c = m_columns.value(logical);
        if (!c)
            return;
        const auto nova = c->SortOrder() == TcxDataSortOrder::soAscending ? TcxDataSortOrder::soDescending
                                                                          : TcxDataSortOrder::soAscending;
        ui::ReportExceptions([&]() {
            for (auto *o : m_columns)
                if (o != c && o->GroupIndex() < 0)
                    o->SetSortOrder(TcxDataSortOrder::soNone);
            c->SetSortOrder(nova);
        });
    });
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this]() {
        AtualizaCabecalho();
        // Sorting, grouping or footer rows rebuild the rows: the focused row
        // stays on the dataset's current record when that row is in view (a
        // record inside a collapsed group leaves its group collapsed).
        if (!m_dataSet || m_sincronizando)
            return;
        const QModelIndex idx = m_model->IndiceDoRegistro(m_dataSet->CurrentIndex());
        for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
            if (!m_tree->isExpanded(p))
                return;
        if (idx.isValid())
            CursorMudou(m_dataSet->CurrentIndex());
    });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, redesenha](const QModelIndex &atual) {
                redesenha();
                LinhaAtualMudou(atual);
            });
    m_site = site;
    AtualizaSite();
    AtualizaCabecalho();
    return site;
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
    m_groupBox->setVisible(m_groupByBox);
    m_indicador->setVisible(m_indicator);
    m_rodape->setVisible(m_footer);
    m_rodape->updateGeometry();
    m_rodape->update();
    m_indicador->update();
    m_tree->setSelectionBehavior(m_cellSelect ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    m_tree->setUniformRowHeights(!m_cellAutoHeight);
    m_tree->setWordWrap(m_cellAutoHeight);
    m_tree->setRootIsDecorated(GroupedColumnCount() > 0);
}

void TcxGridDBTableView::AtualizaCabecalho()
{
    if (!m_tree)
        return;
    m_atualizandoCabecalho = true;
    auto *h = m_tree->header();
    for (int i = 0; i < m_columns.size(); ++i) {
        auto *c = m_columns[i];
        // Grouped columns show in the group rows, not as columns.
        h->setSectionHidden(i, !c->Visible() || c->GroupIndex() >= 0);
        if (h->sectionSize(i) != c->Width())
            h->resizeSection(i, c->Width());
    }
    // The tree (group rows' text, expand marks, indentation) is drawn in the
    // first column shown: grouping by the first column hides it.
    int arvore = 0;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->Visible() && m_columns[i]->GroupIndex() < 0) {
            arvore = i;
            break;
        }
    if (m_tree->treePosition() != arvore)
        m_tree->setTreePosition(arvore);
    // Group rows span the whole row.
    std::function<void(const QModelIndex &)> marca = [&](const QModelIndex &pai) {
        const int n = m_model->rowCount(pai);
        for (int i = 0; i < n; ++i) {
            const QModelIndex idx = m_model->index(i, 0, pai);
            if (m_model->EhRodapeGrupo(idx))
                continue; // a group footer keeps its cells under the columns
            if (!m_model->EhGrupo(idx))
                return;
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
    std::stable_sort(grupos.begin(), grupos.end(), [](auto *a, auto *b) { return a->GroupIndex() < b->GroupIndex(); });
    QStringList desejado;
    for (auto *c : grupos)
        desejado << c->Name() + u'\t' + c->Caption();
    if (m_groupBox->property("grupos").toStringList() == desejado && !desejado.isEmpty() == m_groupBoxTexto->isHidden())
        return;
    m_groupBox->setProperty("grupos", desejado);
    // A grouped column may be the one whose press is being handled: the old
    // pieces leave the box at once and are deleted later.
    for (QObject *o : m_groupBox->children()) {
        auto *w = qobject_cast<QLabel *>(o);
        if (w && w != m_groupBoxTexto && w->property("coluna").isValid()) {
            w->hide();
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
        lay->insertWidget(1 + i, ficha);
        ficha->show();
    }
}

int TcxGridDBTableView::PosicaoNaCaixa(const QPoint &global) const
{
    // Among the grouped columns shown in the box (the one dragged left out).
    const int x = m_groupBox->mapFromGlobal(global).x();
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
    if (m_reenviando)
        return false;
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
    const QPoint pos = me->position().toPoint();
    auto reenvia = [&](QEvent::Type tipo, const QPoint &p, Qt::MouseButton botao, Qt::MouseButtons botoes) {
        QMouseEvent e(tipo, QPointF(p), QPointF(vp->mapToGlobal(p)), botao, botoes, me->modifiers());
        m_reenviando = true;
        QCoreApplication::sendEvent(vp, &e);
        m_reenviando = false;
    };
    switch (ev->type()) {
    case QEvent::MouseButtonPress:
        m_arrasto = Arrasto{};
        if (me->button() == Qt::LeftButton) {
            m_arrasto.secao = m_tree->header()->logicalIndexAt(pos);
            m_arrasto.inicio = pos;
        }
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
        const bool naCaixa = m_groupBox->rect().contains(m_groupBox->mapFromGlobal(global));
        const int posicao = naCaixa ? PosicaoNaCaixa(global) : -1;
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
        m_arrasto.ficha = qobject_cast<QWidget *>(ficha);
        m_arrasto.inicioFicha = global;
        return true;
    case QEvent::MouseMove:
        if (m_arrasto.ficha != ficha || !(me->buttons() & Qt::LeftButton))
            return false;
        if ((global - m_arrasto.inicioFicha).manhattanLength() >= QApplication::startDragDistance())
            m_arrasto.moveu = true;
        return true;
    case QEvent::MouseButtonRelease: {
        if (m_arrasto.ficha != ficha)
            return false;
        TcxGridDBColumn *col = FindItemByName(ficha->property("coluna").toString());
        const bool moveu = m_arrasto.moveu;
        const bool naCaixa = m_groupBox->rect().contains(m_groupBox->mapFromGlobal(global));
        const int posicao = naCaixa ? PosicaoNaCaixa(global) : -1;
        m_arrasto = Arrasto{};
        if (!col)
            return true;
        ui::ReportExceptions([&]() {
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

void TcxGridDBTableView::ColunaAlterada(TcxGridDBColumn *, bool estrutura)
{
    if (estrutura)
        m_model->Recarrega();
    else
        m_model->AtualizaAparencia();
    AtualizaCabecalho();
    emit Alterada();
}

void TcxGridDBTableView::MoveColuna(TcxGridDBColumn *column, int index)
{
    const int atual = m_columns.indexOf(column);
    if (atual < 0)
        return;
    index = std::clamp(index, 0, int(m_columns.size()) - 1);
    if (index == atual)
        return;
    m_columns.move(atual, index);
    m_model->Recarrega();
    AtualizaCabecalho();
    emit Alterada();
}

QJsonObject TcxGridDBTableView::GravaLayout() const
{
    QJsonArray colunas;
    for (int i = 0; i < m_columns.size(); ++i) {
        const auto *c = m_columns[i];
        QJsonObject o;
        o[QStringLiteral("nome")] = c->Name();
        o[QStringLiteral("campo")] = c->FieldName();
        o[QStringLiteral("visivel")] = c->Visible();
        o[QStringLiteral("largura")] = c->Width();
        o[QStringLiteral("indice")] = i;
        o[QStringLiteral("grupo")] = c->GroupIndex();
        o[QStringLiteral("ordem")] = int(c->SortOrder());
        colunas.append(o);
    }
    QJsonObject layout;
    layout[QStringLiteral("tipo")] = QStringLiteral("tabela");
    layout[QStringLiteral("colunas")] = colunas;
    layout[QStringLiteral("caixaAgrupamento")] = m_groupByBox;
    layout[QStringLiteral("rodapesGrupo")] = int(m_groupFooters);
    layout[QStringLiteral("indicador")] = m_indicator;
    layout[QStringLiteral("rodape")] = m_footer;
    // The summaries go with the layout, as its filters would.
    auto resumos = [](const QList<TcxGridDBTableSummaryItem> &itens) {
        QJsonArray a;
        for (const auto &it : itens) {
            QJsonObject o;
            o[QStringLiteral("coluna")] = it.coluna;
            o[QStringLiteral("tipo")] = int(it.kind);
            o[QStringLiteral("formato")] = it.format;
            o[QStringLiteral("posicao")] = int(it.position);
            a.append(o);
        }
        return a;
    };
    layout[QStringLiteral("resumosRodape")] = resumos(m_resumosRodape);
    layout[QStringLiteral("resumosGrupo")] = resumos(m_resumosGrupo);
    return layout;
}

void TcxGridDBTableView::RestauraLayout(const QJsonObject &layout, bool criaFilhos)
{
    if (layout.value(QStringLiteral("tipo")).toString() != QStringLiteral("tabela"))
        return;
    struct Item
    {
        TcxGridDBColumn *col;
        int indice;
    };
    std::vector<Item> itens;
    for (const auto &v : layout.value(QStringLiteral("colunas")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString nome = o.value(QStringLiteral("nome")).toString();
        auto *c = FindItemByName(nome);
        if (!c) {
            if (!criaFilhos || nome.isEmpty())
                continue;
            c = new TcxGridDBColumn(this, nome);
            c->SetCaption(nome);
            m_columns.append(c);
            c->SetFieldName(o.value(QStringLiteral("campo")).toString());
        }
        c->SetVisible(o.value(QStringLiteral("visivel")).toBool(true));
        c->SetWidth(o.value(QStringLiteral("largura")).toInt(c->Width()));
        c->SetGroupIndex(o.value(QStringLiteral("grupo")).toInt(-1));
        const int ordem = o.value(QStringLiteral("ordem")).toInt(0);
        c->SetSortOrder(ordem >= 0 && ordem <= 2 ? TcxDataSortOrder(ordem) : TcxDataSortOrder::soNone);
        itens.push_back({c, o.value(QStringLiteral("indice")).toInt(int(itens.size()))});
    }
    std::stable_sort(itens.begin(), itens.end(), [](const Item &a, const Item &b) { return a.indice < b.indice; });
    for (const auto &it : itens)
        MoveColuna(it.col, it.indice);
    if (layout.contains(QStringLiteral("caixaAgrupamento")))
        SetGroupByBox(layout.value(QStringLiteral("caixaAgrupamento")).toBool());
    const int rg = layout.value(QStringLiteral("rodapesGrupo")).toInt(int(m_groupFooters));
    if (rg >= 0 && rg <= 2)
        SetGroupFooters(TcxGridGroupFootersMode(rg));
    if (layout.contains(QStringLiteral("indicador")))
        SetIndicator(layout.value(QStringLiteral("indicador")).toBool());
    if (layout.contains(QStringLiteral("rodape")))
        SetFooter(layout.value(QStringLiteral("rodape")).toBool());
    auto resumos = [](const QJsonArray &a) {
        QList<TcxGridDBTableSummaryItem> itens;
        for (const auto &v : a) {
            const QJsonObject o = v.toObject();
            TcxGridDBTableSummaryItem it;
            it.coluna = o.value(QStringLiteral("coluna")).toString();
            const int tipo = o.value(QStringLiteral("tipo")).toInt(int(TcxSummaryKind::skSum));
            it.kind = tipo >= 0 && tipo <= int(TcxSummaryKind::skAverage) ? TcxSummaryKind(tipo) : TcxSummaryKind::skNone;
            it.format = o.value(QStringLiteral("formato")).toString();
            it.position = o.value(QStringLiteral("posicao")).toInt(int(TcxSummaryPosition::spFooter)) ==
                                  int(TcxSummaryPosition::spGroup)
                              ? TcxSummaryPosition::spGroup
                              : TcxSummaryPosition::spFooter;
            if (!it.coluna.isEmpty())
                itens << it;
        }
        return itens;
    };
    if (layout.contains(QStringLiteral("resumosRodape")))
        m_resumosRodape = resumos(layout.value(QStringLiteral("resumosRodape")).toArray());
    if (layout.contains(QStringLiteral("resumosGrupo")))
        m_resumosGrupo = resumos(layout.value(QStringLiteral("resumosGrupo")).toArray());
    m_model->Recarrega();
    AtualizaCabecalho();
    emit Alterada();
}

// ---------------------------------------------------------------------------
// Data model

struct TcxGridDataModel::Grupo
{
    QVariant valor;
    QString texto;
    QString titulo;
    Grupo *pai = nullptr;
    int linha = 0; // position among the parent's subgroups
    std::vector<std::unique_ptr<Grupo>> filhos;
    QVector<int> registros;
    // Totals of the group, computed the first time a row of it is drawn.
    mutable bool resumoPronto = false;
    mutable QStringList rodape;   // group footer text per column
    mutable QString resumoLinha;  // totals shown in the group row
};

TcxGridDataModel::TcxGridDataModel(TcxGridDBTableView *view)
    : m_view(view)
{
}

TcxGridDataModel::~TcxGridDataModel() = default;

int TcxGridDataModel::TotalRegistros() const
{
    auto *ds = m_view->DataSet();
    return ds && cxdados::Ativo(ds) ? cxdados::NumRegistros(ds) : 0;
}

QString TcxGridDataModel::TextoCampo(int registro, const QString &fieldName) const
{
    auto *ds = m_view->DataSet();
    if (!ds || fieldName.isEmpty())
        return QString();
    return cxdados::Texto(ds, registro, fieldName);
}

namespace {

int ComparaValores(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    const auto ord = QVariant::compare(a, b);
    if (ord == QPartialOrdering::Less)
        return -1;
    if (ord == QPartialOrdering::Greater)
        return 1;
    if (ord == QPartialOrdering::Equivalent)
        return 0;
    return QString::compare(a.toString(), b.toString());
}

} // namespace

void TcxGridDataModel::Recarrega()
{
    beginResetModel();
    m_raiz.reset();
    m_ordem.clear();
    m_linhaDoRegistro.clear();
    m_textosRodape.clear();
    m_rodapePronto = false;
    const int n = TotalRegistros();
    m_ordem.resize(n);
    for (int i = 0; i < n; ++i)
        m_ordem[i] = i;

    auto *ds = m_view->DataSet();
    // Sort keys: grouped columns by group index, then sorted columns.
    struct Chave
    {
        QString campo;
        bool desc;
    };
    std::vector<Chave> chaves;
    std::vector<TcxGridDBColumn *> agrupadas;
    for (int i = 0; i < m_view->ColumnCount(); ++i)
        if (m_view->Columns(i)->GroupIndex() >= 0 && !m_view->Columns(i)->FieldName().isEmpty())
            agrupadas.push_back(m_view->Columns(i));
    std::stable_sort(agrupadas.begin(), agrupadas.end(),
                     [](auto *a, auto *b) { return a->GroupIndex() < b->GroupIndex(); });
    for (auto *c : agrupadas)
        chaves.push_back({c->FieldName(), c->SortOrder() == TcxDataSortOrder::soDescending});
    for (int i = 0; i < m_view->ColumnCount(); ++i) {
        auto *c = m_view->Columns(i);
        if (c->GroupIndex() < 0 && c->SortOrder() != TcxDataSortOrder::soNone && !c->FieldName().isEmpty())
            chaves.push_back({c->FieldName(), c->SortOrder() == TcxDataSortOrder::soDescending});
    }
    // The keys' values are read once per record, not once per comparison;
    // the grouped columns come first among the keys, so grouping reads them
    // from here too.
    const int nk = int(chaves.size());
    QVector<QVariant> valores;
    if (ds && n > 0 && nk > 0) {
        valores.resize(qsizetype(n) * nk);
        for (int k = 0; k < nk; ++k) {
            const TField *campo = ds->FindField(chaves[size_t(k)].campo);
            if (!campo)
                continue;
            for (int r = 0; r < n; ++r)
                valores[qsizetype(r) * nk + k] = ds->ValueAt(r, campo->Index());
        }
        std::stable_sort(m_ordem.begin(), m_ordem.end(), [&](int a, int b) {
            for (int k = 0; k < nk; ++k) {
                int r = ComparaValores(valores[qsizetype(a) * nk + k], valores[qsizetype(b) * nk + k]);
                if (chaves[size_t(k)].desc)
                    r = -r;
                if (r != 0)
                    return r < 0;
            }
            return false;
        });
    }
    if (ds && !agrupadas.empty()) {
        m_raiz = std::make_unique<Grupo>();
        for (int reg : std::as_const(m_ordem)) {
            Grupo *g = m_raiz.get();
            for (int k = 0; k < int(agrupadas.size()); ++k) {
                TcxGridDBColumn *c = agrupadas[size_t(k)];
                const QVariant &v = valores[qsizetype(reg) * nk + k];
                Grupo *ultimo = g->filhos.empty() ? nullptr : g->filhos.back().get();
                if (!ultimo || ComparaValores(ultimo->valor, v) != 0) {
                    auto novo = std::make_unique<Grupo>();
                    novo->valor = v;
                    novo->texto = cxdados::Texto(ds, reg, c->FieldName());
                    novo->titulo = c->Caption();
                    novo->pai = g == m_raiz.get() ? nullptr : g;
                    novo->linha = int(g->filhos.size());
                    ultimo = novo.get();
                    g->filhos.push_back(std::move(novo));
                }
                g = ultimo;
            }
            g->registros.append(reg);
        }
    }
    endResetModel();
}

void TcxGridDataModel::AtualizaAparencia()
{
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    std::function<void(const QModelIndex &)> avisa = [&](const QModelIndex &pai) {
        const int n = rowCount(pai);
        if (n == 0 || columnCount() == 0)
            return;
        emit dataChanged(index(0, 0, pai), index(n - 1, columnCount() - 1, pai));
        if (m_raiz)
            for (int i = 0; i < n; ++i)
                if (EhGrupo(index(i, 0, pai)))
                    avisa(index(i, 0, pai));
    };
    avisa(QModelIndex());
}

// ---- Rows of a container ---------------------------------------------------
// Without grouping the rows are the records. Grouped, a container (the root
// or a group) holds its subgroups or, at the last level, its records. Group
// footers add rows: shown only when expanded, a group's footer is its last
// child; always shown, it follows the group row as its sibling, so that a
// collapsed group keeps its totals in view.

bool TcxGridDataModel::RodapesSempre() const
{
    return m_raiz && m_view->GroupFooters() == TcxGridGroupFootersMode::gfAlwaysVisible;
}

bool TcxGridDataModel::RodapesQuandoExpandido() const
{
    return m_raiz && m_view->GroupFooters() == TcxGridGroupFootersMode::gfVisibleWhenExpanded;
}

int TcxGridDataModel::LinhaDoSubgrupo(int item) const
{
    return RodapesSempre() ? 2 * item : item;
}

TcxGridDataModel::TipoLinha TcxGridDataModel::Tipo(Grupo *cont, int linha, Grupo **grupo, int *item) const
{
    *grupo = nullptr;
    *item = -1;
    if (!cont || linha < 0)
        return TipoLinha::Nenhuma;
    const bool raiz = cont == m_raiz.get();
    if (!cont->filhos.empty()) {
        const int n = int(cont->filhos.size());
        if (RodapesSempre()) {
            if (linha >= 2 * n)
                return TipoLinha::Nenhuma;
            *item = linha / 2;
            *grupo = cont->filhos[size_t(linha / 2)].get();
            return linha % 2 == 0 ? TipoLinha::Grupo : TipoLinha::Rodape;
        }
        if (linha < n) {
            *item = linha;
            *grupo = cont->filhos[size_t(linha)].get();
            return TipoLinha::Grupo;
        }
        if (linha == n && !raiz && RodapesQuandoExpandido()) {
            *grupo = cont;
            return TipoLinha::Rodape;
        }
        return TipoLinha::Nenhuma;
    }
    const int n = int(cont->registros.size());
    if (linha < n) {
        *item = linha;
        return TipoLinha::Registro;
    }
    if (linha == n && !raiz && RodapesQuandoExpandido()) {
        *grupo = cont;
        return TipoLinha::Rodape;
    }
    return TipoLinha::Nenhuma;
}

namespace {
template <typename G>
G *ContainerDe(const QModelIndex &idx, G *raiz)
{
    auto *cont = static_cast<G *>(idx.internalPointer());
    return cont ? cont : raiz;
}
} // namespace

TcxGridDataModel::Grupo *TcxGridDataModel::GrupoDe(const QModelIndex &idx) const
{
    if (!m_raiz || !idx.isValid())
        return m_raiz.get();
    Grupo *g = nullptr;
    int item = -1;
    if (Tipo(ContainerDe(idx, m_raiz.get()), idx.row(), &g, &item) != TipoLinha::Grupo)
        return nullptr;
    return g;
}

bool TcxGridDataModel::EhGrupo(const QModelIndex &idx) const
{
    if (!m_raiz || !idx.isValid())
        return false;
    Grupo *g = nullptr;
    int item = -1;
    return Tipo(ContainerDe(idx, m_raiz.get()), idx.row(), &g, &item) == TipoLinha::Grupo;
}

bool TcxGridDataModel::EhRodapeGrupo(const QModelIndex &idx) const
{
    return RodapeDe(idx) != nullptr;
}

const TcxGridDataModel::Grupo *TcxGridDataModel::RodapeDe(const QModelIndex &idx) const
{
    if (!m_raiz || !idx.isValid())
        return nullptr;
    Grupo *g = nullptr;
    int item = -1;
    return Tipo(ContainerDe(idx, m_raiz.get()), idx.row(), &g, &item) == TipoLinha::Rodape ? g : nullptr;
}

int TcxGridDataModel::Registro(const QModelIndex &idx) const
{
    if (!idx.isValid())
        return -1;
    if (!m_raiz)
        return m_ordem.value(idx.row(), -1);
    Grupo *cont = ContainerDe(idx, m_raiz.get());
    Grupo *g = nullptr;
    int item = -1;
    if (Tipo(cont, idx.row(), &g, &item) != TipoLinha::Registro)
        return -1;
    return cont->registros.value(item, -1);
}

int TcxGridDataModel::LinhaVisual(const QModelIndex &idx) const
{
    return idx.row();
}

QModelIndex TcxGridDataModel::IndiceDoRegistro(int registro) const
{
    if (registro < 0 || registro >= m_ordem.size() || columnCount() == 0)
        return {};
    if (!m_raiz) {
        if (m_linhaDoRegistro.size() != m_ordem.size()) {
            m_linhaDoRegistro.fill(-1, m_ordem.size());
            for (int i = 0; i < m_ordem.size(); ++i)
                m_linhaDoRegistro[m_ordem[i]] = i;
        }
        const int linha = m_linhaDoRegistro.value(registro, -1);
        return linha < 0 ? QModelIndex() : index(linha, 0);
    }
    // Grouped: look for the record in the leaf groups.
    std::function<QModelIndex(Grupo *, const QModelIndex &)> busca = [&](Grupo *g, const QModelIndex &pai) {
        if (g->filhos.empty()) {
            const int linha = g->registros.indexOf(registro);
            return linha < 0 ? QModelIndex() : index(linha, 0, pai);
        }
        for (size_t i = 0; i < g->filhos.size(); ++i) {
            const QModelIndex r = busca(g->filhos[i].get(), index(LinhaDoSubgrupo(int(i)), 0, pai));
            if (r.isValid())
                return r;
        }
        return QModelIndex();
    };
    return busca(m_raiz.get(), QModelIndex());
}

void TcxGridDataModel::RegistroAlterado(int registro)
{
    // Totals may change with any value.
    m_rodapePronto = false;
    const QModelIndex idx = IndiceDoRegistro(registro);
    if (!idx.isValid() || m_raiz) {
        // A changed value can move a record to another group or place.
        if (m_raiz || m_view->GroupedColumnCount() > 0)
            Recarrega();
        else if (idx.isValid())
            emit dataChanged(idx, index(idx.row(), columnCount() - 1));
        return;
    }
    emit dataChanged(idx, index(idx.row(), columnCount() - 1));
}

QModelIndex TcxGridDataModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent))
        return {};
    if (!m_raiz)
        return createIndex(row, column, nullptr);
    Grupo *cont = parent.isValid() ? GrupoDe(parent) : nullptr;
    if (parent.isValid() && !cont)
        return {};
    return createIndex(row, column, cont);
}

QModelIndex TcxGridDataModel::parent(const QModelIndex &child) const
{
    if (!m_raiz || !child.isValid())
        return {};
    auto *cont = static_cast<Grupo *>(child.internalPointer());
    if (!cont)
        return {};
    return createIndex(LinhaDoSubgrupo(cont->linha), 0, cont->pai);
}

int TcxGridDataModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    if (!m_raiz)
        return parent.isValid() ? 0 : int(m_ordem.size());
    Grupo *g = parent.isValid() ? GrupoDe(parent) : m_raiz.get();
    if (!g)
        return 0;
    const bool raiz = g == m_raiz.get();
    const int proprioRodape = !raiz && RodapesQuandoExpandido() ? 1 : 0;
    if (g->filhos.empty())
        return int(g->registros.size()) + proprioRodape;
    if (RodapesSempre())
        return 2 * int(g->filhos.size());
    return int(g->filhos.size()) + proprioRodape;
}

int TcxGridDataModel::columnCount(const QModelIndex &) const
{
    return m_view->ColumnCount();
}

// ---- Summaries -------------------------------------------------------------

// Totals are drawn while painting: a value or mask that fails to format
// leaves the total empty instead of leaving the paint.
QString TcxGridDataModel::TextoResumo(const TcxGridDBTableSummaryItem &item, int n,
                                      const std::function<int(int)> &registro) const
try {
    auto *ds = m_view->DataSet();
    TcxGridDBColumn *col = m_view->FindItemByName(item.coluna);
    if (!ds || !col || item.kind == TcxSummaryKind::skNone)
        return QString();
    auto formata = [&](double v) {
        QString mascara = item.format;
        if (mascara.isEmpty() && item.kind != TcxSummaryKind::skCount)
            if (const TField *f = ds->FindField(col->FieldName()))
                mascara = f->DisplayFormat();
        return mascara.isEmpty() ? rtl::FloatToStr(v) : rtl::FormatFloat(mascara, v);
    };
    if (item.kind == TcxSummaryKind::skCount)
        return formata(double(n));
    const bool numerico = cxdados::Numerico(ds, col->FieldName());
    double soma = 0;
    int valores = 0;
    QVariant extremo;
    int regExtremo = -1;
    for (int i = 0; i < n; ++i) {
        const int reg = registro(i);
        const QVariant v = cxdados::Valor(ds, reg, col->FieldName());
        if (IsNullValue(v))
            continue;
        ++valores;
        if (numerico)
            soma += v.toDouble();
        if (item.kind == TcxSummaryKind::skMin || item.kind == TcxSummaryKind::skMax) {
            const int c = regExtremo < 0 ? 0 : ComparaValores(v, extremo);
            if (regExtremo < 0 || (item.kind == TcxSummaryKind::skMin ? c < 0 : c > 0)) {
                extremo = v;
                regExtremo = reg;
            }
        }
    }
    switch (item.kind) {
    case TcxSummaryKind::skSum:
        // No value to add up: no total (an empty group is not a zero).
        return numerico && valores > 0 ? formata(soma) : QString();
    case TcxSummaryKind::skAverage:
        return numerico && valores > 0 ? formata(soma / valores) : QString();
    case TcxSummaryKind::skMin:
    case TcxSummaryKind::skMax:
        if (regExtremo < 0)
            return QString();
        // A number takes the summary's mask; other values show as the grid shows them.
        return numerico ? formata(extremo.toDouble()) : TextoCampo(regExtremo, col->FieldName());
    default:
        return QString();
    }
} catch (const std::exception &) {
    return QString();
}

int TcxGridDataModel::PrimeiraColunaExibida() const
{
    // The header hides invisible and grouped columns and keeps the columns' order.
    for (int c = 0; c < m_view->ColumnCount(); ++c)
        if (m_view->Columns(c)->Visible() && m_view->Columns(c)->GroupIndex() < 0)
            return c;
    return 0;
}

QString TcxGridDataModel::TextoRodape(int coluna) const
{
    if (!m_rodapePronto) {
        m_textosRodape.clear();
        const int n = TotalRegistros();
        for (int c = 0; c < columnCount(); ++c) {
            QStringList textos;
            const QString nome = m_view->Columns(c)->Name();
            for (const auto &it : m_view->FooterSummaryItems())
                if (it.coluna.compare(nome, Qt::CaseInsensitive) == 0)
                    textos << TextoResumo(it, n, [](int i) { return i; });
            m_textosRodape << textos.join(u'\n');
        }
        m_rodapePronto = true;
    }
    return m_textosRodape.value(coluna);
}

QVector<int> TcxGridDataModel::RegistrosDe(const Grupo *g) const
{
    if (g->filhos.empty())
        return g->registros;
    QVector<int> todos;
    for (const auto &f : g->filhos)
        todos += RegistrosDe(f.get());
    return todos;
}

QString TcxGridDataModel::TextosDoGrupo(const Grupo *g, int coluna, TcxSummaryPosition pos) const
{
    if (!g->resumoPronto) {
        const QVector<int> regs = RegistrosDe(g);
        auto registro = [&regs](int i) { return regs[i]; };
        g->rodape.clear();
        for (int c = 0; c < columnCount(); ++c) {
            QStringList textos;
            const QString nome = m_view->Columns(c)->Name();
            for (const auto &it : m_view->DefaultGroupSummaryItems())
                if (it.position == TcxSummaryPosition::spFooter && it.coluna.compare(nome, Qt::CaseInsensitive) == 0)
                    textos << TextoResumo(it, int(regs.size()), registro);
            g->rodape << textos.join(QStringLiteral("  "));
        }
        QStringList naLinha;
        for (const auto &it : m_view->DefaultGroupSummaryItems())
            if (it.position == TcxSummaryPosition::spGroup)
                naLinha << TextoResumo(it, int(regs.size()), registro);
        g->resumoLinha = naLinha.join(QStringLiteral(", "));
        g->resumoPronto = true;
    }
    return pos == TcxSummaryPosition::spGroup ? g->resumoLinha : g->rodape.value(coluna);
}

QVariant TcxGridDataModel::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid())
        return {};
    if (const Grupo *g = RodapeDe(idx)) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return TextosDoGrupo(g, idx.column(), TcxSummaryPosition::spFooter);
        case Qt::TextAlignmentRole: {
            auto *col = m_view->Columns(idx.column());
            if (col && m_view->DataSet() && cxdados::Numerico(m_view->DataSet(), col->FieldName()))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        case Qt::BackgroundRole:
            // Group footers take the footer style, as the view's footer does.
            if (auto *s = m_view->StyleFooter(); s && s->Color() != cx::clDefault)
                return QBrush(cx::ParaQColor(s->Color()));
            return QBrush(QApplication::palette().color(QPalette::Button));
        default:
            return {};
        }
    }
    if (EhGrupo(idx)) {
        Grupo *g = GrupoDe(idx);
        if (!g)
            return {};
        // The spanned group row is painted from the first column the header
        // shows, which is not column 0 once that column is the grouped one.
        if (role == Qt::DisplayRole && (idx.column() == 0 || idx.column() == PrimeiraColunaExibida())) {
            QString texto = g->titulo + QStringLiteral(" : ") + g->texto;
            if (!m_view->DefaultGroupSummaryItems().isEmpty()) {
                const QString totais = TextosDoGrupo(g, 0, TcxSummaryPosition::spGroup);
                if (!totais.isEmpty())
                    texto += QStringLiteral(" (") + totais + u')';
            }
            return texto;
        }
        if (role == Qt::BackgroundRole) {
            if (auto *s = m_view->StyleGroup(); s && s->Color() != cx::clDefault)
                return QBrush(cx::ParaQColor(s->Color()));
        }
        return {};
    }
    const int reg = Registro(idx);
    auto *col = m_view->Columns(idx.column());
    if (reg < 0 || !col)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return TextoCampo(reg, col->FieldName());
    case Qt::TextAlignmentRole:
        if (m_view->DataSet() && cxdados::Numerico(m_view->DataSet(), col->FieldName()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        // Odd rows take the odd-row style when it has a colour of its own.
        TcxStyle *s = m_view->StyleContent();
        if (LinhaVisual(idx) % 2 == 1 && m_view->StyleContentOdd() &&
            m_view->StyleContentOdd()->Color() != cx::clDefault)
            s = m_view->StyleContentOdd();
        if (s && s->Color() != cx::clDefault)
            return QBrush(cx::ParaQColor(s->Color()));
        return {};
    }
    default:
        return {};
    }
}

QVariant TcxGridDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    auto *col = m_view->Columns(section);
    if (!col)
        return {};
    if (role == Qt::DisplayRole)
        return col->Caption();
    if (role == Qt::BackgroundRole) {
        if (auto *s = m_view->StyleHeader(); s && s->Color() != cx::clDefault)
            return QBrush(cx::ParaQColor(s->Color()));
    }
    return {};
}

Qt::ItemFlags TcxGridDataModel::flags(const QModelIndex &idx) const
{
    if (!idx.isValid())
        return Qt::NoItemFlags;
    if (EhRodapeGrupo(idx))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---------------------------------------------------------------------------
// Chart view

TcxGridDBChartSeries::TcxGridDBChartSeries(QObject *owner, const QString &name)
    : QObject(owner)
{
    setObjectName(name);
}

void TcxGridDBChartSeries::SetVisible(bool v)
{
    if (m_visible == v)
        return;
    m_visible = v;
    emit Alterada();
}

TcxGridDBChartView::TcxGridDBChartView(QObject *owner, const QString &name)
    : TcxCustomGridView(owner, name)
{
    m_diagramas[0].kind = TcxGridChartDiagramKind::dkColumn;
    m_diagramas[1].kind = TcxGridChartDiagramKind::dkBar;
    m_diagramas[2].kind = TcxGridChartDiagramKind::dkPie;
    m_diagramas[3].kind = TcxGridChartDiagramKind::dkLine;
    m_diagramas[4].kind = TcxGridChartDiagramKind::dkArea;
}

TcxGridDBChartView::~TcxGridDBChartView()
{
    if (m_site)
        delete m_site.data();
}

void TcxGridDBChartView::SetDataSet(TDataSet *dataSet)
{
    for (const auto &c : std::as_const(m_conexoesDataSet))
        disconnect(c);
    m_conexoesDataSet.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        auto reconstroi = [this]() { Reconstroi(); };
        m_conexoesDataSet << connect(dataSet, &TDataSet::dataSetChanged, this, reconstroi)
                          << connect(dataSet, &TDataSet::layoutChanged, this, reconstroi)
                          << connect(dataSet, &TDataSet::activeChanged, this, reconstroi)
                          << connect(dataSet, &TDataSet::recordChanged, this, reconstroi);
    }
    Reconstroi();
}

void TcxGridDBChartView::SetCategoriesFieldName(const QString &f)
{
    m_categoriesField = f;
    Reconstroi();
}

TcxGridDBChartSeries *TcxGridDBChartView::CreateSeries(const QString &name)
{
    auto *s = new TcxGridDBChartSeries(this, name);
    connect(s, &TcxGridDBChartSeries::Alterada, this, [this]() {
        Reconstroi();
        emit Alterada();
    });
    m_series.append(s);
    Reconstroi();
    return s;
}

TcxGridDBChartSeries *TcxGridDBChartView::FindSeriesByName(const QString &name) const
{
    for (auto *s : m_series)
        if (s->Name().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

TcxGridChartDiagram &TcxGridDBChartView::Diagram(TcxGridChartDiagramKind kind)
{
    return m_diagramas[int(kind)];
}

const TcxGridChartDiagram &TcxGridDBChartView::Diagram(TcxGridChartDiagramKind kind) const
{
    return m_diagramas[int(kind)];
}

void TcxGridDBChartView::SetValueCaptionPosition(TcxGridChartDiagramKind kind, TcxGridChartValueCaptionPosition p)
{
    m_diagramas[int(kind)].valueCaptionPosition = p;
    Reconstroi();
    emit Alterada();
}

void TcxGridDBChartView::SetActiveDiagram(TcxGridChartDiagramKind kind)
{
    m_activeDiagram = kind;
    if (m_seletor)
        m_seletor->setCurrentIndex(int(kind));
    Reconstroi();
    emit Alterada();
}

void TcxGridDBChartView::SetLegendPosition(TcxGridChartLegendPosition p)
{
    m_legendPosition = p;
    Reconstroi();
}

void TcxGridDBChartView::SetToolBox(bool border, bool customizeButton, bool diagramSelector)
{
    m_toolBoxBorder = border;
    m_toolBoxCustomize = customizeButton;
    m_toolBoxSelector = diagramSelector;
    Reconstroi();
}

QWidget *TcxGridDBChartView::Site()
{
    if (m_site)
        return m_site;
    auto *site = new QWidget;
    site->setObjectName(objectName() + QStringLiteral("Site"));
    auto *lay = new QVBoxLayout(site);
    lay->setContentsMargins(0, 0, 0, 0);
    m_toolBox = new QWidget(site);
    m_toolBox->setObjectName(objectName() + QStringLiteral("ToolBox"));
    auto *tb = new QHBoxLayout(m_toolBox);
    tb->setContentsMargins(4, 2, 4, 2);
    m_botaoCustomizar = new QToolButton(m_toolBox);
    m_botaoCustomizar->setText(QStringLiteral("Personalizar..."));
    m_seletor = new QComboBox(m_toolBox);
    m_seletor->addItems({QStringLiteral("Colunas"), QStringLiteral("Barras"), QStringLiteral("Pizza"),
                         QStringLiteral("Linhas"), QStringLiteral("Área")});
    m_seletor->setCurrentIndex(int(m_activeDiagram));
    connect(m_seletor, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i != int(m_activeDiagram))
            SetActiveDiagram(TcxGridChartDiagramKind(i));
    });
    connect(m_botaoCustomizar, &QToolButton::clicked, this, [this]() {
        // Customisation here is limited to showing and hiding series.
        for (auto *s : m_series)
            s->SetVisible(true);
    });
    tb->addWidget(m_botaoCustomizar);
    tb->addWidget(m_seletor);
    tb->addStretch();
    lay->addWidget(m_toolBox);
    m_chartView = new QChartView(site);
    m_chartView->setObjectName(objectName());
    m_chartView->setRenderHint(QPainter::Antialiasing);
    lay->addWidget(m_chartView);
    m_site = site;
    Reconstroi();
    return site;
}

QChart *TcxGridDBChartView::Chart() const
{
    return m_chartView ? m_chartView->chart() : nullptr;
}

namespace {

QAbstractBarSeries::LabelsPosition PosicaoBarra(TcxGridChartValueCaptionPosition p)
{
    switch (p) {
    case TcxGridChartValueCaptionPosition::cppInsideBase:
        return QAbstractBarSeries::LabelsInsideBase;
    case TcxGridChartValueCaptionPosition::cppInsideEnd:
        return QAbstractBarSeries::LabelsInsideEnd;
    case TcxGridChartValueCaptionPosition::cppOutsideEnd:
    case TcxGridChartValueCaptionPosition::cppOutsideEndWithLeaderLines:
        return QAbstractBarSeries::LabelsOutsideEnd;
    default:
        return QAbstractBarSeries::LabelsCenter;
    }
}

QPieSlice::LabelPosition PosicaoPizza(TcxGridChartValueCaptionPosition p)
{
    switch (p) {
    case TcxGridChartValueCaptionPosition::cppOutsideEnd:
    case TcxGridChartValueCaptionPosition::cppOutsideEndWithLeaderLines:
        return QPieSlice::LabelOutside;
    case TcxGridChartValueCaptionPosition::cppInsideEnd:
        return QPieSlice::LabelInsideNormal;
    case TcxGridChartValueCaptionPosition::cppCenter:
        return QPieSlice::LabelInsideHorizontal;
    default:
        return QPieSlice::LabelInsideTangential;
    }
}

} // namespace

void TcxGridDBChartView::Reconstroi()
{
    if (!m_chartView)
        return;
    m_toolBox->setVisible(m_toolBoxCustomize || m_toolBoxSelector);
    m_botaoCustomizar->setVisible(m_toolBoxCustomize);
    m_seletor->setVisible(m_toolBoxSelector);
    m_toolBox->setStyleSheet(m_toolBoxBorder ? QStringLiteral("#%1 { border: 1px solid gray; }").arg(m_toolBox->objectName())
                                             : QString());

    auto *chart = new QChart;
    const bool temDados = m_dataSet && cxdados::Ativo(m_dataSet);
    const int n = temDados ? cxdados::NumRegistros(m_dataSet) : 0;
    QStringList categorias;
    for (int r = 0; r < n; ++r)
        categorias << (m_categoriesField.isEmpty() ? QString::number(r + 1)
                                                   : cxdados::Texto(m_dataSet, r, m_categoriesField));
    const auto pos = Diagram(m_activeDiagram).valueCaptionPosition;
    const bool rotulos = pos != TcxGridChartValueCaptionPosition::cppNone;
    auto valor = [&](TcxGridDBChartSeries *s, int r) {
        return s->FieldName().isEmpty() ? 0.0 : cxdados::Valor(m_dataSet, r, s->FieldName()).toDouble();
    };

    switch (m_activeDiagram) {
    case TcxGridChartDiagramKind::dkColumn:
    case TcxGridChartDiagramKind::dkBar: {
        QAbstractBarSeries *serie = m_activeDiagram == TcxGridChartDiagramKind::dkColumn
                                        ? static_cast<QAbstractBarSeries *>(new QBarSeries)
                                        : static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries);
        for (auto *s : m_series) {
            if (!s->Visible())
                continue;
            auto *set = new QBarSet(s->Caption());
            for (int r = 0; r < n; ++r)
                *set << valor(s, r);
            serie->append(set);
        }
        serie->setLabelsVisible(rotulos);
        serie->setLabelsPosition(PosicaoBarra(pos));
        chart->addSeries(serie);
        auto *eixoCat = new QBarCategoryAxis;
        eixoCat->append(categorias);
        auto *eixoVal = new QValueAxis;
        const bool coluna = m_activeDiagram == TcxGridChartDiagramKind::dkColumn;
        chart->addAxis(eixoCat, coluna ? Qt::AlignBottom : Qt::AlignLeft);
        chart->addAxis(eixoVal, coluna ? Qt::AlignLeft : Qt::AlignBottom);
        serie->attachAxis(eixoCat);
        serie->attachAxis(eixoVal);
        break;
    }
    case TcxGridChartDiagramKind::dkPie: {
        auto *serie = new QPieSeries;
        for (auto *s : m_series) {
            if (!s->Visible())
                continue;
            for (int r = 0; r < n; ++r) {
                auto *fatia = serie->append(categorias.value(r), valor(s, r));
                fatia->setLabelVisible(rotulos);
                fatia->setLabelPosition(PosicaoPizza(pos));
                fatia->setLabelArmLengthFactor(pos == TcxGridChartValueCaptionPosition::cppOutsideEndWithLeaderLines ? 0.15
                                                                                                                     : 0.0);
            }
            break; // a pie shows one series
        }
        chart->addSeries(serie);
        break;
    }
    case TcxGridChartDiagramKind::dkLine:
    case TcxGridChartDiagramKind::dkArea: {
        auto *eixoX = new QValueAxis;
        auto *eixoY = new QValueAxis;
        chart->addAxis(eixoX, Qt::AlignBottom);
        chart->addAxis(eixoY, Qt::AlignLeft);
        double minimo = 0, maximo = 0;
        for (auto *s : m_series) {
            if (!s->Visible())
                continue;
            auto *linha = new QLineSeries;
            linha->setName(s->Caption());
            for (int r = 0; r < n; ++r) {
                const double v = valor(s, r);
                minimo = std::min(minimo, v);
                maximo = std::max(maximo, v);
                linha->append(r, v);
            }
            linha->setPointLabelsVisible(rotulos);
            linha->setPointLabelsFormat(QStringLiteral("@yPoint"));
            QAbstractSeries *serie = linha;
            if (m_activeDiagram == TcxGridChartDiagramKind::dkArea) {
                auto *area = new QAreaSeries(linha);
                area->setName(s->Caption());
                area->setPointLabelsVisible(rotulos);
                serie = area;
            }
            chart->addSeries(serie);
            serie->attachAxis(eixoX);
            serie->attachAxis(eixoY);
        }
        eixoX->setRange(0, std::max(0, n - 1));
        eixoY->setRange(minimo, maximo > minimo ? maximo : minimo + 1);
        break;
    }
    }

    switch (m_legendPosition) {
    case TcxGridChartLegendPosition::cppNone:
        chart->legend()->hide();
        break;
    case TcxGridChartLegendPosition::cppLeft:
        chart->legend()->setAlignment(Qt::AlignLeft);
        break;
    case TcxGridChartLegendPosition::cppTop:
        chart->legend()->setAlignment(Qt::AlignTop);
        break;
    case TcxGridChartLegendPosition::cppBottom:
        chart->legend()->setAlignment(Qt::AlignBottom);
        break;
    default:
        chart->legend()->setAlignment(Qt::AlignRight);
        break;
    }
    QChart *antigo = m_chartView->chart();
    m_chartView->setChart(chart);
    if (antigo && antigo != chart)
        delete antigo;
}

QJsonObject TcxGridDBChartView::GravaLayout() const
{
    QJsonArray series;
    for (int i = 0; i < m_series.size(); ++i) {
        QJsonObject o;
        o[QStringLiteral("nome")] = m_series[i]->Name();
        o[QStringLiteral("campo")] = m_series[i]->FieldName();
        o[QStringLiteral("visivel")] = m_series[i]->Visible();
        o[QStringLiteral("indice")] = i;
        series.append(o);
    }
    QJsonArray posicoes;
    for (const auto &d : m_diagramas)
        posicoes.append(int(d.valueCaptionPosition));
    QJsonObject layout;
    layout[QStringLiteral("tipo")] = QStringLiteral("grafico");
    layout[QStringLiteral("series")] = series;
    layout[QStringLiteral("diagrama")] = int(m_activeDiagram);
    layout[QStringLiteral("posicoes")] = posicoes;
    layout[QStringLiteral("legenda")] = int(m_legendPosition);
    return layout;
}

void TcxGridDBChartView::RestauraLayout(const QJsonObject &layout, bool criaFilhos)
{
    if (layout.value(QStringLiteral("tipo")).toString() != QStringLiteral("grafico"))
        return;
    QList<std::pair<int, TcxGridDBChartSeries *>> ordem;
    for (const auto &v : layout.value(QStringLiteral("series")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString nome = o.value(QStringLiteral("nome")).toString();
        auto *s = FindSeriesByName(nome);
        if (!s) {
            if (!criaFilhos || nome.isEmpty())
                continue;
            s = new TcxGridDBChartSeries(this, nome);
            s->SetFieldName(o.value(QStringLiteral("campo")).toString());
            connect(s, &TcxGridDBChartSeries::Alterada, this, [this]() { Reconstroi(); });
            m_series.append(s);
        }
        s->SetVisible(o.value(QStringLiteral("visivel")).toBool(true));
        ordem.append({o.value(QStringLiteral("indice")).toInt(int(ordem.size())), s});
    }
    std::stable_sort(ordem.begin(), ordem.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[indice, s] : ordem) {
        const int atual = m_series.indexOf(s);
        const int novo = std::clamp(indice, 0, int(m_series.size()) - 1);
        if (atual >= 0 && atual != novo)
            m_series.move(atual, novo);
    }
    const QJsonArray posicoes = layout.value(QStringLiteral("posicoes")).toArray();
    for (int i = 0; i < 5 && i < posicoes.size(); ++i) {
        const int p = posicoes[i].toInt();
        if (p >= 0 && p <= int(TcxGridChartValueCaptionPosition::cppRight))
            m_diagramas[i].valueCaptionPosition = TcxGridChartValueCaptionPosition(p);
    }
    const int d = layout.value(QStringLiteral("diagrama")).toInt(int(m_activeDiagram));
    if (d >= 0 && d <= 4)
        m_activeDiagram = TcxGridChartDiagramKind(d);
    const int l = layout.value(QStringLiteral("legenda")).toInt(int(m_legendPosition));
    if (l >= 0 && l <= 5)
        m_legendPosition = TcxGridChartLegendPosition(l);
    if (m_seletor)
        m_seletor->setCurrentIndex(int(m_activeDiagram));
    Reconstroi();
    emit Alterada();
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
    if (m_visible == v)
        return;
    m_visible = v;
    emit Alterado();
}

QString NomePosicao(TcxGridChartValueCaptionPosition p)
{
    static const char *nomes[] = {"cppNone",       "cppCenter",  "cppInsideBase",
                                  "cppInsideEnd",  "cppOutsideEnd", "cppOutsideEndWithLeaderLines",
                                  "cppAbove",      "cppBelow",   "cppLeft",
                                  "cppRight"};
    return QString::fromLatin1(nomes[int(p)]);
}
