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
#include "platform/data/DialetoBanco.h"
#include "platform/rtl/DateTime.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class TSQLConnection;
class TDBXCallback;

// What the library receives of the session context: the clock it answers
// from (DataBanco, FusoHorario).
struct TContextoTavira
{
    std::function<rtl::TDateTime(bool DataBanco, bool FusoHorario)> DataHora;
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

    bool SessaoAtiva(int IDSessao) const { return sPvSessoes.contains(IDSessao); }
    TSQLConnection *Conexao() const { return FConexao; }

private:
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

// The default counter draw on a given connection (what both DLL_ functions
// do by default).
int SorteiaNumeradorGeral(TSQLConnection &Conexao, TTipoBanco Tipo, int Empresa, int Revenda,
                          const QString &Tabela, const QString &Campo, int Incremento);
