// The price check of FORD and GM purchases, through whole calls on the stock
// fixture's entry (invoice 1001 / "1", user 3, item 101 on order 900,
// operation time 02/03/2026 10:00:00): the notice left in GER_MENSAGEM, its
// text and time stamp, and what leaves none.
#include "estoque_fixture.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVector>

#include <gtest/gtest.h>

namespace {

// Fixture for the price-check tests: SetUp leaves a FORD item 101 with both prices, and each test
// adds brand, parameters, order line and invoice rows before a single Executa.
class DivergenciaPrecos : public EstoqueFirebird
{
protected:
    void SetUp() override
    {
        EstoqueFirebird::SetUp();
        // User 3 comes back as the notice's USUARIO_ORIGEM, checked as Origem 3.
        nota.Cabecalho["USUARIO"] = "3";
        // The entry date is a day before the operation time, and the tests expect notice stamps
        // taken from the operation time (02/03 09:59:59), not from this date.
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2026-03-01 08:15:00");
        // PRECO_A_VISTA is the FORD base and PRECO_ALTERNATIVO the GM base, as the case table's
        // figures show; ITEM_EDICAO and DES_ITEM_ESTOQUE make the notice's "P101 - FILTRO".
        nota.Estoque[101] = {{"MARCA", Txt("FORD")},
                             {"PRECO_A_VISTA", "100"},
                             {"PRECO_ALTERNATIVO", "50"},
                             {"ITEM_EDICAO", Txt("P101")},
                             {"DES_ITEM_ESTOQUE", Txt("FILTRO")}};
        // Stock enough for any reversal to pass the sufficiency check.
        Extra(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, "
                             "VAL_ESTOQUE, QTD_PEDIDA) values (1, 1, 101, 100, 1000, 20)"));
    }
    // Queues a statement in nota.Extras; tests queue them before Executa, which is where
    // nota.Grava is called.
    void Extra(const QString &sql) { nota.Extras << sql; }

    // Sets the dealership's brand; the case "outraMarca" with VW gets no notice even though a FORD
    // parameter row exists.
    void Marca(const char *marca) { nota.Revenda["MARCA"] = Txt(QLatin1String(marca)); }
    // FOR_PARAMETRO giving the loyalty cost 95.556 on PRECO_A_VISTA 100.
    void ParametroFord(const char *tolerancia, const char *destino = "7")
    {
        // The tolerance goes into the SQL as a bare number and the recipient as a quoted text, so
        // a non-numeric recipient such as "abc" still reaches the table.
        Extra(QStringLiteral("insert into FOR_PARAMETRO (EMPRESA, REVENDA, FAT_AJUSTE_SP, PERC_FIDELIDADE, "
                             "TOLERANCIA_FP9, USU_EMAIL_FP9) values (1, 1, 1, 4.444, ")
              + QLatin1String(tolerancia) + QStringLiteral(", ") + Txt(QLatin1String(destino))
              + QLatin1Char(')'));
    }
    // GM counterpart: tolerance and recipient columns of GMC_PARAMETRO, built the same way as the
    // FORD row.
    void ParametroGM(const char *tolerancia, const char *destino = "7")
    {
        Extra(QStringLiteral("insert into GMC_PARAMETRO (EMPRESA, REVENDA, TOLERANCIA_NP, USU_EMAIL_NP) "
                             "values (1, 1, ")
              + QLatin1String(tolerancia) + QStringLiteral(", ") + Txt(QLatin1String(destino))
              + QLatin1Char(')'));
    }
    // The order line of item 101 on order 900 with its batch discount.
    void LinhaPedido(double desconto)
    {
        // Ordered quantity 50 with nothing yet taken; the discount is the percentage removed from
        // the GM price, for example 50.00 less 10 % gives 45.00.
        Extra(QStringLiteral("insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, "
                             "QTDE_PEDIDA, QTDE_BAIXADA, SITUACAO, PERC_DESC_LOTE_ECONOMICO) "
                             "values (1, 1, '900', 101, 50, 0, '0', ")
              + Num(desconto) + QLatin1Char(')'));
    }
    // An invoice row of item 101.
    void Linha(double quantidade, double valor, const char *pedido = "900")
    {
        // valor is the row's invoice total, compared against quantity times the computed unit
        // cost.
        auto &l = nota.AdicionaItem(valor, 101);
        l["QUANTIDADE"] = Num(quantidade);
        // A null order leaves the row without PEDIDO, and such a row is not checked (case
        // "semPedido").
        if (pedido) {
            l["PEDIDO"] = Txt(QLatin1String(pedido));
            l["REVENDA_PEDIDO"] = "1";
        }
    }

    // Writes the invoice and its queued extras, then runs one transaction call; it returns 0 on
    // success and 3 when the call ends through its failure path.
    int Executa(const QString &acao = QStringLiteral("N"))
    {
        nota.Grava(db);
        TArgumentosTransacaoNota a = Argumentos(acao);
        // Fixed operation time; every expected stamp is counted back from 10:00:00.
        a.DataHoraOperacao = QStringLiteral("02/03/2026 10:00:00");
        return Transaciona(a);
    }

    struct TAviso
    {
        QDateTime Data;
        int Origem = 0, Destino = 0;
        QString Assunto, Mensagem, Situacao;
    };
    // Reads every GER_MENSAGEM row, including ones inserted by a test, newest first, so avisos[0]
    // holds the latest stamp.
    QVector<TAviso> Avisos()
    {
        QVector<TAviso> avisos;
        QSqlQuery q(db.database());
        q.exec(QStringLiteral("select DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, "
                                              "MENSAGEM, SITUACAO from GER_MENSAGEM order by DTA_MENSAGEM desc"));
        // Situation is trimmed so that column padding does not affect the comparison with "N".
        while (q.next())
            avisos.push_back({q.value(0).toDateTime(), q.value(1).toInt(), q.value(2).toInt(),
                              q.value(3).toString(), q.value(4).toString(), q.value(5).toString().trimmed()});
        return avisos;
    }
    // Builds a stamp on the operation day, 02/03/2026.
    static QDateTime As(int h, int m, int s) { return QDateTime(QDate(2026, 3, 2), QTime(h, m, s)); }

    // Expected notice text: the headline, item, invoice value, computed value, difference and
    // tolerance, each part separated by a blank line.
    static QString Mensagem(const QString &item, const char *nota, const char *calculado,
                            const char *diferenca, const char *tolerancia)
    {
        const QString p = QStringLiteral("\n\n");
        return QStringLiteral("DIVERGÊNCIA DE VALORES NA NOTA FISCAL 1001 - 1") + p + QStringLiteral("ITEM ")
               + item + p + QStringLiteral("VALOR DA NOTA FISCAL ") + QLatin1String(nota) + p
               + QStringLiteral("VALOR CALCULADO PELO SISTEMA ") + QLatin1String(calculado) + p
               + QStringLiteral("VALOR DA DIFERENÇA ") + QLatin1String(diferenca) + p
               + QStringLiteral("VALOR DE TOLERÂNCIA ") + QLatin1String(tolerancia);
    }
};

// ---- What is expected and when it is told

struct CasoDivergencia
{
    const char *nome;
    const char *marca;
    const char *acao;
    double quantidade, valor;
    const char *pedido;      // nullptr: a row without order
    double descontoLinha;    // < 0: no order line
    const char *tolerancia;
    // The notice's figures; nullptr: no notice.
    const char *nota, *calculado, *diferenca, *toleranciaTexto;
};

// Runs the fixture once per CasoDivergencia.
class CasosDivergencia : public DivergenciaPrecos, public ::testing::WithParamInterface<CasoDivergencia>
{
};

TEST_P(CasosDivergencia, AvisaSoAlemDaTolerancia)
{
    const CasoDivergencia &c = GetParam();
    Marca(c.marca);
    // Only GM reads GMC_PARAMETRO; every other brand, VW included, gets the FOR_PARAMETRO row.
    if (QLatin1String(c.marca) == QLatin1String("GM"))
        ParametroGM(c.tolerancia);
    else
        ParametroFord(c.tolerancia);
    if (c.descontoLinha >= 0)
        LinhaPedido(c.descontoLinha);
    Linha(c.quantidade, c.valor, c.pedido);
    ASSERT_EQ(Executa(QLatin1String(c.acao)), 0) << modulo->sPbMensagemErro.toStdString();
    const QVector<TAviso> avisos = Avisos();
    // A null computed value marks a case that must leave no notice at all.
    if (!c.calculado) {
        EXPECT_TRUE(avisos.isEmpty());
        return;
    }
    ASSERT_EQ(avisos.size(), 1);
    // The first notice of the pair 3 to 7 is stamped one second before the operation time.
    EXPECT_EQ(avisos[0].Data, As(9, 59, 59));
    EXPECT_EQ(avisos[0].Origem, 3);
    EXPECT_EQ(avisos[0].Destino, 7);
    // The subject ends with the dealership's brand.
    EXPECT_EQ(avisos[0].Assunto, QStringLiteral("DIVERGÊNCIA DE VALORES ENTR. PEÇAS ") + QLatin1String(c.marca));
    EXPECT_EQ(avisos[0].Mensagem,
              Mensagem(QStringLiteral("P101 - FILTRO"), c.nota, c.calculado, c.diferenca, c.toleranciaTexto));
    EXPECT_EQ(avisos[0].Situacao, QStringLiteral("N"));
}

// Each case is named by its nome, so a failure report shows, for example, "gmQuantidadeInteira".
INSTANTIATE_TEST_SUITE_P(
    Casos, CasosDivergencia,
    ::testing::Values(
        // Loyalty cost 95.556 -> 95.56; 3 x 95.56 = 286.68.
        CasoDivergencia{"fordAlemDaTolerancia", "FORD", "N", 3, 300, "900", -1, "10", "300,00", "286,68",
                        "13,32", "10,00"},
        CasoDivergencia{"fordDentroDaTolerancia", "FORD", "N", 3, 300, "900", -1, "15", nullptr, nullptr, nullptr, nullptr},
        CasoDivergencia{"fordCancelada", "FORD", "C", 3, 300, "900", -1, "10", "300,00", "286,68", "13,32",
                        "10,00"},
        CasoDivergencia{"fordExcluida", "FORD", "E", 3, 300, "900", -1, "10", "300,00", "286,68", "13,32",
                        "10,00"},
        // A difference equal to the tolerance is no divergence.
        CasoDivergencia{"fordIgualATolerancia", "FORD", "N", 3, 296.68, "900", -1, "10", nullptr, nullptr, nullptr, nullptr},
        // 50.00 less the line's 10 %: 2 x 45.00.
        CasoDivergencia{"gmComDescontoDoLote", "GM", "N", 2, 100, "900", 10, "5", "100,00", "90,00", "10,00",
                        "5,00"},
        // 2.6 units count 3, at the plain alternative price.
        CasoDivergencia{"gmQuantidadeInteira", "GM", "N", 2.6, 200, "900", -1, "5", "200,00", "150,00",
                        "50,00", "5,00"},
        CasoDivergencia{"semPedido", "FORD", "N", 3, 300, nullptr, -1, "10", nullptr, nullptr, nullptr, nullptr},
        CasoDivergencia{"outraMarca", "VW", "N", 3, 300, "900", -1, "10", nullptr, nullptr, nullptr, nullptr}),
    [](const auto &info) { return std::string(info.param.nome); });

// ---- Time stamps

TEST_F(DivergenciaPrecos, DoisAvisosDoMesmoParRecuamUmSegundoCada)
{
    // Two rows of 3 units at 300 each diverge by 13.32, giving two notices for the same origin and
    // recipient.
    Marca("FORD");
    ParametroFord("10");
    Linha(3, 300);
    Linha(3, 300);
    ASSERT_EQ(Executa(), 0) << modulo->sPbMensagemErro.toStdString();
    const QVector<TAviso> avisos = Avisos();
    ASSERT_EQ(avisos.size(), 2);
    // The second notice of the same pair moves back one more second, to 09:59:58.
    EXPECT_EQ(avisos[0].Data, As(9, 59, 59));
    EXPECT_EQ(avisos[1].Data, As(9, 59, 58));
}

TEST_F(DivergenciaPrecos, SegundoJaOcupadoPeloParEmpurraOCarimbo)
{
    Marca("FORD");
    ParametroFord("10");
    Linha(3, 300);
    Linha(3, 300);
    // A notice of pair 3 to 7 already sits at 09:59:59, so the new ones must start at 09:59:58.
    Extra(QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, SITUACAO) "
                         "values ('2026-03-02 09:59:59', 3, 7, 'S')"));
    // Another pair at the same second takes nothing from this one.
    Extra(QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, SITUACAO) "
                         "values ('2026-03-02 09:59:58', 3, 8, 'S')"));
    ASSERT_EQ(Executa(), 0) << modulo->sPbMensagemErro.toStdString();
    const QVector<TAviso> avisos = Avisos();
    // Keeps only the new notices of recipient 7; the inserted rows have situation 'S'.
    QVector<QDateTime> doPar;
    for (const TAviso &a : avisos)
        if (a.Destino == 7 && a.Situacao == QLatin1String("N"))
            doPar << a.Data;
    EXPECT_EQ(doPar, (QVector<QDateTime>{As(9, 59, 58), As(9, 59, 57)}));
}

// ---- Mended faults and bad input

TEST_F(DivergenciaPrecos, AspasDaEdicaoFicamEAsDaDescricaoSaem)
{
    Marca("FORD");
    ParametroFord("10");
    // The apostrophe in the edition code stays in the text, while the one in the description is
    // dropped ("FILTRO").
    nota.Estoque[101]["ITEM_EDICAO"] = Txt("P'101");
    nota.Estoque[101]["DES_ITEM_ESTOQUE"] = Txt("FIL'TRO");
    Linha(3, 300);
    ASSERT_EQ(Executa(), 0) << modulo->sPbMensagemErro.toStdString();
    const QVector<TAviso> avisos = Avisos();
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0].Mensagem,
              Mensagem(QStringLiteral("P'101 - FILTRO"), "300,00", "286,68", "13,32", "10,00"));
}

TEST_F(DivergenciaPrecos, SemParametroOuSemDestinatarioNaoHaAvisoNemFalha)
{
    // No FOR_PARAMETRO row: the call still returns 0 and writes nothing.
    Marca("FORD");
    Linha(3, 300);
    ASSERT_EQ(Executa(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_TRUE(Avisos().isEmpty());
}

TEST_F(DivergenciaPrecos, DestinatarioVazioNaoRecebeAviso)
{
    Marca("GM");
    // An empty recipient text suppresses the notice, even though 2 x 50.00 against 100.00 would
    // otherwise be checked.
    ParametroGM("5", "");
    Linha(2, 100);
    ASSERT_EQ(Executa(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_TRUE(Avisos().isEmpty());
}

TEST_F(DivergenciaPrecos, DestinatarioQueNaoEInteiroTerminaAChamadaComResultado3)
{
    Marca("FORD");
    // A recipient that is not an integer makes the call return 3, with the bad value quoted in
    // sPbMensagemErro.
    ParametroFord("10", "abc");
    Linha(3, 300);
    EXPECT_EQ(Executa(), 3);
    EXPECT_TRUE(modulo->sPbMensagemErro.contains(QStringLiteral("'abc'")))
        << modulo->sPbMensagemErro.toStdString();
    EXPECT_TRUE(Avisos().isEmpty());
}

TEST_F(DivergenciaPrecos, SemDescricaoAParteFicaVazia)
{
    Marca("FORD");
    ParametroFord("10");
    // With the description column absent, the item part keeps its " - " separator with nothing
    // after it.
    nota.Estoque[101].remove("DES_ITEM_ESTOQUE");
    Linha(3, 300);
    ASSERT_EQ(Executa(), 0) << modulo->sPbMensagemErro.toStdString();
    const QVector<TAviso> avisos = Avisos();
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0].Mensagem, Mensagem(QStringLiteral("P101 - "), "300,00", "286,68", "13,32", "10,00"));
}

} // namespace
