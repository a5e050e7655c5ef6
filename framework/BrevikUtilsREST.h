#pragma once
// Web API routines of BrevikUtils: one JSON request (RequisicaoREST), one
// multipart form post (RequisicaoRESTMultipart), the bearer token of the DMS
// web API (ObtemToken) and a request carrying it (RequisicaoRESTAutenticada).
// TdmGeral::RequisicaoJSON and the general server module call them with the
// API's base address of the session context (TAplicacao::APIKovraDMS).
//
// Each request makes its own net::TCustomIdHTTP (certificate checked, TLS 1.2
// or later, 10 s to connect, redirects followed, Accept "application/json")
// and raises its exceptions: an error status, a refused connection, a
// time-out or a TLS failure reach the caller. A method other than "GET",
// "POST", "PUT" or "DELETE" raises before anything is sent.
//
// Text encoding: with AjustaCodificacao the body goes in UTF-8 and a GET
// answer is read as UTF-8; without it both are windows-1252 (the code page of
// the dealerships' desktops). POST and PUT answers are read in the charset
// the answer declares, UTF-8 when it declares none.
//
// Credentials travel only over https: ObtemToken and RequisicaoRESTAutenticada
// take only an https base address, follow redirects only to https on the same
// host and port, and send nothing after a token answer they cannot use. The
// password, the form, the token and the token answer appear in no error text.
#include "framework/superobject.h"
#include "platform/net/CustomIdHTTP.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Extra request headers (name, value) that a caller may set for the plain
// requests of its own thread (RequisicaoREST, RequisicaoRESTMultipart,
// ObtemToken); a pair with an empty name or value is not sent. Each thread
// has its own list. An authenticated request never puts its token here: its
// "Authorization" and "CodUser" headers belong to that one request, so no
// other request, of this thread or another, can send them.
extern thread_local QList<QPair<QString, QString>> ListaCabecalhos;

// The HTTP status of the last request of RequisicaoREST or
// RequisicaoRESTMultipart: the answer's status (an error status too); -1 when
// the request got no answer (connection, time-out, TLS); 200 before any.
// Kept per thread, like ListaCabecalhos.
extern thread_local int StatusRequisicaoREST;

// The token endpoint's answer. JSON keys are the field names; expires_in is
// read but not used (a token is asked for every request).
class TRetornoAutenticacaoKovraDMS
{
public:
    static void DescreveJson(TDescricaoJson<TRetornoAutenticacaoKovraDMS> &d)
    {
        d.Classe("BrevikUtils", "TRetornoAutenticacaoKovraDMS");
        d.Campo("access_token", &TRetornoAutenticacaoKovraDMS::access_token);
        d.Campo("expires_in", &TRetornoAutenticacaoKovraDMS::expires_in);
        d.Campo("token_type", &TRetornoAutenticacaoKovraDMS::token_type);
    }
    DMS_METODOS_JSON(TRetornoAutenticacaoKovraDMS)

    QString access_token;
    int expires_in = 0;
    QString token_type;
};

// One request; returns the answer text, or "" when the answer went into
// StreamRetorno (GET and POST only), for "DELETE" (which sends no body).
QString RequisicaoREST(const QString &Url, const QString &Metodo, const QString &Corpo, bool AjustaCodificacao,
                       const QString &TipoConteudo, QByteArray *StreamRetorno = nullptr);

// POST of a multipart form; the answer as text (declared charset, else UTF-8).
QString RequisicaoRESTMultipart(const QString &Url, const net::TFormularioMultipart &Formulario);

// The "Authorization" value for the user: token_type, a blank, access_token,
// from a form post to Base + "/token".
QString ObtemToken(const QString &Base, const QString &Usuario, const QString &Senha);

// The request to Base + "/" + Recurso with a fresh token ("Authorization")
// and the user's code ("CodUser"), in UTF-8 with content type
// "application/json"; those two are its only extra headers, and the token
// request carries none. The thread's ListaCabecalhos is empty again on
// return, also after a failure.
QString RequisicaoRESTAutenticada(const QString &Base, const QString &Recurso, const QString &Metodo,
                                  const QString &Corpo, const QString &Usuario, const QString &Senha, int CodUser,
                                  QByteArray *StreamRetorno = nullptr);

// The checks of an authenticated road's base address, before anything is
// read or sent: "Endereço da API do DMS não configurado." when empty, "O
// endereço deve usar https: " + Base when it is not an https address.
void ValidaEnderecoAutenticado(const QString &Base);

// A JSON text answer made readable: one pair of enclosing double quotes
// dropped (only when the text both starts and ends with one), then every
// backslash-r-backslash-n (an escaped line break) becomes CR LF.
QString TrataRetornoKovraDMS(const QString &PRetorno);
