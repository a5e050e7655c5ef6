/*
 * Holds the last loaded user skin in two file-level strings and shows it as the application style
 * sheet. LoadFromStream decodes the whole stream as UTF-8, takes its trimmed first line as the
 * skin name and the rest as the sheet, and on a match stores both and has every living controller
 * apply it. Each controller joins a shared list when built, leaves it when destroyed, and applies
 * its sheet again whenever SkinName or UseSkins changes.
 */
#include "platform/ui/SkinController.h"

#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QIODevice>
#include <QPointer>
#include <QStringDecoder>
#include <vector>

namespace {

QString gNomeSkin;
QString gFolha;
// The controllers alive, so that a newly loaded skin shows at once.
std::vector<QPointer<TdxSkinController>> &Controladores()
{
    // QPointer entries become null once a controller is destroyed, so the load loop skips them and
    // the destructor prunes them.
    static std::vector<QPointer<TdxSkinController>> lista;
    return lista;
}

} // namespace

QString TdxUserSkinPainter::NomeSkin()
{
    return gNomeSkin;
}

QString TdxUserSkinPainter::Folha()
{
    return gFolha;
}

bool TdxUserSkinPainter::LoadFromStream(const QString &nome, QIODevice &stream)
{
    const QByteArray dados = stream.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8(dados);
    if (utf8.hasError())
        throw rtl::Exception(QStringLiteral("the skin data is not UTF-8 text"));
    const qsizetype fim = texto.indexOf(QLatin1Char('\n'));
    const QString primeira = (fim < 0 ? texto : texto.left(fim)).trimmed();
    if (primeira.isEmpty())
        throw rtl::Exception(QStringLiteral("the stream holds no skin"));
    if (primeira != nome)
        return false;
    gNomeSkin = nome;
    // A first line 'UserSkin' followed by 'QWidget{}' gives the sheet 'QWidget{}'; a stream with
    // no newline at all leaves the sheet empty.
    gFolha = fim < 0 ? QString() : texto.mid(fim + 1);
    for (const auto &c : Controladores())
        if (c)
            c->Aplica();
    return true;
}

void TdxUserSkinPainter::Limpa()
{
    gNomeSkin.clear();
    gFolha.clear();
}

TdxSkinController::TdxSkinController(QObject *owner) : QObject(owner)
{
    Controladores().push_back(this);
}

TdxSkinController::~TdxSkinController()
{
    auto &lista = Controladores();
    std::erase_if(lista, [this](const QPointer<TdxSkinController> &c) { return !c || c == this; });
}

void TdxSkinController::SetSkinName(const QString &nome)
{
    m_skinName = nome;
    Aplica();
}

void TdxSkinController::SetUseSkins(bool usa)
{
    m_useSkins = usa;
    Aplica();
}

QString TdxSkinController::FolhaAtiva() const
{
    return m_useSkins && m_skinName == kUserSkin ? TdxUserSkinPainter::Folha() : QString();
}

void TdxSkinController::Aplica() const
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(FolhaAtiva());
}
