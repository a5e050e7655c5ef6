// The look of the screens: a stand-in for the skin controller of the
// DevExpress skins (TdxSkinController: SkinName, UseSkins) and the user-skin
// painter registered as "UserSkin", into which a skin is loaded from a
// stream. A skin is a Qt style sheet: the application shows the painter's
// sheet while a controller has UseSkins on with SkinName "UserSkin", and the
// plain look otherwise. Owned by TdmGeral (dxSkinController1).
#pragma once

#include <QObject>
#include <QString>

class QIODevice;

// The painter "UserSkin": the skin loaded last.
class TdxUserSkinPainter
{
public:
    static QString NomeSkin();
    static QString Folha();
    // Loads the skin `nome` from `stream`: its first line names the skin, the
    // rest is the sheet. False, keeping what the painter held, when the
    // stream holds another skin; raises rtl::Exception when it holds no skin.
    static bool LoadFromStream(const QString &nome, QIODevice &stream);
    // Back to an empty painter (tests).
    static void Limpa();
};

class TdxSkinController : public QObject
{
    Q_OBJECT
public:
    static inline const QString kUserSkin = QStringLiteral("UserSkin");

    explicit TdxSkinController(QObject *owner = nullptr);
    ~TdxSkinController() override;

    QString SkinName() const { return m_skinName; }
    void SetSkinName(const QString &nome);
    bool UseSkins() const { return m_useSkins; }
    void SetUseSkins(bool usa);
    // The sheet the application shows for this controller now.
    QString FolhaAtiva() const;
    // Shows FolhaAtiva on the application (also after the painter changed).
    void Aplica() const;

private:
    QString m_skinName;
    bool m_useSkins = false;
};
