#pragma once
// Base of the fixtures that run the connection module on a private Firebird
// test database the way the program sets it up: a session context of kind
// "INTERBASE" naming the file, a GER_DBVERSAO row, and the connection module
// created with AtribuiConexao (not opened: the fixture decides). The scripted
// dialog service answers every box. The session context and the connection
// module in force before the test are put back afterwards.
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

class SessaoFirebird : public ::testing::Test
{
protected:
    // Session context on `caminho` for that company and dealership (the
    // user, when the test needs one, is set on `aplicacao` by the caller),
    // then the connection module.
    void IniciaSessao(const QString &caminho, int empresa, int revenda)
    {
        aplicacaoAnterior = Aplicacao;
        conexaoAnterior = dmConexao;
        Aplicacao = &aplicacao;
        aplicacao.SetBancoDados(QStringLiteral("INTERBASE"));
        aplicacao.SetDataBase(caminho);
        aplicacao.SetEmpresa(empresa);
        aplicacao.SetRevenda(revenda);
        db.exec(QStringLiteral("insert into GER_DBVERSAO (VERSAO) values ('1.0')"));

        conexao = std::make_unique<TdmConexao>();
        dmConexao = conexao.get();
        conexao->AtribuiConexao();
    }

    // Frees the connection module and puts the earlier context back.
    void EncerraSessao()
    {
        conexao.reset();
        dmConexao = conexaoAnterior;
        Aplicacao = aplicacaoAnterior;
    }

    TestDatabase db;
    TAplicacao aplicacao;
    std::unique_ptr<TdmConexao> conexao;
    std::shared_ptr<ui::ScriptedDialogService> dialogs =
        std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService usoDialogos{dialogs};

private:
    TAplicacao *aplicacaoAnterior = nullptr;
    TdmConexao *conexaoAnterior = nullptr;
};
