// Cash postings of an invoice's cash conditions (origin 'N'), called as the
// title generation and the cancellation call them after the loaders, and the
// writer of a new 'Operacao Financeira'. Invoice 1001 of client 500 "OFICINA
// D'ÁVILA" (fin_titulos_apoio.h), exit, department 4 ('O'), CONTATO 70,
// OPERACAO 300, FATOPERACAO 9, USUARIO 3, dated 02/03/2026 like the
// processing date; cash condition 20 of 150.00 on box 1; the LANCA_CAIXA
// counter at 4001.
#include "fin_titulos_apoio.h"
#include "server/udmGeralServer.h"
#include "support/FakesFinanceiro.h"
#include "support/ImprimeQString.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Texts shown as texts when an expectation fails.

namespace {

using rtl::EncodeDate;

// The "open box" refusal message, quoted in full because the callback records it as one text.
const QString k2069 =
    QStringLiteral("mtError#$#[Erro 2069] Operação que envolve Caixa. Caixa [1] tem que estar aberto.");
// The message sent when box 1 is marked inactive.
const QString k2638 = QStringLiteral("mtError#$#[Erro 2638] Caixa [1] está desativado.");

// Makes the module's protected cash members callable from the tests.
class ModuloCaixa : public ModuloTitulos
{
public:
    using TdmIntegracaoFinanceiraServer::AtualizaSaldoCaixa;
    using TdmIntegracaoFinanceiraServer::CaixaAberto;
    using TdmIntegracaoFinanceiraServer::LancaCaixa;
};

class LancamentoCaixa : public NotaFinanceira
{
protected:
    void SetUp() override
    {
        // The base invoice fixture is loaded first. The cash-specific rows and dates below build
        // on it.
        NotaFinanceira::SetUp();
        // The general server module binds to the session's connection when
        // it is made: after the session is open.
        geral.Instala();
        // The processing date moves to 02/03/2026 to match the invoice date.
        aplicacao.SetDataProcessamento(EncodeDate(2026, 3, 2));
        // Box 1 starts active and not operational. The cash counter starts at 4001 and the
        // operation counter at 9001; expectations below count from these.
        db.load({"update FAT_MOVIMENTO_CAPA set DTA_ENTRADA_SAIDA = '2026-03-02'",
                 "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                 " values (1, 20, 'C', 'A VISTA')",
                 "insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA, OPERACIONAL, CAIXA_INATIVO)"
                 " values (1, 1, 1, 'CAIXA 1', 'N', 'N')",
                 "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
                 " values (1, 1, 'LANCA_CAIXA', 'FIN_TITULO', 4001)",
                 "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
                 " values (1, 1, 'OPERACAO', 'GER_OPERACAO', 9001)"});
        // The old module is dropped first, then a ModuloCaixa takes its place. `m` keeps a typed
        // pointer to it, while `modulo` holds it.
        modulo.reset();
        auto *caixa = new ModuloCaixa;
        modulo.reset(caixa);
        m = caixa;
        // The module's current date is set to the same day as the processing date.
        m->DataAtual = EncodeDate(2026, 3, 2);
    }
    void TearDown() override
    {
        // The general server module is restored before the base teardown closes the session, in
        // the reverse order of SetUp.
        geral.Restaura();
        NotaFinanceira::TearDown();
    }

    // The cash condition (CAIXA given as SQL: "null" for none).
    void CondicaoCaixa(const QString &caixa = "1", double valor = 150.00)
    {
        // Only one condition is left, so each run makes exactly one posting.
        db.exec("delete from FAT_OPERACAO_CONDICAO");
        Condicao(1, 20, valor, ", CAIXA", ", " + caixa);
    }
    // One day of box 1.
    void Dia(const char *data, double saldo, const char *encerrado)
    {
        // The date is written as 'YYYY-MM-DD' and the balance with two decimals, matching the text
        // that `Saldos` reads back.
        db.exec(QStringLiteral("insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO,"
                               " DIA_ENCERRADO) values (1, 1, 1, '") +
                QString::fromLatin1(data) + QStringLiteral("', ") + QString::number(saldo, 'f', 2) +
                QStringLiteral(", '") + QString::fromLatin1(encerrado) + QStringLiteral("')"));
    }
    // The invoice data is loaded before posting. Operation 9, origin 'N' and user -1 are fixed;
    // the mode, the accounting flag and the box-test text vary.
    void Lanca(QChar modo = QLatin1Char('N'), bool contabiliza = false, const QString &testa = QString())
    {
        Carrega();
        m->LancaCaixa(1, 1, 9, "INTERBASE", modo, QLatin1Char('N'), &callback, -1, contabiliza, testa);
    }
    void Limpa()
    {
        // Everything a case can change is reset. Without this, a posting, a balance, a box flag or
        // a counter from one case would leak into the next.
        db.load({"delete from FIN_TITULO", "delete from FIN_SALDO_CAIXA", "delete from GER_PORTARIA",
                 "update FIN_CAIXA set OPERACIONAL = 'N', CAIXA_INATIVO = 'N'",
                 "update FAT_MOVIMENTO_CAPA set MODALIDADE = null, DTA_ENTRADA_SAIDA = '2026-03-02'",
                 "update GER_NUMERADOR set PROXIMO_NUMERO = 4001 where NUMERADOR = 'LANCA_CAIXA'"});
        aplicacao.SetUsuario(0);
        m->Erro = false;
        mensagens.clear();
    }

    QStringList Caixas(const QString &expressao)
    {
        // The cash rows, in title order, so lists compare in a fixed order.
        return Linhas("select " + expressao + " from FIN_TITULO where TIPO = 'CX' order by TITULO");
    }
    QStringList Saldos()
    {
        return Linhas("select cast(DTA_SALDO as varchar(10)) || ' ' || cast(VAL_SALDO as varchar(20))"
                      " from FIN_SALDO_CAIXA order by DTA_SALDO");
    }

    // Installs the general server module in SetUp and restores it in TearDown.
    GeralInstalado geral;
    // Typed access to the module under test. It is set in SetUp and is not owned here.
    ModuloCaixa *m = nullptr;
};

TEST_F(LancamentoCaixa, DiaDoCaixa)
{
    struct Caso
    {
        const char *nome;
        QStringList preparo;
        int usuario;
        QString testa;
        QString caixa;
        QStringList lancamentos;  // TITULO/DUPLICATA DTA_EMISSAO VAL_TITULO PAGAR_RECEBER
        QStringList saldos;
        QStringList mensagens;
        bool erro;
    };
    // An open day's balance stays at 1000.00 after a posting.
    const QStringList abertos = {"2026-03-02 1000.00"};
    // The balances of a refused closed-day case, unchanged.
    const QStringList fechados = {"2026-03-01 800.00", "2026-03-02 1000.00", "2026-03-03 1200.00",
                                  "2026-03-04 1300.00"};
    // Days 01 and 02 are closed. Day 03 is 'N' and day 04 is null. Later days are rewritten when a
    // posting lands on a closed day.
    const QStringList diaFechado = {
        "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
        " values (1, 1, 1, '2026-03-01', 800.00, 'S')",
        "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
        " values (1, 1, 1, '2026-03-02', 1000.00, 'S')",
        "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
        " values (1, 1, 1, '2026-03-03', 1200.00, 'N')",
        "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
        " values (1, 1, 1, '2026-03-04', 1300.00, null)",
        // Another box's later day stays as it is.
        "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
        " values (1, 1, 2, '2026-03-05', 50.00, 'N')"};
    const QString aberto = "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO,"
                           " DIA_ENCERRADO) values (1, 1, 1, '2026-03-02', 1000.00, 'N')";
    const QStringList lancado = {"4001/00 2026-03-02 150.00 R"};
    // Passing "N" as the box test skips the day check, so the posting is written with no balance
    // row. A posting on another day is dated by the invoice. Modality U posts without a day row.
    // With no day row, or with no box, the run fails with 2069; a null box prints as "Caixa []".
    // An inactive box still gets its posting but raises 2638. On a closed day of a non-operational
    // box, later days grow by 150: 1200 → 1350, 1300 → 1450. An entry invoice takes side P and
    // lowers them: 1200 → 1050. An operational box, or user 12, is refused there.
    const Caso casos[] = {
        {"dia aberto", {aberto}, 0, {}, "1", lancado, abertos, {}, false},
        {"sem teste do caixa, nota de outro dia",
         {"update FAT_MOVIMENTO_CAPA set DTA_ENTRADA_SAIDA = '2026-02-27'"}, 0, "N", "1", lancado, {}, {}, false},
        {"nota de outro dia: a data da nota",
         {"update FAT_MOVIMENTO_CAPA set DTA_ENTRADA_SAIDA = '2026-02-27'",
          "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
          " values (1, 1, 1, '2026-02-27', 10.00, 'N')"},
         0, {}, "1", {"4001/00 2026-02-27 150.00 R"}, {"2026-02-27 10.00"}, {}, false},
        {"modalidade U", {"update FAT_MOVIMENTO_CAPA set MODALIDADE = 'U'"}, 0, {}, "1", lancado, {}, {}, false},
        {"sem dia do caixa", {}, 0, {}, "1", {}, {}, {k2069}, true},
        {"sem caixa", {aberto}, 0, {}, "null", {},
         abertos, {"mtError#$#[Erro 2069] Operação que envolve Caixa. Caixa [] tem que estar aberto."}, true},
        {"caixa desativado", {aberto, "update FIN_CAIXA set CAIXA_INATIVO = 'S'"}, 0, {}, "1", lancado, abertos,
         {k2638}, true},
        {"dia fechado, caixa não operacional", diaFechado, 0, {}, "1", lancado,
         {"2026-03-01 800.00", "2026-03-02 1000.00", "2026-03-03 1350.00", "2026-03-04 1450.00",
          "2026-03-05 50.00"},
         {}, false},
        {"dia fechado, nota de entrada",
         QStringList(diaFechado) << "update FAT_TIPO_TRANSACAO set TIPO = 'E'", 0, {}, "1",
         {"4001/00 2026-03-02 150.00 P"},
         {"2026-03-01 800.00", "2026-03-02 1000.00", "2026-03-03 1050.00", "2026-03-04 1150.00",
          "2026-03-05 50.00"},
         {}, false},
        {"dia fechado, caixa operacional",
         QStringList(diaFechado) << "update FIN_CAIXA set OPERACIONAL = 'S'", 0, {}, "1", {},
         fechados + QStringList{"2026-03-05 50.00"}, {k2069}, true},
        {"dia fechado, usuário sem a função 270", diaFechado, 12, {}, "1", {},
         fechados + QStringList{"2026-03-05 50.00"}, {k2069}, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        // The entry case changes the transaction kind to 'E', so every case starts again from an
        // exit invoice.
        db.exec("update FAT_TIPO_TRANSACAO set TIPO = 'S'");
        db.load(c.preparo);
        // The user is set per case; only the last case uses user 12.
        aplicacao.SetUsuario(c.usuario);
        CondicaoCaixa(c.caixa);
        // The accounting is off, so only the cash rules decide each outcome.
        Lanca(QLatin1Char('N'), false, c.testa);
        EXPECT_EQ(Caixas("TITULO || '/' || DUPLICATA || ' ' || cast(DTA_EMISSAO as varchar(10)) || ' ' ||"
                         " cast(VAL_TITULO as varchar(20)) || ' ' || PAGAR_RECEBER"),
                  c.lancamentos);
        EXPECT_EQ(Saldos(), c.saldos);
        EXPECT_EQ(mensagens, c.mensagens);
        // The error flag must agree with the messages: an inactive box still sets it, even though
        // its posting was written.
        EXPECT_EQ(m->Erro, c.erro);
    }
    // A refused day draws no number: the next posting takes 4001.
    EXPECT_EQ(db.scalar("select PROXIMO_NUMERO from GER_NUMERADOR where NUMERADOR = 'LANCA_CAIXA'").toInt(),
              4001);
}

TEST_F(LancamentoCaixa, LinhaDoLancamento)
{
    // An open day of box 1, so the posting passes the day check.
    Dia("2026-03-02", 1000.00, "N");
    CondicaoCaixa();
    Lanca();
    // On failure, the recorded messages are shown to explain why.
    ASSERT_FALSE(m->Erro) << mensagens.join('|').toStdString();
    // Title 4001 from the counter, installment 00, client 500, kind CX, charge C, authorization S
    // and status PT. Operation 300, department 4, box 1, user 3 and condition 20 come from the
    // invoice and its condition.
    EXPECT_EQ(Caixas("EMPRESA || '/' || REVENDA || '/' || TITULO || '/' || DUPLICATA || '/' || CLIENTE || '/' ||"
                     " TIPO || '/' || TIPO_COBRANCA || '/' || AUTORIZACAO || '/' || STATUS || '/' || OPERACAO ||"
                     " '/' || DEPARTAMENTO || '/' || CAIXA || '/' || USUARIO || '/' || CONDICAO"),
              QStringList({"1/1/4001/00/500/CX/C/S/PT/300/4/1/3/20"}));
    // All four dates are concatenated and each must be 2026-03-02.
    EXPECT_EQ(Caixas("cast(DTA_EMISSAO as varchar(10)) || cast(DTA_VENCIMENTO as varchar(10)) ||"
                     " cast(DTA_CONTABIL as varchar(10)) || cast(DTA_ULTIMA_ALTERACAO as varchar(10))"),
              QStringList({"2026-03-022026-03-022026-03-022026-03-02"}));
    // The client's apostrophe is data: the statement stands.
    EXPECT_EQ(Caixas("HISTORICO"), QStringList({"Ref. Nota(s) Fiscal(is): 70 Cliente: OFICINA D'ÁVILA"}));
    // The coalesce gives 'nulos' only when origin and both cross-reference columns are all null.
    EXPECT_EQ(Caixas("coalesce(ORIGEM, REFCRUZADA, REVENDA_REFCRUZADA, 'nulos')"), QStringList({"nulos"}));
    // With no PIS or COFINS base on the invoice, the PCC base is 0.00, not null.
    EXPECT_EQ(Caixas("cast(BASE_PCC as varchar(20))"), QStringList({"0.00"}));
    // The open day's balance does not move.
    EXPECT_EQ(Saldos(), QStringList({"2026-03-02 1000.00"}));
    // Workshop department: the gatehouse release of the posting.
    EXPECT_EQ(Linhas("select OPERACAO || '/' || CONTADOR || '/' || TITULO || '/' || DUPLICATA || '/' || CLIENTE ||"
                     " '/' || TIPO || '/' || VAL_PAGAMENTO || '/' || SITUACAO || '/' || REVENDA_TITULO ||"
                     " '/' || coalesce(NRO_APROVACAO, 'null') from GER_PORTARIA"),
              QStringList({"9/1/4001/00/500/CX/150.00/N/1/null"}));

    // An origin that FIN_ORIGEM knows is written; an unknown one is null.
    Limpa();
    // After `Limpa`, the box day must be recreated for this second part.
    Dia("2026-03-02", 1000.00, "N");
    db.exec("insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM) values (1, 1, 7)");
    db.exec("delete from FAT_OPERACAO_CONDICAO");
    // Two conditions, with origins 7 and 8; only 7 exists in FIN_ORIGEM.
    Condicao(1, 20, 150.00, ", CAIXA, ORIGEM", ", 1, 7");
    Condicao(2, 20, 50.00, ", CAIXA, ORIGEM", ", 1, 8");
    Carrega();
    // `LancaCaixa` handles the current condition row, so walking every row posts once per
    // condition. The titles 4001 and 4002 follow the counter in that order.
    for (m->cdsCondicoesNota->First(); !m->cdsCondicoesNota->Eof(); m->cdsCondicoesNota->Next())
        m->LancaCaixa(1, 1, 9, "INTERBASE", QLatin1Char('N'), QLatin1Char('N'), &callback, -1, false, QString());
    EXPECT_EQ(Caixas("TITULO || ' ' || coalesce(ORIGEM, 'null')"), QStringList({"4001 7", "4002 null"}));
    EXPECT_FALSE(m->Erro);
}

TEST_F(LancamentoCaixa, BasePCCPortariaEContabilidade)
{
    struct Caso
    {
        const char *nome;
        QStringList preparo;
        QString incidencia;
        const char *base;
        int portarias;
    };
    // The PCC base is condition amount × PIS base ÷ invoice total: 150 × 800 ÷ 1000 = 120.00. When
    // the PIS base is 0, the COFINS base is used: 150 × 400 ÷ 1000 = 60.00. Incidence 'N' and a
    // zero total both give 0.00; the zero total is handled without dividing. A parts department
    // ('P') writes no gatehouse release.
    const Caso casos[] = {
        {"base do PIS", {"update FAT_MOVIMENTO_CAPA set VAL_BASE_PIS_SUBTRIBUTA = 800.00"}, "S", "120.00", 1},
        {"base da COFINS sem a do PIS",
         {"update FAT_MOVIMENTO_CAPA set VAL_BASE_PIS_SUBTRIBUTA = 0, VAL_BASE_COFINS_SUBTRIBUTA = 400.00"}, "S",
         "60.00", 1},
        {"sem incidência", {"update FAT_MOVIMENTO_CAPA set VAL_BASE_PIS_SUBTRIBUTA = 800.00"}, "N", "0.00", 1},
        {"nota de total zero",
         {"update FAT_MOVIMENTO_CAPA set VAL_BASE_PIS_SUBTRIBUTA = 800.00, TOT_NOTA_FISCAL = 0"}, "S", "0.00", 1},
        {"departamento de peças: sem portaria", {"update GER_DEPARTAMENTO set IDENTIFICACAO = 'P'"}, "N", "0.00",
         0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        // The invoice's bases, its total of 1000.00 and the workshop department are reset before
        // each case's own changes.
        db.load({"update FAT_MOVIMENTO_CAPA set VAL_BASE_PIS_SUBTRIBUTA = null, VAL_BASE_COFINS_SUBTRIBUTA = null,"
                 " TOT_NOTA_FISCAL = 1000.00",
                 "update GER_DEPARTAMENTO set IDENTIFICACAO = 'O'"});
        db.load(c.preparo);
        Dia("2026-03-02", 1000.00, "N");
        CondicaoCaixa();
        Carrega();
        // The incidence is set on the module directly, after loading and before the call that
        // reads it.
        m->incide_pis_st = c.incidencia;
        m->LancaCaixa(1, 1, 9, "INTERBASE", QLatin1Char('N'), QLatin1Char('N'), &callback, -1, false, QString());
        EXPECT_EQ(Caixas("cast(BASE_PCC as varchar(20))"), QStringList({c.base}));
        EXPECT_EQ(db.scalar("select count(*) from GER_PORTARIA").toInt(), c.portarias);
        EXPECT_FALSE(m->Erro);
    }

    // With the accounting: the cross reference on the row, then the posting.
    fakes::ContabilFake contabil;
    // The accounting fake takes the calls that `contabiliza` = true makes.
    fakes::InstalaFake instala(contabil);
    // The cross-reference number the fake answers, which must land on the cash row as dealership
    // 1, number 55.
    contabil.refCruzada = 55;
    // With no automatic return type the posting kind is "L"; with type 2 it is "AD".
    for (int tipoDevolucao : {0, 2}) {
        SCOPED_TRACE(tipoDevolucao);
        Limpa();
        contabil.chamadas.clear();
        db.exec(tipoDevolucao ? QStringLiteral("update FIN_PARAMETRO set TIPO_DEVOLUCAO_AUTOMATICA = 2")
                              : QStringLiteral("update FIN_PARAMETRO set TIPO_DEVOLUCAO_AUTOMATICA = null"));
        Dia("2026-03-02", 1000.00, "N");
        CondicaoCaixa();
        Lanca(QLatin1Char('N'), true);
        EXPECT_FALSE(m->Erro);
        EXPECT_EQ(Caixas("REVENDA_REFCRUZADA || '/' || REFCRUZADA"), QStringList({"1/55"}));
        QStringList chamadas;
        // Context calls are dropped, leaving only the lookup and the posting, in order.
        for (const QString &ch : contabil.chamadas)
            if (!ch.startsWith("AtualizaTAplicacao"))
                chamadas << ch;
        ASSERT_EQ(chamadas.size(), 2);
        // The lookup is for dealership 1 with no title and no installment (-1, -1), kind CX, "LC",
        // "C", side R for a receipt.
        EXPECT_EQ(chamadas[0], "BuscaRefCruzada(1,1,1,-1,-1,CX,LC,C,cb,T,R,0)");
        EXPECT_TRUE(chamadas[1].startsWith(QStringLiteral("LancaContabilidade(") +
                                           (tipoDevolucao ? "AD" : "L") + ",con,1,1,300,300,3,cb,null,"))
            << chamadas[1].toStdString();
        // The posting ends with installment 00 and title 4001, the cash row's own keys.
        EXPECT_TRUE(chamadas[1].endsWith(",0,00,0,4001,0)")) << chamadas[1].toStdString();
    }

    // No cross reference: nothing written, the run fails.
    Limpa();
    // The fake is set so that no cross reference comes back.
    contabil.origemRecusada = -1;
    Dia("2026-03-02", 1000.00, "N");
    CondicaoCaixa();
    Lanca(QLatin1Char('N'), true);
    EXPECT_TRUE(m->Erro);
    // Nothing was inserted: neither the cash row nor, below, the gatehouse release.
    EXPECT_TRUE(Caixas("TITULO").isEmpty());
    EXPECT_EQ(db.scalar("select count(*) from GER_PORTARIA").toInt(), 0);

    // A refused accounting posting fails the run after the row.
    Limpa();
    // This time the cross reference is found, but the accounting posting itself is refused.
    contabil.origemRecusada = -2;
    contabil.resultado = false;
    Dia("2026-03-02", 1000.00, "N");
    CondicaoCaixa();
    Lanca(QLatin1Char('N'), true);
    EXPECT_TRUE(m->Erro);
    // The cash row is already written when the posting fails, so it remains.
    EXPECT_EQ(Caixas("TITULO"), QStringList({"4001"}));
}

TEST_F(LancamentoCaixa, EstornoDoCancelamento)
{
    // Launched cash title 3999 is worth 150.00 on box 1, and is what the cancellation reverses.
    db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO,"
            " PAGAR_RECEBER, STATUS, OPERACAO, CAIXA, DTA_EMISSAO) values (1, 1, 3999, '00', 500, 'CX', 150.00,"
            " 'P', 'PT', 300, 1, '2026-03-02')");
    struct Caso
    {
        const char *lado;
        const char *estorno;
    };
    // Side P is reversed as R, and R as P. Any other side, such as X, is reversed as R.
    for (const Caso &c : {Caso{"P", "R"}, Caso{"R", "P"}, Caso{"X", "R"}}) {
        SCOPED_TRACE(c.lado);
        db.exec("delete from FIN_TITULO where TITULO <> 3999");
        db.exec("delete from FIN_SALDO_CAIXA");
        db.exec("update GER_NUMERADOR set PROXIMO_NUMERO = 4001 where NUMERADOR = 'LANCA_CAIXA'");
        // The update has no filter, but only title 3999 is left, so only its side changes.
        db.exec(QStringLiteral("update FIN_TITULO set PAGAR_RECEBER = '") + c.lado + "'");
        m->Erro = false;
        // The processing date, not the invoice's, dates the reversal and its
        // day check.
        db.exec("update FAT_MOVIMENTO_CAPA set DTA_ENTRADA_SAIDA = '2026-02-20'");
        Dia("2026-03-02", 1000.00, "N");
        CondicaoCaixa();
        Carrega();
        // The launched titles are loaded the way the cancellation loads them: every CX row.
        m->sdsTitulosLancados->SetCommandText("select * from FIN_TITULO where TIPO = 'CX'");
        m->CopiaParaClientDataSet(m->sdsTitulosLancados, m->cdsTitulosLancados);
        // Mode 'C' reverses each launched title under the next number, 4001, at the same amount.
        m->LancaCaixa(1, 1, 9, "INTERBASE", QLatin1Char('C'), QLatin1Char('N'), &callback, -1, false, QString());
        EXPECT_FALSE(m->Erro) << mensagens.join('|').toStdString();
        EXPECT_EQ(Caixas("TITULO || ' ' || PAGAR_RECEBER || ' ' || cast(VAL_TITULO as varchar(20)) || ' ' ||"
                         " cast(DTA_EMISSAO as varchar(10))"),
                  QStringList({QStringLiteral("3999 ") + c.lado + " 150.00 2026-03-02",
                               QStringLiteral("4001 ") + c.estorno + " 150.00 2026-03-02"}));
        // The reversal's history carries "Cancelamento" before the invoice reference.
        EXPECT_EQ(Caixas("HISTORICO").last(),
                  "Ref. Cancelamento Nota(s) Fiscal(is): 70 Cliente: OFICINA D'ÁVILA");
    }
}

TEST_F(LancamentoCaixa, OperacaoFinanceira)
{
    // Each call draws the next operation number, 9001 and then 9002. User -1 is stored as null.
    EXPECT_EQ(m->GravaOperacaoFinanceira(1, 1, &callback, EncodeDate(2026, 3, 2), 12, "INTERBASE"), 9001);
    EXPECT_EQ(m->GravaOperacaoFinanceira(1, 1, &callback, EncodeDate(2026, 3, 3), -1, "INTERBASE"), 9002);
    EXPECT_EQ(Linhas("select EMPRESA || '/' || REVENDA || '/' || OPERACAO || '/' ||"
                     " cast(DTA_OPERACAO as varchar(10)) || '/' || DES_OPERACAO || '/' ||"
                     " coalesce(USUARIO, 'null') from GER_OPERACAO order by OPERACAO"),
              QStringList({"1/1/9001/2026-03-02/Operacao Financeira/12",
                           "1/1/9002/2026-03-03/Operacao Financeira/null"}));
    EXPECT_FALSE(m->Erro);

    // A refused insert fails the run; the number drawn is still answered.
    db.exec("alter table GER_OPERACAO add constraint CK_TESTE_OPERACAO check (OPERACAO < 9003)");
    // 9003 is returned even though no row with it exists; the error flag is the only sign of the
    // failure.
    EXPECT_EQ(m->GravaOperacaoFinanceira(1, 1, &callback, EncodeDate(2026, 3, 2), 12, "INTERBASE"), 9003);
    EXPECT_TRUE(m->Erro);
    EXPECT_EQ(db.scalar("select count(*) from GER_OPERACAO").toInt(), 2);
}

TEST_F(LancamentoCaixa, SaldosPosterioresDoCaixa)
{
    Dia("2026-03-01", 100.00, "S");
    Dia("2026-03-02", 200.00, "S");
    Dia("2026-03-03", 300.00, "N");
    // Subtracting 25.50 from 01/03 leaves 01/03 itself at 100.00. The later days drop: 200 →
    // 174.50 and 300 → 274.50.
    EXPECT_TRUE(m->AtualizaSaldoCaixa(1, 1, -25.50, EncodeDate(2026, 3, 1), 1));
    EXPECT_EQ(Saldos(), QStringList({"2026-03-01 100.00", "2026-03-02 174.50", "2026-03-03 274.50"}));
    EXPECT_FALSE(m->Erro);

    bool transporta = true;
    // 03/03 is an open day, so the box is open and there is no carry forward.
    EXPECT_TRUE(m->CaixaAberto(1, 1, transporta, EncodeDate(2026, 3, 3), "INTERBASE", 1));
    EXPECT_FALSE(transporta);
    // 02/03 is closed but later days exist, so the box still counts as open with `transporta` set.
    EXPECT_TRUE(m->CaixaAberto(1, 1, transporta, EncodeDate(2026, 3, 2), "INTERBASE", 1));
    EXPECT_TRUE(transporta);
    // There is no row for 04/03, so the box is not open and `transporta` is cleared.
    EXPECT_FALSE(m->CaixaAberto(1, 1, transporta, EncodeDate(2026, 3, 4), "INTERBASE", 1));
    EXPECT_FALSE(transporta);
    // Box 2 has no days in this fixture, so it is refused.
    EXPECT_FALSE(m->CaixaAberto(1, 1, transporta, EncodeDate(2026, 3, 3), "INTERBASE", 2));
}

} // namespace

// ---- postings of launched titles and payments ----------------------------------------
// Operation 300, processing date 05/03/2026, user 12, box 2 open that day;
// the launched title and the payment come as the cancellation loads them.
namespace {

// The apostrophe is doubled because the name is pasted into SQL literals. The stored histories
// show a single one.
const char *const kNome = "CLIENTE D''ÁVILA";

class LancamentoOrigem : public LancamentoCaixa
{
protected:
    void SetUp() override
    {
        LancamentoCaixa::SetUp();
        // The processing date and the module date both move to 05/03/2026, the open day of box 2.
        aplicacao.SetDataProcessamento(EncodeDate(2026, 3, 5));
        m->DataAtual = EncodeDate(2026, 3, 5);
        // Box 2 is operational and active, with an open day of 700.00 on 05/03.
        db.load({"insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA, OPERACIONAL, CAIXA_INATIVO)"
                 " values (1, 1, 2, 'CAIXA 2', 'S', 'N')",
                 "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
                 " values (1, 1, 2, '2026-03-05', 700.00, 'N')"});
    }
    // The launched title: kind, side, status, number, installment, amount,
    // origin; client 600, box 2.
    void Lancado(const QString &tipo, const QString &lado, const QString &status, int titulo,
                 const QString &duplicata, double valor, const QString &cliente = "600")
    {
        // A one-row select from RDB$DATABASE. The casts give each column the type a launched title
        // would have.
        m->sdsTitulosLancados->SetCommandText(
            "select cast('" + tipo + "' as varchar(2)) as TIPO, cast(" + QString::number(valor, 'f', 2) +
            " as numeric(15,2)) as VAL_TITULO, cast('" + lado + "' as char(1)) as PAGAR_RECEBER, cast('" + status +
            "' as varchar(2)) as STATUS, cast(" + QString::number(titulo) +
            " as numeric(15,0)) as TITULO, cast('" + duplicata + "' as varchar(3)) as DUPLICATA, cast(" + cliente +
            " as integer) as CLIENTE, cast('" + kNome + "' as varchar(60)) as NOME, cast(2 as integer) as CAIXA,"
            " cast(null as integer) as DEPARTAMENTO, cast(4 as integer) as ORIGEM from RDB$DATABASE");
        // `LancaCaixa` reads the client dataset, so the select is copied into it.
        m->CopiaParaClientDataSet(m->sdsTitulosLancados, m->cdsTitulosLancados);
    }
    // The payment: its columns as "value as NAME" pieces beyond the key.
    void Pagamento(int titulo, const QString &duplicata, const QString &colunas)
    {
        // Extra payment columns come in `colunas` as ", value as NAME" pieces appended after the
        // key.
        m->sdsPagamentos->SetCommandText(
            "select cast(" + QString::number(titulo) + " as numeric(15,0)) as TITULO, cast('" + duplicata +
            "' as varchar(3)) as DUPLICATA, cast(600 as integer) as CLIENTE, cast('" + kNome +
            "' as varchar(60)) as NOME, cast(2 as integer) as CAIXA" + colunas + " from RDB$DATABASE");
        m->CopiaParaClientDataSet(m->sdsPagamentos, m->cdsPagamentos);
    }
    void LancaOrigem(char modo, const QString &testa = QString())
    {
        // Operation 300, origin 'T' and user 12 are fixed; the mode and the box-test text vary.
        m->LancaCaixa(1, 1, 300, "INTERBASE", QLatin1Char(modo), QLatin1Char('T'), &callback, 12, false, testa);
    }
    void LimpaOrigem()
    {
        // Clears postings, operations, origins, the three FIN_PARAMETRO flags and box states, and
        // resets the cash counter to 4001.
        db.load({"delete from FIN_TITULO", "delete from GER_OPERACAO", "delete from FIN_ORIGEM",
                 "update FIN_PARAMETRO set ORIGEM_CAIXABANCO = null, VLR_LIQUIDO_TITULOREC = null,"
                 " VLR_LIQ_CONTRIRETIDAS = null",
                 "update FIN_CAIXA set CAIXA_INATIVO = 'N'",
                 "update GER_NUMERADOR set PROXIMO_NUMERO = 4001 where NUMERADOR = 'LANCA_CAIXA'"});
        m->Erro = false;
        mensagens.clear();
    }
};

// The amounts of payment 'P' on a receivable and a payable.
const QString kValoresPagamento =
    ", cast(100.00 as numeric(15,2)) as VAL_PAGAMENTO, cast(5.00 as numeric(15,2)) as VAL_ACRESCIMO,"
    " cast(2.00 as numeric(15,2)) as VAL_MULTA, cast(10.00 as numeric(15,2)) as VAL_FLOOR_PLAN,"
    " cast(3.00 as numeric(15,2)) as VAL_DESCONTO, cast(1.00 as numeric(15,2)) as VAL_BONUS,"
    " cast(4.00 as numeric(15,2)) as VAL_HOLD_BACK, cast(6.00 as numeric(15,2)) as VAL_CONTRIBUICAO,"
    " cast(2.00 as numeric(15,2)) as VAL_CONTRIB_RETIDAS";

} // namespace

TEST_F(LancamentoOrigem, LadoHistoricoEValorPorModo)
{
    struct Caso
    {
        const char *nome;
        char modo;
        std::function<void()> fonte;
        QStringList preparo;
        const char *linha;  // PAGAR_RECEBER VAL_TITULO ORIGEM | HISTORICO
    };
    // Mode A on an emitted advance pays out (side P); on a cancelled one it takes in (side R).
    // Excluding a cheque return adds the fee: 500 + 12 = 512. The payments compute 100 + 5 + 2 − 3
    // − 1 = 103; retained contributions subtract 2, giving 101. A payable without an origin row
    // adds floor plan 10, hold back 4 and contribution 6, giving 123. An origin that leaves floor
    // plan out gives 113; it is written only with ORIGEM_CAIXABANCO = 'S', and the cheque number
    // follows "\r". Reversing −80 posts 80 on side R.
    const Caso casos[] = {
        {"adiantamento emitido", 'A', [&] { Lancado("AD", "R", "EM", 6, "00", 1000.00); }, {},
         "P 1000.00 null|Ref. Adiantamento: 6 Cliente:CLIENTE D'ÁVILA"},
        {"adiantamento cancelado", 'A', [&] { Lancado("AD", "R", "CA", 6, "00", 1000.00); }, {},
         "R 1000.00 null|Ref. Adiantamento: 6 Cliente:CLIENTE D'ÁVILA"},
        {"exclusão de devolução de cheque", 'V',
         [&] {
             Lancado("CH", "R", "CD", 123456, "01", 500.00);
             Pagamento(123456, "01", ", cast(500.00 as numeric(15,2)) as VAL_DEVOLUCAO,"
                                     " cast(12.00 as numeric(15,2)) as VAL_TAXA");
         },
         {}, "R 512.00 null|Ref. Exclusão de Devolução de Cheque: 123456 Cliente:CLIENTE D'ÁVILA"},
        {"devolução de cheque", 'V',
         [&] {
             Lancado("CH", "R", "EM", 123456, "01", 500.00);
             Pagamento(123456, "01", ", cast(500.00 as numeric(15,2)) as VAL_DEVOLUCAO,"
                                     " cast(null as numeric(15,2)) as VAL_TAXA");
         },
         {}, "P 500.00 null|Ref. Devolução de Cheque: 123456 Cliente:CLIENTE D'ÁVILA"},
        {"recebimento, valor líquido", 'P',
         [&] {
             Lancado("CR", "R", "PP", 5001, "01", 1000.00);
             Pagamento(5001, "01", kValoresPagamento);
         },
         {"update FIN_PARAMETRO set VLR_LIQUIDO_TITULOREC = 'S'"},
         "R 113.00 null|Ref. Recebimento Titulo(CR)5001-01 Cliente: CLIENTE D'ÁVILA"},
        {"recebimento, sem parâmetros", 'P',
         [&] {
             Lancado("CR", "R", "PP", 5001, "01", 1000.00);
             Pagamento(5001, "01", kValoresPagamento);
         },
         {"delete from FIN_PARAMETRO"}, "R 103.00 null|Ref. Recebimento Titulo(CR)5001-01 Cliente: CLIENTE D'ÁVILA"},
        {"recebimento, contribuições retidas", 'P',
         [&] {
             Lancado("CR", "R", "PP", 5001, "01", 1000.00);
             Pagamento(5001, "01", kValoresPagamento);
         },
         {"update FIN_PARAMETRO set VLR_LIQUIDO_TITULOREC = 'N', VLR_LIQ_CONTRIRETIDAS = 'S'"},
         "R 101.00 null|Ref. Recebimento Titulo(CR)5001-01 Cliente: CLIENTE D'ÁVILA"},
        {"pagamento sem origem cadastrada", 'P',
         [&] {
             Lancado("CP", "P", "PP", 3001, "01", 1000.00);
             Pagamento(3001, "01", kValoresPagamento);
         },
         {}, "P 123.00 null|Ref. Pagto Titulo(CP)3001-01 Fornecedor: CLIENTE D'ÁVILA"},
        {"pagamento, origem sem floor plan, com origem no caixa", 'P',
         [&] {
             Lancado("CP", "P", "PP", 3001, "01", 1000.00);
             Pagamento(3001, "01", kValoresPagamento + ", cast(555 as integer) as NRO_CHEQUE");
         },
         {"insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM, CONSIDERAR_VAL_HOLD_BACK, CONSIDERAR_VAL_FLOOR_PLAN,"
          " CONSIDERAR_VAL_CONTRIBUICAO) values (1, 1, 4, 'S', 'N', 'S')",
          "update FIN_PARAMETRO set ORIGEM_CAIXABANCO = 'S'"},
         "P 113.00 4|Ref. Pagto Titulo(CP)3001-01 Fornecedor: CLIENTE D'ÁVILA\rCheque nr. 555"},
        {"acréscimo nulo", 'P',
         [&] {
             Lancado("CP", "P", "PP", 3001, "01", 1000.00);
             Pagamento(3001, "01", ", cast(100.00 as numeric(15,2)) as VAL_PAGAMENTO,"
                                   " cast(null as numeric(15,2)) as VAL_ACRESCIMO");
         },
         {}, "P 100.00 null|Ref. Pagto Titulo(CP)3001-01 Fornecedor: CLIENTE D'ÁVILA"},
        {"estorno de pagamento", 'E',
         [&] {
             Lancado("CP", "P", "PP", 3001, "01", 1000.00);
             Pagamento(3001, "01", ", cast(-80.00 as numeric(15,2)) as VAL_PAGAMENTO");
         },
         {}, "R 80.00 null|Ref. Estorno Titulo: 3001-01 Fornecedor: CLIENTE D'ÁVILA"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        LimpaOrigem();
        // Every case starts with a parameter row for company 1, dealership 1, since one case
        // deletes it.
        db.exec("merge into FIN_PARAMETRO P using RDB$DATABASE on P.EMPRESA = 1 and P.REVENDA = 1"
                " when not matched then insert (EMPRESA, REVENDA) values (1, 1)");
        db.load(c.preparo);
        // Loads this case's launched title and, where it has one, the payment.
        c.fonte();
        LancaOrigem(c.modo);
        EXPECT_FALSE(m->Erro) << mensagens.join('|').toStdString();
        EXPECT_EQ(Caixas("PAGAR_RECEBER || ' ' || cast(VAL_TITULO as varchar(20)) || ' ' || coalesce(ORIGEM, 'null')"
                         " || '|' || HISTORICO"),
                  QStringList({QString::fromUtf8(c.linha)}));
        // Every case writes title 4001/00 for dealership 1, client 600, operation 300, box 2, user
        // 12, status PT and the processing date. Condition and department are null.
        EXPECT_EQ(Caixas("TITULO || '/' || DUPLICATA || '/' || REVENDA || '/' || CLIENTE || '/' || OPERACAO || '/' ||"
                         " CAIXA || '/' || USUARIO || '/' || STATUS || '/' || cast(DTA_EMISSAO as varchar(10)) ||"
                         " '/' || coalesce(CONDICAO, DEPARTAMENTO, 'null')"),
                  QStringList({"4001/00/1/600/300/2/12/PT/2026-03-05/null"}));
    }
}

TEST_F(LancamentoOrigem, EstornoEmOutraRevenda)
{
    // Dealership 2 has its own box 2, an open day, and counters starting at 7001 and 8001.
    db.load({"insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA, OPERACIONAL, CAIXA_INATIVO)"
             " values (1, 2, 2, 'CAIXA 2 DA REVENDA 2', 'S', 'N')",
             "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
             " values (1, 2, 2, '2026-03-05', 10.00, 'N')",
             "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
             " values (1, 2, 'LANCA_CAIXA', 'FIN_TITULO', 7001)",
             "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
             " values (1, 2, 'OPERACAO', 'GER_OPERACAO', 8001)"});
    Lancado("CP", "P", "PP", 3001, "01", 1000.00);
    // REVENDA_LANCAMENTO 2 sends the reversal to dealership 2.
    Pagamento(3001, "01", ", cast(-80.00 as numeric(15,2)) as VAL_PAGAMENTO, cast(2 as integer) as REVENDA_LANCAMENTO");
    LancaOrigem('E');
    EXPECT_FALSE(m->Erro) << mensagens.join('|').toStdString();
    // The operation is drawn from dealership 2's counter and dated by the processing date.
    EXPECT_EQ(Linhas("select EMPRESA || '/' || REVENDA || '/' || OPERACAO || '/' || cast(DTA_OPERACAO as varchar(10))"
                     " || '/' || DES_OPERACAO || '/' || USUARIO from GER_OPERACAO"),
              QStringList({"1/2/8001/2026-03-05/Operacao Financeira/12"}));
    // Cash title 7001 is written under operation 8001, reversing −80 as R 80.00.
    EXPECT_EQ(Caixas("REVENDA || '/' || TITULO || '/' || OPERACAO || '/' || PAGAR_RECEBER || '/' ||"
                     " cast(VAL_TITULO as varchar(20))"),
              QStringList({"2/7001/8001/R/80.00"}));
    // Dealership 1's counter is untouched.
    EXPECT_EQ(db.scalar("select PROXIMO_NUMERO from GER_NUMERADOR where REVENDA = 1 and NUMERADOR = 'LANCA_CAIXA'")
                  .toInt(),
              4001);
}

TEST_F(LancamentoOrigem, CaixaDaOrigemRecusado)
{
    // The payment's box deactivated: the run fails, the posting is written.
    Lancado("CP", "P", "PP", 3001, "01", 1000.00);
    Pagamento(3001, "01", ", cast(100.00 as numeric(15,2)) as VAL_PAGAMENTO");
    // Only box 2 is made inactive.
    db.exec("update FIN_CAIXA set CAIXA_INATIVO = 'S' where CAIXA = 2");
    LancaOrigem('P');
    EXPECT_TRUE(m->Erro);
    EXPECT_EQ(mensagens, QStringList({"mtError#$#[Erro 2638] Caixa [2] está desativado."}));
    // The posting is still written, under title 4001.
    EXPECT_EQ(Caixas("TITULO"), QStringList({"4001"}));

    // Mode 'A' on a closed day of the operational box 2: refused, nothing written.
    LimpaOrigem();
    // Box 2 is operational, so a closed day is refused instead of carried forward.
    db.exec("update FIN_SALDO_CAIXA set DIA_ENCERRADO = 'S' where CAIXA = 2");
    Lancado("AD", "R", "EM", 6, "00", 1000.00);
    LancaOrigem('A');
    EXPECT_TRUE(m->Erro);
    EXPECT_EQ(mensagens,
              QStringList({"mtError#$#[Erro 2069] Operação que envolve Caixa. Caixa [2] tem que estar aberto."}));
    // The refused day leaves no cash row.
    EXPECT_TRUE(Caixas("TITULO").isEmpty());

    // A source without client: the insert is refused.
    LimpaOrigem();
    db.exec("update FIN_SALDO_CAIXA set DIA_ENCERRADO = 'N' where CAIXA = 2");
    // The client is passed as SQL "null", so the source row has a null client.
    Lancado("AD", "R", "EM", 6, "00", 1000.00, "null");
    LancaOrigem('A');
    EXPECT_TRUE(m->Erro);
    // Nothing is inserted when the client is null.
    EXPECT_TRUE(Caixas("TITULO").isEmpty());
}
