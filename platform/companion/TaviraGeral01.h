#pragma once
// Our own TaviraGeral01: the general module library of the DMS, as far as the
// general server module uses it at start-up (initialisation, version,
// finalisation, session context and database clock).
//
// The functions sit behind ITaviraGeral01 so that a test can install a fake
// (InstalaTaviraGeral01); the DLL_... free functions always call the
// implementation installed at the time of the call.
//
// Behaviour of the default implementation (TTaviraGeral01Padrao):
// - DLL_InicializaGeral01 accepts any database version, an empty one too
//   (the start-up never fills it), and remembers the session id as active.
// - DLL_VersaoGeral01 gives "1.0.0.0".
// - DLL_FinalizaGeral01 forgets the session id; an unknown id is harmless.
// - DLL_AtualizaTAplicacaoGeral01 keeps the context and the connection for the
//   calls that follow.
// - DLL_DataHoraBD answers the clock of the context handed last (the session
//   context's own DataHora under the same two switches); without a context it
//   answers the machine's clock.
// - DLL_BuscaProximoNumero / DLL_BuscaProximoNumeroTran: counters live in
//   GER_NUMERADOR, TABELA = the table, NUMERADOR = the field (which need not
//   be a column: a work order's number as text names that order's counter).
//   A draw is one UPDATE ... RETURNING adding the increment and handing out
//   the value before it (Numerador.h). A missing counter starts at the
//   table's highest value of that column plus 1 when the database catalogue
//   has the column, else at 1; a lost first-insert race or an update
//   conflict is retried. The first draws on the connection handed last by
//   DLL_AtualizaTAplicacaoGeral01, the second on the caller's connection,
//   inside its open transaction. The callback is never called: the counters
//   ask nothing. The database kind chooses the statement; the SQL Server
//   version and the session id are not used.
//
// The operations of the general server module (TaviraGeral01Operacoes.cpp).
// Where the library owns a rule this program does not hold, the default is
// the simplest answer the callers take:
// - DLL_RetornaCFO answers -1, "no operation": its callers treat a CFOP
//   they cannot use themselves.
// - DLL_RetornaCodTributacao answers the tax code it was given and an empty
//   benefit code.
// - DLL_PegaCodTributacaoPeca answers CODIGO_TRIBUTACAO_E (EntradaSaida "E")
//   or CODIGO_TRIBUTACAO_S (any other text) of the part in PEC_ITEM_ESTOQUE
//   for the context's company, with its BASE_PIS and BASE_COFINS (null reads
//   as 0). A part without a row, or a key that is not a whole number,
//   answers 0 and leaves both bases as they came.
// - DLL_CalculaImpostoNFAjuste sets its fourteen outputs to 0.
// - DLL_CalculaCustoReposicao answers 0: no replacement cost is known.
// - DLL_GravaMensagem inserts a GER_MENSAGEM row, unread (SITUACAO 'N'),
//   stamped with the context's clock (database date and time with the
//   server's time zone, to the second). Subject and text are cut to the columns (ASSUNTO 60,
//   MENSAGEM 400 characters): a report of a failure must not fail itself.
//   When the key (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO) is taken,
//   the stamp moves back one second at a time until it is free, as the stock
//   posting does, so a second message in the same second is never lost.
// - DLL_GravaContatoPosVenda writes an open (SITUACAO 'A') CAC_CONTATO for
//   the customer, numbered by the counter CAC_CONTATO/CONTATO, stamped with
//   the context's clock, opened by Usuario, with the chassis (cut to 20);
//   the source contact's CONTATO_POSVENDA then names it. The three steps run
//   in one transaction (the caller's when one is open): all or nothing. Tipo,
//   TipoServicoOS and TipoVeiculo are not used; Banco chooses the counter's
//   statement.
// The last two raise EDatabaseError without a connection and on any
// database failure.
#include "platform/data/DialetoBanco.h"
#include "platform/rtl/DateTime.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class TSQLConnection;
class TDBXCallback;

// What the library receives of the session context: the clock it answers
// from (DataBanco, FusoHorario), the session's company, dealership and user,
// and its database kind ("INTERBASE", "SQLSERVER"...); whether the
// accounting library posts to the dealership's ledger; and how a library's
// message ("kind#$#text") reaches the user through the callback its caller
// handed it (the callback class lives above this layer: without this
// function, or without a callback, a message only reaches the Qt log).
struct TContextoTavira
{
    std::function<rtl::TDateTime(bool DataBanco, bool FusoHorario)> DataHora;
    int Empresa = 0;
    int Revenda = 0;
    int Usuario = 0;
    QString BancoDados;
    bool LancamentosContabeis = false;
    std::function<void(TDBXCallback *Callback, const QString &Texto)> EnviaMensagem;
};

class ITaviraGeral01
{
public:
    virtual ~ITaviraGeral01() = default;
    virtual bool InicializaGeral01(const QString &VersaoBD, int IDSessao) = 0;
    virtual void VersaoGeral01(QString &Versao) = 0;
    virtual void FinalizaGeral01(int IDSessao) = 0;
    virtual void AtualizaTAplicacaoGeral01(const TContextoTavira &Aplicacao,
                                           TSQLConnection *Conexao, int IDSessao) = 0;
    virtual rtl::TDateTime DataHoraBD(bool DataBanco, bool FusoHorario, int IDSessao) = 0;
    // Numbering; by default the behaviour of TTaviraGeral01Padrao, so a fake
    // that only cares about start-up keeps real counters.
    virtual int BuscaProximoNumero(int Empresa, int Revenda, const QString &Tabela,
                                   const QString &Campo, TDBXCallback *cbPfMensagem,
                                   int Incremento, const QString &BancoDados,
                                   int VersaoSQLServer, int IDSessao);
    virtual int BuscaProximoNumeroTran(TSQLConnection *Conexao, int Empresa, int Revenda,
                                       const QString &Tabela, const QString &Campo,
                                       int Incremento, const QString &BancoDados,
                                       int VersaoSQLServer, int IDSessao);
    // The operations of the general server module; by default those of
    // TTaviraGeral01Padrao, so a fake overrides only what it watches.
    virtual int RetornaCFO(int Empresa, int Revenda, const QString &UF,
                           const QString &TipoTransacao, int Cliente, int Tributacao,
                           const QString &TipoItem, const QString &UFForaMunicipio,
                           const QString &NCM, int IndicadorPresenca,
                           double EndClienteEmissaoNF, int IDSessao);
    virtual int RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                                     int CodTributacao, QString &CodigoBeneficioFiscal,
                                     int CodCliente, const QString &NCM, int IndicadorPresenca,
                                     int IDSessao);
    virtual int PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida,
                                      double &BasePis, double &BaseCofins, int IDSessao);
    virtual void CalculaImpostoNFAjuste(
        int CodTributacao, int CodFiscalOperacao, double MargemLucro, double Valor_Item,
        bool EstPecas_St, const QString &EntradaSaida, const QString &CalculaPisCofins,
        double PctPis, double PctCofins, double PercentPis, double PercentCofins,
        double &BaseICMS, double &AliqICMS, double &ValorICMS, double &Isento, double &Outros,
        double &BaseICMSRet, double &ValorICMSRet, double &BaseICMS_Outros,
        double &AliqICMS_Outros, double &ValorICMS_Outros, double &BasePis, double &ValorPis,
        double &BaseCofins, double &ValorCofins, int IDSessao);
    virtual double CalculaCustoReposicao(int Empresa, int Revenda, int Codigo_Interno,
                                         int IDSessao);
    virtual void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto,
                               const QString &Mensagem, int IDSessao);
    virtual void GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato,
                                      int Usuario, const QString &Tipo, const QString &Banco,
                                      const QString &TipoServicoOS, const QString &TipoVeiculo,
                                      const QString &Chassi, int IDSessao);
};

class TTaviraGeral01Padrao : public ITaviraGeral01
{
public:
    bool InicializaGeral01(const QString &VersaoBD, int IDSessao) override;
    void VersaoGeral01(QString &Versao) override;
    void FinalizaGeral01(int IDSessao) override;
    void AtualizaTAplicacaoGeral01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                   int IDSessao) override;
    rtl::TDateTime DataHoraBD(bool DataBanco, bool FusoHorario, int IDSessao) override;
    int BuscaProximoNumero(int Empresa, int Revenda, const QString &Tabela, const QString &Campo,
                           TDBXCallback *cbPfMensagem, int Incremento, const QString &BancoDados,
                           int VersaoSQLServer, int IDSessao) override;
    int BuscaProximoNumeroTran(TSQLConnection *Conexao, int Empresa, int Revenda,
                               const QString &Tabela, const QString &Campo, int Incremento,
                               const QString &BancoDados, int VersaoSQLServer,
                               int IDSessao) override;
    int RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                   int Cliente, int Tributacao, const QString &TipoItem,
                   const QString &UFForaMunicipio, const QString &NCM, int IndicadorPresenca,
                   double EndClienteEmissaoNF, int IDSessao) override;
    int RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                             int CodTributacao, QString &CodigoBeneficioFiscal, int CodCliente,
                             const QString &NCM, int IndicadorPresenca, int IDSessao) override;
    int PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida,
                              double &BasePis, double &BaseCofins, int IDSessao) override;
    void CalculaImpostoNFAjuste(int CodTributacao, int CodFiscalOperacao, double MargemLucro,
                                double Valor_Item, bool EstPecas_St, const QString &EntradaSaida,
                                const QString &CalculaPisCofins, double PctPis, double PctCofins,
                                double PercentPis, double PercentCofins, double &BaseICMS,
                                double &AliqICMS, double &ValorICMS, double &Isento,
                                double &Outros, double &BaseICMSRet, double &ValorICMSRet,
                                double &BaseICMS_Outros, double &AliqICMS_Outros,
                                double &ValorICMS_Outros, double &BasePis, double &ValorPis,
                                double &BaseCofins, double &ValorCofins, int IDSessao) override;
    double CalculaCustoReposicao(int Empresa, int Revenda, int Codigo_Interno,
                                 int IDSessao) override;
    void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto,
                       const QString &Mensagem, int IDSessao) override;
    void GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario,
                              const QString &Tipo, const QString &Banco,
                              const QString &TipoServicoOS, const QString &TipoVeiculo,
                              const QString &Chassi, int IDSessao) override;

    bool SessaoAtiva(int IDSessao) const { return sPvSessoes.contains(IDSessao); }
    TSQLConnection *Conexao() const { return FConexao; }

private:
    TSQLConnection &ConexaoInformada() const;
    rtl::TDateTime RelogioContexto() const;

    QSet<int> sPvSessoes;
    TContextoTavira FContexto;
    QPointer<TSQLConnection> FConexao;
};

// The implementation in use (the default one unless a test installed another).
ITaviraGeral01 &TaviraGeral01();
// Installs an implementation (not owned); nullptr puts the default back.
void InstalaTaviraGeral01(ITaviraGeral01 *Implementacao);
TTaviraGeral01Padrao &TaviraGeral01Padrao();

// The exported functions, by their library names.
bool DLL_InicializaGeral01(const QString &VersaoBD, int IDSessao);
void DLL_VersaoGeral01(QString &Versao);
void DLL_FinalizaGeral01(int IDSessao);
void DLL_AtualizaTAplicacaoGeral01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                   int IDSessao);
rtl::TDateTime DLL_DataHoraBD(bool DataBanco, bool FusoHorario, int IDSessao);
int DLL_BuscaProximoNumero(int Empresa, int Revenda, const QString &Tabela, const QString &Campo,
                           TDBXCallback *cbPfMensagem, int Incremento, const QString &BancoDados,
                           int VersaoSQLServer, int IDSessao);
int DLL_BuscaProximoNumeroTran(TSQLConnection *Conexao, int Empresa, int Revenda,
                               const QString &Tabela, const QString &Campo, int Incremento,
                               const QString &BancoDados, int VersaoSQLServer, int IDSessao);

int DLL_RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                   int Cliente, int Tributacao, const QString &TipoItem,
                   const QString &UFForaMunicipio, const QString &NCM, int IndicadorPresenca,
                   double EndClienteEmissaoNF, int IDSessao);
int DLL_RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                             int CodTributacao, QString &CodigoBeneficioFiscal, int CodCliente,
                             const QString &NCM, int IndicadorPresenca, int IDSessao);
int DLL_PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida,
                              double &BasePis, double &BaseCofins, int IDSessao);
void DLL_CalculaImpostoNFAjuste(int CodTributacao, int CodFiscalOperacao, double MargemLucro,
                                double Valor_Item, bool EstPecas_St, const QString &EntradaSaida,
                                const QString &CalculaPisCofins, double PctPis, double PctCofins,
                                double PercentPis, double PercentCofins, double &BaseICMS,
                                double &AliqICMS, double &ValorICMS, double &Isento,
                                double &Outros, double &BaseICMSRet, double &ValorICMSRet,
                                double &BaseICMS_Outros, double &AliqICMS_Outros,
                                double &ValorICMS_Outros, double &BasePis, double &ValorPis,
                                double &BaseCofins, double &ValorCofins, int IDSessao);
double DLL_CalculaCustoReposicao(int Empresa, int Revenda, int Codigo_Interno, int IDSessao);
void DLL_GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto,
                       const QString &Mensagem, int IDSessao);
void DLL_GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario,
                              const QString &Tipo, const QString &Banco,
                              const QString &TipoServicoOS, const QString &TipoVeiculo,
                              const QString &Chassi, int IDSessao);

// Sizes of the GER_MENSAGEM text columns the default cuts to.
inline constexpr int kTamanhoAssuntoMensagem = 60;
inline constexpr int kTamanhoTextoMensagem = 400;

// The default counter draw on a given connection (what both DLL_ functions
// do by default).
int SorteiaNumeradorGeral(TSQLConnection &Conexao, TTipoBanco Tipo, int Empresa, int Revenda,
                          const QString &Tabela, const QString &Campo, int Incremento);
