#pragma once
// The message box with Portuguese captions, shown through the dialog service.

#include "platform/ui/Dialogs.h"

#include <QString>

// Message box with Portuguese caption and button captions, through the
// dialog service; answers the modal result.
int MensagemTraduzida(const QString &Mensagem, ui::TMsgDlgType Tipo, ui::TMsgDlgButtons Botoes);
