#pragma once
// Support of the SOAP binding tests: answers of the scripted peer
// (tests/support/PeerHTTPS.h) wrapped in an envelope, and a reader of the
// envelopes the bindings post that keeps what the assertions look at
// (namespace, name, attributes, own text, children), read with
// QXmlStreamReader independently of the SOAP layer's own reader.
#include "platform/rtl/Exceptions.h"
#include "support/PeerHTTPS.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <vector>

namespace soapteste {

inline const QString kEnv = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// A 200 answer holding `corpo` in the body of an envelope.
inline TRespostaRoteiro RespostaSoap(const QByteArray &corpo, int status = 200)
{
    return Resposta(status,
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soapenv:Body>" +
                        corpo + "</soapenv:Body></soapenv:Envelope>",
                    QStringLiteral("text/xml; charset=utf-8"));
}

// A SOAP fault sent with status 500, as SOAP 1.1 sends them.
inline TRespostaRoteiro RespostaFalha(const QByteArray &faultstring, const QByteArray &detalhe)
{
    return RespostaSoap("<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>" + faultstring +
                            "</faultstring><detail>" + detalhe + "</detail></soapenv:Fault>",
                        500);
}

struct No
{
    QString ns, nome, texto;
    QXmlStreamAttributes atributos;
    QXmlStreamNamespaceDeclarations declaracoes;
    QString prefixo;
    std::vector<No> filhos;

    const No &operator[](const QString &n) const
    {
        for (const No &f : filhos)
            if (f.nome == n)
                return f;
        ADD_FAILURE() << "sem o elemento " << n.toStdString() << " em " << nome.toStdString();
        static const No vazio;
        return vazio;
    }
    int Conta(const QString &n) const
    {
        int c = 0;
        for (const No &f : filhos)
            c += f.nome == n;
        return c;
    }
    QStringList Nomes() const
    {
        QStringList l;
        for (const No &f : filhos)
            l << f.nome;
        return l;
    }
    QString Atributo(const QString &atributoNs, const QString &n) const
    {
        return atributos.value(atributoNs, n).toString();
    }
};

inline void LeNo(QXmlStreamReader &r, No &no)
{
    no.ns = r.namespaceUri().toString();
    no.nome = r.name().toString();
    no.prefixo = r.prefix().toString();
    no.atributos = r.attributes();
    no.declaracoes = r.namespaceDeclarations();
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            no.filhos.emplace_back();
            LeNo(r, no.filhos.back());
        } else if (r.isCharacters()) {
            no.texto += r.text();
        } else if (r.isEndElement()) {
            return;
        }
    }
}

inline No LeDocumento(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    No raiz;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            LeNo(r, raiz);
            break;
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return raiz;
}

// The element the body of a posted envelope holds.
inline No ConteudoDoCorpo(const QByteArray &envelope)
{
    const No raiz = LeDocumento(envelope);
    EXPECT_EQ(raiz.ns, kEnv);
    EXPECT_EQ(raiz.nome, QStringLiteral("Envelope"));
    const No &corpo = raiz[QStringLiteral("Body")];
    EXPECT_EQ(corpo.filhos.size(), 1u);
    return corpo.filhos.empty() ? No() : corpo.filhos.front();
}

// The message of what `f` raised; empty when it raised nothing.
template <class F>
QString MensagemDe(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return MensagemExcecao(e);
    }
    return QString();
}

} // namespace soapteste
