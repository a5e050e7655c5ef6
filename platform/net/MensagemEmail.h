#pragma once
// TMensagemEmail: a mail message of our own (the server module's IdMsg) and
// its MIME writer, for the SMTP client of ClienteSMTP.h. Address lists are
// read, and the message is written, by GMime 3.
//
// A message holds a sender, reply addresses, recipients, blind copies, a
// subject, a content type, body lines and parts (text parts and file
// attachments, in the order they were added). Clear() empties all of it.
//
// The writer (GeraMIME) puts every text part and attachment in base64 (lines
// of 76 characters) under the message's content type ("multipart/mixed" by
// default; with no parts the body lines go as one text/plain UTF-8 part).
// Headers are made safe: a CR or LF in a subject, name or address never
// starts a header of its own (line breaks become blanks); a subject or
// display name outside ASCII is written as RFC 2047 encoded words in UTF-8,
// and every header is folded into lines a mail server accepts, whatever the
// length of the subject or of the recipient list. Blind copies never appear
// in the headers; they only travel as envelope recipients (Destinos()).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace net {

struct TEnderecoEmail
{
    QString Nome;
    QString Endereco;

    // One address as RFC 5322 writes it: "Nome <a@x>", "\"Silva, Ana\" <a@x>",
    // "<a@x>", "a@x (Nome)" or "a@x"; encoded words in the name are decoded.
    // Text that is no address keeps the old reading: the part between the
    // last "<" and ">" is the address, what comes before it the name.
    static TEnderecoEmail Le(const QString &Texto);
    // The text as written in the header ("=?UTF-8?B?...?= <a@x>", "a@x").
    QByteArray Cabecalho() const;
    // The address of the SMTP envelope: without blanks, control characters,
    // angle brackets or commas, so that it can change no command or header.
    QString Envelope() const;
    // An address the envelope can carry as typed: a local part, one "@" and a
    // domain, in at most 254 printable ASCII characters, with nothing
    // Envelope() would have to remove.
    bool Valido() const;
};

// An address list: entries separated by "," or ";" (outside double quotes,
// comments and angle brackets, so "\"Silva, Ana\" <a@x>" is one entry), empty
// ones left out. A group ("Vendas: a@x, b@y;") gives its members.
QList<TEnderecoEmail> LeListaEnderecos(const QString &Texto);

struct TParteEmail
{
    enum class TTipo { Texto, Anexo };
    TTipo Tipo = TTipo::Texto;
    QString TipoConteudo;   // "text/html"; for an attachment, from its extension
    QString Charset;        // text parts
    QString Texto;          // text parts
    QString CaminhoArquivo; // attachments: the full path given
    QString NomeArquivo;    // attachments: the last element of the path
};

class TMensagemEmail
{
public:
    TEnderecoEmail From;
    QList<TEnderecoEmail> ReplyTo;
    QList<TEnderecoEmail> Recipients;
    QList<TEnderecoEmail> BccList;
    QString Subject;
    QString ContentType = QStringLiteral("multipart/mixed");
    QStringList Body;
    QList<TParteEmail> Parts;

    void AdicionaTexto(const QString &TipoConteudo, const QString &Charset, const QString &Texto);
    // The file is read when the message is written; its content type follows
    // its extension.
    void AdicionaAnexo(const QString &Caminho);
    void Clear();

    // Every envelope recipient: recipients, then blind copies.
    QStringList Destinos() const;
    // The message as sent. `Limite` is the boundary of the parts (drawn at
    // random when empty). Raises rtl::Exception when an attachment cannot be
    // read ("Anexo não encontrado: " + path).
    QByteArray GeraMIME(const QByteArray &Limite = QByteArray()) const;
};

// Text in base64 lines of 76 characters separated by CR LF (RFC 2045).
QByteArray Base64MIME(const QByteArray &Dados);

} // namespace net
