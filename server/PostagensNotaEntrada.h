#pragma once
// IPostagensNotaEntrada: the three postings the consolidation of an incoming
// invoice (TValidacaoNotaEntrada::ConsolidaNota) hands the invoice to, inside
// the transaction it opened on the shared connection: the parts stock
// posting (TdmPecaServer::TransacionaNota), the workshop posting of an
// attendance of type "R" (TdmOficinaServer::TransacionaNotaOficina) and the
// financial integration (TdmIntegracaoFinanceiraServer::IntegraFinanceiro).
//
// The general server module holds no instance of those modules: whoever
// creates them implements this interface over them and installs it with
// TdmGeralServer::SetPostagensNotaEntrada. None of the three commits or rolls
// back: the consolidation decides. Without an installed implementation the
// consolidation counts the stock posting as failed, so an invoice is never
// reported consolidated without having been posted.
#include <QString>

class TDBXCallback;
class TSQLConnection;

class IPostagensNotaEntrada
{
public:
    virtual ~IPostagensNotaEntrada() = default;

    // TdmPecaServer::TransacionaNota: 0 posted; 1 a stock quantity forbids
    // the cancellation or deletion; 2 an item would go negative; 3 an
    // exception. Acao "N" posts.
    virtual int TransacionaNota(TSQLConnection *Conexao, int Empresa, int Revenda,
                                double NumeroNotaFiscal, const QString &SerieNotaFiscal,
                                const QString &TipoTransacao, int Contador,
                                const QString &BancoDados, const QString &Acao,
                                const QString &DataHoraOperacao, TDBXCallback *cbPfMensagem,
                                const QString &Origem, bool AtualizaPertenceTerceiros) = 0;

    // The stock posting module's error text (its sPbMensagemErro): cleared
    // when a posting starts, the reason of the failure after one. Read by the
    // consolidation after any failed posting, the workshop one included.
    virtual QString MensagemErroEstoque() const = 0;

    // TdmOficinaServer::TransacionaNotaOficina: true when posted; on some
    // failures Mensagem receives the reason.
    virtual bool TransacionaNotaOficina(TSQLConnection *Conexao, int Empresa, int Revenda,
                                        int Contato, double NumeroNota, int Contador,
                                        const QString &SerieNota, const QString &TipoTransacao,
                                        const QString &Operacao, const QString &BancoDados,
                                        const QString &DataHora, QString &Mensagem,
                                        const QString &Modo) = 0;

    // TdmIntegracaoFinanceiraServer::IntegraFinanceiro: true when the
    // invoice of operation FatOperacao became its financial titles; it may
    // send messages of its own through cbPfMensagem.
    virtual bool IntegraFinanceiro(TSQLConnection *Conexao, int Empresa, int Revenda,
                                   int FatOperacao, const QString &BancoDados,
                                   const QString &NotaFatura, const QString &TipoIntegracao,
                                   const QString &DataProcessamento, TDBXCallback *cbPfMensagem,
                                   int pUsuario, const QString &Tipo,
                                   const QString &TestaCaixaAberto, int AOperacaoAnterior) = 0;

    // Why the last financial integration failed, when the database (or
    // another exception) refused one of its steps: the step and the
    // engine's text; empty otherwise. Read by the consolidation after a
    // failed integration and sent before its own error.
    virtual QString MensagemErroFinanceiro() const = 0;
};
