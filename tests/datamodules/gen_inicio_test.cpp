// Start-up of the general modules on a Firebird database: creation, binding,
// companion-library check, connection check and field preparation.
#include "gen_fixture.h"

#include "datamodules/udmGeralCallback.h"
#include "framework/UVariaveis.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/companion/TaviraPecas01.h"

namespace {

// Companion libraries that refuse (or accept) the database version.
class GeralRecusa : public TTaviraGeral01Padrao
{
public:
    bool aceita = false;
    QString versaoRecebida = QStringLiteral("<nenhuma>");
    bool InicializaGeral01(const QString &VersaoBD, int IDSessao) override
    {
        versaoRecebida = VersaoBD;
        TTaviraGeral01Padrao::InicializaGeral01(VersaoBD, IDSessao);
        return aceita;
    }
    void VersaoGeral01(QString &Versao) override { Versao = QStringLiteral("7.1"); }
};
class PecasRecusa : public TTaviraPecas01Padrao
{
public:
    bool aceita = false;
    int chamadas = 0;
    bool InicializaPecas01(const QString &, int) override
    {
        ++chamadas;
        return aceita;
    }
    void VersaoPecas01(QString &Versao) override { Versao = QStringLiteral("3.2"); }
};

} // namespace

TEST_F(GenInicio, PassosCincoAOitoSemMensagem)
{
    TecnologiaPadrao = QStringLiteral("DATASNAP");
    EXPECT_TRUE(Inicia());
    EXPECT_TRUE(falhaPreparaCampos.isEmpty()) << falhaPreparaCampos.toStdString();
    EXPECT_TRUE(dialogs->Calls().empty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(ApplicationTerminated());
    EXPECT_TRUE(conexao->SQLConnection->Connected());
    EXPECT_TRUE(geral->cdsDBVersao->Active());
    EXPECT_EQ(aplicacao.DriverBanco(), QStringLiteral("dbexpida40.dll"));
    EXPECT_TRUE(TecnologiaPadrao.isEmpty());
    EXPECT_EQ(BancoDadosPadrao, QStringLiteral("INTERBASE"));
    EXPECT_TRUE(CallbackMensagemGeral != nullptr);
    EXPECT_TRUE(geralBD->dtsspreparados);
    // The twins are the modules' own, and the unit variables point to them.
    EXPECT_EQ(dmGeralServer, geral->Servidor());
    EXPECT_EQ(geral->Servidor()->parent(), geral.get());
    EXPECT_EQ(dmGeralBDServer, geralBD->Servidor());
    EXPECT_EQ(geral->iPvUsuarioAnt, -1);
    EXPECT_EQ(geral->cdsDefault->Params().ParamByName(QStringLiteral("CONTADOR1")).DataType(), ftBCD);
    // The default libraries received the session context's (empty) version
    // and hold the session until the module goes.
    EXPECT_TRUE(TaviraGeral01Padrao().SessaoAtiva(0));
    geralBD.reset();
    geral.reset();
    EXPECT_FALSE(TaviraGeral01Padrao().SessaoAtiva(0));
    EXPECT_FALSE(TaviraPecas01Padrao().SessaoAtiva(0));
}

TEST_F(GenInicio, DLLQueRecusaAVersaoMostraAMensagemUmaVezEPedeOFim)
{
    struct Caso { bool geralAceita; bool pecasAceita; const char *mensagem; int chamadasPecas; };
    const Caso casos[] = {
        {false, true, "Versão da DLL TaviraGeral01.dll 7.1 incompatível com banco versão ", 0},
        {true, false,
         "Versão da DLL TaviraGeral01.dll 7.1 e TaviraPecas01.dll 3.2 incompatível com banco versão ", 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        GeralRecusa geral01;
        PecasRecusa pecas01;
        geral01.aceita = c.geralAceita;
        pecas01.aceita = c.pecasAceita;
        InstalaTaviraGeral01(&geral01);
        InstalaTaviraPecas01(&pecas01);
        dialogs->Clear();
        ReiniciaTerminacao();

        const bool ok = Inicia();
        InstalaTaviraGeral01(nullptr);
        InstalaTaviraPecas01(nullptr);

        // Start-up goes on: the connection check still runs and succeeds.
        EXPECT_TRUE(ok);
        EXPECT_TRUE(ApplicationTerminated());
        EXPECT_EQ(geral01.versaoRecebida, QString());
        EXPECT_EQ(pecas01.chamadas, c.chamadasPecas);
        ASSERT_EQ(dialogs->Calls().size(), 1u);
        EXPECT_EQ(dialogs->Calls()[0].type, ui::mtError);
        EXPECT_EQ(dialogs->Calls()[0].text, QString::fromUtf8(c.mensagem));
        geralBD.reset();
        geral.reset();
    }
}

TEST_F(GenInicioSemBanco, BancoInalcancavelMostraErro2004ETermina)
{

    EXPECT_FALSE(Inicia());
    EXPECT_TRUE(ApplicationTerminated());
    // Both attempts ran: the second leaves the standard driver's name.
    EXPECT_EQ(aplicacao.DriverBanco(), QStringLiteral("dbxint30.dll"));
    ASSERT_EQ(dialogs->Messages().size(), 1);
    EXPECT_EQ(dialogs->Calls()[0].type, ui::mtError);
    EXPECT_EQ(dialogs->Messages()[0],
              QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados."));
}

TEST_F(GenInicioSemBanco, SemTelaAFalhaNaoMostraNada)
{
    CriaModulos();
    geral->bPbNaoMostraTela = true;
    EXPECT_FALSE(geral->ConexaoOK());
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(GenInicio, DB2NaoTrocaODriver)
{
    // A kind with no driver of its own: DriverBanco keeps its value in both
    // attempts (the connection itself fails: there is no DB2 here).
    aplicacao.SetBancoDados(QStringLiteral("DB2"));
    aplicacao.SetDriverBanco(QStringLiteral("db2.dll"));
    CriaModulos();
    geral->bPbNaoMostraTela = true;
    geral->ConexaoOK();
    EXPECT_EQ(aplicacao.DriverBanco(), QStringLiteral("db2.dll"));
}
