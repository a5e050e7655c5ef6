// The SOAP answer reader: any bytes are read as an answer envelope and its
// body element is read into a remotable type with every field kind (text,
// 32- and 64-bit and 8-bit integers, date-time, enumeration, nested object,
// repeated and wrapped lists). Anything that is not a readable answer is
// refused with our own exception (a fault raises ERemotableException, also
// ours). The attribute cap is set low, and the bytes are also read by
// LeXmlSoap alone: a well-formed document with no document type is refused
// for its attributes exactly when one of its elements, as Qt's XML reader
// sees it, has more attributes and namespace declarations than the cap.
#include "FuzzApoio.h"
#include "platform/net/SoapInvocador.h"
#include "platform/net/SoapXml.h"
#include "platform/rtl/Exceptions.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

enum class TCor { AZUL, VERDE };

class TItem : public soap::TRemotable
{
public:
    SOAP_INT64(id, soap::Opcional)
    SOAP_TEXTO_COMO(nome_, "nome", soap::Requerido)
};

class TResposta : public soap::TRemotable
{
public:
    SOAP_TEXTO(status, soap::Opcional)
    SOAP_INTEIRO(codigo, soap::Opcional | soap::Anulavel)
    SOAP_BYTE(pequeno, soap::Opcional)
    SOAP_DATAHORA(quando, soap::Opcional)
    SOAP_ENUM(TCor, cor, soap::Opcional)
    SOAP_OBJETO(TItem, principal, soap::Opcional | soap::Anulavel)
    SOAP_LISTA(TItem, itens, soap::Opcional)
    SOAP_LISTA_EMBRULHADA(TItem, grupo, "item", soap::Opcional)
};

constexpr int kMaximoAtributos = 6;

// The most attributes of one element as Qt reads `xml`; -1 when it is not a
// well-formed document without a document type.
qsizetype MaisAtributos(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    qsizetype mais = 0;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::DTD)
            return -1;
        if (t == QXmlStreamReader::StartElement)
            mais = std::max(mais, r.attributes().size() + r.namespaceDeclarations().size());
    }
    return r.hasError() ? -1 : mais;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool registrado = [] {
        soap::RegistroSoap().RegistraEnumeracao<TCor>(QStringLiteral("urn:f"), QStringLiteral("cor"),
                                                      {QStringLiteral("AZUL"), QStringLiteral("VERDE")});
        return true;
    }();
    (void)registrado;
    soap::DefineMaximoAtributosSoap(kMaximoAtributos);
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype mais = MaisAtributos(xml);
    bool recusada = false;
    try {
        soap::LeXmlSoap(xml);
    } catch (const soap::ERespostaSoap &e) {
        recusada = e.Message().contains(QLatin1String(" atributos."));
    }
    if (mais >= 0 && recusada != (mais > kMaximoAtributos))
        fuzz::Falha(recusada ? "a reply refused for attributes it does not have"
                             : "an element over the attribute cap was read");
    try {
        const soap::TNoXml corpo = soap::LeCorpoResposta(xml, "op");
        TResposta resposta;
        resposta.LeCampos(corpo);
    } catch (const rtl::Exception &) {
    }
    return 0;
}
