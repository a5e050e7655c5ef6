// Statements and the transaction of the connection module on Firebird:
// ExecutaDML committed or rolled back with its error rows, the cloned
// connection, the statements that log nothing, and one transaction at a time.
#include "conn_fixture.h"

#include "platform/data/SqlExpr.h"

namespace {

// Insere1 and Insere2 write different EMPRESA keys, so both can be stored in the same test without
// a key clash.
const QString Insere1 = QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (1)");
const QString Insere2 = QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (2)");
// The column named here is not in GER_EMPRESA, so every run of this text fails on the server and
// takes each routine's error path.
const QString InsereFalha = QStringLiteral("insert into GER_EMPRESA (EMPRESA_QUE_NAO_EXISTE) values (9)");

using ConnTransacao = ConexaoFirebird;

} // namespace

// Outside a transaction, a good statement is counted by Conta straight after the call. A failing
// one leaves a message and one GER_LOG_ERRO row holding the routine's text and the exact failing
// SQL.
TEST_F(ConnTransacao, ExecutaDMLSemTransacaoGravaNaHora)
{
    EXPECT_TRUE(conexao->ExecutaDML(Insere1));
    EXPECT_EQ(Conta("select count(*) from GER_EMPRESA"), 1);
    EXPECT_EQ(LinhasLogErro(), 0);

    EXPECT_FALSE(conexao->ExecutaDML(InsereFalha));
    EXPECT_FALSE(conexao->GetMensagemErro().isEmpty());
    // ASSERT rather than EXPECT: the two scalar reads below assume the log holds exactly one row.
    ASSERT_EQ(LinhasLogErro(), 1);
    EXPECT_EQ(db.scalar("select MENSAGEM from GER_LOG_ERRO").toString(),
              QStringLiteral("Erro ao executar a rotina [ExecutaDML]"));
    EXPECT_EQ(db.scalar("select SQL from GER_LOG_ERRO").toString(), InsereFalha);
}

// Each case runs one good and one failing statement inside a transaction. The expected counts show
// the error row is written in that same transaction, so commit keeps both rows and rollback drops
// both.
TEST_F(ConnTransacao, ComitaERollbackLevamAsLinhasDeErroJunto)
{
    struct Caso { const char *nome; bool comita; int empresas; int logs; };
    const Caso casos[] = {
        {"commit", true, 1, 1},
        {"rollback", false, 0, 0},  // the error row goes with the rollback
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Both cases share one fixture, so both tables are emptied first. Without this, the commit
        // case's company and log rows would still be counted in the rollback case.
        db.exec("delete from GER_EMPRESA");
        db.exec("delete from GER_LOG_ERRO");
        ASSERT_TRUE(conexao->IniciaTransacao()) << conexao->GetMensagemErro().toStdString();
        EXPECT_TRUE(conexao->EmTransacao());
        EXPECT_TRUE(conexao->ExecutaDML(Insere1));
        EXPECT_FALSE(conexao->ExecutaDML(InsereFalha));
        // Nothing is visible outside the transaction yet.
        EXPECT_EQ(Conta("select count(*) from GER_EMPRESA"), 0);
        // Either branch must return true and leave the connection outside any transaction.
        EXPECT_TRUE(c.comita ? conexao->ComitaTransacao() : conexao->RollbackTransacao());
        EXPECT_FALSE(conexao->EmTransacao());
        EXPECT_EQ(Conta("select count(*) from GER_EMPRESA"), c.empresas);
        EXPECT_EQ(LinhasLogErro(), c.logs);
    }
}

TEST_F(ConnTransacao, SegundoInicioERecusadoSemPerderOPrimeiro)
{
    ASSERT_TRUE(conexao->IniciaTransacao()) << conexao->GetMensagemErro().toStdString();
    EXPECT_TRUE(conexao->ExecutaDML(Insere1));
    // A second IniciaTransacao returns false with a message. It neither nests nor replaces the
    // first transaction, whose insert is the one the commit below stores.
    EXPECT_FALSE(conexao->IniciaTransacao());
    EXPECT_FALSE(conexao->GetMensagemErro().isEmpty());
    EXPECT_TRUE(conexao->EmTransacao());
    // The first transaction is still the one that commits.
    EXPECT_TRUE(conexao->ComitaTransacao());
    EXPECT_EQ(Conta("select count(*) from GER_EMPRESA"), 1);
}

TEST_F(ConnTransacao, ComitOuRollbackSemTransacaoFalhamComMensagem)
{
    EXPECT_FALSE(conexao->ComitaTransacao());
    EXPECT_FALSE(conexao->GetMensagemErro().isEmpty());
    // The message is cleared between the calls, so the next check proves RollbackTransacao sets a
    // message of its own.
    conexao->SetMensagemErro(QString());
    EXPECT_FALSE(conexao->RollbackTransacao());
    EXPECT_FALSE(conexao->GetMensagemErro().isEmpty());
}

TEST_F(ConnTransacao, TratarTransacaoPorLetra)
{
    conexao->TratarTransacao("I", true);  // the caller owns a transaction: nothing
    EXPECT_FALSE(conexao->EmTransacao());
    conexao->TratarTransacao("I", false);
    EXPECT_TRUE(conexao->EmTransacao());
    EXPECT_TRUE(conexao->ExecutaDML(Insere1));
    conexao->TratarTransacao("C", true);
    EXPECT_TRUE(conexao->EmTransacao());
    conexao->TratarTransacao("X", false);
    EXPECT_TRUE(conexao->EmTransacao());
    conexao->TratarTransacao("R", false);
    EXPECT_FALSE(conexao->EmTransacao());
    EXPECT_EQ(Conta("select count(*) from GER_EMPRESA"), 0);
    // None of the calls above raised a dialog; a rollback and the skipped calls report nothing to
    // the user.
    EXPECT_TRUE(dialogs->Calls().empty());

    // A commit that fails is reported to the user.
    conexao->TratarTransacao("C", false);
    // There is no transaction left, so this commit fails and shows one error dialog. ASSERT guards
    // the read of Calls()[0] below.
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].type, ui::mtError);
    EXPECT_TRUE(dialogs->Calls()[0].text.startsWith(QStringLiteral("Erro ao confirmar a transação - ")));
}

TEST_F(ConnTransacao, ConexaoClonadaTrabalhaForaDaTransacao)
{
    ASSERT_TRUE(conexao->IniciaTransacao());
    EXPECT_TRUE(conexao->ExecutaDML(Insere1));
    // A true second argument runs the statement on a cloned connection. Its insert and its error
    // row commit on their own while the shared connection stays in its transaction.
    EXPECT_TRUE(conexao->ExecutaDML(Insere2, true));
    EXPECT_FALSE(conexao->ExecutaDML(InsereFalha, true));
    // The clone committed its statement and its error row on its own.
    EXPECT_EQ(Conta("select count(*) from GER_EMPRESA where EMPRESA = 2"), 1);
    EXPECT_EQ(LinhasLogErro(), 1);
    // The shared connection is as it was: still in its transaction.
    EXPECT_TRUE(conexao->EmTransacao());
    // The shared dataset sdsExecutaDML still points at the shared connection after the clone was
    // used.
    EXPECT_EQ(conexao->Servidor()->sdsExecutaDML->SQLConnection(), conexao->SQLConnection);
    EXPECT_TRUE(conexao->RollbackTransacao());
    // The rollback undoes only Insere1; the clone's row with EMPRESA = 2 and its error row remain.
    EXPECT_EQ(Conta("select count(*) from GER_EMPRESA"), 1);
    EXPECT_EQ(LinhasLogErro(), 1);
}

TEST_F(ConnTransacao, CloneQueNaoAbreNaoExecutaNada)
{
    // The connection's parameters now name a database file that does not exist, so building the
    // clone fails before any statement runs.
    conexao->SQLConnection->Params().replaceInStrings(db.path(), QStringLiteral("/nao/existe.fdb"));
    EXPECT_FALSE(conexao->ExecutaDML(Insere1, true));
    EXPECT_TRUE(conexao->GetMensagemErro().startsWith(QStringLiteral("Erro ao buscar/clonar a conexão - ")));
    EXPECT_EQ(Conta("select count(*) from GER_EMPRESA"), 0);
    EXPECT_EQ(LinhasLogErro(), 0);
}

TEST_F(ConnTransacao, DiretoEParametrizadoNaoGravamLog)
{
    EXPECT_TRUE(conexao->ExecutaDireto(Insere1));
    EXPECT_FALSE(conexao->ExecutaDireto(InsereFalha));
    EXPECT_FALSE(conexao->GetMensagemErro().isEmpty());

    TSQLDataSet sds;
    sds.SetCommandText(QStringLiteral("insert into GER_EMPRESA (EMPRESA, APPLICATION_ID) values (:E, :A)"));
    sds.ParamByName("E").SetAsInteger(7);
    // The quote travels as a bound parameter value, so it is stored unchanged without being
    // doubled.
    sds.ParamByName("A").SetAsString(QStringLiteral("d'água"));
    EXPECT_TRUE(conexao->ExecutaDMLParam(&sds));
    EXPECT_EQ(db.scalar("select APPLICATION_ID from GER_EMPRESA where EMPRESA = 7").toString(),
              QStringLiteral("d'água"));
    sds.ParamByName("E").SetAsInteger(7);  // duplicate key
    EXPECT_FALSE(conexao->ExecutaDMLParam(&sds));

    // Two rows: Insere1 from ExecutaDireto and key 7 from the first parameterised run. Neither
    // failure added a row.
    EXPECT_EQ(Conta("select count(*) from GER_EMPRESA"), 2);
    EXPECT_EQ(LinhasLogErro(), 0);
}
