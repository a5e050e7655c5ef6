#include "server/udmFuncoesGeraisServer.h"

#include "server/OperacaoNaoDisponivel.h"

namespace {

IFuncoesGeraisServer *gInstalado = nullptr;

} // namespace

bool TdmFuncoesGeraisServer::ClienteAceitaSMS(int, int &, int &, int &)
{
    OperacaoNaoDisponivel("ClienteAceitaSMS");
}

bool TdmFuncoesGeraisServer::PermiteSMSEvento(int, int, const QString &, const QString &)
{
    OperacaoNaoDisponivel("PermiteSMSEvento");
}

bool TdmFuncoesGeraisServer::UtilizaMensagemSMS(int, int)
{
    OperacaoNaoDisponivel("UtilizaMensagemSMS");
}

bool TdmFuncoesGeraisServer::GeraMensagemSMS(int, int, int, int, const QString &,
                                             const QString &, bool, TDBXCallback *,
                                             const QString &, int, int, int, int, int, int,
                                             const QString &, const QString &)
{
    OperacaoNaoDisponivel("GeraMensagemSMS");
}

IFuncoesGeraisServer &FuncoesGeraisServer()
{
    static TdmFuncoesGeraisServer modulo;
    return gInstalado ? *gInstalado : modulo;
}

void InstalaFuncoesGeraisServer(IFuncoesGeraisServer *Modulo)
{
    gInstalado = Modulo;
}
