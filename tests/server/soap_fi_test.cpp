// The finance-and-insurance bindings against a scripted HTTPS peer on
// 127.0.0.1: the action and request element of each call, the header in its
// own namespace, nil and repeated elements, the result read from "return",
// and the refusal of a plain http address (the header carries access keys).
#include "platform/net/CustomIdHTTP.h"
#include "platform/net/SoapInvocador.h"
#include "server/FiStatus.h"
#include "server/FiVenda.h"
#include "server/ServicosSoap.h"
#include "soap_apoio.h"

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

using namespace soapteste;

namespace {

class SoapFi : public ::testing::Test
{
protected:
    // Runs before each test. It registers the SOAP services, which the bindings and the registry
    // checks below rely on. It then makes the client trust the scripted peer's certificates, so
    // HTTPS to the local peer can succeed.
    void SetUp() override
    {
        RegistraServicosSoap();
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(PeerHTTPS::CertificadosConfiaveis());
    }
    // Sets the trusted certificates back to an empty QString after each test, so one test's trust
    // setting is not carried into the next.
    void TearDown() override { net::TCustomIdHTTP::DefineCertificadosConfiaveis(QString()); }

    // Builds a header of type H with fixed test keys. "acesso-teste" is the value the plain-http
    // test checks never appears in an error message. Each call returns a new object owned by the
    // caller. Used inline as `Cabecalho<...>().get()`, the pointer lives only until the end of
    // that full expression.
    template <class H>
    static std::unique_ptr<H> Cabecalho()
    {
        auto h = std::make_unique<H>();
        h->SetdmsKey("dms-chave-teste");
        h->SetidLoja("LJ01");
        h->Setkey("acesso-teste");
        return h;
    }
    // An answer whose "return" holds `retorno` (children in the result namespace).
    QByteArray Retorno(const char *operacao, const QByteArray &retorno) const
    {
        // For operacao "status" and retorno "<ax:message>UP</ax:message>", this gives
        // <ns:statusResponse xmlns:ns=NamespaceFi
        // xmlns:ax=NamespaceFiResult><ns:return><ax:message>UP</ax:message></ns:return></ns:statusResponse>.
        // The "ax" prefix in the test strings resolves only because this wrapper declares it.
        return "<ns:" + QByteArray(operacao) + "Response xmlns:ns=\"" + c.NamespaceFi.toUtf8() + "\" xmlns:ax=\"" +
               c.NamespaceFiResult.toUtf8() + "\"><ns:return>" + retorno + "</ns:return></ns:" + operacao +
               "Response>";
    }

    // Read once per fixture. Its namespaces are what the assertions compare the posted and
    // registered elements against.
    const TConfiguracaoServicosSoap c = ConfiguracaoServicosSoap();
};

// The element `objeto` makes, written alone (as a nested field would be).
No EscritoSozinho(const soap::TRemotable &objeto)
{
    // Writes the object under a throwaway "raiz" element that declares the xsi prefix, so a nil
    // attribute can be written and read back. If no "objeto" child comes out, operator[] records a
    // failure and returns an empty node.
    QByteArray saida;
    QXmlStreamWriter xml(&saida);
    xml.writeStartDocument();
    xml.writeNamespace(kXsi, "xsi");
    xml.writeStartElement("raiz");
    soap::TEscritorSoap w(xml, false);
    soap::EscreveObjeto(w, QString(), "objeto", objeto);
    xml.writeEndElement();
    xml.writeEndDocument();
    return LeDocumento(saida)["objeto"];
}

TEST_F(SoapFi, VendasEmAndamentoSendsTheHeaderInItsNamespaceAndReadsTwoVendas)
{
    // One scripted answer with two vendas. The second has a nil cpfVendedor, to show that nil is
    // read as specified but empty.
    PeerHTTPS peer({RespostaSoap(Retorno("vendasEmAndamento",
                                         "<ax:message>2 vendas</ax:message><ax:statusCode>0</ax:statusCode>"
                                         "<ax:vendas><ax:chassi>9BG000000000000A1</ax:chassi>"
                                         "<ax:propostaId>77</ax:propostaId></ax:vendas>"
                                         "<ax:vendas><ax:chassi>9BG000000000000B2</ax:chassi>"
                                         "<ax:cpfVendedor xsi:nil=\"true\"/></ax:vendas>"))});
    // The header temporary lives until the end of this full expression, so its pointer stays valid
    // through the call.
    const auto resultado = FiVenda::GetVendaPortType(peer.Base() + "/venda")
                               ->vendasEmAndamento(Cabecalho<FiVenda::FIHeader>().get());

    // Checks the posted request: the SOAPAction is "urn:" plus the operation name in quotes, and
    // the request element is in NamespaceFi with header as its only child. Each header field is in
    // the header namespace, in the order dmsKey, idLoja, key.
    ASSERT_EQ(peer.Pedidos().size(), 1);
    const TPedidoRecebido pedido = peer.Pedidos()[0];
    EXPECT_EQ(pedido.Cabecalho("SOAPAction"), "\"urn:vendasEmAndamento\"");
    EXPECT_EQ(pedido.Cabecalho("Content-Type"), "text/xml; charset=utf-8");
    const No elemento = ConteudoDoCorpo(pedido.Corpo);
    EXPECT_EQ(elemento.nome, "vendasEmAndamento");
    EXPECT_EQ(elemento.ns, c.NamespaceFi);
    EXPECT_EQ(elemento.Nomes(), QStringList({"header"}));
    const No &header = elemento["header"];
    EXPECT_EQ(header.ns, c.NamespaceFiHeader);
    EXPECT_EQ(header.Nomes(), QStringList({"dmsKey", "idLoja", "key"}));
    for (const No &f : header.filhos)
        EXPECT_EQ(f.ns, c.NamespaceFiHeader) << f.nome.toStdString();
    EXPECT_EQ(header["idLoja"].texto, "LJ01");

    ASSERT_TRUE(resultado);
    EXPECT_EQ(resultado->message_(), "2 vendas");
    // A statusCode of 0 that was present in the answer still counts as specified.
    EXPECT_TRUE(resultado->statusCode_Specified());
    EXPECT_EQ(resultado->statusCode(), 0);
    ASSERT_EQ(resultado->vendas().size(), 2u);
    EXPECT_EQ(resultado->vendas()[0]->chassi(), "9BG000000000000A1");
    EXPECT_EQ(resultado->vendas()[0]->propostaId(), "77");
    // The nil cpfVendedor is reported as specified with an empty value, not as absent.
    EXPECT_TRUE(resultado->vendas()[1]->cpfVendedor_Specified());
    EXPECT_TRUE(resultado->vendas()[1]->cpfVendedor().isEmpty());
}

TEST_F(SoapFi, EveryOperationGoesWithUrnAndItsNameAndItsParametersInOrder)
{
    // Each case pairs an operation name, a call with fixed arguments, and the child element names
    // the request must hold in order, header first.
    struct Caso
    {
        const char *operacao;
        std::function<void(FiVenda::VendaPortType &, const FiVenda::FIHeader *)> chama;
        QStringList parametros;
    };
    const QList<Caso> casos = {
        {"reabrirVenda", [](auto &s, auto *h) { s.reabrirVenda(h, 5); }, {"header", "propostaID"}},
        {"faturaPedido", [](auto &s, auto *h) { s.faturaPedido(h, 10, 20, "2026-03-01"); },
         {"header", "numeroPedidoDMS", "numeroNotaFiscal", "dataFaturamento"}},
        {"statusVenda", [](auto &s, auto *h) { s.statusVenda(h, 10); }, {"header", "numeroPedidoDMS"}},
        {"fechaVenda", [](auto &s, auto *h) { s.fechaVenda(h, 10); }, {"header", "numeroPedidoDMS"}},
        {"fechaVendaConfirma", [](auto &s, auto *h) { s.fechaVendaConfirma(h, 1, "ok", 5, 10, "9BG"); },
         {"header", "status", "mensagem", "propostaID", "numeroPedidoDMS", "chassi"}},
        {"cancelaPedido", [](auto &s, auto *h) { s.cancelaPedido(h, 10); }, {"header", "numeroPedidoDMS"}},
        {"cancelaVenda", [](auto &s, auto *h) { s.cancelaVenda(h, 10); }, {"header", "numeroPedidoDMS"}},
        {"cancelaFaturamento", [](auto &s, auto *h) { s.cancelaFaturamento(h, 10, 20); },
         {"header", "numeroPedidoDMS", "numeroNotaFiscal"}},
    };
    // The answers are listed in the same order as the calls at 299, one per case, each with
    // statusCode 0.
    QList<TRespostaRoteiro> roteiro;
    for (const Caso &caso : casos)
        roteiro << RespostaSoap(Retorno(caso.operacao, "<ax:statusCode>0</ax:statusCode>"));
    PeerHTTPS peer(roteiro);
    const auto servico = FiVenda::GetVendaPortType(peer.Base());
    const auto header = Cabecalho<FiVenda::FIHeader>();
    for (const Caso &caso : casos)
        caso.chama(*servico, header.get());

    // Requests are matched to cases by index, so the calls must be made in the order of casos.
    ASSERT_EQ(peer.Pedidos().size(), casos.size());
    for (int i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].operacao);
        EXPECT_EQ(peer.Pedidos()[i].Cabecalho("SOAPAction"), QStringLiteral("\"urn:%1\"").arg(casos[i].operacao));
        const No elemento = ConteudoDoCorpo(peer.Pedidos()[i].Corpo);
        EXPECT_EQ(elemento.nome, casos[i].operacao);
        EXPECT_EQ(elemento.Nomes(), casos[i].parametros);
    }
    // Index 4 is fechaVendaConfirma. Its integer 10 must be written as the text "10", and its
    // string "9BG" as given.
    const No confirma = ConteudoDoCorpo(peer.Pedidos()[4].Corpo);
    EXPECT_EQ(confirma["numeroPedidoDMS"].texto, "10");
    EXPECT_EQ(confirma["chassi"].texto, "9BG");
}

TEST_F(SoapFi, IniciaVendaWritesANilFichaAndRepeatedEnderecosSideBySide)
{
    // Two calls get the same answer. The first sends no PF ficha and the second no PJ ficha.
    PeerHTTPS peer({RespostaSoap(Retorno("iniciaVenda", "<ax:statusCode>0</ax:statusCode>")),
                    RespostaSoap(Retorno("iniciaVenda", "<ax:statusCode>0</ax:statusCode>"))});
    const auto servico = FiVenda::GetVendaPortType(peer.Base());
    FiVenda::VeiculoIn veiculo;
    veiculo.Setchassi("9BG000000000000A1");
    veiculo.SetanoModelo(2026);
    FiVenda::FichaCadastralPJIn pj;
    pj.SetrazaoSocial("Transportes Ltda");
    // The null fichaPF must still appear as an element, with xsi:nil="true" and no children,
    // rather than being left out.
    servico->iniciaVenda(Cabecalho<FiVenda::FIHeader>().get(), &veiculo, nullptr, &pj);

    FiVenda::FichaCadastralPFIn pf;
    pf.Setnome("Maria");
    soap::TLista<FiVenda::EnderecoIn> enderecos;
    for (const char *cidade : {"Campinas", "Santos", "Sorocaba"}) {
        enderecos.push_back(std::make_unique<FiVenda::EnderecoIn>());
        enderecos.back()->Setcidade(cidade);
    }
    pf.Setenderecos(std::move(enderecos));
    servico->iniciaVenda(Cabecalho<FiVenda::FIHeader>().get(), &veiculo, &pf, nullptr);

    ASSERT_EQ(peer.Pedidos().size(), 2);
    const No primeiro = ConteudoDoCorpo(peer.Pedidos()[0].Corpo);
    // Parameters keep their order. Inside veiculo the fields come out as anoModelo, chassi, not in
    // the order the setters were called.
    EXPECT_EQ(primeiro.Nomes(), QStringList({"header", "veiculo", "fichaPF", "fichaPJ"}));
    EXPECT_EQ(primeiro["fichaPF"].Atributo(kXsi, "nil"), "true");
    EXPECT_TRUE(primeiro["fichaPF"].filhos.empty());
    EXPECT_EQ(primeiro["veiculo"].ns, c.NamespaceFiInput);
    EXPECT_EQ(primeiro["veiculo"].Nomes(), QStringList({"anoModelo", "chassi"}));
    EXPECT_EQ(primeiro["fichaPJ"].Nomes(), QStringList({"razaoSocial"}));

    const No segundo = ConteudoDoCorpo(peer.Pedidos()[1].Corpo);
    EXPECT_EQ(segundo["fichaPJ"].Atributo(kXsi, "nil"), "true");
    const No &ficha = segundo["fichaPF"];
    // Repeated enderecos are written as side-by-side siblings with no wrapper element, ahead of
    // nome.
    EXPECT_EQ(ficha.Nomes(), QStringList({"enderecos", "enderecos", "enderecos", "nome"}));
    // filhos[2] is the third enderecos, whose cidade is the third city pushed, "Sorocaba", so list
    // order is kept.
    EXPECT_EQ(ficha.filhos[2]["cidade"].texto, "Sorocaba");
}

TEST_F(SoapFi, UnsetFieldsAreLeftOutAndAStatusCodeIsNeverNil)
{
    // Each case builds an object, writes it alone, and gives the child names expected. A field
    // never set is left out, while one set to zero or to nullptr is written.
    struct Caso
    {
        const char *nome;
        std::function<std::unique_ptr<soap::TRemotable>()> monta;
        QStringList filhos;
    };
    const QList<Caso> casos = {
        {"nada definido", [] { return std::make_unique<FiVenda::FIResult>(); }, {}},
        {"statusCode zero", [] {
             auto r = std::make_unique<FiVenda::FIResult>();
             r->SetstatusCode(0);
             return r;
         }, {"statusCode"}},
        {"lista nunca definida", [] {
             auto r = std::make_unique<FiVenda::VendasAbertasResult>();
             r->Setmessage_("m");
             return r;
         }, {"message"}},
        {"objeto definido como nenhum", [] {
             auto r = std::make_unique<FiVenda::FichaCadastralPJIn>();
             // Setting endereco to nullptr makes it present as a nil element (checked at 394),
             // unlike a field never set.
             r->Setendereco(nullptr);
             return r;
         }, {"endereco"}},
        {"resultado do status", [] {
             auto r = std::make_unique<FiStatus::FIResult>();
             r->SetstatusCode(3);
             r->Setmessage_("fora");
             return r;
         }, {"message", "statusCode"}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const No elemento = EscritoSozinho(*caso.monta());
        EXPECT_EQ(elemento.Nomes(), caso.filhos);
        // statusCode must never carry xsi:nil, whether its value is 0 or 3.
        for (const No &f : elemento.filhos)
            if (f.nome == "statusCode") {
                EXPECT_TRUE(f.Atributo(kXsi, "nil").isEmpty());
            }
    }
    // casos[3] is built a second time, since monta returns a new object on each call.
    EXPECT_EQ(EscritoSozinho(*casos[3].monta())["endereco"].Atributo(kXsi, "nil"), "true");
}

TEST_F(SoapFi, StatusPortTypeGoesWithUrnStatusAndGetVersion)
{
    // getVersion's answer has no statusCode, so that result must report statusCode as not
    // specified (checked at 413).
    PeerHTTPS peer({RespostaSoap(Retorno("status", "<ax:message>UP</ax:message><ax:statusCode>1</ax:statusCode>")),
                    RespostaSoap(Retorno("getVersion", "<ax:message>2.4</ax:message>"))});
    const auto servico = FiStatus::GetStatusPortType(peer.Base());
    const auto header = Cabecalho<FiStatus::FIHeader>();
    const auto status = servico->status(header.get());
    // With a null header, a header element is still sent, written as nil (checked at 408).
    const auto versao = servico->getVersion(nullptr);

    EXPECT_EQ(peer.Pedidos()[0].Cabecalho("SOAPAction"), "\"urn:status\"");
    EXPECT_EQ(peer.Pedidos()[1].Cabecalho("SOAPAction"), "\"urn:getVersion\"");
    EXPECT_EQ(ConteudoDoCorpo(peer.Pedidos()[1].Corpo)["header"].Atributo(kXsi, "nil"), "true");
    ASSERT_TRUE(status && versao);
    EXPECT_EQ(status->message_(), "UP");
    EXPECT_EQ(status->statusCode(), 1);
    EXPECT_EQ(versao->message_(), "2.4");
    EXPECT_FALSE(versao->statusCode_Specified());
}

TEST_F(SoapFi, AnAnswerWithoutReturnGivesNoResult)
{
    // The first answer has no return element and the second a nil return. Both must give a null
    // result.
    PeerHTTPS peer({RespostaSoap("<ns:statusResponse xmlns:ns=\"urn:x\"/>"),
                    RespostaSoap("<ns:statusResponse xmlns:ns=\"urn:x\"><ns:return xsi:nil=\"true\"/></ns:statusResponse>")});
    const auto servico = FiStatus::GetStatusPortType(peer.Base());
    EXPECT_EQ(servico->status(nullptr), nullptr);
    EXPECT_EQ(servico->status(nullptr), nullptr);
}

TEST_F(SoapFi, APlainHttpAddressIsRefusedBeforeTheKeysLeave)
{
    // With SemTLS the peer's address is plain http. Both bindings must throw before sending
    // anything, with a message that names https and does not hold the access key.
    PeerHTTPS peer({RespostaSoap(Retorno("status", ""))}, PeerHTTPS::Certificado::SemTLS);
    const auto header = Cabecalho<FiVenda::FIHeader>();
    const QString mensagem =
        MensagemDe([&] { FiVenda::GetVendaPortType(peer.Base())->vendasEmAndamento(header.get()); });
    EXPECT_TRUE(mensagem.contains("https")) << mensagem.toStdString();
    EXPECT_FALSE(mensagem.contains("acesso-teste"));
    EXPECT_TRUE(MensagemDe([&] { FiStatus::GetStatusPortType(peer.Base())->status(nullptr); }).contains("https"));
    EXPECT_TRUE(peer.Pedidos().isEmpty());
}

TEST_F(SoapFi, AnUntrustedCertificateFailsWithoutSendingTheKeys)
{
    // Estranho gives a certificate outside the set trusted in SetUp. The call must throw
    // net::EFalhaHTTP, and the peer must receive no request.
    PeerHTTPS peer({RespostaSoap(Retorno("status", ""))}, PeerHTTPS::Certificado::Estranho);
    const auto header = Cabecalho<FiStatus::FIHeader>();
    EXPECT_THROW(FiStatus::GetStatusPortType(peer.Base())->status(header.get()), net::EFalhaHTTP);
    EXPECT_TRUE(peer.Pedidos().isEmpty());
}

TEST_F(SoapFi, BothUnitsRegisterTheirInterfacesAndTypesInTheConfiguredNamespaces)
{
    // Both interfaces must be registered in NamespaceFi, with UTF-8 WSDL encoding and document
    // style. The action for iniciaVenda is checked on both interfaces, StatusPortType included.
    for (const char *nome : {"StatusPortType", "VendaPortType"}) {
        const auto itf = soap::RegistroSoap().Interface(nome);
        ASSERT_TRUE(itf) << nome;
        EXPECT_EQ(itf->Namespace, c.NamespaceFi);
        EXPECT_EQ(itf->CodificacaoWsdl, "UTF-8");
        EXPECT_EQ(itf->Opcoes, soap::ioDocument);
        EXPECT_EQ(itf->Acao("iniciaVenda"), "urn:iniciaVenda");
    }
    // Ten operations for VendaPortType, the same number as the distinct Venda calls these tests
    // make.
    EXPECT_EQ(soap::RegistroSoap().Interface("VendaPortType")->Operacoes.size(), 10);
    struct Caso
    {
        std::type_index tipo;
        QString ns, nome;
    };
    // The FIHeader of both units maps to the same XML name and namespace, so the registry is
    // looked up by C++ type through type_index.
    const QList<Caso> casos = {
        {typeid(FiStatus::FIHeader), c.NamespaceFiHeader, "FIHeader"},
        {typeid(FiVenda::FIHeader), c.NamespaceFiHeader, "FIHeader"},
        {typeid(FiStatus::FIResult), c.NamespaceFiResult, "FIResult"},
        {typeid(FiVenda::FechamentoVendaResult), c.NamespaceFiResult, "FechamentoVendaResult"},
        {typeid(FiVenda::ConjugeIn), c.NamespaceFiInput, "ConjugeIn"},
        {typeid(FiVenda::SisDiaIncidenciaOut), c.NamespaceFiOutput, "SisDiaIncidenciaOut"},
    };
    for (const Caso &caso : casos) {
        const auto info = soap::RegistroSoap().Classe(caso.tipo);
        ASSERT_TRUE(info) << caso.nome.toStdString();
        EXPECT_EQ(info->Namespace, caso.ns);
        EXPECT_EQ(info->NomeXml, caso.nome);
    }
    // Lists are registered under "Array_Of_" plus the element type's name, in the input or output
    // namespace.
    EXPECT_TRUE(soap::RegistroSoap().Lista(c.NamespaceFiOutput, "Array_Of_VendaCompletaOut"));
    EXPECT_TRUE(soap::RegistroSoap().Lista(c.NamespaceFiInput, "Array_Of_FornecedorIn"));
}

} // namespace
