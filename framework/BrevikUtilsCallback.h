#pragma once
// Server-to-user message channel.
//
// Server operations never open a dialog themselves: they receive a callback
// from the client module and call Execute with one JSON value. A text value is
// "kind#$#message" (kinds "mtInformation", "mtError", "mtWarning",
// "mtConfirmation", "mtCustom", "InputBox" and "mtConfirmationDLL"); an
// "InputBox" text carries "InputBox#$#caption#$#prompt#$#default". The
// receiver shows the box on the client side and answers a new JSON value:
// true/false, the entered text for "InputBox", and "SIM"/"NAO" for
// "mtConfirmationDLL" at this unit's receiver.
//
// Senders treat the answer as Yes only when it is JSON true (or the text
// "SIM" for "mtConfirmationDLL"); anything else is No.
//
// This unit holds the callback class, the receiver of BrevikUtils and its
// instance CallbackMensagemBrevik. The general client module has a receiver of
// its own (datamodules/udmGeralCallback.h) built on the same text rules.
#include "platform/ui/Dialogs.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

// The JSON value that crosses the channel (string, object, true, false...).
using TJSONValue = nlohmann::ordered_json;
// Reference to the receiver function: takes the argument, answers a new value.
using TDSCallbackMethod = std::function<TJSONValue(const TJSONValue &)>;

// The callback a server operation receives (`cbPfMensagem`).
class TDBXCallback
{
public:
    virtual ~TDBXCallback() = default;
    virtual TJSONValue Execute(const TJSONValue &Arg) = 0;
};

class TMessageCallback : public TDBXCallback
{
public:
    explicit TMessageCallback(TDSCallbackMethod CallBackMethod);
    // Calls the stored function with Arg and answers its result.
    TJSONValue Execute(const TJSONValue &Arg) override;

private:
    TDSCallbackMethod FCallBackMethod;
};

// Separator between kind, message and the input box's parts.
inline const QString SeparadorMensagem = QStringLiteral("#$#");

// The text of a JSON value as the receivers read it: a string's own text, the
// JSON text of a number, "true"/"false", and "" for null, objects and arrays.
QString TextoValorJSON(const TJSONValue &Valor);

// What a message text asks for, by the receivers' rules: the kind is found by
// substring search over the whole text, in the order "mtInformation",
// "mtError", "mtConfirmation" (also matched by "mtConfirmationDLL"),
// "mtCustom", "InputBox"; none of them is a warning. The message is everything
// after the first "#$#" (the whole text when there is none).
struct TMensagemCallback
{
    enum class TTipo { Aviso, Informacao, Erro, Confirmacao, Personalizada, InputBox };
    TTipo Tipo = TTipo::Aviso;
    bool TemSeparador = false;
    bool ConfirmacaoDLL = false;  // the text contains "mtConfirmationDLL"
    QString Mensagem;
    // InputBox only.
    QString Titulo;
    QString Pergunta;
    QString ValorPadrao;
};
TMensagemCallback InterpretaMensagemCallback(const QString &Texto);

// How a receiver shows a box: text, kind and buttons; answers the modal result.
using TExibeCaixa = std::function<int(const QString &, ui::TMsgDlgType, ui::TMsgDlgButtons)>;

// Shows the box a text asks for and answers: the input box's text (the default
// when cancelled), else true for Yes and false otherwise; with `respostaDLL`
// a "mtConfirmationDLL" text is answered "SIM" or "NAO".
TJSONValue RespondeMensagemTexto(const QString &Texto, const TExibeCaixa &ExibeCaixa,
                                 bool respostaDLL);

// The receiver of BrevikUtils: lets the application process pending events,
// then answers the argument's text with the platform's standard boxes.
TJSONValue ReceptorMensagemBrevik(const TJSONValue &Arg);

// The last callback made by CreateCallback (lives until the process ends).
extern std::shared_ptr<TMessageCallback> CallbackMensagemBrevik;
// Makes a new TMessageCallback around ReceptorMensagemBrevik and stores it in
// CallbackMensagemBrevik.
void CreateCallback();
