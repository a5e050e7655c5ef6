#pragma once
// The program's start-up up to the connection module on a private Firebird
// database (session context of kind "INTERBASE" naming the file, and
// AtribuiConexao), with the scripted dialog service answering and the
// application's deferred quit recorded instead of run. Each test then creates
// the general modules as the main form does.
#include "datamodules/udmGeral.h"
#include "datamodules/udmGeralBD.h"
#include "framework/TerminaAplicacao.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

class GenInicio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        aplicacaoAnterior = Aplicacao;
        conexaoAnterior = dmConexao;
        Aplicacao = &aplicacao;
        aplicacao.SetBancoDados(QStringLiteral("INTERBASE"));
        aplicacao.SetDataBase(CaminhoBanco());
        aplicacao.SetUsuario(0);
        aplicacao.SetEmpresa(1);
        aplicacao.SetRevenda(1);
        db.exec(QStringLiteral("insert into GER_DBVERSAO (VERSAO) values ('1.0')"));
        ReiniciaTerminacao();
        SetAcaoTerminar([] {});

        conexao = std::make_unique<TdmConexao>();
        dmConexao = conexao.get();
        conexao->AtribuiConexao();
    }

    void TearDown() override
    {
        geralBD.reset();
        geral.reset();
        dmGeralBD = nullptr;
        dmGeral = nullptr;
        // Each failed connection attempt leaves one more server module; they
        // go one by one from a copied list before the connection module.
        for (QObject *s : conexao->findChildren<TdmConexaoServer *>(Qt::FindDirectChildrenOnly))
            delete s;
        conexao.reset();
        dmConexao = conexaoAnterior;
        Aplicacao = aplicacaoAnterior;
        SetAcaoTerminar({});
        ReiniciaTerminacao();
    }

    // The database the session context names.
    virtual QString CaminhoBanco() { return db.path(); }

    // Steps 5 and 6: the general client modules, each kept in its unit variable.
    void CriaModulos()
    {
        geral = std::make_unique<TdmGeral>();
        dmGeral = geral.get();
        geralBD = std::make_unique<TdmGeralBD>();
        dmGeralBD = geralBD.get();
    }

    // Steps 5 to 8 as the main form runs them.
    bool Inicia()
    {
        CriaModulos();
        const bool ok = geral->ConexaoOK();
        if (!ok)
            ApplicationTerminate();
        // Step 8 runs even after a failed check; with no connection its open
        // fails, and the main form reports that itself.
        try {
            geralBD->PreparaCampos();
        } catch (const std::exception &e) {
            falhaPreparaCampos = QString::fromUtf8(e.what());
        }
        return ok;
    }

    QString falhaPreparaCampos;
    TestDatabase db;
    TAplicacao aplicacao;
    std::unique_ptr<TdmConexao> conexao;
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmGeralBD> geralBD;
    std::shared_ptr<ui::ScriptedDialogService> dialogs =
        std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService usoDialogos{dialogs};

private:
    TAplicacao *aplicacaoAnterior = nullptr;
    TdmConexao *conexaoAnterior = nullptr;
};

// The same start-up on a database file that does not exist.
class GenInicioSemBanco : public GenInicio
{
protected:
    QString CaminhoBanco() override { return db.path() + QStringLiteral(".nao-existe.fdb"); }
};
