#include "platform/net/SoapXml.h"

#include <QXmlStreamReader>

#include <atomic>

namespace soap {

namespace {
std::atomic<int> gMaximoElementos{MaximoElementosSoapPadrao};
}

void DefineMaximoElementosSoap(int Maximo)
{
    gMaximoElementos = Maximo > 0 ? Maximo : MaximoElementosSoapPadrao;
}

int MaximoElementosSoap()
{
    return gMaximoElementos;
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
