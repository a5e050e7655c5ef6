#pragma once
// The SOAP interface IKovraOssGM of the OSS integration of the GM brand,
// through which two workshop events are sent: a service appointment
// (EnviaAgendamento) and the conversion of an appointment into a workshop
// order (EnviaConversaoOS). Each takes the whole request as one text and
// gives the whole answer as one text, both in the service's own format.
// Nothing in this program calls it; a caller obtains the interface from
// GetIKovraOssGM. RegistrauIKovraOssGM registers it (see
// server/ServicosSoap.h for when).
//
// RPC style with encoded parameters; the SOAP action is
// "urn:KovraOssGMIntf-IKovraOssGM#" followed by the operation's name.
#include <QString>

#include <memory>

namespace uIKovraOssGM {

class IKovraOssGM
{
public:
    virtual ~IKovraOssGM() = default;
    virtual QString EnviaAgendamento(const QString &Parametros) = 0;
    virtual QString EnviaConversaoOS(const QString &Parametros) = 0;
};

// The service at `Endereco` (empty: the address setting, ConfiguracaoServicosSoap.h).
std::unique_ptr<IKovraOssGM> GetIKovraOssGM(const QString &Endereco = QString());

void RegistrauIKovraOssGM();

} // namespace uIKovraOssGM
