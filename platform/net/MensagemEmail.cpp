#include "platform/net/MensagemEmail.h"

#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>

namespace net {

namespace {

// A line break in a header value would end the header and start one of the
// text's choosing.
QString SemQuebras(const QString &texto)
{
    QString s = texto;
    for (QChar &c : s)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return s;
}

bool SoAscii(const QString &texto)
{
    for (const QChar c : texto)
        if (c.unicode() > 0x7E)
            return false;
    return true;
}

// RFC 2047 encoded words, each short enough for a header line; a word never
// splits a UTF-8 sequence.
QByteArray PalavrasCodificadas(const QString &texto)
{
    QByteArray saida;
    QByteArray pedaco;
    auto fecha = [&] {
        if (pedaco.isEmpty())
            return;
        if (!saida.isEmpty())
            saida += "\r\n ";
        saida += "=?UTF-8?B?" + pedaco.toBase64() + "?=";
        pedaco.clear();
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        qsizetype n = texto.at(i).isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const QByteArray caractere = texto.mid(i, n).toUtf8();
        i += n - 1;
        if (pedaco.size() + caractere.size() > 39)
            fecha();
        pedaco += caractere;
    }
    fecha();
    return saida;
}

QByteArray TextoCabecalho(const QString &texto)
{
    const QString limpo = SemQuebras(texto);
    return SoAscii(limpo) ? limpo.toLatin1() : PalavrasCodificadas(limpo);
}

// A display name in ASCII goes in double quotes when it holds a character
// that has a meaning in an address.
QByteArray NomeExibicao(const QString &nome)
{
    const QString limpo = SemQuebras(nome).trimmed();
    if (!SoAscii(limpo))
        return PalavrasCodificadas(limpo);
    static const QString especiais = QStringLiteral("()<>[]:;@\\,.\"");
    for (const QChar c : limpo)
        if (especiais.contains(c)) {
            QString s = limpo;
            s.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
            return '"' + s.toLatin1() + '"';
        }
    return limpo.toLatin1();
}

// An address keeps only what an address may hold: blanks, angle brackets and
// commas would change the header's meaning.
QString EnderecoLimpo(const QString &endereco)
{
    QString s = SemQuebras(endereco).trimmed();
    s.remove(QLatin1Char('<')).remove(QLatin1Char('>')).remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    return s;
}

QByteArray ListaCabecalho(const QList<TEnderecoEmail> &lista)
{
    QByteArray saida;
    for (const TEnderecoEmail &e : lista) {
        if (!saida.isEmpty())
            saida += ",\r\n ";
        saida += e.Cabecalho();
    }
    return saida;
}

QByteArray DataRFC5322()
{
    const QDateTime agora = QDateTime::currentDateTime();
    static const char *dias[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *meses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int deslocamento = agora.offsetFromUtc() / 60;
    return QByteArray(dias[agora.date().dayOfWeek() - 1]) + ", " + QByteArray::number(agora.date().day()) + ' ' +
           meses[agora.date().month() - 1] + ' ' + QByteArray::number(agora.date().year()) + ' ' +
           agora.time().toString(QStringLiteral("HH:mm:ss")).toLatin1() + ' ' + (deslocamento < 0 ? '-' : '+') +
           QString::asprintf("%02d%02d", std::abs(deslocamento) / 60, std::abs(deslocamento) % 60).toLatin1();
}

QByteArray LimiteAleatorio()
{
    return "=_Parte_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + "_" +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

QByteArray ParteTexto(const QString &tipo, const QString &charset, const QString &texto)
{
    const QString c = charset.isEmpty() ? QStringLiteral("UTF-8") : charset;
    QByteArray bytes = c.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ? texto.toUtf8() : texto.toLatin1();
    return "Content-Type: " + SemQuebras(tipo).toLatin1() + "; charset=" + SemQuebras(c).toLatin1() +
           "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64MIME(bytes) + "\r\n";
}

// The file name parameter in the RFC 2231 form when it is not plain ASCII.
QByteArray ParametroNome(const char *nome, const QString &valor)
{
    const QString limpo = SemQuebras(valor);
    if (SoAscii(limpo) && !limpo.contains(QLatin1Char('"')) && !limpo.contains(QLatin1Char('\\')))
        return QByteArray(nome) + "=\"" + limpo.toLatin1() + '"';
    return QByteArray(nome) + "*=UTF-8''" + limpo.toUtf8().toPercentEncoding();
}

} // namespace

TEnderecoEmail TEnderecoEmail::Le(const QString &Texto)
{
    TEnderecoEmail e;
    const QString t = Texto.trimmed();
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

QByteArray TEnderecoEmail::Cabecalho() const
{
    const QByteArray endereco = EnderecoLimpo(Endereco).toUtf8();
    const QByteArray nome = Nome.trimmed().isEmpty() ? QByteArray() : NomeExibicao(Nome);
    return nome.isEmpty() ? endereco : nome + " <" + endereco + '>';
}

QString TEnderecoEmail::Envelope() const
{
    return EnderecoLimpo(Endereco);
}

QList<TEnderecoEmail> LeListaEnderecos(const QString &Texto)
{
    QList<TEnderecoEmail> lista;
    for (const QString &parte : Texto.split(QLatin1Char(','))) {
        if (parte.trimmed().isEmpty())
            continue;
        lista.append(TEnderecoEmail::Le(parte));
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
    QByteArray m;
    m += "Date: " + DataRFC5322() + "\r\n";
    m += "From: " + From.Cabecalho() + "\r\n";
    if (!ReplyTo.isEmpty())
        m += "Reply-To: " + ListaCabecalho(ReplyTo) + "\r\n";
    if (!Recipients.isEmpty())
        m += "To: " + ListaCabecalho(Recipients) + "\r\n";
    m += "Subject: " + TextoCabecalho(Subject) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    if (Parts.isEmpty()) {
        m += ParteTexto(QStringLiteral("text/plain"), QStringLiteral("UTF-8"), Body.join(QStringLiteral("\r\n")));
        return m;
    }
    const QByteArray limite = Limite.isEmpty() ? LimiteAleatorio() : Limite;
    const QString tipo = ContentType.trimmed().isEmpty() ? QStringLiteral("multipart/mixed") : ContentType;
    m += "Content-Type: " + SemQuebras(tipo).toLatin1() + "; boundary=\"" + limite + "\"\r\n\r\n";
    m += "This is a multi-part message in MIME format.\r\n";
    for (const TParteEmail &p : Parts) {
        m += "\r\n--" + limite + "\r\n";
        if (p.Tipo == TParteEmail::TTipo::Texto) {
            m += ParteTexto(p.TipoConteudo, p.Charset, p.Texto);
            continue;
        }
        QFile arquivo(p.CaminhoArquivo);
        if (!arquivo.open(QIODevice::ReadOnly))
            throw rtl::Exception(QStringLiteral("Anexo não encontrado: ") + p.CaminhoArquivo);
        m += "Content-Type: " + SemQuebras(p.TipoConteudo).toLatin1() + "; " + ParametroNome("name", p.NomeArquivo) +
             "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; " +
             ParametroNome("filename", p.NomeArquivo) + "\r\n\r\n" + Base64MIME(arquivo.readAll()) + "\r\n";
    }
    m += "\r\n--" + limite + "--\r\n";
    return m;
}

} // namespace net
