#pragma once
// The general server module on a Firebird copy for the tax-rule tests, with
// the routines that only the incoming-invoice validation calls opened up.
#include "server/udmGeralServer.h"
#include "support/SessaoFirebird.h"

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
class ServidorFiscal : public SessaoFirebird
{
protected:
    void SetUp() override
    {
        IniciaSessao(db.path(), 1, 1);
        aplicacao.SetUFRevenda(QStringLiteral("SP"));
        conexao->SQLConnection->Open();
        servidor = std::make_unique<TdmGeralServerFiscal>(nullptr);
    }
    void TearDown() override
    {
        servidor.reset();
        EncerraSessao();
    }

    std::unique_ptr<TdmGeralServerFiscal> servidor;
};
