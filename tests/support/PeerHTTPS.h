#pragma once
// A scripted HTTPS peer for the web API tests: tests/support/peer_https.py
// started on 127.0.0.1 (ephemeral port) with a certificate for "localhost"
// made by openssl when the test program first asks for one. The peer answers
// each request with the next answer of the script and records what it got;
// it ends when this object dies (its standard input closes) or, at the
// latest, after two minutes.
//
//     PeerHTTPS peer({Resposta(200, "{\"ok\":1}")});
//     RequisicaoREST(peer.Base() + "/x", "GET", ...);
//     peer.Pedidos()[0].Caminho == "/x"
//
// Clients trust the peer through the CA setting of the HTTP client pointed at
// CertificadosConfiaveis(), which trusts two certificates: the one of
// Certificado::Confiavel, for "localhost" and 127.0.0.1, and the one of
// Certificado::OutroNome, for "outro.exemplo" only. A peer made with
// Certificado::Estranho presents a certificate nothing trusts; one made with
// Certificado::SemTLS speaks plain HTTP.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

struct TRespostaRoteiro
{
    int Status = 200;
    QList<QPair<QString, QString>> Cabecalhos;
    QByteArray Corpo;
    double Atraso = 0;  // seconds before answering
};

// A JSON answer ("application/json; charset=utf-8") or one with the given
// content type.
TRespostaRoteiro Resposta(int Status, const QByteArray &Corpo,
                          const QString &TipoConteudo = QStringLiteral("application/json; charset=utf-8"));
// A redirect to `Destino` ("{port}" stands for the peer's port).
TRespostaRoteiro Redireciona(int Status, const QString &Destino);

struct TPedidoRecebido
{
    QString Metodo;
    QString Caminho;
    QString NomeServidor;  // server name indication; empty when none was sent
    QList<QPair<QString, QString>> Cabecalhos;
    QByteArray Corpo;

    bool TemCabecalho(const QString &Nome) const;
    QString Cabecalho(const QString &Nome) const;  // first of that name (any case)

    // The parts of a multipart/form-data body, read with the boundary of its
    // Content-Type header; empty when the body is no such form.
    struct TParte
    {
        QString Nome;
        QList<QPair<QString, QString>> Cabecalhos;  // the part's own, in order
        QByteArray Valor;
    };
    QList<TParte> PartesFormulario() const;
};

class PeerHTTPS
{
public:
    enum class Certificado { Confiavel, OutroNome, Estranho, SemTLS };

    explicit PeerHTTPS(const QList<TRespostaRoteiro> &Roteiro, Certificado Tipo = Certificado::Confiavel);
    ~PeerHTTPS();
    PeerHTTPS(const PeerHTTPS &) = delete;
    PeerHTTPS &operator=(const PeerHTTPS &) = delete;

    quint16 Porta() const { return FPorta; }
    // "https://localhost:<port>" ("http://" for SemTLS)
    QString Base() const;
    // The requests received so far, in order.
    QList<TPedidoRecebido> Pedidos() const;

    // The PEM file of the CA setting (see above).
    static QString CertificadosConfiaveis();
    // The certificate and key files of a certificate of these tests (for
    // the other peers that present one: tests/support/PeerSMTP.h).
    static QPair<QString, QString> ArquivosCertificado(Certificado Tipo);

private:
    QTemporaryDir FPasta;
    QProcess FProcesso;
    quint16 FPorta = 0;
    bool FSemTLS = false;
};
