#include "check/Principal.h"

#include "check/ComandosVerificacao.h"
#include "check/ConsultaSegundoPlano.h"
#include "components/DatePickerMes.h"
#include "datamodules/udmGeral.h"
#include "datamodules/udmGeralBD.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/BrevikUtilsTexto.h"
#include "framework/TerminaAplicacao.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/CursorEspera.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

TfrmPrincipal *frmPrincipal = nullptr;

// The images of the program (application icon, button glyph) live in the
// check library; a static library's resources must be registered by hand.
static void RegistraRecursos()
{
    static const bool registrados = [] {
        Q_INIT_RESOURCE(stoqval);
        return true;
    }();
    Q_UNUSED(registrados);
}

namespace {

const QString kMsgPreencha = QStringLiteral("Preencha os campos de Empresa e Revenda!");
const QString kMsgSemDivergencias = QStringLiteral("Não há divergências no período informado!");
const QString kMsgErroConsulta = QStringLiteral("Erro ao realizar consulta - ");

QLabel *Rotulo(QWidget *pai, const char *nome, const QString &texto, int x, int y)
{
    auto *l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    l->move(x, y);
    l->adjustSize();
    return l;
}

QLineEdit *EditNumerico(QWidget *pai, const char *nome, int x, int y)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setMaxLength(2);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setGeometry(x, y, 57, 21);
    return e;
}

QDateEdit *SeletorMes(QWidget *pai, const char *nome, int x, int y)
{
    auto *d = new TDatePickerMes(pai);
    d->setObjectName(QLatin1String(nome));
    d->setDisplayFormat(QStringLiteral("MM/yyyy"));
    d->setCalendarPopup(true);
    d->setGeometry(x, y, 90, 21);
    return d;
}

// What the user sees while start-up connects to the database, which may
// take up to the connection's time limit (DMS_TEMPO_CONEXAO_BANCO) when the
// server does not answer: a small window naming the database, and the
// hourglass. It goes away when the attempt ends, either way, and before any
// box start-up shows meanwhile (the connection's failure, a refused
// companion library): the box is not left behind a window that says the
// program is still connecting.
class TAvisoConexao
{
public:
    explicit TAvisoConexao(const QString &banco)
    {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        m_janela = std::make_unique<QLabel>(QStringLiteral("Conectando ao banco de dados [") + banco
                                            + QStringLiteral("]..."));
        m_janela->setObjectName(QStringLiteral("frmConectando"));
        m_janela->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_janela->setFrameShape(QFrame::Box);
        m_janela->setMargin(16);
        m_janela->adjustSize();
        if (QScreen *tela = QGuiApplication::primaryScreen())
            m_janela->move(tela->availableGeometry().center() - m_janela->rect().center());
        m_janela->show();
        // The connection blocks this thread: the window is painted now.
        m_janela->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_espera.emplace();
        m_dialogos = std::make_shared<TDialogosAposAviso>([this] { Fecha(); });
        m_dialogos->anterior = ui::SetDialogService(m_dialogos);
    }
    ~TAvisoConexao()
    {
        if (m_dialogos)
            ui::SetDialogService(m_dialogos->anterior);
        Fecha();
    }
    TAvisoConexao(const TAvisoConexao &) = delete;
    TAvisoConexao &operator=(const TAvisoConexao &) = delete;

private:
    // The process's dialog service while the window is up: every box or
    // form first closes the window, then is shown by the service in force
    // before (the Qt one, a test's, the unattended one).
    class TDialogosAposAviso : public ui::IDialogService
    {
    public:
        explicit TDialogosAposAviso(std::function<void()> fecha)
            : m_fecha(std::move(fecha))
        {
        }
        std::shared_ptr<ui::IDialogService> anterior;

        int ExecuteMessage(const ui::MessageRequest &request) override
        {
            m_fecha();
            return anterior->ExecuteMessage(request);
        }
        void ExecuteShowMessage(const QString &text) override
        {
            m_fecha();
            anterior->ExecuteShowMessage(text);
        }
        void ExecuteShowException(const QString &text) override
        {
            m_fecha();
            anterior->ExecuteShowException(text);
        }
        bool ExecuteInput(ui::InputRequest &request) override
        {
            m_fecha();
            return anterior->ExecuteInput(request);
        }
        int ExecuteModal(QDialog &dialog) override
        {
            m_fecha();
            return anterior->ExecuteModal(dialog);
        }
        bool ExecuteFile(ui::FileRequest &request) override
        {
            m_fecha();
            return anterior->ExecuteFile(request);
        }

    private:
        std::function<void()> m_fecha;
    };

    void Fecha()
    {
        m_espera.reset();
        m_janela.reset();
    }

    std::unique_ptr<QLabel> m_janela;
    std::optional<ui::TCursorEspera> m_espera;
    std::shared_ptr<TDialogosAposAviso> m_dialogos;
};

} // namespace

// ---------------------------------------------------------------------------
// TFonteDados
// ---------------------------------------------------------------------------
void TFonteDados::SetDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
    emit DataSetChanged(dataSet);
}

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------
TfrmPrincipal::TfrmPrincipal(QWidget *parent, TOpcoesPrincipal opcoes)
    : QWidget(parent, Qt::Window)
    , m_opcoes(std::move(opcoes))
{
    RegistraRecursos();
    if (!frmPrincipal)
        frmPrincipal = this;

    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Verificação de divergências na Composição Diária do Estoque"));
    // System menu only: no minimise or maximise buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    CriaControles();
    resize(434, 177);

    ui::ReportExceptions([this] { FormCreate(this); });
}

TfrmPrincipal::~TfrmPrincipal()
{
    // A statement still running uses the connection and the modules: it ends
    // before anything goes away (its result is dropped).
    m_consulta->Aguarda();
    // The grid must not look at the result while both go away.
    gdrResultado->SetDataSet(nullptr);
    cdsPvConsulta.reset();
    if (frmPrincipal == this)
        frmPrincipal = nullptr;
}

void TfrmPrincipal::CriaControles()
{
    auto *layoutForm = new QVBoxLayout(this);
    layoutForm->setContentsMargins(0, 0, 0, 0);

    pgcGeral = new QTabWidget(this);
    pgcGeral->setObjectName(QStringLiteral("pgcGeral"));
    layoutForm->addWidget(pgcGeral);

    // ---- Seleção ----------------------------------------------------------
    tstSelecao = new QWidget;
    tstSelecao->setObjectName(QStringLiteral("tstSelecao"));
    auto *layoutSelecao = new QVBoxLayout(tstSelecao);
    layoutSelecao->setContentsMargins(0, 0, 0, 0);
    pnlGeral = new QFrame(tstSelecao);
    pnlGeral->setObjectName(QStringLiteral("pnlGeral"));
    pnlGeral->setFrameShape(QFrame::StyledPanel);
    layoutSelecao->addWidget(pnlGeral);

    lblEmpresa = Rotulo(pnlGeral, "lblEmpresa", QStringLiteral("Empresa"), 8, 8);
    edtEmpresa = EditNumerico(pnlGeral, "edtEmpresa", 8, 24);
    lblRevenda = Rotulo(pnlGeral, "lblRevenda", QStringLiteral("Revenda"), 72, 8);
    edtRevenda = EditNumerico(pnlGeral, "edtRevenda", 72, 24);
    lblMesAnterior = Rotulo(pnlGeral, "lblMesAnterior", QStringLiteral("Mês anterior"), 136, 8);
    dtpMesAnterior = SeletorMes(pnlGeral, "dtpMesAnterior", 136, 24);
    lblMesSeguinte = Rotulo(pnlGeral, "lblMesSeguinte", QStringLiteral("Mês seguinte"), 234, 8);
    dtpMesSeguinte = SeletorMes(pnlGeral, "dtpMesSeguinte", 234, 24);
    // Always the month after "Mês anterior".
    dtpMesSeguinte->setEnabled(false);

    rgTipo = new TRadioGroup(QStringLiteral("Tipo de verificação"),
                             {QStringLiteral("Quantidades"), QStringLiteral("Custo")}, pnlGeral);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    // The items are found as rgTipo0 and rgTipo1.
    for (int i = 0; i < rgTipo->Count(); ++i)
        rgTipo->Botao(i)->setObjectName(QStringLiteral("rgTipo%1").arg(i));
    rgTipo->setGeometry(8, 54, 216, 62);
    rgTipo->SetItemIndex(0);

    chkSalvarSQL = new QCheckBox(QStringLiteral("Salvar comando SQL"), pnlGeral);
    chkSalvarSQL->setObjectName(QStringLiteral("chkSalvarSQL"));
    chkSalvarSQL->setToolTip(QStringLiteral(
        "Ao marcar essa opção, o comando SQL utilizado para a consulta será gravado em um arquivo com "
        "nomenclatura \"SQL_Stoqval\" na pasta atual (a pasta em que o programa foi iniciado)."));
    chkSalvarSQL->setGeometry(234, 60, 180, 17);

    btnExecutar = new QPushButton(QIcon(QStringLiteral(":/check/executar.png")), QStringLiteral("&Executar"),
                                  pnlGeral);
    btnExecutar->setObjectName(QStringLiteral("btnExecutar"));
    btnExecutar->setGeometry(334, 90, 85, 27);
    lblProcessando = new QLabel(QStringLiteral("Processando..."), pnlGeral);
    lblProcessando->setObjectName(QStringLiteral("lblProcessando"));
    lblProcessando->setGeometry(250, 96, 80, 16);
    lblProcessando->hide();

    pgcGeral->addTab(tstSelecao, QStringLiteral("Seleção"));

    // ---- Resultado --------------------------------------------------------
    tstResultado = new QWidget;
    tstResultado->setObjectName(QStringLiteral("tstResultado"));
    auto *layoutResultado = new QVBoxLayout(tstResultado);
    layoutResultado->setContentsMargins(0, 0, 0, 0);
    layoutResultado->setSpacing(0);

    cxdbgrdResultado = new TcxDBGridBrevik(tstResultado, QStringLiteral("cxdbgrdResultado"));
    cxdbgrdResultado->SetUsuario(0);
    cxdbgrdResultado->SetContador(0);
    cxdbgrdResultado->SetIdioma(1);
    gdrResultado = cxdbgrdResultado->CreateTableView(QStringLiteral("gdrResultado"));
    gdrResultado->SetColumnFiltering(false);
    gdrResultado->SetDeleting(false);
    gdrResultado->SetInserting(false);
    gdrResultado->SetEditing(false);
    gdrResultado->SetCancelOnExit(false);
    gdrResultado->SetDeletingConfirmation(false);
    gdrResultado->SetCellSelect(false);
    gdrResultado->SetInvertSelect(false);
    gdrResultado->SetGroupByBox(false);
    gdrResultado->SetIndicator(true);
    gdrResultado->SetStyleContent(cxdbgrdResultado->cxEstiloLinha);
    gdrResultado->SetStyleContentOdd(cxdbgrdResultado->cxEstiloNormal);
    gdrResultado->SetStyleFooter(cxdbgrdResultado->cxEstiloTotalTitulo);
    gdrResultado->SetStyleGroup(cxdbgrdResultado->cxEstiloGrupo);
    gdrResultado->SetStyleHeader(cxdbgrdResultado->cxEstiloTitulo);
    gdrlwResultado = cxdbgrdResultado->CreateLevel(QStringLiteral("gdrlwResultado"), gdrResultado);
    layoutResultado->addWidget(cxdbgrdResultado, 1);

    pnlRodape = new QFrame(tstResultado);
    pnlRodape->setObjectName(QStringLiteral("pnlRodape"));
    pnlRodape->setFixedHeight(34);
    pnlRodape->setAutoFillBackground(true);
    QPalette paleta = pnlRodape->palette();
    paleta.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB)); // clAppWorkSpace
    pnlRodape->setPalette(paleta);
    layoutResultado->addWidget(pnlRodape);

    // The bar sits 34 pixels to the left of the footer's edge, so that only
    // the spreadsheet, HTML and print buttons are in view.
    cxdbgrdpnlbrevik1 = new TcxDBGridPanelBrevik(pnlRodape, QStringLiteral("cxdbgrdpnlbrevik1"));
    cxdbgrdpnlbrevik1->setGeometry(-34, 1, 128, 33);
    cxdbgrdpnlbrevik1->SetIdioma(1);
    cxdbgrdpnlbrevik1->ArqExcelExporta = QStringLiteral("Rel_Stoqval");
    cxdbgrdpnlbrevik1->ArqHTMLExporta = QStringLiteral("Rel_Stoqval");
    cxdbgrdpnlbrevik1->SetPanelSimples(false);
    cxdbgrdpnlbrevik1->SetExpExcelRegistroUnico(false);
    cxdbgrdpnlbrevik1->FormatoNativo = true;
    cxdbgrdpnlbrevik1->TipoAgrupaExpande = teGrupo;
    cxdbgrdpnlbrevik1->TipoGrafico = gTodos;
    cxdbgrdpnlbrevik1->SetarGraficoPadrao = true;
    cxdbgrdpnlbrevik1->HabilitarBotoesAgrupamentoAutomatico = false;
    cxdbgrdpnlbrevik1->RelOrientacao = PSRetrato;
    cxdbgrdpnlbrevik1->AjustarAPagina = true;
    cxdbgrdpnlbrevik1->EncolherAPagina = false;
    cxdbgrdpnlbrevik1->ImprimirUmGrupoPorPagina = false;
    cxdbgrdpnlbrevik1->ImprimirBandHeaders = true;
    cxdbgrdpnlbrevik1->ImprimirGroupFooters = true;
    cxdbgrdpnlbrevik1->ImprimirCaption = true;
    cxdbgrdpnlbrevik1->ImprimirHeaders = true;
    cxdbgrdpnlbrevik1->ImprimirFooters = true;
    cxdbgrdpnlbrevik1->ImprimirFilterBar = false;
    cxdbgrdpnlbrevik1->SetcxDBGridBrevik(cxdbgrdResultado);
    cxdbgrdpnlbrevik1->SetEnableExcel(true);
    cxdbgrdpnlbrevik1->SetEnableHTML(true);
    cxdbgrdpnlbrevik1->SetEnableImprimir(true);
    cxdbgrdpnlbrevik1->SetEnableDefault(false);
    cxdbgrdpnlbrevik1->SetEnableSalvarConf(false);
    cxdbgrdpnlbrevik1->SetEnableRestaurarConf(false);
    cxdbgrdpnlbrevik1->SetEnableAgrupa(false);
    cxdbgrdpnlbrevik1->SetEnableDesagrupa(false);
    cxdbgrdpnlbrevik1->SetEnableGrafico(true);
    cxdbgrdpnlbrevik1->SetVisibleBtnGrafico(false);

    pgcGeral->addTab(tstResultado, QStringLiteral("Resultado"));

    // The result view is bound to the data source, as designed: it shows
    // whatever dataset dtsConsulta carries.
    dtsConsulta = new TFonteDados(this);
    dtsConsulta->setObjectName(QStringLiteral("dtsConsulta"));
    connect(dtsConsulta, &TFonteDados::DataSetChanged, this,
            [this](TDataSet *ds) { gdrResultado->SetDataSet(ds); });

    // Handlers (connected once the pages exist, so that building them does
    // not count as a change of page).
    connect(pgcGeral, &QTabWidget::currentChanged, this,
            [this](int) { ui::ReportExceptions([this] { pgcGeralChange(pgcGeral); }); });
    connect(dtpMesAnterior, &QDateEdit::dateChanged, this,
            [this](const QDate &) { ui::ReportExceptions([this] { dtpMesAnteriorChange(dtpMesAnterior); }); });
    connect(btnExecutar, &QPushButton::clicked, this,
            [this] { ui::ReportExceptions([this] { ExecutaOcupado(); }); });
    m_consulta = new TConsultaSegundoPlano(this);
    connect(m_consulta, &TConsultaSegundoPlano::Concluida, this, [this] {
        ui::ReportExceptions([this] { TerminaVerificacao(); });
        emit VerificacaoConcluida();
    });
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void LiberaModulos()
{
    // Each destructor clears its unit variable.
    delete dmGeralBD;
    delete dmGeral;
    delete dmConexao;  // frees every server module it created
    delete Aplicacao;
    dmGeralBD = nullptr;
    dmGeral = nullptr;
    dmConexao = nullptr;
    Aplicacao = nullptr;
}

void TfrmPrincipal::FormCreate(QObject *Sender)
{
    Q_UNUSED(Sender);
    QObject *dono = m_opcoes.DonoModulos ? m_opcoes.DonoModulos : QCoreApplication::instance();

    // 1. The connection module, 2. the session context.
    dmConexao = new TdmConexao(dono);
    Aplicacao = new TAplicacao(dono);
    if (!m_opcoes.DiretorioPrograma.isEmpty())
        Aplicacao->SetDiretorioPrograma(m_opcoes.DiretorioPrograma);

    // 3. Configuration files; without them the form stays open unconnected.
    if (!Aplicacao->AbriArqIni())
        return;
    if (!Aplicacao->AbriArqDat())
        return;

    const TAvisoConexao aviso(Aplicacao->DataBase());

    // 4. Driver set-up and the connection's server module.
    try {
        dmConexao->AtribuiConexao();
    } catch (const std::exception &e) {
        GravaLog(PastaLog() + QStringLiteral("/Log.txt"),
                 QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados: "), MensagemExcecao(e));
        ui::MessageDlg(QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados."), ui::mtError,
                       ui::mbOK);
        ApplicationTerminate();
        return;
    }

    // 5. The general modules, each with its server twin.
    dmGeral = new TdmGeral(dono);
    dmGeralBD = new TdmGeralBD(dono);

    // 6. The connection check. On failure its "[Erro 2004]" box is the last
    // thing shown: start-up stops here (nothing below may touch the missing
    // database and show an engine error), and the program ends without
    // opening the form (main), with a failure status.
    if (!dmGeral->ConexaoOK()) {
        ApplicationTerminate();
        return;
    }

    // 7. Field structures of the second module.
    dmGeralBD->PreparaCampos();
}

void TfrmPrincipal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (!bPvCentralizado && !parentWidget()) {
        bPvCentralizado = true;
        if (QScreen *tela = screen())
            move(tela->availableGeometry().center() - rect().center());
    }
    ui::ReportExceptions([this] { FormShow(this); });
}

void TfrmPrincipal::closeEvent(QCloseEvent *event)
{
    TCloseAction acao = caHide;
    ui::ReportExceptions([this, &acao] { FormClose(this, acao); });
    event->accept();
}

void TfrmPrincipal::FormShow(QObject *Sender)
{
    Q_UNUSED(Sender);
    // The screen cursor is already the default one here: every wait of this
    // program is a ui::TCursorEspera, undone when its work ends.
    const TDateTime agora = rtl::Now();
    dtpMesAnterior->setDate(rtl::DateTimeToQDate(agora));
    dtpMesSeguinte->setDate(rtl::DateTimeToQDate(rtl::IncMonth(agora, 1)));
    pgcGeral->setTabVisible(pgcGeral->indexOf(tstResultado), false);
    // The first thing typed is the company.
    edtEmpresa->setFocus(Qt::OtherFocusReason);
}

void TfrmPrincipal::FormClose(QObject *Sender, TCloseAction &Action)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Action);
    if (cdsPvConsulta)
        cdsPvConsulta.reset();
}

void TfrmPrincipal::SetMesSeguinte()
{
    dtpMesSeguinte->setDate(rtl::DateTimeToQDate(rtl::IncMonth(MesAnterior(), 1)));
}

void TfrmPrincipal::dtpMesAnteriorChange(QObject *Sender)
{
    Q_UNUSED(Sender);
    SetMesSeguinte();
}

void TfrmPrincipal::pgcGeralChange(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (pgcGeral->currentWidget() != tstSelecao)
        return;
    pgcGeral->setTabVisible(pgcGeral->indexOf(tstResultado), false);
    resize(450, 200);
}

TDateTime TfrmPrincipal::MesAnterior() const
{
    return rtl::QDateToDateTime(dtpMesAnterior->date());
}

TDateTime TfrmPrincipal::MesSeguinte() const
{
    return rtl::QDateToDateTime(dtpMesSeguinte->date());
}

// ---------------------------------------------------------------------------
// The check
// ---------------------------------------------------------------------------
// The check with the form showing that it works. The statement runs on a
// worker (TConsultaSegundoPlano) while this thread keeps painting: the button
// refuses clicks and "Processando..." is shown from the moment it starts
// until its result is on the screen (TerminaVerificacao). Nothing on the data
// path runs an event loop of its own, so no click can re-enter a half-done
// check.
void TfrmPrincipal::ExecutaOcupado()
{
    if (VerificacaoEmAndamento())
        return;
    btnExecutarClick(btnExecutar);
}

bool TfrmPrincipal::VerificacaoEmAndamento() const
{
    return m_consulta->EmAndamento();
}

void TfrmPrincipal::MostraOcupado(bool ocupado)
{
    btnExecutar->setEnabled(!ocupado);
    lblProcessando->setVisible(ocupado);
    if (ocupado)
        m_espera.emplace();
    else
        m_espera.reset();
}

void TfrmPrincipal::btnExecutarClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    const QString empresa = edtEmpresa->text();
    const QString revenda = edtRevenda->text();

    if (empresa.isEmpty() || revenda.isEmpty()) {
        ui::MessageDlg(kMsgPreencha, ui::mtWarning, ui::mbOK);
        return;
    }

    const QString msgNaoExiste =
        QStringLiteral("Revenda ") + empresa + QLatin1Char('.') + revenda + QStringLiteral(" não existe na base de dados!");
    // Company and dealership are written into the statements as they stand:
    // a text that is not plain digits (pasted, or set without the edit's
    // filter) names no dealership and never reaches the database.
    if (!ApenasDigitos(empresa) || !ApenasDigitos(revenda)) {
        ui::MessageDlg(msgNaoExiste, ui::mtWarning, ui::mbOK);
        return;
    }

    // An unconnected form (configuration files missing or refused) reaches
    // no database: it says so, and where the configuration is looked for,
    // rather than that the dealership is missing.
    if (!dmConexao || !dmConexao->SQLConnection->Connected() || !dmConexao->Servidor()) {
        ui::MessageDlg(MensagemSemConexao(), ui::mtWarning, ui::mbOK);
        return;
    }
    // The value query answers '' both for no row and for a failure; the
    // failure leaves its message behind, and is no answer about the
    // dealership.
    dmConexao->SetMensagemErro(QString());
    const QString existe = dmConexao->ExecutaSQLString(QStringLiteral("select 1   from GER_REVENDA  where EMPRESA = ")
                                                       + empresa + QStringLiteral("   and REVENDA = ") + revenda);
    if (existe.isEmpty()) {
        const QString erro = dmConexao->GetMensagemErro();
        if (erro.isEmpty())
            ui::MessageDlg(msgNaoExiste, ui::mtWarning, ui::mbOK);
        else
            ui::MessageDlg(kMsgErroConsulta + erro, ui::mtError, ui::mbOK);
        return;
    }

    try {
        ExecutaVerificacao();
    } catch (const std::exception &e) {
        MostraOcupado(false);
        ui::MessageDlg(kMsgErroConsulta + MensagemExcecao(e), ui::mtError, ui::mbOK);
    }
}

// Builds the statement, saves it when asked and starts it on the worker; the
// rest happens in TerminaVerificacao when the worker is done.
void TfrmPrincipal::ExecutaVerificacao()
{
    // The kind is taken now: the radio group may change while the statement
    // runs, and the window is sized for the check that ran.
    m_custoEmAndamento = rgTipo->ItemIndex() == 1;
    m_cabecalho = CabecalhoVerificacao();
    const QString comando = MontaSQLVerificacao(
        m_custoEmAndamento ? TTipoVerificacao::Custo : TTipoVerificacao::Quantidades,
        MontaValoresVerificacao(edtEmpresa->text(), edtRevenda->text(), Aplicacao ? Aplicacao->BancoDados() : QString(),
                                MesAnterior(), MesSeguinte()));

    if (chkSalvarSQL->isChecked()) {
        const QString carimbo = rtl::FormatDateTime(QStringLiteral("yyyymmdd_hhmmss.zzz"), rtl::Now());
        const QString arquivo = QDir::currentPath() + QStringLiteral("/SQL_Stoqval_") + carimbo + QStringLiteral(".log");
        GravaLinhaArquivo(arquivo, RemoveEspacosDuplos(comando, true));
    }

    MostraOcupado(true);
    m_consulta->Inicia(dmConexao, comando);
}

void TfrmPrincipal::TerminaVerificacao()
{
    // The hourglass covers the statement only; each box below is shown with
    // the default cursor.
    MostraOcupado(false);
    try {
        if (const std::exception_ptr excecao = m_consulta->Excecao())
            std::rethrow_exception(excecao);
        // A failed statement leaves the previous result where it was; it is
        // reported and never shown again as if it were the new one.
        if (!m_consulta->Consultou()) {
            ui::MessageDlg(kMsgErroConsulta + dmConexao->GetMensagemErro(), ui::mtError, ui::mbOK);
            return;
        }
        MostraResultado(m_consulta->TomaDataSet());
    } catch (const std::exception &e) {
        ui::MessageDlg(kMsgErroConsulta + MensagemExcecao(e), ui::mtError, ui::mbOK);
    }
}

void TfrmPrincipal::MostraResultado(std::unique_ptr<TClientDataSet> resultado)
{
    // The view lets go of the previous result before it is freed, and takes
    // the new one only once its columns are built (MontaColunasResultado):
    // bound any earlier, every column removed or added would lay out all the
    // rows again under columns that are about to change.
    gdrResultado->SetDataSet(nullptr);
    {
        const QSignalBlocker semVista(dtsConsulta);
        dtsConsulta->SetDataSet(resultado.get());
    }
    cdsPvConsulta = std::move(resultado);

    if (cdsPvConsulta->IsEmpty()) {
        gdrResultado->SetDataSet(dtsConsulta->DataSet());
        ui::MessageDlg(kMsgSemDivergencias, ui::mtInformation, ui::mbOK);
        return;
    }

    const ui::TCursorEspera espera;
    // The printed page says what it is: the check that ran, not the choice
    // on the form now.
    cxdbgrdpnlbrevik1->DescEmpresa = m_cabecalho.empresa;
    cxdbgrdpnlbrevik1->DescRevenda = m_cabecalho.revenda;
    cxdbgrdpnlbrevik1->TituloRelatorio = m_cabecalho.titulo;
    MontaColunasResultado();
    pgcGeral->setTabVisible(pgcGeral->indexOf(tstResultado), true);
    pgcGeral->setCurrentWidget(tstResultado);
    resize(m_custoEmAndamento ? 888 : 450, 400);
    RecentraNaTela();
}

// The print header of the check about to run: the company's code (the
// database holds no name for it), the dealership's code and trade name
// (GER_REVENDA.NOME_FANTASIA, when it has one), and the check that starts
// (m_custoEmAndamento) with its month, "Divergências de Custo - 03/2025".
TfrmPrincipal::TCabecalhoVerificacao TfrmPrincipal::CabecalhoVerificacao() const
{
    const QString empresa = QString::number(edtEmpresa->text().toInt());
    const QString revenda = QString::number(edtRevenda->text().toInt());
    TCabecalhoVerificacao c;
    c.empresa = empresa;
    c.revenda = revenda;
    const QString nome = rtl::Trim(dmConexao->ExecutaSQLString(
        QStringLiteral("select NOME_FANTASIA from GER_REVENDA where EMPRESA = ") + empresa
        + QStringLiteral(" and REVENDA = ") + revenda));
    if (!nome.isEmpty())
        c.revenda += QStringLiteral(" - ") + nome;
    c.titulo = QStringLiteral("Divergências de ")
               + (m_custoEmAndamento ? QStringLiteral("Custo") : QStringLiteral("Quantidades"))
               + QStringLiteral(" - ") + rtl::FormatDateTime(QStringLiteral("mm/yyyy"), MesAnterior());
    return c;
}

// Where an unconnected window looks for its configuration: conexao.dat in
// the server folder that meridan.ini (beside the program) names.
QString TfrmPrincipal::MensagemSemConexao() const
{
    QString onde;
    if (Aplicacao && !Aplicacao->LocalServidor().isEmpty())
        onde = Aplicacao->LocalServidor() + QStringLiteral("/conexao.dat");
    else
        onde = QStringLiteral("conexao.dat da pasta indicada em ")
               + (Aplicacao ? Aplicacao->DiretorioPrograma() : QCoreApplication::applicationDirPath())
               + QStringLiteral("/meridan.ini");
    onde.replace(u'\\', u'/');
    return QStringLiteral("Sem conexão com o banco de dados: a configuração da conexão é procurada em [") + onde
           + QStringLiteral("].");
}

// The window grown for a result stays on the screen: where it no longer fits
// in the available area (the grown Custo page), it is centred in that area,
// its top-left corner inside when it is larger than the area.
void TfrmPrincipal::RecentraNaTela()
{
    QScreen *tela = screen();
    if (!tela || parentWidget())
        return;
    const QRect area = tela->availableGeometry();
    QRect quadro = frameGeometry();
    if (area.contains(quadro))
        return;
    quadro.moveCenter(area.center());
    if (quadro.left() < area.left())
        quadro.moveLeft(area.left());
    if (quadro.top() < area.top())
        quadro.moveTop(area.top());
    move(quadro.topLeft());
}

namespace {

// The money columns of the two statements: the value of the quantity check,
// and the values and their difference of the cost check.
bool EhColunaValor(const QString &campo)
{
    for (const char *nome : {"VALOR", "VALOR_INICIAL_PROX", "VALOR_FINAL_MES", "DIF_VALOR"})
        if (campo.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void TfrmPrincipal::MontaColunasResultado()
{
    // The columns are rebuilt with no rows under the view; the rows are laid
    // out once, when the view is bound below, and the best fit reads only
    // the first rows (TcxGridDBTableView::ApplyBestFit).
    gdrResultado->SetDataSet(nullptr);
    gdrResultado->ClearItems();
    for (TField *campo : cdsPvConsulta->Fields()) {
        // The values (money) show two decimals, on the screen, in the print
        // and in the spreadsheet alike.
        if (EhColunaValor(campo->FieldName()) && dynamic_cast<TNumericField *>(campo))
            campo->SetDisplayFormat(QStringLiteral("#,##0.00"));
        TcxGridDBColumn *coluna = gdrResultado->CreateColumn(campo->FieldName());
        coluna->SetFieldName(campo->FieldName());
        coluna->SetCaption(campo->FieldName());
        coluna->SetEditing(false);
    }
    gdrResultado->SetDataSet(dtsConsulta->DataSet());
    gdrResultado->ApplyBestFit();
    cxdbgrdResultado->SetSQLConnection(dmConexao->SQLConnection);
    cxdbgrdResultado->SetUsuario(Aplicacao ? Aplicacao->Usuario() : 0);
}
