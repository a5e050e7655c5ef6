// RequisicaoREST against a scripted HTTPS peer: text encodings both ways,
// what each method sends and returns, the extra headers, redirects, and the
// failures that must reach the caller.
#include "rest_apoio.h"

namespace {

// The bytes that stand for "Ação" when UTF-8 is chosen, with two bytes for each accented letter;
// the Latin-1 cases below use the four-byte form "A\xE7\xE3o" instead.
const QByteArray kAcaoUtf8("A\xC3\xA7\xC3\xA3o");

} // namespace

// For a GET the utf8 switch alone decides how the answer bytes become text: true reads kAcaoUtf8
// back as "Ação", while false reads each byte as one character, so each two-byte letter shows as
// two characters.
TEST_F(RESTPeer, GetLeRespostaNaCodificacaoPedida)
{
    struct Caso { bool utf8; QString esperado; };
    const Caso casos[] = {{true, "Ação"}, {false, "AÃ§Ã£o"}};
    for (const Caso &c : casos) {
        // The declared charset plays no part in a GET answer.
        PeerHTTPS peer({Resposta(200, kAcaoUtf8)});
        EXPECT_EQ(RequisicaoREST(peer.Base() + "/texto", "GET", "", c.utf8, "application/json"), c.esperado)
            << c.utf8;
        const auto pedidos = peer.Pedidos();
        ASSERT_EQ(pedidos.size(), 1);
        EXPECT_EQ(pedidos[0].Metodo, "GET");
        EXPECT_EQ(pedidos[0].Caminho, "/texto");
        EXPECT_EQ(pedidos[0].NomeServidor, "localhost");
        // The fifth argument of RequisicaoREST goes out as the Accept header.
        EXPECT_EQ(pedidos[0].Cabecalho("Accept"), "application/json");
        EXPECT_TRUE(pedidos[0].Corpo.isEmpty());
        // StatusRequisicaoREST holds the status of the last answer, here the scripted 200.
        EXPECT_EQ(StatusRequisicaoREST, 200);
    }
}

// The body text is encoded by the switch, so "Ação" goes out as 6 bytes with UTF-8 and as 4 bytes
// without it, for POST and PUT alike.
TEST_F(RESTPeer, CorpoVaiNaCodificacaoPedida)
{
    struct Caso { const char *metodo; bool utf8; QByteArray bytes; };
    const Caso casos[] = {
        {"POST", true, kAcaoUtf8},
        {"POST", false, QByteArray("A\xE7\xE3o")},
        {"PUT", true, kAcaoUtf8},
        {"PUT", false, QByteArray("A\xE7\xE3o")},
    };
    for (const Caso &c : casos) {
        PeerHTTPS peer({Resposta(200, "{}")});
        RequisicaoREST(peer.Base() + "/grava", c.metodo, "Ação", c.utf8, "application/json");
        const auto pedidos = peer.Pedidos();
        ASSERT_EQ(pedidos.size(), 1);
        EXPECT_EQ(pedidos[0].Metodo, c.metodo);
        // Comparing hex dumps makes a failure show the bytes one by one instead of raw text.
        EXPECT_EQ(pedidos[0].Corpo.toHex(' '), c.bytes.toHex(' ')) << c.metodo << c.utf8;
        // For POST and PUT the fifth argument also becomes Content-Type.
        EXPECT_EQ(pedidos[0].Cabecalho("Content-Type"), "application/json");
    }
}

// Unlike a GET, a POST or PUT answer is decoded by the charset in its Content-Type. The charset
// matches with any case and with or without quotes, and UTF-8 is used when none is given. Every
// case passes false and still reads "Ação".
TEST_F(RESTPeer, RespostaDePostEPutSegueOCharsetDeclarado)
{
    struct Caso { const char *metodo; QString tipo; QByteArray corpo; };
    const Caso casos[] = {
        {"POST", "application/json; charset=utf-8", kAcaoUtf8},
        {"POST", "application/json", kAcaoUtf8},  // none declared: UTF-8
        {"POST", "text/plain; charset=windows-1252", QByteArray("A\xE7\xE3o")},
        {"PUT", "text/plain; Charset=\"ISO-8859-1\"", QByteArray("A\xE7\xE3o")},
        {"PUT", "application/json", kAcaoUtf8},
    };
    for (const Caso &c : casos) {
        PeerHTTPS peer({Resposta(200, c.corpo, c.tipo)});
        // The switch only chooses the encoding of the body sent.
        EXPECT_EQ(RequisicaoREST(peer.Base() + "/r", c.metodo, "{}", false, "application/json"), "Ação")
            << c.metodo << " " << c.tipo.toStdString();
    }
}

// DELETE drops the body it is given and returns an empty string, even though the peer answered
// with a JSON body.
TEST_F(RESTPeer, DeleteNaoEnviaCorpoERetornaVazio)
{
    PeerHTTPS peer({Resposta(200, "{\"apagado\":true}")});
    EXPECT_EQ(RequisicaoREST(peer.Base() + "/item/7", "DELETE", "{\"x\":1}", true, "application/json"), "");
    const auto pedidos = peer.Pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].Metodo, "DELETE");
    EXPECT_EQ(pedidos[0].Caminho, "/item/7");
    EXPECT_TRUE(pedidos[0].Corpo.isEmpty());
}

// When a QByteArray is passed last, the answer bytes go into it untouched and the returned text is
// empty; the explicit length 6 keeps the zero byte inside both arrays.
TEST_F(RESTPeer, RespostaEmStreamDeGetEPost)
{
    for (const char *metodo : {"GET", "POST"}) {
        PeerHTTPS peer({Resposta(200, QByteArray("\x89PNG\x00\x01", 6), "image/png")});
        QByteArray stream;
        EXPECT_EQ(RequisicaoREST(peer.Base() + "/logo", metodo, "", true, "application/json", &stream), "");
        EXPECT_EQ(stream, QByteArray("\x89PNG\x00\x01", 6)) << metodo;
    }
}

// Method names are matched with their case, so "get" fails like PATCH and the empty name, each
// quoted in the message, and nothing reaches the peer.
TEST_F(RESTPeer, MetodoDesconhecidoFalhaSemEnviarNada)
{
    PeerHTTPS peer({Resposta(200, "{}")});
    // One peer serves all three calls, since none of them may send anything.
    for (const char *metodo : {"PATCH", "get", ""}) {
        EXPECT_EQ(MensagemDe([&] { RequisicaoREST(peer.Base() + "/x", metodo, "{}", true, "application/json"); }),
                  QStringLiteral("Método HTTP não suportado: %1.").arg(metodo));
    }
    EXPECT_TRUE(peer.Pedidos().isEmpty());
}

// Entries of ListaCabecalhos with an empty name or an empty value are skipped while the others are
// sent. The nameless one has no name to look up, so the loop checks it by its value.
TEST_F(RESTPeer, CabecalhosExtrasSemNomeOuValorNaoVao)
{
    PeerHTTPS peer({Resposta(200, "{}")});
    ListaCabecalhos = {{"X-Empresa", "1"}, {"X-Vazio", ""}, {"", "sem-nome"}, {"X-Revenda", "2"}};
    RequisicaoREST(peer.Base() + "/x", "GET", "", true, "application/json");
    const auto pedidos = peer.Pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].Cabecalho("X-Empresa"), "1");
    EXPECT_EQ(pedidos[0].Cabecalho("X-Revenda"), "2");
    EXPECT_FALSE(pedidos[0].TemCabecalho("X-Vazio"));
    for (const auto &[nome, valor] : pedidos[0].Cabecalhos)
        EXPECT_NE(valor, "sem-nome") << nome.toStdString();
}

// A value holding CR, LF or DEL makes the request throw EFalhaHTTP before anything is sent, so no
// header line can be split in two.
TEST_F(RESTPeer, CabecalhoComQuebraDeLinhaNaoSaiNemInjetaOutro)
{
    PeerHTTPS peer({Resposta(200, "{}")});
    for (const QString &valor : {QString("a\r\nX-Injetado: 1"), QString("a\nb"), QString("a\x7f")}) {
        ListaCabecalhos = {{"X-Valor", valor}};
        EXPECT_THROW(RequisicaoREST(peer.Base() + "/x", "GET", "", true, "application/json"), net::EFalhaHTTP);
    }
    EXPECT_TRUE(peer.Pedidos().isEmpty());
}

// 302 and 303 turn the method into GET and drop the body; 307 and 308 keep both the method and the
// "{}" body.
TEST_F(RESTPeer, RedirecionamentoParaOutroCaminhoESeguido)
{
    struct Caso { int status; const char *metodo; const char *metodoFinal; bool corpoFinal; };
    const Caso casos[] = {
        {302, "GET", "GET", false},
        {302, "POST", "GET", false},  // as browsers do
        {303, "PUT", "GET", false},
        {307, "POST", "POST", true},
        {308, "PUT", "PUT", true},
    };
    for (const Caso &c : casos) {
        // The redirect target is the same peer, so both requests show in its log, and the second
        // one keeps the query.
        PeerHTTPS peer({Redireciona(c.status, "https://localhost:{port}/destino?p=1"), Resposta(200, "\"ok\"")});
        EXPECT_EQ(RequisicaoREST(peer.Base() + "/origem", c.metodo, "{}", true, "application/json"), "\"ok\"");
        const auto pedidos = peer.Pedidos();
        ASSERT_EQ(pedidos.size(), 2) << c.status;
        EXPECT_EQ(pedidos[1].Caminho, "/destino?p=1");
        EXPECT_EQ(pedidos[1].Metodo, c.metodoFinal) << c.status << c.metodo;
        EXPECT_EQ(pedidos[1].Corpo == "{}", c.corpoFinal) << c.status << c.metodo;
    }
}

// A plain, unauthenticated request may follow a redirect from HTTPS to plain HTTP, and the SemTLS
// peer gives the answer.
TEST_F(RESTPeer, CaminhoSemAutenticacaoSegueRedirecionamentoParaHttp)
{
    PeerHTTPS semTLS({Resposta(200, "\"claro\"")}, PeerHTTPS::Certificado::SemTLS);
    PeerHTTPS peer({Redireciona(302, semTLS.Base() + "/publico")});
    EXPECT_EQ(RequisicaoREST(peer.Base() + "/x", "GET", "", true, "application/json"), "\"claro\"");
    EXPECT_EQ(semTLS.Pedidos().value(0).Caminho, "/publico");
}

TEST_F(RESTPeer, RedirecionamentoSemFimFalha)
{
    QList<TRespostaRoteiro> roteiro;
    // Twenty redirects are scripted so the peer never runs out before the client gives up.
    for (int i = 0; i < 20; ++i)
        roteiro.append(Redireciona(302, "https://localhost:{port}/volta"));
    PeerHTTPS peer(roteiro);
    EXPECT_THROW(RequisicaoREST(peer.Base() + "/volta", "GET", "", true, "application/json"), net::EFalhaHTTP);
    EXPECT_EQ(peer.Pedidos().size(), 16);  // the first and fifteen redirects
}

// An error status throws EIdHTTPProtocolException carrying the code, a status line as message and
// the raw answer body, and StatusRequisicaoREST keeps the code after the throw.
TEST_F(RESTPeer, StatusDeErroChegaAoChamadorComOStatus)
{
    struct Caso { int status; QString mensagem; };
    const Caso casos[] = {{500, "HTTP/1.0 500 Internal Server Error"}, {404, "HTTP/1.0 404 Not Found"}};
    for (const Caso &c : casos) {
        PeerHTTPS peer({Resposta(c.status, "{\"erro\":\"detalhe do servidor\"}")});
        try {
            RequisicaoREST(peer.Base() + "/x", "POST", "{}", true, "application/json");
            ADD_FAILURE() << "no exception for " << c.status;
        } catch (const net::EIdHTTPProtocolException &e) {
            EXPECT_EQ(e.ErrorCode(), c.status);
            EXPECT_EQ(e.Message(), c.mensagem);
            EXPECT_EQ(e.ErrorMessage(), "{\"erro\":\"detalhe do servidor\"}");
        }
        EXPECT_EQ(StatusRequisicaoREST, c.status);
    }
}

// Every failure here throws EFalhaHTTP and sets StatusRequisicaoREST to -1.
TEST_F(RESTPeer, FalhasDeConexaoChegamAoChamador)
{
    // A port nobody listens on any more.
    quint16 portaFechada = 0;
    {
        // The peer is built and destroyed inside the block, so its port is known and then closed.
        PeerHTTPS encerrado({});
        portaFechada = encerrado.Porta();
    }

    PeerHTTPS estranho({Resposta(200, "{}")}, PeerHTTPS::Certificado::Estranho);
    // The answer is held for Atraso so that the 500 set as total time-out in that case runs out
    // first.
    PeerHTTPS lento({[] { auto r = Resposta(200, "{}"); r.Atraso = 3; return r; }()});
    PeerHTTPS confiavel({Resposta(200, "{}")});
    PeerHTTPS outroNome({Resposta(200, "{}")}, PeerHTTPS::Certificado::OutroNome);

    struct Caso { const char *nome; QString url; int tempoTotal; bool semCA; };
    const Caso casos[] = {
        {"certificado que ninguém confia", estranho.Base() + "/x", 0, false},
        {"recusada", QStringLiteral("https://127.0.0.1:%1/x").arg(portaFechada), 0, false},
        {"tempo total esgotado", lento.Base() + "/x", 500, false},
        // Without the CA setting the system store alone decides.
        {"só o repositório do sistema", confiavel.Base() + "/x", 0, true},
        // A trusted certificate, but for another name.
        {"nome que o certificado não tem", outroNome.Base() + "/x", 0, false},
    };
    for (const Caso &c : casos) {
        net::TCustomIdHTTP::DefineTempoLimiteTotal(c.tempoTotal);
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(c.semCA ? QString() : PeerHTTPS::CertificadosConfiaveis());
        // Reset before each call so a -1 cannot be left over from an earlier case.
        StatusRequisicaoREST = 0;
        EXPECT_THROW(RequisicaoREST(c.url, "GET", "", true, "application/json"), net::EFalhaHTTP) << c.nome;
        EXPECT_EQ(StatusRequisicaoREST, -1) << c.nome;
    }
    // The CA and host-name failures stop the connection before any request is logged by those
    // peers.
    EXPECT_TRUE(confiavel.Pedidos().isEmpty());
    EXPECT_TRUE(outroNome.Pedidos().isEmpty());
}

// At most one pair of quotes is removed, and only when the text starts and ends with one; a lone
// quote or "" gives empty. Written \r\n pairs become real CR LF, while a lone written \n stays as
// it is.
TEST(TrataRetornoKovraDMS, AspasEQuebrasDeLinha)
{
    struct Caso { QString entrada, esperado; };
    const Caso casos[] = {
        {R"("linha 1\r\nlinha 2")", "linha 1\r\nlinha 2"},
        {R"("so no inicio\r\n)", "\"so no inicio\r\n"},
        {R"(so no fim\r\n")", "so no fim\r\n\""},
        {R"("a "interna" \n fica")", R"(a "interna" \n fica)"},
        {R"(""x"")", R"("x")"},  // one pair only
        {"", ""},
        {"\"", ""},
        {"\"\"", ""},
        {R"(\r\n\r\n)", "\r\n\r\n"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TrataRetornoKovraDMS(c.entrada), c.esperado) << c.entrada.toStdString();
}

// In the path actually sent, the accented letter goes as its UTF-8 percent escapes and the blank
// as %20.
TEST_F(RESTPeer, EnderecoComAcentoEEspacoVaiCodificado)
{
    PeerHTTPS peer({Resposta(200, "{}")});
    RequisicaoREST(peer.Base() + "/busca?nome=João Silva", "GET", "", true, "application/json");
    EXPECT_EQ(peer.Pedidos().value(0).Caminho, "/busca?nome=Jo%C3%A3o%20Silva");
}
