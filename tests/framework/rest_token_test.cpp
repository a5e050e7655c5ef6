// The token of the DMS web API and the authenticated request, against a
// scripted HTTPS peer: the form sent for the token, the headers of the request
// that follows, the header list emptied on every way out, and the answers,
// addresses and redirects after which nothing more may be sent.
#include "rest_apoio.h"

#include <QDeadlineTimer>
#include <QThread>

#include <thread>

namespace {

// Neither the password nor the token may show in a message.
void EsperaSemSegredos(const QString &mensagem)
{
    // Plain substring checks, so any message that quotes the password or the scripted token answer
    // fails here.
    EXPECT_FALSE(mensagem.contains("segredo")) << mensagem.toStdString();
    EXPECT_FALSE(mensagem.contains("tk-7Q2")) << mensagem.toStdString();
}

} // namespace

// ObtemToken posts a multipart form to /token on the base and returns token_type and access_token
// joined by a blank.
TEST_F(RESTPeer, ObtemTokenEnviaOFormularioEmOrdem)
{
    PeerHTTPS peer({RespostaToken()});
    EXPECT_EQ(ObtemToken(peer.Base(), "joão", "segredo"), "bearer tk-7Q2");

    const auto pedidos = peer.Pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].Metodo, "POST");
    EXPECT_EQ(pedidos[0].Caminho, "/token");
    EXPECT_FALSE(pedidos[0].TemCabecalho("Authorization"));
    // The form parts are compared as raw bytes, so "joão" must arrive in its UTF-8 form, and their
    // order is fixed: username, password, grant_type.
    const auto partes = pedidos[0].PartesFormulario();
    ASSERT_EQ(partes.size(), 3);
    EXPECT_EQ(partes[0].Nome, "username");
    EXPECT_EQ(partes[0].Valor, "jo\xC3\xA3o");
    EXPECT_EQ(partes[1].Nome, "password");
    EXPECT_EQ(partes[1].Valor, "segredo");
    // Only the headers of the password part are checked: a UTF-8 JSON content type and an 8bit
    // transfer encoding, in this order.
    const QList<QPair<QString, QString>> cabecalhosSenha{
        {"Content-Disposition", "form-data; name=\"password\""},
        {"Content-Type", "application/json; charset=utf-8"},
        {"Content-Transfer-Encoding", "8bit"}};
    EXPECT_EQ(partes[1].Cabecalhos, cabecalhosSenha);
    EXPECT_EQ(partes[2].Nome, "grant_type");
    EXPECT_EQ(partes[2].Valor, "client_credentials");
}

// A token is fetched first; then the request goes to the path joined to the base with a slash,
// carrying Authorization with the token and CodUser with the user code. The token request carries
// neither header.
TEST_F(RESTPeer, RequisicaoAutenticadaLevaTokenECodigoDoUsuario)
{
    PeerHTTPS peer({RespostaToken(), Resposta(200, "{\"nome\":\"Ação\"}")});
    // A header left in the list beforehand goes to neither request, and the list is empty once the
    // call returns.
    ListaCabecalhos = {{"X-Antigo", "fica fora"}};
    EXPECT_EQ(RequisicaoRESTAutenticada(peer.Base(), "Geral/InfoAplicacao/Obter", "GET", "", "joao", "segredo", 42),
              "{\"nome\":\"Ação\"}");
    EXPECT_TRUE(ListaCabecalhos.isEmpty());

    const auto pedidos = peer.Pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].Caminho, "/token");
    EXPECT_FALSE(pedidos[0].TemCabecalho("Authorization"));
    EXPECT_FALSE(pedidos[0].TemCabecalho("CodUser"));
    EXPECT_FALSE(pedidos[0].TemCabecalho("X-Antigo"));
    EXPECT_EQ(pedidos[1].Metodo, "GET");
    EXPECT_EQ(pedidos[1].Caminho, "/Geral/InfoAplicacao/Obter");
    EXPECT_EQ(pedidos[1].Cabecalho("Authorization"), "bearer tk-7Q2");
    EXPECT_EQ(pedidos[1].Cabecalho("CodUser"), "42");
    EXPECT_FALSE(pedidos[1].TemCabecalho("X-Antigo"));
}

// The authenticated request encodes the body as UTF-8 and reads the answer as UTF-8, with
// application/json as content type.
TEST_F(RESTPeer, RequisicaoAutenticadaEscreveELeEmUtf8)
{
    PeerHTTPS peer({RespostaToken(), Resposta(200, "\"A\xC3\xA7\xC3\xA3o\"", "application/json")});
    EXPECT_EQ(RequisicaoRESTAutenticada(peer.Base(), "grava", "POST", "Ação", "joao", "segredo", 0), "\"Ação\"");
    const auto pedidos = peer.Pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[1].Corpo, "A\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(pedidos[1].Cabecalho("Content-Type"), "application/json");
}

// A body that is not a JSON object, or an access_token that is not a string, gives naoJson. A
// missing or empty access_token gives semToken. CR or LF in access_token or token_type gives
// invalido. In each case only the token request is sent.
TEST_F(RESTPeer, RespostaDeTokenInutilizavelParaTudo)
{
    const QString naoJson = "Resposta inválida do serviço de autenticação do DMS.";
    const QString semToken = "O serviço de autenticação do DMS não devolveu o token de acesso.";
    const QString invalido = "O token devolvido pelo serviço de autenticação do DMS tem caracteres inválidos.";
    struct Caso { QByteArray resposta; QString mensagem; };
    const Caso casos[] = {
        {"<html>erro segredo tk-7Q2</html>", naoJson},
        {"[\"tk-7Q2\"]", naoJson},
        {"\"tk-7Q2\"", naoJson},
        {R"({"access_token":{"v":"tk-7Q2"},"token_type":"bearer"})", naoJson},
        {R"({"token_type":"bearer","expires_in":3600})", semToken},
        {R"({"access_token":"","token_type":"bearer"})", semToken},
        {R"({"access_token":"tk-7Q2\r\nX-Injetado: 1","token_type":"bearer"})", invalido},
        {R"({"access_token":"tk-7Q2","token_type":"bearer\nX-Injetado: 1"})", invalido},
    };
    for (const Caso &c : casos) {
        // The second answer would serve a request that must never come; the count of 1 shows it
        // stayed unused.
        PeerHTTPS peer({Resposta(200, c.resposta), Resposta(200, "{}")});
        EXPECT_EQ(MensagemDe([&] { RequisicaoRESTAutenticada(peer.Base(), "dados", "POST", "{}", "joao", "segredo", 1); })
                      .toStdString(),
                  c.mensagem.toStdString())
            << c.resposta.toStdString();
        EXPECT_EQ(peer.Pedidos().size(), 1) << c.resposta.toStdString();
        EXPECT_TRUE(ListaCabecalhos.isEmpty());
    }
}

// A token answer without expires_in, or with it null, is accepted, and the key order does not
// matter.
TEST_F(RESTPeer, RespostaDeTokenSemValidadeServe)
{
    for (const QByteArray &resposta : {QByteArray(R"({"access_token":"tk-7Q2","token_type":"bearer"})"),
                                      QByteArray(R"({"token_type":"bearer","access_token":"tk-7Q2","expires_in":null})")}) {
        PeerHTTPS peer({Resposta(200, resposta)});
        EXPECT_EQ(ObtemToken(peer.Base(), "joao", "segredo"), "bearer tk-7Q2") << resposta.toStdString();
    }
}

// These checks run before any request: an empty or blank base, a scheme other than https, or an
// unknown method each throw their own message and still empty the header list.
TEST_F(RESTPeer, EnderecoEMetodoConferidosAntesDeEnviar)
{
    PeerHTTPS peer({RespostaToken(), Resposta(200, "{}")});
    // Same host and port as the peer but with http, so only the scheme is wrong.
    const QString http = QStringLiteral("http://localhost:%1").arg(peer.Porta());
    struct Caso { QString base; const char *metodo; QString mensagem; };
    const Caso casos[] = {
        {"", "GET", "Endereço da API do DMS não configurado."},
        {"  ", "GET", "Endereço da API do DMS não configurado."},
        {http, "GET", "O endereço deve usar https: " + http},
        {"ftp://localhost/x", "GET", "O endereço deve usar https: ftp://localhost/x"},
        {peer.Base(), "PATCH", "Método HTTP não suportado: PATCH."},
    };
    for (const Caso &c : casos) {
        ListaCabecalhos = {{"X-Antigo", "1"}};
        EXPECT_EQ(MensagemDe([&] { RequisicaoRESTAutenticada(c.base, "x", c.metodo, "{}", "joao", "segredo", 0); }),
                  c.mensagem);
        EXPECT_TRUE(ListaCabecalhos.isEmpty());
    }
    // ObtemToken on its own also refuses a base that is not https.
    EXPECT_EQ(MensagemDe([&] { ObtemToken(http, "joao", "segredo"); }), "O endereço deve usar https: " + http);
    EXPECT_TRUE(peer.Pedidos().isEmpty());
}

// Authenticated redirects are followed only to https on the same host name and port. Any other
// target throws with a message free of password and token, and the list is emptied.
TEST_F(RESTPeer, RedirecionamentoAutenticadoSoParaHttpsNoMesmoServidor)
{
    // Targets that must never be reached: they would get the token, or the
    // password in clear.
    PeerHTTPS semTLS({Resposta(200, "{}"), Resposta(200, "{}")}, PeerHTTPS::Certificado::SemTLS);
    PeerHTTPS outro({Resposta(200, "{}"), Resposta(200, "{}")});
    // pedidos is what the main peer logs: 2 when the redirect answers the request after the token,
    // 1 when it answers the token request itself.
    struct Caso { const char *nome; QList<TRespostaRoteiro> roteiro; int pedidos; };
    const Caso casos[] = {
        {"pedido para http", {RespostaToken(), Redireciona(302, semTLS.Base() + "/x")}, 2},
        {"pedido para http na mesma porta", {RespostaToken(), Redireciona(302, "http://localhost:{port}/x")}, 2},
        {"token para http", {Redireciona(307, semTLS.Base() + "/token"), RespostaToken()}, 1},
        {"pedido para outra porta", {RespostaToken(), Redireciona(302, outro.Base() + "/x")}, 2},
        {"token para outra porta", {Redireciona(307, outro.Base() + "/token"), RespostaToken()}, 1},
        // The certificate also names 127.0.0.1: only the policy stands in the way.
        {"pedido para outro nome do servidor",
         {RespostaToken(), Redireciona(302, "https://127.0.0.1:{port}/x"), Resposta(200, "{}")}, 2},
    };
    for (const Caso &c : casos) {
        PeerHTTPS peer(c.roteiro);
        const QString mensagem =
            MensagemDe([&] { RequisicaoRESTAutenticada(peer.Base(), "dados", "GET", "", "joao", "segredo", 0); });
        EXPECT_FALSE(mensagem.isEmpty()) << c.nome;
        EsperaSemSegredos(mensagem);
        EXPECT_EQ(peer.Pedidos().size(), c.pedidos) << c.nome;
        EXPECT_TRUE(ListaCabecalhos.isEmpty());
    }
    EXPECT_TRUE(semTLS.Pedidos().isEmpty());
    EXPECT_TRUE(outro.Pedidos().isEmpty());

    // A redirect to another path on the same https peer is followed, and the token goes along to
    // it.
    PeerHTTPS peer({RespostaToken(), Redireciona(302, "https://localhost:{port}/novo"), Resposta(200, "\"ok\"")});
    EXPECT_EQ(RequisicaoRESTAutenticada(peer.Base(), "dados", "GET", "", "joao", "segredo", 0), "\"ok\"");
    const auto pedidos = peer.Pedidos();
    ASSERT_EQ(pedidos.size(), 3);
    EXPECT_EQ(pedidos[2].Caminho, "/novo");
    EXPECT_EQ(pedidos[2].Cabecalho("Authorization"), "bearer tk-7Q2");
}

// Whether the token request or the request after it fails, the status reaches the exception and
// StatusRequisicaoREST. Neither message shows a secret, and the list is emptied.
TEST_F(RESTPeer, FalhaDoPedidoAutenticadoEsvaziaALista)
{
    struct Caso { const char *nome; QList<TRespostaRoteiro> roteiro; int status; };
    const Caso casos[] = {
        {"token recusado", {Resposta(401, "{\"erro\":\"senha segredo inválida\"}")}, 401},
        {"pedido com erro", {RespostaToken(), Resposta(500, "{}")}, 500},
    };
    for (const Caso &c : casos) {
        PeerHTTPS peer(c.roteiro);
        try {
            RequisicaoRESTAutenticada(peer.Base(), "dados", "GET", "", "joao", "segredo", 0);
            ADD_FAILURE() << c.nome;
        } catch (const net::EIdHTTPProtocolException &e) {
            EXPECT_EQ(e.ErrorCode(), c.status);
            EsperaSemSegredos(e.Message());
            // ErrorMessage is read as UTF-8 before the check so the raw body is searched too.
            EsperaSemSegredos(QString::fromUtf8(e.ErrorMessage()));
        }
        EXPECT_TRUE(ListaCabecalhos.isEmpty()) << c.nome;
        EXPECT_EQ(StatusRequisicaoREST, c.status);
        // A later plain request carries no stale token.
        PeerHTTPS depois({Resposta(200, "{}")});
        RequisicaoREST(depois.Base() + "/x", "GET", "", true, "application/json");
        EXPECT_FALSE(depois.Pedidos().value(0).TemCabecalho("Authorization")) << c.nome;
    }
}

// No token is kept between calls: each authenticated request fetches its own, so /token comes
// before each /a.
TEST_F(RESTPeer, DoisPedidosAutenticadosDoisTokens)
{
    PeerHTTPS peer({RespostaToken(), Resposta(200, "1"), RespostaToken(), Resposta(200, "2")});
    EXPECT_EQ(RequisicaoRESTAutenticada(peer.Base(), "a", "GET", "", "joao", "segredo", 0), "1");
    EXPECT_EQ(RequisicaoRESTAutenticada(peer.Base(), "a", "GET", "", "joao", "segredo", 0), "2");
    QStringList caminhos;
    for (const auto &p : peer.Pedidos())
        caminhos << p.Caminho;
    EXPECT_EQ(caminhos, (QStringList{"/token", "/a", "/token", "/a"}));
}

TEST_F(RESTPeer, TokenSoVaiNoPedidoQueOPediu)
{
    // The API holds its answer for a while after the token: the plain request
    // to the other host goes out from another thread in that window.
    TRespostaRoteiro lenta = Resposta(200, "\"ok\"");
    // The held answer keeps the authenticated call inside RequisicaoRESTAutenticada while the
    // plain request runs.
    lenta.Atraso = 1.5;
    PeerHTTPS api({RespostaToken(), lenta});
    PeerHTTPS outro({Resposta(200, "{}")}, PeerHTTPS::Certificado::SemTLS);

    QString resultado;
    QString falha;
    std::thread autenticada([&] {
        try {
            resultado = RequisicaoRESTAutenticada(api.Base(), "dados", "GET", "", "joao", "segredo", 42);
        } catch (const std::exception &e) {
            falha = MensagemExcecao(e);
        }
    });
    // Polls every 20 ms until the API has logged both requests, giving up after 30000 ms, so the
    // plain request goes out only once the token is in use.
    const QDeadlineTimer prazo(30000);
    while (api.Pedidos().size() < 2 && !prazo.hasExpired())
        QThread::msleep(20);
    RequisicaoREST(outro.Base() + "/simples", "GET", "", true, "application/json");
    autenticada.join();

    // Failures in the thread are kept as text and checked here, because an exception leaving a
    // std::thread function ends the program.
    EXPECT_TRUE(falha.isEmpty()) << falha.toStdString();
    EXPECT_EQ(resultado, "\"ok\"");
    const auto pedidosApi = api.Pedidos();
    ASSERT_EQ(pedidosApi.size(), 2);
    EXPECT_EQ(pedidosApi[1].Cabecalho("Authorization"), "bearer tk-7Q2");
    EXPECT_EQ(pedidosApi[1].Cabecalho("CodUser"), "42");
    const auto pedidosOutro = outro.Pedidos();
    ASSERT_EQ(pedidosOutro.size(), 1);
    // The plain request sent meanwhile from the test thread carries neither header of the
    // authenticated one.
    EXPECT_FALSE(pedidosOutro[0].TemCabecalho("Authorization"));
    EXPECT_FALSE(pedidosOutro[0].TemCabecalho("CodUser"));
}
