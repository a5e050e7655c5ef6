#pragma once
// The external-login token, with which the web front end opens already logged
// in: the JSON text of a TDadosExternalLogin (company, dealership, the user's
// login and kept password, the front-end path to open and, for the payment
// page, the payment request), its UTF-8 bytes in MIME Base64 (RFC 2045: lines
// of 76 characters joined by CR LF). The web menus of TdmGeral, the e-mail
// account page and the payment page build it here.
//
// Base64 hides nothing: the token carries the password in clear to anyone who
// reads it. Callers put it only on the browser's command line, never in a
// log, a trace or a message.
//
// The "Fabrica" twins are the classes used for the factory web application;
// they write the same JSON.
#include "framework/superobject.h"

#include <QString>

class TUsuarioExternalLogin
{
public:
    QString login;
    QString senha;

    static void DescreveJson(TDescricaoJson<TUsuarioExternalLogin> &d)
    {
        d.Classe("udmGeral", "TUsuarioExternalLogin");
        d.Campo("login", &TUsuarioExternalLogin::login);
        d.Campo("senha", &TUsuarioExternalLogin::senha);
    }
    DMS_METODOS_JSON(TUsuarioExternalLogin)
};

// Does not own `user` nor `data`: the caller frees them.
class TDadosExternalLogin
{
public:
    int empresa = 0;
    int revenda = 0;
    TUsuarioExternalLogin *user = nullptr;
    QString pathFrontend;
    // Any described object (TObjetoJson with DMS_OBJETO_JSON); null writes null.
    const TObjetoJson *data = nullptr;

    static void DescreveJson(TDescricaoJson<TDadosExternalLogin> &d)
    {
        d.Classe("udmGeral", "TDadosExternalLogin");
        d.Campo("empresa", &TDadosExternalLogin::empresa);
        d.Campo("revenda", &TDadosExternalLogin::revenda);
        d.Campo("user", &TDadosExternalLogin::user);
        d.Campo("pathFrontend", &TDadosExternalLogin::pathFrontend);
        d.Campo("data", &TDadosExternalLogin::data);
    }
    DMS_METODOS_JSON(TDadosExternalLogin)
};

class TUsuarioExternalLoginFabrica
{
public:
    QString login;
    QString senha;

    static void DescreveJson(TDescricaoJson<TUsuarioExternalLoginFabrica> &d)
    {
        d.Classe("udmGeral", "TUsuarioExternalLoginFabrica");
        d.Campo("login", &TUsuarioExternalLoginFabrica::login);
        d.Campo("senha", &TUsuarioExternalLoginFabrica::senha);
    }
    DMS_METODOS_JSON(TUsuarioExternalLoginFabrica)
};

class TDadosExternalLoginFabrica
{
public:
    int empresa = 0;
    int revenda = 0;
    TUsuarioExternalLoginFabrica *user = nullptr;
    QString pathFrontend;
    const TObjetoJson *data = nullptr;

    static void DescreveJson(TDescricaoJson<TDadosExternalLoginFabrica> &d)
    {
        d.Classe("udmGeral", "TDadosExternalLoginFabrica");
        d.Campo("empresa", &TDadosExternalLoginFabrica::empresa);
        d.Campo("revenda", &TDadosExternalLoginFabrica::revenda);
        d.Campo("user", &TDadosExternalLoginFabrica::user);
        d.Campo("pathFrontend", &TDadosExternalLoginFabrica::pathFrontend);
        d.Campo("data", &TDadosExternalLoginFabrica::data);
    }
    DMS_METODOS_JSON(TDadosExternalLoginFabrica)
};

// The UTF-8 bytes of Texto in MIME Base64: standard alphabet, "=" padding,
// CR LF after every 76 characters (none at the end). Also the form of the
// front end's "urlParams" value.
QString CodificaBase64MIME(const QString &Texto);

// The token of the session context (Aplicacao): its company, dealership,
// LoginUsuario and sPbSenhaUsuario, with PathFrontend and Dados (may be
// null). Fabrica chooses the "Fabrica" classes (same text).
QString TokenExternalLogin(const QString &PathFrontend, bool Fabrica = false, const TObjetoJson *Dados = nullptr);

// The JSON text the token encodes (same arguments), for callers that need
// the text itself.
QString TextoExternalLogin(const QString &PathFrontend, bool Fabrica = false, const TObjetoJson *Dados = nullptr);

// The token as a browser shows it in its address: without its line breaks.
QString TokenSemQuebras(const QString &Token);
