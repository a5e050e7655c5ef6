#pragma once
// TEmailKovraObject: sends a prepared mail message on one of two roads, by
// SMTP with the dealership's mail settings (Enviar, Enviar365) or through the
// e-mail relay of the DMS web API for a dealership whose mail runs on
// Microsoft 365 with OAuth2 (EnviarMicrosoftOAuth2). Made by
// TdmGeralServer::EnviaEmail for one call.
//
// The senders never raise: a failure gives false with "Erro ao enviar e-mail: "
// and its message in MensagemErro (a success leaves MensagemErro as it was).
// The SMTP password never reaches MensagemErro.
//
// TLS: Enviar connects plainly without UtilizaSSL (the dealership's choice for
// a server that may speak nothing else: a login then travels in clear), with
// it by STARTTLS (RequerTLS, failing when the server does not offer it) or by
// TLS from the first byte. The Microsoft 365 SMTP road of Enviar365 always
// requires STARTTLS, which that server always offers. TLS is 1.2 or later,
// with the server's certificate verified.
#include "framework/superobject.h"
#include "platform/net/ClienteSMTP.h"
#include "platform/net/MensagemEmail.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Request records of the relay; keys in declaration order.
class TRevenda
{
public:
    static void DescreveJson(TDescricaoJson<TRevenda> &d)
    {
        d.Classe("EmailKovra", "TRevenda");
        d.Campo("Empresa", &TRevenda::Empresa);
        d.Campo("Revenda", &TRevenda::Revenda);
    }
    DMS_METODOS_JSON(TRevenda)

    qint32 Empresa = 0;
    qint32 Revenda = 0;
};

class TEmailMicrosoft2 : public TRevenda
{
public:
    static void DescreveJson(TDescricaoJson<TEmailMicrosoft2> &d)
    {
        d.Classe("EmailKovra", "TEmailMicrosoft2");
        d.Herda<TRevenda>();
        d.Campo("Destinatario", &TEmailMicrosoft2::Destinatario);
        d.Campo("Assunto", &TEmailMicrosoft2::Assunto);
        d.Campo("Mensagem", &TEmailMicrosoft2::Mensagem);
        d.Campo("Anexos", &TEmailMicrosoft2::Anexos);
    }
    DMS_METODOS_JSON(TEmailMicrosoft2)

    QString Destinatario;
    QString Assunto;
    std::vector<QString> Mensagem;
    std::vector<QString> Anexos;
};

class TEmailKovraObject
{
public:
    static void DescreveJson(TDescricaoJson<TEmailKovraObject> &d)
    {
        // The SMTP client holds the password: only the error text is written.
        d.Classe("EmailKovra", "TEmailKovraObject");
        d.Campo("MensagemErro", &TEmailKovraObject::MensagemErro);
    }
    DMS_METODOS_JSON(TEmailKovraObject)

    TEmailKovraObject();           // Create
    virtual ~TEmailKovraObject();  // Destroy

    // iLcTimeOut in seconds. Pauses 1000 ms (the run time's clock) before
    // connecting.
    bool Enviar(const QString &ServidorSmtp, const QString &Usuario, const QString &Senha, int Porta,
                bool UtilizaSSL, const net::TMensagemEmail &Mensagem, int iLcTimeOut, bool RequerTLS);
    // The relay when the company and dealership are set, the base address is
    // not empty and the relay says the dealership uses it; else SMTP with
    // STARTTLS required and login always on.
    bool Enviar365(const QString &ServidorSmtp, const QString &Usuario, const QString &Senha, int Porta,
                   const net::TMensagemEmail &Mensagem, int iLcTimeOut, int Empresa, int Revenda,
                   const QString &ApiKovraDMS);
    bool EnviarMicrosoftOAuth2(int Empresa, int Revenda, const QString &Destinatario, const QString &Assunto,
                               const QStringList &Anexos, const QStringList &Mensagem, const QString &ApiKovraDMS);
    // True when the relay's answer holds "true" (case-sensitive); a failure
    // gives false with "Erro ao buscar parâmetro: " in MensagemErro.
    bool RevendaUsaMicrosoftOAuth2(int Empresa, int Revenda, const QString &ApiKovraDMS);

    // The full paths of the message's file attachments, in order.
    static QStringList ObterCaminhoDosAnexosArray(const net::TMensagemEmail &Mensagem);
    static QStringList StringListToArray(const QStringList &List);

    std::unique_ptr<net::TClienteSMTP> SMTP;
    QString MensagemErro;

private:
    // The TLS settings Enviar hands the SMTP client (the "TLS socket
    // handler"): TLS 1.2 or later in client mode, and the mode.
    struct TSSLIOHandler
    {
        net::TModoTLS Modo = net::TModoTLS::Nenhum;
    } SSLIOHandler;

    // Records the failure in hand; false.
    bool Falha(const QString &Prefixo, const QString &Senha);
};
