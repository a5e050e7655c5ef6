// The SQL Server text of the program's own statements must be valid SQL. With
// no SQL Server at hand, the adapted text is prepared on an independent parser:
// an in-memory SQLite database holding the tables the statements read. SQLite
// does not know CONVERT(DATETIME, '...', style), the date literal of SQL
// Server; that call (and only that) is reduced to its quoted text before the
// statement is prepared.

#include "framework/BrevikUtilsSQL.h"
#include "sql_comandos.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

const char *const kTabelas[] = {
    "create table GER_DBVERSAO (VERSAO)",
    "create table GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR)",
    "create table GER_AGENDAMENTO (MENU, CONTADOR, FREQUENCIA)",
    "create table GER_EMPRESA (EMPRESA)",
    "create table GER_REVENDA (EMPRESA, REVENDA)",
    "create table GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO)",
    "create table GER_MARCA (MARCA)",
    "create table GER_ESTADO (UF)",
    "create table GER_TIPOVIA (TIPOVIA)",
    "create table GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO)",
    "create table GER_OBSERVACAO_PADRAO (EMPRESA, REVENDA, OBSERVACAO_PADRAO)",
    "create table GER_IMPRESSORA (EMPRESA, REVENDA, IMPRESSORA)",
    "create table GER_MOTIVO (EMPRESA, REVENDA, INATIVO_CONSULTAS, MOTIVO)",
    "create table GER_DOCUMENTO (EMPRESA, DESCRICAO)",
    "create table GER_FORMULARIO_CAPA (EMPRESA)",
    "create table GER_NFE_SERVIDOR (COD_SERVIDOR)",
    "create table FAT_TOLERANCIA (EMPRESA, REVENDA)",
    "create table FIN_CAIXA (EMPRESA, REVENDA, DES_CAIXA)",
    "create table FAT_CATEGORIA_CLIENTE (CATEGORIA, DES_CATEGORIA_CLIENTE)",
    "create table FAT_CLIENTE (CLIENTE, NOME)",
    "create table LOC_NOTAS_DESPESAS (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR_NOTA)",
    "create table GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO)",
    "create table GER_CST (IMPOSTO)",
    "create table FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO)",
    "create table FAT_ICMS_SIMPLES_NACIONAL (EMPRESA, REVENDA, ANO, MES)",
    "create table GER_USUARIO (USUARIO, NOME, LOGIN, STATUS, ATIVO)",
    "create table GER_USUARIO_REVENDA (USUARIO)",
    "create table GER_GRUPO (GRUPO, DES_GRUPO)",
    "create table GER_GRUPO_MENU (GRUPO, EMPRESA, REVENDA, MENU)",
    "create table GER_MENU (MENU)",
    "create table GER_USUARIO_MENU (EMPRESA, REVENDA, USUARIO, POP_UP, MENU)",
    "create table GER_FUNCAO_USUARIO (USUARIO, FUNCAO)",
    "create table GER_FUNCAO (FUNCAO, DES_FUNCAO, MODULOS)",
    "create table GER_USUARIO_ROMANEIO (EMPRESA, REVENDA, USUARIO)",
    "create table GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, USUARIO_APROV, APROVADO)",
    "create table GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO)",
    "create table GER_NUMERADOR (EMPRESA, REVENDA, TABELA, NUMERADOR)",
    "create table GER_LOG_ERRO (USUARIO)",
    "create table GER_LOG_CADASTROS (USUARIO, TIPO_OPERACAO)",
    "create table GER_LOG_CADASTROS_ITENS (LOG_CADASTROS)",
    "create table GER_LOG_SISTEMA (DTA_LOG, USUARIO, GERENTE, FUNCAO)",
    "create table VEI_HISTORICO_RESERVA (ID_HIST_RESERVA)",
    "create table PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE)",
    "create table OFI_PECA_PENDENTE (EMPRESA, REVENDA, ITEM_ESTOQUE)",
    "create table GER_PORTARIA (EMPRESA, REVENDA, OPERACAO, PROPOSTA)",
    "create table FAT_MOVIMENTO_IMPOSTOS (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM_ITEM)",
    "create table GER_OBJETIVO_DEPARTAMENTO (EMPRESA)",
    "create table GER_CUSTO_RENTABILIDADE (EMPRESA)",
    "create table GER_CUSTO_RENTABILIDADE_LOTE (EMPRESA)",
    // Parts, invoices and opening balances (the check statements and the
    // parts-selection datasets).
    "create table PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM, GRUPO, PRECO_PUBLICO_ATUAL, PRECO_GARANTIA, "
    "PRECO_ALTERNATIVO, PRECO_A_VISTA)",
    "create table PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, QTD_PEDIDA, DEMANDA_MEDIA)",
    "create table PEC_ITEM_ALTERNATIVO (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_REFERENCIADO, COD_REFERENCIA_MBB)",
    "create table PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE)",
    "create table PEC_PECAS_KIT (EMPRESA, ITEM_ESTOQUE, KIT, QUANTIDADE)",
    "create table PEC_TABELA_PRECO_ITEM (EMPRESA, TABELA, ITEM_ESTOQUE, PRECO)",
    "create table PEC_PARAMETRO (EMPRESA, REVENDA, PRECO_PUBLICO_ATUAL, PRECO_GARANTIA, PRECO_ALTERNATIVO, PRECO_A_VISTA)",
    "create table PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, QTD_CONTABIL, VAL_ESTOQUE)",
    "create table FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, TIPO_TRANSACAO, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, CONTADOR, STATUS, "
    "FATOPERACAO, FATOPERACAO_ORIGINAL, DTA_ENTRADA_SAIDA)",
    "create table FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, TIPO_TRANSACAO, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, CONTADOR, ITEM_ESTOQUE, "
    "QUANTIDADE, VAL_CUSTO_MEDIO, CALCULADO, DTA_MOVIMENTO)",
    "create table FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO)",
};

class SqlServerSintaxe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_nome = QStringLiteral("sql_sintaxe_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        for (const char *ddl : kTabelas)
            ASSERT_TRUE(q.exec(QString::fromLatin1(ddl))) << ddl << ": " << q.lastError().text().toStdString();
    }

    void TearDown() override
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_nome);
    }

    // Empty when SQLite prepares the statement, else its message.
    QString Prepara(QString sql)
    {
        static const QRegularExpression convert(QStringLiteral(R"(CONVERT\(DATETIME, ('[^']*'), \d+\))"),
                                                QRegularExpression::CaseInsensitiveOption);
        sql.replace(convert, QStringLiteral("\\1"));
        QSqlQuery q(QSqlDatabase::database(m_nome));
        if (q.prepare(sql))
            return QString();
        return q.lastError().text() + QStringLiteral(" in: ") + sql;
    }

    // The statement as a SQL Server dataset of the general modules opens it:
    // a designed statement with parameters is adapted with the price rewrite
    // forced when the module is bound; one without is adapted on open.
    static QString ComoSQLServer(const QString &sql)
    {
        return AdaptaSQLBanco(sql, QStringLiteral("SQLSERVER"), 1, sql.contains(u':'));
    }

    QString m_nome;
};

} // namespace

TEST_F(SqlServerSintaxe, CheckStatementsPrepare)
{
    // A month in the middle of the year and December (next month in the
    // following year).
    for (const QDate &mes : {QDate(2024, 5, 1), QDate(2023, 12, 1)}) {
        for (const QString &sql : {sql_teste::VerificacaoQuantidades(QStringLiteral("SQLSERVER"), 1, 2, mes.year(), mes.month()),
                                   sql_teste::VerificacaoCusto(QStringLiteral("SQLSERVER"), 1, 2, mes.year(), mes.month())}) {
            const QString adaptado = ComoSQLServer(sql);
            EXPECT_EQ(Prepara(adaptado).toStdString(), "");
            // Nothing in the check statements needs a dialect rewrite: only
            // blanks and the case of the aggregate names change.
            auto semBrancos = [](QString s) { return s.remove(u' ').toUpper().toStdString(); };
            EXPECT_EQ(semBrancos(adaptado), semBrancos(sql));
        }
    }
}

TEST_F(SqlServerSintaxe, CatalogueStatementsPrepare)
{
    for (const auto &c : sql_teste::CatalogoGeral()) {
        SCOPED_TRACE(c.dataset);
        EXPECT_EQ(Prepara(ComoSQLServer(c.sql)).toStdString(), "");
    }
}

// The rewrites that do change the text on SQL Server: the price columns as
// sub-selects (and under an aggregate, as a derived table), aggregates over
// correlated sub-selects, ON conditions, concatenation and type names.
TEST_F(SqlServerSintaxe, RewrittenShapesPrepare)
{
    const QString comandos[] = {
        QStringLiteral("select PIE.ITEM_ESTOQUE, PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_GARANTIA, PIE.PRECO_ALTERNATIVO, PIE.PRECO_A_VISTA "
                       "from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1 and PIE.PRECO_A_VISTA > 0 order by PIE.PRECO_PUBLICO_ATUAL"),
        QStringLiteral("select ITEM_ESTOQUE, PRECO_A_VISTA from PEC_ITEM_ESTOQUE where PRECO_A_VISTA > 0 order by ITEM_ESTOQUE"),
        QStringLiteral("select PIE.GRUPO, sum(PIE.PRECO_PUBLICO_ATUAL) TOTAL from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1 group by PIE.GRUPO"),
        QStringLiteral("select PIE.ITEM_ESTOQUE, max((select MI.DTA_MOVIMENTO from FAT_MOVIMENTO_ITEM MI where MI.EMPRESA = PIE.EMPRESA "
                       "and MI.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE)) ULTIMA from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1 group by "
                       "PIE.ITEM_ESTOQUE"),
        QStringLiteral("select PIR.ITEM_ESTOQUE, sum((select sum(MI.QUANTIDADE) from FAT_MOVIMENTO_ITEM MI where MI.EMPRESA = PIR.EMPRESA "
                       "and MI.REVENDA = PIR.REVENDA and MI.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE and MI.CALCULADO = 'F')) QTD from "
                       "PEC_ITEM_REVENDA PIR where PIR.EMPRESA = 1 group by PIR.ITEM_ESTOQUE"),
        QStringLiteral("select PIR.ITEM_ESTOQUE from PEC_ITEM_REVENDA PIR left join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = PIR.EMPRESA "
                       "and PIE.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE where PIR.REVENDA = 2"),
        QStringLiteral("select PIE.ITEM_ESTOQUE || ' - ' || PIE.DES_ITEM NOME from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1"),
        QStringLiteral("select cast(MC.DTA_ENTRADA_SAIDA as date) D, substr(MC.STATUS, 1, 1) S, current_date HOJE from FAT_MOVIMENTO_CAPA MC"),
    };
    for (const QString &sql : comandos) {
        const QString adaptado = ComoSQLServer(sql);
        SCOPED_TRACE(adaptado.toStdString());
        EXPECT_NE(adaptado, sql);
        EXPECT_EQ(Prepara(adaptado).toStdString(), "");
    }
}

// The check above has teeth: a text the adapter left broken does not prepare.
// The shapes listed here are known to come out broken from the adapter's
// rules; no statement of the program is written this way.
TEST_F(SqlServerSintaxe, KnownBrokenShapesAreRejected)
{
    EXPECT_NE(Prepara(QStringLiteral("select X.A from NAO_EXISTE X")).toStdString(), "");
    const struct {
        const char *por_que;
        QString sql;
    } conhecidos[] = {
        // The operand before "||" that ends a function call gets its cast
        // opened inside the call and closed after it.
        {"funcao antes de ||", QStringLiteral("select upper(PIE.DES_ITEM) || PIE.ITEM_ESTOQUE_PUB NOME from PEC_ITEM_ESTOQUE PIE")},
        // A plain JOIN (no LEFT/RIGHT/INNER/FULL) followed by another ON: the
        // next condition is glued to its ON keyword.
        {"join sem tipo", QStringLiteral("select A.EMPRESA from GER_EMPRESA A join GER_REVENDA B on B.EMPRESA = A.EMPRESA join GER_MARCA C "
                                         "on C.MARCA = B.REVENDA")},
        // A price column as a function argument followed by a comma keeps
        // its alias inside the call.
        {"preco como argumento", QStringLiteral("select coalesce(PIE.PRECO_ALTERNATIVO, 0) P from PEC_ITEM_ESTOQUE PIE")},
    };
    for (const auto &c : conhecidos) {
        SCOPED_TRACE(c.por_que);
        EXPECT_NE(Prepara(ComoSQLServer(c.sql)).toStdString(), "");
    }
}
