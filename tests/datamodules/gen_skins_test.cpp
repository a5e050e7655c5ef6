// Skins of the general module: the user's choice read from GER_USUARIO.SKIN,
// the skins library's list and resources (a fake one, and the default one
// the program ships), the controller and the "UserSkin" painter.
#include "gen_fixture.h"

#include "platform/companion/Skins.h"

#include <QApplication>
#include <QFile>

namespace {

// Builds a fake skin resource as the skin's own name, a CRLF, then the style sheet. For example,
// Recurso("Azul", "QWidget { color: #0000ff; }") gives "Azul\r\nQWidget { color: #0000ff; }".
QByteArray Recurso(const char *nome, const char *folha)
{
    return QByteArray(nome) + "\r\n" + folha;
}

class GenSkins : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        // Clears the painter's shared state so that a skin loaded by an earlier test cannot carry
        // over into this one.
        TdxUserSkinPainter::Limpa();
        // Four listed skins, each written as "Name=RESOURCE". Grafite and Azul load. Quebrada
        // points at RUIM, whose resource names "Outra" instead of Quebrada. Sumida points at
        // NAOHA, which has no entry in Recursos.
        skins.Linhas = {QStringLiteral("Grafite=GRAFITE"), QStringLiteral("Azul=AZUL"), QStringLiteral("Quebrada=RUIM"),
                        QStringLiteral("Sumida=NAOHA")};
        skins.Recursos[QStringLiteral("GRAFITE")] = Recurso("Grafite", "QWidget { color: #111111; }");
        skins.Recursos[QStringLiteral("AZUL")] = Recurso("Azul", "QWidget { color: #0000ff; }");
        skins.Recursos[QStringLiteral("RUIM")] = Recurso("Outra", "QWidget { }");
        // The fake library is installed before Inicia starts the module. TearDown installs nullptr
        // again, clears the painter and empties the application style sheet, so the next test
        // starts with no skin.
        InstalaSkins(&skins);
        // User 5 is the one whose GER_USUARIO row Usuario() rewrites.
        aplicacao.SetUsuario(5);
        ASSERT_TRUE(Inicia());
    }
    void TearDown() override
    {
        InstalaSkins(nullptr);
        TdxUserSkinPainter::Limpa();
        qApp->setStyleSheet(QString());
        GenInicio::TearDown();
    }
    void Usuario(const QString &skin)
    {
        // Removes every user first, so user 5's row is the only one and it holds exactly the skin
        // under test.
        db.exec(QStringLiteral("delete from GER_USUARIO"));
        db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, SKIN) values (5, '%1')").arg(skin));
    }
    TdxSkinController *Controlador() { return geral->dxSkinController1; }
    TSkinsFalso skins;
};

TEST_F(GenSkins, UserChoiceDecidesTheLook)
{
    // Each case gives the stored skin text, then the controller's expected skin name and switch,
    // the application style sheet, and the resources opened. Both the empty text and "Padrão" turn
    // skins off and open nothing.
    const struct
    {
        const char *skin;
        QString skinName;
        bool useSkins;
        QString folha;
        QStringList abertos;
    } casos[] = {
        {"", "", false, "", {}},
        {"Grafite", "UserSkin", true, "QWidget { color: #111111; }", {"GRAFITE"}},
        {"Padrão", "", false, "", {}},
        {"Azul", "UserSkin", true, "QWidget { color: #0000ff; }", {"AZUL"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.skin);
        Usuario(QString::fromUtf8(c.skin));
        // Cleared on each case so that the opened-resources list reflects only this case's
        // VerificaSkin call.
        skins.RecursosAbertos.clear();
        geral->VerificaSkin();
        EXPECT_EQ(Controlador()->SkinName(), c.skinName);
        EXPECT_EQ(Controlador()->UseSkins(), c.useSkins);
        EXPECT_EQ(qApp->styleSheet(), c.folha);
        EXPECT_EQ(skins.RecursosAbertos, c.abertos);
    }
    // The fake counts AssignSkins calls, and the total across the four cases is pinned at four.
    EXPECT_EQ(skins.ChamadasAssign, 4);
    ASSERT_NE(geral->RetornaListaSkins(), nullptr);
    // The list handed back is the library's own lines, in the same order.
    EXPECT_EQ(*geral->RetornaListaSkins(), skins.Linhas);
    // No case shows a dialog, not even the empty text or "Padrão".
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(GenSkins, SkinsThatDoNotLoadKeepTheLook)
{
    // Starts from Grafite loaded, so each failure below can be checked against a style sheet that
    // must stay unchanged.
    Usuario(QStringLiteral("Grafite"));
    geral->VerificaSkin();
    const QString grafite = QStringLiteral("QWidget { color: #111111; }");
    ASSERT_EQ(qApp->styleSheet(), grafite);

    // Not listed: skins stay on and nothing new is loaded.
    geral->TrocaSkin(QStringLiteral("Inexistente"));
    EXPECT_TRUE(Controlador()->UseSkins());
    // The painter still reports Grafite, so the unknown name did not replace the loaded skin.
    EXPECT_EQ(TdxUserSkinPainter::NomeSkin(), QStringLiteral("Grafite"));
    EXPECT_EQ(qApp->styleSheet(), grafite);
    EXPECT_TRUE(dialogs->Calls().empty());

    // A resource holding another skin: the message, the look stays, skins on.
    dialogs->Enqueue(ui::DialogAnswer::Result(ui::mrOk));
    geral->TrocaSkin(QStringLiteral("Quebrada"));
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    // Only the start of the text is fixed; the rest of the message after the colon is not checked.
    EXPECT_TRUE(dialogs->Calls()[0].text.startsWith(QStringLiteral("Error loading skin Quebrada: ")));
    EXPECT_TRUE(Controlador()->UseSkins());
    EXPECT_EQ(qApp->styleSheet(), grafite);

    // A listed skin whose resource the library lacks raises to the caller.
    EXPECT_THROW(geral->TrocaSkin(QStringLiteral("Sumida")), std::exception);
    // Even the path that throws leaves the previous style sheet in place.
    EXPECT_EQ(qApp->styleSheet(), grafite);
}

TEST(GenSkinsPadrao, EverySkinShippedLoadsUnderItsOwnName)
{
    // With no fake installed, Skins() serves the skins the program ships.
    InstalaSkins(nullptr);
    QStringList lista;
    Skins().AssignSkins(lista);
    ASSERT_GE(lista.size(), 2);
    for (const QString &linha : lista) {
        SCOPED_TRACE(linha.toStdString());
        // Each line is "Name=RESOURCE". Section 0 is the name to load under, and section 1 is the
        // resource opened with type "DXSKINS".
        const QString nome = linha.section(QLatin1Char('='), 0, 0);
        auto stream = Skins().ExportHandle().AbreRecurso(linha.section(QLatin1Char('='), 1), QStringLiteral("DXSKINS"));
        // Loading under the listed name must succeed, so each shipped resource must carry the name
        // it is listed by.
        EXPECT_TRUE(TdxUserSkinPainter::LoadFromStream(nome, *stream));
        EXPECT_TRUE(TdxUserSkinPainter::Folha().contains(QLatin1String("QWidget")));
    }
    // An unknown name, a relative-path name and an empty name must each throw rather than open any
    // resource.
    for (const char *nome : {"NAOHA", "../GRAFITE", ""})
        EXPECT_THROW(Skins().ExportHandle().AbreRecurso(QString::fromLatin1(nome), QStringLiteral("DXSKINS")),
                     std::exception)
            << nome;
    // This is a plain TEST without the fixture's TearDown, so it clears the painter itself.
    TdxUserSkinPainter::Limpa();
}

} // namespace
