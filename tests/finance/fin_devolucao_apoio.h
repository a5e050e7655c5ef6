#pragma once
// The ground of the return tests on a database: the session with its log
// written to a private folder, the financial module (`TModulo`, which opens
// the steps a test reaches) and the return run it guards.
#include "finance/NotaFiscalDevolucao.h"
#include "fin_apoio.h"
#include "framework/BrevikUtilsLog.h"

#include <QTemporaryDir>

#include <memory>

template <class TModulo>
class SessaoDevolucao : public SessaoFinanceira
{
protected:
    void SetUp() override
    {
        SessaoFinanceira::SetUp();
        pastaAnterior = PastaLog();
        DefinePastaLog(pasta.path());
    }
    // The module and its return run, made once the test's rows are in.
    void CriaModulo()
    {
        modulo = std::make_unique<TModulo>();
        guarda = std::make_unique<TGuardaNotaFiscalDevolucao>(modulo.get(), &aplicacao);
        nota = NotaFiscalDevolucaoAtual;
    }
    void TearDown() override
    {
        guarda.reset();
        modulo.reset();
        DefinePastaLog(pastaAnterior);
        SessaoFinanceira::TearDown();
    }

    QTemporaryDir pasta;
    QString pastaAnterior;
    std::unique_ptr<TModulo> modulo;
    std::unique_ptr<TGuardaNotaFiscalDevolucao> guarda;
    TNotaFiscalDevolucao *nota = nullptr;
};
