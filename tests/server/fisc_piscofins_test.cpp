// PIS/COFINS rules by NCM and fiscal classification, the apportionment of the
// substitution totals over an invoice's items, the ISSQN rounding and the
// tax-burden increase.
#include "fisc_apoio.h"

#include "platform/data/DBClient.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// Clients 100, 101 and 102 cover the three delivery-state cases the lookups resolve. These are a
// set state with category 2, a null state and category, and an empty state with category 1.
class FiscPisCofins : public ServidorFiscal
{
protected:
    void SetUp() override
    {
        ServidorFiscal::SetUp();
        db.load({
            "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (100, 'RJ', 2)",
            "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (101, null, null)",
            "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (102, '', 1)",
        });
    }
};

using TPcts = std::array<double, 4>;

class FiscRefNCM : public FiscPisCofins
{
protected:
    void SetUp() override
    {
        FiscPisCofins::SetUp();
        // Each row is a rule for NCMs 87080000 to 87089999, transaction E01 and original tax code
        // 10, keyed by state and category. The third column fills the four percentages (PIS,
        // COFINS and their bases), and the fourth fills the CFOP.
        const char *linhas[][4] = {
            {"RJ", "2", "1.65, 7.6, 100, 90", "5102"},
            {"SP", "0", "0.65, 3, 80, 70", "5102"},
            {"MG", "1", "1, 2, 3, 4", "5102"},
            {"BA", "2", "5, 6, 7, 8", "5102"},
        };
        for (const auto &l : linhas)
            db.exec(QStringLiteral("insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, "
                                   "NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, COD_TRIBUTACAO_ORI, "
                                   "PCT_PIS, PCT_COFINS, PCT_BASE_PIS, PCT_BASE_COFINS, "
                                   "CODFISCAL_OPERACAO) values (1, 1, '87080000', '87089999', 'E01', "
                                   "'%1', %2, 10, %3, %4)")
                        .arg(QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2]),
                             QLatin1String(l[3])));
    }

    // Company 1, dealership 1 and tax code 10 are fixed. The outputs start at -7 so that a case
    // can tell a lookup that leaves them alone from one that writes zeros.
    TPcts Le(int cliente, const char *uf, const char *ncm, const char *tipoItem = "P",
             const char *foraMunicipio = "", const char *tipoTransacao = "E01")
    {
        TPcts p{-7, -7, -7, -7};
        servidor->RetornaPctPisPctCofins(1, 1, QString::fromLatin1(uf),
                                         QString::fromLatin1(tipoTransacao), cliente, 10,
                                         QString::fromLatin1(tipoItem),
                                         QString::fromLatin1(foraMunicipio),
                                         QString::fromLatin1(ncm), p[0], p[1], p[2], p[3]);
        return p;
    }
};

// The state used is the out-of-town state if given, otherwise the client's delivery state if it is
// neither null nor empty, otherwise the argument. The client's category then picks the row, with a
// null category read as 0.
TEST_F(FiscRefNCM, EstadoDeEntregaDoClienteOuDoArgumento)
{
    const TPcts rj{1.65, 7.6, 100, 90}, sp{0.65, 3, 80, 70}, mg{1, 2, 3, 4}, ba{5, 6, 7, 8};
    EXPECT_EQ(Le(100, "SP", "87083090"), rj);       // delivery state wins over the argument
    EXPECT_EQ(Le(101, "SP", "87083090"), sp);       // null delivery state, null category = 0
    EXPECT_EQ(Le(102, "MG", "87083090"), mg);       // empty delivery state
    EXPECT_EQ(Le(100, "SP", "87083090", "P", "BA"), ba);  // out-of-town state wins over both
    EXPECT_EQ(Le(100, "SP", " 87083090 "), rj);     // blanks around the NCM are dropped
    EXPECT_EQ(Le(100, "SP", "87080000"), rj);       // range ends included
    EXPECT_EQ(Le(100, "SP", "87089999"), rj);
}

// The -7 outputs survive for an unknown client, an empty NCM, a service item, or no state from any
// source. When a lookup finds no rule, it writes zeros instead. This covers an NCM outside every
// range, another transaction type, and arguments carrying quotes and extra conditions.
TEST_F(FiscRefNCM, SemRegraMantemOuZeraOsPercentuais)
{
    const TPcts mantidos{-7, -7, -7, -7}, zerados{0, 0, 0, 0};
    EXPECT_EQ(Le(999, "SP", "87083090"), mantidos);         // unknown client
    EXPECT_EQ(Le(100, "SP", ""), mantidos);                 // no NCM
    EXPECT_EQ(Le(100, "SP", "87083090", "S"), mantidos);    // a service
    EXPECT_EQ(Le(101, "", "87083090"), mantidos);           // no state at all
    EXPECT_EQ(Le(100, "SP", "87090000"), zerados);          // outside every range
    EXPECT_EQ(Le(100, "SP", "87083090", "P", "", "E02"), zerados);
    EXPECT_EQ(Le(100, "SP", "87083090", "P", "", "E01' or '1'='1"), zerados);
    EXPECT_EQ(Le(101, "SP' or UF = 'RJ", "87083090"), zerados);
}

// An NCM that is not a plain unsigned number throws rtl::EConvertError, and the message names the
// NCM. A blank-only NCM throws here, although an empty one leaves the outputs untouched.
TEST_F(FiscRefNCM, NCMQueNaoEhNumeroNaoEntraNoComando)
{
    for (const char *ncm : {"8708.30.90", "1 or 1=1", "87083090)", "  ", "-1"}) {
        SCOPED_TRACE(ncm);
        try {
            Le(100, "SP", ncm);
            ADD_FAILURE();
        } catch (const rtl::EConvertError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' não é um número válido para o comando SQL")
                                       .arg(QLatin1String(ncm)));
        }
    }
}

// Retention is read by fiscal classification. A found row gives its two percentages and an absent
// one zeros both. An empty or non-numeric classification throws EConvertError, unlike the empty
// NCM in the rule lookup.
TEST_F(FiscPisCofins, RetencaoPelaClassificacaoFiscal)
{
    db.exec(QStringLiteral("insert into PEC_CLASS_FISCAL (CLASSIFICACAO, PCT_RETENCAO_PIS, "
                           "PCT_RETENCAO_COFINS) values ('87083090', 0.65, 3)"));
    double pis = -1, cofins = -1;
    servidor->RetornaPctRetencaoPisCofins(QStringLiteral("87083090"), pis, cofins);
    EXPECT_DOUBLE_EQ(pis, 0.65);
    EXPECT_DOUBLE_EQ(cofins, 3);
    servidor->RetornaPctRetencaoPisCofins(QStringLiteral("40169990"), pis, cofins);
    EXPECT_EQ(pis, 0);
    EXPECT_EQ(cofins, 0);
    for (const char *posicao : {"", "8708.30.90", "87083090 or 1=1"}) {
        SCOPED_TRACE(posicao);
        EXPECT_THROW(servidor->RetornaPctRetencaoPisCofins(QString::fromLatin1(posicao), pis, cofins),
                     rtl::EConvertError);
    }
}

TEST_F(FiscPisCofins, ISSQNPeloModoDeArredondamento)
{
    struct Caso { const char *modo; double base, aliquota, esperado; };
    const Caso casos[] = {
        {"S", 333.33, 2.5, 8.33}, {"C", 333.33, 2.5, 8.33}, {"N", 333.33, 2.5, 8.33},
        {"", 333.33, 2.5, 8.33},
        {"S", 333.40, 2.5, 8.34}, {"N", 333.40, 2.5, 8.33}, {"T", 333.40, 2.5, 8.33},
        {"C", 333.40, 2.5, 8.34},  // 8.335: the kept digit is odd, the half goes up
        {"S", 333.80, 2.5, 8.35}, {"C", 333.80, 2.5, 8.34},  // 8.345: even, stays
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " " + std::to_string(c.base));
        EXPECT_DOUBLE_EQ(servidor->ArredondamentoISSQN(QString::fromLatin1(c.modo), c.base,
                                                       c.aliquota),
                         c.esperado);
    }
}

// The client's delivery state, when set, replaces the argument, and among matching rows the
// largest percentage is returned; RJ has 5 and 7.5. The dealership also selects rows. No row, or
// an unknown client, gives 0.
TEST_F(FiscPisCofins, AcrescimoDeCargaTributariaPeloEstadoECategoria)
{
    db.load({
        "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, CATEGORIA, CODIGO_TRIBUTACAO, "
        "TIPO_TRANSACAO, UF, PCT_ACRES_CARGATRIB) values (1, 1, 2, 10, 'S21', 'RJ', 5)",
        "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, CATEGORIA, CODIGO_TRIBUTACAO, "
        "TIPO_TRANSACAO, UF, PCT_ACRES_CARGATRIB) values (1, 1, 2, 10, 'S21', 'RJ', 7.5)",
        "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, CATEGORIA, CODIGO_TRIBUTACAO, "
        "TIPO_TRANSACAO, UF, PCT_ACRES_CARGATRIB) values (1, 1, 0, 10, 'S21', 'SP', 3)",
        "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, CATEGORIA, CODIGO_TRIBUTACAO, "
        "TIPO_TRANSACAO, UF, PCT_ACRES_CARGATRIB) values (1, 2, 0, 10, 'S21', 'SP', 9)",
    });
    struct Caso { int cliente; const char *uf; const char *transacao; int revenda; double esperado; };
    const Caso casos[] = {
        {100, "SP", "S21", 1, 7.5},  // delivery state RJ, the largest of its rows
        {101, "SP", "S21", 1, 3},    // null delivery state and category
        {101, "SP", "S21", 2, 9},
        {101, "MG", "S21", 1, 0},    // no row
        {102, "SP", "S21", 1, 0},    // empty delivery state, category 1: no row
        {999, "SP", "S21", 1, 0},    // unknown client
        {101, "SP", "S21' or '1'='1", 1, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.cliente) + " " + c.uf + " " + c.transacao);
        EXPECT_DOUBLE_EQ(servidor->RetornaPctAcrescCargaTributaria(
                             1, c.revenda, c.cliente, 10, QString::fromLatin1(c.transacao),
                             QString::fromLatin1(c.uf)),
                         c.esperado);
    }
}

// ---- apportionment over the items of the invoice in cdsNota

class FiscRateio : public FiscPisCofins
{
protected:
    // The invoice header has counter 7. The item of counter 8 shares its keys except the counter
    // and must come through unchanged.
    void SetUp() override
    {
        FiscPisCofins::SetUp();
        db.exec(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                               "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR) values (1, 1, 500, '1', 'E01', 7)"));
        // Three items of 100.00; the third has no COFINS base and keeps what
        // its COFINS substitution columns held. Another counter's item is not
        // part of the invoice.
        InsereItem(7, 1, 100, 100);
        InsereItem(7, 2, 100, 100);
        InsereItem(7, 3, 100, 0);
        InsereItem(8, 1, 100, 100);
        AbreNota();
    }

    // Each item totals 100 and carries its own PIS and COFINS bases. Its COFINS ST base and value
    // start at 9.99, and its PIS ST columns stay null, which reads back as -1.
    void InsereItem(int contador, int ordem, double basePis, double baseCofins)
    {
        db.exec(QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                               "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, VAL_TOTAL_NOTA_ITEM, "
                               "BASE_PIS, BASE_COFINS, VAL_BASE_COFINS_ST, VAL_COFINS_SUBST_TRIBUTARIA) "
                               "values (1, 1, 500, '1', 'E01', %1, %2, 100, %3, %4, 9.99, 9.99)")
                    .arg(contador)
                    .arg(ordem)
                    .arg(basePis)
                    .arg(baseCofins));
    }

    // cdsNota must be open on this invoice before RateioPisCofinsST runs. ASSERT_EQ in a void
    // helper returns only from the helper, but it still fails the test.
    void AbreNota()
    {
        TClientDataSet *nota = servidor->cdsNota;
        nota->Close();
        nota->ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
        nota->ParamByName(QStringLiteral("Revenda")).SetAsInteger(1);
        nota->ParamByName(QStringLiteral("NumeroNota")).SetAsFloat(500);
        nota->ParamByName(QStringLiteral("SerieNota")).SetAsString(QStringLiteral("1"));
        nota->ParamByName(QStringLiteral("TipoTransacao")).SetAsString(QStringLiteral("E01"));
        nota->ParamByName(QStringLiteral("Contador")).SetAsInteger(7);
        nota->Open();
        ASSERT_EQ(nota->RecordCount(), 1);
    }

    // Base and value of PIS, base and value of COFINS of one stored item.
    TPcts Item(int ordem, int contador = 7)
    {
        // The array is zero-initialised, and every element is then overwritten from the table.
        TPcts v{};
        const char *colunas[] = {"VAL_BASE_PIS_ST", "VAL_PIS_SUBTRIBUTARIA", "VAL_BASE_COFINS_ST",
                                 "VAL_COFINS_SUBST_TRIBUTARIA"};
        for (int i = 0; i < 4; ++i)
            v[i] = db.scalar(QStringLiteral("select coalesce(%1, -1) from FAT_MOVIMENTO_ITEM where "
                                            "CONTADOR = %2 and ORDEM = %3")
                                 .arg(QLatin1String(colunas[i]))
                                 .arg(contador)
                                 .arg(ordem))
                       .toDouble();
        // The driver scales NUMERIC(15,2) by 0.01 (253 -> 2.5300000000000002):
        // compare by the cent.
        for (double &x : v)
            x = std::round(x * 100) / 100;
        return v;
    }
};

// The call passes a merchandise total of 300, a PIS base of 300 and value of 10, and a COFINS base
// of 300 and value of 7.60. Each item's share is 100 / 300, so PIS is 3.333 cut to 3.33, and 10 -
// 9.99 = 0.01 goes to item 1.
TEST_F(FiscRateio, ResiduoVaiAoPrimeiroItemComBase)
{
    servidor->RateioPisCofinsST(0, QString(), QString(), 0, 300, 300, 10, 300, 7.60);
    // PIS: 3.33 each, the cent left over to the first item. COFINS over the
    // two items with a base: 2.53 each of 7.60, bases 100.00 each; the
    // residues (100.00 and 2.54) go to the first item.
    EXPECT_EQ(Item(1), (TPcts{100, 3.34, 200, 5.07}));
    EXPECT_EQ(Item(2), (TPcts{100, 3.33, 100, 2.53}));
    EXPECT_EQ(Item(3), (TPcts{100, 3.33, 9.99, 9.99}));
    // The counter-8 item keeps its nulls and its 9.99s.
    EXPECT_EQ(Item(1, 8), (TPcts{-1, -1, 9.99, 9.99}));
}

// With the PIS base and both COFINS totals at 0, the items get zero bases and 3.33 of PIS each.
// The 0.01 left over from 10 goes to no item.
TEST_F(FiscRateio, SemBaseOResiduoNaoEhColocado)
{
    servidor->RateioPisCofinsST(0, QString(), QString(), 0, 300, 0, 10, 0, 0);
    for (int ordem = 1; ordem <= 2; ++ordem)
        EXPECT_EQ(Item(ordem), (TPcts{0, 3.33, 0, 0})) << ordem;
    EXPECT_EQ(Item(3), (TPcts{0, 3.33, 9.99, 9.99}));
}

// A total of 0 or below is refused while there is a COFINS value of 5 to spread.
TEST_F(FiscRateio, TotalDeMercadoriasZeradoNaoGravaNada)
{
    for (double total : {0.0, -10.0}) {
        try {
            servidor->RateioPisCofinsST(0, QString(), QString(), 0, total, 0, 0, 0, 5);
            ADD_FAILURE() << total;
        } catch (const rtl::Exception &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Total de mercadorias zerado: rateio do PIS/COFINS ST não efetuado."));
        }
        // After the refusal, item 1 still holds its null PIS ST columns and its 9.99s, so nothing
        // was written before the exception.
        EXPECT_EQ(Item(1), (TPcts{-1, -1, 9.99, 9.99}));
    }
    // Nothing to spread: the items get zeros, no division is made.
    servidor->RateioPisCofinsST(0, QString(), QString(), 0, 0, 0, 0, 0, 0);
    // Items with a base get zeros. Item 3, which has no COFINS base, keeps its 9.99s.
    EXPECT_EQ(Item(1), (TPcts{0, 0, 0, 0}));
    EXPECT_EQ(Item(3), (TPcts{0, 0, 9.99, 9.99}));
}

} // namespace
