// The general module's services that work on controls of the component set:
// a grid exported to a text file, a picture shrunk into a blob field, the date
// check of a date picker.
#include "datamodules/gen_fixture.h"
#include "dbgrid_apoio.h"

#include "components/AwResizeImage.h"
#include "components/DatePicker.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace dbgridteste;

namespace {

// Each test gets a fresh temporary folder for the files it writes.
class GeralServicosTela : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        ASSERT_TRUE(Inicia());
        ASSERT_TRUE(pasta.isValid());
    }
    QByteArray Le(const QString &arquivo)
    {
        QFile f(arquivo);
        // If the file cannot be opened, the test is marked failed but goes on, comparing an empty
        // result.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        return f.readAll();
    }
    QTemporaryDir pasta;
};

TEST_F(GeralServicosTela, GeraTextoWritesVisibleColumnsAsAnsiLines)
{
    // One name holds the field separator and another a line break and accented letters, to show
    // how both are written.
    auto cds = CriaItens({QStringLiteral("a;b"), QStringLiteral("Maçã\r\nverde")});
    TDataSource fonte;
    fonte.SetDataSet(cds.get());
    TDBGrid grade;
    grade.SetDataSource(&fonte);
    for (const char *campo : {"NOME", "CODIGO", "VALOR"})
        grade.Columns().Add()->SetFieldName(QString::fromLatin1(campo));
    grade.Columns()[0]->Title().SetCaption(QStringLiteral("Descrição"));
    // Hiding CODIGO leaves it out of the header and out of every line.
    grade.Columns()[1]->SetVisible(false);

    const QString dir = pasta.path() + QLatin1Char('/');
    dialogs->Enqueue(ui::DialogAnswer::Result(ui::mrOk));
    // The information box at the end is answered by the result queued just above.
    geral->GeraTexto(&grade, QStringLiteral("itens"), dir, QStringLiteral("csv"));
    const QString arquivo = dir + QStringLiteral("itens.csv");
    // The header uses the caption, or the field name when no caption was set; every value ends in
    // ';' and every line in CRLF; the ';' inside "a;b" is dropped, the line break becomes a space,
    // the decimal uses a comma, and non-ASCII letters are written in a single-byte encoding.
    EXPECT_EQ(Le(arquivo), QByteArray("Descri\xE7\xE3o;VALOR;\r\nab;21;\r\nMa\xE7\xE3 verde;10,5;\r\n"));
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].type, ui::mtInformation);
    EXPECT_EQ(dialogs->Calls()[0].text, QStringLiteral("Arquivo Texto [%1] gerado.").arg(arquivo));
}

TEST_F(GeralServicosTela, GeraTextoChoosesItsFile)
{
    auto cds = CriaItens({QStringLiteral("x")});
    TDataSource fonte;
    fonte.SetDataSet(cds.get());
    TDBGrid grade;
    grade.SetDataSource(&fonte);
    grade.Columns().Add()->SetFieldName(QStringLiteral("NOME"));
    const QString exportacao = pasta.path() + QStringLiteral("/exp/");
    ASSERT_TRUE(QDir().mkpath(exportacao));
    // The session folder is set to the same value the first case passes, so that value is swapped
    // for the export folder.
    aplicacao.SetDirArquivos(QStringLiteral("C:\\Dms\\"));
    aplicacao.SetDirArquivosExportacao(exportacao);
    const QString escolhido = pasta.path() + QStringLiteral("/escolhido.txt");
    const QString avisoPasta = QStringLiteral(
        "O diretório para geração do arquivo, definido em Configuração > Cadastro > Empresas e Revendas > Aba "
        "Arquivos, não existe nesta máquina. Por favor, altere-o ou configure o diretório conforme parametrizado.");
    const struct
    {
        const char *caso;
        QString diretorio;
        QString extensao;
        int respostaDialogo;  // mrNone: no dialog
        QString arquivo;      // typed in the dialog
        QString aviso;        // the last box shown
        QString gerado;       // the file written
    } casos[] = {
        {"the session's folder becomes the export folder", QStringLiteral("C:\\Dms\\"), QString(), ui::mrNone, {},
         QStringLiteral("Arquivo Texto [%1] gerado.").arg(exportacao + "lista.txt"), exportacao + "lista.txt"},
        {"no folder: the dialog's file", QString(), "txt", ui::mrOk, escolhido,
         QStringLiteral("Arquivo Texto [%1] gerado.").arg(escolhido), escolhido},
        {"no folder and no file chosen", QString(), "txt", ui::mrCancel, {},
         QStringLiteral("Campo requerido não informado. [Diretorio/Nome do arquivo de exportação]"), {}},
        {"a folder missing on this machine", pasta.path() + "/nao/existe/", "txt", ui::mrNone, {}, avisoPasta, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Calls are cleared per case, so back() is this case's last box.
        dialogs->Clear();
        if (c.respostaDialogo != ui::mrNone)
            dialogs->Enqueue(ui::DialogAnswer::Form([&](QDialog &d) {
                d.findChild<QLineEdit *>(QStringLiteral("edtArquivo"))->setText(c.arquivo);
                return c.respostaDialogo;
            }));
        dialogs->Enqueue(ui::DialogAnswer::Result(ui::mrOk));
        geral->GeraTexto(&grade, QStringLiteral("lista"), c.diretorio, c.extensao);
        ASSERT_FALSE(dialogs->Calls().empty());
        EXPECT_EQ(dialogs->Calls().back().text, c.aviso);
        if (!c.gerado.isEmpty()) {
            EXPECT_EQ(Le(c.gerado), QByteArray("NOME;\r\nx;\r\n"));
        }
    }
}

TEST_F(GeralServicosTela, ReduzImagemJPGPutsTheShrunkPictureIntoTheBlob)
{
    QImage imagem(400, 200, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    QByteArray jpeg;
    ASSERT_TRUE(awresize::GravaJPEG(imagem, 90, jpeg));
    const QString arquivo = pasta.path() + QStringLiteral("/foto.jpg");
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
    }
    TClientDataSet cds;
    cds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    cds.FieldDefs().Add(QStringLiteral("FOTO"), ftBlob);
    cds.CreateDataSet();

    // The dataset has no row yet, so the call does nothing and shows nothing.
    geral->ReduzImagemJPG(arquivo, 50, 100, &cds, QStringLiteral("FOTO"));  // no row: nothing
    EXPECT_TRUE(dialogs->Calls().empty());

    cds.AppendRecord({1, QVariant()});
    // A missing file gives one box and leaves the row in browse state, not in edit.
    geral->ReduzImagemJPG(pasta.path() + QStringLiteral("/nada.jpg"), 50, 100, &cds, QStringLiteral("FOTO"));
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].text, QStringLiteral("Arquivo não encontrado."));
    EXPECT_EQ(cds.State(), dsBrowse);

    geral->ReduzImagemJPG(arquivo, 50, 100, &cds, QStringLiteral("FOTO"));
    EXPECT_EQ(cds.State(), dsEdit) << "the row is left for the screen to post";
    QImage lida;
    ASSERT_TRUE(awresize::LeJPEG(cds.FieldByName(QStringLiteral("FOTO"))->AsBytes(), lida));
    // A 400 by 200 picture passed with 50 and 100 comes back 100 wide and 50 high.
    EXPECT_EQ(lida.size(), QSize(100, 50));

    // Not a picture: the resizer's failure reaches the caller, the blob stays.
    cds.Cancel();
    const QString texto = pasta.path() + QStringLiteral("/texto.jpg");
    {
        QFile f(texto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("não é imagem");
    }
    EXPECT_THROW(geral->ReduzImagemJPG(texto, 50, 100, &cds, QStringLiteral("FOTO")), std::exception);
    EXPECT_TRUE(cds.FieldByName(QStringLiteral("FOTO"))->IsNull());
}

TEST_F(GeralServicosTela, PeriodoOKWarnsEveryOtherCheckOfABadDate)
{
    TDatePicker picker;
    picker.Clear();
    // An empty picker is not a valid period, yet no message is shown.
    EXPECT_FALSE(geral->PeriodoOK(&picker));
    EXPECT_TRUE(dialogs->Calls().empty()) << "a picker left empty is silent";

    picker.SetEditText(QStringLiteral("31/02/2024"));
    // A bad date warns only on the first and third of four checks; no answer is queued when no box
    // is expected.
    const bool mensagem[] = {true, false, true, false};
    for (bool esperada : mensagem) {
        dialogs->Clear();
        if (esperada)
            dialogs->Enqueue(ui::DialogAnswer::Result(ui::mrOk));
        EXPECT_FALSE(geral->PeriodoOK(&picker));
        ASSERT_EQ(dialogs->Calls().size(), esperada ? 1u : 0u);
        if (esperada) {
            EXPECT_EQ(dialogs->Calls()[0].text, QStringLiteral("Data da geração inválida."));
            EXPECT_EQ(dialogs->Calls()[0].type, ui::mtInformation);
        }
    }
    // A day that exists in that leap year passes.
    picker.SetEditText(QStringLiteral("29/02/2024"));
    EXPECT_TRUE(geral->PeriodoOK(&picker));
}

} // namespace
