// db/upgrade/fat_movimento_item_estorno_pedido.sql run through isql as a
// dealership runs it, on a database without FAT_MOVIMENTO_ITEM's
// QTD_BAIXA_PEDIDO and QTD_LIBERADA_PEDIDA, with one of them, or with both: it
// leaves both there as NUMERIC(15,4), and running it again changes nothing.
// db/upgrade/pec_chegada_pendente.sql likewise creates PEC_CHEGADA_PENDENTE as
// the tests' schema has it, once.
#include "support/CaminhosTeste.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

QString Script(const char *nome = "fat_movimento_item_estorno_pedido.sql")
{
    return QDir(caminhos::PastaFontes()).filePath(QStringLiteral("db/upgrade/") + QLatin1String(nome));
}

// isql's exit status and what it printed.
std::pair<int, QString> RodaIsql(const QString &banco, const QString &script = Script())
{
    const QString isql = qEnvironmentVariableIsEmpty("DMS_ISQL") ? QStringLiteral("isql-fb")
                                                                  : qEnvironmentVariable("DMS_ISQL");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), TestDatabase::userName(),
                   QStringLiteral("-password"), TestDatabase::password(), banco, QStringLiteral("-i"), script});
    if (!p.waitForStarted(30000) || !p.waitForFinished(120000))
        return {-1, p.errorString()};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// "COLUNA precision,scale" of the two columns the database has.
QStringList ColunasDaTabela(TestDatabase &db)
{
    QStringList r;
    QSqlQuery q(db.database());
    EXPECT_TRUE(q.exec(QStringLiteral(
        "select trim(RF.RDB$FIELD_NAME) || ' ' || F.RDB$FIELD_PRECISION || ',' || (-F.RDB$FIELD_SCALE)"
        "  from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
        " where RF.RDB$RELATION_NAME = 'FAT_MOVIMENTO_ITEM'"
        "   and RF.RDB$FIELD_NAME in ('QTD_BAIXA_PEDIDO', 'QTD_LIBERADA_PEDIDA')"
        " order by 1")));
    while (q.next())
        r << q.value(0).toString();
    return r;
}

} // namespace

class AtualizacaoEstornoPedido : public ::testing::TestWithParam<std::vector<const char *>>
{
};

TEST_P(AtualizacaoEstornoPedido, AcrescentaSoAsColunasQueFaltam)
{
    TestDatabase db;
    const QStringList existentes = ColunasDaTabela(db);
    for (const QString &c : existentes)
        db.exec(QStringLiteral("alter table FAT_MOVIMENTO_ITEM drop ") + c.section(QLatin1Char(' '), 0, 0));
    for (const char *c : GetParam())
        db.exec(QStringLiteral("alter table FAT_MOVIMENTO_ITEM add %1 NUMERIC(15,4)").arg(QLatin1String(c)));
    db.exec(QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, ORDEM, QUANTIDADE) values (1, 1, 1001, '1', 'E01', 1, 1, 5)"));

    // The embedded engine serves one process: isql opens the file alone.
    QSqlDatabase conexao = db.database();
    conexao.close();
    for (int vez = 1; vez <= 2; ++vez) {
        const auto [status, saida] = RodaIsql(db.path());
        EXPECT_EQ(status, 0) << "run " << vez << ": " << saida.toStdString();
    }
    ASSERT_TRUE(conexao.open());

    EXPECT_EQ(ColunasDaTabela(db), QStringList({"QTD_BAIXA_PEDIDO 15,4", "QTD_LIBERADA_PEDIDA 15,4"}));
    // The rows already there keep theirs and read null in the new columns.
    EXPECT_EQ(db.scalar("select count(*) from FAT_MOVIMENTO_ITEM where QUANTIDADE = 5 and QTD_BAIXA_PEDIDO is null "
                        "and QTD_LIBERADA_PEDIDA is null")
                  .toInt(),
              1);
}

INSTANTIATE_TEST_SUITE_P(Casos, AtualizacaoEstornoPedido,
                         ::testing::Values(std::vector<const char *>{},
                                           std::vector<const char *>{"QTD_LIBERADA_PEDIDA"},
                                           std::vector<const char *>{"QTD_BAIXA_PEDIDO", "QTD_LIBERADA_PEDIDA"}),
                         [](const ::testing::TestParamInfo<std::vector<const char *>> &i) {
                             return std::string(i.index == 0 ? "SemNenhuma" : i.index == 1 ? "SoUma" : "ComAsDuas");
                         });

namespace {

// PEC_CHEGADA_PENDENTE's columns with their types, and its indexes with their
// columns; empty without the table.
QStringList EstruturaRegistro(TestDatabase &db)
{
    QStringList r;
    QSqlQuery q(db.database());
    EXPECT_TRUE(q.exec(QStringLiteral(
        "select trim(RF.RDB$FIELD_NAME) || ' ' || F.RDB$FIELD_TYPE || ' ' || coalesce(F.RDB$FIELD_PRECISION, 0) || "
        "',' || (-F.RDB$FIELD_SCALE) || ' ' || coalesce(F.RDB$FIELD_LENGTH, 0) || ' ' || "
        "coalesce(RF.RDB$NULL_FLAG, 0)"
        "  from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
        " where RF.RDB$RELATION_NAME = 'PEC_CHEGADA_PENDENTE' order by RF.RDB$FIELD_POSITION")));
    while (q.next())
        r << q.value(0).toString();
    EXPECT_TRUE(q.exec(QStringLiteral(
        "select coalesce(I.RDB$INDEX_TYPE, 0) || ' ' || trim(S.RDB$FIELD_NAME)"
        "  from RDB$INDICES I join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"
        " where I.RDB$RELATION_NAME = 'PEC_CHEGADA_PENDENTE'"
        " order by I.RDB$UNIQUE_FLAG, I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION")));
    while (q.next())
        r << q.value(0).toString();
    return r;
}

} // namespace

// On a database without the table, run twice: the table and its indexes as
// the schema has them; the second run leaves a row written in between.
TEST(AtualizacaoChegadaPendente, CriaATabelaUmaVez)
{
    TestDatabase db;
    const QStringList esquema = EstruturaRegistro(db);
    if (esquema.isEmpty())
        GTEST_SKIP() << "database built without PEC_CHEGADA_PENDENTE";
    db.exec(QStringLiteral("drop table PEC_CHEGADA_PENDENTE"));
    ASSERT_TRUE(EstruturaRegistro(db).isEmpty());

    QSqlDatabase conexao = db.database();
    conexao.close();
    auto [status, saida] = RodaIsql(db.path(), Script("pec_chegada_pendente.sql"));
    ASSERT_EQ(status, 0) << saida.toStdString();
    ASSERT_TRUE(conexao.open());
    EXPECT_EQ(EstruturaRegistro(db), esquema);
    db.exec(QStringLiteral("insert into PEC_CHEGADA_PENDENTE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, SEQUENCIA, REVENDA_PENDENTE, CONTATO, ITEM_ESTOQUE, "
                           "CONTADOR_PENDENTE) values (1, 1, 1001, '1', 'E01', 1, 1, 0, 0, 0, 0)"));

    conexao.close();
    std::tie(status, saida) = RodaIsql(db.path(), Script("pec_chegada_pendente.sql"));
    EXPECT_EQ(status, 0) << saida.toStdString();
    ASSERT_TRUE(conexao.open());
    EXPECT_EQ(EstruturaRegistro(db), esquema);
    EXPECT_EQ(db.scalar("select count(*) from PEC_CHEGADA_PENDENTE").toInt(), 1);
}
