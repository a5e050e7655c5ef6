// The companion libraries of the financial integration: what the unit's
// bridges hand each library, in order (recording fakes), the default
// libraries' writes on a Firebird copy (cross references, accounting
// postings, advances, cash postings, bonus data), and the cross-reference
// placeholders of a title statement.
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "fin_apoio.h"
#include "platform/companion/TaviraFinanceiro01.h"
#include "platform/companion/TaviraIntegracaoContabil01.h"
#include "platform/companion/TaviraVeiculoCompartilhado01.h"
#include "platform/rtl/Exceptions.h"
#include "server/udmGeralServer.h"
#include "support/FakesFinanceiro.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using Bibliotecas = SessaoFinanceira;

// ---- the bridges ----------------------------------------------------------------

TEST_F(Bibliotecas, RefCruzadaEntregaContextoConexaoCompartilhadaEArgumentosEmOrdem)
{
    // The calls the bridge makes are read back from this fake's `chamadas` and `conexoes` lists.
    // The test fails if the bridge adds a call, drops one or changes their order.
    fakes::ContabilFake contabil;
    fakes::InstalaFake guarda(contabil);
    // `revenda` and `texto` are out-arguments. They start at 0 and empty, so the checks below show
    // the bridge filled them in.
    int revenda = 0;
    QString texto;
    // The arguments must reach the library in the order the second logged call shows. In that log
    // the callback appears as "cb", `true` as "T", and a trailing 0 appears that the caller never
    // passed.
    const int ref =
        BuscaRefCruzada(1, 1, -1, 7, 3, "CP", "LC", "S", revenda, texto, &callback, true, "P");

    // The context call comes first. It carries company 1, dealership 1, user 0 and the connection.
    // The lookup comes second. Reordering the bridge, or letting it skip the context call, breaks
    // this check.
    EXPECT_EQ(contabil.chamadas,
              QStringList({"AtualizaTAplicacaoIntegracaoContabil01(E1,R1,U0,con,0)",
                           "BuscaRefCruzada(1,1,-1,7,3,CP,LC,S,cb,T,P,0)"}));
    // Exactly one connection is handed over, and it must be the session's shared one. A bridge
    // that opened its own connection would fail here.
    ASSERT_EQ(contabil.conexoes.size(), 1);
    EXPECT_EQ(contabil.conexoes[0], Compartilhada());
    // The return value and both out-arguments come back from the fake: number 42, dealership 1,
    // and the number again as the text "42".
    EXPECT_EQ(ref, 42);
    EXPECT_EQ(revenda, 1);
    EXPECT_EQ(texto, "42");
}

TEST_F(Bibliotecas, ContabilidadeConverteATextoDaDataAntesDaChamada)
{
    // Each case pairs the date text the bridge is given with the TDateTime value the library must
    // receive.
    struct Caso
    {
        const char *data;
        rtl::TDateTime esperada;
    };
    // Both "0" and the empty text must reach the library as 0. A text with a time of day keeps its
    // time: 14:30:00 is carried into the value.
    const Caso casos[] = {
        {"10/03/2025", rtl::EncodeDate(2025, 3, 10)},
        {"10/03/2025 14:30:00", rtl::EncodeDateTime(2025, 3, 10, 14, 30, 0, 0)},
        {"0", 0},
        {"", 0},
    };
    // A fresh fake is made for each case, so `datas` and `chamadas` hold only that case's calls.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.data);
        fakes::ContabilFake contabil;
        fakes::InstalaFake guarda(contabil);
        EXPECT_TRUE(LancaContabilidade("L", Compartilhada(), 555, 1, 555, 556, 0, &callback,
                                       "null", c.data, 0, "01", 0, "1001"));
        // The converted date is checked as a number on the fake. The call text's date part sits
        // between the prefix and suffix that are checked below, and is left unchecked.
        ASSERT_EQ(contabil.datas.size(), 1);
        EXPECT_DOUBLE_EQ(contabil.datas[0], c.esperada);
        ASSERT_EQ(contabil.chamadas.size(), 2);
        EXPECT_EQ(contabil.chamadas[0], "AtualizaTAplicacaoIntegracaoContabil01(E1,R1,U0,con,0)");
        // Only the start and the end of the logged call are fixed. The middle holds the converted
        // date, whose text form this test does not pin down.
        EXPECT_TRUE(contabil.chamadas[1].startsWith("LancaContabilidade(L,con,555,1,555,556,0,cb,null,"));
        EXPECT_TRUE(contabil.chamadas[1].endsWith(",0,01,0,1001,0)"));
        EXPECT_EQ(contabil.conexoes[0], Compartilhada());
    }
}

TEST_F(Bibliotecas, ContabilidadeRecusaDataInvalidaSemChamarABiblioteca)
{
    fakes::ContabilFake contabil;
    fakes::InstalaFake guarda(contabil);
    // "31/02/2025" names a day February does not have. The conversion must throw EConvertError
    // before anything else happens.
    try {
        LancaContabilidade("L", Compartilhada(), 1, 1, 555, 555, 0, &callback, "null",
                           "31/02/2025", 0, "01", 0, "1001");
        // Reached only if no exception was thrown.
        FAIL() << "a data inválida passou";
    } catch (const rtl::EConvertError &e) {
        // The error message must quote the rejected text, so the user can see which date failed.
        EXPECT_TRUE(e.Message().contains("31/02/2025")) << e.Message().toStdString();
    }
    // Not even the context call was made. This proves the date is converted before any call into
    // the library.
    EXPECT_TRUE(contabil.chamadas.isEmpty());
}

TEST_F(Bibliotecas, PontesDoVeiculoNaoFazemChamadaDeContextoEPassamASessaoPorUltimo)
{
    fakes::ContabilFake contabil;
    fakes::VeiculoFake veiculo;
    // The bridges must hand back the vehicle fake's canned bonus text and reference unchanged.
    veiculo.bonus = "1;G1;C1;10";
    veiculo.referencia = 45000;
    // Both fakes are installed. The empty `contabil` log below can then prove the vehicle bridges
    // make no accounting context call.
    fakes::InstalaFake g1(contabil), g2(veiculo);

    EXPECT_EQ(LerVeiculo(1, "77", false), 1);
    QString bonus;
    BuscaDadosBonus(bonus, "77", "9BWZZZ", "10", "2", "PCT", "01/02/2025", "03/03/2025", 1, 2024,
                    2025, 4, "G1", 4);
    EXPECT_EQ(bonus, "1;G1;C1;10");
    // The answer must be the fake's 45000, not the 45700 passed in, which shows the value comes
    // from the library.
    EXPECT_EQ(BuscaReferencia("77", "5", 1, 3, 45700), 45000);

    EXPECT_TRUE(contabil.chamadas.isEmpty());
    // Each vehicle call is logged with a trailing 0 the caller did not pass, appended as the last
    // argument. The boolean false shows as "F".
    EXPECT_EQ(veiculo.chamadas,
              QStringList({"LerVeiculo(1,77,F,0)",
                           "BuscaDadosBonus(77,9BWZZZ,10,2,PCT,01/02/2025,03/03/2025,1,2024,2025,4,G1,4,0)",
                           "BuscaReferencia(77,5,1,3,45700,0)"}));
}

// ---- the default accounting library --------------------------------------------

TEST_F(Bibliotecas, RefCruzadaPadraoUmNumeroPorConjuntoDeEntradas)
{
    int revenda = 0;
    QString texto;
    // No fake is installed here, so the default library runs against the Firebird copy. The first
    // call for a set of inputs creates a new positive number.
    const int a = BuscaRefCruzada(1, 1, -1, 7, 3, "CP", "LC", "S", revenda, texto, &callback,
                                  true, "P");
    EXPECT_GT(a, 0);
    EXPECT_EQ(revenda, 1);
    EXPECT_EQ(texto, QString::number(a));

    // `revenda` is reset so the next check proves the repeated call fills it in again.
    revenda = 0;
    // The same inputs give back the same number. The lookup finds the existing set instead of
    // adding a row.
    EXPECT_EQ(BuscaRefCruzada(1, 1, -1, 7, 3, "CP", "LC", "S", revenda, texto, &callback, true, "P"),
              a);
    EXPECT_EQ(revenda, 1);

    // Changing only "LC" to "PG" makes a different set, which gets its own number.
    const int pagamento =
        BuscaRefCruzada(1, 1, -1, 7, 3, "CP", "PG", "S", revenda, texto, &callback, true, "P");
    EXPECT_NE(pagamento, a);
    EXPECT_GT(pagamento, 0);
    // No side at all is a set of its own, and found again.
    const int semLado =
        BuscaRefCruzada(1, 1, -1, 7, 3, "CP", "LC", "S", revenda, texto, &callback, true, "");
    EXPECT_NE(semLado, a);
    EXPECT_EQ(BuscaRefCruzada(1, 1, -1, 7, 3, "CP", "LC", "S", revenda, texto, &callback, true, ""),
              semLado);
    // Three distinct sets were used: LC with side P, PG with side P, and LC with no side. That
    // gives exactly three rows; the repeated calls added none.
    EXPECT_EQ(Conta("select count(*) from CTB_REFCRUZADA"), 3);
}

TEST_F(Bibliotecas, RefCruzadaPadraoEscreveNaTransacaoDoChamador)
{
    // The transaction is begun on the shared connection before the call. The rollback below must
    // undo both the row and the counter, which proves the library wrote inside the caller's
    // transaction.
    TDBXTransaction *tr = Compartilhada()->BeginTransaction();
    int revenda = 0;
    QString texto;
    EXPECT_GT(BuscaRefCruzada(1, 1, -1, -1, -1, "AD", "LC", "C", revenda, texto, &callback, true,
                              "P"),
              0);
    Compartilhada()->RollbackFreeAndNil(tr);
    EXPECT_EQ(Conta("select count(*) from CTB_REFCRUZADA"), 0);
    // No numerator row is left behind either, so the number drawn was rolled back too.
    EXPECT_EQ(Conta("select count(*) from GER_NUMERADOR where TABELA = 'CTB_REFCRUZADA'"), 0);
}

TEST_F(Bibliotecas, RefCruzadaPadraoMenosUmQuandoOBancoFalha)
{
    // With the table dropped, the library's statements on it fail.
    db.exec("drop table CTB_REFCRUZADA");
    // The values 9 and "x" must be cleared on failure. A caller then never reads stale results
    // next to a -1.
    int revenda = 9;
    QString texto = "x";
    // A failure answers -1, with dealership 0 and empty text, instead of throwing.
    EXPECT_EQ(BuscaRefCruzada(1, 1, -1, 7, 3, "CP", "LC", "S", revenda, texto, &callback, true, "P"),
              -1);
    EXPECT_EQ(revenda, 0);
    EXPECT_TRUE(texto.isEmpty());
}

class ContabilidadePadrao : public SessaoFinanceira
{
protected:
    void SetUp() override
    {
        // The base SetUp opens the session before the accounting flag and the titles are added.
        SessaoFinanceira::SetUp();
        // conexao.dat's [LANCAMENTOS_CONTABEIS]=S: the library writes entries.
        aplicacao.SetLancamentosContabeis(true);
        // Operation 555: payable 1001 in two installments; another operation
        // beside it.
        db.load({"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                 " OPERACAO, VAL_TITULO) values (1, 1, 1001, '01', 30, 'CP', 555, 500.00)",
                 "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                 " OPERACAO, VAL_TITULO) values (1, 1, 1001, '02', 30, 'CP', 555, 300.00)",
                 "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                 " OPERACAO, VAL_TITULO) values (1, 1, 1002, '01', 30, 'CP', 556, 70.00)"});
    }

    // One CTB_LANCAMENTO row, holding only the columns these tests check. `documento` is kept as a
    // QVariant so a null can be told apart from 0.
    struct Lancamento
    {
        int anoMes = 0, lancamento = 0, operacao = 0, revendaOperacao = 0, usuario = 0;
        QVariant documento;
        double valor = 0;
        QString historico, origem, tipo;
    };
    // Returns the rows of company 1, dealership 1 in posting order. `origem` is trimmed so a
    // padded value compares equal to "T".
    QList<Lancamento> Lancamentos()
    {
        QSqlQuery q(db.database());
        q.exec("select ANO_MES, LANCAMENTO, OPERACAO, REVENDA_OPERACAO, USUARIO, DOCUMENTO,"
               " VAL_LANCAMENTO, HIS_COMPLEMENTAR, ORIGEM, TIPO_LANCAMENTO from CTB_LANCAMENTO"
               " where EMPRESA = 1 and REVENDA = 1 order by LANCAMENTO");
        QList<Lancamento> l;
        while (q.next())
            l.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                      q.value(3).toInt(), q.value(4).toInt(), q.value(5), q.value(6).toDouble(),
                      q.value(7).toString(), q.value(8).toString().trimmed(),
                      q.value(9).toString()});
        return l;
    }
};

TEST_F(ContabilidadePadrao, LancamentoDoTituloDaOperacaoEContadorPorEmpresaERevenda)
{
    // This posts installment '01' of title 1001 under operation 555. The value 500.00 is read from
    // FIN_TITULO. The history "L 01" joins the kind and the installment. The date 10/03/2025 gives
    // the month 202503.
    EXPECT_TRUE(LancaContabilidade("L", Compartilhada(), 1, 1, 555, 555, 7, &callback, "null",
                                   "10/03/2025", 0, "01", 0, "1001"));
    // The second installment gets posting number 2. The counter runs on per company and
    // dealership, not per call.
    EXPECT_TRUE(LancaContabilidade("L", Compartilhada(), 1, 1, 555, 555, 7, &callback, "null",
                                   "10/03/2025", 0, "02", 0, "1001"));
    const auto l = Lancamentos();
    ASSERT_EQ(l.size(), 2);
    // `anoMes` is year × 100 + month, so 2025 × 100 + 3 = 202503.
    EXPECT_EQ(l[0].anoMes, 202503);
    EXPECT_EQ(l[0].lancamento, 1);
    EXPECT_EQ(l[0].operacao, 555);
    EXPECT_EQ(l[0].revendaOperacao, 1);
    EXPECT_EQ(l[0].usuario, 7);
    EXPECT_EQ(l[0].documento.toInt(), 1001);
    EXPECT_DOUBLE_EQ(l[0].valor, 500.00);
    EXPECT_EQ(l[0].historico, "L 01");
    EXPECT_EQ(l[0].origem, "T");
    EXPECT_EQ(l[0].tipo, "L");
    EXPECT_EQ(l[1].lancamento, 2);
    EXPECT_DOUBLE_EQ(l[1].valor, 300.00);
}

TEST_F(ContabilidadePadrao, SemDataMesDoProcessamentoESemTituloSomaAOperacao)
{
    // The date "0" falls back to the processing date 05/12/2024, giving month 202412. With no
    // title and no installment, the document stays null. The value is the sum of operation 555's
    // titles, 500 + 300 = 800; operation 556's 70 is not added. The history is just the kind, "P".
    EXPECT_TRUE(LancaContabilidade("P", Compartilhada(), 1, 1, 555, 555, 0, &callback, "null",
                                   "0", 0, "", 0, ""));
    const auto l = Lancamentos();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].anoMes, 202412);
    EXPECT_TRUE(l[0].documento.isNull());
    EXPECT_DOUBLE_EQ(l[0].valor, 800.00);
    EXPECT_EQ(l[0].historico, "P");
}

TEST_F(ContabilidadePadrao, FalhaNadaEscreveNemSorteiaNumero)
{
    struct Caso
    {
        const char *porque, *tipo, *documento;
    };
    // "10O1" holds a letter O, so it is not a number. "XYZ" is longer than the kind column, so the
    // insert itself fails.
    const Caso casos[] = {
        {"documento que não é número", "L", "10O1"},
        {"tipo maior que a coluna: o insert falha", "XYZ", "1001"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porque);
        // Both failures are reported as false, not thrown.
        EXPECT_FALSE(LancaContabilidade(c.tipo, Compartilhada(), 1, 1, 555, 555, 0, &callback,
                                        "null", "10/03/2025", 0, "01", 0, c.documento));
    }
    EXPECT_EQ(Conta("select count(*) from CTB_LANCAMENTO"), 0);
    // No CTB_LANCAMENTO counter row exists afterwards, so neither failure drew a number.
    EXPECT_EQ(Conta("select count(*) from GER_NUMERADOR where TABELA = 'CTB_LANCAMENTO'"), 0);
}

// ---- the cross-reference placeholders --------------------------------------------

TEST(RefCruzadaMarcadores, PreencheERemoveSoNoCodigo)
{
    struct Caso
    {
        const char *comando, *preenchido, *removido;
    };
    // The placeholders are matched whatever their case. "@CAMPO_INTEGRACAO@" becomes
    // ",REVENDA_REFCRUZADA,REFCRUZADA" and "@VALOR_INTEGRACAO@" becomes ",1,42". A placeholder
    // inside a quoted literal is left as it is, by both filling and removal. A statement with no
    // placeholders comes back unchanged.
    const Caso casos[] = {
        {"(EMPRESA, TITULO@CAMPO_INTEGRACAO@) VALUES (1, 1001@Valor_Integracao@)",
         "(EMPRESA, TITULO,REVENDA_REFCRUZADA,REFCRUZADA) VALUES (1, 1001,1,42)",
         "(EMPRESA, TITULO) VALUES (1, 1001)"},
        {"(A, HISTORICO@campo_integracao@) values (1, 'obs @VALOR_INTEGRACAO@'@VALOR_INTEGRACAO@)",
         "(A, HISTORICO,REVENDA_REFCRUZADA,REFCRUZADA) values (1, 'obs @VALOR_INTEGRACAO@',1,42)",
         "(A, HISTORICO) values (1, 'obs @VALOR_INTEGRACAO@')"},
        {"update X set A = 1", "update X set A = 1", "update X set A = 1"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.comando);
        EXPECT_EQ(PreencheRefCruzada(c.comando, 1, 42), c.preenchido);
        EXPECT_EQ(RemoveRefCruzada(c.comando), c.removido);
    }
}

// ---- the default finance library ----------------------------------------------------

class FinanceiroPadrao : public SessaoFinanceira
{
protected:
    void SetUp() override
    {
        SessaoFinanceira::SetUp();
        // The default finance library receives its context and the shared connection once, before
        // each test calls it.
        DLL_AtualizaTAplicacaoFinanceiro01(ContextoTavira(), Compartilhada(), 0);
    }
    // Operation 900, bank, document and the other arguments are fixed here. Only the client, the
    // amount and the date vary between calls.
    bool CriaTEF(int cliente, double valor, int &titulo, QString &mensagem,
                 const QString &data = "10/03/2025")
    {
        return DLL_CriaAdiantamentoTEF(Compartilhada(), 1, 1, 900, cliente, 341, 5, "L77", 1, 2,
                                       3, valor, "INTERBASE", "Adiantamento TEF", data, titulo,
                                       mensagem, &callback, 0, 0, false, 0, 0, 0, 0);
    }
    // Returns the AD title's columns in select order, or an empty list if the title is missing.
    // Callers therefore check `isEmpty` before indexing. PAGAR_RECEBER is trimmed for comparison.
    QVariantList Titulo(int cliente, int titulo)
    {
        QSqlQuery q(db.database());
        q.exec(QStringLiteral("select DUPLICATA, VAL_TITULO, STATUS, OPERACAO, DTA_EMISSAO,"
                              " PAGAR_RECEBER, HISTORICO from FIN_TITULO where EMPRESA = 1 and"
                              " REVENDA = 1 and CLIENTE = %1 and TITULO = %2 and TIPO = 'AD'")
                   .arg(cliente)
                   .arg(titulo));
        if (!q.next())
            return {};
        return {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4),
                q.value(5).toString().trimmed(),
                q.value(6)};
    }
};

TEST_F(FinanceiroPadrao, AdiantamentoTEFTomaOMaiorDoClienteMaisUm)
{
    // Client 40 already has AD titles 1 to 7.
    for (int t = 1; t <= 7; ++t)
        db.exec(QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA,"
                               " CLIENTE, TIPO, VAL_TITULO) values (1, 1, %1, '00', 40, 'AD', 10)")
                    .arg(t));
    // Another client's and another kind's numbers do not count.
    db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
            " values (1, 1, 90, '00', 41, 'AD')");
    // Client 40 also has a CR title numbered 95, which must not raise the next AD number.
    db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
            " values (1, 1, 95, '01', 40, 'CR')");
    int titulo = 0;
    // The stale text "velha" must be cleared by a successful call.
    QString mensagem = "velha";
    ASSERT_TRUE(CriaTEF(40, 250.00, titulo, mensagem)) << mensagem.toStdString();
    // The highest AD title of client 40 is 7, so the new title is 7 + 1 = 8.
    EXPECT_EQ(titulo, 8);
    EXPECT_TRUE(mensagem.isEmpty());
    const QVariantList t = Titulo(40, 8);
    ASSERT_FALSE(t.isEmpty());
    // The new title is installment '00' with status EM, operation 900 and the given date. Its side
    // is P and its history is the text passed in.
    EXPECT_EQ(t[0].toString(), "00");
    EXPECT_DOUBLE_EQ(t[1].toDouble(), 250.00);
    EXPECT_EQ(t[2].toString(), "EM");
    EXPECT_EQ(t[3].toInt(), 900);
    EXPECT_EQ(t[4].toDate(), QDate(2025, 3, 10));
    EXPECT_EQ(t[5].toString(), "P");
    EXPECT_EQ(t[6].toString(), "Adiantamento TEF");

    ASSERT_TRUE(CriaTEF(42, 10.00, titulo, mensagem));
    EXPECT_EQ(titulo, 1);  // a client without advances
}

TEST_F(FinanceiroPadrao, AdiantamentoTEFRecusadoNadaEscreve)
{
    struct Caso
    {
        const char *porque;
        double valor;
        const char *data;
    };
    const Caso casos[] = {
        {"valor zero", 0.0, "10/03/2025"},
        {"valor negativo", -5.0, "10/03/2025"},
        {"data que não é data", 10.0, "10/13/2025"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porque);
        // The sentinel -3 must survive a refusal: the out-argument is written only on success.
        int titulo = -3;
        QString mensagem;
        // The month 13 in "10/13/2025" makes the date text invalid. Each refusal must also explain
        // itself in `mensagem`.
        EXPECT_FALSE(CriaTEF(40, c.valor, titulo, mensagem, c.data));
        EXPECT_FALSE(mensagem.isEmpty());
        EXPECT_EQ(titulo, -3);
    }
    // No case wrote a title, not even a partial one.
    EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 0);
}

TEST_F(FinanceiroPadrao, AdiantamentoDoTituloVemDoPagamentoDaOperacao)
{
    // Payment 2 of operation 600 is worth 120.50, for client 55, kind CR.
    db.exec("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE,"
            " TIPO, NRO_PAGAMENTO, OPERACAO, VAL_PAGAMENTO)"
            " values (1, 1, 3001, '01', 55, 'CR', 2, 600, 120.50)");
    int titulo = 0;
    QString duplicata, mensagem;
    // The advance takes its client and amount from the payment matched by operation, payment
    // number and kind. Client 55 has no advances yet, so it gets title 1.
    ASSERT_TRUE(DLL_CriaAdiantamentoTitulo(Compartilhada(), 1, 1, 600, 2, "INTERBASE",
                                           "Troco", "CR", titulo, duplicata, mensagem,
                                           &callback, 0))
        << mensagem.toStdString();
    EXPECT_EQ(titulo, 1);
    EXPECT_EQ(duplicata, "00");
    const QVariantList t = Titulo(55, 1);
    ASSERT_FALSE(t.isEmpty());
    EXPECT_DOUBLE_EQ(t[1].toDouble(), 120.50);
    EXPECT_EQ(t[3].toInt(), 600);
    // No date is passed here, so the advance is dated by the processing date.
    EXPECT_EQ(t[4].toDate(), QDate(2024, 12, 5));  // the processing date

    // Each case changes one key of the existing payment: the payment number, the operation or the
    // kind. None of them matches, and each gets the same fixed message.
    for (const auto &[operacao, pagamento, tipo] :
         {std::tuple{600, 3, "CR"}, std::tuple{601, 2, "CR"}, std::tuple{600, 2, "CP"}}) {
        SCOPED_TRACE(operacao * 100 + pagamento);
        EXPECT_FALSE(DLL_CriaAdiantamentoTitulo(Compartilhada(), 1, 1, operacao, pagamento,
                                                "INTERBASE", "Troco", tipo, titulo, duplicata,
                                                mensagem, &callback, 0));
        EXPECT_EQ(mensagem, "Pagamento não encontrado.");
    }
}

TEST_F(FinanceiroPadrao, LancaCaixaBancosRegistraOsArgumentos)
{
    EXPECT_TRUE(DLL_LancaCaixaBancos(Compartilhada(), 1, 1, 2, 555, 556, 3, "INTERBASE", "N",
                                     "10/03/2025", &callback, 4, 1001, "01", "CR", 0));
    QSqlQuery q(db.database());
    q.exec("select EMPRESA, REVENDA, REVENDA_TITULO, OPERACAO, OPERACAO_PAGAMENTO, NRO_PAGAMENTO,"
           " BANCO_DADOS, TIPO_INTEGRACAO, DATA_LANCAMENTO, USUARIO, TITULO, DUPLICATA, TIPO"
           " from FIN_LANCA_CAIXA_BANCOS");
    ASSERT_TRUE(q.next());
    QStringList valores;
    // All 13 columns are compared in their text form. The date is kept exactly as the text
    // "10/03/2025" that was passed.
    for (int i = 0; i < 13; ++i)
        valores << q.value(i).toString();
    EXPECT_EQ(valores.join('|'), "1|1|2|555|556|3|INTERBASE|N|10/03/2025|4|1001|01|CR");
    // Exactly one row was written.
    EXPECT_FALSE(q.next());
}

// ---- the default vehicle library ----------------------------------------------------

class VeiculoPadrao : public SessaoFinanceira
{
protected:
    void SetUp() override
    {
        SessaoFinanceira::SetUp();
        // The default vehicle library is given the shared connection, because it reads VEI_ tables
        // through it.
        TaviraVeiculoCompartilhado01Padrao().DefineConexao(Compartilhada());
    }
    void TearDown() override
    {
        // The binding made in SetUp is cleared before the session is closed.
        TaviraVeiculoCompartilhado01Padrao().DefineConexao(nullptr);
        SessaoFinanceira::TearDown();
    }
};

TEST_F(VeiculoPadrao, BonusDoVeiculoEGrupoNoTextoQueOsTitulosLeem)
{
    // The company 2 bonus row must never show up in company 1's answers.
    db.load({"insert into VEI_VEICULO (EMPRESA, VEICULO) values (1, 77)",
             "insert into VEI_BONUS_VEICULO (EMPRESA, VEICULO, ORDEM, GRUPO, REFERENCIA, VALOR)"
             " values (1, 77, 1, 'G1', 'COM-12', 1500.00)",
             "insert into VEI_BONUS_VEICULO (EMPRESA, VEICULO, ORDEM, GRUPO, REFERENCIA, VALOR)"
             " values (1, 77, 2, 'G1', 'COM-13', 250.00)",
             "insert into VEI_BONUS_VEICULO (EMPRESA, VEICULO, ORDEM, GRUPO, REFERENCIA, VALOR)"
             " values (1, 77, 3, 'G2', 'COM;14', 99.90)",
             "insert into VEI_BONUS_VEICULO (EMPRESA, VEICULO, ORDEM, GRUPO, REFERENCIA, VALOR)"
             " values (2, 77, 1, 'G1', 'OUTRA', 1.00)"});
    struct Caso
    {
        const char *veiculo, *grupo, *esperado;
    };
    // Entries are joined by "§" and fields by ";". Amounts are printed without trailing zeros and
    // with a comma for decimals: 1500, 99,9. A ";" inside a reference becomes a space. An empty
    // group returns every group. An unknown vehicle, or one that is not a number, empties the text
    // instead of leaving "velho".
    const Caso casos[] = {
        {"77", "G1", "1;G1;COM-12;1500§2;G1;COM-13;250"},
        {"77", "", "1;G1;COM-12;1500§2;G1;COM-13;250§3;G2;COM 14;99,9"},
        {"78", "G1", ""},
        {"7x", "G1", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.veiculo) + "/" + c.grupo);
        QString bonus = "velho";
        BuscaDadosBonus(bonus, c.veiculo, "", "", "", "", "", "", 1, 0, 0, 0, c.grupo, 4);
        EXPECT_EQ(bonus, QString::fromUtf8(c.esperado));
    }
    // LerVeiculo answers 1 only when the vehicle exists in the given company, and 0 for another
    // company or a non-numeric key.
    EXPECT_EQ(LerVeiculo(1, "77", false), 1);
    EXPECT_EQ(LerVeiculo(2, "77", false), 0);
    EXPECT_EQ(LerVeiculo(1, "abc", false), 0);
    // The default library hands back the reference value passed in, 45700.5.
    EXPECT_DOUBLE_EQ(BuscaReferencia("77", "5", 1, 3, 45700.5), 45700.5);
}

} // namespace
