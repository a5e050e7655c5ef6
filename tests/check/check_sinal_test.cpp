// SIGTERM and SIGINT end the program through its event loop even after the
// embedded engine, on its first attachment, put its own handlers in place.
#include "check/EncerramentoSinal.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <csignal>

namespace {

int EsperaAcoes(const int &acoes, int esperadas)
{
    QElapsedTimer t;
    t.start();
    while (acoes < esperadas && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return acoes;
}

} // namespace

TEST(CheckEncerramentoSinal, SinaisDoSistemaViramSaidaPeloLacoDeEventos)
{
    // The engine installs its handlers when a database is first attached.
    TestDatabase db;
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral("select 1 from RDB$DATABASE")));

    int acoes = 0;
    InstalaEncerramentoPorSinal([&acoes] { ++acoes; });

    for (int sinal : {SIGTERM, SIGINT}) {
        const int antes = acoes;
        ASSERT_EQ(::raise(sinal), 0);
        EXPECT_EQ(EsperaAcoes(acoes, antes + 1), antes + 1) << "sinal " << sinal;
    }
    // The database is still usable: nothing shut the engine down.
    EXPECT_TRUE(q.exec(QStringLiteral("select 1 from RDB$DATABASE")));

    // Leave the default action for the rest of the test program harmless.
    InstalaEncerramentoPorSinal([] {});
}

TEST(CheckEncerramentoSinal, UmSinalDuranteOInicioEsperaOsTratadoresDoPrograma)
{
    // As main does: held back before start-up, which attaches the database
    // (the client library's handlers go in place then) and only then hands
    // the signals to the program.
    RetemSinaisDeEncerramento();
    ASSERT_EQ(::raise(SIGTERM), 0);
    TestDatabase db;
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral("select 1 from RDB$DATABASE")));

    int acoes = 0;
    InstalaEncerramentoPorSinal([&acoes] { ++acoes; });
    EXPECT_EQ(EsperaAcoes(acoes, 1), 1);
    // The signal went to the program, not to the library: the connection is
    // still usable.
    EXPECT_TRUE(q.exec(QStringLiteral("select 1 from RDB$DATABASE")));

    InstalaEncerramentoPorSinal([] {});
}
