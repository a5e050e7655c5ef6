// A record selection asked through the web front end: the question carries
// the selection parameters whole, the answer's result comes back as its JSON
// text, and the channel is left empty.
#include "components/SelRegistro.h"
#include "framework/UAplicacao.h"
#include "framework/UAplicacaoWeb.h"
#include "platform/data/DBClient.h"
#include "support/HostWeb.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The result as the front end sends it. ExecutaSelRegistro must return exactly this text, so the
// result's FromJson and its JSON output must round-trip values and key order.
constexpr const char *kResultado =
    R"({"FlistaSelecionados":"1,2","FRetorno":true,"FdescSelecionados":"","FSelecionados":"'1','2'"})";

// The answer as the host builds it from the front end's JSON.
std::shared_ptr<TMensagemWebConfirmacao> RespostaSelecao(double id, const char *resultado)
{
    // Type 5 is the same tipo the question is expected to carry.
    auto r = hostweb::Resposta(id, 5, 1);
    // A null result gives an answer with no result attached, which the not-confirmed test uses.
    if (resultado) {
        auto sel = std::make_unique<TResultadoSelRegistro>();
        EXPECT_TRUE(sel->FromJson(QString::fromUtf8(resultado)));
        r->SetResultadoSelRegistro(std::move(sel));
    }
    return r;
}

std::unique_ptr<TClientDataSet> PecasSelecao()
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->FieldDefs().Add(QStringLiteral("CODIGO"), ftInteger, 0);
    cds->FieldDefs().Add(QStringLiteral("DESCRICAO"), ftString, 30);
    cds->CreateDataSet();
    // Three rows, codes 1 to 3, so the question's embedded dataset must list 3 rows.
    for (int i = 1; i <= 3; ++i) {
        cds->Append();
        cds->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(i);
        cds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("Peça %1").arg(i));
        cds->Post();
    }
    return cds;
}

} // namespace

TEST(WebSelRegistro, TheQuestionCarriesTheParametersAndTheResultComesBackAsText)
{
    hostweb::CanalWeb canal;
    auto &app = canal.aplicacao;
    auto linhas = PecasSelecao();
    TPropriedadesSelResgistro p;
    p.SetCaption(QStringLiteral("Peças"));
    p.SetMultiplaEscolha(true);
    p.SetCampoChave(QStringLiteral("CODIGO"));
    p.SetListaSelecao(linhas.get());

    std::string pergunta;
    // The fake clock stands in for the front end. On the second sleep it captures the question and
    // delivers the answer, so the call sleeps 3 times in total. The answer id 4711 matches the id
    // the question is checked to carry.
    canal.relogio->AoDormir = [&](int sono) {
        if (sono == 2) {
            pergunta = app.RetornoCallback().toStdString();
            app.SetMensagemWebConfirmacao(RespostaSelecao(4711, kResultado));
        }
    };
    EXPECT_EQ(app.ExecutaSelRegistro(&p).toStdString(), kResultado);
    EXPECT_EQ(canal.relogio->Sonos(), 3);
    // After returning, both the answer and the question slots are empty.
    EXPECT_EQ(app.MensagemWebConfirmacao(), nullptr);
    EXPECT_EQ(app.MensagemPergunta(), nullptr);

    const ISuperObject q = ISuperObject::parse(pergunta);
    EXPECT_EQ(q["tipo"], 5);
    EXPECT_EQ(q["id"], 4711);
    EXPECT_EQ(q["nomeComponente"], "");
    // The parameters travel whole as p.ToJson(). The dataset rows sit inside it as a JSON string,
    // which is parsed again below.
    EXPECT_EQ(q["dadosSelRegistro"], p.ToJson());
    EXPECT_EQ(q["dadosSelRegistro"]["fCaption"], "Peças");
    const ISuperObject rows = ISuperObject::parse(q["dadosSelRegistro"]["FTClientDataSet"].get<std::string>());
    EXPECT_EQ(rows.size(), 3u);
    // The parameters belong to the caller and are still there.
    EXPECT_EQ(p.ListaSelecao(), linhas.get());
}

// A host that answers without a result must not bring the caller down: the
// selection reads as not confirmed.
TEST(WebSelRegistro, AnAnswerWithoutResultReadsAsNotConfirmed)
{
    hostweb::CanalWeb canal;
    auto &app = canal.aplicacao;
    TPropriedadesSelResgistro p;
    // The answer is in place before the call, and it has no result.
    app.SetMensagemWebConfirmacao(RespostaSelecao(4711, nullptr));
    EXPECT_EQ(app.ExecutaSelRegistro(&p).toStdString(),
              R"({"FlistaSelecionados":"","FRetorno":false,"FdescSelecionados":"","FSelecionados":""})");
    EXPECT_EQ(app.MensagemWebConfirmacao(), nullptr);
    EXPECT_EQ(app.MensagemPergunta(), nullptr);
}

TEST(WebSelRegistro, AHostOnItsOwnThreadAnswersTheSelection)
{
    // Ten rounds, each with a differently numbered channel, and with cede set so that the host
    // thread gets turns while the call waits. The host echoes the question's id.
    for (int rodada = 0; rodada < 10; ++rodada) {
        hostweb::CanalWeb canal(rodada);
        canal.relogio->cede = true;
        auto &app = canal.aplicacao;
        auto linhas = PecasSelecao();
        TPropriedadesSelResgistro p;
        p.SetListaSelecao(linhas.get());
        hostweb::HostEmThread host(app, [](const ISuperObject &q) {
            EXPECT_EQ(q["tipo"], 5);
            return RespostaSelecao(q["id"].get<double>(), kResultado);
        });
        EXPECT_EQ(app.ExecutaSelRegistro(&p).toStdString(), kResultado);
        // The host thread is joined before the slots are checked.
        host.Espera();
        EXPECT_EQ(app.MensagemWebConfirmacao(), nullptr);
        EXPECT_EQ(app.MensagemPergunta(), nullptr);
    }
}
