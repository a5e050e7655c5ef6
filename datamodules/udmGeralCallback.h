#pragma once
// Receiver of the general client module's message callback
// (CallbackMensagemGeral).
//
// A text value follows the "kind#$#message" rules of BrevikUtilsCallback.h,
// shown through the Portuguese message dialog (captions "Aviso", "Erro",
// "Informação", "Confirmação" and "&Sim"/"&Não"...), whose text is also kept in
// the session context's MensagemWebService; "mtConfirmationDLL" is just a
// confirmation here and the answer is always true/false (or the input text).
//
// An object value is an error record sent by the general server module
// (members PForm, PMens, PSQL, PEmesage, PUsuario, PEmpresa, PRevenda, every
// value a JSON string): the values are parked in the module's pending record
// and its one-shot timer is armed, so that the error dialog opens only after
// the server call has returned to the event loop. A second record before the
// timer fires overwrites the first. Any other value shows nothing. Both answer
// false.
//
// TdmGeral hooks in with its own fields:
//   CreateCallbackGeral({sPtForm, sPtMens, sPtSQL, sPtEmesage, iPtUsuario,
//                        iPtEmpresa, iPtRevenda, [this] { tmrMensagemErro->start(); }});
#include "framework/BrevikUtilsCallback.h"

#include <QString>

#include <functional>
#include <memory>

// Where an error record lands: the general module's pending fields and the
// action that arms its timer.
struct TDestinoErroGeral
{
    QString &sPtForm;
    QString &sPtMens;
    QString &sPtSQL;
    QString &sPtEmesage;
    int &iPtUsuario;
    int &iPtEmpresa;
    int &iPtRevenda;
    std::function<void()> HabilitaTimer;
};

// The message dialog of the general module: ExibeMensagem of the session
// context unit (Portuguese captions; the text kept in MensagemWebService).
int ExibeMensagemGeral(const QString &Texto, ui::TMsgDlgType Tipo, ui::TMsgDlgButtons Botoes);

// The receiver function. A value of PUsuario, PEmpresa or PRevenda that is not
// a decimal integer raises rtl::EConvertError into the sender.
TJSONValue ReceptorMensagemGeral(const TJSONValue &Arg, TDestinoErroGeral &Destino);

// The last callback made by CreateCallbackGeral (lives until the process ends).
extern std::shared_ptr<TMessageCallback> CallbackMensagemGeral;
// Makes a new TMessageCallback around ReceptorMensagemGeral for this
// destination and stores it in CallbackMensagemGeral. The destination's
// fields must outlive the callback (they belong to the general module, which
// lives as long as the process).
void CreateCallbackGeral(TDestinoErroGeral Destino);
