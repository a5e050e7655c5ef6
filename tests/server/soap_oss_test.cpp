// The GM OSS interface against a scripted peer on 127.0.0.1: RPC/encoded
// requests (encoding style, typed and escaped text parameter, the action
// with the operation's name) and the text answer.
#include "server/ServicosSoap.h"
#include "platform/net/SoapRegistro.h"
#include "server/uIKovraOssGM.h"
#include "soap_apoio.h"

#include <gtest/gtest.h>

using namespace soapteste;

namespace {

// Drives the OSS service proxy against a local scripted peer without TLS and checks both sides of
// each exchange. On the request side it checks the SOAPAction header, the content type, the RPC
// encoding style, and the operation element in the interface namespace with an unqualified,
// xsi-typed and escaped text parameter. On the answer side it checks the string read back. The
// fixture registers the SOAP services before every test so that GetIKovraOssGM and the registry
// lookups find the interface. kNs is the namespace that RespostaOss writes into the peer's answers
// and that the assertions expect on requests.
const QString kNs = QStringLiteral("urn:KovraOssGMIntf-IKovraOssGM");

// Builds the `<operacao>Response` element under the prefix NS1, bound to the same namespace as
// kNs. An empty `retorno` gives a response element with no return child.
QByteArray RespostaOss(const char *operacao, const QByteArray &retorno)
{
    return "<NS1:" + QByteArray(operacao) + "Response xmlns:NS1=\"urn:KovraOssGMIntf-IKovraOssGM\">" + retorno +
           "</NS1:" + operacao + "Response>";
}

class SoapOss : public ::testing::Test
{
protected:
    void SetUp() override { RegistraServicosSoap(); }
};

TEST_F(SoapOss, EnviaAgendamentoGoesRpcEncodedWithItsActionAndReadsTheTextAnswer)
{
    PeerHTTPS peer({RespostaSoap(RespostaOss("EnviaAgendamento", "<return xsi:type=\"xsd:string\">ok</return>"))},
                   PeerHTTPS::Certificado::SemTLS);
    // The argument holds markup and an ampersand, so the test can tell whether it travels as
    // escaped text or as child elements.
    const QString resposta = uIKovraOssGM::GetIKovraOssGM(peer.Base() + "/oss")->EnviaAgendamento("<a>&</a>");

    ASSERT_EQ(peer.Pedidos().size(), 1);
    const TPedidoRecebido pedido = peer.Pedidos()[0];
    EXPECT_EQ(pedido.Cabecalho("SOAPAction"), "\"urn:KovraOssGMIntf-IKovraOssGM#EnviaAgendamento\"");
    EXPECT_EQ(pedido.Cabecalho("Content-Type"), "text/xml; charset=utf-8");
    const No raiz = LeDocumento(pedido.Corpo);
    EXPECT_EQ(raiz["Body"].Atributo(kEnv, "encodingStyle"), "http://schemas.xmlsoap.org/soap/encoding/");
    const No elemento = ConteudoDoCorpo(pedido.Corpo);
    EXPECT_EQ(elemento.nome, "EnviaAgendamento");
    EXPECT_EQ(elemento.ns, kNs);
    const No &parametro = elemento["Parametros"];
    // The operation element carries the interface namespace, while the parameter accessor inside
    // it stays unqualified.
    EXPECT_TRUE(parametro.ns.isEmpty());
    EXPECT_EQ(parametro.texto, "<a>&</a>");
    // LeDocumento hands back unescaped text, so the raw body is searched as well; this proves the
    // characters were written as entity references.
    EXPECT_TRUE(pedido.Corpo.contains("&lt;a&gt;&amp;&lt;/a&gt;"));
    // xsi:type names xsd:string through a prefix bound to the schema namespace.
    const QString tipo = parametro.Atributo(kXsi, "type");
    // The prefix is whatever precedes the colon (for "xsd:string" it is "xsd"). It is not fixed by
    // the test; it only has to be bound on the root to the schema namespace.
    ASSERT_TRUE(tipo.endsWith(":string")) << tipo.toStdString();
    const QString prefixo = tipo.section(':', 0, 0);
    bool ligado = false;
    // Only one of the root's namespace declarations has to bind that prefix to the schema URI.
    for (const auto &d : raiz.declaracoes)
        ligado |= d.prefix() == prefixo && d.namespaceUri() == QLatin1String("http://www.w3.org/2001/XMLSchema");
    EXPECT_TRUE(ligado);

    EXPECT_EQ(resposta, "ok");
}

TEST_F(SoapOss, EnviaConversaoOSCarriesItsOwnNameAndAnAnswerWithoutReturnIsAnError)
{
    PeerHTTPS peer({RespostaSoap(RespostaOss("EnviaConversaoOS", "<return>OS 123</return>")),
                    RespostaSoap(RespostaOss("EnviaConversaoOS", ""))},
                   PeerHTTPS::Certificado::SemTLS);
    const auto servico = uIKovraOssGM::GetIKovraOssGM(peer.Base());
    // This call consumes the first scripted answer, and the call below consumes the second one,
    // whose response element is empty.
    EXPECT_EQ(servico->EnviaConversaoOS("{}"), "OS 123");
    EXPECT_EQ(peer.Pedidos()[0].Cabecalho("SOAPAction"), "\"urn:KovraOssGMIntf-IKovraOssGM#EnviaConversaoOS\"");
    EXPECT_EQ(ConteudoDoCorpo(peer.Pedidos()[0].Corpo).nome, "EnviaConversaoOS");
    // The response element without a return child must raise, and the message must name the
    // missing "return" element.
    const QString mensagem = MensagemDe([&] { servico->EnviaConversaoOS("{}"); });
    EXPECT_TRUE(mensagem.contains("\"return\"")) << mensagem.toStdString();
}

TEST_F(SoapOss, TheInterfaceIsRegisteredWithTheRpcDefaults)
{
    const auto itf = soap::RegistroSoap().Interface("IKovraOssGM");
    ASSERT_TRUE(itf);
    EXPECT_EQ(itf->Namespace, kNs);
    // Zero options and an empty WSDL encoding mark an RPC/encoded interface, in contrast with the
    // document/literal SMS interface.
    EXPECT_EQ(itf->Opcoes, 0u);
    EXPECT_TRUE(itf->CodificacaoWsdl.isEmpty());
}

} // namespace
