#include "server/udmFuncoesGeraisServer.h"

#include "platform/rtl/Exceptions.h"

namespace {

IFuncoesGeraisServer *gInstalado = nullptr;

[[noreturn]] void NaoDisponivel(const char *nome)
{
    throw rtl::Exception(QStringLiteral("Operação %1 não disponível nesta versão.")
                             .arg(QLatin1String(nome)));
}

} // namespace

bool TdmFuncoesGeraisServer::ClienteAceitaSMS(int, int &, int &, int &)
{
    NaoDisponivel("ClienteAceitaSMS");
}

bool TdmFuncoesGeraisServer::PermiteSMSEvento(int, int, const QString &, const QString &)
{
    NaoDisponivel("PermiteSMSEvento");
}

bool TdmFuncoesGeraisServer::UtilizaMensagemSMS(int, int)
{
    NaoDisponivel("UtilizaMensagemSMS");
}

bool TdmFuncoesGeraisServer::GeraMensagemSMS(int, int, int, int, const QString &,
                                             const QString &, bool, TDBXCallback *,
                                             const QString &, int, int, int, int, int, int,
                                             const QString &, const QString &)
{
    NaoDisponivel("GeraMensagemSMS");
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
