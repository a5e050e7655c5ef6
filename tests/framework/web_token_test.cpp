// The external-login token: the JSON of the session's login in key order,
// encoded as MIME Base64 (76-character lines, CR LF), the factory twins giving
// the same text, and a payment-like object in "data".
#include "framework/TokenExternalLogin.h"
#include "framework/UAplicacao.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

// Installs a session with a non-ASCII login and a password holding a quote and a backslash, so the
// token's JSON escaping and UTF-8 encoding are both exercised.
class WebTokenSessao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global Aplicacao is saved here and restored in TearDown, so later tests see it
        // unchanged.
        anterior = Aplicacao;
        Aplicacao = &app;
        app.SetEmpresa(3);
        app.SetRevenda(7);
        app.SetLoginUsuario(QStringLiteral("joão"));
        app.SetsPbSenhaUsuario(QStringLiteral("s\"e\\nha"));
    }
    void TearDown() override { Aplicacao = anterior; }

    // Strips the line breaks, decodes strictly so that invalid Base64 fails, and reads the bytes
    // as UTF-8.
    static QString Decodifica(const QString &token)
    {
        return QString::fromUtf8(QByteArray::fromBase64(TokenSemQuebras(token).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors));
    }

    TAplicacao app;
    TAplicacao *anterior = nullptr;
};

// A payment request as a module above the framework would describe it.
class TPedidoTeste : public TObjetoJson
{
public:
    double valor = 0;
    QString origem;
    // The order of the Campo calls sets the JSON key order, so valor comes before origem.
    static void DescreveJson(TDescricaoJson<TPedidoTeste> &d)
    {
        d.Classe("uTeste", "TPedidoTeste");
        d.Campo("valor", &TPedidoTeste::valor);
        d.Campo("origem", &TPedidoTeste::origem);
    }
    DMS_OBJETO_JSON(TPedidoTeste)
};

} // namespace

TEST(WebToken, Base64MimeBreaksEvery76CharactersWithCrLf)
{
    struct Caso
    {
        int bytes;
        QList<int> linhas;  // length of each line
    };
    // 57 bytes fill one line exactly; one more byte opens a second line.
    const Caso casos[] = {{0, {}}, {1, {4}}, {57, {76}}, {58, {76, 4}}, {114, {76, 76}}, {115, {76, 76, 4}}};
    // Every 57 input bytes fill one 76-character line; a remainder makes a shorter last line, and
    // 1 byte gives 4 characters.
    for (const Caso &c : casos) {
        const QString texto(c.bytes, QLatin1Char('x'));
        const QString codificado = CodificaBase64MIME(texto);
        // An empty encoding yields no lines rather than one empty line.
        const QStringList linhas = codificado.isEmpty() ? QStringList() : codificado.split(QStringLiteral("\r\n"));
        QList<int> tamanhos;
        for (const QString &l : linhas)
            tamanhos << l.size();
        EXPECT_EQ(tamanhos, c.linhas) << c.bytes;
        // CR LF separates lines but never ends the text.
        EXPECT_FALSE(codificado.endsWith(QLatin1Char('\n'))) << c.bytes;
        EXPECT_EQ(QByteArray::fromBase64(TokenSemQuebras(codificado).toLatin1()), texto.toUtf8()) << c.bytes;
    }
}

TEST(WebToken, ParameterListsEncodeAsTheFrontEndReadsThem)
{
    // These are the exact texts the front end expects for parameter lists, padding included.
    EXPECT_EQ(CodificaBase64MIME(QStringLiteral("[1234]")), QStringLiteral("WzEyMzRd"));
    EXPECT_EQ(CodificaBase64MIME(QStringLiteral("[\"a\",\"c\"]")), QStringLiteral("WyJhIiwiYyJd"));
    EXPECT_EQ(CodificaBase64MIME(QStringLiteral("[\"b\"]")), QStringLiteral("WyJiIl0="));
    // Non-ASCII text goes as its UTF-8 bytes.
    EXPECT_EQ(CodificaBase64MIME(QStringLiteral("ç")), QStringLiteral("w6c="));
}

TEST_F(WebTokenSessao, CarriesTheSessionLoginInKeyOrder)
{
    // The keys come in this order, with the quote and backslash escaped, and data is null when no
    // object is given.
    const QString esperado =
        QStringLiteral(R"({"empresa":3,"revenda":7,"user":{"login":"joão","senha":"s\"e\\nha"},)"
                       R"("pathFrontend":"15020","data":null})");
    EXPECT_EQ(TextoExternalLogin(QStringLiteral("15020")), esperado);
    EXPECT_EQ(Decodifica(TokenExternalLogin(QStringLiteral("15020"))), esperado);
    // The factory twins write the same text.
    EXPECT_EQ(TokenExternalLogin(QStringLiteral("15020"), true), TokenExternalLogin(QStringLiteral("15020")));
}

TEST_F(WebTokenSessao, LongTokensBreakIntoLinesAndCarryTheirData)
{
    TPedidoTeste pedido;
    pedido.valor = 150.5;
    // Eighty characters push the encoded token past two lines.
    pedido.origem = QString(80, QLatin1Char('o'));
    // The object passed last is written under "data" with its own keys.
    const QString token = TokenExternalLogin(QStringLiteral("meios-de-pagamento"), false, &pedido);
    const QStringList linhas = token.split(QStringLiteral("\r\n"));
    ASSERT_GT(linhas.size(), 2);
    // Every line except the last holds exactly 76 characters.
    for (int i = 0; i + 1 < linhas.size(); ++i)
        EXPECT_EQ(linhas[i].size(), 76) << i;
    EXPECT_LE(linhas.last().size(), 76);
    EXPECT_FALSE(TokenSemQuebras(token).contains(QLatin1Char('\r')));
    EXPECT_EQ(Decodifica(token),
              QStringLiteral(R"({"empresa":3,"revenda":7,"user":{"login":"joão","senha":"s\"e\\nha"},)"
                             R"("pathFrontend":"meios-de-pagamento","data":{"valor":150.5,"origem":")") +
                  pedido.origem + QStringLiteral("\"}}"));
}
