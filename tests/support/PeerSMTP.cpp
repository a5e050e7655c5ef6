/*
 * Starts an SMTP peer in one of two ways and reads back what it stored. Without a login, the stock
 * aiosmtpd command line runs under `timeout` and counts as ready once its port accepts a
 * connection. With a login, the peer_smtp.py script runs and counts as ready once it prints a
 * line. Both store mail in a Maildir inside FPasta. Mensagens runs the script again with --read to
 * turn that folder into JSON and then into TEmailRecebido values.
 */
#include "PeerSMTP.h"

#include "CaminhosTeste.h"
#include "PeerHTTPS.h"
#include "PortaLivre.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

QString Python()
{
    // Debian's interpreter: python3-aiosmtpd is installed for it.
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFileInfo(debian).isExecutable() ? debian : QStringLiteral("python3");
}

bool Aceita(quint16 porta)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = htons(porta);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) == 0;
    ::close(s);
    return ok;
}

} // namespace

// Collects every matching value in recorded order; an absent header gives an empty list.
QStringList TEmailRecebido::Cabecalho(const QString &Nome) const
{
    QStringList valores;
    for (const auto &[nome, valor] : Cabecalhos)
        if (nome.compare(Nome, Qt::CaseInsensitive) == 0)
            valores << valor;
    return valores;
}

PeerSMTP::PeerSMTP(Modo Tipo)
{
    FPorta = PortaLivre();
    // "120" is the seconds argument of `timeout`, which runs the rest of the list as its command;
    // -l gives aiosmtpd's listening address.
    QStringList argumentos{QStringLiteral("120"), Python(), QStringLiteral("-m"), QStringLiteral("aiosmtpd"),
                           QStringLiteral("-n"), QStringLiteral("-l"),
                           QStringLiteral("127.0.0.1:%1").arg(FPorta)};
    // Both TLS modes present the Confiavel certificate, so clients trust it through
    // CertificadosConfiaveis; Plano passes neither pair.
    const auto [cert, chave] = PeerHTTPS::ArquivosCertificado(PeerHTTPS::Certificado::Confiavel);
    if (Tipo == Modo::TLSImplicito)
        argumentos << QStringLiteral("--smtpscert") << cert << QStringLiteral("--smtpskey") << chave;
    else if (Tipo == Modo::STARTTLS)
        argumentos << QStringLiteral("--tlscert") << cert << QStringLiteral("--tlskey") << chave;
    argumentos << QStringLiteral("-c") << QStringLiteral("aiosmtpd.handlers.Mailbox") << FPasta.filePath("caixa");
    // The command-line server runs until it is stopped: `timeout` ends it
    // should this object never be destroyed.
    Inicia(QStringLiteral("timeout"), argumentos, false);
}

PeerSMTP::PeerSMTP(Modo Tipo, const QString &Usuario, const QString &Senha)
{
    // TLSImplicito is refused before any port is taken or process started.
    if (Tipo == Modo::TLSImplicito)
        throw std::invalid_argument("the login peer speaks plain SMTP or STARTTLS");
    FPorta = PortaLivre();
    QStringList argumentos{caminhos::PeerSMTP(), QStringLiteral("--port"), QString::number(FPorta),
                           QStringLiteral("--maildir"), FPasta.filePath("caixa"), QStringLiteral("--user"), Usuario,
                           QStringLiteral("--password"), Senha};
    if (Tipo == Modo::STARTTLS) {
        const auto [cert, chave] = PeerHTTPS::ArquivosCertificado(PeerHTTPS::Certificado::Confiavel);
        argumentos << QStringLiteral("--tlscert") << cert << QStringLiteral("--tlskey") << chave;
    }
    // true: the script's first output line is the readiness sign, so no port polling is needed.
    Inicia(Python(), argumentos, true);
}

void PeerSMTP::Inicia(const QString &Programa, const QStringList &Argumentos, bool EsperaPronto)
{
    FProcesso.setProgram(Programa);
    FProcesso.setArguments(Argumentos);
    FProcesso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcesso.start();
    if (!FProcesso.waitForStarted(30000))
        throw std::runtime_error("the SMTP peer did not start");
    if (EsperaPronto) {
        // The readiness line is left unread; only its presence counts.
        while (!FProcesso.canReadLine())
            if (!FProcesso.waitForReadyRead(30000))
                throw std::runtime_error("the SMTP peer did not get ready");
        return;
    }
    // Polls every 50 ms for up to 30 s, and fails early once the process has ended.
    const QDeadlineTimer prazo(30000);
    while (!Aceita(FPorta)) {
        if (prazo.hasExpired() || FProcesso.state() == QProcess::NotRunning)
            throw std::runtime_error("the SMTP peer is not listening");
        QThread::msleep(50);
    }
}

PeerSMTP::~PeerSMTP()
{
    // Sends SIGTERM because the command-line server runs until it is stopped; after 5 s the
    // process is killed.
    FProcesso.closeWriteChannel();
    FProcesso.terminate();
    if (!FProcesso.waitForFinished(5000)) {
        FProcesso.kill();
        FProcesso.waitForFinished(5000);
    }
}

QList<TEmailRecebido> PeerSMTP::Mensagens() const
{
    QProcess leitor;
    leitor.start(Python(), {caminhos::PeerSMTP(), QStringLiteral("--read"), FPasta.filePath("caixa")});
    if (!leitor.waitForFinished(30000) || leitor.exitCode() != 0)
        throw std::runtime_error("cannot read the SMTP peer's mailbox: " + leitor.readAllStandardError().toStdString());
    QList<TEmailRecebido> mensagens;
    // Output that is not a JSON array yields an empty list, not an error.
    for (const QJsonValue &v : QJsonDocument::fromJson(leitor.readAllStandardOutput()).array()) {
        const QJsonObject o = v.toObject();
        TEmailRecebido m;
        m.Remetente = o.value("mailfrom").toString();
        for (const QJsonValue &d : o.value("rcptto").toArray())
            m.Destinos << d.toString();
        for (const QJsonValue &c : o.value("headers").toArray())
            m.Cabecalhos.append({c.toArray().at(0).toString(), c.toArray().at(1).toString()});
        m.TipoConteudo = o.value("content_type").toString();
        for (const QJsonValue &p : o.value("parts").toArray()) {
            const QJsonObject po = p.toObject();
            // The fields follow TParteRecebida's order: type, charset, file name, decoded text,
            // size.
            m.Partes.append({po.value("type").toString(), po.value("charset").toString(),
                             po.value("filename").toString(), po.value("text").toString(), po.value("size").toInt()});
        }
        mensagens.append(m);
    }
    return mensagens;
}
