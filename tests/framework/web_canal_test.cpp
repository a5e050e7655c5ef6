// The web question channel of the session context: the question a form
// request writes, the wait for the host's answer (right and wrong ids, the
// record-selection kind that stays), the pending-callback count around the
// wait, the wait for the host to take a question, a host answering from its
// own thread, and the Portuguese message dialog that keeps its text.
#include "framework/UAplicacao.h"
#include "framework/UAplicacaoWeb.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/HostWeb.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using hostweb::CanalWeb;
using hostweb::Resposta;

namespace {

// An answer the host places when the waiting side goes to its n-th sleep
// (0: before the wait starts).
struct RespostaHost
{
    // Sleep number at which the answer is placed; 0 places it before the question is built.
    int sono;
    // Id the answer claims to answer; only the id the question drew ends the wait.
    double id;
    // Kind of the answer; the case with kind 5 expects the answer to stay in the channel after the
    // wait.
    int tipo;
    int resposta;
};

// Empty QObject subclass, passed to ShowModalWeb as the asking object.
class PedidoTeste : public QObject
{
};

} // namespace

TEST(WebCanal, AFreshChannelIsEmpty)
{
    // A new TAplicacao has no question, no answer, no pending callback text and a count of zero.
    const TAplicacao app;
    EXPECT_EQ(app.RetornoCallback(), QString());
    EXPECT_EQ(app.PilhaCallback(), 0);
    EXPECT_EQ(app.MensagemPergunta(), nullptr);
    EXPECT_EQ(app.MensagemWebConfirmacao(), nullptr);
}

TEST(WebCanal, TheWaitEndsOneSleepAfterTheAnswerWithTheQuestionsId)
{
    struct Caso
    {
        const char *nome;
        std::vector<RespostaHost> respostas;
        int esperado;
        int sonos;
        // The answer left in MensagemWebConfirmacao afterwards (its id), if any.
        std::optional<double> resta;
    };
    // The wait ends one sleep after a matching answer appears: placed at sleep 3, it ends after
    // sleep 4, giving 4 sleeps and 4000 ms; an answer with id 12 is skipped and the wait goes on
    // until 4711 is placed.
    const Caso casos[] = {
        {"answered before the wait", {{0, 4711, 0, 6}}, 6, 1, std::nullopt},
        {"answered at the third sleep", {{3, 4711, 0, 7}}, 7, 4, std::nullopt},
        {"another question's answer is ignored", {{0, 12, 0, 6}, {2, 4711, 0, 2}}, 2, 3, std::nullopt},
        {"a wrong id never ends the wait", {{0, 12, 0, 6}, {5, 4711, 3, 1}}, 1, 6, std::nullopt},
        {"a record selection's answer stays", {{1, 4711, 5, 6}}, 6, 2, 4711},
        {"an answer of 0 is an answer", {{0, 4711, 0, 0}}, 0, 1, std::nullopt},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        CanalWeb canal;
        auto &app = canal.aplicacao;
        // Places every answer scheduled for the given sleep, so one hook serves every case.
        auto coloca = [&](int sono) {
            for (const RespostaHost &r : c.respostas)
                if (r.sono == sono)
                    app.SetMensagemWebConfirmacao(Resposta(r.id, r.tipo, r.resposta));
        };
        canal.relogio->AoDormir = coloca;
        // Sleep 0 is played by hand, putting answers in place before the question exists.
        coloca(0);

        // The question draws its id on construction; the default channel makes that draw 4711.
        TMensagemWebPergunta pergunta(90000, ttForm);
        ASSERT_EQ(pergunta.id, 4711);
        // Resposta() sleeps 1000 ms at a time until it finds an answer carrying the question's id.
        EXPECT_EQ(pergunta.Resposta(), c.esperado);
        EXPECT_EQ(canal.relogio->Sonos(), c.sonos);
        EXPECT_EQ(canal.relogio->MilissegundosDormidos(), 1000 * c.sonos);
        // A kind-5 answer stays in the channel; any other matching answer has been taken by the
        // wait.
        const auto resta = app.MensagemWebConfirmacao();
        if (c.resta) {
            ASSERT_NE(resta, nullptr);
            EXPECT_EQ(resta->id(), *c.resta);
        } else if (resta) {
            // Only an answer to another question may still be there.
            EXPECT_NE(resta->id(), 4711);
        }
    }
}

TEST(WebCanal, TheFormQuestionCarriesTheAskingClassAndItsFields)
{
    // The channel is made to draw id 99998.
    CanalWeb canal(99998);
    auto &app = canal.aplicacao;
    // The answer is in place before the request, so the wait finds it on its first sleep.
    app.SetMensagemWebConfirmacao(Resposta(99998, 0, 6));
    PedidoTeste modulo;
    EXPECT_EQ(ShowModalWeb(&modulo), 6);

    // RetornoCallback holds the question as JSON text.
    const ISuperObject q = ISuperObject::parse(app.RetornoCallback().toStdString());
    std::vector<std::string> chaves;
    for (auto it = q.begin(); it != q.end(); ++it)
        chaves.push_back(it.key());
    // The key order is part of what is sent, so it is compared as a list.
    EXPECT_EQ(chaves, (std::vector<std::string>{"Timer", "WebRespondeu", "id", "tipo", "mensagem", "nomeComponente",
                                                "tempoEmSegundo", "dadosSelRegistro"}));
    EXPECT_TRUE(q["Timer"].is_null());
    EXPECT_EQ(q["WebRespondeu"], false);
    EXPECT_EQ(q["id"], 99998);
    EXPECT_EQ(q["tipo"], 8);
    EXPECT_EQ(q["mensagem"], "");
    EXPECT_EQ(q["nomeComponente"], "QObject");  // PedidoTeste has no meta-object of its own
    EXPECT_EQ(q["tempoEmSegundo"], 0);
    EXPECT_TRUE(q["dadosSelRegistro"].is_null());

    // The question stays after the answer, now marked answered.
    ASSERT_NE(app.MensagemPergunta(), nullptr);
    EXPECT_EQ(app.MensagemPergunta()->id, 99998);
    EXPECT_EQ(app.MensagemPergunta()->ToJson()["WebRespondeu"], true);
}

TEST(WebCanal, PendingCallbacksReadZeroDuringTheWaitAndComeBackAfter)
{
    struct Caso
    {
        int antes, durante, depois;
    };
    // The count reads zero while the wait runs and is restored afterwards, except that a negative
    // count comes back as 0.
    const Caso casos[] = {{3, 0, 3}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 1}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.antes);
        CanalWeb canal;
        auto &app = canal.aplicacao;
        app.SetPilhaCallback(c.antes);
        std::vector<int> vistos;
        // Records the count at each sleep; the answer arrives at sleep 2, so the wait sleeps three
        // times and three readings are expected.
        canal.relogio->AoDormir = [&](int sono) {
            vistos.push_back(app.PilhaCallback());
            if (sono == 2)
                app.SetMensagemWebConfirmacao(Resposta(4711, 0, 6));
        };
        QObject modulo;
        EXPECT_EQ(ShowModalWeb(&modulo), 6);
        EXPECT_EQ(vistos, (std::vector<int>{c.durante, c.durante, c.durante}));
        EXPECT_EQ(app.PilhaCallback(), c.depois);
    }
}

TEST(WebCanal, AQuestionReplacedByTheNextIsFreed)
{
    CanalWeb canal;
    auto &app = canal.aplicacao;
    QObject modulo;
    app.SetMensagemWebConfirmacao(Resposta(4711, 0, 6));
    ShowModalWeb(&modulo);
    // A weak pointer watches the first question without keeping it alive.
    std::weak_ptr<TMensagemWebPergunta> primeira = app.MensagemPergunta();
    ASSERT_FALSE(primeira.expired());

    // The next question draws id 500, so the second answer can target it.
    CanalWeb::SorteiaId(500);
    app.SetMensagemWebConfirmacao(Resposta(500, 0, 7));
    EXPECT_EQ(ShowModalWeb(&modulo), 7);
    // Replacing the question dropped the last owner of the first one.
    EXPECT_TRUE(primeira.expired());
    EXPECT_EQ(app.MensagemPergunta()->id, 500);
}

// The host reads the question and writes the answer from its own thread, as
// the embedding host does; the waiting side must see the answer and neither
// side may free what the other reads.
TEST(WebCanal, AHostOnItsOwnThreadAnswersTheQuestionItFinds)
{
    // Twenty rounds repeat the cross-thread exchange, giving timing differences a chance to show.
    for (int rodada = 0; rodada < 20; ++rodada) {
        // Each round draws its own id, so the host must answer with the id it reads.
        CanalWeb canal(100 + rodada);
        canal.relogio->cede = true;
        auto &app = canal.aplicacao;
        // A count of 2 is set so that its restoration after the wait can be checked.
        app.SetPilhaCallback(2);
        // The host answers whatever question it finds, echoing its id, and checks that its kind is
        // 8.
        hostweb::HostEmThread host(app, [](const ISuperObject &q) {
            EXPECT_EQ(q["tipo"], 8);
            return Resposta(q["id"].get<double>(), 0, 7);
        });
        QObject modulo;
        EXPECT_EQ(ShowModalWeb(&modulo), 7);
        // The host thread is waited on before its result and the channel are inspected.
        host.Espera();
        EXPECT_TRUE(host.respondeu);
        // The wait consumed the answer, leaving the channel empty.
        EXPECT_EQ(app.MensagemWebConfirmacao(), nullptr);
        EXPECT_EQ(app.PilhaCallback(), 2);
    }
}

TEST(WebCanal, VerificaCallBackSleepsUntilTheQuestionIsTakenAtMostThirtyTimes)
{
    struct Caso
    {
        const char *nome;
        QString pendente;
        int tomadaNoSono;  // 0: never taken
        int sonos;
    };
    // With nothing pending VerificaCallBack still sleeps once; otherwise it sleeps until the text
    // is cleared, at most thirty times: taken at sleep 4 gives four sleeps, never taken gives
    // thirty.
    const Caso casos[] = {
        {"nothing pending", QString(), 0, 1},
        {"taken at the fourth sleep", QStringLiteral("{}"), 4, 4},
        {"never taken", QStringLiteral("{}"), 0, 30},
        {"taken at the last sleep", QStringLiteral("{}"), 30, 30},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        CanalWeb canal;
        auto &app = canal.aplicacao;
        app.SetRetornoCallback(c.pendente);
        // Clearing RetornoCallback plays the taking of the question; 0 never matches, since sleeps
        // are numbered from 1.
        canal.relogio->AoDormir = [&](int sono) {
            if (sono == c.tomadaNoSono)
                app.SetRetornoCallback(QString());
        };
        app.VerificaCallBack();
        EXPECT_EQ(canal.relogio->Sonos(), c.sonos);
        EXPECT_EQ(canal.relogio->MilissegundosDormidos(), 1000 * c.sonos);
    }
}

TEST(WebCanal, RetiraClearsOnlyTheAnswerThatWasRead)
{
    TAplicacao app;
    auto lida = Resposta(1, 0, 6);
    auto nova = Resposta(2, 0, 7);
    app.SetMensagemWebConfirmacao(nova);
    // Retira compares against the answer it is given: a stale pointer leaves the newer answer in
    // place and returns false.
    EXPECT_FALSE(app.RetiraMensagemWebConfirmacao(lida.get()));
    EXPECT_EQ(app.MensagemWebConfirmacao(), nova);
    EXPECT_TRUE(app.RetiraMensagemWebConfirmacao(nova.get()));
    EXPECT_EQ(app.MensagemWebConfirmacao(), nullptr);
    // With the channel empty, a null pointer is not removed either.
    EXPECT_FALSE(app.RetiraMensagemWebConfirmacao(nullptr));
}

TEST(WebCanal, ExibeMensagemTranslatesAndKeepsTheText)
{
    struct Caso
    {
        ui::TMsgDlgType tipo;
        ui::TMsgDlgButtons botoes;
        int resposta;
        const char *titulo;
        QStringList legendas;
    };
    // Each kind expects its Portuguese caption, and each button its Portuguese label with its
    // accelerator, in the order listed.
    const Caso casos[] = {
        {ui::mtConfirmation, ui::mbYes | ui::mbNo, ui::mrNo, "Confirmação", {"&Sim", "&Não"}},
        {ui::mtWarning, ui::mbOK, ui::mrOk, "Aviso", {"OK"}},
        {ui::mtError, ui::mbAbort | ui::mbRetry | ui::mbIgnore, ui::mrIgnore, "Erro",
         {"&Abortar", "&Repetir", "&Ignorar"}},
        {ui::mtInformation, ui::mbYes | ui::mbNo | ui::mbCancel | ui::mbAll | ui::mbHelp, ui::mrYes, "Informação",
         {"&Sim", "&Não", "&Cancelar", "&Todos", "A&juda"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.titulo);
        CanalWeb canal;
        // The scripted service records each dialog and returns queued answers; the scoped
        // installation lasts for one iteration.
        auto dialogos = std::make_shared<ui::ScriptedDialogService>();
        ui::ScopedDialogService uso(dialogos);
        dialogos->Enqueue(c.resposta);
        // A previous value shows that the message text replaces it.
        canal.aplicacao.SetMensagemWebService(QStringLiteral("anterior"));
        EXPECT_EQ(ExibeMensagem(QStringLiteral("Confirma a gravação?"), c.tipo, c.botoes, 0), c.resposta);
        // Exactly one dialog must be shown per call.
        ASSERT_EQ(dialogos->Calls().size(), 1u);
        EXPECT_EQ(dialogos->Last().caption, QString::fromUtf8(c.titulo));
        EXPECT_EQ(dialogos->Last().buttonCaptions, c.legendas);
        EXPECT_EQ(canal.aplicacao.MensagemWebService(), QStringLiteral("Confirma a gravação?"));
    }
}
