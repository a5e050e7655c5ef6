// The parts server module's services around the item postings, on a private
// database: the stock correction through TaviraPecas02 (the recording fake
// and the default) with the month's moving average, the negative-reservation
// check and the FCI batches of an invoice line.
#include "stock/udmPecaServer.h"
#include "support/SessaoFirebird.h"
#include "support/TaviraPecas02Falsa.h"

#include "framework/BrevikUtilsDatas.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QSqlQuery>

#include <optional>

namespace {

// Each test gets its own session on the fixture database. SetUp opens the session's SQL connection
// before building the module with no owner, and TearDown releases the module before ending the
// session, so the module never outlives the session it was built in.
class AjusteEstoque : public SessaoFirebird
{
protected:
    void SetUp() override
    {
        IniciaSessao(db.path(), 1, 1);
        conexao->SQLConnection->Open();
        modulo = std::make_unique<TdmPecaServer>(nullptr);
    }
    void TearDown() override
    {
        modulo.reset();
        EncerraSessao();
    }

    // The column and value texts are spliced into the SQL unquoted, so valores must hold SQL
    // literals in the same order as colunas; for example Item(100, "QTD_ALOCADA", "-0.001") runs
    // insert ... (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_ALOCADA) values (1, 1, 100, -0.001).
    void Item(int item, const QString &colunas, const QString &valores)
    {
        db.exec(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, ") + colunas
                + QStringLiteral(") values (1, 1, ") + QString::number(item) + QStringLiteral(", ") + valores
                + QStringLiteral(")"));
    }
    // Reads one column of the row with EMPRESA 1, REVENDA 1 and the given item through a scalar
    // query. The item defaults to 100, the item every test acts on.
    QVariant Valor(const QString &coluna, int item = 100)
    {
        return db.scalar(QStringLiteral("select ") + coluna
                         + QStringLiteral(" from PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = 1 and ITEM_ESTOQUE = ")
                         + QString::number(item));
    }

    // Owned here so TearDown can destroy it before EncerraSessao.
    std::unique_ptr<TdmPecaServer> modulo;
};

} // namespace

// ---- Negative reservation counters

TEST_F(AjusteEstoque, QuantidadeNegativaDosContadoresDeReserva)
{
    // These are the fourteen reservation counters. The case with an empty column list inserts all
    // of them as null, to show that null counters are not negative.
    const QString todos = QStringLiteral(
        "QTD_NEGOCIACAO, QTD_ALOCADA, QTD_ORCADA, QTD_LITIGIO, QTD_TRANSITO, QTD_TERCEIROS, QTD_PERTENCE_TERCEIROS, "
        "QTD_ENTREGA_FUTURA, QTD_VENDA_FUTURA, QTD_ORDEM, QTD_BOUTIQUE, QTD_NEGOCIACAO_BOUTIQUE, QTD_CONFERENCIA, "
        "QTD_COMPROMETIDA");
    // Colunas has three meanings: nullptr means item 100 gets no row, an empty string means a row
    // with all fourteen counters null, and anything else means a row with just those columns.
    struct TCaso
    {
        const char *Colunas;  // nullptr: no row
        const char *Valores;
        bool Negativa;
    };
    const QByteArray nulos = QByteArray("null").repeated(1) + QByteArray(", null").repeated(13);
    // Any single counter below zero, even -0.001, makes the result true. QTD_CONTABIL at -5 is not
    // one of the counters, so it does not. Zero, positive, null or no row all give false.
    const TCaso casos[] = {
        {"QTD_ALOCADA", "-0.001", true},
        {nullptr, nullptr, false},
        {"QTD_CONTABIL", "-5", false},
        {"QTD_COMPROMETIDA", "-1", true},
        {"QTD_ORDEM", "-0.5", true},
        {"QTD_NEGOCIACAO, QTD_TRANSITO", "0, 3", false},
        {"", "", false},  // all fourteen null
    };
    // Every case starts from an empty table, and item 200 always gets a negative QTD_ALOCADA. A
    // true result can therefore only come from item 100's own row.
    for (const TCaso &c : casos) {
        // The no-row case is labelled "sem linha". The all-null case shows an empty label, since
        // its Colunas is "".
        SCOPED_TRACE(c.Colunas ? c.Colunas : "sem linha");
        db.exec(QStringLiteral("delete from PEC_ITEM_REVENDA"));
        if (c.Colunas && *c.Colunas)
            Item(100, QString::fromLatin1(c.Colunas), QString::fromLatin1(c.Valores));
        else if (c.Colunas)
            Item(100, todos, QString::fromLatin1(nulos));
        // Another item's negative counter does not count.
        Item(200, QStringLiteral("QTD_ALOCADA"), QStringLiteral("-3"));
        EXPECT_EQ(modulo->VerificaQuantidadeNegativa(1, 1, 100), c.Negativa);
        // The auxiliary dataset the check uses must be closed again once it has answered.
        EXPECT_FALSE(modulo->sdsAuxA->Active());
    }
}

// ---- Stock correction

namespace {

// Adds the data the moving average needs. SP uses the weighted average, E01 is a transaction of
// type E, and item 100 has an opening quantity of 10 for March 2026 plus one March purchase of 10
// units. Three average rows are present beforehand: item 100 on March 12 and April 2, and item 200
// in March.
class AcertaEstoqueItemTest : public AjusteEstoque
{
protected:
    void SetUp() override
    {
        AjusteEstoque::SetUp();
        // This matches the GER_ESTADO row inserted below, whose USA_MEDIA_MOVEL_PONDERADA is 'S'.
        aplicacao.SetUFRevenda(QStringLiteral("SP"));
        db.load({
            QStringLiteral("insert into GER_ESTADO (UF, USA_MEDIA_MOVEL_PONDERADA) values ('SP', 'S')"),
            QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E01', 'E', 'N')"),
            QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 100, 'FILTRO-100')"),
            QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 200, 'VELA-200')"),
            QStringLiteral("insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, QTD_CONTABIL)"
                           " values (1, 1, 100, 2026, 3, 10)"),
            // A purchase of item 100 in March.
            QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                           " TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, STATUS, FATOPERACAO)"
                           " values (1, 1, 501, '1', 'E01', 1, '2026-03-05 10:00', 'F', 9001)"),
            QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                           " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, ORDEM_TRANSACAO, QUANTIDADE, VAL_ICMS,"
                           " VAL_ICMS_RETIDO, VAL_BASE_ICM_RETIDO, VAL_FCP_ST)"
                           " values (1, 1, 501, '1', 'E01', 1, 1, 100, 1, 10, 30, 40, 200, 4)"),
        });
        // The histories start with a space because Medias appends the history straight after the
        // date, which gives lines such as "100 2026-03-12 antiga".
        Media(100, QStringLiteral("2026-03-12"), QStringLiteral(" antiga"));
        Media(100, QStringLiteral("2026-04-02"), QStringLiteral(" abril"));
        Media(200, QStringLiteral("2026-03-12"), QStringLiteral(" outro item"));
    }

    void Media(int item, const QString &dia, const QString &historico)
    {
        db.exec(QStringLiteral("insert into EFD_MEDIA_MOVEL_PONDERADA (EMPRESA, REVENDA, ITEM_ESTOQUE, DTA_OPERACAO,"
                               " VL_UNIT_ICMS_OP_ESTOQUE, HISTORICO) values (1, 1, ")
                + QString::number(item) + QStringLiteral(", '") + dia + QStringLiteral("', 9, '") + historico
                + QStringLiteral("')"));
    }
    // Returns one "item date history" line per average row, ordered by item and then date, so the
    // expected lists compare in a fixed order.
    QStringList Medias()
    {
        QSqlQuery q(db.database());
        q.exec(QStringLiteral("select ITEM_ESTOQUE, DTA_OPERACAO, HISTORICO from EFD_MEDIA_MOVEL_PONDERADA"
                              " order by ITEM_ESTOQUE, DTA_OPERACAO"));
        QStringList linhas;
        while (q.next())
            linhas << QString::number(q.value(0).toInt()) + QLatin1Char(' ')
                          + q.value(1).toDate().toString(Qt::ISODate) + q.value(2).toString();
        return linhas;
    }

    // The tests read from this fake what the correction called: Chamadas, Conexao and Acertos.
    // They also set Falha on it to make the call raise.
    TTaviraPecas02Falsa pecas02;
};

} // namespace

TEST_F(AcertaEstoqueItemTest, BibliotecaCorrigeEAMediaDoMesERecalculada)
{
    // The date is given as dd/MM/yyyy text. The fake records it with the time of day, as
    // 17/03/2026 00:00.
    modulo->AcertaEstoqueItem(1, 1, 100, QStringLiteral("17/03/2026"), false);

    // AtualizaTAplicacaoPecas02(0) is recorded before AcertaEstoque. The dealership, item and
    // false flag reach AcertaEstoque unchanged.
    EXPECT_EQ(pecas02.Chamadas, (QStringList{QStringLiteral("AtualizaTAplicacaoPecas02(0)"),
                                             QStringLiteral("AcertaEstoque(1, 1, 100, 17/03/2026 00:00, false, 0)")}));
    // The fake was handed the session's own connection, not a new one.
    EXPECT_EQ(pecas02.Conexao, conexao->SQLConnection);
    // March of item 100 replayed from its movements; April and item 200 stay.
    EXPECT_EQ(Medias(), (QStringList{QStringLiteral("100 2026-03-05 501(E01 +10 Sld:20)"),
                                     QStringLiteral("100 2026-04-02 abril"),
                                     QStringLiteral("200 2026-03-12 outro item")}));
}

TEST_F(AcertaEstoqueItemTest, ErrosChegamAoChamador)
{
    // With Falha set, the fake raises an error carrying that text, and the test expects that same
    // message to reach the caller.
    pecas02.Falha = QStringLiteral("estoque bloqueado");
    try {
        modulo->AcertaEstoqueItem(1, 1, 100, QStringLiteral("17/03/2026"), true);
        ADD_FAILURE() << "sem exceção";
    } catch (const rtl::Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("estoque bloqueado"));
    }
    ASSERT_EQ(pecas02.Acertos.size(), 1);
    EXPECT_TRUE(pecas02.Acertos[0].Indicador);
    // The average is not recomputed after a failed correction.
    EXPECT_TRUE(Medias().contains(QStringLiteral("100 2026-03-12 antiga")));

    // A text that is not a date: nothing is called.
    pecas02.Chamadas.clear();
    // February 31 is not a date, so the conversion fails with EConvertError before anything on the
    // fake is called.
    EXPECT_THROW(modulo->AcertaEstoqueItem(1, 1, 100, QStringLiteral("31/02/2026"), false), rtl::EConvertError);
    EXPECT_TRUE(pecas02.Chamadas.isEmpty());
}

// This fixture holds no TTaviraPecas02Falsa, so the correction here changes the PEC_ITEM_REVENDA
// row itself.
TEST_F(AjusteEstoque, AcertoPadraoDaBibliotecaAplicaAResiduoNaTransacao)
{
    struct TCaso
    {
        const char *Descricao;
        const char *Inicial;  // QTD_CONTABIL, VAL_ESTOQUE, VAL_ESTOQUE_SEM_ICMSRET, BASE_ICMS_RETIDO, VAL_ICMS_RETIDO, QTD_BOUTIQUE
        double Esperado[6];
    };
    // A quantity of 0.004 is cleared together with all its values. Five units valued at 0 get 0.05
    // in both stock values, while the quantity and the retained-tax columns stay the same. Five
    // units valued at 12 are left untouched.
    const TCaso casos[] = {
        {"0,004 unidades com 5,00", "0.004, 5, 5, 3, 1, 2", {0, 0, 0, 0, 0, 0}},
        {"5 unidades com 0,00", "5, 0, 0, 3, 1, 2", {5, 0.05, 0.05, 3, 1, 2}},
        {"5 unidades com 12,00", "5, 12, 11, 3, 1, 2", {5, 12, 11, 3, 1, 2}},
    };
    const QString colunas = QStringLiteral("QTD_CONTABIL, VAL_ESTOQUE, VAL_ESTOQUE_SEM_ICMSRET, BASE_ICMS_RETIDO, "
                                           "VAL_ICMS_RETIDO, QTD_BOUTIQUE");
    // Splitting at ", " gives the six names in the same order as Inicial and Esperado.
    const QStringList nomes = colunas.split(QStringLiteral(", "));
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Descricao);
        db.exec(QStringLiteral("delete from PEC_ITEM_REVENDA"));
        Item(100, colunas, QString::fromLatin1(c.Inicial));
        Item(200, colunas, QStringLiteral("0.004, 5, 5, 3, 1, 2"));
        modulo->AcertaEstoqueItem(1, 1, 100, QStringLiteral("17/03/2026"), false);
        // A tolerance of 1e-9 absorbs the floating-point error of values read back from NUMERIC
        // columns.
        for (int i = 0; i < nomes.size(); ++i)
            EXPECT_NEAR(Valor(nomes[i]).toDouble(), c.Esperado[i], 1e-9) << nomes[i].toStdString();
        EXPECT_DOUBLE_EQ(Valor(QStringLiteral("VAL_ESTOQUE"), 200).toDouble(), 5);
    }
    // No row: nothing.
    EXPECT_NO_THROW(modulo->AcertaEstoqueItem(1, 1, 300, QStringLiteral("17/03/2026"), false));

    // On the handed connection, inside its transaction: a rollback undoes it.
    db.exec(QStringLiteral("delete from PEC_ITEM_REVENDA"));
    // A negative quantity, so the row differs from its state after the correction.
    Item(100, colunas, QStringLiteral("-1, 5, 5, 3, 1, 2"));
    TDBXTransaction *tr = conexao->SQLConnection->BeginTransaction();
    modulo->AcertaEstoqueItem(1, 1, 100, QStringLiteral("17/03/2026"), false);
    conexao->SQLConnection->RollbackFreeAndNil(tr);
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("QTD_CONTABIL")).toDouble(), -1);

    // A failing statement raises.
    db.exec(QStringLiteral("alter table PEC_ITEM_REVENDA drop QTD_BOUTIQUE"));
    // With QTD_BOUTIQUE dropped, the correction's statement fails, and the error is raised to the
    // caller instead of being swallowed.
    EXPECT_ANY_THROW(modulo->AcertaEstoqueItem(1, 1, 100, QStringLiteral("17/03/2026"), false));

    // Without a connection handed over there is nothing to correct on.
    TTaviraPecas02Padrao semConexao;
    // A default instance that was never handed a connection raises rtl::Exception when asked to
    // correct.
    EXPECT_THROW(semConexao.AcertaEstoque(1, 1, 100, 0, false, 0), rtl::Exception);
}

// ---- FCI batches

namespace {

// Each Lote call posts one invoice line of item 100 through AtualizaLotesFCI, on the session's
// connection. Lotes then reads back every batch in PEC_ITEM_REVENDA_FCI.
class LotesFCI : public AjusteEstoque
{
protected:
    // One line of an invoice of item 100.
    void Lote(const char *acao, const char *tipo, const char *subtipo, const QString &codigos, const QString &precos,
              const QString &quantidades, const QString &entrada = QStringLiteral("2026-03-17 10:30:00"))
    {
        // The entry time is parsed from yyyy-MM-dd HH:mm:ss and turned into SQL timestamp text by
        // DataHoraPSql("INTERBASE"). Two calls with the same text therefore hit the same batch
        // stamp.
        const QDateTime momento = QDateTime::fromString(entrada, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        modulo->AtualizaLotesFCI(conexao->SQLConnection, QString::fromLatin1(acao), QStringLiteral("1"),
                                 QStringLiteral("1"), QString::fromLatin1(tipo), QString::fromLatin1(subtipo),
                                 QStringLiteral("100"), codigos, precos, quantidades,
                                 DataHoraPSql(QStringLiteral("INTERBASE"), rtl::QDateTimeToDateTime(momento)), 0);
    }
    // "code entry exit price stamp" per batch, by code and stamp.
    QStringList Lotes()
    {
        QSqlQuery q(db.database());
        q.exec(QStringLiteral("select CODIGO_FCI, QTD_ENTRADA, QTD_SAIDA, PRC_IMPORTACAO_CI, DTA_ENTRADA"
                              " from PEC_ITEM_REVENDA_FCI order by CODIGO_FCI, DTA_ENTRADA"));
        QStringList lotes;
        // A null quantity is shown as "null", so a batch that has only had entries reads, for
        // example, "A1 3 null ...".
        auto n = [&q](int i) { return q.value(i).isNull() ? QStringLiteral("null") : QString::number(q.value(i).toDouble()); };
        // The price is shown with two decimals and the stamp as dd/MM HH:mm, matching the expected
        // strings.
        while (q.next())
            lotes << QStringList{q.value(0).toString(), n(1), n(2), QString::number(q.value(3).toDouble(), 'f', 2),
                                 q.value(4).toDateTime().toString(QStringLiteral("dd/MM HH:mm"))}
                         .join(QLatin1Char(' '));
        return lotes;
    }
};

} // namespace

TEST_F(LotesFCI, EntradaCriaOuAumentaOLoteDoCodigo)
{
    // The price "10,50" uses a decimal comma and is stored as 10.50.
    Lote("N", "E", "N", QStringLiteral("A1"), QStringLiteral("10,50"), QStringLiteral("3"));
    EXPECT_EQ(Lotes(), QStringList{QStringLiteral("A1 3 null 10.50 17/03 10:30")});
    // The same entry stamp and code grows its batch.
    Lote("N", "E", "N", QStringLiteral("A1"), QStringLiteral("10,50"), QStringLiteral("1.234,5"));
    EXPECT_EQ(Lotes(), QStringList{QStringLiteral("A1 1237.5 null 10.50 17/03 10:30")});
    // The batch dataset must be closed again once the posting is done.
    EXPECT_FALSE(modulo->sdsFCI->Active());
}

TEST_F(LotesFCI, LinhaDeVariosCodigos)
{
    // One batch per code, each with its own quantity and price.
    Lote("N", "E", "N", QStringLiteral("A1,B2"), QStringLiteral("10,50;20,00"), QStringLiteral("3;2"));
    EXPECT_EQ(Lotes(), (QStringList{QStringLiteral("A1 3 null 10.50 17/03 10:30"),
                                    QStringLiteral("B2 2 null 20.00 17/03 10:30")}));
    // More prices than codes: no price can be told apart.
    db.exec(QStringLiteral("delete from PEC_ITEM_REVENDA_FCI"));
    // With three prices for two codes, both batches get price 0. The quantities 1 and 2 still pair
    // with A1 and B2.
    Lote("N", "E", "N", QStringLiteral("A1,B2"), QStringLiteral("10;20;30"), QStringLiteral("1;2"));
    EXPECT_EQ(Lotes(), (QStringList{QStringLiteral("A1 1 null 0.00 17/03 10:30"),
                                    QStringLiteral("B2 2 null 0.00 17/03 10:30")}));
    // A missing price is 0; a code with a quote is stored as typed.
    db.exec(QStringLiteral("delete from PEC_ITEM_REVENDA_FCI"));
    // A single price goes to the first code only, so A'1 gets 7 and B2 gets 0.
    Lote("N", "E", "N", QStringLiteral("A'1,B2"), QStringLiteral("7"), QStringLiteral("1;2"));
    EXPECT_EQ(Lotes(), (QStringList{QStringLiteral("A'1 1 null 7.00 17/03 10:30"),
                                    QStringLiteral("B2 2 null 0.00 17/03 10:30")}));
}

TEST_F(LotesFCI, SaidasDevolucoesEReversoes)
{
    // Two batches stamped 17/03 10:30: A1 with 3 units and B2 with 2 units.
    Lote("N", "E", "N", QStringLiteral("A1,B2"), QStringLiteral("10,50;20,00"), QStringLiteral("3;2"));
    // A sale of 2 and its cancellation.
    Lote("N", "S", "N", QStringLiteral("A1"), QString(), QStringLiteral("2"));
    EXPECT_EQ(Lotes().first(), QStringLiteral("A1 3 2 10.50 17/03 10:30"));
    Lote("C", "S", "N", QStringLiteral("A1"), QString(), QStringLiteral("2"));
    EXPECT_EQ(Lotes().first(), QStringLiteral("A1 3 0 10.50 17/03 10:30"));
    // Cancelled from 1: never below 0.
    Lote("N", "S", "N", QStringLiteral("A1"), QString(), QStringLiteral("1"));
    // After an exit of 1, cancelling 2 would give -1, but the exit is held at 0.
    Lote("C", "S", "N", QStringLiteral("A1"), QString(), QStringLiteral("2"));
    EXPECT_EQ(Lotes().first(), QStringLiteral("A1 3 0 10.50 17/03 10:30"));

    // A customer return posted adds to the entries, its cancellation takes
    // only that off again.
    Lote("N", "S", "N", QStringLiteral("A1"), QString(), QStringLiteral("2"));
    Lote("N", "E", "D", QStringLiteral("A1"), QString(), QStringLiteral("1"));
    EXPECT_EQ(Lotes().first(), QStringLiteral("A1 4 2 10.50 17/03 10:30"));
    Lote("C", "E", "D", QStringLiteral("A1"), QString(), QStringLiteral("1"));
    EXPECT_EQ(Lotes().first(), QStringLiteral("A1 3 2 10.50 17/03 10:30"));
    // A return to the supplier takes off the entries; its deletion puts them back.
    Lote("N", "S", "D", QStringLiteral("B2"), QString(), QStringLiteral("0,5"));
    EXPECT_EQ(Lotes().last(), QStringLiteral("B2 1.5 null 20.00 17/03 10:30"));
    Lote("E", "S", "D", QStringLiteral("B2"), QString(), QStringLiteral("0,5"));
    EXPECT_EQ(Lotes().last(), QStringLiteral("B2 2 null 20.00 17/03 10:30"));

    // Cancelling a normal entry deletes that code's batches only.
    Lote("N", "E", "N", QStringLiteral("A1"), QStringLiteral("11"), QStringLiteral("4"),
         QStringLiteral("2026-03-18 09:00:00"));
    // Cancelling this normal entry removes A1's batches, including the one stamped 17/03 as well
    // as the 18/03 one just made. B2's batch survives.
    Lote("C", "E", "N", QStringLiteral("A1"), QStringLiteral("11"), QStringLiteral("4"),
         QStringLiteral("2026-03-18 09:00:00"));
    EXPECT_EQ(Lotes(), QStringList{QStringLiteral("B2 2 null 20.00 17/03 10:30")});
}

TEST_F(LotesFCI, QuantidadeQueNaoENumeroInterrompe)
{
    // Returns the EConvertError message, or "<nada>" when the posting did not raise.
    auto mensagem = [this](const QString &quantidades) {
        try {
            Lote("N", "E", "N", QStringLiteral("A1,B2,C3"), QStringLiteral("1;2;3"), quantidades);
        } catch (const rtl::EConvertError &e) {
            return e.Message();
        }
        return QStringLiteral("<nada>");
    };
    // The empty middle quantity is quoted as '' in the message.
    EXPECT_EQ(mensagem(QStringLiteral("3;;2")), QStringLiteral("'' não é um número válido para o comando SQL"));
    db.exec(QStringLiteral("delete from PEC_ITEM_REVENDA_FCI"));
    EXPECT_EQ(mensagem(QStringLiteral("3x;1;2")), QStringLiteral("'3x' não é um número válido para o comando SQL"));
    EXPECT_TRUE(Lotes().isEmpty());
    // GravaLoteFCI also raises EConvertError when the second argument is text that is not a
    // number.
    EXPECT_THROW(modulo->GravaLoteFCI(QStringLiteral("N"), QStringLiteral("1 or 1=1"), QStringLiteral("1"),
                                      QStringLiteral("E"), QStringLiteral("N"), QStringLiteral("100"),
                                      QStringLiteral("A1"), QStringLiteral("1"), QStringLiteral("1"),
                                      QStringLiteral("CAST('2026-03-17' AS TIMESTAMP)")),
                 rtl::EConvertError);
}
