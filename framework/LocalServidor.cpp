/*
 * A dialog that asks for the server folder. OK stays disabled while the text is blank. A click on
 * OK accepts only when the folder holds a file named conexao.dat; otherwise it shows a warning and
 * keeps the dialog open. The dialog ends through done with mrOk or mrCancel.
 */
#include "framework/LocalServidor.h"

#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLocalServidor::TfrmLocalServidor(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLocalServidor"));
    setWindowTitle(QStringLiteral("Local Servidor"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    lblLocalServidor = new QLabel(QStringLiteral("Informe o caminho do servidor"), this);
    lblLocalServidor->setObjectName(QStringLiteral("lblLocalServidor"));

    edtLocalServidor = new QLineEdit(this);
    edtLocalServidor->setObjectName(QStringLiteral("edtLocalServidor"));
    edtLocalServidor->setMinimumWidth(320);
    lblLocalServidor->setBuddy(edtLocalServidor);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    // OK starts disabled because the edit starts empty; textChanged enables it.
    btnOk->setEnabled(false);

    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblLocalServidor);
    layout->addWidget(edtLocalServidor);
    layout->addLayout(botoes);

    connect(edtLocalServidor, &QLineEdit::textChanged, this, [this] { edtLocalServidorChange(); });
    // Exceptions raised in the click are reported by ui::ReportExceptions instead of leaving the
    // Qt slot.
    connect(btnOk, &QPushButton::clicked, this,
            [this] { ui::ReportExceptions([this] { btnOkClick(); }); });
    // Cancel (and Esc, and closing the window) ends with the cancel result.
    connect(btnCancelar, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });

    edtLocalServidor->setFocus();
}

void TfrmLocalServidor::edtLocalServidorChange()
{
    // Blank text such as "   " keeps OK disabled. A path with a leading space still enables it,
    // and btnOkClick keeps that space.
    btnOk->setEnabled(!rtl::Trim(edtLocalServidor->text()).isEmpty());
}

void TfrmLocalServidor::btnOkClick()
{
    // The folder is taken as typed (not trimmed); Windows separators become "/".
    QString arquivo = edtLocalServidor->text() + QStringLiteral("\\conexao.dat");
    // Worked case: "C:\Sistema" becomes "C:/Sistema/conexao.dat".
    arquivo.replace(u'\\', u'/');
    const QFileInfo info(arquivo);
    // A folder named conexao.dat fails isFile, so it is refused as well.
    if (info.exists() && info.isFile()) {
        done(ui::mrOk);
        return;
    }
    // The warning names the file, not the folder typed, and the dialog stays open for another try.
    ui::MessageDlg(QStringLiteral("Caminho inválido. Arquivo [%1] não foi encontrado.")
                       .arg(QStringLiteral("conexao.dat")),
                   ui::mtWarning, ui::mbOK);
}
