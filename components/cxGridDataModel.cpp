/*
 * Presents a dataset's records to Qt item views, either as a flat list or as a tree of groups,
 * following the column description a view hands to Define. Recarrega filters records by the find
 * words, sorts them by the grouped columns and then the sorted columns, and builds the Grupo tree.
 * index, parent, rowCount and data then decode each row through Tipo into a group row, a record
 * row or a group footer. Totals for group footers and group rows are computed on first use and
 * cached in each Grupo, and grid footer totals are cached in m_textosRodape. Define emits nothing,
 * so views see a new description only after Recarrega or AtualizaAparencia.
 */
#include "components/cxGridDataModel.h"

#include "components/cxGridDataSetAcesso.h"
#include "platform/data/DB.h"
#include "platform/rtl/Conversions.h"

#include <QApplication>
#include <QBrush>
#include <QPalette>
#include <algorithm>
#include <numeric>

// A node of the group tree. Inner nodes own their subgroups through unique_ptr, and leaf groups
// hold record numbers in sorted order, so resetting m_raiz frees the whole tree.
struct TcxGridDataModel::Grupo
{
    QVariant valor;
    QString texto;
    QString titulo;
    // This is left null for top-level groups rather than pointing at the root. An index whose
    // internal pointer is null is read as a row of the root (see ContainerDe).
    Grupo *pai = nullptr;
    // When footers are always shown, the group's row is LinhaDoSubgrupo(linha) rather than linha
    // itself.
    int linha = 0; // position among the parent's subgroups
    std::vector<std::unique_ptr<Grupo>> filhos;
    QVector<int> registros;
    // Totals of the group, computed the first time a row of it is drawn.
    mutable bool resumoPronto = false;
    mutable QStringList rodape;   // group footer text per column
    mutable QString resumoLinha;  // totals shown in the group row
};

int TcxGridDescricaoDados::ColunasAgrupadas() const
{
    // This counts every column with a group index, including columns without a field, which
    // Recarrega leaves out of grouping.
    return int(std::count_if(colunas.begin(), colunas.end(), [](const auto &c) { return c.grupo >= 0; }));
}

TcxGridDataModel::TcxGridDataModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void TcxGridDataModel::Define(TDataSet *dataSet, TcxGridDescricaoDados descricao)
{
    m_dataSet = dataSet;
    // The existing m_ordem and m_raiz stay as they are until Recarrega, so AtualizaAparencia alone
    // keeps the old row layout.
    m_desc = std::move(descricao);
}

const TcxGridColunaDados *TcxGridDataModel::Coluna(int c) const
{
    // An out-of-range column gives nullptr, which callers treat as having no data.
    return c >= 0 && c < m_desc.colunas.size() ? &m_desc.colunas[c] : nullptr;
}

const TcxGridColunaDados *TcxGridDataModel::ColunaPorNome(const QString &nome) const
{
    for (const auto &c : m_desc.colunas)
        if (c.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// A style's colour as a brush; none for the widget's own colour.
static QVariant Pincel(cx::TColor cor)
{
    // An empty QVariant lets the view use its own palette.
    return cor != cx::clDefault ? QVariant(QBrush(cx::ParaQColor(cor))) : QVariant();
}

TcxGridDataModel::~TcxGridDataModel() = default;

int TcxGridDataModel::TotalRegistros() const
{
    TDataSet *ds = m_dataSet;
    // A missing or inactive dataset counts as zero records, so a reload gives an empty model.
    return ds && cxdados::Ativo(ds) ? cxdados::NumRegistros(ds) : 0;
}

QString TcxGridDataModel::TextoCampo(int registro, const QString &fieldName) const
{
    TDataSet *ds = m_dataSet;
    if (!ds || fieldName.isEmpty())
        return QString();
    return cxdados::Texto(ds, registro, fieldName);
}

namespace {

int ComparaValores(const QVariant &a, const QVariant &b)
{
    // A null value sorts before any other, and two nulls are equal: null against 5 gives -1.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    const auto ord = QVariant::compare(a, b);
    if (ord == QPartialOrdering::Less)
        return -1;
    if (ord == QPartialOrdering::Greater)
        return 1;
    if (ord == QPartialOrdering::Equivalent)
        return 0;
    // Pairs that QVariant cannot order fall back to comparing their string forms.
    return QString::compare(a.toString(), b.toString());
}

} // namespace

void TcxGridDataModel::Recarrega()
{
    // The reset invalidates every existing index, and all caches are cleared with it.
    beginResetModel();
    m_raiz.reset();
    m_ordem.clear();
    m_ordem.squeeze();
    // A value of -1 means rows are not simply record numbers. It becomes n below when there are no
    // find words and no keys, so rows map straight to records without filling m_ordem.
    m_naturais = -1;
    m_linhaDoRegistro.clear();
    m_linhaDoRegistro.squeeze();
    m_textosRodape.clear();
    m_rodapePronto = false;
    const int n = TotalRegistros();
    // The find words and fields are prepared once and reused for every record.
    const TBusca busca = PreparaBusca();

    TDataSet *ds = m_dataSet;
    // Sort keys: grouped columns by group index, then sorted columns.
    struct Chave
    {
        QString campo;
        bool desc;
    };
    std::vector<Chave> chaves;
    std::vector<const TcxGridColunaDados *> agrupadas;
    for (const auto &c : m_desc.colunas)
        if (c.grupo >= 0 && !c.campo.isEmpty())
            agrupadas.push_back(&c);
    // Grouped columns come first, ordered by group index. Columns with no field are skipped. Each
    // grouped column sorts ascending unless its own order is descending.
    std::stable_sort(agrupadas.begin(), agrupadas.end(), [](auto *a, auto *b) { return a->grupo < b->grupo; });
    for (auto *c : agrupadas)
        chaves.push_back({c->campo, c->ordem == TcxDataSortOrder::soDescending});
    // Sorted columns that are not grouped follow, in column order.
    for (const auto &c : m_desc.colunas)
        if (c.grupo < 0 && c.ordem != TcxDataSortOrder::soNone && !c.campo.isEmpty())
            chaves.push_back({c.campo, c.ordem == TcxDataSortOrder::soDescending});
    if (busca.palavras.isEmpty() && chaves.empty()) {
        m_naturais = n;
        endResetModel();
        return;
    }
    // m_ordem starts with the records that pass the find, in record order.
    m_ordem.reserve(n);
    for (int i = 0; i < n; ++i)
        if (busca.palavras.isEmpty() || PassaBusca(i, busca))
            m_ordem.append(i);
    // The keys' values are read once per record, not once per comparison;
    // the grouped columns come first among the keys, so grouping reads them
    // from here too.
    const int nk = int(chaves.size());
    QVector<QVariant> valores;
    if (ds && n > 0 && nk > 0) {
        // The values are laid out record by record: key k of record r sits at r*nk+k. With nk=2,
        // key 1 of record 3 is at index 7. Every record is read, including those filtered out.
        valores.resize(qsizetype(n) * nk);
        for (int k = 0; k < nk; ++k) {
            const TField *campo = ds->FindField(chaves[size_t(k)].campo);
            // For a field the dataset lacks, the values stay null and compare equal, so that key
            // has no effect on the order.
            if (!campo)
                continue;
            for (int r = 0; r < n; ++r)
                valores[qsizetype(r) * nk + k] = ds->ValueAt(r, campo->Index());
        }
        // The stable sort keeps record order among equal keys. A descending key negates the
        // comparison, which also puts nulls last.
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
        // The records arrive sorted by the group keys first, so equal values are adjacent and each
        // record only needs comparing with the last group at its level.
        for (int reg : std::as_const(m_ordem)) {
            Grupo *g = m_raiz.get();
            for (int k = 0; k < int(agrupadas.size()); ++k) {
                const TcxGridColunaDados *c = agrupadas[size_t(k)];
                // Index k selects the k-th grouped column, because the grouped keys lead the key
                // list.
                const QVariant &v = valores[qsizetype(reg) * nk + k];
                Grupo *ultimo = g->filhos.empty() ? nullptr : g->filhos.back().get();
                // Example: sorted values A, A, B give two groups, A with two records and B with
                // one.
                if (!ultimo || ComparaValores(ultimo->valor, v) != 0) {
                    auto novo = std::make_unique<Grupo>();
                    novo->valor = v;
                    // The group's text is the display text of the first record that falls in it.
                    novo->texto = cxdados::Texto(ds, reg, c->campo);
                    novo->titulo = c->titulo;
                    novo->pai = g == m_raiz.get() ? nullptr : g;
                    novo->linha = int(g->filhos.size());
                    ultimo = novo.get();
                    g->filhos.push_back(std::move(novo));
                }
                g = ultimo;
            }
            // The record goes to the leaf group at the end of its path.
            g->registros.append(reg);
        }
    }
    endResetModel();
}

void TcxGridDataModel::AtualizaAparencia()
{
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    // Each container gets one dataChanged over all its rows, with recursion into group rows only.
    // No reset is done, so expansion and selection stay.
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
    return m_raiz && m_desc.rodapesGrupo == TcxGridGroupFootersMode::gfAlwaysVisible;
}

bool TcxGridDataModel::RodapesQuandoExpandido() const
{
    return m_raiz && m_desc.rodapesGrupo == TcxGridGroupFootersMode::gfVisibleWhenExpanded;
}

int TcxGridDataModel::LinhaDoSubgrupo(int item) const
{
    // When footers are always shown, each subgroup takes two rows: its group row at 2i and its
    // footer at 2i+1. Item 3 gives row 6.
    return RodapesSempre() ? 2 * item : item;
}

// This decodes a row of a container into its kind. grupo receives the group for group and footer
// rows; item receives the subgroup or record position, or -1 for footers.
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
        // In expanded-only mode the footer is one extra row after the last child. The root never
        // gets one.
        if (linha == n && !raiz && RodapesQuandoExpandido()) {
            *grupo = cont;
            return TipoLinha::Rodape;
        }
        return TipoLinha::Nenhuma;
    }
    // From here the container is a leaf group, or the root when nothing is grouped under it.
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
    // The internal pointer is the container that holds the row; null stands for the root.
    auto *cont = static_cast<G *>(idx.internalPointer());
    return cont ? cont : raiz;
}
} // namespace

TcxGridDataModel::Grupo *TcxGridDataModel::GrupoDe(const QModelIndex &idx) const
{
    // An invalid index stands for the root. Rows that are not group rows give nullptr, so record
    // and footer rows have no children.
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

// This returns the group whose totals a footer row shows, or nullptr when the row is not a footer.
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
    // There are three cases: rows equal to records, a flat filtered or sorted list in m_ordem, or
    // the group tree.
    if (m_naturais >= 0)
        return idx.row() < m_naturais ? idx.row() : -1;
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
    // This is the row within its parent, so odd-row colouring restarts inside each group.
    return idx.row();
}

QModelIndex TcxGridDataModel::IndiceDoRegistro(int registro) const
{
    // Record numbers run over every record; the find text may show fewer.
    const int total = TotalRegistros();
    if (registro < 0 || registro >= total || columnCount() == 0)
        return {};
    if (m_naturais >= 0)
        return registro < m_naturais ? index(registro, 0) : QModelIndex();
    if (!m_raiz) {
        // The reverse map is rebuilt on the first lookup after a reload. Records filtered out keep
        // -1 and give no index.
        if (m_linhaDoRegistro.size() != total) {
            m_linhaDoRegistro.fill(-1, total);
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
    // Grouped data is always rebuilt, since a new value can move a record to another group.
    // Ungrouped, a shown record is only repainted across its row, and the sort order is not
    // redone.
    if (!idx.isValid() || m_raiz) {
        // A changed value can move a record to another group or place.
        if (m_raiz || m_desc.ColunasAgrupadas() > 0)
            Recarrega();
        else if (idx.isValid())
            emit dataChanged(idx, index(idx.row(), columnCount() - 1));
        return;
    }
    emit dataChanged(idx, index(idx.row(), columnCount() - 1));
}

QModelIndex TcxGridDataModel::index(int row, int column, const QModelIndex &parent) const
{
    // Bounds are checked through rowCount, so rows that no longer exist give an invalid index.
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent))
        return {};
    if (!m_raiz)
        return createIndex(row, column, nullptr);
    // A child's internal pointer is the group that contains it; rows of the root carry null.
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
    // The parent's row is rebuilt from the group's position, always in column 0.
    return createIndex(LinhaDoSubgrupo(cont->linha), 0, cont->pai);
}

int TcxGridDataModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, as Qt tree views expect.
    if (parent.column() > 0)
        return 0;
    if (!m_raiz)
        return parent.isValid() ? 0 : m_naturais >= 0 ? m_naturais : int(m_ordem.size());
    Grupo *g = parent.isValid() ? GrupoDe(parent) : m_raiz.get();
    if (!g)
        return 0;
    const bool raiz = g == m_raiz.get();
    // A non-root group gets one extra row for its own footer in expanded-only mode. In always mode
    // a container of subgroups has two rows per subgroup and no footer of its own.
    const int proprioRodape = !raiz && RodapesQuandoExpandido() ? 1 : 0;
    if (g->filhos.empty())
        return int(g->registros.size()) + proprioRodape;
    if (RodapesSempre())
        return 2 * int(g->filhos.size());
    return int(g->filhos.size()) + proprioRodape;
}

int TcxGridDataModel::columnCount(const QModelIndex &) const
{
    // Hidden and grouped columns are counted too; the header hides them.
    return int(m_desc.colunas.size());
}

// ---- Summaries -------------------------------------------------------------

// Totals are drawn while painting: a value or mask that fails to format
// leaves the total empty instead of leaving the paint.
QString TcxGridDataModel::TextoResumo(const TcxGridDBTableSummaryItem &item, int n,
                                      const std::function<int(int)> &registro) const
try {
    // The n records are read through registro(i). The grid footer passes positions as record
    // numbers, and groups pass their own record list.
    TDataSet *ds = m_dataSet;
    const TcxGridColunaDados *col = ColunaPorNome(item.coluna);
    if (!ds || !col || item.kind == TcxSummaryKind::skNone)
        return QString();
    // The mask is the summary's own format, else the field's display format (except for counts).
    // With no mask, FloatToStr is used.
    auto formata = [&](double v) {
        QString mascara = item.format;
        if (mascara.isEmpty() && item.kind != TcxSummaryKind::skCount)
            if (const TField *f = ds->FindField(col->campo))
                mascara = f->DisplayFormat();
        return mascara.isEmpty() ? rtl::FloatToStr(v) : rtl::FormatFloat(mascara, v);
    };
    // A count is n, including records whose value is null: a group of 4 with one null gives 4.
    if (item.kind == TcxSummaryKind::skCount)
        return formata(double(n));
    const bool numerico = cxdados::Numerico(ds, col->campo);
    double soma = 0;
    int valores = 0;
    QVariant extremo;
    int regExtremo = -1;
    for (int i = 0; i < n; ++i) {
        const int reg = registro(i);
        const QVariant v = cxdados::Valor(ds, reg, col->campo);
        // Nulls are skipped for the other kinds. An average covers only non-null values: 2, null,
        // 4 gives 3.
        if (IsNullValue(v))
            continue;
        ++valores;
        if (numerico)
            soma += v.toDouble();
        if (item.kind == TcxSummaryKind::skMin || item.kind == TcxSummaryKind::skMax) {
            // The first non-null value starts the extreme. Later values replace it only when
            // strictly smaller or larger, so ties keep the earliest record.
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
        return numerico ? formata(extremo.toDouble()) : TextoCampo(regExtremo, col->campo);
    default:
        return QString();
    }
} catch (const std::exception &) {
    // Any exception while formatting gives an empty total.
    return QString();
}

int TcxGridDataModel::PrimeiraColunaExibida() const
{
    // The header hides invisible and grouped columns and keeps the columns' order.
    for (int c = 0; c < m_desc.colunas.size(); ++c)
        if (m_desc.colunas[c].visivel && m_desc.colunas[c].grupo < 0)
            return c;
    // When no column is both visible and ungrouped, 0 is returned.
    return 0;
}

QString TcxGridDataModel::TextoRodape(int coluna) const
{
    // The totals are cached per column until the next reload or record change. Several summaries
    // on one column are stacked with a newline.
    if (!m_rodapePronto) {
        m_textosRodape.clear();
        // The footer runs over every record, including those hidden by the find text.
        const int n = TotalRegistros();
        for (int c = 0; c < columnCount(); ++c) {
            QStringList textos;
            const QString nome = m_desc.colunas[c].nome;
            for (const auto &it : m_desc.resumosRodape)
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
    // Records are collected depth first, in tree order.
    if (g->filhos.empty())
        return g->registros;
    QVector<int> todos;
    for (const auto &f : g->filhos)
        todos += RegistrosDe(f.get());
    return todos;
}

QString TcxGridDataModel::TextosDoGrupo(const Grupo *g, int coluna, TcxSummaryPosition pos) const
{
    // This is computed once per group. Footer texts per column are joined by two spaces. Group-row
    // texts gather every spGroup summary, whatever its column, joined by commas.
    if (!g->resumoPronto) {
        const QVector<int> regs = RegistrosDe(g);
        auto registro = [&regs](int i) { return regs[i]; };
        g->rodape.clear();
        for (int c = 0; c < columnCount(); ++c) {
            QStringList textos;
            const QString nome = m_desc.colunas[c].nome;
            for (const auto &it : m_desc.resumosGrupo)
                if (it.position == TcxSummaryPosition::spFooter && it.coluna.compare(nome, Qt::CaseInsensitive) == 0)
                    textos << TextoResumo(it, int(regs.size()), registro);
            g->rodape << textos.join(QStringLiteral("  "));
        }
        QStringList naLinha;
        for (const auto &it : m_desc.resumosGrupo)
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
    // Footer rows are tested before group rows, because Tipo tells them apart.
    if (const Grupo *g = RodapeDe(idx)) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return TextosDoGrupo(g, idx.column(), TcxSummaryPosition::spFooter);
        case Qt::TextAlignmentRole: {
            const TcxGridColunaDados *col = Coluna(idx.column());
            if (col && m_dataSet && cxdados::Numerico(m_dataSet, col->campo))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        case Qt::BackgroundRole:
            // Group footers take the footer style, as the view's footer does.
            if (m_desc.corRodape != cx::clDefault)
                return Pincel(m_desc.corRodape);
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
            // This gives "title : value", followed by the group-row totals in brackets when there
            // are any.
            QString texto = g->titulo + QStringLiteral(" : ") + g->texto;
            if (!m_desc.resumosGrupo.isEmpty()) {
                const QString totais = TextosDoGrupo(g, 0, TcxSummaryPosition::spGroup);
                if (!totais.isEmpty())
                    texto += QStringLiteral(" (") + totais + u')';
            }
            return texto;
        }
        if (role == Qt::BackgroundRole)
            return Pincel(m_desc.corGrupo);
        return {};
    }
    const int reg = Registro(idx);
    const TcxGridColunaDados *col = Coluna(idx.column());
    if (reg < 0 || !col)
        return {};
    // Checkbox columns show only a check state; a null or false value is unchecked.
    if (col->caixaMarcacao) {
        if (role == Qt::CheckStateRole) {
            const QVariant v = cxdados::Valor(m_dataSet, reg, col->campo);
            return (!IsNullValue(v) && v.toBool()) ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return TextoCampo(reg, col->campo);
    case Qt::TextAlignmentRole:
        if (m_dataSet && cxdados::Numerico(m_dataSet, col->campo))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        // Odd rows take the odd-row style when it has a colour of its own.
        if (LinhaVisual(idx) % 2 == 1 && m_desc.corConteudoImpar != cx::clDefault)
            return Pincel(m_desc.corConteudoImpar);
        return Pincel(m_desc.corConteudo);
    }
    default:
        return {};
    }
}

QVariant TcxGridDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const TcxGridColunaDados *col = Coluna(section);
    if (!col)
        return {};
    if (role == Qt::DisplayRole)
        return col->titulo;
    if (role == Qt::BackgroundRole)
        return Pincel(m_desc.corCabecalho);
    return {};
}

Qt::ItemFlags TcxGridDataModel::flags(const QModelIndex &idx) const
{
    if (!idx.isValid())
        return Qt::NoItemFlags;
    // Footer rows are enabled but cannot be selected or edited.
    if (EhRodapeGrupo(idx))
        return Qt::ItemIsEnabled;
    const TcxGridColunaDados *col = Coluna(idx.column());
    // Only editable checkbox columns on record rows can be checked by the user.
    if (col && col->caixaMarcacao && col->editavel && Registro(idx) >= 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool TcxGridDataModel::setData(const QModelIndex &idx, const QVariant &value, int role)
{
    const TcxGridColunaDados *col = Coluna(idx.column());
    const int reg = Registro(idx);
    if (role != Qt::CheckStateRole || !col || !col->caixaMarcacao || !col->editavel || reg < 0)
        return false;
    // The model stores nothing itself. Listeners of MarcacaoAlterada are left to change the
    // record.
    emit MarcacaoAlterada(reg, idx.column(), value.toInt() == Qt::Checked);
    return true;
}

QVector<int> TcxGridDataModel::RegistrosExibidos() const
{
    if (m_naturais >= 0) {
        QVector<int> todos(m_naturais);
        std::iota(todos.begin(), todos.end(), 0);
        return todos;
    }
    // Grouped or not, m_ordem holds the shown records in the order the rows show them, because the
    // tree is built in that order.
    return m_ordem;
}

TcxGridDataModel::TBusca TcxGridDataModel::PreparaBusca() const
{
    TBusca b;
    // The find text is split on spaces with empty parts dropped, so "  red  40 " gives two words.
    b.palavras = m_desc.textoBusca.split(u' ', Qt::SkipEmptyParts);
    // Checkbox columns and fields the dataset lacks are left out of the search; hidden columns are
    // still searched.
    if (TDataSet *ds = m_dataSet)
        for (const auto &c : m_desc.colunas)
            if (!c.caixaMarcacao && !c.campo.isEmpty() && ds->FindField(c.campo))
                b.campos << c.campo;
    return b;
}

bool TcxGridDataModel::PassaBusca(int registro) const
{
    // The search is rebuilt on each call, so this suits one-off checks.
    const TBusca busca = PreparaBusca();
    return busca.palavras.isEmpty() || PassaBusca(registro, busca);
}

bool TcxGridDataModel::PassaBusca(int registro, const TBusca &busca) const
{
    TDataSet *ds = m_dataSet;
    // Without a dataset, no record passes.
    if (!ds)
        return false;
    QStringList textos;
    textos.reserve(busca.campos.size());
    for (const QString &campo : busca.campos)
        textos << cxdados::Texto(ds, registro, campo);
    // Every word must appear, ignoring case, in at least one field, and the words may match
    // different fields. "red 40" matches "Dark red" in one field with "140" in another.
    for (const QString &p : busca.palavras) {
        const bool achou = std::any_of(textos.begin(), textos.end(),
                                       [&](const QString &t) { return t.contains(p, Qt::CaseInsensitive); });
        if (!achou)
            return false;
    }
    return true;
}
