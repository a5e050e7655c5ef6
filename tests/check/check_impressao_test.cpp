// The print preview of the main form's result, driven as the user does: the
// check run, the bar's print button clicked, the preview answered by the
// scripted dialog service. A large result shows the drawing's progress and
// its "Cancelar" stops the drawing; the preview's own save dialog (its PDF
// button) reads Portuguese on a machine whose language is C.
#include "check_form_apoio.h"

#include "platform/ui/Idioma.h"
#include "platform/ui/QtDialogService.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Company 3 holds 2000 items and company 4 holds 1999, each item with a
// negative opening balance in March 2025: the quantity check of that month
// lists every one of them.
void CriaEmpresaComItens(TestDatabase &db, int empresa, int itens)
{
    db.load({QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (%1)").arg(empresa),
             QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA) values (%1, 1)").arg(empresa),
             QStringLiteral("execute block as declare i integer = 1; begin while (i <= %2) do begin "
                            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (%1, :i, "
                            "'PECA-' || lpad(:i, 6, '0')); "
                            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL) values (%1, 1, "
                            ":i, -1); "
                            "insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ANO, MES, ITEM_ESTOQUE, QTD_CONTABIL, "
                            "VAL_ESTOQUE) values (%1, 1, 2025, 3, :i, -1, -10.5); i = i + 1; end end")
                 .arg(empresa)
                 .arg(itens)});
}

// What the progress dialog showed, seen when it appears; with `cancela` its
// "Cancelar" button is clicked at once.
struct ObservaProgresso : QObject
{
    bool cancela = false;
    QStringList rotulos;
    QString textoBotao;
    int aparicoes = 0;

    bool eventFilter(QObject *alvo, QEvent *e) override
    {
        auto *dialogo = qobject_cast<QProgressDialog *>(alvo);
        if (e->type() == QEvent::Show && dialogo && dialogo->objectName() == QLatin1String("dlgProgressoImpressao")) {
            ++aparicoes;
            if (auto *rotulo = dialogo->findChild<QLabel *>())
                rotulos << rotulo->text();
            if (auto *botao = dialogo->findChild<QPushButton *>()) {
                textoBotao = botao->text();
                if (cancela)
                    QTest::mouseClick(botao, Qt::LeftButton);
            }
        }
        return false;
    }
};

class CheckImpressao : public TesteFormCenario
{
protected:
    void SetUp() override
    {
        TesteFormCenario::SetUp();
        CriaEmpresaComItens(db, 3, 2000);
        CriaEmpresaComItens(db, 4, 1999);
        // The print right of user 0.
        db.exec(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (0, 340)"));
    }

    // Runs the quantity check of March 2025 for the company and answers the
    // print preview with `conduz`.
    void ImprimeResultado(int empresa, std::function<int(QDialog &)> conduz)
    {
        Controle<QTabWidget>("pgcGeral")->setCurrentWidget(Controle<QWidget>("tstSelecao"));
        dialogs->Clear();
        Executa(QString::number(empresa), QStringLiteral("1"), QDate(2025, 3, 1), 0);
        ASSERT_TRUE(dialogs->Calls().empty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
        auto *imprimir = frm->cxdbgrdpnlbrevik1->findChild<QToolButton *>(QStringLiteral("fBtnImprimir"));
        ASSERT_NE(imprimir, nullptr);
        ASSERT_TRUE(imprimir->isVisible() && imprimir->isEnabled());
        dialogs->Enqueue(ui::DialogAnswer::Form(std::move(conduz)));
        imprimir->click();
    }
};

} // namespace

// From 2000 rows the drawing shows its progress, and "Cancelar" stops it:
// the preview keeps only the pages drawn before the click. 1999 rows draw at
// once, every page, without the dialog.
TEST_F(CheckImpressao, ALargeResultShowsProgressAndCancelStopsTheDrawing)
{
    Abre();
    ObservaProgresso observa;
    qApp->installEventFilter(&observa);

    const struct {
        int empresa;
        int linhas;
        bool cancela;
    } casos[] = {{4, 1999, false}, {3, 2000, false}, {3, 2000, true}};
    int paginasCompletas = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << c.linhas << (c.cancela ? " cancelled" : ""));
        observa.cancela = c.cancela;
        observa.rotulos.clear();
        observa.textoBotao.clear();
        observa.aparicoes = 0;
        int paginas = -1;
        ImprimeResultado(c.empresa, [&](QDialog &d) {
            auto *previa = d.findChild<QPrintPreviewWidget *>();
            if (previa)
                paginas = previa->pageCount();
            return int(ui::mrCancel);
        });
        EXPECT_EQ(frm->gdrResultado->RecordCount(), c.linhas);
        EXPECT_TRUE(dialogs->UnexpectedCalls().empty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(dialogs->Messages().isEmpty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
        if (c.linhas < 2000) {
            EXPECT_EQ(observa.aparicoes, 0);
            EXPECT_GT(paginas, 20);
            continue;
        }
        EXPECT_GE(observa.aparicoes, 1);
        EXPECT_TRUE(observa.rotulos.value(0).startsWith(QStringLiteral("Preparando a página ")))
            << observa.rotulos.join(u'|').toStdString();
        EXPECT_EQ(observa.textoBotao.remove(u'&'), QStringLiteral("Cancelar"));
        if (!c.cancela) {
            paginasCompletas = paginas;
            EXPECT_GT(paginas, 20);
        } else {
            // Stopped at the first look at the click, a few hundred rows in.
            EXPECT_GE(paginas, 1);
            EXPECT_LT(paginas, paginasCompletas / 2);
        }
    }
    qApp->removeEventFilter(&observa);
}

namespace {

// The scripted service for everything but the file dialogs, which are the
// program's real ones.
class DialogosComArquivosReais : public ui::ScriptedDialogService
{
public:
    bool ExecuteFile(ui::FileRequest &request) override { return ui::QtDialogService().ExecuteFile(request); }
};

// The process as a machine whose language is C: no translation, the C
// locale; put back as it was for the tests that follow.
struct IdiomaC
{
    QLocale anterior;
    IdiomaC()
    {
        RemoveTraducoes();
        QLocale::setDefault(QLocale::c());
    }
    ~IdiomaC()
    {
        RemoveTraducoes();
        QLocale::setDefault(anterior);
    }
    static void RemoveTraducoes()
    {
        for (QTranslator *t : qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
};

} // namespace

// Under the C language the program still loads Portuguese (as main does), so
// the save dialog of the preview's "Exportar PDF" reads "Salvar" and
// "Cancelar"; cancelling it writes nothing.
TEST_F(CheckImpressao, ThePreviewsSaveDialogReadsPortugueseUnderTheCLanguage)
{
    const IdiomaC c;
    ASSERT_TRUE(ui::ConfiguraIdiomaPortugues(*qApp)) << "qt6-translations-l10n não instalado";
    auto proprios = std::make_shared<DialogosComArquivosReais>();
    const ui::ScopedDialogService uso(proprios);
    dialogs = proprios;

    Abre();
    QStringList botoes;
    QString titulo;
    ImprimeResultado(1, [&](QDialog &d) {
        QAction *pdf = d.findChild<QAction *>(QStringLiteral("actExportarPDF"));
        if (!pdf)
            return int(ui::mrCancel);
        // Read while it is open, then closed as the user's "Cancelar" does.
        QTimer::singleShot(0, [&] {
            auto *salvar = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!salvar)
                return;
            titulo = salvar->windowTitle();
            if (auto *caixa = salvar->findChild<QDialogButtonBox *>())
                for (QAbstractButton *b : caixa->buttons())
                    botoes << b->text().remove(u'&');
            salvar->reject();
        });
        pdf->trigger();
        return int(ui::mrCancel);
    });
    EXPECT_EQ(titulo, QStringLiteral("Exportar PDF"));
    EXPECT_TRUE(botoes.contains(QStringLiteral("Salvar"))) << botoes.join(u'|').toStdString();
    EXPECT_TRUE(botoes.contains(QStringLiteral("Cancelar"))) << botoes.join(u'|').toStdString();
    EXPECT_TRUE(QDir(Trabalho()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
}
