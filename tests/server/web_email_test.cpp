// E-mail of the general server module against SMTP peers started here
// (aiosmtpd: plain, TLS from the first byte, STARTTLS, with or without a
// login) and the web API's relay (scripted HTTPS peer): what arrives, which
// road each setting takes, and the report of every failure.
#include "servidor_apoio.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsREST.h"
#include "platform/rtl/Clock.h"
#include "server/EmailKovra.h"
#include "support/PeerHTTPS.h"
#include "support/PeerSMTP.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The module with the read time-out of each e-mail object it made.
class TdmGeralServerEmail : public TdmGeralServer
{
public:
    using TdmGeralServer::TdmGeralServer;
    // Read time-out of each e-mail object, appended as each object is destroyed.
    QList<int> TemposLeitura;

protected:
    // Records SMTP->ReadTimeout in its destructor, i.e. the value the module set during the send,
    // even when the send failed.
    class TEmailVigiado : public TEmailKovraObject
    {
    public:
        explicit TEmailVigiado(QList<int> &tempos) : m_tempos(tempos) {}
        ~TEmailVigiado() override { m_tempos << SMTP->ReadTimeout; }

    private:
        // Refers to the module's list, so the object must be destroyed before the module.
        QList<int> &m_tempos;
    };

    // Every e-mail object the module builds goes through this override and is recorded.
    std::unique_ptr<TEmailKovraObject> CriaEmailKovra() override
    {
        return std::make_unique<TEmailVigiado>(TemposLeitura);
    }
};

// Agenda address of dealership 1; the tests expect it as sender, in From and in Reply-To.
const QString kAgenda = QStringLiteral("agenda@revenda.com.br");

class WebEmail : public ServidorGeralFirebird<TdmGeralServerEmail>
{
protected:
    // Seed dealership 1 with host localhost, the agenda address, and user 9 as USUARIO_RETORNO.
    // User 9 is whose GER_MENSAGEM rows Relatos reads as failure reports.
    void PreparaSessao() override
    {
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(PeerHTTPS::CertificadosConfiaveis());
        db.exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, HOST_EMAIL, EMAIL_AGENDA, USUARIO_RETORNO)"
                               " values (1, 1, 'localhost', '%1', 9)")
                    .arg(kAgenda));
    }
    void TearDown() override
    {
        ServidorGeralFirebird<TdmGeralServerEmail>::TearDown();
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(QString());
    }

    void Revenda(const QString &atribuicoes)
    {
        // The text is pasted into the SQL as raw assignments and always applies to dealership 1.
        db.exec(QStringLiteral("update GER_REVENDA set %1 where REVENDA = 1").arg(atribuicoes));
    }
    // Each peer listens on its own port, so the row is pointed at it before every send.
    void Porta(const PeerSMTP &peer) { Revenda(QStringLiteral("PORT_EMAIL = %1").arg(peer.Porta())); }

    void Envia(const QString &assunto = QStringLiteral("Pedido 123"), const QString &anexo = QString(),
               const QString &destinos = QStringLiteral("a@x.com.br"))
    {
        // Fixed HTML body; the copy, name and remaining arguments are left empty.
        servidor->EnviaEmail(assunto, QStringLiteral("<p>Olá</p>"), destinos, anexo, QString(), QString(), QString());
    }

    // "assunto|texto" of each internal message to user 9.
    QStringList Relatos()
    {
        // Reports are internal messages to user 9, returned as "subject|message", e.g. "Erro ao
        // enviar e-mail|Erro ao enviar e-mail: ...".
        QSqlQuery q(db.database());
        EXPECT_TRUE(q.exec("select ASSUNTO, MENSAGEM from GER_MENSAGEM where USUARIO_DESTINO = 9"));
        QStringList linhas;
        while (q.next())
            linhas << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        return linhas;
    }

    // Fixed clock: sleeps are recorded in SleptMilliseconds rather than waited, so the pause
    // before connecting costs nothing and can be measured.
    std::shared_ptr<rtl::FixedClock> relogio = std::make_shared<rtl::FixedClock>(46000.5);
    // Declared after relogio, so the clock already exists when it is installed for the fixture's
    // lifetime.
    rtl::ScopedClock usoRelogio{relogio};
    QTemporaryDir pasta;
};

} // namespace

TEST_F(WebEmail, MensagemChegaComoMontada)
{
    PeerSMTP peer(PeerSMTP::Modo::Plano);
    Porta(peer);
    // Two comma-separated recipients, a copy address and a lower-case sender name that the From
    // header must capitalize.
    servidor->EnviaEmail("Pedido 123", "<p>Olá</p>", "a@x.com.br,b@x.com.br", "", "", "c@x.com.br",
                         "peças  da oficina-sul");

    const auto mensagens = peer.Mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    const TEmailRecebido &m = mensagens[0];
    // The copy address is in the SMTP envelope but appears in neither a Cc nor a Bcc header.
    EXPECT_EQ(m.Destinos, QStringList({"a@x.com.br", "b@x.com.br", "c@x.com.br"}));
    EXPECT_EQ(m.Remetente, kAgenda);
    EXPECT_EQ(m.Cabecalho("Subject"), QStringList{"Pedido 123"});
    EXPECT_EQ(m.Cabecalho("From"), QStringList{"Peças  Da Oficina-sul <" + kAgenda + ">"});
    EXPECT_EQ(m.Cabecalho("Reply-To"), QStringList{kAgenda});
    EXPECT_TRUE(m.Cabecalho("Cc").isEmpty());
    EXPECT_TRUE(m.Cabecalho("Bcc").isEmpty());
    EXPECT_EQ(m.TipoConteudo, "multipart/mixed");
    ASSERT_EQ(m.Partes.size(), 1);
    EXPECT_EQ(m.Partes[0].Tipo, "text/html");
    EXPECT_EQ(m.Partes[0].Charset, "utf-8");
    EXPECT_EQ(m.Partes[0].Texto, "<p>Olá</p>");
    EXPECT_EQ(relogio->SleptMilliseconds(), 1000);  // the pause before connecting
    EXPECT_TRUE(Relatos().isEmpty());
    // The message's recipient list is cleared after the send, so the next send starts empty.
    EXPECT_TRUE(servidor->IdMsg.Recipients.isEmpty());  // cleared after the send
}

TEST_F(WebEmail, SSLETLSEscolhemOPeer)
{
    struct Caso { const char *ssl; const char *tls; PeerSMTP::Modo modo; bool chega; };
    // SSL 'S' with TLS 'N' uses TLS from the first byte, 'S' with 'S' uses STARTTLS, and anything
    // but upper-case 'S' for SSL ('s' or 'N') goes plain. A mismatch with the peer fails and
    // produces one report naming the subject and recipient.
    const Caso casos[] = {
        {"S", "N", PeerSMTP::Modo::TLSImplicito, true},
        {"S", "S", PeerSMTP::Modo::STARTTLS, true},
        {"s", "S", PeerSMTP::Modo::Plano, true},
        {"N", "S", PeerSMTP::Modo::Plano, true},
        {"S", "S", PeerSMTP::Modo::Plano, false},
        {"S", "N", PeerSMTP::Modo::Plano, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.ssl) + "/" + c.tls + " modo " + std::to_string(int(c.modo)));
        // Clear earlier reports so Relatos reflects only this case.
        db.exec("delete from GER_MENSAGEM");
        PeerSMTP peer(c.modo);
        Porta(peer);
        Revenda(QStringLiteral("UTILIZA_SSL_EMAIL = '%1', REQUER_TLS_EMAIL = '%2'").arg(c.ssl, c.tls));
        Envia();
        EXPECT_EQ(peer.Mensagens().size(), c.chega ? 1 : 0);
        const QStringList relatos = Relatos();
        if (c.chega) {
            EXPECT_TRUE(relatos.isEmpty());
        } else {
            ASSERT_EQ(relatos.size(), 1);
            EXPECT_TRUE(relatos[0].startsWith("Erro ao enviar e-mail|Erro ao enviar e-mail: ")) << relatos[0].toStdString();
            EXPECT_TRUE(relatos[0].contains("Pedido 123"));
            EXPECT_TRUE(relatos[0].contains("a@x.com.br"));
        }
    }
}

TEST_F(WebEmail, LoginComASenhaGuardada)
{
    struct Caso { const char *nome; PeerSMTP::Modo modo; const char *ssl; QString senhaGuardada; bool chega; };
    // The stored password is decrypted and used for the login. With SSL 'N' the login goes without
    // TLS; a wrong or missing password fails. No report ever contains either password.
    const Caso casos[] = {
        {"STARTTLS", PeerSMTP::Modo::STARTTLS, "S", Cript("s3nh@"), true},
        // The dealership chose no TLS: the login goes plainly.
        {"plano", PeerSMTP::Modo::Plano, "N", Cript("s3nh@"), true},
        {"senha errada", PeerSMTP::Modo::STARTTLS, "S", Cript("outra"), false},
        // No password: no login, which this peer refuses.
        {"sem senha", PeerSMTP::Modo::STARTTLS, "S", "", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from GER_MENSAGEM");
        // This peer accepts only user "loja" with password "s3nh@".
        PeerSMTP peer(c.modo, "loja", "s3nh@");
        Porta(peer);
        Revenda(QStringLiteral("USUARIO_EMAIL = 'loja', SENHA_EMAIL = '%1', UTILIZA_SSL_EMAIL = '%2',"
                               " REQUER_TLS_EMAIL = 'S'")
                    .arg(c.senhaGuardada, c.ssl));
        Envia();
        EXPECT_EQ(peer.Mensagens().size(), c.chega ? 1 : 0);
        EXPECT_EQ(Relatos().size(), c.chega ? 0 : 1);
        for (const QString &r : Relatos())
            EXPECT_FALSE(r.contains("s3nh@") || r.contains("outra")) << r.toStdString();
    }
}

TEST_F(WebEmail, Office365PorSMTPExigeSTARTTLS)
{
    // Office 365 with no web API base falls back to SMTP, which must use STARTTLS. The plain peer
    // gets nothing and one report is written, while the STARTTLS peer receives the message;
    // neither send pauses.
    Revenda(QStringLiteral("USUARIO_EMAIL = 'loja', SENHA_EMAIL = '%1', UTILIZA_OFFICE_365 = 'S'").arg(Cript("s3nh@")));
    aplicacao.SetAPIKovraDMS(QString());  // no relay to ask
    {
        PeerSMTP peer(PeerSMTP::Modo::Plano, "loja", "s3nh@");
        Porta(peer);
        Envia();
        EXPECT_TRUE(peer.Mensagens().isEmpty());
        EXPECT_EQ(Relatos().size(), 1);
    }
    PeerSMTP peer(PeerSMTP::Modo::STARTTLS, "loja", "s3nh@");
    Porta(peer);
    Envia();
    EXPECT_EQ(peer.Mensagens().size(), 1);
    EXPECT_EQ(relogio->SleptMilliseconds(), 0);  // no pause on this road
}

TEST_F(WebEmail, TempoDeLeitura)
{
    // With no host the send fails at once, but the read time-out was already set and is still
    // recorded.
    Revenda("HOST_EMAIL = null");  // the send fails at once; the setting was made
    // Zero, negative and null give the 10000 ms default; a positive value is taken as seconds, so
    // 25 becomes 25000 ms.
    const struct { const char *valor; int ms; } casos[] = {{"0", 10000}, {"-5", 10000}, {"null", 10000}, {"25", 25000}};
    for (const auto &c : casos) {
        Revenda(QStringLiteral("READTIMEOUT = %1").arg(QLatin1String(c.valor)));
        Envia();
    }
    EXPECT_EQ(servidor->TemposLeitura, QList<int>({10000, 10000, 10000, 25000}));
}

TEST_F(WebEmail, RelayDaAPIParaOffice365)
{
    const QString anexo = pasta.filePath("pedido.pdf");
    QFile f(anexo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4");
    f.close();
    Revenda(QStringLiteral("UTILIZA_OFFICE_365 = 'S'"));

    // First reply answers the Office 365 question with "true", the second accepts the e-mail.
    PeerHTTPS relay({Resposta(200, "true"), Resposta(200, "\"ok\"")});
    aplicacao.SetAPIKovraDMS(relay.Base());
    servidor->EnviaEmail("Pedido 123", "<p>Olá</p>", "a@x.com.br,b@x.com.br", anexo, "", "c@x.com.br", "Ana");

    const auto pedidos = relay.Pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    // The question carries only company and dealership, and neither request asks for a token
    // first.
    EXPECT_EQ(pedidos[0].Caminho, "/Geral/EmailNFeOAuth2/NFeUsaMicrosoftOAuth2");
    EXPECT_EQ(pedidos[0].Corpo, R"({"Empresa":1,"Revenda":1})");
    EXPECT_FALSE(pedidos[0].TemCabecalho("Authorization"));
    EXPECT_EQ(pedidos[1].Caminho, "/Geral/EmailNFeOAuth2/EnviarEmail");
    EXPECT_EQ(QString::fromUtf8(pedidos[1].Corpo),
              R"({"Empresa":1,"Revenda":1,"Destinatario":"a@x.com.br, b@x.com.br","Assunto":"Pedido 123",)"
              R"("Mensagem":["<p>Olá</p>"],"Anexos":[")" + anexo + R"("]})");
    EXPECT_TRUE(Relatos().isEmpty());
}

TEST_F(WebEmail, SemRelayOffice365VaiPorSMTPComSTARTTLS)
{
    Revenda(QStringLiteral("USUARIO_EMAIL = 'loja', SENHA_EMAIL = '%1', UTILIZA_OFFICE_365 = 'S'").arg(Cript("s3nh@")));
    struct Caso { const char *nome; QList<TRespostaRoteiro> roteiro; int empresa; int pedidos; };
    // A capitalized "True" is not taken as yes, a failed question falls back to SMTP, and company
    // 0 asks nothing. Each case ends with a STARTTLS delivery.
    const Caso casos[] = {
        {"True", {Resposta(200, "True")}, 1, 1},
        {"falha na pergunta", {Resposta(500, "{}")}, 1, 1},
        {"empresa 0", {Resposta(200, "true")}, 0, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        PeerHTTPS relay(c.roteiro);
        aplicacao.SetAPIKovraDMS(relay.Base());
        aplicacao.SetEmpresa(c.empresa);
        // Move the dealership row to the same company as the application so the lookup still finds
        // it.
        db.exec(QStringLiteral("update GER_REVENDA set EMPRESA = %1").arg(c.empresa));
        PeerSMTP peer(PeerSMTP::Modo::STARTTLS, "loja", "s3nh@");
        Porta(peer);
        Envia();
        EXPECT_EQ(peer.Mensagens().size(), 1);
        EXPECT_EQ(relay.Pedidos().size(), c.pedidos);
    }
}

TEST_F(WebEmail, FalhasViramRelato)
{
    PeerSMTP peer(PeerSMTP::Modo::Plano);
    Porta(peer);
    struct Caso { const char *nome; QString anexo; QString destinos; bool chega; };
    // A missing attachment file and an empty recipient list each fail with one report. An
    // attachment made only of spaces counts as none, so the message arrives with a single part.
    const Caso casos[] = {
        {"anexo ausente", pasta.filePath("nao-existe.pdf"), "a@x.com.br", false},
        {"sem destinatário", "", "", false},
        {"anexo em branco", "   ", "a@x.com.br", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from GER_MENSAGEM");
        // The peer is shared by all cases, so only the growth in its count belongs to this case.
        const int antes = peer.Mensagens().size();
        Envia("Pedido 9", c.anexo, c.destinos);
        const auto mensagens = peer.Mensagens();
        EXPECT_EQ(mensagens.size() - antes, c.chega ? 1 : 0);
        if (c.chega)
            EXPECT_EQ(mensagens.back().Partes.size(), 1);  // no attachment part
        EXPECT_EQ(Relatos().size(), c.chega ? 0 : 1);
        for (const QString &r : Relatos())
            EXPECT_TRUE(r.contains("Pedido 9")) << r.toStdString();
    }

    // Nobody to tell: the failure goes to GER_LOG_ERRO.
    Revenda("USUARIO_RETORNO = null");
    db.exec("delete from GER_MENSAGEM");
    Envia("Pedido 10", pasta.filePath("nao-existe.pdf"));
    EXPECT_TRUE(Relatos().isEmpty());
    QSqlQuery q(db.database());
    // EMESSAGE holds the prefixed error; MENSAGEM names the subject and the recipient.
    ASSERT_TRUE(q.exec("select EMESSAGE, MENSAGEM from GER_LOG_ERRO"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toString().startsWith("Erro ao enviar e-mail: ")) << q.value(0).toString().toStdString();
    EXPECT_TRUE(q.value(1).toString().contains("Pedido 10"));
    EXPECT_TRUE(q.value(1).toString().contains("a@x.com.br"));
}

TEST_F(WebEmail, QuebraDeLinhaNaoCriaCabecalho)
{
    PeerSMTP peer(PeerSMTP::Modo::Plano);
    Porta(peer);
    // CR/LF in the subject and in the sender name must not start new headers or add recipients;
    // the subject arrives on one logical line.
    servidor->EnviaEmail("Pedido\r\nBcc: intruso@y.com", "<p>x</p>", "a@x.com.br", "", "", "",
                         "Ana\r\nX-Injetado: 1");
    const auto mensagens = peer.Mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].Destinos, QStringList{"a@x.com.br"});
    EXPECT_TRUE(mensagens[0].Cabecalho("Bcc").isEmpty());
    EXPECT_TRUE(mensagens[0].Cabecalho("X-Injetado").isEmpty());
    EXPECT_EQ(mensagens[0].Cabecalho("Subject").value(0).simplified(), "Pedido Bcc: intruso@y.com");
}

TEST_F(WebEmail, CapitalizaNome)
{
    // Each space-separated word is upper-cased at its first letter and lower-cased after it,
    // accents included. Double spaces are kept and a hyphen does not start a new word
    // ("oficina-sul").
    const struct { QString entrada; QString saida; } casos[] = {
        {"", ""},
        {"peças  da oficina-sul", "Peças  Da Oficina-sul"},
        {"JOÃO DA SILVA", "João Da Silva"},
        {"édson", "Édson"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TdmGeralServer::CapitalizaNome(c.entrada), c.saida);
}

TEST_F(WebEmail, LogoNoCorpo)
{
    // Wrapper around the given HTML; note the space after "base64," in the image's data URI.
    const QString inicio = QStringLiteral("<html><body><b>x</b><h1> </h1><img src=\"data:image/jpeg;base64, ");
    const QString fim = QStringLiteral("\"></body></html>");
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.prepare("update GER_REVENDA set LOGOMARCA = ? where EMPRESA = 1 and REVENDA = 1"));
    const struct { QByteArray logo; QString base64; } casos[] = {
        {"abc", "YWJj"},
        {QByteArray(58, 'z'), QByteArray(58, 'z').toBase64().left(76) + "\r\n" + QByteArray(58, 'z').toBase64().mid(76)},
    };
    for (const auto &c : casos) {
        q.bindValue(0, c.logo);
        ASSERT_TRUE(q.exec());
        EXPECT_EQ(servidor->RetornaLogoCorpoEmail(1, 1, "<b>x</b>"), inicio + c.base64 + fim);
    }
    db.exec("update GER_REVENDA set LOGOMARCA = null");
    EXPECT_EQ(servidor->RetornaLogoCorpoEmail(1, 1, "<b>x</b>"), inicio + fim);
    // A null logo and a missing dealership both give the wrapper with an empty image.
    EXPECT_EQ(servidor->RetornaLogoCorpoEmail(1, 2, "<b>x</b>"), inicio + fim);  // no such dealership
}

TEST_F(WebEmail, ListaComNomesEPontoEVirgulaChegaATodos)
{
    PeerSMTP peer(PeerSMTP::Modo::Plano);
    Porta(peer);
    // Recipients may be split by commas or semicolons, and quoted display names may themselves
    // contain commas.
    servidor->EnviaEmail("Pedido 123", "<p>Olá</p>", R"("Silva, Ana" <ana@x.com.br>, b@y.com.br; c@z.com.br)", "", "",
                         "d@w.com.br; \"Souza, Rui\" <e@w.com.br>", "");

    const auto mensagens = peer.Mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    // The envelope gets bare addresses, the copy included, while the To header keeps the names and
    // is rejoined with ", ".
    EXPECT_EQ(mensagens[0].Destinos,
              QStringList({"ana@x.com.br", "b@y.com.br", "c@z.com.br", "d@w.com.br", "e@w.com.br"}));
    EXPECT_EQ(mensagens[0].Cabecalho("To"), QStringList{R"("Silva, Ana" <ana@x.com.br>, b@y.com.br, c@z.com.br)"});
    EXPECT_TRUE(mensagens[0].Cabecalho("Bcc").isEmpty());
    EXPECT_TRUE(Relatos().isEmpty());
}

TEST_F(WebEmail, AssuntoDeCincoMilCaracteresChega)
{
    // A 5000-character subject with accented text, then a plain one, both sent to a list with a
    // quoted name.
    QString acentuado;
    while (acentuado.size() < 5000)
        acentuado += QStringLiteral("Orçamento nº 42 — revisão das peças ");
    acentuado.truncate(5000);
    PeerSMTP peer(PeerSMTP::Modo::Plano);
    Porta(peer);
    for (const QString &assunto : {acentuado, QString(5000, QLatin1Char('x'))}) {
        const int antes = peer.Mensagens().size();
        Envia(assunto, QString(), QStringLiteral("\"Silva, Ana\" <ana@x.com.br>; b@y.com.br"));
        const auto mensagens = peer.Mensagens();
        ASSERT_EQ(mensagens.size(), antes + 1) << Relatos().join('\n').left(300).toStdString();
        EXPECT_EQ(mensagens.back().Destinos, QStringList({"ana@x.com.br", "b@y.com.br"}));
        // Folding breaks lines only: what is left once they are joined is the subject.
        QString recebido = mensagens.back().Cabecalho("Subject").value(0);
        recebido.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        EXPECT_EQ(recebido, assunto);
    }
    EXPECT_TRUE(Relatos().isEmpty());
}

TEST_F(WebEmail, EntradaQueNaoEEnderecoNaoEnviaANinguem)
{
    PeerSMTP peer(PeerSMTP::Modo::Plano);
    Porta(peer);
    // One entry that is not an address stops the whole send, and the report quotes that entry.
    Envia("Pedido 9", QString(), "a@x.com.br; Ana Souza");
    EXPECT_TRUE(peer.Mensagens().isEmpty());
    const QStringList relatos = Relatos();
    ASSERT_EQ(relatos.size(), 1);
    EXPECT_TRUE(relatos[0].contains("Endereço de e-mail inválido: \"Ana Souza\".")) << relatos[0].toStdString();
}
