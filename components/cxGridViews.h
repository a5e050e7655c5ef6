// Views of the configurable grid: the style objects, the data table view with
// its columns, and the levels that hold the views (the chart view is in
// cxGridChartView.h, the table view's item model in cxGridDataModel.h). The
// grid (cxDBGridBrevik.h) owns levels, views and styles; every view keeps its
// options as plain values and draws itself on a Qt widget.
//
// Table views read their rows straight from the dataset (a TClientDataSet as a
// rule) through TcxGridDataModel, to which they hand a plain description of
// their columns: no copy of the rows is kept. The current row follows the
// dataset's cursor and the other way round.
#pragma once

#include "components/cxCores.h"
#include "components/cxGridDataModel.h"

#include <QAbstractItemModel>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTreeView>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

#include "platform/data/DB.h"

#include <algorithm>
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class TcxGridTableSite;

// A named style: a colour (clDefault = the view's own colour) and an integer tag.
class TcxStyle : public QObject
{
    Q_OBJECT
public:
    explicit TcxStyle(QObject *owner = nullptr, const QString &name = QString());

    cx::TColor Color() const { return m_color; }
    void SetColor(cx::TColor color);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

signals:
    void Alterado();

private:
    cx::TColor m_color = cx::clDefault;
    int m_tag = 0;
};



// Common part of every view: its name, the grid it belongs to and its widget.
class TcxCustomGridView : public QObject
{
    Q_OBJECT
public:
    explicit TcxCustomGridView(QObject *owner, const QString &name);
    ~TcxCustomGridView() override;

    QString Name() const { return objectName(); }
    // The widget that shows the view (created on first use, owned by the view
    // until the grid places it).
    virtual QWidget *Site() = 0;

    // The view's layout as a JSON object (what the layout stream carries).
    virtual QJsonObject GravaLayout() const = 0;
    // Applies a layout; items named in it that the view lacks are created
    // (when `criaFilhos`), none is deleted.
    virtual void RestauraLayout(const QJsonObject &layout, bool criaFilhos) = 0;

signals:
    // Options, items or styles changed: the site redraws.
    void Alterada();
};

class TcxGridDBTableView;

// One column of a table view, bound to a dataset field by name.
class TcxGridDBColumn : public QObject
{
    Q_OBJECT
public:
    TcxGridDBColumn(TcxGridDBTableView *view, const QString &name);

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    // DataBinding.FieldName
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &fieldName);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    int Width() const { return m_width; }
    void SetWidth(int width);
    // Position among the view's columns (0 = first).
    int Index() const;
    void SetIndex(int index);
    // Grouping level (-1 = not grouped).
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int groupIndex);
    TcxDataSortOrder SortOrder() const { return m_sortOrder; }
    void SetSortOrder(TcxDataSortOrder order);
    // Options.Editing
    bool Editing() const { return m_editing; }
    void SetEditing(bool editing);
    // PropertiesClass = check box: a Boolean field ticked in the cell.
    bool CheckBox() const { return m_checkBox; }
    void SetCheckBox(bool checkBox);
    // Properties.OnChange: the user ticked the box; the record is in edit
    // with the new value (the handler may post it).
    std::function<void(TcxGridDBColumn *sender)> OnPropertiesChange;

    TcxGridDBTableView *GridView() const { return m_view; }

private:
    TcxGridDBTableView *m_view;
    QString m_caption;
    QString m_fieldName;
    bool m_visible = true;
    int m_width = 64;
    int m_groupIndex = -1;
    TcxDataSortOrder m_sortOrder = TcxDataSortOrder::soNone;
    bool m_editing = true;
    bool m_checkBox = false;
};

// Table view over a client dataset.
class TcxGridDBTableView : public TcxCustomGridView
{
    Q_OBJECT
public:
    TcxGridDBTableView(QObject *owner, const QString &name);
    ~TcxGridDBTableView() override;

    // Columns in display order.
    int ColumnCount() const { return m_columns.size(); }
    TcxGridDBColumn *Columns(int index) const { return m_columns.value(index); }
    TcxGridDBColumn *CreateColumn(const QString &name = QString());
    TcxGridDBColumn *FindItemByName(const QString &name) const;
    TcxGridDBColumn *GetColumnByFieldName(const QString &fieldName) const;
    void ClearItems();
    // Widths to fit captions and contents.
    void ApplyBestFit();
    // Number of grouped columns.
    int GroupedColumnCount() const;

    // DataController.DataSource: the dataset whose records the view shows.
    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);
    // DataController: record count and rows of the view data (group rows and
    // the records of expanded groups).
    int RecordCount() const;
    int ViewRowCount() const;
    // DataController.Groups.FullCollapse / FullExpand
    void FullCollapse();
    void FullExpand();

    // OptionsView
    bool GroupByBox() const { return m_groupByBox; }
    void SetGroupByBox(bool value);
    bool Indicator() const { return m_indicator; }
    void SetIndicator(bool value);
    TcxGridGroupFootersMode GroupFooters() const { return m_groupFooters; }
    void SetGroupFooters(TcxGridGroupFootersMode value);
    // OptionsView.Footer: the totals row under the rows.
    bool Footer() const { return m_footer; }
    void SetFooter(bool value);

    // DataController.Summary: footer items and default group items.
    const QList<TcxGridDBTableSummaryItem> &FooterSummaryItems() const { return m_resumosRodape; }
    void SetFooterSummaryItems(const QList<TcxGridDBTableSummaryItem> &items);
    const QList<TcxGridDBTableSummaryItem> &DefaultGroupSummaryItems() const { return m_resumosGrupo; }
    void SetDefaultGroupSummaryItems(const QList<TcxGridDBTableSummaryItem> &items);
    // Text of the footer under column `coluna` (its footer items, one a line).
    QString TextoRodape(int coluna) const;

    // Grouping as the group-by box does it: the column becomes the grouped
    // column at `posicao` among the grouped ones (the others follow it);
    // Desagrupa takes it out and closes the gap.
    void AgrupaPor(TcxGridDBColumn *column, int posicao);
    void Desagrupa(TcxGridDBColumn *column);

    // Parts of the site: the group-by box, the row indicator and the footer.
    QWidget *CaixaAgrupamento();
    QWidget *Indicador();
    QWidget *Rodape();
    bool CellAutoHeight() const { return m_cellAutoHeight; }
    void SetCellAutoHeight(bool value);
    // OptionsCustomize.ColumnFiltering
    bool ColumnFiltering() const { return m_columnFiltering; }
    void SetColumnFiltering(bool value) { m_columnFiltering = value; }
    // OptionsSelection
    bool CellSelect() const { return m_cellSelect; }
    void SetCellSelect(bool value);
    bool InvertSelect() const { return m_invertSelect; }
    void SetInvertSelect(bool value) { m_invertSelect = value; }
    // OptionsData
    bool Appending() const { return m_appending; }
    void SetAppending(bool v) { m_appending = v; }
    bool CancelOnExit() const { return m_cancelOnExit; }
    void SetCancelOnExit(bool v) { m_cancelOnExit = v; }
    bool Deleting() const { return m_deleting; }
    void SetDeleting(bool v) { m_deleting = v; }
    bool DeletingConfirmation() const { return m_deletingConfirmation; }
    void SetDeletingConfirmation(bool v) { m_deletingConfirmation = v; }
    bool Editing() const { return m_editing; }
    void SetEditing(bool v)
    {
        m_editing = v;
        AtualizaAparenciaModelo();  // check boxes follow it
    }
    bool Inserting() const { return m_inserting; }
    void SetInserting(bool v) { m_inserting = v; }

    // Find panel (OptionsBehavior / FindPanel): a line above the rows whose
    // text, applied FindDelay ms after the last key, leaves only the rows in
    // which every blank-separated word is found in some column, ignoring case.
    bool FindPanelAlways() const { return m_findPanelAlways; }
    void SetFindPanelAlways(bool v);
    int FindDelay() const { return m_findDelay; }
    void SetFindDelay(int ms) { m_findDelay = std::max(ms, 0); }
    // Kept for the callers that set them; the panel's words are always plain words.
    bool FindExtendedSyntax() const { return m_findExtendedSyntax; }
    void SetFindExtendedSyntax(bool v) { m_findExtendedSyntax = v; }
    bool FindShowFindButton() const { return m_findShowFindButton; }
    void SetFindShowFindButton(bool v);
    int FindMRUItemsListCount() const { return m_findMRUItemsListCount; }
    void SetFindMRUItemsListCount(int v) { m_findMRUItemsListCount = v; }
    // The text applied now, and the text typed (applied when the delay runs out).
    QString FindFilterText() const { return m_textoBusca; }
    QString FindPanelText();
    // Types a text into the panel (the delay starts again).
    void SetFindPanelText(const QString &texto);
    // Applies the panel's text at once (what the delay's end does).
    void ApplyFindFilter();
    // Applies a text as the find filter (the panel shows it).
    void ApplyFindFilterText(const QString &texto);
    // DataController.FilteredRecordIndex: record numbers of the rows shown.
    QVector<int> FilteredRecordIndexes() const;
    // OptionsBehavior.IncSearch: keys typed on the rows look for the next row
    // whose focused column starts with them (on unless switched off: the rows
    // of every grid have always been searched so).
    bool IncSearch() const { return m_incSearch; }
    void SetIncSearch(bool v);
    // OptionsBehavior / OptionsData kept for the callers that set them.
    bool FilterCaseInsensitive() const { return m_filterCaseInsensitive; }
    void SetFilterCaseInsensitive(bool v) { m_filterCaseInsensitive = v; }
    bool DataCaseInsensitive() const { return m_dataCaseInsensitive; }
    void SetDataCaseInsensitive(bool v) { m_dataCaseInsensitive = v; }

    // Styles (owned by the grid; null = the widget's own colours).
    TcxStyle *StyleContent() const { return m_stContent; }
    TcxStyle *StyleContentOdd() const { return m_stContentOdd; }
    TcxStyle *StyleFooter() const { return m_stFooter; }
    TcxStyle *StyleGroup() const { return m_stGroup; }
    TcxStyle *StyleHeader() const { return m_stHeader; }
    void SetStyleContent(TcxStyle *s);
    void SetStyleContentOdd(TcxStyle *s);
    void SetStyleFooter(TcxStyle *s);
    void SetStyleGroup(TcxStyle *s);
    void SetStyleHeader(TcxStyle *s);

    QWidget *Site() override;
    // The tree view inside the site (rows, header).
    QTreeView *TreeView();
    TcxGridDataModel *Model() const { return m_model.get(); }

    QJsonObject GravaLayout() const override;
    void RestauraLayout(const QJsonObject &layout, bool criaFilhos) override;

    bool eventFilter(QObject *obj, QEvent *ev) override;

    // Called by the columns.
    void ColunaAlterada(TcxGridDBColumn *column, bool estrutura);
    void MoveColuna(TcxGridDBColumn *column, int index);
    int IndiceColuna(const TcxGridDBColumn *column) const { return m_columns.indexOf(const_cast<TcxGridDBColumn *>(column)); }

private:
    void LigaEstilo(TcxStyle *&campo, TcxStyle *novo);
    // The model's description of the columns, summaries and colours.
    TcxGridDescricaoDados DescricaoDados() const;
    void RecarregaModelo();
    void AtualizaAparenciaModelo();
    void AtualizaSite();
    void LigaSinaisSite();
    void AtualizaCaixaAgrupamento();
    bool FiltroCabecalho(QEvent *ev);
    bool FiltroFicha(QObject *ficha, QEvent *ev);
    int PosicaoNaCaixa(const QPoint &global) const;
    void AtualizaCabecalho();

    QList<TcxGridDBColumn *> m_columns;
    void CursorMudou(int recIndex);
    void LinhaAtualMudou(const QModelIndex &atual);
    void MarcaRegistro(int registro, int coluna, bool marcado);
    void CriaPainelBusca(QWidget *site);

    QPointer<TDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_conexoesDataSet;
    bool m_sincronizando = false;
    std::unique_ptr<TcxGridDataModel> m_model;
    QPointer<QWidget> m_site;
    TcxGridTableSite *m_tree = nullptr;
    QWidget *m_groupBox = nullptr;
    QLabel *m_groupBoxTexto = nullptr;
    QWidget *m_indicador = nullptr;
    QWidget *m_rodape = nullptr;
    bool m_atualizandoCabecalho = false;
    // Dragging a header to the group-by box, or a grouped column out of it.
    struct Arrasto
    {
        int secao = -1;            // header section pressed
        QPoint inicio;             // press position (header viewport)
        bool agrupando = false;    // left the header towards the box
        QPointer<QWidget> ficha;   // grouped column pressed in the box
        QPoint inicioFicha;        // its press position (global)
        bool moveu = false;
    } m_arrasto;
    bool m_reenviando = false;

    bool m_groupByBox = true;
    bool m_indicator = false;
    bool m_footer = false;
    QList<TcxGridDBTableSummaryItem> m_resumosRodape;
    QList<TcxGridDBTableSummaryItem> m_resumosGrupo;
    TcxGridGroupFootersMode m_groupFooters = TcxGridGroupFootersMode::gfInvisible;
    bool m_cellAutoHeight = false;
    bool m_columnFiltering = true;
    bool m_cellSelect = true;
    bool m_invertSelect = true;
    bool m_appending = false;
    bool m_cancelOnExit = true;
    bool m_deleting = true;
    bool m_deletingConfirmation = true;
    bool m_editing = true;
    bool m_inserting = true;
    bool m_findPanelAlways = false;
    int m_findDelay = 1000;
    bool m_findExtendedSyntax = false;
    bool m_findShowFindButton = true;
    int m_findMRUItemsListCount = 10;
    bool m_incSearch = true;
    bool m_filterCaseInsensitive = false;
    bool m_dataCaseInsensitive = false;
    QString m_textoBusca;
    QWidget *m_painelBusca = nullptr;
    QLineEdit *m_editBusca = nullptr;
    QToolButton *m_botaoBusca = nullptr;
    QTimer *m_timerBusca = nullptr;

    TcxStyle *m_stContent = nullptr;
    TcxStyle *m_stContentOdd = nullptr;
    TcxStyle *m_stFooter = nullptr;
    TcxStyle *m_stGroup = nullptr;
    TcxStyle *m_stHeader = nullptr;
};



// A level of the grid: one view, shown as a tab when the grid shows its tabs.
class TcxGridLevel : public QObject
{
    Q_OBJECT
public:
    TcxGridLevel(QObject *owner, const QString &name);
    TcxCustomGridView *GridView() const { return m_view; }
    void SetGridView(TcxCustomGridView *view) { m_view = view; }
    QString Caption() const { return m_caption.isEmpty() ? objectName() : m_caption; }
    void SetCaption(const QString &c) { m_caption = c; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);

signals:
    void Alterado();

private:
    TcxCustomGridView *m_view = nullptr;
    QString m_caption;
    bool m_visible = true;
};


