/*
 * Two small dialogs that ask for an export file name. TBuscaDirExp and
 * TfrmBuscaDiretorioExportacao both use MontaForm to lay out a group box (an edit and a browse
 * button) above an OK and "Cancelar" strip. Both use EscolheArquivo for the save dialog behind the
 * browse button. Each dialog ends through done with mrOk or mrCancel, and the chosen name stays in
 * edtArquivo. TBuscaDirExp also reads iPbIdioma when it is shown, to pick its captions, and
 * bPbForcarCSV when browsing, to pick the filter and default extension.
 */
#include "components/BuscaDirExp.h"
#include "components/SlotProtegido.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The save dialog of the browse buttons. A chosen name without extension
// takes the default extension, unless that is "*.*".
bool EscolheArquivo(QLineEdit *edit, const QString &filtro, const QString &extensaoPadrao)
{
    ui::FileRequest pedido;
    pedido.kind = ui::FileDialogKind::SaveFileName;
    pedido.caption = QStringLiteral("Save");
    pedido.path = edit->text();
    pedido.filter = filtro;
    // A cancelled dialog or an empty name leaves the edit unchanged and answers false.
    if (!ui::DialogService().ExecuteFile(pedido) || pedido.path.isEmpty())
        return false;
    QString nome = pedido.path;
    QString ext = extensaoPadrao;
    // "*.csv" becomes "csv"; "*.*" becomes "*", which the next check skips.
    if (ext.startsWith(QStringLiteral("*.")))
        ext = ext.mid(2);
    // With "*.csv", "relatorio" becomes "relatorio.csv", while "dados.txt" keeps its own suffix.
    if (!ext.isEmpty() && ext != QStringLiteral("*") && QFileInfo(nome).suffix().isEmpty())
        nome += u'.' + ext;
    edit->setText(nome);
    return true;
}

// Edit, browse button and the OK / "Cancelar" strip, as both forms have them.
void MontaForm(QDialog *form, QGroupBox *grupo, QLineEdit *edit, QToolButton *botao, QWidget *painel,
               QPushButton *ok, QPushButton *cancelar)
{
    auto *principal = new QVBoxLayout(form);
    auto *linha = new QHBoxLayout(grupo);
    linha->addWidget(edit);
    linha->addWidget(botao);
    botao->setIcon(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon));
    principal->addWidget(grupo);
    auto *botoes = new QHBoxLayout(painel);
    botoes->setContentsMargins(0, 0, 0, 0);
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(cancelar);
    principal->addWidget(painel);
    // Enter then accepts the dialog.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, form, Protegido([form]() { form->done(ui::mrOk); }));
    QObject::connect(cancelar, &QPushButton::clicked, form, Protegido([form]() { form->done(ui::mrCancel); }));
}

} // namespace

// ---------------------------------------------------------------------------

TBuscaDirExp::TBuscaDirExp(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("BuscaDirExp"));
    // Replaced by FormShow every time the dialog is shown.
    setWindowTitle(QStringLiteral("Seleciona Diretório de exportação "));
    setFont(QFont(QStringLiteral("Tahoma")));
    resize(520, 108);
    gpbArquivo = new QGroupBox(QStringLiteral("Diretório/Nome do Arquivo "), this);
    gpbArquivo->setObjectName(QStringLiteral("gpbArquivo"));
    edtArquivo = new QLineEdit(gpbArquivo);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    edtArquivo->setToolTip(QStringLiteral("Arquivo texto"));
    btnExplora = new QToolButton(gpbArquivo);
    btnExplora->setObjectName(QStringLiteral("btnExplora"));
    pnlBotoesDir = new QWidget(this);
    pnlBotoesDir->setObjectName(QStringLiteral("pnlBotoesDir"));
    btnOK = new QPushButton(QStringLiteral("OK"), pnlBotoesDir);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), pnlBotoesDir);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    MontaForm(this, gpbArquivo, edtArquivo, btnExplora, pnlBotoesDir, btnOK, btnCancelar);
    connect(btnExplora, &QToolButton::clicked, this, Protegido([this]() { btnExploraClick(); }));
    // FormCreate
    bPbForcarCSV = false;
    // Any value other than 2 gives the Portuguese captions.
    iPbIdioma = 1;
}

void TBuscaDirExp::showEvent(QShowEvent *e)
{
    // FormShow runs before the dialog appears, so iPbIdioma set after construction still takes
    // effect.
    FormShow();
    QDialog::showEvent(e);
}

void TBuscaDirExp::FormShow()
{
    // 2 selects the Spanish captions; both branches set the group box and the window title.
    if (iPbIdioma == 2) {
        gpbArquivo->setTitle(QStringLiteral("Directorio/Nombre del Archivo "));
        setWindowTitle(QStringLiteral("Seleccionar el Directorio de exportación"));
    } else {
        gpbArquivo->setTitle(QStringLiteral("Diretório/Nome do Arquivo "));
        setWindowTitle(QStringLiteral("Seleciona Diretório de exportação"));
    }
}

void TBuscaDirExp::btnExploraClick()
{
    // With bPbForcarCSV, the CSV filter comes first and a name without extension gets ".csv";
    // otherwise the name is kept as typed.
    if (bPbForcarCSV)
        EscolheArquivo(edtArquivo, QStringLiteral("*.csv (*.csv);;*.* (*)"), QStringLiteral("*.csv"));
    else
        EscolheArquivo(edtArquivo, QStringLiteral("*.* (*)"), QStringLiteral("*.*"));
}

// ---------------------------------------------------------------------------

TfrmBuscaDiretorioExportacao::TfrmBuscaDiretorioExportacao(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmBuscaDiretorioExportacao"));
    setWindowTitle(QStringLiteral("Seleciona Diretório de exportação "));
    setFont(QFont(QStringLiteral("MS Sans Serif")));
    resize(520, 115);
    GroupBox2 = new QGroupBox(QStringLiteral("Diretório/Nome do Arquivo "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    edtArquivo = new QLineEdit(GroupBox2);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    btnExplora = new QToolButton(GroupBox2);
    btnExplora->setObjectName(QStringLiteral("btnExplora"));
    auto *painel = new QWidget(this);
    btnOK = new QPushButton(QStringLiteral("OK"), painel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), painel);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    MontaForm(this, GroupBox2, edtArquivo, btnExplora, painel, btnOK, btnCancelar);
    connect(btnExplora, &QToolButton::clicked, this, Protegido([this]() { btnExploraClick(); }));
}

void TfrmBuscaDiretorioExportacao::btnExploraClick()
{
    // No CSV option here: any name is accepted and never gets an extension added.
    EscolheArquivo(edtArquivo, QStringLiteral("*.* (*)"), QStringLiteral("*.*"));
}
