// The reply reader of the SOAP layer against hostile markup: the attributes of
// one element are capped, counted on the markup whatever its encoding.
#include "platform/net/SoapXml.h"

#include <QScopeGuard>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// A reply whose body holds one element with `atributos` attributes, made of
// `um` (" a%1='x'").
QByteArray Resposta(int atributos, const char *um = " a%1='x'", const QByteArray &depois = {})
{
    // The start tag is left open so every copy of `um` lands inside it; the element is then closed
    // with "/>" and `depois` follows it as sibling markup inside the body.
    QByteArray elemento = "<dado";
    for (int i = 0; i < atributos; ++i)
        elemento += QByteArray(um).replace("%1", QByteArray::number(i));
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" +
           elemento + "/>" + depois + "</s:Body></s:Envelope>";
}

// Gives an empty string when the reply parses to a root named Envelope, the reader's message when
// it throws, and "no envelope" otherwise, so a single string comparison checks all three outcomes.
QString Recusa(const QByteArray &xml)
{
    try {
        const soap::TNoXml raiz = soap::LeXmlSoap(xml);
        return raiz.Nome == QLatin1String("Envelope") ? QString() : QStringLiteral("no envelope");
    } catch (const soap::ERespostaSoap &e) {
        return e.Message();
    }
}

QByteArray EmUtf16(const QByteArray &xml)
{
    // Little-endian UTF-16 with a byte-order mark, and the declaration is rewritten to utf-16 so
    // that the declared encoding matches the bytes the reader receives.
    QStringEncoder codificador(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return codificador.encode(QString::fromUtf8(xml).replace(QLatin1String("utf-8"), QLatin1String("utf-16")));
}

TEST(SoapXml, UmElementoComAtributosDemaisRecusaARespostaInteira)
{
    const QString recusa64 = QStringLiteral("Resposta SOAP recusada: um elemento com mais de 64 atributos.");
    const QString recusa3 = QStringLiteral("Resposta SOAP recusada: um elemento com mais de 3 atributos.");
    // A maximum of 0 selects the default cap of 64, as the first cases show; the last two cases
    // place equals signs in values, comments, CDATA, text and a processing instruction, none of
    // which may count as attributes.
    const struct { const char *caso; int maximo; QByteArray xml; QString esperada; } casos[] = {
        {"the default cap, reached", 0, Resposta(64), {}},
        {"the default cap, passed", 0, Resposta(65), recusa64},
        {"namespace declarations count", 0, Resposta(65, " xmlns:p%1='urn:x'"), recusa64},
        {"a huge element", 0, Resposta(20000), recusa64},
        {"a UTF-16 reply", 0, EmUtf16(Resposta(65)), recusa64},
        {"a UTF-16 reply within the cap", 0, EmUtf16(Resposta(64)), {}},
        {"a set cap, reached", 3, Resposta(3), {}},
        {"a set cap, passed", 3, Resposta(4), recusa3},
        {"a set cap, double quotes and blanks", 3, Resposta(4, " a%1 = \"x\""), recusa3},
        // Signs of equality that are no attribute.
        {"in a value", 3, Resposta(1, " a%1='x=y=z=w' b=\"p=q=r\" c='a>=b'"), {}},
        {"in a comment, CDATA, text, a processing instruction", 3,
         Resposta(1, " a%1='x'",
                  "<!-- a=1 b=2 c=3 d=4 --><t>a=1 b=2 c=3 d=4<![CDATA[<e a=1 b=2 c=3 d=4>]]></t>"
                  "<?pi a=1 b=2 c=3 d=4?>"),
         {}},
    };
    // Resets the cap to the default when the test ends, so later tests never inherit a maximum of
    // 3.
    const auto restaura = qScopeGuard([] { soap::DefineMaximoAtributosSoap(0); });
    for (const auto &c : casos) {
        soap::DefineMaximoAtributosSoap(c.maximo);
        EXPECT_EQ(Recusa(c.xml).toStdString(), c.esperada.toStdString()) << c.caso;
    }
}

} // namespace
