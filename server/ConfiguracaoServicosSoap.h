#pragma once
// Settings of the SOAP service bindings (Human_Sms, FiStatus, FiVenda,
// uIKovraOssGM): the services' addresses, and the namespaces that depend on
// the provider's host (the OSS interface's namespace is fixed in its unit).
// They start from the environment (the variables named beside each field)
// and otherwise hold neutral placeholders on the reserved ".example" domain,
// so nothing is sent anywhere real until an installation sets them.
// Namespaces are read when a unit registers (ServicosSoap.h): a change takes
// effect at the next registration.
#include <QString>

struct TConfiguracaoServicosSoap
{
    QString EnderecoSms;            // DMS_SOAP_SMS_ENDERECO
    QString NamespaceSms;           // DMS_SOAP_SMS_NAMESPACE
    QString EnderecoFiStatus;       // DMS_SOAP_FI_ENDERECO_STATUS
    QString EnderecoFiVenda;        // DMS_SOAP_FI_ENDERECO_VENDA
    QString NamespaceFi;            // DMS_SOAP_FI_NAMESPACE (service)
    QString NamespaceFiHeader;      // DMS_SOAP_FI_NAMESPACE_HEADER
    QString NamespaceFiResult;      // DMS_SOAP_FI_NAMESPACE_RESULT
    QString NamespaceFiInput;       // DMS_SOAP_FI_NAMESPACE_INPUT
    QString NamespaceFiOutput;      // DMS_SOAP_FI_NAMESPACE_OUTPUT
    QString EnderecoOssGM;          // DMS_SOAP_OSSGM_ENDERECO
};

TConfiguracaoServicosSoap ConfiguracaoServicosSoap();
void DefineConfiguracaoServicosSoap(const TConfiguracaoServicosSoap &Configuracao);
// The settings as they start (environment, else placeholders).
TConfiguracaoServicosSoap ConfiguracaoServicosSoapPadrao();
