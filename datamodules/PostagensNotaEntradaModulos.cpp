/*
 * Forwards each posting of the incoming-invoice consolidation to one of three modules that this
 * object owns, and keeps the error text of the last call. The constructor builds the parts and
 * workshop modules, then the financial module, and tries to start its library once. The outcome is
 * kept in FFinanceiroIniciado, which IntegraFinanceiro checks before every integration.
 * TransacionaNota and TransacionaNotaOficina share one stock error text: each clears it, calls its
 * module, then copies that module's error text into it. IntegraFinanceiro does the same with the
 * separate financial text.
 */
#include "datamodules/PostagensNotaEntradaModulos.h"

#include "finance/udmIntegracaoFinanceiraServer.h"
#include "framework/BrevikUtilsCallback.h"
#include "platform/rtl/Exceptions.h"
#include "stock/udmOficinaServer.h"
#include "stock/udmPecaServer.h"

TPostagensNotaEntradaModulos::TPostagensNotaEntradaModulos()
    : FPecaServer(std::make_unique<TdmPecaServer>(nullptr)),
      FOficinaServer(std::make_unique<TdmOficinaServer>(nullptr))
{
    // The finance library is set up once, for a back-office client (no
    // front cash). A library that throws counts as one that refused: the
    // general modules still come up, and every integration says why it
    // cannot run.
    FFinanceiroServer = std::make_unique<TdmIntegracaoFinanceiraServer>(nullptr);
    try {
        FFinanceiroIniciado = FFinanceiroServer->CriadmServer(FVersaoFinanceiro, false);
    } catch (...) {
        // The exception's text is logged under the "CriadmServer - " prefix and is not rethrown,
        // so building this object does not fail.
        RegistraLogIntegracao(QStringLiteral("CriadmServer - "),
                              MensagemExcecao(std::current_exception()));
        FFinanceiroIniciado = false;
    }
}

TPostagensNotaEntradaModulos::~TPostagensNotaEntradaModulos() = default;

int TPostagensNotaEntradaModulos::TransacionaNota(
    TSQLConnection *Conexao, int Empresa, int Revenda, double NumeroNotaFiscal,
    const QString &SerieNotaFiscal, const QString &TipoTransacao, int Contador,
    const QString &BancoDados, const QString &Acao, const QString &DataHoraOperacao,
    TDBXCallback *cbPfMensagem, const QString &Origem, bool AtualizaPertenceTerceiros)
{
    // Cleared first so that, if the posting throws, MensagemErroEstoque returns empty rather than
    // an earlier call's text.
    FMensagemErro.clear();
    const int resultado = FPecaServer->TransacionaNota(
        Conexao, Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao, Contador,
        BancoDados, Acao, DataHoraOperacao, cbPfMensagem, Origem, AtualizaPertenceTerceiros);
    // Copied whatever the result, so a success leaves whatever text the module reports.
    FMensagemErro = FPecaServer->sPbMensagemErro;
    return resultado;
}

bool TPostagensNotaEntradaModulos::TransacionaNotaOficina(
    TSQLConnection *Conexao, int Empresa, int Revenda, int Contato, double NumeroNota, int Contador,
    const QString &SerieNota, const QString &TipoTransacao, const QString &Operacao,
    const QString &BancoDados, const QString &DataHora, QString &Mensagem, const QString &Modo)
{
    FMensagemErro.clear();
    const bool resultado = FOficinaServer->TransacionaNotaOficina(
        Conexao, Empresa, Revenda, Contato, NumeroNota, Contador, SerieNota, TipoTransacao,
        Operacao, BancoDados, DataHora, Mensagem, Modo);
    // Both postings write the same field, so a workshop posting replaces the text of an earlier
    // stock posting.
    FMensagemErro = Mensagem;
    return resultado;
}

bool TPostagensNotaEntradaModulos::IntegraFinanceiro(
    TSQLConnection *Conexao, int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
    const QString &NotaFatura, const QString &TipoIntegracao, const QString &DataProcessamento,
    TDBXCallback *cbPfMensagem, int pUsuario, const QString &Tipo,
    const QString &TestaCaixaAberto, int AOperacaoAnterior)
{
    FMensagemErroFinanceiro.clear();
    if (!FFinanceiroIniciado) {
        FFinanceiroServer->EnviaMensagem(
            cbPfMensagem, QStringLiteral("mtError#$#Biblioteca TaviraFinanceiro01 não "
                                         "inicializada (versão ") +
                              FVersaoFinanceiro + QStringLiteral(")."));
        // FMensagemErroFinanceiro stays empty on this path, since it was cleared above; the reason
        // reaches the caller only through the callback.
        return false;
    }
    const bool integrou = FFinanceiroServer->IntegraFinanceiro(
        Conexao, Empresa, Revenda, FatOperacao, BancoDados, NotaFatura, TipoIntegracao,
        DataProcessamento, cbPfMensagem, pUsuario, Tipo, TestaCaixaAberto, AOperacaoAnterior);
    // On success the text is emptied; only a failed integration asks the module for the cause of
    // its first failure.
    FMensagemErroFinanceiro = integrou ? QString() : FFinanceiroServer->CausaPrimeiraFalha();
    return integrou;
}
