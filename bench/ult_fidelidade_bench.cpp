// Speed of the FORD loyalty costs of a packet (CalculaCustoFidelidadeDataset).
//
//   ult_fidelidade_bench --demo <server folder of the demo> [--trabalho <folder>]
//                        [google benchmark options]
//
// The demo database (db/demo/make-demo <folder>) is copied into the work
// folder and its parts are made FORD parts with discount groups and the
// dealership's FORD parameters, so that every row takes the whole
// calculation. The packet holds every part of company 1 with five discounts.
// The cache of the module is loaded once before the runs:
//   Fidelidade/Pacote   the operation on the packet (six costs per row);
//   Pacote/SoEdicao     the bare equivalent: the same packet opened, each row
//                       edited with six fixed values and posted, the packet
//                       taken back (what the operation costs without the
//                       look-ups and the arithmetic).
// At the end it prints the time per 10,000 rows against the goal (1 s) and
// the ratio of the operation over the bare equivalent.
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "server/udmGeralServer.h"
#include "support/TestDatabase.h"
#include "bench_demo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::Falha;
using bench::Mediana;

QString g_arquivo;
DataPacket g_pacote;
int g_linhas = 0;
std::vector<double> g_tempoOperacao, g_tempoBase;

const char *const kCalculadas[] = {"VAL_UNITARIO", "CUSTO_MEDIO_CALC", "CUSTO_TOTAL",
                                   "PUBLICO", "CUSTO_REPOSICAO", "LUCRO"};

void Prepara()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("bench-preparo"));
    db.setDatabaseName(g_arquivo);
    db.setUserName(TestDatabase::userName());
    db.setPassword(TestDatabase::password());
    db.setConnectOptions(TestDatabase::connectOptions());
    if (!db.open())
        Falha(db.lastError().text());
    QSqlQuery q(db);
    const char *const comandos[] = {
        "update PEC_ITEM_ESTOQUE set MARCA = 'FORD', GRUPO_DESCONTO = mod(ITEM_ESTOQUE, 20) + 1,"
        " BASE_PIS = mod(ITEM_ESTOQUE, 2), PRECO_A_VISTA = coalesce(PRECO_A_VISTA, 0) + 10 + mod(ITEM_ESTOQUE, 97),"
        " ALIQUOTA_IPI = mod(ITEM_ESTOQUE, 3) * 5 where EMPRESA = 1",
        "delete from PEC_GRUPO_DESCONTO where EMPRESA = 1",
        "delete from FOR_PARAMETRO where EMPRESA = 1 and REVENDA = 1",
        "insert into FOR_PARAMETRO (EMPRESA, REVENDA, PERC_FIDELIDADE, FAT_AJUSTE_BA, FAT_AJUSTE_SP, OPC_CALC_REPOS)"
        " values (1, 1, 5, 0.85, 0.9, 'S')",
    };
    for (const char *c : comandos)
        if (!q.exec(QString::fromLatin1(c)))
            Falha(q.lastError().text() + QStringLiteral("\n") + QString::fromLatin1(c));
    for (int g = 1; g <= 20; ++g)
        if (!q.exec(QStringLiteral("insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO, "
                                   "PCT_DESC_MONOFASICAS) values (1, %1, %2, %3)")
                        .arg(g)
                        .arg(g % 15)
                        .arg(g % 7)))
            Falha(q.lastError().text());

    // The packet: every part of the company, the discounts varying per row.
    TClientDataSet cds;
    cds.FieldDefs().Add(QStringLiteral("ITEM_ESTOQUE"), ftInteger);
    for (int i = 1; i <= 5; ++i)
        cds.FieldDefs().Add(QStringLiteral("DESCONTO_%1").arg(i), ftFloat);
    for (const char *n : kCalculadas)
        cds.FieldDefs().Add(QString::fromLatin1(n), ftFloat);
    cds.CreateDataSet();
    if (!q.exec(QStringLiteral("select ITEM_ESTOQUE from PEC_ITEM_ESTOQUE where EMPRESA = 1 order by ITEM_ESTOQUE")))
        Falha(q.lastError().text());
    while (q.next()) {
        const int item = q.value(0).toInt();
        cds.Append();
        cds.FieldByName(QStringLiteral("ITEM_ESTOQUE"))->SetAsInteger(item);
        for (int i = 1; i <= 5; ++i)
            cds.FieldByName(QStringLiteral("DESCONTO_%1").arg(i))->SetAsFloat((item + i) % 12 * 0.5);
        cds.Post();
        ++g_linhas;
    }
    cds.MergeChangeLog();
    g_pacote = cds.Data();
    q.finish();
    db.close();
}

struct Sessao : bench::SessaoDemo
{
    std::unique_ptr<TdmGeralServer> modulo;

    Sessao() : SessaoDemo(g_arquivo)
    {
        aplicacao.SetMarca(QStringLiteral("FORD"));
        modulo = std::make_unique<TdmGeralServer>(nullptr);
    }
};

Sessao *g_sessao = nullptr;

void FidelidadePacote(benchmark::State &state)
{
    for (auto _ : state) {
        DataPacket p = g_pacote;
        QElapsedTimer t;
        t.start();
        g_sessao->modulo->CalculaCustoFidelidadeDataset(p);
        g_tempoOperacao.push_back(t.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(p);
    }
    state.counters["linhas/s"] = benchmark::Counter(double(g_linhas), benchmark::Counter::kIsIterationInvariantRate);
}

void PacoteSoEdicao(benchmark::State &state)
{
    for (auto _ : state) {
        DataPacket p = g_pacote;
        QElapsedTimer t;
        t.start();
        TClientDataSet cds;
        cds.SetData(p);
        cds.SetLogChanges(false);
        TField *campos[6];
        for (int i = 0; i < 6; ++i)
            campos[i] = cds.FieldByName(QString::fromLatin1(kCalculadas[i]));
        TField *item = cds.FieldByName(QStringLiteral("ITEM_ESTOQUE"));
        for (cds.First(); !cds.Eof(); cds.Next()) {
            const double v = item->AsInteger() * 0.01;
            cds.Edit();
            for (TField *f : campos)
                f->SetAsFloat(v);
            cds.Post();
        }
        p = cds.Data();
        g_tempoBase.push_back(t.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(p);
    }
    state.counters["linhas/s"] = benchmark::Counter(double(g_linhas), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

int main(int argc, char **argv)
{
    const bench::TArgumentos args = bench::LeArgumentos(
        argc, argv, QStringLiteral("ult-fidelidade-bench"),
        {QStringLiteral("Velocidade dos custos de fidelidade FORD de um pacote com todas as peças da empresa 1"
                        " de uma cópia do demo, contra só a edição do mesmo pacote.")});
    QCoreApplication app(argc, argv);
    TestDatabase::prepareEmbeddedEngine();
    g_arquivo = bench::CopiaDemo(args, QStringLiteral("demo-fidelidade.fdb"));
    Prepara();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-preparo"));
    if (g_linhas == 0)
        Falha(QStringLiteral("o demo não tem peças da empresa 1"));

    Sessao sessao;
    g_sessao = &sessao;
    // The cache load, timed apart: the goal counts the rows after it.
    QElapsedTimer carga;
    carga.start();
    sessao.modulo->CalculaCustoFidelidade(1, 1, 0, 0, true);
    std::printf("%d peças; carga do cache: %.0f ms\n", g_linhas, carga.nsecsElapsed() / 1e6);

    benchmark::RegisterBenchmark("Fidelidade/Pacote", FidelidadePacote)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Pacote/SoEdicao", PacoteSoEdicao)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double operacao = Mediana(g_tempoOperacao);
    const double base = Mediana(g_tempoBase);
    const double por10mil = operacao * 10000.0 / g_linhas;
    std::printf("\nPor 10.000 linhas: %.0f ms (meta: 1000 ms) -> %s\n", por10mil,
                por10mil <= 1000 ? "dentro da meta" : "ACIMA da meta");
    if (base > 0)
        std::printf("Operação / só a edição do pacote: %.2f\n", operacao / base);
    return 0;
}
