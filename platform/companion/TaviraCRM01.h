#pragma once
// Our own TaviraCRM01: the CRM library of the DMS, as far as the general
// server module uses it (the session context and the redemption user of a
// CRM contact).
//
// Behind ITaviraCRM01 so that a test can install a fake (InstalaTaviraCRM01);
// the DLL_... functions call the implementation installed at the time.
//
// Behaviour of the default implementation (TTaviraCRM01Padrao):
// - DLL_AtualizaTAplicacaoCRM01 keeps nothing: the default reads no table.
// - DLL_BuscaUsuarioResgateCRM01 answers the user it was given: the rules
//   that hand a redemption to another user are the library's own.
class TSQLConnection;
struct TContextoTavira;

class ITaviraCRM01
{
public:
    virtual ~ITaviraCRM01() = default;
    virtual void AtualizaTAplicacaoCRM01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                         int IDSessao) = 0;
    virtual int BuscaUsuarioResgateCRM01(int Empresa, int Revenda, int Usuario, int IDSessao) = 0;
};

class TTaviraCRM01Padrao : public ITaviraCRM01
{
public:
    void AtualizaTAplicacaoCRM01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                 int IDSessao) override;
    int BuscaUsuarioResgateCRM01(int Empresa, int Revenda, int Usuario, int IDSessao) override;
};

ITaviraCRM01 &TaviraCRM01();
// Installs an implementation (not owned); nullptr puts the default back.
void InstalaTaviraCRM01(ITaviraCRM01 *Implementacao);

void DLL_AtualizaTAplicacaoCRM01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                 int IDSessao);
int DLL_BuscaUsuarioResgateCRM01(int Empresa, int Revenda, int Usuario, int IDSessao);
