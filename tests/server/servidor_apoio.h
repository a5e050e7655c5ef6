#pragma once
// The general server module (or a test subclass of it) on a private Firebird
// database with a session of company 1, dealership 1: the ground of the
// server module's tests.
#include "server/udmGeralServer.h"
#include "support/SessaoFirebird.h"

#include <memory>

template <class Servidor = TdmGeralServer>
class ServidorGeralFirebird : public SessaoFirebird
{
protected:
    // Between the session's start and the opening of its connection: what a
    // test needs of the session context (user, state...).
    virtual void PreparaSessao() {}

    void SetUp() override
    {
        IniciaSessao(db.path(), 1, 1);
        PreparaSessao();
        conexao->SQLConnection->Open();
        servidor = std::make_unique<Servidor>(nullptr);
    }
    void TearDown() override
    {
        servidor.reset();
        EncerraSessao();
    }

    std::unique_ptr<Servidor> servidor;
};
