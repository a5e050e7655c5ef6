#pragma once
// Our own TaviraPecas02: the parts library of the DMS that corrects an item's
// stock, as far as the stock posting uses it (the session context and the
// stock correction of an item from a movement date on).
//
// Behind ITaviraPecas02 so that a test can install a fake
// (InstalaTaviraPecas02); the DLL_... functions call the implementation
// installed at the time. The callers pass 0 as the session id.
//
// Behaviour of the default implementation (TTaviraPecas02Padrao):
// - DLL_AtualizaTAplicacaoPecas02 keeps the connection it is handed (nothing
//   else of the context).
// - DLL_AcertaEstoque applies the residue rule (platform/companion/
//   ResiduoEstoque.h) to the item's PEC_ITEM_REVENDA row, on that connection
//   and so inside the transaction open on it: a book quantity below 0.01
//   leaves quantity, boutique stock, values and retained ICMS at 0; otherwise
//   a value below 0.01 becomes one cent per unit, at least one cent (either
//   value, see ResiduoEstoque.h); otherwise, and for an item
//   without a row, nothing changes. It recomputes nothing else. A failing
//   statement raises, as does a call without a connection. The date, the
//   indicator and the sixth argument are taken and not used: the library's
//   own correction history from the date on (which no table of this program
//   holds or reads) is left out, and the monthly opening balances are written
//   by the item closing of TaviraPecas01, not here.
#include "platform/rtl/DateTime.h"

#include <QPointer>

class TSQLConnection;
struct TContextoTavira;

class ITaviraPecas02
{
public:
    virtual ~ITaviraPecas02() = default;
    virtual void AtualizaTAplicacaoPecas02(const TContextoTavira &Aplicacao,
                                           TSQLConnection *Conexao, int IDSessao) = 0;
    virtual void AcertaEstoque(int Empresa, int Revenda, int ItemEstoque, rtl::TDateTime Data,
                               bool Indicador, int Opcao) = 0;
};

class TTaviraPecas02Padrao : public ITaviraPecas02
{
public:
    void AtualizaTAplicacaoPecas02(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                   int IDSessao) override;
    void AcertaEstoque(int Empresa, int Revenda, int ItemEstoque, rtl::TDateTime Data,
                       bool Indicador, int Opcao) override;

private:
    QPointer<TSQLConnection> FConexao;
};

ITaviraPecas02 &TaviraPecas02();
// Installs an implementation (not owned); nullptr puts the default back.
void InstalaTaviraPecas02(ITaviraPecas02 *Implementacao);

void DLL_AtualizaTAplicacaoPecas02(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                   int IDSessao);
void DLL_AcertaEstoque(int Empresa, int Revenda, int ItemEstoque, rtl::TDateTime Data,
                       bool Indicador, int Opcao);
