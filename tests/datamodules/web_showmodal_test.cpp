// ShowModalKovra of the five data modules: each asks the web front end for the
// form named by its own class and answers the front end's result.
#include "datamodules/udmGeral.h"
#include "datamodules/udmGeralBD.h"
#include "framework/UAplicacaoWeb.h"
#include "gen_fixture.h"
#include "server/udmGeralBDServer.h"
#include "server/udmGeralServer.h"
#include "support/HostWeb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture whose host clock counts its sleeps and calls AoDormir on each, so a test can post
// front-end answers at chosen moments; the question id is fixed at 4711 for the tests that rely on
// it.
class WebShowModal : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        CriaModulos();
        hostweb::CanalWeb::SorteiaId(4711);
    }
    void TearDown() override
    {
        // Dropping the random generator undoes the fixed id, so later tests draw ids again.
        rtl::SetRandomGenerator(nullptr);
        GenInicio::TearDown();
    }

    std::shared_ptr<hostweb::RelogioHost> relogio = std::make_shared<hostweb::RelogioHost>();
    // The host clock stays installed for the fixture's lifetime and is removed with it.
    rtl::ScopedClock usoRelogio{relogio};
};

} // namespace

TEST_F(WebShowModal, TheGeneralServerModuleAsksForItsFormAndWaitsForItsAnswer)
{
    // A stale answer to another question comes first, then the right one.
    relogio->AoDormir = [this](int sono) {
        if (sono == 1)
            aplicacao.SetMensagemWebConfirmacao(hostweb::Resposta(12, 0, 7));
        if (sono == 3)
            aplicacao.SetMensagemWebConfirmacao(hostweb::Resposta(4711, 0, 6));
    };
    EXPECT_EQ(geral->Servidor()->ShowModalKovra(), 6);
    // Four sleeps: the third posts the matching answer and one more passes before it is seen.
    EXPECT_EQ(relogio->Sonos(), 4) << "one sleep after the answer was seen";
    // The answer that was used is cleared, so it cannot satisfy a later question.
    EXPECT_EQ(aplicacao.MensagemWebConfirmacao(), nullptr);

    const std::string texto = aplicacao.RetornoCallback().toStdString();
    const ISuperObject q = ISuperObject::parse(texto);
    std::vector<std::string> chaves;
    for (auto it = q.begin(); it != q.end(); ++it)
        chaves.push_back(it.key());
    // The question's keys go out in this fixed order; tipo 8 and nomeComponente name the form
    // requested.
    EXPECT_EQ(chaves, (std::vector<std::string>{"Timer", "WebRespondeu", "id", "tipo", "mensagem", "nomeComponente",
                                                "tempoEmSegundo", "dadosSelRegistro"}));
    EXPECT_EQ(q, ISuperObject::parse(R"({"Timer":null,"WebRespondeu":false,"id":4711,"tipo":8,"mensagem":"",
        "nomeComponente":"TdmGeralServer","tempoEmSegundo":0,"dadosSelRegistro":null})"));
}

TEST_F(WebShowModal, EveryModuleNamesItsOwnClass)
{
    struct Caso
    {
        const char *classe;
        std::function<int()> mostra;
    };
    const Caso casos[] = {
        {"TdmConexaoServer", [this] { return conexao->Servidor()->ShowModalKovra(); }},
        {"TdmGeral", [this] { return geral->ShowModalKovra(); }},
        {"TdmGeralServer", [this] { return geral->Servidor()->ShowModalKovra(); }},
        {"TdmGeralBD", [this] { return geralBD->ShowModalKovra(); }},
        {"TdmGeralBDServer", [this] { return geralBD->Servidor()->ShowModalKovra(); }},
    };
    // Each module gets its own id (102 to 106) and answer (2 to 6), so a module that read the
    // previous module's answer would fail.
    int resposta = 1;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.classe);
        ++resposta;
        hostweb::CanalWeb::SorteiaId(100 + resposta);
        aplicacao.SetMensagemWebConfirmacao(hostweb::Resposta(100 + resposta, 0, resposta));
        EXPECT_EQ(c.mostra(), resposta);
        const ISuperObject q = ISuperObject::parse(aplicacao.RetornoCallback().toStdString());
        EXPECT_EQ(q["nomeComponente"], c.classe);
        EXPECT_EQ(q["id"], 100 + resposta);
    }
}
