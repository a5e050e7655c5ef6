/*
 * Keeps one process-wide copy of the SOAP service settings behind a mutex. The first read fills it
 * from the environment defaults. DefineConfiguracaoServicosSoap replaces it, and every later read
 * returns a copy of whatever was last stored.
 */
#include "server/ConfiguracaoServicosSoap.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace {

QMutex gTrava;
std::optional<TConfiguracaoServicosSoap> gConfiguracao;

QString DoAmbiente(const char *variavel, const char *padrao)
{
    // An unset variable and one set to an empty string are treated alike: both fall back to the
    // default.
    const QString valor = qEnvironmentVariable(variavel);
    return valor.isEmpty() ? QString::fromLatin1(padrao) : valor;
}

} // namespace

TConfiguracaoServicosSoap ConfiguracaoServicosSoapPadrao()
{
    // The environment is read again on each call. Only ConfiguracaoServicosSoap keeps the result.
    TConfiguracaoServicosSoap c;
    c.EnderecoSms = DoAmbiente("DMS_SOAP_SMS_ENDERECO", "https://api.sms-gateway.example/services/soap/v1/sms");
    c.NamespaceSms = DoAmbiente("DMS_SOAP_SMS_NAMESPACE", "https://api.sms-gateway.example/services/soap/v1/sms");
    c.EnderecoFiStatus = DoAmbiente("DMS_SOAP_FI_ENDERECO_STATUS", "https://fi-provider.example/services/StatusService");
    c.EnderecoFiVenda = DoAmbiente("DMS_SOAP_FI_ENDERECO_VENDA", "https://fi-provider.example/services/VendaService");
    c.NamespaceFi = DoAmbiente("DMS_SOAP_FI_NAMESPACE", "http://fi-provider.example/services");
    c.NamespaceFiHeader = DoAmbiente("DMS_SOAP_FI_NAMESPACE_HEADER", "http://fi-provider.example/header/xsd");
    c.NamespaceFiResult = DoAmbiente("DMS_SOAP_FI_NAMESPACE_RESULT", "http://fi-provider.example/result/xsd");
    c.NamespaceFiInput = DoAmbiente("DMS_SOAP_FI_NAMESPACE_INPUT", "http://fi-provider.example/in/xsd");
    c.NamespaceFiOutput = DoAmbiente("DMS_SOAP_FI_NAMESPACE_OUTPUT", "http://fi-provider.example/out/xsd");
    c.EnderecoOssGM = DoAmbiente("DMS_SOAP_OSSGM_ENDERECO", "https://oss-gm.example/soap/IKovraOssGM");
    return c;
}

TConfiguracaoServicosSoap ConfiguracaoServicosSoap()
{
    QMutexLocker trava(&gTrava);
    // The fill happens under the lock, so concurrent first reads build it once. If Define ran
    // first, the environment is never consulted.
    if (!gConfiguracao)
        gConfiguracao = ConfiguracaoServicosSoapPadrao();
    return *gConfiguracao;
}

void DefineConfiguracaoServicosSoap(const TConfiguracaoServicosSoap &Configuracao)
{
    QMutexLocker trava(&gTrava);
    gConfiguracao = Configuracao;
}
