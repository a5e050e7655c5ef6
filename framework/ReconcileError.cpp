/*
 * Lets the user answer a row the server refused when updates were applied. ExibeErroReconciliacao
 * builds TReconcileErrorForm, whose FormCreate turns each data field into a TFieldData record
 * holding its new, current and old values as text. FormCreate also picks the grid's columns and
 * the allowed actions. DisplayFieldValues redraws the grid from those records when the form is
 * shown, a filter box is clicked or an action button is clicked. After OK, the chosen action is
 * returned; for raCorrect, the edited values are also written back to the fields.
 */
#include "framework/ReconcileError.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Serves both as display text and as the sentinel the filters and conflict test compare against,
// so a field whose real text equals it counts as unmodified.
const QString kNaoModificado = QStringLiteral("<Não Modificado>");

// Kinds shown as "(Binário)" instead of being converted to text.
bool IsBinaryKind(TFieldType t)
{
    switch (t) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
        return true;
    default:
        return false;
    }
}

} // namespace

// Kinds not handled give an empty text.
QString TextoTipoAtualizacao(TUpdateKind kind)
{
    switch (kind) {
    case ukModify:
        return QStringLiteral("Alteração");
    case ukInsert:
        return QStringLiteral("Inclusão");
    case ukDelete:
        return QStringLiteral("Exclusão");
    }
    return QString();
}

QString TextoAcaoReconciliacao(TReconcileAction action)
{
    switch (action) {
    case raSkip:
        return QStringLiteral("Ignorar");
    case raAbort:
        return QStringLiteral("Abortar");
    case raMerge:
        return QStringLiteral("Unir");
    case raCorrect:
        return QStringLiteral("Corrigir");
    case raCancel:
        return QStringLiteral("Cancelar");
    case raRefresh:
        return QStringLiteral("Reler");
    }
    return QString();
}

// The unassigned check comes first, so an unchanged binary field shows the marker, not
// "(Binário)".
QString ValorCampoTexto(TField *Field, const QVariant &Value)
{
    if (IsUnassigned(Value))
        return kNaoModificado;
    if (IsBinaryKind(Field->DataType()))
        return QStringLiteral("(Binário)");
    if (Field->DataType() == ftADT)
        return QStringLiteral("(ADT)");
    if (Field->DataType() == ftArray)
        return QStringLiteral("(Array)");
    try {
        return Field->ValueToString(Value);
    } catch (const std::exception &e) {
        // A conversion failure puts the text MensagemExcecao gives for the exception in the cell,
        // instead of escaping the dialog.
        return MensagemExcecao(e);
    }
}

// With no parent given, the active window becomes the parent.
TReconcileErrorForm::TReconcileErrorForm(TDataSet *DataSet, TUpdateKind UpdateKind, EReconcileError &Error,
                                         QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow()), FDataSet(DataSet), FError(&Error),
      FUpdateKind(UpdateKind)
{
    setObjectName(QStringLiteral("ReconcileErrorForm"));
    setWindowTitle(QStringLiteral("Erro na Alteração"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(594, 394);

    IconImage = new QLabel(this);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    Label1 = new QLabel(QStringLiteral("Tipo de alteração:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    UpdateType = new QLabel(this);
    UpdateType->setObjectName(QStringLiteral("UpdateType"));
    QFont bold = UpdateType->font();
    bold.setBold(true);
    UpdateType->setFont(bold);
    Label3 = new QLabel(QStringLiteral("Mensagem de erro:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    ErrorMsg = new QPlainTextEdit(this);
    ErrorMsg->setObjectName(QStringLiteral("ErrorMsg"));
    ErrorMsg->setReadOnly(true);
    ErrorMsg->setMaximumHeight(60);
    UpdateData = new QTableWidget(this);
    UpdateData->setObjectName(QStringLiteral("UpdateData"));
    UpdateData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UpdateData->verticalHeader()->hide();
    ConflictsOnly = new QCheckBox(QStringLiteral("Exibir apenas campos em conflito"), this);
    ConflictsOnly->setObjectName(QStringLiteral("ConflictsOnly"));
    ChangedOnly = new QCheckBox(QStringLiteral("Exibir apenas campos modificados"), this);
    ChangedOnly->setObjectName(QStringLiteral("ChangedOnly"));
    ActionGroup = new QGroupBox(QStringLiteral(" Ação de Ajuste "), this);
    ActionGroup->setObjectName(QStringLiteral("ActionGroup"));
    // The action box stays hidden; Action() still reads whichever radio button is checked, which
    // FormCreate sets to the first.
    ActionGroup->setVisible(false);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancelar"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *top = new QHBoxLayout;
    top->addWidget(IconImage);
    auto *texts = new QVBoxLayout;
    auto *kind = new QHBoxLayout;
    kind->addWidget(Label1);
    kind->addWidget(UpdateType, 1);
    texts->addLayout(kind);
    texts->addWidget(Label3);
    texts->addWidget(ErrorMsg);
    top->addLayout(texts, 1);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(ConflictsOnly);
    boxes->addWidget(ChangedOnly);
    boxes->addStretch(1);
    boxes->addWidget(OKBtn);
    boxes->addWidget(CancelBtn);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(UpdateData, 1);
    main->addWidget(ActionGroup);
    main->addLayout(boxes);

    connect(OKBtn, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
    // Both filter boxes redraw the grid on click; DisplayFieldValues reads their state itself.
    connect(ConflictsOnly, &QCheckBox::clicked, this, [this] { DisplayFieldValues(); });
    connect(ChangedOnly, &QCheckBox::clicked, this, [this] { DisplayFieldValues(); });

    // Runs after every widget exists, since it fills UpdateData, the check boxes and ActionGroup.
    FormCreate();
}

TReconcileErrorForm::~TReconcileErrorForm() = default;

void TReconcileErrorForm::FormCreate()
{
    // Without a dataset, the grid gets no columns and no action buttons exist, so Action() answers
    // raSkip.
    if (!FDataSet)
        return;
    bool conflitos = false;
    for (TField *f : FDataSet->Fields()) {
        // Calculated and lookup fields are left out; only data fields are shown or can conflict.
        if (f->FieldKind() != fkData)
            continue;
        TFieldData d;
        d.Field = f;
        // A delete has no new values and an insert has no old ones; those strings stay empty.
        if (FUpdateKind != ukDelete)
            d.NewValue = ValorCampoTexto(f, f->NewValue());
        d.CurValue = ValorCampoTexto(f, f->CurValue());
        // Any field with a current server value marks the row as conflicting and adds the "Valor
        // Conflitante" column.
        if (d.CurValue != kNaoModificado)
            conflitos = true;
        if (FUpdateKind != ukInsert)
            d.OldValue = ValorCampoTexto(f, f->OldValue());
        FDataFields.push_back(d);
    }

    QStringList colunas{QStringLiteral("Nome do Campo")};
    // Example: a modify with a conflict gives columns 0 name, 1 "Alteração Valor", 2 "Valor
    // Conflitante", 3 "Valor Original". A delete without conflict gives 0 name, 1 "Valor
    // Original". Column 0 is always the name, so an index above 0 means the column exists.
    if (FUpdateKind == ukDelete) {
        FOldColIdx = int(colunas.size());
        colunas << QStringLiteral("Valor Original");
    } else {
        FNewColIdx = int(colunas.size());
        colunas << TextoTipoAtualizacao(FUpdateKind) + QStringLiteral(" Valor");
    }
    if (conflitos) {
        FCurColIdx = int(colunas.size());
        colunas << QStringLiteral("Valor Conflitante");
    }
    if (FUpdateKind == ukModify) {
        FOldColIdx = int(colunas.size());
        colunas << QStringLiteral("Valor Original");
    }
    UpdateData->setColumnCount(int(colunas.size()));
    UpdateData->setHorizontalHeaderLabels(colunas);

    setWindowTitle(QStringLiteral("Problema na alteração - %1").arg(FDataSet->objectName()));
    UpdateType->setText(TextoTipoAtualizacao(FUpdateKind));
    QString mensagem = FError ? FError->Message() : QString();
    // The error's context, when present, goes on its own line below the message.
    if (FError && !FError->Context().isEmpty())
        mensagem += u'\n' + FError->Context();
    ErrorMsg->setPlainText(mensagem);

    // "Conflicts only" starts checked whenever a conflict column exists. "Changed only" is enabled
    // only with a new-value column, so never for deletes.
    ConflictsOnly->setEnabled(FCurColIdx > 0);
    ConflictsOnly->setChecked(FCurColIdx > 0);
    ChangedOnly->setEnabled(FNewColIdx > 0);

    // Kept parallel to FActionButtons: button i stands for FActions[i]. Refresh and merge are
    // offered only when there are conflicting values to take.
    FActions = {raSkip, raCancel, raCorrect};
    if (FCurColIdx > 0) {
        FActions.push_back(raRefresh);
        FActions.push_back(raMerge);
    }
    auto *layout = new QVBoxLayout(ActionGroup);
    for (TReconcileAction a : FActions) {
        auto *b = new QRadioButton(TextoAcaoReconciliacao(a), ActionGroup);
        layout->addWidget(b);
        FActionButtons.push_back(b);
        connect(b, &QRadioButton::clicked, this, [this] { DisplayFieldValues(); });
    }
    // The first action, raSkip, is the default choice.
    FActionButtons.front()->setChecked(true);

    // The row height is the font's bounding box over tall and descending letters, plus 7 px.
    UpdateData->verticalHeader()->setDefaultSectionSize(
        UpdateData->fontMetrics().boundingRect(QStringLiteral("SWgjp")).height() + 7);
}

TReconcileAction TReconcileErrorForm::Action() const
{
    // Index i pairs each button with its action; with no button checked, the answer is raSkip.
    for (size_t i = 0; i < FActionButtons.size(); ++i)
        if (FActionButtons[i]->isChecked())
            return FActions[i];
    return raSkip;
}

void TReconcileErrorForm::DisplayFieldValues()
{
    // Before the form is shown this does nothing; showEvent repeats the call once the form is
    // visible.
    if (!isVisible())
        return;
    // Resets the grid to one placeholder row, which the first shown field overwrites; when the
    // filters hide every field, "<Nenhum Registro>" remains.
    UpdateData->setRowCount(1);
    for (int c = 0; c < UpdateData->columnCount(); ++c)
        UpdateData->setItem(0, c, new QTableWidgetItem(c == 0 ? QStringLiteral("<Nenhum Registro>") : QString()));
    const TReconcileAction acao = Action();
    bool primeira = true;
    for (const TFieldData &d : FDataFields) {
        if (ConflictsOnly->isChecked() && d.CurValue == kNaoModificado)
            continue;
        if (ChangedOnly->isChecked() && d.NewValue == kNaoModificado)
            continue;
        int row = 0;
        if (!primeira) {
            row = UpdateData->rowCount();
            UpdateData->setRowCount(row + 1);
        }
        primeira = false;
        UpdateData->setItem(row, 0, new QTableWidgetItem(d.Field->DisplayName()));
        if (FNewColIdx > 0) {
            QString novo = d.NewValue;
            // Shows what would be sent: raCorrect shows the user's edit, raCancel and raRefresh
            // show the field as unmodified, and other actions show the original new value.
            if (acao == raCorrect && d.Edited)
                novo = d.EditValue;
            else if (acao == raCancel || acao == raRefresh)
                novo = kNaoModificado;
            UpdateData->setItem(row, FNewColIdx, new QTableWidgetItem(novo));
        }
        if (FCurColIdx > 0)
            UpdateData->setItem(row, FCurColIdx, new QTableWidgetItem(d.CurValue));
        if (FOldColIdx > 0) {
            QString original = d.OldValue;
            // Merge and refresh take the server's current value as the base, shown in the original
            // column.
            if ((acao == raMerge || acao == raRefresh) && d.CurValue != kNaoModificado)
                original = d.CurValue;
            UpdateData->setItem(row, FOldColIdx, new QTableWidgetItem(original));
        }
    }
    SizeColumns();
}

void TReconcileErrorForm::UpdateDataSetEditText(int row, int col, const QString &value)
{
    // Whichever cell was edited, the value goes to the field named in column 0 of that row.
    Q_UNUSED(col);
    // The row's field record (rows follow the shown field records in order).
    QTableWidgetItem *nome = UpdateData->item(row, 0);
    if (!nome)
        return;
    // Matched by display name; the first field with that name gets the value.
    for (TFieldData &d : FDataFields)
        if (d.Field->DisplayName() == nome->text()) {
            d.EditValue = value;
            d.Edited = true;
            return;
        }
}

void TReconcileErrorForm::SizeColumns()
{
    const int cols = UpdateData->columnCount();
    if (cols <= 1)
        return;
    UpdateData->resizeColumnToContents(0);
    // Example: a 570 px viewport and a 120 px name column over four columns give each value column
    // 450 / 3 − 1 = 149 px, never less than 20.
    const int livre = UpdateData->viewport()->width() - UpdateData->columnWidth(0);
    const int largura = qMax(20, livre / (cols - 1) - 1);
    for (int c = 1; c < cols; ++c)
        UpdateData->setColumnWidth(c, largura);
}

void TReconcileErrorForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // This is the first real fill of the grid, since DisplayFieldValues waits until the form is
    // visible.
    DisplayFieldValues();
}

void TReconcileErrorForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Keeps the value columns sharing the width as the dialog grows or shrinks.
    SizeColumns();
}

TReconcileAction ExibeErroReconciliacao(TDataSet *DataSet, TUpdateKind UpdateKind, EReconcileError &Error)
{
    TReconcileErrorForm form(DataSet, UpdateKind, Error);
    // Any result other than OK, Cancel included, aborts the whole apply.
    if (ui::DialogService().ShowModal(form) != ui::mrOk)
        return raAbort;
    const TReconcileAction acao = form.Action();
    // New values change only for raCorrect, and only on fields the user edited; other actions
    // leave the fields untouched.
    if (acao == raCorrect)
        for (const auto &d : form.FDataFields)
            if (d.Edited)
                d.Field->SetNewValue(d.EditValue);
    return acao;
}
