#pragma once
// Dialog that asks for the server folder when meridan.ini is missing. OK is
// enabled only for a non-blank path and accepted only when the folder holds
// conexao.dat.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLocalServidor : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmLocalServidor(QWidget *parent = nullptr);

    QLabel *lblLocalServidor = nullptr;
    QLineEdit *edtLocalServidor = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancelar = nullptr;

    void edtLocalServidorChange();
    void btnOkClick();
};
