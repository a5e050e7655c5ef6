// The postings the general modules install for the incoming-invoice
// consolidation: the stock and workshop postings on modules of their own, the
// refusing financial integration, the error text of the last posting only,
// and the consolidation's outcome with them.
#include "datamodules/PostagensNotaEntradaModulos.h"
#include "gen_fixture.h"
#include "server/val_fixture.h"
#include "stock/udmPecaServer.h"

#include "platform/rtl/DateTime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char *const kFinanceiro =
    "mtError#$#A integração financeira ainda não está disponível: a nota não foi consolidada.";

class PostagensModulos : public ValidacaoNotaFirebird
{
protected:
    void SetUp() override
    {
        ValidacaoNotaFirebird::SetUp();
        conexao->CriaServidor();
        // The process's general server module, as TdmGeral makes it: the stock
        // posting reads the database date and draws numbers through it.
        geralAnterior = dmGeralServer;
        dmGeralServer = servidor.get();
        postagens->PecaServer()->sPbPastaIntegraPecas = pasta.path();
        servidor->SetPostagensNotaEntrada(postagens);
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2026, 3, 2));
        args.GravarDados = true;
        nota.Cabecalho["STATUS"] = Txt("A");
        nota.Cabecalho["CONTATO"] = "5";
        nota.Cabecalho["OPERACAO"] = "77";
        nota.Cabecalho["FATOPERACAO"] = "88";
        nota.AdicionaItem(1000);
    }
    void TearDown() override
    {
        dmGeralServer = geralAnterior;
        ValidacaoNotaFirebird::TearDown();
    }
    QString Status()
    {
        return Coluna(QStringLiteral("select STATUS from FAT_MOVIMENTO_CAPA")).toString().trimmed();
    }
    QStringList Erros() const
    {
        QStringList e;
        for (const QString &m : callback.Recebidas)
            if (m.startsWith(QLatin1String("mtError")))
                e << m;
        return e;
    }
    void Atendimento(const char *tipo)
    {
        nota.Extras << QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, "
                                      "TIPO_ATENDIMENTO) values (1, 1, 5, '%1')")
                           .arg(QLatin1String(tipo));
    }

    QTemporaryDir pasta;
    TdmGeralServer *geralAnterior = nullptr;
    std::shared_ptr<TPostagensNotaEntradaModulos> postagens =
        std::make_shared<TPostagensNotaEntradaModulos>();
};

} // namespace

TEST_F(PostagensModulos, EstoquePostadoEIntegracaoRecusadaDeixamANotaAberta)
{
    nota.Grava(db);
    Valida();
    EXPECT_TRUE(erro);
    EXPECT_EQ(Erros(), QStringList({QString::fromUtf8(kFinanceiro),
                                    QStringLiteral("mtError#$#[Erro 2114] Erro na Chamada à Integração Financeira.")}));
    EXPECT_EQ(Status(), QStringLiteral("A"));
    EXPECT_FALSE(conexao->EmTransacao());
    // The stock posting itself succeeded.
    EXPECT_EQ(postagens->MensagemErroEstoque(), QString());
}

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

TEST_F(PostagensModulos, AtendimentoExternoPostadoPelaOficinaParaNaIntegracao)
{
    Atendimento("R");
    nota.Grava(db);
    Valida();
    EXPECT_TRUE(erro);
    EXPECT_EQ(Erros(), QStringList({QString::fromUtf8(kFinanceiro),
                                    QStringLiteral("mtError#$#[Erro 2114] Erro na Chamada à Integração Financeira.")}));
    EXPECT_EQ(Status(), QStringLiteral("A"));
}

TEST_F(PostagensModulos, FalhaDoEstoqueMostraSeuTextoENaoOutro)
{
    // The stock posting fails (an OS record the database refuses)...
    Atendimento("B");
    nota.Extras << "update OFI_ATENDIMENTO set CHASSI = 'ABC'"
                << "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS) values (1, 1, 5, 10)";
    nota.Grava(db);
    db.exec(QStringLiteral("create exception E_FICHA_TESTE 'ficha recusada pelo teste'"));
    db.exec(QStringLiteral("create trigger T_FICHA_TESTE for OFI_FICHA_MOVIMENTO before insert as "
                           "begin exception E_FICHA_TESTE; end"));
    Valida();
    ASSERT_EQ(Erros().size(), 2) << Erros().join('|').toStdString();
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
    callback.Recebidas.clear();
    erro = false;
    Valida();
    EXPECT_EQ(Erros(), QStringList({QStringLiteral("mtError#$#[Erro 2113] Erro na Chamada à Transaciona Nota.")}));
    EXPECT_EQ(Status(), QStringLiteral("A"));
}

TEST_F(PostagensModulos, MensagemEhADaUltimaPostagem)
{
    nota.Grava(db);
    TSQLConnection *c = conexao->SQLConnection;
    EXPECT_EQ(postagens->TransacionaNota(c, 1, 1, 1001, "1", "E01", 1, "INTERBASE", "X",
                                         "02/03/2026 10:00:00", &callback, "null", true),
              3);
    EXPECT_EQ(postagens->MensagemErroEstoque(), QStringLiteral("Ação [X] inválida na transação da nota fiscal."));
    QString mensagem = QStringLiteral("anterior");
    EXPECT_TRUE(postagens->TransacionaNotaOficina(c, 1, 1, 5, 1001, 1, "1", "E01", "D", "INTERBASE",
                                                  "02/03/2026 10:00:00", mensagem, QString()));
    EXPECT_EQ(mensagem, QString());
    EXPECT_EQ(postagens->MensagemErroEstoque(), QString());
    EXPECT_EQ(postagens->TransacionaNota(c, 1, 1, 1001, "1", "E01", 1, "INTERBASE", "X",
                                         "02/03/2026 10:00:00", &callback, "null", true),
              3);
    EXPECT_EQ(postagens->TransacionaNota(c, 1, 1, 1001, "1", "E01", 1, "INTERBASE", "N",
                                         "02/03/2026 10:00:00", &callback, "null", true),
              0);
    EXPECT_EQ(postagens->MensagemErroEstoque(), QString());
    // The integration refuses whatever it is given, and says so.
    callback.Recebidas.clear();
    EXPECT_FALSE(postagens->IntegraFinanceiro(c, 1, 1, 88, "INTERBASE", "S", "N", "02/03/2026",
                                              &callback, -1, QString(), QString(), -1));
    EXPECT_EQ(callback.Recebidas, QStringList({QString::fromUtf8(kFinanceiro)}));
    EXPECT_FALSE(postagens->IntegraFinanceiro(c, 1, 1, 88, "INTERBASE", "S", "N", "02/03/2026",
                                              nullptr, -1, QString(), QString(), -1));
}

TEST_F(GenInicio, ModulosGeraisInstalamAsPostagensDaNotaDeEntrada)
{
    EXPECT_TRUE(Inicia());
    auto *postagens = dynamic_cast<TPostagensNotaEntradaModulos *>(geral->Servidor()->PostagensNotaEntrada());
    ASSERT_NE(postagens, nullptr);
    // A parts module of its own, not the parts selection's.
    ASSERT_NE(postagens->PecaServer(), nullptr);
    EXPECT_NE(postagens->PecaServer(), geralBD->PecaServer());
    EXPECT_NE(postagens->OficinaServer(), nullptr);
}
