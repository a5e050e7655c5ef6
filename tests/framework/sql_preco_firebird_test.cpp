// The price rewrite on a real Firebird database: a stock item priced by the
// dealership's price table reads the table's price; an item the table does
// not hold, or a dealership without a price table, reads the item's own
// column.

#include "framework/BrevikUtilsSQL.h"
#include "sql_comandos.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <map>

namespace {

class SqlPrecoFirebird : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Dealership 2 of company 1 prices each kind from its own table;
        // dealership 3 names a public-price table that holds no item.
        db.load({
            QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, PRECO_PUBLICO_ATUAL, PRECO_GARANTIA, PRECO_ALTERNATIVO, "
                           "PRECO_A_VISTA) values (1, 2, 10, 20, 30, 40)"),
            QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, PRECO_PUBLICO_ATUAL) values (1, 3, 11)"),
            // Company 2 has a table 10 too: its prices must not reach company 1.
            QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, PRECO_PUBLICO_ATUAL) values (2, 2, 10)"),
            QStringLiteral("insert into PEC_TABELA_PRECO_ITEM (EMPRESA, TABELA, ITEM_ESTOQUE, PRECO) values (1, 10, 100, 55.50)"),
            QStringLiteral("insert into PEC_TABELA_PRECO_ITEM (EMPRESA, TABELA, ITEM_ESTOQUE, PRECO) values (1, 20, 100, 66.60)"),
            QStringLiteral("insert into PEC_TABELA_PRECO_ITEM (EMPRESA, TABELA, ITEM_ESTOQUE, PRECO) values (1, 30, 100, 77.70)"),
            QStringLiteral("insert into PEC_TABELA_PRECO_ITEM (EMPRESA, TABELA, ITEM_ESTOQUE, PRECO) values (1, 40, 100, 88.80)"),
            QStringLiteral("insert into PEC_TABELA_PRECO_ITEM (EMPRESA, TABELA, ITEM_ESTOQUE, PRECO) values (2, 10, 200, 999.00)"),
            QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_GARANTIA, PRECO_ALTERNATIVO, "
                           "PRECO_A_VISTA) values (1, 100, 40.00, 41.00, 42.00, 43.00)"),
            QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_GARANTIA, PRECO_ALTERNATIVO, "
                           "PRECO_A_VISTA) values (1, 200, 70.00, 71.00, 72.00, 73.00)"),
            QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL) values (2, 200, 5.00)"),
        });
    }

    // Item -> value of the first column, with the statement adapted for
    // Firebird and the dealership given.
    std::map<int, double> Precos(const QString &sql, int revenda, QString *nomeColuna = nullptr)
    {
        QSqlQuery q(db.database());
        const QString adaptado = AdaptaSQLBanco(sql, QStringLiteral("INTERBASE"), revenda, false);
        EXPECT_NE(adaptado, sql);
        std::map<int, double> r;
        if (!q.exec(adaptado)) {
            ADD_FAILURE() << q.lastError().text().toStdString() << " in: " << adaptado.toStdString();
            return r;
        }
        if (nomeColuna)
            *nomeColuna = q.record().fieldName(0);
        while (q.next())
            r[q.value(1).toInt()] = q.value(0).toDouble();
        return r;
    }

    TestDatabase db;
};

} // namespace

TEST_F(SqlPrecoFirebird, TablePriceWhenTheTableHoldsTheItemElseOwnColumn)
{
    const struct {
        const char *coluna;
        int revenda;
        double item100;
        double item200;
    } casos[] = {
        {"PRECO_PUBLICO_ATUAL", 2, 55.50, 70.00},
        {"PRECO_GARANTIA", 2, 66.60, 71.00},
        {"PRECO_ALTERNATIVO", 2, 77.70, 72.00},
        {"PRECO_A_VISTA", 2, 88.80, 73.00},
        // A price table without the item, and a dealership without parameters.
        {"PRECO_PUBLICO_ATUAL", 3, 40.00, 70.00},
        {"PRECO_A_VISTA", 3, 43.00, 73.00},
        {"PRECO_PUBLICO_ATUAL", 9, 40.00, 70.00},
    };
    for (const auto &c : casos) {
        const QString coluna = QString::fromLatin1(c.coluna);
        SCOPED_TRACE(coluna.toStdString() + " revenda " + std::to_string(c.revenda));
        QString nome;
        const auto precos = Precos(QStringLiteral("select PIE.%1, PIE.ITEM_ESTOQUE from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1 "
                                                  "order by PIE.ITEM_ESTOQUE")
                                       .arg(coluna),
                                   c.revenda, &nome);
        EXPECT_EQ(nome.toUpper().toStdString(), coluna.toStdString());
        ASSERT_EQ(precos.size(), 2u);
        EXPECT_DOUBLE_EQ(precos.at(100), c.item100);
        EXPECT_DOUBLE_EQ(precos.at(200), c.item200);
    }
}

// In a WHERE clause the rewritten column filters on the dealership's price.
TEST_F(SqlPrecoFirebird, FilterUsesTheDealershipPrice)
{
    const QString sql = QStringLiteral(
        "select PRECO_A_VISTA, ITEM_ESTOQUE from PEC_ITEM_ESTOQUE where EMPRESA = 1 and PRECO_A_VISTA > 80 order by ITEM_ESTOQUE");
    const auto revenda2 = Precos(sql, 2);
    ASSERT_EQ(revenda2.size(), 1u);
    EXPECT_DOUBLE_EQ(revenda2.at(100), 88.80);
    EXPECT_TRUE(Precos(sql, 9).empty());
}

// A literal that names a price column is a value: the statement reads the
// dealership's price for the column and gives the literal back as it was.
TEST_F(SqlPrecoFirebird, PriceColumnNamedInALiteralStaysText)
{
    const QString sql = QStringLiteral("select PIE.PRECO_A_VISTA, PIE.ITEM_ESTOQUE, 'PIE.PRECO_A_VISTA, PRECO_GARANTIA , x' R "
                                       "from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1 and PIE.ITEM_ESTOQUE = 100");
    QSqlQuery q(db.database());
    const QString adaptado = AdaptaSQLBanco(sql, QStringLiteral("INTERBASE"), 2, false);
    ASSERT_TRUE(q.exec(adaptado)) << q.lastError().text().toStdString() << " in: " << adaptado.toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 88.80);
    EXPECT_EQ(q.value(2).toString().trimmed(), QStringLiteral("PIE.PRECO_A_VISTA, PRECO_GARANTIA , x"));  // CHAR, padded
}

// The parts-selection datasets of the catalogue read the public price as
// PRECO and the alternative price: bound with the rewrite forced, as their
// modules bind them, they read the dealership's table prices.
TEST_F(SqlPrecoFirebird, CatalogueStatementsReadTheTablePrice)
{
    db.load({
        QStringLiteral("insert into PEC_ITEM_ALTERNATIVO (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_REFERENCIADO) values (1, 300, 100)"),
        QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE) values (1, 2, 100)"),
        QStringLiteral("insert into PEC_PECAS_KIT (EMPRESA, ITEM_ESTOQUE, KIT, QUANTIDADE) values (1, 500, 7, 2)"),
        QStringLiteral("insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 500, 100)"),
    });
    std::map<QString, QString> comandos;
    for (const auto &c : sql_teste::CatalogoGeral())
        comandos[QString::fromLatin1(c.dataset)] = c.sql;

    for (const int revenda : {2, 9}) {
        SCOPED_TRACE("revenda " + std::to_string(revenda));
        const double publico = revenda == 2 ? 55.50 : 40.00;
        const double alternativo = revenda == 2 ? 77.70 : 42.00;

        QSqlQuery alt(db.database());
        ASSERT_TRUE(alt.prepare(AdaptaSQLBanco(comandos.at(QStringLiteral("cdsAlternativa")), QStringLiteral("INTERBASE"), revenda, true)))
            << alt.lastError().text().toStdString();
        alt.bindValue(QStringLiteral(":Empresa"), 1);
        alt.bindValue(QStringLiteral(":Item_Estoque"), 300);
        ASSERT_TRUE(alt.exec()) << alt.lastError().text().toStdString();
        ASSERT_TRUE(alt.next());
        EXPECT_DOUBLE_EQ(alt.value(QStringLiteral("PRECO")).toDouble(), publico);
        EXPECT_DOUBLE_EQ(alt.value(QStringLiteral("PRECO_ALTERNATIVO")).toDouble(), alternativo);

        QSqlQuery kit(db.database());
        ASSERT_TRUE(kit.prepare(AdaptaSQLBanco(comandos.at(QStringLiteral("cdsKitCon")), QStringLiteral("INTERBASE"), revenda, true)))
            << kit.lastError().text().toStdString();
        kit.bindValue(QStringLiteral(":Empresa"), 1);
        kit.bindValue(QStringLiteral(":Kit"), 7);
        ASSERT_TRUE(kit.exec()) << kit.lastError().text().toStdString();
        ASSERT_TRUE(kit.next());
        EXPECT_EQ(kit.value(QStringLiteral("IE_ITEM_ESTOQUE")).toInt(), 100);
        EXPECT_DOUBLE_EQ(kit.value(QStringLiteral("PRECO")).toDouble(), publico);

        // The field-preparation statement returns no row but must run.
        QSqlQuery campos(db.database());
        const QString sql = AdaptaSQLBanco(comandos.at(QStringLiteral("cdsAlternativa (campos)")), QStringLiteral("INTERBASE"), revenda, false);
        ASSERT_TRUE(campos.exec(sql)) << campos.lastError().text().toStdString();
        EXPECT_FALSE(campos.next());
        EXPECT_GE(campos.record().indexOf(QStringLiteral("PRECO_ALTERNATIVO")), 0);
    }
}
