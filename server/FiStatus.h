#pragma once
// Binding of the finance-and-insurance provider's status service: the
// interface StatusPortType (is the service up, which version it runs). It
// declares its own FIHeader and FIResult, identical in fields, flags and
// registration to those of FiVenda. Nothing in this program calls the
// service; a caller obtains the interface from GetStatusPortType.
// RegistraFiStatus registers it (see server/ServicosSoap.h for when).
//
// Style, SOAP action and the rule on the header's keys: as FiVenda.h says.
#include "platform/net/SoapRegistro.h"

#include <QString>

#include <memory>

namespace FiStatus {

inline constexpr unsigned kCampo = soap::Opcional | soap::Anulavel;

class FIHeader : public soap::TRemotable
{
public:
    SOAP_TEXTO(dmsKey, kCampo)
    SOAP_TEXTO(idLoja, kCampo)
    SOAP_TEXTO(key, kCampo)
};

class FIResult : public soap::TRemotable
{
public:
    SOAP_TEXTO_COMO(message_, "message", kCampo)
    SOAP_INTEIRO(statusCode, soap::Opcional)
};

class StatusPortType
{
public:
    virtual ~StatusPortType() = default;
    virtual std::unique_ptr<FIResult> status(const FIHeader *header) = 0;
    virtual std::unique_ptr<FIResult> getVersion(const FIHeader *header) = 0;
};

// The service at `Endereco` (empty: the address setting, ConfiguracaoServicosSoap.h).
std::unique_ptr<StatusPortType> GetStatusPortType(const QString &Endereco = QString());

void RegistraFiStatus();

} // namespace FiStatus
