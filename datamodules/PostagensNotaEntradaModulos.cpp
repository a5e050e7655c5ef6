#include "datamodules/PostagensNotaEntradaModulos.h"

#include "framework/BrevikUtilsCallback.h"
#include "stock/udmOficinaServer.h"
#include "stock/udmPecaServer.h"

TPostagensNotaEntradaModulos::TPostagensNotaEntradaModulos()
    : FPecaServer(std::make_unique<TdmPecaServer>(nullptr)),
      FOficinaServer(std::make_unique<TdmOficinaServer>(nullptr))
{
}

TPostagensNotaEntradaModulos::~TPostagensNotaEntradaModulos() = default;

int TPostagensNotaEntradaModulos::TransacionaNota(
    TSQLConnection *Conexao, int Empresa, int Revenda, double NumeroNotaFiscal,
    const QString &SerieNotaFiscal, const QString &TipoTransacao, int Contador,
    const QString &BancoDados, const QString &Acao, const QString &DataHoraOperacao,
    TDBXCallback *cbPfMensagem, const QString &Origem, bool AtualizaPertenceTerceiros)
{
    FMensagemErro.clear();
    const int resultado = FPecaServer->TransacionaNota(
        Conexao, Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao, Contador,
        BancoDados, Acao, DataHoraOperacao, cbPfMensagem, Origem, AtualizaPertenceTerceiros);
    FMensagemErro = FPecaServer->sPbMensagemErro;
    return resultado;
}

bool TPostagensNotaEntradaModulos::TransacionaNotaOficina(
    TSQLConnection *Conexao, int Empresa, int Revenda, int Contato, double NumeroNota, int Contador,
    const QString &SerieNota, const QString &TipoTransacao, const QString &Operacao,
    const QString &BancoDados, const QString &DataHora, QString &Mensagem, const QString &Modo)
{
    FMensagemErro.clear();
    const bool resultado = FOficinaServer->TransacionaNotaOficina(
        Conexao, Empresa, Revenda, Contato, NumeroNota, Contador, SerieNota, TipoTransacao,
        Operacao, BancoDados, DataHora, Mensagem, Modo);
    FMensagemErro = Mensagem;
    return resultado;
}

bool TPostagensNotaEntradaModulos::IntegraFinanceiro(TSQLConnection *, int, int, int,
                                                     const QString &, const QString &,
                                                     const QString &, const QString &,
                                                     TDBXCallback *cbPfMensagem, int,
                                                     const QString &, const QString &, int)
{
    if (cbPfMensagem)
        cbPfMensagem->Execute(TJSONValue(
            QStringLiteral("mtError#$#A integração financeira ainda não está disponível: a nota "
                           "não foi consolidada.")
                .toStdString()));
    return false;
}
