#include "datamodules/PostagensNotaEntradaModulos.h"

#include "framework/BrevikUtilsCallback.h"
#include "stock/udmPecaServer.h"

TPostagensNotaEntradaModulos::TPostagensNotaEntradaModulos()
    : FPecaServer(std::make_unique<TdmPecaServer>(nullptr))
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

bool TPostagensNotaEntradaModulos::TransacionaNotaOficina(TSQLConnection *, int, int, int, double,
                                                          int, const QString &, const QString &,
                                                          const QString &, const QString &,
                                                          const QString &, QString &Mensagem,
                                                          const QString &)
{
    Mensagem = QStringLiteral(
        "A transação de estoque das notas de atendimento externo ainda não está disponível.");
    FMensagemErro = Mensagem;
    return false;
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
