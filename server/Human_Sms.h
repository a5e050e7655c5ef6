#pragma once
// Binding of the SMS gateway's SOAP service: the interface SmsService (send
// one or several messages, ask a message's status, cancel a scheduled one,
// fetch received replies) and the remotable types of its requests, answers
// and faults. Nothing in this program calls the gateway; a caller obtains the
// interface from GetSmsService. RegistraHuman_Sms registers the interface and
// every type (see server/ServicosSoap.h for when).
//
// Document/literal: each operation's one argument is the whole body element
// and its result the whole answer element. Every type lives in the service
// namespace (a setting); child elements are unqualified. A class whose name
// ends in "2" travels under its name without the "2": the other name belongs
// to a class deriving from it (or, for the two fault records, to the
// exception class).
#include "platform/net/SoapRegistro.h"

#include <QString>

#include <memory>

namespace Human_Sms {

using soap::Opcional;
using soap::Requerido;

enum class callbackOption { NONE, FINAL, ALL };

class cancelSmsReq2 : public soap::TRemotable
{
public:
    cancelSmsReq2() { DefineOpcoes(soap::xoLiteralParam); }
    SOAP_TEXTO(id, Requerido)
};
class cancelSmsRequest : public cancelSmsReq2 {};
class cancelSmsReq : public cancelSmsReq2 {};

class SmsServiceException2 : public soap::TRemotable
{
public:
    SOAP_TEXTO_COMO(message_, "message", Opcional)
};
class InvalidRequestException2 : public soap::TRemotable
{
public:
    SOAP_TEXTO_COMO(message_, "message", Opcional)
};

// The gateway's two faults, raised by the calls; the detail keeps the
// fault's "message".
class SmsServiceException : public soap::TExcecaoRemotavel<SmsServiceException2>
{
public:
    using TExcecaoRemotavel::TExcecaoRemotavel;
    QString message_() const { return Detalhe().message_(); }
};
class InvalidRequestException : public soap::TExcecaoRemotavel<InvalidRequestException2>
{
public:
    using TExcecaoRemotavel::TExcecaoRemotavel;
    QString message_() const { return Detalhe().message_(); }
};

class mo : public soap::TRemotable
{
public:
    SOAP_INT64(id, Opcional)
    SOAP_DATAHORA(dateReceived, Opcional)
    SOAP_TEXTO(mobile, Opcional)
    SOAP_TEXTO(body, Opcional)
    SOAP_TEXTO(shortcode, Opcional)
    SOAP_TEXTO(mobileOperatorName, Opcional)
    SOAP_TEXTO(mtId, Opcional)
};
class moNotification : public mo {};

class getMoReq2 : public soap::TRemotable
{
public:
    getMoReq2() { DefineOpcoes(soap::xoLiteralParam); }
    SOAP_TEXTO(id, Opcional)
    SOAP_TEXTO(mobile, Opcional)
    SOAP_DATAHORA(startPeriod, Opcional)
    SOAP_DATAHORA(endPeriod, Opcional)
};
class getMoReq : public getMoReq2 {};
class getMoRequest : public getMoReq2 {};

class smsServiceResponse : public soap::TRemotable
{
public:
    SOAP_TEXTO(status, Opcional)
    SOAP_TEXTO(statusMessage, Opcional)
    SOAP_TEXTO(statusDetail, Opcional)
    SOAP_TEXTO(statusDetailMessage, Opcional)
};

class cancelSmsResponse2 : public smsServiceResponse
{
public:
    cancelSmsResponse2() { DefineOpcoes(soap::xoLiteralParam); }
};
class cancelSmsResponse : public cancelSmsResponse2 {};
class cancelSmsResp : public cancelSmsResponse2 {};

class getMoResp2 : public smsServiceResponse
{
public:
    getMoResp2() { DefineOpcoes(soap::xoLiteralParam); }
    SOAP_LISTA_EMBRULHADA(mo, mos, "mo", Opcional)
};
class getMoResp : public getMoResp2 {};

class callbackMtReq : public smsServiceResponse
{
public:
    SOAP_TEXTO(id, Opcional)
    SOAP_DATAHORA(received, Opcional)
    SOAP_TEXTO(shortcode, Opcional)
    SOAP_TEXTO(mobileOperatorName, Opcional)
};
class callbackMtRequest : public callbackMtReq {};

class getSmsStatusResp2 : public smsServiceResponse
{
public:
    getSmsStatusResp2() { DefineOpcoes(soap::xoLiteralParam); }
    SOAP_TEXTO(id, Opcional)
    SOAP_DATAHORA(received, Opcional)
    SOAP_TEXTO(shortcode, Opcional)
    SOAP_TEXTO(mobileOperatorName, Opcional)
};
class getSmsStatusResp : public getSmsStatusResp2 {};
class getSmsStatusResponse : public getSmsStatusResp2 {};

class getSmsStatusReq : public soap::TRemotable
{
public:
    getSmsStatusReq() { DefineOpcoes(soap::xoLiteralParam); }
    SOAP_TEXTO(id, Requerido)
};
class getStatusSmsReq : public getSmsStatusReq {};
class getSmsStatusRequest : public getSmsStatusReq {};

class sendSmsResponse2 : public smsServiceResponse
{
public:
    sendSmsResponse2() { DefineOpcoes(soap::xoLiteralParam); }
};
class sendSmsResp : public sendSmsResponse2 {};
class sendSmsResponse : public sendSmsResponse2 {};

class simpleSendSmsRequest2 : public soap::TRemotable
{
public:
    simpleSendSmsRequest2() { DefineOpcoes(soap::xoLiteralParam); }
    SOAP_TEXTO(from, Opcional)
    SOAP_TEXTO_COMO(to_, "to", Requerido)
    SOAP_TEXTO(msg, Requerido)
    SOAP_TEXTO(id, Opcional)
    SOAP_DATAHORA(schedule, Opcional)
    SOAP_DATAHORA(expiryDate, Opcional)
    SOAP_INTEIRO(timeToLive, Opcional)
    SOAP_ENUM(Human_Sms::callbackOption, callbackOption, Opcional)
    SOAP_INTEIRO(aggregate, Opcional)
    SOAP_BYTE(dataCoding, Opcional)
};
class simpleSendSmsRequest : public simpleSendSmsRequest2 {};
class sendSmsReq : public simpleSendSmsRequest2 {};

class sendSmsRequest2 : public soap::TRemotable
{
public:
    SOAP_TEXTO(from, Opcional)
    SOAP_TEXTO_COMO(to_, "to", Requerido)
    SOAP_TEXTO(msg, Requerido)
    SOAP_TEXTO(id, Opcional)
    SOAP_DATAHORA(schedule, Opcional)
    SOAP_DATAHORA(expiryDate, Opcional)
    SOAP_INTEIRO(timeToLive, Opcional)
    SOAP_ENUM(Human_Sms::callbackOption, callbackOption, Opcional)
    SOAP_BYTE(dataCoding, Opcional)
};
class sendSmsRequest : public sendSmsRequest2 {};

using Array_Of_sendSmsRequest = soap::TLista<sendSmsRequest2>;
using mos = soap::TLista<mo>;
using sendSmsMultiResponse = soap::TLista<sendSmsResponse2>;
using sendSmsMultiResp = soap::TLista<sendSmsResponse2>;

class sendSmsMultiReq2 : public soap::TRemotable
{
public:
    sendSmsMultiReq2() { DefineOpcoes(soap::xoLiteralParam); }
    SOAP_INTEIRO(aggregate, Opcional)
    SOAP_LISTA(sendSmsRequest2, sendSmsReq, Requerido)
};
class sendSmsMultiReq : public sendSmsMultiReq2 {};
class sendSmsMultiRequest : public sendSmsMultiReq2 {};

class SmsService
{
public:
    virtual ~SmsService() = default;
    virtual std::unique_ptr<cancelSmsResp> cancelSms(const cancelSmsReq &cancelSmsReq) = 0;
    virtual std::unique_ptr<getMoResp> getMo(const getMoReq &getMoReq) = 0;
    virtual std::unique_ptr<sendSmsResp> sendSms(const sendSmsReq &sendSmsReq) = 0;
    virtual sendSmsMultiResp sendSmsMulti(const sendSmsMultiReq &sendSmsMultiReq) = 0;
    virtual std::unique_ptr<getSmsStatusResp> getSmsStatus(const getStatusSmsReq &getStatusSmsReq) = 0;
};

// The service at `Endereco` (empty: the address setting, ConfiguracaoServicosSoap.h).
std::unique_ptr<SmsService> GetSmsService(const QString &Endereco = QString());

void RegistraHuman_Sms();

} // namespace Human_Sms
