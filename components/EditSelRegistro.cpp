/*
 * Implements a record picker: a key edit, a search button and a label showing a description of the
 * record whose key is typed. CarregaDados loads the rows of CommandText into fcdsAux on focus in,
 * typing or search, first passing the command through the inactive-record filter when the menu's
 * screen is of maintenance type; the label comes from locating the key there. The search dialog
 * lists those rows, and a chosen key goes back into the edit and through the same exit check as
 * typing. The screen type is cached for all instances; fFalhou keeps a failed command from
 * rerunning on each keystroke.
 */
#include "components/EditSelRegistro.h"

#include "components/FiltroInativo.h"
#include "components/FindRegistro.h"
#include "components/SlotProtegido.h"
#include "framework/BrevikUtilsCadeias.h"
#include "framework/UVariaveis.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include <stdexcept>

namespace {

// The menu code whose screen type was checked last, and its answer: the
// screen type of a menu does not change while the program runs.
int iMenuVerificado = 0;
bool bTipoTelaManutencao = false;

bool CampoTexto(TFieldType t)
{
    // The four string types count as text: only they carry a field size into the copies, and a
    // text key is quoted in Selecionados and skips the digit check.
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftFixedWideChar;
}

// A key of a numeric field: after removing "," and ".", only digits remain
// and something remains.
bool ChaveNumerica(const QString &texto)
{
    // Example: "1.234" gives "1234" and passes; "," leaves nothing and "-5" holds a '-', so both
    // fail.
    const QString s = QString(texto).remove(u',').remove(u'.');
    if (s.trimmed().isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

TCamposColumn &TCamposColumns::Add()
{
    m_itens.append(TCamposColumn{});
    // The reference points into the list and only holds until the list changes again.
    return m_itens.last();
}

TCamposColumn &TCamposColumns::Add(const QString &Title, int Width, bool CampoChave, const QString &Mask)
{
    BeginUpdate();
    TCamposColumn &c = Add();
    c.Titulo = Title;
    c.Tamanho = Width;
    c.CampoChave = CampoChave;
    c.Mascara = Mask;
    EndUpdate();
    return c;
}

void TEditSelRegistro::DescreveJson(TDescricaoJson<TEditSelRegistro> &d)
{
    // Registers the class names and the three fields the JSON description carries.
    d.Classe(QStringLiteral("EditSelRegistro"), QStringLiteral("TEditSelRegistro"));
    d.Campo("fCaption", &TEditSelRegistro::fCaption);
    d.Campo("fFieldIndex", &TEditSelRegistro::fFieldIndex);
    d.Campo("fFieldLabel", &TEditSelRegistro::fFieldLabel);
}

TEditSelRegistro::TEditSelRegistro(QWidget *owner, const QString &name)
    : QWidget(owner)
{
    setObjectName(name);
    resize(299, 23);
    fEditCampo = new QLineEdit(this);
    fEditCampo->setObjectName(QStringLiteral("fEditCampo"));
    // The parts sit left to right: edit from 1, button from 45, label from 70; SetEditWidth and
    // Resize move them from there.
    fEditCampo->setGeometry(1, 0, 42, 22);
    fButton = new QToolButton(this);
    fButton->setObjectName(QStringLiteral("fButton"));
    fButton->setGeometry(45, 0, 23, 22);
    fButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    fButton->setFocusPolicy(Qt::TabFocus);
    fLabelTexto = new QLabel(this);
    fLabelTexto->setObjectName(QStringLiteral("fLabelTexto"));
    fLabelTexto->setGeometry(70, 0, 217, 22);
    fLabelTexto->setFrameShape(QFrame::Panel);
    fLabelTexto->setFrameShadow(QFrame::Sunken);
    fLabelTexto->setWordWrap(false);
    fcdsAux = new TClientDataSet(this);
    fcdsAux->setObjectName(QStringLiteral("fcdsAux"));
    fCaptionFont = font();
    // The connection settings are taken from the globals at creation; CarregaDados takes them
    // again if fTecnologia is still empty.
    fTecnologia = TecnologiaGlobal;
    fRemoteServer = RemoteServerGlobal;
    setFocusProxy(fEditCampo);
    CarregaGlifo();
    AjustaRotulo();

    // The filter sees the edit's focus events, which drive the load on enter and the key check on
    // exit.
    fEditCampo->installEventFilter(this);
    connect(fEditCampo, &QLineEdit::textChanged, this, Protegido([this]() { EditCampoChange(); }));
    connect(fButton, &QToolButton::clicked, this, Protegido([this]() { Pesquisa(); }));
}

TEditSelRegistro::~TEditSelRegistro() = default;

void TEditSelRegistro::EsqueceTipoTela()
{
    // The next VerificaTipoTela queries again; while the cache holds 0, a MenuAtual of 0 gets
    // false without a query.
    iMenuVerificado = 0;
    bTipoTelaManutencao = false;
}

bool TEditSelRegistro::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fEditCampo) {
        // A box or another window taking the focus is not the user leaving
        // the edit (the error box of the exit check would otherwise check
        // again behind itself).
        if (event->type() == QEvent::FocusOut) {
            const auto motivo = static_cast<QFocusEvent *>(event)->reason();
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                ui::ReportExceptions([this]() { EditCampoExit(); });
        } else if (event->type() == QEvent::FocusIn) {
            const auto motivo = static_cast<QFocusEvent *>(event)->reason();
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                ui::ReportExceptions([this]() { EditCampoEnter(); });
        }
    }
    // Events are never consumed here, so the edit still handles its own focus.
    return QWidget::eventFilter(watched, event);
}

void TEditSelRegistro::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Resize();
}

void TEditSelRegistro::Resize()
{
    // The label stretches to the widget's right edge, never below zero width.
    fLabelTexto->setGeometry(fLabelTexto->x(), fLabelTexto->y(), std::max(width() - fLabelTexto->x(), 0),
                             fLabelTexto->height());
}

void TEditSelRegistro::CarregaGlifo()
{
    // Registers the EditSelRegistro resources so the ":/glifos/BUSCA" path resolves.
    Q_INIT_RESOURCE(EditSelRegistro);
    fButton->setIcon(QIcon(QStringLiteral(":/glifos/BUSCA")));
}

void TEditSelRegistro::AjustaRotulo()
{
    // Reapplied after every label change: height 21, left alignment, the visibility flag and the
    // caption font.
    fLabelTexto->resize(fLabelTexto->width(), 21);
    fLabelTexto->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fLabelTexto->setVisible(fLabelVisible);
    fLabelTexto->setFont(fCaptionFont);
}

void TEditSelRegistro::MostraRotulo(const QString &texto)
{
    fLabelTexto->setText(texto);
    AjustaRotulo();
}

// ---- Properties ----------------------------------------------------------

void TEditSelRegistro::SetEditWidth(int v)
{
    // Example: width 42 to 60 gives delta 18; the button moves from 45 to 63, and the label starts
    // 18 further right and loses 18 of width.
    const int delta = v - fEditWidth;
    fEditWidth = v;
    fEditCampo->resize(v, fEditCampo->height());
    fButton->move(fButton->x() + delta, fButton->y());
    fLabelTexto->setGeometry(fLabelTexto->x() + delta, fLabelTexto->y(), std::max(fLabelTexto->width() - delta, 0),
                             fLabelTexto->height());
    CarregaGlifo();
    AjustaRotulo();
}

void TEditSelRegistro::SetEditMaxLength(int v)
{
    fEditMaxLength = v;
    // A length of zero or less sets 32767 on the edit, while fEditMaxLength keeps the value given.
    fEditCampo->setMaxLength(v > 0 ? v : 32767);
}

void TEditSelRegistro::SetLabelVisible(bool v)
{
    fLabelVisible = v;
    AjustaRotulo();
}

void TEditSelRegistro::SetLabelFont(const QFont &v)
{
    fCaptionFont = v;
    fLabelTexto->setFont(v);
    AjustaRotulo();
}

void TEditSelRegistro::SetEnabled(bool v)
{
    // Nothing happens when the state is unchanged; only the edit and the button follow, while the
    // composite and the label keep their state.
    if (v == fEnabled)
        return;
    fEnabled = v;
    fEditCampo->setEnabled(v);
    fButton->setEnabled(v);
}

void TEditSelRegistro::SetLabelBorderStyle(QFrame::Shadow v)
{
    fLabelBorderStyle = v;
    // Plain shows no frame; any other shadow shows a panel with it.
    fLabelTexto->setFrameShape(v == QFrame::Plain ? QFrame::NoFrame : QFrame::Panel);
    fLabelTexto->setFrameShadow(v);
}

void TEditSelRegistro::SetCampoChave(const QString &v)
{
    // Stored without accents, as the search dialog names its fields with RemoveAcentos of the
    // column titles.
    fCampoChave = RemoveAcentos(v);
}

void TEditSelRegistro::SetText(const QString &v)
{
    fTextEdit = v;
    {
        // Writing the key is not typing: no load, no digit check.
        const QSignalBlocker bloqueio(fEditCampo);
        fEditCampo->setText(v);
    }
    MostraRotulo(QString());
    // The label is only filled when the data is already loaded and the key is found; SetText never
    // loads.
    if (!v.isEmpty() && !fFieldIndex.isEmpty() && !fFieldLabel.isEmpty() && !fCommandText.isEmpty() && Aberto()
        && LocalizaChave(v))
        MostraRotulo(TextoRotulo());
}

// ---- Operations ----------------------------------------------------------

void TEditSelRegistro::Open()
{
    // Loads nothing: data comes on the first enter, typing or search.
    fMaiusculas = fSomenteMaiusculas;
}

void TEditSelRegistro::Close()
{
    fOpen = false;
    fcdsAux->Close();
}

void TEditSelRegistro::CopiaPropriedades(TEditSelRegistro *pOrigem)
{
    // An origin without a command is ignored; columns are copied without masks, and the command is
    // set last.
    if (!pOrigem || pOrigem->CommandText().isEmpty())
        return;
    SetConnection(pOrigem->Connection());
    SetFieldIndex(pOrigem->FieldIndex());
    SetFieldLabel(pOrigem->FieldLabel());
    fColumns.Clear();
    for (int i = 0; i < pOrigem->Columns().Count(); ++i) {
        const TCamposColumn &c = pOrigem->Columns().Items(i);
        fColumns.Add(c.Titulo, c.Tamanho, c.CampoChave, QString());
    }
    SetCommandText(pOrigem->CommandText());
    Open();
}

std::unique_ptr<TSQLDataSet> TEditSelRegistro::Consulta(const QString &Comando)
{
    // Each call opens a new dataset owned by the caller, freed when the pointer goes.
    auto sds = std::make_unique<TSQLDataSet>();
    sds->SetSQLConnection(fConnection);
    sds->SetGetMetadata(false);
    sds->SetParamCheck(false);
    sds->SetCommandText(Comando);
    sds->Open();
    return sds;
}

bool TEditSelRegistro::VerificaTipoTela()
{
    // Cached across all instances: the query runs once per change of MenuAtual.
    if (MenuAtual == iMenuVerificado)
        return bTipoTelaManutencao;
    const auto sds = Consulta(QStringLiteral(" select TIPO_TELA  from GER_MENU   where MENU = ") + QString::number(MenuAtual));
    // Maintenance only when a row exists and its TIPO_TELA reads "M"; no row means not
    // maintenance.
    const bool manutencao = !sds->IsEmpty() && sds->FieldByName(QStringLiteral("TIPO_TELA"))->AsString() == u'M';
    iMenuVerificado = MenuAtual;
    bTipoTelaManutencao = manutencao;
    return manutencao;
}

QString TEditSelRegistro::AplicaFiltroInativo(const QString &Comando)
{
    // Other screens run the command unchanged.
    if (!VerificaTipoTela())
        return Comando;
    TOpcoesFiltroInativo opcoes;
    opcoes.MaximoTabelas = 0;
    opcoes.UnionContinuaNoFrom = false;
    // The widget's own database name wins; an empty one falls back to the global name.
    const QString banco = fBancoDados.isEmpty() ? BancoDadosGlobal : fBancoDados;
    // The filter probes with further queries; each probe counts as true when it returns a row.
    return AdicionaFiltroInativo(Comando, banco, opcoes,
                                 [this](const QString &sonda) { return !Consulta(sonda)->IsEmpty(); });
}

void TEditSelRegistro::CarregaDados(bool repete)
{
    // Loads once: with no command, or with data already open, nothing runs.
    if (fCommandText.isEmpty() || Aberto())
        return;
    // Typing does not retry a command that failed until CommandText changes; enter and search pass
    // repete as true and try again.
    if (!repete && fFalhou && fCommandTextFalhou == fCommandText)
        return;
    if (fTecnologia.isEmpty()) {
        fTecnologia = TecnologiaGlobal;
        fRemoteServer = RemoteServerGlobal;
    }
    fOpen = false;
    // Failure is recorded before the query, so if Consulta or the key check throws, the next
    // keystroke skips this command.
    fFalhou = true;
    fCommandTextFalhou = fCommandText;
    fcdsAux->Close();
    const auto sds = Consulta(AplicaFiltroInativo(fCommandText));
    const TField *chave = sds->FindField(fFieldIndex);
    // The key field must be in the result, or the load stops with an error and fcdsAux stays
    // closed.
    if (!chave)
        throw std::runtime_error(QStringLiteral("O campo chave \"%1\" não existe no resultado da consulta.")
                                     .arg(fFieldIndex)
                                     .toStdString());
    fcdsAux->FieldDefs().Clear();
    for (const TField *f : sds->Fields()) {
        // Field definitions copy the result's: size only for text fields, size and precision for
        // BCD ones.
        TFieldDef &d = fcdsAux->FieldDefs().Add(f->DisplayName(), f->DataType(),
                                                CampoTexto(f->DataType()) ? f->Size() : 0);
        if (f->DataType() == ftBCD || f->DataType() == ftFMTBcd) {
            d.Size = f->Size();
            d.Precision = f->Precision();
        }
    }
    fcdsAux->CreateDataSet();
    fcdsAux->DisableControls();
    const int campos = sds->FieldCount();
    // Rows are copied value by value in field order, with controls held off.
    for (int r = 0; r < sds->RecordCount(); ++r) {
        QVariantList valores;
        valores.reserve(campos);
        for (int c = 0; c < campos; ++c)
            valores << sds->ValueAt(r, c);
        fcdsAux->AppendRecord(valores);
    }
    fcdsAux->First();
    fcdsAux->EnableControls();
    // The key type decides quoting in Pesquisa and the digit check in EditCampoChange.
    fChaveTipoString = CampoTexto(chave->DataType());
    fFalhou = false;
    fOpen = true;
    fCommandTextAnt = fCommandText;
    // A key typed before the load gets its label now.
    const QString chaveEdit = fEditCampo->text();
    if (!chaveEdit.isEmpty() && !fFieldIndex.isEmpty() && !fFieldLabel.isEmpty() && LocalizaChave(chaveEdit))
        MostraRotulo(TextoRotulo());
}

bool TEditSelRegistro::LocalizaChave(const QString &chave)
{
    // Locate moves fcdsAux to the found record, which TextoRotulo then reads, so the two run in
    // this order.
    return fcdsAux->Active() && fcdsAux->Locate(fFieldIndex, chave);
}

QString TEditSelRegistro::TextoRotulo() const
{
    const TField *f = fcdsAux->FindField(fFieldLabel);
    return f ? f->AsString() : QString();
}

// ---- Search --------------------------------------------------------------

void TEditSelRegistro::Pesquisa()
{
    if (OnBeforeFind)
        OnBeforeFind(this);
    // Retries a failed command; if nothing is open afterwards the search dialog is not shown.
    CarregaDados(true);
    AjustaRotulo();
    if (!Aberto())
        return;

    TfrmFindRegistro dlg(this);
    dlg.setWindowTitle(fCaption);
    dlg.SelecaoMultipla = false;
    // The key field is the title of the first column flagged CampoChave, without accents.
    fCampoChave.clear();
    for (int i = 0; i < fColumns.Count(); ++i)
        if (fColumns.Items(i).CampoChave) {
            SetCampoChave(fColumns.Items(i).Titulo);
            break;
        }
    const int campos = fcdsAux->FieldCount();
    // Columns match fields by place, column i naming field i; extra columns are left out, and too
    // few columns or no key column throws.
    if (fColumns.Count() < campos || fCampoChave.isEmpty())
        throw std::runtime_error(QStringLiteral("A pesquisa precisa de uma coluna para cada campo da consulta "
                                                "e de uma coluna chave.")
                                     .toStdString());
    for (int i = 0; i < campos; ++i) {
        const TField *f = fcdsAux->Fields()[i];
        const TCamposColumn &col = fColumns.Items(i);
        dlg.CriaCamposGrid(col.Titulo, i);
        // A column with a mask makes its field a float so the display format applies.
        const TFieldType tipo = col.Mascara.isEmpty() ? f->DataType() : ftFloat;
        dlg.CriaCampos(RemoveAcentos(col.Titulo), tipo, CampoTexto(tipo) ? f->Size() : 0, QString());
    }
    dlg.CriaDataSet();
    TClientDataSet *lista = dlg.cdsConsRegistro;
    for (int i = 0; i < campos; ++i) {
        const TCamposColumn &col = fColumns.Items(i);
        TField *campo = lista->FieldByName(RemoveAcentos(col.Titulo));
        if (col.Tamanho > 0)
            campo->SetDisplayWidth(col.Tamanho);
        if (!col.Mascara.isEmpty())
            campo->SetDisplayFormat(col.Mascara);
    }
    lista->DisableControls();
    for (int r = 0; r < fcdsAux->RecordCount(); ++r) {
        QVariantList valores;
        for (int c = 0; c < campos; ++c)
            valores << fcdsAux->ValueAt(r, c);
        lista->AppendRecord(valores);
    }
    lista->EnableControls();
    // The list is sorted by key and starts on the key already typed, when there is one.
    lista->SetIndexFieldNames(fCampoChave);
    lista->First();
    if (!fEditCampo->text().isEmpty())
        lista->Locate(fCampoChave, fEditCampo->text());

    bool escolheu = false;
    QString chave;
    if (ui::ShowModal(dlg) == ui::mrOk) {
        // The key is read from the row that is current when OK closes the dialog.
        chave = lista->FieldByName(fCampoChave)->AsString();
        // Callers write Selecionados into SQL: a quote inside the key is doubled.
        Selecionados = fChaveTipoString ? rtl::QuotedStr(chave) : chave;
        DescSelecionados.clear();
        escolheu = true;
    }
    // The dialog's selection is closed on both outcomes, before the edit is written.
    dlg.FinalizaSelecao();
    if (escolheu) {
        // The edit gets the key as read: "D'ÁGUA" stays a known key.
        fEditCampo->setText(chave);
        // Writing the key already ran the typing handler; this runs the same check as leaving the
        // edit.
        EditCampoExit();
    }
    CarregaGlifo();
}

// ---- Edit handlers -------------------------------------------------------

void TEditSelRegistro::EditCampoExit()
{
    const QString chave = fEditCampo->text();
    // Missing setup, data not open or an empty key clears the label, caption and fTextEdit with no
    // message.
    if (chave.isEmpty() || fFieldIndex.isEmpty() || fFieldLabel.isEmpty() || fCommandText.isEmpty() || !Aberto()) {
        MostraRotulo(QString());
        fCaptionTexto.clear();
        fTextEdit.clear();
        return;
    }
    fTextEdit = chave;
    // A found key fills caption and label, then OnAfterFind runs.
    if (LocalizaChave(chave)) {
        fCaptionTexto = TextoRotulo();
        MostraRotulo(fCaptionTexto);
        if (OnAfterFind)
            OnAfterFind(this);
        return;
    }
    // With LiberaInvalidos an unknown key stays in the edit and in fTextEdit, with an empty label.
    if (LiberaInvalidos) {
        MostraRotulo(QString());
        return;
    }
    // Otherwise the message is shown and the key cleared with signals blocked, so EditCampoChange
    // does not run on the cleared text.
    ui::MessageDlg(fMensagemInvalido, ui::mtError, ui::mbOK);
    MostraRotulo(QString());
    fCaptionTexto.clear();
    {
        const QSignalBlocker bloqueio(fEditCampo);
        fEditCampo->clear();
    }
    fTextEdit.clear();
    if (fEditCampo->isEnabled())
        fEditCampo->setFocus();
}

void TEditSelRegistro::EditCampoChange()
{
    // Upper case is forced by rewriting the text; the nested call does the load and checks, and
    // the cursor, which setText moves to the end, is put back.
    if (fMaiusculas) {
        const QString maiusculo = fEditCampo->text().toUpper();
        if (maiusculo != fEditCampo->text()) {
            const int cursor = fEditCampo->cursorPosition();
            fEditCampo->setText(maiusculo);  // runs this handler again
            fEditCampo->setCursorPosition(cursor);
            return;
        }
    }
    if (OnBeforeFind)
        OnBeforeFind(this);
    // False here, so a failed command is not retried on each keystroke.
    CarregaDados(false);
    const QString texto = fEditCampo->text();
    if (texto.isEmpty() || !Aberto())
        return;
    // A numeric key that stops being numeric loses its last character: "12a" becomes "12", which
    // the nested call checks again.
    if (!fChaveTipoString && !ChaveNumerica(texto)) {
        fEditCampo->setText(texto.left(texto.size() - 1));  // runs this handler again
        fTextEdit = fEditCampo->text();
        return;
    }
    // The label follows the typing: a found key shows its text, otherwise the label is empty.
    MostraRotulo(LocalizaChave(texto) ? TextoRotulo() : QString());
}

void TEditSelRegistro::EditCampoEnter()
{
    if (OnBeforeFind)
        OnBeforeFind(this);
    // Entering retries a failed load.
    CarregaDados(true);
}
