// The reservation step of the item loop of the invoice stock transaction:
// the counter-sale and workshop reservations it releases, the attendance's
// quotes it closes, the automatic prices of a purchase (company-wide or in
// the dealership's price tables) and the last purchase. Company 1, document
// date 18/03/2025. The releases are read as the step leaves them: the call's
// later reservation recomputation sets those counters again.
#include "estoque_fixture.h"

#include <gtest/gtest.h>

namespace {

// The whole call, with the reservation recomputation after the loop left out.
class TransacaoSemRecalculo : public TTransacaoNota
{
public:
    using TTransacaoNota::TTransacaoNota;
    // An empty override, so a call made through this class runs the whole transaction except the
    // recomputation, and the reservation counters can be read as the item loop left them.
    void RecalculaReservasItens() override {}
};

// The helpers here only fill the fixture's invoice (nota): header columns, transaction type, item
// lines and Extras, which are SQL inserts for related rows. Each test then calls nota.Grava(db)
// once before running the transaction.
class ReservasItem : public EstoqueFirebird
{
protected:
    void SetUp() override
    {
        EstoqueFirebird::SetUp();
        // Every date that the pricing and last-purchase tests expect, 2025-03-18, comes from this
        // document date.
        nota.Cabecalho["DTA_DOCUMENTO"] = Txt("2025-03-18");
    }
    // Both values go in as quoted SQL text. The subtype defaults to "N", the plain case of each
    // type.
    void Tipo(const char *tipo, const char *subtipo = "N")
    {
        nota.TipoTransacao["TIPO"] = Txt(QLatin1String(tipo));
        nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt(QLatin1String(subtipo));
    }
    // Attendance 40 of that origin (CAC_CONTATO.ORIGEM).
    void Atendimento(const char *origem, int contato = 40)
    {
        // The invoice points at the attendance. A test that wants another contact, or none (0),
        // must set CONTATO after this call, as the release test does.
        nota.Cabecalho["CONTATO"] = QString::number(contato);
        // The attendance row always belongs to company 1, dealership 1, so only the number and the
        // origin vary between cases.
        nota.Extras << QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) "
                                      "values (1, 1, %1, %2)")
                           .arg(QString::number(contato), Txt(QLatin1String(origem)));
    }
    // A counter line of item 101 in an attendance.
    void LinhaBalcao(int atendimento, const char *boutique, const char *comprometido, int ordem = 1)
    {
        // ORDEM gives each line of the same attendance and item its own value. Callers that add
        // several lines pass 1, 2 and so on in turn.
        nota.Extras << QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, "
                                      "ITEM_ESTOQUE, ORDEM, CONTATO_BOUTIQUE, COMPROMETIDO) "
                                      "values (1, 1, %1, 101, %2, %3, %4)")
                           .arg(QString::number(atendimento), QString::number(ordem),
                                Txt(QLatin1String(boutique)), Txt(QLatin1String(comprometido)));
    }
    // The stock row of item 101, its columns as SQL literals.
    void Estoque(const NotaEntradaFixture::Colunas &colunas)
    {
        // Works on a copy and forces the key columns to company 1, dealership 1, item 101,
        // overriding any the caller passed.
        NotaEntradaFixture::Colunas c = colunas;
        c["EMPRESA"] = "1";
        c["REVENDA"] = "1";
        c["ITEM_ESTOQUE"] = "101";
        // Column names and values are both taken from the same map, so the two lists line up.
        // Every value must already be an SQL literal: numbers bare, text quoted.
        nota.Extras << QStringLiteral("insert into PEC_ITEM_REVENDA (%1) values (%2)")
                           .arg(QStringList(c.keys()).join(QStringLiteral(", ")),
                                QStringList(c.values()).join(QStringLiteral(", ")));
    }
    QVariant Valor(const QString &sql) { return db.scalar(sql); }
    double Revenda(const char *coluna)
    {
        return Valor(QStringLiteral("select %1 from PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = 1 "
                                    "and ITEM_ESTOQUE = 101")
                         .arg(QLatin1String(coluna)))
            .toDouble();
    }
    // The call with the reservation recomputation left out.
    int ExecutaSemRecalculo(const QString &acao = QStringLiteral("N"))
    {
        // Every call is checked for an empty error message, so a run that returns 0 but leaves a
        // message still fails.
        TransacaoSemRecalculo t(*modulo, Argumentos(acao));
        const int r = t.Executa();
        EXPECT_EQ(modulo->sPbMensagemErro, QString());
        return r;
    }
    int TransacionaOK(const QString &acao = QStringLiteral("N"))
    {
        // Same error-message check as ExecutaSemRecalculo, wrapped around the base fixture's
        // Transaciona.
        const int r = Transaciona(acao);
        EXPECT_EQ(modulo->sPbMensagemErro, QString());
        return r;
    }
};

// ---- Reservation release

struct TCasoLiberacao
{
    // Printed by PrintTo and used as the generated test name.
    const char *Nome;
    const char *Origem;  // CAC_CONTATO.ORIGEM of attendance 40
    int Contato;         // the invoice's attendance
    // Counter lines of item 101 in attendance 40: CONTATO_BOUTIQUE and
    // COMPROMETIDO, two letters each ("NS" a committed counter line).
    QStringList Linhas40;
    bool Linha41;  // a committed counter line of attendance 41
    // Action letter of the call: "N" posts, while "C" and "E" are the cancellation and exclusion
    // cases below.
    const char *Acao;
    // Subtype "D" also turns the invoice into an entry (see the test body).
    const char *Subtipo;
    double Alocada;  // QTD_ALOCADA before; QTD_NEGOCIACAO 2, boutique 5
    // Expected QTD_NEGOCIACAO, QTD_NEGOCIACAO_BOUTIQUE and QTD_ALOCADA after the call.
    double Negociacao, Boutique, AlocadaDepois;
};

// Prints only the case name, so a failing case is reported by name rather than as the struct's raw
// bytes.
void PrintTo(const TCasoLiberacao &c, std::ostream *os)
{
    *os << c.Nome;
}

class LiberacaoReservas : public ReservasItem, public ::testing::WithParamInterface<TCasoLiberacao>
{
};

// A sale (S/N) of 3 units of item 101.
TEST_P(LiberacaoReservas, VendaDe3Unidades)
{
    const TCasoLiberacao &c = GetParam();
    // A return comes in (E/D): no stock check stands in its way.
    Tipo(QLatin1String(c.Subtipo) == QLatin1String("D") ? "E" : "S", c.Subtipo);
    // Three units of item 101; the releases in the cases are taken against this quantity.
    nota.AdicionaItem(30, 101)["QUANTIDADE"] = "3";
    Atendimento(c.Origem);
    // Overrides the contact that Atendimento set, so the "SemAtendimento" case keeps attendance
    // 40's row while the invoice refers to none.
    nota.Cabecalho["CONTATO"] = QString::number(c.Contato);
    int ordem = 1;
    // Each two-letter string splits into CONTATO_BOUTIQUE (first letter) and COMPROMETIDO
    // (second). The lines get ORDEM 1, 2 and so on, so "NS" and "SS" can sit in the same
    // attendance.
    for (const QString &l : c.Linhas40)
        LinhaBalcao(40, l.left(1).toLatin1().constData(), l.mid(1).toLatin1().constData(), ordem++);
    // A committed line in another attendance, to show that only the lines of the invoice's own
    // attendance release anything.
    if (c.Linha41)
        LinhaBalcao(41, "N", "S");
    // QTD_CONTABIL 100 leaves plenty for the sale, so only the reservation counters differ between
    // cases.
    Estoque({{"QTD_CONTABIL", "100"}, {"QTD_NEGOCIACAO", "2"}, {"QTD_NEGOCIACAO_BOUTIQUE", "5"},
             {"QTD_ALOCADA", Num(c.Alocada)}});
    nota.Grava(db);
    ASSERT_EQ(ExecutaSemRecalculo(QString::fromLatin1(c.Acao)), 0);
    EXPECT_EQ(Revenda("QTD_NEGOCIACAO"), c.Negociacao);
    EXPECT_EQ(Revenda("QTD_NEGOCIACAO_BOUTIQUE"), c.Boutique);
    EXPECT_EQ(Revenda("QTD_ALOCADA"), c.AlocadaDepois);
}

// Traced: a committed "NS" line takes QTD_NEGOCIACAO from 2 to 0, and a committed "SS" line takes
// the boutique counter from 5 to 2 (5 − 3). Origin "O" leaves both and takes QTD_ALOCADA from 5 to
// 2, and from 3 or 2.5 to 0, never below zero. No attendance, an uncommitted line, another
// attendance's line, action C or E and subtype A change nothing. A "D" return still releases.
INSTANTIATE_TEST_SUITE_P(
    Casos, LiberacaoReservas,
    ::testing::Values(
        TCasoLiberacao{"LinhaComprometida", "P", 40, {"NS"}, false, "N", "N", 5, 0, 5, 5},
        TCasoLiberacao{"SemLinha", "P", 40, {}, false, "N", "N", 5, 2, 5, 5},
        TCasoLiberacao{"LinhaNaoComprometida", "P", 40, {"NN"}, false, "N", "N", 5, 2, 5, 5},
        TCasoLiberacao{"LinhaDeOutroAtendimento", "P", 40, {}, true, "N", "N", 5, 2, 5, 5},
        TCasoLiberacao{"LinhaBoutique", "P", 40, {"SS"}, false, "N", "N", 5, 2, 2, 5},
        TCasoLiberacao{"AsDuasLinhas", "P", 40, {"NS", "SS"}, false, "N", "N", 5, 0, 2, 5},
        TCasoLiberacao{"DevolucaoEntrando", "P", 40, {"NS"}, false, "N", "D", 5, 0, 5, 5},
        TCasoLiberacao{"OficinaAlocada5", "O", 40, {"NS", "SS"}, false, "N", "N", 5, 2, 5, 2},
        TCasoLiberacao{"OficinaAlocada3", "O", 40, {}, false, "N", "N", 3, 2, 5, 0},
        TCasoLiberacao{"OficinaAlocada2e5", "O", 40, {}, false, "N", "N", 2.5, 2, 5, 0},
        TCasoLiberacao{"SemAtendimento", "P", 0, {"NS"}, false, "N", "N", 5, 2, 5, 5},
        TCasoLiberacao{"Cancelamento", "P", 40, {"NS"}, false, "C", "N", 5, 2, 5, 5},
        TCasoLiberacao{"Exclusao", "O", 40, {"NS"}, false, "E", "N", 5, 2, 5, 5},
        TCasoLiberacao{"SubtipoA", "P", 40, {"NS"}, false, "N", "A", 5, 2, 5, 5}),
    [](const auto &info) { return std::string(info.param.Nome); });

// ---- Quotes

TEST_F(ReservasItem, OrcamentosDoAtendimentoFechamForaDaSituacao8)
{
    // A sale of items 101 and 102 in attendance 40, of origin "P".
    Tipo("S");
    nota.AdicionaItem(30, 101);
    nota.AdicionaItem(30, 102);
    Atendimento("P");
    // Quotes 1 and 3 belong to attendance 40 of dealership 1, in situations 1 and 5. Quote 2 is
    // attendance 40 already in situation 8, quote 4 is attendance 41, and quote 5 is attendance 40
    // of dealership 2.
    nota.Extras << "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, SITUACAO) "
                   "values (1, 1, 40, 1, 1)"
                << "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, SITUACAO) "
                   "values (1, 1, 40, 2, 8)"
                << "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, SITUACAO) "
                   "values (1, 1, 40, 3, 5)"
                << "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, SITUACAO) "
                   "values (1, 1, 41, 4, 1)"
                << "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, SITUACAO) "
                   "values (1, 2, 40, 5, 1)";
    nota.Grava(db);
    ASSERT_EQ(TransacionaOK(), 0);
    QStringList situacoes;
    // Quote numbers are unique across the rows, so each is read by number alone.
    for (int orcamento = 1; orcamento <= 5; ++orcamento)
        situacoes << Valor(QStringLiteral("select SITUACAO from OFI_ORCAMENTO where NRO_ORCAMENTO = %1")
                               .arg(orcamento))
                         .toString();
    // Only quotes 1 and 3 move to 9. Situation 8, another attendance and another dealership are
    // left alone.
    EXPECT_EQ(situacoes, QStringList({"9", "8", "9", "1", "1"}));
}

TEST_F(ReservasItem, CancelamentoNaoFechaOrcamentos)
{
    Tipo("S");
    nota.AdicionaItem(30, 101);
    Atendimento("P");
    nota.Extras << "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, SITUACAO) "
                   "values (1, 1, 40, 1, 1)";
    nota.Grava(db);
    // Action "C" on the same kind of sale leaves quote 1 in situation 1.
    ASSERT_EQ(TransacionaOK(QStringLiteral("C")), 0);
    EXPECT_EQ(Valor("select SITUACAO from OFI_ORCAMENTO").toInt(), 1);
}

// ---- Automatic pricing and last purchase

class PrecoAutomatico : public ReservasItem
{
protected:
    // Every pricing test starts from the purchase. Tests may change the type, lines or group rows
    // before writing the invoice.
    void SetUp() override
    {
        ReservasItem::SetUp();
        Compra();
    }
    // A purchase (E/N) of 10 units of item 101 for 125.00 (12.50 each), the
    // item of group 7 / "VW" at 15.00 since 10/01/2025.
    void Compra()
    {
        Tipo("E");
        // The same date that ReservasItem::SetUp already set.
        nota.Cabecalho["DTA_DOCUMENTO"] = Txt("2025-03-18");
        // The first argument is the line's total, 125.00 here. Dividing by 10 units gives the
        // 12.50 unit cost behind the expected prices.
        NotaEntradaFixture::Colunas &item = nota.AdicionaItem(125, 101);
        item["QUANTIDADE"] = "10";
        item["VAL_CUSTO_MEDIO"] = "125";
        // The item's catalog row. Group 7 and brand VW match the rows that Grupo inserts, and the
        // prices 15.00 / 14.00 dated 2025-01-10 are what the tests expect when nothing is priced.
        nota.Estoque[101] = {{"GRUPO", "7"}, {"MARCA", Txt("VW")}, {"PRECO_PUBLICO_ATUAL", "15"},
                             {"PRECO_A_VISTA", "14"}, {"DTA_PRECO_ATUAL", Txt("2025-01-10")}};
        // Enough stock for the purchase to be cancelled again.
        Estoque({{"QTD_CONTABIL", "20"}});
    }
    // The purchase has a single line, so the first line is the one Compra added.
    NotaEntradaFixture::Colunas &Item() { return nota.Itens.front(); }
    // The group row of a company.
    void Grupo(int empresa, const char *automatico, const char *calculo, const char *lucro,
               const char *revenda = "N")
    {
        // Always group 7, brand VW. PCT_LUCRO goes in unquoted as a number, the switches as quoted
        // letters. PRECO_REVENDA "S" sends the price to the dealership's tables instead of the
        // item (see the tests below).
        nota.Extras << QStringLiteral("insert into PEC_GRUPO (EMPRESA, GRUPO, MARCA, PRECO_AUTOMATICO, "
                                      "CALCULO_PRECO_AUTOMATICO, PCT_LUCRO, PRECO_REVENDA) "
                                      "values (%1, 7, 'VW', %2, %3, %4, %5)")
                           .arg(QString::number(empresa), Txt(QLatin1String(automatico)),
                                Txt(QLatin1String(calculo)), QLatin1String(lucro),
                                Txt(QLatin1String(revenda)));
    }
    QString ItemEstoque(const char *coluna)
    {
        // Read as text, so dates come back as yyyy-MM-dd, the form the DTA_PRECO_ATUAL checks
        // compare against.
        return Valor(QStringLiteral("select %1 from PEC_ITEM_ESTOQUE where EMPRESA = 1 and ITEM_ESTOQUE = 101")
                         .arg(QLatin1String(coluna)))
            .toString();
    }
    double Preco(const char *coluna) { return ItemEstoque(coluna).toDouble(); }
};

TEST_F(PrecoAutomatico, CompraPrecificaOItemNaEmpresa)
{
    // 12.50 plus the group's 40% markup gives 17.50 for both prices. The former public price 15.00
    // and its date move to the ANTER columns, and the current date becomes the document date.
    Grupo(1, "S", "N", "40");
    nota.Grava(db);
    ASSERT_EQ(TransacionaOK(), 0);
    EXPECT_EQ(Preco("PRECO_A_VISTA"), 17.50);
    EXPECT_EQ(Preco("PRECO_PUBLICO_ATUAL"), 17.50);
    EXPECT_EQ(Preco("PRECO_PUBLICO_ANTER"), 15.00);
    EXPECT_EQ(Valor("select DTA_PRECO_ANTER from PEC_ITEM_ESTOQUE where ITEM_ESTOQUE = 101").toDate(),
              QDate(2025, 1, 10));
    EXPECT_EQ(Valor("select DTA_PRECO_ATUAL from PEC_ITEM_ESTOQUE where ITEM_ESTOQUE = 101").toDate(),
              QDate(2025, 3, 18));
    // With PRECO_REVENDA "N", no price table is created.
    EXPECT_EQ(Valor("select count(*) from PEC_TABELA_PRECO").toInt(), 0);
}

// Markup of the item over the group's, and the base of each way of pricing.
struct TCasoPreco
{
    const char *Nome;
    // "N", "C", "U" or empty in the cases below.
    const char *Calculo;    // CALCULO_PRECO_AUTOMATICO
    const char *LucroItem;  // PCT_LUCRO_ITEM, "" none
    const char *LucroGrupo;
    // Line columns QUANTIDADE, VAL_CUSTO_MEDIO and VAL_IPI, as SQL literals.
    const char *Quantidade, *Custo, *IPI;
    const char *UltimaAquisicao;  // PEC_PARAMETRO.CON_TEL_CON_VAL_ULT_AQUISICAO, "" no row
    // Expected value of both PRECO_PUBLICO_ATUAL and PRECO_A_VISTA.
    double Preco;
};

void PrintTo(const TCasoPreco &c, std::ostream *os)
{
    *os << c.Nome;
}

class MarkupEBase : public PrecoAutomatico, public ::testing::WithParamInterface<TCasoPreco>
{
};

// The purchase's total is 125.00.
TEST_P(MarkupEBase, PrecoDaCompra)
{
    const TCasoPreco &c = GetParam();
    Item()["QUANTIDADE"] = QLatin1String(c.Quantidade);
    Item()["VAL_CUSTO_MEDIO"] = QLatin1String(c.Custo);
    Item()["VAL_IPI"] = QLatin1String(c.IPI);
    // An empty markup leaves PCT_LUCRO_ITEM unset, so only the group's markup applies.
    if (*c.LucroItem)
        nota.Estoque[101]["PCT_LUCRO_ITEM"] = QLatin1String(c.LucroItem);
    // An empty value leaves the parameter column unset.
    if (*c.UltimaAquisicao)
        nota.ParametroPecas["CON_TEL_CON_VAL_ULT_AQUISICAO"] = Txt(QLatin1String(c.UltimaAquisicao));
    Grupo(1, "S", c.Calculo, c.LucroGrupo);
    nota.Grava(db);
    ASSERT_EQ(TransacionaOK(), 0);
    // EXPECT_DOUBLE_EQ requires the stored price to be exactly the two-decimal value, for example
    // 15.63 and not 15.625.
    EXPECT_DOUBLE_EQ(Preco("PRECO_PUBLICO_ATUAL"), c.Preco);
    EXPECT_DOUBLE_EQ(Preco("PRECO_A_VISTA"), c.Preco);
}

// Traced: 12.50 × 1.25 = 15.625 is stored as 15.63, and a negative or zero item markup falls back
// to the group's 40%. "C" divides VAL_CUSTO_MEDIO by the quantity, 200 / 3 = 66.666…, and times
// 2.5 (150%) gives 166.666…, stored as 166.67. "U" with the parameter "S" adds the IPI: (125 + 5)
// / 10 = 13.00, × 1.4 = 18.20. With "N" or an empty method the IPI is left out and the price stays
// 17.50.
INSTANTIATE_TEST_SUITE_P(
    Casos, MarkupEBase,
    ::testing::Values(
        TCasoPreco{"MarkupDoGrupo", "N", "", "40", "10", "125", "0", "", 17.50},
        TCasoPreco{"MarkupDoItemVence", "N", "25", "40", "10", "125", "0", "", 15.63},
        TCasoPreco{"MarkupDoItemNegativo", "N", "-5", "40", "10", "125", "0", "", 17.50},
        TCasoPreco{"MarkupDoItemZero", "N", "0", "40", "10", "125", "0", "", 17.50},
        // 200.00 / 3 = 66.6666666666667: an exact literal of 13 decimals
        // times 150.00 overflows Firebird's 64-bit arithmetic.
        TCasoPreco{"CustoUnitario", "C", "", "150", "3", "200", "0", "", 166.67},
        TCasoPreco{"ValorDeAquisicao", "U", "", "40", "10", "125", "5", "S", 18.20},
        TCasoPreco{"ValorDeAquisicaoDesligado", "U", "", "40", "10", "125", "5", "N", 17.50},
        TCasoPreco{"CalculoVazio", "", "", "40", "10", "125", "5", "S", 17.50}),
    [](const auto &info) { return std::string(info.param.Nome); });

// PEC_GRUPO has rows per company: another company's switch and markup for
// the same group and brand are not the item's.
TEST_F(PrecoAutomatico, GrupoDeOutraEmpresaNaoPrecifica)
{
    // Company 2 turns pricing on and company 1 turns it off. The item's prices, read for company
    // 1, stay 15.00 and 14.00.
    Grupo(2, "S", "N", "40");
    Grupo(1, "N", "N", "40");
    nota.Grava(db);
    ASSERT_EQ(TransacionaOK(), 0);
    EXPECT_EQ(Preco("PRECO_PUBLICO_ATUAL"), 15.00);
    EXPECT_EQ(Preco("PRECO_A_VISTA"), 14.00);
}

TEST_F(PrecoAutomatico, MarkupDaPropriaEmpresa)
{
    // Company 2's 90% would give 23.75 (12.50 × 1.9); company 1's 40% gives the expected 17.50.
    Grupo(2, "S", "N", "90");
    Grupo(1, "S", "N", "40");
    nota.Grava(db);
    ASSERT_EQ(TransacionaOK(), 0);
    EXPECT_EQ(Preco("PRECO_PUBLICO_ATUAL"), 17.50);
}

// Another dealership than 1 whose group prices per dealership: the session
// dealership's two price tables, created when it has none.
TEST_F(PrecoAutomatico, RevendaComPrecoProprioUsaSuasTabelas)
{
    // The session dealership becomes 2, and the group's PRECO_REVENDA "S" sends the price to that
    // dealership's tables.
    aplicacao.SetRevenda(2);
    Grupo(1, "S", "N", "40", "S");
    // Dealership 2's parameter row names no tables. Company 1 already has table 4 and company 2
    // has table 9.
    nota.Extras << "insert into PEC_PARAMETRO (EMPRESA, REVENDA) values (1, 2)"
                << "insert into PEC_TABELA_PRECO (EMPRESA, TABELA, DESCRICAO) values (1, 4, 'GERAL')"
                << "insert into PEC_TABELA_PRECO (EMPRESA, TABELA, DESCRICAO) values (2, 9, 'OUTRA')";
    nota.Grava(db);
    ASSERT_EQ(TransacionaOK(), 0);

    // Lists company 1's tables 1 to 9 as "number description", skipping numbers with no row, for
    // which the query returns null.
    const auto tabelas = [this] {
        QStringList t;
        for (int tabela = 1; tabela <= 9; ++tabela) {
            const QVariant d = Valor(
                QStringLiteral("select DESCRICAO from PEC_TABELA_PRECO where EMPRESA = 1 and TABELA = %1")
                    .arg(tabela));
            if (!d.isNull())
                t << QString::number(tabela) + QLatin1Char(' ') + d.toString();
        }
        return t;
    };
    // The new tables take the next numbers after company 1's table 4. Company 2's table 9 does not
    // count.
    EXPECT_EQ(tabelas(), QStringList({"4 GERAL", "5 PRECO_PUBLICO_1.2", "6 PRECO_A_VISTA_1.2"}));
    // Dealership 2's parameters now point at the new tables.
    EXPECT_EQ(Valor("select PRECO_PUBLICO_ATUAL from PEC_PARAMETRO where EMPRESA = 1 and REVENDA = 2").toInt(), 5);
    EXPECT_EQ(Valor("select PRECO_A_VISTA from PEC_PARAMETRO where EMPRESA = 1 and REVENDA = 2").toInt(), 6);
    // Reads one row each from tables 5 and 6, joined into a comma-separated string.
    const auto itens = [this] {
        QStringList t;
        for (int tabela : {5, 6})
            t << Valor(QStringLiteral("select EMPRESA || ',' || TABELA || ',' || ITEM_ESTOQUE || ',' || PRECO "
                                      "|| ',' || DTA_PRECO_ATUAL from PEC_TABELA_PRECO_ITEM where TABELA = %1")
                           .arg(tabela))
                     .toString();
        return t;
    };
    EXPECT_EQ(itens(), QStringList({"1,5,101,17.50,2025-03-18", "1,6,101,17.50,2025-03-18"}));
    // The item's own prices and date stay as they were: the price went only to the tables.
    EXPECT_EQ(Preco("PRECO_PUBLICO_ATUAL"), 15.00);
    EXPECT_EQ(Preco("PRECO_A_VISTA"), 14.00);
    EXPECT_EQ(ItemEstoque("DTA_PRECO_ATUAL"), "2025-01-10");

    // A second purchase, at 13.00: the same tables, their rows updated.
    db.exec("update FAT_MOVIMENTO_ITEM set VAL_TOTAL_NOTA_ITEM = 130");
    ASSERT_EQ(TransacionaOK(), 0);
    EXPECT_EQ(itens(), QStringList({"1,5,101,18.20,2025-03-18", "1,6,101,18.20,2025-03-18"}));
    // Still four tables (4, 9, 5, 6) and two item rows: the second call reuses the tables and
    // updates their rows instead of adding new ones.
    EXPECT_EQ(Valor("select count(*) from PEC_TABELA_PRECO").toInt(), 4);
    EXPECT_EQ(Valor("select count(*) from PEC_TABELA_PRECO_ITEM").toInt(), 2);
}

// An existing table of the dealership is used; only the missing one is
// created.
TEST_F(PrecoAutomatico, SoATabelaQueFaltaECriada)
{
    aplicacao.SetRevenda(2);
    Grupo(1, "S", "N", "40", "S");
    // Dealership 2 already points PRECO_A_VISTA at table 3, which holds item 101 at 1.00.
    nota.Extras << "insert into PEC_PARAMETRO (EMPRESA, REVENDA, PRECO_A_VISTA) values (1, 2, 3)"
                << "insert into PEC_TABELA_PRECO (EMPRESA, TABELA, DESCRICAO) values (1, 3, 'A VISTA')"
                << "insert into PEC_TABELA_PRECO_ITEM (EMPRESA, TABELA, ITEM_ESTOQUE, PRECO) values (1, 3, 101, 1)";
    nota.Grava(db);
    ASSERT_EQ(TransacionaOK(), 0);
    // Only the public-price table is created, numbered 4, after table 3.
    EXPECT_EQ(Valor("select DESCRICAO from PEC_TABELA_PRECO where TABELA = 4").toString(), "PRECO_PUBLICO_1.2");
    EXPECT_EQ(Valor("select PRECO_PUBLICO_ATUAL from PEC_PARAMETRO where REVENDA = 2").toInt(), 4);
    EXPECT_EQ(Valor("select PRECO_A_VISTA from PEC_PARAMETRO where REVENDA = 2").toInt(), 3);
    // The existing row of table 3 is overwritten from 1.00 to 17.50.
    EXPECT_EQ(Valor("select PRECO from PEC_TABELA_PRECO_ITEM where TABELA = 3").toDouble(), 17.50);
    EXPECT_EQ(Valor("select PRECO from PEC_TABELA_PRECO_ITEM where TABELA = 4").toDouble(), 17.50);
}

// The last purchase is written whether the item was priced or not; a
// cancellation or an adjustment ('A') touches neither.
struct TCasoUltimaCompra
{
    const char *Nome;
    const char *Subtipo;
    const char *Acao;
    const char *Automatico;  // PRECO_AUTOMATICO, "" no group row
    // Whether DTA_ULT_COMPRA, QTD_ULT_COMPRA and CUS_ULT_COMPRA are expected to be set.
    bool Gravada;
    // Expected PRECO_PUBLICO_ATUAL after the call.
    double Preco;
};

void PrintTo(const TCasoUltimaCompra &c, std::ostream *os)
{
    *os << c.Nome;
}

class UltimaCompra : public PrecoAutomatico, public ::testing::WithParamInterface<TCasoUltimaCompra>
{
};

TEST_P(UltimaCompra, CompraDe10A12e50)
{
    const TCasoUltimaCompra &c = GetParam();
    // Replaces the type that Compra set, to apply the case's subtype.
    Tipo("E", c.Subtipo);
    if (*c.Automatico)
        Grupo(1, c.Automatico, "N", "40");
    nota.Grava(db);
    ASSERT_EQ(TransacionaOK(QString::fromLatin1(c.Acao)), 0);
    if (c.Gravada) {
        EXPECT_EQ(Valor("select DTA_ULT_COMPRA from PEC_ITEM_REVENDA").toDate(), QDate(2025, 3, 18));
        EXPECT_EQ(Revenda("QTD_ULT_COMPRA"), 10);
        // 125.00 over 10 units.
        EXPECT_EQ(Revenda("CUS_ULT_COMPRA"), 12.5);
    } else {
        EXPECT_TRUE(Valor("select DTA_ULT_COMPRA from PEC_ITEM_REVENDA").isNull());
        EXPECT_TRUE(Valor("select CUS_ULT_COMPRA from PEC_ITEM_REVENDA").isNull());
    }
    EXPECT_DOUBLE_EQ(Preco("PRECO_PUBLICO_ATUAL"), c.Preco);
    // An unchanged price keeps its 2025-01-10 date; a new price carries the document date.
    EXPECT_EQ(ItemEstoque("DTA_PRECO_ATUAL"), c.Preco == 15.00 ? "2025-01-10" : "2025-03-18");
}

// The cancellation runs action "C" on a fresh invoice; the stock row's 20 units cover taking the
// 10 out.
INSTANTIATE_TEST_SUITE_P(
    Casos, UltimaCompra,
    ::testing::Values(TCasoUltimaCompra{"Precificada", "N", "N", "S", true, 17.50},
                      TCasoUltimaCompra{"SemGrupo", "N", "N", "", true, 15.00},
                      TCasoUltimaCompra{"PrecoAutomaticoDesligado", "N", "N", "N", true, 15.00},
                      TCasoUltimaCompra{"Cancelamento", "N", "C", "S", false, 15.00},
                      TCasoUltimaCompra{"SubtipoA", "A", "N", "S", false, 15.00}),
    [](const auto &info) { return std::string(info.param.Nome); });

// A sale prices nothing and records no purchase.
TEST_F(PrecoAutomatico, VendaNaoPrecificaNemGravaCompra)
{
    // Type "S" over the purchase's line, with pricing switched on for the group.
    Tipo("S");
    Grupo(1, "S", "N", "40");
    nota.Grava(db);
    ASSERT_EQ(TransacionaOK(), 0);
    EXPECT_EQ(Preco("PRECO_PUBLICO_ATUAL"), 15.00);
    EXPECT_TRUE(Valor("select DTA_ULT_COMPRA from PEC_ITEM_REVENDA").isNull());
}

} // namespace
