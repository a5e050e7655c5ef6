// The connection module on the server road, in the test process: the
// INTERBASE set-up with a remote "[DATABASE]" (host, port and file) reaches
// the private server, with the connection character set of the embedded
// road, and a server that never answers ends the attempt after the connect
// time-out.
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/FirebirdTempoConexao.h"
#include "platform/data/SqlExpr.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/PortaLivre.h"
#include "support/ServidorFirebird.h"
#include "support/TestDatabase.h"
#include "support/VariavelLocal.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

// The session context and the connection module, set up as the program
// sets them up for `banco`, in force for the scope of a test.
struct Conexao
{
    explicit Conexao(const QString &banco)
    {
        Aplicacao = &aplicacao;
        aplicacao.SetBancoDados(QStringLiteral("INTERBASE"));
        aplicacao.SetDataBase(banco);
        // As reading conexao.dat leaves it without "[USUARIOPADRAOFIREBIRD]":
        // the password setting DMS_SENHA_FIREBIRD is the one sent.
        aplicacao.SetUsuarioPadraoFirebird(true);
        modulo = std::make_unique<TdmConexao>();
        dmConexao = modulo.get();
        modulo->AtribuiConexao();
    }
    ~Conexao()
    {
        modulo.reset();
        dmConexao = conexaoAnterior;
        Aplicacao = aplicacaoAnterior;
    }
    TAplicacao *aplicacaoAnterior = Aplicacao;
    TdmConexao *conexaoAnterior = dmConexao;
    TAplicacao aplicacao;
    std::unique_ptr<TdmConexao> modulo;
    std::shared_ptr<ui::ScriptedDialogService> dialogs = std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService usoDialogos{dialogs};
};

} // namespace

TEST(ServidorConexao, RemoteDatabaseIsReachedThroughTheServerWithTheProgramsSetUp)
{
    ServidorFirebird &servidor = ServidorFirebird::Compartilhado();
    TestDatabase db(servidor);
    db.exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA, DIR_FOTO_VEI) values (7, 'Concessão Ótima €')"));
    const VariavelLocal senha("DMS_SENHA_FIREBIRD", ServidorFirebird::senha().toUtf8());

    const struct
    {
        const char *nome;
        QString banco;
    } casos[] = {
        {"ip, porta e arquivo", db.databaseName()},
        {"nome do host", QStringLiteral("localhost/%1:%2").arg(servidor.porta()).arg(db.path())},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        Conexao con(c.banco);
        ASSERT_NO_THROW(con.modulo->SQLConnection->Open());
        // The attachment is the server's, over the network, not the
        // embedded engine's.
        EXPECT_EQ(con.modulo->ExecutaSQLString(QStringLiteral(
                      "select trim(MON$REMOTE_PROTOCOL) from MON$ATTACHMENTS where MON$ATTACHMENT_ID = "
                      "CURRENT_CONNECTION")),
                  QStringLiteral("TCPv4"));
        // Texts cross as on the embedded road: the connection is UTF8, the
        // database WIN1252.
        EXPECT_EQ(con.modulo->ExecutaSQLString(QStringLiteral("select DIR_FOTO_VEI from GER_EMPRESA where EMPRESA = 7")),
                  QStringLiteral("Concessão Ótima €"));
        EXPECT_TRUE(con.modulo->ExecutaDML(
            QStringLiteral("update GER_EMPRESA set DIR_FOTO_VEI = 'Razão Ação' where EMPRESA = 7")));
        EXPECT_EQ(db.scalar(QStringLiteral("select DIR_FOTO_VEI from GER_EMPRESA where EMPRESA = 7")).toString(),
                  QStringLiteral("Razão Ação"));
        db.exec(QStringLiteral("update GER_EMPRESA set DIR_FOTO_VEI = 'Concessão Ótima €' where EMPRESA = 7"));
    }
}

TEST(ServidorConexao, ServerErrorsReachTheCallerWithTheEnginesCause)
{
    ServidorFirebird &servidor = ServidorFirebird::Compartilhado();
    TestDatabase db(servidor);
    const int fechada = ServidorFirebird::portaLivre();
    const struct
    {
        const char *nome;
        QString banco;
        QByteArray senha;
        const char *causa;
    } casos[] = {
        {"senha errada", db.databaseName(), "errada", "password"},
        {"porta recusada", QStringLiteral("127.0.0.1/%1:%2").arg(fechada).arg(db.path()),
         ServidorFirebird::senha().toUtf8(), "Unable to complete network request"},
        {"arquivo desconhecido", servidor.nomeRemoto(db.path() + QStringLiteral(".nao-existe")),
         ServidorFirebird::senha().toUtf8(), "I/O error"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const VariavelLocal senha("DMS_SENHA_FIREBIRD", c.senha);
        Conexao con(c.banco);
        try {
            con.modulo->SQLConnection->Open();
            ADD_FAILURE() << "connected";
        } catch (const std::exception &e) {
            const QString texto = QString::fromUtf8(e.what());
            EXPECT_TRUE(texto.contains(QLatin1String(c.causa))) << e.what();
            EXPECT_FALSE(texto.contains(QString::fromUtf8(c.senha))) << e.what();
        }
        EXPECT_FALSE(con.modulo->SQLConnection->Connected());
    }
}

TEST(ServidorConexao, AServerThatNeverAnswersEndsTheAttemptAfterTheTimeOut)
{
    PortaMuda muda;
    const VariavelLocal tempo("DMS_TEMPO_CONEXAO_BANCO", "2");
    Conexao con(QStringLiteral("127.0.0.1/%1:/dados/dms.fdb").arg(muda.porta));
    const int antes = TempoConexaoFirebird::ConexoesAjustadas();
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_ANY_THROW(con.modulo->SQLConnection->Open());
    // The engine's own time-out is 180 s; the one asked for is 2 s.
    EXPECT_LT(relogio.elapsed(), 60000);
    EXPECT_EQ(TempoConexaoFirebird::ConexoesAjustadas(), antes + 1);
    EXPECT_FALSE(con.modulo->SQLConnection->Connected());
}

TEST(ServidorConexao, TimeOutSettingFallsBackToTenSeconds)
{
    const struct
    {
        QByteArray valor;
        int segundos;
    } casos[] = {{"25", 25}, {"", 10}, {"0", 10}, {"-3", 10}, {"dez", 10}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor.constData());
        const VariavelLocal tempo("DMS_TEMPO_CONEXAO_BANCO", c.valor);
        EXPECT_EQ(TempoLimiteConexaoBanco(), c.segundos);
    }
}
