/*
 * Turns a callback value sent by a server operation into a dialog on the client and a JSON answer.
 * A TMessageCallback stores one function, and Execute passes its argument straight to it.
 * CreateCallback builds the shared instance around ReceptorMensagemBrevik. That receiver reduces
 * the argument to text with TextoValorJSON and hands it to RespondeMensagemTexto.
 * RespondeMensagemTexto parses the text with InterpretaMensagemCallback and shows the box through
 * the ExibeCaixa function it is given, so the same rules can drive another way of showing boxes.
 */
#include "framework/BrevikUtilsCallback.h"

#include "platform/rtl/Strings.h"


std::shared_ptr<TMessageCallback> CallbackMensagemBrevik;

TMessageCallback::TMessageCallback(TDSCallbackMethod CallBackMethod)
    : FCallBackMethod(std::move(CallBackMethod))
{
}

TJSONValue TMessageCallback::Execute(const TJSONValue &Arg)
{
    // With no function stored the answer is false, which senders read as No.
    if (!FCallBackMethod)
        return TJSONValue(false);
    return FCallBackMethod(Arg);
}

QString TextoValorJSON(const TJSONValue &Valor)
{
    // A null, object or array becomes empty text, which has no separator and so ends up as an
    // empty warning box.
    if (Valor.is_string())
        return QString::fromStdString(Valor.get<std::string>());
    if (Valor.is_number() || Valor.is_boolean())
        return QString::fromStdString(Valor.dump());
    return QString();
}

TMensagemCallback InterpretaMensagemCallback(const QString &Texto)
{
    TMensagemCallback m;
    // Pos is 1-based and gives 0 when the separator is absent. For "mtError#$#Falhou", p is 8 and
    // the copy starts at 11, giving "Falhou".
    const int p = rtl::Pos(SeparadorMensagem, Texto);
    if (p == 0) {
        m.Mensagem = Texto;
        return m;
    }
    m.TemSeparador = true;
    // This is checked on its own because the chain below classes "mtConfirmationDLL" as a plain
    // confirmation.
    m.ConfirmacaoDLL = Texto.contains(QStringLiteral("mtConfirmationDLL"));
    m.Mensagem = rtl::Copy(Texto, p + SeparadorMensagem.size());

    using T = TMensagemCallback::TTipo;
    if (Texto.contains(QStringLiteral("mtInformation")))
        m.Tipo = T::Informacao;
    else if (Texto.contains(QStringLiteral("mtError")))
        m.Tipo = T::Erro;
    else if (Texto.contains(QStringLiteral("mtConfirmation")))
        m.Tipo = T::Confirmacao;
    else if (Texto.contains(QStringLiteral("mtCustom")))
        m.Tipo = T::Personalizada;
    else if (Texto.contains(QStringLiteral("InputBox")))
        m.Tipo = T::InputBox;
    else
        m.Tipo = T::Aviso;

    if (m.Tipo == T::InputBox) {
        // Caption, prompt and default follow the kind, each after a separator;
        // the parts are cut the way the senders have always written them.
        QString resto = m.Mensagem;
        // For "Titulo#$#Digite#$#10", q is 7, Titulo takes 6 characters, and deleting q+2 = 9
        // characters removes "Titulo#$#".
        int q = rtl::Pos(SeparadorMensagem, resto);
        m.Titulo = rtl::Copy(resto, 1, q - 1);
        rtl::Delete(resto, 1, q + 2);
        q = rtl::Pos(SeparadorMensagem, resto);
        m.Pergunta = rtl::Copy(resto, 1, q - 1);
        rtl::Delete(resto, 1, q + 2);
        m.ValorPadrao = resto;
    }
    return m;
}

TJSONValue RespondeMensagemTexto(const QString &Texto, const TExibeCaixa &ExibeCaixa,
                                 bool respostaDLL)
{
    const TMensagemCallback m = InterpretaMensagemCallback(Texto);
    // Without a separator the whole text is shown as a warning, and the answer is false.
    if (!m.TemSeparador) {
        ExibeCaixa(m.Mensagem, ui::mtWarning, ui::mbOK);
        return TJSONValue(false);
    }

    using T = TMensagemCallback::TTipo;
    bool sim = false;
    switch (m.Tipo) {
    case T::Informacao:
        ExibeCaixa(m.Mensagem, ui::mtInformation, ui::mbOK);
        break;
    case T::Erro:
        ExibeCaixa(m.Mensagem, ui::mtError, ui::mbOK);
        break;
    case T::Personalizada:
        ExibeCaixa(m.Mensagem, ui::mtCustom, ui::mbOK);
        break;
    case T::Confirmacao:
        sim = ExibeCaixa(m.Mensagem, ui::mtConfirmation, ui::TMsgDlgButtons(ui::mbYesNo)) == ui::mrYes;
        break;
    // The typed text is returned at once, so the DLL answer below never applies to it.
    case T::InputBox: {
        const QString texto = ui::InputBox(m.Titulo, m.Pergunta, m.ValorPadrao);
        return TJSONValue(texto.toStdString());
    }
    case T::Aviso:
        ExibeCaixa(m.Mensagem, ui::mtWarning, ui::mbOK);
        break;
    }

    // Only a confirmation box can set sim, so every other kind answers false, or "NAO".
    if (respostaDLL && m.ConfirmacaoDLL)
        return TJSONValue(sim ? "SIM" : "NAO");
    return TJSONValue(sim);
}

TJSONValue ReceptorMensagemBrevik(const TJSONValue &Arg)
{
    // Called from inside a server routine: no event pumping here (a click or
    // timer let in would re-enter the half-done work); the modal box paints
    // itself.
    const TExibeCaixa caixaPadrao = [](const QString &texto, ui::TMsgDlgType tipo,
                                       ui::TMsgDlgButtons botoes) {
        return ui::MessageDlg(texto, tipo, botoes);
    };
    // respostaDLL is true here, so this receiver answers "SIM"/"NAO" to "mtConfirmationDLL".
    return RespondeMensagemTexto(TextoValorJSON(Arg), caixaPadrao, true);
}

void CreateCallback()
{
    // Each call replaces the shared instance; anyone still holding the previous pointer keeps that
    // object alive.
    CallbackMensagemBrevik = std::make_shared<TMessageCallback>(&ReceptorMensagemBrevik);
}
