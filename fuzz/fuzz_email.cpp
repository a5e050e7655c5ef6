// The e-mail address lists and message writer: the input, cut at its NUL
// bytes, is a recipient list, a blind-copy list, a subject and a sender's
// name. Whatever they hold, the message's headers are the writer's own (no
// value starts a header or ends the header block), in lines that end in
// CR LF, ASCII whenever every recipient is one the client would send to
// (TEnderecoEmail::Valido), the subject's lines fit SMTP's 998 characters,
// and every envelope address is a single token.
#include "FuzzApoio.h"
#include "platform/net/MensagemEmail.h"
#include "platform/rtl/Exceptions.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Aplicacao();
    const QStringList partes = fuzz::Partes(data, size);
    net::TMensagemEmail m;
    m.Recipients = net::LeListaEnderecos(partes.value(0));
    m.BccList = net::LeListaEnderecos(partes.value(1));
    m.Subject = partes.value(2);
    m.From = {partes.value(3), QStringLiteral("agenda@loja.com.br")};
    m.AdicionaTexto(QStringLiteral("text/html"), QStringLiteral("UTF-8"), partes.value(2));

    bool validos = true;
    for (const net::TEnderecoEmail &e : m.Recipients + m.BccList)
        validos = validos && e.Valido();
    for (const QString &d : m.Destinos())
        for (const QChar c : d)
            if (c.isSpace() || c.unicode() < 0x20 || c == QLatin1Char('<') || c == QLatin1Char('>') ||
                c == QLatin1Char(','))
                fuzz::Falha("an envelope address with a blank, control, bracket or comma");

    const QByteArray mime = m.GeraMIME("LIMITE");
    const qsizetype fim = mime.indexOf("\r\n\r\n");
    if (fim < 0)
        fuzz::Falha("no end of the header block");
    static const QSet<QByteArray> permitidos{"Date", "From", "Reply-To", "To", "Subject", "MIME-Version",
                                             "Content-Type"};
    QSet<QByteArray> vistos;
    QByteArray atual;
    for (const QByteArray &linha : mime.left(fim + 2).split('\n')) {
        if (linha.isEmpty())
            continue;
        if (!linha.endsWith('\r') || linha.chopped(1).contains('\r'))
            fuzz::Falha("a header line that does not end in CR LF");
        for (const char c : linha)
            if (validos && uchar(c) >= 0x80)
                fuzz::Falha("a non-ASCII byte in the headers");
        if (linha.startsWith(' ') || linha.startsWith('\t')) {
            if (atual == "Subject" && linha.size() > 999)
                fuzz::Falha("a subject line longer than 998 characters");
            continue;
        }
        atual = linha.left(linha.indexOf(':'));
        if (!permitidos.contains(atual) || vistos.contains(atual))
            fuzz::Falha("a header the writer did not write");
        vistos.insert(atual);
        if (atual == "Subject" && linha.size() > 999)
            fuzz::Falha("a subject line longer than 998 characters");
    }
    return 0;
}
