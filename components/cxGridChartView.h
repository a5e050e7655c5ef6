// The chart view of the grid (TcxGridDBChartView): one category field and
// value series of a dataset, drawn by Qt Charts in the diagram the user picks
// (columns, bars, pie, lines, areas), with the layout stream's options. The
// grid (cxDBGridBrevik.h) owns it like its table views.
#pragma once

#include "components/cxGridViews.h"

#include <QList>
#include <QPointer>

class QComboBox;
class QToolButton;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

// Position of the value captions of a chart diagram.
enum class TcxGridChartValueCaptionPosition {
    cppNone,
    cppCenter,
    cppInsideBase,
    cppInsideEnd,
    cppOutsideEnd,
    cppOutsideEndWithLeaderLines,
    cppAbove,
    cppBelow,
    cppLeft,
    cppRight
};
enum class TcxGridChartLegendPosition { cppDefault, cppNone, cppLeft, cppTop, cppRight, cppBottom };

// Series of a chart view (one value field).
class TcxGridDBChartSeries : public QObject
{
    Q_OBJECT
public:
    TcxGridDBChartSeries(QObject *owner, const QString &name);
    QString Name() const { return objectName(); }
    QString Caption() const { return m_caption.isEmpty() ? objectName() : m_caption; }
    void SetCaption(const QString &c) { m_caption = c; }
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &f) { m_fieldName = f; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);

signals:
    void Alterada();

private:
    QString m_caption;
    QString m_fieldName;
    bool m_visible = true;
};

enum class TcxGridChartDiagramKind { dkColumn, dkBar, dkPie, dkLine, dkArea };

// One diagram of a chart view; only its value-caption position is configurable.
struct TcxGridChartDiagram
{
    TcxGridChartDiagramKind kind;
    TcxGridChartValueCaptionPosition valueCaptionPosition = TcxGridChartValueCaptionPosition::cppNone;
};

// Chart view over a client dataset: one category field and value series.
class TcxGridDBChartView : public TcxCustomGridView
{
    Q_OBJECT
public:
    TcxGridDBChartView(QObject *owner, const QString &name);
    ~TcxGridDBChartView() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);
    QString CategoriesFieldName() const { return m_categoriesField; }
    void SetCategoriesFieldName(const QString &f);

    int SeriesCount() const { return m_series.size(); }
    TcxGridDBChartSeries *Series(int i) const { return m_series.value(i); }
    TcxGridDBChartSeries *CreateSeries(const QString &name);
    TcxGridDBChartSeries *FindSeriesByName(const QString &name) const;

    // Diagrams: DiagramColumn, DiagramBar, DiagramPie, DiagramLine, DiagramArea.
    TcxGridChartDiagram &Diagram(TcxGridChartDiagramKind kind);
    const TcxGridChartDiagram &Diagram(TcxGridChartDiagramKind kind) const;
    void SetValueCaptionPosition(TcxGridChartDiagramKind kind, TcxGridChartValueCaptionPosition p);
    TcxGridChartDiagramKind ActiveDiagram() const { return m_activeDiagram; }
    void SetActiveDiagram(TcxGridChartDiagramKind kind);

    TcxGridChartLegendPosition LegendPosition() const { return m_legendPosition; }
    void SetLegendPosition(TcxGridChartLegendPosition p);
    // ToolBox
    bool ToolBoxBorder() const { return m_toolBoxBorder; }
    bool ToolBoxCustomizeButton() const { return m_toolBoxCustomize; }
    bool ToolBoxDiagramSelector() const { return m_toolBoxSelector; }
    void SetToolBox(bool border, bool customizeButton, bool diagramSelector);

    QWidget *Site() override;
    QChart *Chart() const;

    QJsonObject GravaLayout() const override;
    void RestauraLayout(const QJsonObject &layout, bool criaFilhos) override;

    // Rebuilds the chart from the dataset and the settings.
    void Reconstroi();

private:
    QPointer<TDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_conexoesDataSet;
    QString m_categoriesField;
    QList<TcxGridDBChartSeries *> m_series;
    TcxGridChartDiagram m_diagramas[5];
    TcxGridChartDiagramKind m_activeDiagram = TcxGridChartDiagramKind::dkColumn;
    TcxGridChartLegendPosition m_legendPosition = TcxGridChartLegendPosition::cppDefault;
    bool m_toolBoxBorder = true;
    bool m_toolBoxCustomize = false;
    bool m_toolBoxSelector = false;

    QPointer<QWidget> m_site;
    QChartView *m_chartView = nullptr;
    QComboBox *m_seletor = nullptr;
    QToolButton *m_botaoCustomizar = nullptr;
    QWidget *m_toolBox = nullptr;
};

// Display name of a chart caption position (for messages and tests).
QString NomePosicao(TcxGridChartValueCaptionPosition p);
