// Client dataset at the size of the check's results and of the demo's stock
// items: filling, ordering, filtering, reading for a grid, copying packets.
#include "bench_opcoes.h"
#include "platform/data/DBClient.h"
#include <benchmark/benchmark.h>
#include <malloc.h>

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

// A result shaped as the quantity check's (company, dealership, public item
// code, item, quantity, value) handed on as the connection module does it:
// packet of the query's dataset into a client dataset, and that one's packet
// into the dataset the form keeps. Reports the heap the kept dataset holds
// per row.
std::unique_ptr<TClientDataSet> CheckResult(int rows)
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->FieldDefs().Add(QStringLiteral("EMPRESA"), ftInteger);
    cds->FieldDefs().Add(QStringLiteral("REVENDA"), ftInteger);
    cds->FieldDefs().Add(QStringLiteral("ITEM_ESTOQUE_PUB"), ftString, 30);
    cds->FieldDefs().Add(QStringLiteral("ITEM_ESTOQUE"), ftInteger);
    TFieldDef &qtd = cds->FieldDefs().Add(QStringLiteral("QUANTIDADE"), ftBCD, 4);
    qtd.Precision = 18;
    TFieldDef &valor = cds->FieldDefs().Add(QStringLiteral("VALOR"), ftBCD, 2);
    valor.Precision = 18;
    cds->CreateDataSet();
    cds->DisableControls();
    for (int i = 0; i < rows; ++i)
        cds->AppendRecord({1, 1, QStringLiteral("PUB%1").arg(i, 8, 10, QLatin1Char('0')), i, -1.5 - i, i * 0.01});
    cds->MergeChangeLog();
    cds->EnableControls();
    return cds;
}

void BM_CheckResultHandOver(benchmark::State &state)
{
    auto source = CheckResult(int(state.range(0)));
    double bytesPerRow = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto intermediate = std::make_unique<TClientDataSet>();
        intermediate->SetData(source->Data());
        auto kept = std::make_unique<TClientDataSet>();
        kept->SetData(intermediate->Data());
        intermediate.reset();
        source->First();
        state.PauseTiming();
        // Only what the kept dataset adds: the source's own values are
        // counted once, by the source.
        bytesPerRow = double(mallinfo2().uordblks - before) / double(state.range(0));
        kept.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_por_linha"] = bytesPerRow;
}
BENCHMARK(BM_CheckResultHandOver)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::LeLinhaComando(argc, argv,
                          {QStringLiteral("Conjunto de dados do cliente no tamanho dos resultados da verificação e"
                                          " dos itens do demo: preencher, ordenar, filtrar, ler para a grade, copiar"
                                          " pacotes.")});
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
