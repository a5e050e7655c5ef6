// Dataset rows as JSON and the object serializer, each beside the bare
// equivalent (the same tree built by hand) so the ratio shows what the
// generic walk costs: writing a dataset's rows, loading them back, and
// writing a list of described objects.
#include "bench_opcoes.h"
#include "framework/superobject.h"
#include "framework/uJson.h"
#include "platform/data/DBClient.h"
#include <benchmark/benchmark.h>

namespace {

// Builds an in-memory dataset with an integer, a 40-character string, a float and a date field,
// then appends `linhas` rows with controls disabled. Row i holds i, "Peça i", i * 0.25 and
// 2024-01-01 plus i % 365 days. For example, row 400 gets 400 % 365 = 35 days, which is
// 2024-02-05. Preenchido(0) gives an empty dataset with the same fields.
std::unique_ptr<TClientDataSet> Preenchido(int linhas)
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->FieldDefs().Add(QStringLiteral("ITEM"), ftInteger);
    cds->FieldDefs().Add(QStringLiteral("DESCRICAO"), ftString, 40);
    cds->FieldDefs().Add(QStringLiteral("QUANTIDADE"), ftFloat);
    cds->FieldDefs().Add(QStringLiteral("DATA"), ftDate);
    cds->CreateDataSet();
    cds->DisableControls();
    for (int i = 0; i < linhas; ++i)
        cds->AppendRecord({i, QStringLiteral("Peça %1").arg(i), i * 0.25, QDate(2024, 1, 1).addDays(i % 365)});
    cds->EnableControls();
    return cds;
}

void BM_DataSetParaJSON(benchmark::State &state)
{
    // The rows are filled once, before the loop, so only serializing them is timed.
    auto cds = Preenchido(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DataSetParaJSON(cds.get(), QString(), false));
}
BENCHMARK(BM_DataSetParaJSON)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same text from the values read without moving the cursor.
void BM_DataSetParaJSON_Bare(benchmark::State &state)
{
    auto cds = Preenchido(int(state.range(0)));
    for (auto _ : state) {
        // Reads each cell by row and column index, with columns 0 to 3 in the order Preenchido
        // defines them. Reordering those field definitions would silently mix the keys.
        TJSONObject linhas = TJSONObject::array();
        for (int r = 0; r < cds->RecordCount(); ++r) {
            TJSONObject linha = TJSONObject::object();
            linha["item"] = cds->ValueAt(r, 0).toInt();
            linha["descricao"] = cds->ValueAt(r, 1).toString().toStdString();
            linha["quantidade"] = cds->ValueAt(r, 2).toDouble();
            // The date is written as ISO text, e.g. 2024-02-05.
            linha["data"] = cds->ValueAt(r, 3).toDate().toString(Qt::ISODate).toStdString();
            linhas.push_back(std::move(linha));
        }
        // Turning the tree into text is inside the timed loop, as it is in the generic version, so
        // the ratio compares like with like.
        benchmark::DoNotOptimize(TextoJSON(linhas));
    }
}
BENCHMARK(BM_DataSetParaJSON_Bare)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CarregaDataSet(benchmark::State &state)
{
    // The source rows and their JSON are made once; only loading into `destino`, an empty dataset
    // with the same fields, is timed.
    auto origem = Preenchido(int(state.range(0)));
    const ISuperObject texto = ToJson(*origem);
    auto destino = Preenchido(0);
    for (auto _ : state) {
        FromJson(*destino, texto);
        // Passing the record count to DoNotOptimize keeps the load from being discarded.
        benchmark::DoNotOptimize(destino->RecordCount());
    }
}
BENCHMARK(BM_CarregaDataSet)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CarregaDataSet_Bare(benchmark::State &state)
{
    auto origem = Preenchido(int(state.range(0)));
    const ISuperObject texto = ToJson(*origem);
    auto destino = Preenchido(0);
    for (auto _ : state) {
        // Emptying first makes each pass append the same rows onto an empty dataset instead of
        // accumulating them.
        destino->EmptyDataSet();
        destino->DisableControls();
        // Re-parses the text each pass and appends one record per element by the keys item,
        // descricao, quantidade and data, rebuilding the date from its ISO text.
        for (const ISuperObject &l : ISuperObject::parse(texto.get<std::string>()))
            destino->AppendRecord({l["item"].get<int>(), QString::fromStdString(l["descricao"].get<std::string>()),
                                   l["quantidade"].get<double>(),
                                   QDate::fromString(QString::fromStdString(l["data"].get<std::string>()),
                                                     Qt::ISODate)});
        destino->EnableControls();
        benchmark::DoNotOptimize(destino->RecordCount());
    }
}
BENCHMARK(BM_CarregaDataSet_Bare)->Arg(20000)->Unit(benchmark::kMillisecond);

struct TItemBench
{
    int Codigo = 0;
    QString Nome;
    double Valor = 0;
    bool Ativo = false;
    // Registers a class name under "bench" and each member by its JSON name and member pointer;
    // this description is all ToJson uses to walk the item.
    static void DescreveJson(TDescricaoJson<TItemBench> &d)
    {
        d.Classe(QStringLiteral("bench"), QStringLiteral("TItemBench"));
        d.Campo("Codigo", &TItemBench::Codigo);
        d.Campo("Nome", &TItemBench::Nome);
        d.Campo("Valor", &TItemBench::Valor);
        d.Campo("Ativo", &TItemBench::Ativo);
    }
};

class TListaBench
{
public:
    std::vector<std::unique_ptr<TItemBench>> Itens;
    static void DescreveJson(TDescricaoJson<TListaBench> &d)
    {
        d.Classe(QStringLiteral("bench"), QStringLiteral("TListaBench"));
        // The list field holds owned items, so the walk descends into each one through its own
        // description.
        d.Campo("Itens", &TListaBench::Itens);
    }
};

// Item i gets code i, name "Item i", value i * 1.5 and Ativo true only for even i; so item 3 has
// value 4.5 and is inactive.
TListaBench Lista(int n)
{
    TListaBench lista;
    for (int i = 0; i < n; ++i) {
        auto item = std::make_unique<TItemBench>();
        item->Codigo = i;
        item->Nome = QStringLiteral("Item %1").arg(i);
        item->Valor = i * 1.5;
        item->Ativo = i % 2 == 0;
        lista.Itens.push_back(std::move(item));
    }
    return lista;
}

void BM_ToJsonObjetos(benchmark::State &state)
{
    const TListaBench lista = Lista(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ToJson(lista));
}
BENCHMARK(BM_ToJsonObjetos)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ToJsonObjetos_Bare(benchmark::State &state)
{
    const TListaBench lista = Lista(int(state.range(0)));
    for (auto _ : state) {
        ISuperObject itens = ISuperObject::array();
        for (const auto &i : lista.Itens)
            itens.push_back({{"Codigo", i->Codigo}, {"Nome", i->Nome.toStdString()}, {"Valor", i->Valor},
                             {"Ativo", i->Ativo}});
        // The array is wrapped under "Itens", as the described list's field would be.
        benchmark::DoNotOptimize(ISuperObject{{"Itens", std::move(itens)}});
    }
}
BENCHMARK(BM_ToJsonObjetos_Bare)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::LeLinhaComando(argc, argv,
                          {QStringLiteral("Linhas de um conjunto de dados em JSON e o serializador de objetos, cada"
                                          " um ao lado do equivalente feito à mão.")});
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
