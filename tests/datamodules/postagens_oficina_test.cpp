// The invoice of a field attendance (type "R") through the incoming-invoice
// consolidation, with the postings installed as the general modules install
// them: the workshop posting runs in the consolidation's transaction, which
// the financial integration (or its skip) commits or rolls back.
#include "postagens_apoio.h"
#include "stock/oficina_fixture.h"

#include "platform/data/SqlExpr.h"

namespace {

const char *const kErro2113 = "mtError#$#[Erro 2113] Erro na Chamada à Transaciona Nota.";
const char *const kMsgReabre =
    "Nota fiscal de atendimento de campo que foi feito a devolução de item na O.S.";

// The return invoice of oficina_fixture.h as the validation's invoice
// (1001 / '1' / 'E01' / 1) of attendance 80.
class PostagensOficina : public PostagensInstaladas
{
protected:
    // The general server module stays the process's own.
    PostagensOficina() : PostagensInstaladas({.geralDoProcesso = false}) {}

    void SetUp() override
    {
        PostagensInstaladas::SetUp();
        aplicacao.SetUsuario(5);
        nota.Cabecalho["CONTATO"] = "80";
        Linha(101, "2", "20.00", "18.00");
        Linha(102, "3", "31.50", "30.00");
        nota.Extras << oficina::Ambiente();
    }
    void Linha(int item, const char *quantidade, const char *custo, const char *custoSemST)
    {
        auto &l = nota.AdicionaItem(50, item);
        l["QUANTIDADE"] = QLatin1String(quantidade);
        l["VAL_CUSTO_MEDIO"] = QLatin1String(custo);
        l["VAL_CUSTO_MEDIO_SEM_ICMSRET"] = QLatin1String(custoSemST);
    }
    void Consolida()
    {
        callback.Recebidas.clear();
        auto v = Configurada();
        v->ConsolidaNota();
    }
    // Nothing of the posting is left.
    void ConfereDesfeito()
    {
        EXPECT_FALSE(conexao->EmTransacao());
        EXPECT_EQ(ler.Capa(), QStringLiteral("A -/- - -"));
        EXPECT_EQ(ler.Item(101), QStringLiteral("5/1/10"));
        EXPECT_EQ(ler.Item(102), QStringLiteral("3/0/4"));
        EXPECT_EQ(ler.Linhas(), QStringLiteral("-1 N|-1 N"));
        EXPECT_EQ(ler.PecasOS(), QStringLiteral("1:T:- 2:T:- 3:T:- 4:T:- 5:A:- 6:T:-"));
        EXPECT_EQ(ler.Solicitadas(), QStringLiteral("1:5 2:5 3:5 4:5 5:5 6:5"));
        EXPECT_EQ(ler.Contato(), QStringLiteral("A - -"));
        EXPECT_EQ(ler.Atendimento(), 1);
        EXPECT_EQ(ler.Providencias(), QString());
        EXPECT_EQ(ler.Balcao(), QStringLiteral("80 80 81"));
    }

    oficina::Leitura ler{db};
};

} // namespace

TEST_F(PostagensOficina, IntegracaoRecusadaDesfazAPostagemDaOficina)
{
    // A payment condition whose titles cannot be written yet.
    nota.Cabecalho["DEPARTAMENTO"] = "4";
    nota.Extras << "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'CLIENTE', 'J')"
                << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
                   " values (1, 1, 4, 'O')"
                << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                   " values (1, 10, 'F', 'A PRAZO')"
                << "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)"
                << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                   " CONDICAO, VAL_OPERACAO_CONDICAO) values (1, 1, 88, 1, 10, 100.00)";
    nota.Grava(db);
    Consolida();
    EXPECT_EQ(Erros(), QStringList({QString::fromUtf8(kGeracao), QString::fromUtf8(kErro2114)}));
    EXPECT_EQ(postagens->MensagemErroEstoque(), QString());
    ConfereDesfeito();
}

TEST_F(PostagensOficina, TitulosDoFaturamentoDaFabricaConsolidamORetorno)
{
    nota.Extras << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, "
                   "OPERACAO, SITUACAO_FAT_FABRICA) values (1, 1, 9, '1', 500, 'PG', 77, 'A')";
    nota.Grava(db);
    Consolida();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_FALSE(conexao->EmTransacao());

    EXPECT_EQ(ler.Capa(), QStringLiteral("F 51.50/48.00 - -"));
    EXPECT_EQ(ler.Item(101), QStringLiteral("3/3/11"));
    EXPECT_EQ(ler.Item(102), QStringLiteral("0/3/5"));
    EXPECT_EQ(ler.Linhas(), QStringLiteral("11 F|5 F"));
    EXPECT_EQ(ler.PecasOS(), QStringLiteral("1:R:80 2:R:80 3:T:- 4:T:- 5:A:- 6:T:-"));
    EXPECT_EQ(ler.Solicitadas(), QStringLiteral("1:9 2:9 3:5 4:5 5:5 6:5"));
    EXPECT_EQ(ler.Contato(), QStringLiteral("F R 2026-03-02"));
    EXPECT_EQ(ler.Atendimento(), 9);
    EXPECT_EQ(ler.Balcao(), QStringLiteral("81"));
    EXPECT_EQ(ler.Providencias(),
              QStringLiteral("2 7 2 F N 2026-03-02 00:00:00.0000 VENDA EXECUTADA P 7"));
}

// A counter the database refuses (a test-local check) fails the workshop
// posting: only the consolidation's own error is shown, even right after a
// stock posting of another invoice left its text, and nothing is kept.
TEST_F(PostagensOficina, FalhaDaOficinaMostraSoOErro2113)
{
    nota.Extras << "update PEC_ITEM_REVENDA set QTD_TERCEIROS = 1 where ITEM_ESTOQUE = 101";
    nota.Grava(db);
    db.exec(QStringLiteral("alter table PEC_ITEM_REVENDA add constraint CK_TERCEIROS_TESTE check (QTD_TERCEIROS >= 0)"));
    for (const bool estoqueAntes : {false, true}) {
        SCOPED_TRACE(estoqueAntes ? "após falha do estoque" : "primeira postagem");
        if (estoqueAntes) {
            ASSERT_EQ(postagens->TransacionaNota(conexao->SQLConnection, 1, 1, 4242, "1", "E01", 1,
                                                 "INTERBASE", "X", "02/03/2026 10:00:00", &callback,
                                                 "null", true),
                      3);
            ASSERT_FALSE(postagens->MensagemErroEstoque().isEmpty());
        }
        Consolida();
        EXPECT_EQ(Erros(), QStringList({QString::fromUtf8(kErro2113)}));
        EXPECT_EQ(postagens->MensagemErroEstoque(), QString());
        EXPECT_FALSE(conexao->EmTransacao());
        EXPECT_EQ(ler.Capa(), QStringLiteral("A -/- - -"));
        EXPECT_EQ(ler.Item(101), QStringLiteral("1/1/10"));
        EXPECT_EQ(ler.Item(102), QStringLiteral("3/0/4"));
        EXPECT_EQ(ler.Contato(), QStringLiteral("A - -"));
    }
}

// The workshop posting's reason (a requested part that cannot be reopened
// when its return is cancelled) is the postings' error text until the next
// posting.
TEST_F(PostagensOficina, MotivoDaOficinaEhOTextoDaUltimaPostagem)
{
    nota.Extras << "update OFI_PECA_OS set SITUACAO = 'R', CONTATO_NF_RETORNO = 80 where NRO_LANCAMENTO = 1"
                << "update OFI_PECA_SOLICITADA set SITUACAO = 9 where NRO_LANCAMENTO = 1";
    nota.Grava(db);
    db.load({
        QStringLiteral("create exception E_SOLICITADA_TESTE 'solicitação bloqueada pelo teste'"),
        QStringLiteral("create trigger T_SOLICITADA_TESTE for OFI_PECA_SOLICITADA before update as begin"
                       " exception E_SOLICITADA_TESTE; end"),
    });
    TSQLConnection *c = conexao->SQLConnection;
    auto cancela = [&](QString &mensagem) {
        return postagens->TransacionaNotaOficina(c, 1, 1, 80, 1001, 1, "1", "E01", "C", "INTERBASE",
                                                 "02/03/2026 10:00:00", mensagem, QString());
    };
    QString mensagem;
    ASSERT_TRUE(conexao->IniciaTransacao());
    EXPECT_FALSE(cancela(mensagem));
    EXPECT_EQ(mensagem, QString::fromUtf8(kMsgReabre));
    EXPECT_EQ(postagens->MensagemErroEstoque(), QString::fromUtf8(kMsgReabre));
    EXPECT_TRUE(postagens->TransacionaNotaOficina(c, 1, 1, 80, 1001, 1, "1", "E01", "S", "INTERBASE",
                                                  "02/03/2026 10:00:00", mensagem, QString()));
    EXPECT_EQ(mensagem, QString());
    EXPECT_EQ(postagens->MensagemErroEstoque(), QString());
    EXPECT_TRUE(conexao->RollbackTransacao());

    // A date that is not one is refused before any statement, and no earlier
    // text is left behind.
    ASSERT_TRUE(conexao->IniciaTransacao());
    EXPECT_FALSE(cancela(mensagem));
    EXPECT_THROW(postagens->TransacionaNotaOficina(c, 1, 1, 80, 1001, 1, "1", "E01", "D", "INTERBASE",
                                                   "02/03/2026 25:00:00", mensagem, QString()),
                 rtl::EConvertError);
    EXPECT_EQ(mensagem, QString());
    EXPECT_EQ(postagens->MensagemErroEstoque(), QString());
    EXPECT_TRUE(conexao->RollbackTransacao());
}
