// The return run's offsetting against the returned invoice's invoiced and
// financed titles: the decision as tables of cases, and the collector's
// parameters, query, order and balance on a real database.
#include "finance/NotaFiscalDevolucao.h"
#include "finance/NotaFiscalDevolucaoColeta.h"
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "fin_devolucao_apoio.h"
#include "framework/BrevikUtilsLog.h"
#include "server/udmGeralServer.h"
#include "support/FakesFinanceiro.h"

#include <QSqlQuery>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace devolucao;

// ---- the decision ---------------------------------------------------------------------

namespace {

// Builds one origin line of CR 4711 for client 10 under operation 9000. ValorDevolver carries the
// parcel's open amount, and the balance callback in Condicao reads it back. ValorCondicao stays
// 300.00 for every parcel unless a case overrides it, as the aggregated-discount case does with
// 500.00.
TLinhaOrigem Parcela(const QString &duplicata, double aberto, const QString &status = "EM",
                     const QString &tipo = "CR", int condicao = 10)
{
    TLinhaOrigem l;
    l.Empresa = 1;
    l.Revenda = 1;
    l.Titulo = 4711;
    l.Duplicata = duplicata;
    l.Cliente = 10;
    l.Tipo = tipo;
    l.Status = status;
    l.Condicao = condicao;
    l.ValorDevolver = aberto;
    l.ValorCondicao = 300.00;
    l.Operacao = 9000;
    return l;
}

// Builds three parcels "01" to "03" whose open amounts default to 100.00 each, so together they
// match the 300.00 condition value. Passing 0.00 or 60.00 for one parcel models a settled or
// partly paid title.
std::vector<TLinhaOrigem> TresParcelas(double a = 100.00, double b = 100.00, double c = 100.00)
{
    return {Parcela("01", a), Parcela("02", b), Parcela("03", c)};
}

// One return run: the lists of assignments and the pool survive from one
// condition to the next.
class Execucao
{
public:
    // The pool starts at fundo and is handed to the decision on every call, which writes back what
    // it leaves; for example, 30.00 ends at 0 after paying 30.00. tipo fills
    // TipoDevolucaoAutomatica and is 1 unless a case asks for 2.
    explicit Execucao(double fundo = 0, int tipo = 1) : fundo(fundo) { parametros.TipoDevolucaoAutomatica = tipo; }

    // "01 100.00/0.00 DE" per record: returned / paid, status.
    QStringList Condicao(const std::vector<TLinhaOrigem> &linhas, double valor,
                         bool automatica = true)
    {
        // Runs one return condition, number 20, of the given value through DecideCompensacao and
        // renders each resulting title. parametros, fundo and anteriores belong to the object, so
        // a second call on the same Execucao sees what the first one returned and what pool it
        // left.
        TCondicaoDevolucao c;
        c.Condicao = 20;
        c.Descricao = "A PRAZO";
        c.Valor = valor;
        c.DevolucaoAutomatica = automatica;
        // Balances come from a copy keyed by duplicate, taken before the decision runs. When two
        // lines share a duplicate the later one's amount is kept; in the repeated-title case both
        // are 100.00 anyway.
        std::map<QString, double> saldos;
        for (const TLinhaOrigem &l : linhas)
            saldos[l.Duplicata] = l.ValorDevolver;
        // The first callback stands for the reversal of an already paid title: it records which
        // duplicate was passed and reports the fixed estorno amount. The second answers a title's
        // current balance, and map::at throws for a duplicate not among the lines.
        coleta = DecideCompensacao(
            linhas, parametros, c, fundo, anteriores,
            [this](const TLinhaOrigem &l) {
                estornados << l.Duplicata;
                return estorno;
            },
            [saldos](const TLinhaOrigem &l) { return saldos.at(l.Duplicata); });
        // Each title becomes "duplicate returned/paid status", with the status left off when
        // empty. An untouched parcel reads "04 0.00/0.00" and a partial one "03 50.00/0.00 PP".
        QStringList r;
        for (const TTituloOrigem &t : coleta.Titulos)
            r << t.Duplicata + " " + QString::number(t.ValorDevolucao, 'f', 2) + "/" +
                     QString::number(t.ValorPagamento, 'f', 2) +
                     (t.StatusDevolucao.isEmpty() ? QString() : " " + t.StatusDevolucao);
        return r;
    }
    QString Diferenca() const
    {
        // Yields "nenhuma" when the run left no difference, otherwise the leftover with two
        // decimals. For example, 350.00 over three parcels of 100.00 gives "50.00".
        return coleta.Diferenca ? QString::number(*coleta.Diferenca, 'f', 2) : QString("nenhuma");
    }

    // Parameters handed to every call; cases set TipoDevolucaoAutomatica,
    // DevolucaoAutomaticaAbertos or DescAgregadoNovos before calling Condicao.
    TParametrosCompensacao parametros;
    // The remaining pool, shared by successive conditions of the same run; the decision lowers it
    // as it pays titles from it.
    double fundo;
    // Amount the reversal callback reports; it is 0 unless the aggregated-discount case sets
    // 500.00.
    double estorno = 0;
    // Duplicates handed to the reversal callback, in call order.
    QStringList estornados;
    // Titles already paid or returned earlier in this run. The decision adds to it, so a later
    // condition skips or only tops up what an earlier one settled.
    TListaTitulosPagoOuDevolvido anteriores;
    // Result of the last Condicao call: the titles plus the optional difference.
    TColetaCompensacao coleta;
};

} // namespace

// Single conditions over parcels of 100.00. Lines are taken in the order they arrive, each
// receives at most its open amount, the one left short is marked PP, and whatever the value still
// has after the last line becomes the difference.
TEST(CompensacaoDevolucao, TresParcelasDeCem)
{
    struct Caso
    {
        const char *nome;
        std::vector<TLinhaOrigem> linhas;
        double valor;
        double fundo;
        QStringList esperado;
        const char *diferenca;
    };
    // Four parcels against 300.00: the fourth is reached after the value is used up, so it is
    // listed with 0.00 and no status, and no difference is left.
    std::vector<TLinhaOrigem> comQuarta = TresParcelas();
    comQuarta.push_back(Parcela("04", 100.00));
    // The same parcels given from "03" down. The order of the input lines, not the duplicate
    // number, decides who receives first, so here "01" is the one cut to 50.00.
    std::vector<TLinhaOrigem> decrescente = {Parcela("03", 100.00), Parcela("02", 100.00),
                                             Parcela("01", 100.00)};
    // Traces: "02 pago 40.00" leaves 60.00 open, so 03 gets 250.00 − 100.00 − 60.00 = 90.00 (PP).
    // "01 quitado" has nothing open on 01, so 200.00 goes to 02 and 03 and 50.00 is left. "66.67
    // em 33.33" places 33.33 + 33.33 and leaves 0.01 for 03. In "fundo 150.00", 01 is paid 100.00
    // from the pool (PT) and 02 gets the pool's last 50.00 plus 50.00 returned; only 150.00 of
    // 200.00 is returned, leaving 50.00.
    const Caso casos[] = {
        {"300.00", comQuarta, 300.00, 0,
         {"01 100.00/0.00 DE", "02 100.00/0.00 DE", "03 100.00/0.00 DE", "04 0.00/0.00"}, "nenhuma"},
        {"250.00", TresParcelas(), 250.00, 0,
         {"01 100.00/0.00 DE", "02 100.00/0.00 DE", "03 50.00/0.00 PP"}, "nenhuma"},
        {"350.00", TresParcelas(), 350.00, 0,
         {"01 100.00/0.00 DE", "02 100.00/0.00 DE", "03 100.00/0.00 DE"}, "50.00"},
        {"250.00 decrescente", decrescente, 250.00, 0,
         {"03 100.00/0.00 DE", "02 100.00/0.00 DE", "01 50.00/0.00 PP"}, "nenhuma"},
        {"250.00, 02 pago 40.00", TresParcelas(100.00, 60.00), 250.00, 0,
         {"01 100.00/0.00 DE", "02 60.00/0.00 DE", "03 90.00/0.00 PP"}, "nenhuma"},
        {"250.00, 01 quitado", TresParcelas(0.00), 250.00, 0,
         {"01 0.00/0.00", "02 100.00/0.00 DE", "03 100.00/0.00 DE"}, "50.00"},
        {"200.00, fundo 150.00", TresParcelas(), 200.00, 150.00,
         {"01 0.00/100.00 PT", "02 50.00/50.00 DE", "03 100.00/0.00 DE"}, "50.00"},
        {"100.00 em 33.33", TresParcelas(33.33, 33.33, 33.34), 100.00, 0,
         {"01 33.33/0.00 DE", "02 33.33/0.00 DE", "03 33.34/0.00 DE"}, "nenhuma"},
        {"66.67 em 33.33", TresParcelas(33.33, 33.33, 33.34), 66.67, 0,
         {"01 33.33/0.00 DE", "02 33.33/0.00 DE", "03 0.01/0.00 PP"}, "nenhuma"},
        {"9999.00 restantes", TresParcelas(), 10299.00, 0,
         {"01 100.00/0.00 DE", "02 100.00/0.00 DE", "03 100.00/0.00 DE"}, "9999.00"},
    };
    // A new Execucao for each row, so no pool, earlier returns or reversals carry from one case
    // into the next.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Execucao e(c.fundo);
        EXPECT_EQ(e.Condicao(c.linhas, c.valor), c.esperado);
        EXPECT_EQ(e.Diferenca(), c.diferenca);
    }
}

// The title record takes its condition number and description from the condition; its department,
// cash box and operation from the origin line; and a fixed history text. The single 100.00 return
// is also entered in anteriores.
TEST(CompensacaoDevolucao, RegistroDoTitulo)
{
    Execucao e;
    TLinhaOrigem l = Parcela("01", 100.00);
    l.Departamento = 4;
    l.Caixa = "2";
    l.TipoCobranca = "C";
    e.Condicao({l}, 100.00);
    ASSERT_EQ(e.coleta.Titulos.size(), 1u);
    const TTituloOrigem &t = e.coleta.Titulos[0];
    EXPECT_EQ(t.Condicao, 20);
    EXPECT_EQ(t.DescricaoCondicao, "A PRAZO");
    EXPECT_EQ(t.Departamento, 4);
    EXPECT_EQ(t.Caixa, "2");
    EXPECT_EQ(t.Operacao, 9000);
    EXPECT_TRUE(t.DevolucaoAutomatica);
    EXPECT_EQ(t.HistoricoDevolucao, "Devolução efetuada no processo de devolução automática.");
    ASSERT_EQ(e.anteriores.Count(), 1);
    EXPECT_DOUBLE_EQ(e.anteriores.Items(0)->ValorDevolvido, 100.00);
}

// Several conditions in one Execucao. anteriores carries what each earlier condition returned, so
// a settled title is not offered again and a partly returned one is only topped up to its open
// amount.
TEST(CompensacaoDevolucao, CondicoesSeguidasDaMesmaDevolucao)
{
    {
        SCOPED_TRACE("300.00 e depois 100.00: tudo quitado, a segunda vira diferença");
        Execucao e;
        e.Condicao(TresParcelas(), 300.00);
        // After 300.00 settles all three parcels, the second condition finds nothing open and its
        // full 100.00 becomes the difference.
        EXPECT_EQ(e.Condicao(TresParcelas(), 100.00), QStringList());
        EXPECT_EQ(e.Diferenca(), "100.00");
    }
    {
        SCOPED_TRACE("250.00 e depois 30.00: a terceira recebe só os 30.00");
        Execucao e;
        // 250.00 leaves 03 with 50.00 returned of 100.00. The next 30.00 goes to 03 alone, still
        // short (PP), and the anteriores entry of 03 now totals 50.00 + 30.00 = 80.00.
        e.Condicao(TresParcelas(), 250.00);
        EXPECT_EQ(e.Condicao(TresParcelas(), 30.00), QStringList({"03 30.00/0.00 PP"}));
        EXPECT_EQ(e.Diferenca(), "nenhuma");
        ASSERT_EQ(e.anteriores.Count(), 3);
        EXPECT_DOUBLE_EQ(e.anteriores.Items(2)->ValorDevolvido, 80.00);
        SCOPED_TRACE("e uma terceira de 50.00 fecha a parcela");
        // Only 20.00 of 03 is still open, so a condition of 50.00 closes it (DE) and leaves 30.00
        // as difference.
        EXPECT_EQ(e.Condicao(TresParcelas(), 50.00), QStringList({"03 20.00/0.00 DE"}));
        EXPECT_EQ(e.Diferenca(), "30.00");
    }
    {
        SCOPED_TRACE("título casado que cabe inteiro no restante");
        Execucao e;
        e.Condicao(TresParcelas(), 250.00);
        // After 250.00, a condition of 80.00 covers the 50.00 still open on 03 in one step, with
        // 30.00 to spare.
        EXPECT_EQ(e.Condicao(TresParcelas(), 80.00), QStringList({"03 50.00/0.00 DE"}));
        EXPECT_EQ(e.Diferenca(), "30.00");
    }
}

// Cases of a change pool. In each one, a title's returned amount plus its amount paid from the
// pool stays within its open amount.
TEST(CompensacaoDevolucao, FundoDeTroco)
{
    {
        SCOPED_TRACE("fundo 30.00 numa parcela de 100.00 devolvendo 100.00");
        Execucao e(30.00);
        // Pool of 30.00 on one parcel of 100.00, condition of 100.00: 30.00 is paid from the pool
        // and 70.00 returned. That leaves 100.00 − 70.00 = 30.00 of the condition as difference
        // and empties the pool.
        EXPECT_EQ(e.Condicao({Parcela("01", 100.00)}, 100.00), QStringList({"01 70.00/30.00 DE"}));
        EXPECT_EQ(e.Diferenca(), "30.00");
        EXPECT_DOUBLE_EQ(e.fundo, 0);
    }
    {
        SCOPED_TRACE("parte do título com fundo: nunca mais que o aberto");
        Execucao e(20.00);
        // Pool of 20.00 with a 90.00 condition: 01 takes 20.00 from the pool and 80.00 returned,
        // 02 gets the remaining 10.00 (PP), and nothing is left over.
        EXPECT_EQ(e.Condicao({Parcela("01", 100.00), Parcela("02", 100.00)}, 90.00),
                  QStringList({"01 80.00/20.00 DE", "02 10.00/0.00 PP"}));
        EXPECT_EQ(e.Diferenca(), "nenhuma");
    }
    {
        SCOPED_TRACE("fundo maior que o restante");
        Execucao e(60.00);
        // Pool of 60.00 against a 50.00 condition: 01 is paid 50.00 from the pool with nothing
        // returned, and 10.00 of the pool stays for later conditions.
        EXPECT_EQ(e.Condicao({Parcela("01", 100.00)}, 50.00), QStringList({"01 0.00/50.00 PP"}));
        EXPECT_DOUBLE_EQ(e.fundo, 10.00);
    }
}

TEST(CompensacaoDevolucao, ParametrosEDescontoAgregado)
{
    {
        SCOPED_TRACE("tipo 2 com abertos: nenhum CR recebe nada");
        // With type 2 and DevolucaoAutomaticaAbertos set, no open CR receives anything and the
        // whole 300.00 becomes the difference.
        Execucao e(0, 2);
        e.parametros.DevolucaoAutomaticaAbertos = true;
        EXPECT_EQ(e.Condicao(TresParcelas(), 300.00),
                  QStringList({"01 0.00/0.00", "02 0.00/0.00", "03 0.00/0.00"}));
        EXPECT_EQ(e.Diferenca(), "300.00");
    }
    {
        SCOPED_TRACE("tipo 2 sem abertos: devolve");
        // Type 2 without that flag returns normally: three titles and no difference.
        Execucao e(0, 2);
        EXPECT_EQ(e.Condicao(TresParcelas(), 300.00).size(), 3);
        EXPECT_EQ(e.Diferenca(), "nenhuma");
    }
    {
        SCOPED_TRACE("desconto agregado: estornado primeiro, o restante cai pelo estorno");
        // DescAgregadoNovos names condition 55, so parcel 04, already PT under that condition,
        // goes to the reversal callback first. With 500.00 reversed, 04 is returned in full and
        // listed ahead of the parcels, and its status goes back to "EM". Then 500.00 + 3 × 100.00
        // uses up the 800.00.
        Execucao e;
        e.parametros.DescAgregadoNovos = "55";
        e.estorno = 500.00;
        std::vector<TLinhaOrigem> linhas = TresParcelas();
        TLinhaOrigem agregado = Parcela("04", 0.00, "PT", "CR", 55);
        agregado.ValorCondicao = 500.00;
        linhas.push_back(agregado);
        EXPECT_EQ(e.Condicao(linhas, 800.00),
                  QStringList({"04 500.00/0.00 DE", "01 100.00/0.00 DE", "02 100.00/0.00 DE",
                               "03 100.00/0.00 DE"}));
        EXPECT_EQ(e.estornados, QStringList({"04"}));
        EXPECT_EQ(e.coleta.Titulos[0].Status, "EM");
        EXPECT_EQ(e.Diferenca(), "nenhuma");
    }
}

TEST(CompensacaoDevolucao, CondicaoDeValorZeroETituloRepetido)
{
    {
        SCOPED_TRACE("valor zero, tipo 1: cada aberto devolve o seu, o primeiro com o fundo");
        // A condition of 0.00 under type 1 returns each open parcel's own balance instead of
        // sharing a value. The pool's 15.00 goes to the first parcel (115.00), 03 set to "PT" gets
        // nothing, and the pool ends at 0.
        Execucao e(15.00);
        std::vector<TLinhaOrigem> linhas = TresParcelas();
        linhas[2].Status = "PT";  // not open: nothing
        EXPECT_EQ(e.Condicao(linhas, 0.00),
                  QStringList({"01 115.00/0.00 DE", "02 100.00/0.00 DE", "03 0.00/0.00"}));
        EXPECT_DOUBLE_EQ(e.fundo, 0);
        EXPECT_EQ(e.Diferenca(), "nenhuma");
        SCOPED_TRACE("uma segunda condição zero não devolve de novo");
        // A second zero condition finds 01 and 02 already in anteriores, so only 03 comes back,
        // with 0.00 and PP.
        QStringList segunda = e.Condicao(linhas, 0.00);
        EXPECT_EQ(segunda, QStringList({"03 0.00/0.00 PP"}));
    }
    {
        SCOPED_TRACE("valor zero com tipo 2: nada");
        // Under type 2 a zero condition returns nothing; only the first parcel is marked PP.
        Execucao e(0, 2);
        EXPECT_EQ(e.Condicao(TresParcelas(), 0.00),
                  QStringList({"01 0.00/0.00 PP", "02 0.00/0.00", "03 0.00/0.00"}));
    }
    {
        SCOPED_TRACE("o mesmo título em duas linhas seguidas: uma vez só");
        Execucao e;
        // Two consecutive lines of the same duplicate are handled once, so only 200.00 of 300.00
        // is placed and 100.00 is left as difference.
        EXPECT_EQ(e.Condicao({Parcela("01", 100.00), Parcela("01", 100.00), Parcela("02", 100.00)},
                             300.00),
                  QStringList({"01 100.00/0.00 DE", "02 100.00/0.00 DE"}));
        EXPECT_EQ(e.Diferenca(), "100.00");
    }
}

// ---- the collector on a database ----------------------------------------------------------

namespace {
// Re-exports the protected loaders and the writing step of the integration module, so the fixtures
// can run collection and writing one step at a time.
class ModuloCompensacao : public TdmIntegracaoFinanceiraServer
{
public:
    using TdmIntegracaoFinanceiraServer::CarregaCondicaoDias;
    using TdmIntegracaoFinanceiraServer::CarregaCondicoesNota;
    using TdmIntegracaoFinanceiraServer::CarregaInformacaoNota;
    using TdmIntegracaoFinanceiraServer::GravaDevolucaoAutomatica;
};
} // namespace

// Original sale NF 4711 (exit 'S01', FATOPERACAO 900, OPERACAO 9000, STATUS
// 'F', one item) of client 10 under condition 10 ('F') of 300.00, with CR
// 4711 "01" to "03" of 100.00; return NF 4321 (entry 'E01', subtype 'D',
// FATOPERACAO 910, OPERACAO 9100, FATOPERACAO_ORIGINAL 900) under condition
// 20 ('F', 30 days).
class CompensacaoNota : public SessaoDevolucao<ModuloCompensacao>
{
protected:
    void SetUp() override
    {
        // The base session runs first, so db and its tables exist before the fixture rows go in.
        SessaoDevolucao::SetUp();
        // Loads transaction types, client 10, department 4, financial parameters of empresa 1 /
        // revenda 1, conditions 10, 20 and 33, the 30 days of condition 20, both invoice headers
        // and the 300.00 of condition 10 on the sale's operation 900.
        db.load({
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO)"
            " values ('E01', 'E', 'D')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO)"
            " values ('S01', 'S', 'N')",
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (10, 'JOÃO', 'F')",
            "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
            " values (1, 1, 4, 'O')",
            "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO,"
            " DEVOLUCAO_AUTOMATICA) values (1, 10, 'F', 'VENDA A PRAZO', 'S')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO,"
            " DEVOLUCAO_AUTOMATICA) values (1, 20, 'F', 'A PRAZO', 'S')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 33, 'B', 'ADIANTAMENTO PROPOSTA')",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
            " values (1, 20, 30, 100)",
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
            " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE,"
            " DEPARTAMENTO, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL, STATUS)"
            " values (1, 1, 4711, '1', 'S01', 1, 900, 9000, 10, 4, '2025-04-01', '2025-04-01',"
            " 7, 300.00, 'F')",
            "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
            " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM)"
            " values (1, 1, 4711, '1', 'S01', 1, 1)",
            "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
            " VAL_OPERACAO_CONDICAO) values (1, 1, 900, 1, 10, 300.00)",
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
            " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE,"
            " DEPARTAMENTO, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL,"
            " FATOPERACAO_ORIGINAL, STATUS)"
            " values (1, 1, 4321, '1', 'E01', 1, 910, 9100, 10, 4, '2025-05-12', '2025-05-10',"
            " 7, 250.00, 900, 'F')",
        });
        // Creates the sale's three receivables of 100.00, all "EM" under operation 9000 and
        // condition 10.
        for (const char *d : {"01", "02", "03"})
            Titulo("CR", 4711, d, 100.00);
        // The module is created only after all rows are in place.
        CriaModulo();
    }

    // Inserts one title of client 10 with status "EM" under operation 9000. colunas and valores
    // are pasted into the column and value lists as they stand, so each must begin with a comma,
    // as in ", PROPOSTA" paired with ", 8".
    void Titulo(const QString &tipo, int titulo, const QString &duplicata, double valor,
                int condicao = 10, const QString &colunas = QString(),
                const QString &valores = QString())
    {
        db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                " VAL_TITULO, STATUS, OPERACAO, CONDICAO" + colunas + ") values (1, 1, " +
                QString::number(titulo) + ", '" + duplicata + "', 10, '" + tipo + "', " +
                QString::number(valor, 'f', 2) + ", 'EM', 9000, " + QString::number(condicao) +
                valores + ")");
    }
    // The return condition of Valor, then the collection.
    void Devolve(double valor)
    {
        // Drops any earlier condition of operation 910, so each call sees exactly one condition 20
        // of the given value.
        db.exec("delete from FAT_OPERACAO_CONDICAO where OPERACAO = 910");
        db.exec("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                " CONDICAO, VAL_OPERACAO_CONDICAO) values (1, 1, 910, 1, 20, " +
                QString::number(valor, 'f', 2) + ")");
        // Loads the return invoice, then its conditions, then the days of the current condition.
        // BuscaTitulosOrigem then looks up the original sale's titles with 900, the sale's
        // FATOPERACAO.
        ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 910, QString()));
        ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 910, QString()));
        // Positions the conditions dataset on its first row before that row's days are loaded.
        modulo->cdsCondicoesNota->First();
        modulo->CarregaCondicaoDias(1);
        nota->BuscaTitulosOrigem("F", 900, &callback);
    }
    // Renders the collected titles as "type duplicate returned status". An empty status leaves a
    // trailing space, as in "CR 01 0.00 ".
    QStringList Coletados()
    {
        QStringList r;
        for (int i = 0; i < nota->TitulosFatDupFinanADCR.Count(); ++i) {
            const TTituloOrigem *t = nota->TitulosFatDupFinanADCR.Items(i);
            r << t->Tipo + " " + t->Duplicata + " " + QString::number(t->ValorDevolucao, 'f', 2) +
                     " " + t->StatusDevolucao;
        }
        return r;
    }

};

TEST_F(CompensacaoNota, OrdemDoClienteEDiferenca)
{
    // como is pasted into the update raw, so null and the quoted letters reach the column as SQL.
    struct Caso { const char *como; double valor; QStringList esperado; int diferencas; };
    // Null and 'C' take the parcels in ascending order, 'D' in descending order, and 'X' collects
    // nothing. Only the 350.00 case leaves a difference of 50.00, due 2025-06-09: the return
    // invoice's document date 2025-05-10 plus the 30 days of condition 20.
    const Caso casos[] = {
        {"null", 250.00, {"CR 01 100.00 DE", "CR 02 100.00 DE", "CR 03 50.00 PP"}, 0},
        {"'C'", 350.00, {"CR 01 100.00 DE", "CR 02 100.00 DE", "CR 03 100.00 DE"}, 1},
        {"'D'", 250.00, {"CR 03 100.00 DE", "CR 02 100.00 DE", "CR 01 50.00 PP"}, 0},
        {"'X'", 250.00, {}, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.como);
        // The old holder is released before the new one is made, and nota is re-read from
        // NotaFiscalDevolucaoAtual, so each case starts from empty lists.
        guarda.reset();
        guarda = std::make_unique<TGuardaNotaFiscalDevolucao>(modulo.get(), &aplicacao);
        nota = NotaFiscalDevolucaoAtual;
        db.exec(QString("update FAT_CLIENTE set COMO_ABATER_TITULOS_DEVOLUCAO = ") + c.como);
        Devolve(c.valor);
        EXPECT_EQ(Coletados(), c.esperado);
        ASSERT_EQ(nota->TitulosDiferenca.Count(), c.diferencas);
        if (c.diferencas) {
            const TTituloDiferenca *d = nota->TitulosDiferenca.Items(0);
            EXPECT_DOUBLE_EQ(d->ValorTitulo, 50.00);
            EXPECT_EQ(d->Historico, "Título gerado no processo de devolução automática da Nota "
                                    "Fiscal 4321 operação 910. ");
            EXPECT_EQ(d->DataVencimento, rtl::EncodeDate(2025, 6, 9));
        }
    }
}

TEST_F(CompensacaoNota, TitulosQueAConsultaLe)
{
    // Read: 02 paid 40.00 (60.00 open); a receivable of the proposal an
    // advance of the sale paid. Not read: a cancelled title, a bonus title,
    // another number, a title of a condition of services.
    db.exec("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE,"
            " TIPO, NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, 4711, '02', 10, 'CR', 1, 40.00)");
    // Marked ORIGEM_FORMULA_CUSTEIO 'S', so 04 is kept out of the collected list.
    Titulo("CR", 4711, "04", 100.00, 10, ", ORIGEM_FORMULA_CUSTEIO", ", 'S'");
    Titulo("CR", 4711, "05", 100.00);
    // Cancelled with STATUS 'CA', so 05 is not read.
    db.exec("update FIN_TITULO set STATUS = 'CA' where DUPLICATA = '05'");
    // The same duplicate under title 4712, not the sale's number, is also left out.
    Titulo("CR", 4712, "01", 100.00);
    // Adds a condition 33 of 50.00 on the sale and an AD of proposal 8 under it. The CR 09 of that
    // proposal is read even though it sits under operation 8888, and it keeps that operation.
    db.exec("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
            " VAL_OPERACAO_CONDICAO) values (1, 1, 900, 2, 33, 50.00)");
    Titulo("AD", 70, "00", 50.00, 33, ", PROPOSTA", ", 8");
    db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
            " VAL_TITULO, STATUS, OPERACAO, PROPOSTA) values (1, 1, 4711, '09', 10, 'CR', 30.00,"
            " 'EM', 8888, 8)");
    // Of 1000.00, the collected titles take 100.00 + 60.00 + 100.00 + 30.00 = 290.00, leaving one
    // difference of 710.00.
    Devolve(1000.00);
    EXPECT_EQ(Coletados(), QStringList({"CR 01 100.00 DE", "CR 02 60.00 DE", "CR 03 100.00 DE",
                                        "CR 09 30.00 DE"}));
    ASSERT_EQ(nota->TitulosDiferenca.Count(), 1);
    EXPECT_DOUBLE_EQ(nota->TitulosDiferenca.Items(0)->ValorTitulo, 710.00);
    EXPECT_EQ(nota->TitulosFatDupFinanADCR.Items(3)->Operacao, 8888);
}

TEST_F(CompensacaoNota, ParametrosDaDevolucao)
{
    // Type 2 with open titles flagged: each CR is collected with 0.00 and no status, and the whole
    // 300.00 becomes one difference of type AD.
    db.exec("update FIN_PARAMETRO set TIPO_DEVOLUCAO_AUTOMATICA = 2,"
            " DEVOLUCAO_AUTOMATICA_ABERTOS = 'S'");
    Devolve(300.00);
    EXPECT_EQ(Coletados(), QStringList({"CR 01 0.00 ", "CR 02 0.00 ", "CR 03 0.00 "}));
    ASSERT_EQ(nota->TitulosDiferenca.Count(), 1);
    EXPECT_EQ(nota->TitulosDiferenca.Items(0)->Tipo, "AD");
    EXPECT_DOUBLE_EQ(nota->TitulosDiferenca.Items(0)->ValorTitulo, 300.00);

    SCOPED_TRACE("cliente sem cadastro: nada");
    guarda.reset();
    guarda = std::make_unique<TGuardaNotaFiscalDevolucao>(modulo.get(), &aplicacao);
    nota = NotaFiscalDevolucaoAtual;
    // Parameters are cleared and the client is deleted after the invoice is chosen; the collection
    // then yields no titles and no difference.
    db.exec("update FIN_PARAMETRO set TIPO_DEVOLUCAO_AUTOMATICA = null,"
            " DEVOLUCAO_AUTOMATICA_ABERTOS = null");
    ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 910, QString()));
    ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 910, QString()));
    db.exec("delete from FAT_CLIENTE");
    nota->BuscaTitulosOrigem("F", 900, &callback);
    EXPECT_EQ(nota->TitulosFatDupFinanADCR.Count(), 0);
    EXPECT_EQ(nota->TitulosDiferenca.Count(), 0);
}

TEST_F(CompensacaoNota, SaldoDoTitulo)
{
    // A CH title returned by 100.00 with a cheque return of 40.00, and an XX title of the same key
    // paid 30.00.
    db.load({
        "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO,"
        " STATUS) values (1, 1, 55, '01', 10, 'CH', 100.00, 'DE')",
        "insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
        " NRO_DEVOLUCAO, VAL_DEVOLUCAO) values (1, 1, 55, '01', 10, 'CH', 1, 100.00)",
        "insert into FIN_DEVOLUCAO_CHEQUE (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
        " VAL_DEVOLUCAO) values (1, 1, 55, '01', 10, 'CH', 40.00)",
        "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO,"
        " STATUS) values (1, 1, 55, '01', 10, 'XX', 100.00, 'EM')",
        "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
        " NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, 55, '01', 10, 'XX', 1, 30.00)",
    });
    // Expected balances: 40.00 for the CH, 30.00 for the XX, the full 100.00 for the untouched CR
    // 01, and 0 for a duplicate with no title.
    EXPECT_DOUBLE_EQ(nota->SaldoTitulo(1, 1, "CH", "01", 10, "55"), 40.00);
    EXPECT_DOUBLE_EQ(nota->SaldoTitulo(1, 1, "XX", "01", 10, "55"), 30.00);
    EXPECT_DOUBLE_EQ(nota->SaldoTitulo(1, 1, "CR", "01", 10, "4711"), 100.00);
    EXPECT_DOUBLE_EQ(nota->SaldoTitulo(1, 1, "CR", "09", 10, "4711"), 0);
    // The title number arrives as a string; a value that is not just a number makes SaldoTitulo
    // throw.
    EXPECT_ANY_THROW(nota->SaldoTitulo(1, 1, "CR", "01", 10, "4711 or 1=1"));
}

TEST_F(CompensacaoNota, DescontoAgregado)
{
    // The reversal draws its operation from the general server module.
    auto servidor = std::make_unique<TdmGeralServer>(nullptr);
    // Kept so the global can be put back once the blocks below have run.
    TdmGeralServer *geralAnterior = dmGeralServer;
    dmGeralServer = servidor.get();
    // User 5 shows up in the reversal row, in GER_OPERACAO and in the postings.
    aplicacao.SetUsuario(5);
    // VEI_PARAMETRO names 55 as the aggregated discount condition, the sale carries 500.00 of it,
    // and the numerator hands out operation 9001 next.
    db.load({
        "insert into VEI_PARAMETRO (EMPRESA, REVENDA, DESC_AGREGADO_CON_PAG_NOVOS)"
        " values (1, 1, '55')",
        "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
        " values (1, 55, 'F', 'DESCONTO AGREGADO')",
        "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
        " VAL_OPERACAO_CONDICAO) values (1, 1, 900, 3, 55, 500.00)",
        "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
        " values (1, 1, 'OPERACAO', 'GER_OPERACAO', 9001)",
    });
    // CR 04 of 500.00 under condition 55 with ORIGEM 6, the origin the ledger fake is asked about
    // and later made to refuse.
    Titulo("CR", 4711, "04", 500.00, 55, ", ORIGEM", ", 6");
    // departamento is pasted raw, so passing "null" inserts a null department.
    const auto pagamento = [this](int numero, double valor, const QString &departamento) {
        db.exec("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE,"
                " TIPO, NRO_PAGAMENTO, VAL_PAGAMENTO, DEPARTAMENTO) values (1, 1, 4711, '04', 10,"
                " 'CR', " + QString::number(numero) + ", " + QString::number(valor, 'f', 2) + ", " +
                departamento + ")");
    };
    // Reversal rows are the payments with a negative value, each rendered as its fields joined by
    // "/", with a null department shown as "null".
    const auto estorno = [this] {
        QStringList r;
        QSqlQuery q(db.database());
        q.exec("select NRO_PAGAMENTO || '/' || VAL_PAGAMENTO || '/' || TIPO_COBRANCA || '/' ||"
               " TIPO_TRANSACAO || '/' || LCTO_ESTORNO || '/' || DTA_PAGAMENTO || '/' ||"
               " DTA_CONTABIL || '/' || OPERACAO || '/' || coalesce(DEPARTAMENTO, 'null') || '/' ||"
               " REFCRUZADA || '/' || REVENDA_REFCRUZADA || '/' || USUARIO || '/' || REVENDA_PAGAMENTO"
               " from FIN_TITULO_PAGAMENTO where VAL_PAGAMENTO < 0");
        while (q.next())
            r << q.value(0).toString();
        return r;
    };
    {
        SCOPED_TRACE("nada pago: nada a estornar, o restante fica");
        fakes::ContabilFake contabil;
        fakes::InstalaFake instala(contabil);
        // Nothing is paid on 04 yet. It is still listed first with 500.00, but nothing is
        // reversed, no posting is made, and 500.00 of the 800.00 stays as difference.
        Devolve(800.00);
        EXPECT_EQ(Coletados(), QStringList({"CR 04 500.00 DE", "CR 01 100.00 DE", "CR 02 100.00 DE",
                                            "CR 03 100.00 DE"}));
        ASSERT_EQ(nota->TitulosDiferenca.Count(), 1);
        EXPECT_DOUBLE_EQ(nota->TitulosDiferenca.Items(0)->ValorTitulo, 500.00);
        EXPECT_TRUE(contabil.chamadas.isEmpty());
    }
    {
        SCOPED_TRACE("pago 300.00 e 200.00: estorno de -500.00 e o restante cai");
        guarda.reset();
        guarda = std::make_unique<TGuardaNotaFiscalDevolucao>(modulo.get(), &aplicacao);
        nota = NotaFiscalDevolucaoAtual;
        // 04 is set to PT and paid 300.00 + 200.00, so the reversal is one row of −500.00.
        db.exec("update FIN_TITULO set STATUS = 'PT' where DUPLICATA = '04'");
        pagamento(1, 300.00, "3");
        pagamento(2, 200.00, "3");
        fakes::ContabilFake contabil;
        // The fake's cross reference for this block; it reappears in the reversal row.
        contabil.refCruzada = 77;
        fakes::InstalaFake instala(contabil);
        modulo->Erro = false;
        Devolve(800.00);
        EXPECT_FALSE(modulo->Erro);
        // Expected: one −500.00 row under the new operation 9001, with department 3 taken from the
        // payments, cross reference 77 and user 5. Then 04 goes back to "EM", GER_OPERACAO gets a
        // row for user 5, an ES lookup is made for origin 6, and an EP posting of 9001 against
        // 9000 follows. No difference remains.
        EXPECT_EQ(estorno(), QStringList({"3/-500.00/P/EN/1/2024-12-05/2024-12-05/9001/3/77/1/5/1"}));
        EXPECT_EQ(db.scalar("select STATUS from FIN_TITULO where DUPLICATA = '04'").toString().trimmed(), "EM");
        EXPECT_EQ(db.scalar("select DES_OPERACAO || '/' || USUARIO from GER_OPERACAO").toString(),
                  "Operacao Financeira/5");
        EXPECT_TRUE(contabil.chamadas.contains("BuscaRefCruzada(1,1,-1,-1,6,CR,ES,P,cb,T,,0)"))
            << contabil.chamadas.join("\n").toStdString();
        ASSERT_FALSE(contabil.chamadas.isEmpty());
        EXPECT_TRUE(contabil.chamadas.last().startsWith("LancaContabilidade(EP,con,1,1,9001,9000,5,cb,null,"))
            << contabil.chamadas.last().toStdString();
        EXPECT_EQ(Coletados(), QStringList({"CR 04 500.00 DE", "CR 01 100.00 DE", "CR 02 100.00 DE",
                                            "CR 03 100.00 DE"}));
        EXPECT_EQ(nota->TitulosDiferenca.Count(), 0);
    }
    {
        SCOPED_TRACE("sem departamento: nulo; referência -1: Erro e nenhuma linha");
        db.exec("delete from FIN_TITULO_PAGAMENTO");
        db.exec("update FIN_TITULO set STATUS = 'PP' where DUPLICATA = '04'");
        // A single payment with no department, so the reversal row carries a null department.
        pagamento(1, 300.00, "null");
        guarda.reset();
        guarda = std::make_unique<TGuardaNotaFiscalDevolucao>(modulo.get(), &aplicacao);
        nota = NotaFiscalDevolucaoAtual;
        {
            fakes::ContabilFake contabil;
            fakes::InstalaFake instala(contabil);
            modulo->Erro = false;
            Devolve(800.00);
            EXPECT_FALSE(modulo->Erro);
            ASSERT_EQ(estorno().size(), 1);
            EXPECT_TRUE(estorno()[0].contains("/null/")) << estorno()[0].toStdString();
        }
        // The reversal and status of that run are undone, so the next run starts from the same
        // data.
        db.exec("delete from FIN_TITULO_PAGAMENTO where VAL_PAGAMENTO < 0");
        db.exec("update FIN_TITULO set STATUS = 'PP' where DUPLICATA = '04'");
        fakes::ContabilFake contabil;
        // The fake now refuses origin 6: Erro is set, no reversal row is written, and 04 stays
        // "PP".
        contabil.origemRecusada = 6;
        fakes::InstalaFake instala(contabil);
        modulo->Erro = false;
        Devolve(800.00);
        EXPECT_TRUE(modulo->Erro);
        EXPECT_EQ(estorno(), QStringList());
        EXPECT_EQ(db.scalar("select STATUS from FIN_TITULO where DUPLICATA = '04'").toString().trimmed(), "PP");
    }
    {
        SCOPED_TRACE("lançamento recusado: Erro");
        db.exec("update FIN_TITULO set STATUS = 'PP' where DUPLICATA = '04'");
        fakes::ContabilFake contabil;
        // A refused posting also sets Erro.
        contabil.resultado = false;
        fakes::InstalaFake instala(contabil);
        modulo->Erro = false;
        Devolve(800.00);
        EXPECT_TRUE(modulo->Erro);
    }
    // Restores the global module saved at the start.
    dmGeralServer = geralAnterior;
}

// ---- the writing phase ------------------------------------------------------------------

class GravacaoDevolucao : public CompensacaoNota
{
protected:
    void SetUp() override
    {
        CompensacaoNota::SetUp();
        // User 5 goes to the postings and new operations; return rows carry the invoice's USUARIO
        // 7 instead.
        aplicacao.SetUsuario(5);
        // The origin links of the return invoice.
        db.load({
            "insert into FIN_TITULO_ORIGEM (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, FATOPERACAO,"
            " OPERACAO) values (1, 1, 1, '01', 500, 'CR', 910, 9000)",
            "insert into FIN_TITULO_ORIGEM (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, FATOPERACAO,"
            " OPERACAO) values (1, 1, 2, '01', 500, 'CR', 910, 1234)",
        });
        // DataDevolucao fills DTA_DEVOLUCAO and the payment dates, and NotaDevolucao is the number
        // quoted at the head of each return's history.
        modulo->DataDevolucao = rtl::EncodeDate(2025, 5, 12);
        modulo->NotaDevolucao = 4321;
        modulo->DataAtual = rtl::EncodeDate(2025, 5, 20);
        // New financial operations are numbered by the general server module.
        servidor = std::make_unique<TdmGeralServer>(nullptr);
        // Kept so TearDown can put the global back.
        geralAnterior = dmGeralServer;
        dmGeralServer = servidor.get();
        db.exec("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
                " values (1, 1, 'OPERACAO', 'GER_OPERACAO', 9001)");
    }
    // Restores the global before releasing the module it points to, then tears down the base.
    void TearDown() override
    {
        dmGeralServer = geralAnterior;
        servidor.reset();
        CompensacaoNota::TearDown();
    }
    // A record of the original invoice's title CR 4711 "01".
    TTituloOrigem Registro(double devolucao, double pagamento, const QString &status = "DE")
    {
        TTituloOrigem t;
        t.Empresa = 1;
        t.Revenda = 1;
        t.Titulo = 4711;
        t.Duplicata = "01";
        t.Cliente = 10;
        t.Tipo = "CR";
        t.Departamento = 4;
        t.Operacao = 9000;
        t.DevolucaoAutomatica = true;
        t.Devolver = true;
        // The returned and paid amounts are taken as given, so a case can split a title into, for
        // example, 70.00 returned and 30.00 paid.
        t.ValorDevolucao = devolucao;
        t.ValorPagamento = pagamento;
        t.StatusDevolucao = status;
        t.HistoricoDevolucao = "Devolução efetuada no processo de devolução automática.";
        return t;
    }
    // Gives a fresh holder, so records added in an earlier block are not written again.
    void NovaNota()
    {
        guarda.reset();
        guarda = std::make_unique<TGuardaNotaFiscalDevolucao>(modulo.get(), &aplicacao);
        nota = NotaFiscalDevolucaoAtual;
    }
    QStringList Pagamentos()
    {
        // Lists payments in a stable order, with null operation, reference and department spelled
        // out.
        return Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || NRO_PAGAMENTO || '/' ||"
                      " VAL_PAGAMENTO || '/' || coalesce(OPERACAO, 'null') || '/' ||"
                      " coalesce(REFCRUZADA, 'null') || '/' || DTA_PAGAMENTO || '/' || USUARIO || '/' ||"
                      " coalesce(DEPARTAMENTO, 'null') from FIN_TITULO_PAGAMENTO"
                      " order by TIPO, TITULO, DUPLICATA, NRO_PAGAMENTO");
    }
    std::unique_ptr<TdmGeralServer> servidor;
    TdmGeralServer *geralAnterior = nullptr;
    void Grava()
    {
        // Clears Erro so each call reports only its own failure, then writes operation 910 / 9100
        // in mode 'D'.
        modulo->Erro = false;
        modulo->GravaDevolucaoAutomatica(1, 1, 910, 9100, "INTERBASE", QLatin1Char('D'), &callback);
    }
    QStringList Linhas(const QString &sql)
    {
        QStringList r;
        QSqlQuery q(db.database());
        q.exec(sql);
        while (q.next())
            r << (q.value(0).isNull() ? "null" : q.value(0).toString().trimmed());
        return r;
    }
    QStringList Devolucoes()
    {
        return Linhas("select DUPLICATA || '/' || NRO_DEVOLUCAO || '/' || VAL_DEVOLUCAO || '/' ||"
                      " coalesce(OPERACAO, 'null') || '/' || USUARIO || '/' || DTA_DEVOLUCAO"
                      " from FIN_DEVOLUCAO order by DUPLICATA, NRO_DEVOLUCAO");
    }
    // Statuses of 4711 "01" to "03", in duplicate order.
    QStringList Status() { return Linhas("select STATUS from FIN_TITULO where TITULO = 4711 order by DUPLICATA"); }
};

TEST_F(GravacaoDevolucao, DevolucoesDosTitulosFaturados)
{
    fakes::ContabilFake contabil;
    fakes::InstalaFake instala(contabil);
    Devolve(250.00);
    Grava();
    EXPECT_FALSE(modulo->Erro) << mensagens.join("\n").toStdString();
    // Each return row takes operation 9100, the invoice's USUARIO 7 and DataDevolucao, with the
    // 250.00 split as 100.00, 100.00, 50.00.
    EXPECT_EQ(Devolucoes(), QStringList({"01/1/100.00/9100/7/2025-05-12", "02/1/100.00/9100/7/2025-05-12",
                                         "03/1/50.00/9100/7/2025-05-12"}));
    // The history is "Nota Fiscal Devolução: " plus NotaDevolucao, a CRLF, and the record's own
    // history.
    EXPECT_EQ(Linhas("select distinct HISTORICO from FIN_DEVOLUCAO"),
              QStringList({"Nota Fiscal Devolução: 4321\r\nDevolução efetuada no processo de "
                           "devolução automática."}));
    EXPECT_EQ(Status(), QStringList({"DE", "DE", "PP"}));
    // Of the two origin links of FATOPERACAO 910, only the one under operation 1234 remains after
    // writing.
    EXPECT_EQ(Linhas("select OPERACAO from FIN_TITULO_ORIGEM"), QStringList({"1234"}));
    // INT_CONTABIL_DEV is not set yet, so there are no ledger calls.
    EXPECT_TRUE(contabil.chamadas.isEmpty());

    SCOPED_TRACE("350.00: também o CP 4321 01 de 50.00");
    // Returns and statuses are reset before the 350.00 pass.
    db.exec("delete from FIN_DEVOLUCAO");
    db.exec("update FIN_TITULO set STATUS = 'EM'");
    guarda.reset();
    guarda = std::make_unique<TGuardaNotaFiscalDevolucao>(modulo.get(), &aplicacao);
    nota = NotaFiscalDevolucaoAtual;
    Devolve(350.00);
    Grava();
    EXPECT_FALSE(modulo->Erro);
    // The 50.00 left over becomes a CP titled 4321 "01" for client 10 under FATOPERACAO 910.
    EXPECT_EQ(Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || VAL_TITULO || '/' ||"
                     " CLIENTE from FIN_TITULO where FATOPERACAO = 910"),
              QStringList({"CP/4321/01/50.00/10"}));
    EXPECT_EQ(Status(), QStringList({"DE", "DE", "DE"}));
}

TEST_F(GravacaoDevolucao, LancamentoPorTitulo)
{
    // 'T' turns on posting of returns title by title.
    db.exec("update FIN_PARAMETRO set INT_CONTABIL_DEV = 'T'");
    {
        SCOPED_TRACE("referência DV, linha sob a operação da nota, lançamento DN");
        fakes::ContabilFake contabil;
        fakes::InstalaFake instala(contabil);
        Devolve(100.00);
        Grava();
        EXPECT_FALSE(modulo->Erro) << mensagens.join("\n").toStdString();
        // Expected: a DV reference, then a DN posting of 9100 against 9000 by user 5. Its tail
        // ",0,01,42,4711,0)" carries duplicate 01, the fake's default reference 42 (as the payment
        // row in PagamentoComTrocoEDevolucao also shows) and title 4711.
        EXPECT_TRUE(contabil.chamadas.contains("BuscaRefCruzada(1,1,-1,-1,-1,CR,DV,,cb,T,,0)"))
            << contabil.chamadas.join("\n").toStdString();
        ASSERT_FALSE(contabil.chamadas.isEmpty());
        EXPECT_TRUE(contabil.chamadas.last().startsWith("LancaContabilidade(DN,con,1,1,9100,9000,5,cb,null,"))
            << contabil.chamadas.last().toStdString();
        EXPECT_TRUE(contabil.chamadas.last().contains(",0,01,42,4711,0)")) << contabil.chamadas.last().toStdString();
        EXPECT_EQ(Devolucoes(), QStringList({"01/1/100.00/9100/7/2025-05-12"}));
        EXPECT_EQ(Status(), QStringList({"DE", "EM", "EM"}));
    }
    {
        SCOPED_TRACE("lançamento recusado: Erro (a linha fica para o rollback)");
        db.exec("delete from FIN_DEVOLUCAO");
        db.exec("update FIN_TITULO set STATUS = 'EM'");
        fakes::ContabilFake contabil;
        contabil.resultado = false;
        fakes::InstalaFake instala(contabil);
        // Grava writes the records collected in the first block again. The refused posting sets
        // Erro, and all three titles still read "EM".
        Grava();
        EXPECT_TRUE(modulo->Erro);
        EXPECT_EQ(Status(), QStringList({"EM", "EM", "EM"}));
    }
    {
        SCOPED_TRACE("caixa que não é número: Erro e nada do título");
        db.exec("delete from FIN_DEVOLUCAO");
        fakes::ContabilFake contabil;
        fakes::InstalaFake instala(contabil);
        // The cash box is edited on the collected record in place. A value that is not a number
        // sets Erro, and no return row is written.
        nota->TitulosFatDupFinanADCR.Items(0)->Caixa = "A1";
        Grava();
        EXPECT_TRUE(modulo->Erro);
        EXPECT_EQ(Devolucoes(), QStringList());
    }
    {
        SCOPED_TRACE("referência -1: Erro e nada do título");
        nota->TitulosFatDupFinanADCR.Items(0)->Caixa = "3";
        fakes::ContabilFake contabil;
        // A reference of −1 for every origin: Erro, and no return row.
        contabil.refCruzada = -1;
        contabil.origemRecusada = -1;
        fakes::InstalaFake instala(contabil);
        Grava();
        EXPECT_TRUE(modulo->Erro);
        EXPECT_EQ(Devolucoes(), QStringList());
    }
}

TEST_F(GravacaoDevolucao, PagamentoComTrocoEDevolucao)
{
    ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 910, QString()));
    {
        SCOPED_TRACE("lançamento por título: pagamento, operação nova, P; devolução DN");
        fakes::ContabilFake contabil;
        fakes::InstalaFake instala(contabil);
        // The record splits 01 into 70.00 returned and 30.00 paid.
        TTituloOrigem t = Registro(70.00, 30.00);
        t.IntegraPeloTitulo = true;
        nota->TitulosFatDupFinanADCR.Add(t);
        Grava();
        EXPECT_FALSE(modulo->Erro) << mensagens.join("\n").toStdString();
        // The payment takes the new operation 9001, reference 42, department 4 from the record and
        // user 7, while the return row stays under 9100.
        EXPECT_EQ(Pagamentos(), QStringList({"CR/4711/01/1/30.00/9001/42/2025-05-12/7/4"}));
        EXPECT_EQ(Devolucoes(), QStringList({"01/1/70.00/9100/7/2025-05-12"}));
        EXPECT_EQ(Status(), QStringList({"DE", "EM", "EM"}));
        QStringList tipos;
        // Splitting on commas, field 0 holds the call name with its first argument, field 6 the
        // event of a lookup and field 4 the operation of a posting.
        for (const QString &c : contabil.chamadas)
            if (c.startsWith("BuscaRefCruzada"))
                tipos << c.section(',', 0, 0) + "," + c.section(',', 6, 6);  // the event
            else if (c.startsWith("LancaContabilidade"))
                tipos << c.section(',', 0, 0) + "," + c.section(',', 4, 4);  // the operation
        // The payment's PG lookup and P posting under 9001 come before the return's DV lookup and
        // DN posting under 9100.
        EXPECT_EQ(tipos, QStringList({"BuscaRefCruzada(1,PG", "LancaContabilidade(P,9001",
                                      "BuscaRefCruzada(1,DV", "LancaContabilidade(DN,9100"}))
            << contabil.chamadas.join("\n").toStdString();
        EXPECT_TRUE(contabil.chamadas.last().contains(",0,01,42,4711,0)"));
    }
    {
        SCOPED_TRACE("sem lançamento por título: pagamento sem operação nem referência");
        // Payments, returns and statuses are cleared before the second record goes in.
        db.load({"delete from FIN_TITULO_PAGAMENTO", "delete from FIN_DEVOLUCAO",
                 "update FIN_TITULO set STATUS = 'EM'"});
        NovaNota();
        fakes::ContabilFake contabil;
        fakes::InstalaFake instala(contabil);
        // Without IntegraPeloTitulo the payment gets no operation or reference, and the ledger is
        // not called.
        nota->TitulosFatDupFinanADCR.Add(Registro(70.00, 30.00));
        Grava();
        EXPECT_FALSE(modulo->Erro);
        EXPECT_EQ(Pagamentos(), QStringList({"CR/4711/01/1/30.00/null/null/2025-05-12/7/4"}));
        EXPECT_EQ(Devolucoes(), QStringList({"01/1/70.00/9100/7/2025-05-12"}));
        EXPECT_TRUE(contabil.chamadas.isEmpty());
    }
}

TEST_F(GravacaoDevolucao, AdiantamentoDeTrocoQuitado)
{
    // Sets up a 250.00 condition of 910 and AD 12 of 600.00, already paid 100.00 in payment number
    // 4.
    db.exec("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
            " CONDICAO, VAL_OPERACAO_CONDICAO) values (1, 1, 910, 1, 20, 250.00)");
    db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO,"
            " STATUS, OPERACAO) values (1, 1, 12, '00', 10, 'AD', 600.00, 'PP', 9000)");
    db.exec("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
            " NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, 12, '00', 10, 'AD', 4, 100.00)");
    ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 910, QString()));
    ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 910, QString()));
    modulo->CarregaCondicaoDias(1);
    fakes::ContabilFake contabil;
    fakes::InstalaFake instala(contabil);
    // The record pays 500.00 on AD 12 "00" with no return and an empty status.
    TTituloOrigem a = Registro(0, 500.00, "");
    a.Tipo = "AD";
    a.Titulo = 12;
    a.Duplicata = "00";
    nota->AdiantamentosTrocoNaTroca.Add(a);
    // ValorAdTroco of 200.00 becomes a CP of 200.00 whose history names AD 12 - 00.
    modulo->ValorAdTroco = 200.00;
    Grava();
    EXPECT_FALSE(modulo->Erro) << mensagens.join("\n").toStdString();
    // The payment takes number 5, the one after 4, and 100.00 + 500.00 covers the 600.00, so the
    // AD goes to PT.
    EXPECT_EQ(Linhas("select NRO_PAGAMENTO || '/' || VAL_PAGAMENTO || '/' || OPERACAO from FIN_TITULO_PAGAMENTO"
                     " where NRO_PAGAMENTO > 4"),
              QStringList({"5/500.00/9001"}));
    EXPECT_EQ(Linhas("select STATUS from FIN_TITULO where TIPO = 'AD' and TITULO = 12"), QStringList({"PT"}));
    EXPECT_EQ(Linhas("select TIPO || '/' || VAL_TITULO || '/' || HISTORICO from FIN_TITULO where FATOPERACAO = 910"),
              QStringList({"CP/200.00/Título gerado no processo de devolução automática referente ao "
                           "adiantamento de troco na troca 12 - 00"}));
    EXPECT_TRUE(contabil.chamadas.isEmpty());

    SCOPED_TRACE("o último da lista não automático: nenhuma diferença do troco");
    db.exec("delete from FIN_TITULO where FATOPERACAO = 910");
    NovaNota();
    // The automatic copy is added first and a non-automatic copy last; with the last one not
    // automatic, no CP title results.
    nota->AdiantamentosTrocoNaTroca.Add(a);
    a.DevolucaoAutomatica = false;
    nota->AdiantamentosTrocoNaTroca.Add(a);
    Grava();
    EXPECT_EQ(Linhas("select count(*) from FIN_TITULO where FATOPERACAO = 910"), QStringList({"0"}));
}

TEST_F(GravacaoDevolucao, CartaoBonusTrocoEDiferencas)
{
    TTituloOrigem cartao;
    cartao.Empresa = 1;
    cartao.Revenda = 1;
    cartao.Titulo = 4711;
    cartao.Duplicata = "01";
    cartao.Cliente = 10;
    cartao.Tipo = "CR";
    cartao.DevolucaoAutomatica = true;
    cartao.Devolver = true;
    cartao.ValorDevolucao = 80.00;
    // The card record returns 80.00 of CR 4711 "01" and leaves it PP.
    cartao.StatusDevolucao = "PP";
    cartao.Operacao = 9000;
    {
        SCOPED_TRACE("cartão: operação nula, sem referência nem lançamento");
        fakes::ContabilFake contabil;
        fakes::InstalaFake instala(contabil);
        ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 910, QString()));
        nota->TitulosCartao.Add(cartao);
        // A second copy with Devolver false is added after the first; only one return row results.
        cartao.Devolver = false;
        nota->TitulosCartao.Add(cartao);  // not returned
        Grava();
        EXPECT_FALSE(modulo->Erro);
        // The card's return row has a null operation, no ledger call is made, and 01 takes PP.
        EXPECT_EQ(Devolucoes(), QStringList({"01/1/80.00/null/7/2025-05-12"}));
        EXPECT_EQ(Status(), QStringList({"PP", "EM", "EM"}));
        EXPECT_TRUE(contabil.chamadas.isEmpty());
    }
    {
        SCOPED_TRACE("bônus: operação nova, referência DV, lançamento D");
        NovaNota();
        fakes::ContabilFake contabil;
        fakes::InstalaFake instala(contabil);
        cartao.Devolver = true;
        cartao.Duplicata = "02";
        // The same record as "02" on the bonus list gets the new operation 9001, a DV lookup and a
        // D posting of 9001 against 9000. The card row from before remains.
        nota->TitulosFormulaCusteio.Add(cartao);
        Grava();
        EXPECT_FALSE(modulo->Erro);
        EXPECT_EQ(Devolucoes(), QStringList({"01/1/80.00/null/7/2025-05-12", "02/1/80.00/9001/7/2025-05-12"}));
        EXPECT_TRUE(contabil.chamadas.contains("BuscaRefCruzada(1,1,-1,-1,-1,CR,DV,,cb,T,,0)"))
            << contabil.chamadas.join("\n").toStdString();
        EXPECT_TRUE(contabil.chamadas.last().startsWith("LancaContabilidade(D,con,1,1,9001,9000,5,cb,null,"))
            << contabil.chamadas.last().toStdString();
    }
    {
        SCOPED_TRACE("a segunda de três diferenças falha: a terceira não é gravada");
        guarda.reset();
        guarda = std::make_unique<TGuardaNotaFiscalDevolucao>(modulo.get(), &aplicacao);
        nota = NotaFiscalDevolucaoAtual;
        // A 60.00 condition of 910, the sum of the three differences below.
        db.exec("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                " CONDICAO, VAL_OPERACAO_CONDICAO) values (1, 1, 910, 1, 20, 60.00)");
        ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 910, QString()));
        modulo->CarregaCondicaoDias(1);
        // Three card differences of 10.00, 20.00 and 30.00 are queued in that order.
        for (double v : {10.00, 20.00, 30.00})
            nota->AdicionaTituloDiferenca(TConstrutorDiferenca::Cartao, v, &callback);
        // The check rejects the 20.00 title. Writing stops there with Erro, only 01/10.00 is left,
        // and the 30.00 is never inserted.
        db.exec("alter table FIN_TITULO add constraint CK_TESTE_DIFERENCA check (VAL_TITULO <> 20)");
        Grava();
        EXPECT_TRUE(modulo->Erro);
        EXPECT_EQ(Linhas("select DUPLICATA || '/' || VAL_TITULO from FIN_TITULO where FATOPERACAO = 910"),
                  QStringList({"01/10.00"}));
    }
}

TEST_F(GravacaoDevolucao, NotaDeDevolucaoIntegrada)
{
    // Replaces the return condition with the given value, then integrates the invoice in mode "N".
    const auto integra = [this](double valor) {
        db.exec("delete from FAT_OPERACAO_CONDICAO where OPERACAO = 910");
        db.exec("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
                " VAL_OPERACAO_CONDICAO) values (1, 1, 910, 1, 20, " + QString::number(valor, 'f', 2) +
                ")");
        // Mode "N" of a return invoice naming its original becomes "D".
        return modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 910, "INTERBASE", "S", "N", "20/05/2025",
                                         &callback, -1, QString(), QString(), -1);
    };
    fakes::ContabilFake contabil;
    fakes::InstalaFake instala(contabil);
    // The 250.00 run writes the same three returns as Grava does.
    EXPECT_TRUE(integra(250.00)) << mensagens.join("\n").toStdString();
    EXPECT_EQ(Devolucoes(), QStringList({"01/1/100.00/9100/7/2025-05-12", "02/1/100.00/9100/7/2025-05-12",
                                         "03/1/50.00/9100/7/2025-05-12"}));
    EXPECT_EQ(Status(), QStringList({"DE", "DE", "PP"}));
    // No title of FATOPERACAO 910 or of operation 9100 is written when no difference is left.
    EXPECT_EQ(Linhas("select count(*) from FIN_TITULO where FATOPERACAO = 910 or OPERACAO = 9100"),
              QStringList({"0"}));
    // The run's holder is gone; the one before it is back.
    EXPECT_EQ(NotaFiscalDevolucaoAtual, nota);
    // The fixture's own holder is left with empty lists after the run.
    EXPECT_EQ(nota->TitulosFatDupFinanADCR.Count(), 0);

    SCOPED_TRACE("350.00: o CP 4321 01 de 50.00 do cliente 10");
    db.load({"delete from FIN_DEVOLUCAO", "update FIN_TITULO set STATUS = 'EM'"});
    // 350.00 yields the 50.00 CP for client 10, as with Grava.
    EXPECT_TRUE(integra(350.00));
    EXPECT_EQ(Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || VAL_TITULO || '/' || CLIENTE"
                     " from FIN_TITULO where FATOPERACAO = 910"),
              QStringList({"CP/4321/01/50.00/10"}));

    SCOPED_TRACE("diferença que não entra: a execução falha");
    // The check rejects a 50.00 title, so integra fails.
    db.load({"delete from FIN_DEVOLUCAO", "delete from FIN_TITULO where FATOPERACAO = 910",
             "update FIN_TITULO set STATUS = 'EM'",
             "alter table FIN_TITULO add constraint CK_TESTE_DIFERENCA check (VAL_TITULO <> 50)"});
    EXPECT_FALSE(integra(350.00));
}
