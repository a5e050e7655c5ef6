// The real executable and the driver on the server road: the program started
// on a server copy attaches through the server; a stopped server, a wrong
// password and an unknown file end it after the one "[Erro 2004]" box, as
// the embedded road does, with the engine's cause in the text log; and the
// main form's check lists the same rows on a server copy of the check
// fixture as on an embedded copy.
#include "servidor_apoio.h"

#include "check/check_cenario.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <vector>

using namespace servidor;

namespace {

const QString kErro2004 = QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.");

void CarregaCenario(TestDatabase &db)
{
    cenario::Carrega(db);
    db.exec(QStringLiteral("insert into GER_DBVERSAO (VERSAO) values ('1.0')"));
}

// Starts the real executable from the installation.
void IniciaPrograma(QProcess &p, const Instalacao &inst, const QProcessEnvironment &env)
{
    const QString programa = inst.Bin() + QStringLiteral("/stoqval");
    QFile::remove(programa);
    ASSERT_TRUE(QFile::copy(caminhos::Stoqval(), programa));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(inst.dir.path());
    p.start(programa, {});
    ASSERT_TRUE(p.waitForStarted()) << p.errorString().toStdString();
}

} // namespace

TEST(ServidorPrograma, TheProgramAttachesThroughTheServerAndEndsCleanly)
{
    ServidorFirebird &servidor = ServidorFirebird::Compartilhado();
    TestDatabase db(servidor);
    CarregaCenario(db);
    Instalacao inst(db.databaseName());

    QProcess p;
    IniciaPrograma(p, inst, Ambiente(inst));
    // Its attachment shows on the server under its own process id.
    const QString consulta = QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$REMOTE_PID = %1 "
                                            "and MON$REMOTE_PROTOCOL starting with 'TCP'")
                                 .arg(p.processId());
    bool conectou = false;
    QDeadlineTimer limite(60000);
    while (!conectou && !limite.hasExpired() && p.state() == QProcess::Running) {
        // A transaction of its own per look: the monitoring tables are a
        // snapshot taken once per transaction.
        conectou = db.scalar(consulta).toInt() > 0;
        if (!conectou)
            QThread::msleep(100);
    }
    EXPECT_TRUE(conectou) << QString::fromUtf8(p.readAllStandardError()).toStdString();
    // Sent while start-up may still be going on: the program holds the
    // signal until its own handler is in place (check/EncerramentoSinal.h),
    // so the client library never shuts the connection down under it.
    ::kill(pid_t(p.processId()), SIGTERM);
    const Saida r = Colhe(p, p.waitForFinished(60000), "stoqval");
    EXPECT_TRUE(r.terminou);
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(r.caixas, QStringList()) << inst.Log().toStdString();
}

TEST(ServidorPrograma, ServerFailuresEndTheProgramAfterTheConnectionMessage)
{
    ServidorFirebird &servidor = ServidorFirebird::Compartilhado();
    TestDatabase db(servidor);
    CarregaCenario(db);
    const int parado = ServidorFirebird::portaLivre();
    const struct
    {
        const char *nome;
        QString banco;
        QString senha;
        const char *causa;
    } casos[] = {
        // Nothing listens where the server was: a stopped server.
        {"servidor parado", QStringLiteral("127.0.0.1/%1:%2").arg(parado).arg(db.path()), ServidorFirebird::senha(),
         "Unable to complete network request"},
        {"senha errada", db.databaseName(), QStringLiteral("senha-errada"),
         "Your user name and password are not defined"},
        {"arquivo desconhecido", servidor.nomeRemoto(db.path() + QStringLiteral(".nao-existe")),
         ServidorFirebird::senha(), "I/O error"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        Instalacao inst(c.banco);
        QProcess p;
        IniciaPrograma(p, inst, Ambiente(inst, c.senha));
        const Saida r = Colhe(p, p.waitForFinished(120000), "stoqval");
        ASSERT_TRUE(r.terminou) << r.erros.toStdString();
        EXPECT_NE(r.codigo, 0);
        EXPECT_EQ(r.caixas, QStringList{kErro2004}) << r.erros.toStdString();
        const QString log = inst.Log();
        EXPECT_TRUE(log.contains(QStringLiteral("[Erro 2004]"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QLatin1String(c.causa))) << log.toStdString();
        EXPECT_FALSE(log.contains(c.senha)) << "the password reached the log";
        EXPECT_FALSE(r.erros.contains(c.senha)) << "the password reached the output";
    }
}

TEST(ServidorPrograma, TheCheckListsTheSameRowsOnTheServerAsOnTheEmbeddedEngine)
{
    ServidorFirebird &servidor = ServidorFirebird::Compartilhado();
    TestDatabase remoto(servidor);
    CarregaCenario(remoto);
    Instalacao instRemota(remoto.databaseName());
    // The embedded copy must be free for the driver's own engine: the
    // fixture is loaded, then the test's connection is closed.
    auto local = std::make_unique<TestDatabase>();
    CarregaCenario(*local);
    local->database().close();
    Instalacao instLocal(local->path());

    for (const char *tipo : {"0", "1"}) {
        SCOPED_TRACE(tipo);
        const QStringList argumentos = {QStringLiteral("verifica"), QStringLiteral("1"), QStringLiteral("1"),
                                        QStringLiteral("03/2025"), QLatin1String(tipo)};
        const Saida embutido = Driver(instLocal, argumentos);
        const Saida servido = Driver(instRemota, argumentos);
        ASSERT_TRUE(embutido.terminou && servido.terminou);
        EXPECT_EQ(embutido.codigo, 0) << embutido.erros.toStdString();
        EXPECT_EQ(servido.codigo, 0) << servido.erros.toStdString();
        EXPECT_EQ(servido.caixas, QStringList()) << servido.erros.toStdString();
        EXPECT_EQ(servido.saida, embutido.saida);
        // And they are the items the fixture lists for the check.
        const QStringList linhas = servido.saida.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(linhas.isEmpty());
        const int coluna = int(linhas.first().split(u';').indexOf(QStringLiteral("ITEM_ESTOQUE")));
        ASSERT_GE(coluna, 0) << linhas.first().toStdString();
        std::vector<int> itens;
        for (qsizetype i = 1; i < linhas.size(); ++i)
            itens.push_back(linhas[i].split(u';').value(coluna).toInt());
        std::vector<int> esperados;
        for (const auto &[item, valores] :
             QLatin1String(tipo) == QLatin1String("1") ? cenario::CustoMarco2025() : cenario::QuantidadesMarco2025())
            esperados.push_back(item);
        std::sort(itens.begin(), itens.end());
        EXPECT_EQ(itens, esperados);
    }
}
