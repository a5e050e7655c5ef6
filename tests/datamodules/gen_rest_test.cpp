// TdmGeral::RequisicaoJSON against a scripted HTTPS peer: the authenticated
// road with the session's credentials (the password read from GER_USUARIO
// when the session has none), the plain road, the trace in monitor.txt, and
// the password and token kept out of every file, row and message.
#include "gen_fixture.h"

#include "framework/BrevikUtils.h"
#include "support/PeerHTTPS.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

// The token "tk-7Q2" is the text searched for later to prove that it is written nowhere.
TRespostaRoteiro RespostaToken()
{
    return Resposta(200, R"({"access_token":"tk-7Q2","expires_in":3600,"token_type":"bearer"})");
}

const QString kRecurso = QStringLiteral("/Geral/InfoAplicacao/Obter");

class GenREST : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        // Trusts the scripted peer's certificates so the HTTPS calls can reach it; TearDown clears
        // this again.
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(PeerHTTPS::CertificadosConfiaveis());
        // Puts the program folder in a temporary folder, where monitor.txt and any other written
        // files end up and are later searched.
        aplicacao.SetDiretorioPrograma(pasta.path());
        aplicacao.SetLoginUsuario(QStringLiteral("joao"));
        // The user row stores the password through Cript. The session's own password stays empty,
        // so the authenticated road has to read it from this row.
        db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, SENHA) values (0, 'joao', '%1')")
                    .arg(Cript(QStringLiteral("segredo"))));
        ASSERT_TRUE(Inicia());
    }

    void TearDown() override
    {
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(QString());
        GenInicio::TearDown();
    }

    // The lines of monitor.txt without their time stamps.
    QStringList LinhasMonitor() const
    {
        QFile f(pasta.filePath(QStringLiteral("monitor.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList linhas;
        // Drops everything up to and including the " -  " that follows each stamp.
        for (const QString &l : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            linhas << l.mid(l.indexOf(QStringLiteral(" -  ")) + 4);
        return linhas;
    }

    // Every file of the program's folder and every GER_LOG_ERRO row, as text.
    QString TudoGravado()
    {
        // Reads every file under the folder, subfolders included, and every column of every
        // GER_LOG_ERRO row into one text for the contains() checks.
        QString tudo;
        QDirIterator it(pasta.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                tudo += QString::fromUtf8(f.readAll()) + QLatin1Char('\n');
        }
        QSqlQuery q(db.database());
        EXPECT_TRUE(q.exec(QStringLiteral("select * from GER_LOG_ERRO")));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                tudo += q.value(i).toString() + QLatin1Char('\n');
        return tudo;
    }

    QString Mensagem(const std::function<void()> &f)
    {
        // Returns the module's text for a thrown std::exception, or an empty string when nothing
        // is thrown.
        try {
            f();
        } catch (const std::exception &e) {
            return MensagemExcecao(e);
        }
        return QString();
    }

    QTemporaryDir pasta;
};

} // namespace

TEST_F(GenREST, AutenticadaPedeUmTokenPorChamadaComASenhaDoCadastro)
{
    // Answers are served in order: token, resource, token, resource. So each authenticated call
    // asks for its own token.
    PeerHTTPS peer({RespostaToken(), Resposta(200, "{\"versao\":\"1\"}"), RespostaToken(), Resposta(200, "[]")});
    aplicacao.SetAPIKovraDMS(peer.Base());
    ASSERT_TRUE(aplicacao.sPbSenhaUsuario().isEmpty());

    // A full address under the base and a path relative to it reach the same resource.
    EXPECT_EQ(geral->RequisicaoJSON(peer.Base() + kRecurso, "GET", "", false, true), "{\"versao\":\"1\"}");
    // The path without its leading slash is taken as relative to the base.
    EXPECT_EQ(geral->RequisicaoJSON(kRecurso.mid(1), "GET", "", false, true), "[]");
    // The password read from GER_USUARIO is kept in the session after the call.
    EXPECT_EQ(aplicacao.sPbSenhaUsuario(), "segredo");

    const auto pedidos = peer.Pedidos();
    ASSERT_EQ(pedidos.size(), 4);
    // Token requests carry no Authorization header and a three-part form with the login first and
    // then the password.
    for (int i : {0, 2}) {
        EXPECT_EQ(pedidos[i].Caminho, "/token");
        EXPECT_FALSE(pedidos[i].TemCabecalho("Authorization"));
        const auto partes = pedidos[i].PartesFormulario();
        ASSERT_EQ(partes.size(), 3);
        EXPECT_EQ(partes[0].Valor, "joao");
        EXPECT_EQ(partes[1].Valor, "segredo");
    }
    // Resource requests carry the token type, a space and the token, and a CodUser set to the user
    // row's USUARIO, 0.
    for (int i : {1, 3}) {
        EXPECT_EQ(pedidos[i].Metodo, "GET");
        EXPECT_EQ(pedidos[i].Caminho, kRecurso);
        EXPECT_EQ(pedidos[i].Cabecalho("Authorization"), "bearer tk-7Q2");
        EXPECT_EQ(pedidos[i].Cabecalho("CodUser"), "0");
    }
}

TEST_F(GenREST, SenhaDaSessaoPrevaleceSobreOCadastro)
{
    PeerHTTPS peer({RespostaToken(), Resposta(200, "{}")});
    aplicacao.SetAPIKovraDMS(peer.Base());
    // A session password is sent in the form in place of the stored one.
    aplicacao.SetsPbSenhaUsuario(QStringLiteral("da-sessao"));
    geral->RequisicaoJSON(peer.Base() + kRecurso, "GET", "", false, true);
    const auto partes = peer.Pedidos().value(0).PartesFormulario();
    ASSERT_EQ(partes.size(), 3);
    EXPECT_EQ(partes[1].Valor, "da-sessao");
}

TEST_F(GenREST, MonitorRegistraPedidoERespostaSemSegredos)
{
    struct Caso { bool monitor; const char *metodo; QString corpo; QStringList linhas; };
    // The peer's port is only known inside each case, so %1 is replaced inside the loop.
    const QString url = QStringLiteral("https://localhost:%1") + kRecurso;  // %1: the peer's port
    // With the monitor on, the method with the address and the response are logged, and the
    // request body too for POST. The token request adds no line. With the monitor off, nothing is
    // logged.
    const Caso casos[] = {
        {true, "GET", "", {"GET - " + url, "Response: {\"ok\":1}"}},
        {true, "POST", "{\"a\":1}", {"POST - " + url, "Request: {\"a\":1}", "Response: {\"ok\":1}"}},
        {false, "POST", "{\"a\":1}", {}},
    };
    for (const Caso &c : casos) {
        PeerHTTPS peer({RespostaToken(), Resposta(200, "{\"ok\":1}")});
        aplicacao.SetAPIKovraDMS(peer.Base());
        // Removing the file keeps each case's lines apart.
        QFile::remove(pasta.filePath(QStringLiteral("monitor.txt")));
        conexao->HabilitaMonitor(c.monitor);
        geral->RequisicaoJSON(peer.Base() + kRecurso, c.metodo, c.corpo, false, true);
        conexao->HabilitaMonitor(false);

        QStringList nossas;  // the statements the connection traces too are left aside
        for (const QString &l : LinhasMonitor())
            if (!l.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
                nossas << l;
        QStringList esperadas;
        for (const QString &l : c.linhas)
            esperadas << QString(l).replace(QStringLiteral("%1"), QString::number(peer.Porta()));
        EXPECT_EQ(nossas, esperadas) << c.metodo << c.monitor;
        const QString gravado = TudoGravado();
        // Neither the token nor the password appears in any file or error row, whether the monitor
        // was on or off.
        EXPECT_FALSE(gravado.contains("tk-7Q2"));
        EXPECT_FALSE(gravado.contains("segredo"));
    }
}

TEST_F(GenREST, TokenInvalidoParaTudoSemExporSegredos)
{
    // An answer that is no token but holds the secrets (a server echoing the form).
    PeerHTTPS peer({Resposta(200, "<html>segredo tk-7Q2</html>", "text/html"), Resposta(200, "{}")});
    aplicacao.SetAPIKovraDMS(peer.Base());
    conexao->HabilitaMonitor(true);
    // The call has to fail. The peer gets only the token request, and ListaCabecalhos is left
    // empty.
    const QString mensagem = Mensagem([&] { geral->RequisicaoJSON(peer.Base() + kRecurso, "GET", "", false, true); });
    conexao->HabilitaMonitor(false);

    EXPECT_FALSE(mensagem.isEmpty());
    EXPECT_FALSE(mensagem.contains("segredo") || mensagem.contains("tk-7Q2")) << mensagem.toStdString();
    EXPECT_EQ(peer.Pedidos().size(), 1);
    EXPECT_TRUE(ListaCabecalhos.isEmpty());
    const QString gravado = TudoGravado();
    EXPECT_FALSE(gravado.contains("tk-7Q2"));
    EXPECT_FALSE(gravado.contains("segredo"));
}

TEST_F(GenREST, EnderecoDaAPIConferidoAntesDeQualquerEnvio)
{
    PeerHTTPS peer({RespostaToken(), Resposta(200, "{}")});
    // A plain http address on the peer's own port.
    const QString http = QStringLiteral("http://localhost:%1").arg(peer.Porta());
    struct Caso { QString base; QString mensagem; };
    const Caso casos[] = {
        {"", "Endereço da API do DMS não configurado."},
        {http, "O endereço deve usar https: " + http},
    };
    for (const Caso &c : casos) {
        aplicacao.SetAPIKovraDMS(c.base);
        // An empty base and an http base are both refused with their message before anything is
        // sent, so the peer sees no request.
        EXPECT_EQ(Mensagem([&] { geral->RequisicaoJSON(http + kRecurso, "GET", "", false, true); }), c.mensagem);
    }
    EXPECT_TRUE(peer.Pedidos().isEmpty());
}

TEST_F(GenREST, CaminhoSemAutenticacaoNaoLevaTokenESegueACodificacao)
{
    struct Caso { bool utf8; QByteArray bytes; };
    // The same word as UTF-8 bytes and as single-byte Latin-1 bytes, chosen by the utf8 flag.
    const Caso casos[] = {{true, "A\xC3\xA7\xC3\xA3o"}, {false, "A\xE7\xE3o"}};
    for (const Caso &c : casos) {
        PeerHTTPS peer({Resposta(200, "\"ok\"")});
        aplicacao.SetAPIKovraDMS(peer.Base());
        // With authentication off there is a single request, with no token request and no
        // Authorization header. The body's encoding follows the utf8 flag.
        EXPECT_EQ(geral->RequisicaoJSON(peer.Base() + "/Geral/Livre", "POST", "Ação", c.utf8, false), "\"ok\"");
        const auto pedidos = peer.Pedidos();
        ASSERT_EQ(pedidos.size(), 1);
        EXPECT_EQ(pedidos[0].Caminho, "/Geral/Livre");
        EXPECT_EQ(pedidos[0].Corpo, c.bytes);
        EXPECT_FALSE(pedidos[0].TemCabecalho("Authorization"));
        EXPECT_EQ(pedidos[0].Cabecalho("Content-Type"), "application/json");
    }
    EXPECT_TRUE(aplicacao.sPbSenhaUsuario().isEmpty());  // the plain road reads no password
}

TEST_F(GenREST, TrataRetornoKovraDMSDoModulo)
{
    // The quotes around the answer are removed and the escaped \r\n become real CR LF. A lone
    // quote character gives an empty string.
    EXPECT_EQ(geral->TrataRetornoKovraDMS(R"("a\r\nb")"), "a\r\nb");
    EXPECT_EQ(geral->TrataRetornoKovraDMS("\""), "");
}
