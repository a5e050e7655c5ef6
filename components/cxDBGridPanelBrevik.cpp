/*
 * A button bar that drives an attached TcxDBGridBrevik: it exports, prints, saves and restores the
 * user's layout records, collapses or expands groups and brings a chart level to the front.
 * SetcxDBGridBrevik attaches the grid, and the button actions first check through GradeAssociada
 * that one is attached. Exports and printing also ask for a function right (339 or 340). Export,
 * print and line-by-line expansion are handed to an IExportacaoGrade chosen by Exportacao. Mouse
 * movement over the buttons passes through the event filter and rebuilds the right-click menus of
 * saved layouts whenever the active view has changed, so those menus always list the layouts of
 * the view in front.
 */
#include "components/cxDBGridPanelBrevik.h"
#include "components/SlotProtegido.h"

#include "components/TrabalhoCancelavel.h"
#include "components/uMntcxDBGridConfiguracao.h"
#include "framework/UVariaveis.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/CursorEspera.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QToolButton>

static void IniciaRecursosGlifos()
{
    // The glyphs live in a static library: their resources must be registered
    // by hand.
    Q_INIT_RESOURCE(cxDBGridBrevik);
}

namespace {

// A function-local static is initialised on its first call, so this process-wide default exists
// whenever any panel asks for it; DefineExportacaoPadrao replaces it for every panel at once.
std::shared_ptr<IExportacaoGrade> &ExportacaoPadrao()
{
    static std::shared_ptr<IExportacaoGrade> e;
    return e;
}

// Process-wide permission callback; while it is empty, TemPermissao falls back to querying
// GER_FUNCAO_USUARIO.
TcxDBGridPanelBrevik::TVerificaPermissao &VerificaPermissaoPadrao()
{
    static TcxDBGridPanelBrevik::TVerificaPermissao f;
    return f;
}

// The hourglass while an export runs, back on every exit.
void ComCursorEspera(const std::function<void()> &trabalho)
{
    const ui::TCursorEspera espera;
    trabalho();
}

// Buttons are 29 wide with a 2-pixel gap, so each next button starts 31 pixels further on: 5, 36,
// 67 and so on.
constexpr int kLarguraBotao = 29;
constexpr int kAlturaBotao = 25;
constexpr int kTopoBotao = 4;

} // namespace

// ---------------------------------------------------------------------------

TPanelMensagemGrade::TPanelMensagemGrade(QWidget *parent)
    : QLabel(parent)
{
}

// The base handler runs first, then Clicado; the constructor turns that signal into m_cancelado,
// so a click on the message strip is how a user asks a running job to stop.
void TPanelMensagemGrade::mousePressEvent(QMouseEvent *e)
{
    QLabel::mousePressEvent(e);
    emit Clicado();
}

// ---------------------------------------------------------------------------

TcxDBGridPanelBrevik::TcxDBGridPanelBrevik(QWidget *owner, const QString &name)
    : QWidget(owner)
{
    // Must run before AjustaGlifos at the end of the constructor, which loads every icon from
    // ":/glifos/".
    IniciaRecursosGlifos();
    setObjectName(name);
    m_cancelado = false;
    setAttribute(Qt::WA_AlwaysShowToolTips);
    resize(285, 33);
    Tecnologia = TecnologiaPadrao;
    RemoteServer = RemoteServerPadrao;

    // Used only by TemPermissao; it is reopened with the grid's connection for each check.
    m_sdsPermissao = new TSQLDataSet(this);
    m_sdsPermissao->setObjectName(QStringLiteral("sdsPermissao"));
    m_sdsPermissao->SetGetMetadata(false);

    // Covers the whole panel while shown and starts hidden.
    fPanelMsg = new TPanelMensagemGrade(this);
    fPanelMsg->setObjectName(QStringLiteral("fPanelMsg"));
    fPanelMsg->setGeometry(0, 0, width(), height());
    fPanelMsg->setAlignment(Qt::AlignCenter);
    fPanelMsg->setAutoFillBackground(true);
    fPanelMsg->hide();
    connect(fPanelMsg, &TPanelMensagemGrade::Clicado, this,
            Protegido([this]() { m_cancelado = true; }));

    fImgGrid = new QLabel(this);
    fImgGrid->setObjectName(QStringLiteral("fImgGrid"));
    fImgGrid->setGeometry(5, 10, 16, 15);
    // The grid-switch menu opens both on a right click here and on a left press caught in
    // eventFilter.
    fImgGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    fImgGrid->setMouseTracking(true);
    // The filter turns mouse movement over the image into a refresh of the layout menus.
    fImgGrid->installEventFilter(this);
    connect(fImgGrid, &QWidget::customContextMenuRequested, this, Protegido([this]() {
        if (m_menuGrades && !m_menuGrades->isEmpty())
            m_menuGrades->popup(QCursor::pos());
    }));

    // Each button is wired to its member function by CriaBotao; the row built below is only the
    // first placement, and AplicaPanelSimples moves the buttons again later.
    fBtnDefault = CriaBotao(QStringLiteral("fBtnDefault"), &TcxDBGridPanelBrevik::AbreManutencao);
    fBtnExcel = CriaBotao(QStringLiteral("fBtnExcel"), &TcxDBGridPanelBrevik::ClickExcel);
    fBtnHTML = CriaBotao(QStringLiteral("fBtnHTML"), &TcxDBGridPanelBrevik::ClickHTML);
    fBtnImprimir = CriaBotao(QStringLiteral("fBtnImprimir"), &TcxDBGridPanelBrevik::ClickImprimir);
    fBtnSalvarConf = CriaBotao(QStringLiteral("fBtnSalvarConf"), &TcxDBGridPanelBrevik::ClickSalvarConf);
    fBtnRestaurarConf = CriaBotao(QStringLiteral("fBtnRestaurarConf"), &TcxDBGridPanelBrevik::ClickRestaurarConf);
    fBtnAgrupa = CriaBotao(QStringLiteral("fBtnAgrupa"), &TcxDBGridPanelBrevik::ClickAgrupa);
    fBtnDesagrupa = CriaBotao(QStringLiteral("fBtnDesagrupa"), &TcxDBGridPanelBrevik::ClickDesagrupa);
    fBtnGrafico = CriaBotao(QStringLiteral("fBtnGrafico"), &TcxDBGridPanelBrevik::MostraGrafico);
    // Nine buttons from x = 5 put the last one at 5 + 8 × 31 = 253, ending at 282, inside the
    // 285-pixel width.
    int x = 5;
    for (QToolButton *b : {fBtnDefault, fBtnExcel, fBtnHTML, fBtnImprimir, fBtnSalvarConf, fBtnRestaurarConf, fBtnAgrupa,
                           fBtnDesagrupa, fBtnGrafico}) {
        b->setGeometry(x, kTopoBotao, kLarguraBotao, kAlturaBotao);
        x += kLarguraBotao + 2;
    }

    m_menuAbrir = new QMenu(this);
    m_menuAbrir->setObjectName(QStringLiteral("fMenuAbrir"));
    m_menuGravar = new QMenu(this);
    m_menuGravar->setObjectName(QStringLiteral("fMenuGravar"));
    m_menuGrades = new QMenu(this);
    m_menuGrades->setObjectName(QStringLiteral("fMenuGrades"));
    m_menuExcel = new QMenu(this);
    m_menuExcel->setObjectName(QStringLiteral("fMenuExcel"));
    // This menu is shown only in single-line mode, when the spreadsheet button pops it up instead
    // of exporting directly.
    connect(m_menuExcel->addAction(QStringLiteral("Exportação padrão")), &QAction::triggered, this,
            Protegido([this]() { ClickExcel(); }));
    connect(m_menuExcel->addAction(QStringLiteral("Exportação em linha única")), &QAction::triggered, this,
            Protegido([this]() { ClickExcelLinhaUnica(); }));

    // Runs last because it sets an icon on every button created above.
    AjustaGlifos();
}

TcxDBGridPanelBrevik::~TcxDBGridPanelBrevik() = default;

// Creates one bar button. A left click calls the given member function. A right click opens the
// open or save menu, but only on the restore or save button, and only while LigaMenu has linked
// that menu.
QToolButton *TcxDBGridPanelBrevik::CriaBotao(const QString &nome, void (TcxDBGridPanelBrevik::*clique)())
{
    auto *b = new QToolButton(this);
    b->setObjectName(nome);
    b->setAutoRaise(true);
    b->setIconSize(QSize(16, 16));
    b->setMouseTracking(true);
    b->installEventFilter(this);
    b->setContextMenuPolicy(Qt::CustomContextMenu);
    // nome is captured by value and compared on each click, so the Excel button's behaviour
    // follows m_expExcelRegistroUnico at click time.
    connect(b, &QToolButton::clicked, this, Protegido([this, clique, nome]() {
        // The spreadsheet button offers a menu in single-line mode.
        if (nome == QLatin1String("fBtnExcel") && m_expExcelRegistroUnico) {
            m_menuExcel->popup(QCursor::pos());
            return;
        }
        (this->*clique)();
    }));
    connect(b, &QWidget::customContextMenuRequested, this, Protegido([this, b]() {
        if (b == fBtnRestaurarConf && m_menuAbrirLigado)
            m_menuAbrir->popup(QCursor::pos());
        else if (b == fBtnSalvarConf && m_menuGravarLigado)
            m_menuGravar->popup(QCursor::pos());
    }));
    return b;
}

void TcxDBGridPanelBrevik::DefineExportacaoPadrao(std::shared_ptr<IExportacaoGrade> e)
{
    ExportacaoPadrao() = std::move(e);
}

void TcxDBGridPanelBrevik::DefineVerificaPermissaoPadrao(TVerificaPermissao f)
{
    VerificaPermissaoPadrao() = std::move(f);
}

// Resolution order: the panel's own export object, then the process-wide default, then the
// built-in one. Null comes back only when m_exportacaoAtribuida is set and neither of the first
// two exists; callers then show an error.
IExportacaoGrade *TcxDBGridPanelBrevik::Exportacao() const
{
    if (m_exportacao)
        return m_exportacao.get();
    if (ExportacaoPadrao())
        return ExportacaoPadrao().get();
    return m_exportacaoAtribuida ? nullptr : ExportacaoGradeEmbutida();
}

// Language 2 selects the Spanish text; every other value gives Portuguese.
QString TcxDBGridPanelBrevik::Msg(const char *pt, const char *es) const
{
    return QString::fromUtf8(m_idioma == 2 ? es : pt);
}

void TcxDBGridPanelBrevik::Erro(const QString &texto)
{
    ui::MessageDlg(texto, ui::mtError, ui::mbOK);
}

// ---------------------------------------------------------------------------
// Properties

void TcxDBGridPanelBrevik::SetcxDBGridBrevik(TcxDBGridBrevik *grade)
{
    m_grade = grade;
    // Clearing the last view name makes the next mouse move rebuild both layout menus for the
    // newly attached grid.
    m_ultimaView.clear();
    AjustaOpcoesAgrupamento();
    AplicaPanelSimples(m_panelSimples);
    // The tooltip is the help keyword, or the grid's name when that keyword is empty; it is empty
    // when no grid is attached.
    const QString dica = grade ? (grade->HelpKeyword().isEmpty() ? grade->objectName() : grade->HelpKeyword()) : QString();
    setToolTip(dica);
    fImgGrid->setToolTip(dica);
    AjustaGlifos();
    // Reset so that AjustaTextos writes the texts again in the new grid's language.
    m_textosFeitos = false;
    AjustaTextos();
}

void TcxDBGridPanelBrevik::SetComponentePaiGrid(QWidget *c)
{
    // The grid-switch menu lists the grids found under this component, so it is rebuilt, and the
    // buttons placed again after it.
    m_componentePai = c;
    MontaMenuGrades();
    AplicaPanelSimples(m_panelSimples);
}

void TcxDBGridPanelBrevik::SetPopUpImprimir(QMenu *m)
{
    m_popUpImprimir = m;
    AjustaGlifos();
}

void TcxDBGridPanelBrevik::SetVisibleBtnGrafico(bool v)
{
    m_visibleBtnGrafico = v;
    fBtnGrafico->setVisible(v);
    AjustaGlifos();
}

bool TcxDBGridPanelBrevik::EnableDefault() const { return fBtnDefault->isEnabled(); }
void TcxDBGridPanelBrevik::SetEnableDefault(bool v) { fBtnDefault->setEnabled(v); }
bool TcxDBGridPanelBrevik::EnableExcel() const { return fBtnExcel->isEnabled(); }
void TcxDBGridPanelBrevik::SetEnableExcel(bool v) { fBtnExcel->setEnabled(v); }
bool TcxDBGridPanelBrevik::EnableHTML() const { return fBtnHTML->isEnabled(); }
void TcxDBGridPanelBrevik::SetEnableHTML(bool v) { fBtnHTML->setEnabled(v); }
bool TcxDBGridPanelBrevik::EnableImprimir() const { return fBtnImprimir->isEnabled(); }
void TcxDBGridPanelBrevik::SetEnableImprimir(bool v) { fBtnImprimir->setEnabled(v); }
bool TcxDBGridPanelBrevik::EnableSalvarConf() const { return fBtnSalvarConf->isEnabled(); }
void TcxDBGridPanelBrevik::SetEnableSalvarConf(bool v) { fBtnSalvarConf->setEnabled(v); }
bool TcxDBGridPanelBrevik::EnableRestaurarConf() const { return fBtnRestaurarConf->isEnabled(); }
void TcxDBGridPanelBrevik::SetEnableRestaurarConf(bool v) { fBtnRestaurarConf->setEnabled(v); }
bool TcxDBGridPanelBrevik::EnableAgrupa() const { return fBtnAgrupa->isEnabled(); }
void TcxDBGridPanelBrevik::SetEnableAgrupa(bool v) { fBtnAgrupa->setEnabled(v); }
bool TcxDBGridPanelBrevik::EnableDesagrupa() const { return fBtnDesagrupa->isEnabled(); }
void TcxDBGridPanelBrevik::SetEnableDesagrupa(bool v) { fBtnDesagrupa->setEnabled(v); }
bool TcxDBGridPanelBrevik::EnableGrafico() const { return fBtnGrafico->isEnabled(); }
void TcxDBGridPanelBrevik::SetEnableGrafico(bool v) { fBtnGrafico->setEnabled(v); }

bool TcxDBGridPanelBrevik::PanelSimples() const
{
    // Read from the buttons rather than from m_panelSimples: in simple mode the group button is
    // always hidden.
    return fBtnAgrupa->isHidden();
}

void TcxDBGridPanelBrevik::SetPanelSimples(bool v)
{
    m_panelSimples = v;
    AplicaPanelSimples(v);
}

// Simple mode keeps four buttons in a row and parks the other five at y = -50, hidden. Full mode
// lines up all nine.
void TcxDBGridPanelBrevik::AplicaPanelSimples(bool v)
{
    // Called first because it decides whether the grid image is visible, and that sets where the
    // row starts. With the image at x 5 and width 16, the first button goes to 23; without the
    // image it goes to 5.
    MontaMenuGrades();
    // A first button parked above the panel has a negative y, so the row falls back to the
    // standard top.
    const int topo = fBtnDefault->y() < 0 ? kTopoBotao : fBtnDefault->y();
    auto coloca = [&](QToolButton *b, int x) {
        b->move(x, topo);
        // The chart button is placed but stays hidden unless m_visibleBtnGrafico is set.
        b->setVisible(b != fBtnGrafico || m_visibleBtnGrafico);
        return x + kLarguraBotao + 2;
    };
    auto esconde = [&](QToolButton *b) {
        b->move(b->x(), -50);
        b->setVisible(false);
    };
    int x = fImgGrid->isVisibleTo(this) ? fImgGrid->x() + fImgGrid->width() + 2 : fImgGrid->x();
    if (!v) {
        for (QToolButton *b : {fBtnDefault, fBtnExcel, fBtnHTML, fBtnImprimir, fBtnSalvarConf, fBtnRestaurarConf,
                               fBtnAgrupa, fBtnDesagrupa, fBtnGrafico})
            x = coloca(b, x);
    } else {
        for (QToolButton *b : {fBtnDefault, fBtnSalvarConf, fBtnRestaurarConf, fBtnGrafico})
            x = coloca(b, x);
        for (QToolButton *b : {fBtnAgrupa, fBtnDesagrupa, fBtnExcel, fBtnHTML, fBtnImprimir})
            esconde(b);
    }
}

// ---------------------------------------------------------------------------
// Glyphs and texts

void TcxDBGridPanelBrevik::AjustaGlifos()
{
    struct Glifo
    {
        QToolButton *botao;
        QString recurso;
    };
    // The print button's glyph shows whether a click opens the print popup or prints directly.
    const Glifo glifos[] = {
        {fBtnDefault, QStringLiteral("DEFAULT")},
        {fBtnExcel, QStringLiteral("EXCEL")},
        {fBtnHTML, QStringLiteral("HTML")},
        {fBtnImprimir, m_popUpImprimir ? QStringLiteral("IMPPOPUP") : QStringLiteral("IMPRESSORA")},
        {fBtnSalvarConf, QStringLiteral("SALVAR")},
        {fBtnRestaurarConf, QStringLiteral("RESTAURAR")},
        {fBtnAgrupa, QStringLiteral("AGRUPAR")},
        {fBtnDesagrupa, QStringLiteral("EXPANDIR")},
        {fBtnGrafico, QStringLiteral("GRAFICO")},
    };
    // Halves are painted over the button colour so that transparent areas match the bar.
    const QColor fundo = palette().color(QPalette::Button);
    const int topo = fBtnDefault->isHidden() ? kTopoBotao : fBtnDefault->y();
    for (const auto &g : glifos) {
        // Two images side by side: normal and disabled.
        const QPixmap bitmap(QStringLiteral(":/glifos/") + g.recurso);
        // Each resource holds two images side by side. A 32-pixel-wide bitmap gives two 16-pixel
        // halves: x = 0 is the normal image and x = 16 is the disabled one.
        const int meia = bitmap.width() / 2;
        auto parte = [&](int x) {
            QPixmap p(meia, bitmap.height());
            p.fill(fundo);
            QPainter pintor(&p);
            pintor.drawPixmap(0, 0, bitmap, x, 0, meia, bitmap.height());
            return p;
        };
        QIcon icone;
        // A missing resource leaves an empty icon and an icon size of 0 by 0.
        if (!bitmap.isNull()) {
            icone.addPixmap(parte(0), QIcon::Normal);
            icone.addPixmap(parte(meia), QIcon::Disabled);
        }
        g.botao->setIcon(icone);
        g.botao->setIconSize(QSize(meia, bitmap.height()));
        // Records which resource each button shows.
        g.botao->setProperty("glifo", g.recurso);
        // Hidden buttons are lifted by their own height above the top row, out of sight; the chart
        // button follows m_visibleBtnGrafico instead of its hidden state.
        const bool visivel = g.botao == fBtnGrafico ? m_visibleBtnGrafico : !g.botao->isHidden();
        g.botao->move(g.botao->x(), visivel ? topo : topo - g.botao->height());
    }
    fImgGrid->setPixmap(QPixmap(QStringLiteral(":/glifos/GRIDS")));
    fImgGrid->setProperty("glifo", QStringLiteral("GRIDS"));
}

void TcxDBGridPanelBrevik::AjustaTextos()
{
    // The language is taken from the grid on every call, but the texts are built only once, until
    // SetcxDBGridBrevik clears m_textosFeitos.
    if (m_grade)
        m_idioma = m_grade->Idioma();
    if (m_textosFeitos)
        return;
    const bool es = m_idioma == 2;
    auto t = [es](const char *pt, const char *esp) { return QString::fromUtf8(es ? esp : pt); };
    fBtnDefault->setToolTip(t("Manutenção de Configurações", "Mantenimiento de Configuraciones"));
    // In Portuguese single-line mode, the spreadsheet tooltip lists what that export leaves out
    // instead of naming the action.
    if (m_expExcelRegistroUnico && !es) {
        const QString q = QStringLiteral("\n\r");
        fBtnExcel->setToolTip(
            QStringLiteral("Na expotação em linha única não será exportado para o excel os seguintes itens: ") + q +
            QStringLiteral(" - Formatação ") + q + QStringLiteral(" - Cores ") + q + QStringLiteral(" - Icones ") + q +
            QStringLiteral(" - Totalizadores"));
    } else {
        fBtnExcel->setToolTip(t("Exportar para planilha XLS", "Exportar para archivo XLS"));
    }
    fBtnHTML->setToolTip(t("Exportar para planilha HTML", "Exportar para archivo HTML"));
    fBtnImprimir->setToolTip(t("Imprimir grade", "Imprimir grada"));
    fBtnSalvarConf->setToolTip(t("Gravar configuração padrão da grade", "Grabar configuración standard de la grada"));
    fBtnRestaurarConf->setToolTip(
        t("Restaurar configuração padrão da grade", "Restaurar configuración standard de la grada"));
    fBtnAgrupa->setToolTip(t("Agrupar Tudo", "Agrupar Todo"));
    fBtnDesagrupa->setToolTip(t("Expandir Tudo", "Expandir Todo"));
    fBtnGrafico->setToolTip(t("Exibir Gráfico", "Exhibir Gráfico"));
    fPanelMsg->setToolTip(t("Clique aqui para cancelar!", "¡Clic aquí para cancelar!"));
    m_textosFeitos = true;
    // Runs only on the call that builds the texts.
    if (m_grade)
        fImgGrid->setToolTip(m_grade->HelpKeyword().isEmpty() ? m_grade->objectName() : m_grade->HelpKeyword());
}

// ---------------------------------------------------------------------------
// Grid, connection and rights

bool TcxDBGridPanelBrevik::GradeAssociada()
{
    if (m_grade)
        return true;
    Erro(Msg("Grade não associada!", "¡Grada no asociada!"));
    return false;
}

bool TcxDBGridPanelBrevik::TemConexao() const
{
    // In DATASNAP mode only the remote server counts; otherwise the grid must be attached and hold
    // a connection.
    if (Tecnologia == QLatin1String("DATASNAP"))
        return RemoteServer != nullptr;
    return m_grade && m_grade->SQLConnection();
}

// Checks in order: the panel's own callback, the process-wide callback, then a query of
// GER_FUNCAO_USUARIO. The query finds a row only when the user holds the function. Without any
// connection the answer is false, and no message is shown here.
bool TcxDBGridPanelBrevik::TemPermissao(int funcao)
{
    if (!GradeAssociada())
        return false;
    const int usuario = m_grade->Usuario();
    if (m_verificaPermissao)
        return m_verificaPermissao(usuario, funcao);
    if (VerificaPermissaoPadrao())
        return VerificaPermissaoPadrao()(usuario, funcao);
    if (!TemConexao())
        return false;
    m_sdsPermissao->Close();
    m_sdsPermissao->SetSQLConnection(m_grade->SQLConnection());
    m_sdsPermissao->SetCommandText(QStringLiteral("select FUNCAO from GER_FUNCAO_USUARIO where USUARIO = ") +
                                   QString::number(usuario) + QStringLiteral(" and FUNCAO  = ") +
                                   QString::number(funcao));
    m_sdsPermissao->Open();
    const bool tem = !m_sdsPermissao->IsEmpty();
    m_sdsPermissao->Close();
    return tem;
}

bool TcxDBGridPanelBrevik::TemPermissaoMsg(int funcao)
{
    // Asked whatever the language: a right is a right.
    if (TemPermissao(funcao))
        return true;
    // When no grid is attached, GradeAssociada inside TemPermissao has already shown its message,
    // so no second message is added.
    if (m_grade)
        Erro(QStringLiteral("Usuário não possui permissão (%1) para utilizar esta opção.").arg(funcao));
    return false;
}

// ---------------------------------------------------------------------------
// Menus

void TcxDBGridPanelBrevik::LigaMenu(QToolButton *botao, QMenu *menu, bool ligar)
{
    Q_UNUSED(botao);
    // Only records whether a right click on the matching button may open the menu; the button
    // argument plays no part.
    if (menu == m_menuAbrir)
        m_menuAbrirLigado = ligar;
    else if (menu == m_menuGravar)
        m_menuGravarLigado = ligar;
}

// Requires an attached grid; every caller checks m_grade first.
QString TcxDBGridPanelBrevik::NomeFormPaiDaGrade()
{
    return m_grade->NomeFormLayout();
}

// The open and the save menus list the same saved layouts: when both are
// rebuilt they share one read of them.
void TcxDBGridPanelBrevik::MontaMenusConfiguracao(bool abrir, bool gravar)
{
    // The open menu is emptied before the query and the save menu after it. If the query throws,
    // the open menu stays empty and unlinked while the save menu keeps its previous entries.
    if (!m_grade || !TemConexao())
        return;
    auto esvazia = [this](QMenu *menu, QToolButton *botao) {
        LigaMenu(botao, menu, false);
        menu->clear();
    };
    if (abrir)
        esvazia(m_menuAbrir, fBtnRestaurarConf);
    TcxCustomGridView *view = m_grade->ActiveView();
    QList<std::pair<QString, QString>> salvas; // number, description
    if (view) {
        const QString nomeForm = NomeFormPaiDaGrade();
        // The two separators differ only in spacing, so both menus read the same rows. For user 7,
        // form FRMX and view TVDADOS the filter is USUARIO = 7 and NOME_UNIT = 'FRMX' and
        // NOME_GRID = 'TVDADOS'; both names are upper-cased and passed through QuotedStr.
        const QString sep = abrir ? QStringLiteral("  and ") : QStringLiteral(" and ");
        const QString sql = (abrir ? QStringLiteral(" ") : QString()) +
                            QStringLiteral("select CONTADOR, DES_CONFIGURACAO  from GER_GRID_USUARIO  where USUARIO  = ") +
                            QString::number(m_grade->Usuario()) + sep + QStringLiteral("NOME_UNIT = ") +
                            rtl::QuotedStr(nomeForm.toUpper()) + sep + QStringLiteral("NOME_GRID = ") +
                            rtl::QuotedStr(view->Name().toUpper());
        TSQLDataSet sds;
        sds.SetGetMetadata(false);
        sds.SetSQLConnection(m_grade->SQLConnection());
        sds.SetCommandText(sql);
        sds.Open();
        for (sds.First(); !sds.Eof(); sds.Next())
            salvas.append({sds.FieldByName(QStringLiteral("CONTADOR"))->AsString(),
                           sds.FieldByName(QStringLiteral("DES_CONFIGURACAO"))->AsString()});
        sds.Close();
    }
    if (gravar)
        esvazia(m_menuGravar, fBtnSalvarConf);
    // With no active view, both menus are left empty and unlinked.
    if (!view)
        return;
    if (abrir)
        PreencheMenuConfiguracao(m_menuAbrir, true, salvas);
    if (gravar)
        PreencheMenuConfiguracao(m_menuGravar, false, salvas);
}

// Adds one entry per saved layout, for example: Abrir "Mensal". The layout number is stored as
// text in the entry's data and tooltip. A menu is linked to its button only when it received at
// least one entry.
void TcxDBGridPanelBrevik::PreencheMenuConfiguracao(QMenu *menu, bool abrir,
                                                    const QList<std::pair<QString, QString>> &salvas)
{
    const QString prefixo = abrir ? QStringLiteral("Abrir ") : Msg("Gravar ", "Grabar ");
    for (const auto &salva : salvas) {
        // A plain copy, not a structured binding: lambdas capture it on every compiler.
        const QString numero = salva.first;
        auto *acao = menu->addAction(prefixo + QLatin1Char('"') + salva.second + QLatin1Char('"'));
        acao->setToolTip(numero);
        acao->setData(numero);
        connect(acao, &QAction::triggered, this, Protegido([this, numero, abrir]() {
            if (!m_grade || numero.trimmed().isEmpty())
                return;
            // The saved layouts of the menus fail quietly.
            try {
                // QString::toInt gives 0 for text that is not a number, and 0 selects the user's
                // default layout.
                m_grade->SetContador(numero.trimmed().toInt());
                if (abrir)
                    m_grade->RestauraPadraoGrid();
                else
                    m_grade->GravaPadraoGrid(true);
            } catch (const std::exception &) {
            }
        }));
    }
    if (!menu->isEmpty())
        LigaMenu(abrir ? fBtnRestaurarConf : fBtnSalvarConf, menu, true);
}

void TcxDBGridPanelBrevik::MontaMenuAbrir()
{
    MontaMenusConfiguracao(true, false);
}

void TcxDBGridPanelBrevik::MontaMenuGravar()
{
    MontaMenusConfiguracao(false, true);
}

// Lists every TcxDBGridBrevik under the parent component. Each grid other than the attached one is
// shown checked. The grid image, which opens this menu, appears only when at least two grids are
// listed.
void TcxDBGridPanelBrevik::MontaMenuGrades()
{
    m_menuGrades->clear();
    if (m_componentePai && m_grade) {
        for (TcxDBGridBrevik *g : m_componentePai->findChildren<TcxDBGridBrevik *>()) {
            const QString titulo = g->HelpKeyword().trimmed().isEmpty() ? g->objectName() : g->HelpKeyword().trimmed();
            auto *acao = m_menuGrades->addAction(titulo);
            acao->setToolTip(g->objectName());
            acao->setData(g->objectName());
            acao->setCheckable(true);
            acao->setChecked(g != m_grade);
            connect(acao, &QAction::triggered, this, Protegido([this, nome = g->objectName()]() {
                // The grid is found again by name when the entry is clicked, in the grid's form or
                // in this window; if no grid has that name, nothing changes.
                QWidget *form = m_grade && m_grade->FormPai ? m_grade->FormPai.data() : window();
                if (auto *g2 = form->findChild<TcxDBGridBrevik *>(nome))
                    SetcxDBGridBrevik(g2);
            }));
        }
    }
    if (m_menuGrades->actions().size() > 1) {
        fImgGrid->move(fImgGrid->x(), 10);
        fImgGrid->show();
    } else {
        fImgGrid->move(fImgGrid->x(), -50);
        fImgGrid->hide();
    }
}

void TcxDBGridPanelBrevik::AtualizaMenusConfiguracao()
{
    if (!GradeAssociada())
        return;
    TcxCustomGridView *view = m_grade->ActiveView();
    const QString nome = view ? view->Name() : QString();
    // The menus are rebuilt only when the active view's name differs from the last one seen, so
    // plain mouse movement over the same view costs no query.
    if (nome != m_ultimaView) {
        MontaMenusConfiguracao(true, true);
        m_ultimaView = nome;
    }
    AjustaTextos();
    // Grouping options are adjusted on the first refresh after construction only.
    if (!m_agrupamentoFeito) {
        AjustaOpcoesAgrupamento();
        m_agrupamentoFeito = true;
    }
}

bool TcxDBGridPanelBrevik::eventFilter(QObject *watched, QEvent *event)
{
    // Exceptions raised by the refresh are reported here instead of leaving the event handler; the
    // event is always passed on.
    if (event->type() == QEvent::MouseMove)
        ui::ReportExceptions([this]() { AtualizaMenusConfiguracao(); });
    if (watched == fImgGrid && event->type() == QEvent::MouseButtonPress) {
        if (!m_menuGrades->isEmpty())
            m_menuGrades->popup(QCursor::pos());
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Buttons

void TcxDBGridPanelBrevik::AjustaOpcoesAgrupamento()
{
    // With a table view in front, the group buttons are enabled only when it has a group-by box or
    // at least one grouped column. Any other view, or no view, leaves them enabled.
    if (!HabilitarBotoesAgrupamentoAutomatico || !m_grade)
        return;
    bool habilita = true;
    if (auto *tabela = qobject_cast<TcxGridDBTableView *>(m_grade->ActiveView()))
        habilita = tabela->GroupByBox() || tabela->GroupedColumnCount() > 0;
    fBtnAgrupa->setEnabled(habilita);
    fBtnDesagrupa->setEnabled(habilita);
}

// The three export buttons differ only in the routine they run.
void TcxDBGridPanelBrevik::Exporta(void (IExportacaoGrade::*rotina)(TcxDBGridPanelBrevik &))
{
    // Export needs right 339. The hourglass stays up while the chosen routine runs, and the
    // repaint afterwards happens even when the export failed.
    ui::ReportExceptions([this, rotina]() {
        if (!GradeAssociada() || !TemPermissaoMsg(339))
            return;
        if (auto *e = Exportacao())
            ComCursorEspera([&]() { (e->*rotina)(*this); });
        else
            Erro(QStringLiteral("Exportação não disponível."));
    });
    update();
}

void TcxDBGridPanelBrevik::ClickExcel()
{
    Exporta(&IExportacaoGrade::ExportaExcel);
}

void TcxDBGridPanelBrevik::ClickExcelLinhaUnica()
{
    Exporta(&IExportacaoGrade::ExportaExcelLinhaUnica);
}

void TcxDBGridPanelBrevik::ClickHTML()
{
    Exporta(&IExportacaoGrade::ExportaHTML);
}

void TcxDBGridPanelBrevik::ClickImprimir()
{
    ui::ReportExceptions([this]() {
        // Printing needs right 340; when a print popup is assigned, it replaces direct printing.
        if (!GradeAssociada() || !TemPermissaoMsg(340))
            return;
        if (m_popUpImprimir)
            m_popUpImprimir->popup(QCursor::pos());
        else
            Imprimir();
    });
    update();
}

void TcxDBGridPanelBrevik::Imprimir()
{
    if (!m_grade)
        return;
    // No hourglass: the preview is a window the user works in; a large
    // grid shows the drawing's progress itself.
    if (auto *e = Exportacao())
        e->Imprimir(*this);
    else
        Erro(QStringLiteral("Impressão não disponível."));
}

void TcxDBGridPanelBrevik::ClickSalvarConf()
{
    ui::ReportExceptions([this]() {
        if (!GradeAssociada())
            return;
        // Layout number 0 is the user's default configuration. This save passes false, whereas the
        // saved-layout menu entries pass true.
        m_grade->SetContador(0);
        if (!m_grade->GravaPadraoGrid(false))
            Erro(Msg("Não foi possível gravar a configuração!", "¡No fue posible grabar la configuración!"));
    });
}

void TcxDBGridPanelBrevik::ClickRestaurarConf()
{
    ui::ReportExceptions([this]() {
        if (!GradeAssociada())
            return;
        // Restores layout 0, the user's default configuration.
        m_grade->SetContador(0);
        if (!m_grade->RestauraPadraoGrid())
            Erro(Msg("Não foi possível restaurar a configuração!", "¡No fue posible restaurar la configuración!"));
    });
}

// teGrupo collapses or expands the group rows of a table view. teMasterDetail hands the job to the
// export object, row by row. teTodos does both. ClickAgrupa passes false, which collapses.
void TcxDBGridPanelBrevik::AgrupaExpande(bool expandir)
{
    ui::ReportExceptions([this, expandir]() {
        if (!GradeAssociada())
            return;
        auto *tabela = qobject_cast<TcxGridDBTableView *>(m_grade->ActiveView());
        if ((TipoAgrupaExpande == teGrupo || TipoAgrupaExpande == teTodos) && tabela) {
            if (expandir)
                tabela->FullExpand();
            else
                tabela->FullCollapse();
        }
        if (TipoAgrupaExpande == teMasterDetail || TipoAgrupaExpande == teTodos) {
            if (auto *e = Exportacao())
                e->AgrupaExpandeLinhas(*this, expandir);
            else
                Erro(QStringLiteral("Expansão linha a linha não disponível."));
        }
    });
}

void TcxDBGridPanelBrevik::ClickAgrupa()
{
    AgrupaExpande(false);
}

void TcxDBGridPanelBrevik::ClickDesagrupa()
{
    AgrupaExpande(true);
}

void TcxDBGridPanelBrevik::MostraGrafico()
{
    ui::ReportExceptions([this]() {
        if (!GradeAssociada())
            return;
        if (!m_grafico) {
            Erro(Msg("Gráfico não associado!", "¡Gráfico no asociado!"));
            return;
        }
        if (SetarGraficoPadrao)
            m_grade->SetarPadraoGraficoBrevik(m_grafico);
        // When the chart is not in any level of this grid, the front level stays as it is, but the
        // series are still filtered.
        if (TcxGridLevel *nivel = m_grade->LevelOf(m_grafico)) {
            nivel->SetVisible(true);
            m_grade->SetActiveLevel(nivel);
        }
        // Series are shown by the tag in their names. A series named S_VLR_MES is visible under
        // gValor and hidden under gQuantidade or gPercentuais; gTodos shows every series.
        for (int i = 0; i < m_grafico->SeriesCount(); ++i) {
            TcxGridDBChartSeries *s = m_grafico->Series(i);
            switch (TipoGrafico) {
            case gValor:
                s->SetVisible(s->Name().contains(QLatin1String("_VLR")));
                break;
            case gQuantidade:
                s->SetVisible(s->Name().contains(QLatin1String("_QTD")));
                break;
            case gPercentuais:
                s->SetVisible(s->Name().contains(QLatin1String("_PER")));
                break;
            case gTodos:
                s->SetVisible(true);
                break;
            }
        }
    });
}

void TcxDBGridPanelBrevik::AbreManutencao()
{
    ui::ReportExceptions([this]() {
        if (!GradeAssociada())
            return;
        if (!TemConexao()) {
            Erro(Msg("Conexão não associada à grade!", "¡Conxexión no asociada a la grada!"));
            return;
        }
        TcxCustomGridView *view = m_grade->ActiveView();
        if (!view)
            return;
        const QString nomeForm = NomeFormPaiDaGrade();
        // The form is owned here and destroyed when this lambda ends, after the modal dialog
        // closes.
        auto form = std::make_unique<TfrmMntcxDBGridConfiguracao>(window());
        form->AtribuiConexao(m_grade->SQLConnection());
        form->cxGridConfiguracao = m_grade;
        form->cxGridPanelConfiguracao = this;
        const QString sql = QStringLiteral("select *  from GER_GRID_USUARIO  where USUARIO  = ") +
                            QString::number(m_grade->Usuario()) + QStringLiteral(" and NOME_UNIT = ") +
                            rtl::QuotedStr(nomeForm.toUpper()) + QStringLiteral(" and NOME_GRID = ") +
                            rtl::QuotedStr(view->Name().toUpper());
        form->AbreConfiguracoes(sql);
        // When the user has no rows for this view, the current layout is first saved as layout 0
        // and the rows are read again, so the dialog opens with at least that row if the save
        // succeeded.
        if (form->cdsConfiguracao->IsEmpty()) {
            ClickSalvarConf();
            form->AbreConfiguracoes(sql);
        }
        // Positions the dialog on the grid's current layout number.
        form->cdsConfiguracao->Locate(QStringLiteral("CONTADOR"), m_grade->Contador());
        ui::ShowModal(*form);
        form->cdsConfiguracao->Close();
        // Both menus are rebuilt from the database, since the dialog may have added, renamed or
        // removed rows.
        MontaMenusConfiguracao(true, true);
    });
}
