#pragma once
// The general server module on a private Firebird database of company 1,
// dealership 1, for the tests of rights, approvals and user look-ups.
#include "server/udmGeralServer.h"
#include "support/SessaoFirebird.h"

#include <memory>

class AprServidor : public SessaoFirebird
{
protected:
    void SetUp() override
    {
        IniciaSessao(db.path(), 1, 1);
        conexao->SQLConnection->Open();
        servidor = std::make_unique<TdmGeralServer>(nullptr);
    }
    void TearDown() override
    {
        servidor.reset();
        EncerraSessao();
    }
    void FuncaoUsuario(int usuario, int funcao)
    {
        db.exec(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (%1, %2)").arg(usuario).arg(funcao));
    }

    std::unique_ptr<TdmGeralServer> servidor;
};
