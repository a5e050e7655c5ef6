#pragma once
// A connection module opened on a private Firebird test database, the way the
// program sets it up: a session context of kind "INTERBASE" naming the file,
// AtribuiConexao and Open. The test database helper's own connection reads
// what the module wrote (committed work only).
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

class ConexaoFirebird : public ::testing::Test
{
protected:
    void SetUp() override
    {
        aplicacaoAnterior = Aplicacao;
        conexaoAnterior = dmConexao;
        Aplicacao = &aplicacao;
        aplicacao.SetBancoDados(QStringLiteral("INTERBASE"));
        aplicacao.SetDataBase(db.path());
        aplicacao.SetUsuario(5);
        aplicacao.SetEmpresa(1);
        aplicacao.SetRevenda(2);
        db.exec(QStringLiteral("insert into GER_DBVERSAO (VERSAO) values ('1.0')"));

        conexao = std::make_unique<TdmConexao>();
        dmConexao = conexao.get();
        conexao->AtribuiConexao();
        conexao->SQLConnection->Open();
    }

    void TearDown() override
    {
        conexao.reset();
        dmConexao = conexaoAnterior;
        Aplicacao = aplicacaoAnterior;
    }

    int Conta(const QString &sql) { return db.scalar(sql).toInt(); }
    int LinhasLogErro() { return Conta(QStringLiteral("select count(*) from GER_LOG_ERRO")); }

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
