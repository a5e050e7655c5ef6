// TcxGridDataModel: the item model behind a table view of the grid
// (cxGridViews.h). Rows are the dataset's records, read on demand (the model
// keeps record numbers only, for sorting and grouping), and, when columns are
// grouped, group rows and group footers above and below them. The view
// builds it a plain description of its columns, summaries and colours; tests
// drive it with a dataset and such a description alone.
#pragma once

#include "components/cxCores.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class TDataSet;

enum class TcxGridGroupFootersMode { gfInvisible, gfVisibleWhenExpanded, gfAlwaysVisible };
enum class TcxDataSortOrder { soNone, soAscending, soDescending };

// Summaries of a table view: totals of one column's values, shown in the
// view's footer (footer items) or per group (group items), in the group row
// or in the group's footer row.
enum class TcxSummaryKind { skNone, skSum, skMin, skMax, skCount, skAverage };
enum class TcxSummaryPosition { spGroup, spFooter };

struct TcxGridDBTableSummaryItem
{
    QString coluna;   // name of the column whose values are totalled
    TcxSummaryKind kind = TcxSummaryKind::skSum;
    QString format;   // FormatFloat mask of the text; empty = the field's own
    TcxSummaryPosition position = TcxSummaryPosition::spFooter; // group items only
    bool operator==(const TcxGridDBTableSummaryItem &) const = default;
};

// What the model shows of one column: a plain copy of the view's column.
struct TcxGridColunaDados
{
    QString nome;    // the column's name (summary items refer to it)
    QString titulo;  // header text and group-row caption
    QString campo;   // field name in the dataset
    bool visivel = true;
    int grupo = -1;  // grouping level, -1 = not grouped
    TcxDataSortOrder ordem = TcxDataSortOrder::soNone;
    // A Boolean field shown as a check box; `editavel`: the user may tick it.
    bool caixaMarcacao = false;
    bool editavel = false;
};

// Everything the model reads besides the dataset: the columns in display
// order, the summaries, the group-footer mode and the colours of the styles
// (clDefault: the widget's own colour).
struct TcxGridDescricaoDados
{
    QVector<TcxGridColunaDados> colunas;
    QList<TcxGridDBTableSummaryItem> resumosRodape;
    QList<TcxGridDBTableSummaryItem> resumosGrupo;
    TcxGridGroupFootersMode rodapesGrupo = TcxGridGroupFootersMode::gfInvisible;
    cx::TColor corConteudo = cx::clDefault;
    cx::TColor corConteudoImpar = cx::clDefault;
    cx::TColor corRodape = cx::clDefault;
    cx::TColor corGrupo = cx::clDefault;
    cx::TColor corCabecalho = cx::clDefault;
    // The find panel's text: only the records in which every blank-separated
    // word is found in some column (check boxes apart), ignoring case.
    QString textoBusca;

    int ColunasAgrupadas() const;
};

// Item model of a table view: rows are dataset records (read on demand) and,
// when columns are grouped, group rows above them. It knows the dataset and
// the plain description it is given, never the view: the view hands a new
// description down before each reload or repaint (Define).
class TcxGridDataModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TcxGridDataModel(QObject *parent = nullptr);
    ~TcxGridDataModel() override;

    // The dataset and the columns; takes effect at the next Recarrega (or
    // AtualizaAparencia when only captions, visibility or colours changed).
    void Define(TDataSet *dataSet, TcxGridDescricaoDados descricao);
    TDataSet *DataSet() const { return m_dataSet; }
    const TcxGridDescricaoDados &Descricao() const { return m_desc; }

    // Rebuilds the record order and the groups (dataset or columns changed).
    void Recarrega();
    // Colours or captions changed.
    void AtualizaAparencia();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Ticking a check box does not write the dataset: MarcacaoAlterada asks
    // the view to, so that the dataset's rules (edit, post) stay the view's.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Record numbers of the rows the model shows (the find text applied), in
    // display order.
    QVector<int> RegistrosExibidos() const;
    // True when the record passes the find text (every record when empty).
    bool PassaBusca(int registro) const;

    // Record number (0-based) of a record row; -1 for a group or footer row.
    int Registro(const QModelIndex &index) const;
    bool EhGrupo(const QModelIndex &index) const;
    // A group's footer row (group footers on): the group's totals per column.
    bool EhRodapeGrupo(const QModelIndex &index) const;
    // Text of the view's footer under a column (computed once per reload).
    QString TextoRodape(int coluna) const;
    // Text of one summary over records given by `registro(i)`, i < n.
    QString TextoResumo(const TcxGridDBTableSummaryItem &item, int n, const std::function<int(int)> &registro) const;
    // Position of a record row among the rows shown (drives zebra rows).
    int LinhaVisual(const QModelIndex &index) const;
    // Index of the row showing a record (invalid when none).
    QModelIndex IndiceDoRegistro(int registro) const;
    // One record's values changed.
    void RegistroAlterado(int registro);
    // Text of a record's field as the grid shows it.
    QString TextoCampo(int registro, const QString &fieldName) const;
    int TotalRegistros() const;

signals:
    void MarcacaoAlterada(int registro, int coluna, bool marcado);

private:
    struct Grupo;
    // The find text's words and the fields they are looked for in.
    struct TBusca
    {
        QStringList palavras;
        QStringList campos;
    };
    TBusca PreparaBusca() const;
    bool PassaBusca(int registro, const TBusca &busca) const;
    Grupo *GrupoDe(const QModelIndex &index) const;
    // What row `linha` of container `cont` shows: a subgroup, a record or a
    // group footer (of the subgroup or of the container itself).
    enum class TipoLinha { Nenhuma, Grupo, Registro, Rodape };
    TipoLinha Tipo(Grupo *cont, int linha, Grupo **grupo, int *item) const;
    int LinhaDoSubgrupo(int item) const;
    int PrimeiraColunaExibida() const;
    bool RodapesSempre() const;
    bool RodapesQuandoExpandido() const;
    const Grupo *RodapeDe(const QModelIndex &index) const;
    QString TextosDoGrupo(const Grupo *g, int coluna, TcxSummaryPosition pos) const;
    QVector<int> RegistrosDe(const Grupo *g) const;

    const TcxGridColunaDados *Coluna(int c) const;
    const TcxGridColunaDados *ColunaPorNome(const QString &nome) const;

    QPointer<TDataSet> m_dataSet;
    TcxGridDescricaoDados m_desc;
    QVector<int> m_ordem;                 // record numbers in display order
    // With no find text, sort or grouping the rows are the records in their
    // own order: m_ordem stays empty and this holds how many there are (-1
    // otherwise), so a large result costs no list per reload.
    int m_naturais = -1;
    std::unique_ptr<Grupo> m_raiz;        // grouping tree (null when flat)
    mutable QVector<int> m_linhaDoRegistro; // record number -> row (flat), built on demand
    mutable QStringList m_textosRodape;     // footer text per column, built on demand
    mutable bool m_rodapePronto = false;
};
