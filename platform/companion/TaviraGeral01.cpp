#include "platform/companion/TaviraGeral01.h"

#include "platform/data/SqlExpr.h"
#include "platform/rtl/Clock.h"

namespace {
ITaviraGeral01 *gInstalada = nullptr;
}

bool TTaviraGeral01Padrao::InicializaGeral01(const QString &, int IDSessao)
{
    // Every database version is accepted: the start-up hands an empty one.
    sPvSessoes.insert(IDSessao);
    return true;
}

void TTaviraGeral01Padrao::VersaoGeral01(QString &Versao)
{
    Versao = QStringLiteral("1.0.0.0");
}

void TTaviraGeral01Padrao::FinalizaGeral01(int IDSessao)
{
    sPvSessoes.remove(IDSessao);
}

void TTaviraGeral01Padrao::AtualizaTAplicacaoGeral01(const TContextoTavira &Aplicacao,
                                                     TSQLConnection *Conexao, int)
{
    FContexto = Aplicacao;
    FConexao = Conexao;
}

rtl::TDateTime TTaviraGeral01Padrao::DataHoraBD(bool DataBanco, bool FusoHorario, int)
{
    if (FContexto.DataHora)
        return FContexto.DataHora(DataBanco, FusoHorario);
    return rtl::Now();
}

TTaviraGeral01Padrao &TaviraGeral01Padrao()
{
    static TTaviraGeral01Padrao padrao;
    return padrao;
}

ITaviraGeral01 &TaviraGeral01()
{
    return gInstalada ? *gInstalada : TaviraGeral01Padrao();
}

void InstalaTaviraGeral01(ITaviraGeral01 *Implementacao)
{
    gInstalada = Implementacao;
}

bool DLL_InicializaGeral01(const QString &VersaoBD, int IDSessao)
{
    return TaviraGeral01().InicializaGeral01(VersaoBD, IDSessao);
}

void DLL_VersaoGeral01(QString &Versao)
{
    TaviraGeral01().VersaoGeral01(Versao);
}

void DLL_FinalizaGeral01(int IDSessao)
{
    TaviraGeral01().FinalizaGeral01(IDSessao);
}

void DLL_AtualizaTAplicacaoGeral01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                   int IDSessao)
{
    TaviraGeral01().AtualizaTAplicacaoGeral01(Aplicacao, Conexao, IDSessao);
}

rtl::TDateTime DLL_DataHoraBD(bool DataBanco, bool FusoHorario, int IDSessao)
{
    return TaviraGeral01().DataHoraBD(DataBanco, FusoHorario, IDSessao);
}
