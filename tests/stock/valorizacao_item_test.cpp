// The head of the item loop of the invoice stock transaction, through whole
// calls: the item code behind a public code, the month demand, the stock
// value of an exit that empties the stock, the texts and costs the postings
// write, conference and commitment, FCI stamps, the future-delivery, future-
// sale and Cummins order counters, the Renault warranty request, the
// boutique line, the Volvo pending-request links and the deletion list. A test double keeps a copy of the row values after each
// row's valuation.
#include "estoque_fixture.h"

#include "framework/BrevikUtilsDatas.h"
#include "platform/rtl/Conversions.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>

#include <gtest/gtest.h>

namespace {

// Test double of the invoice transaction. After the base class values each row, it appends a
// snapshot of that row together with the demand list, the deletion list and the commitment flag as
// they stand at that moment. A test can then check each row's state, not only the state the call
// ends in.
class TransacaoDoItemValorizada : public TTransacaoNota
{
public:
    using TTransacaoNota::TTransacaoNota;

    // One snapshot per valued row. Every field is held by value, so later rows changing the
    // transaction's own members leave earlier snapshots as they were.
    struct TFoto
    {
        TLinhaTransacao Linha;
        // The item codes collected for month demand up to and including this row. The list grows
        // across the rows of one call, and an item already in it is not added again: rows 101,
        // 101, 102 give [101], [101], [101, 102].
        QList<int> ItensDemanda;
        // The deletion list at this row. The deletion test expects one entry per row, duplicates
        // included, in row order.
        QList<int> ItensExclusao;
        // Defaults to false, so a snapshot built without it states no commitment.
        bool ComprometeItemPendente = false;
    };
    // Filled in call order by ValorizaItem. The fixture builds a new double for every Executa, so
    // this holds only the rows of the latest call.
    QVector<TFoto> Fotos;

    // The base valuation runs first so the snapshot records what it wrote. Swapping the two lines
    // would record each row before its own valuation.
    void ValorizaItem() override
    {
        TTransacaoNota::ValorizaItem();
        Fotos.push_back({Linha, ItensDemanda, ItensExclusao, ComprometeItemPendente});
    }
    // Precondition: the latest call valued at least one row, since at(0) needs a first element.
    // Tests call it only after an Executa on an invoice with rows.
    const TLinhaTransacao &Linha1() const { return Fotos.at(0).Linha; }
};

// Fixture for the item-valuation tests. It stages rows in nota before nota.Grava(db), runs the
// transaction through the test double, and reads results back from the database or from the
// double's snapshots.
class ValorizacaoItem : public EstoqueFirebird
{
protected:
    // Runs the action named by its letter with the fixture's default arguments. The tests use "N"
    // (the default), "C" for cancellation and "E" for the deletion.
    int Executa(const QString &acao = QStringLiteral("N"))
    {
        return Executa(Argumentos(acao));
    }
    // Each call builds a fresh transaction on the same module. State such as Fotos and TotalCusto
    // therefore comes from this call only, while the database keeps whatever earlier calls wrote.
    // A non-empty module error message fails the test even when the returned code is the expected
    // one.
    int Executa(const TArgumentosTransacaoNota &a)
    {
        // Replacing t destroys the previous double, so a test must read what it needs from one
        // call before running the next Executa.
        t = std::make_unique<TransacaoDoItemValorizada>(*modulo, a);
        const int r = t->Executa();
        EXPECT_EQ(modulo->sPbMensagemErro, QString());
        return r;
    }
    // Sets the staged transaction type row, so it must run before nota.Grava(db). After Grava,
    // tests switch the type with an update on FAT_TIPO_TRANSACAO instead. The subtype defaults to
    // "N".
    void Tipo(const char *tipo, const char *subtipo = "N")
    {
        nota.TipoTransacao["TIPO"] = Txt(QLatin1String(tipo));
        nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt(QLatin1String(subtipo));
    }
    // The stock row of an item, its columns as SQL literals.
    void Estoque(int item, const NotaEntradaFixture::Colunas &colunas)
    {
        // Works on a copy, so the caller's map is left alone. The key columns are forced to
        // company 1, dealership 1 and the given item, overriding any the caller passed.
        NotaEntradaFixture::Colunas c = colunas;
        c["EMPRESA"] = "1";
        c["REVENDA"] = "1";
        c["ITEM_ESTOQUE"] = QString::number(item);
        // The insert is only queued in nota.Extras and runs at nota.Grava(db), so this must be
        // called before Grava. It relies on keys() and values() listing the map in the same order,
        // so each value lands in its own column. Values go in as raw SQL, e.g. 1.004 or a quoted
        // text.
        nota.Extras << QStringLiteral("insert into PEC_ITEM_REVENDA (%1) values (%2)")
                           .arg(QStringList(c.keys()).join(QStringLiteral(", ")),
                                QStringList(c.values()).join(QStringLiteral(", ")));
    }
    // Reads one column of one item's stock row as a double, the form every counter check below
    // compares against. The column name is pasted into the query as given.
    double Revenda(int item, const char *coluna)
    {
        return db.scalar(QStringLiteral("select %1 from PEC_ITEM_REVENDA where ITEM_ESTOQUE = %2")
                             .arg(QLatin1String(coluna), QString::number(item)))
            .toDouble();
    }
    // The database's day, as the transaction reads it.
    rtl::TDateTime HojeBanco() { return rtl::StrToDate(servidor->DataBD()); }

    // Kept after Executa returns so the test can read the double's snapshots and totals. It is
    // null until the first Executa.
    std::unique_ptr<TransacaoDoItemValorizada> t;
};

} // namespace

// ---- Item code and the residue rule

TEST_F(ValorizacaoItem, CodigoPublicoPostaOItemDeEstoqueEOResiduoZeraEsseItem)
{
    // An exit that leaves 0.004 of the item behind.
    Tipo("S");
    // The row carries public code 9101 and transfer code 9102. The relation rows below map them to
    // stock items 101 and 102, which the later Executa checks on the snapshot.
    nota.AdicionaItem(10, 9101)["ITEM_ESTOQUE_RECEB_TRANSF"] = "9102";
    nota.SemRelacao << 9101 << 9102;
    nota.Estoque[101] = {};
    nota.Estoque[102] = {};
    nota.Extras << "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 9101, 101)"
                << "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 9102, 102)";
    // Item 101's stock row, with a nonzero value in each of the six columns checked afterwards. A
    // zero in each then shows the residue rule cleared that column rather than never having
    // touched it.
    Estoque(101, {{"QTD_CONTABIL", "1.004"}, {"VAL_ESTOQUE", "12.5"}, {"VAL_ESTOQUE_SEM_ICMSRET", "11"},
                  {"BASE_ICMS_RETIDO", "3"}, {"VAL_ICMS_RETIDO", "1"}, {"QTD_BOUTIQUE", "2"}});
    nota.Grava(db);

    // The whole call through the module: the residue rule ran on item 101.
    EXPECT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
    // Each of the six stock columns must be exactly 0 after the exit. The column name is streamed
    // so a failure says which one kept a value.
    for (const char *coluna : {"QTD_CONTABIL", "VAL_ESTOQUE", "VAL_ESTOQUE_SEM_ICMSRET",
                               "BASE_ICMS_RETIDO", "VAL_ICMS_RETIDO", "QTD_BOUTIQUE"})
        EXPECT_EQ(Revenda(101, coluna), 0) << coluna;

    // A second run, through the double, only to read the codes each row resolved to: 9101 to 101
    // and 9102 to 102.
    EXPECT_EQ(Executa(), 0);
    EXPECT_EQ(t->Linha1().ItemEstoque, 101);
    EXPECT_EQ(t->Linha1().ItemEstoqueTransf, 102);
}

TEST_F(ValorizacaoItem, ExclusaoListaOsItensDeCadaLinhaComoLidos)
{
    // Three rows, two of them for the same item, so the expected deletion list shows whether
    // duplicates are kept.
    nota.AdicionaItem(10, 101);
    nota.AdicionaItem(10, 101);
    nota.AdicionaItem(10, 102);
    // The stock the entries brought in, which the deletion takes out.
    Estoque(101, {{"QTD_CONTABIL", "10"}});
    Estoque(102, {{"QTD_CONTABIL", "10"}});
    nota.Grava(db);
    // The cancellation first: the deletion takes the invoice away.
    ASSERT_EQ(Executa(QStringLiteral("C")), 0);
    ASSERT_FALSE(t->Fotos.isEmpty());
    EXPECT_TRUE(t->Fotos.last().ItensExclusao.isEmpty());
    // Posted again: a cancelled invoice's deletion moves nothing and reads
    // no row.
    db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set STATUS = 'F'"));
    ASSERT_EQ(Executa(QStringLiteral("E")), 0);
    ASSERT_FALSE(t->Fotos.isEmpty());
    // One entry per row read, in row order, with the duplicate 101 kept: [101, 101, 102].
    EXPECT_EQ(t->Fotos.last().ItensExclusao, QList<int>({101, 101, 102}));
}

// ---- Month demand

class DemandaMes : public ValorizacaoItem
{
protected:
    // Every month-demand test starts from item 101's counters 5, 4, 3, 2 and 9 (kIniciais). A test
    // therefore reads back either those values or all zeros.
    void SetUp() override
    {
        ValorizacaoItem::SetUp();
        Estoque(101, {{"DEMANDA_BALCAO", "5"}, {"DEMANDA_OFICINA", "4"}, {"DEMANDA_TELEMARK", "3"},
                      {"OCORRENCIA_VENDAS", "2"}, {"DEMANDA_MES", "9"}});
    }
    // Another invoice of item 101 moved at that moment.
    void OutraNota(int numero, rtl::TDateTime momento, const char *status)
    {
        // The key shared by the header and item rows: company 1, dealership 1, the given number,
        // series '1', type 'E01' and counter 1. A distinct number per call keeps the extra
        // invoices apart.
        const QString chave =
            QStringLiteral("1, 1, ") + QString::number(numero) + QStringLiteral(", '1', 'E01', 1");
        // The header carries the status and moment under test. The item row below names item 101,
        // so the invoice counts as a movement of that item.
        nota.Extras << QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                      "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, STATUS, "
                                      "DTA_ENTRADA_SAIDA) values (%1, %2, %3)")
                           .arg(chave, Txt(QLatin1String(status)),
                                Txt(rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), momento)))
                    << QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                      "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE) "
                                      "values (%1, 1, 101)")
                           .arg(chave);
    }
    // Sets the operation to 10:30 on the given day. DateOf drops any time part the day value held
    // before the 10:30 is added.
    TArgumentosTransacaoNota NoMes(rtl::TDateTime dia)
    {
        TArgumentosTransacaoNota a = Argumentos();
        a.DataHoraOperacao = rtl::DateTimeToStr(rtl::DateOf(dia) + rtl::EncodeTime(10, 30, 0, 0));
        return a;
    }
    // Returns the five counters in the order of kIniciais and kZerados, so one list comparison
    // checks them all.
    QList<double> Contadores()
    {
        QList<double> c;
        for (const char *coluna :
             {"DEMANDA_BALCAO", "DEMANDA_OFICINA", "DEMANDA_TELEMARK", "OCORRENCIA_VENDAS", "DEMANDA_MES"})
            c << Revenda(101, coluna);
        return c;
    }
    const QList<double> kIniciais{5, 4, 3, 2, 9};
    const QList<double> kZerados{0, 0, 0, 0, 0};
};

// No other invoice of item 101 exists in the month. This call is therefore its first movement, and
// all five counters go to 0.
TEST_F(DemandaMes, PrimeiroMovimentoDoMesZeraADemanda)
{
    nota.AdicionaItem(10, 101);
    nota.Grava(db);
    EXPECT_EQ(Executa(NoMes(HojeBanco())), 0);
    EXPECT_EQ(Contadores(), kZerados);
}

// The other closed invoice is dated 15:00 on the last day of the month, later than this call's
// 10:30 today. It still counts as a movement in the month, so the counters keep their values.
TEST_F(DemandaMes, NotaFechadaNoUltimoDiaDoMesATardeMantemADemanda)
{
    nota.AdicionaItem(10, 101);
    const rtl::TDateTime hoje = HojeBanco();
    OutraNota(2002, UltimoDiaTdt(hoje) + rtl::EncodeTime(15, 0, 0, 0), "F");
    nota.Grava(db);
    EXPECT_EQ(Executa(NoMes(hoje)), 0);
    EXPECT_EQ(Contadores(), kIniciais);
}

TEST_F(DemandaMes, NotaAbertaOuDeOutroMesNaoConta)
{
    nota.AdicionaItem(10, 101);
    const rtl::TDateTime hoje = HojeBanco();
    // Open in this month, or closed the evening before the month began.
    OutraNota(2002, PrimeiroDiaTdt(hoje) - 1 + rtl::EncodeTime(23, 0, 0, 0), "F");
    OutraNota(3003, hoje, "A");
    nota.Grava(db);
    EXPECT_EQ(Executa(NoMes(hoje)), 0);
    // Neither the open invoice nor the one closed at 23:00 the day before the first of the month
    // counts. This call is again the first movement, and it zeroes the counters.
    EXPECT_EQ(Contadores(), kZerados);
}

// Two rows of item 101 and one of 102 in one invoice. Item 101 is collected at its first row only.
TEST_F(DemandaMes, DuasLinhasDoItemContamUmaVez)
{
    nota.AdicionaItem(10, 101);
    nota.AdicionaItem(20, 101);
    nota.AdicionaItem(30, 102);
    nota.Grava(db);
    EXPECT_EQ(Executa(NoMes(HojeBanco())), 0);
    // Three snapshots, one per row. The lists are cumulative, so the third row's list holds both
    // items.
    ASSERT_EQ(t->Fotos.size(), 3);
    EXPECT_EQ(t->Fotos[0].ItensDemanda, QList<int>({101}));
    EXPECT_EQ(t->Fotos[1].ItensDemanda, QList<int>({101}));
    EXPECT_EQ(t->Fotos[2].ItensDemanda, QList<int>({101, 102}));
}

// The operation is dated one month before the database's day. The counters then keep their values
// and no item is collected for demand.
TEST_F(DemandaMes, OperacaoEmOutroMesNaoZera)
{
    nota.AdicionaItem(10, 101);
    nota.Grava(db);
    EXPECT_EQ(Executa(NoMes(SomaMes(HojeBanco(), -1))), 0);
    EXPECT_EQ(Contadores(), kIniciais);
    EXPECT_TRUE(t->Fotos[0].ItensDemanda.isEmpty());
}

// ---- Costs

TEST_F(ValorizacaoItem, SaidaQueEsvaziaOEstoqueLevaOValorDoEstoque)
{
    // One exit per case, each from the same stock of 5 units worth 123.45.
    struct Caso
    {
        const char *quantidade;
        const char *custoLinha;
        double custoGravado;  // the invoice row's VAL_CUSTO_MEDIO afterwards
        const char *textoCusto;
        double total;
    };
    // Worked cases: an exit of 5 empties the stock and takes its whole value, 123.45, instead of
    // the row's 100. An exit of 4 keeps the row's 100. An exit of 5.0004 also empties the stock
    // and takes 123.45, though it exceeds the 5 in stock.
    const Caso casos[] = {
        {"5", "100", 123.45, "123.45", 123.45},
        {"4", "100", 100, "100", 100},
        // An exit without cost moves the stock value by nothing (the minimum
        // cent is for what comes in), the total by 0; one that empties the
        // stock takes the stock value whatever its row had.
        {"4", "0", 0, "0", 0},
        {"5", "0", 123.45, "123.45", 123.45},
        {"5.0004", "100", 123.45, "123.45", 123.45},
    };
    Tipo("S");
    nota.AdicionaItem(10, 101);
    Estoque(101, {{"QTD_CONTABIL", "5"}, {"VAL_ESTOQUE", "123.45"}});
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.quantidade) + "/" + c.custoLinha);
        // Each exit from the same stock.
        db.exec("update PEC_ITEM_REVENDA set QTD_CONTABIL = 5, VAL_ESTOQUE = 123.45 where ITEM_ESTOQUE = 101");
        db.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set QUANTIDADE = %1, VAL_CUSTO_MEDIO = %2")
                    .arg(QLatin1String(c.quantidade), QLatin1String(c.custoLinha)));
        EXPECT_EQ(Executa(), 0);
        // With a single invoice row, the query reads back that row's cost. The snapped text and
        // the call's total must both match it in every case.
        EXPECT_DOUBLE_EQ(db.scalar("select VAL_CUSTO_MEDIO from FAT_MOVIMENTO_ITEM").toDouble(),
                         c.custoGravado);
        EXPECT_EQ(t->Linha1().TextoCusto, QLatin1String(c.textoCusto));
        EXPECT_DOUBLE_EQ(t->TotalCusto, c.total);
    }
    // Taking the invoice back never rewrites its cost.
    db.exec("update FAT_MOVIMENTO_ITEM set QUANTIDADE = 5, VAL_CUSTO_MEDIO = 100");
    // Cancels an exit of 5 with row cost 100. The row's cost stays 100, and the exit stock value
    // snapped for the row is 0.
    EXPECT_EQ(Executa(QStringLiteral("C")), 0);
    EXPECT_DOUBLE_EQ(db.scalar("select VAL_CUSTO_MEDIO from FAT_MOVIMENTO_ITEM").toDouble(), 100);
    EXPECT_DOUBLE_EQ(t->Linha1().ValorEstoqueSaidaTotal, 0);
}

// The minimum cent of a row without cost is for entries: an exit of no cost
// without retained ICMS leaves that value alone, where it took a cent out of
// it at every exit (5.00, then 4.99 and 4.98). The entry still adds its cent,
// and its cancellation takes that cent back.
TEST_F(ValorizacaoItem, CentavoMinimoSoNasEntradas)
{
    // The cases share one stock row and run in order, so each starts from the values the previous
    // one left.
    struct Caso
    {
        const char *tipo;
        const char *acao;
        const char *textoSemICMS;  // the row's cost text without retained ICMS
        double semICMS;            // the item's VAL_ESTOQUE_SEM_ICMSRET afterwards
        double valor;              // its VAL_ESTOQUE
    };
    // Traced: VAL_ESTOQUE goes 100, 90, 80 over two exits costing 10, then 90 on the entry, 80
    // when the entry is cancelled, and 90 when an exit is cancelled. The value without retained
    // ICMS stays 5.00 on exits, becomes 5.01 with the entry's cent, and returns to 5.00 when that
    // entry is cancelled.
    const Caso casos[] = {
        {"S", "N", "0", 5.00, 90},  {"S", "N", "0", 5.00, 80},  {"E", "N", "0.01", 5.01, 90},
        {"E", "C", "0.01", 5.00, 80}, {"S", "C", "0", 5.00, 90},
    };
    auto &l = nota.AdicionaItem(10, 101);
    l["VAL_CUSTO_MEDIO"] = "10.00";
    l["VAL_CUSTO_MEDIO_SEM_ICMSRET"] = "0.00";
    Estoque(101, {{"QTD_CONTABIL", "10"}, {"VAL_ESTOQUE", "100.00"}, {"VAL_ESTOQUE_SEM_ICMSRET", "5.00"}});
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.acao);
        // The type is switched in the database after Grava, since Tipo only affects the staged
        // row.
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set TIPO = '%1'").arg(QLatin1String(c.tipo)));
        // Each call on the invoice as posted.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set STATUS = 'F'"));
        EXPECT_EQ(Executa(QLatin1String(c.acao)), 0);
        EXPECT_EQ(t->Linha1().TextoCustoSemICMSRetido, QLatin1String(c.textoSemICMS));
        EXPECT_DOUBLE_EQ(Revenda(101, "VAL_ESTOQUE_SEM_ICMSRET"), c.semICMS);
        EXPECT_DOUBLE_EQ(Revenda(101, "VAL_ESTOQUE"), c.valor);
    }
}

TEST_F(ValorizacaoItem, CustosSomadosNosTotaisDaNota)
{
    // Two entry rows. Row a has costs 100 and 90 over 3 units; row b has costs 0.001 and 0.
    auto &a = nota.AdicionaItem(10, 101);
    a["VAL_CUSTO_MEDIO"] = "100";
    a["VAL_CUSTO_MEDIO_SEM_ICMSRET"] = "90";
    a["QUANTIDADE"] = "3";
    auto &b = nota.AdicionaItem(10, 102);
    b["VAL_CUSTO_MEDIO"] = "0.001";
    b["VAL_CUSTO_MEDIO_SEM_ICMSRET"] = "0";
    nota.Grava(db);
    EXPECT_EQ(Executa(), 0);
    EXPECT_EQ(t->Fotos[0].Linha.TextoCusto, QStringLiteral("100"));
    EXPECT_EQ(t->Fotos[0].Linha.TextoCustoSemICMSRetido, QStringLiteral("90"));
    // The unit cost 100 / 3 is written with 15 significant digits, 33.3333333333333.
    EXPECT_EQ(t->Fotos[0].Linha.TextoCustoUnitario, QStringLiteral("33.3333333333333"));
    // Row b's costs are raised to the minimum cent in its texts: 0.01 for both.
    EXPECT_EQ(t->Fotos[1].Linha.TextoCusto, QStringLiteral("0.01"));
    EXPECT_EQ(t->Fotos[1].Linha.TextoCustoSemICMSRetido, QStringLiteral("0.01"));
    // The totals come out at exactly row a's 100 and 90, so row b's raised cent is not added to
    // them.
    EXPECT_DOUBLE_EQ(t->TotalCusto, 100);
    EXPECT_DOUBLE_EQ(t->TotalCustoSemICMSRetido, 90);
}

TEST_F(ValorizacaoItem, ICMSRetidoDaEntradaOuDosValoresUnitariosDaSaida)
{
    struct Caso
    {
        const char *tipo;
        const char *baseAux;
        const char *valorAux;
        const char *base;
        const char *valor;
    };
    // An entry takes the row's totals 100 and 18 whatever the unit aux columns hold, null
    // included. An exit takes the aux values 5 and 0.9. An exit whose aux value is 0 writes 0 for
    // the base too, even though its aux base is 5.
    const Caso casos[] = {
        {"E", "5", "0.9", "100", "18"},
        {"S", "5", "0.9", "5", "0.9"},
        {"S", "5", "0", "0", "0"},
        {"E", "null", "null", "100", "18"},
    };
    auto &i = nota.AdicionaItem(10, 101);
    // The row's own base and value of retained ICMS, the figures an entry uses.
    i["VAL_BASE_ICM_RETIDO"] = "100";
    i["VAL_ICMS_RETIDO"] = "18";
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.valorAux);
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set TIPO = '%1'").arg(QLatin1String(c.tipo)));
        // The aux columns are rewritten per case as raw SQL, so "null" goes in as a null.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set BASE_ICMS_RETIDO_UNITARIO_AUX = %1, "
                               "VAL_ICMS_RETIDO_UNITARIO_AUX = %2")
                    .arg(QLatin1String(c.baseAux), QLatin1String(c.valorAux)));
        EXPECT_EQ(Executa(), 0);
        EXPECT_EQ(t->Linha1().TextoBaseICMSRetido, QLatin1String(c.base));
        EXPECT_EQ(t->Linha1().TextoValorICMSRetido, QLatin1String(c.valor));
    }
}

TEST_F(ValorizacaoItem, PrecoUnitarioLiquidoArredondadoAoCentavo)
{
    struct Caso
    {
        const char *total;
        const char *desconto;
        const char *quantidade;
        double preco;
        const char *texto;
    };
    // (total − discount) / quantity, rounded to the cent. 10.00 / 3 = 3.33. 1.25 / 2 = 0.625 gives
    // 0.63, and −1.25 / 2 gives −0.63. (20.00 − 5.00) / 4 = 3.75. 10.01 / 2 is expected as 5.00,
    // written "5" with no trailing zeros.
    const Caso casos[] = {
        {"10.00", "0", "3", 3.33, "3.33"},
        {"1.25", "0", "2", 0.63, "0.63"},
        {"10.01", "0", "2", 5.00, "5"},
        {"20.00", "5.00", "4", 3.75, "3.75"},
        {"-1.25", "0", "2", -0.63, "-0.63"},
        // Without quantity: the net value, unrounded.
        {"10.01", "1.00", "0", 9.01, "9.01"},
    };
    nota.AdicionaItem(10, 101);
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.total) + " / " + c.quantidade);
        db.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set VAL_TOTAL_NOTA_ITEM = %1, VAL_DESCONTO = %2, "
                               "QUANTIDADE = %3")
                    .arg(QLatin1String(c.total), QLatin1String(c.desconto), QLatin1String(c.quantidade)));
        EXPECT_EQ(Executa(), 0);
        EXPECT_DOUBLE_EQ(t->Linha1().PrecoUnitarioLiquido, c.preco);
        EXPECT_EQ(t->Linha1().TextoPrecoUnitarioLiquido, QLatin1String(c.texto));
    }
}

TEST_F(ValorizacaoItem, ValorDeAquisicaoPelasChavesDoParametro)
{
    struct Caso
    {
        const char *valor;
        const char *icmsRetido;
        const char *frete;
        const char *texto;
    };
    // The three parameter columns switch the total with IPI, the retained ICMS (3 + 2) and the
    // freight (4) into the acquisition value. The last two cases trace as (100 + 10 − 5 + 3 + 2) /
    // 2 = 55 and (100 + 10 − 5 + 4) / 2 = 54.5.
    const Caso casos[] = {
        {"S", "S", "S", "57"},    // (100 + 10 - 5 + 3 + 2 + 4) / 2
        {"S", "N", "N", "52.5"},  // (100 + 10 - 5) / 2
        {"S", "S", "N", "55"},
        {"S", "N", "S", "54.5"},
    };
    auto &i = nota.AdicionaItem(100, 101);
    // The figures the sums above use: IPI 10, discount 5, retained ICMS to collect 3, retained
    // ICMS 2, freight 4, quantity 2.
    i["VAL_IPI"] = "10";
    i["VAL_DESCONTO"] = "5";
    i["VALOR_ICMSRET_ARECOLHER"] = "3";
    i["VAL_ICMS_RETIDO"] = "2";
    i["VAL_FRETE_PF"] = "4";
    i["QUANTIDADE"] = "2";
    nota.ParametroPecas["CON_TEL_CON_VAL_ULT_AQUISICAO"] = Txt("S");
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.valor) + c.icmsRetido + c.frete);
        db.exec(QStringLiteral("update PEC_PARAMETRO set CON_TEL_CON_VAL_ULT_AQUISICAO = '%1', "
                               "CON_ICMS_RET_REC_ULT_AQUISICAO = '%2', CON_FRET_POR_FOR_ULT_AQUISICAO = '%3'")
                    .arg(QLatin1String(c.valor), QLatin1String(c.icmsRetido), QLatin1String(c.frete)));
        EXPECT_EQ(Executa(), 0);
        EXPECT_EQ(t->Linha1().TextoValorAquisicao, QLatin1String(c.texto));
        // The net value stays 95 (100 less the discount of 5) in every case, because the parameter
        // switches change only the acquisition value.
        EXPECT_EQ(t->Linha1().TextoValorLiquido, QStringLiteral("95"));
    }
}

TEST_F(ValorizacaoItem, QuantidadeComoOCampoAEscreve)
{
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "2.5";
    nota.Grava(db);
    EXPECT_EQ(Executa(), 0);
    EXPECT_DOUBLE_EQ(t->Linha1().Quantidade, 2.5);
    EXPECT_EQ(t->Linha1().TextoQuantidade, QStringLiteral("2.5"));
    // The original text writes the decimal with a comma, 2,5, while the other quantity text uses a
    // point.
    EXPECT_EQ(t->Linha1().TextoQuantidadeOriginal, QStringLiteral("2,5"));
}

TEST_F(ValorizacaoItem, QuantidadeNulaEncerraComAMensagemDoVerificador)
{
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "null";
    nota.Grava(db);
    // A null quantity makes the whole call through the module return 3. It stops with the
    // conversion message for the empty text '' as a number.
    EXPECT_EQ(Transaciona(), 3);
    EXPECT_EQ(modulo->sPbMensagemErro, QStringLiteral("'' não é um número válido para o comando SQL"));
}

// ---- Conference and commitment of pending parts

class PecaPendente : public ValorizacaoItem
{
protected:
    void SetUp() override
    {
        ValorizacaoItem::SetUp();
        // Every pending-part test runs with commitment of pending items switched on in the parts
        // parameter.
        nota.ParametroPecas["COMPROMETE_ITEM_PENDENTE"] = Txt("S");
    }
    // A pending request of the item at dealership `revenda` for order 5 of
    // `revendaPedido`.
    static QString Pendente(int item, int revenda, int revendaPedido, const char *status)
    {
        // The request always has contact 7, counter 1 and order 5, the order that ItemPedido
        // stages and the invoice rows name.
        return QStringLiteral("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, "
                              "CONTADOR, PEDIDO, REVENDA_PEDIDO, STATUS_PROVIDENCIA) "
                              "values (1, %1, 7, %2, 1, 5, %3, '%4')")
            .arg(QString::number(revenda), QString::number(item), QString::number(revendaPedido),
                 QLatin1String(status));
    }
    void ItemPedido(int item, int revenda)
    {
        // The order line: order 5 at the given dealership, 3 units of the item.
        nota.Extras << QStringLiteral("insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, "
                                      "QTDE_PEDIDA) values (1, %1, 5, %2, 3)")
                           .arg(QString::number(revenda), QString::number(item));
    }
};

TEST_F(PecaPendente, PendenciaDoPedidoComprometeAQuantidade)
{
    struct Caso
    {
        const char *status;
        int revendaPendencia;
        int revendaPedido;  // of the invoice row; 0: none (the request's is 1)
        const char *comprometida;
    };
    // With the request and the row both on dealership 1, statuses 2 and 5 commit the row's 3 units
    // and statuses 1 and 6 commit none. The last three cases move the row's order to dealership 2.
    const Caso casos[] = {
        {"2", 1, 0, "3"},
        {"5", 1, 0, "3"},
        {"1", 1, 0, "0"},
        {"6", 1, 0, "0"},
        // An order of dealership 2: its own requests open, '6' included, and
        // those arrived there for another dealership.
        {"6", 2, 2, "3"},
        {"1", 1, 2, "3"},
        {"1", 2, 2, "0"},
    };
    // The row has quantity 3 on order 5, and the order line exists at both dealerships. Only the
    // request and the row's order dealership change between cases.
    auto &i = nota.AdicionaItem(10, 101);
    i["PEDIDO"] = "5";
    i["QUANTIDADE"] = "3";
    ItemPedido(101, 1);
    ItemPedido(101, 2);
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.status) + "/" + std::to_string(c.revendaPendencia) + "/"
                     + std::to_string(c.revendaPedido));
        db.exec("delete from OFI_PECA_PENDENTE");
        // The request names the row's order dealership, or 1 when the row names none.
        db.exec(Pendente(101, c.revendaPendencia, c.revendaPedido ? c.revendaPedido : 1, c.status));
        db.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set REVENDA_PEDIDO = ")
                + (c.revendaPedido ? QString::number(c.revendaPedido) : QStringLiteral("null")));
        EXPECT_EQ(Executa(), 0);
        EXPECT_EQ(t->Linha1().TextoQuantidadeComprometida, QLatin1String(c.comprometida));
        // A request is reported as found exactly when the committed text is not "0".
        EXPECT_EQ(t->Linha1().PecaPendenteEncontrada, QLatin1String(c.comprometida) != QLatin1String("0"));
    }
}

TEST_F(PecaPendente, LinhaEmConferenciaDesligaOComprometimentoDaChamada)
{
    // Three rows on order 5. Each has an order line and a request of status 2.
    for (int item : {101, 102, 103}) {
        nota.AdicionaItem(10, item)["PEDIDO"] = "5";
        ItemPedido(item, 1);
        nota.Extras << Pendente(item, 1, 1, "2");
    }
    // Only the middle row is in conference.
    nota.Itens[1]["CONFERENCIA"] = Txt("S");
    nota.Grava(db);
    EXPECT_EQ(Executa(), 0);
    ASSERT_EQ(t->Fotos.size(), 3);
    // The first row commits its unit. The row in conference counts it as conference and commits
    // none. The row after it commits nothing either, and the commitment flag is off from then on.
    EXPECT_EQ(t->Fotos[0].Linha.TextoQuantidadeConferencia, QStringLiteral("0"));
    EXPECT_EQ(t->Fotos[0].Linha.TextoQuantidadeComprometida, QStringLiteral("1"));
    EXPECT_EQ(t->Fotos[1].Linha.TextoQuantidadeConferencia, QStringLiteral("1"));
    EXPECT_EQ(t->Fotos[1].Linha.TextoQuantidadeComprometida, QStringLiteral("0"));
    EXPECT_EQ(t->Fotos[2].Linha.TextoQuantidadeConferencia, QStringLiteral("0"));
    EXPECT_EQ(t->Fotos[2].Linha.TextoQuantidadeComprometida, QStringLiteral("0"));
    EXPECT_FALSE(t->Fotos[2].ComprometeItemPendente);
}

TEST_F(PecaPendente, SaidaNuncaCompromete)
{
    // An exit row in conference with a matching request: the request is found, yet neither the
    // committed nor the conference quantity is set, and the flag stays on.
    Tipo("S");
    nota.AdicionaItem(10, 101)["PEDIDO"] = "5";
    nota.Itens[0]["CONFERENCIA"] = Txt("S");
    ItemPedido(101, 1);
    nota.Extras << Pendente(101, 1, 1, "2");
    nota.Grava(db);
    EXPECT_EQ(Executa(), 0);
    EXPECT_TRUE(t->Linha1().PecaPendenteEncontrada);
    EXPECT_EQ(t->Linha1().TextoQuantidadeComprometida, QStringLiteral("0"));
    EXPECT_EQ(t->Linha1().TextoQuantidadeConferencia, QStringLiteral("0"));
    EXPECT_TRUE(t->Fotos[0].ComprometeItemPendente);
}

// ---- FCI batches

TEST_F(ValorizacaoItem, LotesFCICarimbadosUmMinutoAposOAnterior)
{
    for (int item : {101, 102, 103}) {
        auto &i = nota.AdicionaItem(10, item);
        i["QUANTIDADE"] = "2";
        // Items 101 and 103 carry FCI codes; 102 carries none.
        if (item != 102) {
            i["CODIGO_FCI"] = Txt(QStringLiteral("A") + QString::number(item));
            i["PRC_IMPORTACAO_CI"] = Txt("10,50");
        }
    }
    nota.Grava(db);
    EXPECT_EQ(Executa(), 0);
    // The double's session clock, the base from which the expected stamps are measured.
    const QDateTime base = rtl::DateTimeToQDateTime(t->DataHoraSessao);
    struct Esperado
    {
        int item;
        int segundos;
    };
    // Item 101 is stamped one minute after the clock and 103 two minutes after, so the row without
    // a code takes no stamp between them.
    for (const Esperado e : {Esperado{101, 60}, Esperado{103, 120}}) {
        SCOPED_TRACE(e.item);
        const QDateTime carimbo =
            db.scalar(QStringLiteral("select DTA_ENTRADA from PEC_ITEM_REVENDA_FCI where ITEM_ESTOQUE = %1")
                          .arg(e.item))
                .toDateTime();
        // The check passes within a second of the expected offset.
        EXPECT_LT(std::abs(base.msecsTo(carimbo) - e.segundos * 1000), 1000);
        EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select QTD_ENTRADA from PEC_ITEM_REVENDA_FCI "
                                                  "where ITEM_ESTOQUE = %1")
                                       .arg(e.item))
                             .toDouble(),
                         2);
    }
    // Only the two coded rows write FCI rows.
    EXPECT_EQ(Conta("select count(*) from PEC_ITEM_REVENDA_FCI"), 2);
}

namespace {

// A call whose session clock, the base of the FCI stamps, is the test's.
class TransacaoRelogio : public TTransacaoNota
{
public:
    // Stores the test's clock and hands the usual arguments to the base class.
    TransacaoRelogio(TdmPecaServer &m, const TArgumentosTransacaoNota &a, rtl::TDateTime relogio)
        : TTransacaoNota(m, a), Relogio(relogio)
    {
    }
    void ValorizaItem() override
    {
        // Set before each row's base valuation, so every row's stamps are counted from the test's
        // clock.
        DataHoraSessao = Relogio;
        TTransacaoNota::ValorizaItem();
    }
    rtl::TDateTime Relogio;
};

} // namespace

// Invoice A's three FCI rows of one item and code are stamped 1, 2 and 3
// minutes after its clock; invoice B, posted a minute later, would start at
// A's second stamp: it passes over the stamps A's batches hold and keeps a
// batch of its own, with its own price.
TEST_F(ValorizacaoItem, NotasUmMinutoApartMantemLotesSeparados)
{
    // Three rows of item 101 under code A1 at price 10,00, one unit each.
    for (int i = 0; i < 3; ++i) {
        auto &l = nota.AdicionaItem(10, 101);
        l["QUANTIDADE"] = "1";
        l["CODIGO_FCI"] = Txt("A1");
        l["PRC_IMPORTACAO_CI"] = Txt("10,00");
    }
    // Invoice 1002 has one row of 5 units of the same item and code at price 20,00, posted by b.
    nota.Extras << "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                   "TIPO_TRANSACAO, CONTADOR, STATUS, CONTATO, CLIENTE, DTA_ENTRADA_SAIDA) "
                   "values (1, 1, 1002, '1', 'E01', 1, 'A', 0, 500, '2026-03-02 10:00:00')"
                << "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                   "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, CODIGO_FCI, "
                   "PRC_IMPORTACAO_CI) values (1, 1, 1002, '1', 'E01', 1, 1, 101, 5, 100, 'A1', '20,00')";
    nota.Grava(db);
    // A fixed clock of 10:30, so the expected stamps 10:31 to 10:34 do not depend on when the test
    // runs.
    const rtl::TDateTime relogio = rtl::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0);
    TransacaoRelogio a(*modulo, Argumentos(), relogio);
    ASSERT_EQ(a.Executa(), 0) << modulo->sPbMensagemErro.toStdString();
    // The second call posts invoice 1002, with a clock 60 seconds after a's.
    TransacaoRelogio b(*modulo, Argumentos(QStringLiteral("N"), 1002), rtl::IncSecond(relogio, 60));
    ASSERT_EQ(b.Executa(), 0) << modulo->sPbMensagemErro.toStdString();

    QStringList lotes;
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral("select DTA_ENTRADA, QTD_ENTRADA, PRC_IMPORTACAO_CI from PEC_ITEM_REVENDA_FCI "
                                      "where ITEM_ESTOQUE = 101 and CODIGO_FCI = 'A1' order by DTA_ENTRADA")));
    // One text per batch: the stamp as hh:mm, then the quantity and the price.
    while (q.next())
        lotes << QStringLiteral("%1 %2 %3")
                     .arg(q.value(0).toDateTime().toString(QStringLiteral("hh:mm")))
                     .arg(q.value(1).toDouble())
                     .arg(q.value(2).toDouble());
    EXPECT_EQ(lotes, (QStringList{"10:31 1 10", "10:32 1 10", "10:33 1 10", "10:34 5 20"}));
}

// ---- Future delivery, future sale, Cummins orders

TEST_F(ValorizacaoItem, EntregaFuturaBaixaSoOQueHa)
{
    struct Caso
    {
        const char *quantidade;
        double antes;
        double depois;
    };
    // Each case lists the counter before, the row quantity, and the counter after. 2 less 2 gives
    // 0, and 2 less 1 gives 1. 1.995 also empties it. 3, more than the counter holds, leaves it at
    // 2.
    const Caso casos[] = {{"3", 2, 2}, {"2", 2, 0}, {"1.995", 2, 0}, {"1", 2, 1}};
    nota.Cabecalho["ENCOMENDA_ENTREGA_FUTURA"] = Txt("S");
    nota.AdicionaItem(10, 101);
    Estoque(101, {{"QTD_ENTREGA_FUTURA", "0"}});
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.quantidade);
        // The counter is reset per case, so each exit starts from its own value.
        db.exec(QStringLiteral("update PEC_ITEM_REVENDA set QTD_ENTREGA_FUTURA = %1").arg(c.antes));
        db.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set QUANTIDADE = ") + QLatin1String(c.quantidade));
        EXPECT_EQ(Executa(), 0);
        EXPECT_DOUBLE_EQ(Revenda(101, "QTD_ENTREGA_FUTURA"), c.depois);
    }
    // Its cancellation gives the orders back; a null counter counts 0.
    db.exec("update PEC_ITEM_REVENDA set QTD_ENTREGA_FUTURA = null");
    db.exec("update FAT_MOVIMENTO_ITEM set QUANTIDADE = 2");
    EXPECT_EQ(Executa(QStringLiteral("C")), 0);
    EXPECT_DOUBLE_EQ(Revenda(101, "QTD_ENTREGA_FUTURA"), 2);
}

TEST_F(ValorizacaoItem, VendaFuturaSoNaSaida)
{
    nota.Cabecalho["ENCOMENDA_VENDA_FUTURA"] = Txt("S");
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "2";
    Estoque(101, {{"QTD_VENDA_FUTURA", "5"}});
    nota.Grava(db);
    // While the type is an entry, the row leaves the future-sale counter at 5. Once the type is
    // switched to an exit, it lowers it to 5 − 2 = 3.
    EXPECT_EQ(Executa(), 0);
    EXPECT_DOUBLE_EQ(Revenda(101, "QTD_VENDA_FUTURA"), 5);
    db.exec("update FAT_TIPO_TRANSACAO set TIPO = 'S'");
    EXPECT_EQ(Executa(), 0);
    EXPECT_DOUBLE_EQ(Revenda(101, "QTD_VENDA_FUTURA"), 3);
}

TEST_F(ValorizacaoItem, QuantidadeDaOrdemCumminsECancelamentoDaOrdem)
{
    // An exit of an order invoice for contact 5 under the brand set here. It lowers the order
    // counter from 5 by the row's 2 to 3 and cancels no order line.
    aplicacao.SetMarca(QStringLiteral("CUMI"));
    Tipo("S");
    nota.TipoTransacao["NOTA_ORDEM"] = Txt("S");
    nota.Cabecalho["CONTATO"] = "5";
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "2";
    Estoque(101, {{"QTD_ORDEM", "5"}});
    nota.Extras << "insert into CUM_NF_ORDEM_ITEM (EMPRESA, REVENDA, CONTATO, STATUS) values (1, 1, 5, 'A')"
                << "insert into CUM_NF_ORDEM_ITEM (EMPRESA, REVENDA, CONTATO, STATUS) values (1, 1, 6, 'A')";
    nota.Grava(db);
    EXPECT_EQ(Executa(), 0);
    EXPECT_DOUBLE_EQ(Revenda(101, "QTD_ORDEM"), 3);
    EXPECT_EQ(Conta("select count(*) from CUM_NF_ORDEM_ITEM where STATUS = 'C'"), 0);

    // Cancelling leaves the counter at 3 and marks as cancelled only the order line of the
    // invoice's contact 5. Contact 6 keeps 'A'.
    EXPECT_EQ(Executa(QStringLiteral("C")), 0);
    EXPECT_DOUBLE_EQ(Revenda(101, "QTD_ORDEM"), 3);
    EXPECT_EQ(db.scalar("select STATUS from CUM_NF_ORDEM_ITEM where CONTATO = 5").toString().trimmed(),
              QStringLiteral("C"));
    EXPECT_EQ(db.scalar("select STATUS from CUM_NF_ORDEM_ITEM where CONTATO = 6").toString().trimmed(),
              QStringLiteral("A"));

    // Another brand leaves the orders alone.
    aplicacao.SetMarca(QStringLiteral("FORD"));
    // After the brand changes, a new normal call leaves the counter at 3.
    EXPECT_EQ(Executa(), 0);
    EXPECT_DOUBLE_EQ(Revenda(101, "QTD_ORDEM"), 3);
}

// ---- Renault warranty order

TEST_F(ValorizacaoItem, PedidoDeGarantiaRenaultGravaOTipoNaLinhaDeEntrada)
{
    aplicacao.SetMarca(QStringLiteral("RENA"));
    // Row 101 has order 5 and dealership 1, row 102 has no order, and row 103 has order 5 but no
    // dealership. Only the first row has a complete order.
    auto &comPedido = nota.AdicionaItem(10, 101);
    comPedido["PEDIDO"] = "5";
    comPedido["REVENDA_PEDIDO"] = "1";
    nota.AdicionaItem(10, 102);  // no order at all
    auto &semRevenda = nota.AdicionaItem(10, 103);
    semRevenda["PEDIDO"] = "5";
    // The stock the entries bring in, which their cancellation takes out.
    Estoque(102, {{"QTD_CONTABIL", "10"}});
    Estoque(103, {{"QTD_CONTABIL", "10"}});
    // Staged here: the warranty switch in the brand parameter, order 5 of type 'G', its line for
    // item 101 with contact 9 and NRO_OS 44, the requested part of contact 9 with type 480, and
    // the service record of contact 9 with seller 31.
    nota.Extras
        << "insert into REN_PARAMETRO (EMPRESA, REVENDA, NOVA_GARANTIA) values (1, 1, 'S')"
        << "insert into PEC_PEDIDO (EMPRESA, REVENDA, PEDIDO, TIPO) values (1, 1, 5, 'G')"
        << "insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, CONTATO, NRO_OS) "
           "values (1, 1, 5, 101, 9, 44)"
        << "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
           "ITEM_ESTOQUE, TIPO_PEDIDO_RENAULT, SEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO, TIPO_DESCONTO) "
           "values (1, 1, 9, 2, 3, 101, 480, 'N', 1.5, 80, 'V')"
        << "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, VENDEDOR) values (1, 1, 9, 31)";
    nota.Grava(db);

    // The whole call writes the requested type 480 and SEM_ESTOQUE 'N' onto invoice row 1 alone.
    EXPECT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(db.scalar("select TIPO_PEDIDO_RENAULT from FAT_MOVIMENTO_ITEM where ORDEM = 1").toInt(), 480);
    EXPECT_EQ(db.scalar("select SEM_ESTOQUE from FAT_MOVIMENTO_ITEM where ORDEM = 1").toString().trimmed(),
              QStringLiteral("N"));
    EXPECT_EQ(Conta("select count(*) from FAT_MOVIMENTO_ITEM where TIPO_PEDIDO_RENAULT is not null"), 1);

    EXPECT_EQ(Executa(), 0);
    ASSERT_EQ(t->Fotos.size(), 3);
    // The first row's snapshot carries the values read for its order. Quantity 1.5 and unit value
    // 80 come from the requested part, 44 from the order line's NRO_OS, and 31 from the service
    // record's seller.
    const TLinhaTransacao &l = t->Fotos[0].Linha;
    EXPECT_EQ(l.TipoPedidoRenault, 480);
    EXPECT_EQ(l.ContatoPedido, 9);
    EXPECT_EQ(l.NroSolicitacao, 2);
    EXPECT_EQ(l.NroLancamento, 3);
    EXPECT_DOUBLE_EQ(l.QuantidadeSolicitada, 1.5);
    EXPECT_DOUBLE_EQ(l.ValUnitarioSolicitado, 80);
    EXPECT_EQ(l.TipoDesconto, QStringLiteral("V"));
    EXPECT_EQ(l.IndTot, 1);
    EXPECT_EQ(l.NroOSPedido, 44);
    EXPECT_EQ(l.VendedorAtendimento, 31);
    EXPECT_EQ(l.TipoServico, QStringLiteral("GF"));
    // The rows without a complete order start again from the reset values.
    for (int i : {1, 2}) {
        EXPECT_EQ(t->Fotos[i].Linha.TipoPedidoRenault, 0) << i;
        EXPECT_EQ(t->Fotos[i].Linha.ContatoPedido, 0) << i;
        EXPECT_EQ(t->Fotos[i].Linha.IndTot, 1) << i;
        EXPECT_EQ(t->Fotos[i].Linha.TipoServico, QString()) << i;
    }

    // Taken back, the invoice row is not written again.
    db.exec("update FAT_MOVIMENTO_ITEM set TIPO_PEDIDO_RENAULT = null, SEM_ESTOQUE = null");
    EXPECT_EQ(Executa(QStringLiteral("C")), 0);
    EXPECT_EQ(Conta("select count(*) from FAT_MOVIMENTO_ITEM where TIPO_PEDIDO_RENAULT is not null"), 0);
}

TEST_F(ValorizacaoItem, PedidoQueNaoEhDeGarantiaNaoLeASolicitacao)
{
    aplicacao.SetMarca(QStringLiteral("RENA"));
    // With the order's type 'N' instead of 'G', the requested part is not read. The row's type
    // stays 0, and no invoice row gets one.
    auto &i = nota.AdicionaItem(10, 101);
    i["PEDIDO"] = "5";
    i["REVENDA_PEDIDO"] = "1";
    nota.Extras
        << "insert into REN_PARAMETRO (EMPRESA, REVENDA, NOVA_GARANTIA) values (1, 1, 'S')"
        << "insert into PEC_PEDIDO (EMPRESA, REVENDA, PEDIDO, TIPO) values (1, 1, 5, 'N')"
        << "insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, CONTATO) "
           "values (1, 1, 5, 101, 9)"
        << "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
           "ITEM_ESTOQUE, TIPO_PEDIDO_RENAULT, SEM_ESTOQUE) values (1, 1, 9, 2, 3, 101, 480, 'N')";
    nota.Grava(db);
    EXPECT_EQ(Executa(), 0);
    EXPECT_EQ(t->Linha1().TipoPedidoRenault, 0);
    EXPECT_EQ(Conta("select count(*) from FAT_MOVIMENTO_ITEM where TIPO_PEDIDO_RENAULT is not null"), 0);
}

// ---- Boutique item and Volvo pending requests

TEST_F(ValorizacaoItem, AtendimentoBoutiqueGravaALinhaComOSinalDoMovimento)
{
    struct Caso
    {
        const char *tipo;
        const char *acao;
        double quantidade;
    };
    // Contact 5's service record marks it as boutique. The row's public code 9101 maps to item
    // 101.
    nota.Cabecalho["CONTATO"] = "5";
    nota.AdicionaItem(10, 9101)["QUANTIDADE"] = "2";
    nota.SemRelacao << 9101;
    nota.Estoque[101] = {};
    nota.Extras << "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 9101, 101)"
                << "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CONTATO_BOUTIQUE) "
                   "values (1, 1, 5, 'S')";
    nota.Grava(db);
    // An exit gives −2, its cancellation +2, and an entry +2. Each is written as a single line
    // with sequence 1 under the call's boutique document.
    for (const Caso &c : {Caso{"S", "N", -2}, Caso{"S", "C", 2}, Caso{"E", "N", 2}}) {
        SCOPED_TRACE(std::string(c.tipo) + c.acao);
        // Cleared per case, so the count of 1 is the line this call wrote.
        db.exec("delete from PEC_BOUTIQUE_ITEM");
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set TIPO = ") + Txt(QLatin1String(c.tipo)));
        EXPECT_EQ(Executa(QLatin1String(c.acao)), 0);
        EXPECT_EQ(Conta("select count(*) from PEC_BOUTIQUE_ITEM"), 1);
        EXPECT_EQ(db.scalar("select DOCUMENTO from PEC_BOUTIQUE_ITEM").toString(), t->DocumentoBoutique);
        EXPECT_EQ(db.scalar("select ITEM_ESTOQUE from PEC_BOUTIQUE_ITEM").toInt(), 101);
        EXPECT_EQ(db.scalar("select SEQUENCIA from PEC_BOUTIQUE_ITEM").toInt(), 1);
        EXPECT_DOUBLE_EQ(db.scalar("select QUANTIDADE from PEC_BOUTIQUE_ITEM").toDouble(), c.quantidade);
    }
}

TEST_F(ValorizacaoItem, PedidoDeRevendaVolvoQVinculaAsPendencias)
{
    struct Caso
    {
        const char *marca;
        const char *tipoMarca;
        bool vincula;
    };
    // The row is on order 5 for item 101, with a purchase-order part of contact 7 for the same
    // item.
    nota.AdicionaItem(10, 101)["PEDIDO"] = "5";
    nota.Extras << "insert into PEC_PECA_ORDEM_COMPRA (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE) "
                   "values (1, 1, 7, 101)";
    nota.Grava(db);
    // Only the first case's brand and brand type together link the request, setting its PEDIDO to
    // 5. Another brand type under the same brand, or the same type under another brand, links
    // nothing.
    for (const Caso &c : {Caso{"VOLV", "Q", true}, Caso{"VOLV", "C", false}, Caso{"FORD", "Q", false}}) {
        SCOPED_TRACE(std::string(c.marca) + "/" + c.tipoMarca);
        aplicacao.SetMarca(QLatin1String(c.marca));
        aplicacao.SetTipoMarca(QLatin1String(c.tipoMarca));
        // The request, with status 3 and contact 7, is rebuilt per case so an earlier link does
        // not carry over.
        db.exec("delete from OFI_PECA_PENDENTE");
        db.exec("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, "
                "STATUS_PROVIDENCIA, QUANTIDADE, DTA_INCLUSAO) values (1, 1, 7, 101, 1, '3', 1, '2026-03-01')");
        EXPECT_EQ(Executa(), 0);
        EXPECT_EQ(Conta("select count(*) from OFI_PECA_PENDENTE where PEDIDO = 5"), c.vincula ? 1 : 0);
    }
}
