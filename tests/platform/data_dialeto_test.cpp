// Database kinds: the setting's text read into the type, and the ODBC
// connection string that carries the configured server and database.
#include "platform/data/DialetoBanco.h"
#include "platform/data/SqlExpr.h"
#include <gtest/gtest.h>

TEST(DialetoBanco, SettingTextGivesTheKind)
{
    const struct
    {
        const char *texto;
        TTipoBanco tipo;
    } casos[] = {
        {"INTERBASE", TTipoBanco::Firebird}, {" interbase ", TTipoBanco::Firebird},
        {"SQLSERVER", TTipoBanco::SqlServer}, {"SqlServer", TTipoBanco::SqlServer},
        {"ORACLE", TTipoBanco::Oracle},       {"DB2", TTipoBanco::DB2},
        {"", TTipoBanco::Indefinido},         {"MYSQL", TTipoBanco::Indefinido},
        {"FIREBIRD", TTipoBanco::Indefinido}, {"SQL SERVER", TTipoBanco::Indefinido},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TipoBancoDeTexto(QString::fromLatin1(c.texto)), c.tipo) << c.texto;
    for (TTipoBanco t : {TTipoBanco::Firebird, TTipoBanco::SqlServer, TTipoBanco::Oracle, TTipoBanco::DB2}) {
        EXPECT_EQ(TipoBancoDeTexto(TextoTipoBanco(t)), t);
        EXPECT_EQ(DialetoBanco(t).Tipo, t);
    }
    EXPECT_EQ(TextoTipoBanco(TTipoBanco::Indefinido), "");
    EXPECT_EQ(DialetoBanco(TTipoBanco::Indefinido).Tipo, TTipoBanco::Indefinido);
}

// Only Firebird goes through QIBASE; a text naming no kind gets no driver
// set-up at all.
TEST(DialetoBanco, DriverSetUpPerKind)
{
    TDadosConexao dados;
    dados.DataBase = QStringLiteral("srv:DMS");
    EXPECT_EQ(DialetoBanco(TTipoBanco::Firebird).DriverQt, "QIBASE");
    for (TTipoBanco t : {TTipoBanco::SqlServer, TTipoBanco::Oracle, TTipoBanco::DB2}) {
        EXPECT_EQ(DialetoBanco(t).DriverQt, "QODBC");
        EXPECT_TRUE(DialetoBanco(t).ConfiguracaoDriver(dados).has_value());
    }
    EXPECT_FALSE(DialetoBanco(TTipoBanco::Indefinido).ConfiguracaoDriver(dados).has_value());
}

// The configured server and database never add attributes of their own to
// the ODBC string: each is one brace-quoted value, '}' doubled.
TEST(DialetoBanco, OdbcConnectionStringQuotesServerAndDatabase)
{
    const struct
    {
        const char *servidor, *banco, *esperado;
    } casos[] = {
        {"srv", "DMS", "DRIVER={FreeTDS};SERVER={srv};DATABASE={DMS};"},
        {"srv,1433", "DMS TESTE", "DRIVER={FreeTDS};SERVER={srv,1433};DATABASE={DMS TESTE};"},
        {"srv;DRIVER={Outro}", "DMS", "DRIVER={FreeTDS};SERVER={srv;DRIVER={Outro}}};DATABASE={DMS};"},
        {"srv", "DMS};SERVER={invasor", "DRIVER={FreeTDS};SERVER={srv};DATABASE={DMS}};SERVER={invasor};"},
        {"srv", "a=b", "DRIVER={FreeTDS};SERVER={srv};DATABASE={a=b};"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ConexaoODBCFreeTDS(QString::fromLatin1(c.servidor), QString::fromLatin1(c.banco)),
                  QString::fromLatin1(c.esperado))
            << c.servidor << " / " << c.banco;
}

// Arithmetic on a computed number: Firebird takes it as a double-precision
// literal (an exact one of 13 decimals times "150.00" overflows its 64-bit
// scaled integers); the others keep the text.
TEST(DialetoBanco, NumberForArithmeticPerKind)
{
    const TDialetoBanco &fb = DialetoBanco(TTipoBanco::Firebird);
    EXPECT_EQ(fb.NumeroFlutuantePSql(QStringLiteral("66.6666666666667")), "66.6666666666667e0");
    EXPECT_EQ(fb.NumeroFlutuantePSql(QStringLiteral("-5")), "-5e0");
    EXPECT_EQ(fb.NumeroFlutuantePSql(QStringLiteral("1E-5")), "1E-5");
    for (TTipoBanco t : {TTipoBanco::SqlServer, TTipoBanco::Oracle, TTipoBanco::DB2, TTipoBanco::Indefinido})
        EXPECT_EQ(DialetoBanco(t).NumeroFlutuantePSql(QStringLiteral("66.6666666666667")), "66.6666666666667");
}
