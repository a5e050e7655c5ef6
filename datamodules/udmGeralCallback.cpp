#include "datamodules/udmGeralCallback.h"

#include "framework/UAplicacao.h"
#include "framework/UAplicacaoWeb.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"


std::shared_ptr<TMessageCallback> CallbackMensagemGeral;

int ExibeMensagemGeral(const QString &Texto, ui::TMsgDlgType Tipo, ui::TMsgDlgButtons Botoes)
{
    return ExibeMensagem(Texto, Tipo, Botoes, 0);
}

namespace {

// One member of the record as the receiver has always read it: the pair's
// text is the quoted key, a colon and the quoted value written as it is; the
// key runs up to the first quote-colon-quote and the value is the rest with
// every double quote removed.
void ArmazenaPar(const std::string &chave, const TJSONValue &valor, TDestinoErroGeral &Destino)
{
    QString par = QStringLiteral("\"") + QString::fromStdString(chave) + QStringLiteral("\":");
    if (valor.is_string())
        par += QStringLiteral("\"") + QString::fromStdString(valor.get<std::string>())
             + QStringLiteral("\"");
    else
        par += QString::fromStdString(valor.dump());

    const QString marca = QStringLiteral("\":\"");
    const int p = rtl::Pos(marca, par);
    const QString nome = rtl::Copy(par, 2, p - 2);
    QString conteudo = rtl::Copy(par, p + marca.size());
    conteudo.remove(QLatin1Char('"'));

    if (nome == QLatin1String("PForm"))
        Destino.sPtForm = conteudo;
    else if (nome == QLatin1String("PMens"))
        Destino.sPtMens = conteudo;
    else if (nome == QLatin1String("PSQL"))
        Destino.sPtSQL = conteudo;
    else if (nome == QLatin1String("PEmesage"))
        Destino.sPtEmesage = conteudo;
    else if (nome == QLatin1String("PUsuario"))
        Destino.iPtUsuario = rtl::StrToInt(conteudo);
    else if (nome == QLatin1String("PEmpresa"))
        Destino.iPtEmpresa = rtl::StrToInt(conteudo);
    else if (nome == QLatin1String("PRevenda"))
        Destino.iPtRevenda = rtl::StrToInt(conteudo);
}

} // namespace

TJSONValue ReceptorMensagemGeral(const TJSONValue &Arg, TDestinoErroGeral &Destino)
{
    if (Arg.is_string()) {
        // No event pumping before the box: a server routine is half-way
        // through its work here, and a click or timer let in now would
        // re-enter it. The modal box paints itself.
        return RespondeMensagemTexto(QString::fromStdString(Arg.get<std::string>()),
                                     &ExibeMensagemGeral, false);
    }
    if (Arg.is_object()) {
        for (auto it = Arg.begin(); it != Arg.end(); ++it)
            ArmazenaPar(it.key(), it.value(), Destino);
        if (Destino.HabilitaTimer)
            Destino.HabilitaTimer();
        return TJSONValue(false);
    }
    return TJSONValue(false);
}

void CreateCallbackGeral(TDestinoErroGeral Destino)
{
    auto destino = std::make_shared<TDestinoErroGeral>(std::move(Destino));
    CallbackMensagemGeral = std::make_shared<TMessageCallback>(
        [destino](const TJSONValue &Arg) { return ReceptorMensagemGeral(Arg, *destino); });
}
