// The export destination dialogs: captions by language, the browse button's
// save dialog (CSV filter and default extension, cancel), OK and Cancel.
#include "grid_apoio.h"

#include "components/BuscaDirExp.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace gridteste;

namespace {

// Gives the dialog fixture a name of its own; every test here queues its answers on the inherited
// `dialogos`.
class ExportDialogos : public ComDialogos
{
};

// Each case pairs a language with the captions it must show; language 3 expects the same captions
// as language 1.
TEST_F(ExportDialogos, CaptionsFollowTheLanguage)
{
    const struct
    {
        int idioma;
        const char *grupo;
        const char *titulo;
    } casos[] = {
        {1, "Diretório/Nome do Arquivo ", "Seleciona Diretório de exportação"},
        {2, "Directorio/Nombre del Archivo ", "Seleccionar el Directorio de exportación"},
        {3, "Diretório/Nome do Arquivo ", "Seleciona Diretório de exportação"},
    };
    for (const auto &c : casos) {
        TBuscaDirExp form;
        // A new form starts with CSV not forced and language 1, so each case checks those defaults
        // before setting its language.
        EXPECT_FALSE(form.bPbForcarCSV);
        EXPECT_EQ(form.iPbIdioma, 1);
        form.iPbIdioma = c.idioma;
        // The queued answer runs on the shown dialog: it checks the group and window captions,
        // clicks OK and returns the dialog's result, which ShowModal must then report as mrOk.
        dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &d) {
            EXPECT_EQ(d.findChild<QGroupBox *>(QStringLiteral("gpbArquivo"))->title(), QString::fromUtf8(c.grupo));
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.titulo));
            d.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            return d.result();
        }));
        EXPECT_EQ(ui::ShowModal(form), int(ui::mrOk)) << c.idioma;
    }
}

TEST_F(ExportDialogos, BrowseFillsTheEditAndCancelLeavesIt)
{
    // With CSV forced, a name chosen without an extension gains .csv while one with its own
    // extension keeps it; unforced, the name stays as chosen; a cancelled dialog leaves the edit's
    // earlier text.
    const struct
    {
        bool forcarCSV;
        bool confirma;
        const char *escolhido;
        const char *resultado;
    } casos[] = {
        {true, true, "/tmp/saida", "/tmp/saida.csv"},
        {true, true, "/tmp/saida.txt", "/tmp/saida.txt"},
        {false, true, "/tmp/saida", "/tmp/saida"},
        {true, false, "", "/inicial/arquivo.csv"},
    };
    for (const auto &c : casos) {
        // Clear drops the previous case's calls, so Calls() holds only this case's save dialog.
        dialogos->Clear();
        TBuscaDirExp form;
        form.bPbForcarCSV = c.forcarCSV;
        form.edtArquivo->setText(QStringLiteral("/inicial/arquivo.csv"));
        dialogos->Enqueue(c.confirma ? ui::DialogAnswer::Text(QString::fromUtf8(c.escolhido)) : ui::DialogAnswer::Cancel());
        form.findChild<QToolButton *>(QStringLiteral("btnExplora"))->click();
        ASSERT_EQ(dialogos->Calls().size(), 1u);
        EXPECT_EQ(dialogos->Calls()[0].kind, ui::DialogCallKind::SaveFileName);
        // The save dialog opens on the edit's current text.
        EXPECT_EQ(dialogos->Calls()[0].value, QStringLiteral("/inicial/arquivo.csv"));
        EXPECT_EQ(form.edtArquivo->text(), QString::fromUtf8(c.resultado)) << c.escolhido;
    }
}

TEST_F(ExportDialogos, GeneralFormReturnsTheChosenName)
{
    TfrmBuscaDiretorioExportacao form;
    EXPECT_EQ(form.objectName(), QStringLiteral("frmBuscaDiretorioExportacao"));
    dialogos->Enqueue(ui::DialogAnswer::Form([](QDialog &d) {
        d.findChild<QToolButton *>(QStringLiteral("btnExplora"))->click();
        d.findChild<QPushButton *>(QStringLiteral("btnCancelar"))->click();
        return d.result();
    }));
    // Answers are taken in queue order: the form's answer runs first, and its browse click takes
    // this text from the save dialog opened inside it. The edit keeps the chosen name even though
    // the form ends with Cancel.
    dialogos->Enqueue(ui::DialogAnswer::Text(QStringLiteral("/tmp/geral.txt")));
    EXPECT_EQ(ui::ShowModal(form), int(ui::mrCancel));
    EXPECT_EQ(form.edtArquivo->text(), QStringLiteral("/tmp/geral.txt"));
}

} // namespace
