#include "platform/companion/TaviraPecas01.h"

#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
ITaviraPecas01 *gInstalada = nullptr;
}

bool TTaviraPecas01Padrao::InicializaPecas01(const QString &, int IDSessao)
{
    sPvSessoes.insert(IDSessao);
    return true;
}

void TTaviraPecas01Padrao::VersaoPecas01(QString &Versao)
{
    Versao = QStringLiteral("1.0.0.0");
}

void TTaviraPecas01Padrao::FinalizaPecas01(int IDSessao)
{
    sPvSessoes.remove(IDSessao);
}

void TTaviraPecas01Padrao::AtualizaTAplicacaoPecas01(const TContextoTavira &,
                                                     TSQLConnection *Conexao, int)
{
    FConexao = Conexao;
}

double TTaviraPecas01Padrao::MovimentaItemCon(TSQLConnection *Conexao, int Empresa, int Revenda,
                                              int ItemEstoque, const QString &Campo,
                                              const QString &, double Quantidade, bool)
{
    TSQLConnection *con = Conexao ? Conexao : FConexao.data();
    if (!con || Quantidade != 0.0 || Campo.trimmed().toUpper() != QStringLiteral("DISPONIVEL"))
        return 0.0;
    try {
        if (!con->Connected())
            return 0.0;
        QSqlQuery q(con->Database());
        // Integers only: the statement is written with digits.
        const QString sql = rtl::Preenche(QStringLiteral("select QTD_CONTABIL from PEC_ITEM_REVENDA"
                                                         " where EMPRESA = %1 and REVENDA = %2"
                                                         " and ITEM_ESTOQUE = %3"),
                                          Empresa, Revenda, ItemEstoque);
        if (!q.exec(sql) || !q.next())
            return 0.0;
        return q.value(0).isNull() ? 0.0 : q.value(0).toDouble();
    } catch (...) {
        return 0.0;
    }
}

bool TTaviraPecas01Padrao::LancaEncerramentoItem(int, int, int, rtl::TDateTime, int, bool)
{
    return true;
}

bool ITaviraPecas01::LancaEncerramentoItem(int Empresa, int Revenda, int Codigo_Interno,
                                           rtl::TDateTime DataInicial, int IDSessao,
                                           bool Encerramento)
{
    return TaviraPecas01Padrao().LancaEncerramentoItem(Empresa, Revenda, Codigo_Interno,
                                                       DataInicial, IDSessao, Encerramento);
}

TTaviraPecas01Padrao &TaviraPecas01Padrao()
{
    static TTaviraPecas01Padrao padrao;
    return padrao;
}

ITaviraPecas01 &TaviraPecas01()
{
    return gInstalada ? *gInstalada : TaviraPecas01Padrao();
}

void InstalaTaviraPecas01(ITaviraPecas01 *Implementacao)
{
    gInstalada = Implementacao;
}

bool DLL_InicializaPecas01(const QString &VersaoBD, int IDSessao)
{
    return TaviraPecas01().InicializaPecas01(VersaoBD, IDSessao);
}

void DLL_VersaoPecas01(QString &Versao)
{
    TaviraPecas01().VersaoPecas01(Versao);
}

void DLL_FinalizaPecas01(int IDSessao)
{
    TaviraPecas01().FinalizaPecas01(IDSessao);
}

void DLL_AtualizaTAplicacaoPecas01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                   int IDSessao)
{
    TaviraPecas01().AtualizaTAplicacaoPecas01(Aplicacao, Conexao, IDSessao);
}

double DLL_MovimentaItemCon(TSQLConnection *Conexao, int Empresa, int Revenda, int ItemEstoque,
                            const QString &Campo, const QString &Opcao, double Quantidade,
                            bool UsaTransacao)
{
    return TaviraPecas01().MovimentaItemCon(Conexao, Empresa, Revenda, ItemEstoque, Campo, Opcao,
                                            Quantidade, UsaTransacao);
}

bool DLL_LancaEncerramentoItem(int Empresa, int Revenda, int Codigo_Interno,
                               rtl::TDateTime DataInicial, int IDSessao, bool Encerramento)
{
    return TaviraPecas01().LancaEncerramentoItem(Empresa, Revenda, Codigo_Interno, DataInicial,
                                                 IDSessao, Encerramento);
}
