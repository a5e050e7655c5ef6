#pragma once
// The program's start-up up to the connection module on a private Firebird
// database (session context of kind "INTERBASE" naming the file, and
// AtribuiConexao), with the scripted dialog service answering and the
// application's deferred quit recorded instead of run. Each test then creates
// the general modules as the main form does.
#include "datamodules/udmGeral.h"
#include "datamodules/udmGeralBD.h"
#include "framework/TerminaAplicacao.h"
#include "support/SessaoFirebird.h"

class GenInicio : public SessaoFirebird
{
protected:
    void SetUp() override
    {
        ReiniciaTerminacao();
        SetAcaoTerminar([] {});
        aplicacao.SetUsuario(0);
        IniciaSessao(CaminhoBanco(), 1, 1);
    }

    void TearDown() override
    {
        geralBD.reset();
        geral.reset();
        dmGeralBD = nullptr;
        dmGeral = nullptr;
        EncerraSessao();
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
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmGeralBD> geralBD;
};

// The same start-up on a database file that does not exist.
class GenInicioSemBanco : public GenInicio
{
protected:
    QString CaminhoBanco() override { return db.path() + QStringLiteral(".nao-existe.fdb"); }
};
