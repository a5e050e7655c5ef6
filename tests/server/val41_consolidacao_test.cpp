// Incoming-invoice validation: the consolidation (status, stock or workshop
// posting, financial integration, commit or rollback) and the normal end.
// The postings are fakes installed on the module: each writes a marker row
// on the connection it is given, so a rollback shows as a missing row, and
// fails on demand.
#include "val_fixture.h"

#include "platform/data/SqlExpr.h"
#include "server/PostagensNotaEntrada.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Fake postings. Each method records its name in Chamadas and its arguments as text in Argumentos,
// writes a marker row through the connection it receives, and returns the result the test set. A
// rolled-back transaction therefore shows as a missing marker.
class PostagensFalsas : public IPostagensNotaEntrada
{
public:
    // Returned by TransacionaNota. The tests use 0 for success, while 2 and 3 stop the run before
    // the financial integration and report error 2113.
    int ResultadoEstoque = 0;
    bool ResultadoOficina = true;
    bool ResultadoFinanceiro = true;
    // Throws after the marker is written, so only a rollback can remove it.
    bool LancaNoEstoque = false;
    QString MensagemEstoque;  // left in the stock module by a failed posting
    QString MensagemFinanceiro;  // the cause a failed integration leaves
    // Holds the names in call order; tests that run several cases clear it between them.
    QStringList Chamadas;
    QMap<QString, QStringList> Argumentos;  // of the last call of each, as text

    int TransacionaNota(TSQLConnection *Conexao, int Empresa, int Revenda, double NumeroNotaFiscal,
                        const QString &SerieNotaFiscal, const QString &TipoTransacao, int Contador,
                        const QString &BancoDados, const QString &Acao,
                        const QString &DataHoraOperacao, TDBXCallback *cbPfMensagem,
                        const QString &Origem, bool AtualizaPertenceTerceiros) override
    {
        Chamadas << QStringLiteral("estoque");
        // Values that vary per run, and pointers, are reduced to markers so the expected lists
        // stay fixed. A non-empty date-time becomes dh, a callback becomes cb, and empty strings
        // become ? or <vazio>.
        Argumentos["estoque"] = {QString::number(Empresa), QString::number(Revenda),
                      QString::number(NumeroNotaFiscal), SerieNotaFiscal, TipoTransacao,
                      QString::number(Contador), BancoDados, Acao,
                      DataHoraOperacao.isEmpty() ? QStringLiteral("?") : QStringLiteral("dh"),
                      cbPfMensagem ? QStringLiteral("cb") : QStringLiteral("-"), Origem,
                      AtualizaPertenceTerceiros ? QStringLiteral("T") : QStringLiteral("F")};
        // Written before the outcome is decided, so every outcome, the throw included, leaves a
        // marker inside the caller's transaction.
        Marca(Conexao, "estoque");
        if (LancaNoEstoque)
            throw std::runtime_error("falha de banco no estoque");
        return ResultadoEstoque;
    }
    QString MensagemErroEstoque() const override { return MensagemEstoque; }
    bool TransacionaNotaOficina(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato,
                                double NumeroNota, int Contador, const QString &SerieNota,
                                const QString &TipoTransacao, const QString &Operacao,
                                const QString &BancoDados, const QString &DataHora,
                                QString &Mensagem, const QString &Modo) override
    {
        Chamadas << QStringLiteral("oficina");
        Argumentos["oficina"] = {QString::number(Empresa), QString::number(Revenda), QString::number(Contato),
                      QString::number(NumeroNota), QString::number(Contador), SerieNota,
                      TipoTransacao, Operacao, BancoDados,
                      DataHora.isEmpty() ? QStringLiteral("?") : QStringLiteral("dh"),
                      Modo.isEmpty() ? QStringLiteral("<vazio>") : Modo};
        Marca(Conexao, "oficina");
        // The reason is filled in only on failure. The failure test shows it never appears among
        // the reported errors.
        if (!ResultadoOficina)
            Mensagem = QStringLiteral("motivo da oficina");
        return ResultadoOficina;
    }
    bool IntegraFinanceiro(TSQLConnection *Conexao, int Empresa, int Revenda, int FatOperacao,
                           const QString &BancoDados, const QString &NotaFatura,
                           const QString &TipoIntegracao, const QString &DataProcessamento,
                           TDBXCallback *cbPfMensagem, int pUsuario, const QString &Tipo,
                           const QString &TestaCaixaAberto, int AOperacaoAnterior) override
    {
        Chamadas << QStringLiteral("financeiro");
        Argumentos["financeiro"] = {QString::number(Empresa), QString::number(Revenda),
                      QString::number(FatOperacao), BancoDados, NotaFatura, TipoIntegracao,
                      DataProcessamento, cbPfMensagem ? QStringLiteral("cb") : QStringLiteral("-"),
                      QString::number(pUsuario), Tipo.isEmpty() ? QStringLiteral("<vazio>") : Tipo,
                      TestaCaixaAberto.isEmpty() ? QStringLiteral("<vazio>") : TestaCaixaAberto,
                      QString::number(AOperacaoAnterior)};
        Marca(Conexao, "financeiro");
        return ResultadoFinanceiro;
    }
    QString MensagemErroFinanceiro() const override { return MensagemFinanceiro; }

private:
    // Inserts a marker row on the given connection, so it commits or rolls back with whatever
    // transaction the caller holds there.
    static void Marca(TSQLConnection *Conexao, const char *quem)
    {
        TSQLDataSet q;
        q.SetSQLConnection(Conexao);
        q.SetCommandText(QStringLiteral("insert into GER_DBVERSAO (VERSAO) values ('marca-%1')")
                             .arg(QLatin1String(quem)));
        q.ExecSQL();
    }
};

// Fixture with an open invoice of 1000.00, recording enabled and the fake postings installed on
// the server.
class ValConsolidacao : public ValidacaoNotaFirebird
{
protected:
    void SetUp() override
    {
        ValidacaoNotaFirebird::SetUp();
        conexao->CriaServidor();
        servidor->SetPostagensNotaEntrada(postagens);
        // Fixed processing date, so the date argument of the financial call is the same on every
        // run.
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2026, 3, 2));
        // Consolidation runs only when recording; the last test shows that both not recording and
        // print-only skip it.
        args.GravarDados = true;
        nota.Cabecalho["STATUS"] = Txt("A");
        // Contact 5 matches the attendance rows, and operation 77 the manufacturer-billing titles,
        // that the tests insert. Operation 88 reaches the financial call.
        nota.Cabecalho["CONTATO"] = "5";
        nota.Cabecalho["OPERACAO"] = "77";
        nota.Cabecalho["FATOPERACAO"] = "88";
        nota.AdicionaItem(1000);
    }
    QString Status()
    {
        return Coluna(QStringLiteral("select STATUS from FAT_MOVIMENTO_CAPA")).toString().trimmed();
    }
    // Lists whose markers are still in the table as seen by the test connection; after a rollback
    // the list is empty.
    QStringList Marcas()
    {
        QStringList m;
        for (const char *quem : {"estoque", "oficina", "financeiro"})
            if (Coluna(QStringLiteral("select count(*) from GER_DBVERSAO where VERSAO = 'marca-%1'")
                           .arg(QLatin1String(quem)))
                    .toInt()
                > 0)
                m << QLatin1String(quem);
        return m;
    }
    // Keeps only callback messages of type mtError, the prefix before #$#.
    QStringList Erros() const
    {
        QStringList e;
        for (const QString &m : callback.Recebidas)
            if (m.startsWith(QLatin1String("mtError")))
                e << m;
        return e;
    }
    // Loads a returned data packet into a dataset in order to read one header field.
    static double CampoDoPacote(const DataPacket &p, const char *campo)
    {
        TClientDataSet cds;
        cds.SetData(p);
        return cds.FieldByName(QString::fromLatin1(campo))->AsFloat();
    }
    // Queues an attendance row for contact 5, inserted when nota.Grava runs.
    void Atendimento(const char *tipo)
    {
        nota.Extras << QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, "
                                      "TIPO_ATENDIMENTO) values (1, 1, 5, '%1')")
                           .arg(QLatin1String(tipo));
    }

    // Shared with the server module, which holds it after SetUp, so the tests can set results on
    // it and read its calls.
    std::shared_ptr<PostagensFalsas> postagens = std::make_shared<PostagensFalsas>();
};

TEST_F(ValConsolidacao, SuccessMarksTheInvoiceConsolidatedAndCommitsBothPostings)
{
    nota.Grava(db);
    DataPacket poNota = NotaEntradaFixture::PacoteChave();
    EXPECT_TRUE(Valida(&poNota)) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro);
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
    // With no attendance row, the stock posting runs and then the financial integration, and both
    // markers end up committed.
    EXPECT_EQ(postagens->Chamadas, QStringList({"estoque", "financeiro"}));
    EXPECT_EQ(Marcas(), QStringList({"estoque", "financeiro"}));
    // No transaction is left open once the commit is done.
    EXPECT_FALSE(conexao->EmTransacao());
    // The header packet after every update: the recomputed total is there.
    EXPECT_DOUBLE_EQ(CampoDoPacote(poNota, "TOT_NOTA_FISCAL"), 1000);
    // The items dataset is left closed and unfiltered.
    EXPECT_FALSE(servidor->cdsItens->Active());
    EXPECT_FALSE(servidor->cdsItens->Filtered());
}

TEST_F(ValConsolidacao, PostingsReceiveTheInvoiceAndTheFixedArguments)
{
    nota.Grava(db);
    auto v = Configurada();
    v->ConsolidaNota();
    ASSERT_EQ(postagens->Chamadas, QStringList({"estoque", "financeiro"}));
    // The arguments are company 1, dealership 1, the header's financial operation 88, the fixed
    // database and flags, the processing date as text, and the callback. They end with user -1,
    // two empty strings and previous operation -1.
    EXPECT_EQ(postagens->Argumentos["financeiro"],
              QStringList({"1", "1", "88", "INTERBASE", "S", "N", "02/03/2026", "cb", "-1",
                           "<vazio>", "<vazio>", "-1"}));
}

TEST_F(ValConsolidacao, StockPostingArguments)
{
    nota.Grava(db);
    auto v = Configurada();
    // A stock result of 2 stops the consolidation after the stock call, so the financial
    // integration is never reached.
    postagens->ResultadoEstoque = 2;
    v->ConsolidaNota();
    ASSERT_EQ(postagens->Chamadas, QStringList({"estoque"}));
    // The arguments carry the invoice key (1001, series 1, E01, counter 1), action N, the text
    // null as origin, and third-party update turned on.
    EXPECT_EQ(postagens->Argumentos["estoque"],
              QStringList({"1", "1", "1001", "1", "E01", "1", "INTERBASE", "N", "dh", "cb", "null",
                           "T"}));
}

TEST_F(ValConsolidacao, AttendanceTypeChoosesTheWorkshopOrTheStockPosting)
{
    struct Caso
    {
        const char *nome;
        const char *tipo;  // null: no attendance row
        const char *chamada;
    };
    nota.Grava(db);
    // Attendance type R sends the invoice to the workshop posting instead of the stock one. Type
    // B, or no row for contact 5, uses the stock posting. The financial integration follows in
    // every case.
    for (const Caso c : {Caso{"oficina", "R", "oficina"}, Caso{"balcão", "B", "estoque"},
                         Caso{"sem atendimento", nullptr, "estoque"}}) {
        SCOPED_TRACE(c.nome);
        db.exec(QStringLiteral("delete from OFI_ATENDIMENTO"));
        if (c.tipo)
            db.exec(QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, "
                                   "TIPO_ATENDIMENTO) values (1, 1, 5, '%1')")
                        .arg(QLatin1String(c.tipo)));
        // Each case starts from an open invoice, since the previous case left it consolidated.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set STATUS = 'A'"));
        postagens->Chamadas.clear();
        auto v = Configurada();
        v->ConsolidaNota();
        EXPECT_EQ(postagens->Chamadas, QStringList({c.chamada, "financeiro"}));
        EXPECT_EQ(Status(), QStringLiteral("F"));
        if (QLatin1String(c.chamada) == QLatin1String("oficina")) {
            EXPECT_EQ(postagens->Argumentos["oficina"],
                      QStringList({"1", "1", "5", "1001", "1", "1", "E01", "D", "INTERBASE", "dh",
                                   "<vazio>"}));
        }
    }
}

TEST_F(ValConsolidacao, ManufacturerBillingTitlesSkipTheIntegrationAndCommit)
{
    // An open manufacturer-billing title (situation A) under the header's operation 77 makes the
    // run skip the financial integration. The stock posting is still committed and the status
    // still becomes F.
    nota.Extras << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, "
                   "OPERACAO, SITUACAO_FAT_FABRICA) values (1, 1, 9, '1', 500, 'PG', 77, 'A')";
    nota.Grava(db);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro);
    EXPECT_EQ(postagens->Chamadas, QStringList({"estoque"}));
    EXPECT_EQ(Marcas(), QStringList({"estoque"}));
    EXPECT_EQ(Status(), QStringLiteral("F"));
}

TEST_F(ValConsolidacao, TitlesOfAnotherSituationOrOperationDoNotSkipTheIntegration)
{
    // Neither title matches: one has situation F under operation 77, the other situation A under
    // operation 78. The integration therefore runs.
    nota.Extras << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, "
                   "OPERACAO, SITUACAO_FAT_FABRICA) values (1, 1, 9, '1', 500, 'PG', 77, 'F')"
                << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, "
                   "OPERACAO, SITUACAO_FAT_FABRICA) values (1, 1, 10, '1', 500, 'PG', 78, 'A')";
    nota.Grava(db);
    EXPECT_TRUE(Valida());
    EXPECT_EQ(postagens->Chamadas, QStringList({"estoque", "financeiro"}));
}

TEST_F(ValConsolidacao, FailedPostingOrIntegrationRollsBackAndKeepsTheRecomputedValues)
{
    struct Caso
    {
        const char *nome;
        const char *atendimento;
        int estoque;
        bool oficina;
        bool financeiro;
        const char *textoEstoque;
        const char *textoFinanceiro;
        QStringList erros;
        QStringList chamadas;
    };
    // These are the two generic errors: 2113 for the stock or workshop posting, 2114 for the
    // financial integration.
    const QString e2113 = QStringLiteral("mtError#$#[Erro 2113] Erro na Chamada à Transaciona Nota.");
    const QString e2114 =
        QStringLiteral("mtError#$#[Erro 2114] Erro na Chamada à Integração Financeira.");
    const QString negativo = QStringLiteral("Item [P101] possui quantidade negativa. Verificar!");
    const QString recusa = QStringLiteral("insert into FIN_TITULO: violation of PRIMARY or UNIQUE KEY");
    // Each case gives the attendance type, the stock, workshop and financial results, the texts
    // left by the stock and financial modules, and the expected errors and calls. A stock-module
    // text, when present, comes before the generic error, even when it was the workshop posting
    // that failed.
    const Caso casos[] = {
        {"estoque com texto", "B", 2, true, true, "Item [P101] possui quantidade negativa. Verificar!", "",
         {QStringLiteral("mtError#$#") + negativo, e2113}, {"estoque"}},
        {"estoque sem texto", "B", 3, true, true, "", "", {e2113}, {"estoque"}},
        {"oficina com texto do estoque", "R", 0, false, true, "Quantidade em Estoque do Item [P101] "
                                                              "não permite Cancelamento/Exclusão.", "",
         {QStringLiteral("mtError#$#Quantidade em Estoque do Item [P101] não permite "
                         "Cancelamento/Exclusão."),
          e2113},
         {"oficina"}},
        {"integração sem causa", "B", 0, true, false, "", "", {e2114}, {"estoque", "financeiro"}},
        {"integração recusada pelo banco", "B", 0, true, false, "",
         "insert into FIN_TITULO: violation of PRIMARY or UNIQUE KEY",
         {QStringLiteral("mtError#$#") + recusa, e2114}, {"estoque", "financeiro"}},
    };
    Atendimento("B");
    // Freight of 25 makes the recomputed total 1025, which tells it apart from the item value
    // alone.
    nota.Cabecalho["VAL_FRETE"] = "25";
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec(QStringLiteral("update OFI_ATENDIMENTO set TIPO_ATENDIMENTO = '%1'")
                    .arg(QLatin1String(c.atendimento)));
        // The total is cleared before each case, so the 1025 below proves it was recomputed in
        // that run.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set TOT_NOTA_FISCAL = null"));
        postagens->ResultadoEstoque = c.estoque;
        postagens->ResultadoOficina = c.oficina;
        postagens->ResultadoFinanceiro = c.financeiro;
        postagens->MensagemEstoque = QString::fromUtf8(c.textoEstoque);
        postagens->MensagemFinanceiro = QString::fromUtf8(c.textoFinanceiro);
        postagens->Chamadas.clear();
        callback.Recebidas.clear();
        // Valida sets erro on a failed consolidation, so it must be reset between cases.
        erro = false;

        // Valida itself still returns true; the failure is reported only through erro and the
        // error messages.
        EXPECT_TRUE(Valida());
        EXPECT_TRUE(erro);
        EXPECT_EQ(Erros(), c.erros);
        EXPECT_EQ(postagens->Chamadas, c.chamadas);
        // Every marker is gone after the rollback, including the stock one written before a
        // financial failure.
        EXPECT_TRUE(Marcas().isEmpty()) << Marcas().join(',').toStdString();
        EXPECT_EQ(Status(), QStringLiteral("A"));
        EXPECT_FALSE(conexao->EmTransacao());
        // Stored by the earlier phases, outside the transaction.
        EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("select TOT_NOTA_FISCAL from FAT_MOVIMENTO_CAPA"))
                             .toDouble(),
                         1025);
    }
}

TEST_F(ValConsolidacao, WithoutInstalledPostingsTheConsolidationFailsAsAFailedPosting)
{
    // With no postings installed, the consolidation reports only error 2113, as for a failed stock
    // posting, and leaves the invoice open.
    servidor->SetPostagensNotaEntrada(nullptr);
    nota.Grava(db);
    EXPECT_TRUE(Valida());
    EXPECT_TRUE(erro);
    EXPECT_EQ(Erros(),
              QStringList({"mtError#$#[Erro 2113] Erro na Chamada à Transaciona Nota."}));
    EXPECT_EQ(Status(), QStringLiteral("A"));
    EXPECT_FALSE(conexao->EmTransacao());
}

TEST_F(ValConsolidacao, InvoiceNotChangedByTheStatusStatementIsNotPosted)
{
    nota.Grava(db);
    auto v = Configurada();
    // The invoice vanished (or belongs to another dealership) after it was read.
    db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set REVENDA = 2"));
    v->ConsolidaNota();
    EXPECT_TRUE(postagens->Chamadas.isEmpty());
    EXPECT_EQ(Erros(), QStringList({"mtError#$#Nota fiscal não encontrada para consolidação."}));
    EXPECT_FALSE(conexao->EmTransacao());
    DataPacket poNota;
    bool erroNota = false;
    // EncerraValidacao then flags the error but still returns a header packet.
    v->EncerraValidacao(poNota, erroNota);
    EXPECT_TRUE(erroNota);
    EXPECT_FALSE(poNota.IsNull());
    EXPECT_EQ(Coluna(QStringLiteral("select STATUS from FAT_MOVIMENTO_CAPA where REVENDA = 2"))
                  .toString()
                  .trimmed(),
              QStringLiteral("A"));
}

TEST_F(ValConsolidacao, ExceptionInsideThePostingRollsBackAndReachesTheCaller)
{
    nota.Grava(db);
    postagens->LancaNoEstoque = true;
    // A thrown posting error is not turned into a message: it leaves Valida after the transaction
    // is rolled back.
    EXPECT_THROW(Valida(), std::exception);
    EXPECT_TRUE(Marcas().isEmpty());
    EXPECT_EQ(Status(), QStringLiteral("A"));
    EXPECT_FALSE(conexao->EmTransacao());
}

TEST_F(ValConsolidacao, NothingIsConsolidatedWhenNotRecordingOrOnlyPrinting)
{
    struct Caso
    {
        const char *nome;
        bool gravar;
        bool imprimir;
    };
    nota.Grava(db);
    // Not recording, and recording with printing, both skip consolidation entirely but still
    // recompute the header and return it.
    for (const Caso c : {Caso{"sem gravar", false, false}, Caso{"impressão", true, true}}) {
        SCOPED_TRACE(c.nome);
        args.GravarDados = c.gravar;
        args.ImprimeNota = c.imprimir;
        // Cleared so that the packet's 1000 proves the totals were recomputed.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set TOT_NOTA_FISCAL = null"));
        DataPacket poNota = NotaEntradaFixture::PacoteChave();
        EXPECT_TRUE(Valida(&poNota)) << callback.Recebidas.join('|').toStdString();
        EXPECT_FALSE(erro);
        EXPECT_TRUE(postagens->Chamadas.isEmpty());
        EXPECT_TRUE(Marcas().isEmpty());
        EXPECT_EQ(Status(), QStringLiteral("A"));
        EXPECT_FALSE(conexao->EmTransacao());
        EXPECT_DOUBLE_EQ(CampoDoPacote(poNota, "TOT_NOTA_FISCAL"), 1000);
    }
}

} // namespace

// Another workstation consolidated or cancelled the invoice after this run
// read it: the status statement changes no row and nothing is posted again.
TEST_F(ValConsolidacao, InvoiceConsolidatedOrCancelledMeanwhileIsNotPostedAgain)
{
    struct Caso
    {
        const char *status;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"F", "mtError#$#Nota fiscal já consolidada (em outra estação): não será consolidada novamente."},
        {"C", "mtError#$#Nota fiscal cancelada: consolidação não será executada!"},
    };
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.status);
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set STATUS = 'A'"));
        auto v = Configurada();
        // Configurada read the invoice as open, and only now is it set to the case's status, as
        // another workstation would do.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set STATUS = '%1'").arg(QLatin1String(c.status)));
        postagens->Chamadas.clear();
        callback.Recebidas.clear();
        v->ConsolidaNota();
        EXPECT_TRUE(postagens->Chamadas.isEmpty()) << postagens->Chamadas.join(',').toStdString();
        EXPECT_TRUE(Marcas().isEmpty());
        // Status F and status C each give their own error, and the status stays as the other
        // station left it.
        EXPECT_EQ(Erros(), QStringList({QString::fromUtf8(c.mensagem)}));
        EXPECT_EQ(Status(), QLatin1String(c.status));
        EXPECT_FALSE(conexao->EmTransacao());
        DataPacket poNota;
        bool erroNota = false;
        v->EncerraValidacao(poNota, erroNota);
        // The closing step flags the error as well.
        EXPECT_TRUE(erroNota);
    }
}
