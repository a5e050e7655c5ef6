#pragma once
// The general server module on a Firebird copy for the tax-rule tests, with
// the routines that only the incoming-invoice validation calls opened up.
#include "server/udmGeralServer.h"
#include "servidor_apoio.h"

#include <memory>

class TdmGeralServerFiscal : public TdmGeralServer
{
public:
    using TdmGeralServer::TdmGeralServer;
    using TdmGeralServer::BuscaAliquotaICMSDiferimento;
    using TdmGeralServer::BuscaPctBaseTributacao;
    using TdmGeralServer::CalculaBaseEValor;
    using TdmGeralServer::CalculaPorDentro;
    using TdmGeralServer::CalculaValorImposto;
    using TdmGeralServer::EscolheMaiorValor;
    using TdmGeralServer::RetornaPctAcrescCargaTributaria;
    using TdmGeralServer::RetornaPctRetencaoPisCofins;
};

// Session of company 1, dealership 1 in "SP".
class ServidorFiscal : public ServidorGeralFirebird<TdmGeralServerFiscal>
{
protected:
    void PreparaSessao() override { aplicacao.SetUFRevenda(QStringLiteral("SP")); }
};
