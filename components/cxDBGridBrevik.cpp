/*
 * TcxDBGridBrevik is a widget holding grid levels; each level's view has a site widget that
 * becomes a page of a QTabWidget, and the active view is the one on the current page. A view's
 * layout is saved per user, form, view name and counter as one blob in GER_GRID_USUARIO: a marked
 * JSON stream of the view followed by a tag block of style colours and the value-caption setting.
 * GravaPadraoGrid writes that blob and RestauraPadraoGrid reads it and applies both parts. On a
 * view's first paint, eventFilter records the designed layout in sPvConfiguracoes for
 * LimpaConfiguracao and then applies the saved counter-0 record. All database work shares sdsAux,
 * which LimpaSds resets after each operation.
 */
#include "components/cxDBGridBrevik.h"
#include "components/SlotProtegido.h"

#include "framework/UVariaveis.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QChartView>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {

// Our layout stream: the marker, the length of the JSON text in decimal, a line
// feed and the JSON text. Anything after it (the tag block) is not part of the
// stream. A blob without the marker was written by another program and its
// layout part is left alone.
const QByteArray kMarcaLayout = QByteArrayLiteral("BRVK-GRID-LAYOUT/1\n");

// Runs `corpo`; any exception becomes one whose text is `titulo`, a line feed
// and the caught message.
template <typename F>
auto ProtegidoComTitulo(const QString &titulo, F &&corpo) -> decltype(corpo())
{
    try {
        return corpo();
    } catch (const std::exception &e) {
        // Only std::exception is caught and rewrapped; other exceptions pass through unchanged.
        throw rtl::Exception(titulo + QLatin1Char('\n') + MensagemExcecao(e));
    }
}

// Runs a statement on the SQL dataset; the parameters are set by name.
void Executa(TSQLDataSet *sds, const QString &sql, const QList<std::pair<QString, QVariant>> &params = {})
{
    // The dataset may still be open from an earlier select on sdsAux, so it is closed first.
    sds->Close();
    // A text equal to the previous one would not rebuild the parameters.
    sds->SetCommandText(QString());
    sds->SetCommandText(sql);
    for (const auto &[nome, valor] : params) {
        // QByteArray values go as blobs and Int values as integers; every other type is sent as
        // its string form.
        if (valor.typeId() == QMetaType::QByteArray)
            sds->ParamByName(nome).SetAsBlob(valor.toByteArray());
        else if (valor.typeId() == QMetaType::Int)
            sds->ParamByName(nome).SetAsInteger(valor.toInt());
        else
            sds->ParamByName(nome).SetAsString(valor.toString());
    }
    sds->ExecSQL();
}

// Leaves the SQL dataset as the operations found it: closed, no parameters.
struct LimpaSds
{
    TSQLDataSet *sds;
    // The destructor runs on a normal return and on a throw alike, so sdsAux is never left open or
    // carrying parameters for the next operation.
    ~LimpaSds()
    {
        sds->Close();
        sds->SetCommandText(QString());
        sds->Params().Clear();
    }
};

} // namespace

TcxDBGridBrevik::TcxDBGridBrevik(QWidget *owner, const QString &name)
    : QWidget(owner)
{
    setObjectName(name);
    RestauraConfig = true;
    fIdioma = 1;
    fContador = 0;
    fUsuario = 0;
    // This looks at window() while the grid may not yet be placed in its final form;
    // m_nomeFormEncontrado keeps the name found so NomeFormLayout can tell it from one a caller
    // sets later.
    NomeFormPai = BuscaNomeFormPai();
    FormPai = BuscaFormPai();
    m_nomeFormEncontrado = NomeFormPai;
    sPvListaAbasCriadas.clear();
    sPvConfiguracoes.clear();
    fsPvNomeArquivoExcel.clear();
    fsPvNomeArquivoHTML.clear();
    fTecnologia = TecnologiaPadrao;
    fRemoteServer = RemoteServerPadrao;
    sdsAux = new TSQLDataSet(this);
    sdsAux->setObjectName(QStringLiteral("sdsAux"));
    sdsAux->SetGetMetadata(false);

    // The styles are shared by every table view this grid creates, so a colour change reaches all
    // of them.
    cxEstiloTitulo = new TcxStyle(this, QStringLiteral("cxEstiloTitulo"));
    cxEstiloGrupo = new TcxStyle(this, QStringLiteral("cxEstiloGrupo"));
    cxEstiloLinha = new TcxStyle(this, QStringLiteral("cxEstiloLinha"));
    cxEstiloTotalTitulo = new TcxStyle(this, QStringLiteral("cxEstiloTotalTitulo"));
    cxEstiloGraficoLegenda = new TcxStyle(this, QStringLiteral("cxEstiloGraficoLegenda"));
    cxEstiloZebrado = new TcxStyle(this, QStringLiteral("cxEstiloZebrado"));
    cxEstiloZebrado->SetColor(15918295); // RGB 215, 228, 242
    cxEstiloNormal = new TcxStyle(this, QStringLiteral("cxEstiloNormal"));
    cxEstiloNormal->SetColor(cx::clWhite);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(name.isEmpty() ? QStringLiteral("tabsNiveis") : name + QStringLiteral("Niveis"));
    m_tabs->setDocumentMode(true);
    // The tab bar stays hidden and pages are switched in code until SetDetailTabsTop shows it.
    m_tabs->tabBar()->setVisible(false);
    lay->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, Protegido([this]() { emit ActiveViewChanged(); }));

    // This comes last because it uses the styles created above and, through
    // AjustaPropriedadesDefault, reads m_tabs to find the active view.
    SetarVariaveisPadrao();
}

TcxDBGridBrevik::~TcxDBGridBrevik()
{
    // Sites in the tab widget go with it; each view deletes a site it still
    // holds (QPointer) when it goes.
}

// ---------------------------------------------------------------------------
// Levels and views

TcxGridDBTableView *TcxDBGridBrevik::CreateTableView(const QString &name)
{
    auto *v = new TcxGridDBTableView(this, name);
    // Default options of the grid's table views: no filtering, row selection,
    // no group-by box, row indicator, read-only.
    v->SetColumnFiltering(false);
    v->SetCellSelect(false);
    v->SetInvertSelect(false);
    v->SetGroupByBox(false);
    v->SetIndicator(true);
    v->SetAppending(false);
    v->SetCancelOnExit(false);
    v->SetDeleting(false);
    v->SetDeletingConfirmation(false);
    v->SetEditing(false);
    v->SetInserting(false);
    v->SetStyleContent(cxEstiloLinha);
    v->SetStyleFooter(cxEstiloTotalTitulo);
    v->SetStyleGroup(cxEstiloGrupo);
    v->SetStyleHeader(cxEstiloTitulo);
    // The odd-row style is taken from fZebrar when the view is created; AjustaZebra later changes
    // only the active view.
    v->SetStyleContentOdd(fZebrar ? cxEstiloZebrado : cxEstiloNormal);
    return v;
}

TcxGridDBChartView *TcxDBGridBrevik::CreateChartView(const QString &name)
{
    return new TcxGridDBChartView(this, name);
}

TcxGridLevel *TcxDBGridBrevik::CreateLevel(const QString &name, TcxCustomGridView *view)
{
    auto *lvl = new TcxGridLevel(this, name);
    lvl->SetGridView(view);
    // A level with no view is still kept, but it gets no tab and no paint hook.
    m_levels.append(lvl);
    connect(lvl, &TcxGridLevel::Alterado, this, Protegido([this]() { AtualizaAbas(); }));
    if (view)
        InstalaGanchoPintura(view);
    AtualizaAbas();
    return lvl;
}

void TcxDBGridBrevik::InstalaGanchoPintura(TcxCustomGridView *view)
{
    // The filter goes on the tree's viewport for table views, on the chart view's viewport
    // otherwise, and always on the site, so eventFilter sees the paint events of whatever shows
    // the view.
    QWidget *site = view->Site();
    if (auto *tabela = qobject_cast<TcxGridDBTableView *>(view))
        tabela->TreeView()->viewport()->installEventFilter(this);
    else if (auto *grafico = qobject_cast<QAbstractScrollArea *>(site->findChild<QChartView *>()))
        grafico->viewport()->installEventFilter(this);
    site->installEventFilter(this);
}

void TcxDBGridBrevik::AtualizaAbas()
{
    // The active level is remembered before the pages are cleared, and signals are blocked so the
    // removals do not each emit currentChanged; a single ActiveViewChanged is emitted at the end.
    TcxGridLevel *ativo = ActiveLevel();
    const QSignalBlocker bloqueio(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (auto *lvl : m_levels) {
        if (!lvl->Visible() || !lvl->GridView())
            continue;
        m_tabs->addTab(lvl->GridView()->Site(), lvl->Caption());
    }
    for (auto *lvl : m_levels)
        if (lvl->GridView() && !lvl->Visible())
            lvl->GridView()->Site()->hide();
    // When the former active level is now hidden, the tab widget's own choice of current page
    // after the rebuild stands.
    if (ativo && ativo->Visible())
        m_tabs->setCurrentWidget(ativo->GridView()->Site());
    // Reapplies the tab-bar choice stored by SetDetailTabsTop after the rebuild.
    m_tabs->tabBar()->setVisible(m_tabsTopo);
    emit ActiveViewChanged();
}

TcxCustomGridView *TcxDBGridBrevik::FindView(const QString &name) const
{
    // Names are compared without case; the first match in creation order wins.
    for (auto *lvl : m_levels)
        if (lvl->GridView() && lvl->GridView()->Name().compare(name, Qt::CaseInsensitive) == 0)
            return lvl->GridView();
    return nullptr;
}

TcxGridLevel *TcxDBGridBrevik::LevelOf(const TcxCustomGridView *view) const
{
    for (auto *lvl : m_levels)
        if (lvl->GridView() == view)
            return lvl;
    return nullptr;
}

TcxGridLevel *TcxDBGridBrevik::ActiveLevel() const
{
    // Returns null when there is no tab, for example before any level with a view exists.
    QWidget *atual = m_tabs->currentWidget();
    for (auto *lvl : m_levels)
        if (lvl->GridView() && lvl->Visible() && lvl->GridView()->Site() == atual)
            return lvl;
    return nullptr;
}

void TcxDBGridBrevik::SetActiveLevel(TcxGridLevel *level)
{
    if (!level || !level->GridView())
        return;
    // The level is made visible first so that its site is among the pages when it is made current.
    if (!level->Visible())
        level->SetVisible(true);
    m_tabs->setCurrentWidget(level->GridView()->Site());
}

TcxCustomGridView *TcxDBGridBrevik::ActiveView() const
{
    TcxGridLevel *lvl = ActiveLevel();
    return lvl ? lvl->GridView() : nullptr;
}

void TcxDBGridBrevik::SetDetailTabsTop(bool v)
{
    m_tabsTopo = v;
    m_tabs->tabBar()->setVisible(v);
}

// ---------------------------------------------------------------------------
// Parent form

QString TcxDBGridBrevik::BuscaNomeFormPai() const
{
    QWidget *form = BuscaFormPai();
    return form ? form->objectName() : QString();
}

// A grid is often built inside a page that joins its form later (the main
// form's result page): the name found at creation is then the page's. Unless
// a caller set a name of its own, the form is looked up again whenever a
// layout is read or saved, so that layouts are kept under the form that holds
// the grid by then ("FRMPRINCIPAL" for the main form).
QString TcxDBGridBrevik::NomeFormLayout()
{
    // Example: if a caller sets NomeFormPai to a name that differs from m_nomeFormEncontrado, that
    // name is kept; otherwise the form is looked up again and both fields follow it.
    if (NomeFormPai.isEmpty() || NomeFormPai == m_nomeFormEncontrado) {
        NomeFormPai = BuscaNomeFormPai();
        m_nomeFormEncontrado = NomeFormPai;
        FormPai = BuscaFormPai();
    }
    return NomeFormPai;
}

QWidget *TcxDBGridBrevik::BuscaFormPai() const
{
    // The form that holds the grid is the window its widget tree ends in.
    QWidget *w = window();
    // window() returns the widget itself when it has no parent, so a grid that is not yet placed
    // has no form and an empty form name.
    return w == this ? nullptr : w;
}

QString TcxDBGridBrevik::Msg(const char *pt, const char *es) const
{
    // Any fIdioma other than 2 gives the Portuguese text; the literals are UTF-8.
    return QString::fromUtf8(fIdioma == 2 ? es : pt);
}

// ---------------------------------------------------------------------------
// Styles and options

void TcxDBGridBrevik::SetarVariaveisPadrao()
{
    cxEstiloTitulo->SetColor(cx::clDefault);
    cxEstiloGrupo->SetColor(cx::clDefault);
    cxEstiloLinha->SetColor(cx::clDefault);
    cxEstiloTotalTitulo->SetColor(cx::clDefault);
    cxEstiloGraficoLegenda->SetTag(0);
    // Passing false keeps AjustaPropriedadesDefault from calling back here, so the two never loop.
    AjustaPropriedadesDefault(false);
}

bool TcxDBGridBrevik::PosicoesLegenda(int setting, TcxGridChartValueCaptionPosition (&pos)[5])
{
    using P = TcxGridChartValueCaptionPosition;
    // The five entries are, in order, the column, bar, pie, line and area diagram positions, as
    // AjustaPropriedadesDefault applies them; a setting outside 0 to 4 returns false and leaves
    // the positions unchanged.
    switch (setting) {
    case 0:
        for (auto &p : pos)
            p = P::cppNone;
        return true;
    case 1:
        for (auto &p : pos)
            p = P::cppCenter;
        return true;
    case 2:
        pos[0] = P::cppInsideBase;
        pos[1] = P::cppInsideBase;
        pos[2] = P::cppOutsideEnd;
        pos[3] = P::cppBelow;
        pos[4] = P::cppBelow;
        return true;
    case 3:
        pos[0] = P::cppInsideEnd;
        pos[1] = P::cppInsideEnd;
        pos[2] = P::cppInsideEnd;
        pos[3] = P::cppAbove;
        pos[4] = P::cppAbove;
        return true;
    case 4:
        pos[0] = P::cppOutsideEnd;
        pos[1] = P::cppOutsideEnd;
        pos[2] = P::cppOutsideEndWithLeaderLines;
        pos[3] = P::cppLeft;
        pos[4] = P::cppLeft;
        return true;
    default:
        return false;
    }
}

void TcxDBGridBrevik::AjustaPropriedadesDefault(bool bLcReiniciaCores)
{
    // Only the active view is adjusted; table views get the shared styles again and chart views
    // get the caption positions of LegendaValor.
    TcxCustomGridView *view = ActiveView();
    if (auto *tabela = qobject_cast<TcxGridDBTableView *>(view)) {
        if (bLcReiniciaCores)
            SetarVariaveisPadrao();
        tabela->SetStyleContent(cxEstiloLinha);
        tabela->SetStyleFooter(cxEstiloTotalTitulo);
        tabela->SetStyleGroup(cxEstiloGrupo);
        tabela->SetStyleHeader(cxEstiloTitulo);
    }
    if (auto *grafico = qobject_cast<TcxGridDBChartView *>(view)) {
        TcxGridChartValueCaptionPosition pos[5];
        if (PosicoesLegenda(LegendaValor(), pos)) {
            grafico->SetValueCaptionPosition(TcxGridChartDiagramKind::dkColumn, pos[0]);
            grafico->SetValueCaptionPosition(TcxGridChartDiagramKind::dkBar, pos[1]);
            grafico->SetValueCaptionPosition(TcxGridChartDiagramKind::dkPie, pos[2]);
            grafico->SetValueCaptionPosition(TcxGridChartDiagramKind::dkLine, pos[3]);
            grafico->SetValueCaptionPosition(TcxGridChartDiagramKind::dkArea, pos[4]);
        }
    }
}

void TcxDBGridBrevik::AjustaZebra(bool Value)
{
    // The flag is stored so later CreateTableView calls use it too.
    fZebrar = Value;
    if (auto *tabela = qobject_cast<TcxGridDBTableView *>(ActiveView()))
        tabela->SetStyleContentOdd(Value ? cxEstiloZebrado : cxEstiloNormal);
}

void TcxDBGridBrevik::SetarPadraoGraficoBrevik(TcxGridDBChartView *grafico)
{
    if (!grafico)
        return;
    grafico->SetLegendPosition(TcxGridChartLegendPosition::cppNone);
    grafico->SetToolBox(false, true, true);
    // This shows the tab bar for all levels, not just the chart's.
    SetDetailTabsTop(true);
}

// ---------------------------------------------------------------------------
// Layout streams

QByteArray TcxDBGridBrevik::StreamLayout(const TcxCustomGridView *view) const
{
    if (!view)
        return {};
    const QByteArray json = QJsonDocument(view->GravaLayout()).toJson(QJsonDocument::Compact);
    // Example: a 42-byte JSON text is stored as the marker, "42", a line feed and the 42 bytes. A
    // null view gives an empty array, so the blob is then just the tag block.
    return kMarcaLayout + QByteArray::number(json.size()) + '\n' + json;
}

QByteArray TcxDBGridBrevik::StreamLayout() const
{
    return StreamLayout(ActiveView());
}

QByteArray TcxDBGridBrevik::BlobConfiguracao() const
{
    // The tag block holds only tags, colour names, hexadecimal digits and numbers, so the Latin-1
    // conversion keeps it intact.
    return StreamLayout() + StringConfigAuxiliar().toLatin1();
}

namespace {

bool LeStream(const QByteArray &blob, QJsonObject &layout)
{
    if (!blob.startsWith(kMarcaLayout))
        return false;
    const int inicio = kMarcaLayout.size();
    const int fimLinha = blob.indexOf('\n', inicio);
    if (fimLinha < 0)
        return false;
    bool ok = false;
    // The length runs from the end of the marker to the first line feed after it.
    const qint64 tamanho = blob.mid(inicio, fimLinha - inicio).toLongLong(&ok);
    // Compared with what is left after the header, so that no length can
    // overflow the sum.
    if (!ok || tamanho < 0 || tamanho > blob.size() - (fimLinha + 1))
        return false;
    QJsonParseError erro;
    // Only the declared number of bytes is parsed, so the tag block that follows the JSON is
    // ignored.
    const QJsonDocument doc = QJsonDocument::fromJson(blob.mid(fimLinha + 1, tamanho), &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    layout = doc.object();
    return true;
}

} // namespace

bool TcxDBGridBrevik::StreamReconhecido(const QByteArray &blob)
{
    QJsonObject layout;
    // The stream is fully parsed here, not just checked for the marker.
    return LeStream(blob, layout);
}

bool TcxDBGridBrevik::AplicaStreamLayout(TcxCustomGridView *view, const QByteArray &blob)
{
    QJsonObject layout;
    // An unrecognised blob returns false before the view is touched.
    if (!view || !LeStream(blob, layout))
        return false;
    // Columns missing from the stored layout stay hidden.
    if (auto *tabela = qobject_cast<TcxGridDBTableView *>(view))
        for (int i = 0; i < tabela->ColumnCount(); ++i)
            tabela->Columns(i)->SetVisible(false);
    view->RestauraLayout(layout, true);
    return true;
}

// ---------------------------------------------------------------------------
// Tag block

QString TcxDBGridBrevik::StringConfigAuxiliar() const
{
    // Each tag is later found by its name, so the order of the lines does not matter to
    // AplicaConfiguracaoAuxiliar.
    const QString fim = QStringLiteral("\r\n");
    QString s;
    s += QStringLiteral("<CONFIGURACAO>") + fim;
    s += QStringLiteral("<COR-BKG-TITULO>") + cx::ColorToString(cxEstiloTitulo->Color()) +
         QStringLiteral("</COR-BKG-TITULO>") + fim;
    s += QStringLiteral("<COR-BKG-GRUPO>") + cx::ColorToString(cxEstiloGrupo->Color()) +
         QStringLiteral("</COR-BKG-GRUPO>") + fim;
    s += QStringLiteral("<COR-BKG-LINHA>") + cx::ColorToString(cxEstiloLinha->Color()) +
         QStringLiteral("</COR-BKG-LINHA>") + fim;
    s += QStringLiteral("<COR-BKG-TOTTITULO>") + cx::ColorToString(cxEstiloTotalTitulo->Color()) +
         QStringLiteral("</COR-BKG-TOTTITULO>") + fim;
    s += QStringLiteral("<LEG-BKG-VALOR>") + QString::number(LegendaValor()) + QStringLiteral("</LEG-BKG-VALOR>") + fim;
    s += QStringLiteral("</CONFIGURACAO>") + fim;
    return s;
}

QString TcxDBGridBrevik::ObtemTagConfiguracao(const QString &StrStream, const QString &sLcTagIni)
{
    const QString abre = QLatin1Char('<') + sLcTagIni + QLatin1Char('>');
    // Only the first occurrence of a tag is used.
    const int pos = StrStream.indexOf(abre);
    if (pos < 0)
        return sLcTagIni == QLatin1String("LEG-BKG-VALOR") ? QStringLiteral("0") : QStringLiteral("clDefault");
    const int inicio = pos + abre.size();
    const int fim = StrStream.indexOf(QStringLiteral("</") + sLcTagIni + QLatin1Char('>'), inicio);
    // Without a closing tag the rest of the text is taken.
    return fim < 0 ? StrStream.mid(inicio) : StrStream.mid(inicio, fim - inicio);
}

void TcxDBGridBrevik::AplicaConfiguracaoAuxiliar(const QByteArray &stream)
{
    // Latin-1 maps every byte to one character, so a binary layout part ahead
    // of the block cannot break the search.
    const QString texto = QString::fromLatin1(stream);
    const int pos = texto.indexOf(QStringLiteral("<CONFIGURACAO>"));
    if (pos < 0)
        return;
    // The last two characters, the final CR and LF, are dropped; std::max keeps the length from
    // going negative.
    const QString bloco = texto.mid(pos, std::max<qsizetype>(0, texto.size() - pos - 2));
    // StringToColor throws on text that is neither a name nor a number; colours applied before
    // that point stay set.
    cxEstiloTitulo->SetColor(cx::StringToColor(ObtemTagConfiguracao(bloco, QStringLiteral("COR-BKG-TITULO"))));
    cxEstiloTotalTitulo->SetColor(cx::StringToColor(ObtemTagConfiguracao(bloco, QStringLiteral("COR-BKG-TOTTITULO"))));
    cxEstiloGrupo->SetColor(cx::StringToColor(ObtemTagConfiguracao(bloco, QStringLiteral("COR-BKG-GRUPO"))));
    cxEstiloLinha->SetColor(cx::StringToColor(ObtemTagConfiguracao(bloco, QStringLiteral("COR-BKG-LINHA"))));
    const QString legenda = ObtemTagConfiguracao(bloco, QStringLiteral("LEG-BKG-VALOR"));
    bool ok = false;
    const int valor = legenda.toInt(&ok);
    // A non-numeric setting throws and leaves the legend tag and the views as they were.
    if (!ok)
        throw rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(legenda));
    cxEstiloGraficoLegenda->SetTag(valor);
    // The new colours and caption setting are applied to the active view.
    AjustaPropriedadesDefault(false);
}

// ---------------------------------------------------------------------------
// Layout records

QString TcxDBGridBrevik::CondicaoComum(const QString &view) const
{
    // It uses NomeFormPai as it stands, so the callers run NomeFormLayout first. Example: user 7,
    // form "frmPrincipal", view "tvVendas" and counter 0 give USUARIO 7, NOME_UNIT FRMPRINCIPAL
    // and NOME_GRID TVVENDAS, both quoted by rtl::QuotedStr, and CONTADOR 0.
    return QStringLiteral("where USUARIO   = ") + QString::number(fUsuario) + QStringLiteral(" and NOME_UNIT = ") +
           rtl::QuotedStr(NomeFormPai.toUpper()) + QStringLiteral(" and NOME_GRID = ") + rtl::QuotedStr(view.toUpper()) +
           QStringLiteral(" and CONTADOR  = ") + QString::number(fContador);
}

bool TcxDBGridBrevik::GravaPadraoGrid(bool bLcSomenteUpdate)
{
    return ProtegidoComTitulo(Msg("Erro ao gravar as configurações da grade!", "¡Error al grabar las configuraciones de la grada!"),
                     [&]() -> bool {
        NomeFormLayout();
        fTecnologia = TecnologiaPadrao;
        TcxCustomGridView *view = ActiveView();
        if (!view)
            return false;
        // Counter 0 is the default record, so it gets the fixed description instead of the view's
        // name.
        QString descricao = view->Name().toUpper();
        if (fContador == 0)
            descricao = Msg("CONFIGURAÇÃO PADRÃO", "CONFIGURACIÓN PATRÓN");
        // Without a view or connection it returns false without reporting anything.
        if (!fSQLConnection)
            return false;
        sdsAux->SetSQLConnection(fSQLConnection);
        // Declared after the connection is set, so every exit below, including the rethrow after a
        // rollback, leaves sdsAux reset.
        LimpaSds limpa{sdsAux};

        const QByteArray blob = StreamLayout(view) + StringConfigAuxiliar().toLatin1();
        const QString cond = CondicaoComum(view->Name());
        // An update-only save changes an existing row and does nothing when there is none, yet
        // still returns true.
        if (bLcSomenteUpdate) {
            Executa(sdsAux, QStringLiteral("update GER_GRID_USUARIO set CONFIGURACAO = :CONFIGURACAO  ") + cond,
                    {{QStringLiteral("CONFIGURACAO"), blob}});
            return true;
        }
        // Delete and insert go together: a failed insert must leave the
        // previous layout in place, never none. When the caller already has a
        // transaction open on the connection, the statements join it.
        TDBXTransaction *transacao = nullptr;
        if (!fSQLConnection->InTransaction())
            transacao = fSQLConnection->BeginTransaction();
        try {
            Executa(sdsAux, QStringLiteral("delete from GER_GRID_USUARIO ") + cond);
            Executa(sdsAux,
                    QStringLiteral("insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONFIGURACAO, CONTADOR, "
                                   "DES_CONFIGURACAO) values (:USUARIO, :NOMEUNIT, :NOMEGRID, :CONFIGURACAO, :CONTADOR, "
                                   ":DESCONF)"),
                    {{QStringLiteral("USUARIO"), fUsuario},
                     {QStringLiteral("NOMEUNIT"), NomeFormPai.toUpper()},
                     {QStringLiteral("NOMEGRID"), view->Name().toUpper()},
                     {QStringLiteral("CONFIGURACAO"), blob},
                     {QStringLiteral("CONTADOR"), fContador},
                     {QStringLiteral("DESCONF"), descricao.toUpper()}});
            if (transacao)
                fSQLConnection->CommitFreeAndNil(transacao);
        } catch (...) {
            if (transacao)
                fSQLConnection->RollbackFreeAndNil(transacao);
            throw;
        }
        return true;
    });
}

bool TcxDBGridBrevik::RestauraPadraoGrid()
{
    const bool resultado =
        ProtegidoComTitulo(Msg("Erro ao restaurar as configurações da grade!", "¡Error al restaurar las configuraciones de la grada!"),
                  [&]() -> bool {
        NomeFormLayout();
        fTecnologia = TecnologiaPadrao;
        // A connection that is absent or closed gives false, and AfterRestore is then not called.
        if (!fSQLConnection || !fSQLConnection->Connected())
            return false;
        TcxCustomGridView *view = ActiveView();
        if (view) {
            sdsAux->SetSQLConnection(fSQLConnection);
            LimpaSds limpa{sdsAux};
            sdsAux->Close();
            sdsAux->SetCommandText(QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO ") +
                                   CondicaoComum(view->Name()));
            sdsAux->Open();
            // With no matching row nothing changes, but the call still counts as a success and
            // AfterRestore runs.
            if (!sdsAux->IsEmpty()) {
                const QByteArray blob = sdsAux->FieldByName(QStringLiteral("CONFIGURACAO"))->AsBytes();
                // The blob has already been copied out, so the dataset can close before anything
                // is applied.
                sdsAux->Close();
                // Colours are reset before the tag block applies, and the block is applied before
                // the layout stream.
                SetarVariaveisPadrao();
                AplicaConfiguracaoAuxiliar(blob);
                // A layout part we do not recognise is skipped: the view
                // stays as it is and only the tag block applies.
                AplicaStreamLayout(view, blob);
            }
        }
        return true;
    });
    if (resultado)
        AfterRestoreConf(this);
    return resultado;
}

void TcxDBGridBrevik::AfterRestoreConf(QObject *sender)
{
    // AfterRestore is optional; with none set nothing happens.
    if (AfterRestore)
        AfterRestore(sender);
}

// ---------------------------------------------------------------------------
// Designed layout and first paint

void TcxDBGridBrevik::RestauraConfiguracaoPadrao()
{
    ProtegidoComTitulo(Msg("Erro ao restaurar a configuração padrão da grade!",
                  "¡Error al restaurar la configuración patrón de la grada!"),
              [&]() {
        TcxCustomGridView *view = ActiveView();
        if (!view)
            return;
        const QString marca = QLatin1Char('<') + view->Name() + QLatin1Char('>');
        if (sPvListaAbasCriadas.contains(marca))
            return;
        // The compact JSON is UTF-8, so LimpaConfiguracao gets the same bytes back with toUtf8.
        const QString texto = QString::fromUtf8(StreamLayout(view));
        sPvConfiguracoes += QStringLiteral("<INICIO-") + view->Name() + QLatin1Char('>') + texto +
                            QStringLiteral("<FIM-") + view->Name() + QLatin1Char('>');
        // The view counts as captured before the saved default is applied: a
        // failing restore must not capture (and report) again at every paint.
        sPvListaAbasCriadas += marca;
        const int contador = fContador;
        // The saved default is the counter-0 record, so the counter is switched for the read and
        // put back on both paths.
        fContador = 0;
        try {
            RestauraPadraoGrid();
        } catch (...) {
            fContador = contador;
            throw;
        }
        fContador = contador;
    });
}

void TcxDBGridBrevik::LimpaConfiguracao()
{
    ProtegidoComTitulo(Msg("Erro ao limpar as configurações da grade!", "¡Error al limpiar las configuraciones de la grada!"),
              [&]() {
        TcxCustomGridView *view = ActiveView();
        if (!view)
            return;
        const QString marca = QLatin1Char('<') + view->Name() + QLatin1Char('>');
        // Only views captured at their first paint can be reset; the database is not touched.
        if (!sPvListaAbasCriadas.contains(marca))
            return;
        // The start and end markers include the closing '>', so a view named "tv" cannot match the
        // markers of "tv2".
        const QString ini = QStringLiteral("<INICIO-") + view->Name() + QLatin1Char('>');
        const QString fim = QStringLiteral("<FIM-") + view->Name() + QLatin1Char('>');
        const int p1 = sPvConfiguracoes.indexOf(ini);
        const int p2 = sPvConfiguracoes.indexOf(fim);
        if (p1 < 0 || p2 < 0)
            return;
        const QByteArray stream = sPvConfiguracoes.mid(p1 + ini.size(), p2 - p1 - ini.size()).toUtf8();
        AplicaStreamLayout(view, stream);
        cxEstiloTitulo->SetColor(cx::clDefault);
        cxEstiloGrupo->SetColor(cx::clDefault);
        cxEstiloLinha->SetColor(cx::clDefault);
        cxEstiloTotalTitulo->SetColor(cx::clDefault);
        cxEstiloGraficoLegenda->SetTag(0);
    });
}

bool TcxDBGridBrevik::eventFilter(QObject *watched, QEvent *event)
{
    // m_restaurandoPadrao blocks re-entry while a restore causes further paints, and
    // RestauraConfig turns the capture off entirely.
    if (event->type() == QEvent::Paint && RestauraConfig && !m_restaurandoPadrao) {
        TcxCustomGridView *view = ActiveView();
        if (view && !sPvListaAbasCriadas.contains(QLatin1Char('<') + view->Name() + QLatin1Char('>'))) {
            m_restaurandoPadrao = true;
            try {
                RestauraConfiguracaoPadrao();
            } catch (const std::exception &e) {
                // Painting cannot report: the message goes out once the event
                // loop is back.
                const QString texto = MensagemExcecao(e);
                // The message is deferred to the application object, so the paint in progress
                // finishes first.
                QTimer::singleShot(0, qApp, [texto]() { ui::DialogService().ShowException(texto); });
            }
            m_restaurandoPadrao = false;
        }
    }
    // The event always goes on to the base filter, so painting is never blocked here.
    return QWidget::eventFilter(watched, event);
}
