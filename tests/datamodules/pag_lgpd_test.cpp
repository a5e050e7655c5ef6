// The LGPD data-sharing log of TdmGeral: batches opened by key, entries with
// their send time and personal data, and the send to the web API's
// "/GerLogLgpd/Gravar" through a scripted HTTPS peer, which keeps a batch that
// could not be sent.
#include "gen_fixture.h"

#include "framework/BrevikUtils.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "support/PeerHTTPS.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Tests the LGPD log of TdmGeral: CriaLogLgpd opens a batch under an integer key in LogContainer,
// AdicionaLogLgpd appends an entry stamped with the current clock time, and EnviaLogLgpd posts a
// whole batch to "/GerLogLgpd/Gravar". The fixture pins the clock so each DataEnvio is
// predictable, and trusts the certificates of PeerHTTPS so a local peer can answer the send. Each
// peer is given its answers in order: the first goes to the token request, the second to the POST.
// Lote reads a batch back through its own ToJson, so tests can inspect entries without sending
// them.
TRespostaRoteiro RespostaTokenLgpd()
{
    // The answer each peer gives first; its token_type and access_token come back in the POST's
    // Authorization header as "bearer tk-7Q2".
    return Resposta(200, R"({"access_token":"tk-7Q2","expires_in":3600,"token_type":"bearer"})");
}

class PagLgpd : public GenInicio
{
protected:
    // Everything the log and the send read from the application is set before Inicia, which runs
    // last and must succeed before any test goes on.
    void SetUp() override
    {
        GenInicio::SetUp();
        // Lets the HTTPS client accept the local peer's certificate; TearDown clears the setting
        // so later tests do not inherit it.
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(PeerHTTPS::CertificadosConfiaveis());
        aplicacao.SetDiretorioPrograma(pasta.path());
        aplicacao.SetLoginUsuario(QStringLiteral("joao"));
        aplicacao.SetsPbSenhaUsuario(QStringLiteral("segredo"));
        ASSERT_TRUE(Inicia());
    }

    void TearDown() override
    {
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(QString());
        GenInicio::TearDown();
    }

    // The entries of batch `chave` as the web API would receive them.
    Json Lote(int chave) const
    {
        // Goes through ToJson and a reparse, so tests compare values rather than text layout; the
        // key must already be in LogContainer.
        return Json::parse(TextoJSON(geral->LogContainer->at(chave)->ToJson()).toStdString());
    }

    void Adiciona(int chave, int cliente, const QString &dados)
    {
        // Company 1, dealership 2 and user 3 reach the Capa as Empresa, Revenda and Usuario; the
        // next two texts become Processo and TipoDeInformacao, and the institution and its tax
        // number go to the Item.
        geral->AdicionaLogLgpd(chave, 1, 2, 3, cliente, QStringLiteral("Financiamento"), QStringLiteral("Cadastro"),
                               QStringLiteral("Banco X"), QStringLiteral("12.345.678/0001-90"), dados);
    }

    QTemporaryDir pasta;
    // Read at each AdicionaLogLgpd; tests move it with Set to stamp later entries, and the
    // expected DataEnvio texts are this instant formatted.
    std::shared_ptr<rtl::FixedClock> hora =
        std::make_shared<rtl::FixedClock>(rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    // Installs hora as the clock while the fixture lives; declared after hora, it is built after
    // it and destroyed before it.
    rtl::ScopedClock relogio{hora};
};

} // namespace

TEST_F(PagLgpd, LoteNuncaAbertoNaoRegistraNemEnvia)
{
    // With no batch ever opened LogContainer is null: sending fails, and an entry is dropped
    // instead of opening a batch.
    EXPECT_FALSE(geral->EnviaLogLgpd(1));
    Adiciona(1, 9, QString());
    EXPECT_EQ(geral->LogContainer, nullptr);
    EXPECT_FALSE(geral->EnviaLogLgpd(1));

    // With another batch open, an entry opens its own batch.
    geral->CriaLogLgpd(2);
    Adiciona(1, 9, QString());
    ASSERT_NE(geral->LogContainer, nullptr);
    // Two batches now: key 2 empty, and key 1 holding the one entry that opened it.
    EXPECT_EQ(geral->LogContainer->size(), 2u);
    EXPECT_EQ(geral->LogContainer->at(1)->Filtro.size(), 1u);
    EXPECT_TRUE(geral->LogContainer->at(2)->Filtro.empty());
    // Opening again keeps what the batch holds.
    geral->CriaLogLgpd(1);
    EXPECT_EQ(geral->LogContainer->at(1)->Filtro.size(), 1u);

    // A batch without entries sends nothing and goes.
    EXPECT_FALSE(geral->EnviaLogLgpd(2));
    // The empty batch is removed, while LogContainer stays because batch 1 remains.
    EXPECT_EQ(geral->LogContainer->count(2), 0u);
}

TEST_F(PagLgpd, DadosEnviadosEDataDeEnvio)
{
    // The seven fields go out under fixed keys in argument order, with the embedded quotes escaped
    // as JSON requires.
    EXPECT_EQ(geral->MontaDadosEnviadosLgpd("Ana \"Bia\"", "Rua A, 1", "Curitiba", "Centro", "PR", "80000-000",
                                            "41 9999-0000"),
              R"({"Nome":"Ana \"Bia\"","Endereco":"Rua A, 1","Cidade":"Curitiba","Bairro":"Centro","UF":"PR",)"
              R"("Cep":"80000-000","Telefone":"41 9999-0000"})");

    geral->CriaLogLgpd(5);
    const QString dados = geral->MontaDadosEnviadosLgpd("Ana", "", "", "", "PR", "", "");
    // Each case appends one entry to batch 5; dados is how many objects DadosEnviados must hold:
    // one for the text built above, none for text that is empty, not JSON, an array, or an object
    // with a non-string field.
    struct Caso
    {
        const char *nome;
        QString texto;
        int dados;
    } casos[] = {
        {"modelo", dados, 1},
        {"vazio", QString(), 0},
        {"não é JSON", QStringLiteral("Ana;Rua A"), 0},
        {"JSON de outra forma", QStringLiteral("[1, 2]"), 0},
        {"campo de outro tipo", QStringLiteral(R"({"Nome": {"x": 1}})"), 0},
    };
    int n = 0;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        Adiciona(5, 9, caso.texto);
        // n++ picks the entry just added, since each Adiciona appends at the end.
        const Json item = Lote(5)["Filtro"][n++]["Item"];
        EXPECT_EQ(item["DadosEnviados"].size(), std::size_t(caso.dados));
        EXPECT_EQ(item["Instituicao"], "Banco X");
    }
    EXPECT_EQ(Lote(5)["Filtro"][0]["Item"]["DadosEnviados"][0]["UF"], "PR");
    EXPECT_EQ(Lote(5)["Filtro"][0]["Capa"]["DataEnvio"], "2024-03-05 14:07:09");

    // At midnight the time is left out.
    hora->Set(rtl::EncodeDateTime(2024, 3, 5, 0, 0, 0, 0));
    Adiciona(5, 9, QString());
    // Index n is now the sixth entry, the one after the five cases; at exactly midnight only the
    // date part is written.
    EXPECT_EQ(Lote(5)["Filtro"][n]["Capa"]["DataEnvio"], "2024-03-05");
}

TEST_F(PagLgpd, EnviaOLoteUmaVezComAsEntradasEmOrdem)
{
    PeerHTTPS peer({RespostaTokenLgpd(), Resposta(200, "\"ok\"")});
    aplicacao.SetAPIKovraDMS(peer.Base());
    geral->CriaLogLgpd(7);
    Adiciona(7, 9, geral->MontaDadosEnviadosLgpd("Ana", "Rua A, 1", "Curitiba", "Centro", "PR", "80000-000", "41"));
    hora->Set(rtl::EncodeDateTime(2024, 3, 5, 14, 8, 0, 0));
    geral->AdicionaLogLgpd(7, 1, 2, 3, 10, "Seguro", "Contato", "Seguradora Y", "98.765.432/0001-10", "");

    // Sending the only batch removes it, and with nothing left LogContainer is back to null.
    EXPECT_TRUE(geral->EnviaLogLgpd(7));
    EXPECT_EQ(geral->LogContainer, nullptr);
    EXPECT_FALSE(geral->EnviaLogLgpd(7));  // sent at most once

    const auto pedidos = peer.Pedidos();
    // One token request and one POST carry the whole batch.
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[1].Metodo, "POST");
    EXPECT_EQ(pedidos[1].Caminho, "/GerLogLgpd/Gravar");
    EXPECT_EQ(pedidos[1].Cabecalho("Authorization"), "bearer tk-7Q2");
    const Json corpo = Json::parse(pedidos[1].Corpo.toStdString());
    // Entries keep insertion order, each with the time taken when it was added (14:07:09 and
    // 14:08:00); Sequencia is 0 in both, and an empty data text gives an empty DadosEnviados
    // array.
    EXPECT_EQ(corpo.dump(),
              R"({"Filtro":[)"
              R"({"Capa":{"Sequencia":0,"Empresa":1,"Revenda":2,"Usuario":3,"DataEnvio":"2024-03-05 14:07:09",)"
              R"("Cliente":9,"Processo":"Financiamento"},)"
              R"("Item":{"DadosEnviados":[{"Nome":"Ana","Endereco":"Rua A, 1","Cidade":"Curitiba","Bairro":"Centro",)"
              R"("UF":"PR","Cep":"80000-000","Telefone":"41"}],"Instituicao":"Banco X","Cnpj":"12.345.678/0001-90",)"
              R"("TipoDeInformacao":"Cadastro"}},)"
              R"({"Capa":{"Sequencia":0,"Empresa":1,"Revenda":2,"Usuario":3,"DataEnvio":"2024-03-05 14:08:00",)"
              R"("Cliente":10,"Processo":"Seguro"},)"
              R"("Item":{"DadosEnviados":[],"Instituicao":"Seguradora Y","Cnpj":"98.765.432/0001-10",)"
              R"("TipoDeInformacao":"Contato"}}]})");
}

TEST_F(PagLgpd, EnvioQueFalhaGuardaOLoteParaDepois)
{
    // The peer lives only inside the braces, so nothing serves its port when the first send runs.
    quint16 portaFechada = 0;
    {
        PeerHTTPS encerrado({});
        portaFechada = encerrado.Porta();
    }
    geral->CriaLogLgpd(7);
    geral->CriaLogLgpd(8);
    Adiciona(7, 9, QString());
    Adiciona(8, 11, QString());

    // The peer is down; then it answers an error status.
    aplicacao.SetAPIKovraDMS(QStringLiteral("https://localhost:%1").arg(portaFechada));
    // An unreachable address fails the send and keeps the batch.
    EXPECT_FALSE(geral->EnviaLogLgpd(7));
    PeerHTTPS falho({RespostaTokenLgpd(), Resposta(500, "{}")});
    aplicacao.SetAPIKovraDMS(falho.Base());
    // A 500 answer to the POST fails the same way and keeps the entry.
    EXPECT_FALSE(geral->EnviaLogLgpd(7));
    ASSERT_NE(geral->LogContainer, nullptr);
    ASSERT_EQ(geral->LogContainer->at(7)->Filtro.size(), 1u);

    // The batch goes on growing and is sent whole later; the other batch stays.
    Adiciona(7, 12, QString());
    PeerHTTPS peer({RespostaTokenLgpd(), Resposta(200, "{}")});
    aplicacao.SetAPIKovraDMS(peer.Base());
    // The retry sends both entries, the one that failed twice and the one added since, in that
    // order.
    EXPECT_TRUE(geral->EnviaLogLgpd(7));
    ASSERT_EQ(peer.Pedidos().size(), 2);
    const Json corpo = Json::parse(peer.Pedidos()[1].Corpo.toStdString());
    ASSERT_EQ(corpo["Filtro"].size(), 2u);
    EXPECT_EQ(corpo["Filtro"][1]["Capa"]["Cliente"], 12);
    ASSERT_NE(geral->LogContainer, nullptr);
    // Only the sent batch goes; batch 8 keeps LogContainer alive.
    EXPECT_EQ(geral->LogContainer->count(7), 0u);
    EXPECT_EQ(geral->LogContainer->count(8), 1u);
}
