#pragma once
// The XML side of the SOAP layer: a small element tree read from a reply
// (TNoXml, LeXmlSoap) and the writer the remotable fields write through
// (TEscritorSoap). Used by SoapRemotable and SoapInvocador only.
//
// Replies are read without any document type: a DOCTYPE is refused before
// anything else is read, so no entity declared by the peer is ever expanded.
// The tree holds at most MaximoElementosSoap() elements (a process-wide
// setting, 200,000 by default): each one costs about a hundred bytes however
// short its markup, so a reply of a few megabytes of empty elements would
// otherwise take gigabytes. A reply with more is refused whole. So is one with
// an element of more than MaximoAtributosSoap() attributes (namespace
// declarations included; 64 by default): the XML reader compares each
// attribute of an element with all the others, so one element of a few
// hundred thousand attributes would hold the reader for many minutes. The
// attributes are counted on the markup before the reader sees it.
#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

#include <vector>

namespace soap {

inline const QString kNsEnvelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kNsCodificacao = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
inline const QString kNsXsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline const QString kNsXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// A reply that is not what a SOAP client can read: no envelope, a required
// element missing, a value of the wrong kind, a document type.
class ERespostaSoap : public rtl::Exception
{
public:
    using rtl::Exception::Exception;
};

// One element of a reply: its namespace, local name, the xsi:nil mark, its
// own character data and its child elements in order.
struct TNoXml
{
    QString Namespace;
    QString Nome;
    bool Nulo = false;
    QString Texto;
    std::vector<TNoXml> Filhos;

    // The first child of that local name (any namespace); null when none.
    const TNoXml *Filho(const QString &nome) const;
    // The first child element; null when there is none.
    const TNoXml *PrimeiroFilho() const { return Filhos.empty() ? nullptr : &Filhos.front(); }
};

// The document element of `xml`. Raises ERespostaSoap for a document that is
// not well formed, carries a document type or goes over a cap.
TNoXml LeXmlSoap(const QByteArray &xml);

// The element cap of LeXmlSoap; zero or less puts the default back.
void DefineMaximoElementosSoap(int Maximo);
int MaximoElementosSoap();
inline constexpr int MaximoElementosSoapPadrao = 200000;
// The attribute cap of one element; zero or less puts the default back.
void DefineMaximoAtributosSoap(int Maximo);
int MaximoAtributosSoap();
inline constexpr int MaximoAtributosSoapPadrao = 64;

// Where the fields of a remotable write. Element names with an empty
// namespace are written unqualified: the envelope never declares a default
// namespace, so they stay in no namespace. In the encoded style (RPC) every
// value carries its xsi:type.
class TEscritorSoap
{
public:
    TEscritorSoap(QXmlStreamWriter &xml, bool codificado) : FXml(xml), FCodificado(codificado) {}

    QXmlStreamWriter &Xml() { return FXml; }
    bool Codificado() const { return FCodificado; }

    void Inicia(const QString &ns, const QString &nome);
    void Termina() { FXml.writeEndElement(); }
    // A simple value; `tipoXsd` ("string", "int", ...) names its xsi:type.
    void Simples(const QString &ns, const QString &nome, const QString &texto, const char *tipoXsd);
    // An element with xsi:nil="true".
    void Nulo(const QString &ns, const QString &nome);
    // An empty element (a required object that holds nothing and may not be nil).
    void Vazio(const QString &ns, const QString &nome);

private:
    QXmlStreamWriter &FXml;
    bool FCodificado;
};

} // namespace soap
