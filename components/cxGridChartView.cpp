/*
 * Binds a chart to a dataset and draws it in five diagram styles: column, bar, pie, line and area.
 * Series objects name the dataset fields to plot, and each diagram slot keeps its own
 * value-caption position. Nothing is drawn until Site() has built the host widget: a tool box with
 * a customise button and a diagram selector, above a QChartView. From then on, every change to the
 * dataset, the series or the settings makes Reconstroi() build a whole new QChart and swap it in.
 * GravaLayout and RestauraLayout save and reload the series order and visibility, the caption
 * positions, the active diagram and the legend as JSON.
 */
#include "components/cxGridChartView.h"
#include "components/SlotProtegido.h"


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
// Chart view

TcxGridDBChartSeries::TcxGridDBChartSeries(QObject *owner, const QString &name)
    : QObject(owner)
{
    setObjectName(name);
}

// Returns early when nothing changes, so Alterada fires only on a real change; each Alterada makes
// the owning view rebuild its chart.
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
    // Diagram() looks slots up by int(kind), and the selector and RestauraLayout treat indices 0
    // to 4 as diagrams, so the slots are filled in that order.
    m_diagramas[0].kind = TcxGridChartDiagramKind::dkColumn;
    m_diagramas[1].kind = TcxGridChartDiagramKind::dkBar;
    m_diagramas[2].kind = TcxGridChartDiagramKind::dkPie;
    m_diagramas[3].kind = TcxGridChartDiagramKind::dkLine;
    m_diagramas[4].kind = TcxGridChartDiagramKind::dkArea;
}

TcxGridDBChartView::~TcxGridDBChartView()
{
    // Site() creates the host widget without a parent, so the view deletes it; the QPointer is
    // null if the widget was already destroyed elsewhere, which avoids a double delete.
    if (m_site)
        delete m_site.data();
}

void TcxGridDBChartView::SetDataSet(TDataSet *dataSet)
{
    // The old dataset's connections are dropped first, so a dataset that was replaced no longer
    // triggers rebuilds. With a null dataset, Reconstroi draws an empty chart because the record
    // count is zero.
    for (const auto &c : std::as_const(m_conexoesDataSet))
        disconnect(c);
    m_conexoesDataSet.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        auto reconstroi = [this]() { Reconstroi(); };
        m_conexoesDataSet << connect(dataSet, &TDataSet::dataSetChanged, this, Protegido(reconstroi))
                          << connect(dataSet, &TDataSet::layoutChanged, this, Protegido(reconstroi))
                          << connect(dataSet, &TDataSet::activeChanged, this, Protegido(reconstroi))
                          << connect(dataSet, &TDataSet::recordChanged, this, Protegido(reconstroi));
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
    // The series is a QObject child of the view, which therefore owns it. A new series has no
    // field name yet, so it draws zero for every record until SetFieldName is called.
    auto *s = new TcxGridDBChartSeries(this, name);
    connect(s, &TcxGridDBChartSeries::Alterada, this, Protegido([this]() {
        Reconstroi();
        emit Alterada();
    }));
    m_series.append(s);
    Reconstroi();
    return s;
}

TcxGridDBChartSeries *TcxGridDBChartView::FindSeriesByName(const QString &name) const
{
    // The match is case-insensitive and the first match wins, so "Total" and "total" count as one
    // series. RestauraLayout relies on this when it matches saved names.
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
    // Any diagram kind can be changed, not only the active one; the rebuild only shows a
    // difference when kind is the active diagram.
    m_diagramas[int(kind)].valueCaptionPosition = p;
    Reconstroi();
    emit Alterada();
}

void TcxGridDBChartView::SetActiveDiagram(TcxGridChartDiagramKind kind)
{
    m_activeDiagram = kind;
    // The selector is updated before the rebuild. Its change handler ignores an index equal to
    // m_activeDiagram, so this does not call SetActiveDiagram again.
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
    // These flags are stored even before Site() exists; Reconstroi applies them to the tool box
    // widgets once they have been built.
    m_toolBoxBorder = border;
    m_toolBoxCustomize = customizeButton;
    m_toolBoxSelector = diagramSelector;
    Reconstroi();
}

QWidget *TcxGridDBChartView::Site()
{
    // The host widget is built lazily and only once. The caller puts it in a layout, and the
    // view's destructor deletes it.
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
    // QComboBox emits -1 when it has no current item, and that value is skipped. Index i maps
    // straight to a diagram kind because the items were added in slot order.
    connect(m_seletor, &QComboBox::currentIndexChanged, this, Protegido([this](int i) {
        if (i >= 0 && i != int(m_activeDiagram))
            SetActiveDiagram(TcxGridChartDiagramKind(i));
    }));
    connect(m_botaoCustomizar, &QToolButton::clicked, this, Protegido([this]() {
        // Customisation here is limited to showing and hiding series.
        for (auto *s : m_series)
            s->SetVisible(true);
    }));
    tb->addWidget(m_botaoCustomizar);
    tb->addWidget(m_seletor);
    tb->addStretch();
    lay->addWidget(m_toolBox);
    m_chartView = new QChartView(site);
    m_chartView->setObjectName(objectName());
    m_chartView->setRenderHint(QPainter::Antialiasing);
    lay->addWidget(m_chartView);
    m_site = site;
    // Earlier calls to Reconstroi returned at once because there was no chart view yet, so the
    // first chart is built here.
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
    // Bar series have no leader-line placement, so cppOutsideEndWithLeaderLines is drawn as
    // outside end. Every position not listed here, cppNone included, falls back to centred labels.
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
    // cppCenter gives horizontal labels inside the slice. Any unlisted position gives tangential
    // inside labels.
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

namespace {

// What a diagram draws: the visible series' values per record and the
// categories, with the value-caption setting.
struct TDadosGrafico
{
    // series is a reference into the view's own list, so a TDadosGrafico must not outlive the
    // Reconstroi call that creates it.
    TDadosGrafico(TDataSet *dataSet, const QList<TcxGridDBChartSeries *> &s) : ds(dataSet), series(s) {}

    TDataSet *ds = nullptr;
    const QList<TcxGridDBChartSeries *> &series;
    int n = 0;
    QStringList categorias;
    TcxGridChartValueCaptionPosition pos = TcxGridChartValueCaptionPosition::cppNone;
    bool rotulos = false;

    double Valor(TcxGridDBChartSeries *s, int r) const
    {
        // A series with no field name plots 0 for every record instead of reading the dataset.
        return s->FieldName().isEmpty() ? 0.0 : cxdados::Valor(ds, r, s->FieldName()).toDouble();
    }
};

// Columns (vertical) or bars (horizontal), one bar set per series.
void MontaBarras(QChart *chart, const TDadosGrafico &d, bool coluna)
{
    // Traced example: 3 records and 2 visible series give 2 bar sets of 3 values each, grouped
    // under 3 categories. QChart takes ownership of the series and of the axes added to it.
    QAbstractBarSeries *serie = coluna
                                    ? static_cast<QAbstractBarSeries *>(new QBarSeries)
                                    : static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries);
    for (auto *s : d.series) {
        if (!s->Visible())
            continue;
        auto *set = new QBarSet(s->Caption());
        for (int r = 0; r < d.n; ++r)
            *set << d.Valor(s, r);
        serie->append(set);
    }
    serie->setLabelsVisible(d.rotulos);
    serie->setLabelsPosition(PosicaoBarra(d.pos));
    chart->addSeries(serie);
    auto *eixoCat = new QBarCategoryAxis;
    eixoCat->append(d.categorias);
    auto *eixoVal = new QValueAxis;
    // The category axis sits at the bottom for columns and on the left for horizontal bars, and
    // the value axis takes the other side.
    chart->addAxis(eixoCat, coluna ? Qt::AlignBottom : Qt::AlignLeft);
    chart->addAxis(eixoVal, coluna ? Qt::AlignLeft : Qt::AlignBottom);
    serie->attachAxis(eixoCat);
    serie->attachAxis(eixoVal);
}

// A pie shows the first visible series.
void MontaPizza(QChart *chart, const TDadosGrafico &d)
{
    auto *serie = new QPieSeries;
    for (auto *s : d.series) {
        if (!s->Visible())
            continue;
        // The records of the first visible series each become a slice labelled with their
        // category. After that series, the loop stops.
        for (int r = 0; r < d.n; ++r) {
            auto *fatia = serie->append(d.categorias.value(r), d.Valor(s, r));
            fatia->setLabelVisible(d.rotulos);
            fatia->setLabelPosition(PosicaoPizza(d.pos));
            // A label arm of 0.15 is used only for the leader-line position; every other position
            // uses 0.
            fatia->setLabelArmLengthFactor(d.pos == TcxGridChartValueCaptionPosition::cppOutsideEndWithLeaderLines ? 0.15
                                                                                                                 : 0.0);
        }
        break; // a pie shows one series
    }
    chart->addSeries(serie);
}

// Lines, or the areas under them, over the records' positions.
void MontaLinhas(QChart *chart, const TDadosGrafico &d, bool area)
{
    auto *eixoX = new QValueAxis;
    auto *eixoY = new QValueAxis;
    chart->addAxis(eixoX, Qt::AlignBottom);
    chart->addAxis(eixoY, Qt::AlignLeft);
    // Both extremes start at 0, so the Y axis always includes zero. Example: values 5 and 8 give a
    // range of 0 to 8. When every value is 0, maximo is not above minimo, so the range becomes 0
    // to 1 and stays valid.
    double minimo = 0, maximo = 0;
    for (auto *s : d.series) {
        if (!s->Visible())
            continue;
        auto *linha = new QLineSeries;
        linha->setName(s->Caption());
        for (int r = 0; r < d.n; ++r) {
            const double v = d.Valor(s, r);
            minimo = std::min(minimo, v);
            maximo = std::max(maximo, v);
            // X is the record's position, not a category, so line and area diagrams show no
            // category names.
            linha->append(r, v);
        }
        linha->setPointLabelsVisible(d.rotulos);
        linha->setPointLabelsFormat(QStringLiteral("@yPoint"));
        QAbstractSeries *serie = linha;
        if (area) {
            auto *areaSerie = new QAreaSeries(linha);
            areaSerie->setName(s->Caption());
            areaSerie->setPointLabelsVisible(d.rotulos);
            serie = areaSerie;
        }
        chart->addSeries(serie);
        serie->attachAxis(eixoX);
        serie->attachAxis(eixoY);
    }
    // With no records, std::max keeps the X range at 0 to 0 instead of 0 to -1.
    eixoX->setRange(0, std::max(0, d.n - 1));
    eixoY->setRange(minimo, maximo > minimo ? maximo : minimo + 1);
}

void PosicionaLegenda(QChart *chart, TcxGridChartLegendPosition posicao)
{
    switch (posicao) {
    // Hiding the legend is the only case that changes its visibility. Any position not listed,
    // including the right side, aligns the legend to the right.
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
}

} // namespace

void TcxGridDBChartView::Reconstroi()
{
    // Returns at once until Site() has created the chart view; that is why every setter can call
    // this function safely before the widget exists.
    if (!m_chartView)
        return;
    // The tool box is hidden when it has neither a customise button nor a selector. Its border is
    // drawn by a style sheet aimed at its object name.
    m_toolBox->setVisible(m_toolBoxCustomize || m_toolBoxSelector);
    m_botaoCustomizar->setVisible(m_toolBoxCustomize);
    m_seletor->setVisible(m_toolBoxSelector);
    m_toolBox->setStyleSheet(m_toolBoxBorder ? QStringLiteral("#%1 { border: 1px solid gray; }").arg(m_toolBox->objectName())
                                             : QString());

    auto *chart = new QChart;
    const bool temDados = m_dataSet && cxdados::Ativo(m_dataSet);
    TDadosGrafico d{m_dataSet, m_series};
    d.n = temDados ? cxdados::NumRegistros(m_dataSet) : 0;
    for (int r = 0; r < d.n; ++r)
        d.categorias << (m_categoriesField.isEmpty() ? QString::number(r + 1)
                                                     : cxdados::Texto(m_dataSet, r, m_categoriesField));
    d.pos = Diagram(m_activeDiagram).valueCaptionPosition;
    // Labels are shown whenever the active diagram's caption position is anything other than
    // cppNone.
    d.rotulos = d.pos != TcxGridChartValueCaptionPosition::cppNone;
    switch (m_activeDiagram) {
    case TcxGridChartDiagramKind::dkColumn:
    case TcxGridChartDiagramKind::dkBar:
        MontaBarras(chart, d, m_activeDiagram == TcxGridChartDiagramKind::dkColumn);
        break;
    case TcxGridChartDiagramKind::dkPie:
        MontaPizza(chart, d);
        break;
    case TcxGridChartDiagramKind::dkLine:
    case TcxGridChartDiagramKind::dkArea:
        MontaLinhas(chart, d, m_activeDiagram == TcxGridChartDiagramKind::dkArea);
        break;
    }
    PosicionaLegenda(chart, m_legendPosition);
    // QChartView::setChart gives up ownership of the previous chart, so the old chart is deleted
    // here once the new one is in place.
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
        // The list index is saved with each series so that RestauraLayout can restore the order.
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
    // The "tipo" tag lets RestauraLayout reject a layout that was saved by another kind of view.
    layout[QStringLiteral("tipo")] = QStringLiteral("grafico");
    layout[QStringLiteral("series")] = series;
    layout[QStringLiteral("diagrama")] = int(m_activeDiagram);
    layout[QStringLiteral("posicoes")] = posicoes;
    layout[QStringLiteral("legenda")] = int(m_legendPosition);
    return layout;
}

void TcxGridDBChartView::RestauraLayout(const QJsonObject &layout, bool criaFilhos)
{
    // A layout without the "grafico" tag is ignored and leaves the view unchanged.
    if (layout.value(QStringLiteral("tipo")).toString() != QStringLiteral("grafico"))
        return;
    QList<std::pair<int, TcxGridDBChartSeries *>> ordem;
    for (const auto &v : layout.value(QStringLiteral("series")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString nome = o.value(QStringLiteral("nome")).toString();
        auto *s = FindSeriesByName(nome);
        if (!s) {
            // A saved series that is not found is created only when criaFilhos is set and the
            // saved name is not empty; otherwise it is skipped.
            if (!criaFilhos || nome.isEmpty())
                continue;
            s = new TcxGridDBChartSeries(this, nome);
            s->SetFieldName(o.value(QStringLiteral("campo")).toString());
            connect(s, &TcxGridDBChartSeries::Alterada, this, Protegido([this]() { Reconstroi(); }));
            m_series.append(s);
        }
        // A missing "visivel" value counts as visible. A missing "indice" falls back to the
        // entry's place among the series read so far.
        s->SetVisible(o.value(QStringLiteral("visivel")).toBool(true));
        ordem.append({o.value(QStringLiteral("indice")).toInt(int(ordem.size())), s});
    }
    // Example: the list is [A,B] and the saved indices are B=0 and A=1. Sorting gives B, A; B
    // moves from 1 to 0, leaving [B,A], and A is already at 1. A stable sort keeps entries with
    // equal indices in the order they were saved.
    std::stable_sort(ordem.begin(), ordem.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[indice, s] : ordem) {
        const int atual = m_series.indexOf(s);
        // Saved indices beyond the current list are clamped to the last position.
        const int novo = std::clamp(indice, 0, int(m_series.size()) - 1);
        if (atual >= 0 && atual != novo)
            m_series.move(atual, novo);
    }
    const QJsonArray posicoes = layout.value(QStringLiteral("posicoes")).toArray();
    // Only the first five entries are read, one per diagram slot. A value outside the enum's range
    // leaves that slot's current position unchanged.
    for (int i = 0; i < 5 && i < posicoes.size(); ++i) {
        const int p = posicoes[i].toInt();
        if (p >= 0 && p <= int(TcxGridChartValueCaptionPosition::cppRight))
            m_diagramas[i].valueCaptionPosition = TcxGridChartValueCaptionPosition(p);
    }
    // A missing or out-of-range diagram or legend value keeps the current setting.
    const int d = layout.value(QStringLiteral("diagrama")).toInt(int(m_activeDiagram));
    if (d >= 0 && d <= 4)
        m_activeDiagram = TcxGridChartDiagramKind(d);
    const int l = layout.value(QStringLiteral("legenda")).toInt(int(m_legendPosition));
    if (l >= 0 && l <= 5)
        m_legendPosition = TcxGridChartLegendPosition(l);
    // The selector is synced here; its handler sees an equal index and does not call
    // SetActiveDiagram again.
    if (m_seletor)
        m_seletor->setCurrentIndex(int(m_activeDiagram));
    Reconstroi();
    emit Alterada();
}

QString NomePosicao(TcxGridChartValueCaptionPosition p)
{
    // The table follows the enum's values in order, from cppNone at 0 to cppRight at 9.
    static const char *nomes[] = {"cppNone",       "cppCenter",  "cppInsideBase",
                                  "cppInsideEnd",  "cppOutsideEnd", "cppOutsideEndWithLeaderLines",
                                  "cppAbove",      "cppBelow",   "cppLeft",
                                  "cppRight"};
    return QString::fromLatin1(nomes[int(p)]);
}
