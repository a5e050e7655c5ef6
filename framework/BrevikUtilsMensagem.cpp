/*
 * Shows a message box through the dialog service. Each dialog type gets a Portuguese caption, and
 * each requested button gets a Portuguese caption with an accelerator key. The modal result is
 * returned as it comes.
 */
#include "framework/BrevikUtilsMensagem.h"


int MensagemTraduzida(const QString &Mensagem, ui::TMsgDlgType Tipo, ui::TMsgDlgButtons Botoes)
{
    ui::MessageRequest pedido;
    pedido.text = Mensagem;
    pedido.type = Tipo;
    pedido.buttons = Botoes;
    switch (Tipo) {
    case ui::mtConfirmation: pedido.caption = QStringLiteral("Confirmação"); break;
    case ui::mtWarning: pedido.caption = QStringLiteral("Aviso"); break;
    case ui::mtError: pedido.caption = QStringLiteral("Erro"); break;
    case ui::mtInformation: pedido.caption = QStringLiteral("Informação"); break;
    // A custom dialog leaves the caption unset.
    case ui::mtCustom: break;
    }
    const std::pair<ui::TMsgDlgBtn, const char16_t *> traducoes[] = {
        {ui::mbYes, u"&Sim"},         {ui::mbNo, u"&Não"},        {ui::mbCancel, u"&Cancelar"},
        {ui::mbAbort, u"&Abortar"},   {ui::mbRetry, u"&Repetir"}, {ui::mbIgnore, u"&Ignorar"},
        {ui::mbAll, u"&Todos"},       {ui::mbHelp, u"A&juda"},
    };
    // Buttons outside this table, or not requested, get no caption of their own.
    for (const auto &[botao, texto] : traducoes)
        if (Botoes.testFlag(botao))
            pedido.buttonCaptions.insert(botao, QString::fromUtf16(texto));
    return ui::DialogService().MessageDlg(pedido);
}
