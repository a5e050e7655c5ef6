// An error record sent by a server operation: parked by the general module's
// callback, shown by its one-shot timer, written to GER_LOG_ERRO.
#include "gen_fixture.h"

#include "datamodules/udmGeralCallback.h"

#include <QTimer>

TEST_F(GenInicio, RegistroDeErroDoServidorChegaAoTimerAoLogEAoDialogo)
{
    ASSERT_TRUE(Inicia());
    // After start-up the error timer is idle, one-shot and set to 1000 ms.
    ASSERT_FALSE(geral->tmrMensagemErro->isActive());
    EXPECT_TRUE(geral->tmrMensagemErro->isSingleShot());
    EXPECT_EQ(geral->tmrMensagemErro->interval(), 1000);

    // Two records before the timer fires: only the last is shown.
    geral->Servidor()->MensagemErro(QStringLiteral("frmPrimeiro"), QStringLiteral("primeiro"),
                                    QString(), QString(), 1, 1, 1, QString(),
                                    CallbackMensagemGeral.get());
    // A second record arrives before the timer fires and replaces the first. The user, company and
    // dealer kept are this record's 7, 1 and 2.
    geral->Servidor()->MensagemErro(QStringLiteral("dmGeralServer"),
                                    QStringLiteral("Falha ao gravar a nota"),
                                    QStringLiteral("insert into X values ('a')"),
                                    QStringLiteral("violation of PRIMARY KEY"), 7, 1, 2,
                                    QStringLiteral("01/02/2024 10:00:00"),
                                    CallbackMensagemGeral.get());
    EXPECT_TRUE(geral->tmrMensagemErro->isActive());
    EXPECT_TRUE(dialogs->Calls().empty()) << "nothing is shown inside the server call";
    EXPECT_EQ(geral->iPtUsuario, 7);
    EXPECT_EQ(geral->iPtEmpresa, 1);
    EXPECT_EQ(geral->iPtRevenda, 2);

    // Queues the OK answer for the modal error form.
    dialogs->Enqueue(ui::DialogAnswer::Result(ui::mrOk));
    // Calls the timer handler directly instead of waiting for the interval.
    geral->tmrMensagemErroTimer();
    EXPECT_FALSE(geral->tmrMensagemErro->isActive());

    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].kind, ui::DialogCallKind::Modal);
    EXPECT_EQ(dialogs->Calls()[0].formClass, QStringLiteral("TfrmMsgErro"));
    // One log row only: the first record was replaced before being shown.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GER_LOG_ERRO")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select FORMULARIO from GER_LOG_ERRO")).toString().trimmed(),
              QStringLiteral("dmGeralServer"));
    EXPECT_EQ(db.scalar(QStringLiteral("select MENSAGEM from GER_LOG_ERRO")).toString().trimmed(),
              QStringLiteral("Falha ao gravar a nota"));
    EXPECT_EQ(db.scalar(QStringLiteral("select USUARIO || '-' || EMPRESA || '-' || REVENDA from GER_LOG_ERRO"))
                  .toString(),
              QStringLiteral("7-1-2"));
}
