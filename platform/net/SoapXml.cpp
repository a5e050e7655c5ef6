#include "platform/net/SoapXml.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <atomic>
#include <optional>

namespace soap {

namespace {
std::atomic<int> gMaximoElementos{MaximoElementosSoapPadrao};
std::atomic<int> gMaximoAtributos{MaximoAtributosSoapPadrao};
} // namespace

void DefineMaximoElementosSoap(int Maximo)
{
    gMaximoElementos = Maximo > 0 ? Maximo : MaximoElementosSoapPadrao;
}

int MaximoElementosSoap()
{
    return gMaximoElementos;
}

void DefineMaximoAtributosSoap(int Maximo)
{
    gMaximoAtributos = Maximo > 0 ? Maximo : MaximoAtributosSoapPadrao;
}

int MaximoAtributosSoap()
{
    return gMaximoAtributos;
}

const TNoXml *TNoXml::Filho(const QString &nome) const
{
    for (const TNoXml &f : Filhos)
        if (f.Nome == nome)
            return &f;
    return nullptr;
}

namespace {

bool MarcaNulo(const QXmlStreamAttributes &atributos)
{
    const QStringView v = atributos.value(kNsXsi, QStringLiteral("nil"));
    return v == QLatin1String("true") || v == QLatin1String("1");
}

// The elements read so far against the cap.
struct TContagem
{
    int Lidos = 0;
    int Maximo = 0;

    void Conta()
    {
        if (++Lidos > Maximo)
            throw ERespostaSoap(QStringLiteral("Resposta SOAP recusada: mais de ") + QString::number(Maximo) +
                                QStringLiteral(" elementos."));
    }
};

// Counts the attributes of every start tag in the markup `s` (bytes of an
// encoding that writes ASCII as ASCII, or UTF-16/UTF-32 decoded) and refuses
// a tag with more than `maximo`: each "=" outside quoted values is one.
// Comments, CDATA sections, processing instructions (the XML declaration
// among them), end tags and declarations carry none; character data is never
// inside a tag. Takes time in proportion to the length of the markup.
template <typename C>
void ConfereAtributos(const C *s, qsizetype n, int maximo)
{
    const auto comeca = [&](qsizetype i, const char *marca) {
        for (; *marca; ++marca, ++i)
            if (i >= n || s[i] != C(*marca))
                return false;
        return true;
    };
    // Where `fim` starts from `i` on (n when it never does).
    const auto ate = [&](qsizetype i, const char *fim) {
        while (i < n && !comeca(i, fim))
            ++i;
        return i;
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] != C('<'))
            continue;
        if (comeca(i, "<!--"))
            i = ate(i + 4, "-->");
        else if (comeca(i, "<![CDATA["))
            i = ate(i + 9, "]]>");
        else if (comeca(i, "<?"))
            i = ate(i + 2, "?>");
        else if (!comeca(i, "<!") && !comeca(i, "</")) {
            int atributos = 0;
            for (++i; i < n && s[i] != C('>'); ++i) {
                if (s[i] == C('"') || s[i] == C('\'')) {
                    const C aspas = s[i];
                    while (++i < n && s[i] != aspas) {
                    }
                } else if (s[i] == C('=') && ++atributos > maximo) {
                    throw ERespostaSoap(QStringLiteral("Resposta SOAP recusada: um elemento com mais de ") +
                                        QString::number(maximo) + QStringLiteral(" atributos."));
                }
            }
        }
    }
}

// The attribute cap over the whole reply, in the encoding the XML reader
// will find in it.
void ConfereAtributos(const QByteArray &xml)
{
    const int maximo = MaximoAtributosSoap();
    const std::optional<QStringDecoder::Encoding> codificacao = QStringDecoder::encodingForData(xml, u'<');
    if (!codificacao || *codificacao == QStringDecoder::Utf8) {
        ConfereAtributos(xml.constData(), xml.size(), maximo);
        return;
    }
    QStringDecoder decodificador(*codificacao);
    const QString texto = decodificador.decode(xml);
    ConfereAtributos(texto.utf16(), texto.size(), maximo);
}

// Reads the element the reader stands on (its start already read) with
// everything below it. Depth is bounded so a hostile reply cannot exhaust the
// stack.
void LeElemento(QXmlStreamReader &r, TNoXml &no, int profundidade, TContagem &contagem)
{
    if (profundidade > 256)
        throw ERespostaSoap(QStringLiteral("Resposta SOAP inválida: elementos aninhados demais."));
    contagem.Conta();
    no.Namespace = r.namespaceUri().toString();
    no.Nome = r.name().toString();
    no.Nulo = MarcaNulo(r.attributes());
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            no.Filhos.emplace_back();
            LeElemento(r, no.Filhos.back(), profundidade + 1, contagem);
            break;
        case QXmlStreamReader::Characters:
            no.Texto += r.text();
            break;
        case QXmlStreamReader::EntityReference:
            throw ERespostaSoap(QStringLiteral("Resposta SOAP inválida: referência a entidade não declarada."));
        case QXmlStreamReader::EndElement:
            return;
        default:
            break;
        }
    }
}

} // namespace

TNoXml LeXmlSoap(const QByteArray &xml)
{
    ConfereAtributos(xml);
    QXmlStreamReader r(xml);
    TContagem contagem{0, MaximoElementosSoap()};
    TNoXml raiz;
    bool achou = false;
    while (!r.atEnd() && !achou) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
            throw ERespostaSoap(QStringLiteral("Resposta SOAP recusada: o documento declara um DTD."));
        case QXmlStreamReader::StartElement:
            LeElemento(r, raiz, 0, contagem);
            achou = true;
            break;
        default:
            break;
        }
    }
    if (r.hasError())
        throw ERespostaSoap(QStringLiteral("Resposta SOAP inválida: XML mal formado (") + r.errorString() +
                            QStringLiteral(")."));
    if (!achou)
        throw ERespostaSoap(QStringLiteral("Resposta SOAP inválida: falta o elemento \"Envelope\"."));
    return raiz;
}

void TEscritorSoap::Inicia(const QString &ns, const QString &nome)
{
    if (ns.isEmpty())
        FXml.writeStartElement(nome);
    else
        FXml.writeStartElement(ns, nome);
}

void TEscritorSoap::Simples(const QString &ns, const QString &nome, const QString &texto, const char *tipoXsd)
{
    Inicia(ns, nome);
    if (FCodificado)
        FXml.writeAttribute(kNsXsi, QStringLiteral("type"), QStringLiteral("xsd:") + QLatin1String(tipoXsd));
    FXml.writeCharacters(texto);
    FXml.writeEndElement();
}

void TEscritorSoap::Nulo(const QString &ns, const QString &nome)
{
    Inicia(ns, nome);
    FXml.writeAttribute(kNsXsi, QStringLiteral("nil"), QStringLiteral("true"));
    FXml.writeEndElement();
}

void TEscritorSoap::Vazio(const QString &ns, const QString &nome)
{
    Inicia(ns, nome);
    FXml.writeEndElement();
}

} // namespace soap
