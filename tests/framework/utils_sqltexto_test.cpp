// SQL text builders of BrevikUtils: value literals, IN lists, dealership and
// key filters; long IN lists run on a real Firebird database.
#include "framework/BrevikUtils.h"
#include "platform/rtl/Exceptions.h"

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

TEST(UtilsSqlTexto, ValorParaSQL)
{
    struct Caso { const char *valor, *tipo, *banco, *esperado; };
    // Each expected literal ends with a comma; an unknown or empty type yields an empty string,
    // and an empty value yields NULL for both A and N.
    const Caso casos[] = {
        {"1.234,56", "F", "", "1234.56,"},
        {"-0,5", "Float", "", "-0.5,"},
        {"O'Brien", "A", "", "'O''Brien',"},   // quotes doubled, never dropped
        {"texto", "Alfa", "", "'texto',"},
        {"", "A", "", "NULL,"},
        {"", "N", "", "NULL,"},
        {"42", "N", "", "42,"},
        {"1E-5", "N", "", "1E-5,"},           // FloatToStr's form of tiny values
        {"1,5E-7", "F", "", "1.5E-7,"},
        {"15/03/2024", "D", "INTERBASE", "CAST('2024-03-15' AS DATE),"},
        {"15/03/2024", "D", "ORACLE", "TO_DATE('2024-03-15', 'YYYY-MM-DD'),"},
        {"x", "Z", "", ""},
        {"x", "", "", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ValorParaSQL(QString::fromUtf8(c.valor), c.tipo, c.banco), c.esperado) << c.valor << " " << c.tipo;

    // Values written without quotes must be numbers.
    EXPECT_THROW(ValorParaSQL("1; delete from GER_EMPRESA", "N", ""), rtl::EConvertError);
    // N takes no decimal comma, while F accepts "1,5E-7" above.
    EXPECT_THROW(ValorParaSQL("1,5", "N", ""), rtl::EConvertError);
    EXPECT_THROW(ValorParaSQL("abc", "F", ""), rtl::EConvertError);
    // An exponent needs digits on both sides of one E.
    EXPECT_THROW(ValorParaSQL("1E", "N", ""), rtl::EConvertError);
    EXPECT_THROW(ValorParaSQL("E5", "N", ""), rtl::EConvertError);
    EXPECT_THROW(ValorParaSQL("1E5E5", "N", ""), rtl::EConvertError);
    // 31/02/2024 is not a real date, so the literal is refused instead of being rolled into March.
    EXPECT_THROW(ValorParaSQL("31/02/2024", "D", "INTERBASE"), rtl::EConvertError);

    // A number is written exactly as it was checked: blanks around it stay,
    // control characters (a NUL cuts the statement in the driver) and
    // digits of other scripts never pass.
    EXPECT_EQ(ValorParaSQL(" 5 ", "N", ""), " 5 ,");
    // A NUL, a newline, a tab, a NUL followed by more SQL and a digit of another script are each
    // refused by both numeric types.
    for (const QString &valor : {QStringLiteral("1") + QChar(0), QStringLiteral("1\n"), QStringLiteral("\t5"),
                                 QStringLiteral("1") + QChar(0) + QStringLiteral(" or 1=1"), QStringLiteral("\u0663")}) {
        // The failure message shows the UTF-8 bytes in hex because these values hold unprintable
        // characters.
        EXPECT_THROW(ValorParaSQL(valor, "N", ""), rtl::EConvertError) << valor.toUtf8().toHex().toStdString();
        EXPECT_THROW(ValorParaSQL(valor, "F", ""), rtl::EConvertError) << valor.toUtf8().toHex().toStdString();
    }
}

TEST(UtilsSqlTexto, MontaListaIn)
{
    // Values are cut into lists of at most the given size, joined by "\nor"; with 2 per list,
    // 1,2,3 gives (1, 2) and (3).
    EXPECT_EQ(MontaListaIn("FTI.ORIGEM", "1,2,3", 2, false),
              "( (FTI.ORIGEM in (1, 2)) \nor (FTI.ORIGEM in (3))  )");
    EXPECT_EQ(MontaListaIn("C", "a, b,c", 900, true), "(  (C in ('a', 'b', 'c'))  )");
    // A single value is written with "=" instead of "in".
    EXPECT_EQ(MontaListaIn("C", "5", 900, false), "(  (C = 5)  )");
    EXPECT_EQ(MontaListaIn("C", "O'Brien,x", 900, true), "(  (C in ('O''Brien', 'x'))  )");
    EXPECT_EQ(MontaListaIn("C", "1,2,3,4", 2, false), "( (C in (1, 2)) \nor (C in (3, 4))  )");
    // An empty list yields an empty condition whether values are quoted or not.
    EXPECT_EQ(MontaListaIn("C", "", 900, false), "");
    EXPECT_EQ(MontaListaIn("C", "", 900, true), "");

    // Unquoted items must be numbers, an empty item between commas is refused, and a list size of
    // 0 is refused.
    EXPECT_THROW(MontaListaIn("C", "1,2) or (1=1", 900, false), rtl::EConvertError);
    EXPECT_THROW(MontaListaIn("C", "1,,2", 900, false), rtl::EConvertError);
    EXPECT_THROW(MontaListaIn("C", "1,2", 0, false), rtl::EConvertError);
}

TEST(UtilsSqlTexto, LongInListRunsOnFirebird)
{
    TestDatabase db;
    db.exec("create table T_IDS (ID integer)");
    // Two recursive row sources of 50 rows each, cross joined; (I - 1) * 50 + J gives each ID from
    // 1 to 2500 exactly once.
    db.exec("insert into T_IDS (ID) "
            "with recursive A (I) as (select 1 from RDB$DATABASE union all select I + 1 from A where I < 50), "
            "B (J) as (select 1 from RDB$DATABASE union all select J + 1 from B where J < 50) "
            "select (A.I - 1) * 50 + B.J from A cross join B");
    ASSERT_EQ(db.scalar("select count(*) from T_IDS").toInt(), 2500);

    QStringList ids;
    for (int i = 1; i <= 1901; ++i)
        ids << QString::number(i * 1 + (i % 2) * 500);  // repeats are allowed in IN lists
    const QString condicao = MontaListaIn("ID", ids.join(','), 900, false);
    // 1901 values with 900 per list give lists of 900, 900 and 1, hence three lists joined twice.
    EXPECT_EQ(condicao.count(" in ("), 3);
    EXPECT_EQ(condicao.count("\nor ("), 2);

    QSet<int> distintos;
    for (const QString &id : ids)
        distintos.insert(id.toInt());
    // Each ID occurs once in the table, so the count equals the number of distinct values sent.
    EXPECT_EQ(db.scalar("select count(*) from T_IDS where " + condicao).toInt(), distintos.size());

    // Quoted values reach the engine with their quotes doubled.
    db.exec("create table T_NOMES (NOME varchar(20))");
    db.exec("insert into T_NOMES values ('O''Brien')");
    // The stored 'O''Brien' is found only if the builder doubles the quote inside the literal.
    EXPECT_EQ(db.scalar("select count(*) from T_NOMES where " + MontaListaIn("NOME", "O'Brien,x", 900, true)).toInt(), 1);
}

TEST(UtilsSqlTexto, MontaFiltroEmpresaRevenda)
{
    struct Caso { const char *lista; int opcao; const char *esperado; };
    const Caso casos[] = {
        {"1.1,1.2,2.5", 0, "(EMPRESA = 1 and REVENDA = 1) or (EMPRESA = 1 and REVENDA = 2) or (EMPRESA = 2 and REVENDA = 5)"},
        {"1.1,1.2,2.5", 1, "EMPRESA in (1,1,2)"},
        {"1.1,1.2,2.5", 2, "((EMPRESA = 1 and REVENDA in (1,2)) or (EMPRESA = 2 and REVENDA in (5)))"},
        {"", 2, "(EMPRESA = 0 and REVENDA = 0)"},
        {"  ", 0, "(EMPRESA = 0 and REVENDA = 0)"},
        {"3.4", 2, "(EMPRESA = 3 and REVENDA = 4)"},       // a single pair falls back to option 0
        {"1.1,1.2", 2, "((EMPRESA = 1 and REVENDA in (1,2)))"},
        {"1,2", 1, "EMPRESA in (1,2)"},                     // companies alone
        {".5", 0, "(EMPRESA = -1 and REVENDA = 5)"},
        {"7.", 0, "(EMPRESA = 7 and REVENDA = -1)"},
        {"1.'05'", 0, "(EMPRESA = 1 and REVENDA = '05')"},
        {"1.'O'Brien'", 0, "(EMPRESA = 1 and REVENDA = 'O''Brien')"},
        {"1.1,2.2", 9, ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(MontaFiltroEmpresaRevenda(c.lista, "EMPRESA", "REVENDA", c.opcao), c.esperado)
            << c.lista << " " << c.opcao;

    // Text that is not a number on either side of the dot is refused.
    EXPECT_THROW(MontaFiltroEmpresaRevenda("1.1 or 1=1", "EMPRESA", "REVENDA", 0), rtl::EConvertError);
    EXPECT_THROW(MontaFiltroEmpresaRevenda("x.1", "EMPRESA", "REVENDA", 1), rtl::EConvertError);
}

TEST(UtilsSqlTexto, MontaFiltroEmpresaRevendaKeepsListsUnder900)
{
    struct Caso { int empresa; int itens; int listas; };
    // Company 999 gets no special treatment: its lists are cut like any other.
    const Caso casos[] = {{1, 900, 1}, {1, 901, 2}, {1, 1801, 3}, {999, 901, 2}};
    for (const auto &c : casos) {
        QStringList pares;
        for (int i = 1; i <= c.itens; ++i)
            pares << QString("%1.%2").arg(c.empresa).arg(i);
        const QString filtro = MontaFiltroEmpresaRevenda(pares.join(','), "E", "R", 2);
        EXPECT_EQ(filtro.count("R in ("), c.listas) << c.empresa << " " << c.itens;
        EXPECT_TRUE(filtro.startsWith("((E = "));
        EXPECT_TRUE(filtro.endsWith(")))"));
        // Splits at each list and counts the commas before its closing parenthesis, plus one, as
        // the item count.
        for (const QString &lista : filtro.split("R in (").mid(1))
            EXPECT_LE(lista.left(lista.indexOf(')')).count(',') + 1, 900);
    }
    // Two companies: the second starts its own list.
    EXPECT_EQ(MontaFiltroEmpresaRevenda("1.1,2.1,1.2", "E", "R", 2),
              "((E = 1 and R in (1)) or (E = 2 and R in (1)) or (E = 1 and R in (2)))");
}

TEST(UtilsSqlTexto, MontaFiltroChaves)
{
    const QStringList campos{"FVE.REVENDA", "FVE.DEPARTAMENTO"};
    // Each item's dot-separated values are matched to the fields by position; commas or blanks
    // separate items.
    EXPECT_EQ(MontaFiltroChaves(campos, "1.10,2.20"),
              "((FVE.REVENDA = 1 and FVE.DEPARTAMENTO = 10 ) or ( FVE.REVENDA = 2 and FVE.DEPARTAMENTO = 20))");
    // Quotes around an item are removed before it is split.
    EXPECT_EQ(MontaFiltroChaves(campos, "\"1.10\" 2.20"),
              "((FVE.REVENDA = 1 and FVE.DEPARTAMENTO = 10 ) or ( FVE.REVENDA = 2 and FVE.DEPARTAMENTO = 20))");
    EXPECT_EQ(MontaFiltroChaves({"A"}, "5"), "((A = 5))");
    // An empty list yields the unbalanced "(()".
    EXPECT_EQ(MontaFiltroChaves(campos, ""), "(()");
    // An item with fewer values than fields is refused, as is quoted text that is not a number.
    EXPECT_THROW(MontaFiltroChaves(campos, "1"), rtl::EConvertError);       // a value missing
    EXPECT_THROW(MontaFiltroChaves({"A"}, "\"1 or 1=1\""), rtl::EConvertError);
    // A NUL or another control character separates items like a blank; every
    // character moves the scan on.
    const QString comNulo = QStringLiteral("1.10") + QChar(0) + QStringLiteral("2.20") + QChar(1) + QChar(0x1f);
    // Control characters separate items exactly as a comma does, so both texts build the same
    // filter.
    EXPECT_EQ(MontaFiltroChaves(campos, comNulo), MontaFiltroChaves(campos, "1.10,2.20"));
    // A text of NULs alone behaves like an empty list.
    EXPECT_EQ(MontaFiltroChaves({"A"}, QString(3, QChar(0))), "(()");
}
