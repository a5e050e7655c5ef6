#pragma once
// What the finance-and-insurance bindings (FiStatus, FiVenda) register alike:
// the interface's namespace, encoding, SOAP action and style, and for every
// operation its nillable `header` in the header namespace and its nillable
// "return" in the result namespace.
#include "platform/net/SoapRegistro.h"
#include "server/ConfiguracaoServicosSoap.h"

#include <QStringList>

soap::TInfoInterface InterfaceFi(const QString &Nome, const QStringList &Operacoes,
                                 const TConfiguracaoServicosSoap &Configuracao);
