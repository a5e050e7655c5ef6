// Export of the result grid against the bare writers of the same rows:
// 65,536 rows to the spreadsheet (TExportacaoGrid::GravaPlanilha against
// libxlsxwriter fed straight from arrays) and 500,000 rows to CSV
// (TExportacaoGrid::GravaCSV against C stdio formatting the same texts).
// The rows are those of the stock check: company, item, quantity, value, date.
//
//   build-x/bench/export_bench --benchmark_min_time=1
#include "bench_opcoes.h"
#include "components/ExportacaoGrid.h"
#include "components/cxDBGridBrevik.h"
#include "platform/data/DBClient.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Columns held as parallel vectors, one entry per row; row i is the i-th element of each, so all
// five must keep the same length, as GeraLinhas keeps them.
struct Linhas
{
    std::vector<int> empresa;
    std::vector<std::string> item;
    std::vector<double> quantidade;
    std::vector<double> valor;
    std::vector<QDate> data;
};

// Makes the same rows on every run, with no randomness. For i = 250: company 1 + 250 % 3 = 2, item
// "PECA-251", quantity 50 - 100.5 = -50.5, value 250 * 12.25 = 3062.5, and a date 250 days after
// the base. Quantities cycle from -100.5 to 98.5, and dates repeat every 366 days.
Linhas GeraLinhas(int n)
{
    Linhas l;
    for (int i = 0; i < n; ++i) {
        l.empresa.push_back(1 + i % 3);
        l.item.push_back("PECA-" + std::to_string(i + 1));
        l.quantidade.push_back((i % 200) - 100.5);
        l.valor.push_back((i % 977) * 12.25);
        l.data.push_back(QDate(2024, 1, 1).addDays(i % 366));
    }
    return l;
}

// The result grid over a client dataset holding the same rows.
struct Grade
{
    // The dataset is declared before the grid, so it is destroyed after the grid and the view that
    // reads it.
    std::unique_ptr<TClientDataSet> cds;
    std::unique_ptr<TcxDBGridBrevik> grade;
    TcxGridDBTableView *view = nullptr;

    // The values of each appended record follow the order of the field definitions, which match
    // the Linhas columns one for one.
    explicit Grade(const Linhas &l)
    {
        cds = std::make_unique<TClientDataSet>();
        cds->FieldDefs().Add(QStringLiteral("EMPRESA"), ftInteger);
        cds->FieldDefs().Add(QStringLiteral("ITEM_ESTOQUE_PUB"), ftString, 20);
        cds->FieldDefs().Add(QStringLiteral("QUANTIDADE"), ftFloat);
        cds->FieldDefs().Add(QStringLiteral("VALOR"), ftFloat);
        cds->FieldDefs().Add(QStringLiteral("DATA"), ftDate);
        cds->CreateDataSet();
        cds->SetLogChanges(false);
        for (size_t i = 0; i < l.item.size(); ++i)
            cds->AppendRecord({l.empresa[i], QString::fromStdString(l.item[i]), l.quantidade[i], l.valor[i], l.data[i]});
        cds->First();
        grade = std::make_unique<TcxDBGridBrevik>(nullptr, QStringLiteral("cxdbgrdResultado"));
        view = grade->CreateTableView(QStringLiteral("gdrResultado"));
        grade->CreateLevel(QStringLiteral("gdrlwResultado"), view);
        // One column per dataset field, with the field name as both binding and caption. The
        // grid's headers are therefore the same texts that the bare writers put in their header
        // rows.
        for (TField *f : cds->Fields()) {
            auto *c = view->CreateColumn(f->FieldName());
            c->SetFieldName(f->FieldName());
            c->SetCaption(f->FieldName());
        }
        view->SetDataSet(cds.get());
    }
};

// A single directory is created on first use and removed with its files at program exit. Each
// benchmark overwrites its own file there on every iteration.
QString Pasta()
{
    static QTemporaryDir dir;
    return dir.path();
}

constexpr int kLinhasPlanilha = 65536;
constexpr int kLinhasCSV = 500000;

// Generated once, on the first call, and shared by both spreadsheet benchmarks, so both write
// identical rows.
const Linhas &LinhasPlanilha()
{
    static const Linhas l = GeraLinhas(kLinhasPlanilha);
    return l;
}

const Linhas &LinhasCSV()
{
    static const Linhas l = GeraLinhas(kLinhasCSV);
    return l;
}

void PlanilhaExportacao(benchmark::State &st)
{
    // Static, so the dataset and grid are built on the first run only. That happens before the
    // timed loop, and later repetitions reuse them.
    static Grade g(LinhasPlanilha());
    const QString arquivo = Pasta() + QStringLiteral("/grade.xls");
    for (auto _ : st)
        TExportacaoGrid::GravaPlanilha(g.view, arquivo, QStringLiteral("Divergencias"));
    // Counting rows as items makes the reported rate rows per second, comparable with
    // PlanilhaBiblioteca.
    st.SetItemsProcessed(st.iterations() * kLinhasPlanilha);
}

void PlanilhaBiblioteca(benchmark::State &st)
{
    const Linhas &l = LinhasPlanilha();
    const QByteArray arquivo = QFile::encodeName(Pasta() + QStringLiteral("/nua.xlsx"));
    const char *titulos[] = {"EMPRESA", "ITEM_ESTOQUE_PUB", "QUANTIDADE", "VALOR", "DATA"};
    for (auto _ : st) {
        // In constant-memory mode libxlsxwriter streams each row to disk, which requires rows to
        // be written in increasing order: the header row 0 first, then rows 1 to n.
        lxw_workbook_options op{};
        op.constant_memory = LXW_TRUE;
        lxw_workbook *wb = workbook_new_opt(arquivo.constData(), &op);
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Divergencias");
        lxw_format *negrito = workbook_add_format(wb);
        format_set_bold(negrito);
        lxw_format *data = workbook_add_format(wb);
        format_set_num_format(data, "dd/mm/yyyy");
        for (lxw_col_t c = 0; c < 5; ++c)
            worksheet_write_string(ws, 0, c, titulos[c], negrito);
        // Dates are written as day counts from this base, the spreadsheet's day-serial convention,
        // and shown with the day-first number format.
        const QDate base(1899, 12, 30);
        for (size_t i = 0; i < l.item.size(); ++i) {
            const lxw_row_t r = lxw_row_t(i + 1);
            worksheet_write_number(ws, r, 0, l.empresa[i], nullptr);
            worksheet_write_string(ws, r, 1, l.item[i].c_str(), nullptr);
            worksheet_write_number(ws, r, 2, l.quantidade[i], nullptr);
            worksheet_write_number(ws, r, 3, l.valor[i], nullptr);
            worksheet_write_number(ws, r, 4, double(base.daysTo(l.data[i])), data);
        }
        // Closing writes the file and frees the workbook together with the worksheet and formats
        // created from it.
        workbook_close(wb);
    }
    st.SetItemsProcessed(st.iterations() * kLinhasPlanilha);
}

void CSVExportacao(benchmark::State &st)
{
    static Grade g(LinhasCSV());
    const QString arquivo = Pasta() + QStringLiteral("/grade.csv");
    for (auto _ : st)
        TExportacaoGrid::GravaCSV(g.view, arquivo);
    st.SetItemsProcessed(st.iterations() * kLinhasCSV);
}

// The same texts with C stdio: numbers with a decimal comma, the date day
// first, every value quoted.
void CSVBiblioteca(benchmark::State &st)
{
    const Linhas &l = LinhasCSV();
    const QByteArray arquivo = QFile::encodeName(Pasta() + QStringLiteral("/nua.csv"));
    // Prints up to 15 significant digits, then swaps the decimal point for a comma. For example,
    // -100.5 becomes "-100,5", and 11956.0 becomes "11956".
    auto numero = [](char *buf, size_t n, double v) {
        std::snprintf(buf, n, "%.15g", v);
        for (char *p = buf; *p; ++p)
            if (*p == '.')
                *p = ',';
    };
    for (auto _ : st) {
        FILE *f = std::fopen(arquivo.constData(), "wb");
        std::fputs("\"EMPRESA\";\"ITEM_ESTOQUE_PUB\";\"QUANTIDADE\";\"VALOR\";\"DATA\"\r\n", f);
        // 64 bytes is far more than a %.15g double needs.
        char q[64], v[64];
        for (size_t i = 0; i < l.item.size(); ++i) {
            numero(q, sizeof q, l.quantidade[i]);
            numero(v, sizeof v, l.valor[i]);
            const QDate &d = l.data[i];
            std::fprintf(f, "\"%d\";\"%s\";\"%s\";\"%s\";\"%02d/%02d/%04d\"\r\n", l.empresa[i], l.item[i].c_str(), q, v,
                         d.day(), d.month(), d.year());
        }
        std::fclose(f);
    }
    st.SetItemsProcessed(st.iterations() * kLinhasCSV);
}

} // namespace

BENCHMARK(PlanilhaExportacao)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanilhaBiblioteca)->Unit(benchmark::kMillisecond);
BENCHMARK(CSVExportacao)->Unit(benchmark::kMillisecond);
BENCHMARK(CSVBiblioteca)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // When the environment sets no Qt platform, the offscreen one is used, so the application
    // starts without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::LeLinhaComando(argc, argv,
                          {QStringLiteral("Exportação da grade de resultado para planilha (65.536 linhas) e CSV"
                                          " (500.000 linhas) contra os gravadores puros das mesmas linhas.")});
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
