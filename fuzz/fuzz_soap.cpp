// The SOAP answer reader: any bytes are read as an answer envelope and its
// body element is read into a remotable type with every field kind (text,
// 32- and 64-bit and 8-bit integers, date-time, enumeration, nested object,
// repeated and wrapped lists). Anything that is not a readable answer is
// refused with our own exception (a fault raises ERemotableException, also
// ours).
#include "FuzzApoio.h"
#include "platform/net/SoapInvocador.h"
#include "platform/rtl/Exceptions.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool registrado = [] {
        soap::RegistroSoap().RegistraEnumeracao<TCor>(QStringLiteral("urn:f"), QStringLiteral("cor"),
                                                      {QStringLiteral("AZUL"), QStringLiteral("VERDE")});
        return true;
    }();
    (void)registrado;
    try {
        const soap::TNoXml corpo =
            soap::LeCorpoResposta(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), "op");
        TResposta resposta;
        resposta.LeCampos(corpo);
    } catch (const rtl::Exception &) {
    }
    return 0;
}
