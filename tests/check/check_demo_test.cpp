// The demo database, as its command builds it (with a smaller catalogue),
// opened by the main form through the configuration files the generator
// writes: the quantity check of each dealership in 03/2025 lists exactly the
// discrepancies the list says were planted, the cost check of a planted month
// lists its planted item, and both checks of every month of the history list
// row for row, with the same figures, what the generator's list says.
#include "check_form_apoio.h"

#include "check/Principal.h"
#include "components/ExportacaoGrid.h"
#include "components/ExportacaoGridImpressao.h"
#include "components/cxGridDataModel.h"
#include "framework/TerminaAplicacao.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/CaminhosTeste.h"

#include <QDateEdit>
#include <QFile>
#include <QFontMetricsF>
#include <QPrinter>
#include <QRegularExpression>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace {

// One line of divergencias-demo.txt.
struct LinhaLista
{
    int empresa, revenda;
    QDate mes;
    QString verificacao;
    int item;
    double quantidade, valor;
    bool plantada;
};

// What the result grid shows of one row: quantity and value (Quantidades) or
// the differences DIF_QTD and DIF_VALOR (Custo).
using Linhas = std::map<int, std::pair<double, double>>;

class CheckDemo : public TesteFormPrincipal
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(caminhos::GeradorDemo(),
                {QStringLiteral("--items"), QStringLiteral("600"), QStringLiteral("--program-dir"), Bin(), Servidor()});
        ASSERT_TRUE(p.waitForFinished(300000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        QFile f(Servidor() + QStringLiteral("/divergencias-demo.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QString &linha : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QStringList c = linha.split(QLatin1Char(';'));
            if (linha.startsWith(QLatin1Char('#')) || c.size() != 10)
                continue;
            linhasLista.push_back({c[0].toInt(), c[1].toInt(),
                                 QDate::fromString(QStringLiteral("01/") + c[2], QStringLiteral("dd/MM/yyyy")), c[3],
                                 c[4].toInt(), c[6].toDouble(), QString(c[7]).replace(u',', u'.').toDouble(),
                                 c[8] == QLatin1String("plantada")});
        }
    }
    static void TearDownTestSuite()
    {
        linhasLista.clear();
        delete dir;
        dir = nullptr;
    }
    static QString Bin() { return dir->path() + QStringLiteral("/bin"); }
    static QString Servidor() { return dir->path() + QStringLiteral("/servidor"); }

    void SetUp() override
    {
        SetAcaoTerminar([] {});
        AbreForm(Bin());
        ASSERT_TRUE(dialogs->Calls().empty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
    }
    // The items the form lists for one check (none when it says there are none).
    std::set<int> Itens(int empresa, int revenda, const QDate &mes, int tipo)
    {
        std::set<int> itens;
        for (const auto &[item, valores] : Resultado(empresa, revenda, mes, tipo))
            itens.insert(item);
        return itens;
    }
    // The rows the form lists for one check, by item.
    Linhas Resultado(int empresa, int revenda, const QDate &mes, int tipo)
    {
        dialogs->Clear();
        frm->findChild<QTabWidget *>(QStringLiteral("pgcGeral"))
            ->setCurrentWidget(frm->findChild<QWidget *>(QStringLiteral("tstSelecao")));
        Executa(QString::number(empresa), QString::number(revenda), mes, tipo);
        Linhas linhas;
        if (!dialogs->Calls().empty()) {
            EXPECT_EQ(dialogs->Messages(), QStringList{QStringLiteral("Não há divergências no período informado!")});
            return linhas;
        }
        TDataSet *ds = frm->gdrResultado->DataSet();
        const int item = ds->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->Index();
        const int qtd = ds->FieldByName(QLatin1String(tipo == 1 ? "DIF_QTD" : "QUANTIDADE"))->Index();
        const int valor = ds->FieldByName(QLatin1String(tipo == 1 ? "DIF_VALOR" : "VALOR"))->Index();
        for (int i = 0; i < ds->RecordCount(); ++i)
            linhas[ds->ValueAt(i, item).toInt()] = {ds->ValueAt(i, qtd).toDouble(), ds->ValueAt(i, valor).toDouble()};
        return linhas;
    }

    static QTemporaryDir *dir;
    static std::vector<LinhaLista> linhasLista;
};

QTemporaryDir *CheckDemo::dir = nullptr;
std::vector<LinhaLista> CheckDemo::linhasLista;

} // namespace

TEST_F(CheckDemo, QuantityCheckOfMarch2025ListsThePlantedItems)
{
    const QDate marco(2025, 3, 1);
    for (const auto &[empresa, revenda] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}}) {
        std::set<int> esperados;
        for (const LinhaLista &p : linhasLista)
            if (p.verificacao == QLatin1String("Quantidades") && p.empresa == empresa && p.revenda == revenda
                && p.mes == marco)
                esperados.insert(p.item);
        EXPECT_FALSE(esperados.empty());
        EXPECT_EQ(Itens(empresa, revenda, marco, 0), esperados) << empresa << "." << revenda;
    }
}

TEST_F(CheckDemo, CostCheckListsEachPlantedItem)
{
    int vistos = 0;
    for (const LinhaLista &p : linhasLista) {
        if (p.verificacao != QLatin1String("Custo") || !p.plantada)
            continue;
        EXPECT_EQ(Itens(p.empresa, p.revenda, p.mes, 1).count(p.item), 1u)
            << p.empresa << "." << p.revenda << " " << p.mes.toString(QStringLiteral("MM/yyyy")).toStdString() << " "
            << p.item;
        ++vistos;
    }
    EXPECT_GT(vistos, 0);
}

// Every month of the history, both checks of every dealership: the program
// lists exactly the rows of the generator's list, with its figures. The cost
// check lists more than the planted rows (the month's purchases and the other
// entries it does not add), and the list says so.
TEST_F(CheckDemo, BothChecksOfEveryMonthListWhatTheListSays)
{
    std::map<std::tuple<int, int, QDate, int>, Linhas> lista;
    for (const LinhaLista &p : linhasLista)
        lista[{p.empresa, p.revenda, p.mes, p.verificacao == QLatin1String("Custo") ? 1 : 0}][p.item] = {p.quantidade,
                                                                                                         p.valor};
    size_t custoNaoPlantadas = 0;
    for (const LinhaLista &p : linhasLista)
        custoNaoPlantadas += p.verificacao == QLatin1String("Custo") && !p.plantada ? 1 : 0;
    EXPECT_GT(custoNaoPlantadas, 0u);

    for (const auto &[empresa, revenda] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}}) {
        for (int m = 0; m < 24; ++m) {
            const QDate mes = QDate(2024, 1, 1).addMonths(m);
            for (int tipo : {0, 1}) {
                SCOPED_TRACE(testing::Message() << empresa << "." << revenda << " "
                                                << mes.toString(QStringLiteral("MM/yyyy")).toStdString()
                                                << (tipo == 1 ? " Custo" : " Quantidades"));
                const Linhas programa = Resultado(empresa, revenda, mes, tipo);
                const auto esperado = lista.find({empresa, revenda, mes, tipo});
                const Linhas vazio;
                const Linhas &doArquivo = esperado == lista.end() ? vazio : esperado->second;
                std::set<int> soPrograma, soLista;
                for (const auto &[item, v] : programa)
                    if (!doArquivo.count(item))
                        soPrograma.insert(item);
                for (const auto &[item, v] : doArquivo) {
                    const auto it = programa.find(item);
                    if (it == programa.end()) {
                        soLista.insert(item);
                        continue;
                    }
                    EXPECT_NEAR(it->second.first, v.first, 0.00005) << item;
                    EXPECT_NEAR(it->second.second, v.second, 0.005) << item;
                }
                EXPECT_TRUE(soPrograma.empty()) << "only the program lists " << soPrograma.size() << ", e.g. "
                                                << (soPrograma.empty() ? 0 : *soPrograma.begin());
                EXPECT_TRUE(soLista.empty()) << "only the list has " << soLista.size() << ", e.g. "
                                             << (soLista.empty() ? 0 : *soLista.begin());
            }
        }
    }
}

// The print of the Custo result of the demo (company 1, dealership 1, 06/2025,
// the main form's report options: portrait, AjustarAPagina): every caption
// and every value fits its column at the print letters, the table is shrunk
// to the page width, the texts are the grid's own, and the money columns show
// two decimals on the screen and on paper alike.
TEST_F(CheckDemo, ThePrintOfTheCostResultHoldsEveryValueAndCaptionWhole)
{
    Resultado(1, 1, QDate(2025, 6, 1), 1);
    TcxDBGridPanelBrevik &barra = *frm->cxdbgrdpnlbrevik1;
    ASSERT_TRUE(barra.AjustarAPagina);
    QTemporaryDir pasta;
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(pasta.filePath(QStringLiteral("custo.pdf")));
    impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setFullPage(true);
    impressora.setPageOrientation(barra.RelOrientacao == PSPaisagem ? QPageLayout::Landscape : QPageLayout::Portrait);

    const TLayoutImpressao lay = LayoutImpressao(barra, impressora);
    TcxGridDataModel *modelo = frm->gdrResultado->Model();
    ASSERT_EQ(lay.colunas.size(), size_t(modelo->columnCount()));
    ASSERT_EQ(lay.textos.size(), size_t(modelo->rowCount()));
    ASSERT_GT(lay.textos.size(), 20u);
    EXPECT_LE(lay.LarguraTabela() * lay.escala, lay.larguraUtil + 0.01);
    EXPECT_LT(lay.escala, 1.0) << "ten columns do not fit a portrait page at full size";

    const QFontMetricsF fm(lay.fonte, &impressora), fmTitulo(lay.fonteNegrito, &impressora);
    const QRegularExpression dinheiro(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*,\\d{2}$"));
    QStringList titulos;
    for (size_t c = 0; c < lay.colunas.size(); ++c) {
        const TLayoutImpressao::Coluna &col = lay.colunas[c];
        titulos << col.titulo;
        EXPECT_LE(fmTitulo.horizontalAdvance(col.titulo) + 2 * lay.folga, col.largura) << col.titulo.toStdString();
        const bool valor = col.titulo.contains(QStringLiteral("VALOR"));
        for (size_t r = 0; r < lay.textos.size(); ++r) {
            const QString texto = lay.textos[r].value(int(c));
            EXPECT_EQ(texto, modelo->data(modelo->index(int(r), int(c)), Qt::DisplayRole).toString());
            EXPECT_LE(fm.horizontalAdvance(texto) + 2 * lay.folga, col.largura)
                << col.titulo.toStdString() << " " << texto.toStdString();
            if (valor) {
                EXPECT_TRUE(dinheiro.match(texto).hasMatch()) << col.titulo.toStdString() << " " << texto.toStdString();
            }
        }
    }
    EXPECT_EQ(titulos, (QStringList{"EMPRESA", "REVENDA", "ITEM_ESTOQUE_PUB", "ITEM_ESTOQUE", "QUANTIDADE_FINAL_MES",
                                    "QTD_INICIAL_PROX", "DIF_QTD", "VALOR_INICIAL_PROX", "VALOR_FINAL_MES",
                                    "DIF_VALOR"}));

    // Drawn by that layout, the page holds the captions whole.
    TExportacaoGrid::DesenhaRelatorio(barra, impressora);
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), impressora.outputFileName(), QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(60000));
    const QString pagina = QString::fromUtf8(texto.readAllStandardOutput());
    for (const QString &t : titulos)
        EXPECT_TRUE(pagina.contains(t)) << t.toStdString();
    EXPECT_FALSE(pagina.contains(QChar(0x2026)));
}

// The printed page says what it is: the company, the dealership with its
// trade name, and the check with its month, on the page layout and on the
// drawn page alike. The header is the check that ran: changing the form
// afterwards changes nothing on the print.
TEST_F(CheckDemo, ThePrintHeaderNamesCompanyDealershipCheckAndMonth)
{
    const struct
    {
        int empresa, revenda;
        QDate mes;
        int tipo;
        QStringList esquerda;
        QString titulo;
    } casos[] = {
        {1, 1, QDate(2025, 3, 1), 1,
         {QStringLiteral("Empresa: 1"), QStringLiteral("Revenda: 1 - Meridan Veículos Centro")},
         QStringLiteral("Divergências de Custo - 03/2025")},
        {1, 1, QDate(2025, 3, 1), 0,
         {QStringLiteral("Empresa: 1"), QStringLiteral("Revenda: 1 - Meridan Veículos Centro")},
         QStringLiteral("Divergências de Quantidades - 03/2025")},
        {2, 1, QDate(2025, 12, 1), 1,
         {QStringLiteral("Empresa: 2"), QStringLiteral("Revenda: 1 - Pinheiral Automóveis")},
         QStringLiteral("Divergências de Custo - 12/2025")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.titulo.toStdString());
        ASSERT_FALSE(Resultado(c.empresa, c.revenda, c.mes, c.tipo).empty());
        // The choice on the form moves on; the result shown is still the one printed.
        frm->findChild<QLineEdit *>(QStringLiteral("edtRevenda"))->setText(QStringLiteral("2"));
        frm->findChild<QDateEdit *>(QStringLiteral("dtpMesAnterior"))->setDate(QDate(2025, 7, 1));

        TcxDBGridPanelBrevik &barra = *frm->cxdbgrdpnlbrevik1;
        QTemporaryDir pasta;
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(pasta.filePath(QStringLiteral("pagina.pdf")));
        impressora.setPageSize(QPageSize(QPageSize::A4));
        impressora.setFullPage(true);
        const TLayoutImpressao lay = LayoutImpressao(barra, impressora);
        EXPECT_EQ(lay.cabecalho.esquerda, c.esquerda);
        EXPECT_EQ(lay.cabecalho.titulo, c.titulo);

        TExportacaoGrid::DesenhaRelatorio(barra, impressora);
        QProcess texto;
        texto.start(QStringLiteral("pdftotext"), {impressora.outputFileName(), QStringLiteral("-")});
        ASSERT_TRUE(texto.waitForFinished(60000));
        const QString pagina = QString::fromUtf8(texto.readAllStandardOutput());
        for (const QString &t : c.esquerda + QStringList{c.titulo})
            EXPECT_TRUE(pagina.contains(t)) << t.toStdString() << "\n" << pagina.left(400).toStdString();
    }
}
