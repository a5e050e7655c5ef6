#pragma once
// An SMTP peer for the e-mail tests, on a free port of 127.0.0.1, storing
// what it receives in a Maildir of its own:
// - without a login, Debian's aiosmtpd as it comes: "python3 -m aiosmtpd -n
//   -l 127.0.0.1:<port> -c aiosmtpd.handlers.Mailbox <folder>", plain, with
//   --smtpscert/--smtpskey (TLS from the first byte) or --tlscert/--tlskey
//   (STARTTLS required);
// - with a login, tests/support/peer_smtp.py on the same library (AUTH for
//   one user and password, plain or after STARTTLS).
// TLS peers present the "localhost" certificate of PeerHTTPS, which clients
// trust through the HTTP client's CA setting (PeerHTTPS::CertificadosConfiaveis).
// The peer ends with this object or, at the latest, after two minutes.
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct TParteRecebida
{
    QString Tipo;      // "text/html"
    QString Charset;   // "utf-8"
    QString NomeArquivo;
    QString Texto;     // decoded, text parts only
    int Tamanho = 0;   // decoded bytes
};

struct TEmailRecebido
{
    QString Remetente;             // envelope (MAIL FROM)
    QStringList Destinos;          // envelope (RCPT TO)
    QList<QPair<QString, QString>> Cabecalhos;  // decoded, in order
    QString TipoConteudo;
    QList<TParteRecebida> Partes;

    // Every value of the header of that name (any case).
    QStringList Cabecalho(const QString &Nome) const;
};

class PeerSMTP
{
public:
    enum class Modo { Plano, TLSImplicito, STARTTLS };

    explicit PeerSMTP(Modo Tipo);
    // A peer that requires the login Usuario / Senha (Plano or STARTTLS).
    PeerSMTP(Modo Tipo, const QString &Usuario, const QString &Senha);
    ~PeerSMTP();
    PeerSMTP(const PeerSMTP &) = delete;
    PeerSMTP &operator=(const PeerSMTP &) = delete;

    quint16 Porta() const { return FPorta; }
    QList<TEmailRecebido> Mensagens() const;

private:
    void Inicia(const QString &Programa, const QStringList &Argumentos, bool EsperaPronto);
    QTemporaryDir FPasta;
    QProcess FProcesso;
    quint16 FPorta = 0;
};
