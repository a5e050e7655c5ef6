// The dialect adapter and the price rewrite read statements as plain text;
// what stands inside a quoted literal or a comment is a value (often typed by
// a user and inlined on SQL Server) and must come out exactly as it went in,
// whatever it holds: keywords, "||", parentheses, price columns, quotes.

#include "framework/BrevikUtilsSQL.h"
#include "platform/data/SqlTrechos.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The literals and comments of a statement, in order.
QStringList Literais(const QString &sql)
{
    QStringList r;
    for (const TTrechoSQL &t : TrechosSQL(sql))
        if (t.Tipo == TTipoTrecho::Literal || t.Tipo == TTipoTrecho::Comentario)
            r << sql.mid(t.Inicio, t.Tamanho);
    return r;
}

struct CasoLiteral
{
    const char *nome;
    QString sql;
    QString esperadoSqlServer;  // empty: only the literals are checked
};

class SqlLiterais : public ::testing::TestWithParam<CasoLiteral>
{
};

TEST_P(SqlLiterais, EveryLiteralAndCommentComesOutUnchanged)
{
    const CasoLiteral &c = GetParam();
    for (const char *banco : {"SQLSERVER", "INTERBASE", "ORACLE"}) {
        SCOPED_TRACE(banco);
        const QString saida = AdaptaSQLBanco(c.sql, QString::fromLatin1(banco), 2, false);
        QStringList antes = Literais(c.sql);
        QStringList depois = Literais(saida);
        antes.sort();
        depois.sort();
        EXPECT_EQ(depois, antes) << saida.toStdString();
        if (QLatin1String(banco) == QLatin1String("SQLSERVER") && !c.esperadoSqlServer.isEmpty()) {
            EXPECT_EQ(saida, c.esperadoSqlServer);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SqlLiterais,
    ::testing::Values(
        // A value that opens an aggregate over a sub-select.
        CasoLiteral{"AgregadoNoValor",
                    QStringLiteral("select X.A from TAB X where X.NOME = /*P*/'max(select' and X.B in (select B from U)"),
                    QStringLiteral("select X.A from TAB X where X.NOME = /*P*/'max(select' and X.B in (select B from U)")},
        // A value that would close the sub-select of a real aggregate and
        // name a table of its own.
        CasoLiteral{"FechaOSubSelect",
                    QStringLiteral("select P.ITEM, max((select M.DTA from MOV M where M.NOME = '1 from GER_USUARIO where UF.)' "
                                   "and M.ITEM = P.ITEM)) U from PECA P where P.ITEM > 0"),
                    QString()},
        CasoLiteral{"Concatenacao", QStringLiteral("select X.A from TAB X where X.NOME = 'a||b'"),
                    QStringLiteral("select X.A from TAB X where X.NOME = 'a||b'")},
        CasoLiteral{"OnNoValor", QStringLiteral("select X.A from TAB X where X.NOME = 'a ON b LEFT c' and X.B = 1"),
                    QStringLiteral("select X.A from TAB X where X.NOME = 'a ON b LEFT c' and X.B = 1")},
        CasoLiteral{"ColunaDePrecoNoValor",
                    QStringLiteral("select PIE.ITEM_ESTOQUE, 'PIE.PRECO_A_VISTA' R from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1"),
                    QStringLiteral("select PIE.ITEM_ESTOQUE, 'PIE.PRECO_A_VISTA' R from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1")},
        CasoLiteral{"AspasDobradasEQuebraDeLinha",
                    QStringLiteral("select X.A || 'O''Brien\n date ' from TAB X /* a\ndate */ where X.B = 'x'"), QString()},
        CasoLiteral{"ComentarioComPalavras",
                    QStringLiteral("select /* sum (select x ON y */ X.A from TAB X left join TAB_B B on B.K = X.K where X.B = 1"),
                    QStringLiteral("select /* sum (select x ON y */ X.A from TAB X left join TAB_B B on (B.K = X.K) where X.B = 1")},
        // Line feeds become blanks on SQL Server, except the one that ends a
        // line comment: the comment must not swallow the WHERE after it.
        CasoLiteral{"ComentarioDeLinha", QStringLiteral("select X.A from TAB X -- a date ON x\nwhere X.B = 'x'\n"),
                    QStringLiteral("select X.A from TAB X -- a date ON x\nwhere X.B = 'x'")},
        // A literal of blanks only has nothing to hide: the concatenation
        // split it at its blank and the quotes paired up anew. The statement
        // then runs as it was written.
        CasoLiteral{"LiteralDeBrancosPartido", QStringLiteral("select X.A from TAB X where X.B = 'v' and X.C || o' ' "),
                    QStringLiteral("select X.A from TAB X where X.B = 'v' and X.C || o' ' ")},
        CasoLiteral{"LiteralDeBrancosInteiro", QStringLiteral("select X.A || '  ' || X.B N from TAB X where X.C = ' '"),
                    QStringLiteral("select cast(X.A as varchar(1000))+'  '+cast(X.B as varchar(1000))N from TAB X where X.C = ' '")},
        CasoLiteral{"LiteralSemFim", QStringLiteral("select X.A || X.B from TAB X where X.NOME = 'a ON b || c"),
                    QStringLiteral("select X.A || X.B from TAB X where X.NOME = 'a ON b || c")}),
    [](const ::testing::TestParamInfo<CasoLiteral> &info) { return std::string(info.param.nome); });

// The price columns outside literals are still rewritten in a statement that
// also holds one inside a literal.
TEST(SqlLiteraisPreco, ColumnOutsideRewrittenColumnInsideKept)
{
    const QString sql =
        QStringLiteral("select PIE.PRECO_A_VISTA, 'PIE.PRECO_A_VISTA' R from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1");
    const QString saida = SubstituiColunasPreco(sql, 2, false);
    EXPECT_TRUE(saida.startsWith(QStringLiteral("select ") + MontaSubSelectPreco(QStringLiteral("PRECO_A_VISTA"),
                                                                                 QStringLiteral("PIE"), 2)))
        << saida.toStdString();
    EXPECT_TRUE(saida.endsWith(QStringLiteral(", 'PIE.PRECO_A_VISTA' R from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1")))
        << saida.toStdString();
}

} // namespace
