/*
 * Runs and inspects the scripted HTTPS peer. Certificates are made on demand by openssl in one
 * temporary folder that the whole test program shares. Each peer writes its answer script as JSON
 * to its own folder and starts the Python peer with the script and a certificate; the peer reports
 * its port on its first output line. The peer adds each request it receives to a JSON-lines file
 * in that folder, and Pedidos reads the file back.
 */
#include "PeerHTTPS.h"

#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

struct TParCertificado
{
    QString Certificado;
    QString Chave;
};

// Folder of the certificates of this test program.
QTemporaryDir &PastaCertificados()
{
    // A function-local static: created on first use, shared by every peer of the program and
    // removed with its files at program exit, so each certificate is generated at most once per
    // run.
    static QTemporaryDir pasta;
    return pasta;
}

// A self-signed certificate for the names of `nomes` (subjectAltName), made
// once per test program.
TParCertificado FazCertificado(const QString &nome, const QString &nomes)
{
    const QString cert = PastaCertificados().filePath(nome + QStringLiteral(".crt"));
    const QString chave = PastaCertificados().filePath(nome + QStringLiteral(".key"));
    if (!QFile::exists(cert)) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=teste"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=") + nomes, QStringLiteral("-keyout"), chave,
                       QStringLiteral("-out"), cert});
        // A timeout or a nonzero exit throws, with openssl's standard error in the message.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            throw std::runtime_error("openssl could not make the test certificate: " +
                                     openssl.readAllStandardError().toStdString());
    }
    return {cert, chave};
}

// One object per answer. Headers go as [name, value] pairs so their order and repeated names
// survive, and the body goes as hex so any bytes pass through JSON text.
QJsonArray ParaJson(const QList<TRespostaRoteiro> &roteiro)
{
    QJsonArray lista;
    for (const TRespostaRoteiro &r : roteiro) {
        QJsonArray cabecalhos;
        for (const auto &[nome, valor] : r.Cabecalhos)
            cabecalhos.append(QJsonArray{nome, valor});
        lista.append(QJsonObject{{QStringLiteral("status"), r.Status},
                                 {QStringLiteral("headers"), cabecalhos},
                                 {QStringLiteral("body_hex"), QString::fromLatin1(r.Corpo.toHex())},
                                 {QStringLiteral("delay"), r.Atraso}});
    }
    return lista;
}

} // namespace

// With an empty TipoConteudo no Content-Type header is added at all.
TRespostaRoteiro Resposta(int Status, const QByteArray &Corpo, const QString &TipoConteudo)
{
    TRespostaRoteiro r;
    r.Status = Status;
    r.Corpo = Corpo;
    if (!TipoConteudo.isEmpty())
        r.Cabecalhos.append({QStringLiteral("Content-Type"), TipoConteudo});
    return r;
}

TRespostaRoteiro Redireciona(int Status, const QString &Destino)
{
    TRespostaRoteiro r;
    r.Status = Status;
    r.Cabecalhos.append({QStringLiteral("Location"), Destino});
    return r;
}

// Compares names case-insensitively. Unlike Cabecalho, it tells an absent header apart from one
// that is present with an empty value.
bool TPedidoRecebido::TemCabecalho(const QString &Nome) const
{
    for (const auto &par : Cabecalhos)
        if (par.first.compare(Nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TPedidoRecebido::Cabecalho(const QString &Nome) const
{
    for (const auto &par : Cabecalhos)
        if (par.first.compare(Nome, Qt::CaseInsensitive) == 0)
            return par.second;
    return {};
}

// Example: Content-Type "multipart/form-data; boundary=XY" gives limite "--XY". In the body
// "--XY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv\r\n--XY--", the first part runs
// from after "--XY\r\n" to the "\r\n--XY" before the closing delimiter. Its headers end at the
// blank line, so Nome is "a" and Valor is "v".
QList<TPedidoRecebido::TParte> TPedidoRecebido::PartesFormulario() const
{
    const QString tipo = Cabecalho(QStringLiteral("Content-Type"));
    const qsizetype i = tipo.indexOf(QLatin1String("boundary="));
    if (!tipo.startsWith(QLatin1String("multipart/form-data")) || i < 0)
        return {};
    // 9 skips the characters of "boundary="; the rest of the header value is taken as the
    // boundary.
    const QByteArray limite = "--" + tipo.mid(i + 9).toLatin1();
    QList<TParte> partes;
    qsizetype pos = Corpo.indexOf(limite);
    while (pos >= 0) {
        pos += limite.size();
        if (Corpo.mid(pos, 2) == "--")
            break;
        pos += 2;  // CR LF after the boundary
        // The part ends at the CRLF before the next delimiter. A body with no next delimiter
        // yields no parts at all, not even the parts already read.
        const qsizetype fim = Corpo.indexOf("\r\n" + limite, pos);
        if (fim < 0)
            return {};
        const QByteArray bruta = Corpo.mid(pos, fim - pos);
        const qsizetype corte = bruta.indexOf("\r\n\r\n");
        TParte parte;
        // Lines split on LF keep their CR, which trimmed() removes; each line is split at its
        // first colon.
        for (const QByteArray &linha : bruta.left(corte).split('\n')) {
            const QString l = QString::fromUtf8(linha).trimmed();
            const qsizetype dois = l.indexOf(QLatin1Char(':'));
            parte.Cabecalhos.append({l.left(dois).trimmed(), l.mid(dois + 1).trimmed()});
            const qsizetype n = l.indexOf(QLatin1String("name=\""));
            if (l.startsWith(QLatin1String("Content-Disposition"), Qt::CaseInsensitive) && n >= 0)
                parte.Nome = l.mid(n + 6, l.indexOf(QLatin1Char('"'), n + 6) - n - 6);
        }
        // 4 skips the blank line "\r\n\r\n" between the part's headers and its value.
        parte.Valor = bruta.mid(corte + 4);
        partes.append(parte);
        // Leaves pos on the next delimiter, whose length the loop then skips before checking for
        // "--".
        pos = fim + 2;
    }
    return partes;
}

// Confiavel and SemTLS both fall to the default and share the "confiavel" pair. Estranho covers
// the same names, but it is a separate self-signed certificate that CertificadosConfiaveis leaves
// out.
static TParCertificado CertificadoDe(PeerHTTPS::Certificado tipo)
{
    switch (tipo) {
    case PeerHTTPS::Certificado::OutroNome:
        return FazCertificado(QStringLiteral("outronome"), QStringLiteral("DNS:outro.exemplo"));
    case PeerHTTPS::Certificado::Estranho:
        return FazCertificado(QStringLiteral("estranho"), QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    default:
        return FazCertificado(QStringLiteral("confiavel"), QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    }
}

QPair<QString, QString> PeerHTTPS::ArquivosCertificado(Certificado Tipo)
{
    const TParCertificado par = CertificadoDe(Tipo);
    return {par.Certificado, par.Chave};
}

QString PeerHTTPS::CertificadosConfiaveis()
{
    const QString pacote = PastaCertificados().filePath(QStringLiteral("confiaveis.pem"));
    // Built once per program: the two PEM texts are concatenated into one bundle, and a failed
    // read or a short write throws.
    if (!QFile::exists(pacote)) {
        QByteArray pem;
        for (const Certificado tipo : {Certificado::Confiavel, Certificado::OutroNome}) {
            QFile f(CertificadoDe(tipo).Certificado);
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read a test certificate");
            pem += f.readAll();
        }
        QFile saida(pacote);
        if (!saida.open(QIODevice::WriteOnly) || saida.write(pem) != pem.size())
            throw std::runtime_error("cannot write the trusted certificates");
    }
    return pacote;
}

PeerHTTPS::PeerHTTPS(const QList<TRespostaRoteiro> &Roteiro, Certificado Tipo)
{
    // SemTLS still passes the default certificate and key; only the --plain flag added below
    // differs.
    FSemTLS = Tipo == Certificado::SemTLS;
    const TParCertificado par = CertificadoDe(Tipo);
    const QString roteiro = FPasta.filePath(QStringLiteral("roteiro.json"));
    QFile arquivo(roteiro);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the peer's script");
    arquivo.write(QJsonDocument(ParaJson(Roteiro)).toJson());
    arquivo.close();

    // Debian's interpreter (scripts/install-deps) directly: a "python3" found
    // first on the PATH may be a version manager's wrapper script, which costs
    // seconds per start.
    const QString debian = QStringLiteral("/usr/bin/python3");
    FProcesso.setProgram(QFileInfo(debian).isExecutable() ? debian : QStringLiteral("python3"));
    FProcesso.setArguments({caminhos::PeerHTTPS(), QStringLiteral("--cert"),
                            par.Certificado, QStringLiteral("--key"), par.Chave, QStringLiteral("--script"), roteiro,
                            QStringLiteral("--record"), FPasta.filePath(QStringLiteral("pedidos.jsonl"))});
    if (FSemTLS)
        FProcesso.setArguments(FProcesso.arguments() << QStringLiteral("--plain"));
    // The peer's standard error goes straight to the test's, which leaves standard output for the
    // port line.
    FProcesso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcesso.start();
    if (!FProcesso.waitForStarted(30000))
        throw std::runtime_error("python3 did not start");
    while (!FProcesso.canReadLine()) {
        if (!FProcesso.waitForReadyRead(30000))
            throw std::runtime_error("the HTTPS peer did not say its port");
    }
    // toUInt() gives 0 for a line that is not a number, so a garbled first line fails the check
    // below just like a zero port.
    FPorta = quint16(FProcesso.readLine().trimmed().toUInt());
    if (FPorta == 0)
        throw std::runtime_error("the HTTPS peer gave no port");
}

PeerHTTPS::~PeerHTTPS()
{
    // Closing the peer's standard input is its signal to end; a peer still running after 10 s is
    // killed.
    FProcesso.closeWriteChannel();
    if (!FProcesso.waitForFinished(10000)) {
        FProcesso.kill();
        FProcesso.waitForFinished(5000);
    }
}

QString PeerHTTPS::Base() const
{
    return (FSemTLS ? QStringLiteral("http://localhost:") : QStringLiteral("https://localhost:")) +
           QString::number(FPorta);
}

QList<TPedidoRecebido> PeerHTTPS::Pedidos() const
{
    // Rereads the record on every call. If the file cannot be opened, e.g. before anything has
    // been recorded, the list is empty.
    QList<TPedidoRecebido> pedidos;
    QFile arquivo(FPasta.filePath(QStringLiteral("pedidos.jsonl")));
    if (!arquivo.open(QIODevice::ReadOnly))
        return pedidos;
    while (!arquivo.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(arquivo.readLine()).object();
        TPedidoRecebido p;
        p.Metodo = o.value(QStringLiteral("method")).toString();
        p.Caminho = o.value(QStringLiteral("path")).toString();
        p.NomeServidor = o.value(QStringLiteral("sni")).toString();
        for (const QJsonValue &c : o.value(QStringLiteral("headers")).toArray())
            p.Cabecalhos.append({c.toArray().at(0).toString(), c.toArray().at(1).toString()});
        // Bodies are recorded as hex and decoded back to the exact bytes.
        p.Corpo = QByteArray::fromHex(o.value(QStringLiteral("body_hex")).toString().toLatin1());
        pedidos.append(p);
    }
    return pedidos;
}
