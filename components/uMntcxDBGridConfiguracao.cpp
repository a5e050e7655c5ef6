/*
 * Maintains the saved layouts of one grid through a chain of SQL dataset, provider and client
 * dataset, whose rows are keyed by user, unit name, grid name and counter. A read-only grid view
 * on the left lists the rows, and the edits and a navigator on the right change them. LigaTexto
 * and LigaMemo write user typing back to fields, and CarregaCampos loads field values into the
 * edits; both share the m_carregando flag so that neither echoes the other. Posts and deletes are
 * applied to the server at once. The buttons import the target grid's current configuration into
 * the CONFIGURACAO blob, apply a stored row to the grid, or lend pnlConfiguracoes to a modal
 * sub-dialog for colours, chart captions and group footers. Callers need AtribuiConexao and
 * cxGridConfiguracao in place before AbreConfiguracoes.
 */
#include "components/uMntcxDBGridConfiguracao.h"
#include "components/SlotProtegido.h"

#include "components/cxDBGridBrevik.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>

// Points to the most recently constructed dialog. The destructor clears it only when it still
// refers to that instance, so a newer dialog keeps its entry.
QPointer<TfrmMntcxDBGridConfiguracao> frmMntcxDBGridConfiguracao;

// ---------------------------------------------------------------------------

TPainelCor::TPainelCor(QWidget *parent)
    : QFrame(parent)
{
    // A boxed, clickable colour swatch with a fixed size; the colour itself is held in m_cor.
    setFrameShape(QFrame::Box);
    setCursor(Qt::PointingHandCursor);
    // Without auto-fill, the Window colour that SetColor puts in the palette would not be painted
    // as the background.
    setAutoFillBackground(true);
    setFixedSize(41, 25);
    SetColor(cx::clDefault);
}

// m_cor keeps the colour exactly as given, so Color() returns it unchanged even though the
// background shows a QColor converted from it.
void TPainelCor::SetColor(cx::TColor cor)
{
    m_cor = cor;
    QPalette p = palette();
    p.setColor(QPalette::Window, cx::ParaQColor(cor, QGuiApplication::palette().color(QPalette::Button)));
    setPalette(p);
}

void TPainelCor::mousePressEvent(QMouseEvent *e)
{
    // The base handler runs first; Clicado is then emitted for a press of any mouse button.
    QFrame::mousePressEvent(e);
    emit Clicado();
}

// ---------------------------------------------------------------------------

TDBNavegador::TDBNavegador(QWidget *parent, const QString &name)
    : QWidget(parent)
{
    setObjectName(name);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    // Each button's nome becomes its objectName, which Botao searches and Acao dispatches on. The
    // array order is also the left-to-right order of the buttons.
    const struct
    {
        const char *nome;
        const char *texto;
        const char *dica;
    } botoes[] = {
        {"nbFirst", "|<", "Primeiro"},   {"nbPrior", "<", "Anterior"},  {"nbNext", ">", "Próximo"},
        {"nbLast", ">|", "Último"},      {"nbInsert", "+", "Inserir"},  {"nbDelete", "-", "Excluir"},
        {"nbEdit", "^", "Editar"},       {"nbPost", "\u2713", "Gravar"}, {"nbCancel", "x", "Cancelar"},
        {"nbRefresh", "\u21bb", "Atualizar"},
    };
    for (const auto &b : botoes) {
        auto *bt = new QToolButton(this);
        bt->setObjectName(QString::fromLatin1(b.nome));
        bt->setText(QString::fromUtf8(b.texto));
        bt->setToolTip(QString::fromUtf8(b.dica));
        bt->setFixedSize(24, 24);
        // The name is captured by value so the lambda does not depend on the loop variable.
        const QString nome = bt->objectName();
        connect(bt, &QToolButton::clicked, this, Protegido([this, nome]() { Acao(nome); }));
        lay->addWidget(bt);
        m_botoes << bt;
    }
    // No dataset is set yet, so this first call disables all ten buttons.
    Atualiza();
}

// Linear search by object name; it returns nullptr for an unknown name. Atualiza dereferences the
// result directly, so it relies on all ten names from the constructor.
QToolButton *TDBNavegador::Botao(const QString &nome) const
{
    for (auto *b : m_botoes)
        if (b->objectName() == nome)
            return b;
    return nullptr;
}

void TDBNavegador::SetDataSet(TDataSet *ds)
{
    // Drops the connections to any previous dataset first, so switching datasets leaves only the
    // new one refreshing the buttons. Passing null just clears them and disables everything.
    for (const auto &c : std::as_const(m_conexoes))
        disconnect(c);
    m_conexoes.clear();
    m_ds = ds;
    if (ds) {
        auto atualiza = [this]() { Atualiza(); };
        m_conexoes << connect(ds, &TDataSet::stateChanged, this, Protegido(atualiza))
                   << connect(ds, &TDataSet::recordScrolled, this, Protegido(atualiza))
                   << connect(ds, &TDataSet::dataSetChanged, this, Protegido(atualiza))
                   << connect(ds, &TDataSet::activeChanged, this, Protegido(atualiza));
    }
    Atualiza();
}

// Navigation is blocked while a record is being edited or inserted, and Bof or Eof disables the
// matching pair. For example, an active, modifiable, non-empty dataset in browse mode on its first
// row gives First and Prior off, Next and Last on, Insert, Delete, Edit and Refresh on, and Post
// and Cancel off.
void TDBNavegador::Atualiza()
{
    const bool ativo = m_ds && m_ds->Active();
    const bool editando = ativo && (m_ds->State() == dsEdit || m_ds->State() == dsInsert);
    // An inactive dataset counts as empty, and the && chains stop before m_ds is dereferenced when
    // it is null.
    const bool vazio = !ativo || m_ds->IsEmpty();
    const bool pode = ativo && m_ds->CanModify();
    Botao(QStringLiteral("nbFirst"))->setEnabled(ativo && !editando && !m_ds->Bof());
    Botao(QStringLiteral("nbPrior"))->setEnabled(ativo && !editando && !m_ds->Bof());
    Botao(QStringLiteral("nbNext"))->setEnabled(ativo && !editando && !m_ds->Eof());
    Botao(QStringLiteral("nbLast"))->setEnabled(ativo && !editando && !m_ds->Eof());
    Botao(QStringLiteral("nbInsert"))->setEnabled(pode && !editando);
    Botao(QStringLiteral("nbDelete"))->setEnabled(pode && !editando && !vazio);
    Botao(QStringLiteral("nbEdit"))->setEnabled(pode && !editando && !vazio);
    Botao(QStringLiteral("nbPost"))->setEnabled(editando);
    Botao(QStringLiteral("nbCancel"))->setEnabled(editando);
    Botao(QStringLiteral("nbRefresh"))->setEnabled(ativo && !editando);
}

void TDBNavegador::Acao(const QString &nome)
{
    if (!m_ds)
        return;
    // An unknown name runs no action, but the button states are still refreshed at the end.
    if (nome == QLatin1String("nbFirst"))
        m_ds->First();
    else if (nome == QLatin1String("nbPrior"))
        m_ds->Prior();
    else if (nome == QLatin1String("nbNext"))
        m_ds->Next();
    else if (nome == QLatin1String("nbLast"))
        m_ds->Last();
    else if (nome == QLatin1String("nbInsert")) {
        m_ds->Insert();
        // The hook runs only after Insert, while the new row is in insert state, so it can fill
        // that row's fields.
        if (AposInserir)
            AposInserir();
    } else if (nome == QLatin1String("nbDelete")) {
        // The row is deleted for any answer other than Cancel.
        if (ui::MessageDlg(QStringLiteral("Excluir registro?"), ui::mtConfirmation, ui::mbOKCancel) != ui::mrCancel)
            m_ds->Delete();
    } else if (nome == QLatin1String("nbEdit"))
        m_ds->Edit();
    else if (nome == QLatin1String("nbPost"))
        m_ds->Post();
    else if (nome == QLatin1String("nbCancel"))
        m_ds->Cancel();
    else if (nome == QLatin1String("nbRefresh"))
        m_ds->Refresh();
    // Refreshes after every action, even if the dataset emitted none of the signals connected in
    // SetDataSet.
    Atualiza();
}

// ---------------------------------------------------------------------------

namespace {

QString Idioma(TcxDBGridBrevik *grade, const char *pt, const char *es)
{
    // Returns the Spanish text only when a grid is given and its Idioma() is 2; a null grid or any
    // other value gets the Portuguese text.
    return QString::fromUtf8(grade && grade->Idioma() == 2 ? es : pt);
}

// The group footer mode of each item of "cbxExibirSumarizaGrupo", in the
// combo's order: reading the view and applying the choice both go through it.
constexpr TcxGridGroupFootersMode kRodapesGrupo[] = {TcxGridGroupFootersMode::gfInvisible,
                                                     TcxGridGroupFootersMode::gfAlwaysVisible,
                                                     TcxGridGroupFootersMode::gfVisibleWhenExpanded};

} // namespace

TfrmMntcxDBGridConfiguracao::TfrmMntcxDBGridConfiguracao(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmMntcxDBGridConfiguracao"));
    setWindowTitle(QStringLiteral("Configurações da Grade"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(599, 359);
    // Registers this instance in the global pointer.
    frmMntcxDBGridConfiguracao = this;

    // Data chain: SQL dataset -> provider -> client dataset.
    sdsConfiguracao = new TSQLDataSet(this);
    sdsConfiguracao->setObjectName(QStringLiteral("sdsConfiguracao"));
    sdsConfiguracao->SetGetMetadata(false);
    sdsConfiguracao->SetMaxBlobSize(-1);
    // After each open, marks which fields identify a row for the provider.
    sdsConfiguracao->AfterOpen = [this](TDataSet *) { sdsConfiguracaoAfterOpen(); };
    dspConfiguracao = new TDataSetProvider(this);
    dspConfiguracao->setObjectName(QStringLiteral("dspConfiguracao"));
    dspConfiguracao->SetDataSet(sdsConfiguracao);
    // poAllowCommandText lets the SQL set on the client dataset in AbreConfiguracoes reach the
    // provider.
    dspConfiguracao->SetOptions(poAllowCommandText);
    // Updates and deletes locate rows only by the fields that sdsConfiguracaoAfterOpen flags as
    // keys.
    dspConfiguracao->SetUpdateMode(upWhereKeyOnly);
    cdsConfiguracao = new TClientDataSet(this);
    cdsConfiguracao->setObjectName(QStringLiteral("cdsConfiguracao"));
    cdsConfiguracao->SetProvider(dspConfiguracao);
    cdsConfiguracao->BeforePost = [this](TDataSet *) { cdsConfiguracaoBeforePost(); };
    cdsConfiguracao->AfterPost = [this](TDataSet *) { cdsConfiguracaoAfterPost(); };
    cdsConfiguracao->AfterDelete = [this](TDataSet *) { cdsConfiguracaoAfterDelete(); };
    cdsConfiguracao->AfterCancel = [this](TDataSet *) { cdsConfiguracaoAfterCancel(); };
    // A failed row is reported and skipped, so its change stays in the log.
    // cdsConfiguracaoAfterPost and cdsConfiguracaoAfterDelete check for that through ChangeCount.
    cdsConfiguracao->OnReconcileError = [](TCustomClientDataSet *, EReconcileError &e, TUpdateKind,
                                           TReconcileAction &acao) {
        ui::MessageDlg(e.Message(), ui::mtError, ui::mbOK);
        acao = raSkip;
    };

    auto *principal = new QHBoxLayout(this);

    // Left: the list of layouts.
    grdGeralView = new TcxGridDBTableView(this, QStringLiteral("grdGeral"));
    grdGeralView->SetGroupByBox(false);
    grdGeralView->SetCellSelect(false);
    grdGeralView->SetEditing(false);
    auto *colCodigo = grdGeralView->CreateColumn(QStringLiteral("grdGeralCONTADOR"));
    colCodigo->SetCaption(QStringLiteral("Cód."));
    colCodigo->SetFieldName(QStringLiteral("CONTADOR"));
    colCodigo->SetWidth(30);
    auto *colDescricao = grdGeralView->CreateColumn(QStringLiteral("grdGeralDES_CONFIGURACAO"));
    colDescricao->SetCaption(QStringLiteral("Descrição"));
    colDescricao->SetFieldName(QStringLiteral("DES_CONFIGURACAO"));
    colDescricao->SetWidth(228);
    grdGeralView->SetDataSet(cdsConfiguracao);
    // The view's Site widget hosts its tree; the site is reparented and laid out here, while the
    // inner tree is used for its width and for double-clicks.
    QWidget *siteGrade = grdGeralView->Site();
    siteGrade->setParent(this);
    grdGeral = grdGeralView->TreeView();
    grdGeral->setFixedWidth(280);
    // Double-clicking a row applies that layout to the grid, just like btnAbrirConfiguracao.
    connect(grdGeral, &QTreeView::doubleClicked, this,
            Protegido([this]() { btnAbrirConfiguracaoClick(); }));
    principal->addWidget(siteGrade);

    // Right: the edits and buttons.
    pnlManutencao = new QWidget(this);
    pnlManutencao->setObjectName(QStringLiteral("pnlManutencao"));
    auto *dir = new QVBoxLayout(pnlManutencao);
    lblCodConfiguracao = new QLabel(QStringLiteral("Código"), pnlManutencao);
    lblCodConfiguracao->setObjectName(QStringLiteral("lblCodConfiguracao"));
    edtCodConfiguracao = new TDBEditNumero(pnlManutencao);
    edtCodConfiguracao->setObjectName(QStringLiteral("edtCodConfiguracao"));
    // Three digits with no decimals, so the counter typed here runs from 0 to 999.
    edtCodConfiguracao->setMaxLength(3);
    edtCodConfiguracao->SetMascaraEdicao(QStringLiteral("##0"));
    edtCodConfiguracao->DisplayFormat = QStringLiteral("##0");
    edtCodConfiguracao->DecimalPlaces = 0;
    edtCodConfiguracao->ShowButton = false;
    edtCodConfiguracao->setFixedWidth(50);
    // The code edit binds to the dataset itself; the description and the memo are bound by hand
    // through LigaTexto and LigaMemo.
    edtCodConfiguracao->SetDataSource(cdsConfiguracao);
    edtCodConfiguracao->SetDataField(QStringLiteral("CONTADOR"));
    lblDesConfiguracao = new QLabel(QStringLiteral("Descrição"), pnlManutencao);
    lblDesConfiguracao->setObjectName(QStringLiteral("lblDesConfiguracao"));
    edtDesConfiguracao = new QLineEdit(pnlManutencao);
    edtDesConfiguracao->setObjectName(QStringLiteral("edtDesConfiguracao"));
    edtDesConfiguracao->setMaxLength(60);
    LigaTexto(edtDesConfiguracao, QStringLiteral("DES_CONFIGURACAO"));
    lblObservacao = new QLabel(QStringLiteral("Observações"), pnlManutencao);
    lblObservacao->setObjectName(QStringLiteral("lblObservacao"));
    memObservacao = new QPlainTextEdit(pnlManutencao);
    memObservacao->setObjectName(QStringLiteral("memObservacao"));
    LigaMemo(memObservacao, QStringLiteral("OBSERVACAO"));
    btnImpGrid = new QPushButton(QStringLiteral("Importar configuração atual da grade"), pnlManutencao);
    btnImpGrid->setObjectName(QStringLiteral("btnImpGrid"));
    btnAbrirConfiguracao = new QPushButton(QStringLiteral("Aplicar a configuração à grade"), pnlManutencao);
    btnAbrirConfiguracao->setObjectName(QStringLiteral("btnAbrirConfiguracao"));
    btnLimparConfiguracao = new QPushButton(QStringLiteral("Limpar configuração"), pnlManutencao);
    btnLimparConfiguracao->setObjectName(QStringLiteral("btnLimparConfiguracao"));
    btnLimparConfiguracao->setToolTip(QStringLiteral("Restaura a configuração da grade original do programa"));
    btnOutrasConfiguracoes = new QPushButton(QStringLiteral("Outras Configurações"), pnlManutencao);
    btnOutrasConfiguracoes->setObjectName(QStringLiteral("btnOutrasConfiguracoes"));
    // Buttons in a QDialog are auto-default, so without this, Enter in an edit would click one of
    // them.
    for (QPushButton *b : {btnImpGrid, btnAbrirConfiguracao, btnLimparConfiguracao, btnOutrasConfiguracoes})
        b->setAutoDefault(false);
    memObsPadrao = new QPlainTextEdit(pnlManutencao);
    memObsPadrao->setObjectName(QStringLiteral("memObsPadrao"));
    memObsPadrao->setReadOnly(true);
    // Shown only while the current row is the default configuration (counter 0); see
    // dtsCadastroDataChange.
    memObsPadrao->setPlainText(QStringLiteral("Os campos de descrição e código da configuração \npadrão não podem ser modificados."));
    memObsPadrao->setFixedHeight(40);
    memObsPadrao->hide();
    navGeral = new TDBNavegador(pnlManutencao, QStringLiteral("navGeral"));
    navGeral->SetDataSet(cdsConfiguracao);
    // Fills the key fields of a newly inserted row from the target grid.
    navGeral->AposInserir = [this]() { NavegadorInseriu(); };
    for (QWidget *w : std::initializer_list<QWidget *>{lblCodConfiguracao, edtCodConfiguracao, lblDesConfiguracao,
                                                        edtDesConfiguracao, lblObservacao, memObservacao, btnImpGrid,
                                                        btnAbrirConfiguracao, btnLimparConfiguracao,
                                                        btnOutrasConfiguracoes, memObsPadrao, navGeral})
        dir->addWidget(w);
    principal->addWidget(pnlManutencao);

    connect(btnImpGrid, &QPushButton::clicked, this, Protegido([this]() { btnImpGridClick(); }));
    connect(btnAbrirConfiguracao, &QPushButton::clicked, this,
            Protegido([this]() { btnAbrirConfiguracaoClick(); }));
    connect(btnLimparConfiguracao, &QPushButton::clicked, this,
            Protegido([this]() { btnLimparConfiguracaoClick(); }));
    connect(btnOutrasConfiguracoes, &QPushButton::clicked, this,
            Protegido([this]() { btnOutrasConfiguracoesClick(); }));

    // Hidden panel of "Outras Configurações".
    pnlConfiguracoes = new QWidget(this);
    pnlConfiguracoes->setObjectName(QStringLiteral("pnlConfiguracoes"));
    pnlConfiguracoes->resize(225, 324);
    auto *cfg = new QVBoxLayout(pnlConfiguracoes);
    grpCores = new QGroupBox(QStringLiteral(" Cores "), pnlConfiguracoes);
    grpCores->setObjectName(QStringLiteral("grpCores"));
    auto *cores = new QGridLayout(grpCores);
    // Each call adds a labelled swatch row to the colour grid and routes its click to
    // PainelCorClick.
    auto criaCor = [&](const QString &nome, const QString &rotulo, int linha) {
        auto *p = new TPainelCor(grpCores);
        p->setObjectName(nome);
        cores->addWidget(new QLabel(rotulo, grpCores), linha, 0);
        cores->addWidget(p, linha, 1);
        connect(p, &TPainelCor::Clicado, this, Protegido([this, p]() { PainelCorClick(p); }));
        return p;
    };
    pnlCorCabecalho = criaCor(QStringLiteral("pnlCorCabecalho"), QStringLiteral("Cabeçalho"), 0);
    pnlCorGrupo = criaCor(QStringLiteral("pnlCorGrupo"), QStringLiteral("Grupo"), 1);
    pnlCorLinhaDetalhe = criaCor(QStringLiteral("pnlCorLinhaDetalhe"), QStringLiteral("Linha Detalhe"), 2);
    pnlCorTotais = criaCor(QStringLiteral("pnlCorTotais"), QStringLiteral("Totais"), 3);
    cfg->addWidget(grpCores);
    grpGrafico = new QGroupBox(QStringLiteral("Gráfico"), pnlConfiguracoes);
    grpGrafico->setObjectName(QStringLiteral("grpGrafico"));
    auto *graf = new QVBoxLayout(grpGrafico);
    graf->addWidget(new QLabel(QStringLiteral("Legenda de Valor"), grpGrafico));
    cbxGrafPosValLegenda = new QComboBox(grpGrafico);
    cbxGrafPosValLegenda->setObjectName(QStringLiteral("cbxGrafPosValLegenda"));
    // The item index is what PosicoesLegenda and SetLegendaValor receive, so this order must match
    // theirs.
    cbxGrafPosValLegenda->addItems({QStringLiteral("Não mostrar"), QStringLiteral("Centro"), QStringLiteral("Base"),
                                    QStringLiteral("Topo"), QStringLiteral("Fora da Área")});
    graf->addWidget(cbxGrafPosValLegenda);
    cfg->addWidget(grpGrafico);
    grpSumarizacao = new QGroupBox(QStringLiteral("Sumarização por Grupo"), pnlConfiguracoes);
    grpSumarizacao->setObjectName(QStringLiteral("grpSumarizacao"));
    auto *sum = new QVBoxLayout(grpSumarizacao);
    sum->addWidget(new QLabel(QStringLiteral("Exibir"), grpSumarizacao));
    cbxExibirSumarizaGrupo = new QComboBox(grpSumarizacao);
    cbxExibirSumarizaGrupo->setObjectName(QStringLiteral("cbxExibirSumarizaGrupo"));
    cbxExibirSumarizaGrupo->addItems(
        {QStringLiteral("Não Exibir"), QStringLiteral("Exibir Sempre"), QStringLiteral("Exibir Quanto Expandido")});
    sum->addWidget(cbxExibirSumarizaGrupo);
    cfg->addWidget(grpSumarizacao);
    auto *botoes = new QHBoxLayout;
    btnAplicar = new QPushButton(QStringLiteral("Aplicar"), pnlConfiguracoes);
    btnAplicar->setObjectName(QStringLiteral("btnAplicar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), pnlConfiguracoes);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnAplicar);
    botoes->addWidget(btnCancelar);
    cfg->addLayout(botoes);
    // The sub-dialog closes with mrOk only when btnAplicarClick finishes without an exception;
    // otherwise the error is reported and the dialog stays open. mform is null when no sub-dialog
    // is showing.
    connect(btnAplicar, &QPushButton::clicked, this, Protegido([this]() {
        const bool ok = ui::ReportExceptions([this]() { btnAplicarClick(); });
        if (ok && mform)
            mform->done(ui::mrOk);
    }));
    // Unlike Aplicar, Cancelar closes the sub-dialog whether or not btnCancelarClick raised.
    connect(btnCancelar, &QPushButton::clicked, this, Protegido([this]() {
        ui::ReportExceptions([this]() { btnCancelarClick(); });
        if (mform)
            mform->done(ui::mrCancel);
    }));
    pnlConfiguracoes->hide();

    // Any scroll, data change, open or close, or state change reloads the edits and the enabled
    // states.
    auto mudou = [this]() { dtsCadastroDataChange(); };
    connect(cdsConfiguracao, &TDataSet::recordScrolled, this, Protegido(mudou));
    connect(cdsConfiguracao, &TDataSet::dataSetChanged, this, Protegido(mudou));
    connect(cdsConfiguracao, &TDataSet::recordChanged, this, Protegido(mudou));
    connect(cdsConfiguracao, &TDataSet::activeChanged, this, Protegido(mudou));
    connect(cdsConfiguracao, &TDataSet::stateChanged, this, Protegido(mudou));
}

TfrmMntcxDBGridConfiguracao::~TfrmMntcxDBGridConfiguracao()
{
    // The views and editors follow the dataset while it goes.
    grdGeralView->SetDataSet(nullptr);
    edtCodConfiguracao->SetDataSource(nullptr);
    navGeral->SetDataSet(nullptr);
    // Detaches every dataset signal from this object, so signals emitted while the dataset is
    // being destroyed no longer reach its handlers.
    disconnect(cdsConfiguracao, nullptr, this, nullptr);
    if (frmMntcxDBGridConfiguracao == this)
        frmMntcxDBGridConfiguracao = nullptr;
}

void TfrmMntcxDBGridConfiguracao::AtribuiConexao(TSQLConnection *conexao)
{
    // Must happen before AbreConfiguracoes opens the chain.
    sdsConfiguracao->SetSQLConnection(conexao);
}

void TfrmMntcxDBGridConfiguracao::AbreConfiguracoes(const QString &sql)
{
    // Closing first makes the new command text take effect on Open.
    cdsConfiguracao->Close();
    cdsConfiguracao->SetCommandText(sql);
    cdsConfiguracao->Open();
    // Loads the edits and enable states right away instead of waiting for a dataset signal.
    CarregaCampos();
    dtsCadastroDataChange();
}

bool TfrmMntcxDBGridConfiguracao::EmEdicao() const
{
    // True while a record is being edited or inserted; the handlers use it to avoid calling Edit
    // twice.
    return cdsConfiguracao->State() == dsEdit || cdsConfiguracao->State() == dsInsert;
}

// ---------------------------------------------------------------------------
// Data-aware text edits

void TfrmMntcxDBGridConfiguracao::LigaTexto(QLineEdit *edit, const QString &campo)
{
    // textEdited fires only for user typing. The first keystroke puts the dataset into edit mode,
    // and m_carregando is raised around SetAsString so the resulting recordChanged does not make
    // CarregaCampos rewrite the text under the cursor.
    connect(edit, &QLineEdit::textEdited, this, Protegido([this, edit, campo](const QString &texto) {
        ui::ReportExceptions([&]() {
            if (m_carregando || !cdsConfiguracao->Active())
                return;
            if (!EmEdicao())
                cdsConfiguracao->Edit();
            m_carregando = true;
            cdsConfiguracao->FieldByName(campo)->SetAsString(texto);
            m_carregando = false;
            Q_UNUSED(edit);
        });
        // Cleared again in case SetAsString threw and skipped the inner reset, which would
        // otherwise leave all loading blocked.
        m_carregando = false;
    }));
}

void TfrmMntcxDBGridConfiguracao::LigaMemo(QPlainTextEdit *memo, const QString &campo)
{
    // textChanged also fires on setPlainText. When CarregaCampos fills the memo, its m_carregando
    // flag makes this handler return, so a load never starts an edit.
    connect(memo, &QPlainTextEdit::textChanged, this, Protegido([this, memo, campo]() {
        ui::ReportExceptions([&]() {
            if (m_carregando || !cdsConfiguracao->Active())
                return;
            if (!EmEdicao())
                cdsConfiguracao->Edit();
            m_carregando = true;
            cdsConfiguracao->FieldByName(campo)->SetAsString(memo->toPlainText());
            m_carregando = false;
        });
        m_carregando = false;
    }));
}

void TfrmMntcxDBGridConfiguracao::CarregaCampos()
{
    // Re-entry guard: field writes from LigaTexto or LigaMemo, and nested signals, return here.
    if (m_carregando)
        return;
    m_carregando = true;
    // Fields are read only when there is a current row or a record being inserted or edited;
    // otherwise both edits are cleared.
    const bool ativo = cdsConfiguracao->Active() && !cdsConfiguracao->IsEmpty();
    TField *des = ativo || EmEdicao() ? cdsConfiguracao->FindField(QStringLiteral("DES_CONFIGURACAO")) : nullptr;
    TField *obs = ativo || EmEdicao() ? cdsConfiguracao->FindField(QStringLiteral("OBSERVACAO")) : nullptr;
    const QString textoDes = des ? des->AsString() : QString();
    // Setting text only when it differs keeps the cursor and undo history when a reload brings the
    // same value.
    if (edtDesConfiguracao->text() != textoDes)
        edtDesConfiguracao->setText(textoDes);
    const QString textoObs = obs ? obs->AsString() : QString();
    if (memObservacao->toPlainText() != textoObs)
        memObservacao->setPlainText(textoObs);
    m_carregando = false;
}

// ---------------------------------------------------------------------------
// Handlers

void TfrmMntcxDBGridConfiguracao::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Each time the dialog is shown, both combos return to their first item.
    FormShow();
}

void TfrmMntcxDBGridConfiguracao::FormShow()
{
    cbxGrafPosValLegenda->setCurrentIndex(0);
    cbxExibirSumarizaGrupo->setCurrentIndex(0);
}

void TfrmMntcxDBGridConfiguracao::sdsConfiguracaoAfterOpen()
{
    // The four columns named here, compared in upper case, become the where and key fields that
    // upWhereKeyOnly uses. Every other column is only written in updates.
    for (TField *f : sdsConfiguracao->Fields()) {
        const QString n = f->FieldName().toUpper();
        const bool chave = n == QLatin1String("USUARIO") || n == QLatin1String("NOME_UNIT") ||
                           n == QLatin1String("NOME_GRID") || n == QLatin1String("CONTADOR");
        f->SetProviderFlags(chave ? TProviderFlags(pfInUpdate) | pfInWhere | pfInKey : TProviderFlags(pfInUpdate));
    }
}

void TfrmMntcxDBGridConfiguracao::dtsCadastroDataChange()
{
    CarregaCampos();
    TField *contador = cdsConfiguracao->Active() ? cdsConfiguracao->FindField(QStringLiteral("CONTADOR")) : nullptr;
    // A row exists when the cursor is on a record or one is being inserted. padrao is true only
    // for a non-null counter of 0, the default configuration.
    const bool temLinha = contador && (!cdsConfiguracao->IsEmpty() || EmEdicao());
    const bool padrao = temLinha && !contador->IsNull() && contador->AsInteger() == 0;
    edtCodConfiguracao->setEnabled(!padrao);
    edtDesConfiguracao->setEnabled(!padrao);
    memObsPadrao->setVisible(padrao);
    // Enabled only for the row that the grid currently uses. For example, with grid Contador 3, a
    // row with CONTADOR 3 enables it, while a row with 5 or with a null counter disables it.
    btnOutrasConfiguracoes->setEnabled(temLinha && !contador->IsNull() && cxGridConfiguracao &&
                                       contador->AsInteger() == cxGridConfiguracao->Contador());
}

void TfrmMntcxDBGridConfiguracao::NavegadorInseriu()
{
    // Fills every key field except CONTADOR, in upper case, so the new row belongs to this form,
    // view and user; focus then moves to the code, which the user must type.
    if (cxGridConfiguracao) {
        TcxCustomGridView *view = cxGridConfiguracao->ActiveView();
        cdsConfiguracao->FieldByName(QStringLiteral("NOME_UNIT"))->SetAsString(cxGridConfiguracao->NomeFormLayout().toUpper());
        cdsConfiguracao->FieldByName(QStringLiteral("NOME_GRID"))->SetAsString(view ? view->Name().toUpper() : QString());
        cdsConfiguracao->FieldByName(QStringLiteral("USUARIO"))->SetAsInteger(cxGridConfiguracao->Usuario());
    }
    edtCodConfiguracao->setFocus();
}

void TfrmMntcxDBGridConfiguracao::cdsConfiguracaoBeforePost()
{
    TcxDBGridBrevik *grade = cxGridConfiguracao;
    TField *config = cdsConfiguracao->FieldByName(QStringLiteral("CONFIGURACAO"));
    // Only an empty blob gets a layout here. A row that already holds an imported configuration
    // keeps it.
    if (config->IsNull() || config->AsBytes().isEmpty()) {
        // The layout alone, without the tag block.
        if (grade)
            config->SetAsBytes(grade->StreamLayout());
    }
    // The key fields are rewritten from the grid on every post, not only on insert.
    if (grade) {
        TcxCustomGridView *view = grade->ActiveView();
        cdsConfiguracao->FieldByName(QStringLiteral("NOME_UNIT"))->SetAsString(grade->NomeFormLayout().toUpper());
        cdsConfiguracao->FieldByName(QStringLiteral("NOME_GRID"))->SetAsString(view ? view->Name().toUpper() : QString());
        cdsConfiguracao->FieldByName(QStringLiteral("USUARIO"))->SetAsInteger(grade->Usuario());
    }
    TField *contador = cdsConfiguracao->FieldByName(QStringLiteral("CONTADOR"));
    TField *descricao = cdsConfiguracao->FieldByName(QStringLiteral("DES_CONFIGURACAO"));
    // A counter of 0 always gets the fixed default description, in the grid's language. This runs
    // before the description check, so such a row passes even when its description was left blank.
    if (!contador->IsNull() && contador->AsInteger() == 0)
        descricao->SetAsString(Idioma(grade, "CONFIGURAÇÃO PADRÃO", "CONFIGURACIÓN PATRÓN"));
    const QString mensagem = Idioma(grade, "Necessário informar o campo [%1]!", "¡Necesario informar el campo [%1]!");
    // Each failed check shows the field's label in the message (for example, "Necessário informar
    // o campo [Código]!") and then aborts the post through rtl::Abort. A description made only of
    // spaces fails too.
    if (contador->IsNull()) {
        ui::MessageDlg(mensagem.arg(lblCodConfiguracao->text()), ui::mtError, ui::mbOK);
        rtl::Abort();
    }
    if (descricao->AsString().trimmed().isEmpty()) {
        ui::MessageDlg(mensagem.arg(lblDesConfiguracao->text()), ui::mtError, ui::mbOK);
        rtl::Abort();
    }
}

void TfrmMntcxDBGridConfiguracao::cdsConfiguracaoAfterPost()
{
    // Sends the change to the server at once. A positive result, or changes still left in the log,
    // put the record back into edit so the user can correct it.
    if (cdsConfiguracao->ApplyUpdates(-1) > 0 || cdsConfiguracao->ChangeCount() > 0)
        cdsConfiguracao->Edit();
}

void TfrmMntcxDBGridConfiguracao::cdsConfiguracaoAfterDelete()
{
    // When the server delete did not go through, CancelUpdates undoes the local delete and brings
    // the row back.
    if (cdsConfiguracao->ApplyUpdates(-1) > 0 || cdsConfiguracao->ChangeCount() > 0)
        cdsConfiguracao->CancelUpdates();
}

void TfrmMntcxDBGridConfiguracao::cdsConfiguracaoAfterCancel()
{
    // Discards any change still held in the log after a cancel.
    if (cdsConfiguracao->ChangeCount() > 0)
        cdsConfiguracao->CancelUpdates();
}

// Copies the grid's full configuration into the current row and enters edit mode if needed; the
// row is not posted. The fallback in cdsConfiguracaoBeforePost stores only StreamLayout instead.
void TfrmMntcxDBGridConfiguracao::btnImpGridClick()
{
    if (!cxGridConfiguracao || !cdsConfiguracao->Active())
        return;
    if (!EmEdicao())
        cdsConfiguracao->Edit();
    cdsConfiguracao->FieldByName(QStringLiteral("CONFIGURACAO"))->SetAsBytes(cxGridConfiguracao->BlobConfiguracao());
}

void TfrmMntcxDBGridConfiguracao::btnAbrirConfiguracaoClick()
{
    // Does nothing without a target grid, an open dataset with rows and a non-null counter.
    if (!cxGridConfiguracao || !cdsConfiguracao->Active() || cdsConfiguracao->IsEmpty())
        return;
    TField *contador = cdsConfiguracao->FieldByName(QStringLiteral("CONTADOR"));
    if (contador->IsNull())
        return;
    // The counter is set before RestauraPadraoGrid so the grid restores that row's layout. The
    // Outras Configurações button is then enabled because the row now matches the grid.
    cxGridConfiguracao->SetContador(contador->AsInteger());
    cxGridConfiguracao->RestauraPadraoGrid();
    btnOutrasConfiguracoes->setEnabled(true);
}

void TfrmMntcxDBGridConfiguracao::btnLimparConfiguracaoClick()
{
    // Handled entirely by the grid; the dataset is left untouched.
    if (cxGridConfiguracao)
        cxGridConfiguracao->LimpaConfiguracao();
}

void TfrmMntcxDBGridConfiguracao::btnOutrasConfiguracoesClick()
{
    TcxDBGridBrevik *grade = cxGridConfiguracao;
    if (!grade || !cdsConfiguracao->Active())
        return;
    TcxCustomGridView *view = grade->ActiveView();
    // Only the section that matches the kind of active view is shown.
    if (auto *grafico = qobject_cast<TcxGridDBChartView *>(view)) {
        grpGrafico->show();
        grpSumarizacao->hide();
        // The setting whose column diagram position is the view's (each
        // setting gives the column diagram a position of its own).
        const auto atual = grafico->Diagram(TcxGridChartDiagramKind::dkColumn).valueCaptionPosition;
        TcxGridChartValueCaptionPosition pos[5];
        // PosicoesLegenda returning false ends the search. When no setting matches the column
        // diagram's current position, the combo keeps its index, which FormShow resets to 0.
        for (int i = 0; TcxDBGridBrevik::PosicoesLegenda(i, pos); ++i) {
            if (pos[0] == atual) {
                cbxGrafPosValLegenda->setCurrentIndex(i);
                break;
            }
        }
    } else {
        grpGrafico->hide();
        if (auto *tabela = qobject_cast<TcxGridDBTableView *>(view)) {
            grpSumarizacao->show();
            // The footer mode is mapped back to its combo index; an unknown mode leaves the combo
            // unchanged.
            const auto *modo = std::find(std::begin(kRodapesGrupo), std::end(kRodapesGrupo), tabela->GroupFooters());
            if (modo != std::end(kRodapesGrupo))
                cbxExibirSumarizaGrupo->setCurrentIndex(int(modo - std::begin(kRodapesGrupo)));
        }
    }
    TField *config = cdsConfiguracao->FieldByName(QStringLiteral("CONFIGURACAO"));
    // An empty blob is filled by an import first, which puts the row into edit; the blob is read
    // only after that.
    if (config->IsNull() || config->AsBytes().isEmpty())
        btnImpGridClick();
    const QString bloco = QString::fromLatin1(config->AsBytes());
    // Each tag is read from the blob decoded as Latin-1; a missing or blank tag falls back to
    // clBtnFace.
    auto cor = [&](const QString &tag) {
        const QString valor = TcxDBGridBrevik::ObtemTagConfiguracao(bloco, tag);
        return valor.trimmed().isEmpty() ? cx::clBtnFace : cx::StringToColor(valor);
    };
    pnlCorCabecalho->SetColor(cor(QStringLiteral("COR-BKG-TITULO")));
    pnlCorTotais->SetColor(cor(QStringLiteral("COR-BKG-TOTTITULO")));
    pnlCorGrupo->SetColor(cor(QStringLiteral("COR-BKG-GRUPO")));
    pnlCorLinhaDetalhe->SetColor(cor(QStringLiteral("COR-BKG-LINHA")));

    // The sub-dialog lives on the stack only during this call. mform points to it so the Aplicar
    // and Cancelar handlers can close it.
    QDialog dialogo(this);
    mform = &dialogo;
    dialogo.setObjectName(QStringLiteral("mform"));
    dialogo.setWindowTitle(windowTitle());
    // Two extra pixels leave a one-pixel border around the panel, which is placed at (1,1).
    dialogo.setFixedSize(pnlConfiguracoes->width() + 2, pnlConfiguracoes->height() + 2);
    // Centred on the primary screen. For example, a 1920 by 1080 screen and a 227 by 326 dialog
    // give x = lround(960 - 113.5) = 847 and y = 540 - 163 = 377.
    if (QScreen *tela = QGuiApplication::primaryScreen()) {
        const QRect r = tela->geometry();
        dialogo.move(int(std::lround(r.width() / 2.0 - dialogo.width() / 2.0)),
                     int(std::lround(r.height() / 2.0 - dialogo.height() / 2.0)));
    }
    pnlConfiguracoes->setParent(&dialogo);
    pnlConfiguracoes->move(1, 1);
    pnlConfiguracoes->show();
    // When ShowModal throws, the panel is handed back before the stack dialog is destroyed;
    // otherwise it would be deleted as that dialog's child. mform is cleared on both paths.
    try {
        ui::ShowModal(dialogo);
    } catch (...) {
        pnlConfiguracoes->hide();
        pnlConfiguracoes->setParent(this);
        mform = nullptr;
        throw;
    }
    pnlConfiguracoes->hide();
    pnlConfiguracoes->setParent(this);
    mform = nullptr;
}

void TfrmMntcxDBGridConfiguracao::PainelCorClick(TPainelCor *painel)
{
    // The picker starts from the swatch's colour. Only OK changes the swatch; the grid does not
    // change until Aplicar.
    QColorDialog dlgColor(cx::ParaQColor(painel->Color(), palette().color(QPalette::Button)), this);
    dlgColor.setObjectName(QStringLiteral("dlgColor"));
    if (ui::ShowModal(dlgColor) == ui::mrOk)
        painel->SetColor(cx::DeQColor(dlgColor.currentColor()));
}

void TfrmMntcxDBGridConfiguracao::btnAplicarClick()
{
    TcxDBGridBrevik *grade = cxGridConfiguracao;
    if (!grade)
        return;
    // The four swatch colours go straight to the grid's title, group, row and total styles.
    grade->cxEstiloTitulo->SetColor(pnlCorCabecalho->Color());
    grade->cxEstiloGrupo->SetColor(pnlCorGrupo->Color());
    grade->cxEstiloLinha->SetColor(pnlCorLinhaDetalhe->Color());
    grade->cxEstiloTotalTitulo->SetColor(pnlCorTotais->Color());
    TcxCustomGridView *view = grade->ActiveView();
    if (auto *tabela = qobject_cast<TcxGridDBTableView *>(view)) {
        const int indice = cbxExibirSumarizaGrupo->currentIndex();
        // The bounds check skips the change when the combo has no selection (index -1).
        if (indice >= 0 && indice < int(std::size(kRodapesGrupo)))
            tabela->SetGroupFooters(kRodapesGrupo[indice]);
    }
    if (auto *grafico = qobject_cast<TcxGridDBChartView *>(view)) {
        TcxGridChartValueCaptionPosition pos[5];
        const int indice = cbxGrafPosValLegenda->currentIndex();
        // The position for each of the five diagram kinds comes from the chosen setting.
        // SetLegendaValor still receives the index even when PosicoesLegenda rejects it.
        if (TcxDBGridBrevik::PosicoesLegenda(indice, pos)) {
            grafico->SetValueCaptionPosition(TcxGridChartDiagramKind::dkColumn, pos[0]);
            grafico->SetValueCaptionPosition(TcxGridChartDiagramKind::dkBar, pos[1]);
            grafico->SetValueCaptionPosition(TcxGridChartDiagramKind::dkPie, pos[2]);
            grafico->SetValueCaptionPosition(TcxGridChartDiagramKind::dkLine, pos[3]);
            grafico->SetValueCaptionPosition(TcxGridChartDiagramKind::dkArea, pos[4]);
        }
        grade->SetLegendaValor(indice);
    }
    grade->AjustaPropriedadesDefault(false);
    // The resulting grid configuration is imported into the current row, which stays in edit until
    // it is posted.
    btnImpGridClick();
}

void TfrmMntcxDBGridConfiguracao::btnCancelarClick()
{
    // Re-applying the selected row's stored layout undoes the grid changes made in the sub-dialog.
    // The pending edit is then cancelled, which also lets cdsConfiguracaoAfterCancel clear the
    // log.
    btnAbrirConfiguracaoClick();
    if (EmEdicao())
        cdsConfiguracao->Cancel();
}
