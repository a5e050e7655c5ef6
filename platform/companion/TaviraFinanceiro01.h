#pragma once
// Our own TaviraFinanceiro01: the finance library of the DMS, as far as the
// financial integration module uses it (initialisation, version,
// finalisation, session context, cash and bank postings, advances).
//
// Behind ITaviraFinanceiro01 so that a test can install a fake
// (InstalaTaviraFinanceiro01); the DLL_... functions call the implementation
// installed at the time of the call.
//
// Behaviour of the default implementation (TTaviraFinanceiro01Padrao):
// - DLL_InicializaFinanceiro01 accepts any database version, an empty one too,
//   and remembers the session id as active.
// - DLL_VersaoFinanceiro01 gives "1.0.0.0".
// - DLL_FinalizaFinanceiro01 forgets the session id; an unknown id is harmless.
// - DLL_AtualizaTAplicacaoFinanceiro01 keeps the context and the connection
//   for the calls that follow; an operation given no connection of its own
//   works on that one.
// - DLL_LancaCaixaBancos records its arguments, one row per call, in
//   FIN_LANCA_CAIXA_BANCOS (the cash and bank books are the library's own
//   records, which this program does not keep) and answers true; a failed
//   insert answers false. FIN_LANCA_CAIXA_BANCOS is this program's own table
//   (db/upgrade/bibliotecas.sql): on a database without it, or without one of
//   its columns (the catalogue asked once per connection, TabelasBiblioteca.h),
//   the answer is false before anything is written, and the callback is sent
//   "mtError#$#Lançamento de caixa e bancos indisponível: a tabela
//   FIN_LANCA_CAIXA_BANCOS não existe neste banco (db/upgrade/bibliotecas.sql).
//   Lançamento não gerado." once per transaction of the connection.
// - DLL_CriaAdiantamentoTEF writes an advance title in FIN_TITULO: TIPO 'AD',
//   DUPLICATA '00', TITULO = the client's highest 'AD' title of the company and
//   dealership plus 1 (1 when none), STATUS 'EM', TIPO_COBRANCA 'C',
//   AUTORIZACAO 'S', PAGAR_RECEBER 'P' (an advance is owed to the client), the
//   operation, client, bank, user, origin, department, history (cut to the
//   column) and card batch of the arguments, VAL_TITULO = the value, and the
//   operation's date (empty or "0": the context's processing date) as issue,
//   accounting, due and last-change date. The number follows the advance
//   writer of the financial integration (highest + 1), not GER_NUMERADOR. The
//   new title comes back in iPfTitulo. The installments, card origin, Pix
//   switch, group, transaction, payment condition and fee are not used.
// - DLL_CriaAdiantamentoTitulo writes the same advance for the payment
//   FIN_TITULO_PAGAMENTO of the company and dealership with that OPERACAO and
//   NRO_PAGAMENTO (narrowed to TIPO = pTipo when pTipo is not empty; the first
//   by title when several): its CLIENTE and VAL_PAGAMENTO, the context's user
//   and processing date, no bank. vTitulo and vDuplicata ('00') receive the new
//   title. Without such a payment: false, "Pagamento não encontrado.".
// - The advance writers answer false with a message in vMensagemErro for a
//   value that is not above 0 ("Valor do adiantamento inválido."), a date text
//   that is no date, and a failed statement (the engine's text). The number and
//   the row are written together, inside the caller's open transaction or in
//   one of their own.
// Without any connection the operations raise EDatabaseError.
#include "platform/rtl/DateTime.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class TSQLConnection;
class TDBXCallback;
struct TContextoTavira;

class ITaviraFinanceiro01
{
public:
    virtual ~ITaviraFinanceiro01() = default;
    virtual bool InicializaFinanceiro01(const QString &VersaoBD, int IDSessao) = 0;
    virtual void VersaoFinanceiro01(QString &Versao) = 0;
    virtual void FinalizaFinanceiro01(int IDSessao) = 0;
    virtual void AtualizaTAplicacaoFinanceiro01(const TContextoTavira &Aplicacao,
                                                TSQLConnection *Conexao, int IDSessao) = 0;
    virtual bool LancaCaixaBancos(TSQLConnection *Conexao, int Empresa, int Revenda,
                                  int RevendaTitulo, int Operacao, int OperacaoPagamento,
                                  int NrPagamento, const QString &BancoDados,
                                  const QString &TipoIntegracao, const QString &DataLancamento,
                                  TDBXCallback *cbPfMensagem, int pUsuario, double pTitulo,
                                  const QString &pDuplicata, const QString &pTipo,
                                  int IDSessao) = 0;
    virtual bool CriaAdiantamentoTEF(TSQLConnection *cPfConexao, int iPfEmpresa, int iPfRevenda,
                                     int iPfOperacao, int iPfCliente, int iPfBanco,
                                     int iPfUsuario, const QString &sPfNroLote, int iPfParcelas,
                                     int iPfOrigem, int iPfDepartamento, double dPfValor,
                                     const QString &sPfBancoDados, const QString &sPfHistorico,
                                     const QString &tPfDataOperacao, int &iPfTitulo,
                                     QString &vMensagemErro, TDBXCallback *cbPfMensagem,
                                     int IDSessao, int iPfOrigemCartao, bool PixStoneBanking,
                                     int iPfGrupo, int iPfTransacao, int iPfCondPag,
                                     double dPfTaxaAdmin) = 0;
    virtual bool CriaAdiantamentoTitulo(TSQLConnection *pConexao, int pEmpresa, int pRevenda,
                                        int pOperacaoPagto, int pNroPagamento,
                                        const QString &pBancoDados, const QString &pHistorico,
                                        const QString &pTipo, int &vTitulo, QString &vDuplicata,
                                        QString &vMensagemErro, TDBXCallback *cbPfMensagem,
                                        int IDSessao) = 0;
};

class TTaviraFinanceiro01Padrao : public ITaviraFinanceiro01
{
public:
    bool InicializaFinanceiro01(const QString &VersaoBD, int IDSessao) override;
    void VersaoFinanceiro01(QString &Versao) override;
    void FinalizaFinanceiro01(int IDSessao) override;
    void AtualizaTAplicacaoFinanceiro01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                        int IDSessao) override;
    bool LancaCaixaBancos(TSQLConnection *Conexao, int Empresa, int Revenda, int RevendaTitulo,
                          int Operacao, int OperacaoPagamento, int NrPagamento,
                          const QString &BancoDados, const QString &TipoIntegracao,
                          const QString &DataLancamento, TDBXCallback *cbPfMensagem,
                          int pUsuario, double pTitulo, const QString &pDuplicata,
                          const QString &pTipo, int IDSessao) override;
    bool CriaAdiantamentoTEF(TSQLConnection *cPfConexao, int iPfEmpresa, int iPfRevenda,
                             int iPfOperacao, int iPfCliente, int iPfBanco, int iPfUsuario,
                             const QString &sPfNroLote, int iPfParcelas, int iPfOrigem,
                             int iPfDepartamento, double dPfValor, const QString &sPfBancoDados,
                             const QString &sPfHistorico, const QString &tPfDataOperacao,
                             int &iPfTitulo, QString &vMensagemErro, TDBXCallback *cbPfMensagem,
                             int IDSessao, int iPfOrigemCartao, bool PixStoneBanking,
                             int iPfGrupo, int iPfTransacao, int iPfCondPag,
                             double dPfTaxaAdmin) override;
    bool CriaAdiantamentoTitulo(TSQLConnection *pConexao, int pEmpresa, int pRevenda,
                                int pOperacaoPagto, int pNroPagamento, const QString &pBancoDados,
                                const QString &pHistorico, const QString &pTipo, int &vTitulo,
                                QString &vDuplicata, QString &vMensagemErro,
                                TDBXCallback *cbPfMensagem, int IDSessao) override;

    bool SessaoAtiva(int IDSessao) const { return sPvSessoes.contains(IDSessao); }

    // What an advance title is written from.
    struct TAdiantamento
    {
        int Empresa = 0;
        int Revenda = 0;
        int Operacao = 0;
        int Cliente = 0;
        int Banco = 0;         // below 1: none
        int Usuario = 0;
        int Origem = 0;        // below 1: none
        int Departamento = 0;  // below 1: none
        double Valor = 0;
        QString Historico;
        QString NroLote;
        rtl::TDateTime Data = 0;
    };

private:
    TSQLConnection &ConexaoDe(TSQLConnection *Conexao) const;
    rtl::TDateTime DataProcessamento() const;
    // Writes the advance and answers its number; raises on a failed statement.
    int GravaAdiantamento(TSQLConnection &Conexao, const TAdiantamento &Dados);

    QSet<int> sPvSessoes;
    QPointer<TSQLConnection> FConexao;
    std::function<rtl::TDateTime(bool, bool)> FDataHora;
    int FUsuario = 0;
    std::function<void(TDBXCallback *, const QString &)> FEnviaMensagem;
};

// The implementation in use (the default one unless a test installed another).
ITaviraFinanceiro01 &TaviraFinanceiro01();
// Installs an implementation (not owned); nullptr puts the default back.
void InstalaTaviraFinanceiro01(ITaviraFinanceiro01 *Implementacao);
TTaviraFinanceiro01Padrao &TaviraFinanceiro01Padrao();

// The exported functions, by their library names.
bool DLL_InicializaFinanceiro01(const QString &VersaoBD, int IDSessao);
void DLL_VersaoFinanceiro01(QString &Versao);
void DLL_FinalizaFinanceiro01(int IDSessao);
void DLL_AtualizaTAplicacaoFinanceiro01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                        int IDSessao);
bool DLL_LancaCaixaBancos(TSQLConnection *Conexao, int Empresa, int Revenda, int RevendaTitulo,
                          int Operacao, int OperacaoPagamento, int NrPagamento,
                          const QString &BancoDados, const QString &TipoIntegracao,
                          const QString &DataLancamento, TDBXCallback *cbPfMensagem,
                          int pUsuario, double pTitulo, const QString &pDuplicata,
                          const QString &pTipo, int IDSessao);
bool DLL_CriaAdiantamentoTEF(TSQLConnection *cPfConexao, int iPfEmpresa, int iPfRevenda,
                             int iPfOperacao, int iPfCliente, int iPfBanco, int iPfUsuario,
                             const QString &sPfNroLote, int iPfParcelas, int iPfOrigem,
                             int iPfDepartamento, double dPfValor, const QString &sPfBancoDados,
                             const QString &sPfHistorico, const QString &tPfDataOperacao,
                             int &iPfTitulo, QString &vMensagemErro, TDBXCallback *cbPfMensagem,
                             int IDSessao, int iPfOrigemCartao, bool PixStoneBanking,
                             int iPfGrupo, int iPfTransacao, int iPfCondPag, double dPfTaxaAdmin);
bool DLL_CriaAdiantamentoTitulo(TSQLConnection *pConexao, int pEmpresa, int pRevenda,
                                int pOperacaoPagto, int pNroPagamento, const QString &pBancoDados,
                                const QString &pHistorico, const QString &pTipo, int &vTitulo,
                                QString &vDuplicata, QString &vMensagemErro,
                                TDBXCallback *cbPfMensagem, int IDSessao);

// Size of FIN_TITULO.HISTORICO, to which the default cuts an advance's history.
inline constexpr int kTamanhoHistoricoTitulo = 200;
