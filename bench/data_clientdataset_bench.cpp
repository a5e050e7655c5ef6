// Client dataset at the size of the check's results and of the demo's stock
// items: filling, ordering, filtering, reading for a grid, copying packets.
#include "platform/data/DBClient.h"
#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<TClientDataSet> Filled(int rows)
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->FieldDefs().Add(QStringLiteral("ITEM"), ftInteger);
    cds->FieldDefs().Add(QStringLiteral("DESCRICAO"), ftString, 40);
    cds->FieldDefs().Add(QStringLiteral("QUANTIDADE"), ftFloat);
    cds->CreateDataSet();
    cds->DisableControls();
    for (int i = 0; i < rows; ++i)
        cds->AppendRecord({(i * 7919) % rows, QStringLiteral("Peça %1").arg(i), i * 0.25});
    cds->EnableControls();
    return cds;
}

void BM_Append(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Filled(int(state.range(0))));
}
BENCHMARK(BM_Append)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_IndexAndFilter(benchmark::State &state)
{
    auto cds = Filled(int(state.range(0)));
    for (auto _ : state) {
        cds->SetIndexFieldNames(QStringLiteral("DESCRICAO"));
        cds->SetFilter(QStringLiteral("QUANTIDADE > 100 and DESCRICAO like '%9%'"));
        cds->SetFiltered(true);
        benchmark::DoNotOptimize(cds->RecordCount());
        cds->SetFiltered(false);
        cds->SetIndexFieldNames(QString());
    }
}
BENCHMARK(BM_IndexAndFilter)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_GridRead(benchmark::State &state)
{
    auto cds = Filled(int(state.range(0)));
    for (auto _ : state)
        for (int r = 0; r < cds->RecordCount(); ++r)
            for (int c = 0; c < cds->FieldCount(); ++c)
                benchmark::DoNotOptimize(cds->DisplayTextAt(r, c));
}
BENCHMARK(BM_GridRead)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_PacketCopy(benchmark::State &state)
{
    auto cds = Filled(int(state.range(0)));
    for (auto _ : state) {
        TClientDataSet copy;
        copy.SetData(cds->Data());
        benchmark::DoNotOptimize(copy.RecordCount());
    }
}
BENCHMARK(BM_PacketCopy)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
