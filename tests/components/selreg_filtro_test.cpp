// The inactive filter of lookup statements: the statements the record search
// dialog rewrites on a maintenance screen, what they return on Firebird, the
// screens that leave them alone, and the options the record picker uses.
#include "selreg_apoio.h"

#include "components/FiltroInativo.h"
#include "components/FindRegistro.h"

#include <gtest/gtest.h>

using namespace selregteste;

namespace {

// Adds to the maintenance-menu setup a dialog whose probe dataset runs on the test connection, so
// column lookups hit the real Firebird catalog.
class FiltroInativo : public ComMenuManutencao
{
protected:
    void SetUp() override
    {
        ComMenuManutencao::SetUp();
        form = std::make_unique<TfrmFindRegistro>();
        form->sdsBuscaInativo->SetSQLConnection(Conexao());
    }
    void TearDown() override
    {
        // The dialog, whose dataset was handed the connection, goes before the base tears the
        // database down.
        form.reset();
        ComMenuManutencao::TearDown();
    }
    std::unique_ptr<TfrmFindRegistro> form;
};

// A lookup statement, its expected rewrite, and the rows the rewrite returns on the data loaded
// below.
struct CasoComando
{
    const char *comando;
    const char *esperado;
    int linhas;  // rows the rewritten statement returns
};

TEST_F(FiltroInativo, StatementsOnAMaintenanceScreenLeaveInactiveRecordsOut)
{
    InsereMotivos();
    // TST_SETOR carries INATIVO_CONSULTAS and TST_CIDADE does not; setor 8 points at motive 3 but
    // is itself inactive.
    Db().load({
        QStringLiteral("create table TST_SETOR (SETOR integer, MOTIVO integer, INATIVO_CONSULTAS char(1))"),
        QStringLiteral("create table TST_CIDADE (CIDADE integer, NOME varchar(20))"),
        QStringLiteral("insert into TST_SETOR values (7, 1, 'N')"),
        QStringLiteral("insert into TST_SETOR values (8, 3, 'S')"),
        QStringLiteral("insert into TST_CIDADE values (1, 'Tietê')"),
    });
    // Counts trace the data: company 1 keeps motives 1 and 3 (2 is 'S', and 3's null flag counts
    // as 'N'), giving 2; the join keeps only setor 7 with motive 1, giving 1; without a join the
    // three active motives pair with the one active setor, giving 3. The term names the alias when
    // there is one and the table otherwise, and goes after WHERE, before ORDER BY or GROUP BY.
    const CasoComando casos[] = {
        {"select m.motivo, m.tipo_motivo from GER_MOTIVO m where m.empresa = 1 order by 2",
         "SELECT M.MOTIVO, M.TIPO_MOTIVO FROM GER_MOTIVO M  WHERE M.EMPRESA = 1  AND ( "
         "coalesce(M.INATIVO_CONSULTAS,'N') <> 'S') ORDER BY 2",
         2},
        {"select motivo from GER_MOTIVO", "SELECT MOTIVO FROM GER_MOTIVO WHERE (coalesce(GER_MOTIVO.INATIVO_CONSULTAS,'N') <> 'S') ",
         3},
        // Two tables with the column and no WHERE: before the GROUP BY.
        {"select m.motivo, count(*) from GER_MOTIVO m, TST_SETOR s where s.motivo = m.motivo group by m.motivo",
         "SELECT M.MOTIVO, COUNT(*) FROM GER_MOTIVO M, TST_SETOR S  WHERE S.MOTIVO = M.MOTIVO  AND ( "
         "coalesce(M.INATIVO_CONSULTAS,'N') <> 'S')  AND (coalesce(S.INATIVO_CONSULTAS,'N') <> 'S') GROUP BY M.MOTIVO",
         1},
        {"select m.motivo from GER_MOTIVO m, TST_SETOR s group by m.motivo",
         "SELECT M.MOTIVO FROM GER_MOTIVO M, TST_SETOR S  WHERE (coalesce(M.INATIVO_CONSULTAS,'N') <> 'S')  AND "
         "(coalesce(S.INATIVO_CONSULTAS,'N') <> 'S') GROUP BY M.MOTIVO",
         3},
        {"select m.motivo from GER_MOTIVO m, TST_SETOR s order by 1",
         "SELECT M.MOTIVO FROM GER_MOTIVO M, TST_SETOR S  WHERE (coalesce(M.INATIVO_CONSULTAS,'N') <> 'S')  AND "
         "(coalesce(S.INATIVO_CONSULTAS,'N') <> 'S') ORDER BY 1",
         3},
        // A table without the column adds no term (the statement is still
        // put in upper case, its literal kept).
        {"select nome from TST_CIDADE where nome = 'Tietê'", "SELECT NOME FROM TST_CIDADE  WHERE NOME = 'Tietê'", 1},
        // A literal keeps its case: 'a' still finds motive 3.
        {"select motivo from GER_MOTIVO where tipo_motivo = 'a'",
         "SELECT MOTIVO FROM GER_MOTIVO  WHERE TIPO_MOTIVO = 'a' AND ( coalesce(GER_MOTIVO.INATIVO_CONSULTAS,'N') <> "
         "'S') ",
         1},
        // An OR outside parentheses: every branch gets the filter.
        {"select motivo from GER_MOTIVO where revenda = 1 or empresa = 1 order by 1",
         "SELECT MOTIVO FROM GER_MOTIVO  WHERE (REVENDA = 1 OR EMPRESA = 1)  AND ( "
         "coalesce(GER_MOTIVO.INATIVO_CONSULTAS,'N') <> 'S') ORDER BY 1",
         3},
        // An OR inside parentheses or inside a literal is left as it is.
        {"select motivo from GER_MOTIVO where (empresa = 2 or revenda = 1) and tipo_motivo <> 'or'",
         "SELECT MOTIVO FROM GER_MOTIVO  WHERE (EMPRESA = 2 OR REVENDA = 1) AND TIPO_MOTIVO <> 'or' AND ( "
         "coalesce(GER_MOTIVO.INATIVO_CONSULTAS,'N') <> 'S') ",
         2},
    };
    for (const CasoComando &c : casos) {
        SCOPED_TRACE(c.comando);
        const QString reescrito = form->VerificaColunaInativo(QString::fromUtf8(c.comando));
        EXPECT_EQ(reescrito, QString::fromUtf8(c.esperado));
        // Running the rewrite on the database checks that it is valid SQL, not just its text.
        EXPECT_EQ(Linhas(reescrito), c.linhas);
    }
}

struct CasoTela
{
    const char *tecnologia;
    const char *tipoTela;  // nullptr: menu 10 has no row
};

TEST_F(FiltroInativo, OtherScreensAndMobileGetTheStatementAsGiven)
{
    const QString comando = QStringLiteral("select m.motivo from GER_MOTIVO m where m.tipo_motivo = 'a' order by 1");
    // A mobile screen even of type 'M', a client-server screen of another type, and a menu with no
    // row: none is rewritten, not even put in upper case.
    const CasoTela casos[] = {{"MOBILE", "M"}, {"CLIENTSERVER", "C"}, {"CLIENTSERVER", nullptr}};
    for (const CasoTela &c : casos) {
        SCOPED_TRACE(std::string(c.tecnologia) + " " + (c.tipoTela ? c.tipoTela : "no menu row"));
        // Each case replaces the menu row the fixture inserted.
        Db().exec(QStringLiteral("delete from GER_MENU"));
        if (c.tipoTela)
            Db().exec(QStringLiteral("insert into GER_MENU (MENU, TIPO_TELA) values (10, '%1')").arg(c.tipoTela));
        form->Tecnologia = QString::fromLatin1(c.tecnologia);
        EXPECT_EQ(form->VerificaColunaInativo(comando), comando);
    }
}

TEST_F(FiltroInativo, AFailingProbeReachesTheCaller)
{
    // Without a connection the column probe fails, and the error is expected to escape
    // VerificaColunaInativo rather than yield the statement unchanged.
    form->sdsBuscaInativo->SetSQLConnection(nullptr);
    EXPECT_ANY_THROW(form->VerificaColunaInativo(QStringLiteral("select motivo from GER_MOTIVO")));
}

// ---- The routine itself, with a probe that answers from a list ------------

struct Sonda
{
    QStringList comTabela;  // tables that have the column
    QStringList sondadas;   // statements run
    // Returns a probe that records each statement and answers true when it names a table of
    // comTabela between single quotes.
    TSondaColuna Funcao()
    {
        return [this](const QString &sql) {
            sondadas << sql;
            for (const QString &t : std::as_const(comTabela))
                if (sql.contains(u'\'' + t + u'\''))
                    return true;
            return false;
        };
    }
};

TEST(FiltroInativoRotina, ProbesByKindTextOrDriverName)
{
    struct Caso
    {
        const char *banco;
        const char *trechoSonda;  // nullptr: no probe runs
    };
    // The kind text or the driver name picks the catalog query; DB2 and an empty kind run no probe
    // and add no term, though the statement is still put in upper case.
    const Caso casos[] = {
        {"Firebird", "rdb$relation_fields"},          {"DevartInterBase", "rdb$relation_fields"},
        {"INTERBASE", "rdb$relation_fields"},         {"ORACLE", "user_tab_columns"},
        {"DevartOracle", "user_tab_columns"},         {"MSSQL", "INFORMATION_SCHEMA.COLUMNS"},
        {"SQLSERVER", "INFORMATION_SCHEMA.COLUMNS"},  {"DevartSQLServer", "INFORMATION_SCHEMA.COLUMNS"},
        {"DB2", nullptr},                             {"", nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.banco);
        Sonda sonda{{QStringLiteral("GER_MOTIVO")}, {}};
        const QString r = AdicionaFiltroInativo(QStringLiteral("select motivo from GER_MOTIVO"),
                                                QString::fromLatin1(c.banco), {}, sonda.Funcao());
        if (!c.trechoSonda) {
            EXPECT_TRUE(sonda.sondadas.isEmpty());
            EXPECT_EQ(r, QStringLiteral("SELECT MOTIVO FROM GER_MOTIVO"));
            continue;
        }
        // One table in the statement, so exactly one probe, which ends with the column name as its
        // last literal.
        ASSERT_EQ(sonda.sondadas.size(), 1);
        EXPECT_TRUE(sonda.sondadas[0].contains(QLatin1String(c.trechoSonda)));
        EXPECT_TRUE(sonda.sondadas[0].endsWith(QLatin1String("'INATIVO_CONSULTAS'")));
        EXPECT_TRUE(r.endsWith(QLatin1String("WHERE (coalesce(GER_MOTIVO.INATIVO_CONSULTAS,'N') <> 'S') ")));
    }
}

TEST(FiltroInativoRotina, TableNamesReachTheProbeQuoted)
{
    Sonda sonda;
    // The quote in the table name is doubled inside the probe's literal.
    AdicionaFiltroInativo(QStringLiteral("select x from A'B"), QStringLiteral("Firebird"), {}, sonda.Funcao());
    ASSERT_EQ(sonda.sondadas.size(), 1);
    EXPECT_TRUE(sonda.sondadas[0].contains(QLatin1String("r.rdb$relation_name = 'A''B'")));
}

TEST(FiltroInativoRotina, TableListOptionsOfTheDialogAndOfThePicker)
{
    QStringList tabelas;
    // Twenty-two tables with aliases, more than the dialog's default options probe.
    for (int i = 1; i <= 22; ++i)
        tabelas << QStringLiteral("T%1 A%1").arg(i);
    const QString muitas = QStringLiteral("select 1 from ") + tabelas.join(QStringLiteral(", "));

    TOpcoesFiltroInativo dialogo;
    TOpcoesFiltroInativo seletor;
    seletor.MaximoTabelas = 0;
    seletor.UnionContinuaNoFrom = false;

    Sonda s1, s2;
    AdicionaFiltroInativo(muitas, QStringLiteral("Firebird"), dialogo, s1.Funcao());
    AdicionaFiltroInativo(muitas, QStringLiteral("Firebird"), seletor, s2.Funcao());
    // Default options stop at 20 probes; a MaximoTabelas of 0 lets the picker probe all 22.
    EXPECT_EQ(s1.sondadas.size(), 20);
    EXPECT_EQ(s2.sondadas.size(), 22);

    using filtroinativo::TabelasDaLista;
    // With UnionContinuaNoFrom off, the text after UNION stays in T2's alias, so T3 is not read as
    // a table of its own.
    const QString lista = QStringLiteral(" T1 X, T2 Y UNION SELECT B FROM T3 Z, T4 W");
    EXPECT_EQ(TabelasDaLista(lista, dialogo),
              (QVector<TTabelaComando>{{"T1", "X"}, {"T2", "Y"}, {"T3", "Z"}, {"T4", "W"}}));
    EXPECT_EQ(TabelasDaLista(lista, seletor),
              (QVector<TTabelaComando>{{"T1", "X"}, {"T2", "Y UNION SELECT B FROM T3 Z"}, {"T4", "W"}}));
}

TEST(FiltroInativoRotina, UpperCaseLeavesLiteralsAlone)
{
    const struct
    {
        const char *entrada, *saida;
    } casos[] = {
        {"where tipo = 'a'", "WHERE TIPO = 'a'"},
        {"where nome = 'd''água' and x = 'y'", "WHERE NOME = 'd''água' AND X = 'y'"},
        {"select 'where' from t", "SELECT 'where' FROM T"},
    };
    // Only text outside quotes is upper-cased; a doubled quote does not end the literal.
    for (const auto &c : casos)
        EXPECT_EQ(filtroinativo::MaiusculasForaDeLiterais(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida));
    // A keyword inside a literal is not where the statement splits.
    Sonda sonda{{QStringLiteral("T")}, {}};
    // The 'order' literal is not taken for an ORDER BY, so the filter goes at the end of the
    // statement.
    EXPECT_EQ(AdicionaFiltroInativo(QStringLiteral("select 'order' from t"), QStringLiteral("Firebird"), {},
                                    sonda.Funcao()),
              QStringLiteral("SELECT 'order' FROM T WHERE (coalesce(T.INATIVO_CONSULTAS,'N') <> 'S') "));
}

} // namespace
