// The parts server module's side of the invoice stock transaction: its data
// sets, the entry TransacionaNota (one TTransacaoNota per call) and the
// failure file. The small record writers the transaction calls are in
// udmPecaServerVinculos.cpp.
#include "stock/udmPecaServer.h"

#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Windows1252.h"
#include "stock/TransacaoNota.h"

#include <QDir>
#include <QFile>

void TdmPecaServer::CriaDataSetsTransacao()
{
    auto cria = [this](const char *nome) {
        auto *sds = new TSQLDataSet(this);
        sds->setObjectName(QString::fromLatin1(nome));
        // Every statement is a literal text: a ":" inside a quoted value is
        // no parameter.
        sds->SetParamCheck(false);
        return sds;
    };
    sdsTrNF01 = cria("sdsTrNF01");
    sdsTrNF02 = cria("sdsTrNF02");
    sdsTrNF03 = cria("sdsTrNF03");
    sdsTrNF04 = cria("sdsTrNF04");
    sdsAuxMensagem = cria("sdsAuxMensagem");
    sdsAux2Mensagem = cria("sdsAux2Mensagem");
    sdsConsultaLoc = cria("sdsConsultaLoc");
    sdsAAux = cria("sdsAAux");
    sdsBAux = cria("sdsBAux");
    cdsTrNF02 = new TClientDataSet(this);
    cdsTrNF02->setObjectName(QStringLiteral("cdsTrNF02"));
}

int TdmPecaServer::TransacionaNota(TSQLConnection *Conexao, int Empresa, int Revenda,
                                   double NumeroNotaFiscal, const QString &SerieNotaFiscal,
                                   const QString &TipoTransacao, int Contador,
                                   const QString &BancoDados, const QString &Acao,
                                   const QString &DataHoraOperacao, TDBXCallback *cbPfMensagem,
                                   const QString &Origem, bool AtualizaPertenceTerceiros)
{
    TArgumentosTransacaoNota args;
    args.Conexao = Conexao;
    args.Empresa = Empresa;
    args.Revenda = Revenda;
    args.NumeroNotaFiscal = NumeroNotaFiscal;
    args.SerieNotaFiscal = SerieNotaFiscal;
    args.TipoTransacao = TipoTransacao;
    args.Contador = Contador;
    args.BancoDados = BancoDados;
    args.Acao = Acao;
    args.DataHoraOperacao = DataHoraOperacao;
    args.cbPfMensagem = cbPfMensagem;
    args.Origem = Origem;
    args.AtualizaPertenceTerceiros = AtualizaPertenceTerceiros;
    // The call binds sdsAuxA to Conexao for its own look-ups; the module's
    // other users of sdsAuxA (the origin-policy percentage) keep the module's
    // connection, which outlives a connection handed to one call.
    TSQLConnection *const conexaoAuxA = sdsAuxA->SQLConnection();
    TTransacaoNota transacao(*this, args);
    const int resultado = transacao.Executa();
    sdsAuxA->Close();
    sdsAuxA->SetSQLConnection(conexaoAuxA);
    return resultado;
}

void TdmPecaServer::GravaArquivoIntegraPecas(const QString &Texto)
{
    const QDir pasta(sPbPastaIntegraPecas.isEmpty() ? QDir::currentPath() : sPbPastaIntegraPecas);
    QFile arquivo(pasta.filePath(QStringLiteral("integrapecas.txt")));
    const QByteArray conteudo = rtl::ParaWindows1252(Texto + QStringLiteral("\r\n"));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || arquivo.write(conteudo) != conteudo.size() || !arquivo.flush())
        throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo [")
                             + arquivo.fileName() + QStringLiteral("]: ")
                             + arquivo.errorString());
}
