// The workshop module's posting of a field attendance's invoice, called
// directly inside a transaction the test opens and commits (the caller's
// part), on a private database with the field attendance of oficina_fixture.h.
#include "stock/udmOficinaServer.h"
#include "oficina_fixture.h"
#include "support/SessaoFirebird.h"

#include "platform/data/SqlExpr.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const char *const kMsgReabre =
    "Nota fiscal de atendimento de campo que foi feito a devolução de item na O.S.";

struct TChamada
{
    QString Acao;
    QString Origem;
    double Numero = 2001;
    QString Serie = QStringLiteral("1");
    QString DataHora = QStringLiteral("02/03/2026 10:00:00");
};

class TransacaoOficina : public SessaoFirebird
{
protected:
    void SetUp() override
    {
        IniciaSessao(db.path(), 1, 1);
        aplicacao.SetUsuario(5);
        db.load(oficina::Ambiente());
        db.load(oficina::NotaRetorno());
        conexao->SQLConnection->Open();
        modulo = std::make_unique<TdmOficinaServer>(nullptr);
    }
    void TearDown() override
    {
        modulo.reset();
        EncerraSessao();
    }

    bool Posta(const TChamada &c)
    {
        EXPECT_TRUE(conexao->IniciaTransacao());
        mensagem = QStringLiteral("texto de uma chamada anterior");
        bool resultado = false;
        try {
            resultado = modulo->TransacionaNotaOficina(conexao->SQLConnection, 1, 1, 80, c.Numero, 1, c.Serie,
                                                       QStringLiteral("E02"), c.Acao,
                                                       QStringLiteral("INTERBASE"), c.DataHora, mensagem,
                                                       c.Origem);
        } catch (...) {
            conexao->RollbackTransacao();
            throw;
        }
        EXPECT_TRUE(conexao->ComitaTransacao());
        for (TSQLDataSet *sds : {modulo->sdsAuxFechaNF, modulo->sdsGravaItemAlocado, modulo->sdsAux,
                                 modulo->sdsGravaOS})
            EXPECT_FALSE(sds->Active()) << sds->objectName().toStdString();
        return resultado;
    }
    bool Posta(const char *acao) { return Posta(TChamada{QString::fromLatin1(acao), QString()}); }

    // The parts of OS 700 already returned on this invoice (contact 80), as a
    // return leaves them, and a part returned on another invoice (contact 81).
    void RetornoFeito()
    {
        db.load({
            QStringLiteral("update PEC_ITEM_REVENDA set QTD_TERCEIROS = 3, QTD_ALOCADA = 3 where ITEM_ESTOQUE = 101"),
            QStringLiteral("update PEC_ITEM_REVENDA set QTD_TERCEIROS = 0, QTD_ALOCADA = 3 where ITEM_ESTOQUE = 102"),
            QStringLiteral("update OFI_PECA_OS set SITUACAO = 'R', CONTATO_NF_RETORNO = 80 where NRO_LANCAMENTO in (1, 2)"),
            QStringLiteral("update OFI_PECA_OS set SITUACAO = 'R', CONTATO_NF_RETORNO = 81 where NRO_LANCAMENTO = 5"),
            QStringLiteral("update OFI_PECA_SOLICITADA set SITUACAO = 9 where NRO_LANCAMENTO in (1, 2, 5)"),
        });
    }

    std::unique_ptr<TdmOficinaServer> modulo;
    QString mensagem;
    oficina::Leitura ler{db};
};

} // namespace

// ---- Return invoice

TEST_F(TransacaoOficina, RetornoTrazAsPecasDeVoltaEFechaOAtendimento)
{
    ASSERT_TRUE(Posta("D"));
    EXPECT_EQ(mensagem, QString());

    // Held outside -> allocated, and one more transaction each.
    EXPECT_EQ(ler.Item(101), QStringLiteral("3/3/11"));
    EXPECT_EQ(ler.Item(102), QStringLiteral("0/3/5"));
    EXPECT_EQ(ler.Item(103), QStringLiteral("1/0/7"));
    EXPECT_EQ(ler.Linhas(), QStringLiteral("11 F|5 F"));
    EXPECT_EQ(ler.Capa(), QStringLiteral("F 51.50/48.00 - -"));
    // The other invoice of the same number is not touched.
    EXPECT_EQ(ler.Linhas(2), QStringLiteral("-1 N"));
    EXPECT_EQ(ler.Capa(2), QStringLiteral("F -/- - -"));

    // OS 700's parts of items 101 and 102 sent out and still away come back.
    EXPECT_EQ(ler.PecasOS(), QStringLiteral("1:R:80 2:R:80 3:T:- 4:T:- 5:A:- 6:T:-"));
    EXPECT_EQ(ler.Solicitadas(), QStringLiteral("1:9 2:9 3:5 4:5 5:5 6:5"));

    EXPECT_EQ(ler.Contato(), QStringLiteral("F R 2026-03-02"));
    EXPECT_EQ(ler.Atendimento(), 9);
    EXPECT_EQ(ler.Balcao(), QStringLiteral("81"));
    EXPECT_EQ(ler.Providencias(),
              QStringLiteral("2 7 2 F N 2026-03-02 00:00:00.0000 VENDA EXECUTADA P 7"));
}

TEST_F(TransacaoOficina, PecasDevolvidasConformeAOSDoAtendimentoQueEnviou)
{
    struct TCaso
    {
        const char *Descricao;
        const char *Preparo;  // nullptr: OS 700 as the fixture has it
        const char *Pecas;
        const char *Solicitadas;
    };
    // With an OS: the attendance as the parts' contact, a remittance and 'T'.
    // Without one: the remittance contact alone, whatever the state.
    const TCaso casos[] = {
        {"com OS", nullptr, "1:R:80 2:R:80 3:T:- 4:T:- 5:A:- 6:T:-", "1:9 2:9 3:5 4:5 5:5 6:5"},
        {"sem OS", "delete from OFI_ORDEM_SERVICO", "1:R:80 2:R:80 3:T:- 4:T:- 5:R:80 6:T:-",
         "1:9 2:9 3:5 4:5 5:9 6:5"},
        {"OS de número 0", "update OFI_ORDEM_SERVICO set NRO_OS = 0", "1:R:80 2:R:80 3:T:- 4:T:- 5:R:80 6:T:-",
         "1:9 2:9 3:5 4:5 5:9 6:5"},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Descricao);
        db.load({
            QStringLiteral("delete from OFI_ORDEM_SERVICO"),
            QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, 700, 70)"),
            QStringLiteral("update OFI_PECA_OS set SITUACAO = 'T', CONTATO_NF_RETORNO = null where NRO_LANCAMENTO <> 5"),
            QStringLiteral("update OFI_PECA_OS set SITUACAO = 'A', CONTATO_NF_RETORNO = null where NRO_LANCAMENTO = 5"),
            QStringLiteral("update OFI_PECA_SOLICITADA set SITUACAO = 5"),
        });
        if (c.Preparo)
            db.exec(QString::fromLatin1(c.Preparo));
        ASSERT_TRUE(Posta("D"));
        EXPECT_EQ(ler.PecasOS(), QString::fromLatin1(c.Pecas));
        EXPECT_EQ(ler.Solicitadas(), QString::fromLatin1(c.Solicitadas));
    }
}

// A return that moves a counter the database refuses (a test-local check)
// answers false, and the rest of the posting still runs: the caller rolls
// everything back.
TEST_F(TransacaoOficina, FalhaDeUmaLinhaNaoInterrompeAsDemais)
{
    db.exec(QStringLiteral("update PEC_ITEM_REVENDA set QTD_TERCEIROS = 1 where ITEM_ESTOQUE = 101"));
    db.exec(QStringLiteral("alter table PEC_ITEM_REVENDA add constraint CK_TERCEIROS_TESTE check (QTD_TERCEIROS >= 0)"));
    EXPECT_FALSE(Posta("D"));
    // Only the reopening of a requested part gives a reason.
    EXPECT_EQ(mensagem, QString());
    EXPECT_EQ(ler.Item(101), QStringLiteral("1/1/11"));
    EXPECT_EQ(ler.Item(102), QStringLiteral("0/3/5"));
    EXPECT_EQ(ler.Linhas(), QStringLiteral("11 F|5 F"));
    EXPECT_EQ(ler.Capa(), QStringLiteral("F 51.50/48.00 - -"));
    EXPECT_EQ(ler.PecasOS(), QStringLiteral("1:R:80 2:R:80 3:T:- 4:T:- 5:A:- 6:T:-"));
    EXPECT_EQ(ler.Contato(), QStringLiteral("F R 2026-03-02"));
    EXPECT_EQ(ler.Atendimento(), 9);
    EXPECT_EQ(ler.Providencias().count(QStringLiteral("VENDA EXECUTADA")), 1);
}

// A null item order is stamped on the lines as 0, not as an empty text that
// would break the statement and refuse the return.
TEST_F(TransacaoOficina, OrdemDeTransacaoNulaCarimbaZero)
{
    db.exec(QStringLiteral("update PEC_ITEM_REVENDA set ORDEM_TRANSACAO = null where ITEM_ESTOQUE = 101"));
    EXPECT_TRUE(Posta("D"));
    EXPECT_EQ(ler.Linhas(), QStringLiteral("0 F|5 F"));
    EXPECT_EQ(ler.Item(101), QStringLiteral("3/3/-1"));
}

// ---- Remittance invoice and other actions

TEST_F(TransacaoOficina, RemessaCarimbaEFechaSemMoverContadores)
{
    struct TCaso
    {
        const char *OrigemContato;
        const char *Item101;
        const char *Contato;
        const char *Providencias;
    };
    // The contact is the remittance's to close only when it came from the
    // workshop ('P').
    const TCaso casos[] = {
        {"E", "5/1/11", "A - -", ""},
        {"P", "5/1/12", "F R 2026-03-02", "2 7 2 F N 2026-03-02 00:00:00.0000 VENDA EXECUTADA P 7"},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.OrigemContato);
        db.exec(QStringLiteral("update CAC_CONTATO set ORIGEM = '") + QLatin1String(c.OrigemContato)
                + QStringLiteral("'"));
        ASSERT_TRUE(Posta("S"));
        EXPECT_EQ(ler.Item(101), QString::fromLatin1(c.Item101));
        EXPECT_EQ(ler.Capa(), QStringLiteral("F 51.50/48.00 - -"));
        EXPECT_EQ(ler.PecasOS(), QStringLiteral("1:T:- 2:T:- 3:T:- 4:T:- 5:A:- 6:T:-"));
        EXPECT_EQ(ler.Solicitadas(), QStringLiteral("1:5 2:5 3:5 4:5 5:5 6:5"));
        EXPECT_EQ(ler.Contato(), QString::fromLatin1(c.Contato));
        EXPECT_EQ(ler.Providencias(), QString::fromLatin1(c.Providencias));
        EXPECT_EQ(ler.Atendimento(), 9);
    }
    EXPECT_EQ(ler.Item(102), QStringLiteral("3/0/6"));
    EXPECT_EQ(ler.Linhas(), QStringLiteral("12 F|6 F"));
}

// An action the posting does not know only closes: no counter, stamp,
// total, OS part or contact (it has no contact origin, so not even one whose
// origin is blank).
TEST_F(TransacaoOficina, AcaoDesconhecidaSoFecha)
{
    db.exec(QStringLiteral("update CAC_CONTATO set ORIGEM = ' '"));
    ASSERT_TRUE(Posta("Z"));
    EXPECT_EQ(ler.Item(101), QStringLiteral("5/1/10"));
    EXPECT_EQ(ler.Item(102), QStringLiteral("3/0/4"));
    EXPECT_EQ(ler.Linhas(), QStringLiteral("-1 F|-1 F"));
    EXPECT_EQ(ler.Capa(), QStringLiteral("F -/- - -"));
    EXPECT_EQ(ler.PecasOS(), QStringLiteral("1:T:- 2:T:- 3:T:- 4:T:- 5:A:- 6:T:-"));
    EXPECT_EQ(ler.Contato(), QStringLiteral("A - -"));
    EXPECT_EQ(ler.Providencias(), QString());
    EXPECT_EQ(ler.Atendimento(), 9);
    EXPECT_EQ(ler.Balcao(), QStringLiteral("81"));
}

TEST_F(TransacaoOficina, OrigemDecideAsLinhasDeBalcao)
{
    struct TCaso
    {
        const char *Origem;
        const char *Balcao;
    };
    const TCaso casos[] = {{"", "81"}, {"ST", "81"}, {"X", "80 80 81"}};
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Origem);
        db.load(QStringList{QStringLiteral("delete from PEC_PECA_BALCAO")} + oficina::Ambiente().filter(
                                                                               QStringLiteral("PEC_PECA_BALCAO")));
        ASSERT_TRUE(Posta(TChamada{QStringLiteral("D"), QString::fromLatin1(c.Origem)}));
        EXPECT_EQ(ler.Balcao(), QString::fromLatin1(c.Balcao));
    }
}

// ---- Cancellation and deletion of a return

class DesfazRetorno : public TransacaoOficina, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(DesfazRetorno, ContadoresVoltamEPecasReabrem)
{
    const QString acao = QString::fromLatin1(GetParam());
    RetornoFeito();
    ASSERT_TRUE(Posta(GetParam()));
    EXPECT_EQ(mensagem, QString());

    EXPECT_EQ(ler.Item(101), QStringLiteral("5/1/10"));
    EXPECT_EQ(ler.Item(102), QStringLiteral("3/0/4"));
    if (acao == QLatin1String("C")) {
        EXPECT_EQ(ler.Capa(), QStringLiteral("C -/- 2026-03-02 5"));
        EXPECT_EQ(ler.Linhas(), QStringLiteral("-1 N|-1 N"));
    } else {
        EXPECT_EQ(ler.Capa(), QStringLiteral("<sem linha>"));
        EXPECT_EQ(ler.Linhas(), QString());
    }
    EXPECT_EQ(ler.Capa(2), QStringLiteral("F -/- - -"));
    EXPECT_EQ(ler.Linhas(2), QStringLiteral("-1 N"));

    // What this invoice returned goes back out; another invoice's return stays.
    EXPECT_EQ(ler.PecasOS(), QStringLiteral("1:T:- 2:T:- 3:T:- 4:T:- 5:R:81 6:T:-"));
    EXPECT_EQ(ler.Solicitadas(), QStringLiteral("1:5 2:5 3:5 4:5 5:9 6:5"));

    // Nothing is closed.
    EXPECT_EQ(ler.Contato(), QStringLiteral("A - -"));
    EXPECT_EQ(ler.Atendimento(), 1);
    EXPECT_EQ(ler.Providencias(), QString());
    EXPECT_EQ(ler.Balcao(), QStringLiteral("80 80 81"));
}

TEST_P(DesfazRetorno, FalhaAoReabrirSolicitadaDaOMotivo)
{
    RetornoFeito();
    db.load({
        QStringLiteral("create exception E_SOLICITADA_TESTE 'solicitação bloqueada pelo teste'"),
        QStringLiteral("create trigger T_SOLICITADA_TESTE for OFI_PECA_SOLICITADA before update as begin"
                       " if (new.NRO_LANCAMENTO = 2 and new.SITUACAO = 5) then exception E_SOLICITADA_TESTE; end"),
    });
    EXPECT_FALSE(Posta(GetParam()));
    EXPECT_EQ(mensagem, QString::fromUtf8(kMsgReabre));
    // The other requested part and the parts themselves are still reopened.
    EXPECT_EQ(ler.Solicitadas(), QStringLiteral("1:5 2:9 3:5 4:5 5:9 6:5"));
    EXPECT_EQ(ler.PecasOS(), QStringLiteral("1:T:- 2:T:- 3:T:- 4:T:- 5:R:81 6:T:-"));
}

INSTANTIATE_TEST_SUITE_P(CancelamentoEExclusao, DesfazRetorno, ::testing::Values("C", "E"));

// ---- Bad input

TEST_F(TransacaoOficina, EntradaInvalidaRecusadaAntesDeQualquerComando)
{
    struct TCaso
    {
        const char *Descricao;
        TChamada Chamada;
        const char *Citado;  // the refused value, named in the message
    };
    const TCaso casos[] = {
        {"data inexistente", {"D", "", 2001, "1", "31/02/2026 10:00:00"}, "31/02/2026 10:00:00"},
        {"texto", {"D", "", 2001, "1", "amanhã"}, "amanhã"},
        {"vazia", {"D", "", 2001, "1", ""}, "''"},
        {"número fracionário", {"D", "", 2001.5, "1", "02/03/2026 10:00:00"}, "2001,5"},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Descricao);
        try {
            Posta(c.Chamada);
            ADD_FAILURE() << "sem exceção";
        } catch (const rtl::EConvertError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Citado))) << e.what();
        }
        EXPECT_EQ(mensagem, QString());
        EXPECT_EQ(ler.Item(101), QStringLiteral("5/1/10"));
        EXPECT_EQ(ler.Linhas(), QStringLiteral("-1 N|-1 N"));
        EXPECT_EQ(ler.Contato(), QStringLiteral("A - -"));
        EXPECT_FALSE(conexao->EmTransacao());
    }
}

// An invoice that is not there gives contact 0: nothing of attendance 80 is
// touched. A series holding a quote is a value, not a piece of the statement.
TEST_F(TransacaoOficina, NotaNaoEncontradaNaoTocaNoAtendimento)
{
    const TChamada chamadas[] = {
        {"D", "", 9999},
        {"D", "", 2001, "1' or '1' = '1"},
    };
    for (const TChamada &c : chamadas) {
        SCOPED_TRACE(c.Serie.toStdString());
        EXPECT_TRUE(Posta(c));
        EXPECT_EQ(ler.Item(101), QStringLiteral("5/1/10"));
        EXPECT_EQ(ler.Linhas(), QStringLiteral("-1 N|-1 N"));
        EXPECT_EQ(ler.Capa(), QStringLiteral("F -/- - -"));
        EXPECT_EQ(ler.PecasOS(), QStringLiteral("1:T:- 2:T:- 3:T:- 4:T:- 5:A:- 6:T:-"));
        EXPECT_EQ(ler.Contato(), QStringLiteral("A - -"));
        EXPECT_EQ(ler.Atendimento(), 1);
        EXPECT_EQ(ler.Balcao(), QStringLiteral("80 80 81"));
    }
}

// An invoice without an attendance (a supplier's, CONTATO null or 0) deletes
// no counter line and closes no attendance numbered 0.
TEST_F(TransacaoOficina, NotaSemAtendimentoNaoTocaNoAtendimentoZero)
{
    db.load({QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM,"
                            " QUANTIDADE) values (1, 1, 0, 101, 1, 2)"),
             QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, TIPO_ATENDIMENTO, ORIGEM,"
                            " SITUACAO) values (1, 1, 0, 'R', 'P', 1)")});
    for (const char *contato : {"null", "0"}) {
        SCOPED_TRACE(contato);
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set CONTATO = ") + QLatin1String(contato));
        ASSERT_TRUE(Posta("D")) << mensagem.toStdString();
        EXPECT_EQ(ler.Balcao(), QStringLiteral("0 80 80 81"));
        EXPECT_EQ(db.scalar(QStringLiteral("select SITUACAO from OFI_ATENDIMENTO where CONTATO = 0")).toInt(), 1);
    }
}
