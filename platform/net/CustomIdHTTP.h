#pragma once
// TCustomIdHTTP: the HTTP client of the web API routines of BrevikUtils
// (RequisicaoREST, RequisicaoRESTMultipart, ObtemToken), over libcurl.
//
// Every request:
// - verifies the server's certificate and host name, with TLS 1.2 or later,
//   and sends the host name in the TLS handshake (server name indication);
// - gives up connecting after ConnectTimeout (10 s) and the whole exchange,
//   redirects included, after the process-wide total time-out (a setting,
//   DefineTempoLimiteTotal);
// - trusts the system's certificate store plus the certificates of the file
//   named by DefineCertificadosConfiaveis (empty: the system store alone);
// - speaks http and https only;
// - reads at most the process-wide reply cap (a setting,
//   DefineTamanhoMaximoResposta; 64 MB by default): a longer reply, announced
//   or as it arrives, fails with EFalhaHTTP ("A resposta de <address> excede
//   o tamanho máximo de 64 MB.") and nothing of it reaches the caller;
// - follows redirects itself (at most RedirectMaximum), asking
//   AceitaRedirecionamento first when that is set: a refused target raises
//   before anything is sent to it. 303, and 301/302 after a POST, go on as a
//   GET without body; the others keep the method and the body.
//
// Failures raise: an answer with a status of 400 or more
// EIdHTTPProtocolException (message: the status line, as "HTTP/1.1 500
// Internal Server Error"); a refused connection, a time-out, a TLS failure or
// a refused redirect EFalhaHTTP. Messages name the address without its query
// and never carry request bodies or header values, so a form with a password
// or a token header cannot leak through an error text.
#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

namespace net {

// A request that got no readable answer (connection, time-out, TLS, refused
// redirect, bad header).
class EFalhaHTTP : public rtl::Exception
{
public:
    using rtl::Exception::Exception;
};

// An answer with an error status (400 or more).
class EIdHTTPProtocolException : public EFalhaHTTP
{
public:
    EIdHTTPProtocolException(int Status, const QString &LinhaStatus, QByteArray Corpo);
    int ErrorCode() const { return FStatus; }
    // The body of the error answer, for callers that read the API's own error
    // text; never part of the message.
    const QByteArray &ErrorMessage() const { return FCorpo; }

private:
    int FStatus;
    QByteArray FCorpo;
};

// One part of a multipart/form-data body. Empty TipoConteudo, Charset or
// TransferenciaConteudo leave the matching header out of the part.
struct TParteFormulario
{
    QString Nome;
    QByteArray Valor;
    QString TipoConteudo;
    QString Charset;
    QString TransferenciaConteudo;
};

// A multipart/form-data body: parts in the order they were added.
class TFormularioMultipart
{
public:
    // A text field, written in UTF-8 whatever charset is declared (the only
    // one the callers declare).
    void AdicionaCampo(const QString &Nome, const QString &Valor, const QString &TipoConteudo = {},
                       const QString &Charset = {}, const QString &TransferenciaConteudo = {});
    const QList<TParteFormulario> &Partes() const { return FPartes; }

    // The body and its content type ("multipart/form-data; boundary=...").
    // The boundary is drawn afresh until no part holds it.
    QByteArray Codifica(QString &TipoConteudo) const;

private:
    QList<TParteFormulario> FPartes;
};

// The answer of a request that reached the server.
struct TRespostaHTTP
{
    int Status = 0;
    QString LinhaStatus;   // "HTTP/1.1 200 OK"
    QString TipoConteudo;  // the Content-Type header, as sent
    QByteArray Corpo;

    // The charset parameter of the Content-Type header, lower case; empty
    // when none was declared.
    QString Charset() const;
};

class TCustomIdHTTP
{
public:
    using TPoliticaRedirecionamento = std::function<bool(const QUrl &Origem, const QUrl &Destino)>;

    // Process-wide settings; they start from the environment variables
    // DMS_CERTIFICADOS_CONFIAVEIS (a PEM file), DMS_TEMPO_LIMITE_HTTP
    // (milliseconds; 60 s when unset or not a positive number) and
    // DMS_TAMANHO_MAXIMO_RESPOSTA_HTTP (bytes; 64 MB when unset or not a
    // positive number).
    static void DefineCertificadosConfiaveis(const QString &Arquivo);
    static QString CertificadosConfiaveis();
    // Zero or less puts the default back.
    static void DefineTempoLimiteTotal(int Milissegundos);
    static int TempoLimiteTotal();
    static constexpr int TempoLimiteTotalPadrao = 60000;
    // The largest reply body read, in bytes; zero or less puts the default back.
    static void DefineTamanhoMaximoResposta(qint64 Bytes);
    static qint64 TamanhoMaximoResposta();
    static constexpr qint64 TamanhoMaximoRespostaPadrao = qint64(64) * 1024 * 1024;

    int ConnectTimeout = 10000;  // milliseconds
    bool HandleRedirects = true;
    int RedirectMaximum = 15;
    TPoliticaRedirecionamento AceitaRedirecionamento;
    QString ContentType;  // sent with a body
    QString Accept;
    // Extra request headers; a pair with an empty name or value is not sent,
    // a name or value with a control character raises before sending.
    QList<QPair<QString, QString>> CustomHeaders;

    TRespostaHTTP Get(const QString &Url);
    TRespostaHTTP Post(const QString &Url, const QByteArray &Corpo);
    TRespostaHTTP Post(const QString &Url, const TFormularioMultipart &Formulario);
    TRespostaHTTP Put(const QString &Url, const QByteArray &Corpo);
    TRespostaHTTP Delete(const QString &Url);

    // Status of the last answer; -1 when the last request got none.
    int ResponseCode() const { return FStatus; }

private:
    TRespostaHTTP Executa(QString Metodo, const QString &Url, QByteArray Corpo, bool ComCorpo,
                          const QString &TipoCorpo);
    int FStatus = -1;
};

// An address as error texts show it: scheme, host, port and path (no user
// information, no query, no fragment).
QString EnderecoVisivel(const QUrl &Url);

} // namespace net
