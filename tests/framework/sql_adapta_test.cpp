// Text behaviour of the SQL dialect adapter and the price-column rewrite:
// exact results for the documented shapes, the kinds that only get the price
// rewrite, and the rewrite being stable when applied again.

#include "framework/BrevikUtilsSQL.h"
#include "sql_comandos.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Shorthand for MontaSubSelectPreco with revenda 2, the revenda that the parametrized cases pass
// to SubstituiColunasPreco.
QString M(const QString &coluna, const QString &alias, int revenda = 2) { return MontaSubSelectPreco(coluna, alias, revenda); }

// The expression without its trailing column name: the form it takes where
// it stands alone (WHERE, ORDER BY, inside a function).
QString Sozinha(const QString &coluna, const QString &alias, int revenda = 2)
{
    // The full expression ends in a blank and the column name as its alias; chopping the name's
    // length, 14 characters for PRECO_GARANTIA, leaves the trailing blank.
    QString e = M(coluna, alias, revenda);
    e.chop(coluna.size());
    return e;
}

// One rewrite case: the name labels the test, and a name ending in Forcado turns on forced mode;
// entrada is the statement and esperado the exact text wanted.
struct Caso {
    const char *nome;
    QString entrada;
    QString esperado;
};

// Found by argument-dependent lookup, so gtest prints the case name instead of a byte dump of the
// struct.
void PrintTo(const Caso &c, std::ostream *os) { *os << c.nome; }

} // namespace

// The expression coalesces a correlated select of PRECO from the price table, joined to the
// PEC_PARAMETRO row of the revenda through the column's value, with the column itself as fallback.
TEST(SqlMontaSubSelectPreco, ExpressionTextWithAndWithoutAlias)
{
    // With alias PIE and revenda 7, the price table is read as ZZY, the parameter as PPZ, and the
    // correlation uses PIE.EMPRESA and PIE.ITEM_ESTOQUE.
    EXPECT_EQ(MontaSubSelectPreco(QStringLiteral("PRECO_GARANTIA"), QStringLiteral("PIE"), 7),
              QStringLiteral(" coalesce((select PRECO            from PEC_TABELA_PRECO_ITEM ZZY                 inner join PEC_PARAMETRO "
                             "PPZ on                           (PPZ.EMPRESA = ZZY.EMPRESA                        and PPZ.REVENDA = 7   "
                             "                    and PPZ.PRECO_GARANTIA = ZZY.TABELA)           where ZZY.EMPRESA      = PIE.EMPRESA  "
                             "           and ZZY.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE),PIE.PRECO_GARANTIA) PRECO_GARANTIA"));
    // With an empty alias the table name PEC_ITEM_ESTOQUE takes the alias's place, in the
    // correlation and in the coalesce fallback alike.
    EXPECT_EQ(MontaSubSelectPreco(QStringLiteral("PRECO_A_VISTA"), QString(), 12),
              QStringLiteral(" coalesce((select PRECO            from PEC_TABELA_PRECO_ITEM ZZY                 inner join PEC_PARAMETRO "
                             "PPZ on                           (PPZ.EMPRESA = ZZY.EMPRESA                        and PPZ.REVENDA = 12  "
                             "                     and PPZ.PRECO_A_VISTA = ZZY.TABELA)           where ZZY.EMPRESA      = "
                             "PEC_ITEM_ESTOQUE.EMPRESA             and ZZY.ITEM_ESTOQUE = PEC_ITEM_ESTOQUE.ITEM_ESTOQUE),"
                             "PEC_ITEM_ESTOQUE.PRECO_A_VISTA) PRECO_A_VISTA"));
}

class SqlSubstituiColunasPreco : public ::testing::TestWithParam<Caso> {};

TEST_P(SqlSubstituiColunasPreco, ExactText)
{
    const Caso &c = GetParam();
    // Forced mode comes from the case name, so only the case ending in Forcado runs with forca
    // true.
    const bool forca = QString::fromLatin1(c.nome).endsWith(QLatin1String("Forcado"));
    EXPECT_EQ(SubstituiColunasPreco(c.entrada, 2, forca).toStdString(), c.esperado.toStdString());
}

// The four price columns the rewrite acts on, each of them shown rewritten by at least one case.
const QString kPPA = QStringLiteral("PRECO_PUBLICO_ATUAL");
const QString kPG = QStringLiteral("PRECO_GARANTIA");
const QString kPAL = QStringLiteral("PRECO_ALTERNATIVO");
const QString kPAV = QStringLiteral("PRECO_A_VISTA");

// The expected texts are built with M and Sozinha, so a change in the expression moves every case
// together. The cases also show what is left alone: names in lower case, a table name after a CR
// LF instead of a blank, an unforced statement with a parameter, and a statement that already
// reads PEC_TABELA_PRECO_ITEM under any alias.
INSTANTIATE_TEST_SUITE_P(
    Casos, SqlSubstituiColunasPreco,
    ::testing::Values(
        // The qualified column keeps its name as alias in the select list.
        Caso{"QualificadaNaLista",
             QStringLiteral("select PIE.ITEM_ESTOQUE, PIE.PRECO_PUBLICO_ATUAL from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1"),
             QStringLiteral("select PIE.ITEM_ESTOQUE, ") + M(kPPA, QStringLiteral("PIE")) +
                 QStringLiteral(" from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1")},
        // Unqualified: the table name qualifies; in the WHERE clause the
        // expression stands alone before "> 0".
        Caso{"SemAliasNaListaENoWhere",
             QStringLiteral("select ITEM_ESTOQUE, PRECO_A_VISTA from PEC_ITEM_ESTOQUE where PRECO_A_VISTA > 0 order by ITEM_ESTOQUE"),
             QStringLiteral("select ITEM_ESTOQUE,") + M(kPAV, QString()) + QStringLiteral(" from PEC_ITEM_ESTOQUE where") +
                 Sozinha(kPAV, QString()) + QStringLiteral(" > 0 order by ITEM_ESTOQUE")},
        // Statements the rewrite leaves alone, line breaks included.
        Caso{"MinusculasNaoMudam", QStringLiteral("select pie.preco_publico_atual\r\nfrom pec_item_estoque pie"),
             QStringLiteral("select pie.preco_publico_atual\r\nfrom pec_item_estoque pie")},
        Caso{"TabelaSemBrancoAntesNaoMuda", QStringLiteral("select PRECO_A_VISTA from\r\nPEC_ITEM_ESTOQUE"),
             QStringLiteral("select PRECO_A_VISTA from\r\nPEC_ITEM_ESTOQUE")},
        Caso{"ParametroSemForcarNaoMuda",
             QStringLiteral("select PIE.PRECO_A_VISTA\r\nfrom PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = :Empresa"),
             QStringLiteral("select PIE.PRECO_A_VISTA\r\nfrom PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = :Empresa")},
        Caso{"JaReescritaNaoMuda",
             QStringLiteral("select PIE.PRECO_A_VISTA\r\nfrom PEC_ITEM_ESTOQUE PIE, PEC_TABELA_PRECO_ITEM ZZY where ZZY.EMPRESA = 1"),
             QStringLiteral("select PIE.PRECO_A_VISTA\r\nfrom PEC_ITEM_ESTOQUE PIE, PEC_TABELA_PRECO_ITEM ZZY where ZZY.EMPRESA = 1")},
        Caso{"LeTabelaDePrecoNaoMuda",
             QStringLiteral("select PTP.PRECO, PIE.PRECO_A_VISTA from PEC_ITEM_ESTOQUE PIE, PEC_TABELA_PRECO_ITEM PTP where PTP.EMPRESA = 1"),
             QStringLiteral("select PTP.PRECO, PIE.PRECO_A_VISTA from PEC_ITEM_ESTOQUE PIE, PEC_TABELA_PRECO_ITEM PTP where PTP.EMPRESA = 1")},
        // Forced: parameters stay, CR LF becomes a blank.
        Caso{"ParametroForcado",
             QStringLiteral("select PIE.ITEM_ESTOQUE,\r\n  PIE.PRECO_PUBLICO_ATUAL\r\nfrom PEC_ITEM_ESTOQUE PIE\r\nwhere PIE.EMPRESA = :Empresa"),
             QStringLiteral("select PIE.ITEM_ESTOQUE,   ") + M(kPPA, QStringLiteral("PIE")) +
                 QStringLiteral(" from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = :Empresa")},
        // PRECO_GARANTIA needs a ".PRECO_GARANTIA," somewhere and then only
        // the forms followed by a blank or a comma change.
        Caso{"GarantiaEmSomaNaoMuda", QStringLiteral("select sum(PIE.PRECO_GARANTIA) from PEC_ITEM_ESTOQUE PIE"),
             QStringLiteral("select sum(PIE.PRECO_GARANTIA) from PEC_ITEM_ESTOQUE PIE")},
        Caso{"GarantiaComVirgula",
             QStringLiteral("select PIE.PRECO_GARANTIA, sum(PIE.PRECO_GARANTIA) T, PIE.PRECO_GARANTIA_BALCAO from PEC_ITEM_ESTOQUE PIE"),
             QStringLiteral("select ") + M(kPG, QStringLiteral("PIE")) +
                 QStringLiteral(", sum(PIE.PRECO_GARANTIA) T, PIE.PRECO_GARANTIA_BALCAO from PEC_ITEM_ESTOQUE PIE")},
        // The last GROUP BY clause is not rewritten.
        Caso{"GroupByIntocado",
             QStringLiteral("select PIE.GRUPO, sum(PIE.PRECO_A_VISTA) TOTAL from PEC_ITEM_ESTOQUE PIE group by PIE.GRUPO, PIE.PRECO_A_VISTA"),
             QStringLiteral("select PIE.GRUPO, sum(") + Sozinha(kPAV, QStringLiteral("PIE")) +
                 QStringLiteral(") TOTAL from PEC_ITEM_ESTOQUE PIE group by PIE.GRUPO, PIE.PRECO_A_VISTA")},
        // Only the alias of the first qualified reference is rewritten.
        Caso{"OutroAliasIntocado",
             QStringLiteral("select PIE.PRECO_PUBLICO_ATUAL, X.PRECO_PUBLICO_ATUAL OUTRO from PEC_ITEM_ESTOQUE PIE, PEC_ITEM_ESTOQUE X"),
             QStringLiteral("select ") + M(kPPA, QStringLiteral("PIE")) +
                 QStringLiteral(", X.PRECO_PUBLICO_ATUAL OUTRO from PEC_ITEM_ESTOQUE PIE, PEC_ITEM_ESTOQUE X")},
        // A qualified column already aliased by its own name is rewritten once.
        Caso{"AliasComOProprioNome", QStringLiteral("select PIE.PRECO_PUBLICO_ATUAL PRECO_PUBLICO_ATUAL from PEC_ITEM_ESTOQUE PIE"),
             QStringLiteral("select ") + Sozinha(kPPA, QStringLiteral("PIE")) + QStringLiteral(" PRECO_PUBLICO_ATUAL from PEC_ITEM_ESTOQUE PIE")},
        // A price name used as the alias right after ")" is protected, and
        // gets its blank.
        Caso{"AliasAposParentese", QStringLiteral("select round(PIE.PRECO_ALTERNATIVO)PRECO_A_VISTA from PEC_ITEM_ESTOQUE PIE"),
             QStringLiteral("select round(") + Sozinha(kPAL, QStringLiteral("PIE")) +
                 QStringLiteral(") PRECO_A_VISTA from PEC_ITEM_ESTOQUE PIE")},
        // Runs of blanks before a column name shrink to one.
        Caso{"BrancosAntesDoNome", QStringLiteral("select ITEM_ESTOQUE,  PRECO_PUBLICO_ATUAL from PEC_ITEM_ESTOQUE"),
             QStringLiteral("select ITEM_ESTOQUE,") + M(kPPA, QString()) + QStringLiteral(" from PEC_ITEM_ESTOQUE")},
        // The alias is read from the four characters before the column.
        Caso{"AliasDepoisDeVirgula", QStringLiteral("select IE.ITEM_ESTOQUE_PUB, IE.PRECO_PUBLICO_ATUAL PRECO from PEC_ITEM_ESTOQUE IE"),
             QStringLiteral("select IE.ITEM_ESTOQUE_PUB, ") + Sozinha(kPPA, QStringLiteral("IE")) + QStringLiteral(" PRECO from PEC_ITEM_ESTOQUE IE")}));

// The revenda given to SubstituiColunasPreco appears in the join on PEC_PARAMETRO as a plain
// number followed by a blank.
TEST(SqlSubstituiColunasPrecoRevenda, DealershipGoesIntoTheExpression)
{
    const QString r = SubstituiColunasPreco(QStringLiteral("select PIE.PRECO_A_VISTA from PEC_ITEM_ESTOQUE PIE"), 345, false);
    EXPECT_TRUE(r.contains(QLatin1String("and PPZ.REVENDA = 345 "))) << r.toStdString();
}

class SqlAdaptaSQLServer : public ::testing::TestWithParam<Caso> {};

// None of these inputs names a price column, so only the SQL Server changes show in the result.
TEST_P(SqlAdaptaSQLServer, ExactText)
{
    const Caso &c = GetParam();
    EXPECT_EQ(AdaptaSQLBanco(c.entrada, QStringLiteral("SQLSERVER"), 2, false).toStdString(), c.esperado.toStdString());
}

// Outer blanks are trimmed and each LF becomes a blank while CR stays; an ON condition is wrapped
// in parentheses up to WHERE or a comma; aggregates go to upper case without the blank before
// their parenthesis; || becomes + with each operand cast to varchar(1000); date, number, substr
// and current_date take their SQL Server names. An aggregate over a correlated sub-select becomes
// a left outer join on a numbered derived table.
INSTANTIATE_TEST_SUITE_P(
    Casos, SqlAdaptaSQLServer,
    ::testing::Values(
        Caso{"SoPerdeQuebrasDeLinha", QStringLiteral("  select X.A\nfrom TAB X\r\n where X.B = 1  "),
             QStringLiteral("select X.A from TAB X\r  where X.B = 1")},
        Caso{"OnEntreParenteses", QStringLiteral("select A.X from TAB_A A left join TAB_B B on B.K = A.K where A.Y = 1"),
             QStringLiteral("select A.X from TAB_A A left join TAB_B B on (B.K = A.K) where A.Y = 1")},
        Caso{"OnJaEntreParenteses", QStringLiteral("select A.X from TAB_A A left join TAB_B B on (B.K = A.K) where A.Y = 1"),
             QStringLiteral("select A.X from TAB_A A left join TAB_B B on (B.K = A.K) where A.Y = 1")},
        Caso{"OnAteAVirgulaEEspacamentoDeAgregados",
             QStringLiteral("select A.X, sum (A.Y), count (*) from TAB_A A inner join TAB_B B on B.K = A.K, TAB_C C where C.K = A.K group by A.X"),
             QStringLiteral("select A.X, SUM(A.Y), COUNT(*) from TAB_A A inner join TAB_B B on (B.K = A.K) , TAB_C C where C.K = A.K group by A.X")},
        Caso{"Concatenacao",
             QStringLiteral("select PIE.ITEM_ESTOQUE || ' - ' || PIE.DES_ITEM NOME from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1"),
             QStringLiteral("select cast(PIE.ITEM_ESTOQUE as varchar(1000))+' - '+cast(PIE.DES_ITEM as varchar(1000))NOME from "
                            "PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1")},
        Caso{"TiposEFuncoes", QStringLiteral("select cast(X.DTA as date) D, substr(X.NOME, 1, 3) N, current_date HOJE from TAB X"),
             QStringLiteral("select cast(X.DTA as DATETIME) D, SUBSTRING( X.NOME, 1, 3) N, CURRENT_TIMESTAMP HOJE from TAB X")},
        Caso{"NumeroESubstrAposOperador", QStringLiteral("select cast(X.V as number(15,2)) V, (substr(X.N, 1, 2)) P from TAB X"),
             QStringLiteral("select cast(X.V as NUMERIC(15,2)) V, (SUBSTRING(X.N, 1, 2)) P from TAB X")},
        Caso{"AgregadoSemSubSelectEmMaiusculas", QStringLiteral("select max(X.VALOR) from TAB X"),
             QStringLiteral("select MAX(X.VALOR) from TAB X")},
        // Keywords count inside longer words, but never inside a literal: a
        // value stays the value it was.
        Caso{"PalavraDentroDeLiteral", QStringLiteral("select X.A from TAB X where X.NOME = ' DATE '"),
             QStringLiteral("select X.A from TAB X where X.NOME = ' DATE '")},
        Caso{"AgregadoSobreSubSelect",
             QStringLiteral("select PIE.ITEM_ESTOQUE, max((select MI.DTA_MOVIMENTO from FAT_MOVIMENTO_ITEM MI where MI.EMPRESA = PIE.EMPRESA "
                            "and MI.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE)) ULTIMA from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1 group by "
                            "PIE.ITEM_ESTOQUE"),
             QStringLiteral("select PIE.ITEM_ESTOQUE, MAX((T1.VALOR)) ULTIMA from PEC_ITEM_ESTOQUE PIE  left outer join (select "
                            "MI.ITEM_ESTOQUE,  MI.EMPRESA, MI.DTA_MOVIMENTO  VALOR from FAT_MOVIMENTO_ITEM MI) T1 on ( T1.EMPRESA = "
                            "PIE.EMPRESA  and  T1.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE)where PIE.EMPRESA = 1 group by PIE.ITEM_ESTOQUE")},
        Caso{"SubSelectAgrupado", QStringLiteral("select P.ITEM, max((select max(M.DTA) from MOV M where M.ITEM = P.ITEM)) ULT from PECA P group by P.ITEM"),
             QStringLiteral("select P.ITEM, MAX((T1.VALOR)) ULT from PECA P  left outer join (select M.ITEM,  MAX(M.DTA) VALOR  from MOV M  "
                            "Group by M.ITEM) T1 on ( T1.ITEM = P.ITEM)group by P.ITEM")},
        // Terms holding their own sub-select, and terms that do not name the
        // outer alias, stay in the derived table's WHERE; the AND left before
        // GROUP by the last moved term goes.
        Caso{"TermosQueFicam",
             QStringLiteral("select P.ITEM, sum((select sum(M.QTD) from MOV M where M.ITEM = P.ITEM and M.TIPO = 'E' and M.LOTE in (select "
                            "L.LOTE from LOTE L where L.OK = 'S') and M.EMPRESA = P.EMPRESA)) QTD from PECA P group by P.ITEM"),
             QStringLiteral("select P.ITEM, SUM((T1.VALOR)) QTD from PECA P  left outer join (select M.EMPRESA,  M.ITEM, SUM(M.QTD) VALOR  "
                            "from MOV M where   M.TIPO = 'E' and M.LOTE in (select L.LOTE from LOTE L where L.OK = 'S')   Group by "
                            "M.ITEM, M.EMPRESA) T1 on ( T1.ITEM = P.ITEM  and  T1.EMPRESA = P.EMPRESA)group by P.ITEM")},
        Caso{"DoisTermosComAgrupamento",
             QStringLiteral("select P.ITEM, max((select max(M.DTA) from MOV M where M.ITEM = P.ITEM and M.EMPRESA = P.EMPRESA)) U from PECA P "
                            "where P.ITEM > 0"),
             QStringLiteral("select P.ITEM, MAX((T1.VALOR)) U from PECA P  left outer join (select M.EMPRESA,  M.ITEM, MAX(M.DTA) VALOR  "
                            "from MOV M     Group by M.ITEM, M.EMPRESA) T1 on ( T1.ITEM = P.ITEM  and  T1.EMPRESA = P.EMPRESA)where P.ITEM > 0")},
        // Two aggregates: the derived tables are numbered in the order they
        // are made, the last name holding a sub-select first.
        Caso{"DoisAgregados",
             QStringLiteral("select P.ITEM, max((select M.DTA from MOV M where M.ITEM = P.ITEM)) U, min((select N.DTA from MOV N where "
                            "N.ITEM = P.ITEM)) V from PECA P where P.ITEM > 0"),
             QStringLiteral("select P.ITEM, MAX((T2.VALOR)) U, MIN((T1.VALOR)) V from PECA P  left outer join (select M.ITEM,  M.DTA  "
                            "VALOR from MOV M) T2 on ( T2.ITEM = P.ITEM) left outer join (select N.ITEM,  N.DTA  VALOR from MOV N) T1 "
                            "on ( T1.ITEM = P.ITEM)where P.ITEM > 0")},
        // No outer alias to join on: the aggregate keeps its sub-select.
        Caso{"SubSelectSemCorrelacaoFica", QStringLiteral("select max((select max(M.DTA) from MOV M)) U from PECA P"),
             QStringLiteral("select MAX((select MAX(M.DTA) from MOV M)) U from PECA P")},
        // The outer alias written in lower case still takes the join.
        Caso{"AliasExternoMinusculo", QStringLiteral("select p.ITEM, max((select M.DTA from MOV M where M.ITEM = p.ITEM)) U from PECA p where p.ITEM > 0"),
             QStringLiteral("select p.ITEM, MAX((T1.VALOR)) U from PECA p  left outer join (select M.ITEM,  M.DTA  VALOR from MOV M) T1 on "
                            "( T1.ITEM = p.ITEM)where p.ITEM > 0")}));

// For the kinds that run the dialect the statements are written in, the
// adapter is the price rewrite and nothing else.
TEST(SqlAdaptaOutrosBancos, EqualsThePriceRewriteAlone)
{
    // The inputs repeat the SQL Server shapes above alongside price columns, parameters, a line
    // comment, an unterminated literal and private-use characters, so any dialect change reaching
    // these kinds shows up as a difference.
    QStringList entradas = {
        QStringLiteral("select PIE.ITEM_ESTOQUE, PIE.PRECO_PUBLICO_ATUAL from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1"),
        QStringLiteral("select ITEM_ESTOQUE,\r\n  PRECO_A_VISTA\nfrom PEC_ITEM_ESTOQUE where PRECO_A_VISTA > 0 order by ITEM_ESTOQUE"),
        QStringLiteral("select PIE.ITEM_ESTOQUE || ' - ' || PIE.DES_ITEM NOME from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = :Empresa"),
        QStringLiteral("  select A.X from TAB_A A left join TAB_B B on B.K = A.K where cast(A.D as date) = current_date  "),
        QStringLiteral("select P.ITEM, max((select max(M.DTA) from MOV M where M.ITEM = P.ITEM)) ULT from PECA P group by P.ITEM"),
        QStringLiteral("select sum (PIE.PRECO_GARANTIA), PIE.PRECO_GARANTIA, substr(PIE.DES_ITEM, 1, 3) from PEC_ITEM_ESTOQUE PIE"),
        sql_teste::VerificacaoQuantidades(QStringLiteral("ORACLE"), 1, 2, 2024, 5),
        sql_teste::VerificacaoCusto(QStringLiteral("INTERBASE"), 1, 2, 2024, 12),
        // Texts the adapter gives back without reading them, and their
        // neighbours that it must read.
        QStringLiteral("update FIN_TITULO set STATUS = 'CA', OBS = 'de PEC_ITEM_ESTOQUE' -- nota\nwhere TITULO = 1"),
        QStringLiteral("select 'sem fim from FIN_TITULO"),
        QStringLiteral("select X from T where Y = '\uE000' and Z = \uE001"),
        QStringLiteral("select PRECO_GARANTIA from pec_item_estoque"),
        QStringLiteral("select A.PRECO_GARANTIA from\nPEC_ITEM_ESTOQUE A"),
    };
    // Every statement of the general catalogue is checked as well.
    for (const auto &c : sql_teste::CatalogoGeral())
        entradas << c.sql;
    // The lower-case "oracle" must also give just the price rewrite.
    for (const QString &banco : {QStringLiteral("ORACLE"), QStringLiteral("INTERBASE"), QStringLiteral("DB2"), QStringLiteral("oracle")}) {
        for (const QString &sql : entradas) {
            // Both modes are run, with revenda 3 on both sides of the comparison.
            for (bool forca : {false, true}) {
                // The trace names the kind and the first 60 characters so a failing statement can
                // be found.
                SCOPED_TRACE(banco.toStdString() + " " + sql.left(60).toStdString());
                EXPECT_EQ(AdaptaSQLBanco(sql, banco, 3, forca).toStdString(), SubstituiColunasPreco(sql, 3, forca).toStdString());
            }
        }
    }
}

// Statements pass the adapter on every open, and a designed statement with
// parameters passes it once more when it is bound: a second rewrite must
// leave the first one's text alone.
TEST(SqlSubstituiColunasPrecoIdempotente, SecondRewriteChangesNothing)
{
    // The inputs hold all four price columns at once, qualified and unqualified, a column aliased
    // by its own name, a price name right after ")", a parameter and a GROUP BY. The second pass
    // therefore meets each shape the first one produces.
    QStringList entradas = {
        QStringLiteral("select PIE.ITEM_ESTOQUE, PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_GARANTIA, PIE.PRECO_ALTERNATIVO, PIE.PRECO_A_VISTA "
                       "from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1"),
        QStringLiteral("select ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_GARANTIA, PRECO_ALTERNATIVO, PRECO_A_VISTA\r\nfrom "
                       "PEC_ITEM_ESTOQUE\r\nwhere PRECO_A_VISTA > 0 and PRECO_GARANTIA < 10 order by PRECO_PUBLICO_ATUAL"),
        QStringLiteral("select PIE.PRECO_PUBLICO_ATUAL PRECO_PUBLICO_ATUAL, coalesce(PIE.PRECO_ALTERNATIVO, 0)PRECO_A_VISTA from "
                       "PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = :Empresa"),
        QStringLiteral("select PIE.GRUPO, sum(PIE.PRECO_A_VISTA) TOTAL from PEC_ITEM_ESTOQUE PIE group by PIE.GRUPO, PIE.PRECO_A_VISTA"),
        QStringLiteral("select sum(PIE.PRECO_GARANTIA) from PEC_ITEM_ESTOQUE PIE"),
        sql_teste::VerificacaoQuantidades(QStringLiteral("INTERBASE"), 1, 2, 2024, 5),
        sql_teste::VerificacaoCusto(QStringLiteral("INTERBASE"), 1, 2, 2024, 5),
    };
    // The catalogue statements join the inputs here too.
    for (const auto &c : sql_teste::CatalogoGeral())
        entradas << c.sql;
    for (const QString &sql : entradas) {
        for (bool forca : {false, true}) {
            SCOPED_TRACE(sql.left(60).toStdString());
            // Each statement is rewritten once and then again with the same revenda and mode; the
            // two results must be equal.
            const QString uma = SubstituiColunasPreco(sql, 2, forca);
            EXPECT_EQ(SubstituiColunasPreco(uma, 2, forca).toStdString(), uma.toStdString());
        }
    }
    // ... and the whole adapter on Firebird gives the same text twice.
    const QString uma = AdaptaSQLBanco(entradas.first(), QStringLiteral("INTERBASE"), 2, false);
    // The first input has price columns, so the first pass does change it, and the next check does
    // not merely compare an untouched text with itself.
    EXPECT_NE(uma, entradas.first());
    // On INTERBASE the whole adapter must also give the same text on the second pass.
    EXPECT_EQ(AdaptaSQLBanco(uma, QStringLiteral("INTERBASE"), 2, false).toStdString(), uma.toStdString());
}
