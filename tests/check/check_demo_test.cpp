// The demo database, as its command builds it (with a smaller catalogue),
// opened by the main form through the configuration files the generator
// writes: the quantity check of each dealership in 03/2025 lists exactly the
// discrepancies the manifest says were planted, and the cost check of a
// planted month lists its planted item.
#include "check_form_apoio.h"

#include "check/Principal.h"
#include "framework/TerminaAplicacao.h"
#include "platform/ui/ScriptedDialogService.h"

#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

struct Plantada
{
    int empresa, revenda;
    QDate mes;
    QString verificacao;
    int item;
};

class CheckDemo : public TesteFormPrincipal
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(DMS_DEMO_GENERATOR),
                {QStringLiteral("--items"), QStringLiteral("600"), QStringLiteral("--program-dir"), Bin(), Servidor()});
        ASSERT_TRUE(p.waitForFinished(300000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        QFile f(Servidor() + QStringLiteral("/divergencias-demo.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QString &linha : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QStringList c = linha.split(QLatin1Char(';'));
            if (linha.startsWith(QLatin1Char('#')) || c.size() != 7)
                continue;
            plantadas.push_back({c[0].toInt(), c[1].toInt(),
                                 QDate::fromString(QStringLiteral("01/") + c[2], QStringLiteral("dd/MM/yyyy")), c[3],
                                 c[4].toInt()});
        }
    }
    static void TearDownTestSuite()
    {
        plantadas.clear();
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
        dialogs->Clear();
        frm->findChild<QTabWidget *>(QStringLiteral("pgcGeral"))
            ->setCurrentWidget(frm->findChild<QWidget *>(QStringLiteral("tstSelecao")));
        Executa(QString::number(empresa), QString::number(revenda), mes, tipo);
        std::set<int> itens;
        if (!dialogs->Calls().empty()) {
            EXPECT_EQ(dialogs->Messages(), QStringList{QStringLiteral("Não há divergências no período informado!")});
            return itens;
        }
        TDataSet *ds = frm->gdrResultado->DataSet();
        for (int i = 0; i < ds->RecordCount(); ++i)
            itens.insert(ds->ValueAt(i, ds->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->Index()).toInt());
        return itens;
    }

    static QTemporaryDir *dir;
    static std::vector<Plantada> plantadas;
};

QTemporaryDir *CheckDemo::dir = nullptr;
std::vector<Plantada> CheckDemo::plantadas;

} // namespace

TEST_F(CheckDemo, QuantityCheckOfMarch2025ListsThePlantedItems)
{
    const QDate marco(2025, 3, 1);
    for (const auto &[empresa, revenda] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}}) {
        std::set<int> esperados;
        for (const Plantada &p : plantadas)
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
    for (const Plantada &p : plantadas) {
        if (p.verificacao != QLatin1String("Custo"))
            continue;
        EXPECT_EQ(Itens(p.empresa, p.revenda, p.mes, 1).count(p.item), 1u)
            << p.empresa << "." << p.revenda << " " << p.mes.toString(QStringLiteral("MM/yyyy")).toStdString() << " "
            << p.item;
        ++vistos;
    }
    EXPECT_GT(vistos, 0);
}
