// Isolation of the connection module's transaction on Firebird: the
// transaction reads what other connections committed after it began.
#include "conn_fixture.h"

namespace {
using ReviewConexaoIsolamento = ConexaoFirebird;
}

// A snapshot transaction would keep seeing the database as it was when the
// transaction began; read committed sees what others committed since.
TEST_F(ReviewConexaoIsolamento, TransacaoLeOQueOutraConexaoGravou)
{
    db.exec("insert into GER_EMPRESA (EMPRESA) values (1)");
    ASSERT_TRUE(conexao->IniciaTransacao()) << conexao->GetMensagemErro().toStdString();
    EXPECT_EQ(conexao->ExecutaSQLInteger("select count(*) from GER_EMPRESA"), 1);
    // The clone and another connection commit while the transaction is open.
    EXPECT_TRUE(conexao->ExecutaDML("insert into GER_EMPRESA (EMPRESA) values (3)", true));
    db.exec("insert into GER_EMPRESA (EMPRESA) values (4)");
    EXPECT_EQ(conexao->ExecutaSQLInteger("select count(*) from GER_EMPRESA"), 3);
    // A row another connection changed and committed meanwhile is updated,
    // not refused as a concurrent update.
    EXPECT_TRUE(conexao->ExecutaDML("update GER_EMPRESA set APPLICATION_ID = 'x' where EMPRESA = 1", true));
    EXPECT_TRUE(conexao->ExecutaDML("update GER_EMPRESA set APPLICATION_ID = 'y' where EMPRESA = 1"))
        << conexao->GetMensagemErro().toStdString();
    EXPECT_TRUE(conexao->RollbackTransacao());
}

// Failures that reach the value queries from other places than the prepare:
// an error raised while the row is fetched, a value that does not convert, and
// a statement whose text carries a colon (inside a literal and as a parameter
// without value). Each answers the failure value and leaves one log row with
// the statement as it was sent.
TEST_F(ReviewConexaoIsolamento, FalhasNaBuscaENaConversaoGravamUmaLinha)
{
    struct Caso { const char *nome; const char *sql; bool inteiro; };
    const Caso casos[] = {
        {"divisao por zero na busca", "select 1 / 0 from RDB$DATABASE", true},
        {"texto que nao converte", "select 'abc' from RDB$DATABASE", true},
        {"dois pontos no literal", "select 'a:b' from TABELA_QUE_NAO_EXISTE", false},
        {"parametro sem valor", "select EMPRESA from GER_EMPRESA where EMPRESA = :E", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from GER_LOG_ERRO");
        conexao->SetMensagemErro(QString());
        const QString sql = QString::fromLatin1(c.sql);
        if (c.inteiro)
            EXPECT_EQ(conexao->ExecutaSQLInteger(sql), -1);
        else
            EXPECT_EQ(conexao->ExecutaSQLString(sql), QString());
        EXPECT_FALSE(conexao->GetMensagemErro().isEmpty());
        ASSERT_EQ(LinhasLogErro(), 1);
        EXPECT_EQ(db.scalar("select SQL from GER_LOG_ERRO").toString(), sql);
        // The module is usable again right after.
        EXPECT_EQ(conexao->ExecutaSQLInteger("select 7 from RDB$DATABASE"), 7);
    }
}
