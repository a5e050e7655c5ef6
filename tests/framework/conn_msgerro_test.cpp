// The error notice "Aviso de Erro" and the general writer of GER_LOG_ERRO.
#include "conn_fixture.h"

#include "framework/MsgErro.h"
#include "platform/rtl/DateTime.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {

class ConnMsgErro : public ConexaoFirebird
{
protected:
    // The notice's road: the row written by MostraMsgErro for user 7, company
    // 1, dealership 2, the notice closed with "OK".
    void GravaPeloAviso(const QString &formulario, const QString &mensagem, const QString &sql,
                        const QString &emessage)
    {
        TClientDataSet cdsLogErro;
        cdsLogErro.setObjectName("cdsLogErro");
        cdsLogErro.SetProvider(conexao->Servidor()->dspSelRegistro);
        cdsLogErro.AfterPost = [](TDataSet *d) { PadraoAfterPost(d); };
        dialogs->Enqueue(ui::DialogAnswer::Form([](QDialog &form) {
            form.findChild<QPushButton *>("btnOk")->click();
            return form.result();
        }));
        MostraMsgErro(&cdsLogErro, formulario, mensagem, sql, emessage, 7, 1, 2,
                      rtl::EncodeDateTime(2024, 3, 15, 10, 20, 30, 0));
    }
};

// The nine columns of the only row, as text ("null" for nulls).
QStringList LinhaLog(TestDatabase &db)
{
    QSqlQuery q(db.database());
    EXPECT_TRUE(q.exec("select USUARIO, FORMULARIO, EMESSAGE, SQL, MENSAGEM, EMPRESA, REVENDA, "
                       "KOVRA_DMS from GER_LOG_ERRO"));
    QStringList valores;
    if (q.next())
        for (int i = 0; i < 8; ++i)
            valores << (q.value(i).isNull() ? QStringLiteral("null")
                                             : i == 7 ? q.value(i).toString().trimmed() // CHAR(1), padded
                                                      : q.value(i).toString());
    EXPECT_FALSE(q.next());
    return valores;
}

} // namespace

TEST_F(ConnMsgErro, InsereLogErroComNulosPelasRegras)
{
    struct Caso
    {
        const char *nome;
        QString formulario, emessage, sql, mensagem;
        int empresa, revenda;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"textosEmBrancoViramNulo", "", "falhou O'Brien", "", "   ", 5, 0,
         {"3", "null", "falhou O'Brien", "null", "null", "null", "null", "N"}},
        {"textoNaoEmBrancoFicaSemTrim", "frmX", " x ", "select 1", "m", 1, 2,
         {"3", "frmX", " x ", "select 1", "m", "1", "2", "N"}},
        {"revendaSemEmpresaTambemNula", "f", "e", "s", "m", 0, 7,
         {"3", "f", "e", "s", "m", "null", "null", "N"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from GER_LOG_ERRO");
        EXPECT_TRUE(InsereLogErro(3, c.formulario, c.emessage, c.sql, c.mensagem, c.empresa,
                                  c.revenda, QStringLiteral("N")));
        EXPECT_EQ(LinhaLog(db), c.esperado);
    }
}

TEST(ConnMsgErroTexto, ComandoDoCaminhoDeFalha)
{
    EXPECT_EQ(SQLLogErroExecucao(0, "DATA", "it's", "select  1\n  from   X  ", "ExecutaDML", 1, 2),
              QStringLiteral("insert into GER_LOG_ERRO (USUARIO,    DTA_ERRO,   FORMULARIO, EMESSAGE,   "
                             "SQL,        MENSAGEM,   EMPRESA,    REVENDA,    KOVRA_DMS)   values (0,  "
                             "DATA,  'udmConexaoServer',  'it''s',  'select 1\n from X',  'Erro ao "
                             "executar a rotina [ExecutaDML]',  1,  2,  'N' )"));
}

TEST_F(ConnMsgErro, AvisoDeErroGravaALinhaEMostraADataDoArgumento)
{
    TClientDataSet cdsLogErro;
    cdsLogErro.setObjectName("cdsLogErro");
    cdsLogErro.SetProvider(conexao->Servidor()->dspSelRegistro);
    cdsLogErro.AfterPost = [](TDataSet *d) { PadraoAfterPost(d); };

    const double quando = rtl::EncodeDateTime(2024, 3, 15, 10, 20, 30, 0);
    QString formulario, data, memo, titulo;
    dialogs->Enqueue(ui::DialogAnswer::Form([&](QDialog &form) {
        titulo = form.windowTitle();
        formulario = form.findChild<QLabel *>("labFormulario")->text();
        data = form.findChild<QLabel *>("labDataErro")->text();
        memo = form.findChild<QPlainTextEdit *>("memoLog")->toPlainText();
        EXPECT_TRUE(form.findChild<QPlainTextEdit *>("memoLog")->isReadOnly());
        form.findChild<QPushButton *>("btnOk")->click();
        return form.result();
    }));

    MostraMsgErro(&cdsLogErro, "dmGeral", "Erro ao apagar configuração da grade.", "delete from X",
                  "lock conflict", 7, 1, 2, quando);

    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].kind, ui::DialogCallKind::Modal);
    EXPECT_EQ(dialogs->Calls()[0].value, QStringLiteral("frmMsgErro"));
    EXPECT_EQ(dialogs->Calls()[0].result, ui::mrOk);
    EXPECT_EQ(titulo, QStringLiteral("Aviso de Erro"));
    EXPECT_EQ(formulario, QStringLiteral("dmGeral"));
    EXPECT_EQ(data, QStringLiteral("15/03/2024 10:20:30"));
    EXPECT_EQ(memo, QStringLiteral("Erro ao apagar configuração da grade."));

    EXPECT_EQ(LinhaLog(db), (QStringList{"7", "dmGeral", "lock conflict", "delete from X",
                                         "Erro ao apagar configuração da grade.", "1", "2", "N"}));
    EXPECT_EQ(db.scalar("select DTA_ERRO from GER_LOG_ERRO").toDateTime(),
              QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
    EXPECT_EQ(frmMsgErro, nullptr);
}

TEST_F(ConnMsgErro, SemDatasetOAvisoNaoEMostrado)
{
    EXPECT_THROW(MostraMsgErro(nullptr, "f", "m", "", "", 0, 0, 0, 0), EDatabaseError);
    EXPECT_TRUE(dialogs->Calls().empty());
}

// Texts longer than their columns (a 61-character form name, a 5,000-
// character statement) are cut to the column: the row is still written by
// each of the three writers.
TEST_F(ConnMsgErro, TextosLongosSaoCortadosNaColunaEALinhaFica)
{
    const QString formulario = QString(61, u'F');
    const QString sql = QStringLiteral("select ") + QString(5000, u'x');
    const QString emessage = QString(5000, u'e');
    const QString mensagem = QString(500, u'm');
    const QStringList esperado = {"7",           formulario.left(60), emessage.left(4000), sql.left(4000),
                                  mensagem.left(400), "1",           "2",                 "N"};

    EXPECT_TRUE(InsereLogErro(7, formulario, emessage, sql, mensagem, 1, 2, QStringLiteral("NN")));
    EXPECT_EQ(LinhaLog(db), esperado);

    db.exec("delete from GER_LOG_ERRO");
    GravaPeloAviso(formulario, mensagem, sql, emessage);
    EXPECT_EQ(LinhaLog(db), esperado);

    // The failure path of the execution operations: the failed statement and
    // a routine name that makes the message longer than its column.
    db.exec("delete from GER_LOG_ERRO");
    EXPECT_FALSE(conexao->ExecutaDML(QStringLiteral("update NAO_EXISTE set X = '%1'").arg(QString(5000, u'y')), false));
    EXPECT_EQ(db.scalar("select count(*) from GER_LOG_ERRO").toInt(), 1);
    EXPECT_EQ(db.scalar("select char_length(SQL) from GER_LOG_ERRO").toInt(), 4000);
}

// The columns are windows-1252 (the database's character set): a text with
// characters the code page lacks would fail the whole row ("Cannot
// transliterate character between character sets"). Each of the three
// writers stores "?" for such a character (one for an emoji, two UTF-16
// units), keeps the ones the code page has ("€", "ç", "ã") and cuts after
// the replacement.
TEST_F(ConnMsgErro, TextosForaDoWindows1252ViramInterrogacaoEALinhaFica)
{
    const QString formulario = QStringLiteral("Ωmega 中文");
    const QString emessage = QStringLiteral("falhou: 😀 € ç");
    const QString sql = QStringLiteral("select 'Ωmega 中文' from X");
    const QString mensagem = QStringLiteral("Ωmega 中文 São Paulo ") + QString(400, u'ã');
    const QStringList esperado = {"7",
                                  QStringLiteral("?mega ??"),
                                  QStringLiteral("falhou: ? € ç"),
                                  QStringLiteral("select '?mega ?\?' from X"),
                                  (QStringLiteral("?mega ?? São Paulo ") + QString(400, u'ã')).left(400),
                                  "1",
                                  "2",
                                  "N"};

    EXPECT_TRUE(InsereLogErro(7, formulario, emessage, sql, mensagem, 1, 2, QStringLiteral("N")));
    EXPECT_EQ(LinhaLog(db), esperado);

    db.exec("delete from GER_LOG_ERRO");
    GravaPeloAviso(formulario, mensagem, sql, emessage);
    EXPECT_EQ(LinhaLog(db), esperado);

    // The failure path of the execution operations: the engine's message
    // names the unknown table, so both texts carry the characters.
    db.exec("delete from GER_LOG_ERRO");
    EXPECT_FALSE(conexao->ExecutaDML(QStringLiteral("update \"Ωmega中文\" set X = 'Ωmega 中文 😀'"), false));
    EXPECT_EQ(db.scalar("select SQL from GER_LOG_ERRO").toString(), QStringLiteral("update \"?mega??\" set X = '?mega ?? ?'"));
    EXPECT_TRUE(db.scalar("select EMESSAGE from GER_LOG_ERRO").toString().contains(QStringLiteral("?mega??")))
        << db.scalar("select EMESSAGE from GER_LOG_ERRO").toString().toStdString();
}
