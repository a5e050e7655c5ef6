// The data grid's text export (Shift+E): the file's bytes for a selection
// grid, and what the user sees for an empty name, a cancel and a file that
// cannot be written.
#include "dbgrid_apoio.h"

#include "components/BuscaDirExp.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dbgridteste;

namespace {

// Each test gets its own temporary folder, which QTemporaryDir removes with the fixture; banco and
// dialogos come from ComBanco.
class DBGridExporta : public ComBanco
{
protected:
    QTemporaryDir pasta;
    QString Arquivo() const { return pasta.filePath(QStringLiteral("itens.csv")); }
    // The export dialog answered with `nome` and OK.
    void RespondeArquivo(const QString &nome, int resultado = ui::mrOk)
    {
        // The answer is queued before the export runs and used when the dialog is shown, so nome
        // and resultado are copied into the lambda. It checks that the dialog is a TBuscaDirExp
        // with CSV forced and 150 high, types the name and returns resultado as the dialog's
        // result.
        dialogos->Enqueue(ui::DialogAnswer::Form([nome, resultado](QDialog &d) {
            auto *dlg = dynamic_cast<TBuscaDirExp *>(&d);
            EXPECT_NE(dlg, nullptr);
            // When the cast fails the expectation has already failed; the fields are skipped and
            // the result is still returned so the export goes on.
            if (dlg) {
                EXPECT_TRUE(dlg->bPbForcarCSV);
                EXPECT_EQ(dlg->height(), 150);
                dlg->edtArquivo->setText(nome);
            }
            return resultado;
        }));
    }
};

TEST_F(DBGridExporta, SelectionGridWritesMarksTitlesAndCleanedValuesInWindows1252)
{
    // The names hold a semicolon, a CR/LF pair and a trailing LF, to show how separators and line
    // breaks are removed from values.
    auto cds =
        CriaItens({QStringLiteral("a;b"), QStringLiteral("Ação\r\nlinha 2"), QStringLiteral("fim\n")}, {"SEL"});
    cds->SetRecNo(2);
    cds->Edit();
    cds->FieldByName("SEL")->SetAsBoolean(true);
    // Record 2 gets the selection mark and an empty VALOR, which show as X and as an empty field
    // in the file.
    cds->FieldByName("VALOR")->Clear();
    cds->Post();
    TImageList imagens;
    // The last designed column has no field; it still adds an empty field at the end of each line,
    // after the fourth semicolon.
    FormItens f(cds.get(), banco.conexao.get(), QStringLiteral("frmTeste"), {"SEL", "CODIGO", "NOME", "VALOR", ""});
    f.grid->SetGridSelecao(true);
    f.grid->SetImageListSelecao(&imagens);
    // A semicolon in a title is dropped too, so it cannot split the title line.
    f.Coluna("CODIGO")->Title().SetCaption(QStringLiteral("Có;digo"));
    f.Pinta();  // the frozen selection column is painted as a plain one: its title stays
    RespondeArquivo(Arquivo());
    f.grid->setFocus();
    f.Tecla(Qt::Key_E, Qt::ShiftModifier);

    QFile arq(Arquivo());
    ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
    // Fields are separated by semicolons and lines end in CR/LF; "a;b" loses its semicolon, the
    // CR/LF inside record 2 becomes one space, the trailing LF of record 3 becomes a space,
    // decimals use a comma, and unselected records have an empty SEL field.
    const QByteArray esperado = QByteArray("SEL;C\xF3" "digo;Nome[*];VALOR;\r\n"
                                           ";1;ab;31,5;\r\n"
                                           "X;2;A\xE7\xE3o linha 2;;\r\n"
                                           ";3;fim ;10,5;\r\n");
    EXPECT_EQ(arq.readAll(), esperado);
    // The export walks the records but puts the cursor back on record 2 and leaves the grid shown.
    EXPECT_EQ(cds->RecNo(), 2);
    EXPECT_TRUE(f.grid->isVisible());
    ASSERT_EQ(dialogos->Messages().size(), 1);
    EXPECT_EQ(dialogos->Messages()[0], QStringLiteral("Arquivo Texto [") + Arquivo() + QStringLiteral("] gerado."));
    EXPECT_EQ(dialogos->Calls().back().type, ui::mtInformation);
}

TEST_F(DBGridExporta, BadNamesCancelAndWriteFailuresInBothLanguages)
{
    // A path under folders that do not exist, so opening the file for writing fails.
    const QString semPasta = pasta.filePath(QStringLiteral("nao/existe/itens.csv"));
    const struct
    {
        const char *caso;
        int idioma;
        QString nome;
        int resultado;
        QString mensagem;
        ui::TMsgDlgType tipo;
    } casos[] = {
        {"empty name", 1, QString(), ui::mrOk,
         QStringLiteral("Campo requerido não informado: [Diretorio/Nome do arquivo de exportação]"), ui::mtWarning},
        {"empty name, Spanish", 2, QString(), ui::mrOk,
         QStringLiteral("Campo necesario no informado: [Directorio/Nombre del archivo de exportación]"),
         ui::mtWarning},
        {"cancelled", 1, Arquivo(), ui::mrCancel, QString(), ui::mtCustom},
        {"folder missing", 1, semPasta, ui::mrOk, QStringLiteral("Não foi possível gerar o arquivo de exportação!"),
         ui::mtError},
        {"folder missing, Spanish", 2, semPasta, ui::mrOk,
         QStringLiteral("¡No fue posible generar el archivo de exportación!"), ui::mtError},
        {"written, Spanish", 2, Arquivo(), ui::mrOk,
         QStringLiteral("Archivo Texto [") + Arquivo() + QStringLiteral("] generado."), ui::mtInformation},
    };
    auto cds = CriaItens({QStringLiteral("a"), QStringLiteral("b")});
    // The same dataset serves every case; each builds a fresh form with its own language.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Removing the file first makes the existence check below depend on this case alone.
        QFile::remove(Arquivo());
        dialogos->Clear();
        FormItens f(cds.get(), banco.conexao.get());
        f.grid->SetIdioma(c.idioma);
        f.Pinta();
        cds->SetRecNo(2);
        RespondeArquivo(c.nome, c.resultado);
        f.grid->ExportToTxt();
        // Every case must have used its queued answer, so the name dialog was shown exactly once.
        ASSERT_EQ(dialogos->PendingAnswers(), 0u);
        const QStringList mensagens = dialogos->Messages();
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(mensagens.isEmpty());
        } else {
            ASSERT_EQ(mensagens.size(), 1);
            EXPECT_EQ(mensagens[0], c.mensagem);
            EXPECT_EQ(dialogos->Calls().back().type, c.tipo);
        }
        // Only the case ending in an information message writes the file; the cancel case's
        // mtCustom never equals mtInformation, so it expects no file.
        EXPECT_EQ(QFile::exists(Arquivo()), c.tipo == ui::mtInformation);
        EXPECT_TRUE(f.grid->isVisible());
        EXPECT_EQ(cds->RecNo(), 2);
        // No wait cursor is left set, whichever way the export ended.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(DBGridExporta, NothingIsAskedWithoutRecords)
{
    auto cds = CriaItens({});
    FormItens f(cds.get(), banco.conexao.get());
    f.Pinta();
    // With no records the export returns before showing the name dialog or any message.
    f.grid->ExportToTxt();
    EXPECT_TRUE(dialogos->Calls().empty());
}

} // namespace
