// The find panel's filter of the grid model against the bare equivalent:
// 100,000 records of three columns, a two-word find text. The model reads
// each record's texts through the dataset and rebuilds its rows
// (TcxGridDataModel::Recarrega); the bare loop runs the same word test over
// texts already held in vectors. The ratio is printed at the end.
//
//   build/bench/grid_busca_bench --benchmark_min_time=1
#include "bench_opcoes.h"
#include "components/cxGridDataModel.h"
#include "platform/data/DBClient.h"

#include <QCoreApplication>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A record passes when each word of the find text appears, case-insensitively, in at least one of
// its three texts. With "filtro 7", the first word matches two of the four descriptions, those
// where i % 4 is 0 or 3. The second matches any item number or company containing a 7.
constexpr int kRegistros = 100000;
const QString kBusca = QStringLiteral("filtro 7");

struct Dados
{
    std::unique_ptr<TClientDataSet> cds;
    // Row i holds the same three values as dataset record i, with the company already turned into
    // text.
    std::vector<QStringList> textos;  // the same texts, for the bare loop
};

Dados &Registros()
{
    // Initialised once, on first use, by the lambda. main calls Registros before any timing, so
    // the build cost stays out of both measurements.
    static Dados d = [] {
        Dados r;
        r.cds = std::make_unique<TClientDataSet>();
        r.cds->FieldDefs().Add(QStringLiteral("EMPRESA"), ftInteger);
        r.cds->FieldDefs().Add(QStringLiteral("ITEM"), ftString, 20);
        r.cds->FieldDefs().Add(QStringLiteral("DESCRICAO"), ftString, 40);
        r.cds->CreateDataSet();
        const char *nomes[] = {"Filtro de óleo", "Pastilha de freio", "Vela de ignição", "Filtro de ar"};
        for (int i = 0; i < kRegistros; ++i) {
            const QString item = QStringLiteral("PECA-%1").arg(i);
            const QString desc = QString::fromUtf8(nomes[i % 4]);
            r.cds->AppendRecord({1 + i % 9, item, desc});
            r.textos.push_back({QString::number(1 + i % 9), item, desc});
        }
        return r;
    }();
    return d;
}

// No column is sorted, so Recarrega's work is the reading and filtering alone.
TcxGridDescricaoDados Descricao()
{
    TcxGridDescricaoDados d;
    for (const char *campo : {"EMPRESA", "ITEM", "DESCRICAO"})
        d.colunas.append({QString::fromLatin1(campo), QString::fromLatin1(campo), QString::fromLatin1(campo), true,
                          -1, TcxDataSortOrder::soNone});
    d.textoBusca = kBusca;
    return d;
}

// A fresh model each call, so both Define and Recarrega are timed. The returned row count is the
// number of records that passed the filter.
int Modelo()
{
    TcxGridDataModel modelo;
    modelo.Define(Registros().cds.get(), Descricao());
    modelo.Recarrega();
    return modelo.rowCount();
}

// Splits the find text the same way on every call; all_of and any_of stop at the first failing
// word or the first matching text.
int Puro()
{
    const QStringList palavras = kBusca.split(u' ', Qt::SkipEmptyParts);
    std::vector<int> linhas;
    const auto &textos = Registros().textos;
    for (int i = 0; i < int(textos.size()); ++i) {
        const bool passa = std::all_of(palavras.begin(), palavras.end(), [&](const QString &p) {
            return std::any_of(textos[i].begin(), textos[i].end(),
                               [&](const QString &t) { return t.contains(p, Qt::CaseInsensitive); });
        });
        if (passa)
            linhas.push_back(i);
    }
    return int(linhas.size());
}

void BM_FiltroModelo(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Modelo());
}
BENCHMARK(BM_FiltroModelo)->Unit(benchmark::kMillisecond);

void BM_FiltroPuro(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Puro());
}
BENCHMARK(BM_FiltroPuro)->Unit(benchmark::kMillisecond);

// Averages five back-to-back runs, in seconds, for the ratio printed at the end, apart from the
// benchmark library's own figures.
double Tempo(int (*f)())
{
    const auto inicio = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        benchmark::DoNotOptimize(f());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count() / 5;
}

} // namespace

int main(int argc, char **argv)
{
    bench::LeLinhaComando(argc, argv,
                          {QStringLiteral("Filtro do painel de busca do modelo da grade (100.000 registros) contra o"
                                          " laço puro equivalente.")});
    QCoreApplication app(argc, argv);
    Registros();  // built once, outside the measured runs
    benchmark::RunSpecifiedBenchmarks();
    // Both filters must keep the same number of rows for the ratio to compare like with like. On a
    // mismatch, both run again only to print their counts.
    if (Modelo() != Puro())
        std::fprintf(stderr, "different rows: %d against %d\n", Modelo(), Puro());
    const double modelo = Tempo(Modelo);
    const double puro = Tempo(Puro);
    std::printf("find filter, %d records: model %.1f ms, bare %.1f ms, ratio %.2f\n", kRegistros, modelo * 1000,
                puro * 1000, modelo / puro);
    benchmark::Shutdown();
    return 0;
}
