// TdmGeral's partner pages and web API calls: the Avonale F&I portal, the
// Itaú dashboard and lead page (values percent-encoded, only web addresses
// handed to the desktop), the e-mail account page, the customer code of a CPF
// and the cancelled-invoice notice.
#include "web_apoio.h"

#include "platform/rtl/DateTime.h"

#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace {

// Fixture seeding three Avonale parameter rows (dealership 1 with the integration on, 2 with it
// off, 3 on with a switch-like address) and three sellers: 10 with a CPF in dealerships 1 and 3,
// and 11 with a null CPF in dealership 1.
class WebParceiros : public WebFixture
{
protected:
    void SetUp() override
    {
        WebFixture::SetUp();
        Executa(QStringLiteral("insert into VEI_PARAMETRO (EMPRESA, REVENDA, USA_INTEGRACAO_AVONALE, URL_AVONALE) "
                               "values (1, 1, 'S', 'https://fi.example')"));
        Executa(QStringLiteral("insert into VEI_PARAMETRO (EMPRESA, REVENDA, USA_INTEGRACAO_AVONALE, URL_AVONALE) "
                               "values (1, 2, 'N', 'https://fi.example')"));
        // An address the browser would read as one of its switches.
        Executa(QStringLiteral("insert into VEI_PARAMETRO (EMPRESA, REVENDA, USA_INTEGRACAO_AVONALE, URL_AVONALE) "
                               "values (1, 3, 'S', '--user-data-dir=/tmp/x')"));
        // The CPF is stored with ten digits; every expected address shows it left-padded to
        // eleven, "01234567890".
        Executa(QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, CPF) values (1, 1, 10, '1234567890')"));
        Executa(QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, CPF) values (1, 3, 10, '1234567890')"));
        // Seller 11 has no CPF, so a case that uses it expects a refusal rather than a launch.
        Executa(QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, CPF) values (1, 1, 11, null)"));
    }

    // The one address handed to the desktop, fully encoded.
    QString EnderecoAberto() const
    {
        // Gives a marker instead of an address unless exactly one launch was recorded and it named
        // no program, so it was handed to the desktop and not to a browser process; two launches
        // give "<2 lançamentos>", which no expected address can equal.
        const auto &l = lancador.Lancamentos();
        if (l.size() != 1 || !l[0].Programa.isEmpty())
            return QStringLiteral("<%1 lançamentos>").arg(l.size());
        // FullyEncoded shows the percent-encoding as sent, so a value left unencoded makes the
        // comparison fail.
        return l[0].Endereco.toString(QUrl::FullyEncoded);
    }

    void DefineEnderecoItau(const QString &endereco)
    {
        // Emptying the table first leaves one row, so each call sees only the address stored here.
        Executa(QStringLiteral("delete from GER_REVENDA"));
        // The address is placed into the SQL text as it stands, so the values passed in carry no
        // single quote.
        Executa(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, WS_CAPTURA_LEADS_ITAU) values (1, 1, '%1')")
                    .arg(endereco));
    }
};

// Prefix of every Avonale launch; the parameters follow the last "?" separated by commas, not as
// name=value pairs joined by "&".
const QString kP = QStringLiteral("https://fi.example/IntegracaoDMS.aspx?ReturnUrl=IntegracaoDMSInciarIntegracaoForm.aspx?");

} // namespace

TEST_F(WebParceiros, AvonalePages)
{
    const QString semProposta = QStringLiteral("Proposta, Cnpj da loja ou Cpf do vendedor não informado.");
    const QString semCpf = QStringLiteral("Cnpj da loja ou Cpf do vendedor não informado.");
    const QString kSemUrl = QStringLiteral("URL não informada. Verifique os parâmetros de veículos aba <F&&I Avonale>.");
    // One call per row: type code, store CNPJ, seller, dealership and proposal passed in, then the
    // expected return, message and the single browser argument.
    struct Caso
    {
        QString tipo;
        QString cnpj;
        int vendedor;
        int revenda;
        int proposta;
        bool resultado;
        QString mensagem;
        QString endereco;  // empty: nothing launched
    };
    // "I" needs a proposal, a CNPJ and a CPF, so zero proposal, empty CNPJ or seller 11 each give
    // semProposta; "S" sends Proposta=0 even when called with 55; "M", "OD" and "MD" send a flag
    // instead; seller 99 has no row and gives semCpf; the unknown "X" returns true, clears the
    // message and launches nothing; dealership 2 (integration off) and 3 (address starting with
    // "--") both give kSemUrl.
    const Caso casos[] = {
        {"I", "123", 10, 1, 55, true, "", kP + "Proposta=55,cpf=01234567890,CnpjLoja=123"},
        {"I", "123", 10, 1, 0, false, semProposta, ""},
        {"I", "", 10, 1, 55, false, semProposta, ""},
        {"I", "123", 11, 1, 55, false, semProposta, ""},
        {"S", "123", 10, 1, 55, true, "", kP + "Proposta=0,cpf=01234567890,CnpjLoja=123"},
        {"M", "123", 10, 1, 0, true, "", kP + "monitoracao=true,cpf=01234567890,CnpjLoja=123"},
        {"OD", "123", 10, 1, 0, true, "", kP + "novodespachante=true,cpf=01234567890,CnpjLoja=123"},
        {"MD", "123", 10, 1, 0, true, "", kP + "despachantemonitoracao=true,cpf=01234567890,CnpjLoja=123"},
        {"S", "", 10, 1, 0, false, semCpf, ""},
        {"MD", "123", 99, 1, 0, false, semCpf, ""},
        {"X", "123", 10, 1, 0, true, "", ""},
        {"S", "123", 10, 2, 0, false, kSemUrl, ""},
        {"S", "123", 10, 3, 0, false, kSemUrl, ""},
    };
    for (const Caso &c : casos) {
        lancador.Limpa();
        // Starting non-empty proves that the successful cases clear the message to "".
        QString mensagem = QStringLiteral("antiga");
        EXPECT_EQ(geral->IntegracaoFIAvonale(c.tipo, c.cnpj, c.vendedor, 1, c.revenda, c.proposta, false, mensagem),
                  c.resultado)
            << c.tipo.toStdString();
        EXPECT_EQ(mensagem, c.mensagem) << c.tipo.toStdString();
        if (c.endereco.isEmpty()) {
            EXPECT_TRUE(lancador.Lancamentos().isEmpty()) << c.tipo.toStdString();
            continue;
        }
        // A normal browser window: the address alone, no "--app=".
        ASSERT_EQ(lancador.Lancamentos().size(), 1);
        // The launch names the "chrome" program and passes the address as its only argument.
        EXPECT_EQ(lancador.Lancamentos()[0].Programa, "chrome");
        EXPECT_EQ(lancador.Lancamentos()[0].Argumentos, QStringList{c.endereco});
    }
    // A seller with no FAT_VENDEDOR row gives CPF 0.
    EXPECT_EQ(geral->BuscaCpfVendedor(1, 1, 99), 0);
}

TEST_F(WebParceiros, ItauDashboard)
{
    // The same CNPJ is expected both as CNPJPDV and as CNPJCORBAN.
    aplicacao.SetCNPJ(QStringLiteral("12345678000190"));
    struct Caso
    {
        QString cadastrado;
        int usuario;
        QString endereco;
    };
    // "captura-lead.html" is replaced by "dashboard-cross.html" whatever the case of the
    // registered name, and the expected address has its scheme and host in lower case; user 5 is
    // sent as GERENTE, user 0 as MASTER, and the query begins with "?&".
    const Caso casos[] = {
        {"HTTPS://X.EXAMPLE/Captura-Lead.html", 5,
         "https://x.example/dashboard-cross.html?&CNPJPDV=12345678000190&CNPJCORBAN=12345678000190&Usuario=GERENTE"},
        {"https://x.example/captura-lead.html", 0,
         "https://x.example/dashboard-cross.html?&CNPJPDV=12345678000190&CNPJCORBAN=12345678000190&Usuario=MASTER"},
    };
    for (const Caso &c : casos) {
        lancador.Limpa();
        DefineEnderecoItau(c.cadastrado);
        QString mensagem;
        // Success leaves the message empty.
        EXPECT_TRUE(geral->IntegracaoItauPainelDeControle(1, 1, c.usuario, mensagem));
        EXPECT_EQ(mensagem, "");
        EXPECT_EQ(EnderecoAberto(), c.endereco);
    }
    // No address, or one the desktop must not open.
    lancador.Limpa();
    // With no GER_REVENDA row the call returns false and explains which registration field is
    // missing.
    Executa(QStringLiteral("delete from GER_REVENDA"));
    QString mensagem;
    EXPECT_FALSE(geral->IntegracaoItauPainelDeControle(1, 1, 5, mensagem));
    EXPECT_EQ(mensagem, "URL não informada. Verifique no cadastro de empresas/revendas aba <iCarros/Itaú> campo "
                        "\"URL Captura de Leads\".");
    // A file: address still returns true, yet nothing reaches the desktop.
    DefineEnderecoItau(QStringLiteral("file:///home/captura-lead.html"));
    EXPECT_TRUE(geral->IntegracaoItauPainelDeControle(1, 1, 5, mensagem));
    EXPECT_TRUE(lancador.Lancamentos().isEmpty());
}

// Values holding "&", "=", "+", "#", spaces and non-ASCII letters must come back unchanged after
// decoding, which holds only if each was percent-encoded.
TEST_F(WebParceiros, ItauLeadPageEncodesEveryValue)
{
    DefineEnderecoItau(QStringLiteral("https://x.example/captura-lead.html"));
    // The integer CPF 1234567890 must come out as "01234567890", the date 1990-01-05 as
    // "05/01/1990" and the year 998 as "0998".
    geral->IndiqueItau(1, 1, QStringLiteral("KOVRA"), QStringLiteral("S"), QStringLiteral("VENDA"),
                       QStringLiteral("111"), QStringLiteral("222"), QStringLiteral("Auto & Cia"),
                       QStringLiteral("Auto=Cia"), QStringLiteral("São Paulo"), QStringLiteral("SP"), 1234567890,
                       QStringLiteral("Ana&Admin=1"), QStringLiteral("+55 11 9999"), QStringLiteral("a+b@x.example"),
                       rtl::EncodeDate(1990, 1, 5), 0, QStringLiteral("S"), 998, QStringLiteral("VW"),
                       QStringLiteral("Gol #1"), QStringLiteral("9BW"), QStringLiteral("ABC1D23"));
    const auto &l = lancador.Lancamentos();
    ASSERT_EQ(l.size(), 1);
    const QUrl url = l[0].Endereco;
    // RemoveQuery compares the page address alone, without its parameters.
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), "https://x.example/captura-lead.html");
    const QUrlQuery consulta(url);
    using Par = QPair<QString, QString>;
    // The list is compared in order, so the parameter order is fixed too: Chassi, Placa, Marca,
    // Modelo, Ano, although the vehicle values are passed in another order.
    const QList<Par> esperado = {
        {"DMS", "KOVRA"},         {"IndicadorVenda", "S"},       {"MomentoAtendimento", "VENDA"},
        {"CNPJPDV", "111"},       {"CNPJCORBAN", "222"},         {"RazaoSocial", "Auto & Cia"},
        {"Fantasia", "Auto=Cia"}, {"Municipio", "São Paulo"},    {"UF", "SP"},
        {"CPF", "01234567890"},   {"Nome", "Ana&Admin=1"},       {"Telefone", "+55 11 9999"},
        {"Email", "a+b@x.example"}, {"DataNascimento", "05/01/1990"}, {"Chassi", "9BW"},
        {"Placa", "ABC1D23"},     {"Marca", "VW"},               {"Modelo", "Gol #1"},
        {"Ano", "0998"},
    };
    EXPECT_EQ(consulta.queryItems(QUrl::FullyDecoded), esperado);
}

TEST_F(WebParceiros, ItauLeadPageWithoutAddressOrDmsName)
{
    const auto Indica = [this](const QString &dms, const QString &nome) {
        // Only the DMS name and the person's name are set; every other text is empty and every
        // number zero.
        geral->IndiqueItau(1, 1, dms, {}, {}, {}, {}, {}, {}, {}, {}, 0, nome, {}, {}, 0, 0, {}, 0, {}, {}, {}, {});
    };
    // Without a registered lead address nothing is launched.
    Indica(QStringLiteral("KOVRA"), QStringLiteral("Ana"));
    EXPECT_TRUE(lancador.Lancamentos().isEmpty());
    DefineEnderecoItau(QStringLiteral("https://x.example/captura-lead.html"));
    Indica(QString(), QStringLiteral("Ana"));
    // Empty texts and zero numbers, the DMS name among them, are left out, so only Nome remains in
    // the query.
    EXPECT_EQ(EnderecoAberto(), "https://x.example/captura-lead.html?Nome=Ana");
}

// Only http and https addresses record a launch; a file URL, a program path, a bare program name
// and a mailto link record none.
TEST_F(WebParceiros, OnlyWebAddressesGoToTheDesktop)
{
    struct Caso
    {
        QString comando;
        bool abre;
    };
    const Caso casos[] = {
        {"https://x.example/a?b=1", true}, {"http://x.example/", true},   {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},         {"calc.exe", false},           {"mailto:a@x.example", false},
    };
    for (const Caso &c : casos) {
        lancador.Limpa();
        geral->ExecutaShell(c.comando);
        EXPECT_EQ(lancador.Lancamentos().size(), c.abre ? 1 : 0) << c.comando.toStdString();
    }
}

TEST_F(WebParceiros, EmailAccountPageOpensWithTheLogin)
{
    // The address is used as it stands: no web-application substitution.
    geral->sPvAplicacaoWeb = QStringLiteral("KovraDMSOficina");
    // The token decodes to JSON with company and dealership 1, the fixture's login and password
    // (its "&" kept), the front-end path and null data, in that key order.
    geral->ConfiguracaoMicrosoftOAuth2();
    const QString arg = ArgumentoUnico();
    // Unlike the Avonale pages, the address goes in one "--app=" argument, so the browser opens it
    // as an application window.
    EXPECT_EQ(lancador.Lancamentos().value(0).Programa, "chrome");
    // "KovraDMSPrincipal" stays in the path although sPvAplicacaoWeb was set to another name.
    EXPECT_TRUE(arg.startsWith("--app=https://dms.example/KovraDMSPrincipal/#/externallogin?token=")) << arg.toStdString();
    EXPECT_EQ(Decodifica(TokenDe(arg)),
              R"({"empresa":1,"revenda":1,"user":{"login":"joao","senha":"s3gr&do"},)"
              R"("pathFrontend":"mnt-email-microsoft-oauth2","data":null})");
}

TEST_F(WebParceiros, CustomerCodeOfACpf)
{
    struct Caso
    {
        QString cpf;
        QByteArray resposta;
        int codigo;
        QString caminho;  // empty: no request
    };
    // A bare numeric reply gives the code, "abc" and the quoted "7" give 0; the CPF becomes a
    // single path segment with "/", "?", "=" and "#" percent-encoded, and ".." alone sends no
    // request at all and gives 0.
    const Caso casos[] = {
        {"12345678901", "123", 123, "/GerLogLgpd/BuscaCodCliente/12345678901"},
        {"12345678901", "abc", 0, "/GerLogLgpd/BuscaCodCliente/12345678901"},
        {"123.456.789-01", "\"7\"", 0, "/GerLogLgpd/BuscaCodCliente/123.456.789-01"},
        // Path steps and separators stay inside the one segment.
        {"1/../../Geral", "9", 9, "/GerLogLgpd/BuscaCodCliente/1%2F..%2F..%2FGeral"},
        {"1?x=2#y", "9", 9, "/GerLogLgpd/BuscaCodCliente/1%3Fx%3D2%23y"},
        {"..", "9", 0, ""},
    };
    for (const Caso &c : casos) {
        // The peer answers the token request first, so the lookup is the second request, read as
        // value(1).
        PeerHTTPS peer({RespostaToken(), Resposta(200, c.resposta)});
        aplicacao.SetAPIKovraDMS(peer.Base());
        EXPECT_EQ(geral->BuscaCodCliente(c.cpf), c.codigo) << c.cpf.toStdString();
        if (c.caminho.isEmpty())
            EXPECT_TRUE(peer.Pedidos().isEmpty());
        else
            EXPECT_EQ(peer.Pedidos().value(1).Caminho, c.caminho) << c.cpf.toStdString();
    }
    // The peer is destroyed at the end of the inner block, leaving a base address that no one
    // answers.
    QString base;
    {
        PeerHTTPS fechado({});
        base = fechado.Base();
    }
    aplicacao.SetAPIKovraDMS(base);
    // An unreachable server gives 0 and shows no dialog.
    EXPECT_EQ(geral->BuscaCodCliente(QStringLiteral("12345678901")), 0);
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(WebParceiros, CancelledInvoiceNotice)
{
    NotaFiscalModel nota;
    nota.Empresa = 1;
    nota.Revenda = 2;
    nota.NumeroNotaFiscal = 4567;
    nota.SerieNotaFiscal = QStringLiteral("1");
    nota.TipoTransacao = QStringLiteral("E21");
    nota.Contador = 3;
    nota.ChaveAcessoNfe = QStringLiteral("3524");
    nota.UsuarioCancelamento = 9;
    struct Caso
    {
        int status;
        QByteArray resposta;
        bool resultado;
    };
    // A 200 reply whose body is "true" or a JSON object counts as success; "True", "false" and a
    // 500 status do not.
    const Caso casos[] = {{200, "true", true}, {200, "{\"ok\":true}", true}, {200, "True", false},
                          {200, "false", false}, {500, "true", false}};
    for (const Caso &c : casos) {
        PeerHTTPS peer({RespostaToken(), Resposta(c.status, c.resposta)});
        aplicacao.SetAPIKovraDMS(peer.Base());
        EXPECT_EQ(geral->CancelaNotaEntradaLoteXml(nota), c.resultado) << c.resposta.constData() << c.status;
        const auto pedido = peer.Pedidos().value(1);
        EXPECT_EQ(pedido.Metodo, "POST");
        EXPECT_EQ(pedido.Caminho, "/Pecas/Transacoes/Entradas/EntradaLoteXmlNfe/NotaCanceladaExcluidaSistema");
        // ordered_json keeps the body's key order, so the comparison checks the order of the
        // fields, not only that they exist.
        const auto corpo = nlohmann::ordered_json::parse(pedido.Corpo.toStdString());
        std::vector<std::string> chaves;
        for (const auto &item : corpo.items())
            chaves.push_back(item.key());
        EXPECT_EQ(chaves, (std::vector<std::string>{"Empresa", "Revenda", "NumeroNotaFiscal", "SerieNotaFiscal",
                                                     "TipoTransacao", "Contador", "ChaveAcessoNfe",
                                                     "UsuarioCancelamento"}));
        EXPECT_EQ(corpo["NumeroNotaFiscal"], 4567);
        EXPECT_EQ(corpo["TipoTransacao"], "E21");
    }
}
