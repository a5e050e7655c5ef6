// The grid's item model with a find text and a check-box column, on its own:
// which records stay, the rows of records left out, grouping over what stays,
// and ticking a box, all through QAbstractItemModelTester.
#include "grid_apoio.h"

#include "components/cxGridDataModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace gridteste;

#include <vector>

namespace {

std::unique_ptr<TClientDataSet> Pecas()
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->FieldDefs().Add(QStringLiteral("SEL"), ftBoolean);
    cds->FieldDefs().Add(QStringLiteral("EMPRESA"), ftInteger);
    cds->FieldDefs().Add(QStringLiteral("DESCRICAO"), ftString, 30);
    cds->CreateDataSet();
    const char *nomes[] = {"Filtro de óleo", "Filtro de ar", "Pastilha de freio", "Óleo 5W30", "Disco de freio"};
    for (int i = 0; i < 5; ++i)
        cds->AppendRecord({i == 1, 1 + i % 2, QString::fromUtf8(nomes[i])});
    cds->First();
    return cds;
}

TcxGridDescricaoDados Descricao(const QString &busca, int grupoEmpresa = -1)
{
    TcxGridDescricaoDados d;
    TcxGridColunaDados sel{QStringLiteral("colSel"), QStringLiteral("Sel."), QStringLiteral("SEL"), true, -1,
                           TcxDataSortOrder::soNone};
    sel.caixaMarcacao = true;
    sel.editavel = true;
    d.colunas = {sel,
                 {QStringLiteral("colEmpresa"), QStringLiteral("Empresa"), QStringLiteral("EMPRESA"), true,
                  grupoEmpresa, TcxDataSortOrder::soNone},
                 {QStringLiteral("colDescricao"), QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), true, -1,
                  TcxDataSortOrder::soNone}};
    d.textoBusca = busca;
    return d;
}

TEST(GridBusca, OnlyRecordsWithEveryWordStay)
{
    struct Caso
    {
        const char *busca;
        QVector<int> registros;
    };
    const Caso casos[] = {
        {"", {0, 1, 2, 3, 4}},
        {"FREIO", {2, 4}},
        {"óleo", {0, 3}},
        {"filtro ÓLEO", {0}},
        // Words may be found in different columns: "2" is a company.
        {"óleo 2", {3}},
        // The check box's own value is not text to find.
        {"true", {}},
        {"   ", {0, 1, 2, 3, 4}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.busca);
        auto cds = Pecas();
        TcxGridDataModel modelo;
        QAbstractItemModelTester tester(&modelo, QAbstractItemModelTester::FailureReportingMode::Fatal);
        modelo.Define(cds.get(), Descricao(QString::fromUtf8(c.busca)));
        modelo.Recarrega();
        // Compared as vectors: QList's own equality hands memcmp a null
        // pointer for two empty lists, which the sanitizer build reports.
        const auto exibidos = modelo.RegistrosExibidos();
        EXPECT_EQ(std::vector<int>(exibidos.begin(), exibidos.end()),
                  std::vector<int>(c.registros.begin(), c.registros.end()));
        ASSERT_EQ(modelo.rowCount(), c.registros.size());
        // A record left out has no row; a record shown has its own.
        for (int r = 0; r < 5; ++r) {
            const QModelIndex idx = modelo.IndiceDoRegistro(r);
            EXPECT_EQ(idx.isValid(), c.registros.contains(r)) << r;
            if (idx.isValid()) {
                EXPECT_EQ(modelo.Registro(idx), r);
            }
        }
        // A change of a record left out does not disturb the rows shown.
        modelo.RegistroAlterado(4);
        EXPECT_EQ(modelo.rowCount(), c.registros.size());
    }
}

TEST(GridBusca, GroupsAreMadeOfTheRecordsThatStay)
{
    auto cds = Pecas();
    TcxGridDataModel modelo;
    QAbstractItemModelTester tester(&modelo, QAbstractItemModelTester::FailureReportingMode::Fatal);
    modelo.Define(cds.get(), Descricao(QStringLiteral("freio"), 0));
    modelo.Recarrega();
    // Records 2 (company 1) and 4 (company 1): one group.
    ASSERT_EQ(modelo.rowCount(), 1);
    const QModelIndex grupo = modelo.index(0, 0);
    ASSERT_TRUE(modelo.EhGrupo(grupo));
    EXPECT_EQ(modelo.rowCount(grupo), 2);
    EXPECT_FALSE(modelo.IndiceDoRegistro(0).isValid());
    EXPECT_EQ(modelo.Registro(modelo.IndiceDoRegistro(4)), 4);
}

TEST(GridBusca, ACheckBoxIsTickedThroughTheView)
{
    auto cds = Pecas();
    TcxGridDataModel modelo;
    QAbstractItemModelTester tester(&modelo, QAbstractItemModelTester::FailureReportingMode::Fatal);
    modelo.Define(cds.get(), Descricao(QString()));
    modelo.Recarrega();
    EXPECT_EQ(modelo.data(modelo.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(modelo.data(modelo.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(modelo.data(modelo.index(0, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(modelo.data(modelo.index(0, 2), Qt::CheckStateRole).isValid());

    // The model asks; the dataset is the view's to change.
    QSignalSpy pedido(&modelo, &TcxGridDataModel::MarcacaoAlterada);
    EXPECT_TRUE(modelo.setData(modelo.index(3, 0), Qt::Checked, Qt::CheckStateRole));
    ASSERT_EQ(pedido.size(), 1);
    EXPECT_EQ(pedido[0], (QVariantList{3, 0, true}));
    EXPECT_FALSE(cds->ValueAt(3, 0).toBool());
    // Not a check box, not the check role, or a read-only column: refused.
    EXPECT_FALSE(modelo.setData(modelo.index(3, 2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(modelo.setData(modelo.index(3, 0), true, Qt::EditRole));
    auto d = Descricao(QString());
    d.colunas[0].editavel = false;
    modelo.Define(cds.get(), d);
    modelo.AtualizaAparencia();
    EXPECT_FALSE(modelo.flags(modelo.index(3, 0)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(modelo.setData(modelo.index(3, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(pedido.size(), 1);
}

} // namespace
