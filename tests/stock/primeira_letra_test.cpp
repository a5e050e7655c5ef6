// The first letter of a code column as every step of the posting compares
// it (the invoice's kind and subtype, the transaction type's kind): blanks
// around the text do not count, and no letter at all reads as ' '.
#include "stock/ComandoEstoque.h"

#include <gtest/gtest.h>

namespace {

TEST(PrimeiraLetraCodigo, IgnoraBrancosEVazioLeEspaco)
{
    const struct
    {
        const char *texto;
        QChar letra;
    } casos[] = {
        {"E", QLatin1Char('E')},     {"S", QLatin1Char('S')},    {"ES", QLatin1Char('E')},
        {"  T", QLatin1Char('T')},   {"D   ", QLatin1Char('D')}, {"\tN\r\n", QLatin1Char('N')},
        {"", QLatin1Char(' ')},      {"   ", QLatin1Char(' ')},
    };
    for (const auto &c : casos)
        EXPECT_EQ(PrimeiraLetra(QString::fromLatin1(c.texto)), c.letra) << '"' << c.texto << '"';
}

} // namespace
