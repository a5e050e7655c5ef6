// The SMS gateway binding against a scripted peer on 127.0.0.1: what each
// call posts (action, content type, the request element and exactly the
// fields that were set), how answers, lists and faults come back, and what a
// broken or missing answer raises.
#include "platform/net/CustomIdHTTP.h"
#include "platform/net/SoapInvocador.h"
#include "server/Human_Sms.h"
#include "server/ServicosSoap.h"
#include "soap_apoio.h"

#include <QScopeGuard>
#include <QTimeZone>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace Human_Sms;
using namespace soapteste;

namespace {

// Exercises the SMS binding through the SOAP invoker against a local scripted peer without TLS.
// Each test builds request objects, calls one operation of GetSmsService, and then inspects two
// things: what the peer recorded (method, path, headers, body element, child names and namespaces)
// and the decoded result or the exception raised. The literal serialization rules are also checked
// directly on TInvocadorSoap::MontaEnvelope. The type registry is queried for the XML names, the
// namespace and the literal option of the binding's classes. One test lowers the answer's element
// cap, and a scope guard restores the default.
class SoapSms : public ::testing::Test
{
protected:
    void SetUp() override { RegistraServicosSoap(); }
    // Member initializers run when the fixture is constructed, so this value is read before SetUp
    // calls RegistraServicosSoap for the test.
    const QString ns = ConfiguracaoServicosSoap().NamespaceSms;
};

// Fills only the two fields that a send request always writes. Setto_ fills the field that appears
// on the wire as the `to` element.
std::unique_ptr<sendSmsReq> PedidoSimples()
{
    auto r = std::make_unique<sendSmsReq>();
    r->Setto_(QStringLiteral("5511999990000"));
    r->Setmsg(QStringLiteral("Olá"));
    return r;
}

TEST_F(SoapSms, SendSmsPostsOnlyToAndMsgUnqualifiedInsideThePrefixedRequestElement)
{
    PeerHTTPS peer({RespostaSoap("<ns:sendSmsResp xmlns:ns=\"" + ns.toUtf8() +
                                 "\"><status>00</status><statusMessage>Ok</statusMessage></ns:sendSmsResp>")},
                   PeerHTTPS::Certificado::SemTLS);
    const auto resposta = GetSmsService(peer.Base() + "/sms")->sendSms(*PedidoSimples());

    ASSERT_EQ(peer.Pedidos().size(), 1);
    const TPedidoRecebido pedido = peer.Pedidos()[0];
    EXPECT_EQ(pedido.Metodo, "POST");
    EXPECT_EQ(pedido.Caminho, "/sms");
    // The document/literal operations post an empty quoted action, unlike the RPC interface, which
    // posts "namespace#operation".
    EXPECT_EQ(pedido.Cabecalho("SOAPAction"), "\"\"");
    EXPECT_EQ(pedido.Cabecalho("Content-Type"), "text/xml; charset=utf-8");
    const No elemento = ConteudoDoCorpo(pedido.Corpo);
    EXPECT_EQ(elemento.nome, "sendSmsReq");
    EXPECT_EQ(elemento.ns, ns);
    // The request element must carry a prefix bound to the SMS namespace, while every child
    // checked below stays unqualified.
    EXPECT_FALSE(elemento.prefixo.isEmpty());
    EXPECT_EQ(elemento.Nomes(), QStringList({"to", "msg"}));
    for (const No &f : elemento.filhos)
        EXPECT_TRUE(f.ns.isEmpty()) << f.nome.toStdString();
    EXPECT_EQ(elemento["to"].texto, "5511999990000");
    EXPECT_EQ(elemento["msg"].texto, QStringLiteral("Olá"));

    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status(), "00");
    EXPECT_EQ(resposta->statusMessage(), "Ok");
    // The answer had no statusDetail, so its _Specified flag stays false rather than the field
    // holding an empty string.
    EXPECT_FALSE(resposta->statusDetail_Specified());
}

// Each case: the argument of a literal call and the children its body
// element must have, in order (text of the first one where it matters).
struct CasoEscrita
{
    const char *nome;
    // Builds a fresh argument for each case. The returned pointer keeps ownership while the
    // envelope is built from its raw pointer.
    std::function<std::unique_ptr<soap::TRemotable>()> monta;
    QString elemento;
    QStringList filhos;
    // Compared only when the element has children. An empty string means the first field was
    // written with no text.
    QString textoPrimeiro;
};

TEST_F(SoapSms, LiteralBodiesWriteRequiredFieldsAlwaysAndOptionalOnesOnlyOnceSet)
{
    // Required fields are written even when never set or set empty: id for cancel and status, to
    // and msg for a send, status for getMoResp. Optional ones appear only after their setter ran,
    // so getMoReq writes just mobile or just startPeriod, whichever was set.
    const QList<CasoEscrita> casos = {
        {"cancel com id vazio", [] {
             auto r = std::make_unique<cancelSmsReq>();
             r->Setid(QString());
             return r;
         }, "cancelSmsReq", {"id"}, ""},
        {"status sem id definido", [] { return std::make_unique<getStatusSmsReq>(); }, "getStatusSmsReq", {"id"}, ""},
        {"getMoResp sem mos", [] {
             auto r = std::make_unique<getMoResp>();
             r->Setstatus("00");
             return r;
         }, "getMoResp", {"status"}, "00"},
        {"getMoReq sem datas", [] {
             auto r = std::make_unique<getMoReq>();
             r->Setmobile("5511");
             return r;
         }, "getMoReq", {"mobile"}, "5511"},
        {"getMoReq com início", [] {
             auto r = std::make_unique<getMoReq>();
             r->SetstartPeriod(std::make_unique<soap::TXSDateTime>(
                 QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone(-3 * 3600))));
             return r;
         }, "getMoReq", {"startPeriod"}, "2026-03-01T10:00:00.000-03:00"},
        {"envio com opção e codificação", [] {
             auto r = PedidoSimples();
             r->SetcallbackOption(callbackOption::FINAL);
             r->SetdataCoding(8);
             // Although this setter runs last, from is written first: children follow the type's
             // field order, not the order in which setters were called.
             r->Setfrom("Loja");
             return r;
         }, "sendSmsReq", {"from", "to", "msg", "callbackOption", "dataCoding"}, "Loja"},
        {"envio sem campos obrigatórios", [] { return std::make_unique<sendSmsReq>(); }, "sendSmsReq",
         {"to", "msg"}, ""},
    };
    for (const CasoEscrita &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto argumento = caso.monta();
        // The envelope is built directly, with an operation named "x" and no endpoint, so only the
        // argument's serialization is under test. The body element is named after the argument's
        // type.
        const No elemento = ConteudoDoCorpo(soap::TInvocadorSoap("SmsService", QString())
                                                .MontaEnvelope("x", {{"argumento", argumento.get()}}));
        EXPECT_EQ(elemento.nome, caso.elemento);
        EXPECT_EQ(elemento.Nomes(), caso.filhos);
        if (!elemento.filhos.empty())
            EXPECT_EQ(elemento.filhos.front().texto, caso.textoPrimeiro);
    }
}

TEST_F(SoapSms, GetMoResponseWithTwoMoGivesTwoItemsKeepingTheWhole64BitId)
{
    PeerHTTPS peer({RespostaSoap("<ns:getMoResp xmlns:ns=\"" + ns.toUtf8() +
                                 "\"><status>00</status><mos>"
                                 "<mo><id>9007199254740993</id><dateReceived>2026-03-01T10:00:00-03:00</dateReceived>"
                                 "<body>SIM</body></mo>"
                                 "<mo><id>2</id><mobile>5511988887777</mobile></mo>"
                                 "</mos></ns:getMoResp>")},
                   PeerHTTPS::Certificado::SemTLS);
    getMoReq pedido;
    pedido.Setid("lote-1");
    const auto resposta = GetSmsService(peer.Base())->getMo(pedido);

    ASSERT_TRUE(resposta);
    ASSERT_EQ(resposta->mos().size(), 2u);
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot represent, so it only comes
    // back intact if the id is read as a 64-bit integer.
    EXPECT_EQ(resposta->mos()[0]->id(), Q_INT64_C(9007199254740993));
    ASSERT_TRUE(resposta->mos()[0]->dateReceived());
    // The answer's -03:00 offset moves 10:00 local to 13:00 UTC.
    EXPECT_EQ(resposta->mos()[0]->dateReceived()->AsDateTime().toUTC(),
              QDateTime(QDate(2026, 3, 1), QTime(13, 0), Qt::UTC));
    EXPECT_EQ(resposta->mos()[0]->body(), "SIM");
    EXPECT_EQ(resposta->mos()[1]->mobile(), "5511988887777");
    // The second mo had no dateReceived, so its flag stays unset instead of holding a default
    // time.
    EXPECT_FALSE(resposta->mos()[1]->dateReceived_Specified());
}

TEST_F(SoapSms, SendSmsMultiWritesOneSendSmsReqPerRequestWithoutWrapperAndReadsTheList)
{
    PeerHTTPS peer({RespostaSoap("<ns:sendSmsMultiResp xmlns:ns=\"" + ns.toUtf8() +
                                 "\"><sendSmsResp><status>00</status></sendSmsResp>"
                                 "<sendSmsResp><status>10</status><statusMessage>Inválido</statusMessage>"
                                 "</sendSmsResp></ns:sendSmsMultiResp>")},
                   PeerHTTPS::Certificado::SemTLS);
    sendSmsMultiReq pedido;
    soap::TLista<sendSmsRequest2> lista;
    for (const char *numero : {"5511911110000", "5511922220000"}) {
        auto r = std::make_unique<sendSmsRequest>();
        r->Setto_(numero);
        r->Setmsg("Revisão agendada");
        lista.push_back(std::move(r));
    }
    pedido.SetsendSmsReq(std::move(lista));
    // The multi-send answer is itself a list, one entry per sendSmsResp child of the answer.
    const sendSmsMultiResp respostas = GetSmsService(peer.Base())->sendSmsMulti(pedido);

    const No elemento = ConteudoDoCorpo(peer.Pedidos().at(0).Corpo);
    EXPECT_EQ(elemento.nome, "sendSmsMultiReq");
    // Each list item becomes its own sendSmsReq child directly under the request element, with no
    // array wrapper in between.
    EXPECT_EQ(elemento.Nomes(), QStringList({"sendSmsReq", "sendSmsReq"}));
    EXPECT_EQ(elemento.filhos[1]["to"].texto, "5511922220000");
    ASSERT_EQ(respostas.size(), 2u);
    EXPECT_EQ(respostas[0]->status(), "00");
    EXPECT_EQ(respostas[1]->statusMessage(), QStringLiteral("Inválido"));
}

TEST_F(SoapSms, FaultsRaiseTheirTypeWithItsMessageElseTheFaultString)
{
    const QByteArray n = ns.toUtf8();
    struct Caso
    {
        const char *nome;
        TRespostaRoteiro resposta;
        QString mensagem;
        bool ehSms, ehInvalido;
    };
    // The detail element's name selects the exception class, and its message child supplies the
    // text. With no message child, or with a detail of an unknown type, the faultstring is used
    // instead. A Fault inside a 200 answer still raises.
    const QList<Caso> casos = {
        {"saldo", RespostaFalha("Erro interno", "<ns:SmsServiceException xmlns:ns=\"" + n +
                                                    "\"><message>Saldo insuficiente</message></ns:SmsServiceException>"),
         "Saldo insuficiente", true, false},
        {"pedido inválido", RespostaFalha("Erro", "<ns:InvalidRequestException xmlns:ns=\"" + n +
                                                      "\"><message>Número inválido</message></ns:InvalidRequestException>"),
         QStringLiteral("Número inválido"), false, true},
        {"sem message", RespostaFalha("Falha do gateway", "<ns:SmsServiceException xmlns:ns=\"" + n + "\"/>"),
         "Falha do gateway", true, false},
        {"detalhe desconhecido", RespostaFalha("Outra falha", "<x:Outro xmlns:x=\"urn:x\"><message>m</message></x:Outro>"),
         "Outra falha", false, false},
        {"falha com status 200", RespostaSoap("<soapenv:Fault><faultcode>soapenv:Client</faultcode>"
                                              "<faultstring>Recusado</faultstring></soapenv:Fault>"),
         "Recusado", false, false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        PeerHTTPS peer({caso.resposta}, PeerHTTPS::Certificado::SemTLS);
        try {
            GetSmsService(peer.Base())->sendSms(*PedidoSimples());
            ADD_FAILURE() << "nada foi levantado";
        } catch (const soap::ERemotableException &e) {
            EXPECT_EQ(e.Message(), caso.mensagem);
            // Exactly one class flag may hold per case. An unknown detail raises only the base
            // ERemotableException.
            EXPECT_EQ(dynamic_cast<const SmsServiceException *>(&e) != nullptr, caso.ehSms);
            EXPECT_EQ(dynamic_cast<const InvalidRequestException *>(&e) != nullptr, caso.ehInvalido);
        }
        EXPECT_EQ(peer.Pedidos().size(), 1);  // never retried
    }
}

TEST_F(SoapSms, BrokenAnswersRaiseNamingWhatIsMissingAndAreNotRetried)
{
    struct Caso
    {
        const char *nome;
        TRespostaRoteiro resposta;
        QString trecho;
    };
    // Each snippet is the part of the message that names what failed: the missing Envelope or
    // Body, the expected response element (sendSmsResponse, not the element name the peer uses),
    // the DTD, the bad integer field, or the HTTP status when no envelope came back.
    const QList<Caso> casos = {
        {"html", Resposta(200, "<html><body>Manutenção</body></html>", "text/html"), "\"Envelope\""},
        {"texto", Resposta(200, "ok", "text/plain"), "XML mal formado"},
        {"sem body", Resposta(200, "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"/>", "text/xml"),
         "\"Body\""},
        {"body vazio", RespostaSoap(""), "\"sendSmsResponse\""},
        {"dtd", Resposta(200, "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY x \"Saldo\">]>"
                              "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
                              "<r><status>&x;</status></r></e:Body></e:Envelope>", "text/xml"),
         "DTD"},
        {"inteiro inválido", RespostaSoap("<r><mos><mo><id>12a</id></mo></mos></r>"), "\"id\""},
        {"erro http sem envelope", Resposta(503, "indisponível", "text/plain"), "503"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        PeerHTTPS peer({caso.resposta}, PeerHTTPS::Certificado::SemTLS);
        const QString mensagem = MensagemDe([&] {
            // The integer case needs getMo, whose answer is read as mos/mo/id; every other case
            // goes through sendSms.
            if (std::string(caso.nome) == "inteiro inválido")
                GetSmsService(peer.Base())->getMo(getMoReq());
            else
                GetSmsService(peer.Base())->sendSms(*PedidoSimples());
        });
        EXPECT_TRUE(mensagem.contains(caso.trecho)) << mensagem.toStdString();
        // A single recorded request per case shows that no broken answer triggers a retry.
        EXPECT_EQ(peer.Pedidos().size(), 1);
    }
}

TEST_F(SoapSms, AnUnreachableServiceRaisesTheTransportError)
{
    // A port the system just handed out and nobody listens on any more.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    // Binding to port zero lets the system pick a free port, and getsockname reads it back.
    // Closing the socket then leaves nobody listening there, so the connection is refused.
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco), 0);
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr *>(&endereco), &tamanho), 0);
    const quint16 porta = ntohs(endereco.sin_port);
    ::close(s);
    // A refused connection surfaces as the transport exception EFalhaHTTP, not as a SOAP fault.
    EXPECT_THROW(GetSmsService(QStringLiteral("http://127.0.0.1:%1/sms").arg(porta))->sendSms(*PedidoSimples()),
                 net::EFalhaHTTP);
}

TEST_F(SoapSms, ClassesEndingInTwoAreRegisteredUnderTheNameWithoutTheTwoAndLiteralTypesCarryTheOption)
{
    struct Caso
    {
        std::type_index tipo;
        QString nome;
        bool literal;
    };
    // Of the classes ending in 2, only cancelSmsReq2 and sendSmsResponse2 carry the literal
    // option. The unsuffixed cancelSmsReq maps to the same XML name without the option registered
    // on it.
    const QList<Caso> casos = {
        {typeid(cancelSmsReq2), "cancelSmsReq", true},      {typeid(cancelSmsReq), "cancelSmsReq", false},
        {typeid(sendSmsResponse2), "sendSmsResponse", true}, {typeid(sendSmsRequest2), "sendSmsRequest", false},
        {typeid(SmsServiceException2), "SmsServiceException", false},
        {typeid(getStatusSmsReq), "getStatusSmsReq", false}, {typeid(moNotification), "moNotification", false},
    };
    for (const Caso &caso : casos) {
        const auto info = soap::RegistroSoap().Classe(caso.tipo);
        ASSERT_TRUE(info) << caso.nome.toStdString();
        EXPECT_EQ(info->NomeXml, caso.nome);
        EXPECT_EQ(info->Namespace, ns);
        EXPECT_EQ(bool(info->Opcoes & soap::xoLiteralParam), caso.literal) << caso.nome.toStdString();
    }
    // Objects of a type derived from a literal one carry the option from creation.
    EXPECT_TRUE(cancelSmsReq().Opcoes() & soap::xoLiteralParam);
    EXPECT_FALSE(sendSmsRequest().Opcoes() & soap::xoLiteralParam);
    // The enumeration's names are expected in this order: NONE, FINAL, ALL.
    EXPECT_EQ(soap::NomesEnumeracao(typeid(callbackOption)), QStringList({"NONE", "FINAL", "ALL"}));
    const auto itf = soap::RegistroSoap().Interface("SmsService");
    ASSERT_TRUE(itf);
    EXPECT_EQ(itf->CodificacaoWsdl, "UTF-8");
    // The SMS interface is document/literal with a UTF-8 WSDL encoding, unlike the RPC/encoded OSS
    // interface.
    EXPECT_EQ(itf->Opcoes, soap::ioDocument | soap::ioLiteral);
    EXPECT_TRUE(soap::RegistroSoap().Lista(ns, "Array_Of_sendSmsRequest"));
    // The list type of the multi-send answer carries the literal option as well.
    EXPECT_TRUE(soap::RegistroSoap().Lista(ns, "sendSmsMultiResponse")->Opcoes & soap::xoLiteralParam);
}

} // namespace

TEST_F(SoapSms, AnAnswerWithMoreElementsThanTheCapIsRefusedWhole)
{
    struct Caso { int maximo; int extras; bool aceita; };
    // The envelope, its body, sendSmsResp, status and statusMessage make five
    // elements before the empty siblings.
    const Caso casos[] = {
        {100, 95, true},
        {100, 96, false},
        {0, 200000, false},  // the default cap: 200,000
    };
    // Puts the default cap back after the loop, even when an ASSERT leaves the test early.
    const auto restaura = qScopeGuard([] { soap::DefineMaximoElementosSoap(0); });
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.extras);
        soap::DefineMaximoElementosSoap(c.maximo);
        QByteArray vazios;
        for (int i = 0; i < c.extras; ++i)
            vazios += "<x/>";
        PeerHTTPS peer({RespostaSoap("<ns:sendSmsResp xmlns:ns=\"" + ns.toUtf8() +
                                     "\"><status>00</status><statusMessage>Ok</statusMessage>" + vazios +
                                     "</ns:sendSmsResp>")},
                       PeerHTTPS::Certificado::SemTLS);
        std::unique_ptr<sendSmsResp> resposta;
        // resposta is assigned only if sendSms returns, so a refused answer leaves it null.
        const QString mensagem = MensagemDe([&] { resposta = GetSmsService(peer.Base())->sendSms(*PedidoSimples()); });
        if (c.aceita) {
            EXPECT_TRUE(mensagem.isEmpty()) << mensagem.toStdString();
            ASSERT_TRUE(resposta);
            EXPECT_EQ(resposta->status(), "00");
        } else {
            // The message quotes the cap in force, which MaximoElementosSoap reports; for the last
            // case that is the default.
            EXPECT_EQ(mensagem, QStringLiteral("Resposta SOAP recusada: mais de ") +
                                    QString::number(soap::MaximoElementosSoap()) + QStringLiteral(" elementos."));
            EXPECT_FALSE(resposta);
        }
    }
}
