/*
 * Builds the SOAP 1.1 envelope for one operation of a registered interface, posts it and unwraps
 * the answer. MontaEnvelope reads the interface's options to choose the literal, document or RPC
 * layout and passes the values to the local writers. Executa adds the https check, the headers and
 * the fault handling, and LeCorpoResposta turns the answer bytes into the body's element or a
 * raised fault. The invoker keeps only the interface name, the address and ExigeHttps, and looks
 * the interface up again on each call.
 */
#include "platform/net/SoapInvocador.h"

#include "platform/net/CustomIdHTTP.h"

#include <QUrl>
#include <QXmlStreamWriter>

namespace soap {

namespace {

// The prefix of the interface's namespace on the envelope.
const QString kPrefixoServico = QStringLiteral("ns1");

// Dispatches on the variant's active alternative. A null object becomes nil only when the
// parameter is registered as nillable; otherwise it is left out. The last branch can only be the
// qint32 alternative.
void EscreveParametro(TEscritorSoap &w, const QString &ns, const TInfoParametro &info, const TParametroSoap &p)
{
    if (const auto *objeto = std::get_if<const TRemotable *>(&p.Valor)) {
        if (*objeto)
            EscreveObjeto(w, ns, p.Nome, **objeto);
        else if (info.Anulavel)
            w.Nulo(ns, p.Nome);
    } else if (const auto *texto = std::get_if<QString>(&p.Valor)) {
        w.Simples(ns, p.Nome, *texto, "string");
    } else {
        w.Simples(ns, p.Nome, QString::number(std::get<qint32>(p.Valor)), "int");
    }
}

// Document/literal: the one object parameter is the body element.
void EscreveLiteral(TEscritorSoap &w, const TInfoInterface &itf, const TParametroSoap &p)
{
    const auto *objeto = std::get_if<const TRemotable *>(&p.Valor);
    if (!objeto || !*objeto)
        throw rtl::Exception(QStringLiteral("A operação SOAP de estilo literal exige um objeto como parâmetro."));
    const TRemotable &o = **objeto;
    const auto info = RegistroSoap().Classe(typeid(o));
    // xoLiteralParam is read from the object's own options. With it and a registered class, the
    // element takes the class's namespace and XML name; otherwise it takes the parameter's name in
    // the interface namespace.
    if ((o.Opcoes() & xoLiteralParam) && info)
        EscreveObjeto(w, info->Namespace, info->NomeXml, o);
    else
        EscreveObjeto(w, itf.Namespace, p.Nome, o);
}

// Each child of detail is offered to the registry, which throws the registered fault type it
// recognises; when none matches, the generic exception carries the fault string. faultcode and
// faultactor are trimmed, while faultstring is kept as sent.
[[noreturn]] void LancaFalha(const TNoXml &falha)
{
    TFalhaSoap f;
    if (const TNoXml *n = falha.Filho(QStringLiteral("faultcode")))
        f.FaultCode = n->Texto.trimmed();
    if (const TNoXml *n = falha.Filho(QStringLiteral("faultstring")))
        f.FaultString = n->Texto;
    if (const TNoXml *n = falha.Filho(QStringLiteral("faultactor")))
        f.FaultActor = n->Texto.trimmed();
    if (const TNoXml *detalhe = falha.Filho(QStringLiteral("detail")))
        for (const TNoXml &tipo : detalhe->Filhos)
            RegistroSoap().LancaFalhaRegistrada(tipo, f);
    throw ERemotableException(f.FaultString, f);
}

ERespostaSoap Falta(const QString &elemento, const QString &operacao)
{
    return ERespostaSoap(QStringLiteral("Resposta SOAP inválida da operação \"%1\": falta o elemento \"%2\".")
                             .arg(operacao, elemento));
}

} // namespace

// Raises ERespostaSoap for the first missing piece: an Envelope root and a Body, both in the
// envelope namespace, then any element inside the body. An empty body for the operation Envia
// reports "EnviaResponse". A Fault found there is raised, not returned.
TNoXml LeCorpoResposta(const QByteArray &resposta, const QString &operacao)
{
    TNoXml envelope = LeXmlSoap(resposta);
    if (envelope.Nome != QLatin1String("Envelope") || envelope.Namespace != kNsEnvelope)
        throw Falta(QStringLiteral("Envelope"), operacao);
    const TNoXml *corpo = envelope.Filho(QStringLiteral("Body"));
    if (!corpo || corpo->Namespace != kNsEnvelope)
        throw Falta(QStringLiteral("Body"), operacao);
    const TNoXml *conteudo = corpo->PrimeiroFilho();
    if (!conteudo)
        throw Falta(operacao + QStringLiteral("Response"), operacao);
    if (conteudo->Nome == QLatin1String("Fault") && conteudo->Namespace == kNsEnvelope)
        LancaFalha(*conteudo);
    return *conteudo;
}

TInvocadorSoap::TInvocadorSoap(QString interface, QString endereco)
    : FInterface(std::move(interface)), FEndereco(std::move(endereco))
{
}

TInfoInterface TInvocadorSoap::Interface() const
{
    const auto info = RegistroSoap().Interface(FInterface);
    if (!info)
        throw rtl::Exception(QStringLiteral("A interface SOAP \"%1\" não foi registrada.").arg(FInterface));
    return *info;
}

QByteArray TInvocadorSoap::MontaEnvelope(const QString &operacao, const std::vector<TParametroSoap> &parametros) const
{
    const TInfoInterface itf = Interface();
    const bool documento = itf.Opcoes & ioDocument;
    const bool literal = documento && (itf.Opcoes & ioLiteral);
    QByteArray saida;
    QXmlStreamWriter xml(&saida);
    xml.writeStartDocument();
    xml.writeNamespace(kNsEnvelope, QStringLiteral("SOAP-ENV"));
    xml.writeNamespace(kNsXsd, QStringLiteral("xsd"));
    xml.writeNamespace(kNsXsi, QStringLiteral("xsi"));
    if (!documento)
        xml.writeNamespace(kNsCodificacao, QStringLiteral("SOAP-ENC"));
    if (!itf.Namespace.isEmpty())
        xml.writeNamespace(itf.Namespace, kPrefixoServico);
    xml.writeStartElement(kNsEnvelope, QStringLiteral("Envelope"));
    xml.writeStartElement(kNsEnvelope, QStringLiteral("Body"));
    if (!documento)
        xml.writeAttribute(kNsEnvelope, QStringLiteral("encodingStyle"), kNsCodificacao);
    TEscritorSoap w(xml, !documento);
    if (literal) {
        if (parametros.size() != 1)
            throw rtl::Exception(QStringLiteral("A operação SOAP \"%1\" de estilo literal leva um parâmetro.").arg(operacao));
        EscreveLiteral(w, itf, parametros.front());
    } else {
        // Unregistered operations and parameters get default entries, so such a parameter is never
        // written as nil.
        const TInfoOperacao op = itf.Operacao(operacao);
        w.Inicia(itf.Namespace, operacao);
        for (const TParametroSoap &p : parametros) {
            const TInfoParametro info = op.Parametro(p.Nome);
            // RPC accessors are unqualified; in the document style a parameter
            // without a namespace of its own takes the interface's.
            const QString ns = !documento ? QString() : info.Namespace.isEmpty() ? itf.Namespace : info.Namespace;
            EscreveParametro(w, ns, info, p);
        }
        w.Termina();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return saida;
}

TNoXml TInvocadorSoap::Executa(const QString &operacao, const std::vector<TParametroSoap> &parametros)
{
    const TInfoInterface itf = Interface();
    const QUrl url(FEndereco);
    // The scheme is checked before the envelope is built, so with ExigeHttps set nothing is posted
    // to a non-https address.
    if (ExigeHttps && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        throw rtl::Exception(QStringLiteral("O serviço SOAP \"%1\" só pode ser chamado por um endereço https: %2")
                                 .arg(FInterface, net::EnderecoVisivel(url)));
    const QByteArray envelope = MontaEnvelope(operacao, parametros);

    net::TCustomIdHTTP http;
    http.HandleRedirects = false;
    http.ContentType = QStringLiteral("text/xml; charset=utf-8");
    // The template urn:x#%operationName% with the operation Envia gives the header value
    // "urn:x#Envia", quotes included.
    http.CustomHeaders = {{QStringLiteral("SOAPAction"), u'"' + itf.Acao(operacao) + u'"'}};
    net::TRespostaHTTP resposta;
    try {
        resposta = http.Post(FEndereco, envelope);
    } catch (const net::EIdHTTPProtocolException &e) {
        // SOAP 1.1 sends its faults with status 500: a readable fault wins
        // over the status line; anything else keeps the transport's error.
        const std::exception_ptr transporte = std::current_exception();
        // The error body is parsed only to see whether it holds a fault. A fault exception,
        // registered subclasses included, propagates unchanged; a body that fails the checks
        // brings back the transport error; a well-formed body with no fault reaches the final
        // rethrow of the HTTP error.
        try {
            (void)LeCorpoResposta(e.ErrorMessage(), operacao);
        } catch (const ERemotableException &) {
            throw;
        } catch (const std::exception &) {
            std::rethrow_exception(transporte);
        }
        throw;
    }
    return LeCorpoResposta(resposta.Corpo, operacao);
}

// Returns the first child of the answer element whatever its name, and a nil one as a null string.
// An empty answer element is reported under the registered return name, "return" by default.
QString TInvocadorSoap::ChamaRpcTexto(const QString &operacao, const std::vector<TParametroSoap> &parametros)
{
    const TNoXml resposta = Executa(operacao, parametros);
    const TNoXml *retorno = resposta.PrimeiroFilho();
    if (!retorno)
        throw Falta(Interface().Operacao(operacao).Retorno, operacao);
    return retorno->Nulo ? QString() : retorno->Texto;
}

} // namespace soap
