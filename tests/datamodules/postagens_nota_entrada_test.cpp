// The postings the general modules install for the incoming-invoice
// consolidation: the stock and workshop postings on modules of their own, the
// financial integration on a financial module of their own, the error text of
// the last posting only, and the consolidation's outcome with them.
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "gen_fixture.h"
#include "support/FakesFinanceiro.h"
#include "postagens_apoio.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Expected first error text when one of the client, transaction type, department, payment
// condition or finance parameters is missing. Two of the rolled-back cases below expect it in
// front of error 2114.
const char *const kSemCadastro =
    "mtError#$#Nota fiscal da operação [88]: cliente, tipo de transação, departamento, condição de "
    "pagamento ou parâmetros do financeiro não cadastrados: títulos não gerados.";

// Builds on PostagensInstaladas. Every test starts from an invoice tied to contact 5 with a single
// item. Tests that need other items clear Itens first, as the FORD test does. Tests that need a
// payment condition add its rows through CondicaoDePagamento before the invoice is written.
class PostagensModulos : public PostagensInstaladas
{
protected:
    // The base SetUp has to run first, so that the invoice exists before its header and items are
    // filled in here.
    void SetUp() override
    {
        PostagensInstaladas::SetUp();
        // Contact 5 is the key that OFI_ATENDIMENTO rows from Atendimento and the
        // OFI_FORMA_PAGAMENTO row of the mixed-payment test use to reach this invoice.
        nota.Cabecalho["CONTATO"] = "5";
        nota.AdicionaItem(1000);
    }
    // Condition 10 of the invoice (operation 88), its client, department,
    // payment condition and finance parameters.
    void CondicaoDePagamento()
    {
        nota.Cabecalho["DEPARTAMENTO"] = "4";
        nota.Extras << "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'FORNECEDOR', 'J')"
                    << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
                       " values (1, 1, 4, 'P')"
                    << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                       " values (1, 10, 'F', 'A PRAZO')"
                    << "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)"
                    << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                       " CONDICAO, VAL_OPERACAO_CONDICAO) values (1, 1, 88, 1, 10, 1000.00)";
    }
    // Queues a service record for contact 5 with the given service type. Type 'R' sends the
    // invoice through the workshop posting, as the external-service and second-failure scenarios
    // show. Type 'B' leaves it on the stock posting.
    void Atendimento(const char *tipo)
    {
        nota.Extras << QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, "
                                      "TIPO_ATENDIMENTO) values (1, 1, 5, '%1')")
                           .arg(QLatin1String(tipo));
    }
};

} // namespace

// Without any FAT_OPERACAO_CONDICAO row there is nothing for the financial integration to
// generate. The consolidation still finishes with status F, no error and no FIN_TITULO row.
TEST_F(PostagensModulos, NotaSemCondicaoEhConsolidada)
{
    nota.Grava(db);
    // The callback messages are streamed on failure, so a broken run shows what the postings
    // reported.
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro);
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
    // The consolidation must close its own transaction on success as well as on rollback; every
    // scenario checks this.
    EXPECT_FALSE(conexao->EmTransacao());
    // Stock error text stays empty after a successful consolidation.
    EXPECT_EQ(postagens->MensagemErroEstoque(), QString());
    EXPECT_EQ(Coluna(QStringLiteral("select count(*) from FIN_TITULO")).toInt(), 0);
}

// Each case must roll back to status A and leave stock and FIN_TITULO untouched, with the case's
// reason followed by error 2114.
TEST_F(PostagensModulos, NotaComCondicaoSemTitulosEhDesfeita)
{
    struct Caso
    {
        const char *nome;
        QStringList mudancas;  // run after the invoice is written, one case after the other
        const char *motivo;
    };
    // The cases run in order on one database, and each one's changes stay in place. The third case
    // re-inserts the department that the second deleted, so only the missing finance parameters
    // cause its failure.
    const Caso casos[] = {
        {"condição a prazo sem dias de parcelamento", {}, kGeracao},
        {"departamento sem cadastro", {"delete from GER_DEPARTAMENTO"}, kSemCadastro},
        {"sem parâmetros do financeiro",
         {"insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
          " values (1, 1, 4, 'P')",
          "delete from FIN_PARAMETRO"},
         kSemCadastro},
    };
    // Condition 10 is a term payment ('F') with no FAT_CONDICAO_DIAS row. The first case relies on
    // that to fail title generation with kGeracao.
    CondicaoDePagamento();
    // Gives item 101 a stock balance of 5 units worth 50.00. The snapshot below can then show that
    // a rolled-back consolidation leaves the stock as it was.
    nota.Extras << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL,"
                   " VAL_ESTOQUE) values (1, 1, 101, 5, 50.00)";
    nota.Grava(db);
    // Snapshot taken after the invoice is written but before any consolidation, so it is the
    // reference for every case.
    const QStringList estoque = Estoque();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Applied on top of the changes of the earlier cases, never on a fresh database.
        db.load(c.mudancas);
        // Clearing the received messages and the error flag keeps one case's errors from leaking
        // into the next case's Erros() check.
        callback.Recebidas.clear();
        erro = false;
        Valida();
        EXPECT_TRUE(erro);
        EXPECT_EQ(Erros(), QStringList({QString::fromUtf8(c.motivo), QString::fromUtf8(kErro2114)}));
        EXPECT_EQ(Status(), QStringLiteral("A"));
        // Equal to the snapshot: the stock posting that ran before the financial failure was
        // undone with it.
        EXPECT_EQ(Estoque(), estoque);
        EXPECT_FALSE(conexao->EmTransacao());
        EXPECT_EQ(Coluna(QStringLiteral("select count(*) from FIN_TITULO")).toInt(), 0);
    }
}

// The financial library refusing to start must surface as an error at consolidation time. Building
// the module alone does not fail.
TEST_F(PostagensModulos, BibliotecaFinanceiraRecusadaNaoConsolida)
{
    // The fake reports that initialisation failed and gives version 9.9. That version is the one
    // expected inside the error text below.
    fakes::FinanceiroFake financeiro;
    financeiro.inicializa = false;
    financeiro.versao = QStringLiteral("9.9");
    std::shared_ptr<TPostagensNotaEntradaModulos> recusadas;
    {
        // The fake is installed only for this block. The module therefore has to call the
        // library's initialisation in its constructor, which the call count below confirms.
        fakes::InstalaFake fake(financeiro);
        recusadas = std::make_shared<TPostagensNotaEntradaModulos>();
    }
    // Set up once, for a back-office client.
    EXPECT_EQ(financeiro.chamadas.filter("InicializaFinanceiro01").size(), 1);
    // The financial module is built for a back-office client, not a point of sale.
    EXPECT_FALSE(recusadas->FinanceiroServer()->bPvEhFrenteCaixa);
    // The module's parts server needs the fixture's folder, as the installed postings have;
    // otherwise the stock side would not run the same way.
    recusadas->PecaServer()->sPbPastaIntegraPecas = pasta.path();
    // Swaps the refused module in for the server's postings, so Valida goes through it.
    servidor->SetPostagensNotaEntrada(recusadas);
    nota.Grava(db);
    Valida();
    EXPECT_TRUE(erro);
    EXPECT_EQ(Erros(), QStringList({QString::fromUtf8("mtError#$#Biblioteca TaviraFinanceiro01 não "
                                                      "inicializada (versão 9.9)."),
                                    QString::fromUtf8(kErro2114)}));
    EXPECT_EQ(Status(), QStringLiteral("A"));
}

// A payable already in FIN_TITULO with a factory-billing situation lets the invoice consolidate
// without any payment condition or integration rows.
TEST_F(PostagensModulos, TitulosDoFaturamentoDaFabricaDispensamAIntegracao)
{
    nota.Extras << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, "
                   "OPERACAO, SITUACAO_FAT_FABRICA) values (1, 1, 9, '1', 500, 'PG', 77, 'A')";
    nota.Grava(db);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro);
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
}

// A FORD purchase of an order charged beyond the tolerance: its price
// divergence notice is committed with the invoice, one second before the
// operation time the consolidation hands the stock posting.
TEST_F(PostagensModulos, DivergenciaDePrecoFordGravadaComANota)
{
    // Replaces the fixture's default item with one line for stock item 101 tied to order 900. The
    // order line is what the FORD price check looks at.
    nota.Itens.clear();
    auto &l = nota.AdicionaItem(300, 101);
    l["QUANTIDADE"] = "3";
    l["PEDIDO"] = "900";
    l["REVENDA_PEDIDO"] = "1";
    // User 3 is expected as USUARIO_ORIGEM of the message. USU_EMAIL_FP9 = '7' below is expected
    // as USUARIO_DESTINO.
    nota.Cabecalho["USUARIO"] = "3";
    nota.Revenda["MARCA"] = Txt("FORD");
    nota.Estoque[101] = {{"MARCA", Txt("FORD")}, {"PRECO_A_VISTA", "100"}, {"ITEM_EDICAO", Txt("P101")},
                         {"DES_ITEM_ESTOQUE", Txt("FILTRO")}};
    nota.Extras << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, "
                   "OPERACAO, SITUACAO_FAT_FABRICA) values (1, 1, 9, '1', 500, 'PG', 77, 'A')"
                << "insert into FOR_PARAMETRO (EMPRESA, REVENDA, FAT_AJUSTE_SP, PERC_FIDELIDADE, "
                   "TOLERANCIA_FP9, USU_EMAIL_FP9) values (1, 1, 1, 4.444, 10, '7')";
    nota.Grava(db);
    // The clock is read around Valida so the message time can be bounded without knowing the exact
    // moment of consolidation.
    const QTime antes = QTime::currentTime();
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    const QTime depois = QTime::currentTime();
    EXPECT_EQ(Status(), QStringLiteral("F"));
    QSqlQuery q(db.database());
    q.exec(QStringLiteral("select DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO from GER_MENSAGEM"));
    ASSERT_TRUE(q.next());
    const QDateTime carimbo = q.value(0).toDateTime();
    // The date comes from the processing date, not from the clock. Only the time of day is checked
    // against the two readings.
    EXPECT_EQ(carimbo.date(), QDate(2026, 3, 2));  // the processing date, with the server's time of day
    // Lower bound: up to two seconds before the first reading. This leaves room for whole-second
    // truncation plus the one-second offset.
    EXPECT_GE(carimbo.time(), antes.addSecs(-2));
    // Upper bound: at least one second before the second reading. A stamp taken at the operation
    // time itself, without the offset, could fail this near the end of the run.
    EXPECT_LE(carimbo.time(), depois.addSecs(-1));
    EXPECT_EQ(q.value(1).toInt(), 3);
    EXPECT_EQ(q.value(2).toInt(), 7);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("DIVERGÊNCIA DE VALORES ENTR. PEÇAS FORD"));
    // Exactly one GER_MENSAGEM row: the divergence notice is written once per consolidation.
    EXPECT_FALSE(q.next());
}

TEST_F(PostagensModulos, AtendimentoExternoPostadoPelaOficinaEIntegrado)
{
    // Service type 'R' routes the invoice through the workshop posting, which must then also
    // integrate and finish with status F.
    Atendimento("R");
    nota.Grava(db);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro);
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
}

TEST_F(PostagensModulos, FalhaDoEstoqueMostraSeuTextoENaoOutro)
{
    // The stock posting fails (an OS record the database refuses)...
    Atendimento("B");
    // The chassis and the OS number 10 give the service record the data that makes the posting
    // insert an OFI_FICHA_MOVIMENTO row.
    nota.Extras << "update OFI_ATENDIMENTO set CHASSI = 'ABC'"
                << "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS) values (1, 1, 5, 10)";
    nota.Grava(db);
    // Created after Grava so the invoice's own writes are not refused. Any later insert into
    // OFI_FICHA_MOVIMENTO raises this exception inside the posting.
    db.exec(QStringLiteral("create exception E_FICHA_TESTE 'ficha recusada pelo teste'"));
    db.exec(QStringLiteral("create trigger T_FICHA_TESTE for OFI_FICHA_MOVIMENTO before insert as "
                           "begin exception E_FICHA_TESTE; end"));
    Valida();
    ASSERT_EQ(Erros().size(), 2) << Erros().join('|').toStdString();
    // The database's exception text reaches the user first, then the generic error 2113 of the
    // failed TransacionaNota call.
    EXPECT_TRUE(Erros()[0].contains(QStringLiteral("ficha recusada pelo teste")));
    EXPECT_EQ(Erros()[1], QStringLiteral("mtError#$#[Erro 2113] Erro na Chamada à Transaciona Nota."));
    EXPECT_EQ(Status(), QStringLiteral("A"));

    // ... then the same invoice goes to the workshop posting, which fails too
    // (its contact cannot be closed) and gives no reason: the stock posting's
    // is not shown again.
    db.load({QStringLiteral("update OFI_ATENDIMENTO set TIPO_ATENDIMENTO = 'R'"),
             QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 5, 'E')"),
             QStringLiteral("create exception E_CONTATO_TESTE 'contato recusado pelo teste'"),
             QStringLiteral("create trigger T_CONTATO_TESTE for CAC_CONTATO before update as "
                            "begin exception E_CONTATO_TESTE; end")});
    // Reset before the second run so the assertion below sees only the workshop posting's
    // messages.
    callback.Recebidas.clear();
    erro = false;
    Valida();
    // Only error 2113 appears. The stock text from the first run was not kept and shown again,
    // because each posting replaces the message of the previous one.
    EXPECT_EQ(Erros(), QStringList({QStringLiteral("mtError#$#[Erro 2113] Erro na Chamada à Transaciona Nota.")}));
    EXPECT_EQ(Status(), QStringLiteral("A"));
}

TEST_F(PostagensModulos, MensagemEhADaUltimaPostagem)
{
    nota.Grava(db);
    // Calls the postings directly on the fixture's connection, outside Valida, to watch
    // MensagemErroEstoque between calls.
    TSQLConnection *c = conexao->SQLConnection;
    // Action "X" is refused: the call returns 3 and leaves a text naming the action in the stock
    // error message.
    EXPECT_EQ(postagens->TransacionaNota(c, 1, 1, 1001, "1", "E01", 1, "INTERBASE", "X",
                                         "02/03/2026 10:00:00", &callback, "null", true),
              3);
    EXPECT_EQ(postagens->MensagemErroEstoque(), QStringLiteral("Ação [X] inválida na transação da nota fiscal."));
    // Pre-set so the assertion can show that the workshop posting overwrites the out parameter
    // instead of leaving it untouched.
    QString mensagem = QStringLiteral("anterior");
    // A successful workshop posting empties both its own message and the stock message set by the
    // failed call before it.
    EXPECT_TRUE(postagens->TransacionaNotaOficina(c, 1, 1, 5, 1001, 1, "1", "E01", "D", "INTERBASE",
                                                  "02/03/2026 10:00:00", mensagem, QString()));
    EXPECT_EQ(mensagem, QString());
    EXPECT_EQ(postagens->MensagemErroEstoque(), QString());
    // Repeats the failing call to set the stock message again, then shows that a successful action
    // "N" (return 0) clears it too.
    EXPECT_EQ(postagens->TransacionaNota(c, 1, 1, 1001, "1", "E01", 1, "INTERBASE", "X",
                                         "02/03/2026 10:00:00", &callback, "null", true),
              3);
    EXPECT_EQ(postagens->TransacionaNota(c, 1, 1, 1001, "1", "E01", 1, "INTERBASE", "N",
                                         "02/03/2026 10:00:00", &callback, "null", true),
              0);
    EXPECT_EQ(postagens->MensagemErroEstoque(), QString());
    // The integration runs on the financial module: nothing to integrate for
    // an invoice without conditions, and the stock text stays the stock's.
    callback.Recebidas.clear();
    // Passing -1 where the cancellation test passes user 7, with no conditions on operation 88,
    // the integration returns true without any callback message.
    EXPECT_TRUE(postagens->IntegraFinanceiro(c, 1, 1, 88, "INTERBASE", "S", "N", "02/03/2026",
                                             &callback, -1, QString(), QString(), -1));
    EXPECT_TRUE(callback.Recebidas.isEmpty());
    EXPECT_EQ(postagens->MensagemErroEstoque(), QString());
}

TEST_F(GenInicio, ModulosGeraisInstalamAsPostagensDaNotaDeEntrada)
{
    EXPECT_TRUE(Inicia());
    // The server's postings must be the modules flavour. A failed cast yields nullptr and stops
    // the test before it dereferences anything.
    auto *postagens = dynamic_cast<TPostagensNotaEntradaModulos *>(geral->Servidor()->PostagensNotaEntrada());
    ASSERT_NE(postagens, nullptr);
    // A parts module of its own, not the parts selection's.
    ASSERT_NE(postagens->PecaServer(), nullptr);
    // Two different pointers: the postings own a parts server instance, so state set on one does
    // not reach the other.
    EXPECT_NE(postagens->PecaServer(), geralBD->PecaServer());
    ASSERT_NE(postagens->FinanceiroServer(), nullptr);
    EXPECT_NE(postagens->OficinaServer(), nullptr);
}

// The tax payable titles through the real postings: entry 1001 from RJ to a
// dealership in SP, the item carrying the DIFAL destination share, FCP ST and
// poverty-fund ICMS; the invoice's own condition 10 pays in 30 days.
class PostagensTributos : public PostagensModulos
{
protected:
    void SetUp() override
    {
        PostagensModulos::SetUp();
        // The dealership in SP and the supplier in RJ make the entry interstate, which the DIFAL,
        // FCP ST and poverty-fund titles below depend on.
        aplicacao.SetUFRevenda(QStringLiteral("SP"));
        // Processing date 2026-03-04 differs from the entry date 2026-03-02 and the document date
        // 2026-02-27. The due dates then show which base the 20-day condition uses: 2026-03-02
        // plus 20 days is 2026-03-22, as expected.
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2026, 3, 4));
        CondicaoDePagamento();
        nota.Revenda["UF"] = Txt("SP");
        nota.Cabecalho["UF_CLIENTE"] = Txt("RJ");
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2026-03-02");
        nota.Cabecalho["DTA_DOCUMENTO"] = Txt("2026-02-27");
        nota.Cabecalho["USUARIO"] = "5";
        // Fills the item added by the base SetUp. CondicaoDePagamento adds no items, so back() is
        // still that item.
        auto &item = nota.Itens.back();
        item["VAL_ICMS_PARTIL_UF_DEST"] = "80.00";
        item["VAL_FCP_ST"] = "10.00";
        item["VAL_ICMS_COMB_POBREZA"] = "5.00";
        // The SP state row names 7001 as the tax body's client for these titles. Condition 900 (20
        // days, bank 341) and origin 40 are the ones the GNRE-style titles take. FIN_PARAMETRO
        // switches on every tax family but the non-highlighted ICMS ST.
        nota.Extras
            << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 10, 30)"
            << "insert into GER_ESTADO (UF, FORNEC_TIT_ICMSST_NAO_DECLAR) values ('SP', 7001)"
            << "insert into GER_ESTADO (UF, FORNEC_TIT_ICMSST_NAO_DECLAR) values ('RJ', 7002)"
            << "update FIN_PARAMETRO set GERA_TITULO_PAGAR_DIFAL = 'S', GERA_TITULO_PAGAR_FCP = 'S',"
               " GERA_TITULO_PAGAR_ICMS_ANTEC = 'S', GERA_TITULO_PAGAR_FUNRURAL = 'S',"
               " GERA_TITULO_PAGAR_ICMS_RAR = 'S', CALCGERA_TIT_ICMSST_NAO_DESTAC = 'N',"
               " COND_PAGTO_ICMSST_DF_GNRE = 900, ORIGEM_ICMSST_DF_GNRE = 40"
            << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DTA_BASE_PAGAMENTO)"
               " values (1, 900, 'F', 'E')"
            << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 900, 20)"
            << "insert into FAT_REF_CONDICAO_BANCO (EMPRESA, REVENDA, CONDICAO, BANCO) values (1, 1, 900, 341)"
            << "insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM, GERAR_PREVISAO_PAGAR) values (1, 1, 40, 'N')";
    }
    // One text per tax title of clients 7001 or 7002, as duplicate/client/value/due date/history,
    // in duplicate order. The duplicate is trimmed so column padding does not enter the
    // comparison.
    QStringList TitulosTributo()
    {
        QStringList r;
        QSqlQuery q(db.database());
        q.exec(QStringLiteral("select DUPLICATA, CLIENTE, VAL_TITULO, DTA_VENCIMENTO, HISTORICO from FIN_TITULO"
                              " where CLIENTE in (7001, 7002) order by DUPLICATA"));
        while (q.next())
            r << q.value(0).toString().trimmed() + "/" + q.value(1).toString() + "/" + q.value(2).toString() + "/" +
                     q.value(3).toString() + "/" + q.value(4).toString();
        return r;
    }

    // Declared before usaContabil. Members are built in declaration order, so the fake exists
    // before it is installed, and it stays installed for the whole test.
    fakes::ContabilFake contabil;
    fakes::InstalaFake usaContabil{contabil};
};

TEST_F(PostagensTributos, DIFALEFCPConsolidados)
{
    nota.Grava(db);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
    EXPECT_FALSE(conexao->EmTransacao());
    // Values 80, 10 and 5 come from the item's DIFAL share, FCP ST and poverty-fund ICMS. All go
    // to 7001, the dealership's state SP, numbered 01 to 03 in that order.
    EXPECT_EQ(TitulosTributo(),
              QStringList({"01/7001/80/2026-03-22/LANCAMENTO REF. A DIF. DE VALOR DE DIFAL DA(S) NOTA(S) FISCAL(IS):"
                           " 1001 OPERACAO: 88",
                           "02/7001/10/2026-03-22/LANCAMENTO REF. AO FCP ST/FECOP DA(S) NOTA(S) FISCAL(IS): 1001"
                           " OPERACAO: 88",
                           "03/7001/5/2026-03-22/LANCAMENTO REF. AO FCP/FECOP DA(S) NOTA(S) FISCAL(IS): 1001"
                           " OPERACAO: 88"}));
    // One accounting entry per tax title.
    EXPECT_EQ(contabil.chamadas.filter("LancaContabilidade").size(), 3)
        << contabil.chamadas.join('|').toStdString();
}

// The DIFAL title's cross reference refused: the FCP titles after it are
// written, yet the integration fails and everything rolls back.
TEST_F(PostagensTributos, DIFALRecusadoDesfazMesmoComFCPGravado)
{
    // Gives the DIFAL title its own origin 44, so the accounting fake can refuse that title alone.
    nota.Extras << "update FIN_PARAMETRO set ORIGEM_DIFAL = 44"
                << "insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM, GERAR_PREVISAO_PAGAR) values (1, 1, 44, 'N')";
    nota.Grava(db);
    // Set after Grava: the refusal hits only while Valida runs the postings.
    contabil.origemRecusada = 44;
    Valida();
    EXPECT_TRUE(erro);
    // Only error 2114 appears; the refusal inside the accounting call adds no text of its own.
    EXPECT_EQ(Erros(), QStringList({QString::fromUtf8(kErro2114)}));
    EXPECT_EQ(Status(), QStringLiteral("A"));
    EXPECT_FALSE(conexao->EmTransacao());
    EXPECT_EQ(Coluna(QStringLiteral("select count(*) from FIN_TITULO")).toInt(), 0);
    // Both FCP titles were written and posted before the rollback.
    EXPECT_EQ(contabil.chamadas.filter("BuscaRefCruzada(1,1,-1,341,40,CP,LC,S").size(), 2)
        << contabil.chamadas.join('|').toStdString();
    // Both FCP titles were written and posted before the rollback.
    EXPECT_EQ(contabil.chamadas.filter("BuscaRefCruzada(1,1,-1,341,40,CP,LC,S").size(), 2)
        << contabil.chamadas.join('|').toStdString();
}

// A purchase paid in cash on box 1, a non-operational box whose day of
// 02/03/2026 is closed: the user of the session (0) posts it on the closed
// day, and the next day's balance carries the payment.
TEST_F(PostagensModulos, PagamentoEmCaixaNoDiaFechado)
{
    // Department 3 is registered as 'O' and condition 1 as cash ('C') of 150.00 on box 1. The
    // numerator starts cash titles at 4001.
    nota.Cabecalho["DEPARTAMENTO"] = "3";
    nota.Cabecalho["USUARIO"] = "12";
    nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2026-03-02");
    nota.Extras << "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'AUTO PEÇAS D''OESTE LTDA', 'J')"
                << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
                   " values (1, 1, 3, 'O')"
                << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                   " values (1, 1, 'C', 'A VISTA')"
                << "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)"
                << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                   " CONDICAO, VAL_OPERACAO_CONDICAO, CAIXA) values (1, 1, 88, 1, 1, 150.00, 1)"
                << "insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA, OPERACIONAL)"
                   " values (1, 1, 1, 'CAIXA', 'N')"
                << "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
                   " values (1, 1, 1, '2026-03-02', 5000.00, 'S')"
                << "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
                   " values (1, 1, 1, '2026-03-03', 5200.00, 'N')"
                << "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
                   " values (1, 1, 'LANCA_CAIXA', 'FIN_TITULO', 4001)";
    nota.Grava(db);
    // Cast to text so balances compare as exact two-decimal strings rather than floating values.
    const QString saldos = QStringLiteral("select cast(VAL_SALDO as varchar(20)) from FIN_SALDO_CAIXA order by DTA_SALDO");

    // An operational box takes nothing on a closed day: all is undone.
    db.exec(QStringLiteral("update FIN_CAIXA set OPERACIONAL = 'S'"));
    // The box was switched to operational before this run. Its closed day then raises error 2069
    // and the whole consolidation rolls back with both balances unchanged.
    Valida();
    EXPECT_TRUE(erro);
    EXPECT_EQ(Erros(), QStringList({QStringLiteral("mtError#$#[Erro 2069] Operação que envolve Caixa. Caixa [1] "
                                                   "tem que estar aberto."),
                                    QString::fromUtf8(kErro2114)}));
    EXPECT_EQ(Status(), QStringLiteral("A"));
    EXPECT_EQ(Coluna(QStringLiteral("select count(*) from FIN_TITULO")).toInt(), 0);
    EXPECT_EQ(Linhas(saldos), QStringList({"5000.00", "5200.00"}));

    // Back to non-operational: the same invoice now posts on the closed day.
    db.exec(QStringLiteral("update FIN_CAIXA set OPERACIONAL = 'N'"));
    callback.Recebidas.clear();
    erro = false;
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
    QSqlQuery q(db.database());
    q.exec(QStringLiteral("select TITULO, DUPLICATA, STATUS, PAGAR_RECEBER, VAL_TITULO, HISTORICO, OPERACAO,"
                          " CONDICAO, ORIGEM, BASE_PCC, CAIXA, DTA_EMISSAO from FIN_TITULO where TIPO = 'CX'"));
    ASSERT_TRUE(q.next());
    // The title number is taken from the LANCA_CAIXA numerator, which started at 4001.
    EXPECT_EQ(q.value(0).toInt(), 4001);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("00"));
    EXPECT_EQ(q.value(2).toString().trimmed(), QStringLiteral("PT"));
    EXPECT_EQ(q.value(3).toString().trimmed(), QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 150.00);
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("Ref. Nota(s) Fiscal(is): 5 Cliente: AUTO PEÇAS D'OESTE LTDA"));
    EXPECT_EQ(q.value(6).toInt(), 77);
    EXPECT_EQ(q.value(7).toInt(), 1);
    // The cash title carries no origin, while BASE_PCC is written as zero rather than left null;
    // both are checked.
    EXPECT_TRUE(q.value(8).isNull());
    EXPECT_DOUBLE_EQ(q.value(9).toDouble(), 0.00);
    EXPECT_FALSE(q.value(9).isNull());
    EXPECT_EQ(q.value(10).toInt(), 1);
    // Issued on the closed day 2026-03-02 itself, not moved to the next open day.
    EXPECT_EQ(q.value(11).toDate(), QDate(2026, 3, 2));
    EXPECT_FALSE(q.next());
    // An entry's cash pays out: the next day's balance goes down.
    EXPECT_EQ(Linhas(saldos), QStringList({"5000.00", "5050.00"}));
    // No gatehouse release for an entry, and no new operation.
    EXPECT_EQ(Coluna(QStringLiteral("select count(*) from GER_PORTARIA")).toInt(), 0);
    EXPECT_EQ(Coluna(QStringLiteral("select count(*) from GER_OPERACAO")).toInt(), 0);
}

// The ICMS ST not highlighted by the supplier (retained 40.00 of which 15.00
// highlighted, summed into the header by the validation) becomes its GNRE
// payable before the tax families: the DIFAL and FCP titles to the same body
// take the installments after it.
class PostagensICMSST : public PostagensTributos
{
protected:
    void SetUp() override
    {
        PostagensTributos::SetUp();
        // The item retains 40.00 of ICMS ST, of which 15.00 is highlighted. FCP ST and
        // poverty-fund ICMS are zeroed so those titles drop out and only ICMS ST and DIFAL remain.
        auto &item = nota.Itens.back();
        item["VAL_BASE_ICM_RETIDO"] = "200.00";
        item["VAL_ICMS_RETIDO"] = "40.00";
        item["BASEST_NAO_DESTACADO"] = "100.00";
        item["VALORST_NAO_DESTACADO"] = "15.00";
        item["VAL_FCP_ST"] = "0";
        item["VAL_ICMS_COMB_POBREZA"] = "0";
        // Turns on the non-highlighted ICMS ST title that PostagensTributos left off.
        nota.Extras << "update FIN_PARAMETRO set CALCGERA_TIT_ICMSST_NAO_DESTAC = 'S'";
    }
    // Every FIN_TITULO as duplicate/client/value, ordered by duplicate then client, so the
    // supplier's and the tax body's installments interleave.
    QStringList Parcelas()
    {
        QStringList r;
        QSqlQuery q(db.database());
        q.exec(QStringLiteral("select DUPLICATA, CLIENTE, VAL_TITULO from FIN_TITULO order by DUPLICATA, CLIENTE"));
        while (q.next())
            r << q.value(0).toString().trimmed() + "/" + q.value(1).toString() + "/" + q.value(2).toString();
        return r;
    }
};

TEST_F(PostagensICMSST, TituloDoICMSSTAntesDoDIFAL)
{
    nota.Grava(db);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
    EXPECT_FALSE(conexao->EmTransacao());
    // The header holds 40.00 - 15.00 = 25.00 after validation. That is the value of the ICMS ST
    // title.
    EXPECT_EQ(Coluna(QStringLiteral("select VALORST_NAO_DESTACADO from FAT_MOVIMENTO_CAPA")).toDouble(), 25.0);
    // The ICMS ST title takes duplicate 01 and DIFAL moves to 02. This shows the ICMS ST title is
    // generated before the tax families.
    EXPECT_EQ(TitulosTributo(),
              QStringList({"01/7001/25/2026-03-22/LANCAMENTO REF. A DIF. DE VALOR DE ICMS ST DA(S) NOTA(S) "
                           "FISCAL(IS) : 1001 OPERACAO: 88",
                           "02/7001/80/2026-03-22/LANCAMENTO REF. A DIF. DE VALOR DE DIFAL DA(S) NOTA(S) FISCAL(IS):"
                           " 1001 OPERACAO: 88"}));
    QSqlQuery q(db.database());
    // A null coalesce means GRUPO, TRANSACAO and EXCLUI_TITULO_NA_DEVOLUCAO are all null. Bank 341
    // and origin 40 come from condition 900 and ORIGEM_ICMSST_DF_GNRE.
    q.exec(QStringLiteral("select BANCO, ORIGEM, coalesce(GRUPO, TRANSACAO, EXCLUI_TITULO_NA_DEVOLUCAO)"
                          " from FIN_TITULO where HISTORICO like '%ICMS ST%'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 341);
    EXPECT_EQ(q.value(1).toInt(), 40);
    EXPECT_TRUE(q.value(2).isNull());
}

// Two installments of the supplier's payable leave the counter at 2: the GNRE
// title takes '02'; the tax families start again at '01'.
TEST_F(PostagensICMSST, ParcelaSegueOContadorDaGeracao)
{
    // Splits condition 10 into 30 and 60 days at 50 % each, so the 1000.00 payable becomes two
    // installments of 500.00.
    nota.Extras << "update FAT_CONDICAO_DIAS set PERAMORTIZA = 50 where CONDICAO = 10"
                << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
                   " values (1, 10, 60, 50)";
    nota.Grava(db);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
    // After the supplier's two installments the counter is at 2, so the ICMS ST title of 25.00 is
    // '02'. The DIFAL title of 80.00 starts again at '01'.
    EXPECT_EQ(Parcelas(), QStringList({"01/500/500", "01/7001/80", "02/500/500", "02/7001/25"}));
}

// The purchase paid in cash (box 1, its day of 02/03/2026 closed), by card
// in 3 installments (bank 10, fee of 2 % deducted, 30 days) and with an
// advance (AD 30 of 1,000.00 with 600.00 paid), consolidated as one.
TEST_F(PostagensModulos, NotaPagaEmDinheiroCartaoEAdiantamento)
{
    nota.Cabecalho["DEPARTAMENTO"] = "3";
    nota.Cabecalho["USUARIO"] = "12";
    nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2026-03-02");
    // Operation 88 is paid 150.00 in cash on box 1, 450.00 by card through bank 10 (3
    // installments, 2 % fee, 30 days), and 400.00 from advance AD 30. Of that advance's 1000.00,
    // 600.00 is already paid. Card title 7 already exists, so the new card title is expected as
    // number 8.
    nota.Extras
        << "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'AUTO PEÇAS D''OESTE LTDA', 'J')"
        << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 3, 'O')"
        << "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)"
        << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 1, 'C', 'A VISTA')"
        << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 2, 'T', 'CARTAO')"
        << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 3, 'A', 'ADTO')"
        << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO, VAL_OPERACAO_CONDICAO,"
           " CAIXA) values (1, 1, 88, 1, 1, 150.00, 1)"
        << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO, VAL_OPERACAO_CONDICAO,"
           " BANCO, NUMERO_PARCELAS_CARTAO) values (1, 1, 88, 2, 2, 450.00, 10, 3)"
        << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO, VAL_OPERACAO_CONDICAO)"
           " values (1, 1, 88, 3, 3, 400.00)"
        << "insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, TAXA_ADMINISTRADORA, NUMERO_DIAS_CARTAO)"
           " values (1, 1, 10, 2, 30)"
        << "insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA, OPERACIONAL) values (1, 1, 1, 'CAIXA', 'N')"
        << "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
           " values (1, 1, 1, '2026-03-02', 5000.00, 'S')"
        << "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
           " values (1, 1, 1, '2026-03-03', 5200.00, 'N')"
        << "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
           " values (1, 1, 'LANCA_CAIXA', 'FIN_TITULO', 4001)"
        << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS)"
           " values (1, 1, 30, '00', 500, 'AD', 1000.00, 'PP')"
        << "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO,"
           " VAL_PAGAMENTO) values (1, 1, 30, '00', 500, 'AD', 1, 600.00)"
        << "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, CONTADOR, NRO_DIAS, VALOR, TITULO,"
           " DUPLICATA, CLIENTE_TITULO) values (1, 1, 5, 3, 1, 3, 400.00, 30, '00', 500)"
        << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS)"
           " values (1, 1, 7, '01', 500, 'CT', 10.00, 'EM')";
    nota.Grava(db);
    const QString saldos = QStringLiteral("select cast(VAL_SALDO as varchar(20)) from FIN_SALDO_CAIXA order by DTA_SALDO");

    // An operational box refuses its closed day: nothing of it stays.
    db.exec(QStringLiteral("update FIN_CAIXA set OPERACIONAL = 'S'"));
    Valida();
    EXPECT_TRUE(erro);
    EXPECT_EQ(Erros(), QStringList({QStringLiteral("mtError#$#[Erro 2069] Operação que envolve Caixa. Caixa [1] "
                                                   "tem que estar aberto."),
                                    QString::fromUtf8(kErro2114)}));
    EXPECT_EQ(Status(), QStringLiteral("A"));
    // After the rollback, the advance and the existing card title keep their statuses PP and EM.
    EXPECT_EQ(Linhas(QStringLiteral("select TIPO || '/' || TITULO || '/' || STATUS from FIN_TITULO order by TIPO, TITULO")),
              QStringList({"AD/30/PP", "CT/7/EM"}));
    EXPECT_EQ(Linhas(saldos), QStringList({"5000.00", "5200.00"}));

    db.exec(QStringLiteral("update FIN_CAIXA set OPERACIONAL = 'N'"));
    callback.Recebidas.clear();
    erro = false;
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
    EXPECT_EQ(Linhas(QStringLiteral("select TITULO || '/' || DUPLICATA || '/' || STATUS || '/' || PAGAR_RECEBER || '/' ||"
                                    " cast(VAL_TITULO as varchar(20)) || '/' || OPERACAO || '/' || CONDICAO || '/' ||"
                                    " coalesce(ORIGEM, 'null') || '/' || cast(BASE_PCC as varchar(20)) || '/' ||"
                                    " HISTORICO from FIN_TITULO where TIPO = 'CX'")),
              QStringList({"4001/00/PT/P/150.00/77/1/null/0.00/Ref. Nota(s) Fiscal(is): 5 Cliente: AUTO PEÇAS "
                           "D'OESTE LTDA"}));
    // 450.00 / 3 = 150.00 per installment, less 2 % (3.00) = 147.00. Due dates step 30 days from
    // 2026-03-02: 04-01, 05-01, 05-31.
    EXPECT_EQ(Linhas(QStringLiteral("select TITULO || '/' || DUPLICATA || '/' || cast(VAL_TITULO as varchar(20)) ||"
                                    " '/' || cast(DTA_VENCIMENTO as varchar(10)) from FIN_TITULO where TIPO = 'CT'"
                                    " and TITULO = 8 order by DUPLICATA")),
              QStringList({"8/01/147.00/2026-04-01", "8/02/147.00/2026-05-01", "8/03/147.00/2026-05-31"}));
    EXPECT_EQ(Linhas(QStringLiteral("select distinct cast(VAL_TAXA_ADMINISTRATIVA as varchar(20)) from FIN_TITULO"
                                    " where TIPO = 'CT' and TITULO = 8")),
              QStringList({"3.00"}));
    // The 400.00 taken plus the 600.00 already paid settle the 1000.00 advance, so it becomes PT.
    EXPECT_EQ(Linhas(QStringLiteral("select STATUS from FIN_TITULO where TIPO = 'AD'")), QStringList({"PT"}));
    // The advance's second payment records the 400.00 used.
    EXPECT_EQ(Linhas(QStringLiteral("select NRO_PAGAMENTO || '/' || cast(VAL_PAGAMENTO as varchar(20)) || '/' ||"
                                    " OPERACAO from FIN_TITULO_PAGAMENTO where NRO_PAGAMENTO = 2")),
              QStringList({"2/400.00/77"}));
    // Only the 150.00 cash leaves the box: 5200.00 becomes 5050.00 on the next day.
    EXPECT_EQ(Linhas(saldos), QStringList({"5000.00", "5050.00"}));
    // One release per card installment, then the advance, in counter order.
    EXPECT_EQ(Linhas(QStringLiteral("select CONTADOR || '/' || TIPO from GER_PORTARIA order by CONTADOR")),
              QStringList({"1/CT", "2/CT", "3/CT", "4/AD"}));
    EXPECT_EQ(Coluna(QStringLiteral("select count(*) from GER_OPERACAO")).toInt(), 0);
}

// A purchase (invoice 1001) consolidated (two payables, cash on box 1, a new advance to the
// supplier), then its integration cancelled by user 7 on the same day.
TEST_F(PostagensModulos, CompraConsolidadaECancelada)
{
    // Processing and entry date are both 2025-05-20, so the cancellation below, passed as
    // 20/05/2025, falls on the same day.
    aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 5, 20));
    nota.Cabecalho["CLIENTE"] = "20";
    nota.Cabecalho["DEPARTAMENTO"] = "3";
    nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2025-05-20");
    // Condition 1 splits 1000.00 into two 500.00 payables. Condition 2 pays 200.00 cash on an
    // open, operational box. Condition 3 of -300.00 is expected to create a new advance (one AD
    // title).
    nota.Extras
        << "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (20, 'Auto Peças D''Oeste', 'J')"
        << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 3, 'P')"
        << "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)"
        << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 1, 'F', 'PRAZO')"
        << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 2, 'C', 'A VISTA')"
        << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 3, 'A', 'ADTO')"
        << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 1, 30, 50)"
        << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 1, 60, 50)"
        << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO, VAL_OPERACAO_CONDICAO)"
           " values (1, 1, 88, 1, 1, 1000.00)"
        << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO, VAL_OPERACAO_CONDICAO,"
           " CAIXA) values (1, 1, 88, 2, 2, 200.00, 1)"
        << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO, VAL_OPERACAO_CONDICAO)"
           " values (1, 1, 88, 3, 3, -300.00)"
        << "insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA, OPERACIONAL) values (1, 1, 1, 'CAIXA', 'S')"
        << "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
           " values (1, 1, 1, '2025-05-20', 1000.00, 'N')"
        << "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
           " values (1, 1, 'LANCA_CAIXA', 'FIN_TITULO', 4001)";
    nota.Grava(db);
    ASSERT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    const QString titulos = QStringLiteral("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || STATUS || '/' ||"
                                           " PAGAR_RECEBER || '/' || cast(VAL_TITULO as varchar(20)) from FIN_TITULO"
                                           " order by TIPO, TITULO, DUPLICATA");
    const QStringList consolidados = Linhas(titulos);
    // Payable title 1001 holds installments 01 and 02 of 500.00 each, issued (EM).
    ASSERT_EQ(consolidados.filter(QRegularExpression("^CP/1001/0[12]/EM/P/500.00$")).size(), 2)
        << consolidados.join('|').toStdString();
    ASSERT_EQ(consolidados.filter(QRegularExpression("^CX/4001/00/PT/P/200.00$")).size(), 1)
        << consolidados.join('|').toStdString();
    ASSERT_EQ(consolidados.filter(QRegularExpression("^AD/")).size(), 1) << consolidados.join('|').toStdString();
    // A history row on installment 01 and a receipt on installment 02. The cancellation has to
    // remove both along with the payables.
    db.exec("insert into FIN_HISTORICO_TITULO (EMPRESA_HISTORICO, REVENDA_HISTORICO, TITULO_HISTORICO,"
            " DUPLICATA_HISTORICO, CLIENTE_HISTORICO, TIPO_HISTORICO) values (1, 1, 1001, '01', 20, 'CP')");
    db.exec("insert into FIN_RECIBO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO)"
            " values (1, 1, 1001, '02', 20, 'CP', 1)");

    TSQLConnection *c = conexao->SQLConnection;
    // IntegraFinanceiro is called on the financial server directly, outside Valida, so the test
    // opens and commits the transaction itself.
    TDBXTransaction *t = c->BeginTransaction();
    callback.Recebidas.clear();
    // Same integration call as for consolidation, but with "C" where MensagemEhADaUltimaPostagem
    // passes "N", and user 7, who is expected on the cancelled advance.
    const bool cancelado = postagens->FinanceiroServer()->IntegraFinanceiro(
        c, 1, 1, 88, "INTERBASE", "S", "C", "20/05/2025", &callback, 7, QString(), QString(), -1);
    c->CommitFreeAndNil(t);
    EXPECT_TRUE(cancelado) << callback.Recebidas.join('|').toStdString();
    const QStringList depois = Linhas(titulos);
    EXPECT_TRUE(depois.filter(QRegularExpression("^CP/")).isEmpty()) << depois.join('|').toStdString();
    EXPECT_EQ(Linhas("select count(*) from FIN_HISTORICO_TITULO"), QStringList({"0"}));
    EXPECT_EQ(Linhas("select count(*) from FIN_RECIBO"), QStringList({"0"}));
    // The cash reversal takes the next numerator value 4002 as a receivable of the same 200.00,
    // issued on the cancellation day.
    EXPECT_EQ(Linhas("select PAGAR_RECEBER || '/' || cast(VAL_TITULO as varchar(20)) || '/' ||"
                     " cast(DTA_EMISSAO as varchar(10)) || '/' || HISTORICO from FIN_TITULO where TIPO = 'CX'"
                     " and TITULO = 4002"),
              QStringList({"R/200.00/2025-05-20/Ref. Cancelamento Nota(s) Fiscal(is): 5 Cliente: Auto Peças D'Oeste"}));
    // The advance is not deleted but marked CA, with user 7 and the cancellation date.
    EXPECT_EQ(Linhas("select STATUS || '/' || USUARIO_OPERACAO || '/' || cast(DTA_CANCELAMENTO as varchar(10))"
                     " from FIN_TITULO where TIPO = 'AD'"),
              QStringList({"CA/7/2025-05-20"}));
}

namespace {

// A customer's return NF 1001 (operation 77, FATOPERACAO 88) of part of the
// sale NF 4711 (operation 9000, FATOPERACAO 900) and its three receivables of
// 100.00, one term condition of Valor with automatic return.
class PostagensDevolucao : public PostagensModulos
{
protected:
    // Prepares the return and the sale with the given returned value, then writes the invoice.
    // Both have to be in place before Grava so its rows go in together.
    void DevolucaoDaVenda(double valor)
    {
        DevolucaoDoCliente();
        VendaDevolvida(valor);
        nota.Grava(db);
    }
};

} // namespace

// Consolidated through the installed postings: the return's term condition
// offsets the sale's receivables (FIN_DEVOLUCAO rows under the return's
// operation) and makes no title of its own.
TEST_F(PostagensDevolucao, DevolucaoDeVendaCompensaOsTitulosDaVenda)
{
    // Against three receivables of 100.00, 250.00 settles 01 and 02 fully and 03 by 50.00.
    DevolucaoDaVenda(250.00);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro) << callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
    EXPECT_EQ(Linhas("select DUPLICATA || '/' || VAL_DEVOLUCAO || '/' || NRO_DEVOLUCAO || '/' || OPERACAO"
                     " || '/' || USUARIO || '/' || DTA_DEVOLUCAO from FIN_DEVOLUCAO order by DUPLICATA"),
              QStringList({"01/100.00/1/77/7/2026-03-02", "02/100.00/1/77/7/2026-03-02",
                           "03/50.00/1/77/7/2026-03-02"}));
    // Fully offset titles become DE; the partly offset 03 stays PP.
    EXPECT_EQ(Linhas("select STATUS from FIN_TITULO order by DUPLICATA"), QStringList({"DE", "DE", "PP"}));
    EXPECT_EQ(Linhas("select HISTORICO from FIN_DEVOLUCAO where DUPLICATA = '01'"),
              QStringList({QString::fromUtf8("Nota Fiscal Devolução: 1001\r\nDevolução efetuada no processo "
                                             "de devolução automática.")}));
    // The return operation 77 appears only on FIN_DEVOLUCAO rows, never as a title of its own.
    EXPECT_EQ(Linhas("select count(*) from FIN_TITULO where OPERACAO = 77"), QStringList({"0"}));
    EXPECT_FALSE(conexao->EmTransacao());
}

// A return run that fails (its difference title refused) undoes the whole
// consolidation: error 2114, no return row, the sale's titles and the
// return invoice as they were.
TEST_F(PostagensDevolucao, DevolucaoQueFalhaDesfazTudo)
{
    // 350.00 exceeds the 300.00 of receivables by 50.00, so the return needs a difference title of
    // that value.
    DevolucaoDaVenda(350.00);
    // The check refuses any title of exactly 50.00, which makes the difference title fail inside
    // the consolidation.
    db.exec("alter table FIN_TITULO add constraint CK_TESTE_DIFERENCA check (VAL_TITULO <> 50)");
    Valida();
    EXPECT_TRUE(erro);
    EXPECT_TRUE(Erros().contains(QString::fromUtf8(kErro2114))) << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("A"));
    EXPECT_EQ(Linhas("select count(*) from FIN_DEVOLUCAO"), QStringList({"0"}));
    // All three receivables are back to EM: the offsets made before the failure were rolled back
    // with it.
    EXPECT_EQ(Linhas("select STATUS from FIN_TITULO order by DUPLICATA"), QStringList({"EM", "EM", "EM"}));
    EXPECT_FALSE(conexao->EmTransacao());
}
