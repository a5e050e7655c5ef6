// The translated message dialog and the process-memory routines.
#include "framework/BrevikUtils.h"
#include "platform/ui/ScriptedDialogService.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

TEST(UtilsDialogo, MensagemTraduzidaCaptionsAndAnswer)
{
    struct Caso
    {
        ui::TMsgDlgType tipo;
        int botoes;
        int resposta;
        const char *titulo;
        QStringList legendas;
    };
    const Caso casos[] = {
        {ui::mtError, ui::mbOK, ui::mrOk, "Erro", {"OK"}},
        {ui::mtConfirmation, ui::mbYes | ui::mbNo | ui::mbCancel, ui::mrNo, "Confirmação", {"&Sim", "&Não", "&Cancelar"}},
        {ui::mtWarning, ui::mbAbort | ui::mbRetry | ui::mbIgnore, ui::mrRetry, "Aviso", {"&Abortar", "&Repetir", "&Ignorar"}},
        {ui::mtInformation, ui::mbAll | ui::mbHelp, ui::mrAll, "Informação", {"&Todos", "A&juda"}},
    };
    for (const auto &c : casos) {
        auto dialogos = std::make_shared<ui::ScriptedDialogService>();
        ui::ScopedDialogService uso(dialogos);
        dialogos->Enqueue(c.resposta);
        EXPECT_EQ(MensagemTraduzida("Versão da DLL incompatível", c.tipo, ui::TMsgDlgButtons(c.botoes)), c.resposta);
        ASSERT_EQ(dialogos->Calls().size(), 1u);
        const ui::DialogCall &chamada = dialogos->Last();
        EXPECT_EQ(chamada.text, "Versão da DLL incompatível");
        EXPECT_EQ(chamada.type, c.tipo);
        EXPECT_EQ(chamada.caption, QString::fromUtf8(c.titulo));
        EXPECT_EQ(chamada.buttonCaptions, c.legendas);
    }

    // A custom kind keeps the default caption.
    auto dialogos = std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService uso(dialogos);
    dialogos->Enqueue(ui::mrYes);
    EXPECT_EQ(MensagemTraduzida("x", ui::mtCustom, ui::TMsgDlgButtons(ui::mbYes)), ui::mrYes);
    EXPECT_EQ(dialogos->Last().caption, ui::DefaultCaption(ui::mtCustom));
    EXPECT_EQ(dialogos->Last().buttonCaptions, QStringList{"&Sim"});
}

TEST(UtilsDialogo, MemoriaUsadaKBFollowsTheResidentSet)
{
    const qint64 antes = MemoriaUsadaKB();
    EXPECT_GT(antes, 0);
    constexpr size_t kTamanho = 64 * 1024 * 1024;
    std::unique_ptr<char[]> bloco(new char[kTamanho]);
    std::memset(bloco.get(), 1, kTamanho);  // touched pages become resident
    const qint64 depois = MemoriaUsadaKB();
    EXPECT_GE(depois - antes, 48 * 1024);
    EXPECT_EQ(bloco[kTamanho - 1], 1);
}

// LiberaMemoria runs while a connection opens and from a timer: pending
// events (a click, another timer) must not run inside it and re-enter work
// that is half done. They run when the event loop gets back to them.
TEST(UtilsDialogo, LiberaMemoriaRunsNoPendingEvents)
{
    bool executou = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { executou = true; }, Qt::QueuedConnection);
    LiberaMemoria();
    EXPECT_FALSE(executou);
    QCoreApplication::processEvents();
    EXPECT_TRUE(executou);
}
