// The two small modal forms that ask for the folder and name of an export
// file: TBuscaDirExp (text export of the data grid; optional CSV filter and
// Spanish captions) and TfrmBuscaDiretorioExportacao (text files of the
// general client module). The caller shows the form modally and, on OK,
// reads edtArquivo's text. The browse button's save dialog goes through the
// dialog service.
#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

class TBuscaDirExp : public QDialog
{
    Q_OBJECT
public:
    explicit TBuscaDirExp(QWidget *owner = nullptr);

    // Public fields
    bool bPbForcarCSV = false;
    int iPbIdioma = 1;

    QGroupBox *gpbArquivo = nullptr;
    QLineEdit *edtArquivo = nullptr;
    QToolButton *btnExplora = nullptr;
    QWidget *pnlBotoesDir = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancelar = nullptr;

    void FormShow();
    void btnExploraClick();

protected:
    void showEvent(QShowEvent *e) override;
};

class TfrmBuscaDiretorioExportacao : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBuscaDiretorioExportacao(QWidget *owner = nullptr);

    QGroupBox *GroupBox2 = nullptr;
    QLineEdit *edtArquivo = nullptr;
    QToolButton *btnExplora = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancelar = nullptr;

    void btnExploraClick();
};
