// GravaBanco: rows described by JSON written by column name under the "acao"
// rules, key from "where" or from the table's primary key, names checked
// against the catalogue.
#include "conn_fixture.h"

#include "platform/rtl/FormatSettings.h"

#include <QSqlQuery>

namespace {

class ConnGravaBanco : public ConexaoFirebird
{
protected:
    void SetUp() override
    {
        ConexaoFirebird::SetUp();
        // Every test starts from this one row, 1.1 'Matriz' with 3 hours. An edit shows as a
        // changed name that keeps the 3, an insert as a second row, a delete as an empty list, and
        // no change as this row alone.
        db.exec("insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, QDT_HORAS_DIF_SERVIDOR) "
                "values (1, 1, 'Matriz', 3)");
    }

    // "empresa.revenda=nome/horas" of every row, in key order.
    QStringList Revendas()
    {
        // This reads through the test database helper's own connection, so it sees only work the
        // module committed. Anything left in an open transaction would look like no change at all.
        QSqlQuery q(db.database());
        EXPECT_TRUE(q.exec("select EMPRESA, REVENDA, NOME_FANTASIA, QDT_HORAS_DIF_SERVIDOR from "
                           "GER_REVENDA order by EMPRESA, REVENDA"));
        QStringList linhas;
        // A null hour difference prints as "null", so an inserted row without that member reads
        // "1.2=Ação Veículos/null". A missing NOME_FANTASIA prints as empty text, as in
        // "2.1=/null".
        while (q.next())
            linhas << QStringLiteral("%1.%2=%3/%4")
                          .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).isNull() ? QStringLiteral("null") : q.value(3).toString());
        return linhas;
    }
};

// One parameterised case: a name that becomes the test's suffix, the JSON handed to GravaBanco,
// and the whole Revendas() list expected afterwards.
struct CasoGrava
{
    const char *nome;
    const char *json;
    QStringList esperado;
};

// The first case lists the members out of order, and the key still comes from the primary key
// EMPRESA,REVENDA. Row 1.1 is found and only NOME_FANTASIA changes, so the 3 hours stay.
const CasoGrava casosGrava[] = {
    {"EditaAchadoPelaChavePrimaria",
     R"({"tabela":"GER_REVENDA","acao":"E","dataset":[{"NOME_FANTASIA":"Matriz Nova","REVENDA":1,"EMPRESA":1}]})",
     {"1.1=Matriz Nova/3"}},
    {"InsereQuandoAChaveNaoAcha",
     R"({"tabela":"GER_REVENDA","acao":"E","dataset":[{"EMPRESA":1,"REVENDA":2,"NOME_FANTASIA":"Ação Veículos"}]})",
     {"1.1=Matriz/3", "1.2=Ação Veículos/null"}},
    {"NomesEmMinusculasEChaveInformada",
     R"({"tabela":"ger_revenda","where":"empresa, revenda","acao":"E","dataset":[{"revenda":1,"empresa":1,"qdt_horas_dif_servidor":-2}]})",
     {"1.1=Matriz/-2"}},
    {"SemAcaoExcluiOAchado",
     R"({"tabela":"GER_REVENDA","dataset":[{"EMPRESA":1,"REVENDA":1}]})", {}},
    {"OutraAcaoNaoAchaNadaENaoFazNada",
     R"({"tabela":"GER_REVENDA","acao":"X","dataset":[{"EMPRESA":1,"REVENDA":9}]})",
     {"1.1=Matriz/3"}},
    // The key names a column that no member carries: nothing can be found,
    // so "E" inserts.
    {"ChaveSemMembroInsere",
     R"({"tabela":"GER_REVENDA","where":"NOME_FANTASIA","acao":"E","dataset":[{"EMPRESA":2,"REVENDA":1}]})",
     {"1.1=Matriz/3", "2.1=/null"}},
};

// This joins the seeded fixture with gtest's parameter interface, so a TEST_P body can use both
// the database and GetParam().
class ConnGravaBancoCasos : public ConnGravaBanco, public ::testing::WithParamInterface<CasoGrava>
{
};

} // namespace

TEST_P(ConnGravaBancoCasos, GravaPorNomeConformeAAcao)
{
    const CasoGrava &c = GetParam();
    // The JSON is read as UTF-8 so that accented text such as "Ação Veículos" arrives unchanged in
    // the column.
    ASSERT_NO_THROW(conexao->GravaBanco(QString::fromUtf8(c.json)));
    EXPECT_EQ(Revendas(), c.esperado);
    // No case may open a dialog. The outcome shows only in the table or as an exception.
    EXPECT_TRUE(dialogs->Calls().empty());
}

// Each case's nome becomes the test name. gtest accepts only unique names made of letters, digits
// and underscores, so a new case must follow that rule.
INSTANTIATE_TEST_SUITE_P(Casos, ConnGravaBancoCasos, ::testing::ValuesIn(casosGrava),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(ConnGravaBanco, NomesForaDoCatalogoSaoRecusadosSemGravarNada)
{
    // The first document has a good row 1.5 before the bad member. Since the table is unchanged
    // afterwards, nothing is written until every name has been checked.
    const char *recusados[] = {
        // a member that is not a column (even after good rows)
        R"({"tabela":"GER_REVENDA","acao":"E","dataset":[{"EMPRESA":1,"REVENDA":5},{"EMPRESA":1,"REVENDA":6,"NOME_FANTASIA = 'x' --":"y"}]})",
        // a table that does not exist
        R"({"tabela":"GER_REVENDA; delete from GER_REVENDA","acao":"E","dataset":[{"EMPRESA":1}]})",
        // a key that is not a column
        R"({"tabela":"GER_REVENDA","where":"EMPRESA,1=1","acao":"X","dataset":[{"EMPRESA":1}]})",
    };
    // After each refusal the table must hold only the seed row, whichever part of the document was
    // rejected.
    for (const char *json : recusados) {
        SCOPED_TRACE(json);
        // Refused names must raise EDatabaseError specifically, not just any exception.
        EXPECT_THROW(conexao->GravaBanco(QString::fromUtf8(json)), EDatabaseError);
        EXPECT_EQ(Revendas(), QStringList{"1.1=Matriz/3"});
    }
}

TEST_F(ConnGravaBanco, JsonInvalidoSobeExcecao)
{
    // Truncated JSON and a document with no table or dataset both raise rtl::Exception instead of
    // writing anything.
    EXPECT_THROW(conexao->GravaBanco(QStringLiteral("{\"tabela\":")), rtl::Exception);
    EXPECT_THROW(conexao->GravaBanco(QStringLiteral("{\"acao\":\"E\"}")), rtl::Exception);
}

// Text nested tens of thousands deep would overflow the stack when written
// back; numbers beyond the fields' range have no value to write. Both are
// refused with a message and nothing is written, not even the good rows
// before them.
TEST_F(ConnGravaBanco, AninhamentoENumerosForaDaFaixaSaoRecusados)
{
    // This builds 100000 opening brackets followed by as many closing ones. It is well-formed
    // JSON, but far deeper than the 512-level limit in the message checked below.
    const QString fundo = QString(100000, u'[') + QString(100000, u']');
    const QString recusados[] = {
        QStringLiteral(R"({"tabela":"GER_REVENDA","acao":"E","dataset":[{"EMPRESA":1,"REVENDA":5},{"EMPRESA":1,"REVENDA":6,)"
                       R"("NOME_FANTASIA":%1}]})")
            .arg(fundo),
        QStringLiteral(R"({"tabela":"GER_REVENDA","acao":"E","dataset":[{"EMPRESA":1,"REVENDA":5,"QDT_HORAS_DIF_SERVIDOR":18446744073709551615}]})"),
        QStringLiteral(R"({"tabela":"GER_REVENDA","acao":"E","dataset":[{"EMPRESA":1,"REVENDA":1e300}]})"),
        QStringLiteral(R"({"tabela":"GER_REVENDA","acao":"E","dataset":[{"EMPRESA":1,"REVENDA":7,"QDT_HORAS_DIF_SERVIDOR":-1e300}]})"),
    };
    for (const QString &json : recusados) {
        // The trace is cut to 120 characters because the first document is over 200000 characters
        // long.
        SCOPED_TRACE(json.left(120).toStdString());
        EXPECT_THROW(conexao->GravaBanco(json), rtl::Exception);
        EXPECT_EQ(Revendas(), QStringList{"1.1=Matriz/3"});
    }
    // The call is repeated only to read the message. The loop above has already asserted that it
    // throws.
    try {
        conexao->GravaBanco(recusados[0]);
    } catch (const rtl::Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("JSON inválido: mais de 512 níveis de aninhamento."));
    }
}

TEST_F(ConnGravaBanco, TabelaSemChavePrimariaSemWhere)
{
    // GER_LOG_ERRO has no primary key, as a later test shows, and no "where" is given, so no row
    // can be found by key.
    const QString linhas = QStringLiteral(
        R"({"tabela":"GER_LOG_ERRO","acao":"%1","dataset":[{"USUARIO":1,"MENSAGEM":"a"},{"USUARIO":2,"MENSAGEM":"b"}]})");
    // "E" finds nothing, so it inserts both rows.
    conexao->GravaBanco(linhas.arg("E"));
    EXPECT_EQ(LinhasLogErro(), 2);
    conexao->GravaBanco(linhas.arg("D"));  // nothing is found, nothing deleted
    EXPECT_EQ(LinhasLogErro(), 2);
}

TEST_F(ConnGravaBanco, DataHoraNoFormatoDoJson)
{
    // Company 1 exists beforehand, so the first dataset row is an edit and the second (company 2)
    // is an insert.
    db.exec("insert into GER_EMPRESA (EMPRESA) values (1)");
    conexao->GravaBanco(QStringLiteral(
        R"({"tabela":"GER_EMPRESA","acao":"E","dataset":[{"EMPRESA":1,"ULTIMA_ATUALIZACAO_SESSAO":"2024-03-05 10:20:30"},{"EMPRESA":2,"ULTIMA_ATUALIZACAO_SESSAO":"2024-03-06T08:00:00.000"}]})"));
    EXPECT_EQ(db.scalar("select ULTIMA_ATUALIZACAO_SESSAO from GER_EMPRESA where EMPRESA = 1").toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    EXPECT_EQ(db.scalar("select ULTIMA_ATUALIZACAO_SESSAO from GER_EMPRESA where EMPRESA = 2").toDateTime(),
              QDateTime(QDate(2024, 3, 6), QTime(8, 0, 0)));
    // The process's date format is never switched.
    EXPECT_EQ(rtl::DefaultFormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
}

TEST_F(ConnGravaBanco, ChavePrimariaDoCatalogoEmOrdem)
{
    // Key columns come back in key order, joined by commas with no spaces. A table without a
    // primary key gives an empty QString.
    EXPECT_EQ(conexao->RetornaChavePrimaria("GER_REVENDA"), QStringLiteral("EMPRESA,REVENDA"));
    EXPECT_EQ(conexao->RetornaChavePrimaria("GER_LOG_ERRO"), QString());
}

// Here the caller's own dataset is used, instead of one made inside GravaBanco.
TEST_F(ConnGravaBanco, PeloDatasetDoChamador)
{
    TdmConexaoServer *servidor = conexao->Servidor();
    TClientDataSet cds;
    // The dataset reads and writes through the server module's dspSelRegistro provider.
    cds.SetProvider(servidor->dspSelRegistro);
    cds.AfterPost = [](TDataSet *d) { PadraoAfterPost(d); };
    cds.AfterDelete = [](TDataSet *d) { PadraoAfterDelete(d); };

    // A single call both edits 1.1 and inserts 1.4, with their members in different orders.
    conexao->GravaBanco(QStringLiteral(
        R"({"tabela":"GER_REVENDA","acao":"E","dataset":[{"NOME_FANTASIA":"Nova","EMPRESA":1,"REVENDA":1},{"REVENDA":4,"EMPRESA":1,"NOME_FANTASIA":"Quarta"}]})"),
        &cds);
    EXPECT_EQ(Revendas(), (QStringList{"1.1=Nova/3", "1.4=Quarta/null"}));

    // With no "acao" member the found row 1.4 is deleted, through the same dataset.
    conexao->GravaBanco(QStringLiteral(R"({"tabela":"GER_REVENDA","dataset":[{"EMPRESA":1,"REVENDA":4}]})"),
                        &cds);
    EXPECT_EQ(Revendas(), QStringList{"1.1=Nova/3"});

    // An unknown column is refused with EDatabaseError even when the caller supplies the dataset.
    EXPECT_THROW(conexao->GravaBanco(
                     QStringLiteral(R"({"tabela":"GER_REVENDA","acao":"E","dataset":[{"EMPRESA":1,"REVENDA":1,"NAO_EXISTE":1}]})"),
                     &cds),
                 EDatabaseError);
    EXPECT_TRUE(dialogs->Calls().empty());
}
