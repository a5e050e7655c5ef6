// The main form's grid keeps its layouts under the main form, "FRMPRINCIPAL",
// although it is built inside the result page before that page joins the
// form: a layout the database already holds is applied at the first paint of
// the result, and a layout saved from the button bar lands under the form.
#include "check/Principal.h"
#include "check_cenario.h"
#include "check_form_apoio.h"
#include "components/cxDBGridPanelBrevik.h"
#include "framework/TerminaAplicacao.h"
#include "platform/rtl/DateTime.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class CheckLayout : public TesteFormCenario
{
protected:
    // Layout rows: NOME_UNIT, NOME_GRID, CONTADOR.
    QStringList Linhas()
    {
        QStringList r;
        QSqlQuery q(db.database());
        q.exec(QStringLiteral("select NOME_UNIT, NOME_GRID, CONTADOR from GER_GRID_USUARIO order by 1, 2, 3"));
        while (q.next())
            r << q.value(0).toString().trimmed() + u'/' + q.value(1).toString().trimmed() + u'/' +
                     q.value(2).toString();
        return r;
    }
};

TEST_F(CheckLayout, TheMainFormAppliesAndSavesLayoutsUnderItsOwnName)
{
    // A layout a DMS database already holds: the rows' colour only (no view
    // stream of ours), light blue.
    const QByteArray bloco = "<CONFIGURACAO>\r\n<COR-BKG-TITULO>clDefault</COR-BKG-TITULO>\r\n"
                             "<COR-BKG-GRUPO>clDefault</COR-BKG-GRUPO>\r\n<COR-BKG-LINHA>$00F2E4D7</COR-BKG-LINHA>\r\n"
                             "<COR-BKG-TOTTITULO>clDefault</COR-BKG-TOTTITULO>\r\n<LEG-BKG-VALOR>0</LEG-BKG-VALOR>\r\n"
                             "</CONFIGURACAO>\r\n";
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONTADOR, "
                                         "DES_CONFIGURACAO, CONFIGURACAO) values (0, 'FRMPRINCIPAL', 'GDRRESULTADO', 0, "
                                         "'CONFIGURAÇÃO PADRÃO', ?)")));
    q.addBindValue(bloco);
    ASSERT_TRUE(q.exec());
    db.database().commit();

    Abre();
    Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 0);
    ASSERT_TRUE(dialogs->Calls().empty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
    // The result's first paint applies the saved default.
    frm->grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(frm->cxdbgrdResultado->cxEstiloLinha->Color(), cx::RGBParaCor(215, 228, 242));
    EXPECT_EQ(frm->cxdbgrdResultado->NomeFormPai, QStringLiteral("frmPrincipal"));

    // Saving from the bar replaces the row of the main form, and only it.
    auto *barra = frm->findChild<TcxDBGridPanelBrevik *>();
    ASSERT_NE(barra, nullptr);
    auto *salvar = barra->findChild<QToolButton *>(QStringLiteral("fBtnSalvarConf"));
    ASSERT_NE(salvar, nullptr);
    frm->cxdbgrdResultado->cxEstiloLinha->SetColor(cx::clWhite);
    barra->ClickSalvarConf();
    EXPECT_TRUE(dialogs->Calls().empty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Linhas(), QStringList{QStringLiteral("FRMPRINCIPAL/GDRRESULTADO/0")});
    QSqlQuery l(db.database());
    l.exec(QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO"));
    ASSERT_TRUE(l.next());
    EXPECT_TRUE(l.value(0).toByteArray().contains("<COR-BKG-LINHA>clWhite</COR-BKG-LINHA>"));
}

} // namespace
