// The services of the general client module TdmGeral (datamodules/udmGeral.h)
// that work on controls of the component set: the text export of a data
// grid, a picture file shrunk into a blob field, and the date check of a
// date picker. They live with the controls they use, which the modules below
// the component set do not know.
#include "components/AwResizeImage.h"
#include "components/BuscaDirExp.h"
#include "components/DBGridBrevik.h"
#include "components/DatePicker.h"
#include "datamodules/udmGeral.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/UAplicacao.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CursorEspera.h"
#include "platform/ui/Dialogs.h"

#include <QBuffer>
#include <QFile>
#include <QLineEdit>

namespace {

const QString kAvisoPasta = QStringLiteral(
    "O diretório para geração do arquivo, definido em Configuração > Cadastro > Empresas e Revendas > Aba "
    "Arquivos, não existe nesta máquina. Por favor, altere-o ou configure o diretório conforme parametrizado.");

// The file GeraTexto writes: folder + name + extension, or the export-folder
// dialog's choice when there is no folder; empty when none was chosen.
QString ArquivoExportacao(QString pasta, const QString &PArquivo, const QString &pExtensao)
{
    if (pasta == Aplicacao->DirArquivos())
        pasta = Aplicacao->DirArquivosExportacao();
    // Folders come from the database, typed on Windows.
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!pasta.isEmpty())
        return pasta + PArquivo + (pExtensao.isEmpty() ? QStringLiteral(".txt") : QLatin1Char('.') + pExtensao);
    TfrmBuscaDiretorioExportacao dialogo;
    if (ui::ShowModal(dialogo) == ui::mrOk)
        return dialogo.edtArquivo->text();
    return QString();
}

// One line of the file: each text followed by ";".
QString LinhaCsv(const QStringList &textos)
{
    QString linha;
    for (const QString &t : textos)
        linha += TextoExportacao(t) + QLatin1Char(';');
    return linha + QStringLiteral("\r\n");
}

} // namespace

void TdmGeral::GeraTexto(TDBGrid *grdAux, const QString &PArquivo, const QString &PDiretorio,
                         const QString &pExtensao)
{
    const QString arquivo = ArquivoExportacao(PDiretorio, PArquivo, pExtensao);
    if (arquivo.isEmpty()) {
        ui::TCursorNormal normal;
        ui::MessageDlg(QStringLiteral("Campo requerido não informado. [%1]")
                           .arg(QStringLiteral("Diretorio/Nome do arquivo de exportação")),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ui::MessageDlg(kAvisoPasta, ui::mtWarning, ui::mbOK);
        return;
    }
    std::vector<TColumn *> visiveis;
    for (int i = 0; i < grdAux->Columns().Count(); ++i)
        if (grdAux->Columns()[i]->Visible())
            visiveis.push_back(grdAux->Columns()[i]);
    QStringList textos;
    for (TColumn *c : visiveis)
        textos << c->Title().Caption();
    QByteArray bloco = TextoWindows1252(LinhaCsv(textos));
    TDataSet *ds = grdAux->DataSet();
    if (ds) {
        auto *cds = qobject_cast<TClientDataSet *>(ds);
        if (!cds)
            throw rtl::Exception(QStringLiteral("GeraTexto: a grade %1 não mostra um TClientDataSet.")
                                     .arg(grdAux->objectName()));
        if (cds->Active()) {
            std::vector<TField *> campos;
            for (TColumn *c : visiveis)
                campos.push_back(cds->FindField(c->FieldName()));
            for (cds->First(); !cds->Eof(); cds->Next()) {
                textos.clear();
                for (TField *campo : campos)
                    textos << (campo ? campo->Text() : QString());
                bloco += TextoWindows1252(LinhaCsv(textos));
            }
        }
    }
    if (f.write(bloco) != bloco.size() || !f.flush())
        throw rtl::Exception(f.errorString());
    f.close();
    ui::MessageDlg(QStringLiteral("Arquivo Texto [%1] gerado.").arg(arquivo), ui::mtInformation, ui::mbOK);
}

void TdmGeral::GeraTexto(TDBGrid *grdAux, const QString &PArquivo)
{
    GeraTexto(grdAux, PArquivo, Aplicacao->DirArquivosExportacao(), QStringLiteral("txt"));
}

void TdmGeral::GeraTexto(const QString &PExtensao, TDBGrid *grdAux, const QString &PArquivo)
{
    GeraTexto(grdAux, PArquivo, Aplicacao->DirArquivosExportacao(), PExtensao);
}

void TdmGeral::ReduzImagemJPG(const QString &CaminhoArquivo, int altura, int largura, TClientDataSet *cds,
                              const QString &NomeCampo)
{
    if (!cds || !cds->Active() || cds->IsEmpty())
        return;
    QFile arquivo(CaminhoArquivo);
    if (!arquivo.exists()) {
        ui::ShowMessage(QStringLiteral("Arquivo não encontrado."));
        return;
    }
    if (!arquivo.open(QIODevice::ReadOnly))
        throw rtl::Exception(QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1].").arg(CaminhoArquivo));
    QBuffer destino;
    destino.open(QIODevice::WriteOnly);
    // Type 3: JPEG; fill colour 0 (black).
    if (RedimensionaImagem(arquivo, destino, largura, altura, 0, 3) != 1)
        throw rtl::Exception(QStringLiteral("Não foi possível ler a imagem JPEG [%1].").arg(CaminhoArquivo));
    if (cds->State() == dsBrowse)
        cds->Edit();
    cds->FieldByName(NomeCampo)->SetAsBytes(destino.data());
}

bool TdmGeral::PeriodoOK(TDatePicker *DatePicker)
{
    const QString texto = DatePicker->EditText();
    if (texto == QLatin1String(TDatePicker::kTextoVazio))
        return false;
    if (IsDate(texto))
        return true;
    // Tag 1: the message was shown at the previous check.
    if (DatePicker->Tag == 0) {
        ui::MessageDlg(QStringLiteral("Data da geração inválida."), ui::mtInformation, ui::mbOK);
        DatePicker->SetFocus();
        DatePicker->Tag = 1;
    } else {
        DatePicker->SetFocus();
        DatePicker->Tag = 0;
    }
    return false;
}
