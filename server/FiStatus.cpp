/*
 * Implements the status binding as a proxy that wraps one SOAP invoker. GetStatusPortType builds
 * the proxy for an address. Each of the two interface methods sends one document call whose only
 * parameter is the header, and returns the answer decoded as FIResult. RegistraFiStatus puts the
 * interface and both remotable classes in the shared SOAP registry, each class in its own
 * namespace.
 */
#include "server/FiStatus.h"

#include "platform/net/SoapInvocador.h"
#include "server/FiRegistro.h"
#include "server/ConfiguracaoServicosSoap.h"

namespace FiStatus {

namespace {

const QString kInterface = QStringLiteral("StatusPortType");

class TStatusPortTypeProxy : public StatusPortType
{
public:
    explicit TStatusPortTypeProxy(const QString &endereco) : FInvocador(kInterface, endereco)
    {
        FInvocador.ExigeHttps = true;  // the header carries the access keys
    }
    std::unique_ptr<FIResult> status(const FIHeader *header) override { return Chama("status", header); }
    std::unique_ptr<FIResult> getVersion(const FIHeader *header) override { return Chama("getVersion", header); }

private:
    // The cast to the remotable base makes the braced pair pick the object form of the parameter
    // for the FIHeader pointer.
    std::unique_ptr<FIResult> Chama(const char *operacao, const FIHeader *header)
    {
        return FInvocador.ChamaDocumento<FIResult>(
            QString::fromLatin1(operacao), {{QStringLiteral("header"), static_cast<const soap::TRemotable *>(header)}});
    }

    soap::TInvocadorSoap FInvocador;
};

} // namespace

std::unique_ptr<StatusPortType> GetStatusPortType(const QString &Endereco)
{
    // The address is settled when the proxy is built. The setting is consulted here, and no proxy
    // method reads it again.
    return std::make_unique<TStatusPortTypeProxy>(Endereco.isEmpty() ? ConfiguracaoServicosSoap().EnderecoFiStatus
                                                                      : Endereco);
}

void RegistraFiStatus()
{
    const TConfiguracaoServicosSoap c = ConfiguracaoServicosSoap();
    soap::TRegistroSoap &r = soap::RegistroSoap();
    // Only the two operations called by the proxy are described. Each one gets the header
    // parameter from InterfaceFi and no other parameter entry.
    r.RegistraInterface(InterfaceFi(kInterface, {QStringLiteral("status"), QStringLiteral("getVersion")}, c));
    r.RegistraClasse<FIHeader>(c.NamespaceFiHeader, QStringLiteral("FIHeader"), soap::xoQualificado);
    r.RegistraClasse<FIResult>(c.NamespaceFiResult, QStringLiteral("FIResult"), soap::xoQualificado);
}

} // namespace FiStatus
