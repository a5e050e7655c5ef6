// The general server module's web API calls against a scripted HTTPS peer:
// the application log (body, address, headers, trace), the authenticated
// road's address, failures of the log that must not reach the stock posting,
// the reply cleaner, and the web API's credit analysis.
#include "servidor_apoio.h"

#include "framework/BrevikUtilsLog.h"
#include "framework/BrevikUtilsREST.h"
#include "support/PeerHTTPS.h"
#include "support/PortaLivre.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Scripted reply to the token request; each authenticated call in these tests is preceded by its
// own /token request, and the bearer value "tk-7Q2" is what later appears in the Authorization
// header.
TRespostaRoteiro RespostaToken()
{
    return Resposta(200, R"({"access_token":"tk-7Q2","expires_in":3600,"token_type":"bearer"})");
}

// Fixture whose session trusts the peer's certificates and points both the log folder and the
// program folder at a temporary directory. It also logs in user 5 with password "segredo", so
// tests can check that neither the password nor the token reaches any file.
class WebServidor : public ServidorGeralFirebird<>
{
protected:
    void PreparaSessao() override
    {
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(PeerHTTPS::CertificadosConfiaveis());
        // Keep the previous log folder so TearDown can restore it; otherwise later fixtures would
        // keep writing into a directory that is removed with this one.
        pastaLogAnterior = PastaLog();
        DefinePastaLog(pasta.path());
        aplicacao.SetDiretorioPrograma(pasta.path());
        aplicacao.SetUsuario(5);
        aplicacao.SetLoginUsuario(QStringLiteral("joao"));
        aplicacao.SetsPbSenhaUsuario(QStringLiteral("segredo"));
    }

    void TearDown() override
    {
        // Restore the log folder and clear the trusted certificates after the base teardown, so
        // the next fixture starts without this peer's certificates.
        ServidorGeralFirebird<>::TearDown();
        DefinePastaLog(pastaLogAnterior);
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(QString());
    }

    QString LeArquivo(const QString &nome) const
    {
        QFile f(pasta.filePath(nome));
        // A missing or unreadable file reads as an empty string, so "not written" and "written
        // empty" look the same to the checks.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The lines of monitor.txt without their time stamps, less the
    // statements the connection traces of its own.
    QStringList LinhasMonitor() const
    {
        QStringList linhas;
        // Monitor lines end in CRLF; empty pieces are dropped so a trailing separator adds no
        // line.
        for (const QString &l : LeArquivo(QStringLiteral("monitor.txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QString texto = l.mid(l.indexOf(QStringLiteral(" -  ")) + 4);
            // The connection traces its own select statements; they are dropped so only the web
            // calls remain.
            if (!texto.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
                linhas << texto;
        }
        return linhas;
    }

    // An https address on a loopback port where nothing listens.
    static QString BaseSemServidor()
    {
        return QStringLiteral("https://localhost:%1").arg(PortaLivre());
    }

    // Temporary directory holding monitor.txt and Log.txt; it is removed with the fixture.
    QTemporaryDir pasta;
    QString pastaLogAnterior;
};

} // namespace

TEST_F(WebServidor, GravaSisLogAsyncPostaORegistroComTokenERastro)
{
    // Replies are served in order: token, empty POST reply, then the same pair again for the
    // second call.
    PeerHTTPS peer({RespostaToken(), Resposta(200, ""), RespostaToken(), Resposta(200, "")});
    aplicacao.SetAPIKovraDMS(peer.Base());
    const QByteArray corpo =
        R"({"Empresa":1,"Revenda":2,"Usuario":5,"Processo":7,"Operacao":5,"Descricao":"linha 1\nlinha 2"})";
    // The last argument, -3, becomes the final path segment of the address.
    const QString endereco = peer.Base() + "/SisLog/GravarLogAplicacaoAsync/-3";

    // The monitor is on only around the first call, so only that call may add lines.
    conexao->HabilitaMonitor(true);
    servidor->GravaSisLogAsync(1, 2, 5, 7, 5, -3, "linha 1\nlinha 2");
    conexao->HabilitaMonitor(false);
    // The reply was empty: no "Response: " line.
    EXPECT_EQ(LinhasMonitor(), QStringList({"POST - " + endereco, "Request: " + QString::fromUtf8(corpo)}));

    // With the trace off nothing more is traced; every call asks its own token.
    servidor->GravaSisLogAsync(1, 2, 5, 7, 5, 0, "x");
    // Still the two lines from the first call; the second call ran with the monitor off.
    EXPECT_EQ(LinhasMonitor().size(), 2);

    const auto pedidos = peer.Pedidos();
    ASSERT_EQ(pedidos.size(), 4);
    EXPECT_EQ(pedidos[0].Caminho, "/token");
    EXPECT_EQ(pedidos[1].Metodo, "POST");
    EXPECT_EQ(pedidos[1].Caminho, "/SisLog/GravarLogAplicacaoAsync/-3");
    // The token comes from the token reply and the CodUser header from the user set in
    // PreparaSessao.
    EXPECT_EQ(pedidos[1].Cabecalho("Authorization"), "bearer tk-7Q2");
    EXPECT_EQ(pedidos[1].Cabecalho("CodUser"), "5");
    EXPECT_EQ(pedidos[1].Corpo, corpo);
    EXPECT_EQ(pedidos[2].Caminho, "/token");
    EXPECT_EQ(pedidos[3].Caminho, "/SisLog/GravarLogAplicacaoAsync/0");

    // Neither the login password nor the bearer token may appear anywhere in the trace file.
    const QString gravado = LeArquivo("monitor.txt");
    EXPECT_FALSE(gravado.contains("segredo"));
    EXPECT_FALSE(gravado.contains("tk-7Q2"));
}

TEST_F(WebServidor, CaminhoAutenticadoSemABaseEmQualquerPonto)
{
    PeerHTTPS peer({RespostaToken(), Resposta(200, "\"a\""), RespostaToken(), Resposta(200, "\"b\"")});
    aplicacao.SetAPIKovraDMS(peer.Base());
    // Every occurrence of the base is removed from an address that contains it: base + "/x/" +
    // base + "/y" is sent as path "/x/y".
    EXPECT_EQ(servidor->RequisicaoJSON(peer.Base() + "/x/" + peer.Base() + "/y", "GET", "", false, true), "\"a\"");
    // A relative path gets the base and a leading slash: "Geral/Livre" goes to "/Geral/Livre".
    EXPECT_EQ(servidor->RequisicaoJSON("Geral/Livre", "GET", "", false, true), "\"b\"");
    const auto pedidos = peer.Pedidos();
    ASSERT_EQ(pedidos.size(), 4);
    EXPECT_EQ(pedidos[1].Caminho, "/x/y");
    EXPECT_EQ(pedidos[3].Caminho, "/Geral/Livre");
}

TEST_F(WebServidor, FalhaDoLogDaAplicacaoFicaNoLogRotativo)
{
    struct Caso { const char *nome; bool escuta; };
    // Two failures: the peer answers 500 after a valid token, or nothing listens on the port.
    for (const Caso c : {Caso{"500", true}, Caso{"sem servidor", false}}) {
        SCOPED_TRACE(c.nome);
        // Remove the rotating log so the checks below see only this case's output.
        QFile::remove(pasta.filePath("Log.txt"));
        std::unique_ptr<PeerHTTPS> peer;
        if (c.escuta) {
            peer = std::make_unique<PeerHTTPS>(QList<TRespostaRoteiro>{RespostaToken(), Resposta(500, "{\"erro\":1}")});
            aplicacao.SetAPIKovraDMS(peer->Base());
        } else {
            aplicacao.SetAPIKovraDMS(BaseSemServidor());
        }
        // The failure must not throw; instead it is written to Log.txt under the method's name.
        EXPECT_NO_THROW(servidor->GravaSisLogAsync(1, 1, 5, 7, 5, 1, "linha"));
        const QString log = LeArquivo("Log.txt");
        EXPECT_TRUE(log.contains("GravaSisLogAsync")) << log.toStdString();
        EXPECT_FALSE(log.contains("segredo"));
        EXPECT_FALSE(log.contains("tk-7Q2"));
        if (peer) {
            // Token plus a single POST: the failed call is not retried.
            EXPECT_EQ(peer->Pedidos().size(), 2);
        }
    }
}

TEST_F(WebServidor, TrataRetornoKovraDMS)
{
    // Surrounding quotes are removed only when there is a pair: "\"" becomes empty, an unclosed
    // "\"abc" stays as is, an escaped \r\n inside quotes is decoded, and unquoted text keeps its
    // backslashes.
    const struct { QString entrada; QString saida; } casos[] = {
        {"", ""},
        {"\"", ""},
        {"\"abc", "\"abc"},
        {R"("linha 1\r\nlinha 2")", "linha 1\r\nlinha 2"},
        {R"(a\nb)", R"(a\nb)"},
        {R"(""a"")", R"("a")"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(servidor->TrataRetornoKovraDMS(c.entrada), c.saida) << c.entrada.toStdString();
}

// ---- credit analysis of the web API

namespace {

// Fixture that also writes the GER_INTEGRA_DEPS row that enables the credit analysis for company
// 1, dealership 1.
class WebAnaliseCredito : public WebServidor
{
protected:
    void Integracao(const char *ativo)
    {
        // A null pointer writes SQL null; otherwise the flag is quoted, e.g. "P" becomes 'P'.
        db.exec(QStringLiteral("insert into GER_INTEGRA_DEPS (EMPRESA, REVENDA, ATIVO) values (1, 1, %1)")
                    .arg(ativo ? QStringLiteral("'%1'").arg(QLatin1String(ativo)) : QStringLiteral("null")));
    }
};

} // namespace

TEST_F(WebAnaliseCredito, PedidoEResposta)
{
    struct Caso { const char *ativo; QByteArray resposta; bool aprovado; QString retorno; };
    // Flags P and H both send the request. The reply has every double quote removed, is
    // upper-cased, and each '|' becomes '\r'. Only the replies that come out starting with "OK
    // CLIENTE" are approved; "OK|CLIENTE" gives "OK\rCLIENTE" and is refused.
    const Caso casos[] = {
        {"P", "\"ok cliente|aprovado\"", true, "OK CLIENTE\rAPROVADO"},
        {"H", "Ok Cliente", true, "OK CLIENTE"},
        {"P", "OK|CLIENTE", false, "OK\rCLIENTE"},
        {"P", "{\"mensagem\":\"negado\"}", false, "{MENSAGEM:NEGADO}"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.resposta.constData());
        db.exec("delete from GER_INTEGRA_DEPS");
        Integracao(c.ativo);
        PeerHTTPS peer({RespostaToken(), Resposta(200, c.resposta)});
        aplicacao.SetAPIKovraDMS(peer.Base());
        // Starts non-empty to prove the call overwrites it.
        QString retorno = "antigo";
        EXPECT_EQ(servidor->ConsultarAnaliseCreditoDeps(1, 1, 10, 12345.6, retorno, true), c.aprovado);
        EXPECT_EQ(retorno, c.retorno);
        const auto pedidos = peer.Pedidos();
        ASSERT_EQ(pedidos.size(), 2);
        EXPECT_EQ(pedidos[1].Metodo, "POST");
        EXPECT_EQ(pedidos[1].Caminho, "/IntegracaoDeps/ConsultarAnaliseCreditoDeps");
        EXPECT_EQ(pedidos[1].Cabecalho("CodUser"), "5");
        // The limit 12345.6 is sent as "12.345,60": dot for thousands, comma for decimals, two
        // places.
        EXPECT_EQ(pedidos[1].Corpo, R"({"Empresa":1,"Revenda":1,"Cliente":10,"LimiteRequisitado":"12.345,60"})");
    }
}

TEST_F(WebAnaliseCredito, LimiteNoFormatoBrasileiro)
{
    Integracao("P");
    const struct { double limite; QByteArray texto; } casos[] = {
        {0, "0,00"}, {0.5, "0,50"}, {1234567.891, "1.234.567,89"}};
    for (const auto &c : casos) {
        // A fresh peer for each case, so request 1 is always this case's POST.
        PeerHTTPS peer({RespostaToken(), Resposta(200, "\"OK CLIENTE\"")});
        aplicacao.SetAPIKovraDMS(peer.Base());
        QString retorno;
        servidor->ConsultarAnaliseCreditoDeps(1, 1, 10, c.limite, retorno, true);
        // value(1) yields an empty request when fewer arrived, so a missing POST fails the check
        // instead of crashing.
        EXPECT_TRUE(peer.Pedidos().value(1).Corpo.contains("\"LimiteRequisitado\":\"" + c.texto + "\""))
            << peer.Pedidos().value(1).Corpo.constData();
    }
}

TEST_F(WebAnaliseCredito, SemIntegracaoAtivaNadaEEnviado)
{
    struct Caso { const char *nome; bool linha; const char *ativo; bool verifica; };
    // Flag N, a null flag, no row, or verification turned off: each returns true with an empty
    // reply and sends nothing.
    const Caso casos[] = {
        {"N", true, "N", true},
        {"nulo", true, nullptr, true},
        {"sem linha", false, nullptr, true},
        {"sem verificar", true, "P", false},
    };
    // One peer shared by all cases; the final check proves that none of them reached it.
    PeerHTTPS peer({RespostaToken(), Resposta(200, "\"OK CLIENTE\"")});
    aplicacao.SetAPIKovraDMS(peer.Base());
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from GER_INTEGRA_DEPS");
        if (c.linha)
            Integracao(c.ativo);
        QString retorno = "antigo";
        EXPECT_TRUE(servidor->ConsultarAnaliseCreditoDeps(1, 1, 10, 100, retorno, c.verifica));
        EXPECT_TRUE(retorno.isEmpty());
    }
    EXPECT_TRUE(peer.Pedidos().isEmpty());
}

TEST_F(WebAnaliseCredito, FalhaDaRequisicaoDaFalsoComOTextoDoErro)
{
    Integracao("P");
    struct Caso { const char *nome; bool escuta; };
    // Both a 500 reply and a refused connection return false. The reply text is the error preceded
    // by a space and holds no password or token.
    for (const Caso c : {Caso{"500", true}, Caso{"sem servidor", false}}) {
        SCOPED_TRACE(c.nome);
        std::unique_ptr<PeerHTTPS> peer;
        if (c.escuta) {
            peer = std::make_unique<PeerHTTPS>(QList<TRespostaRoteiro>{RespostaToken(), Resposta(500, "{}")});
            aplicacao.SetAPIKovraDMS(peer->Base());
        } else {
            aplicacao.SetAPIKovraDMS(BaseSemServidor());
        }
        QString retorno;
        // Starts true so the EXPECT_FALSE below proves the call assigned false.
        bool aprovado = true;
        EXPECT_NO_THROW(aprovado = servidor->ConsultarAnaliseCreditoDeps(1, 1, 10, 100, retorno, true));
        EXPECT_FALSE(aprovado);
        EXPECT_TRUE(retorno.startsWith(' ')) << retorno.toStdString();
        EXPECT_GT(retorno.trimmed().size(), 0);
        EXPECT_FALSE(retorno.contains("segredo") || retorno.contains("tk-7Q2"));
    }
}
