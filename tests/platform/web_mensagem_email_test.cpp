// The MIME writer of the mail message: headers that no value can multiply,
// encoded non-ASCII text, blind copies kept out of the headers, base64 lines
// of 76 characters, attachments.
#include "platform/net/MensagemEmail.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The header block (unfolded), one "Name: value" per entry.
QStringList Cabecalhos(const QByteArray &mime)
{
    // Headers end at the first empty line, the CR LF CR LF pair.
    const QByteArray bloco = mime.left(mime.indexOf("\r\n\r\n"));
    QStringList linhas;
    for (const QByteArray &l : bloco.split('\n')) {
        // The CR of each CR LF is dropped; a line starting with a blank or tab continues the
        // previous header and is appended with its leading blank.
        const QString linha = QString::fromLatin1(l).chopped(l.endsWith('\r') ? 1 : 0);
        if ((linha.startsWith(QLatin1Char(' ')) || linha.startsWith(QLatin1Char('\t'))) && !linhas.isEmpty())
            linhas.back() += linha;
        else
            linhas << linha;
    }
    return linhas;
}

// Joins the RFC 2047 words of a header value back into text, in B or Q
// encoding and any charset (the blanks between two words are dropped, as the
// RFC says).
QString Decodifica(const QString &valor)
{
    // Captures charset, encoding letter and encoded text; the trailing group takes the whitespace
    // only when another encoded word follows, so blanks between words vanish but blanks before
    // plain text stay.
    static const QRegularExpression palavra(
        QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?=(?:\\s+(?==\\?[^?]+\\?[BbQq]\\?))?"));
    qsizetype fim = 0;
    auto it = palavra.globalMatch(valor);
    QString saida;
    while (it.hasNext()) {
        const auto m = it.next();
        // Text between encoded words is copied unchanged.
        saida += valor.mid(fim, m.capturedStart() - fim);
        QByteArray bytes;
        if (m.captured(2).compare(QLatin1String("b"), Qt::CaseInsensitive) == 0) {
            bytes = QByteArray::fromBase64(m.captured(3).toLatin1());
        } else {
            // Q encoding: an underscore stands for a space and =XX escapes are decoded as percent
            // escapes with '=' as the escape sign.
            const QByteArray q = m.captured(3).toLatin1().replace('_', ' ');
            bytes = QByteArray::fromPercentEncoding(q, '=');
        }
        // The word's charset picks the decoder; a charset Qt does not know falls back to Latin-1.
        QStringDecoder decodificador(m.captured(1).toLatin1().constData());
        saida += decodificador.isValid() ? QString(decodificador.decode(bytes)) : QString::fromLatin1(bytes);
        fim = m.capturedEnd();
    }
    return saida + valor.mid(fim);
}

QString Valor(const QStringList &cabecalhos, const QString &nome)
{
    // The first header starting with "Name: " gives its value; an absent header gives an empty
    // string.
    for (const QString &c : cabecalhos)
        if (c.startsWith(nome + QStringLiteral(": ")))
            return c.mid(nome.size() + 2);
    return {};
}

QStringList Nomes(const QStringList &cabecalhos)
{
    QStringList nomes;
    for (const QString &c : cabecalhos)
        nomes << c.left(c.indexOf(QLatin1Char(':')));
    return nomes;
}

} // namespace

TEST(WebMensagemEmail, QuebrasDeLinhaNaoCriamCabecalhos)
{
    net::TMensagemEmail m;
    // CR and LF in the display name, address, subject and recipient list each try to start a
    // header line of their own.
    m.From = {QStringLiteral("Ana\r\nBcc: x@y"), QStringLiteral("ana@loja.com.br\r\nX-A: 1")};
    m.Recipients = net::LeListaEnderecos(QStringLiteral("a@x.com.br\nX-B: 2, b@x.com.br"));
    m.BccList = net::LeListaEnderecos(QStringLiteral("oculto@x.com.br"));
    m.Subject = QStringLiteral("Pedido\r\nX-C: 3");
    m.AdicionaTexto(QStringLiteral("text/html"), QStringLiteral("UTF-8"), QStringLiteral("<p>x</p>"));
    const QStringList cabecalhos = Cabecalhos(m.GeraMIME("LIMITE"));

    // Exactly these six headers in this order: none of the injected names appears, and there is no
    // Bcc header at all.
    EXPECT_EQ(Nomes(cabecalhos), QStringList({"Date", "From", "To", "Subject", "MIME-Version", "Content-Type"}));
    // Each CR and LF in the subject became one blank, hence the two blanks after "Pedido".
    EXPECT_EQ(Valor(cabecalhos, "Subject"), "Pedido  X-C: 3");
    EXPECT_FALSE(Valor(cabecalhos, "To").contains("oculto"));
    // Every envelope address is a single token.
    for (const QString &d : m.Destinos())
        EXPECT_FALSE(d.contains(QRegularExpression(QStringLiteral("[\\s<>,]")))) << d.toStdString();
    // The blind copy still reaches the envelope list, last, although it is kept out of the
    // headers.
    EXPECT_EQ(m.Destinos().back(), "oculto@x.com.br");
}

TEST(WebMensagemEmail, TextoForaDoASCIICodificado)
{
    net::TMensagemEmail m;
    m.From = {QStringLiteral("Peças  Da Oficina-sul"), QStringLiteral("agenda@loja.com.br")};
    m.Recipients = net::LeListaEnderecos(QStringLiteral("a@x.com.br"));
    m.Subject = QStringLiteral("Orçamento nº 42 — revisão dos freios dianteiros e traseiros do veículo");
    m.AdicionaTexto(QStringLiteral("text/html"), QStringLiteral("UTF-8"), QStringLiteral("<p>x</p>"));
    const QByteArray mime = m.GeraMIME("LIMITE");
    const QByteArray cabecalho = mime.left(mime.indexOf("\r\n\r\n"));
    // Every header byte is 7-bit, so the accented subject and name must have been written as
    // encoded words.
    for (const char c : cabecalho)
        ASSERT_TRUE(uchar(c) < 0x80) << "non-ASCII byte in the headers";
    // Splitting on '\n' keeps each line's CR, so the limit of 78 counts it.
    for (const QByteArray &l : cabecalho.split('\n'))
        EXPECT_LE(l.size(), 78);
    const QStringList cabecalhos = Cabecalhos(mime);
    // Decoding gives the subject back exactly, the dash and the ordinal sign included.
    EXPECT_EQ(Decodifica(Valor(cabecalhos, "Subject")), m.Subject);
    // The two blanks inside the name survive encoding, and the address follows in angle brackets.
    EXPECT_EQ(Decodifica(Valor(cabecalhos, "From")), "Peças  Da Oficina-sul <agenda@loja.com.br>");
}

TEST(WebMensagemEmail, Base64EmLinhasDe76)
{
    struct Caso { int bytes; QList<int> linhas; };
    // Lines hold 57 input bytes each: 57 bytes give one line of 76, 58 give 76 plus 4 (one byte
    // padded), 120 = 57 + 57 + 6 give 76, 76, 8, and 0 bytes give one empty line.
    for (const Caso &c : {Caso{0, {0}}, Caso{3, {4}}, Caso{57, {76}}, Caso{58, {76, 4}}, Caso{120, {76, 76, 8}}}) {
        QList<int> tamanhos;
        for (const QByteArray &l : net::Base64MIME(QByteArray(c.bytes, 'z')).split('\n'))
            tamanhos << int(l.endsWith('\r') ? l.size() - 1 : l.size());
        EXPECT_EQ(tamanhos, c.linhas) << c.bytes;
    }
}

TEST(WebMensagemEmail, AnexoPeloCaminho)
{
    QTemporaryDir pasta;
    // An accented file name makes the writer use the filename* parameter with UTF-8 percent
    // escapes.
    const QString caminho = pasta.filePath(QStringLiteral("relatório.pdf"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF");
    f.close();

    net::TMensagemEmail m;
    m.Recipients = net::LeListaEnderecos(QStringLiteral("a@x.com.br"));
    m.AdicionaAnexo(caminho);
    ASSERT_EQ(m.Parts.size(), 1);
    EXPECT_EQ(m.Parts[0].NomeArquivo, "relatório.pdf");
    // The content type comes from the .pdf extension.
    EXPECT_EQ(m.Parts[0].TipoConteudo, "application/pdf");
    const QByteArray mime = m.GeraMIME("LIMITE");
    EXPECT_TRUE(mime.contains("filename*=UTF-8''relat%C3%B3rio.pdf"));
    EXPECT_TRUE(mime.contains(QByteArray("%PDF").toBase64()));

    // Adding a missing file is accepted; only GeraMIME throws, naming the path.
    m.AdicionaAnexo(pasta.filePath(QStringLiteral("falta.pdf")));
    try {
        m.GeraMIME();
        ADD_FAILURE() << "a missing attachment was sent";
    } catch (const rtl::Exception &e) {
        EXPECT_EQ(e.Message(), "Anexo não encontrado: " + pasta.filePath(QStringLiteral("falta.pdf")));
    }
    // Clear empties parts and recipients and resets ContentType to multipart/mixed.
    m.Clear();
    EXPECT_TRUE(m.Parts.isEmpty());
    EXPECT_TRUE(m.Recipients.isEmpty());
    EXPECT_EQ(m.ContentType, "multipart/mixed");
}

TEST(WebMensagemEmail, ListasSeparadasPorVirgulaOuPontoEVirgula)
{
    using Lista = QList<QPair<QString, QString>>;  // (name, address)
    struct Caso { QString texto; Lista esperado; };
    // Commas and semicolons separate entries except inside quotes or parentheses; a parenthesised
    // comment becomes the name, a "Vendas:" group prefix is dropped, encoded words and backslash
    // escapes are decoded, and empty entries are skipped.
    const Caso casos[] = {
        {R"("Silva, Ana" <ana@x.com.br>, b@y.com.br; c@z.com.br)",
         {{"Silva, Ana", "ana@x.com.br"}, {"", "b@y.com.br"}, {"", "c@z.com.br"}}},
        {"a@x.com.br; b@y.com.br", {{"", "a@x.com.br"}, {"", "b@y.com.br"}}},
        {"a@x.com.br;b@y.com.br,c@z.com.br", {{"", "a@x.com.br"}, {"", "b@y.com.br"}, {"", "c@z.com.br"}}},
        {"João Pé <j@x.com.br> ;; , ", {{"João Pé", "j@x.com.br"}}},
        {R"("O'Neil; Jr" <o@x.com.br>; <p@x.com.br>)", {{"O'Neil; Jr", "o@x.com.br"}, {"", "p@x.com.br"}}},
        {"ana@x.com.br (Ana, Vendas); b@y.com.br", {{"Ana, Vendas", "ana@x.com.br"}, {"", "b@y.com.br"}}},
        {"Vendas: a@x.com.br, b@x.com.br;, c@x.com.br",
         {{"", "a@x.com.br"}, {"", "b@x.com.br"}, {"", "c@x.com.br"}}},
        {"=?UTF-8?B?w6dhcmxvcw==?= <c@x.com.br>", {{"çarlos", "c@x.com.br"}}},
        {R"("Ana \"Bia\", Souza" <a@x.com.br>)", {{R"(Ana "Bia", Souza)", "a@x.com.br"}}},
        {"", {}},
        {" , ; ", {}},
    };
    for (const Caso &c : casos) {
        Lista lida;
        for (const net::TEnderecoEmail &e : net::LeListaEnderecos(c.texto))
            lida.append({e.Nome, e.Endereco});
        EXPECT_EQ(lida, c.esperado) << c.texto.toStdString();
    }
}

TEST(WebMensagemEmail, EnderecoValidoParaOEnvelope)
{
    const QString dominio = QStringLiteral("@x.com.br");
    // Valid means one @ with text on both sides, no blank or angle bracket, ASCII only,
    // surrounding blanks trimmed, and at most 254 characters: 245 a's plus the 9-character domain
    // pass, 246 fail.
    const struct { QString endereco; bool valido; } casos[] = {
        {"ana@x.com.br", true}, {" ana@x.com.br ", true}, {"ana", false}, {"@x.com.br", false},
        {"ana@", false}, {"a@b@c", false}, {"ana silva@x.com.br", false}, {"a<b@x.com.br", false}, {"", false},
        {"joão@x.com.br", false}, {"ana@açaí.com.br", false}, {"ana\t@x.com.br", false},
        {QString(254 - dominio.size(), QLatin1Char('a')) + dominio, true},
        {QString(255 - dominio.size(), QLatin1Char('a')) + dominio, false},
    };
    for (const auto &c : casos)
        EXPECT_EQ((net::TEnderecoEmail{QString(), c.endereco}.Valido()), c.valido) << c.endereco.toStdString();
}

// Every Unicode blank and control character leaves the envelope address (and
// the header's), not only the ASCII ones.
TEST(WebMensagemEmail, EnvelopeSemNenhumBrancoNemControle)
{
    // Beyond tab and space: NEL, no-break space, several Unicode spaces, line and paragraph
    // separators, and the C1 controls at both ends of their range.
    const char16_t brancos[] = {u'\t', u' ', 0x0085, 0x00A0, 0x1680, 0x2000, 0x2007, 0x200A,
                                0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0x0080, 0x009F};
    for (const char16_t b : brancos) {
        const QString branco(1, QChar(b));
        for (const QString &endereco : {QStringLiteral("ana") + branco + QStringLiteral("@x.com.br"),
                                        branco + QStringLiteral("ana@x.com.br") + branco}) {
            const net::TEnderecoEmail e{QString(), endereco};
            // The blank is removed from both forms whether it sits inside the address or around
            // it.
            EXPECT_EQ(e.Envelope().toStdString(), "ana@x.com.br") << int(b);
            EXPECT_EQ(e.Cabecalho().toStdString(), "ana@x.com.br") << int(b);
        }
        // Inside the address it is no address the client sends to as typed.
        EXPECT_FALSE((net::TEnderecoEmail{QString(), QStringLiteral("ana") + branco + QStringLiteral("@x.com.br")}
                          .Valido()))
            << int(b);
    }
}

TEST(WebMensagemEmail, CabecalhosLongosDobradosEmLinhasAceitas)
{
    // One subject of 5000 characters with accents and blanks, and one of 5000 x's with no blank to
    // fold at.
    QString acentuado;
    while (acentuado.size() < 5000)
        acentuado += QStringLiteral("Revisão nº 42 — peças ");
    acentuado.truncate(5000);
    const QString semEspacos(5000, QLatin1Char('x'));
    QString destinos;
    // Sixty recipients whose quoted names hold a comma and a non-ASCII letter, so the To header
    // must fold and encode without splitting a name.
    for (int i = 0; i < 60; ++i)
        destinos += QStringLiteral("\"Cliente %1, Ação\" <cliente%1@x.com.br>; ").arg(i);

    for (const QString &assunto : {acentuado, semEspacos}) {
        net::TMensagemEmail m;
        m.From = {QStringLiteral("Peças"), QStringLiteral("agenda@loja.com.br")};
        m.Recipients = net::LeListaEnderecos(destinos);
        ASSERT_EQ(m.Recipients.size(), 60);
        m.Subject = assunto;
        m.AdicionaTexto(QStringLiteral("text/html"), QStringLiteral("UTF-8"), QStringLiteral("<p>x</p>"));
        const QByteArray mime = m.GeraMIME("LIMITE");
        const QByteArray cabecalho = mime.left(mime.indexOf("\r\n\r\n"));
        for (const char c : cabecalho)
            ASSERT_TRUE(uchar(c) < 0x80) << "non-ASCII byte in the headers";
        // RFC 5322: no line longer than 998 characters.
        for (const QByteArray &l : cabecalho.split('\n'))
            ASSERT_LE(l.size(), 999);
        const QStringList cabecalhos = Cabecalhos(mime);
        EXPECT_EQ(Decodifica(Valor(cabecalhos, "Subject")), assunto);
        // The To header read back as an address list gives every recipient,
        // each with its name whole.
        const QList<net::TEnderecoEmail> para = net::LeListaEnderecos(Valor(cabecalhos, "To"));
        ASSERT_EQ(para.size(), 60);
        for (int i = 0; i < 60; ++i) {
            EXPECT_EQ(para[i].Nome, QStringLiteral("Cliente %1, Ação").arg(i));
            EXPECT_EQ(para[i].Endereco, QStringLiteral("cliente%1@x.com.br").arg(i));
        }
    }
}
