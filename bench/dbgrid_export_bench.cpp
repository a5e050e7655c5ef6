// Text export of the data grid (TDBGridBrevik::ExportToTxt, the dialog
// answered by the scripted service) against the bare writer of the same file:
// a loop over the same client dataset that converts each value the same way
// and writes windows-1252 lines with CR LF. 200,000 rows of code, name,
// value and the selection mark. The ratio is the counter "vs_bare" of the
// grid's run (its time over the bare one's, measured in the same process).
//
//   build/bench/dbgrid_export_bench --benchmark_min_time=1
#include "bench_opcoes.h"
#include "components/BuscaDirExp.h"
#include "components/DBGridBrevik.h"
#include "framework/BrevikUtilsLog.h"
#include "platform/data/DBClient.h"
#include "platform/ui/ScriptedDialogService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kLinhas = 200000;

std::unique_ptr<TClientDataSet> CriaDados()
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->FieldDefs().Add(QStringLiteral("SEL"), ftBoolean);
    cds->FieldDefs().Add(QStringLiteral("CODIGO"), ftInteger);
    cds->FieldDefs().Add(QStringLiteral("NOME"), ftString, 40);
    cds->FieldDefs().Add(QStringLiteral("VALOR"), ftFloat);
    cds->CreateDataSet();
    cds->SetLogChanges(false);
    for (int i = 0; i < kLinhas; ++i)
        cds->AppendRecord({i % 3 == 0, i + 1, QStringLiteral("Peça %1; lado").arg(i), (i % 977) * 12.25});
    cds->First();
    return cds;
}

struct Cenario
{
    QTemporaryDir pasta;
    std::unique_ptr<TClientDataSet> cds = CriaDados();
    TDataSource fonte;
    TImageList imagens;
    TDBGridBrevik grid;
    std::shared_ptr<ui::ScriptedDialogService> dialogos = std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService uso{dialogos};

    Cenario()
    {
        fonte.SetDataSet(cds.get());
        grid.SetDataSource(&fonte);
        grid.SetGridSelecao(true);
        grid.SetImageListSelecao(&imagens);
        grid.SetGravarEstado(false);
    }
    QString Arquivo() const { return pasta.filePath(QStringLiteral("itens.csv")); }
};

double SegundosBare(Cenario &c)
{
    QElapsedTimer t;
    t.start();
    QFile f(c.Arquivo());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    TDataSet *ds = c.cds.get();
    f.write(TextoWindows1252(QStringLiteral("SEL;CODIGO;NOME;VALOR\r\n")));
    for (int r = 0; r < ds->RecordCount(); ++r) {
        QStringList v;
        v << (ds->ValueAt(r, 0).toBool() ? QStringLiteral("X") : QString());
        for (int campo = 1; campo < 4; ++campo)
            v << ds->Fields()[campo]->ValueToString(ds->ValueAt(r, campo)).remove(QLatin1Char(';'));
        f.write(TextoWindows1252(v.join(QLatin1Char(';')) + QStringLiteral("\r\n")));
    }
    f.close();
    return t.nsecsElapsed() / 1e9;
}

void BM_ExportToTxt(benchmark::State &state)
{
    Cenario c;
    double grade = 0;
    double bare = 0;
    for (auto _ : state) {
        c.dialogos->Enqueue(ui::DialogAnswer::Form([&c](QDialog &d) {
            static_cast<TBuscaDirExp &>(d).edtArquivo->setText(c.Arquivo());
            return int(ui::mrOk);
        }));
        QElapsedTimer t;
        t.start();
        c.grid.ExportToTxt();
        grade += t.nsecsElapsed() / 1e9;
        state.PauseTiming();
        bare += SegundosBare(c);
        state.ResumeTiming();
    }
    state.counters["vs_bare"] = bare > 0 ? grade / bare : 0;
    state.SetItemsProcessed(state.iterations() * kLinhas);
}
BENCHMARK(BM_ExportToTxt)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::LeLinhaComando(argc, argv,
                          {QStringLiteral("Exportação em texto da grade de dados (200.000 linhas) contra o gravador"
                                          " puro do mesmo arquivo.")});
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
