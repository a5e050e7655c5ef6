// The holder of a return run and its guard; the records and lists are
// header-only (NotaFiscalDevolucao.h).
#include "finance/NotaFiscalDevolucao.h"

#include "framework/UAplicacao.h"

TNotaFiscalDevolucao *NotaFiscalDevolucaoAtual = nullptr;

int TNotaFiscalDevolucao::EmpresaSessao() const { return Aplicacao ? Aplicacao->Empresa() : 0; }

int TNotaFiscalDevolucao::RevendaSessao() const { return Aplicacao ? Aplicacao->Revenda() : 0; }

TGuardaNotaFiscalDevolucao::TGuardaNotaFiscalDevolucao(TdmIntegracaoFinanceiraServer *Modulo,
                                                       TAplicacao *Contexto)
    : FNota(std::make_unique<TNotaFiscalDevolucao>()), FAnterior(NotaFiscalDevolucaoAtual)
{
    FNota->dmIntegracaoFinanceiraServer = Modulo;
    FNota->Aplicacao = Contexto;
    NotaFiscalDevolucaoAtual = FNota.get();
}

TGuardaNotaFiscalDevolucao::~TGuardaNotaFiscalDevolucao()
{
    // The variable never names a freed holder.
    NotaFiscalDevolucaoAtual = FAnterior;
}
