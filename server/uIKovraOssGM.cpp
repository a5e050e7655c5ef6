/*
 * Gives callers a client for the IKovraOssGM SOAP service and adds that interface's description to
 * the SOAP registry. The proxy forwards each of its two operations to one TInvocadorSoap call that
 * sends the request text as the single parameter Parametros and returns the answer text. The proxy
 * and the registration both name the interface with kInterface.
 */
#include "server/uIKovraOssGM.h"

#include "platform/net/SoapInvocador.h"
#include "server/ConfiguracaoServicosSoap.h"

namespace uIKovraOssGM {

namespace {

const QString kInterface = QStringLiteral("IKovraOssGM");

class TIKovraOssGMProxy : public IKovraOssGM
{
public:
    explicit TIKovraOssGMProxy(const QString &endereco) : FInvocador(kInterface, endereco) {}
    QString EnviaAgendamento(const QString &Parametros) override { return Chama("EnviaAgendamento", Parametros); }
    QString EnviaConversaoOS(const QString &Parametros) override { return Chama("EnviaConversaoOS", Parametros); }

private:
    QString Chama(const char *operacao, const QString &parametros)
    {
        // The operation name is passed as the remote method's name, and the argument list holds
        // just the one named text.
        return FInvocador.ChamaRpcTexto(QString::fromLatin1(operacao), {{QStringLiteral("Parametros"), parametros}});
    }

    soap::TInvocadorSoap FInvocador;
};

} // namespace

std::unique_ptr<IKovraOssGM> GetIKovraOssGM(const QString &Endereco)
{
    return std::make_unique<TIKovraOssGMProxy>(Endereco.isEmpty() ? ConfiguracaoServicosSoap().EnderecoOssGM
                                                                   : Endereco);
}

void RegistrauIKovraOssGM()
{
    // No WSDL encoding and no invoke options: the RPC/encoded defaults.
    soap::TInfoInterface itf;
    itf.Nome = kInterface;
    itf.Namespace = QStringLiteral("urn:KovraOssGMIntf-IKovraOssGM");
    itf.AcaoSoap = QStringLiteral("urn:KovraOssGMIntf-IKovraOssGM#%operationName%");
    // Operations carry only their names here; nothing is declared about their parameters.
    for (const char *op : {"EnviaAgendamento", "EnviaConversaoOS"}) {
        soap::TInfoOperacao o;
        o.Nome = QString::fromLatin1(op);
        itf.Operacoes.append(o);
    }
    soap::RegistroSoap().RegistraInterface(itf);
}

} // namespace uIKovraOssGM
