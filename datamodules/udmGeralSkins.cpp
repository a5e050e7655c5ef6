// Skins of TdmGeral: the list that the skins library offers, the user's
// choice in GER_USUARIO.SKIN, and the skin loaded into the "UserSkin" painter
// of dxSkinController1 (platform/ui/SkinController.h).
#include "datamodules/udmGeral.h"

#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/companion/Skins.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QIODevice>

namespace {
const QString kPadrao = QStringLiteral("Padrão");
} // namespace

TdxSkinController *TdmGeral::CriaControladorSkin()
{
    auto *controlador = new TdxSkinController(this);
    controlador->setObjectName(QStringLiteral("dxSkinController1"));
    return controlador;
}

void TdmGeral::VerificaSkin()
{
    auto lista = std::make_unique<QStringList>();
    Skins().AssignSkins(*lista);
    sPvSkinList = std::move(lista);
    const QString skin = dmConexao->ExecutaSQLString(QStringLiteral("select SKIN from GER_USUARIO where USUARIO = ") +
                                                     QString::number(Aplicacao->Usuario()));
    if (!skin.isEmpty()) {
        dxSkinController1->SetSkinName(TdxSkinController::kUserSkin);
        TrocaSkin(skin);
    } else {
        dxSkinController1->SetSkinName(QString());
        dxSkinController1->SetUseSkins(false);
    }
}

void TdmGeral::TrocaSkin(const QString &pSkin)
{
    if (pSkin == kPadrao) {
        dxSkinController1->SetUseSkins(false);
        dxSkinController1->SetSkinName(QString());
        return;
    }
    dxSkinController1->SetSkinName(TdxSkinController::kUserSkin);
    if (sPvSkinList) {
        for (const QString &linha : std::as_const(*sPvSkinList)) {
            const qsizetype igual = linha.indexOf(QLatin1Char('='));
            const QString nome = igual < 0 ? linha : linha.left(igual);
            if (nome == pSkin) {
                CarregaSkinRecurso(nome, igual < 0 ? QString() : linha.mid(igual + 1));
                break;
            }
        }
    }
    // Also when no skin of that name is listed: the painter keeps what it held.
    dxSkinController1->SetUseSkins(true);
}

void TdmGeral::CarregaSkinRecurso(const QString &sPfSkin, const QString &sPfRecurso)
{
    if (sPfSkin.isEmpty() || sPfRecurso.isEmpty())
        return;
    // A missing resource raises to the caller of TrocaSkin.
    const std::unique_ptr<QIODevice> stream = Skins().ExportHandle().AbreRecurso(sPfRecurso, QStringLiteral("DXSKINS"));
    QString motivo;
    try {
        if (!TdxUserSkinPainter::LoadFromStream(sPfSkin, *stream))
            motivo = QStringLiteral("the resource %1 holds another skin").arg(sPfRecurso);
    } catch (const rtl::Exception &e) {
        motivo = e.Message();
    }
    if (!motivo.isEmpty())
        ui::ShowMessage(QStringLiteral("Error loading skin ") + sPfSkin + QStringLiteral(": ") + motivo);
}
