// The grid's item model on its own: a dataset and a plain description of the
// columns, no view and no widget. QAbstractItemModelTester checks every index,
// parent and row count while the model is grouped, with group footers in both
// modes, and while it reloads after the dataset changes.
#include "grid_apoio.h"

#include "components/cxGridDataModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

using namespace gridteste;

namespace {

// Two grouping levels (EMPRESA, then a three-way class of the item) over
// twelve records, sums in the group footers and in the group rows.
TcxGridDescricaoDados DescricaoRodapes(TcxGridGroupFootersMode rodapes)
{
    TcxGridDescricaoDados d;
    d.colunas = {{QStringLiteral("colEmpresa"), QStringLiteral("Empresa"), QStringLiteral("EMPRESA"), true, 0,
                  TcxDataSortOrder::soNone},
                 {QStringLiteral("colItem"), QStringLiteral("Item"), QStringLiteral("ITEM_ESTOQUE_PUB"), true, -1,
                  TcxDataSortOrder::soDescending},
                 {QStringLiteral("colQuantidade"), QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE"), true, 1,
                  TcxDataSortOrder::soNone},
                 {QStringLiteral("colValor"), QStringLiteral("Valor"), QStringLiteral("VALOR"), true, -1,
                  TcxDataSortOrder::soNone}};
    d.resumosGrupo = {{QStringLiteral("colValor"), TcxSummaryKind::skSum, QString(), TcxSummaryPosition::spFooter},
                      {QStringLiteral("colValor"), TcxSummaryKind::skCount, QString(), TcxSummaryPosition::spGroup}};
    d.resumosRodape = {{QStringLiteral("colValor"), TcxSummaryKind::skSum, QString(), TcxSummaryPosition::spFooter}};
    d.rodapesGrupo = rodapes;
    d.corRodape = cx::TColor(0x00FF00);
    return d;
}

std::unique_ptr<TClientDataSet> Registros()
{
    auto cds = CriaResultado(nullptr, 0);
    for (int i = 0; i < 12; ++i)
        cds->AppendRecord({1 + i % 2, QStringLiteral("PECA-%1").arg(i, 2, 10, QLatin1Char('0')), double(i % 3),
                           10.0 * (i + 1)});
    cds->First();
    return cds;
}

// Every row of the model, depth first: group rows, records and footers.
int ContaLinhas(const TcxGridDataModel &m, const QModelIndex &pai, int &grupos, int &rodapes)
{
    int registros = 0;
    for (int i = 0; i < m.rowCount(pai); ++i) {
        const QModelIndex idx = m.index(i, 0, pai);
        if (m.EhGrupo(idx)) {
            ++grupos;
            registros += ContaLinhas(m, idx, grupos, rodapes);
        } else if (m.EhRodapeGrupo(idx)) {
            ++rodapes;
        } else {
            EXPECT_GE(m.Registro(idx), 0);
            ++registros;
        }
    }
    return registros;
}

TEST(GridModelo, PassesTheModelTesterGroupedWithGroupFooters)
{
    struct Caso
    {
        TcxGridGroupFootersMode modo;
        int rodapes; // footer rows the model holds
    };
    // Two companies, three classes each: 2 + 6 groups. Shown when expanded,
    // every group ends with its footer; always shown, each group row is
    // followed by its footer.
    const Caso casos[] = {{TcxGridGroupFootersMode::gfInvisible, 0},
                          {TcxGridGroupFootersMode::gfVisibleWhenExpanded, 8},
                          {TcxGridGroupFootersMode::gfAlwaysVisible, 8}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(int(caso.modo));
        auto cds = Registros();
        TcxGridDataModel modelo;
        QAbstractItemModelTester tester(&modelo, QAbstractItemModelTester::FailureReportingMode::Fatal);
        modelo.Define(cds.get(), DescricaoRodapes(caso.modo));
        modelo.Recarrega();

        int grupos = 0, rodapes = 0;
        EXPECT_EQ(ContaLinhas(modelo, QModelIndex(), grupos, rodapes), 12);
        EXPECT_EQ(grupos, 8);
        EXPECT_EQ(rodapes, caso.rodapes);
        // The first group row: the first company with its count.
        EXPECT_EQ(modelo.data(modelo.index(0, 0)).toString(), QStringLiteral("Empresa : 1 (6)"));
        EXPECT_EQ(modelo.TextoRodape(3), QStringLiteral("780"));
        EXPECT_EQ(modelo.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Item"));

        // Records in the last group: the descending sort of the item column.
        const QModelIndex empresa = modelo.index(0, 0);
        const QModelIndex classe = modelo.index(0, 0, empresa);
        ASSERT_TRUE(modelo.EhGrupo(classe));
        EXPECT_EQ(modelo.data(modelo.index(0, 1, classe)).toString(), QStringLiteral("PECA-06"));

        if (caso.rodapes > 0) {
            // The footer of the first class of company 1 (records 0 and 6): 10 + 70.
            const QModelIndex rodape = caso.modo == TcxGridGroupFootersMode::gfAlwaysVisible
                                           ? modelo.index(1, 3, empresa)
                                           : modelo.index(modelo.rowCount(classe) - 1, 3, classe);
            ASSERT_TRUE(modelo.EhRodapeGrupo(rodape));
            EXPECT_EQ(modelo.data(rodape).toString(), QStringLiteral("80"));
            EXPECT_EQ(modelo.data(rodape, Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 0xFF, 0));
        }

        // Changes of the dataset and of the description go through the tester too.
        cds->Last();
        cds->Edit();
        cds->FieldByName(QStringLiteral("EMPRESA"))->SetValue(3);
        cds->Post();
        modelo.RegistroAlterado(cds->CurrentIndex());
        EXPECT_EQ(modelo.rowCount(), caso.modo == TcxGridGroupFootersMode::gfAlwaysVisible ? 6 : 3);
        auto semGrupo = DescricaoRodapes(caso.modo);
        for (auto &c : semGrupo.colunas)
            c.grupo = -1;
        modelo.Define(cds.get(), semGrupo);
        modelo.Recarrega();
        EXPECT_EQ(modelo.rowCount(), 12);
        EXPECT_EQ(modelo.data(modelo.index(0, 1)).toString(), QStringLiteral("PECA-11"));
    }
}

} // namespace
