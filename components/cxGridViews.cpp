#include "components/cxGridViews.h"

#include "components/cxGridDataSetAcesso.h"
#include "platform/data/DB.h"

#include "framework/TextosComponentes.h"
#include "platform/ui/Dialogs.h"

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
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QJsonArray>
#include <QLabel>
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
};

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
    // Group rows plus the rows of expanded groups.
    std::function<int(const QModelIndex &)> conta = [&](const QModelIndex &pai) {
        int total = 0;
        const int n = m_model->rowCount(pai);
        for (int i = 0; i < n; ++i) {
            const QModelIndex idx = m_model->index(i, 0, pai);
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
    m_groupFooters = value;
    emit Alterada();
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
    m_groupBox = new QLabel(site);
    m_groupBox->setObjectName(objectName() + QStringLiteral("GroupByBox"));
    // The component pack's own text, in Portuguese once the session installed the texts.
    m_groupBox->setText(TextosComponentes::Texto('C', u"Drag a column header here to group by that column"));
    m_groupBox->setMargin(6);
    lay->addWidget(m_groupBox);
    m_tree = new TcxGridTableSite(site);
    m_tree->setObjectName(objectName());
    m_tree->setModel(m_model.get());
    m_tree->setUniformRowHeights(true);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionsMovable(true);
    m_tree->header()->setSectionsClickable(true);
    lay->addWidget(m_tree);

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
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this]() { AtualizaCabecalho(); });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &atual) { LinhaAtualMudou(atual); });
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
    // Group rows span the whole row.
    std::function<void(const QModelIndex &)> marca = [&](const QModelIndex &pai) {
        const int n = m_model->rowCount(pai);
        for (int i = 0; i < n; ++i) {
            const QModelIndex idx = m_model->index(i, 0, pai);
            if (!m_model->EhGrupo(idx))
                return;
            m_tree->setFirstColumnSpanned(i, pai, true);
            marca(idx);
        }
    };
    if (GroupedColumnCount() > 0)
        marca(QModelIndex());
    m_atualizandoCabecalho = false;
    AtualizaSite();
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
    int linha = 0;
    std::vector<std::unique_ptr<Grupo>> filhos;
    QVector<int> registros;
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
    if (ds && n > 0 && !chaves.empty()) {
        // The keys' values are read once per record, not once per comparison.
        const int nk = int(chaves.size());
        QVector<QVariant> valores(qsizetype(n) * nk);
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
            for (auto *c : agrupadas) {
                const QVariant v = cxdados::Valor(ds, reg, c->FieldName());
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

TcxGridDataModel::Grupo *TcxGridDataModel::GrupoDe(const QModelIndex &idx) const
{
    if (!m_raiz || !idx.isValid())
        return m_raiz.get();
    auto *cont = static_cast<Grupo *>(idx.internalPointer());
    if (!cont)
        cont = m_raiz.get();
    if (cont->filhos.empty())
        return nullptr;
    return cont->filhos[idx.row()].get();
}

bool TcxGridDataModel::EhGrupo(const QModelIndex &idx) const
{
    if (!m_raiz || !idx.isValid())
        return false;
    auto *cont = static_cast<Grupo *>(idx.internalPointer());
    if (!cont)
        cont = m_raiz.get();
    return !cont->filhos.empty();
}

int TcxGridDataModel::Registro(const QModelIndex &idx) const
{
    if (!idx.isValid())
        return -1;
    if (!m_raiz)
        return m_ordem.value(idx.row(), -1);
    auto *cont = static_cast<Grupo *>(idx.internalPointer());
    if (!cont)
        cont = m_raiz.get();
    if (!cont->filhos.empty())
        return -1;
    return cont->registros.value(idx.row(), -1);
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
            const QModelIndex r = busca(g->filhos[i].get(), index(int(i), 0, pai));
            if (r.isValid())
                return r;
        }
        return QModelIndex();
    };
    return busca(m_raiz.get(), QModelIndex());
}

void TcxGridDataModel::RegistroAlterado(int registro)
{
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
    return createIndex(cont->linha, 0, cont->pai);
}

int TcxGridDataModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    if (!m_raiz)
        return parent.isValid() ? 0 : int(m_ordem.size());
    if (!parent.isValid())
        return int(m_raiz->filhos.size());
    Grupo *g = GrupoDe(parent);
    if (!g)
        return 0;
    return g->filhos.empty() ? int(g->registros.size()) : int(g->filhos.size());
}

int TcxGridDataModel::columnCount(const QModelIndex &) const
{
    return m_view->ColumnCount();
}

QVariant TcxGridDataModel::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid())
        return {};
    if (EhGrupo(idx)) {
        Grupo *g = GrupoDe(idx);
        if (!g)
            return {};
        if (role == Qt::DisplayRole && idx.column() == 0)
            return g->titulo + QStringLiteral(" : ") + g->texto;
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
