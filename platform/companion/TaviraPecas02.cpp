/*
 * Keeps the connection handed over by the context update and uses it for the stock correction.
 * AcertaEstoque reads the item's row with the residue module's read command, builds a correction
 * command from its three stock values, and runs it only when that command is not empty. The DLL_
 * functions go through TaviraPecas02(), so AtualizaTAplicacaoPecas02 must reach the same
 * implementation before AcertaEstoque.
 */
#include "platform/companion/TaviraPecas02.h"

#include "platform/companion/ResiduoEstoque.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Exceptions.h"

namespace {
ITaviraPecas02 *gInstaladaPecas02 = nullptr;
}

void TTaviraPecas02Padrao::AtualizaTAplicacaoPecas02(const TContextoTavira &,
                                                     TSQLConnection *Conexao, int)
{
    FConexao = Conexao;
}

void TTaviraPecas02Padrao::AcertaEstoque(int Empresa, int Revenda, int ItemEstoque,
                                         rtl::TDateTime, bool, int)
{
    // FConexao is a QPointer, so a connection destroyed since the context update also counts as
    // missing here and raises.
    if (!FConexao)
        throw rtl::Exception(QStringLiteral("TaviraPecas02: acerto de estoque sem conexão"));
    TSQLDataSet sds;
    sds.SetSQLConnection(FConexao.data());
    sds.SetCommandText(residuo::ComandoLeitura(Empresa, Revenda, ItemEstoque));
    sds.Open();
    // The three values are read before Close releases the row.
    const QString comando = residuo::ComandoAcerto(
        Empresa, Revenda, ItemEstoque, sds.FieldByName(QStringLiteral("QTD_CONTABIL"))->AsFloat(),
        sds.FieldByName(QStringLiteral("VAL_ESTOQUE"))->AsFloat(),
        sds.FieldByName(QStringLiteral("VAL_ESTOQUE_SEM_ICMSRET"))->AsFloat());
    sds.Close();
    // An empty command is skipped, so no statement runs.
    if (!comando.isEmpty())
        FConexao->ExecuteDirect(comando);
}

ITaviraPecas02 &TaviraPecas02()
{
    static TTaviraPecas02Padrao padrao;
    // The default is built on first use; installing nullptr falls back to it.
    return gInstaladaPecas02 ? *gInstaladaPecas02 : padrao;
}

void InstalaTaviraPecas02(ITaviraPecas02 *Implementacao)
{
    gInstaladaPecas02 = Implementacao;
}

void DLL_AtualizaTAplicacaoPecas02(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                   int IDSessao)
{
    TaviraPecas02().AtualizaTAplicacaoPecas02(Aplicacao, Conexao, IDSessao);
}

void DLL_AcertaEstoque(int Empresa, int Revenda, int ItemEstoque, rtl::TDateTime Data,
                       bool Indicador, int Opcao)
{
    TaviraPecas02().AcertaEstoque(Empresa, Revenda, ItemEstoque, Data, Indicador, Opcao);
}
