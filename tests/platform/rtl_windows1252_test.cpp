// The windows-1252 table shared by the logs, the CSV export, the error-log row,
// the REST bodies and the database driver.
#include "platform/rtl/Windows1252.h"
#include <gtest/gtest.h>

using namespace rtl;

namespace {

TEST(RtlWindows1252, EveryDefinedByteComesBackAsTheSameByte)
{
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos += char(b);
    const QString texto = DeWindows1252(todos);
    ASSERT_EQ(texto.size(), 256);
    EXPECT_EQ(texto[0x80], QChar(0x20AC));
    EXPECT_EQ(texto[0x9F], QChar(0x0178));
    EXPECT_EQ(texto[0xE7], QChar(u'ç'));
    const QByteArray volta = ParaWindows1252(texto);
    for (int b = 0; b < 256; ++b) {
        const bool indefinido = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        // An undefined byte reads as its control character, which the code
        // page cannot write back.
        EXPECT_EQ(static_cast<unsigned char>(volta[b]), indefinido ? '?' : b) << b;
    }
}

TEST(RtlWindows1252, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach)
{
    struct Caso { QString texto; QByteArray esperado; };
    const Caso casos[] = {
        {QStringLiteral("Ação €5"), QByteArray("A\xE7\xE3o \x80" "5")},
        {QStringLiteral("Ωmega 中文"), QByteArray("?mega ??")},
        {QString::fromUtf8("a\xF0\x9F\x98\x80" "b"), QByteArray("a?b")},   // one emoji, one "?"
        {QString(QChar(0xD800)) + QLatin1Char('x'), QByteArray("?x")},        // lone surrogate
        {QString(), QByteArray()},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ParaWindows1252(c.texto), c.esperado) << c.texto.toStdString();
    EXPECT_FALSE(CabeEmWindows1252(U'Ω'));
    EXPECT_TRUE(CabeEmWindows1252(U'€'));
    EXPECT_EQ(ByteWindows1252(0x81), -1);
}

} // namespace
