// Export and print of the grid button bar: the spreadsheet limit and its CSV
// switch, the files read back by independent readers (Python's zipfile and
// xml for the workbook, html.parser for the HTML, pdftotext for the print),
// the file-name rules, rights 339/340, the single-line export and the
// row-by-row expand with its confirmation and cancel, and the file a print
// to a file proposes.
#include "grid_apoio.h"
#include "support/ImprimeQString.h"

#include "components/ExportacaoGrid.h"
#include "components/cxDBGridPanelBrevik.h"
#include "framework/UVariaveis.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace gridteste;

namespace {

// Reads an .xlsx with the standard library only and prints a JSON summary:
// sheet names, row count, the first rows and the last row (cells as
// [kind, value], kind "s" text, "n" number, "b" boolean), and per column the
// kinds met in the data rows.
const char *kLeitorPlanilha = R"PY(
import json, re, sys, zipfile
import xml.etree.ElementTree as ET
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
wb = ET.fromstring(z.read('xl/workbook.xml'))
sheets = [s.get('name') for s in wb.iter(M + 'sheet')]
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).iter(M + 'si'):
        shared.append(''.join(t.text or '' for t in si.iter(M + 't')))
def col(ref):
    n = 0
    for ch in re.match(r'[A-Z]+', ref).group(0):
        n = n * 26 + ord(ch) - 64
    return n - 1
rows = []
for r in ET.fromstring(z.read('xl/worksheets/sheet1.xml')).iter(M + 'row'):
    cells = {}
    for c in r.iter(M + 'c'):
        t = c.get('t', 'n')
        v = c.find(M + 'v')
        if t == 'inlineStr':
            cells[col(c.get('r'))] = ['s', ''.join(x.text or '' for x in c.iter(M + 't'))]
        elif t == 's':
            cells[col(c.get('r'))] = ['s', shared[int(v.text)]]
        elif t == 'b':
            cells[col(c.get('r'))] = ['b', v.text == '1']
        elif t == 'str':
            cells[col(c.get('r'))] = ['f', v.text]
        else:
            cells[col(c.get('r'))] = ['n', float(v.text)]
    width = max(cells) + 1 if cells else 0
    rows.append([cells.get(i, ['', None]) for i in range(width)])
kinds = {}
for row in rows[1:]:
    for i, cell in enumerate(row):
        kinds.setdefault(str(i), set()).add(cell[0])
print(json.dumps({'sheets': sheets, 'nrows': len(rows), 'head': rows[:4], 'last': rows[-1] if rows else [],
                  'kinds': {k: sorted(v) for k, v in kinds.items()}}))
)PY";

// Parses an HTML file with html.parser and prints its table rows as lists of
// cell texts, plus the names of every tag met.
const char *kLeitorHTML = R"PY(
import json, sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.row, self.cell, self.tags = [], None, None, set()
    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        if tag == 'tr': self.row = []
        if tag in ('td', 'th'): self.cell = ''
    def handle_endtag(self, tag):
        if tag in ('td', 'th') and self.row is not None:
            self.row.append(self.cell); self.cell = None
        if tag == 'tr' and self.row is not None:
            self.rows.append(self.row); self.row = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
p = P()
p.feed(open(sys.argv[1], encoding='utf-8').read())
p.close()
print(json.dumps({'rows': p.rows, 'tags': sorted(p.tags)}))
)PY";

// Runs one of the Python readers on `arquivo` with python3 -c and parses its standard output as a
// JSON object. A run that takes over two minutes or exits nonzero records a test failure with
// Python's error output and returns an empty object, so the checks that follow fail on missing
// values.
QJsonObject RodaPython(const char *script, const QString &arquivo)
{
    QProcess py;
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), arquivo});
    if (!py.waitForFinished(120000) || py.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << py.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// A missing or unreadable file reads as an empty array, which then fails the comparisons instead
// of stopping the test.
QByteArray LeArquivo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The records of a CSV file, split at their CR LF ends (a value may hold a
// bare line feed).
QList<QByteArray> LinhasCSV(const QByteArray &bytes)
{
    QList<QByteArray> linhas;
    qsizetype inicio = 0;
    // Each record ends before its CR LF and the search resumes two bytes later, so a bare line
    // feed stays inside its record. The text after the last CR LF becomes one more item, empty
    // when the file ends with CR LF: a header and n rows give n + 2 items.
    for (qsizetype fim; (fim = bytes.indexOf("\r\n", inicio)) >= 0; inicio = fim + 2)
        linhas << bytes.mid(inicio, fim - inicio);
    linhas << bytes.mid(inicio);
    return linhas;
}

// Cells of a reader row are [kind, value] pairs; a number comes back through QVariant as its
// shortest text, so 2.0 reads "2" and 3.5 reads "3.5". A cell the row lacks gives an empty string.
QString Celula(const QJsonValue &linha, int coluna)
{
    return linha.toArray().at(coluna).toArray().at(1).toVariant().toString();
}

// The kind letter of the same pair: "s", "n", "b" or "f", or empty for a cell the row leaves out.
QString Tipo(const QJsonValue &linha, int coluna)
{
    return linha.toArray().at(coluna).toArray().at(0).toString();
}

constexpr const char *kSemPermissao339 = "Usuário não possui permissão (339) para utilizar esta opção.";

// Each test gets a new temporary folder as the executable's folder, a fixed clock, a recorder in
// place of the program that opens exported files, and a new database.
class ExportaGrade : public ComDialogos
{
protected:
    void SetUp() override
    {
        // The temporary folder is set below as the executable's folder, so default export names
        // land in it and Arquivos() lists them.
        ASSERT_TRUE(pasta.isValid());
        // A fixed clock makes the time stamp in default spreadsheet names predictable; kCarimbo is
        // its two-digit year, month, day, hour, minute and second in order, followed by 42 from
        // its milliseconds.
        relogio = std::make_unique<rtl::ScopedClock>(
            std::make_shared<rtl::FixedClock>(rtl::EncodeDate(2026, 12, 13) + rtl::EncodeTime(10, 30, 15, 42)));
        // The hook records each path and reports success, so a successful export shows no message;
        // tests read `abertos` to see which file would have been opened.
        TExportacaoGrid::DefineAbreArquivo([this](const QString &a) {
            abertos << a;
            return true;
        });
        TExportacaoGrid::DefineDiretorioExecutavel(pasta.path());
        // With the session's export folder empty, names fall back to the grid, the bar or the
        // executable's folder unless a test sets it.
        DirArquivosExportacaoGlobal.clear();
        banco = std::make_unique<Banco>();
    }
    void TearDown() override
    {
        // The form holding the grid goes before the dataset it shows, and both static hooks are
        // restored before the database is dropped.
        f.reset();
        cds.reset();
        TExportacaoGrid::DefineAbreArquivo(nullptr);
        TExportacaoGrid::DefineDiretorioExecutavel(QString());
        DirArquivosExportacaoGlobal.clear();
        banco.reset();
        relogio.reset();
    }
    // The result grid and its bar as the main form sets them up, over `ds`.
    void MontaGrade(std::unique_ptr<TClientDataSet> ds)
    {
        cds = std::move(ds);
        f = banco->NovaForm(cds.get());
        // The bar is parented to the form, so it is destroyed with `f`; the fixture does not own
        // `barra`.
        barra = new TcxDBGridPanelBrevik(f->form.get(), QStringLiteral("cxdbgrdpnlbrevik1"));
        barra->setGeometry(-34, 270, 128, 33);
        barra->SetcxDBGridBrevik(f->grade);
        barra->SetIdioma(1);
        // These names carry no folder, so an export using them falls back to the default name in
        // the executable's folder.
        barra->ArqExcelExporta = QStringLiteral("Rel_Stoqval");
        barra->ArqHTMLExporta = QStringLiteral("Rel_Stoqval");
        barra->HabilitarBotoesAgrupamentoAutomatico = false;
    }
    // Grants right `funcao` to user 0; the grant lasts as long as `banco`, which is the whole
    // test, loop iterations included.
    void Concede(int funcao)
    {
        banco->db.exec(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (0, %1)").arg(funcao));
    }
    void Clica(const char *botao)
    {
        QToolButton *b = barra->findChild<QToolButton *>(QString::fromLatin1(botao));
        ASSERT_NE(b, nullptr);
        // A disabled button ignores click(), so the button is enabled first and its handler runs
        // whatever state the bar left it in.
        b->setEnabled(true);
        b->click();
    }
    // Bare file names sorted by name, so a test can compare the folder with an exact list.
    QStringList Arquivos() const { return QDir(pasta.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir pasta;
    std::unique_ptr<rtl::ScopedClock> relogio;
    std::unique_ptr<Banco> banco;
    std::unique_ptr<TClientDataSet> cds;
    std::unique_ptr<FormGrade> f;
    TcxDBGridPanelBrevik *barra = nullptr;
    // Paths handed to the open hook, in order.
    QStringList abertos;
};

// Time stamp of the fixed clock as the default spreadsheet name carries it.
const QString kCarimbo = QStringLiteral("26121310301542");

// 65,536 data rows still fit a spreadsheet, which then holds 65,537 rows with the header. One more
// row switches to CSV, with a warning and a success message, and the file is not opened.
TEST_F(ExportaGrade, SpreadsheetUpToTheOldLimitCsvBeyondIt)
{
    struct Caso
    {
        int linhas;
        bool csv;
    };
    for (const Caso caso : {Caso{65536, false}, Caso{65537, true}}) {
        SCOPED_TRACE(caso.linhas);
        dialogos->Clear();
        abertos.clear();
        for (const QString &a : Arquivos())
            QFile::remove(pasta.filePath(a));
        MontaGrade(CriaResultado(nullptr, caso.linhas));
        // Right 339 is granted only in the first case; the database lives for the whole test, so
        // the second case still has it.
        if (caso.linhas == 65536)
            Concede(339);
        barra->NomeAbaExcel = QStringLiteral("Divergências");
        // Every message box is answered OK, so the CSV warning does not stop the export.
        dialogos->SetDefaultAnswer(ui::DialogAnswer::Result(ui::mrOk));

        // The folder is emptied at the top of the loop, so each case must leave exactly one file.
        Clica("fBtnExcel");

        // "Rel_Stoqval" has no folder: the default name in the executable's folder.
        const QString nome = QStringLiteral("ArquivoExportação_") + kCarimbo + (caso.csv ? u".csv"_qs : u".xlsx"_qs);
        ASSERT_EQ(Arquivos(), QStringList{nome});
        const QString arquivo = pasta.filePath(nome);
        if (!caso.csv) {
            // A spreadsheet export that opens its file shows no message at all.
            EXPECT_TRUE(dialogos->Calls().empty()) << dialogos->Messages().join(u'|').toStdString();
            EXPECT_EQ(abertos, QStringList{arquivo});
            const QJsonObject p = RodaPython(kLeitorPlanilha, arquivo);
            EXPECT_EQ(p[u"sheets"].toArray(), QJsonArray{u"Divergências"_qs});
            EXPECT_EQ(p[u"nrows"].toInt(), 65537);
            const QJsonArray topo = p[u"head"].toArray();
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(Celula(topo[0], c), cds->Fields()[c]->FieldName());
            EXPECT_EQ(Celula(topo[1], 1), u"PECA-1"_qs);
            // The reader turns numbers into floats, so -1.5 reads with a dot here, unlike the
            // CSV's comma.
            EXPECT_EQ(Celula(topo[1], 2), u"-1.5"_qs);
            EXPECT_EQ(Celula(p[u"last"], 1), u"PECA-65536"_qs);
            // The expected values put VALOR at ten times the row number: row 65,536 gives 655360.
            EXPECT_EQ(Celula(p[u"last"], 3), u"655360"_qs);
            // Kinds are gathered over data rows only, and each column has a single kind: numbers
            // for EMPRESA, QUANTIDADE and VALOR in every row, text for the item.
            const QJsonObject tipos = p[u"kinds"].toObject();
            EXPECT_EQ(tipos[u"0"].toArray(), QJsonArray{u"n"_qs});
            EXPECT_EQ(tipos[u"1"].toArray(), QJsonArray{u"s"_qs});
            EXPECT_EQ(tipos[u"2"].toArray(), QJsonArray{u"n"_qs});
            EXPECT_EQ(tipos[u"3"].toArray(), QJsonArray{u"n"_qs});
        } else {
            ASSERT_EQ(dialogos->Calls().size(), 2u);
            EXPECT_EQ(dialogos->Calls()[0].type, ui::mtWarning);
            EXPECT_EQ(dialogos->Calls()[0].text,
                      u"Quantidade de registros excede o limite de 65.536 para exportação em XLS. O arquivo de "
                      u"exportação será gerado em CSV."_qs);
            EXPECT_EQ(dialogos->Calls()[1].type, ui::mtInformation);
            EXPECT_EQ(dialogos->Calls()[1].text, u"Arquivo ["_qs + arquivo + u"] gerado com sucesso!"_qs);
            EXPECT_TRUE(abertos.isEmpty());
            // Split at the line feed, so each record keeps its CR; header and 65,537 rows are
            // followed by the empty item after the last CR LF.
            const QList<QByteArray> linhas = LeArquivo(arquivo).split('\n');
            ASSERT_EQ(linhas.size(), 65539); // header, rows, empty tail after the last CR LF
            EXPECT_EQ(linhas[0], "\"EMPRESA\";\"ITEM_ESTOQUE_PUB\";\"QUANTIDADE\";\"VALOR\"\r");
            // Values are quoted and separated by semicolons, with a decimal comma. The expected
            // quantity is the row number minus 2.5, so row 65,537 gives 65534,5 and its value
            // 655370.
            EXPECT_EQ(linhas[1], "\"1\";\"PECA-1\";\"-1,5\";\"10\"\r");
            EXPECT_EQ(linhas[65537], "\"1\";\"PECA-65537\";\"65534,5\";\"655370\"\r");
        }
        // The form goes before its dataset, and both are empty before the next case builds its
        // grid.
        f.reset();
        cds.reset();
    }
}

// Each text is quoted with inner quotes doubled. A text whose first character after blanks and
// line breaks is =, +, -, @ or a tab gets a leading apostrophe, unless the whole text is a plain
// signed number such as -10 or +3,5; a lone "-" still gets it.
TEST_F(ExportaGrade, CsvValuesAreQuotedAndFormulaLikeTextsStayText)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(u"TEXTO"_qs, ftString, 40);
    ds->FieldDefs().Add(u"VALOR"_qs, ftFloat);
    ds->CreateDataSet();
    const struct
    {
        const char *texto;
        double valor;
        const char *linha;
    } casos[] = {
        {"Peça \"A\"", -2.5, "\"Peça \"\"A\"\"\";\"-2,5\""},
        {"=1+1", 1, "\"'=1+1\";\"1\""},
        {"+55 11", 0, "\"'+55 11\";\"0\""},
        // A plain number is no formula: it keeps its sign and no guard.
        {"-10", 0, "\"-10\";\"0\""},
        {"+3,5", 0, "\"+3,5\";\"0\""},
        {"-", 0, "\"'-\";\"0\""},
        {"@SUM(A1)", 0, "\"'@SUM(A1)\";\"0\""},
        {"\tx", 0, "\"'\tx\";\"0\""},
        {"a;b", 3.25, "\"a;b\";\"3,25\""},
        // Blanks and line breaks before the sign do not hide a formula.
        {" =1+1", 0, "\"' =1+1\";\"0\""},
        {"\n=1+1", 0, "\"'\n=1+1\";\"0\""},
        {" \n @SUM(A1)", 0, "\"' \n @SUM(A1)\";\"0\""},
        {"\xC2\xA0+55 11", 0, "\"'\xC2\xA0+55 11\";\"0\""},
        {"  -10", 0, "\"  -10\";\"0\""},
        {"a =1", 0, "\"a =1\";\"0\""},
        {"  ", 0, "\"  \";\"0\""},
    };
    for (const auto &c : casos)
        ds->AppendRecord({QString::fromUtf8(c.texto), c.valor});
    MontaGrade(std::move(ds));
    const QString arquivo = pasta.filePath(u"mend.csv"_qs);
    // GravaCSV is called on the view directly, so no right, name rule or dialog is involved.
    TExportacaoGrid::GravaCSV(f->view, arquivo);
    // windows-1252, CR LF
    const QList<QByteArray> linhas = LinhasCSV(LeArquivo(arquivo));
    // Header, one record per case, and the empty item after the final CR LF.
    ASSERT_EQ(linhas.size(), int(std::size(casos)) + 2);
    for (size_t i = 0; i < std::size(casos); ++i) {
        // "ç" and the no-break space are the same bytes in windows-1252 and Latin-1.
        const QByteArray esperado = QString::fromUtf8(casos[i].linha).toLatin1();
        // The index skips the header record.
        EXPECT_EQ(linhas[int(i) + 1], esperado) << casos[i].texto;
    }
}

// The CSV writes the common field kinds without asking the field for its
// text; whatever it writes must be the grid's own text.
TEST_F(ExportaGrade, CsvTextsAreTheGridTexts)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(u"REAL"_qs, ftFloat);
    ds->FieldDefs().Add(u"DECIMAL"_qs, ftBCD, 4);
    ds->FieldDefs().Add(u"INTEIRO"_qs, ftInteger);
    ds->FieldDefs().Add(u"GRANDE"_qs, ftLargeint);
    ds->FieldDefs().Add(u"DATA"_qs, ftDate);
    ds->FieldDefs().Add(u"TEXTO"_qs, ftString, 20);
    ds->CreateDataSet();
    // Edge doubles: signed zero, sums that print with many digits, very large and very small
    // values, the smallest subnormal and a NaN. Each row also gets the negated value as BCD, 2^53
    // + 1 as a 64-bit integer, and a text holding a quote.
    const double reais[] = {0.0, -0.0, 0.1, 0.1 + 0.2, 1e-4, 9.99e-5, 1e15, 999999999999999.0, 123456789012.345,
                            -100.5, 1.0 / 3.0, 2.675, 1e20, 5e-324, 0.000123456, 65534.5, -1.5e-3,
                            std::numeric_limits<double>::quiet_NaN()};
    for (double r : reais)
        ds->AppendRecord({r, -r, 7, qint64(9007199254740993LL), QDate(2024, 2, 29), u"a\"b"_qs});
    // A row of nulls checks the empty text of every field kind.
    ds->AppendRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    ds->AppendRecord({1.25, 1.2345, -2147483647, qint64(-5), QDate(999, 1, 1), u"=x"_qs});
    // A deterministic sweep of short decimals and of arbitrary doubles.
    quint64 semente = 12345;
    // A 64-bit linear congruential step from a fixed seed, so every run writes the same 3,000
    // rows.
    auto proximo = [&semente]() {
        semente = semente * 6364136223846793005ULL + 1442695040888963407ULL;
        return semente;
    };
    for (int i = 0; i < 3000; ++i) {
        const quint64 a = proximo();
        double r = 0;
        if (i % 2 == 0) {
            // Even rows: an integer within ±10^12 divided by 10^0 to 10^8, a decimal with up to
            // eight places.
            r = double(qint64(a % 2000000000000ULL) - 1000000000000LL) / std::pow(10.0, double(a % 9));
        } else {
            // Odd rows: the raw 64 bits read as a double; an infinity or NaN is replaced by a
            // value from 0 to about 142.7.
            std::memcpy(&r, &a, sizeof r);
            if (!std::isfinite(r))
                r = double(a % 1000) / 7.0;
        }
        ds->AppendRecord({r, double(qint64(a % 100000000) - 50000000) / 10000.0, int(a % 1000), qint64(a),
                          QDate(1900, 1, 1).addDays(qint64(a % 70000)), QStringLiteral("T%1").arg(a % 97)});
    }
    MontaGrade(std::move(ds));
    const QString arquivo = pasta.filePath(u"textos.csv"_qs);
    TExportacaoGrid::GravaCSV(f->view, arquivo);
    const QList<QByteArray> linhas = LeArquivo(arquivo).split('\n');
    // Header, one line per record, and the empty tail after the last line feed.
    ASSERT_EQ(linhas.size(), cds->RecordCount() + 2);
    for (int r = 0; r < cds->RecordCount(); ++r) {
        QStringList campos;
        for (int c = 0; c < cds->FieldCount(); ++c) {
            // The expected line is built from the grid's display text of each cell, quoted the way
            // the CSV quotes it.
            QString t = cds->DisplayTextAt(r, c);
            // Column 5 is TEXTO; of its texts only "=x" starts with a guarded sign, so only that
            // row gets the apostrophe.
            if (c == 5 && (t.startsWith(u'=') || t.startsWith(u'-')))
                t.prepend(u'\'');
            campos << u'"' + t.replace(u'"', u"\"\""_qs) + u'"';
        }
        // The file is compared as Latin-1 text; each line keeps its CR because the split was at
        // the line feed.
        ASSERT_EQ(QString::fromLatin1(linhas[r + 1]), campos.join(u';') + u'\r') << "row " << r;
    }
}

TEST_F(ExportaGrade, AChartViewExportsItsCategoryAndVisibleSeries)
{
    MontaGrade(CriaResultado(nullptr, 3));
    // A chart view on its own level over the same dataset; making that level active makes the
    // export take the chart instead of the table.
    TcxGridDBChartView *grafico = f->grade->CreateChartView(u"gdrGrafico"_qs);
    TcxGridLevel *nivel = f->grade->CreateLevel(u"gdrlwGrafico"_qs, grafico);
    grafico->SetDataSet(cds.get());
    grafico->SetCategoriesFieldName(u"ITEM_ESTOQUE_PUB"_qs);
    grafico->CreateSeries(u"SERIE_VLR"_qs)->SetFieldName(u"VALOR"_qs);
    TcxGridDBChartSeries *oculta = grafico->CreateSeries(u"SERIE_QTD"_qs);
    oculta->SetFieldName(u"QUANTIDADE"_qs);
    // The hidden series is left out, so the sheet holds the category column and one series.
    oculta->SetVisible(false);
    f->grade->SetActiveLevel(nivel);
    // Given as .xls; the assertion below expects the workbook as .xlsx.
    barra->ArqExcelExporta = pasta.filePath(u"grafico.xls"_qs);
    Concede(339);

    Clica("fBtnExcel");

    ASSERT_EQ(Arquivos(), QStringList{u"grafico.xlsx"_qs}) << dialogos->Messages().join(u'|').toStdString();
    const QJsonObject p = RodaPython(kLeitorPlanilha, pasta.filePath(u"grafico.xlsx"_qs));
    // Header plus the three rows.
    EXPECT_EQ(p[u"nrows"].toInt(), 4);
    const QJsonArray linhas = p[u"head"].toArray();
    EXPECT_EQ(Celula(linhas[0], 0) + u'|' + Celula(linhas[0], 1), u"ITEM_ESTOQUE_PUB|SERIE_VLR"_qs);
    EXPECT_EQ(linhas[0].toArray().size(), 2);
    // Row 3's VALOR is ten times its number, 30, and it is written as a number.
    EXPECT_EQ(Celula(linhas[3], 0) + u'|' + Celula(linhas[3], 1), u"PECA-3|30"_qs);
    EXPECT_EQ(Tipo(linhas[3], 1), u"n"_qs);
}

TEST_F(ExportaGrade, HtmlHoldsTheGridRowsEscaped)
{
    auto ds = CriaResultado(nullptr, 5);
    ds->First();
    ds->Edit();
    // A text with markup in it: if the cell were written raw, the parser would meet a script tag.
    ds->FieldByName(u"ITEM_ESTOQUE_PUB"_qs)->SetAsString(u"<script>x</script>"_qs);
    ds->Post();
    MontaGrade(std::move(ds));
    barra->ArqHTMLExporta = pasta.filePath(u"resultado.html"_qs);
    Concede(339);

    Clica("fBtnHTML");

    ASSERT_EQ(Arquivos(), QStringList{u"resultado.html"_qs});
    EXPECT_TRUE(dialogos->Calls().empty());
    EXPECT_EQ(abertos, QStringList{pasta.filePath(u"resultado.html"_qs)});
    const QJsonObject h = RodaPython(kLeitorHTML, pasta.filePath(u"resultado.html"_qs));
    const QJsonArray linhas = h[u"rows"].toArray();
    // A header row plus the five data rows.
    ASSERT_EQ(linhas.size(), 6);
    EXPECT_EQ(linhas[0].toArray(),
              (QJsonArray{u"EMPRESA"_qs, u"ITEM_ESTOQUE_PUB"_qs, u"QUANTIDADE"_qs, u"VALOR"_qs}));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(linhas[r + 1].toArray().at(c).toString(), cds->DisplayTextAt(r, c)) << r << "," << c;
    EXPECT_FALSE(h[u"tags"].toArray().contains(u"script"_qs));
}

TEST_F(ExportaGrade, FileNameRules)
{
    MontaGrade(CriaResultado(nullptr, 2));
    const QString destino = pasta.filePath(u"destino"_qs);
    QDir().mkpath(destino);
    const QString exe = pasta.path();
    // The grid's name wins over the bar's; an empty or unusable name falls back to the default in
    // the executable's folder, whose spreadsheet form carries the time stamp and whose HTML and
    // single-line forms do not.
    const struct
    {
        const char *nomeGrade;
        const char *nomeBarra;
        bool pastaSessao;
        TTipoArquivoExportacao tipo;
        QString esperado;
    } casos[] = {
        // The main form: a name without a folder.
        {"", "Rel_Stoqval", false, TTipoArquivoExportacao::Planilha, exe + u"/ArquivoExportação_"_qs + kCarimbo + u".xlsx"_qs},
        {"", "Rel_Stoqval", false, TTipoArquivoExportacao::HTML, exe + u"/ArquivoExportação.html"_qs},
        {"", "Rel_Stoqval", false, TTipoArquivoExportacao::PlanilhaLinhaUnica, exe + u"/ArquivoExportação.xlsx"_qs},
        // The grid's name comes before the bar's; an existing folder is kept.
        {"destino/g.xls", "destino/b.xls", false, TTipoArquivoExportacao::Planilha, u"destino/g.xls"_qs},
        {"", "destino/b.html", false, TTipoArquivoExportacao::HTML, u"destino/b.html"_qs},
        {"", "", false, TTipoArquivoExportacao::HTML, exe + u"/ArquivoExportação.html"_qs},
        // The session's export folder wins for spreadsheet and HTML, not for the single line.
        {"destino/g.xls", "", true, TTipoArquivoExportacao::Planilha, destino + u"/ArquivoExportação_"_qs + kCarimbo + u".xlsx"_qs},
        {"", "", true, TTipoArquivoExportacao::HTML, destino + u"/ArquivoExportação.html"_qs},
        {"destino/u.xls", "", true, TTipoArquivoExportacao::PlanilhaLinhaUnica, u"destino/u.xls"_qs},
        // A folder that does not exist.
        {"nao/existe/g.xls", "", false, TTipoArquivoExportacao::Planilha, exe + u"/ArquivoExportação_"_qs + kCarimbo + u".xlsx"_qs},
    };
    const QString atual = QDir::currentPath();
    // Relative names such as destino/g.xls resolve against the temporary folder; the guard
    // restores the working directory when the test ends.
    QDir::setCurrent(pasta.path());
    auto volta = qScopeGuard([&]() { QDir::setCurrent(atual); });
    for (const auto &c : casos) {
        SCOPED_TRACE(c.esperado.toStdString());
        f->grade->SetArqExcelExporta(QString::fromUtf8(c.nomeGrade));
        f->grade->SetArqHTMLExporta(QString::fromUtf8(c.nomeGrade));
        barra->ArqExcelExporta = QString::fromUtf8(c.nomeBarra);
        barra->ArqHTMLExporta = QString::fromUtf8(c.nomeBarra);
        // A Windows folder of the dealership's settings, with its trailing backslash.
        DirArquivosExportacaoGlobal = c.pastaSessao ? QString(destino).replace(u'/', u'\\') + u'\\' : QString();
        EXPECT_EQ(TExportacaoGrid::NomeArquivo(*barra, c.tipo), c.esperado);
    }
    // Computing a name never shows a dialog.
    EXPECT_TRUE(dialogos->Calls().empty());
}

TEST_F(ExportaGrade, SpanishTextsAskForTheNameAndCancelKeepsTheComputedOne)
{
    MontaGrade(CriaResultado(nullptr, 3));
    f->grade->SetIdioma(2);
    barra->SetIdioma(2);
    Concede(339);
    // Cancelled: the computed name, and the export still runs.
    dialogos->Enqueue(ui::DialogAnswer::Cancel());
    Clica("fBtnExcel");
    ASSERT_EQ(dialogos->Calls().size(), 1u);
    EXPECT_EQ(dialogos->Calls()[0].kind, ui::DialogCallKind::SaveFileName);
    EXPECT_EQ(dialogos->Calls()[0].caption, u"Exportación de Archivo XLS"_qs);
    EXPECT_EQ(Arquivos(), QStringList{u"ArchivoExportación_"_qs + kCarimbo + u".xlsx"_qs});
    // Confirmed without extension: the dialog's default extension.
    dialogos->Clear();
    // A name chosen without an extension gets the dialog's default, .html.
    dialogos->Enqueue(ui::DialogAnswer::Text(pasta.filePath(u"elegido"_qs)));
    Clica("fBtnHTML");
    EXPECT_EQ(dialogos->Calls().at(0).caption, u"Exportación de Archivo HTML"_qs);
    EXPECT_TRUE(QFile::exists(pasta.filePath(u"elegido.html"_qs)));
}

TEST_F(ExportaGrade, WithoutRightsNothingIsWrittenOrPrinted)
{
    MontaGrade(CriaResultado(nullptr, 3));
    barra->ArqExcelExporta = pasta.filePath(u"x.xls"_qs);
    barra->ArqHTMLExporta = pasta.filePath(u"x.html"_qs);
    // Any message box is answered OK.
    dialogos->SetDefaultAnswer(ui::DialogAnswer::Result(ui::mrOk));
    for (const char *b : {"fBtnExcel", "fBtnHTML", "fBtnImprimir"})
        Clica(b);
    // With the single-line export on, the Excel menu's second action is that export, which needs
    // right 339 too.
    barra->SetExpExcelRegistroUnico(true);
    barra->MenuExportacaoExcel()->actions().at(1)->trigger();
    EXPECT_TRUE(Arquivos().isEmpty());
    EXPECT_TRUE(abertos.isEmpty());
    for (const ui::DialogCall &c : dialogos->Calls())
        EXPECT_NE(c.kind, ui::DialogCallKind::Modal) << "no print preview without right 340";
    // Four refusals in click order: spreadsheet, HTML, print with right 340, single line.
    EXPECT_EQ(dialogos->Messages(),
              (QStringList{QString::fromUtf8(kSemPermissao339), QString::fromUtf8(kSemPermissao339),
                           u"Usuário não possui permissão (340) para utilizar esta opção."_qs,
                           QString::fromUtf8(kSemPermissao339)}));
}

TEST_F(ExportaGrade, PrintToPdfHoldsHeaderFooterAndRows)
{
    // 150 rows span at least two pages, checked by the "Página: 2" text.
    MontaGrade(CriaResultado(nullptr, 150));
    barra->DescEmpresa = u"1 - MATRIZ"_qs;
    barra->DescRevenda = u"2 - CENTRO"_qs;
    barra->TituloRelatorio = u"Divergências do Estoque"_qs;
    barra->NomeUsuario = u"Usuário 0"_qs;
    barra->TextoFootNotes = u"Fim do relatório"_qs;
    barra->AjustarAPagina = true;
    Concede(340);
    const QString pdf = pasta.filePath(u"impressao.pdf"_qs);
    bool previaMostrada = false;
    // The answer notes that a print preview was shown and triggers its PDF action, whose save
    // dialog takes the next queued answer, the PDF path.
    dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &d) {
        previaMostrada = qobject_cast<QPrintPreviewDialog *>(&d) != nullptr;
        QAction *acao = d.findChild<QAction *>(u"actExportarPDF"_qs);
        if (!acao)
            return int(ui::mrCancel);
        acao->trigger();
        return int(ui::mrOk);
    }));
    dialogos->Enqueue(ui::DialogAnswer::Text(pdf));

    Clica("fBtnImprimir");

    EXPECT_TRUE(previaMostrada);
    EXPECT_TRUE(dialogos->UnexpectedCalls().empty()) << dialogos->Messages().join(u'|').toStdString();
    ASSERT_TRUE(QFile::exists(pdf));
    const QString texto = TextoPDF(pdf);
    // The date and time come from the fixed clock without seconds; "PECA-1 " with its trailing
    // space matches row 1 only, not PECA-10 to PECA-150.
    for (const QString &esperado :
         {u"Empresa: 1 - MATRIZ"_qs, u"Revenda: 2 - CENTRO"_qs, u"Divergências do Estoque"_qs, u"Página: 1"_qs,
          u"Página: 2"_qs, u"Data: 13/12/2026 10:30"_qs, u"Usuário 0"_qs, u"ITEM_ESTOQUE_PUB"_qs, u"PECA-1 "_qs,
          u"PECA-150"_qs, u"Fim do relatório"_qs})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString();
    // Printing to PDF opens no file.
    EXPECT_TRUE(abertos.isEmpty());
}

// A print to a file proposes a name it can be written to: the title without
// a path separator or a character a file name cannot hold, in the folder the
// exports use; printed to that name from the preview, the page still shows
// the title as it is. The preview's "Exportar PDF" proposes the same name.
TEST_F(ExportaGrade, APrintToAFileProposesAWritableNameFromTheTitle)
{
    // With a printer installed the print goes to it and no file name is proposed, so this test
    // needs a machine without printers.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed: the print goes to it, not to a file";
    MontaGrade(CriaResultado(nullptr, 3));
    Concede(340);
    const QString destino = pasta.filePath(u"destino"_qs);
    QDir().mkpath(destino);
    const QString exe = pasta.path();
    // 125 of these take 250 bytes, so with .pdf the expected name is 254 bytes.
    const QString longo(300, u'é');  // two bytes each
    const struct
    {
        QString titulo;
        QString pastaSessao;  // the session's export folder, as the dealership's settings write it
        QString pastaEsperada;
        QString nomeEsperado;
    } casos[] = {
        {u"Divergências de Custo - 03/2025"_qs, QString(), exe, u"Divergências de Custo - 03-2025.pdf"_qs},
        {u"Custo: 03/2025 <A|B> \"x\" *? \\ fim."_qs, QString(destino).replace(u'/', u'\\') + u'\\', destino,
         u"Custo- 03-2025 -A-B- -x- -- - fim.pdf"_qs},
        {u"../../etc/passwd"_qs, QString(), exe, u"..-..-etc-passwd.pdf"_qs},
        {u"Estoque\n\tMarço"_qs, pasta.filePath(u"nao/existe"_qs), exe, u"Estoque--Março.pdf"_qs},
        {QString(), QString(), exe, u"Relatorio.pdf"_qs},
        {longo, QString(), exe, longo.left(125) + u".pdf"_qs},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nomeEsperado.toStdString());
        barra->TituloRelatorio = c.titulo;
        DirArquivosExportacaoGlobal = c.pastaSessao;
        dialogos->Clear();
        QString proposto;
        // The answer reads the name the preview's printer was given, prints through the preview to
        // that name, then triggers the PDF export, whose save dialog the queued Cancel answers.
        dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &d) {
            auto *previa = qobject_cast<QPrintPreviewDialog *>(&d);
            if (!previa)
                return int(ui::mrCancel);
            proposto = previa->printer()->outputFileName();
            // The preview's print, to the printer it hands the print dialog.
            if (auto *pagina = d.findChild<QPrintPreviewWidget *>())
                pagina->print();
            if (QAction *pdf = d.findChild<QAction *>(u"actExportarPDF"_qs))
                pdf->trigger();
            return int(ui::mrCancel);
        }));
        dialogos->Enqueue(ui::DialogAnswer::Cancel());

        Clica("fBtnImprimir");

        const QFileInfo arquivo(proposto);
        EXPECT_EQ(arquivo.absolutePath(), c.pastaEsperada);
        EXPECT_EQ(arquivo.fileName(), c.nomeEsperado);
        // The proposed folder must be writable and the print must have made the file there.
        EXPECT_TRUE(QFileInfo(arquivo.absolutePath()).isWritable());
        EXPECT_TRUE(arquivo.isFile()) << "not printed to " << proposto.toStdString();
        // Two calls: the preview and the PDF save dialog, which opens on the same name.
        ASSERT_EQ(dialogos->Calls().size(), 2u) << dialogos->Messages().join(u'|').toStdString();
        EXPECT_EQ(dialogos->Calls()[1].value, proposto);
    }
    // The printed page keeps the month as the title has it.
    EXPECT_TRUE(TextoPDF(pasta.filePath(u"Divergências de Custo - 03-2025.pdf"_qs))
                    .contains(u"Divergências de Custo - 03/2025"_qs));
}

TEST_F(ExportaGrade, PrintOptionsLanguageAndOrientation)
{
    MontaGrade(CriaResultado(nullptr, 3));
    barra->DescEmpresa = u"MATRIZ"_qs;
    barra->DescRevenda = u"CENTRO"_qs;
    const struct
    {
        const char *nome;
        // Each case changes the bar or the data, lists texts that must and must not be in the PDF,
        // and gives the expected orientation.
        std::function<void()> ajusta;
        QStringList presentes;
        QStringList ausentes;
        bool paisagem;
    } casos[] = {
        {"padrao", [] {}, {u"Empresa: MATRIZ"_qs, u"Revenda: CENTRO"_qs, u"QUANTIDADE"_qs, u"PECA-3"_qs},
         {u"Sucursal"_qs}, false},
        {"sem titulos", [this] { barra->ImprimirHeaders = false; }, {u"PECA-3"_qs}, {u"QUANTIDADE"_qs}, false},
        {"espanhol",
         [this] {
             f->grade->SetIdioma(2);
             barra->SetIdioma(2);
         },
         {u"Empresa: MATRIZ"_qs, u"Sucursal: CENTRO"_qs, u"Fecha: 13/12/2026 10:30"_qs}, {u"Revenda:"_qs}, false},
        {"filtro e rodape",
         [this] {
             // The filter keeps VALOR above 15; with VALOR ten times the row number, row 1 (10)
             // goes and rows 2 and 3 (20, 30) stay, so "PECA-1 " must be missing.
             cds->SetFilter(u"VALOR > 15"_qs);
             cds->SetFiltered(true);
             barra->ImprimirFilterBar = true;
             barra->TextoFootNotes = u"Nota de rodapé"_qs;
         },
         {u"Filtro: VALOR > 15"_qs, u"Nota de rodapé"_qs, u"PECA-3"_qs}, {u"PECA-1 "_qs}, false},
        {"paisagem", [this] { barra->RelOrientacao = PSPaisagem; }, {u"PECA-3"_qs}, {}, true},
    };
    // Each case adds its settings to those of the cases before it.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        c.ajusta();
        const QString pdf = pasta.filePath(QString::fromLatin1(c.nome) + u".pdf"_qs);
        // Set up here as an A4 PDF writer, so DesenhaRelatorio draws straight to the file with no
        // preview or dialog.
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(pdf);
        impressora.setPageSize(QPageSize(QPageSize::A4));
        impressora.setFullPage(true);
        impressora.setPageOrientation(barra->RelOrientacao == PSPaisagem ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
        TExportacaoGrid::DesenhaRelatorio(*barra, impressora);
        const QString texto = TextoPDF(pdf);
        for (const QString &t : c.presentes)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString();
        for (const QString &t : c.ausentes)
            EXPECT_FALSE(texto.contains(t)) << t.toStdString();
        QProcess info;
        info.start(u"pdfinfo"_qs, {pdf});
        ASSERT_TRUE(info.waitForFinished(30000));
        const QString dados = QString::fromUtf8(info.readAllStandardOutput());
        // pdfinfo gives the page size in points: A4 is 595 x 842 upright and 842 x 595 across.
        EXPECT_TRUE(dados.contains(c.paisagem ? u"842 x 595"_qs : u"595 x 842"_qs)) << dados.toStdString();
    }
}

TEST_F(ExportaGrade, AFileThatCannotBeWrittenIsReportedAndNotOpened)
{
    MontaGrade(CriaResultado(nullptr, 3));
    Concede(339);
    // A folder named pasta.xlsx makes the workbook for pasta.xls impossible to write.
    QDir().mkpath(pasta.filePath(u"pasta.xlsx"_qs));
    // The first case fails on writing, the second on the sheet name a/b, before any workbook is
    // made.
    const struct
    {
        const char *arquivo;
        const char *aba;
        const char *inicio;
    } casos[] = {
        {"pasta.xls", "", "Não foi possível gravar o arquivo ["},
        {"aba.xls", "a/b", "Nome de aba inválido [a/b]"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.arquivo);
        dialogos->Clear();
        barra->ArqExcelExporta = pasta.filePath(QString::fromLatin1(c.arquivo));
        barra->NomeAbaExcel = QString::fromLatin1(c.aba);
        Clica("fBtnExcel");
        ASSERT_EQ(dialogos->Calls().size(), 1u);
        EXPECT_EQ(dialogos->Calls()[0].type, ui::mtError);
        EXPECT_TRUE(dialogos->Calls()[0].text.startsWith(QString::fromUtf8(c.inicio)))
            << dialogos->Calls()[0].text.toStdString();
        // An invalid sheet name leaves no workbook behind.
        EXPECT_FALSE(QFileInfo(pasta.filePath(u"aba.xlsx"_qs)).exists());
        EXPECT_TRUE(abertos.isEmpty());
        // The wait cursor is removed on failure too.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// Rows grouped by GRUPO: `grupos` groups of `porGrupo` rows each.
std::unique_ptr<TClientDataSet> Agrupado(int grupos, int porGrupo = 2)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(u"GRUPO"_qs, ftInteger);
    ds->FieldDefs().Add(u"ITEM"_qs, ftString, 10);
    ds->CreateDataSet();
    for (int g = 0; g < grupos; ++g)
        for (int i = 0; i < porGrupo; ++i)
            ds->AppendRecord({g, QStringLiteral("I%1-%2").arg(g).arg(i)});
    return ds;
}

TEST_F(ExportaGrade, RowByRowExpandAndCollapseAskAboveFiftyOneRows)
{
    // Expanding starts from collapsed groups (the rows are the groups);
    // collapsing from expanded ones (groups and their single rows).
    const struct
    {
        // The question comes when the rows to handle pass 51: 52 collapsed groups make 52 rows,
        // and 26 expanded groups of one row each make 52 rows, while 40 and 20 + 20 pass silently.
        // A No leaves the tree as it was.
        bool expandir;
        int grupos;
        bool pergunta;
        int resposta;
        bool expandidosNoFim;
    } casos[] = {
        {true, 40, false, ui::mrNone, true},  {true, 52, true, ui::mrNo, false},  {true, 52, true, ui::mrYes, true},
        {false, 20, false, ui::mrNone, false}, {false, 26, true, ui::mrNo, true}, {false, 26, true, ui::mrYes, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << (c.expandir ? "expand " : "collapse ") << c.grupos << " groups");
        dialogos->Clear();
        MontaGrade(Agrupado(c.grupos, c.expandir ? 2 : 1));
        // Grouping by the first column makes GRUPO values the tree's top rows.
        f->view->Columns(0)->SetGroupIndex(0);
        if (!c.expandir)
            f->view->FullExpand();
        barra->TipoAgrupaExpande = teMasterDetail;
        if (c.pergunta)
            dialogos->Enqueue(c.resposta);
        Clica(c.expandir ? "fBtnDesagrupa" : "fBtnAgrupa");
        QTreeView *arvore = f->view->TreeView();
        int abertosNaArvore = 0;
        for (int i = 0; i < c.grupos; ++i)
            abertosNaArvore += arvore->isExpanded(f->view->Model()->index(i, 0)) ? 1 : 0;
        EXPECT_EQ(abertosNaArvore, c.expandidosNoFim ? c.grupos : 0);
        ASSERT_EQ(dialogos->Calls().size(), c.pergunta ? 1u : 0u);
        if (c.pergunta) {
            EXPECT_EQ(dialogos->Calls()[0].type, ui::mtConfirmation);
            EXPECT_EQ(dialogos->Calls()[0].text, u"Esta operação pode ser demorada!\nDeseja Prosseguir?"_qs);
        }
        // The progress panel is hidden and emptied at the end, whether the run went through, was
        // refused or needed no question.
        EXPECT_FALSE(barra->PanelMensagem()->isVisible());
        EXPECT_TRUE(barra->PanelMensagem()->text().isEmpty());
        f.reset();
        cds.reset();
    }
}

TEST_F(ExportaGrade, ClickOnTheMessagePanelStopsAfterTheCurrentRow)
{
    MontaGrade(Agrupado(10));
    f->view->Columns(0)->SetGroupIndex(0);
    // Shown so the panel's Show event fires.
    f->form->show();
    barra->TipoAgrupaExpande = teMasterDetail;
    QLabel *painel = barra->PanelMensagem();
    QStringList progresso;
    // The user clicks the panel while it shows the first progress text.
    struct Observa : QObject
    {
        QLabel *painel;
        QStringList *textos;
        bool clicou = false;
        // On the panel's first Show it records the text and posts a left press on the panel, which
        // arrives when events are next processed.
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (o == painel && e->type() == QEvent::Show && !clicou) {
                clicou = true;
                *textos << painel->text();
                QCoreApplication::postEvent(painel, new QMouseEvent(QEvent::MouseButtonPress, QPointF(2, 2),
                                                                     QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                                                                     Qt::NoModifier));
            }
            // Returning false lets every event, the Show included, reach the panel.
            return false;
        }
    } observa;
    observa.painel = painel;
    observa.textos = &progresso;
    painel->installEventFilter(&observa);

    // Expands the 10 groups one by one; the progress reads "Ação 0 de 9" before the first, and the
    // click stops the run after that group, so only group 0 ends expanded.
    TExportacaoGrid().AgrupaExpandeLinhas(*barra, true);

    EXPECT_EQ(progresso, QStringList{u"Ação 0 de 9"_qs});
    QTreeView *arvore = f->view->TreeView();
    EXPECT_TRUE(arvore->isExpanded(f->view->Model()->index(0, 0)));
    for (int i = 1; i < 10; ++i)
        EXPECT_FALSE(arvore->isExpanded(f->view->Model()->index(i, 0))) << i;
    EXPECT_FALSE(painel->isVisible());
}

TEST_F(ExportaGrade, SingleLineExportFlattensMasterAndDetailRows)
{
    // Orders (master) and their items (detail) in two levels of one grid.
    auto pedidos = std::make_unique<TClientDataSet>();
    pedidos->FieldDefs().Add(u"EMPRESA"_qs, ftInteger);
    pedidos->FieldDefs().Add(u"PEDIDO"_qs, ftString, 10);
    pedidos->FieldDefs().Add(u"CLIENTE"_qs, ftString, 30);
    pedidos->CreateDataSet();
    pedidos->AppendRecord({1, u"P1"_qs, u"Ana"_qs});
    // A key value holding a quote.
    pedidos->AppendRecord({1, u"P'2"_qs, u"Bia"_qs});
    pedidos->AppendRecord({1, u"P3"_qs, u"Caio"_qs});
    TClientDataSet itens;
    itens.FieldDefs().Add(u"EMPRESA"_qs, ftInteger);
    itens.FieldDefs().Add(u"PEDIDO"_qs, ftString, 10);
    itens.FieldDefs().Add(u"ITEM"_qs, ftString, 10);
    itens.FieldDefs().Add(u"QTDE"_qs, ftFloat);
    itens.CreateDataSet();
    itens.AppendRecord({1, u"P1"_qs, u"A"_qs, 2.0});
    itens.AppendRecord({1, u"P1"_qs, u"B"_qs, 3.5});
    itens.AppendRecord({1, u"P'2"_qs, u"C"_qs, 1.0});
    MontaGrade(std::move(pedidos));
    // The key fields EMPRESA;PEDIDO tie each order to its items.
    f->view->setProperty("KeyFieldNames", u"EMPRESA;PEDIDO"_qs);
    TcxGridDBTableView *detalhe = f->grade->CreateTableView(u"gdrItens"_qs);
    f->grade->CreateLevel(u"gdrlwItens"_qs, detalhe);
    for (const char *campo : {"ITEM", "QTDE"}) {
        auto *c = detalhe->CreateColumn(u"det"_qs + QString::fromLatin1(campo));
        c->SetFieldName(QString::fromLatin1(campo));
        c->SetCaption(u"Item "_qs + QString::fromLatin1(campo));
    }
    // `itens` outlives the view that reads it, because `f` is reset at the end of the test before
    // the stack object goes.
    detalhe->SetDataSet(&itens);
    barra->ArqExcelExporta = pasta.filePath(u"linha.xls"_qs);
    barra->SetExpExcelRegistroUnico(true);
    Concede(339);

    // After SetExpExcelRegistroUnico(true), the menu's second action is the single-line export.
    barra->MenuExportacaoExcel()->actions().at(1)->trigger();

    ASSERT_EQ(Arquivos(), QStringList{u"linha.xlsx"_qs}) << dialogos->Messages().join(u'|').toStdString();
    EXPECT_EQ(abertos, QStringList{pasta.filePath(u"linha.xlsx"_qs)});
    const QJsonObject p = RodaPython(kLeitorPlanilha, pasta.filePath(u"linha.xlsx"_qs));
    // Header, one line per item, and one for P3, which has none: 5 rows.
    EXPECT_EQ(p[u"nrows"].toInt(), 5);
    const QJsonArray linhas = p[u"head"].toArray();
    ASSERT_EQ(linhas.size(), 4);
    QStringList titulos;
    for (int c = 0; c < 5; ++c)
        titulos << Celula(linhas[0], c);
    EXPECT_EQ(titulos, (QStringList{u"EMPRESA"_qs, u"PEDIDO"_qs, u"CLIENTE"_qs, u"Item ITEM"_qs, u"Item QTDE"_qs}));
    // P1 with its two items, P'2 with one, P3 without items on a line of its own.
    EXPECT_EQ(Celula(linhas[1], 1) + Celula(linhas[1], 3) + Celula(linhas[1], 4), u"P1A2"_qs);
    EXPECT_EQ(Celula(linhas[2], 1) + Celula(linhas[2], 3) + Celula(linhas[2], 4), u"P1B3.5"_qs);
    EXPECT_EQ(Celula(linhas[3], 1) + Celula(linhas[3], 3), u"P'2C"_qs);
    EXPECT_EQ(Tipo(linhas[3], 4), u"n"_qs);
    const QJsonArray ultima = p[u"last"].toArray();
    EXPECT_EQ(Celula(ultima, 1) + Celula(ultima, 2), u"P3Caio"_qs);
    // With no items, P3's line stops after the order's own columns.
    EXPECT_LE(ultima.size(), 3);
    f.reset();
}


// Reads back every text of a workbook as a spreadsheet program does: the
// cells of the first sheet in order, "_xHHHH_" decoded to its character.
const char *kLeitorTextosPlanilha = R"PY(
import json, re, sys, zipfile
import xml.etree.ElementTree as ET
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).iter(M + 'si'):
        shared.append(''.join(t.text or '' for t in si.iter(M + 't')))
dec = lambda s: re.sub(r'_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), s)
rows = []
for r in ET.fromstring(z.read('xl/worksheets/sheet1.xml')).iter(M + 'row'):
    row = []
    for c in r.iter(M + 'c'):
        t = c.get('t', 'n')
        if t == 'inlineStr':
            row.append(['s', dec(''.join(x.text or '' for x in c.iter(M + 't')))])
        elif t == 's':
            row.append(['s', dec(shared[int(c.find(M + 'v').text)])])
        else:
            row.append([t, c.find(M + 'v').text])
    rows.append(row)
print(json.dumps(rows))
)PY";

// Reads a CSV file with Python's csv module in the code page the file itself
// declares (a UTF-8 byte-order mark, else windows-1252).
const char *kLeitorCSV = R"PY(
import csv, json, sys
raw = open(sys.argv[1], 'rb').read()
enc = 'utf-8-sig' if raw.startswith(b'\xef\xbb\xbf') else 'cp1252'
rows = list(csv.reader(raw.decode(enc).splitlines(keepends=True), delimiter=';'))
print(json.dumps({'encoding': enc, 'rows': rows}))
)PY";

// Same as RodaPython, for the readers that print a JSON array.
QJsonArray RodaPythonLista(const char *script, const QString &arquivo)
{
    QProcess py;
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), arquivo});
    if (!py.waitForFinished(120000) || py.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << py.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}

// TEXTO and NUMERO (a 64-bit integer) rows.
std::unique_ptr<TClientDataSet> Textos(const QStringList &textos, const QList<qlonglong> &numeros)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(u"TEXTO"_qs, ftString, 60);
    ds->FieldDefs().Add(u"NUMERO"_qs, ftLargeint);
    ds->CreateDataSet();
    for (qsizetype i = 0; i < textos.size(); ++i)
        ds->AppendRecord({textos[i], numeros.value(i)});
    ds->First();
    return ds;
}

TEST_F(ExportaGrade, TextsAndLargeIntegersReadBackUnchanged)
{
    const QStringList textos{u"Ωmega 中文"_qs, u"-10"_qs,      u"+3,5"_qs,
                             u"=1+1"_qs,       u"_x0041_"_qs, u"linha 1\nlinha 2"_qs};
    // 9007199254740993 is 2^53 + 1, which no double holds; 2^53 itself is exact, so only the first
    // two numbers must be written as text.
    const QList<qlonglong> numeros{9007199254740993LL, -9007199254740993LL, 9007199254740992LL, 42, 0, -10};
    MontaGrade(Textos(textos, numeros));

    // Spreadsheet: every text as typed; integers a spreadsheet number would
    // round go as their digits, the others as numbers.
    const QString xlsx = pasta.filePath(u"textos.xlsx"_qs);
    TExportacaoGrid::GravaPlanilha(f->view, xlsx, QString());
    const QJsonArray linhas = RodaPythonLista(kLeitorTextosPlanilha, xlsx);
    // Header plus six rows.
    ASSERT_EQ(linhas.size(), 7);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const QJsonArray l = linhas[i + 1].toArray();
        // Every text comes back as text, -10 and =1+1 included; the literal _x0041_ reads back
        // unchanged only if the export escaped it, since the reader decodes that form.
        EXPECT_EQ(l[0].toArray()[0].toString(), u"s"_qs);
        EXPECT_EQ(l[0].toArray()[1].toString(), textos[i]);
        const bool texto = i < 2;
        EXPECT_EQ(l[1].toArray()[0].toString(), texto ? u"s"_qs : u"n"_qs);
        EXPECT_EQ(l[1].toArray()[1].toString(), texto ? QString::number(numeros[i]) : QString::number(numeros[i]));
    }

    // CSV: windows-1252 while every text fits, else UTF-8 with a byte-order
    // mark; plain numbers keep their sign, a formula keeps its guard.
    struct Caso
    {
        qsizetype primeiro; // first text of the file
        const char *codificacao;
    };
    // Without its first text every text fits windows-1252; with "Ωmega 中文" the file must be UTF-8
    // with a byte-order mark.
    for (const Caso caso : {Caso{1, "cp1252"}, Caso{0, "utf-8-sig"}}) {
        SCOPED_TRACE(caso.codificacao);
        const QStringList parte = textos.mid(caso.primeiro);
        MontaGrade(Textos(parte, numeros.mid(caso.primeiro)));
        const QString csv = pasta.filePath(QString::fromLatin1(caso.codificacao) + u".csv"_qs);
        TExportacaoGrid::GravaCSV(f->view, csv);
        const QJsonObject lido = RodaPython(kLeitorCSV, csv);
        EXPECT_EQ(lido[u"encoding"].toString(), QString::fromLatin1(caso.codificacao));
        const QJsonArray rows = lido[u"rows"].toArray();
        ASSERT_EQ(rows.size(), parte.size() + 1);
        for (qsizetype i = 0; i < parte.size(); ++i) {
            // Only the formula gets the guard; -10 and +3,5 keep their sign as typed.
            const QString esperado = parte[i] == u"=1+1"_qs ? u"'=1+1"_qs : parte[i];
            EXPECT_EQ(rows[i + 1].toArray()[0].toString(), esperado);
        }
    }

    // HTML: the line break of a text is a <br> of its cell.
    const QString html = pasta.filePath(u"textos.html"_qs);
    TExportacaoGrid::GravaHTML(f->view, html);
    const QString pagina = QString::fromUtf8(LeArquivo(html));
    EXPECT_TRUE(pagina.contains(u"<td>linha 1<br>linha 2</td>"_qs));
    EXPECT_TRUE(pagina.contains(u"<td>Ωmega 中文</td>"_qs));
}

// One memo column TEXTO, a row per text.
std::unique_ptr<TClientDataSet> Memos(const QStringList &textos)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(u"TEXTO"_qs, ftMemo);
    ds->CreateDataSet();
    for (const QString &t : textos)
        ds->AppendRecord({t});
    ds->First();
    return ds;
}

// Texts XML cannot hold go in the workbook's "_xHHHH_" escape and read back
// whole; a text beyond a cell's 32,767 characters is cut on a whole one.
TEST_F(ExportaGrade, WorkbookTextsReadBackWithEveryCharacter)
{
    const QString a32766(32766, u'a');
    // A null `lido` means the text must read back whole. An emoji after 32,766 a's would reach
    // 32,768, so the pair goes; "bc" is cut after b at 32,767. An escaped NUL takes seven
    // characters, so 10 + 7 + 32,750 = 32,767 and 32,750 a's remain after it.
    const struct
    {
        QString texto;
        QString lido;
    } casos[] = {
        {u"a"_qs + QChar(0) + u"b"_qs, {}},
        {u"a\x01" u"b\x1F\x0B"_qs, {}},
        {u"a\rb\nc\td"_qs, {}},
        {u"x_x0001_y _X00e9_ __x0041__"_qs, {}},
        {u"a"_qs + QChar(0xFFFE) + u"b"_qs + QChar(0xFFFF), {}},
        {u"😀 Ωmega"_qs, {}},
        // A surrogate without its pair goes as the unit it is.
        {u"a"_qs + QChar(0xD83D) + u"b"_qs + QChar(0xDE00), {}},
        // Cut at 32,767 characters, never inside a pair.
        {a32766 + u"😀"_qs, a32766},
        {a32766 + u"bc"_qs, a32766 + u"b"_qs},
        // The library counts an escape's seven characters against the limit.
        {QString(10, u'a') + QChar(0) + QString(32756, u'a'), QString(10, u'a') + QChar(0) + QString(32750, u'a')},
    };
    QStringList textos;
    for (const auto &c : casos)
        textos << c.texto;
    MontaGrade(Memos(textos));
    const QString xlsx = pasta.filePath(u"escapes.xlsx"_qs);
    TExportacaoGrid::GravaPlanilha(f->view, xlsx, QString());
    const QJsonArray linhas = RodaPythonLista(kLeitorTextosPlanilha, xlsx);
    ASSERT_EQ(linhas.size(), qsizetype(std::size(casos)) + 1);
    for (size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(i);
        const QJsonArray celula = linhas[qsizetype(i) + 1].toArray()[0].toArray();
        EXPECT_EQ(celula[0].toString(), u"s"_qs);
        const QString esperado = casos[i].lido.isNull() ? casos[i].texto : casos[i].lido;
        const QString lido = celula[1].toString();
        // The sizes are compared on their own because the failure message shows only the first 60
        // characters.
        EXPECT_EQ(lido.size(), esperado.size());
        EXPECT_TRUE(lido == esperado) << lido.left(60).toStdString();
    }
}

// A NUL has no place in a CSV file (its readers stop at it): the export
// fails with the column and line, and a file of that name stays as it was.
TEST_F(ExportaGrade, CsvRefusesANulAndLeavesTheFileAsItWas)
{
    const QString nulo = u"a"_qs + QChar(0) + u"b"_qs;
    // One list starts with an ASCII text and the other with Ω, so the NUL is met under both code
    // pages.
    for (const QStringList &textos : {QStringList{u"ok"_qs, nulo}, QStringList{u"Ω"_qs, nulo}}) {
        SCOPED_TRACE(textos[0].toStdString());
        MontaGrade(Memos(textos));
        const QString csv = pasta.filePath(u"nulo.csv"_qs);
        {
            QFile antes(csv);
            ASSERT_TRUE(antes.open(QIODevice::WriteOnly | QIODevice::Truncate));
            antes.write("antes");
        }
        try {
            TExportacaoGrid::GravaCSV(f->view, csv);
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception &e) {
            EXPECT_EQ(e.Message(), u"Não foi possível gravar o arquivo ["_qs + csv +
                                       u"]: o texto da coluna [TEXTO] na linha 3 tem um caractere nulo, que um "
                                       u"arquivo CSV não guarda."_qs);
        }
        EXPECT_EQ(LeArquivo(csv), "antes");
        // No other file, partial or temporary, stays in the folder.
        EXPECT_EQ(Arquivos(), QStringList{u"nulo.csv"_qs});
    }
}

TEST_F(ExportaGrade, AFileNoProgramOpensIsReportedWithItsPath)
{
    MontaGrade(CriaResultado(nullptr, 3));
    Concede(339);
    // The hook now reports failure: the file is still written, then one information message gives
    // its path, which a successful open does not show.
    TExportacaoGrid::DefineAbreArquivo([](const QString &) { return false; });
    for (const char *botao : {"fBtnExcel", "fBtnHTML"}) {
        SCOPED_TRACE(botao);
        dialogos->Clear();
        Clica(botao);
        const QString extensao = QString::fromLatin1(botao) == u"fBtnExcel"_qs ? u".xlsx"_qs : u".html"_qs;
        const QString arquivo =
            pasta.filePath((extensao == u".html"_qs ? u"ArquivoExportação"_qs : u"ArquivoExportação_"_qs + kCarimbo) +
                           extensao);
        ASSERT_TRUE(QFileInfo::exists(arquivo)) << Arquivos().join(u'|').toStdString();
        ASSERT_EQ(dialogos->Calls().size(), 1u);
        EXPECT_EQ(dialogos->Calls()[0].type, ui::mtInformation);
        EXPECT_EQ(dialogos->Calls()[0].text, u"Arquivo ["_qs + arquivo + u"] gerado com sucesso!"_qs);
    }
}

} // namespace
