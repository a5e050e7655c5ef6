#include "platform/net/MensagemEmail.h"

#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>

// glib's headers name struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <memory>
#include <mutex>

namespace net {

namespace {

// ---- GMime objects

void IniciaGMime()
{
    static std::once_flag uma;
    std::call_once(uma, [] { g_mime_init(); });
}

struct TLiberaObjeto
{
    void operator()(void *o) const
    {
        if (o)
            g_object_unref(o);
    }
};
template <class T>
using TObjeto = std::unique_ptr<T, TLiberaObjeto>;

struct TLiberaTexto
{
    void operator()(char *s) const { g_free(s); }
};
using TTextoG = std::unique_ptr<char, TLiberaTexto>;

// Address lists are read leniently: the texts come from people, not from
// mail programs.
GMimeParserOptions *OpcoesLeitura()
{
    static GMimeParserOptions *opcoes = [] {
        IniciaGMime();
        GMimeParserOptions *o = g_mime_parser_options_new();
        g_mime_parser_options_set_address_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        return o;
    }();
    return opcoes;
}

// Written for SMTP: CR LF at the end of every line.
GMimeFormatOptions *OpcoesEscrita()
{
    static GMimeFormatOptions *opcoes = [] {
        IniciaGMime();
        GMimeFormatOptions *o = g_mime_format_options_new();
        g_mime_format_options_set_newline_format(o, GMIME_NEWLINE_FORMAT_DOS);
        return o;
    }();
    return opcoes;
}

// ---- Header values

// A line break in a header value would end the header and start one of the
// text's choosing.
QString SemQuebras(const QString &texto)
{
    QString s = texto;
    for (QChar &c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return s;
}

// An address keeps only what an address may hold: blanks (every Unicode one,
// the no-break space included), control characters, angle brackets and commas
// would change the header's meaning or the envelope's.
QString EnderecoLimpo(const QString &endereco)
{
    QString s = endereco;
    s.removeIf([](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('<') ||
               c == QLatin1Char('>') || c == QLatin1Char(',');
    });
    return s;
}

// The mailbox as GMime writes it: the name in UTF-8 encoded words when it is
// not plain ASCII, in double quotes when it holds a special character.
TObjeto<InternetAddress> Caixa(const TEnderecoEmail &e)
{
    IniciaGMime();
    const QByteArray nome = SemQuebras(e.Nome).trimmed().toUtf8();
    const QByteArray endereco = EnderecoLimpo(e.Endereco).toUtf8();
    TObjeto<InternetAddress> caixa(internet_address_mailbox_new(nome.constData(), endereco.constData()));
    internet_address_set_charset(caixa.get(), "UTF-8");
    return caixa;
}

void AdicionaEnderecos(GMimeMessage *mensagem, GMimeAddressType tipo, const QList<TEnderecoEmail> &lista)
{
    InternetAddressList *destino = g_mime_message_get_addresses(mensagem, tipo);
    for (const TEnderecoEmail &e : lista)
        internet_address_list_add(destino, Caixa(e).get());
}

// ---- Address lists

// The entries of a list: "," and ";" separate them outside double quotes
// (with their backslash escapes), comments and angle brackets.
QStringList EntradasLista(const QString &texto)
{
    QStringList entradas;
    QString atual;
    bool aspas = false;
    int comentario = 0;
    bool angulo = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (aspas) {
            atual += c;
            if (c == QLatin1Char('\\') && i + 1 < texto.size())
                atual += texto.at(++i);
            else if (c == QLatin1Char('"'))
                aspas = false;
            continue;
        }
        if (c == QLatin1Char('"') && comentario == 0)
            aspas = true;
        else if (c == QLatin1Char('(') && !angulo)
            ++comentario;
        else if (c == QLatin1Char(')') && comentario > 0)
            --comentario;
        else if (c == QLatin1Char('<') && comentario == 0)
            angulo = true;
        else if (c == QLatin1Char('>') && comentario == 0)
            angulo = false;
        else if ((c == QLatin1Char(',') || c == QLatin1Char(';')) && comentario == 0 && !angulo) {
            entradas << atual;
            atual.clear();
            continue;
        }
        atual += c;
    }
    entradas << atual;
    return entradas;
}

void AchataEnderecos(InternetAddressList *lista, QList<TEnderecoEmail> &saida)
{
    for (int i = 0; i < internet_address_list_length(lista); ++i) {
        InternetAddress *a = internet_address_list_get_address(lista, i);
        if (INTERNET_ADDRESS_IS_GROUP(a)) {
            AchataEnderecos(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), saida);
            continue;
        }
        const char *nome = internet_address_get_name(a);
        const char *endereco = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a));
        saida.append({QString::fromUtf8(nome ? nome : ""), QString::fromUtf8(endereco ? endereco : "")});
    }
}

// The mailboxes GMime reads in one entry; empty when it reads none.
QList<TEnderecoEmail> LeEntrada(const QString &entrada)
{
    const QByteArray texto = SemQuebras(entrada).trimmed().toUtf8();
    QList<TEnderecoEmail> lidos;
    if (texto.isEmpty())
        return lidos;
    TObjeto<InternetAddressList> lista(internet_address_list_parse(OpcoesLeitura(), texto.constData()));
    if (lista)
        AchataEnderecos(lista.get(), lidos);
    return lidos;
}

// What the list reader did before GMime: the part between the last "<" and
// ">" is the address, what comes before it the name.
TEnderecoEmail LeSemGMime(const QString &Texto)
{
    TEnderecoEmail e;
    const QString t = SemQuebras(Texto).trimmed();
    const qsizetype abre = t.lastIndexOf(QLatin1Char('<'));
    const qsizetype fecha = t.lastIndexOf(QLatin1Char('>'));
    if (abre >= 0 && fecha > abre) {
        e.Endereco = t.mid(abre + 1, fecha - abre - 1).trimmed();
        e.Nome = t.left(abre).trimmed();
        if (e.Nome.size() >= 2 && e.Nome.front() == QLatin1Char('"') && e.Nome.back() == QLatin1Char('"'))
            e.Nome = e.Nome.mid(1, e.Nome.size() - 2);
    } else {
        e.Endereco = t;
    }
    return e;
}

// ---- Body parts

QByteArray LimiteAleatorio()
{
    return "=_Parte_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + "_" +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

// A part of that content type holding `dados` in base64.
TObjeto<GMimePart> ParteBase64(const QString &tipo, const QByteArray &dados)
{
    const QByteArray texto = SemQuebras(tipo).trimmed().toUtf8();
    const TObjeto<GMimeContentType> tipoConteudo(g_mime_content_type_parse(OpcoesLeitura(), texto.constData()));
    TObjeto<GMimePart> parte(g_mime_part_new_with_type(g_mime_content_type_get_media_type(tipoConteudo.get()),
                                                       g_mime_content_type_get_media_subtype(tipoConteudo.get())));
    const TObjeto<GMimeStream> fluxo(g_mime_stream_mem_new_with_buffer(dados.constData(), size_t(dados.size())));
    const TObjeto<GMimeDataWrapper> conteudo(
        g_mime_data_wrapper_new_with_stream(fluxo.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(parte.get(), conteudo.get());
    g_mime_part_set_content_encoding(parte.get(), GMIME_CONTENT_ENCODING_BASE64);
    return parte;
}

TObjeto<GMimePart> ParteTexto(const QString &tipo, const QString &charset, const QString &texto)
{
    const QString c = SemQuebras(charset).trimmed().isEmpty() ? QStringLiteral("UTF-8") : SemQuebras(charset).trimmed();
    const bool utf8 = c.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    TObjeto<GMimePart> parte = ParteBase64(tipo, utf8 ? texto.toUtf8() : texto.toLatin1());
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(parte.get()), "charset", c.toUtf8().constData());
    return parte;
}

// The file name goes in both the disposition and the content type; outside
// ASCII GMime writes it in the RFC 2231 form, in UTF-8.
void DefineNomeArquivo(GMimePart *parte, const QString &nome)
{
    g_mime_part_set_filename(parte, SemQuebras(nome).toUtf8().constData());
    GMimeObject *objeto = GMIME_OBJECT(parte);
    if (GMimeContentDisposition *d = g_mime_object_get_content_disposition(objeto))
        if (GMimeParam *p = g_mime_param_list_get_parameter(g_mime_content_disposition_get_parameters(d), "filename"))
            g_mime_param_set_charset(p, "UTF-8");
    if (GMimeParam *p = g_mime_param_list_get_parameter(
            g_mime_content_type_get_parameters(g_mime_object_get_content_type(objeto)), "name"))
        g_mime_param_set_charset(p, "UTF-8");
}

TObjeto<GMimePart> ParteAnexo(const TParteEmail &p)
{
    QFile arquivo(p.CaminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw rtl::Exception(QStringLiteral("Anexo não encontrado: ") + p.CaminhoArquivo);
    const QString tipo = p.TipoConteudo.trimmed().isEmpty() ? QStringLiteral("application/octet-stream")
                                                             : p.TipoConteudo;
    TObjeto<GMimePart> parte = ParteBase64(tipo, arquivo.readAll());
    DefineNomeArquivo(parte.get(), p.NomeArquivo);
    return parte;
}

// The multipart under the message's content type ("multipart/mixed" unless
// it names another multipart subtype).
TObjeto<GMimeMultipart> Multipart(const QString &ContentType, const QByteArray &limite)
{
    const QByteArray texto = SemQuebras(ContentType).trimmed().toUtf8();
    const TObjeto<GMimeContentType> tipo(g_mime_content_type_parse(OpcoesLeitura(), texto.constData()));
    const bool multipart = g_ascii_strcasecmp(g_mime_content_type_get_media_type(tipo.get()), "multipart") == 0;
    TObjeto<GMimeMultipart> corpo(
        g_mime_multipart_new_with_subtype(multipart ? g_mime_content_type_get_media_subtype(tipo.get()) : "mixed"));
    g_mime_multipart_set_boundary(corpo.get(), limite.constData());
    g_mime_multipart_set_prologue(corpo.get(), "This is a multi-part message in MIME format.");
    return corpo;
}

} // namespace

TEnderecoEmail TEnderecoEmail::Le(const QString &Texto)
{
    const QList<TEnderecoEmail> lidos = LeEntrada(Texto);
    return lidos.isEmpty() ? LeSemGMime(Texto) : lidos.front();
}

QByteArray TEnderecoEmail::Cabecalho() const
{
    const TTextoG texto(internet_address_to_string(Caixa(*this).get(), OpcoesEscrita(), TRUE));
    return QByteArray(texto.get());
}

QString TEnderecoEmail::Envelope() const
{
    return EnderecoLimpo(Endereco);
}

bool TEnderecoEmail::Valido() const
{
    const QString e = Endereco.trimmed();
    const qsizetype arroba = e.indexOf(QLatin1Char('@'));
    // Letters outside ASCII would need the SMTPUTF8 extension, which this
    // client does not speak; 254 characters is the longest path SMTP carries
    // (RFC 5321), less its brackets.
    for (const QChar c : e)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    return arroba > 0 && arroba == e.lastIndexOf(QLatin1Char('@')) && arroba < e.size() - 1 && e.size() <= 254 &&
           EnderecoLimpo(e) == e;
}

QList<TEnderecoEmail> LeListaEnderecos(const QString &Texto)
{
    QList<TEnderecoEmail> lista;
    for (const QString &entrada : EntradasLista(Texto)) {
        if (SemQuebras(entrada).trimmed().isEmpty())
            continue;
        const QList<TEnderecoEmail> lidos = LeEntrada(entrada);
        if (lidos.isEmpty())
            lista.append(LeSemGMime(entrada));
        else
            lista.append(lidos);
    }
    return lista;
}

QByteArray Base64MIME(const QByteArray &Dados)
{
    const QByteArray b64 = Dados.toBase64();
    QByteArray saida;
    saida.reserve(b64.size() + b64.size() / 76 * 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        if (i > 0)
            saida += "\r\n";
        saida += b64.mid(i, 76);
    }
    return saida;
}

void TMensagemEmail::AdicionaTexto(const QString &TipoConteudo, const QString &Charset, const QString &Texto)
{
    TParteEmail p;
    p.Tipo = TParteEmail::TTipo::Texto;
    p.TipoConteudo = TipoConteudo;
    p.Charset = Charset;
    p.Texto = Texto;
    Parts.append(p);
}

void TMensagemEmail::AdicionaAnexo(const QString &Caminho)
{
    TParteEmail p;
    p.Tipo = TParteEmail::TTipo::Anexo;
    p.CaminhoArquivo = Caminho;
    p.NomeArquivo = QFileInfo(QString(Caminho).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    p.TipoConteudo = QMimeDatabase().mimeTypeForFile(p.NomeArquivo, QMimeDatabase::MatchExtension).name();
    Parts.append(p);
}

void TMensagemEmail::Clear()
{
    *this = TMensagemEmail();
}

QStringList TMensagemEmail::Destinos() const
{
    QStringList destinos;
    for (const auto *lista : {&Recipients, &BccList})
        for (const TEnderecoEmail &e : *lista)
            destinos << e.Envelope();
    return destinos;
}

QByteArray TMensagemEmail::GeraMIME(const QByteArray &Limite) const
{
    IniciaGMime();
    // Without the library's preset headers the message keeps the order they
    // are set in: Date, From, Reply-To, To, Subject, then the MIME headers.
    TObjeto<GMimeMessage> mensagem(g_mime_message_new(FALSE));
    GDateTime *agora = g_date_time_new_now_local();
    g_mime_message_set_date(mensagem.get(), agora);
    g_date_time_unref(agora);
    AdicionaEnderecos(mensagem.get(), GMIME_ADDRESS_TYPE_FROM, {From});
    AdicionaEnderecos(mensagem.get(), GMIME_ADDRESS_TYPE_REPLY_TO, ReplyTo);
    AdicionaEnderecos(mensagem.get(), GMIME_ADDRESS_TYPE_TO, Recipients);
    g_mime_message_set_subject(mensagem.get(), SemQuebras(Subject).toUtf8().constData(), "UTF-8");

    if (Parts.isEmpty()) {
        const TObjeto<GMimePart> texto =
            ParteTexto(QStringLiteral("text/plain"), QStringLiteral("UTF-8"), Body.join(QStringLiteral("\r\n")));
        g_mime_message_set_mime_part(mensagem.get(), GMIME_OBJECT(texto.get()));
    } else {
        const TObjeto<GMimeMultipart> corpo = Multipart(ContentType, Limite.isEmpty() ? LimiteAleatorio() : Limite);
        for (const TParteEmail &p : Parts) {
            const TObjeto<GMimePart> parte =
                p.Tipo == TParteEmail::TTipo::Texto ? ParteTexto(p.TipoConteudo, p.Charset, p.Texto) : ParteAnexo(p);
            g_mime_multipart_add(corpo.get(), GMIME_OBJECT(parte.get()));
        }
        g_mime_message_set_mime_part(mensagem.get(), GMIME_OBJECT(corpo.get()));
    }
    const TTextoG texto(g_mime_object_to_string(GMIME_OBJECT(mensagem.get()), OpcoesEscrita()));
    return QByteArray(texto.get());
}

} // namespace net
