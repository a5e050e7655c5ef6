/*
 * Sends one message by SMTP through a single libcurl easy transfer. Envia checks the recipients,
 * addresses and host, and builds the MIME text and the CA bundle before libcurl starts, so those
 * failures raise before any connection. It then sets the URL, TLS, time-outs, login and envelope,
 * and streams the MIME text through LeDados. Any libcurl failure becomes EFalhaSMTP, with the
 * password masked.
 */
#include "platform/net/ClienteSMTP.h"

#include "platform/net/Curl.h"
#include "platform/net/CustomIdHTTP.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace net {

namespace {

// The HTTP client's CA setting, for the same trust on both transports:
// libcurl replaces its default bundle by whatever it is given, so the system
// bundle goes first. Empty without an extra file.
QByteArray PacoteCertificadosSMTP()
{
    // Returns empty, leaving libcurl on its default store, when no extra file is set. An
    // unreadable extra file raises instead of falling back.
    const QString extra = TCustomIdHTTP::CertificadosConfiaveis();
    if (extra.isEmpty())
        return {};
    QFile arquivo(extra);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EFalhaSMTP(QStringLiteral("Não foi possível ler os certificados confiáveis: ") + extra);
    QByteArray pacote;
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    // A missing or unreadable system bundle is skipped, so the result may hold the extra file
    // alone.
    if (info && info->cainfo) {
        QFile sistema(QString::fromLocal8Bit(info->cainfo));
        if (sistema.open(QIODevice::ReadOnly))
            pacote = sistema.readAll() + '\n';
    }
    return pacote + arquivo.readAll();
}

struct TLeitura
{
    const QByteArray *Dados;
    qsizetype Posicao = 0;
};

size_t LeDados(char *destino, size_t tamanho, size_t n, void *usuario)
{
    auto *leitura = static_cast<TLeitura *>(usuario);
    // Copies at most what libcurl's buffer holds, starting from the current position. Once every
    // byte has been sent it returns 0, which libcurl takes as the end of the upload.
    const qsizetype resta = leitura->Dados->size() - leitura->Posicao;
    const qsizetype copia = std::min<qsizetype>(resta, qsizetype(tamanho * n));
    std::memcpy(destino, leitura->Dados->constData() + leitura->Posicao, size_t(copia));
    leitura->Posicao += copia;
    return size_t(copia);
}

QByteArray EnderecoEnvelope(const QString &endereco)
{
    return '<' + endereco.toUtf8() + '>';
}

} // namespace

void TClienteSMTP::Envia(const TMensagemEmail &Mensagem)
{
    const QStringList destinos = Mensagem.Destinos();
    if (destinos.isEmpty())
        throw EFalhaSMTP(QStringLiteral("Nenhum destinatário informado."));
    // An entry that is no address would be refused at RCPT, or sent somewhere
    // else once Envelope() removed its blanks: the message goes to nobody.
    for (const auto *lista : {&Mensagem.Recipients, &Mensagem.BccList})
        for (const TEnderecoEmail &e : *lista)
            if (!e.Valido())
                throw EFalhaSMTP(QStringLiteral("Endereço de e-mail inválido: \"") + e.Endereco.simplified() +
                                 QStringLiteral("\"."));
    if (Host.trimmed().isEmpty())
        throw EFalhaSMTP(QStringLiteral("Servidor SMTP não informado."));
    const QByteArray dados = Mensagem.GeraMIME();
    // No bundle is read for plain SMTP, so a bad certificate file can only fail a TLS mode.
    const QByteArray pacote = ModoTLS == TModoTLS::Nenhum ? QByteArray() : PacoteCertificadosSMTP();

    IniciaCurl();
    std::unique_ptr<CURL, TLiberaCurl> curl(curl_easy_init());
    if (!curl)
        throw EFalhaSMTP(QStringLiteral("Não foi possível iniciar o cliente SMTP."));
    CURL *c = curl.get();

    QUrl url;
    // Only Implicito uses smtps. ExigeTLS and Explicito connect on plain smtp and upgrade through
    // the USE_SSL level set below.
    url.setScheme(ModoTLS == TModoTLS::Implicito ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(Host.trimmed());
    url.setPort(Port);
    const QByteArray endereco = url.toEncoded();
    curl_easy_setopt(c, CURLOPT_URL, endereco.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    switch (ModoTLS) {
    case TModoTLS::Nenhum: curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_NONE)); break;
    case TModoTLS::Implicito:
    case TModoTLS::ExigeTLS: curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL)); break;
    case TModoTLS::Explicito: curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY)); break;
    }
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!pacote.isEmpty()) {
        // With CURL_BLOB_COPY, libcurl keeps its own copy of the bytes.
        curl_blob blob{const_cast<char *>(pacote.constData()), size_t(pacote.size()), CURL_BLOB_COPY};
        curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
    }

    // Converts milliseconds to whole seconds, rounding up, with a minimum of 1. ReadTimeout 10000
    // gives 10, 1500 gives 2, and 0 or a negative value gives 1.
    const long leitura = std::max(1L, long((std::max(ReadTimeout, 1) + 999) / 1000));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(ConnectTimeout));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, leitura);
    // With the default read time-out of 10 s, the floor is 4 * 10 * 1000 = 40000 ms; a longer
    // total HTTP time-out wins.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS,
                     std::max(long(TCustomIdHTTP::TempoLimiteTotal()), 4 * leitura * 1000L));

    const QByteArray usuario = Username.toUtf8();
    const QByteArray senha = Password.toUtf8();
    if (!Username.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }

    const QByteArray remetente = EnderecoEnvelope(Mensagem.From.Envelope());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, remetente.constData());
    curl_slist *bruta = nullptr;
    for (const QString &d : destinos)
        bruta = curl_slist_append(bruta, EnderecoEnvelope(d).constData());
    // Owns the recipient list, so it is freed on every exit, including the throw after perform.
    std::unique_ptr<curl_slist, TLiberaLista> lista(bruta);
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, lista.get());

    TLeitura fonte{&dados};
    curl_easy_setopt(c, CURLOPT_READFUNCTION, LeDados);
    curl_easy_setopt(c, CURLOPT_READDATA, &fonte);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(dados.size()));

    // Zeroed so that an empty first byte shows libcurl wrote no detail; the curl_easy_strerror
    // text is used then.
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        long codigo = 0;
        // Stays 0 when no server answer was read, and then no [resposta] suffix is added.
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &codigo);
        QString texto = QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(rc));
        // Masks every occurrence of the password, in case libcurl or the server echoes it in the
        // error text.
        if (!senha.isEmpty())
            texto.replace(Password, QStringLiteral("***"));
        // One arg() call: a "%1" in the host or in the server's text stays as it is.
        throw EFalhaSMTP(QStringLiteral("Falha no envio por SMTP (%1:%2): %3%4")
                             .arg(Host.trimmed(), QString::number(Port), texto,
                                  codigo > 0 ? QStringLiteral(" [resposta %1]").arg(codigo) : QString()));
    }
}

} // namespace net
