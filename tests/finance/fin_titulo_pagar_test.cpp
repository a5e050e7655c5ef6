// The payable title writer, called as the title generation calls it after the
// loaders: entry invoice 1001 of supplier 500 (fin_titulos_apoio.h turned into
// an entry, transaction 'E01'), FATOPERACAO 9, OPERACAO 300, TOT_NOTA_FISCAL
// 1000.00, entered 10/03/2025, document of 06/03/2025, the session's
// processing date 12/03/2025.
#include "fin_titulos_apoio.h"
#include "platform/rtl/Conversions.h"
#include "support/FakesFinanceiro.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using rtl::EncodeDate;

// Brings GravaTituloPagar into a public section, so the tests below call the payable writer
// directly after the loaders, without the rest of the title generation.
class ModuloPagar : public ModuloTitulos
{
public:
    using TdmIntegracaoFinanceiraServer::GravaTituloPagar;
};

// SetUp turns the shared invoice into an entry and installs the payable module. GeraPrazo plays
// the generation's loop, and Limpa resets what each case in a loop would otherwise inherit. Coluna
// and Valores read FIN_TITULO back as text.
class TituloPagar : public NotaFinanceira
{
protected:
    void SetUp() override
    {
        NotaFinanceira::SetUp();
        // Transaction 'E01' of kind 'E' makes the loaded invoice an entry, which the first test
        // checks. The entry and document dates are the two bases the due-date cases tell apart:
        // 10/03 + 30 days is 09/04, and 06/03 + 30 is 05/04.
        db.load({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO)"
                 " values ('E01', 'E', 'N')",
                 "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'E01', DTA_ENTRADA_SAIDA = '2025-03-10',"
                 " DTA_DOCUMENTO = '2025-03-06'"});
        // Processing date 12/03: with base 'P', a 30-day installment falls on 11/04.
        aplicacao.SetDataProcessamento(EncodeDate(2025, 3, 12));
        // The base fixture's module is destroyed before the payable module takes its place; m is
        // only a typed view, and ownership stays with modulo.
        modulo.reset();
        auto *pagar = new ModuloPagar;
        modulo.reset(pagar);
        m = pagar;
        // The writer's current date, which DTA_ULTIMA_ALTERACAO receives (2025-03-12 in the first
        // test).
        m->DataAtual = EncodeDate(2025, 3, 12);
    }

    // What the generation does for a term ('F') condition: the installment
    // counters, then the writer once per installment day.
    void GeraPrazo(bool contabiliza = false, double valor = 0)
    {
        // The totals and the CR counter restart at zero on each call, but ParcelasProcessadas does
        // not: it keeps counting across calls until Limpa clears it, and the expected duplicates
        // '01' and '02' follow from it.
        m->ValorTotal = 0;
        m->ValorTotalPCC = 0;
        m->ParcelasProcessadasCR = 0;
        TClientDataSet *dias = m->cdsCondicaoDias;
        // One writer call per row of cdsCondicaoDias; the cursor stays on that row during the
        // call.
        for (dias->First(); !dias->Eof(); dias->Next()) {
            ++m->ParcelasProcessadas;
            ++m->ParcelasProcessadasCR;
            // Empresa 1, revenda 1, FATOPERACAO 9. A valor of 0 leaves the amount to the
            // condition's percentage, while a nonzero valor becomes the title's value, as in the
            // 250.00 case.
            m->GravaTituloPagar(1, 1, 9, "INTERBASE", valor, &callback, contabiliza);
        }
    }

    // 'F' condition 10 of `valor` with the given (days, percentage) rows.
    void CondicaoPrazo(double valor, const QList<std::pair<int, double>> &dias,
                       const QString &extraColunas = QString(), const QString &extraValores = QString())
    {
        // Condition 10 on the fixture's invoice. extraColunas and extraValores are appended as
        // they stand, so each must begin with a comma, e.g. ", CLIENTE_TITULO" and ", 800".
        Condicao(1, 10, valor, extraColunas, extraValores);
        for (const auto &d : dias)
            Dias(10, d.first, d.second);
    }

    void Limpa()
    {
        // FIN_PARAMETRO, FAT_MOVIMENTO_CAPA, FAT_CLIENTE and VEI_PAGAMENTO are not touched here,
        // so each loop restores what it changed in them itself.
        db.load({"delete from FIN_TITULO", "delete from FAT_OPERACAO_CONDICAO", "delete from FAT_CONDICAO_DIAS",
                 "delete from GER_CALENDARIO"});
        m->ParcelasProcessadas = 0;
        m->Erro = false;
        mensagens.clear();
    }

    // One column per title, in installment order (then by client).
    QStringList Coluna(const QString &expressao, const QString &onde = "1 = 1")
    {
        QStringList valores;
        QSqlQuery q(db.database());
        // Ordering by TITULO, DUPLICATA, CLIENTE puts 'PV' after the numbered duplicates and sorts
        // a repeated duplicate by client. expressao and onde are spliced into the SQL unquoted.
        q.exec("select " + expressao + " from FIN_TITULO where " + onde + " order by TITULO, DUPLICATA, CLIENTE");
        while (q.next())
            valores << (q.value(0).isNull() ? "null" : q.value(0).toString());
        return valores;
    }
    // The varchar cast gives numerics and dates their database text, e.g. "500.00" and
    // "2025-04-05".
    QStringList Valores(const QString &coluna) { return Coluna("cast(" + coluna + " as varchar(20))"); }

    ModuloPagar *m = nullptr;
};

TEST_F(TituloPagar, DuasParcelasDaCondicaoAPrazo)
{
    // 1000.00 split 50/50 at 30 and 60 days gives two titles of 500.00. With no base set, the due
    // dates count from the document date: 06/03 + 30 = 05/04 and 06/03 + 60 = 05/05.
    CondicaoPrazo(1000.00, {{30, 50}, {60, 50}});
    Carrega();
    ASSERT_EQ(Campo(m->cdsInformacaoNota, "TIPO"), "E");
    GeraPrazo();
    // The title number is the invoice number, the duplicate is the installment number, the client
    // is supplier 500 and the type is CP.
    EXPECT_EQ(Coluna("TITULO || '/' || DUPLICATA || '/' || CLIENTE || '/' || TIPO"),
              QStringList({"1001/01/500/CP", "1001/02/500/CP"}));
    EXPECT_EQ(Valores("VAL_TITULO"), QStringList({"500.00", "500.00"}));
    EXPECT_EQ(Valores("DTA_VENCIMENTO"), QStringList({"2025-04-05", "2025-05-05"}));
    // Five flag columns compared as one concatenated string, identical for both installments.
    EXPECT_EQ(Coluna("TIPO_COBRANCA || STATUS || PAGAR_RECEBER || PREVISAO || AUTORIZACAO"),
              QStringList({"SEMPNS", "SEMPNS"}));
    // Emission and accounting dates take the entry date 10/03, not the document date the due date
    // counts from.
    EXPECT_EQ(Valores("DTA_EMISSAO"), QStringList({"2025-03-10", "2025-03-10"}));
    EXPECT_EQ(Valores("DTA_CONTABIL"), QStringList({"2025-03-10", "2025-03-10"}));
    EXPECT_EQ(Valores("DTA_ULTIMA_ALTERACAO").first(), "2025-03-12");
    // The history ends in a space even when nothing follows the operation.
    EXPECT_EQ(Coluna("HISTORICO").first(), "LANCAMENTO REF. NOTA(S) FISCAL(IS) : 1001 OPERACAO: 9 ");
    EXPECT_EQ(Coluna("CONDICAO || '/' || OPERACAO || '/' || DEPARTAMENTO || '/' || USUARIO || '/' || FATOPERACAO")
                  .first(),
              "10/300/4/3/9");
    // The invoice has no PIS, COFINS or CSLL substitution values, so the base is 0.00.
    EXPECT_EQ(Valores("BASE_PCC").first(), "0.00");
    // coalesce over eight columns is null only when all eight are null, so one "null" per title
    // checks them all at once.
    EXPECT_EQ(Coluna("coalesce(BANCO, ORIGEM, SIGLA_IDENTIFICADORA, REVENDA_COMPROMISSO, REVENDA_REFCRUZADA,"
                     " REFCRUZADA, IMPRESSAO, VAL_PIS)"),
              QStringList({"null", "null"}));
    // ValorTotal accumulated both 500.00 titles.
    EXPECT_DOUBLE_EQ(m->ValorTotal, 1000.00);
    EXPECT_EQ(m->ParcelasProcessadas, 2);
    // A payable has no gatehouse release.
    EXPECT_EQ(Conta("select count(*) from GER_PORTARIA"), 0);
    EXPECT_FALSE(m->Erro);
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(TituloPagar, VencimentoPelaBaseCalendarioEDataDeProcessamento)
{
    struct Caso
    {
        const char *nome;
        QStringList preparo;
        rtl::TDateTime processamento;
        const char *vencimento;
    };
    const rtl::TDateTime doze = EncodeDate(2025, 3, 12);
    // 05/04 is a Saturday, so the calendar moves it to Monday 07/04, and a revenda-1 holiday on
    // 07/04 moves it to 08/04. With NAOGERAR_TITPAGAR_MENOR_DTPROC, a processing date of 10/04,
    // later than 05/04, replaces the due date, while 04/04 leaves it.
    const Caso casos[] = {
        {"base P: a data de processamento", {"update FAT_CONDICAO_PAGAMENTO set DTA_BASE_PAGAMENTO = 'P'"},
         doze, "2025-04-11"},
        {"base E: a entrada", {"update FAT_CONDICAO_PAGAMENTO set DTA_BASE_PAGAMENTO = 'E'"}, doze,
         "2025-04-09"},
        {"outra base: o documento", {"update FAT_CONDICAO_PAGAMENTO set DTA_BASE_PAGAMENTO = 'D'"}, doze,
         "2025-04-05"},
        {"calendário: sábado vai à segunda",
         {"update FIN_PARAMETRO set TITPAGAR_CONSIDERA_CALENDARIO = 'S'"}, doze, "2025-04-07"},
        {"calendário: segunda feriado vai à terça",
         {"update FIN_PARAMETRO set TITPAGAR_CONSIDERA_CALENDARIO = 'S'",
          "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA)"
          " values (1, 1, '2025-04-07', 'F')"},
         doze, "2025-04-08"},
        {"calendário de outra revenda não conta",
         {"update FIN_PARAMETRO set TITPAGAR_CONSIDERA_CALENDARIO = 'S'",
          "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA)"
          " values (1, 2, '2025-04-07', 'F')"},
         doze, "2025-04-07"},
        {"processamento posterior vira o vencimento",
         {"update FIN_PARAMETRO set NAOGERAR_TITPAGAR_MENOR_DTPROC = 'S'"}, EncodeDate(2025, 4, 10),
         "2025-04-10"},
        {"processamento anterior não muda nada",
         {"update FIN_PARAMETRO set NAOGERAR_TITPAGAR_MENOR_DTPROC = 'S'"}, EncodeDate(2025, 4, 4),
         "2025-04-05"},
        {"sem o parâmetro o processamento não conta", {}, EncodeDate(2025, 4, 10), "2025-04-05"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        // Clears both FIN_PARAMETRO flags and the payment base before the case's own preparation,
        // since Limpa leaves those tables as the previous case set them.
        db.load({"update FIN_PARAMETRO set TITPAGAR_CONSIDERA_CALENDARIO = null,"
                 " NAOGERAR_TITPAGAR_MENOR_DTPROC = null",
                 "update FAT_CONDICAO_PAGAMENTO set DTA_BASE_PAGAMENTO = null"});
        db.load(c.preparo);
        aplicacao.SetDataProcessamento(c.processamento);
        CondicaoPrazo(100.00, {{30, 100}});
        Carrega();
        GeraPrazo();
        // Always '01', because Limpa put ParcelasProcessadas back to 0.
        EXPECT_EQ(Coluna("DUPLICATA || ' ' || cast(DTA_VENCIMENTO as varchar(10))"),
                  QStringList({QStringLiteral("01 ") + c.vencimento}));
        EXPECT_FALSE(m->Erro);
    }

    // Kind 'N': the cheque date, moved by the calendar like any other.
    Limpa();
    aplicacao.SetDataProcessamento(doze);
    db.load({"insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO) values (1, 11, 'N')",
             "update FIN_PARAMETRO set TITPAGAR_CONSIDERA_CALENDARIO = 'S'"});
    // Condition 11 has no day rows, so the writer is called once by hand, with the counters set as
    // GeraPrazo would set them for one installment. The cheque date 22/03 is a Saturday and moves
    // to Monday 24/03.
    Condicao(1, 11, 100.00, ", DTA_VENCIMENTO_CHEQUE", ", '2025-03-22'");
    Carrega();
    ++m->ParcelasProcessadas;
    m->ValorTotal = m->ValorTotalPCC = 0;
    m->ParcelasProcessadasCR = 1;
    m->GravaTituloPagar(1, 1, 9, "INTERBASE", 0, &callback, false);
    EXPECT_EQ(Valores("DTA_VENCIMENTO"), QStringList({"2025-03-24"}));
    EXPECT_EQ(Valores("VAL_TITULO"), QStringList({"100.00"}));
    EXPECT_FALSE(m->Erro);
}

TEST_F(TituloPagar, CalendarioSemDiaUtilFalhaSemGravar)
{
    db.exec("update FIN_PARAMETRO set TITPAGAR_CONSIDERA_CALENDARIO = 'S'");
    // 400 consecutive holidays for revenda 1 starting 01/04, covering the 30-day due date 05/04
    // and every day in that span after it.
    db.exec("execute block as declare d date = '2025-04-01'; declare i integer = 0;"
            " begin while (i < 400) do begin"
            " insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, :d, 'F');"
            " d = d + 1; i = i + 1; end end");
    CondicaoPrazo(100.00, {{30, 100}});
    Carrega();
    // The failure comes back through Erro, not an exception, and no FIN_TITULO row is left.
    EXPECT_NO_THROW(GeraPrazo());
    EXPECT_TRUE(m->Erro);
    EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 0);
}

TEST_F(TituloPagar, ValorEParteDoPccPorParcela)
{
    // PCC here is 6.50 + 30.00 + 10.00 = 46.50 on a 1000.00 total, with a PIS base of 1000.00.
    // INCIDE_PIS_ST 'S' on supplier 500 lets the base count.
    db.load({"update FAT_MOVIMENTO_CAPA set VAL_PIS_SUBST_TRIBUTARIA = 6.50, VAL_COFINS_SUBST_TRIBUTA = 30.00,"
             " VAL_CSLL = 10.00, VAL_BASE_PIS_SUBTRIBUTA = 1000.00",
             "insert into FAT_PESSOA_JURIDICA (CLIENTE, INCIDE_PIS_ST) values (500, 'S')"});
    const QList<std::pair<int, double>> tres = {{30, 30}, {60, 30}, {90, 40}};
    CondicaoPrazo(1000.00, tres);
    Carrega();
    TClientDataSet *dias = m->cdsCondicaoDias;
    m->ValorTotal = m->ValorTotalPCC = 0;
    m->ParcelasProcessadasCR = 0;
    QList<double> partes;
    for (dias->First(); !dias->Eof(); dias->Next()) {
        // The share each installment adds to ValorTotalPCC: 300.00 of 1000.00 takes 46.50 × 0.3 =
        // 13.95.
        const double antes = m->ValorTotalPCC;
        ++m->ParcelasProcessadas;
        ++m->ParcelasProcessadasCR;
        m->GravaTituloPagar(1, 1, 9, "INTERBASE", 0, &callback, false);
        partes << m->ValorTotalPCC - antes;
    }
    EXPECT_EQ(Valores("VAL_TITULO"), QStringList({"300.00", "300.00", "400.00"}));
    // These equal base × share less that installment's PCC: 1000 × 0.3 − 13.95 = 286.05, and 1000
    // × 0.4 − 18.60 = 381.40.
    EXPECT_EQ(Valores("BASE_PCC"), QStringList({"286.05", "286.05", "381.40"}));
    ASSERT_EQ(partes.size(), 3);
    EXPECT_NEAR(partes[0], 13.95, 1e-9);
    EXPECT_NEAR(partes[1], 13.95, 1e-9);
    EXPECT_NEAR(partes[2], 18.60, 1e-9);
    EXPECT_NEAR(m->ValorTotalPCC, 46.50, 1e-9);

    struct Caso
    {
        const char *nome;
        QStringList preparo;
        QList<std::pair<int, double>> dias;
        double valor;  // the writer's argument
        QStringList titulos, bases;
    };
    // Cases run in order, and each inherits the last one's invoice and supplier changes. So the
    // zero-total case restores INCIDE_PIS_ST, the thirds case restores TOT_NOTA_FISCAL, and the
    // last case restores the PIS base. With a COFINS base of 800.00: 800 × 0.3 = 240.00, and
    // 240.00 × (1 − 46.50/1000) = 228.84.
    const Caso casos[] = {
        {"a base da COFINS quando a do PIS é zero",
         {"update FAT_MOVIMENTO_CAPA set VAL_BASE_PIS_SUBTRIBUTA = 0, VAL_BASE_COFINS_SUBTRIBUTA = 800.00"},
         tres, 0, {"300.00", "300.00", "400.00"}, {"228.84", "228.84", "305.12"}},
        {"sem incidência não há base",
         {"update FAT_PESSOA_JURIDICA set INCIDE_PIS_ST = 'N'"}, tres, 0,
         {"300.00", "300.00", "400.00"}, {"0.00", "0.00", "0.00"}},
        {"total da nota zero: base zero",
         {"update FAT_PESSOA_JURIDICA set INCIDE_PIS_ST = 'S'",
          "update FAT_MOVIMENTO_CAPA set TOT_NOTA_FISCAL = 0"},
         tres, 0, {"300.00", "300.00", "400.00"}, {"0.00", "0.00", "0.00"}},
        {"terços: o último leva os centavos",
         {"update FAT_MOVIMENTO_CAPA set TOT_NOTA_FISCAL = 1000.00, VAL_BASE_COFINS_SUBTRIBUTA = 0,"
          " VAL_BASE_PIS_SUBTRIBUTA = 0"},
         {{30, 33.3333}, {60, 33.3333}, {90, 33.3334}}, 0, {"333.33", "333.33", "333.34"},
         {"0.00", "0.00", "0.00"}},
        {"valor informado: sem parte do PCC",
         {"update FAT_MOVIMENTO_CAPA set VAL_BASE_PIS_SUBTRIBUTA = 1000.00"}, {{30, 100}}, 250.00,
         {"250.00"}, {"250.00"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        db.load(c.preparo);
        CondicaoPrazo(1000.00, c.dias);
        Carrega();
        // c.valor reaches the writer's value argument; 250.00 replaces the condition's 100% share
        // and keeps its whole amount as base.
        GeraPrazo(false, c.valor);
        EXPECT_EQ(Valores("VAL_TITULO"), c.titulos);
        EXPECT_EQ(Valores("BASE_PCC"), c.bases);
        EXPECT_FALSE(m->Erro);
    }
}

// Numbering skips a CP duplicate already on title 1001 for the client the title goes to: the
// supplier, the condition's CLIENTE_TITULO or the invoice's CLIENTE_FATURAMENTO. A CR row or
// another client's row does not push it.
TEST_F(TituloPagar, ParcelaPassaAsJaExistentesDoClienteGravado)
{
    struct Caso
    {
        const char *nome;
        QStringList preparo;
        QString extraColunas, extraValores;
        QStringList esperado;  // DUPLICATA/CLIENTE of the new titles
    };
    const char *existe500 = "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
                            " values (1, 1, 1001, '01', 500, 'CP')";
    const char *existe800 = "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
                            " values (1, 1, 1001, '01', 800, 'CP')";
    const Caso casos[] = {
        {"o '01' do fornecedor existe", {existe500}, {}, {}, {"02/500", "03/500"}},
        {"um CR '01' não conta",
         {"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
          " values (1, 1, 1001, '01', 500, 'CR')"},
         {}, {}, {"01/500", "02/500"}},
        {"cliente do título 800 com o seu '01'", {existe800}, ", CLIENTE_TITULO", ", 800",
         {"02/800", "03/800"}},
        {"cliente do título 800: o '01' do fornecedor não conta", {existe500}, ", CLIENTE_TITULO", ", 800",
         {"01/800", "02/800"}},
        {"cliente de faturamento 800 com o seu '01'",
         {existe800, "update FAT_MOVIMENTO_CAPA set CLIENTE_FATURAMENTO = 800"}, {}, {},
         {"02/800", "03/800"}},
    };
    // Client 800 is inserted once, before the loop; Limpa does not delete FAT_CLIENTE.
    db.exec("insert into FAT_CLIENTE (CLIENTE, NOME) values (800, 'FACTORING')");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        // Undoes the previous case's billing client before this case's preparation.
        db.exec("update FAT_MOVIMENTO_CAPA set CLIENTE_FATURAMENTO = null");
        db.load(c.preparo);
        CondicaoPrazo(100.00, {{30, 50}, {60, 50}}, c.extraColunas, c.extraValores);
        Carrega();
        GeraPrazo();
        // The pre-inserted titles have no VAL_TITULO, so the filter keeps only the new ones.
        EXPECT_EQ(Coluna("DUPLICATA || '/' || CLIENTE", "VAL_TITULO is not null"), c.esperado);
        EXPECT_FALSE(m->Erro);
    }
}

// With DUPLICATA_PREVISAO 'PV' and a forecast invoice, the first installment takes 'PV' and the
// next its number, '02'. If client 500 already has a 'PV' on title 1001, plain numbers are used;
// another supplier's 'PV' does not block it. 'nn', null or no parameter row also give plain
// numbers.
TEST_F(TituloPagar, PrevisaoEADuplicataDaPrevisao)
{
    struct Caso
    {
        const char *nome;
        QStringList preparo;
        QStringList esperado;  // DUPLICATA/PREVISAO of the new titles
    };
    const char *pv = "update FIN_PARAMETRO set DUPLICATA_PREVISAO = 'PV'";
    const char *previsao = "update FAT_MOVIMENTO_CAPA set PREVISAO = 'S'";
    // An item row on the invoice is present in each origin-5 case. There,
    // FIN_ORIGEM.GERAR_PREVISAO_PAGAR 'N' drops the forecast (PREVISAO 'N', plain numbers) and 'S'
    // keeps it.
    const char *pecas = "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                        " TIPO_TRANSACAO, CONTADOR, ORDEM) values (1, 1, 1001, '1', 'E01', 1, 1)";
    const Caso casos[] = {
        {"sem previsão", {pv}, {"01/N", "02/N"}},
        {"previsão: PV e depois o número", {pv, previsao}, {"02/S", "PV/S"}},
        {"PV já existe", {pv, previsao,
                          "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
                          " values (1, 1, 1001, 'PV', 500, 'CP')"},
         {"01/S", "02/S", "PV/null"}},
        {"PV de outro fornecedor não conta", {pv, previsao,
                          "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
                          " values (1, 1, 1001, 'PV', 501, 'CP')"},
         {"02/S", "PV/S", "PV/null"}},
        {"nn: o número", {"update FIN_PARAMETRO set DUPLICATA_PREVISAO = 'nn'", previsao}, {"01/S", "02/S"}},
        {"sem duplicata de previsão: o número", {"update FIN_PARAMETRO set DUPLICATA_PREVISAO = null", previsao},
         {"01/S", "02/S"}},
        {"sem linha de parâmetros: o número", {"delete from FIN_PARAMETRO", previsao}, {"01/S", "02/S"}},
        {"origem 5 de nota de peças que não gera previsão",
         {pv, previsao, pecas, "insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM, GERAR_PREVISAO_PAGAR)"
                               " values (1, 1, 5, 'N')",
          "update FAT_MOVIMENTO_CAPA set ORIGEM = 5"},
         {"01/N", "02/N"}},
        {"origem 5 de nota de peças que gera previsão",
         {pv, previsao, pecas, "insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM, GERAR_PREVISAO_PAGAR)"
                               " values (1, 1, 5, 'S')",
          "update FAT_MOVIMENTO_CAPA set ORIGEM = 5"},
         {"02/S", "PV/S"}},
        // A forecast letter other than 'S' on the invoice takes the
        // supplier's flag: FAT_CLIENTE.TITULO_PREVISAO is an 'S'/'N' flag.
        {"origem 5, nota com previsão 'P', fornecedor que pede previsão",
         {pv, pecas, "insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM, GERAR_PREVISAO_PAGAR) values (1, 1, 5, 'S')",
          "update FAT_MOVIMENTO_CAPA set ORIGEM = 5, PREVISAO = 'P'", "update FAT_CLIENTE set TITULO_PREVISAO = 'S'"},
         {"02/P", "PV/P"}},
        {"origem 5, nota com previsão 'P', fornecedor que não pede previsão",
         {pv, pecas, "insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM, GERAR_PREVISAO_PAGAR) values (1, 1, 5, 'S')",
          "update FAT_MOVIMENTO_CAPA set ORIGEM = 5, PREVISAO = 'P'", "update FAT_CLIENTE set TITULO_PREVISAO = 'N'"},
         {"01/N", "02/N"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        // Every case starts from a parameter row holding only its keys, with no items, no origins,
        // no forecast letter and no supplier flag.
        db.load({"delete from FIN_PARAMETRO", "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
                 "delete from FAT_MOVIMENTO_ITEM", "delete from FIN_ORIGEM",
                 "update FAT_MOVIMENTO_CAPA set PREVISAO = null, ORIGEM = null",
                 "update FAT_CLIENTE set TITULO_PREVISAO = null"});
        db.load(c.preparo);
        // The conditions are read joined to the parameters: a dealership
        // without them is loaded first, its parameters gone afterwards.
        const bool semParametros = c.preparo.contains("delete from FIN_PARAMETRO");
        if (semParametros)
            db.exec("insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)");
        CondicaoPrazo(100.00, {{30, 50}, {60, 50}});
        Carrega();
        if (semParametros)
            db.exec("delete from FIN_PARAMETRO");
        GeraPrazo();
        // coalesce shows a null PREVISAO, as on a pre-inserted 'PV', as "null"; trim keeps padding
        // out of the comparison.
        EXPECT_EQ(Coluna("DUPLICATA || '/' || trim(coalesce(PREVISAO, 'null'))"), c.esperado);
        EXPECT_FALSE(m->Erro);
    }
}

TEST_F(TituloPagar, HistoricoComVeiculoDespesaEFatura)
{
    struct Caso
    {
        const char *nome;
        QStringList preparo;
        QString historico;
    };
    // Each expected history starts with this text, followed by a space and the optional parts.
    const QString inicio = "LANCAMENTO REF. NOTA(S) FISCAL(IS) : 1001 OPERACAO: 9";
    // The doubled quote is SQL escaping; the stored history must hold a single apostrophe.
    const char *despesa = "insert into FAT_MOVIMENTO_DESC_LIVRE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
                          " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, DESCRICAO, HISTORICO_FATURA)"
                          " values (1, 1, 1001, '1', 'E01', 1, 'ALUGUEL D''AGUA', 'Contrato 12')";
    const char *levar = "update FIN_PARAMETRO set LEVAR_DES_NF_DESPESA_TITULO = 'S'";
    const char *servicos = "update FAT_MOVIMENTO_CAPA set MODALIDADE = 'D', TOT_SERVICOS = 80.00";
    // 260 characters, so the history passes 200 after the 53-character prefix and a space.
    const QString longo = QString(260, QLatin1Char('x'));
    // The expense description enters only with LEVAR_DES_NF_DESPESA_TITULO 'S', MODALIDADE 'D',
    // TOT_SERVICOS of 80.00 rather than 0, and a description other than 'NOTA FISCAL DE DESPESAS'.
    // HISTORICO_FATURA follows whenever it is present, and a blank one leaves only the separating
    // space.
    const Caso casos[] = {
        {"despesa e fatura, apóstrofo guardado", {despesa, levar, servicos},
         inicio + " ALUGUEL D'AGUA Contrato 12"},
        {"sem o parâmetro só a fatura", {despesa, servicos}, inicio + " Contrato 12"},
        {"modalidade que não é despesa", {despesa, levar, "update FAT_MOVIMENTO_CAPA set TOT_SERVICOS = 80.00"},
         inicio + " Contrato 12"},
        {"sem serviços", {despesa, levar, "update FAT_MOVIMENTO_CAPA set MODALIDADE = 'D'"},
         inicio + " Contrato 12"},
        {"a descrição padrão da nota de despesas",
         {despesa, levar, servicos, "update FAT_MOVIMENTO_DESC_LIVRE set DESCRICAO = 'NOTA FISCAL DE DESPESAS'"},
         inicio + " Contrato 12"},
        {"fatura em branco", {despesa, "update FAT_MOVIMENTO_DESC_LIVRE set HISTORICO_FATURA = '   '"},
         inicio + " "},
        {"veículo da nota",
         {"insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
          " TIPO_TRANSACAO, CONTADOR, VEICULO) values (1, 1, 1001, '1', 'E01', 1, 77)",
          "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI) values (1, 77, '9BWZZZ377VT004251')"},
         inicio + "  COD. VEICULO: 77  CHASSI: 9BWZZZ377VT004251 "},
        {"histórico além de 200 caracteres: os primeiros 200",
         {despesa, "update FAT_MOVIMENTO_DESC_LIVRE set HISTORICO_FATURA = '" + longo + "'"},
         (inicio + " " + longo).left(200)},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        db.load({"delete from FAT_MOVIMENTO_DESC_LIVRE", "delete from FAT_MOVIMENTO_VEICULO",
                 "delete from VEI_VEICULO", "update FIN_PARAMETRO set LEVAR_DES_NF_DESPESA_TITULO = null",
                 "update FAT_MOVIMENTO_CAPA set MODALIDADE = null, TOT_SERVICOS = 0"});
        db.load(c.preparo);
        CondicaoPrazo(100.00, {{30, 100}});
        Carrega();
        GeraPrazo();
        EXPECT_EQ(Coluna("HISTORICO"), QStringList({c.historico}));
        EXPECT_FALSE(m->Erro);
    }
}

TEST_F(TituloPagar, ReferenciaCruzadaEContabilidade)
{
    db.exec("insert into FIN_BANCO (EMPRESA, REVENDA, BANCO) values (1, 1, 341)");
    CondicaoPrazo(100.00, {{30, 100}}, ", BANCO, ORIGEM, SIGLA_IDENTIFICADORA", ", 341, 5, 'NF D''X'");
    // The accounting date 10/03 as the fake records it: the date's serial number with up to 15
    // significant digits.
    const QString data = QString::number(EncodeDate(2025, 3, 10), 'g', 15);
    const QString contexto = "AtualizaTAplicacaoIntegracaoContabil01(E1,R1,U0,con,0)";
    // Bank 341 and origin 5 from the condition reach the reference lookup; later blocks, whose
    // condition has neither, expect -1 in those two places.
    const QString referencia = "BuscaRefCruzada(1,1,-1,341,5,CP,LC,S,cb,T,P,0)";
    const QString lancamento = "LancaContabilidade(L,con,1,1,300,300,3,cb,null," + data + ",0,01,0,1001,0)";

    {
        SCOPED_TRACE("referência e lançamento");
        fakes::ContabilFake contabil;
        // The fake's revenda for the reference ends up in REVENDA_REFCRUZADA, beside the reference
        // number it hands back.
        contabil.revendaRefCruzada = 2;
        fakes::InstalaFake guarda(contabil);
        Carrega();
        GeraPrazo(true);
        // The context call comes before each library call: once for the lookup and once for the
        // posting.
        EXPECT_EQ(contabil.chamadas, QStringList({contexto, referencia, contexto, lancamento}));
        EXPECT_EQ(Coluna("REVENDA_REFCRUZADA || '/' || REFCRUZADA || '/' || BANCO || '/' || ORIGEM || '/'"
                         " || SIGLA_IDENTIFICADORA"),
                  QStringList({"2/42/341/5/NF D'X"}));
        EXPECT_FALSE(m->Erro);
    }
    {
        SCOPED_TRACE("sem contabilizar: nenhuma chamada");
        Limpa();
        fakes::ContabilFake contabil;
        fakes::InstalaFake guarda(contabil);
        CondicaoPrazo(100.00, {{30, 100}});
        Carrega();
        GeraPrazo(false);
        EXPECT_TRUE(contabil.chamadas.isEmpty());
        // Without accounting no reference is taken, and this condition has no bank or origin, so
        // all three columns show their coalesce defaults.
        EXPECT_EQ(Coluna("coalesce(REFCRUZADA, 'null') || '/' || coalesce(BANCO, -1) || '/' || coalesce(ORIGEM, -1)"),
                  QStringList({"null/-1/-1"}));
        EXPECT_FALSE(m->Erro);
    }
    {
        SCOPED_TRACE("referência -1: nenhuma linha, nenhum lançamento");
        Limpa();
        fakes::ContabilFake contabil;
        // A reference of -1 stops the writer before the insert: no row, no posting call, Erro set
        // and no exception.
        contabil.refCruzada = -1;
        fakes::InstalaFake guarda(contabil);
        CondicaoPrazo(100.00, {{30, 100}});
        Carrega();
        EXPECT_NO_THROW(GeraPrazo(true));
        EXPECT_EQ(contabil.chamadas, QStringList({contexto, "BuscaRefCruzada(1,1,-1,-1,-1,CP,LC,S,cb,T,P,0)"}));
        EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 0);
        EXPECT_TRUE(m->Erro);
    }
    {
        SCOPED_TRACE("lançamento recusado: a linha fica para o rollback do chamador");
        Limpa();
        fakes::ContabilFake contabil;
        // The library refuses the posting after the insert; the row stays in the transaction for
        // the caller's rollback.
        contabil.resultado = false;
        fakes::InstalaFake guarda(contabil);
        CondicaoPrazo(100.00, {{30, 100}});
        Carrega();
        GeraPrazo(true);
        EXPECT_EQ(contabil.chamadas.size(), 4);
        EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 1);
        EXPECT_TRUE(m->Erro);
    }
    {
        SCOPED_TRACE("inserção falha: nenhum lançamento");
        Limpa();
        fakes::ContabilFake contabil;
        fakes::InstalaFake guarda(contabil);
        // A check that no positive value meets makes the insert fail. The reference was already
        // fetched, but nothing is posted and no message reaches the user.
        db.exec("alter table FIN_TITULO add constraint CK_TESTE_PAGAR check (VAL_TITULO < 0)");
        CondicaoPrazo(100.00, {{30, 100}});
        Carrega();
        EXPECT_NO_THROW(GeraPrazo(true));
        EXPECT_EQ(contabil.chamadas, QStringList({contexto, "BuscaRefCruzada(1,1,-1,-1,-1,CP,LC,S,cb,T,P,0)"}));
        EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 0);
        EXPECT_TRUE(m->Erro);
        EXPECT_TRUE(mensagens.isEmpty());
    }
}

TEST_F(TituloPagar, PagamentoDaPropostaPagoPeloTituloAPagar)
{
    // The invoice names payment 2 of proposal 44, negotiation 1.
    db.load({"update FAT_MOVIMENTO_CAPA set VEIPAGTO_EMPRESA = 1, VEIPAGTO_REVENDA = 1, VEIPAGTO_PROPOSTA = 44,"
             " VEIPAGTO_NEGOCIACAO = 1, VEIPAGTO_NUMERO_PAGAMENTO = 2",
             "insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, NUMERO_PAGAMENTO, VAL_PAGAMENTO)"
             " values (1, 1, 44, 1, 2, 100.00)",
             "insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, NUMERO_PAGAMENTO, VAL_PAGAMENTO)"
             " values (1, 1, 44, 1, 3, 100.00)"});
    // The concatenation is null, shown as '-', whenever any of the six USADO_CP columns is null.
    const QString usado = "select NUMERO_PAGAMENTO || ':' || coalesce(USADO_CP_EMPRESA || '/' || USADO_CP_REVENDA"
                          " || '/' || USADO_CP_TITULO || '/' || USADO_CP_DUPLICATA || '/' || USADO_CP_CLIENTE || '/'"
                          " || USADO_CP_TIPO, '-') from VEI_PAGAMENTO order by NUMERO_PAGAMENTO";
    // Values are trimmed so padded text compares as written.
    const auto linhas = [this](const QString &sql) {
        QStringList l;
        QSqlQuery q(db.database());
        q.exec(sql);
        while (q.next())
            l << q.value(0).toString().trimmed();
        return l;
    };
    // Two installments, each of the full 100.00.
    CondicaoPrazo(100.00, {{30, 100}, {60, 100}});
    Carrega();
    GeraPrazo();
    EXPECT_FALSE(m->Erro);
    EXPECT_TRUE(mensagens.isEmpty());
    // The first installment's payable; the later one finds the payment taken.
    EXPECT_EQ(linhas(usado), QStringList({"2:1/1/1001/01/500/CP", "3:-"}));

    // The billing client's payable, not the client's.
    Limpa();
    // Payment 2 is unmarked again and the invoice bills client 510. Client 500 already has CP '05'
    // on title 1001, yet the marker must name the new 510 title '01'.
    db.load({"update VEI_PAGAMENTO set USADO_CP_EMPRESA = null, USADO_CP_REVENDA = null, USADO_CP_TITULO = null,"
             " USADO_CP_DUPLICATA = null, USADO_CP_CLIENTE = null, USADO_CP_TIPO = null",
             "update FAT_MOVIMENTO_CAPA set CLIENTE_FATURAMENTO = 510",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, VAL_TITULO)"
             " values (1, 1, 1001, '05', 500, 'CP', 'EM', 1.00)"});
    CondicaoPrazo(100.00, {{30, 100}});
    Carrega();
    GeraPrazo();
    EXPECT_EQ(linhas(usado), QStringList({"2:1/1/1001/01/510/CP", "3:-"}));

    // Any column already set: left alone.
    Limpa();
    // All columns but USADO_CP_REVENDA are cleared on payment 2, so it keeps revenda 1 from the
    // previous run. That one set column is what leaves the payment alone.
    db.exec("update VEI_PAGAMENTO set USADO_CP_EMPRESA = null, USADO_CP_TITULO = null, USADO_CP_DUPLICATA = null,"
            " USADO_CP_CLIENTE = null, USADO_CP_TIPO = null where NUMERO_PAGAMENTO = 2");
    CondicaoPrazo(100.00, {{30, 100}});
    Carrega();
    GeraPrazo();
    // coalesce to 0 shows payment 2's title still empty and its revenda still 1, and payment 3
    // untouched.
    EXPECT_EQ(linhas("select NUMERO_PAGAMENTO || ':' || coalesce(USADO_CP_TITULO, 0) || '/' ||"
                     " coalesce(USADO_CP_REVENDA, 0) from VEI_PAGAMENTO order by NUMERO_PAGAMENTO"),
              QStringList({"2:0/1", "3:0/0"}));
    EXPECT_FALSE(m->Erro);
}

} // namespace
