// The moving weighted average of the stock's ICMS values on a Firebird
// database: the month's replay, the rows it stores and the ones it leaves,
// the opening averages, the three logs and the failures.
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Windows1252.h"
#include "server/udmFuncoesGeraisServer.h"
#include "support/SessaoFirebird.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One stored average row. The numbers are kept as two-decimal text, so list comparisons are free
// of floating-point noise.
struct Linha
{
    int item;
    QString dia;        // yyyy-mm-dd
    QString icms, st, base, fcp;
    QString historico;
    // Compares every field; this is what the EXPECT_EQ checks on whole lists use.
    bool operator==(const Linha &o) const
    {
        return item == o.item && dia == o.dia && icms == o.icms && st == o.st && base == o.base
               && fcp == o.fcp && historico == o.historico;
    }
};

// Lets gtest print a differing row readably.
void PrintTo(const Linha &l, std::ostream *os)
{
    *os << l.item << " " << l.dia.toStdString() << " " << l.icms.toStdString() << " "
        << l.st.toStdString() << " " << l.base.toStdString() << " " << l.fcp.toStdString()
        << " [" << l.historico.toStdString() << "]";
}

// One invoice line: totals of the item row (the statement divides by the
// quantity).
struct Nota
{
    int numero;
    QString tipo;        // transaction type
    QString momento;     // 'yyyy-mm-dd hh:mm'
    int item;
    double quantidade;
    // Invoice totals, divided by the quantity by the statement under test.
    double icms = 0, retido = 0, baseRetido = 0, fcp = 0;
    // 0 is stored as null by Insere. A return's fatoperacaoOriginal names the fatoperacao of the
    // purchase it cancels.
    int fatoperacao = 0, fatoperacaoOriginal = 0;
};

// SP uses the average and RJ does not. The transaction types cover entries of subtype N, A and D
// and exits of N and D. The February row for item 100 holds the averages before March.
class MediaMovel : public SessaoFirebird
{
protected:
    void SetUp() override
    {
        IniciaSessao(db.path(), 1, 1);
        // SP is the state marked 'S' in GER_ESTADO below.
        aplicacao.SetUFRevenda(QStringLiteral("SP"));
        conexao->SQLConnection->Open();
        db.load({
            QStringLiteral("insert into GER_ESTADO (UF, USA_MEDIA_MOVEL_PONDERADA) values ('SP', 'S')"),
            QStringLiteral("insert into GER_ESTADO (UF, USA_MEDIA_MOVEL_PONDERADA) values ('RJ', 'N')"),
            QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E01', 'E', 'N')"),
            QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E02', 'E', 'A')"),
            QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E03', 'E', 'D')"),
            QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S21', 'S', 'N')"),
            QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S05', 'S', 'D')"),
            QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 100, 'FILTRO-100')"),
            QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 200, 'VELA-200')"),
            QStringLiteral("insert into EFD_MEDIA_MOVEL_PONDERADA (EMPRESA, REVENDA, ITEM_ESTOQUE, DTA_OPERACAO,"
                           " VL_UNIT_ICMS_OP_ESTOQUE, VL_UNIT_ICMS_ST_ESTOQUE, VL_BASE_ICMS_ST_ESTOQUE,"
                           " VL_UNIT_FCP_ICMS_ST_ESTOQUE, HISTORICO) values (1, 1, 100, '2025-02-28', 1, 2, 10, 0.2, ' anterior')"),
        });
        // Created after the data is loaded, and destroyed before the session ends in TearDown.
        modulo = std::make_unique<TdmFuncoesGeraisServer>(nullptr);
    }
    void TearDown() override
    {
        modulo.reset();
        EncerraSessao();
    }

    // Opening balance of the given item for March 2025.
    void SaldoInicial(int item, double quantidade)
    {
        db.exec(QStringLiteral("insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, QTD_CONTABIL)"
                               " values (1, 1, %1, 2025, 3, %2)")
                    .arg(item)
                    .arg(quantidade));
    }

    void Insere(const Nota &n)
    {
        // Turns 0 into SQL null for the optional fatoperacao columns.
        auto opcional = [](int v) { return v ? QString::number(v) : QStringLiteral("null"); };
        db.exec(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                               " TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, STATUS, FATOPERACAO, FATOPERACAO_ORIGINAL)"
                               " values (1, 1, %1, '1', '%2', 1, '%3', 'F', %4, %5)")
                    .arg(n.numero)
                    .arg(n.tipo, n.momento, opcional(n.fatoperacao), opcional(n.fatoperacaoOriginal)));
        // One item line per invoice, with the same key as the header row above.
        db.exec(QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                               " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, ORDEM_TRANSACAO, QUANTIDADE, VAL_ICMS,"
                               " VAL_ICMS_RETIDO, VAL_BASE_ICM_RETIDO, VAL_FCP_ST)"
                               " values (1, 1, %1, '1', '%2', 1, 1, %3, 1, %4, %5, %6, %7, %8)")
                    .arg(n.numero)
                    .arg(n.tipo)
                    .arg(n.item)
                    .arg(n.quantidade)
                    .arg(n.icms)
                    .arg(n.retido)
                    .arg(n.baseRetido)
                    .arg(n.fcp));
    }

    void Calcula(int item, const QString &caminhoLog = QString())
    {
        // Both dates are 10 March, yet rows for 5 and 31 March are stored: the whole month is
        // replayed.
        modulo->CalculaMediaMovelPonderada(1, 1, item, rtl::EncodeDate(2025, 3, 10),
                                           rtl::EncodeDate(2025, 3, 10), caminhoLog);
    }

    QList<Linha> Gravadas()
    {
        QSqlQuery q(db.database());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "select ITEM_ESTOQUE, DTA_OPERACAO, VL_UNIT_ICMS_OP_ESTOQUE, VL_UNIT_ICMS_ST_ESTOQUE,"
            " VL_BASE_ICMS_ST_ESTOQUE, VL_UNIT_FCP_ICMS_ST_ESTOQUE, HISTORICO"
            " from EFD_MEDIA_MOVEL_PONDERADA order by ITEM_ESTOQUE, DTA_OPERACAO")))
            << q.lastError().text().toStdString();
        QList<Linha> linhas;
        // Rounded to two decimals, so 0.225 is read back as "0.23".
        auto v = [&q](int i) { return QString::number(q.value(i).toDouble(), 'f', 2); };
        while (q.next())
            linhas << Linha{q.value(0).toInt(), q.value(1).toDate().toString(Qt::ISODate),
                            v(2), v(3), v(4), v(5), q.value(6).toString()};
        return linhas;
    }

    // The movements of the purchase, sale and late purchase of item 100.
    void MovimentosDeMarco()
    {
        // Purchase 501: 10 units at 3,00 ICMS, 4,00 ST, 20,00 ST base and 0,40 FCP each. Sale 777
        // takes 5. Purchase 502 adds 5 at 5,00 ICMS.
        Insere({501, QStringLiteral("E01"), QStringLiteral("2025-03-05 10:00"), 100, 10, 30, 40, 200, 4});
        Insere({777, QStringLiteral("S21"), QStringLiteral("2025-03-05 15:30"), 100, 5});
        Insere({502, QStringLiteral("E01"), QStringLiteral("2025-03-31 23:30"), 100, 5, 25});
    }

    const Linha anterior{100, QStringLiteral("2025-02-28"), QStringLiteral("1.00"), QStringLiteral("2.00"),
                         QStringLiteral("10.00"), QStringLiteral("0.20"), QStringLiteral(" anterior")};
    std::unique_ptr<TdmFuncoesGeraisServer> modulo;
};

TEST_F(MediaMovel, ReplaysTheMonthOneRowPerItemAndDay)
{
    SaldoInicial(100, 10);
    MovimentosDeMarco();
    // March 5 from balance 10 at 1/2/10/0.2: ICMS (10x1+10x3)/20 = 2.00, and the sale leaves the
    // averages at balance 15. March 31: ICMS (15x2+5x5)/20 = 2.75 and FCP 15x0.3/20 = 0.225, read
    // back as 0.23.
    const QList<Linha> esperadas{
        anterior,
        {100, QStringLiteral("2025-03-05"), QStringLiteral("2.00"), QStringLiteral("3.00"), QStringLiteral("15.00"),
         QStringLiteral("0.30"), QStringLiteral(" 501(E01 +10 Sld:20) 777(S21 -5 Sld:15)")},
        {100, QStringLiteral("2025-03-31"), QStringLiteral("2.75"), QStringLiteral("2.25"), QStringLiteral("11.25"),
         QStringLiteral("0.23"), QStringLiteral(" 502(E01 +5 Sld:20)")},
    };
    Calcula(100);
    EXPECT_EQ(Gravadas(), esperadas);
    // A second run replaces the month's rows instead of adding to them.
    Calcula(100);
    EXPECT_EQ(Gravadas(), esperadas);
}

struct CasoMovimento
{
    const char *nome;
    double saldoInicial;
    QList<Nota> notas;
    // The February row is always expected first, so only March's rows are listed here.
    QList<Linha> marco;   // the rows stored for March
};

class MediaMovelCasos : public MediaMovel, public ::testing::WithParamInterface<CasoMovimento>
{
};

TEST_P(MediaMovelCasos, StoresTheDaysAsTheMovementsLeaveThem)
{
    const CasoMovimento &c = GetParam();
    if (c.saldoInicial != 0)
        SaldoInicial(100, c.saldoInicial);
    for (const Nota &n : c.notas)
        Insere(n);
    Calcula(100);
    QList<Linha> esperadas{anterior};
    esperadas << c.marco;
    EXPECT_EQ(Gravadas(), esperadas);
}

// Its fatoperacao 9001 is what the returns below point at.
const Nota compra501{501, QStringLiteral("E01"), QStringLiteral("2025-03-05 10:00"), 100, 10, 30, 40, 200, 4, 9001};

INSTANTIATE_TEST_SUITE_P(
    Casos, MediaMovelCasos,
    ::testing::Values(
        CasoMovimento{"EntradaA_soSaldo", 10,
                      {{601, QStringLiteral("E02"), QStringLiteral("2025-03-05 10:00"), 100, 5, 45, 45, 100, 5}},
                      {{100, QStringLiteral("2025-03-05"), QStringLiteral("1.00"), QStringLiteral("2.00"),
                        QStringLiteral("10.00"), QStringLiteral("0.20"), QStringLiteral(" 601(E02 +5 Sld:15)")}}},
        CasoMovimento{"EntradaD_soSaldo", 10,
                      {{602, QStringLiteral("E03"), QStringLiteral("2025-03-05 10:00"), 100, 5, 45, 45, 100, 5}},
                      {{100, QStringLiteral("2025-03-05"), QStringLiteral("1.00"), QStringLiteral("2.00"),
                        QStringLiteral("10.00"), QStringLiteral("0.20"), QStringLiteral(" 602(E03 +5 Sld:15)")}}},
        // The return at another hour of the same day cancels the purchase:
        // neither appears, the sale keeps the stored averages.
        CasoMovimento{"CompraDevolvidaNoDia", 10,
                      {compra501,
                       {801, QStringLiteral("S05"), QStringLiteral("2025-03-05 16:45"), 100, 10, 30, 40, 200, 4, 9002, 9001},
                       {777, QStringLiteral("S21"), QStringLiteral("2025-03-05 17:00"), 100, 5}},
                      {{100, QStringLiteral("2025-03-05"), QStringLiteral("1.00"), QStringLiteral("2.00"),
                        QStringLiteral("10.00"), QStringLiteral("0.20"), QStringLiteral(" 777(S21 -5 Sld:5)")}}},
        // A return on another day is a movement of its own.
        CasoMovimento{"CompraDevolvidaOutroDia", 10,
                      {compra501,
                       {801, QStringLiteral("S05"), QStringLiteral("2025-03-06 09:00"), 100, 10, 30, 40, 200, 4, 9002, 9001}},
                      {{100, QStringLiteral("2025-03-05"), QStringLiteral("2.00"), QStringLiteral("3.00"),
                        QStringLiteral("15.00"), QStringLiteral("0.30"), QStringLiteral(" 501(E01 +10 Sld:20)")},
                       {100, QStringLiteral("2025-03-06"), QStringLiteral("2.00"), QStringLiteral("3.00"),
                        QStringLiteral("15.00"), QStringLiteral("0.30"), QStringLiteral(" 801(S05 -10 Sld:10)")}}},
        // No opening balance: the stored average of February is not read.
        CasoMovimento{"SemSaldoInicial", 0,
                      {{777, QStringLiteral("S21"), QStringLiteral("2025-03-05 15:30"), 100, 5}},
                      {{100, QStringLiteral("2025-03-05"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                        QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral(" 777(S21 -5 Sld:-5)")}}},
        CasoMovimento{"SaldoInicialNegativo", -3,
                      {{501, QStringLiteral("E01"), QStringLiteral("2025-03-05 10:00"), 100, 10, 30}},
                      {{100, QStringLiteral("2025-03-05"), QStringLiteral("3.00"), QStringLiteral("0.00"),
                        QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral(" 501(E01 +10 Sld:10)")}}},
        // Sale and entry leave the day at balance 0 and no value: not stored.
        CasoMovimento{"DiaSomandoZero", 0,
                      {{777, QStringLiteral("S21"), QStringLiteral("2025-03-05 10:00"), 100, 5},
                       {601, QStringLiteral("E02"), QStringLiteral("2025-03-05 11:00"), 100, 5, 45}},
                      {}}),
    [](const ::testing::TestParamInfo<CasoMovimento> &i) { return std::string(i.param.nome); });

TEST_F(MediaMovel, BusyDayHistoryIsCutToItsColumn)
{
    // A balance of 100 keeps every one of the 40 sales positive.
    SaldoInicial(100, 100);
    for (int i = 0; i < 40; ++i)
        Insere({100000 + i, QStringLiteral("S21"), QStringLiteral("2025-03-05 10:%1").arg(i, 2, 10, QChar(u'0')), 100, 1});
    Calcula(100);
    const QList<Linha> linhas = Gravadas();
    ASSERT_EQ(linhas.size(), 2);
    // The day's history is cut to 400 characters, keeping the oldest movements at its start.
    EXPECT_EQ(linhas[1].historico.size(), 400);
    EXPECT_TRUE(linhas[1].historico.startsWith(QStringLiteral(" 100000(S21 -1 Sld:99) 100001(S21 -1 Sld:98)")));
}

TEST_F(MediaMovel, RefusedInsertRaisesAndTheCallerRollsBack)
{
    SaldoInicial(100, 10);
    MovimentosDeMarco();
    // A row inside March that the run meets before the refused one.
    db.exec(QStringLiteral("insert into EFD_MEDIA_MOVEL_PONDERADA (EMPRESA, REVENDA, ITEM_ESTOQUE, DTA_OPERACAO,"
                           " VL_UNIT_ICMS_OP_ESTOQUE, HISTORICO) values (1, 1, 100, '2025-03-12', 9, ' antiga')"));
    db.exec(QStringLiteral("create exception E_MEDIA_RECUSADA 'media recusada'"));
    // The trigger refuses only the 31 March insert, after 5 March has been handled.
    db.exec(QStringLiteral("create trigger TR_RECUSA_MEDIA for EFD_MEDIA_MOVEL_PONDERADA before insert as "
                           "begin if (new.DTA_OPERACAO = '2025-03-31') then exception E_MEDIA_RECUSADA; end"));
    const QList<Linha> antes = Gravadas();

    TSQLConnection *c = conexao->SQLConnection;
    // The run writes inside the test's transaction. The rows match antes again only because the
    // rollback undoes all of it, the 12 March row included.
    TDBXTransaction *t = c->BeginTransaction();
    try {
        Calcula(100);
        ADD_FAILURE() << "a refused insert must raise";
        c->CommitFreeAndNil(t);
    } catch (const std::exception &e) {
        // The database's message reaches the caller inside the exception text.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("media recusada"))) << e.what();
        c->RollbackFreeAndNil(t);
    }
    EXPECT_EQ(Gravadas(), antes);
}

TEST_F(MediaMovel, StateWithoutTheAverageTouchesNothing)
{
    // RJ is marked 'N', so neither the rows nor the log folder may change.
    aplicacao.SetUFRevenda(QStringLiteral("RJ"));
    SaldoInicial(100, 10);
    MovimentosDeMarco();
    db.exec(QStringLiteral("insert into EFD_MEDIA_MOVEL_PONDERADA (EMPRESA, REVENDA, ITEM_ESTOQUE, DTA_OPERACAO,"
                           " HISTORICO) values (1, 1, 100, '2025-03-12', ' antiga')"));
    const QList<Linha> antes = Gravadas();
    QTemporaryDir dir;
    Calcula(100, dir.path() + u'/');
    EXPECT_EQ(Gravadas(), antes);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(MediaMovel, UnwritableLogFolderFailsBeforeDeleting)
{
    SaldoInicial(100, 10);
    MovimentosDeMarco();
    db.exec(QStringLiteral("insert into EFD_MEDIA_MOVEL_PONDERADA (EMPRESA, REVENDA, ITEM_ESTOQUE, DTA_OPERACAO,"
                           " HISTORICO) values (1, 1, 100, '2025-03-12', ' antiga')"));
    const QList<Linha> antes = Gravadas();
    QTemporaryDir dir;
    // A folder that does not exist, so creating the first log fails.
    const QString pasta = dir.path() + QStringLiteral("/nao-existe/");
    try {
        Calcula(100, pasta);
        ADD_FAILURE() << "expected an error";
    } catch (const std::exception &e) {
        // The error names the per-invoice log with its full path.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(pasta + QStringLiteral("Log_MediaMovelPonderada_PorNota11.csv")))
            << e.what();
    }
    // The 12 March row is still there, so the failure came before any deletion.
    EXPECT_EQ(Gravadas(), antes);
}

// Reads a Windows-1252 log split on CRLF, dropping the empty piece after the final line break. A
// file that cannot be opened gives an empty list.
QStringList LinhasDoArquivo(const QString &nome)
{
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList linhas = rtl::DeWindows1252(f.readAll()).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

TEST_F(MediaMovel, RecomputationStoresTheOpeningRowAndWritesTheLogs)
{
    SaldoInicial(100, 10);
    // February's purchases, newest first: 8 of 402 at 2,00 then 2 of 401 at 1,00.
    Insere({401, QStringLiteral("E01"), QStringLiteral("2025-02-10 09:00"), 100, 6, 6});
    Insere({402, QStringLiteral("E01"), QStringLiteral("2025-02-20 09:00"), 100, 8, 16});
    MovimentosDeMarco();
    // An item that does not move in March keeps its row of the day before.
    db.exec(QStringLiteral("insert into EFD_MEDIA_MOVEL_PONDERADA (EMPRESA, REVENDA, ITEM_ESTOQUE, DTA_OPERACAO,"
                           " VL_UNIT_ICMS_OP_ESTOQUE, HISTORICO) values (1, 1, 200, '2025-02-28', 7, ' parado')"));
    QTemporaryDir dir;
    const QString pasta = dir.path() + u'/';
    // A stale log is replaced.
    {
        QFile velho(pasta + QStringLiteral("Log_MediaMovelPonderada11.csv"));
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        // Seven old lines; the five read back later show the log was rewritten, not appended.
        velho.write("velho\r\nvelho\r\nvelho\r\nvelho\r\nvelho\r\nvelho\r\nvelho\r\n");
    }

    // The rows below show item 100's opening row rebuilt from February's purchases, replacing the
    // stored 1/2/10/0.2.
    Calcula(0, QStringLiteral("/* Recalculo */ ") + pasta);

    const QList<Linha> linhas = Gravadas();
    ASSERT_EQ(linhas.size(), 4);
    // 8 units of 402 at 16/8 = 2,00 and 2 of 401 at 1,00 give (16+2)/10 = 1.80. Nothing for ST,
    // its base or FCP, so those are 0.
    EXPECT_EQ(linhas[0], (Linha{100, QStringLiteral("2025-02-28"), QStringLiteral("1.80"), QStringLiteral("0.00"),
                                QStringLiteral("0.00"), QStringLiteral("0.00"),
                                QStringLiteral("Recalculo (10 NF:402=8 NF:401=2)")}));
    // 1,80 x 10 and 3,00 x 10: 2,40.
    EXPECT_EQ(linhas[1].icms, QStringLiteral("2.40"));
    EXPECT_EQ(linhas[1].historico, QStringLiteral(" 501(E01 +10 Sld:20) 777(S21 -5 Sld:15)"));
    EXPECT_EQ(linhas[3], (Linha{200, QStringLiteral("2025-02-28"), QStringLiteral("7.00"), QStringLiteral("0.00"),
                                QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral(" parado")}));

    const QStringList porNota = LinhasDoArquivo(pasta + QStringLiteral("Log_MediaMovelPonderada_PorNota11.csv"));
    const QStringList media = LinhasDoArquivo(pasta + QStringLiteral("Log_MediaMovelPonderada11.csv"));
    const QStringList saldoInic = LinhasDoArquivo(pasta + QStringLiteral("Log_MediaMovelPonderada_SaldoInic11.csv"));
    ASSERT_EQ(porNota.size(), 5);   // header, opening row, three movements
    ASSERT_EQ(media.size(), 5);     // header, item opening, three rows
    ASSERT_EQ(saldoInic.size(), 3); // header, two invoices
    EXPECT_EQ(porNota[0], QStringLiteral("Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Nota;Entrada/Saída;"
                                         "Quantidade Saldo;Méd.ICMS;Méd.ICMS ST;Méd.Base ICMS ST;Méd.FCP;ICMS NF;"
                                         "ICMS ST NF;Base ICMS ST NF;FCP NF;NFs"));
    EXPECT_EQ(media[0], QStringLiteral("Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Saldo;"
                                       "Vlr. Unit. ICMS OP;Vlr. Unit. ICMS ST;Vlr. Base Unit ICMS ST;"
                                       "Vlr. Unit FCP;NFs"));
    EXPECT_EQ(saldoInic[0], QStringLiteral("Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Nota;"
                                           "Entrada/Saída;Quantidade Saldo;ICMS;ICMS ST;Base ICMS ST;FCP;NFs"));
    // Decimal commas, dd/MM/yyyy dates and the invoice list quoted. Invoice 402 contributes 8
    // units at 2,00.
    EXPECT_EQ(saldoInic[1], QStringLiteral("1;1;20/02/2025;FILTRO-100;100;8,00;E;8,00;2,00;0,00;0,00;0,00;\" NF:402=8\""));
    // The opening line puts "SALDO INICIAL = " into the internal-item column.
    EXPECT_EQ(media[1], QStringLiteral("1;1;01/03/2025;FILTRO-100;100 SALDO INICIAL = ;10,00"));
    // Type I, the opening averages, and the invoice columns left empty.
    EXPECT_EQ(porNota[1], QStringLiteral("1;1;28/02/2025;FILTRO-100;100;10,00;I;10,00;1,80;0,00;0,00;0,00;;;;;"
                                         "\"Recalculo (10 NF:402=8 NF:401=2)\""));
    // Averages after purchase 501, then its own unit values 3,00/4,00/20,00/0,40.
    EXPECT_EQ(porNota[2], QStringLiteral("1;1;05/03/2025;FILTRO-100;100;10,00;E;20,00;2,40;2,00;10,00;0,20;"
                                         "3,00;4,00;20,00;0,40;\" 501(E01 +10 Sld:20)\""));
    // Traced from 5 March (2.40/2.00/10.00/0.20 at balance 15) plus 5 units at 5,00: ICMS
    // (36+25)/20 = 3,05 and ST 15x2/20 = 1,50.
    EXPECT_EQ(media[4], QStringLiteral("1;1;31/03/2025;FILTRO-100;100;20,00;3,05;1,50;7,50;0,15;\" 502(E01 +5 Sld:20)\""));
}

} // namespace
