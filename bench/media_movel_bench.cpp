// Speed of the moving weighted average of the stock's ICMS values.
//
//   media_movel_bench --demo <server folder of the demo> [--trabalho <folder>]
//                     [google benchmark options]
//
// The demo database (db/demo/make-demo <folder>) is copied into the work
// folder; its dealerships' state is switched to the moving average. Each
// iteration recomputes, for every item (Item 0) of company 1, dealership 1,
// the last month with invoices, inside a transaction that is committed, as
// the stock posting's caller does:
//   MediaMovel/Mes      the whole operation (delete, replay, inserts);
//   Consulta/Movimentos the bare movement statement of the same month, its
//                       rows fetched and dropped (the engine's share).
// Counters: movements replayed and rows stored per second. At the end it
// prints the month's time against the goal (a minute) and the ratio of the
// operation over the bare statement.
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/DateTime.h"
#include "server/udmFuncoesGeraisServer.h"
#include "support/TestDatabase.h"
#include "bench_demo.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::Falha;
using bench::Mediana;

QString g_arquivo;
QDate g_mes;
int g_movimentos = 0;
int g_linhas = 0;
std::vector<double> g_tempoMedia, g_tempoConsulta;

QSqlDatabase AbreConexao(const QString &nome)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
    db.setDatabaseName(g_arquivo);
    db.setUserName(TestDatabase::userName());
    db.setPassword(TestDatabase::password());
    db.setConnectOptions(TestDatabase::connectOptions());
    if (!db.open())
        Falha(db.lastError().text());
    return db;
}

QVariant Valor(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        Falha(q.lastError().text() + QStringLiteral("\n") + sql);
    return q.next() ? q.value(0) : QVariant();
}

// The session the program would have on the copy.
struct Sessao : bench::SessaoDemo
{
    std::unique_ptr<TdmFuncoesGeraisServer> modulo;

    Sessao() : SessaoDemo(g_arquivo)
    {
        aplicacao.SetUFRevenda(QStringLiteral("SP"));
        modulo = std::make_unique<TdmFuncoesGeraisServer>(nullptr);
    }

    void Calcula(const QString &caminhoLog = QString())
    {
        TSQLConnection *c = conexao->SQLConnection;
        TDBXTransaction *t = c->BeginTransaction();
        try {
            const rtl::TDateTime dia = rtl::EncodeDate(g_mes.year(), g_mes.month(), 1);
            modulo->CalculaMediaMovelPonderada(1, 1, 0, dia, dia, caminhoLog);
            c->CommitFreeAndNil(t);
        } catch (const std::exception &e) {
            c->RollbackFreeAndNil(t);
            Falha(QString::fromUtf8(e.what()));
        }
    }
};

Sessao *g_sessao = nullptr;

void MediaMovelMes(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        g_sessao->Calcula();
        g_tempoMedia.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["movimentos/s"] =
        benchmark::Counter(double(g_movimentos), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["linhas/s"] =
        benchmark::Counter(double(g_linhas), benchmark::Counter::kIsIterationInvariantRate);
}

// The movement statement alone, as the operation's SQL log would show it:
// taken from the connection's trace of one run.
QString g_sqlMovimentos;

void ConsultaMovimentos(benchmark::State &state)
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench-consulta"));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(g_sqlMovimentos))
            Falha(q.lastError().text());
        int n = 0;
        while (q.next())
            ++n;
        benchmark::DoNotOptimize(n);
        g_tempoConsulta.push_back(t.nsecsElapsed() / 1e6);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const bench::TArgumentos args = bench::LeArgumentos(
        argc, argv, QStringLiteral("media-movel-bench"),
        {QStringLiteral("Velocidade da média móvel ponderada do ICMS do estoque: um mês da revenda 1 de uma cópia"
                        " do demo, contra o comando dos movimentos sozinho.")});
    QCoreApplication app(argc, argv);
    TestDatabase::prepareEmbeddedEngine();
    g_arquivo = bench::CopiaDemo(args, QStringLiteral("demo-media.fdb"));

    {
        QSqlDatabase db = AbreConexao(QStringLiteral("bench-preparo"));
        QSqlQuery q(db);
        q.exec(QStringLiteral("delete from GER_ESTADO where UF = 'SP'"));
        if (!q.exec(QStringLiteral("insert into GER_ESTADO (UF, USA_MEDIA_MOVEL_PONDERADA) values ('SP', 'S')")))
            Falha(q.lastError().text());
        const QDateTime ultimo =
            Valor(db, QStringLiteral("select max(DTA_ENTRADA_SAIDA) from FAT_MOVIMENTO_CAPA"
                                     " where EMPRESA = 1 and REVENDA = 1 and STATUS = 'F'"))
                .toDateTime();
        if (!ultimo.isValid())
            Falha(QStringLiteral("o demo não tem notas da revenda 1"));
        g_mes = QDate(ultimo.date().year(), ultimo.date().month(), 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-preparo"));

    Sessao sessao;
    g_sessao = &sessao;
    // One run with the logs: the per-invoice log has one line per movement
    // replayed; the statement is taken from the connection's SQL monitor.
    {
        QTemporaryDir logs;
        TSQLMonitor monitor;
        monitor.SetSQLConnection(sessao.conexao->SQLConnection);
        monitor.SetActive(true);
        sessao.Calcula(logs.path() + u'/');
        monitor.SetActive(false);
        for (const QString &linha : monitor.TraceList())
            if (linha.contains(QStringLiteral("from FAT_MOVIMENTO_CAPA FMC")))
                g_sqlMovimentos = linha.mid(linha.indexOf(QStringLiteral(" select")));
        QFile porNota(logs.path() + QStringLiteral("/Log_MediaMovelPonderada_PorNota11.csv"));
        if (porNota.open(QIODevice::ReadOnly))
            g_movimentos = std::max(0, int(porNota.readAll().count("\r\n")) - 1);
    }
    QSqlDatabase consulta = AbreConexao(QStringLiteral("bench-consulta"));
    g_linhas = Valor(consulta, QStringLiteral("select count(*) from EFD_MEDIA_MOVEL_PONDERADA where EMPRESA = 1 and REVENDA = 1"))
                   .toInt();
    std::printf("Mês %s: %d movimentos, %d linhas gravadas\n",
                qPrintable(g_mes.toString(QStringLiteral("MM/yyyy"))), g_movimentos, g_linhas);
    if (g_sqlMovimentos.isEmpty())
        std::printf("(comando dos movimentos não encontrado no monitor: sem Consulta/Movimentos)\n");

    benchmark::RegisterBenchmark("MediaMovel/Mes", MediaMovelMes)->Unit(benchmark::kMillisecond)->UseRealTime();
    if (!g_sqlMovimentos.isEmpty())
        benchmark::RegisterBenchmark("Consulta/Movimentos", ConsultaMovimentos)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double media = Mediana(g_tempoMedia);
    const double bare = Mediana(g_tempoConsulta);
    std::printf("\nMês inteiro: %.0f ms (meta: 60000 ms) -> %s\n", media, media <= 60000 ? "dentro da meta" : "ACIMA da meta");
    if (bare > 0)
        std::printf("Operação / comando dos movimentos sozinho: %.2f\n", media / bare);
    consulta.close();
    return 0;
}
