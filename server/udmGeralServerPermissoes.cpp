// Rights of the general server module: the numbered functions of a user
// (GER_FUNCAO_USUARIO), the menu entries of a user (GER_USUARIO_MENU) and the
// financial-origin test. The general client module keeps its caches from the
// packets answered here.
#include "server/udmGeralServer.h"

#include "framework/BrevikUtilsLog.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <QScopeGuard>

bool TdmGeralServer::PermissaoFuncao(int PUsuario, int PFuncao)
{
    if (PUsuario == 0)
        return true;
    sdsConsultaLoc->Close();
    sdsConsultaLoc->SetCommandText(rtl::Preenche(QStringLiteral("select USUARIO from GER_FUNCAO_USUARIO where USUARIO = %1 and FUNCAO = %2"),
                                                 PUsuario, PFuncao));
    const auto fecha = qScopeGuard([this] { sdsConsultaLoc->Close(); });
    sdsConsultaLoc->Open();
    return !sdsConsultaLoc->IsEmpty();
}

DataPacket TdmGeralServer::PermissaoFuncaoA(int PUsuario)
{
    iPvUsuarioFuncao = PUsuario;
    cdsPermissaoFuncao->Close();
    cdsPermissaoFuncao->ParamByName(QStringLiteral("USUARIO")).SetAsBCD(PUsuario);
    cdsPermissaoFuncao->Open();
    return cdsPermissaoFuncao->Data();
}

DataPacket TdmGeralServer::PermissaoMenuA(int pUsuario)
{
    cdsPermissaoMenuA->Close();
    cdsPermissaoMenuA->ParamByName(QStringLiteral("USUARIO")).SetAsBCD(pUsuario);
    cdsPermissaoMenuA->Open();
    return cdsPermissaoMenuA->Data();
}

bool TdmGeralServer::ValidaFuncao(int, int, int iPfUsuario, int iPfFuncao)
{
    if (PermissaoFuncao(iPfUsuario, iPfFuncao))
        return false;
    try {
        sdsConsultaLoc->Close();
        sdsConsultaLoc->SetCommandText(
            QStringLiteral("SELECT COALESCE(COUNT(ORIGEM), 0) ORIGEM FROM FIN_USUARIO_ORIGEM WHERE USUARIO = %1")
                .arg(iPfUsuario));
        const auto fecha = qScopeGuard([this] { sdsConsultaLoc->Close(); });
        sdsConsultaLoc->Open();
        return sdsConsultaLoc->FieldByName(QStringLiteral("ORIGEM"))->AsInteger() > 0;
    } catch (...) {
        // A failed look-up answers "no origin"; its cause goes to the text log.
        GravaLog(PastaLog() + QStringLiteral("/Log.txt"), QStringLiteral("ValidaFuncao: "),
                 MensagemExcecao(std::current_exception()));
        return false;
    }
}
