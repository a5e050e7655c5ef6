// The parts library's default item closing: next month's opening balance of
// the item written from this month's opening and the movements the
// stock-composition quantity check counts, month by month up to the
// session's processing month (31/03/2025). Item 300, company 1, dealership 1.
#include "ContaComandosFirebird.h"
#include "TestDatabase.h"

#include "platform/companion/TaviraGeral01.h"
#include "platform/companion/TaviraPecas01.h"
#include "platform/data/CacheComandos.h"
#include "platform/data/DBErrors.h"
#include "platform/data/SqlExpr.h"
#include "platform/data/SqlMonitor.h"
#include "platform/rtl/DateTime.h"

#include <QSqlQuery>

#include <tuple>

#include <gtest/gtest.h>

namespace {

class EncerramentoItemPadrao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        conn.UseDatabase(db.database());
        TContextoTavira contexto;
        contexto.DataHora = [](bool, bool) {
            return rtl::EncodeDateTime(2025, 3, 31, 16, 0, 0, 0);
        };
        pecas.AtualizaTAplicacaoPecas01(contexto, &conn, 0);
        db.load({
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E01', 'E', 'N')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S01', 'S', 'N')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('SS', 'S', 'S')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('EP', 'E', 'P')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('ED', 'E', 'D')",
            "insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, QTD_CONTABIL, VAL_ESTOQUE) "
            "values (1, 1, 300, 2025, 1, 5, 50.00)",
            "insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, QTD_CONTABIL, VAL_ESTOQUE) "
            "values (1, 1, 300, 2025, 3, 99, 999.00)",
        });
        // Counted.
        Movimento(1, "E01", "2025-01-15 08:00", 10, 100);
        Movimento(2, "S01", "2025-01-31 23:59:59", 3, 30);
        Movimento(3, "S01", "2025-03-31 15:00", 4, 40);
        // Not counted.
        Movimento(4, "E01", "2025-01-20", 7, 70, "C");           // cancelled
        Movimento(5, "SS", "2025-01-20", 1, 10);                 // an 'S' exit
        Movimento(6, "EP", "2025-01-20", 2, 20);                 // a 'P' entry
        Movimento(7, "E01", "2025-01-20", 6, 60, "F", "N");      // not calculated
        Movimento(8, "ED", "2025-01-20", 1, 10, "F", "F", 5005); // return of the 'S' exit
        Movimento(9, "E01", "2025-01-20", 8, 80, "F", "F", 0, 301); // another item
    }

    void Movimento(int numero, const char *tipo, const char *data, double quantidade, double valor,
                   const char *status = "F", const char *calculado = "F", int original = 0, int item = 300)
    {
        const QString n = QString::number(numero);
        db.exec(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                               "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, STATUS, "
                               "FATOPERACAO, FATOPERACAO_ORIGINAL) values (1, 1, %1, '1', '%2', 1, '%3', '%4', %5, %6)")
                    .arg(n, QLatin1String(tipo), QLatin1String(data), QLatin1String(status),
                         QString::number(5000 + numero), QString::number(original)));
        db.exec(QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                               "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, "
                               "VAL_CUSTO_MEDIO, CALCULADO) values (1, 1, %1, '1', '%2', 1, 1, %3, %4, %5, '%6')")
                    .arg(n, QLatin1String(tipo), QString::number(item), QString::number(quantidade),
                         QString::number(valor), QLatin1String(calculado)));
    }

    // "year/month quantity value" of every opening balance of item 300.
    QStringList Saldos()
    {
        QSqlQuery q(db.database());
        q.exec(QStringLiteral("select ANO, MES, QTD_CONTABIL, VAL_ESTOQUE from PEC_ESTOQUEINICIAL "
                              "where EMPRESA = 1 and REVENDA = 1 and ITEM_ESTOQUE = 300 order by ANO, MES"));
        QStringList r;
        while (q.next())
            r << QStringLiteral("%1/%2 %3 %4")
                     .arg(q.value(0).toInt())
                     .arg(q.value(1).toInt())
                     .arg(q.value(2).toDouble())
                     .arg(q.value(3).toDouble(), 0, 'f', 2);
        return r;
    }

    TestDatabase db;
    TSQLConnection conn;
    TTaviraPecas01Padrao pecas;
};

} // namespace

TEST_F(EncerramentoItemPadrao, SaldosIniciaisAteOMesDeProcessamento)
{
    EXPECT_TRUE(pecas.LancaEncerramentoItem(1, 1, 300, rtl::EncodeDate(2025, 1, 15), 0, false));
    const QStringList esperados = {"2025/1 5 50.00", "2025/2 12 120.00", "2025/3 12 120.00",
                                   "2025/4 8 80.00"};
    EXPECT_EQ(Saldos(), esperados);
    // Again: the rows are updated, never doubled.
    EXPECT_TRUE(pecas.LancaEncerramentoItem(1, 1, 300, rtl::EncodeDate(2025, 1, 15), 0, true));
    EXPECT_EQ(Saldos(), esperados);
    EXPECT_EQ(db.scalar("select count(*) from PEC_ESTOQUEINICIAL where ITEM_ESTOQUE = 301").toInt(), 0);

    // A start after the processing month closes nothing.
    db.exec("delete from PEC_ESTOQUEINICIAL where MES = 4");
    EXPECT_TRUE(pecas.LancaEncerramentoItem(1, 1, 300, rtl::EncodeDate(2025, 4, 1), 0, false));
    EXPECT_EQ(Saldos().size(), 3);
}

// From a later month on, only the months from there are closed; an item
// without any opening starts at 0.
TEST_F(EncerramentoItemPadrao, DoMesInformadoEmDiante)
{
    EXPECT_TRUE(pecas.LancaEncerramentoItem(1, 1, 300, rtl::EncodeDate(2025, 3, 2), 0, false));
    EXPECT_EQ(Saldos(), (QStringList{"2025/1 5 50.00", "2025/3 99 999.00", "2025/4 95 959.00"}));
    EXPECT_TRUE(pecas.LancaEncerramentoItem(1, 1, 301, rtl::EncodeDate(2025, 1, 1), 0, false));
    EXPECT_DOUBLE_EQ(db.scalar("select QTD_CONTABIL from PEC_ESTOQUEINICIAL where ITEM_ESTOQUE = 301 "
                               "and ANO = 2025 and MES = 4").toDouble(), 8);
}

// The writes belong to the caller's open transaction: its rollback takes
// them back.
TEST_F(EncerramentoItemPadrao, DentroDaTransacaoDoChamador)
{
    TDBXTransaction *tr = conn.BeginTransaction();
    EXPECT_TRUE(pecas.LancaEncerramentoItem(1, 1, 300, rtl::EncodeDate(2025, 1, 15), 0, false));
    conn.RollbackFreeAndNil(tr);
    EXPECT_EQ(Saldos(), (QStringList{"2025/1 5 50.00", "2025/3 99 999.00"}));
}

TEST_F(EncerramentoItemPadrao, SemConexaoOuComErro)
{
    TTaviraPecas01Padrao semConexao;
    EXPECT_FALSE(semConexao.LancaEncerramentoItem(1, 1, 300, rtl::EncodeDate(2025, 1, 15), 0, false));

    db.exec("drop table PEC_ESTOQUEINICIAL");
    EXPECT_THROW(pecas.LancaEncerramentoItem(1, 1, 300, rtl::EncodeDate(2025, 1, 15), 0, false),
                 EDatabaseError);
}

TEST_F(EncerramentoItemPadrao, ComandosPassamPeloRastreioComSeusValores)
{
    TSQLMonitor monitor;
    monitor.SetSQLConnection(&conn);
    monitor.SetActive(true);
    const long antes = ContagemFirebird().Executados;
    EXPECT_TRUE(pecas.LancaEncerramentoItem(1, 1, 300, rtl::EncodeDate(2025, 1, 15), 0, false));
    const QStringList &trace = monitor.TraceList();
    // Every statement the engine ran is traced, each with its values in place.
    EXPECT_EQ(ContagemFirebird().Executados - antes, trace.size());
    ASSERT_FALSE(trace.isEmpty());
    for (const QString &linha : trace)
        EXPECT_FALSE(linha.contains(u'?')) << linha.toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral(
        "select QTD_CONTABIL, VAL_ESTOQUE from PEC_ESTOQUEINICIAL"
        " where EMPRESA = 1 and REVENDA = 1 and ITEM_ESTOQUE = 300 and ANO = 2025 and MES = 1")))
        << trace.join(u'\n').toStdString();

    // What the trace shows runs by itself, with the same result.
    const QStringList saldos = Saldos();
    db.exec(QStringLiteral("delete from PEC_ESTOQUEINICIAL where ANO = 2025 and MES in (2, 4)"));
    db.exec(QStringLiteral("update PEC_ESTOQUEINICIAL set QTD_CONTABIL = 99, VAL_ESTOQUE = 999"
                           " where ANO = 2025 and MES = 3"));
    QSqlQuery q(db.database());
    for (const QString &linha : trace)
        ASSERT_TRUE(q.exec(linha)) << linha.toStdString() << q.lastError().text().toStdString();
    EXPECT_EQ(Saldos(), saldos);
}

// Inside a transaction each of the closing's statements is prepared once and
// run again with the next month's values; the balances are those the
// statements prepared each time write, and the trace is the same.
TEST_F(EncerramentoItemPadrao, CadaComandoPreparadoUmaVezNaTransacao)
{
    auto fecha = [&](bool formas) {
        SetFormasPreparadas(conn, formas);
        TSQLMonitor monitor;
        monitor.SetSQLConnection(&conn);
        monitor.SetActive(true);
        TDBXTransaction *tr = conn.BeginTransaction();
        const TContagemFirebird antes = ContagemFirebird();
        EXPECT_TRUE(pecas.LancaEncerramentoItem(1, 1, 300, rtl::EncodeDate(2025, 1, 15), 0, false));
        const long preparados = ContagemFirebird().Preparados - antes.Preparados;
        const QStringList saldos = Saldos();
        conn.RollbackFreeAndNil(tr);
        SetFormasPreparadas(conn, true);
        return std::make_tuple(saldos, monitor.TraceList(), preparados);
    };
    const auto [saldosTexto, traceTexto, preparadosTexto] = fecha(false);
    const auto [saldos, trace, preparados] = fecha(true);
    EXPECT_EQ(saldos, saldosTexto);
    EXPECT_EQ(trace, traceTexto);
    // Three months: a statement of each kind prepared once, not per month.
    EXPECT_EQ(preparadosTexto, trace.size());
    EXPECT_LE(preparados, 4);
    EXPECT_EQ(Saldos(), (QStringList{"2025/1 5 50.00", "2025/3 99 999.00"}));
}
