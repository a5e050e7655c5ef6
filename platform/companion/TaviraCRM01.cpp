/*
 * Routes the two CRM entry points to the installed implementation, or else to a function-local
 * default whose session update does nothing and whose redemption lookup returns the user it was
 * given.
 */
#include "platform/companion/TaviraCRM01.h"

namespace {
ITaviraCRM01 *gInstaladaCRM01 = nullptr;
}

void TTaviraCRM01Padrao::AtualizaTAplicacaoCRM01(const TContextoTavira &, TSQLConnection *, int)
{
}

int TTaviraCRM01Padrao::BuscaUsuarioResgateCRM01(int, int, int Usuario, int)
{
    return Usuario;
}

ITaviraCRM01 &TaviraCRM01()
{
    static TTaviraCRM01Padrao padrao;
    // The pointer is read on every call, so installing or clearing an implementation takes effect
    // at the next DLL_ call, and the installed object must outlive its installation.
    return gInstaladaCRM01 ? *gInstaladaCRM01 : padrao;
}

void InstalaTaviraCRM01(ITaviraCRM01 *Implementacao)
{
    gInstaladaCRM01 = Implementacao;
}

void DLL_AtualizaTAplicacaoCRM01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                 int IDSessao)
{
    TaviraCRM01().AtualizaTAplicacaoCRM01(Aplicacao, Conexao, IDSessao);
}

int DLL_BuscaUsuarioResgateCRM01(int Empresa, int Revenda, int Usuario, int IDSessao)
{
    return TaviraCRM01().BuscaUsuarioResgateCRM01(Empresa, Revenda, Usuario, IDSessao);
}
