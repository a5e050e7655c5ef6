// The stock counters' statements on a private database: the number texts a
// movement writes, the floors, the two availability formulas and the residue
// rule that closes every invoice item, run through the statement runner as
// the posting runs them, with the values read back as stored.
#include "stock/MovimentoEstoque.h"
#include "support/SessaoFirebird.h"

#include "platform/companion/ResiduoEstoque.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Exceptions.h"

#include <functional>
#include <limits>

using namespace movimento;

namespace {

// Fixture that gives each test a Firebird session and one TSQLDataSet on that session's
// connection, plus helpers that plant and read rows of PEC_ITEM_REVENDA and run statements through
// the same dataset that NumeroCampo and AcertaResiduo use.
class MovimentoEstoqueTest : public SessaoFirebird
{
protected:
    void SetUp() override
    {
        // The session is opened first because the dataset is bound to conexao's connection on the
        // next lines.
        IniciaSessao(db.path(), 1, 1);
        sds = std::make_unique<TSQLDataSet>();
        sds->SetSQLConnection(conexao->SQLConnection);
    }
    void TearDown() override
    {
        // The dataset is released before the session ends, so it never outlives the connection it
        // is bound to.
        sds.reset();
        EncerraSessao();
    }

    // A row of item 100 (company 1, dealership 1) with the given columns; the
    // others take their defaults.
    void Item(const QString &colunas, const QString &valores, int item = 100, int revenda = 1)
    {
        // Columns and values are spliced in as raw SQL text, so "null" or a list such as "10, 2.5"
        // goes straight into the statement. With both texts empty, Item(QString(), QString(), 200)
        // inserts only the key, (1, 1, 200), and every other column takes its default.
        db.exec(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE")
                + (colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas)
                + QStringLiteral(") values (1, ") + QString::number(revenda) + QStringLiteral(", ")
                + QString::number(item) + (valores.isEmpty() ? QString() : QStringLiteral(", ") + valores)
                + QStringLiteral(")"));
    }
    QVariant Valor(const QString &coluna, int item = 100, int revenda = 1)
    {
        // Reads one column of one row as a QVariant. The row is picked by dealership and item, so
        // a test can check a neighbouring dealership's row separately.
        return db.scalar(QStringLiteral("select ") + coluna + QStringLiteral(" from PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = ")
                         + QString::number(revenda) + QStringLiteral(" and ITEM_ESTOQUE = ") + QString::number(item));
    }
    // Returns ExecSQL's result, which the floor test compares with the number of rows each
    // statement touched (1, then 0).
    int Executa(const QString &sql)
    {
        sds->SetCommandText(sql);
        return sds->ExecSQL();
    }
    // A floor is a pair of statements, and the order matters: the movement (Primeiro) runs before
    // the correction (Segundo) that acts on what the movement left.
    void Executa(const TComandosPiso &c)
    {
        Executa(c.Primeiro);
        Executa(c.Segundo);
    }

    // Shared by the helpers and the tests: fields are read from it with NumeroCampo, and
    // AcertaResiduo runs its statements on it.
    std::unique_ptr<TSQLDataSet> sds;
};

} // namespace

TEST_F(MovimentoEstoqueTest, NumerosEscritosComoOBancoLe)
{
    Item(QStringLiteral("QTD_CONTABIL, QTD_PEDIDA"), QStringLiteral("10, 2.5"));
    // A quantity read from a row keeps the field's text, "2,5", and is
    // written "2.5".
    sds->SetCommandText(QStringLiteral("select QTD_PEDIDA from PEC_ITEM_REVENDA"));
    sds->Open();
    // The field holds 2.5, and NumeroCampo turns its text into "2.5" with a point as decimal
    // separator.
    const QString lida = NumeroCampo(sds->FieldByName(QStringLiteral("QTD_PEDIDA")));
    sds->Close();
    EXPECT_EQ(lida, QStringLiteral("2.5"));
    EXPECT_EQ(NumeroCampo(QStringLiteral("2,5")), QStringLiteral("2.5"));
    // A computed value is written with 15 significant digits, so 1/3 becomes "0.333333333333333".
    EXPECT_EQ(NumeroCalculado(1.0 / 3.0), QStringLiteral("0.333333333333333"));
    EXPECT_EQ(NumeroCalculado(0.00001), QStringLiteral("1E-5"));
    EXPECT_EQ(NumeroCalculado(-1234.5), QStringLiteral("-1234.5"));

    const QString filtro = FiltroItem(1, 1, 100);
    Executa(AtualizaItemRevenda(Movimento(QStringLiteral("QTD_CONTABIL"), kSinalMenos, lida), filtro));
    // 10 - 2.5: the minus sign and the text read back from the field give 7.5.
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("QTD_CONTABIL")).toDouble(), 7.5);
    // The exponent form runs (the column keeps its four decimals).
    Executa(AtualizaItemRevenda(Movimento(QStringLiteral("QTD_CONTABIL"), kSinalMais, NumeroCalculado(0.00001)),
                                filtro));
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("QTD_CONTABIL")).toDouble(), 7.5);
    Executa(AtualizaItemRevenda(Movimento(QStringLiteral("QTD_CONTABIL"), kSinalMais, NumeroCalculado(1.0 / 3.0)),
                                filtro));
    // 7.5 + 0.333333333333333 is 7.833333…, stored with the column's four decimals as 7.8333.
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("QTD_CONTABIL")).toDouble(), 7.8333);
}

TEST_F(MovimentoEstoqueTest, TextoQueNaoENumeroNuncaEntraNoComando)
{
    // Returns the message of an EConvertError, or "<nada>" when nothing is thrown. Any other
    // exception type escapes the lambda and fails the test.
    auto mensagem = [](auto &&f) {
        try {
            f();
        } catch (const rtl::EConvertError &e) {
            return e.Message();
        }
        return QStringLiteral("<nada>");
    };
    EXPECT_EQ(mensagem([] { NumeroCampo(QStringLiteral("abc")); }),
              QStringLiteral("'abc' não é um número válido para o comando SQL"));
    EXPECT_EQ(mensagem([] { NumeroCampo(QString()); }),
              QStringLiteral("'' não é um número válido para o comando SQL"));
    // The message quotes the text after the comma became a point, so the number is converted
    // before it is checked, and the trailing statement is rejected whole.
    EXPECT_EQ(mensagem([] { NumeroCampo(QStringLiteral("1,5; delete from PEC_ITEM_REVENDA")); }),
              QStringLiteral("'1.5; delete from PEC_ITEM_REVENDA' não é um número válido para o comando SQL"));
    // NaN and infinity have no SQL number form, so NumeroCalculado refuses them as well.
    EXPECT_THROW(NumeroCalculado(std::numeric_limits<double>::quiet_NaN()), rtl::EConvertError);
    EXPECT_THROW(NumeroCalculado(std::numeric_limits<double>::infinity()), rtl::EConvertError);
    // A null field's empty text.
    Item(QStringLiteral("QTD_FULFILLMENT"), QStringLiteral("null"));
    sds->SetCommandText(QStringLiteral("select QTD_FULFILLMENT from PEC_ITEM_REVENDA"));
    sds->Open();
    // A null field yields an empty text, which fails the same check as QString() above.
    EXPECT_THROW(NumeroCampo(sds->FieldByName(QStringLiteral("QTD_FULFILLMENT"))), rtl::EConvertError);
    sds->Close();
    // The builders check what they are given too.
    EXPECT_THROW(Movimento(QStringLiteral("QTD_CONTABIL"), kSinalMais, QString()), rtl::EConvertError);
    // The amount passed to LiberaReserva is checked as a number, so a condition smuggled into it
    // raises EConvertError and no statement is built.
    EXPECT_THROW(LiberaReserva(QStringLiteral("QTD_ALOCADA"), QStringLiteral("3 or 1=1"), FiltroItem(1, 1, 100)),
                 rtl::EConvertError);
}

TEST_F(MovimentoEstoqueTest, SinaisDaNotaEDaReversao)
{
    struct TCaso
    {
        char Tipo;
        const char *Acao;
        QString Movimento;
    };
    // 'S' with action "N" moves down; 'E' and a blank type move up; action "C" gives the opposite
    // of "N"; and 'E' with action "E" moves down like "C".
    const TCaso casos[] = {
        {'S', "N", kSinalMenos}, {'E', "N", kSinalMais}, {' ', "N", kSinalMais},
        {'S', "C", kSinalMais},  {'E', "C", kSinalMenos}, {'E', "E", kSinalMenos},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(std::string(1, c.Tipo) + "/" + c.Acao);
        const QString sinal = SinalMovimento(QLatin1Char(c.Tipo), QString::fromLatin1(c.Acao));
        EXPECT_EQ(sinal, c.Movimento);
        // TrocaSinal must change each sign and be its own inverse, so applying it twice returns
        // the sign it started from.
        EXPECT_NE(TrocaSinal(sinal), sinal);
        EXPECT_EQ(TrocaSinal(TrocaSinal(sinal)), sinal);
    }
    // A bare "+" is not accepted by TrocaSinal; it raises EConvertError.
    EXPECT_THROW(TrocaSinal(QStringLiteral("+")), rtl::EConvertError);
}

TEST_F(MovimentoEstoqueTest, PisosDosContadores)
{
    struct TCaso
    {
        const char *Descricao;
        const char *Coluna;
        double Inicial;
        // Builds the pair of statements from the column name and the item filter, so the same case
        // runs against whichever counter it names.
        std::function<TComandosPiso(const QString &col, const QString &filtro)> Comandos;
        double Final;
    };
    // Zero floors: 2 - 3 ends at 0, while 5 - 3 keeps 2. With TPiso::Zero, 1 - 0.995 = 0.005 is
    // above zero and stays. With TPiso::Centavo, 2 - 1.995 = 0.005 is below a cent and goes to 0,
    // while 2 - 1.99 = 0.01 stays.
    const TCaso casos[] = {
        {"pedido 2 baixado por 3", "QTD_PEDIDA", 2,
         [](auto &col, auto &f) { return BaixaPedida(col, kSinalMenos, QStringLiteral("3"), f); }, 0},
        {"pedido 5 baixado por 3", "QTD_PEDIDA", 5,
         [](auto &col, auto &f) { return BaixaPedida(col, kSinalMenos, QStringLiteral("3"), f); }, 2},
        {"pedido 3 baixado por 3", "QTD_PEDIDA", 3,
         [](auto &col, auto &f) { return BaixaPedida(col, kSinalMenos, QStringLiteral("3"), f); }, 0},
        {"alocada 3 liberada por 3", "QTD_ALOCADA", 3,
         [](auto &col, auto &f) { return LiberaReserva(col, QStringLiteral("3"), f); }, 0},
        {"alocada 5 liberada por 3", "QTD_ALOCADA", 5,
         [](auto &col, auto &f) { return LiberaReserva(col, QStringLiteral("3"), f); }, 2},
        {"negociacao 1 liberada por 2,5", "QTD_NEGOCIACAO", 1,
         [](auto &col, auto &f) { return LiberaReserva(col, NumeroCampo(QStringLiteral("2,5")), f); }, 0},
        {"transito 1 movido por -3", "QTD_TRANSITO", 1,
         [](auto &col, auto &f) {
             return MovimentaComPiso(Movimento(col, kSinalMenos, QStringLiteral("3")), col, TPiso::Zero, f);
         },
         0},
        {"transito 1 movido por -0,995 fica", "QTD_TRANSITO", 1,
         [](auto &col, auto &f) {
             return MovimentaComPiso(Movimento(col, kSinalMenos, QStringLiteral("0.995")), col, TPiso::Zero, f);
         },
         0.005},
        {"terceiros abaixo de um centavo", "QTD_TERCEIROS", 2,
         [](auto &col, auto &f) {
             // The movement text may carry another assignment after a comma (here
             // ORDEM_TRANSACAO), and the cent floor still applies to the counter.
             return MovimentaComPiso(Movimento(col, kSinalMenos, QStringLiteral("1.995")) + QStringLiteral(",")
                                         + QStringLiteral("   ORDEM_TRANSACAO = ORDEM_TRANSACAO + 1 "),
                                     col, TPiso::Centavo, f);
         },
         0},
        {"terceiros num centavo fica", "QTD_TERCEIROS", 2,
         [](auto &col, auto &f) {
             return MovimentaComPiso(Movimento(col, kSinalMenos, QStringLiteral("1.99")), col, TPiso::Centavo, f);
         },
         0.01},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Descricao);
        // Each case starts from only its own two rows, so earlier cases leave nothing behind.
        db.exec(QStringLiteral("delete from PEC_ITEM_REVENDA"));
        const QString coluna = QString::fromLatin1(c.Coluna);
        Item(coluna, QString::number(c.Inicial));
        Item(coluna, QString::number(c.Inicial), 100, 2);  // another dealership's row stays
        // The filter names dealership 1 only, so the statements must leave the dealership 2 row
        // alone.
        Executa(c.Comandos(coluna, FiltroItem(1, 1, 100)));
        // A tolerance is used because results such as 0.005 come from decimal arithmetic read back
        // as double.
        EXPECT_NEAR(Valor(coluna).toDouble(), c.Final, 1e-9);
        EXPECT_DOUBLE_EQ(Valor(coluna, 100, 2).toDouble(), c.Inicial);
    }

    // Released by exactly what it holds: the first statement applies, the
    // second finds no row.
    db.exec(QStringLiteral("delete from PEC_ITEM_REVENDA"));
    Item(QStringLiteral("QTD_ALOCADA"), QStringLiteral("3"));
    const TComandosPiso c = LiberaReserva(QStringLiteral("QTD_ALOCADA"), QStringLiteral("3"), FiltroItem(1, 1, 100));
    // 3 - 3 leaves exactly 0, which is not below the floor, so the correction statement finds
    // nothing to raise.
    EXPECT_EQ(Executa(c.Primeiro), 1);
    EXPECT_EQ(Executa(c.Segundo), 0);
}

TEST_F(MovimentoEstoqueTest, MovimentoDeColunaNulaPartedeZero)
{
    Item(QStringLiteral("VAL_ESTOQUE_SEM_ICMSRET, QTD_MOV_INTERNA"), QStringLiteral("null, null"));
    const QString filtro = FiltroItem(1, 1, 100);
    // MovimentoNulo treats a null column as 0: null + 12.5 gives 12.5 and null - 2 gives -2 in one
    // UPDATE.
    Executa(AtualizaItemRevenda(MovimentoNulo(QStringLiteral("VAL_ESTOQUE_SEM_ICMSRET"), kSinalMais, QStringLiteral("12.5"))
                                    + QStringLiteral(", ")
                                    + MovimentoNulo(QStringLiteral("QTD_MOV_INTERNA"), kSinalMenos, QStringLiteral("2")),
                                filtro));
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("VAL_ESTOQUE_SEM_ICMSRET")).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("QTD_MOV_INTERNA")).toDouble(), -2);
    // A row created without its counters moves them from 0.
    Item(QString(), QString(), 200);
    // Plain Movimento is used here, and the row created with defaults reaches 3 and 30.
    Executa(AtualizaItemRevenda(Movimento(QStringLiteral("QTD_CONTABIL"), kSinalMais, QStringLiteral("3")) + QStringLiteral(",")
                                    + Movimento(QStringLiteral("VAL_ESTOQUE"), kSinalMais, QStringLiteral("30")),
                                FiltroItem(1, 1, 200)));
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("QTD_CONTABIL"), 200).toDouble(), 3);
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("VAL_ESTOQUE"), 200).toDouble(), 30);
}

TEST_F(MovimentoEstoqueTest, FormulasDeDisponibilidade)
{
    Item(QStringLiteral("QTD_CONTABIL, QTD_NEGOCIACAO, QTD_BOUTIQUE, QTD_ALOCADA, QTD_ORCADA, QTD_LITIGIO, "
                        "QTD_TERCEIROS, QTD_CONFERENCIA, QTD_COMPROMETIDA, QTD_FULFILLMENT, "
                        "QTD_NEGOCIACAO_FULFILLMEN, QTD_PEDIDA, QTD_RES_OFICINA"),
         QStringLiteral("10, 1, 1, 1, 1, 1, 1, 1, 1, null, 0.5, 4, 2"));
    // Item 200 checks that the formula yields 0, not null, when no counter was set.
    Item(QString(), QString(), 200);  // every counter at its default
    // The FROM clause carries the PIR alias only when the formula was built with it, because a
    // formula with "PIR." prefixes cannot run against the bare table name.
    const auto le = [&](const QString &formula, bool alias, int item) {
        return db.scalar(QStringLiteral("SELECT ") + formula
                         + (alias ? QStringLiteral(" FROM PEC_ITEM_REVENDA PIR") : QStringLiteral(" FROM PEC_ITEM_REVENDA"))
                         + FiltroItem(1, 1, item));
    };
    for (bool alias : {true, false}) {
        SCOPED_TRACE(alias ? "PIR." : "sem alias");
        // With the counters planted above, FormulaLivre gives 1.5 and FormulaDisponivel gives 3.5.
        // QTD_FULFILLMENT is null in that row and does not turn either result into null.
        EXPECT_DOUBLE_EQ(le(FormulaLivre(alias), alias, 100).toDouble(), 1.5);
        EXPECT_DOUBLE_EQ(le(FormulaDisponivel(alias), alias, 100).toDouble(), 3.5);
        const QVariant vazio = le(FormulaDisponivel(alias), alias, 200);
        EXPECT_FALSE(vazio.isNull());
        EXPECT_DOUBLE_EQ(vazio.toDouble(), 0);
    }
    EXPECT_FALSE(FormulaLivre(false).contains(QStringLiteral("PIR.")));
    // Without the alias, each column appears bare after a space, so the text can be embedded in a
    // query with no alias.
    EXPECT_TRUE(FormulaLivre(false).startsWith(QStringLiteral(" (( QTD_CONTABIL)-( QTD_NEGOCIACAO+ QTD_BOUTIQUE")));
}

TEST_F(MovimentoEstoqueTest, RegraDoResiduo)
{
    struct TCaso
    {
        const char *Descricao;
        const char *Inicial;  // QTD_CONTABIL, VAL_ESTOQUE, VAL_ESTOQUE_SEM_ICMSRET, BASE_ICMS_RETIDO, VAL_ICMS_RETIDO, QTD_BOUTIQUE
        double Esperado[6];
    };
    // The residue rule. A quantity of 0.004, a negative one or a null one zeroes all six columns.
    // A quantity of at least a cent keeps its positive values, and a value at or below zero, or
    // null, becomes one cent per unit with a cent as the least: 5 units give 0.05, while 0.0797 or
    // 0.5 units give 0.01. ICMS base, retained ICMS and boutique stay as they are unless the row
    // is zeroed.
    const TCaso casos[] = {
        {"quantidade 0,004", "0.004, 5, 4, 3, 1, 2", {0, 0, 0, 0, 0, 0}},
        {"quantidade negativa", "-2, 10, 9, 3, 1, 1", {0, 0, 0, 0, 0, 0}},
        {"quantidade nula", "null, 10, 9, 3, 1, 1", {0, 0, 0, 0, 0, 0}},
        {"valor zero", "5, 0, 0, 3, 1, 2", {5, 0.05, 0.05, 3, 1, 2}},
        {"valor negativo", "5, -1, null, 3, 1, 2", {5, 0.05, 0.05, 3, 1, 2}},
        {"valor de um centavo", "5, 0.01, 0.01, 3, 1, 2", {5, 0.01, 0.01, 3, 1, 2}},
        {"quantidade de um centavo", "0.01, 7, 6, 3, 1, 2", {0.01, 7, 6, 3, 1, 2}},
        // The value without retained ICMS on its own: the figures of a
        // purchase deleted after a sale (1 / 6.67 / -2.47).
        {"sem ICMS retido negativo", "1, 6.67, -2.47, 3, 1, 2", {1, 6.67, 0.01, 3, 1, 2}},
        {"sem ICMS retido zero", "5, 10, 0, 3, 1, 2", {5, 10, 0.05, 3, 1, 2}},
        {"sem ICMS retido nulo", "5, 10, null, 3, 1, 2", {5, 10, 0.05, 3, 1, 2}},
        {"sem ICMS retido de um centavo", "5, 10, 0.01, 3, 1, 2", {5, 10, 0.01, 3, 1, 2}},
        // A fraction of a unit is worth at least a cent, not 0.00.
        {"fração de unidade sem valor", "0.0797, 0, 0, 3, 1, 2", {0.0797, 0.01, 0.01, 3, 1, 2}},
        {"meia unidade, sem ICMS retido negativo", "0.5, 4, -1, 3, 1, 2", {0.5, 4, 0.01, 3, 1, 2}},
    };
    const QString colunas = QStringLiteral("QTD_CONTABIL, VAL_ESTOQUE, VAL_ESTOQUE_SEM_ICMSRET, BASE_ICMS_RETIDO, "
                                           "VAL_ICMS_RETIDO, QTD_BOUTIQUE");
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Descricao);
        db.exec(QStringLiteral("delete from PEC_ITEM_REVENDA"));
        Item(colunas, QString::fromLatin1(c.Inicial));
        // The dealership 2 row has a quantity that would be zeroed, so any statement that forgets
        // the dealership filter shows up at the check below.
        Item(colunas, QStringLiteral("0.004, 5, 4, 3, 1, 2"), 100, 2);
        // Runs on the fixture's dataset and must leave it closed, as checked after the reads.
        AcertaResiduo(*sds, 1, 1, 100);
        const QStringList nomes = colunas.split(QStringLiteral(", "));
        for (int i = 0; i < nomes.size(); ++i)
            EXPECT_NEAR(Valor(nomes[i]).toDouble(), c.Esperado[i], 1e-9) << nomes[i].toStdString();
        EXPECT_DOUBLE_EQ(Valor(QStringLiteral("VAL_ESTOQUE"), 100, 2).toDouble(), 5);
        EXPECT_FALSE(sds->Active());
    }
    // No row: nothing to correct, no error.
    db.exec(QStringLiteral("delete from PEC_ITEM_REVENDA"));
    // Item 100 no longer exists; AcertaResiduo must simply do nothing.
    EXPECT_NO_THROW(AcertaResiduo(*sds, 1, 1, 100));

    // The statements as the posting writes them (the failure file shows them).
    EXPECT_EQ(residuo::ComandoZera(1, 2, 300),
              QStringLiteral("UPDATE PEC_ITEM_REVENDA    SET VAL_ESTOQUE = 0 ,       BASE_ICMS_RETIDO = 0 ,       "
                             "VAL_ICMS_RETIDO  = 0 ,       VAL_ESTOQUE_SEM_ICMSRET = 0 ,       QTD_BOUTIQUE = 0,"
                             "        QTD_CONTABIL = 0  WHERE EMPRESA = 1   AND REVENDA = 2   AND ITEM_ESTOQUE = 300"));
}

TEST_F(MovimentoEstoqueTest, FalhaDoResiduoChegaAoChamador)
{
    // The zeroing statement sets QTD_BOUTIQUE, so dropping that column makes it fail. The quantity
    // -1 sends the row down the zeroing path, the error must reach the caller, and QTD_CONTABIL
    // must stay -1, not be half updated.
    db.exec(QStringLiteral("alter table PEC_ITEM_REVENDA drop QTD_BOUTIQUE"));
    Item(QStringLiteral("QTD_CONTABIL, VAL_ESTOQUE"), QStringLiteral("-1, 3"));
    EXPECT_ANY_THROW(AcertaResiduo(*sds, 1, 1, 100));
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("QTD_CONTABIL")).toDouble(), -1);
}
