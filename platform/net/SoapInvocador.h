#pragma once
// The SOAP 1.1 invoker: writes the envelope of one operation of a registered
// interface (SoapRegistro.h), posts it over TCustomIdHTTP with "text/xml;
// charset=utf-8" and the SOAPAction header, and reads the answer. The proxies
// of the binding units of server/ call it, one method per operation.
//
// Styles, from the interface's invoke options:
// - document/literal: the one parameter is the whole body element (under its
//   class's XML name when it carries xoLiteralParam) and the answer's body
//   element is the whole result;
// - document: one request element named after the operation holds the
//   parameters; the result is its answer's "return" element;
// - RPC/encoded (no options): as document, with the encoding style on the
//   body and an xsi:type on every value; the result is the first element of
//   the answer.
//
// A SOAP fault raises the registered fault type of its detail (message: the
// type's "message", else the fault string), or ERemotableException. An answer
// that is no SOAP envelope, or lacks what the call needs, raises
// ERespostaSoap naming what is missing; transport failures raise the HTTP
// client's own exceptions. Nothing is retried, and redirects are not
// followed: the HTTP client would turn a redirected POST into a GET without
// the envelope.
//
// Nothing here writes a request or an answer to any log: the finance
// service's header carries access keys.
#include "platform/net/SoapRegistro.h"

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

namespace soap {

struct TParametroSoap
{
    QString Nome;
    // A null object is written as nil (when its registration allows it) or
    // left out.
    std::variant<const TRemotable *, QString, qint32> Valor;
};

class TInvocadorSoap
{
public:
    // `interface`: the registered name; `endereco`: the service address.
    TInvocadorSoap(QString interface, QString endereco);

    // Refuse any address but https before sending (services whose requests
    // carry access keys).
    bool ExigeHttps = false;

    // Document/literal: the answer's body element read into T.
    template <class T>
    std::unique_ptr<T> ChamaLiteral(const QString &operacao, const QString &nomeParametro, const TRemotable &argumento)
    {
        const TNoXml resposta = Executa(operacao, {{nomeParametro, &argumento}});
        auto resultado = std::make_unique<T>();
        resultado->LeCampos(resposta);
        return resultado;
    }
    // Document/literal with a list result: every child of the answer's body
    // element is one element of the list.
    template <class T>
    TLista<T> ChamaLiteralLista(const QString &operacao, const QString &nomeParametro, const TRemotable &argumento)
    {
        const TNoXml resposta = Executa(operacao, {{nomeParametro, &argumento}});
        TLista<T> lista;
        for (const TNoXml &filho : resposta.Filhos) {
            auto e = std::make_unique<T>();
            e->LeCampos(filho);
            lista.push_back(std::move(e));
        }
        return lista;
    }
    // Document style: the "return" element read into T; null when the answer
    // has none or it is nil.
    template <class T>
    std::unique_ptr<T> ChamaDocumento(const QString &operacao, const std::vector<TParametroSoap> &parametros)
    {
        const TNoXml resposta = Executa(operacao, parametros);
        const TNoXml *retorno = resposta.Filho(Interface().Operacao(operacao).Retorno);
        if (!retorno || retorno->Nulo)
            return nullptr;
        auto resultado = std::make_unique<T>();
        resultado->LeCampos(*retorno);
        return resultado;
    }
    // RPC with a text result.
    QString ChamaRpcTexto(const QString &operacao, const std::vector<TParametroSoap> &parametros);

    // The envelope of one call, as it would be posted.
    QByteArray MontaEnvelope(const QString &operacao, const std::vector<TParametroSoap> &parametros) const;

private:
    TInfoInterface Interface() const;
    // Posts the call and answers the element the body holds; raises on a fault.
    TNoXml Executa(const QString &operacao, const std::vector<TParametroSoap> &parametros);

    QString FInterface;
    QString FEndereco;
};

// Reads an answer's envelope: the element inside its body, or the fault it
// carries raised. `operacao` names the call in error texts.
TNoXml LeCorpoResposta(const QByteArray &resposta, const QString &operacao);

} // namespace soap
