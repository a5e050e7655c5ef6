#pragma once
// TPostagensNotaEntradaModulos: the postings the consolidation of an incoming
// invoice calls (server/PostagensNotaEntrada.h), over the posting modules of
// this program. TdmGeral installs one on its server twin when it creates it.
//
// The parts stock posting runs on a TdmPecaServer of its own (not the parts
// selection's module of TdmGeralBD), the workshop posting of an attendance of
// type "R" on a TdmOficinaServer of its own, and the financial integration on
// a TdmIntegracaoFinanceiraServer of its own, whose finance library is set up
// once, when this object is made. None of the three opens, commits or rolls
// back a transaction: the consolidation does.
#include "server/PostagensNotaEntrada.h"

#include <QString>

#include <memory>

class TdmIntegracaoFinanceiraServer;
class TdmOficinaServer;
class TdmPecaServer;

class TPostagensNotaEntradaModulos : public IPostagensNotaEntrada
{
public:
    TPostagensNotaEntradaModulos();
    ~TPostagensNotaEntradaModulos() override;

    int TransacionaNota(TSQLConnection *Conexao, int Empresa, int Revenda, double NumeroNotaFiscal,
                        const QString &SerieNotaFiscal, const QString &TipoTransacao, int Contador,
                        const QString &BancoDados, const QString &Acao,
                        const QString &DataHoraOperacao, TDBXCallback *cbPfMensagem,
                        const QString &Origem, bool AtualizaPertenceTerceiros) override;
    // The error text of the last posting made through this object (stock or
    // workshop), never an earlier one's.
    QString MensagemErroEstoque() const override { return FMensagemErro; }
    // TdmOficinaServer::TransacionaNotaOficina with Operacao as its action,
    // Mensagem as its error text and Modo as its origin. The error text of
    // this object is then that posting's Mensagem; an exception of the
    // posting (a date that is not one, a failing read) reaches the caller
    // with the text empty.
    bool TransacionaNotaOficina(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato,
                                double NumeroNota, int Contador, const QString &SerieNota,
                                const QString &TipoTransacao, const QString &Operacao,
                                const QString &BancoDados, const QString &DataHora,
                                QString &Mensagem, const QString &Modo) override;
    // The financial module's IntegraFinanceiro. When its finance library
    // refused to start, answers false and sends "mtError#$#Biblioteca
    // TaviraFinanceiro01 não inicializada (versão <versão>)." instead.
    bool IntegraFinanceiro(TSQLConnection *Conexao, int Empresa, int Revenda, int FatOperacao,
                           const QString &BancoDados, const QString &NotaFatura,
                           const QString &TipoIntegracao, const QString &DataProcessamento,
                           TDBXCallback *cbPfMensagem, int pUsuario, const QString &Tipo,
                           const QString &TestaCaixaAberto, int AOperacaoAnterior) override;
    // The cause of the first failure of the last integration made through
    // this object, when it failed; never an earlier one's.
    QString MensagemErroFinanceiro() const override { return FMensagemErroFinanceiro; }

    TdmPecaServer *PecaServer() const { return FPecaServer.get(); }
    TdmIntegracaoFinanceiraServer *FinanceiroServer() const { return FFinanceiroServer.get(); }
    TdmOficinaServer *OficinaServer() const { return FOficinaServer.get(); }

private:
    std::unique_ptr<TdmPecaServer> FPecaServer;
    std::unique_ptr<TdmOficinaServer> FOficinaServer;
    QString FMensagemErro;
    std::unique_ptr<TdmIntegracaoFinanceiraServer> FFinanceiroServer;
    bool FFinanceiroIniciado = false;
    QString FVersaoFinanceiro;
    QString FMensagemErroFinanceiro;
};
