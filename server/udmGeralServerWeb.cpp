// TdmGeralServer: the web API calls of the general server module, the
// request itself, the application log and the reply cleaner.
#include "server/udmGeralServer.h"

#include "framework/BrevikUtilsLog.h"
#include "framework/BrevikUtilsREST.h"
#include "framework/UAplicacao.h"
#include "framework/uJson.h"
#include "server/RequisicaoKovraDMS.h"
#include "server/RequisicoesKovraDMS.h"

QString TdmGeralServer::RequisicaoJSON(const QString &PUrl, const QString &PTipo, const QString &PCorpo,
                                       bool PAjustaCodificacao, bool PAutenticaKovraDMS)
{
    return RequisicaoJSONKovraDMS(
        *this, [this](const QString &comando) { return SelQueryStr(comando); }, PUrl, PTipo, PCorpo,
        PAjustaCodificacao, PAutenticaKovraDMS);
}

void TdmGeralServer::GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao,
                                      int PSeveridade, const QString &PDescricao)
{
    TRequestSisLog registro;
    registro.Empresa = PEmpresa;
    registro.Revenda = PRevenda;
    registro.Usuario = PUsuario;
    registro.Processo = PProcesso;
    registro.Operacao = POperacao;
    registro.Descricao = PDescricao;
    try {
        RequisicaoJSON(Aplicacao->APIKovraDMS() + QStringLiteral("/SisLog/GravarLogAplicacaoAsync/") +
                           QString::number(PSeveridade),
                       QStringLiteral("POST"), TextoJSON(registro.ToJson()), false, true);
    } catch (...) {
        // The stock posting calls this inside the consolidation's transaction:
        // a web API that is down must not roll back an incoming invoice. The
        // messages of the REST routines name neither the password nor the
        // token.
        GravaLog(PastaLog() + QStringLiteral("/Log.txt"),
                 QStringLiteral("GravaSisLogAsync: falha ao gravar o log da aplicação: "),
                 MensagemExcecao(std::current_exception()));
    }
}

QString TdmGeralServer::TrataRetornoKovraDMS(const QString &PRetorno)
{
    return ::TrataRetornoKovraDMS(PRetorno);
}
