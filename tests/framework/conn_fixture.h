#pragma once
// A connection module opened on a private Firebird test database, the way the
// program sets it up: a session context of kind "INTERBASE" naming the file,
// AtribuiConexao and Open. The test database helper's own connection reads
// what the module wrote (committed work only).
#include "support/SessaoFirebird.h"

class ConexaoFirebird : public SessaoFirebird
{
protected:
    void SetUp() override
    {
        aplicacao.SetUsuario(5);
        IniciaSessao(db.path(), 1, 2);
        conexao->SQLConnection->Open();
    }

    void TearDown() override { EncerraSessao(); }

    int Conta(const QString &sql) { return db.scalar(sql).toInt(); }
    int LinhasLogErro() { return Conta(QStringLiteral("select count(*) from GER_LOG_ERRO")); }
};
