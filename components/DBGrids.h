// TDBGrid: the plain data-aware grid the component set builds on (the data
// grid TDBGridBrevik of DBGridBrevik.h derives from it). It shows the records
// of a dataset, reached through a TDataSource (platform/data/DataSource.h)
// that can be detached while the dataset is walked, one column per TColumn
// (field name, title caption and alignment, width, position); column 0 is the
// record indicator, so grid column c shows Columns()[c - 1]. The first FixedCols grid columns (the
// indicator included) stay in place while the rest scroll sideways.
//
// Descendants change the behaviour through the virtual handlers, named as in
// the grids the DMS forms were designed with: DrawCell and DrawColumnCell
// (painting, on Canvas()), TitleClick, CellClick, MouseDown, MouseUp, KeyDown,
// KeyUp, ColWidthsChanged and ColumnMoved. Mouse positions are in the grid's
// own coordinates; MouseCoord turns one into a grid cell (row 0 = titles).
//
// Everything here lives on the user-interface thread. Handlers reached from
// Qt events run inside ui::ReportExceptions.
#pragma once

#include "framework/LayoutGrade.h"
#include "platform/data/DataSource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TField;
class TDBGrid;

// Small images drawn by index (image 0, image 1...).
class TImageList : public QObject
{
    Q_OBJECT
public:
    explicit TImageList(QObject *owner = nullptr) : QObject(owner) {}
    int Count() const { return int(m_imagens.size()); }
    void Add(const QPixmap &imagem) { m_imagens.push_back(imagem); }
    const QPixmap &Imagem(int indice) const { return m_imagens.at(size_t(indice)); }
    // Draws image `indice` with its top-left corner at (x, y); an index out
    // of range draws nothing.
    void Draw(QPainter &painter, int x, int y, int indice) const;

private:
    std::vector<QPixmap> m_imagens;
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// The drawing surface of the cell being painted: a brush colour that
// FillRect uses, and the font and its colour that TextOut uses.
struct TCanvas
{
    QPainter *Painter = nullptr;
    QColor BrushColor;
    QColor FontColor;
    void FillRect(const QRect &rect) const;
    void TextOut(int x, int y, const QString &text) const;
    int TextHeight() const;
};

enum TGridDrawStateFlag { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)

struct TGridCoord
{
    int X = -1;  // grid column (0 = indicator)
    int Y = -1;  // grid row (0 = titles)
};

class TColumn;

class TColumnTitle
{
public:
    QString Caption() const;
    void SetCaption(const QString &caption);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a);

private:
    friend class TColumn;
    explicit TColumnTitle(TColumn *coluna) : m_coluna(coluna) {}
    TColumn *m_coluna;
    QString m_caption;      // empty = the field's display label
    bool m_temCaption = false;
    TAlignment m_alignment = taLeftJustify;
};

class TColumn
{
public:
    TDBGrid *Grid() const { return m_grid; }
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The dataset's field of that name (null when none or no dataset).
    TField *Field() const;
    TColumnTitle &Title() { return m_title; }
    const TColumnTitle &Title() const { return m_title; }
    TAlignment Alignment() const;
    void SetAlignment(TAlignment a);
    int Width() const { return m_width; }
    void SetWidth(int width);
    // A hidden column keeps its place and layout but is not shown (nor exported).
    bool Visible() const { return m_visivel; }
    void SetVisible(bool visivel);
    // Position among the columns, from 0; SetIndex moves the column.
    int Index() const;
    void SetIndex(int index);

private:
    friend class TDBGrid;
    friend class TDBGridColumns;
    friend class TColumnTitle;
    explicit TColumn(TDBGrid *grid) : m_grid(grid), m_title(this) {}
    TDBGrid *m_grid;
    QString m_fieldName;
    TColumnTitle m_title;
    int m_width = 64;
    bool m_visivel = true;
    bool m_temAlinhamento = false;
    TAlignment m_alignment = taLeftJustify;
};

// The grid's columns. While no column was added by code the grid keeps one
// default column per visible field of the dataset, rebuilt when the fields
// change.
class TDBGridColumns
{
public:
    int Count() const { return int(m_itens.size()); }
    TColumn *operator[](int i) const { return m_itens.at(size_t(i)).get(); }
    TColumn *Items(int i) const { return (*this)[i]; }
    TColumn *Add();
    void Clear();
    bool Padrao() const { return m_padrao; }

private:
    friend class TDBGrid;
    friend class TColumn;
    explicit TDBGridColumns(TDBGrid *grid) : m_grid(grid) {}
    TDBGrid *m_grid;
    std::vector<std::unique_ptr<TColumn>> m_itens;
    bool m_padrao = true;
};

// What the model shows of one column.
struct TDBGridColunaDados
{
    QString campo;
    QString titulo;
    Qt::Alignment alinhamento = Qt::AlignLeft;
    Qt::Alignment alinhamentoTitulo = Qt::AlignLeft;
};

// Item model of the grid: column 0 is the record indicator, column c > 0 the
// field of column c - 1; rows are the dataset's records in their visible
// order, read on demand without moving the dataset's cursor.
class TDBGridModelo : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDBGridModelo(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void Define(TDataSet *dataSet, QVector<TDBGridColunaDados> colunas);
    void AtualizaTitulos(QVector<TDBGridColunaDados> colunas);
    TDataSet *DataSet() const { return m_dataSet; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void Recarrega();
    QPointer<TDataSet> m_dataSet;
    QVector<TDBGridColunaDados> m_colunas;
    QList<QMetaObject::Connection> m_conexoes;
    int m_linhaAtual = -1;
};

// The title row of the grid (and of its frozen part): paints each title
// through the grid's DrawCell and hands mouse releases to the grid once the
// header has finished with them (a drag that moves or sizes a column is then
// already done).
class TDBGridTitulos : public QHeaderView
{
    Q_OBJECT
public:
    TDBGridTitulos(TDBGrid *grid, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *e) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    TDBGrid *m_grid;
};

class TDBGrid : public QTableView, public ILayoutGrade
{
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *owner = nullptr);
    ~TDBGrid() override;

    TDataSource *DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource *source);
    // The dataset of the data source (null when none).
    TDataSet *DataSet() const;

    TDBGridColumns &Columns() { return m_colunas; }
    const TDBGridColumns &Columns() const { return m_colunas; }
    // Grid columns: the indicator and one per column.
    int ColCount() const { return m_colunas.Count() + 1; }

    // Frozen grid columns, the indicator included (1 = no frozen data
    // column). Kept between 1 and the number of columns, so that at least
    // one column scrolls.
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int value);

    // The saved column layout (framework/LayoutGrade.h). A plain grid does
    // not keep its frozen columns in the layout; TDBGridBrevik does.
    QString NomeGradeLayout() const override { return objectName(); }
    int ColunasLayout() const override { return m_colunas.Count(); }
    QString CampoColunaLayout(int i) const override { return m_colunas[i]->FieldName(); }
    QString TituloColunaLayout(int i) const override { return m_colunas[i]->Title().Caption(); }
    void SetTituloColunaLayout(int i, const QString &titulo) override { m_colunas[i]->Title().SetCaption(titulo); }
    int LarguraColunaLayout(int i) const override { return m_colunas[i]->Width(); }
    void SetLarguraColunaLayout(int i, int largura) override { m_colunas[i]->SetWidth(largura); }
    void MoveColunaLayout(int de, int para) override { m_colunas[de]->SetIndex(para); }
    int FixasLayout() const override { return 0; }
    void SetFixasLayout(int) override {}

    // The cell under a point of the grid; X and Y are -1 outside any cell.
    TGridCoord MouseCoord(int X, int Y) const;
    // The rectangle of a grid cell in the grid's coordinates (empty when the
    // cell is not shown).
    QRect CellRect(int ACol, int ARow) const;
    // The canvas of the cell being painted (valid inside DrawCell and
    // DrawColumnCell).
    TCanvas &Canvas() { return m_canvas; }
    // Fired after the default drawing of each data cell.
    std::function<void(QObject *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State)>
        OnDrawColumnCell;

    // Called by the columns and the title row; not for other callers.
    void ColunasAlteradas(bool estrutura);
    void PintaTitulo(QPainter *painter, const QRect &rect, int coluna, bool selecionada);
    void PintaCelula(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index);
    void TrataPressao(QWidget *origem, QMouseEvent *e);
    void TrataSoltura(QWidget *origem, QMouseEvent *e);
    void TrataPintura();

protected:
    // --- handlers descendants override ----------------------------------------
    virtual void DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState);
    virtual void DrawColumnCell(const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State);
    void DefaultDrawColumnCell(const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State);
    virtual void TitleClick(TColumn *Column);
    virtual void CellClick(TColumn *Column);
    virtual void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void KeyDown(int &Key, Qt::KeyboardModifiers Shift);
    virtual void KeyUp(int &Key, Qt::KeyboardModifiers Shift);
    virtual void ColWidthsChanged();
    virtual void ColumnMoved(int FromIndex, int ToIndex);
    // Runs before the grid or its titles are painted, while the columns may
    // still change (cells are painted right after).
    virtual void AntesDePintar() {}
    // The record number (from 1) of the row being painted; -1 outside painting.
    int RecNoPintado() const { return m_recNoPintado; }

    // --- Qt events ---------------------------------------------------------------
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class TColumn;
    friend class TDBGridColumns;
    void LigaDataSet();
    void CriaColunasPadrao();
    void AplicaLarguras();
    void AtualizaFixas();
    void SecaoRedimensionada(int logico, int novo);
    void SecaoMovida(int logico, int antigo, int novo);
    QVector<TDBGridColunaDados> DescricaoColunas() const;
    void SincronizaLinhaAtual();

    QPointer<TDataSource> m_dataSource;
    QList<QMetaObject::Connection> m_conexoesDataSet;
    TDBGridColumns m_colunas{this};
    TDBGridModelo *m_modelo;
    QTableView *m_fixas;             // the frozen columns, drawn over the left edge
    TDBGridTitulos *m_titulos;
    TDBGridTitulos *m_titulosFixas;
    int m_fixedCols = 1;
    int m_recNoPintado = -1;
    bool m_ajustando = false;        // header changes made by the grid itself
    bool m_preparandoPintura = false;
    TCanvas m_canvas;
};
