#pragma once
// The reconcile-error dialog: shown for a row the provider refused while a
// client dataset applied its changes. It shows the kind of change, the
// database's message and the row's field values, and answers the reconcile
// action (OK: the selected action, "Ignorar" unless changed; Cancel: abort).
#include "platform/data/DB.h"
#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QPushButton;

// Shows the dialog (through the dialog service) for the row under
// reconciliation of DataSet and answers the action.
TReconcileAction ExibeErroReconciliacao(TDataSet *DataSet, TUpdateKind UpdateKind,
                                        EReconcileError &Error);

// "Alteração", "Inclusão", "Exclusão".
QString TextoTipoAtualizacao(TUpdateKind kind);
// "Ignorar", "Abortar", "Unir", "Corrigir", "Cancelar", "Reler".
QString TextoAcaoReconciliacao(TReconcileAction action);
// "<Não Modificado>" for an unassigned value, "(Binário)", "(ADT)", "(Array)"
// by field kind, else the value's text (the conversion's message when it fails).
QString ValorCampoTexto(TField *Field, const QVariant &Value);

class TReconcileErrorForm : public QDialog
{
    Q_OBJECT
public:
    struct TFieldData
    {
        TField *Field = nullptr;
        QString NewValue;
        QString OldValue;
        QString CurValue;
        QString EditValue;
        bool Edited = false;
    };

    TReconcileErrorForm(TDataSet *DataSet, TUpdateKind UpdateKind, EReconcileError &Error,
                        QWidget *parent = nullptr);
    ~TReconcileErrorForm() override;

    // The selected action (first item "Ignorar" unless changed).
    TReconcileAction Action() const;
    void DisplayFieldValues();

    // Components (objectName as in the original form).
    QLabel *IconImage = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *UpdateType = nullptr;
    QLabel *Label3 = nullptr;
    QPlainTextEdit *ErrorMsg = nullptr;
    QTableWidget *UpdateData = nullptr;
    QCheckBox *ConflictsOnly = nullptr;
    QCheckBox *ChangedOnly = nullptr;
    QGroupBox *ActionGroup = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    TDataSet *FDataSet = nullptr;
    EReconcileError *FError = nullptr;
    TUpdateKind FUpdateKind = ukModify;
    std::vector<TFieldData> FDataFields;
    int FNewColIdx = 0;
    int FCurColIdx = 0;
    int FOldColIdx = 0;
    // Actions in the order of the radio buttons of ActionGroup.
    std::vector<TReconcileAction> FActions;
    std::vector<QRadioButton *> FActionButtons;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void UpdateDataSetEditText(int row, int col, const QString &value);
    void SizeColumns();
};
