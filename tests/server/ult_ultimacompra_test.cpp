// The last purchase of a part or vehicle on a Firebird copy: direct
// purchases per unit, transfers kept or followed to their origin, the bound
// of the chain, the entry day's bound and the trace file.
#include "servidor_apoio.h"

#include "platform/data/DBClient.h"
#include "platform/rtl/DateTime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The default search day; entries at any hour of this day still count.
const rtl::TDateTime kDia = rtl::EncodeDate(2024, 3, 10);

// One invoice header; zero keys are written as null.
struct Capa
{
    int Revenda = 1;
    int Numero = 0;
    // In SetUp, E01 is a plain entry (subtype 'N'), E02 a transfer entry and S01 a transfer exit.
    const char *Tipo = "E01";
    const char *Entrada = "2024-03-05 10:00:00";
    // Fills DTA_PROCESSAMENTO. On an exit at the origin, it bounds which origin purchases count.
    const char *Processamento = "2024-03-05";
    // A nonzero origin dealership also writes EMPRESA_ORIGINAL_TRANS as 1; with 0 all three origin
    // columns stay null.
    int RevendaOrigem = 0;
    int OperacaoOrigem = 0;
    // The OPERACAO of an exit, which a transfer entry points at through OperacaoOrigem.
    int Operacao = 0;
};

// Writes 0 as SQL null.
QString Nulo(int v) { return v ? QString::number(v) : QStringLiteral("null"); }

class UltUltimaCompra : public ServidorGeralFirebird<>
{
protected:
    void SetUp() override
    {
        ServidorGeralFirebird::SetUp();
        db.load({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E01', 'E', 'N')",
                 "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E02', 'E', 'T')",
                 "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S01', 'S', 'T')"});
        // The tests place the DEBUGANDO.TXT switch in this folder and find the trace file there.
        servidor->DiretorioRastro = pasta.path();
    }

    void Nota(const Capa &c)
    {
        // Every header has company 1, series '1', counter 1 and status 'F'. QString::arg fills the
        // lowest remaining markers, so the first three-string arg covers %3 to %5 and the last one
        // %7 to %9.
        db.exec(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                               "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, DTA_PROCESSAMENTO, "
                               "STATUS, EMPRESA_ORIGINAL_TRANS, REVENDA_ORIGINAL_TRANS, OPERACAO_ORIGINAL_TRANS, "
                               "OPERACAO) values (1, %1, %2, '1', '%3', 1, '%4', '%5', 'F', %6, %7, %8, %9)")
                    .arg(c.Revenda)
                    .arg(c.Numero)
                    .arg(QLatin1String(c.Tipo), QLatin1String(c.Entrada), QLatin1String(c.Processamento))
                    .arg(c.RevendaOrigem ? QStringLiteral("1") : QStringLiteral("null"))
                    .arg(Nulo(c.RevendaOrigem), Nulo(c.OperacaoOrigem), Nulo(c.Operacao)));
    }
    // A line of part 100 on the invoice, with the given amount columns.
    void Item(const Capa &c, double quantidade, const QString &colunas = {}, const QString &valores = {})
    {
        // The line is always order 1 of item 100. Each optional list gets a leading comma only
        // when given, so %5 and %6 vanish on a bare line.
        db.exec(QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                               "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ORDEM_TRANSACAO, ITEM_ESTOQUE, "
                               "QUANTIDADE%5) values (1, %1, %2, '1', '%3', 1, 1, 1, 100, %4%6)")
                    .arg(c.Revenda)
                    .arg(c.Numero)
                    .arg(QLatin1String(c.Tipo))
                    .arg(quantidade)
                    .arg(colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas,
                         valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
    }
    // A transfer into `revenda` from `origem`, with the exit invoice at the
    // origin processed on `saida`.
    Capa Transferencia(int revenda, int origem, int numero, const char *entrada, const char *saida)
    {
        // The entry points to the origin dealership and operation 5. The exit at the origin
        // carries operation 5 and the same number, which links the two.
        Capa t{revenda, numero, "E02", entrada, "2024-03-01", origem, 5, 0};
        Nota(t);
        Nota(Capa{origem, numero, "S01", "2024-03-01 08:00:00", saida, 0, 0, 5});
        return t;
    }

    std::unique_ptr<TClientDataSet> Busca(const QString &produto = QStringLiteral("100"),
                                          const QString &tipo = QStringLiteral("P"),
                                          rtl::TDateTime dia = kDia)
    {
        auto cds = std::make_unique<TClientDataSet>();
        // Each search gets a fresh dataset over the returned packet.
        cds->SetData(servidor->BuscaUltimaNotaCompra(1, 1, produto, tipo, dia));
        return cds;
    }
    static double V(TClientDataSet &c, const char *campo) { return c.FieldByName(QString::fromLatin1(campo))->AsFloat(); }
    static int I(TClientDataSet &c, const char *campo) { return c.FieldByName(QString::fromLatin1(campo))->AsInteger(); }

    // The trace file: the program's folder (here the test's), the session id.
    QString Rastro() const
    {
        // The session id comes from the connection, so the name matches the one built for this
        // session.
        return QStringLiteral("%1/%2_SQL_Recursividade.txt").arg(pasta.path()).arg(conexao->RetornaIDSessaoUsuario());
    }

    // Removed with the fixture, taking the trace and switch files with it.
    QTemporaryDir pasta;
};

TEST_F(UltUltimaCompra, CompraDiretaPorUnidadeComOsCamposNaOrdem)
{
    const Capa antiga{1, 10, "E01", "2024-02-01 09:00:00", "2024-02-01"};
    const Capa c{1, 11, "E01", "2024-03-05 10:00:00", "2024-03-05"};
    Nota(antiga);
    Item(antiga, 1, "VAL_BASE_ICM_RETIDO", "7");
    Nota(c);
    Item(c, 3, "VAL_BASE_ICM_RETIDO, VAL_ICMS_RETIDO, ALIQ_ICMS_RETIDO, BASE_ICMS, VAL_ICMS, ALIQUOTA_ICMS",
         "100, 18, 18, 300, 54, 18");
    // Rows come newest first: invoice 11 before invoice 10.
    auto r = Busca();
    ASSERT_EQ(r->RecordCount(), 2);
    r->First();
    EXPECT_EQ(I(*r, "NUMERO_NOTA_FISCAL"), 11);
    EXPECT_EQ(I(*r, "ORDEM"), 1);
    // Last-purchase values are per unit: 100 / 3 = 33.33, 18 / 3 = 6.00, 300 / 3 = 100 and 54 / 3
    // = 18. Rates such as 18 % are not divided.
    EXPECT_DOUBLE_EQ(V(*r, "BASE_ICMS_RET_ULT_COMPRA"), 33.33);
    EXPECT_DOUBLE_EQ(V(*r, "VAL_ICMS_RET_ULT_COMPRA"), 6.00);
    EXPECT_DOUBLE_EQ(V(*r, "ALIQ_ICMS_RET_ULT_COMPRA"), 18);
    EXPECT_DOUBLE_EQ(V(*r, "BASE_ICMS_ULT_COMPRA"), 100);
    EXPECT_DOUBLE_EQ(V(*r, "VAL_ICMS_ULT_COMPRA"), 18);
    EXPECT_DOUBLE_EQ(V(*r, "BASE_ICMS_RETIDO"), 100);  // the stored amounts stay
    EXPECT_DOUBLE_EQ(V(*r, "VALOR_PIS"), 0);           // null reads as 0

    // The expected string fixes both the set of fields and their order.
    QStringList nomes;
    for (TField *f : r->Fields())
        nomes << f->FieldName();
    EXPECT_EQ(nomes.join(u' '),
              QStringLiteral(
                  "EMPRESA REVENDA NUMERO_NOTA_FISCAL SERIE_NOTA_FISCAL TIPO_TRANSACAO CONTADOR DTA_ENTRADA_SAIDA "
                  "DTA_PROCESSAMENTO DTA_PROCESSAMENTO_SAIDA NFE_CHAVE_ACESSO BASE_ICMS_ULT_COMPRA VAL_ICMS_ULT_COMPRA "
                  "ALIQ_ICMS_ULT_COMPRA BASE_ICMS_RET_ULT_COMPRA VAL_ICMS_RET_ULT_COMPRA ALIQ_ICMS_RET_ULT_COMPRA "
                  "BASE_ICMS VALOR_ICMS ALIQ_ICMS BASE_ICMS_RETIDO VAL_ICMS_RETIDO ALIQ_ICMS_RETIDO "
                  "BASE_ICMSRET_ARECOLHER VALOR_ICMSRET_ARECOLHER BASE_ICMS_AUX_OUTROS VALOR_ICMS_AUX_OUTROS "
                  "ALIQ_ICMS_AUX_OUTROS BASE_PIS VALOR_PIS ALIQ_PIS BASE_COFINS VALOR_COFINS ALIQ_COFINS QUANTIDADE "
                  "EMPRESA_ORIGINAL_TRANS REVENDA_ORIGINAL_TRANS NF_ORIGINAL_TRANS OPERACAO_ORIGINAL_TRANS "
                  "SUBTIPO_TRANSACAO ORDEM"));
    // The module keeps no result between searches.
    EXPECT_EQ(servidor->cdsNotaEntrada, nullptr);
}

TEST_F(UltUltimaCompra, ValoresSemICMSProprioVemDeOutrosEQuantidadeZeroMantem)
{
    const Capa c{1, 11};
    Nota(c);
    // The item's own ICMS base and value are empty. Only the "outros" columns and a stored
    // last-purchase base of 80 are filled.
    Item(c, 2, "BASE_ICMS_AUX_OUTROS, VALOR_ICMS_AUX_OUTROS, ALIQ_ICMS_AUX_OUTROS, BASE_ICMS_ULT_COMPRA",
         "50.01, 9, 12, 80");
    auto r = Busca();
    ASSERT_EQ(r->RecordCount(), 1);
    // Only the base of last purchase filled: the ICMS comes from "outros".
    EXPECT_DOUBLE_EQ(V(*r, "BASE_ICMS_ULT_COMPRA"), 25.01);  // 25.005 halves up
    // 9 / 2 = 4.5, and the rate 12 passes unchanged.
    EXPECT_DOUBLE_EQ(V(*r, "VAL_ICMS_ULT_COMPRA"), 4.5);
    EXPECT_DOUBLE_EQ(V(*r, "ALIQ_ICMS_ULT_COMPRA"), 12);

    // With quantity 0 nothing is divided. The stored 80 comes back as is, the empty retained
    // last-purchase base reads 0, and the stored retained base of 100 is not carried into it.
    db.exec("update FAT_MOVIMENTO_ITEM set QUANTIDADE = 0, VAL_BASE_ICM_RETIDO = 100");
    r = Busca();
    EXPECT_DOUBLE_EQ(V(*r, "BASE_ICMS_ULT_COMPRA"), 80);
    EXPECT_DOUBLE_EQ(V(*r, "BASE_ICMS_RET_ULT_COMPRA"), 0);
    EXPECT_DOUBLE_EQ(V(*r, "BASE_ICMS_RETIDO"), 100);
}

TEST_F(UltUltimaCompra, CompraLancadaMaisTardeNoProprioDiaEntra)
{
    const Capa tarde{1, 12, "E01", "2024-03-10 15:00:00", "2024-03-10"};
    const Capa depois{1, 13, "E01", "2024-03-11 08:00:00", "2024-03-11"};
    Nota(tarde);
    Item(tarde, 1);
    Nota(depois);
    Item(depois, 1);
    // The later purchase on the search day counts and the one on the next day does not, so one row
    // remains.
    auto r = Busca();
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(I(*r, "NUMERO_NOTA_FISCAL"), 12);
}

TEST_F(UltUltimaCompra, TransferenciaComRetidoEhDevolvidaElaMesma)
{
    const Capa t = Transferencia(1, 2, 300, "2024-03-08 10:00:00", "2024-03-07");
    // 60 and 12 over 2 units give 30 and 6.
    Item(t, 2, "BASE_ICMS_RET_ULT_COMPRA, VAL_ICMS_RET_ULT_COMPRA", "60, 12");
    const Capa origem{2, 290, "E01", "2024-03-01 10:00:00", "2024-03-01"};
    Nota(origem);
    Item(origem, 1, "VAL_BASE_ICM_RETIDO, VAL_ICMS_RETIDO", "99, 9");
    // A transfer that already has retained values is returned itself, and the origin's purchase
    // 290 is not added.
    auto r = Busca();
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(I(*r, "REVENDA"), 1);
    EXPECT_EQ(I(*r, "NUMERO_NOTA_FISCAL"), 300);
    EXPECT_EQ(r->FieldByName("SUBTIPO_TRANSACAO")->AsString(), QStringLiteral("T"));
    EXPECT_DOUBLE_EQ(V(*r, "BASE_ICMS_RET_ULT_COMPRA"), 30);
    EXPECT_DOUBLE_EQ(V(*r, "VAL_ICMS_RET_ULT_COMPRA"), 6);
}

TEST_F(UltUltimaCompra, TransferenciaSemRetidoSegueAteAOrigem)
{
    // Entered on the 10th at 10:00; its exit at dealership 2 processed on the 9th.
    const Capa t = Transferencia(1, 2, 300, "2024-03-10 10:00:00", "2024-03-09");
    // A retained base of 0 makes the search follow the transfer to dealership 2.
    Item(t, 1, "VAL_BASE_ICM_RETIDO", "0");
    struct
    {
        int numero;
        const char *entrada, *processamento;
    } const origem[] = {
        {150, "2024-03-05 10:00:00", "2024-03-05"},  // counts
        {165, "2024-03-10 18:00:00", "2024-03-08"},  // entry day, later hour: counts, and is the latest
        {160, "2024-03-10 19:00:00", "2024-03-09"},  // processed with the exit: out
        {170, "2024-03-11 08:00:00", "2024-03-01"},  // entered after the transfer's day: out
    };
    // Each origin entry has 4 units with retained base 40 and value 8, which gives 10 and 2 per
    // unit.
    for (const auto &o : origem) {
        const Capa c{2, o.numero, "E01", o.entrada, o.processamento};
        Nota(c);
        Item(c, 4, "VAL_BASE_ICM_RETIDO, VAL_ICMS_RETIDO", "40, 8");
    }
    auto r = Busca();
    // Two origin purchases qualify, 165 and 150, and 165 comes first as the latest.
    ASSERT_GE(r->RecordCount(), 1);
    r->First();
    EXPECT_EQ(I(*r, "REVENDA"), 2);
    EXPECT_EQ(I(*r, "NUMERO_NOTA_FISCAL"), 165);
    EXPECT_EQ(r->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(V(*r, "BASE_ICMS_RET_ULT_COMPRA"), 10);
    EXPECT_DOUBLE_EQ(V(*r, "VAL_ICMS_RET_ULT_COMPRA"), 2);
}

TEST_F(UltUltimaCompra, OrigemSemCompraDaPacoteVazio)
{
    // The origin has no purchase of part 100, so following the transfer yields nothing.
    const Capa t = Transferencia(1, 2, 300, "2024-03-10 10:00:00", "2024-03-09");
    Item(t, 1);
    auto r = Busca();
    // Even when empty, the packet opens as an active dataset.
    EXPECT_TRUE(r->Active());
    EXPECT_EQ(r->RecordCount(), 0);
    // Nothing at all for another part.
    EXPECT_EQ(Busca(QStringLiteral("101"))->RecordCount(), 0);
}

TEST_F(UltUltimaCompra, CadeiaParaNaQuinquagesimaConsultaEORastroGuardaCada)
{
    // Dealership k received the part from k + 1, up to 60; a real purchase
    // sits at 61 and is never reached.
    for (int k = 1; k <= 60; ++k)
        Item(Transferencia(k, k + 1, 1000 + k, "2024-03-10 10:00:00", "2024-03-09"), 1);
    // Every transfer in the chain has no retained values, so the search keeps following it toward
    // dealership 61.
    const Capa compra{61, 5000, "E01", "2024-03-02 10:00:00", "2024-03-02"};
    Nota(compra);
    Item(compra, 1, "VAL_BASE_ICM_RETIDO, VAL_ICMS_RETIDO", "10, 1");

    // An empty DEBUGANDO.TXT in the trace folder turns tracing on.
    QFile chave(pasta.path() + QStringLiteral("/DEBUGANDO.TXT"));
    ASSERT_TRUE(chave.open(QIODevice::WriteOnly));
    chave.close();
    auto r = Busca();
    ASSERT_EQ(r->RecordCount(), 1);
    // Dealership 1 takes one first query, and 50 follow-up queries then reach dealership 51. Its
    // transfer 1051 is returned as the stopping point even though it has no retained values.
    EXPECT_EQ(I(*r, "REVENDA"), 51);
    EXPECT_EQ(I(*r, "NUMERO_NOTA_FISCAL"), 1051);

    EXPECT_TRUE(servidor->bPvDebugando);
    EXPECT_EQ(servidor->sPvArquivoLog, Rastro());
    QFile rastro(servidor->sPvArquivoLog);
    ASSERT_TRUE(rastro.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(rastro.readAll());
    // The trace tags the first query "01" and each follow-up query "02".
    EXPECT_EQ(texto.count(QStringLiteral("] : 01 - select ")), 1);
    EXPECT_EQ(texto.count(QStringLiteral("] : 02 - select ")), 50);
    rastro.close();

    // A second search starts a fresh trace.
    Busca(QStringLiteral("101"));
    // Part 101 has no line, so only the first query runs. A single tagged line shows the file was
    // started over rather than appended to.
    ASSERT_TRUE(rastro.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(rastro.readAll()).count(QStringLiteral(" : 0")), 1);
}

TEST_F(UltUltimaCompra, RastroQueNaoSeGravaNaoImpedeABusca)
{
    const Capa c{1, 11};
    Nota(c);
    Item(c, 1, "VAL_BASE_ICM_RETIDO", "5");
    QFile chave(pasta.path() + QStringLiteral("/DEBUGANDO.TXT"));
    ASSERT_TRUE(chave.open(QIODevice::WriteOnly));
    chave.close();
    // A folder in the place of the trace file: it can be neither removed nor written.
    ASSERT_TRUE(QDir().mkdir(Rastro()));
    // Tracing cannot be written, yet the result still holds the row with retained base 5.
    auto r = Busca();
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(V(*r, "BASE_ICMS_RET_ULT_COMPRA"), 5);
}

TEST_F(UltUltimaCompra, VeiculoUmaUnidadeComValoresAoCentavo)
{
    const Capa c{1, 40, "E01", "2024-03-01 10:00:00", "2024-03-01"};
    Nota(c);
    db.exec("insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, VAL_BASE_ICMS_RETIDO, VAL_ICMS_RETIDO, VAL_BASE_ICMS, "
            "VAL_ICMS, ALIQUOTA_ICMS, VAL_BASE_PIS, VAL_PIS) "
            "values (1, 1, 40, '1', 'E01', 1, 1, 777, 85000.45, 15300.08, 70000.1, 8400.01, 12, 70000.1, 1155)");
    // 'V' searches vehicle lines. A vehicle counts as one unit, so its values come back undivided,
    // to the cent.
    auto r = Busca(QStringLiteral("777"), QStringLiteral("V"));
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(V(*r, "QUANTIDADE"), 1);
    EXPECT_DOUBLE_EQ(V(*r, "BASE_ICMS_RET_ULT_COMPRA"), 85000.45);
    EXPECT_DOUBLE_EQ(V(*r, "VAL_ICMS_RET_ULT_COMPRA"), 15300.08);
    EXPECT_DOUBLE_EQ(V(*r, "BASE_ICMS_ULT_COMPRA"), 70000.1);
    EXPECT_DOUBLE_EQ(V(*r, "VAL_ICMS_ULT_COMPRA"), 8400.01);
    EXPECT_DOUBLE_EQ(V(*r, "BASE_PIS"), 70000.1);
    // The same code as a part is another product.
    EXPECT_EQ(Busca(QStringLiteral("777"))->RecordCount(), 0);
}

TEST_F(UltUltimaCompra, CodigoComAspasNaoAlteraOComando)
{
    const Capa c{1, 11};
    Nota(c);
    Item(c, 1);
    // A code with a quote makes the search throw instead of returning rows, and a plain search
    // afterwards still finds the one line.
    EXPECT_ANY_THROW(Busca(QStringLiteral("100' or '1' = '1")));
    EXPECT_EQ(Busca()->RecordCount(), 1);
}

} // namespace
