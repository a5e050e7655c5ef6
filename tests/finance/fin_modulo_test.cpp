// The financial integration module itself: its components and state as
// created, the finance library's set-up, calls and finalisation (recording
// fake), the copy into a client dataset, the guarded statement and its
// failure count, and the messages to the caller.
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "fin_apoio.h"
#include "framework/BrevikUtilsLog.h"
#include "support/FakesFinanceiro.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <memory>

namespace {

// Fixture that gives each test its own module and its own log folder: the session comes up first,
// then the log is pointed at a temporary folder, so Log() sees only what this test wrote, and only
// then is the module built.
class ModuloFinanceiro : public SessaoFinanceira
{
protected:
    void SetUp() override
    {
        // The session must exist before the module is built: a module built while dmConexao is
        // null gets no connection on its datasets (see
        // CriadoAntesDaConexaoFalhaNoPrimeiroComando), whereas here they must carry
        // Compartilhada().
        SessaoFinanceira::SetUp();
        pastaAnterior = PastaLog();
        DefinePastaLog(pasta.path());
        modulo = std::make_unique<TdmIntegracaoFinanceiraServer>();
    }
    // Undoes SetUp in reverse order; the module is destroyed while the log still points at the
    // temporary folder, so anything its destructor logs stays out of the previous folder.
    void TearDown() override
    {
        modulo.reset();
        DefinePastaLog(pastaAnterior);
        SessaoFinanceira::TearDown();
    }
    // Returns the text of Log.txt in the temporary folder, read as Latin-1, or an empty string
    // while nothing has been logged and the file does not yet exist.
    QString Log() const
    {
        QFile f(pasta.filePath("Log.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    // Removed together with its files when the fixture is destroyed.
    QTemporaryDir pasta;
    // The log folder in force before SetUp, restored by TearDown.
    QString pastaAnterior;
    // Held by unique_ptr so tests can destroy the module (reset) and build a new one in the middle
    // of a test.
    std::unique_ptr<TdmIntegracaoFinanceiraServer> modulo;
};

TEST_F(ModuloFinanceiro, ComponentesNaOrdemComSuaClasseEVinculados)
{
    // The comparison at 71 checks order as well as names, so a component added or moved anywhere
    // changes this list.
    const QStringList esperados = {
        "sdsIntegraFinanceiro",    "sdsInformacaoNota",       "cdsInformacaoNota",
        "sdsCondicoesNota",        "cdsCondicoesNota",        "sdsCondicaoDias",
        "cdsCondicaoDias",         "sdsTaxaAdministradora",   "sdsTitulosLancados",
        "cdsTitulosLancados",      "sdsSaldoCaixa",           "sdsDevolucoes",
        "cdsDevolucoes",           "sdsPagamentos",           "cdsPagamentos",
        "sdsVeiPagamento",         "sdsFormaPagamento",       "cdsFormaPagamento",
        "sdsAux",                  "sdsAuxA",                 "sdsAuxiliar",
        "dspAuxiliar",             "sdsAuxiliarA",            "dspAuxiliarA",
        "sdsAuxiliarB",            "dspAuxiliarB",            "sdsParametro",
        "sdsInformacaoFormula",    "cdsInformacaoFormula",    "sdsInformacaoVeiculo",
        "sdsCondicaoDiasPolitica", "cdsCondicaoDiasPolitica", "cdsTitulosPolitica",
        "sdsPagamentoPorConta",    "cdsPagamentoPorConta",    "sdsIcmsSTDif",
        "cdsInformacaoSTDif",      "sdsFCP",                  "cdsInformacaoFCP",
        "sdsICMSANTEC",            "cdsInformacaoICMSANTEC",  "sdsICMSRAR",
        "cdsInformacaoICMSRAR",    "sdsFunrural",             "cdsInformacaoFunrural",
        "cdsComandosds"};
    QStringList nomes;
    for (QObject *filho : modulo->children())
        nomes << filho->objectName();
    EXPECT_EQ(nomes, esperados);

    for (QObject *filho : modulo->children()) {
        const QString nome = filho->objectName();
        SCOPED_TRACE(nome.toStdString());
        // The prefix picks the expected class; anything starting with neither sds nor cds must be
        // a provider, so a new component with another prefix fails the ASSERT at 89.
        if (nome.startsWith("sds")) {
            auto *sds = qobject_cast<TSQLDataSet *>(filho);
            ASSERT_NE(sds, nullptr);
            EXPECT_EQ(modulo->SqlDataSet(nome), sds);
            EXPECT_EQ(sds->SQLConnection(), Compartilhada());
            EXPECT_FALSE(sds->GetMetadata());
            EXPECT_TRUE(bool(sds->BeforeOpen));
            EXPECT_TRUE(bool(sds->AfterClose));
            EXPECT_TRUE(sds->CommandText().isEmpty());
        } else if (nome.startsWith("cds")) {
            EXPECT_NE(qobject_cast<TClientDataSet *>(filho), nullptr);
        } else {
            auto *dsp = qobject_cast<TDataSetProvider *>(filho);
            ASSERT_NE(dsp, nullptr);
            EXPECT_TRUE(dsp->Options().testFlag(poAllowCommandText));
            ASSERT_NE(dsp->DataSet(), nullptr);
            // A provider feeds the dataset with the same suffix: for "dspAuxiliarA", mid(3) gives
            // "AuxiliarA", so its DataSet must be named "sdsAuxiliarA".
            EXPECT_EQ(dsp->DataSet()->objectName(), "sds" + nome.mid(3));
        }
    }
    // The members name the same components.
    EXPECT_EQ(modulo->sdsIntegraFinanceiro->objectName(), "sdsIntegraFinanceiro");
    EXPECT_EQ(modulo->cdsInformacaoFunrural->objectName(), "cdsInformacaoFunrural");
    EXPECT_EQ(modulo->dspAuxiliarB->DataSet(), modulo->sdsAuxiliarB);
    // Building the module also sets the global dmIntegracaoFinanceiraServer to it; the destruction
    // test checks that destroying it clears the global again.
    EXPECT_EQ(dmIntegracaoFinanceiraServer, modulo.get());

    // The command cache is already open at creation: SDS holds up to 50 characters, COMMAND up to
    // 20000, changes are not logged and IDX_SDS is unique and primary, so the same SDS cannot
    // appear twice.
    TClientDataSet *comandos = modulo->cdsComandosds;
    ASSERT_NE(comandos, nullptr);
    ASSERT_TRUE(comandos->Active());
    EXPECT_EQ(comandos->FieldByName("SDS")->Size(), 50);
    EXPECT_EQ(comandos->FieldByName("COMANDO")->Size(), 20000);
    EXPECT_FALSE(comandos->LogChanges());
    EXPECT_EQ(comandos->IndexName(), "IDX_SDS");
    ASSERT_EQ(comandos->IndexDefs().size(), 1);
    EXPECT_TRUE(comandos->IndexDefs()[0].Options.testFlag(ixUnique));
    EXPECT_TRUE(comandos->IndexDefs()[0].Options.testFlag(ixPrimary));
}

TEST_F(ModuloFinanceiro, EstadoLimpoAoCriar)
{
    const TdmIntegracaoFinanceiraServer &m = *modulo;
    for (double v : {m.ValorTotal, m.ValorTotalPCC, m.NumeroTituloCT, m.Taxa, m.ValorDevolucao,
                     m.TotalDevolvido, m.DataDevolucao, m.ValorTotalFaturado, m.ValorTotalNota,
                     m.ValorAdTroco, m.DataAtual, m.dPvValorParcela, m.dPvAjusteValorTitulo,
                     m.dPvTotalTaxaAdm, m.dPvParcelaTaxaAdm, m.dPvAjusteTaxaAdm, m.Base_PCC_NF,
                     m.Base_PCC_Titulo, m.tot_csll, m.tot_pis, m.tot_cofins})
        EXPECT_EQ(v, 0.0);
    // Each value is cast to int so that counters of different integer types fit in one initializer
    // list.
    for (int v : {int(m.ParcelasProcessadas), int(m.ParcelasProcessadasCartao),
                  int(m.ParcelasProcessadasChequePre), int(m.ParcelasProcessadasCR),
                  int(m.ParcelasCartao), m.iPvIDSessao, m.NumeroDiasCartao, m.NotaDevolucao,
                  m.iPvParcelaResto, m.iPvCondicaoPolitica, m.FalhasRegistradas()})
        EXPECT_EQ(v, 0);
    for (bool v : {m.Erro, m.Integrou, m.bPvPCCRegimeCaixa, m.bPvEhFrenteCaixa,
                   m.bClienteEspecial})
        EXPECT_FALSE(v);
    for (const QString &v : {m.incide_pis_st, m.incide_cofins_st, m.incide_csll, m.sPvVencFixo,
                             m.sPvTituloSeparado, m.sPvFatura, m.sPvVeiculo, m.sPvContribuicao,
                             m.sPvHold_back, m.sPvFloor_Plan})
        EXPECT_TRUE(v.isEmpty());
    // Must be null, which is stricter than empty: no invoice flag has been given yet.
    EXPECT_TRUE(m.NotaFiscalFatura.isNull());
    // The counters reach the 999 installments DUPLICATA holds.
    static_assert(std::numeric_limits<decltype(m.ParcelasProcessadas)>::max()
                  >= TdmIntegracaoFinanceiraServer::kLimiteParcelas);
}

TEST_F(ModuloFinanceiro, CriadmServerInicializaABibliotecaComAVersaoDaSessao)
{
    struct Caso
    {
        bool inicializa;
    };
    // The session's database version and the session id (0, as checked at 158) are the two
    // arguments InicializaFinanceiro01 receives.
    aplicacao.SetVersaoBD("7.3.1");
    // The module's answer follows the library's answer to initialisation, but both outcomes make
    // the same two calls in the same order and still report a version; "9.9" is what the fake
    // returns.
    for (const Caso c : {Caso{true}, Caso{false}}) {
        SCOPED_TRACE(c.inicializa);
        fakes::FinanceiroFake financeiro;
        financeiro.inicializa = c.inicializa;
        fakes::InstalaFake guarda(financeiro);
        QString versao;
        EXPECT_EQ(modulo->CriadmServer(versao, true), c.inicializa);
        EXPECT_EQ(financeiro.chamadas,
                  QStringList({"InicializaFinanceiro01(7.3.1,0)", "VersaoFinanceiro01()"}));
        EXPECT_EQ(versao, "9.9");
        // Set from the second argument, true, passed to CriadmServer.
        EXPECT_TRUE(modulo->bPvEhFrenteCaixa);
        EXPECT_EQ(modulo->iPvIDSessao, 0);
    }
}

TEST_F(ModuloFinanceiro, DestruicaoFinalizaUmaVezEIgnoraAFalhaDaBiblioteca)
{
    for (bool falha : {false, true}) {
        SCOPED_TRACE(falha);
        fakes::FinanceiroFake financeiro;
        financeiro.falhaFinalizacao = falha;
        fakes::InstalaFake guarda(financeiro);
        // A dataset is left open, so destruction must also cope with open components.
        modulo->sdsAux->SetCommandText("select VERSAO from GER_DBVERSAO");
        modulo->sdsAux->Open();
        EXPECT_NO_THROW(modulo.reset());
        // Destruction calls the finaliser exactly once, whether or not the library fails; a
        // failure only shows up in the log, checked at 174.
        EXPECT_EQ(financeiro.chamadas, QStringList({"FinalizaFinanceiro01(0)"}));
        EXPECT_EQ(dmIntegracaoFinanceiraServer, nullptr);
        EXPECT_EQ(Log().contains("a biblioteca falhou ao finalizar"), falha);
        // Rebuilt so that the next iteration and TearDown each have a module.
        modulo = std::make_unique<TdmIntegracaoFinanceiraServer>();
    }
}

TEST_F(ModuloFinanceiro, OperacoesDaBibliotecaChamamOContextoPrimeiro)
{
    fakes::FinanceiroFake financeiro;
    // The fake's answers: false is the operation result, 8 and "00" come back through the out
    // parameters checked at 210 and 211.
    financeiro.resultado = false;
    financeiro.titulo = 8;
    financeiro.duplicata = "00";
    fakes::InstalaFake guarda(financeiro);
    TSQLConnection outra;

    EXPECT_FALSE(modulo->LancaCaixaBancos(&outra, 1, 1, 2, 555, 556, 3, "INTERBASE", "N",
                                          "10/03/2025", &callback, 4, 1001, "01", "CR"));
    // Every library operation is preceded by AtualizaTAplicacaoFinanceiro01 on the same connection
    // the caller passed, here a connection other than the session's, as conexoes shows for both
    // calls.
    EXPECT_EQ(financeiro.chamadas,
              QStringList({"AtualizaTAplicacaoFinanceiro01(E1,R1,U0,con,0)",
                           "LancaCaixaBancos(con,1,1,2,555,556,3,INTERBASE,N,10/03/2025,cb,4,1001,"
                           "01,CR,0)"}));
    EXPECT_EQ(financeiro.conexoes, QList<TSQLConnection *>({&outra, &outra}));

    financeiro.chamadas.clear();
    int titulo = 0;
    QString mensagem, duplicata;
    modulo->CriaAdiantamentoTEF(Compartilhada(), 1, 1, 900, 40, 341, 5, "L1", 2, 3, 4, 250.0,
                                "INTERBASE", "H", "10/03/2025", titulo, mensagem, &callback, 6,
                                true, 7, 8, 9, 1.5);
    modulo->CriaAdiantamentoTitulo(Compartilhada(), 1, 1, 600, 2, "INTERBASE", "H", "CR", titulo,
                                   duplicata, mensagem, &callback);
    EXPECT_EQ(financeiro.chamadas,
              QStringList({"AtualizaTAplicacaoFinanceiro01(E1,R1,U0,con,0)",
                           "CriaAdiantamentoTEF(con,1,1,900,40,341,5,L1,2,3,4,250,INTERBASE,H,"
                           "10/03/2025,cb,0,6,T,7,8,9,1.5)",
                           "AtualizaTAplicacaoFinanceiro01(E1,R1,U0,con,0)",
                           "CriaAdiantamentoTitulo(con,1,1,600,2,INTERBASE,H,CR,cb,0)"}));
    EXPECT_EQ(titulo, 8);
    EXPECT_EQ(duplicata, "00");
}

TEST_F(ModuloFinanceiro, CopiaParaClientDataSetRefazOCdsComAsLinhasDaConsulta)
{
    db.load({"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
             " VAL_TITULO, HISTORICO) values (1, 1, 10, '01', 5, 'CR', 100.50, 'primeiro')",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
             " VAL_TITULO, HISTORICO) values (1, 1, 11, '01', 5, 'CR', 200.00, null)",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
             " VAL_TITULO, HISTORICO) values (1, 1, 12, '02', 5, 'CR', 300.25, 'terceiro')"});
    TSQLDataSet *sds = modulo->sdsInformacaoNota;
    TClientDataSet *cds = modulo->cdsInformacaoNota;
    // A structure left from an earlier copy goes away.
    cds->FieldDefs().Add("VELHO", ftInteger);
    cds->CreateDataSet();
    cds->AppendRecord({1});

    sds->SetCommandText("select TITULO, DUPLICATA, VAL_TITULO, HISTORICO from FIN_TITULO"
                        " order by TITULO");
    // The copy rebuilds cds from the query's fields, fills in every row, closes sds and leaves cds
    // on its first record.
    modulo->CopiaParaClientDataSet(sds, cds);

    EXPECT_FALSE(sds->Active());
    ASSERT_TRUE(cds->Active());
    EXPECT_EQ(cds->RecordCount(), 3);
    EXPECT_EQ(cds->RecNo(), 1);
    EXPECT_EQ(cds->FindField("VELHO"), nullptr);
    // Reopened only to compare field definitions (type, size, not required), and closed again at
    // 248 before the values are read.
    sds->Open();
    ASSERT_EQ(cds->FieldCount(), sds->FieldCount());
    for (TField *f : sds->Fields()) {
        SCOPED_TRACE(f->FieldName().toStdString());
        TField *c = cds->FindField(f->FieldName());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->DataType(), f->DataType());
        EXPECT_EQ(c->Size(), f->Size());
        EXPECT_FALSE(c->Required());
    }
    sds->Close();
    EXPECT_EQ(cds->FieldByName("TITULO")->AsInteger(), 10);
    EXPECT_DOUBLE_EQ(cds->FieldByName("VAL_TITULO")->AsFloat(), 100.50);
    EXPECT_EQ(cds->FieldByName("HISTORICO")->AsString(), "primeiro");
    cds->Next();
    // The NULL HISTORICO of the second row comes through as null, not as an empty string.
    EXPECT_TRUE(cds->FieldByName("HISTORICO")->IsNull());

    sds->SetCommandText("select NAO_EXISTE from FIN_TITULO");
    // The copy does not catch errors: a query that fails reaches the caller as an exception.
    EXPECT_ANY_THROW(modulo->CopiaParaClientDataSet(sds, cds));
}

TEST_F(ModuloFinanceiro, ExecutaProtegidoMarcaOErroSemLevantarEContaAFalha)
{
    const QString insere = "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA,"
                           " CLIENTE, TIPO) values (1, 1, 77, '01', 5, 'CR')";
    ASSERT_TRUE(modulo->ExecutaProtegido(insere));
    EXPECT_FALSE(modulo->Erro);

    bool ok = true;
    // The same key a second time breaks the primary key; ExecutaProtegido catches this, answers
    // false, sets Erro, counts one failure and logs both the statement and the database's message.
    EXPECT_NO_THROW(ok = modulo->ExecutaProtegido(insere));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(modulo->Erro);
    EXPECT_EQ(modulo->FalhasRegistradas(), 1);
    const QString log = Log();
    EXPECT_TRUE(log.contains("ExecutaProtegido: " + insere)) << log.toStdString();
    EXPECT_TRUE(log.contains("PRIMARY", Qt::CaseInsensitive)) << log.toStdString();

    // The next statement still runs; the flag stays until a run clears it.
    EXPECT_TRUE(modulo->ExecutaProtegido("update FIN_TITULO set STATUS = 'EM' where TITULO = 77"));
    EXPECT_EQ(db.scalar("select STATUS from FIN_TITULO where TITULO = 77").toString(), "EM");
    EXPECT_TRUE(modulo->Erro);
    EXPECT_EQ(modulo->FalhasRegistradas(), 1);

    // MarcaErro increases the same counter that ExecutaProtegido's failures increase.
    modulo->MarcaErro();
    EXPECT_EQ(modulo->FalhasRegistradas(), 2);
}

TEST_F(ModuloFinanceiro, CriadoAntesDaConexaoFalhaNoPrimeiroComando)
{
    modulo.reset();
    TdmConexao *conexaoDaSessao = dmConexao;
    // dmConexao is cleared only while the module is built and restored at 292, before any ASSERT
    // can return early, so TearDown always finds the session's connection.
    dmConexao = nullptr;
    std::unique_ptr<TdmIntegracaoFinanceiraServer> semConexao;
    EXPECT_NO_THROW(semConexao = std::make_unique<TdmIntegracaoFinanceiraServer>());
    dmConexao = conexaoDaSessao;
    ASSERT_TRUE(semConexao);
    EXPECT_EQ(semConexao->sdsIntegraFinanceiro->SQLConnection(), nullptr);
    bool ok = true;
    // With no connection the statement fails inside the guard, so it is counted like any other
    // failure and raises nothing.
    EXPECT_NO_THROW(ok = semConexao->ExecutaProtegido("delete from FIN_TITULO"));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(semConexao->Erro);
    EXPECT_EQ(semConexao->FalhasRegistradas(), 1);
}

TEST_F(ModuloFinanceiro, EnviaMensagemPeloCallbackOuSoNoLog)
{
    // With a callback the text is passed on unchanged, and the callback's answer, true, is
    // returned.
    const TJSONValue resposta =
        modulo->EnviaMensagem(&callback, "mtError#$#[Erro 1] Falhou a integração.");
    EXPECT_EQ(mensagens, QStringList({"mtError#$#[Erro 1] Falhou a integração."}));
    EXPECT_EQ(resposta, TJSONValue(true));

    // With no callback the result is a null JSON value and the message is only written to the log.
    EXPECT_TRUE(modulo->EnviaMensagem(nullptr, "mtWarning#$#sem destino").is_null());
    EXPECT_TRUE(Log().contains("mtWarning#$#sem destino"));
}

} // namespace
