// Costing-formula bonus titles: the lines of vehicle 55's costing formula 7
// on the tax titles' entry 1001 (FATOPERACAO 88, OPERACAO 77, entered
// 02/03/2026) of supplier 500 "AUTO PEÇAS D'ÁVILA LTDA", and on the
// direct-sale proposal 31 of the same vehicle.
#include "fin_tributo_apoio.h"
#include "platform/rtl/Conversions.h"
#include "server/udmGeralServer.h"
#include "support/FakesFinanceiro.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using rtl::EncodeDate;

// Makes three protected members of TdmIntegracaoFinanceiraServer public through
// using-declarations: CalculaVencimentoFormula, GeraTitulos and PegaInformacaoFormula. The tests
// below can then call them directly, and everything else is inherited from ModuloTributo
// unchanged.
class ModuloFormula : public ModuloTributo
{
public:
    using TdmIntegracaoFinanceiraServer::CalculaVencimentoFormula;
    using TdmIntegracaoFinanceiraServer::GeraTitulos;
    using TdmIntegracaoFinanceiraServer::PegaInformacaoFormula;
};

// The expected start of each formula title's HISTORICO for entry 1001 holds the operation, client
// 500's formatted CGC, the name SetUp gives it, vehicle 55 and its chassis, and the double spaces
// are part of the expected text. The bonus test strips exactly this many characters to compare
// only what each title appends, so the length has to match what the run writes.
const QString kHistoricoFormula = QString::fromUtf8(
    "LANCAMENTO REF. NOTA(S) FISCAL(IS) : 1001 OPERACAO: 88  CLIENTE: 12.345.678/0001-95-AUTO PEÇAS "
    "D'ÁVILA LTDA  VEICULO: 55  CHASSI: 9BWZZZ377VT004251");

class TitulosFormula : public TitulosTributo
{
protected:
    // FAT_MOVIMENTO_VEICULO ties invoice 1001 to vehicle 55, and VEI_VEICULO gives the vehicle
    // formula 7 plus the fields that reach BuscaDadosBonus. The CGC row supplies the document
    // printed in the history. NUMERO_NOTA_VENDA_DIRETA 4400 and DTA_VENDA reappear as the
    // direct-sale receivable's TITULO and DTA_EMISSAO.
    void SetUp() override
    {
        // Runs first because the statements below update client 500 rather than insert it, so they
        // rely on rows already present.
        TitulosTributo::SetUp();
        db.load({
            "update FAT_CLIENTE set NOME = 'AUTO PEÇAS D''ÁVILA LTDA' where CLIENTE = 500",
            "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (500, '12345678000195')",
            "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
            " TIPO_TRANSACAO, CONTADOR, VEICULO) values (1, 1, 1001, '1', 'E01', 1, 55)",
            "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, CATEGORIA_VEICULO, FORMULA, MODELO, EDICAO,"
            " PACOTE, DTA_FAT_FABRICA, DTA_VENDA, ANO_FABRICACAO, ANO_MODELO, PORTAS, GRUPO_BONUS,"
            " DEPARTAMENTO, NUMERO_NOTA_VENDA_DIRETA) values (1, 55, '9BWZZZ377VT004251', 2, 7, 300, 2,"
            " 'PK1', '2026-01-10', '2026-03-20', 2025, 2026, 4, 3, 4, 4400)",
            "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI) values (1, '9BWZZZ377VT004251')",
        });
        // modulo takes ownership of the new module, while m and mf are plain pointers to that same
        // object; they stay valid only until modulo is reset again.
        auto *f = new ModuloFormula;
        modulo.reset(f);
        m = f;
        mf = f;
    }

    // A line of formula 7 with its costing row of vehicle 55: a payable of
    // the entry, historic value 150.00 to client 800, due the 10th of the
    // next month; `ajuste` changes the line ("FL") or the costing row ("VC").
    void Linha(int numero, const QString &ajusteLinha = QString(), const QString &ajusteCusteio = QString())
    {
        // The line and its costing row are written under the same LINHA_FORMULA, which is how the
        // two are paired. GERAR_TITULO 'P' gives a CP title. TIPO_VALOR 'H' takes VAL_HISTORICO as
        // the value, and ValorDaLinha switches to 'P' to use VAL_PRESENTE instead.
        db.exec(QStringLiteral("insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, TIPO_TRANSACAO,"
                               " GERAR_TITULO, TIPO_VALOR, TIPO_VECTO, DIAS_VECTO, INCIDENCIA,"
                               " TITULO_INDIVIDUAL_BONUS, EXCLUI_TITULO_NA_DEVOLUCAO) values (1, 7, ") +
                QString::number(numero) + QStringLiteral(", 'E', 'P', 'H', 'S', 10, 'V', 'N', 'S')"));
        db.exec(QStringLiteral("insert into VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA,"
                               " CLIENTE_FI, VAL_HISTORICO, VAL_PRESENTE) values (1, 55, 7, ") +
                QString::number(numero) + QStringLiteral(", 800, 150.00, 0)"));
        // The adjustments are raw SQL assignments applied after the inserts, so a case can set any
        // column, including ones the insert leaves empty. The where clause matches the line number
        // alone.
        if (!ajusteLinha.isEmpty())
            db.exec(QStringLiteral("update VEI_FORMULA_LINHA set ") + ajusteLinha +
                    QStringLiteral(" where LINHA_FORMULA = ") + QString::number(numero));
        if (!ajusteCusteio.isEmpty())
            db.exec(QStringLiteral("update VEI_VEICULO_CUSTEIO set ") + ajusteCusteio +
                    QStringLiteral(" where LINHA_FORMULA = ") + QString::number(numero));
    }

    // The invoice setting as the run reaches it; the counter as given.
    void Formula(int parcelas = 1)
    {
        // The invoice row is loaded before PegaInformacaoFormula, and the titles then carry its
        // FATOPERACAO 88 and OPERACAO 77. No condition is loaded here, and the tests see only
        // formula titles.
        ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 88, QString()));
        // DataAtual is what the first test finds in DTA_ULTIMA_ALTERACAO.
        m->DataAtual = EncodeDate(2026, 3, 4);
        // The counter holds the installments already used: with the default 1 the formula title
        // becomes '02', and with 998 it becomes '999'.
        m->ParcelasProcessadas = parcelas;
        // 'S' keeps the invoice number 1001 as TITULO, whereas FormulaFatura's 'N' makes
        // receivables draw a FATURA number.
        m->NotaFiscalFatura = QLatin1Char('S');
        // The result is checked here, while FormulaFatura ignores it and its tests look at
        // m->Erro.
        EXPECT_TRUE(mf->PegaInformacaoFormula(1, 1, 88, "INTERBASE", Compartilhada(), &callback));
    }

    // The invoice setting of an invoice whose receivables take an invoice
    // (FATURA) number, the counter at 0.
    void FormulaFatura()
    {
        ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 88, QString()));
        m->DataAtual = EncodeDate(2026, 3, 4);
        m->ParcelasProcessadas = 0;
        m->NotaFiscalFatura = QLatin1Char('N');
        // An empty sPvFatura makes the run draw a new number. TitulosAReceber shows the run
        // storing that number here and using it for every receivable it writes.
        m->sPvFatura.clear();
        mf->PegaInformacaoFormula(1, 1, 88, "INTERBASE", Compartilhada(), &callback);
    }

    // "tipo/duplicata/cliente/valor" per title.
    QStringList TitulosGerados()
    {
        // VAL_TITULO is cast to text so values compare as strings with two decimals, for example
        // "150.00".
        return Coluna("TIPO || '/' || DUPLICATA || '/' || CLIENTE || '/' || cast(VAL_TITULO as varchar(20))");
    }

    // The fake records each vehicle-library call as a text in chamadas and answers with referencia
    // and bonus. usaVeiculo is built from it and, being declared after it, is destroyed before it,
    // so the fake outlives the object that refers to it.
    fakes::VeiculoFake veiculo;
    fakes::InstalaFake usaVeiculo{veiculo};
    // Points to the same object as m, typed so the lifted members can be reached.
    ModuloFormula *mf = nullptr;
};

// One entry runs both generators. The condition's title takes installment '01' for supplier 500,
// and the costing line follows as '02' for client 800, so GeraTitulos has to leave the installment
// counter at 1 for PegaInformacaoFormula.
TEST_F(TitulosFormula, TituloDaLinhaDeCusteioDepoisDaGeracao)
{
    // One supplier installment of condition 10, 30 days.
    db.load({"insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 10, 30, 100)",
             "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
             " VAL_OPERACAO_CONDICAO) values (1, 1, 88, 1, 10, 1000.00)"});
    Linha(1);
    // The transaction opens before both calls and commits after them, so both titles are written
    // inside it.
    ASSERT_TRUE(conexao->IniciaTransacao());
    ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 88, QString()));
    ASSERT_TRUE(m->CarregaCondicoesNota(1, 1, 88, QString()));
    m->DataAtual = EncodeDate(2026, 3, 4);
    m->NotaFiscalFatura = QLatin1Char('S');
    mf->GeraTitulos(1, 1, 88, "INTERBASE", QLatin1Char('N'), &callback, QString(), QString(), -1);
    EXPECT_TRUE(mf->PegaInformacaoFormula(1, 1, 88, "INTERBASE", Compartilhada(), &callback));
    ASSERT_TRUE(conexao->ComitaTransacao());

    EXPECT_FALSE(m->Erro) << mensagens.join('|').toStdString();
    EXPECT_EQ(TitulosGerados(), QStringList({"CP/01/500/1000.00", "CP/02/800/150.00"}));
    EXPECT_EQ(Coluna("HISTORICO", "CLIENTE = 800"), QStringList({kHistoricoFormula}));
    // Expected fields: TITULO is invoice 1001, and the due date is the 10th of the month after the
    // entry. CATEGORIA 2 is the vehicle's CATEGORIA_VEICULO, and ORIGEM_FORMULA_CUSTEIO 'V' is the
    // line's INCIDENCIA. EXCLUI_TITULO_NA_DEVOLUCAO 'S' is the line's flag, FATOPERACAO 88 and
    // OPERACAO 77 are the entry's, and the last date is DataAtual.
    EXPECT_EQ(Coluna("TITULO || '/' || DTA_VENCIMENTO || '/' || TIPO_ITEM || '/' || CATEGORIA || '/' || PREVISAO"
                     " || '/' || ORIGEM_FORMULA_CUSTEIO || '/' || EXCLUI_TITULO_NA_DEVOLUCAO || '/' ||"
                     " FATOPERACAO || '/' || OPERACAO || '/' || DTA_ULTIMA_ALTERACAO",
                     "CLIENTE = 800"),
              QStringList({"1001/2026-04-10/V/2/N/V/S/88/77/2026-03-04"}));
    // coalesce yields null only when both BANCO and ORIGEM are null, so neither may be set.
    EXPECT_EQ(Coluna("coalesce(BANCO, ORIGEM)", "CLIENTE = 800"), QStringList({"null"}));
    // The fifth argument carries the title's ORIGEM: -1 when the line has none, and 40 in
    // TitulosAReceber. Exactly one recorded look-up is a CP with -1 there.
    EXPECT_EQ(RefCruzadas().filter("BuscaRefCruzada(1,1,-1,-1,-1,CP,LC,S,").size(), 1)
        << contabil.chamadas.join('|').toStdString();
    // With due type 'S' and incidence 'V', the vehicle library is not consulted at all.
    EXPECT_TRUE(veiculo.chamadas.isEmpty());
}

TEST_F(TitulosFormula, VencimentoDaLinha)
{
    struct Caso
    {
        const char *tipo;
        int dias;
        rtl::TDateTime data;
        rtl::TDateTime esperado;
    } casos[] = {
        {"S", 31, EncodeDate(2026, 1, 15), EncodeDate(2026, 2, 28)},
        {"S", 31, EncodeDate(2028, 1, 15), EncodeDate(2028, 2, 29)},
        {"S", 31, EncodeDate(2026, 12, 10), EncodeDate(2027, 1, 31)},
        {"S", 0, EncodeDate(2026, 1, 15), EncodeDate(2026, 2, 15)},
        {"S", 0, EncodeDate(2026, 1, 31), EncodeDate(2026, 2, 28)},
        {"C", 20, EncodeDate(2026, 4, 5), EncodeDate(2026, 4, 20)},
        {"C", 20, EncodeDate(2026, 4, 25), EncodeDate(2026, 4, 20)},
        {"X", 30, EncodeDate(2026, 3, 2), EncodeDate(2026, 4, 1)},
    };
    // 'S' is that day of the next month, clamped to the month's end. Day 31 after January gives
    // the 28th in 2026 and the 29th in 2028, and December rolls into January of the following
    // year. Day 0 keeps the base's day, so 15 stays 15 and 31 clamps to 28. 'C' is that day of the
    // base's own month even when already past, giving the 20th from both the 5th and the 25th. Any
    // other letter adds the days: 30 after the 2nd of March is the 1st of April.
    for (const Caso &c : casos) {
        // The trace names type, days and base date so a failing case can be told apart.
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.dias) + " " +
                     rtl::DateToStr(c.data).toStdString());
        EXPECT_EQ(mf->CalculaVencimentoFormula(c.tipo, c.dias, c.data), c.esperado);
    }

    // 'R': the vehicle library's reference date for the vehicle and line.
    veiculo.referencia = EncodeDate(2026, 5, 5);
    // Type 'R' takes BuscaReferencia's date exactly as returned: DIAS_VECTO 3 is set, yet the due
    // date equals the fake's reference.
    Linha(1, "TIPO_VECTO = 'R', DIAS_VECTO = 3");
    Formula();
    EXPECT_EQ(Coluna("DTA_VENCIMENTO"), QStringList({"2026-05-05"}));
    EXPECT_EQ(veiculo.chamadas.filter("LerVeiculo").size(), 1);
    ASSERT_EQ(veiculo.chamadas.filter("BuscaReferencia").size(), 1);
    EXPECT_TRUE(veiculo.chamadas.filter("BuscaReferencia")[0].startsWith("BuscaReferencia(55,7,1,1,"))
        << veiculo.chamadas.join('|').toStdString();
}

TEST_F(TitulosFormula, TitulosDoBonusPorGrupo)
{
    // Each bonus record has four ';' fields: a first field left as x, the group, the communication
    // and a comma-decimal value, and records are joined by the separator bytes in the strings.
    // Group A sums 100.00 and 50.00 into one title naming C1 and C2. Records without a group get a
    // title each. A group totalling zero, such as A at 0.00 or B at 5.00 and -5.00, writes
    // nothing. An unreadable value counts as zero but is still named, so A gives 7.50 with C1 and
    // C2.
    struct Caso
    {
        const char *nome;
        const char *bonus;
        QStringList titulos;  // "valor|fim do histórico"
    } casos[] = {
        {"grupos A, A e B", "x;A;C1;100,00\xC2\xA7x;A;C2;50,00\xC2\xA7x;B;C3;30,00",
         {"150.00| NR. COMUNICADO(S) DA FÁBRICA: C1, C2", "30.00| NR. COMUNICADO(S) DA FÁBRICA: C3"}},
        {"sem grupo: um título cada", "x;;C1;10,00\xC2\xA7x;;C2;20,00",
         {"10.00| NR. COMUNICADO(S) DA FÁBRICA: C1", "20.00| NR. COMUNICADO(S) DA FÁBRICA: C2"}},
        // A group of nothing gets no title, before another group or last.
        {"grupo A de zero antes de B", "x;A;C1;0,00\xC2\xA7x;B;C2;20,00",
         {"20.00| NR. COMUNICADO(S) DA FÁBRICA: C2"}},
        {"último grupo de zero", "x;A;C1;20,00\xC2\xA7x;B;C2;5,00\xC2\xA7x;B;C3;-5,00",
         {"20.00| NR. COMUNICADO(S) DA FÁBRICA: C1"}},
        {"valor que não é número", "x;A;C1;abc\xC2\xA7x;A;C2;7,50", {"7.50| NR. COMUNICADO(S) DA FÁBRICA: C1, C2"}},
        {"sem registros", "", {}},
    };
    // Incidence 'U' with TITULO_INDIVIDUAL_BONUS 'S' writes one title per bonus group and none for
    // the historic 150.00. It is set once because each case only swaps the fake's records.
    Linha(1, "INCIDENCIA = 'U', TITULO_INDIVIDUAL_BONUS = 'S'");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Only the titles are cleared per case; the line and its costing row stay.
        db.exec("delete from FIN_TITULO");
        veiculo.bonus = QString::fromUtf8(c.bonus);
        // Cleared so the BuscaDadosBonus count below belongs to this case alone.
        veiculo.chamadas.clear();
        Formula();
        QStringList titulos;
        QSqlQuery q(db.database());
        // Ordered by DUPLICATA so the group titles compare in the order of their installments.
        q.exec("select VAL_TITULO, HISTORICO from FIN_TITULO order by DUPLICATA");
        while (q.next())
            titulos << QString::number(q.value(0).toDouble(), 'f', 2) + "|" +
                           q.value(1).toString().mid(kHistoricoFormula.size());
        EXPECT_EQ(titulos, c.titulos);
        // One look-up per run, however many groups come back.
        ASSERT_EQ(veiculo.chamadas.filter("BuscaDadosBonus").size(), 1);
        // The arguments follow the vehicle row: chassis, model 300, edition 2, package PK1,
        // factory and sale dates as day/month/year, a 1, both years, 4 doors, bonus group 3 and
        // department 4. chamadas[0] being this call makes it the run's first vehicle call.
        EXPECT_TRUE(veiculo.chamadas[0].startsWith(
            "BuscaDadosBonus(55,9BWZZZ377VT004251,300,2,PK1,10/01/2026,20/03/2026,1,2025,2026,4,3,4,"))
            << veiculo.chamadas[0].toStdString();
    }
}

TEST_F(TitulosFormula, ValorDaLinha)
{
    // With 'P', VAL_PRESENTE is the value: zero writes nothing and 140.00 writes 140.00. A
    // negative historic value writes its absolute value only with GERAR_TITULO_VALOR_NEGATIVO 'S'.
    // A line of transaction 'S' on this entry, or GERAR_TITULO 'N', writes nothing.
    struct Caso
    {
        const char *nome;
        const char *linha;
        const char *custeio;
        QStringList titulos;
    } casos[] = {
        {"presente zero", "TIPO_VALOR = 'P'", "VAL_PRESENTE = 0", {}},
        {"presente", "TIPO_VALOR = 'P'", "VAL_PRESENTE = 140.00", {"CP/02/800/140.00"}},
        {"histórico negativo com a chave", "GERAR_TITULO_VALOR_NEGATIVO = 'S'", "VAL_HISTORICO = -150.00",
         {"CP/02/800/150.00"}},
        {"histórico negativo sem a chave", "", "VAL_HISTORICO = -150.00", {}},
        {"outra transação", "TIPO_TRANSACAO = 'S'", "", {}},
        {"sem título", "GERAR_TITULO = 'N'", "", {}},
        // No finance company: the line's party, then the invoice's client.
        {"parte da linha", "CLIENTE = 801", "CLIENTE_FI = 0", {"CP/02/801/150.00"}},
        {"cliente da nota", "", "CLIENTE_FI = null", {"CP/02/500/150.00"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // All three tables are emptied because Linha inserts a new line and costing row each time.
        db.load({"delete from FIN_TITULO", "delete from VEI_FORMULA_LINHA", "delete from VEI_VEICULO_CUSTEIO"});
        Linha(1, c.linha, c.custeio);
        Formula();
        EXPECT_EQ(TitulosGerados(), c.titulos);
        // None of these cases counts as an error, including those that write nothing.
        EXPECT_FALSE(m->Erro);
    }
}

TEST_F(TitulosFormula, FundoDeReservaDaFormulaDoVeiculo)
{
    db.load({"update FAT_MOVIMENTO_CAPA set VAL_FUNDO_RESERVA = 300.00",
             "insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, TIPO_TRANSACAO, GERAR_TITULO,"
             " TIPO_VALOR, TIPO_VECTO, DIAS_VECTO, INCIDENCIA, TIPO, STATUS, CLIENTE, EXCLUI_TITULO_NA_DEVOLUCAO)"
             " values (1, 7, 9, 'E', 'P', 'P', 'X', 30, '(', 'B', 'A', 802, 'N')"});
    Formula();
    EXPECT_EQ(TitulosGerados(), QStringList({"CP/02/802/300.00"}));
    // ORIGEM_FORMULA_CUSTEIO carries the line's INCIDENCIA '(', and EXCLUI_TITULO_NA_DEVOLUCAO
    // carries its 'N'.
    EXPECT_EQ(Coluna("ORIGEM_FORMULA_CUSTEIO || EXCLUI_TITULO_NA_DEVOLUCAO || '/' || DTA_VENCIMENTO"),
              QStringList({"(N/2026-04-01"}));
    // An inactive line, or no reserve on the invoice: none.
    db.load({"delete from FIN_TITULO", "update VEI_FORMULA_LINHA set STATUS = 'I'"});
    // The run repeats with titles cleared, so an empty result shows the inactive line was skipped.
    Formula();
    EXPECT_TRUE(TitulosGerados().isEmpty());
}

TEST_F(TitulosFormula, TitulosAReceber)
{
    // The run reaches a TdmGeralServer through the global dmGeralServer. The global is cleared
    // right after the run, before servidor is destroyed at the end of the test.
    auto servidor = std::make_unique<TdmGeralServer>(nullptr);
    dmGeralServer = servidor.get();
    Linha(1, "GERAR_TITULO = 'R', ORIGEM = 40, PREVISAO = 'S'");
    Linha(2, "GERAR_TITULO = 'R'", "VAL_HISTORICO = 60.00");
    FormulaFatura();
    dmGeralServer = nullptr;
    // Both titles share one drawn number that is not the invoice's 1001, and sPvFatura keeps it.
    const QStringList titulos = Coluna("TITULO");
    ASSERT_EQ(titulos.size(), 2);
    EXPECT_NE(titulos[0], "1001");
    EXPECT_EQ(titulos[1], titulos[0]);
    EXPECT_EQ(m->sPvFatura, titulos[0]);
    // The rows come in the query's order: installments '01' and '02', one each.
    QStringList titulos2 = Coluna("TIPO || '/' || CLIENTE || '/' || cast(VAL_TITULO as varchar(20)) || '/' ||"
                                  " IMPRESSAO || PAGAR_RECEBER || '/' || coalesce(PREVISAO, 'null') || '/' ||"
                                  " coalesce(cast(ORIGEM as varchar(10)), 'null')");
    titulos2.sort();
    EXPECT_EQ(titulos2, QStringList({"CR/800/150.00/NR/null/40", "CR/800/60.00/NR/null/null"}));
    // With the counter at 0, the two lines take '01' and '02'.
    EXPECT_EQ(Coluna("DUPLICATA"), QStringList({"01", "02"}));
    ASSERT_EQ(RefCruzadas().size(), 2);
    EXPECT_EQ(RefCruzadas().filter("BuscaRefCruzada(1,1,-1,-1,40,CR,LC,S,").size(), 1)
        << RefCruzadas().join('|').toStdString();
    EXPECT_EQ(RefCruzadas().filter(",R,").size(), 2) << RefCruzadas().join('|').toStdString();
    EXPECT_FALSE(m->Erro);
}

// The receivable is written under the invoice (FATURA) number it draws, so
// its installment is searched there: '01' of that number taken, '02'.
TEST_F(TitulosFormula, ReceberProcuraAParcelaNaFatura)
{
    auto servidor = std::make_unique<TdmGeralServer>(nullptr);
    dmGeralServer = servidor.get();
    // The numbering's next value is 5000, and both 5000 and 5001 already hold an '01'. Whichever
    // one the run draws, the receivable has to move on to '02'.
    db.load({"insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
             " values (1, 1, 'FATURA', 'FIN_TITULO', 5000)",
             // Whichever number of the two the numbering gives, its '01' is taken.
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, VAL_TITULO)"
             " values (1, 1, 5000, '01', 800, 'CR', 'EM', 10.00)",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, VAL_TITULO)"
             " values (1, 1, 5001, '01', 800, 'CR', 'EM', 10.00)"});
    Linha(1, "GERAR_TITULO = 'R'");
    FormulaFatura();
    dmGeralServer = nullptr;
    EXPECT_FALSE(m->Erro) << mensagens.join('|').toStdString();
    // FATOPERACAO = 88 keeps out the two rows inserted above, which have none.
    EXPECT_EQ(Coluna("TITULO || '/' || DUPLICATA", "FATOPERACAO = 88"), QStringList({m->sPvFatura + "/02"}));
    // The counter ends at 2 because the taken '01' was passed over.
    EXPECT_EQ(m->ParcelasProcessadas, 2);
}

// DUPLICATA holds three characters: installment 999 is written, the next
// one refused with the limit and the formula line named.
TEST_F(TitulosFormula, AteNovecentasENoventaENoveParcelas)
{
    Linha(1);
    // With 998 installments used, the next is 999, the last that fits, and it is written.
    Formula(998);
    EXPECT_EQ(TitulosGerados(), QStringList({"CP/999/800/150.00"}));
    EXPECT_FALSE(m->Erro) << mensagens.join('|').toStdString();

    db.exec("delete from FIN_TITULO");
    // Accounting calls are cleared so Lancamentos shows only the second run.
    contabil.chamadas.clear();
    Formula(999);
    EXPECT_TRUE(TitulosGerados().isEmpty());
    EXPECT_TRUE(Lancamentos().isEmpty());
    EXPECT_TRUE(m->Erro);
    EXPECT_EQ(mensagens, QStringList({"mtError#$#Fórmula 7, linha 1: o título 1001 não tem parcela livre até a 999,"
                                      " o limite de parcelas de um título. Título não gerado."}));
}

TEST_F(TitulosFormula, FalhasDoTitulo)
{
    // ORIGEM 40 is the value the accounting fake is told to refuse in the first block.
    Linha(1, "ORIGEM = 40");
    {
        SCOPED_TRACE("referência cruzada recusada: nenhum título");
        // Refusing origin 40's cross reference stops the title before any insert or accounting
        // entry.
        contabil.origemRecusada = 40;
        Formula();
        EXPECT_TRUE(TitulosGerados().isEmpty());
        EXPECT_TRUE(Lancamentos().isEmpty());
        EXPECT_TRUE(m->Erro);
    }
    {
        SCOPED_TRACE("lançamento contábil recusado: o título fica para o rollback do chamador");
        // -2 matches no origin here, so the cross reference passes. resultado false then makes the
        // posting fail after the insert, so the title stays and only Erro reports the failure.
        contabil.origemRecusada = -2;
        contabil.resultado = false;
        // Reset by hand because the previous block's run left Erro set and Formula does not clear
        // it.
        m->Erro = false;
        Formula();
        EXPECT_EQ(TitulosGerados(), QStringList({"CP/02/800/150.00"}));
        EXPECT_TRUE(m->Erro);
    }
    {
        SCOPED_TRACE("inserção recusada: sem lançamento");
        // A before-insert trigger that raises an exception makes the insert itself fail. The
        // earlier block's title is deleted first so an empty result means something.
        db.load({"delete from FIN_TITULO", "create exception E_TITULO_RECUSADO 'titulo recusado'",
                 "create trigger T_RECUSA_TITULO for FIN_TITULO before insert as begin"
                 " exception E_TITULO_RECUSADO; end"});
        // Posting is allowed again so only the insert fails, and the calls are cleared so
        // Lancamentos reflects this run alone.
        contabil.resultado = true;
        contabil.chamadas.clear();
        m->Erro = false;
        Formula();
        EXPECT_TRUE(TitulosGerados().isEmpty());
        EXPECT_TRUE(Lancamentos().isEmpty());
        EXPECT_TRUE(m->Erro);
    }
}

// A long party name, vehicle, chassis and references: the history is cut to
// the column's 200 characters, never refused.
TEST_F(TitulosFormula, HistoricoLongoCortado)
{
    // A 60-character name plus vehicle, chassis and three long communications push the history
    // past 200 characters.
    db.exec("update FAT_CLIENTE set NOME = '" + QString(60, 'N') + "' where CLIENTE = 500");
    // All three records are in group A, so one title carries all three communications.
    Linha(1, "INCIDENCIA = 'U', TITULO_INDIVIDUAL_BONUS = 'S'");
    veiculo.bonus = QString::fromUtf8("x;A;COMUNICADO-0001;10,00\xC2\xA7x;A;COMUNICADO-0002;10,00\xC2\xA7"
                                      "x;A;COMUNICADO-0003;10,00");
    Formula();
    const QStringList historicos = Coluna("HISTORICO");
    ASSERT_EQ(historicos.size(), 1);
    // The single history is exactly 200 characters long, and Erro stays false.
    EXPECT_EQ(historicos[0].size(), 200);
    EXPECT_FALSE(m->Erro);
}

// The direct-sale proposal 31 of vehicle 55 (contact 70 of client 500): its
// costing line of 200.00 to receive, under a new financial operation, on a
// module that has run no invoice.
TEST_F(TitulosFormula, PropostaDeVendaDireta)
{
    auto servidor = std::make_unique<TdmGeralServer>(nullptr);
    dmGeralServer = servidor.get();
    // A guard with a no-op deleter clears dmGeralServer whenever the test leaves, including
    // through a failing ASSERT below. It is declared after servidor, so it runs before servidor is
    // destroyed.
    const std::unique_ptr<void, void (*)(void *)> semServidor(servidor.get(), [](void *) { dmGeralServer = nullptr; });
    // Contact 70 belongs to client 500, and proposal 31 links that contact to vehicle 55.
    db.load({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 70, 500)",
             "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, VEICULO) values (1, 1, 31, 70, 55)"});
    // A receivable line of 200.00 with ORIGEM 40, the origin the refusal later targets.
    Linha(1, "GERAR_TITULO = 'R', ORIGEM = 40", "VAL_HISTORICO = 200.00");
    // Lists GER_OPERACAO rows as OPERACAO/DES_OPERACAO/DTA_OPERACAO/USUARIO in number order.
    const auto operacoes = [this] {
        QStringList r;
        QSqlQuery q(db.database());
        q.exec("select OPERACAO, DES_OPERACAO, DTA_OPERACAO, USUARIO from GER_OPERACAO order by OPERACAO");
        while (q.next())
            r << q.value(0).toString() + "/" + q.value(1).toString() + "/" + q.value(2).toString() + "/" +
                     q.value(3).toString();
        return r;
    };

    // After the leading 1, 1 come proposal 31, user 9 and the date as day/month/year text. The
    // user and date become the operation's USUARIO and DTA_OPERACAO, and the title's USUARIO and
    // DTA_ULTIMA_ALTERACAO.
    EXPECT_TRUE(mf->PegaInformacaoFormulaVD(1, 1, 31, 9, "20/05/2026", "INTERBASE", Compartilhada(), &callback));
    const QStringList ops = operacoes();
    ASSERT_EQ(ops.size(), 1);
    // The number the run gave the new operation, read back so the title can be matched to it.
    const QString operacao = ops[0].section('/', 0, 0);
    EXPECT_EQ(ops[0].section('/', 1), "Operacao Financeira/2026-05-20/9");
    // TITULO 4400 is the vehicle's NUMERO_NOTA_VENDA_DIRETA, and client 800 comes from the costing
    // row. FATOPERACAO is null since no invoice ran, and DTA_EMISSAO is the vehicle's DTA_VENDA.
    EXPECT_EQ(Coluna("TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || CLIENTE || '/' || cast(VAL_TITULO as varchar(20))"
                     " || '/' || OPERACAO || '/' || coalesce(cast(FATOPERACAO as varchar(10)), 'null') || '/' ||"
                     " USUARIO || '/' || DTA_ULTIMA_ALTERACAO || '/' || DTA_EMISSAO"),
              QStringList({"CR/4400/01/800/200.00/" + operacao + "/null/9/2026-05-20/2026-03-20"}));
    EXPECT_FALSE(m->Erro);

    // A title refused by the cross reference: the call says so.
    db.exec("delete from FIN_TITULO");
    // Refusing origin 40 makes the call return false and leaves no title. A second operation is
    // still written, so the operation is created before the title is tried.
    contabil.origemRecusada = 40;
    EXPECT_FALSE(mf->PegaInformacaoFormulaVD(1, 1, 31, 9, "20/05/2026", "INTERBASE", Compartilhada(), &callback));
    EXPECT_TRUE(Coluna("TITULO").isEmpty());
    EXPECT_EQ(operacoes().size(), 2);

    // No line asks for a title: no operation, nothing written.
    db.exec("delete from VEI_VEICULO_CUSTEIO");
    // With no costing row for the vehicle, the call succeeds and writes no operation.
    EXPECT_TRUE(mf->PegaInformacaoFormulaVD(1, 1, 31, 9, "20/05/2026", "INTERBASE", Compartilhada(), &callback));
    EXPECT_EQ(operacoes().size(), 2);
}

} // namespace
