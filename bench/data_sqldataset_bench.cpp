// The SQL dataset and its provider on a Firebird database: opening a query of
// the size of the check's results (every column kind the check reads), and
// applying a client's delta of edited rows back.
#include "bench_opcoes.h"
#include "TestDatabase.h"
#include "platform/data/DBClient.h"
#include "platform/data/Provider.h"
#include "platform/data/SqlExpr.h"
#include <benchmark/benchmark.h>

namespace {

// Rows the execute block inserts, with ITEM running from 0 to kLinhas - 1; it is also the row
// count BM_AbreConsulta reports.
constexpr int kLinhas = 50000;

// One database for the whole run: made on first use.
TestDatabase &Banco()
{
    // The lambda runs once, on the first call. The pointer is never freed, so every benchmark in
    // the run shares this one loaded database.
    static TestDatabase *db = [] {
        auto *d = new TestDatabase;
        // With ITEM numbered from 0, "ITEM < N" selects exactly N rows for any N up to kLinhas.
        // For example, 2000 selects ITEM 0 to 1999.
        d->load({QStringLiteral("create table BEN_ITEM (EMPRESA integer not null, ITEM integer not null,"
                                " ITEM_PUB varchar(30), DESCRICAO char(20), QUANTIDADE numeric(15,4),"
                                " VALOR numeric(15,2), DATA date, primary key (EMPRESA, ITEM))"),
                 QStringLiteral("execute block as declare i integer = 0; begin"
                                " while (i < %1) do begin"
                                " insert into BEN_ITEM values (1, :i, 'PUB' || :i, 'Peça ' || :i,"
                                " -1.5 - :i, :i * 0.01, date '2024-01-01' + mod(:i, 365));"
                                " i = i + 1; end end").arg(kLinhas)});
        return d;
    }();
    return *db;
}

void BM_AbreConsulta(benchmark::State &state)
{
    // Each benchmark gets its own connection onto the shared database.
    TSQLConnection conn;
    conn.UseDatabase(Banco().database());
    TSQLDataSet sds;
    sds.SetSQLConnection(&conn);
    sds.SetCommandText(QStringLiteral("select * from BEN_ITEM order by ITEM"));
    // Each round times an Open and a Close of the full ordered query.
    for (auto _ : state) {
        sds.Open();
        benchmark::DoNotOptimize(sds.RecordCount());
        sds.Close();
    }
    state.counters["linhas"] = kLinhas;
}
BENCHMARK(BM_AbreConsulta)->Iterations(5)->Unit(benchmark::kMillisecond);

// Edits state.range(0) rows through a client dataset and applies them (the
// value alternates between iterations, so every row changes every time).
void BM_AplicaDelta(benchmark::State &state)
{
    TSQLConnection conn;
    conn.UseDatabase(Banco().database());
    // Parent given to the dataset and the provider, which are made with new.
    QObject servidor;
    auto *sds = new TSQLDataSet(&servidor);
    sds->SetSQLConnection(&conn);
    sds->SetCommandText(QStringLiteral("select * from BEN_ITEM where ITEM < %1 order by ITEM").arg(state.range(0)));
    // Runs on each open. Every field goes into the update, but only EMPRESA and ITEM, the primary
    // key, also go into the WHERE clause and the key, as upWhereKeyOnly needs.
    sds->AfterOpen = [](TDataSet *ds) {
        for (TField *f : ds->Fields())
            f->SetProviderFlags(TProviderFlags(pfInUpdate));
        for (const char *k : {"EMPRESA", "ITEM"})
            ds->FieldByName(QString::fromLatin1(k))->SetProviderFlags(TProviderFlags(pfInUpdate) | pfInWhere | pfInKey);
    };
    auto *dsp = new TDataSetProvider(&servidor);
    dsp->SetDataSet(sds);
    dsp->SetUpdateMode(upWhereKeyOnly);
    TClientDataSet cds;
    cds.SetProvider(dsp);
    // Round 0 writes 2.5 and round 1 writes 1.25. Each round therefore changes every row that the
    // previous round stored.
    int volta = 0;
    for (auto _ : state) {
        // Fetching and editing are kept out of the timing, so only ApplyUpdates is measured.
        state.PauseTiming();
        cds.Open();
        for (cds.First(); !cds.Eof(); cds.Next()) {
            cds.Edit();
            cds.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(volta % 2 ? 1.25 : 2.5);
            cds.Post();
        }
        ++volta;
        state.ResumeTiming();
        benchmark::DoNotOptimize(cds.ApplyUpdates(-1));
        state.PauseTiming();
        // Closing drops the client's rows, so the next Open fetches them again as they are now
        // stored.
        cds.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AplicaDelta)->Arg(2000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::LeLinhaComando(argc, argv,
                          {QStringLiteral("Conjunto de dados SQL e seu provedor num banco Firebird: abrir um comando"
                                          " do tamanho dos resultados da verificação e aplicar de volta as alterações"
                                          " do cliente.")});
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
