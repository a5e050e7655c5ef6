// TdmGeral::ExisteNFMesmaNumeracaoSerieFornecedor (datamodules/udmGeral.h):
// the one wrapper of the general server operations that opens boxes of its
// own, to say that the typed supplier invoice is already in the system.
#include "datamodules/udmGeral.h"

#include "framework/UAplicacao.h"
#include "platform/ui/Dialogs.h"

namespace {

// Function that lets a user enter a second invoice with the same number and
// series for the same supplier.
constexpr int kFuncaoMesmaNumeracao = 456;

// Found number, series, supplier code, company and dealership ("1.2") and a suffix.
const QString kFormatoMensagem = QStringLiteral(
    "Nota Fiscal/Série já foi digitada para o mesmo fornecedor(CNPJ/CPF).\r\n"
    "Nota Fiscal [%1 - %2]\r\n"
    "Fornecedor  [%3]\r\n"
    "Empresa/Revenda [%4] %5\r\n"
    "\r\n"
    "Não será possível cadastrar a nova nota\r\n"
    "O usuário deve possuir a função 456 para incluir uma nova nota com a mesma numeração.");

} // namespace

bool TdmGeral::ExisteNFMesmaNumeracaoSerieFornecedor(const QString &pNroNotaDigitada,
                                                     const QString &pSerieNotaDigitada,
                                                     const QString &pClienteNotaDigitada,
                                                     QString &pNroNotaExistente,
                                                     QString &pSerieExistente,
                                                     QString &pCodFornecNotaExistente)
{
    QString empresaRevenda;
    if (!OperacoesGerais().ExisteNFMesmaNumeracaoSerieFornecedor(
            pNroNotaDigitada, pSerieNotaDigitada, pClienteNotaDigitada, pNroNotaExistente,
            pSerieExistente, pCodFornecNotaExistente, empresaRevenda))
        return false;

    const bool podeRepetir = PermissaoFuncao(Aplicacao->Usuario(), kFuncaoMesmaNumeracao);
    // One substitution at a time: a found value holding "%2" must stay as it is.
    const QString mensagem = kFormatoMensagem.arg(
        pNroNotaExistente, pSerieExistente, pCodFornecNotaExistente, empresaRevenda,
        podeRepetir ? QStringLiteral(". Prosseguir?") : QString());
    if (!podeRepetir) {
        ui::MessageDlg(mensagem, ui::mtWarning, ui::mbOK);
        return true;
    }
    ui::MessageRequest pergunta;
    pergunta.text = mensagem;
    pergunta.type = ui::mtConfirmation;
    pergunta.buttons = ui::mbYes | ui::mbNo;
    pergunta.defaultButton = ui::mbNo;
    return ui::DialogService().MessageDlg(pergunta) != ui::mrYes;
}
