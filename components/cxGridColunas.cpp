// The column model of the table view (components/cxGridViews.h): its
// columns and their properties, grouping, the description the data model
// is built from, and the saved layout. The view's widgets (the tree, its
// header, the group box, the find panel) are in cxGridViews.cpp.
#include "components/cxGridViews.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------
// Columns

TcxGridDBColumn::TcxGridDBColumn(TcxGridDBTableView *view, const QString &name)
    : QObject(view)
    , m_view(view)
{
    // The given name is kept as the object name. FindItemByName and RestauraLayout look columns up
    // by Name() without regard to case.
    setObjectName(name);
}

void TcxGridDBColumn::SetCaption(const QString &caption)
{
    m_caption = caption;
    // A caption change only alters the look, so false asks the view to refresh appearance rather
    // than rebuild rows. There is no equality check, so setting the same caption still notifies
    // the view.
    m_view->ColunaAlterada(this, false);
}

void TcxGridDBColumn::SetFieldName(const QString &fieldName)
{
    m_fieldName = fieldName;
    // The field decides what the rows hold and how they sort, group and match the find text, so
    // true makes the view reload the model.
    m_view->ColunaAlterada(this, true);
}

void TcxGridDBColumn::SetEditing(bool editing)
{
    // Returning early on an unchanged value avoids a model refresh and an extra Alterada signal;
    // the other flag setters below follow the same rule.
    if (m_editing == editing)
        return;
    m_editing = editing;
    m_view->ColunaAlterada(this, false);
}

void TcxGridDBColumn::SetCheckBox(bool checkBox)
{
    if (m_checkBox == checkBox)
        return;
    m_checkBox = checkBox;
    m_view->ColunaAlterada(this, false);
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
    // Widths below 1 are stored as 1, so 0 or -5 both give 1. The equality test uses the clamped
    // value, so SetWidth(0) on a column already 1 wide does nothing.
    width = std::max(width, 1);
    if (m_width == width)
        return;
    m_width = width;
    m_view->ColunaAlterada(this, false);
}

int TcxGridDBColumn::Index() const
{
    // The position is not stored in the column; the view works it out from its own list each time.
    return m_view->IndiceColuna(this);
}

void TcxGridDBColumn::SetIndex(int index)
{
    // The view clamps the target into range and reloads the model; see MoveColuna.
    m_view->MoveColuna(this, index);
}

void TcxGridDBColumn::SetGroupIndex(int groupIndex)
{
    // Any value below -1 is stored as -1, so an ungrouped column always holds exactly -1.
    if (groupIndex < -1)
        groupIndex = -1;
    if (m_groupIndex == groupIndex)
        return;
    m_groupIndex = groupIndex;
    // Only this column changes here; the other columns are not renumbered. AgrupaPor and Desagrupa
    // keep the group indices contiguous from 0.
    m_view->ColunaAlterada(this, true);
}

void TcxGridDBColumn::SetSortOrder(TcxDataSortOrder order)
{
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    // The sort order changes the row order, so the model is rebuilt rather than just repainted.
    m_view->ColunaAlterada(this, true);
}

// ---------------------------------------------------------------------------
// Table view: its columns

TcxGridDBColumn *TcxGridDBTableView::CreateColumn(const QString &name)
{
    // The view is the QObject parent, so it owns the column. Each call reloads the model, so
    // adding n columns reloads n times.
    auto *col = new TcxGridDBColumn(this, name);
    m_columns.append(col);
    RecarregaModelo();
    AtualizaCabecalho();
    emit Alterada();
    return col;
}

TcxGridDescricaoDados TcxGridDBTableView::DescricaoDados() const
{
    TcxGridDescricaoDados d;
    d.colunas.reserve(m_columns.size());
    // A column counts as editable only when both the view and the column allow editing, so turning
    // off view editing locks every checkbox column.
    for (const TcxGridDBColumn *c : m_columns)
        d.colunas.append({c->Name(), c->Caption(), c->FieldName(), c->Visible(), c->GroupIndex(), c->SortOrder(),
                          c->CheckBox(), m_editing && c->Editing()});
    d.textoBusca = m_textoBusca;
    d.resumosRodape = m_resumosRodape;
    d.resumosGrupo = m_resumosGrupo;
    d.rodapesGrupo = m_groupFooters;
    // A missing style maps to clDefault, which the data model turns into no brush, so the widget's
    // palette colour shows.
    auto cor = [](const TcxStyle *s) { return s ? s->Color() : cx::clDefault; };
    d.corConteudo = cor(m_stContent);
    d.corConteudoImpar = cor(m_stContentOdd);
    d.corRodape = cor(m_stFooter);
    d.corGrupo = cor(m_stGroup);
    d.corCabecalho = cor(m_stHeader);
    return d;
}

void TcxGridDBTableView::RecarregaModelo()
{
    // Define only stores the description; Recarrega then rebuilds the order and the groups,
    // resetting the model.
    m_model->Define(m_dataSet, DescricaoDados());
    m_model->Recarrega();
}

void TcxGridDBTableView::AtualizaAparenciaModelo()
{
    // The same description is stored, but the model only emits change signals and keeps its rows.
    // This path serves changes that do not move any row.
    m_model->Define(m_dataSet, DescricaoDados());
    m_model->AtualizaAparencia();
}

TcxGridDBColumn *TcxGridDBTableView::FindItemByName(const QString &name) const
{
    // The first match wins, ignoring case; nullptr is returned when no name matches.
    for (auto *c : m_columns)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

TcxGridDBColumn *TcxGridDBTableView::GetColumnByFieldName(const QString &fieldName) const
{
    // When several columns use one field, the earliest in the list is returned.
    for (auto *c : m_columns)
        if (c->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TcxGridDBTableView::ClearItems()
{
    // The list is copied and cleared before deleting, so m_columns never holds a deleted column
    // while the columns are destroyed.
    const auto cols = m_columns;
    m_columns.clear();
    qDeleteAll(cols);
    RecarregaModelo();
    AtualizaCabecalho();
    emit Alterada();
}

int TcxGridDBTableView::GroupedColumnCount() const
{
    return int(std::count_if(m_columns.begin(), m_columns.end(), [](auto *c) { return c->GroupIndex() >= 0; }));
}

void TcxGridDBTableView::AgrupaPor(TcxGridDBColumn *column, int posicao)
{
    // A null column or one owned by another view is ignored.
    if (!column || column->GridView() != this)
        return;
    // The other grouped columns are ordered by their current index, the column is inserted at the
    // wanted place, and all are renumbered from 0. Example: A=0, B=1, C ungrouped; AgrupaPor(C, 1)
    // gives A=0, C=1, B=2. The column is left out of the collection first, so grouping an already
    // grouped column moves it.
    QList<TcxGridDBColumn *> grupos;
    for (auto *c : m_columns)
        if (c != column && c->GroupIndex() >= 0)
            grupos << c;
    std::stable_sort(grupos.begin(), grupos.end(), [](auto *a, auto *b) { return a->GroupIndex() < b->GroupIndex(); });
    // The position is clamped, so 99 appends at the end and -3 inserts first.
    grupos.insert(std::clamp(posicao, 0, int(grupos.size())), column);
    // Each SetGroupIndex that changes a value reloads the model, so regrouping n columns can
    // reload up to n times.
    for (int i = 0; i < grupos.size(); ++i)
        grupos[i]->SetGroupIndex(i);
}

void TcxGridDBTableView::Desagrupa(TcxGridDBColumn *column)
{
    // A column that is not grouped is left alone.
    if (!column || column->GridView() != this || column->GroupIndex() < 0)
        return;
    // Clearing first leaves this column out of the renumbering, which closes the gap. Example:
    // A=0, B=1, C=2; ungrouping B gives A=0, C=1.
    column->SetGroupIndex(-1);
    QList<TcxGridDBColumn *> grupos;
    for (auto *c : m_columns)
        if (c->GroupIndex() >= 0)
            grupos << c;
    std::stable_sort(grupos.begin(), grupos.end(), [](auto *a, auto *b) { return a->GroupIndex() < b->GroupIndex(); });
    for (int i = 0; i < grupos.size(); ++i)
        grupos[i]->SetGroupIndex(i);
}

void TcxGridDBTableView::ColunaAlterada(TcxGridDBColumn *, bool estrutura)
{
    // A structural change (field, grouping, sort) rebuilds rows; anything else only repaints them.
    // The header and Alterada follow in both cases.
    if (estrutura)
        RecarregaModelo();
    else
        AtualizaAparenciaModelo();
    AtualizaCabecalho();
    emit Alterada();
}

void TcxGridDBTableView::MoveColuna(TcxGridDBColumn *column, int index)
{
    const int atual = m_columns.indexOf(column);
    // A column that is not in this view is ignored. This also guarantees the list is not empty, so
    // the clamp range below is valid.
    if (atual < 0)
        return;
    // Example: with 5 columns, index 10 becomes 4 and -2 becomes 0.
    index = std::clamp(index, 0, int(m_columns.size()) - 1);
    if (index == atual)
        return;
    // QList::move shifts the columns in between by one place.
    m_columns.move(atual, index);
    RecarregaModelo();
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
        // The saved index is the column's place in the list. Caption, editing and checkbox
        // settings are not written.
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
    // Any layout whose type is not a table is ignored entirely.
    if (layout.value(QStringLiteral("tipo")).toString() != QStringLiteral("tabela"))
        return;
    // Each column is paired with its saved index, so columns are placed only after all of them
    // have been read.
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
            // Names not found are skipped unless criaFilhos is set. Created columns take their
            // name as caption and are appended directly instead of going through CreateColumn; the
            // setters that follow still notify the view.
            if (!criaFilhos || nome.isEmpty())
                continue;
            c = new TcxGridDBColumn(this, nome);
            c->SetCaption(nome);
            m_columns.append(c);
            c->SetFieldName(o.value(QStringLiteral("campo")).toString());
        }
        // A missing key keeps a default: visible, the current width, ungrouped, and sort order 0.
        c->SetVisible(o.value(QStringLiteral("visivel")).toBool(true));
        c->SetWidth(o.value(QStringLiteral("largura")).toInt(c->Width()));
        c->SetGroupIndex(o.value(QStringLiteral("grupo")).toInt(-1));
        const int ordem = o.value(QStringLiteral("ordem")).toInt(0);
        // Order numbers outside 0..2 become soNone.
        c->SetSortOrder(ordem >= 0 && ordem <= 2 ? TcxDataSortOrder(ordem) : TcxDataSortOrder::soNone);
        // A missing index falls back to the column's position among the entries read so far.
        itens.push_back({c, o.value(QStringLiteral("indice")).toInt(int(itens.size()))});
    }
    // Columns are moved in ascending order of saved index, with ties kept in the order read. Each
    // MoveColuna clamps the target and reloads the model.
    std::stable_sort(itens.begin(), itens.end(), [](const Item &a, const Item &b) { return a.indice < b.indice; });
    for (const auto &it : itens)
        MoveColuna(it.col, it.indice);
    // The flags are applied only when present, so a layout without them keeps the current
    // settings.
    if (layout.contains(QStringLiteral("caixaAgrupamento")))
        SetGroupByBox(layout.value(QStringLiteral("caixaAgrupamento")).toBool());
    const int rg = layout.value(QStringLiteral("rodapesGrupo")).toInt(int(m_groupFooters));
    // A missing footer mode keeps the current one, and a value outside 0..2 is ignored.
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
            // A missing kind counts as a sum; kinds outside the range up to skAverage become
            // skNone. Any position other than spGroup is read as spFooter.
            const int tipo = o.value(QStringLiteral("tipo")).toInt(int(TcxSummaryKind::skSum));
            it.kind = tipo >= 0 && tipo <= int(TcxSummaryKind::skAverage) ? TcxSummaryKind(tipo) : TcxSummaryKind::skNone;
            it.format = o.value(QStringLiteral("formato")).toString();
            it.position = o.value(QStringLiteral("posicao")).toInt(int(TcxSummaryPosition::spFooter)) ==
                                  int(TcxSummaryPosition::spGroup)
                              ? TcxSummaryPosition::spGroup
                              : TcxSummaryPosition::spFooter;
            // Entries without a column name are dropped.
            if (!it.coluna.isEmpty())
                itens << it;
        }
        return itens;
    };
    // A summary list is replaced only when its key is present; an empty array clears it.
    if (layout.contains(QStringLiteral("resumosRodape")))
        m_resumosRodape = resumos(layout.value(QStringLiteral("resumosRodape")).toArray());
    if (layout.contains(QStringLiteral("resumosGrupo")))
        m_resumosGrupo = resumos(layout.value(QStringLiteral("resumosGrupo")).toArray());
    // A final reload applies the restored summaries and flags.
    RecarregaModelo();
    AtualizaCabecalho();
    emit Alterada();
}
