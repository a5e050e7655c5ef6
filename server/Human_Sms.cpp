/*
 * Implements the SmsService interface as a proxy that turns each call into a document/literal SOAP
 * call through one invoker, and registers that interface, its five operations and every request,
 * answer, fault, enumeration and list type with the shared registry. GetSmsService builds a proxy
 * bound to a given or configured address. The proxy's invoker and the registration meet only
 * through the interface name kInterface, the operation names and the element names, so those
 * strings must agree on both sides.
 */
#include "server/Human_Sms.h"

#include "platform/net/SoapInvocador.h"
#include "server/ConfiguracaoServicosSoap.h"

namespace Human_Sms {

namespace {

// Shared by the proxy's invoker and by itf.Nome in RegistraHuman_Sms; renaming it on one side only
// leaves the invoker pointing at an interface name the registry does not know.
const QString kInterface = QStringLiteral("SmsService");

// Each method forwards its argument unchanged and passes two strings: the operation name, which
// must be one of the five registered at the loop below, and the wire name of the body element.
class TSmsServiceProxy : public SmsService
{
public:
    // The address is used exactly as received; the fallback for an empty address is chosen in
    // GetSmsService, not here.
    explicit TSmsServiceProxy(const QString &endereco) : FInvocador(kInterface, endereco) {}

    std::unique_ptr<cancelSmsResp> cancelSms(const cancelSmsReq &cancelSmsReq) override
    {
        return FInvocador.ChamaLiteral<Human_Sms::cancelSmsResp>(QStringLiteral("cancelSms"),
                                                                 QStringLiteral("cancelSmsReq"), cancelSmsReq);
    }
    std::unique_ptr<getMoResp> getMo(const getMoReq &getMoReq) override
    {
        return FInvocador.ChamaLiteral<Human_Sms::getMoResp>(QStringLiteral("getMo"), QStringLiteral("getMoReq"),
                                                             getMoReq);
    }
    std::unique_ptr<sendSmsResp> sendSms(const sendSmsReq &sendSmsReq) override
    {
        return FInvocador.ChamaLiteral<Human_Sms::sendSmsResp>(QStringLiteral("sendSms"),
                                                               QStringLiteral("sendSmsReq"), sendSmsReq);
    }
    // The only call that returns a list by value rather than a unique_ptr; its element type
    // sendSmsResponse2 matches the lists registered as sendSmsMultiResp and sendSmsMultiResponse.
    sendSmsMultiResp sendSmsMulti(const sendSmsMultiReq &sendSmsMultiReq) override
    {
        return FInvocador.ChamaLiteralLista<sendSmsResponse2>(QStringLiteral("sendSmsMulti"),
                                                              QStringLiteral("sendSmsMultiReq"), sendSmsMultiReq);
    }
    // The C++ argument type and the element name are both getStatusSmsReq, which derives from
    // getSmsStatusReq, the class registered with the literal flag.
    std::unique_ptr<getSmsStatusResp> getSmsStatus(const getStatusSmsReq &getStatusSmsReq) override
    {
        return FInvocador.ChamaLiteral<Human_Sms::getSmsStatusResp>(
            QStringLiteral("getSmsStatus"), QStringLiteral("getStatusSmsReq"), getStatusSmsReq);
    }

private:
    // Each proxy owns its own invoker, built once in the constructor with the interface name and
    // address.
    soap::TInvocadorSoap FInvocador;
};

} // namespace

std::unique_ptr<SmsService> GetSmsService(const QString &Endereco)
{
    // An empty string selects EnderecoSms, read from a new ConfiguracaoServicosSoap on every call;
    // any non-empty string, even one of only spaces, is used verbatim.
    return std::make_unique<TSmsServiceProxy>(Endereco.isEmpty() ? ConfiguracaoServicosSoap().EnderecoSms
                                                                 : Endereco);
}

void RegistraHuman_Sms()
{
    // Read once so the interface and every class, exception, enumeration and list below share one
    // namespace.
    const QString ns = ConfiguracaoServicosSoap().NamespaceSms;
    soap::TInfoInterface itf;
    itf.Nome = kInterface;
    itf.Namespace = ns;
    itf.CodificacaoWsdl = QStringLiteral("UTF-8");
    itf.AcaoSoap = QString();
    // Document style with literal encoding, and an empty SOAP action for the interface.
    itf.Opcoes = soap::ioDocument | soap::ioLiteral;
    // These five names must match the first string each proxy method passes to the invoker.
    for (const char *op : {"cancelSms", "getMo", "sendSms", "sendSmsMulti", "getSmsStatus"}) {
        soap::TInfoOperacao o;
        o.Nome = QString::fromLatin1(op);
        itf.Operacoes.append(o);
    }
    soap::TRegistroSoap &r = soap::RegistroSoap();
    r.RegistraInterface(itf);

    // Given only to the classes whose C++ name ends in "2", to getSmsStatusReq, and to one list;
    // each is registered under the same wire name as a class deriving from it.
    const unsigned literal = soap::xoLiteralParam;
    // For example cancelSmsReq2 and its subclass cancelSmsReq both travel as "cancelSmsReq"; only
    // the base carries the literal flag.
    r.RegistraClasse<cancelSmsReq2>(ns, QStringLiteral("cancelSmsReq"), literal);
    r.RegistraClasse<cancelSmsRequest>(ns, QStringLiteral("cancelSmsRequest"));
    r.RegistraClasse<cancelSmsReq>(ns, QStringLiteral("cancelSmsReq"));
    // Each fault pairs the exception class with its detail record, which is registered again as a
    // plain class under the same name further down.
    r.RegistraExcecao<InvalidRequestException, InvalidRequestException2>(ns, QStringLiteral("InvalidRequestException"));
    r.RegistraExcecao<SmsServiceException, SmsServiceException2>(ns, QStringLiteral("SmsServiceException"));
    r.RegistraClasse<mo>(ns, QStringLiteral("mo"));
    r.RegistraClasse<moNotification>(ns, QStringLiteral("moNotification"));
    r.RegistraClasse<getMoReq2>(ns, QStringLiteral("getMoReq"), literal);
    r.RegistraClasse<getMoReq>(ns, QStringLiteral("getMoReq"));
    r.RegistraClasse<getMoRequest>(ns, QStringLiteral("getMoRequest"));
    r.RegistraClasse<smsServiceResponse>(ns, QStringLiteral("smsServiceResponse"));
    r.RegistraClasse<cancelSmsResponse2>(ns, QStringLiteral("cancelSmsResponse"), literal);
    r.RegistraClasse<cancelSmsResponse>(ns, QStringLiteral("cancelSmsResponse"));
    r.RegistraClasse<cancelSmsResp>(ns, QStringLiteral("cancelSmsResp"));
    r.RegistraClasse<getMoResp2>(ns, QStringLiteral("getMoResp"), literal);
    r.RegistraClasse<getMoResp>(ns, QStringLiteral("getMoResp"));
    r.RegistraClasse<callbackMtReq>(ns, QStringLiteral("callbackMtReq"));
    r.RegistraClasse<callbackMtRequest>(ns, QStringLiteral("callbackMtRequest"));
    r.RegistraClasse<getSmsStatusResp2>(ns, QStringLiteral("getSmsStatusResp"), literal);
    r.RegistraClasse<getSmsStatusResp>(ns, QStringLiteral("getSmsStatusResp"));
    r.RegistraClasse<getSmsStatusResponse>(ns, QStringLiteral("getSmsStatusResponse"));
    r.RegistraClasse<getSmsStatusReq>(ns, QStringLiteral("getSmsStatusReq"), literal);
    r.RegistraClasse<getStatusSmsReq>(ns, QStringLiteral("getStatusSmsReq"));
    r.RegistraClasse<getSmsStatusRequest>(ns, QStringLiteral("getSmsStatusRequest"));
    r.RegistraClasse<SmsServiceException2>(ns, QStringLiteral("SmsServiceException"));
    r.RegistraClasse<InvalidRequestException2>(ns, QStringLiteral("InvalidRequestException"));
    r.RegistraClasse<sendSmsResponse2>(ns, QStringLiteral("sendSmsResponse"), literal);
    r.RegistraClasse<sendSmsResp>(ns, QStringLiteral("sendSmsResp"));
    r.RegistraClasse<sendSmsResponse>(ns, QStringLiteral("sendSmsResponse"));
    r.RegistraClasse<simpleSendSmsRequest2>(ns, QStringLiteral("simpleSendSmsRequest"), literal);
    r.RegistraClasse<simpleSendSmsRequest>(ns, QStringLiteral("simpleSendSmsRequest"));
    r.RegistraClasse<sendSmsReq>(ns, QStringLiteral("sendSmsReq"));
    r.RegistraClasse<sendSmsRequest2>(ns, QStringLiteral("sendSmsRequest"));
    r.RegistraClasse<sendSmsRequest>(ns, QStringLiteral("sendSmsRequest"));
    r.RegistraClasse<sendSmsMultiReq2>(ns, QStringLiteral("sendSmsMultiReq"), literal);
    r.RegistraClasse<sendSmsMultiReq>(ns, QStringLiteral("sendSmsMultiReq"));
    r.RegistraClasse<sendSmsMultiRequest>(ns, QStringLiteral("sendSmsMultiRequest"));

    // Listed in the order callbackOption declares its values: NONE, FINAL, ALL.
    r.RegistraEnumeracao<callbackOption>(ns, QStringLiteral("callbackOption"),
                                         {QStringLiteral("NONE"), QStringLiteral("FINAL"), QStringLiteral("ALL")});
    r.RegistraLista<sendSmsRequest2>(ns, QStringLiteral("Array_Of_sendSmsRequest"));
    r.RegistraLista<mo>(ns, QStringLiteral("mos"));
    // Two list names describe the same element type; only sendSmsMultiResponse carries the literal
    // flag.
    r.RegistraLista<sendSmsResponse2>(ns, QStringLiteral("sendSmsMultiResponse"), literal);
    r.RegistraLista<sendSmsResponse2>(ns, QStringLiteral("sendSmsMultiResp"));
}

} // namespace Human_Sms
