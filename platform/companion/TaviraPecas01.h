#pragma once
// Our own TaviraPecas01: the parts library of the DMS, as far as this program
// uses it (initialisation at start-up, version, finalisation, session context
// and the stock-counter movement of an item).
//
// Behind ITaviraPecas01 so that a test can install a fake (InstalaTaviraPecas01).
//
// Behaviour of the default implementation (TTaviraPecas01Padrao):
// - DLL_InicializaPecas01 accepts any database version, an empty one too.
// - DLL_VersaoPecas01 gives "1.0.0.0".
// - DLL_FinalizaPecas01 forgets the session id.
// - DLL_MovimentaItemCon with the quantity 0 moves nothing and only answers:
//   for the field "DISPONIVEL" (either option) the item's accounting stock
//   QTD_CONTABIL of PEC_ITEM_REVENDA for the company and dealership (null
//   reads as 0), and 0 when the item has no row there. Any other field, and a
//   quantity other than 0 (a real movement, which belongs to the stock
//   posting), answer 0 and change nothing. A read error answers 0.
// - DLL_LancaEncerramentoItem posts the item's monthly closing from the month
//   of DataInicial up to the session's processing month (the context's
//   DataHora(false, true)): for each month, next month's opening balance
//   (PEC_ESTOQUEINICIAL, one row per company, dealership, item, year and
//   month) = this month's opening (none reads 0) + the month's entries - its
//   exits, in QTD_CONTABIL (the rows' QUANTIDADE) and VAL_ESTOQUE (the rows'
//   VAL_CUSTO_MEDIO); the row is updated when present, else inserted. The
//   movements are counted as the stock-composition quantity check counts
//   them: rows CALCULADO 'F' of headers whose STATUS is not 'C', moved
//   (DTA_ENTRADA_SAIDA) within the month up to the last instant of its last
//   day, of kind 'E' or 'S', subtype neither 'P' nor 'S', and not pointing
//   (FATOPERACAO_ORIGINAL) to an operation of subtype 'S'. Values are bound;
//   the statements run on the connection AtualizaTAplicacaoPecas01 handed
//   over, inside its open transaction (or one of their own, committed as a
//   whole). A DataInicial after the processing month closes nothing and
//   answers true; no connection answers false; a failing statement raises
//   EDatabaseError. IDSessao and Encerramento are not used.
#include "platform/rtl/DateTime.h"

#include <QPointer>
#include <functional>
#include <QSet>
#include <QString>

class TSQLConnection;
struct TContextoTavira;

class ITaviraPecas01
{
public:
    virtual ~ITaviraPecas01() = default;
    virtual bool InicializaPecas01(const QString &VersaoBD, int IDSessao) = 0;
    virtual void VersaoPecas01(QString &Versao) = 0;
    virtual void FinalizaPecas01(int IDSessao) = 0;
    virtual void AtualizaTAplicacaoPecas01(const TContextoTavira &Aplicacao,
                                           TSQLConnection *Conexao, int IDSessao) = 0;
    virtual double MovimentaItemCon(TSQLConnection *Conexao, int Empresa, int Revenda,
                                    int ItemEstoque, const QString &Campo, const QString &Opcao,
                                    double Quantidade, bool UsaTransacao) = 0;
    // By default that of TTaviraPecas01Padrao.
    virtual bool LancaEncerramentoItem(int Empresa, int Revenda, int Codigo_Interno,
                                       rtl::TDateTime DataInicial, int IDSessao,
                                       bool Encerramento);
};

class TTaviraPecas01Padrao : public ITaviraPecas01
{
public:
    bool InicializaPecas01(const QString &VersaoBD, int IDSessao) override;
    void VersaoPecas01(QString &Versao) override;
    void FinalizaPecas01(int IDSessao) override;
    void AtualizaTAplicacaoPecas01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                   int IDSessao) override;
    double MovimentaItemCon(TSQLConnection *Conexao, int Empresa, int Revenda, int ItemEstoque,
                            const QString &Campo, const QString &Opcao, double Quantidade,
                            bool UsaTransacao) override;
    bool LancaEncerramentoItem(int Empresa, int Revenda, int Codigo_Interno,
                               rtl::TDateTime DataInicial, int IDSessao,
                               bool Encerramento) override;

    bool SessaoAtiva(int IDSessao) const { return sPvSessoes.contains(IDSessao); }

private:
    QSet<int> sPvSessoes;
    QPointer<TSQLConnection> FConexao;
    // The session clock of the last context handed over.
    std::function<rtl::TDateTime(bool DataBanco, bool FusoHorario)> FDataHora;
};

ITaviraPecas01 &TaviraPecas01();
void InstalaTaviraPecas01(ITaviraPecas01 *Implementacao);
TTaviraPecas01Padrao &TaviraPecas01Padrao();

bool DLL_InicializaPecas01(const QString &VersaoBD, int IDSessao);
void DLL_VersaoPecas01(QString &Versao);
void DLL_FinalizaPecas01(int IDSessao);
void DLL_AtualizaTAplicacaoPecas01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                   int IDSessao);
double DLL_MovimentaItemCon(TSQLConnection *Conexao, int Empresa, int Revenda, int ItemEstoque,
                            const QString &Campo, const QString &Opcao, double Quantidade,
                            bool UsaTransacao);
bool DLL_LancaEncerramentoItem(int Empresa, int Revenda, int Codigo_Interno,
                               rtl::TDateTime DataInicial, int IDSessao, bool Encerramento);
