#pragma once
// TClienteSMTP: the SMTP client of the e-mail sender (server/EmailKovra.h),
// over libcurl. One Envia() is one whole dialogue: connect, TLS as the mode
// says, log in when a user is set, MAIL FROM / RCPT TO / DATA, QUIT.
//
// TLS modes (the names of the mail library the callers were written for):
// - Nenhum: plain SMTP; a login then travels in clear (the dealership's own
//   choice for a server that speaks nothing else);
// - Implicito: TLS from the first byte (smtps);
// - ExigeTLS: STARTTLS after connecting, failing when the server does not
//   offer it;
// - Explicito: STARTTLS when the server offers it, plain otherwise.
// With TLS the server's certificate and name are verified, TLS 1.2 or later
// only, trusting the system store plus the certificates of the HTTP client's
// CA setting (TCustomIdHTTP::DefineCertificadosConfiaveis).
//
// Time-outs: 10 s to connect; ReadTimeout (ms) for each answer of the
// server; the whole dialogue at most the HTTP client's total time-out or
// four read time-outs, whichever is longer.
//
// Failures raise EFalhaSMTP with libcurl's description and the server's last
// answer; the password never appears in a message. A recipient or blind copy
// that is no address (TEnderecoEmail::Valido) raises before connecting:
// nothing is sent to anyone.
#include "platform/net/MensagemEmail.h"
#include "platform/rtl/Exceptions.h"

#include <QString>

namespace net {

class EFalhaSMTP : public rtl::Exception
{
public:
    using rtl::Exception::Exception;
};

enum class TModoTLS { Nenhum, Implicito, ExigeTLS, Explicito };

class TClienteSMTP
{
public:
    QString Host;
    int Port = 25;
    QString Username;
    QString Password;
    int ReadTimeout = 10000;      // milliseconds
    int ConnectTimeout = 10000;   // milliseconds
    TModoTLS ModoTLS = TModoTLS::Nenhum;

    // Sends the message to its recipients and blind copies, from its sender.
    void Envia(const TMensagemEmail &Mensagem);
};

} // namespace net
