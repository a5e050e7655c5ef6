// The main form driven offscreen through its widgets (found by objectName),
// started from configuration files that point at a private Firebird copy of
// the hand-built history (check_cenario.h), with the scripted dialog service
// answering and the clock fixed at 31/01/2024 14:25:01.123.
#include "check/ComandosVerificacao.h"
#include "check/Principal.h"
#include "check_cenario.h"
#include "check_form_apoio.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/BrevikUtilsTexto.h"
#include "framework/TerminaAplicacao.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/FirebirdTempoConexao.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/PortaLivre.h"
#include "support/VariavelLocal.h"
#include "check_mensagens.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kRevenda199 = QStringLiteral("Revenda 1.99 não existe na base de dados!");
const QString kPreencha = QStringLiteral("Preencha os campos de Empresa e Revenda!");

} // namespace

class CheckPrincipal : public TesteFormCenario
{
protected:
    bool ResultadoVisivel()
    {
        auto *pgc = Controle<QTabWidget>("pgcGeral");
        return pgc->isTabVisible(pgc->indexOf(Controle<QWidget>("tstResultado")));
    }
    QWidget *PaginaAtual() { return Controle<QTabWidget>("pgcGeral")->currentWidget(); }

    // The grid's columns: field name, caption.
    QList<QPair<QString, QString>> Colunas()
    {
        QList<QPair<QString, QString>> c;
        auto *view = frm->gdrResultado;
        for (int i = 0; i < view->ColumnCount(); ++i)
            c << qMakePair(view->Columns(i)->FieldName(), view->Columns(i)->Caption());
        return c;
    }
};

TEST_F(CheckPrincipal, StartsConnectedOnTheSelectionPage)
{
    Abre();
    EXPECT_TRUE(dialogs->Calls().empty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(ApplicationTerminated());
    ASSERT_NE(dmConexao, nullptr);
    EXPECT_TRUE(dmConexao->SQLConnection->Connected());
    EXPECT_EQ(Aplicacao->BancoDados(), QStringLiteral("INTERBASE"));
    EXPECT_EQ(Aplicacao->Usuario(), 0);

    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Verificação de divergências na Composição Diária do Estoque"));
    EXPECT_EQ(PaginaAtual(), Controle<QWidget>("tstSelecao"));
    EXPECT_FALSE(ResultadoVisivel());
    EXPECT_EQ(Controle<QLineEdit>("edtEmpresa")->maxLength(), 2);
    EXPECT_EQ(Controle<QDateEdit>("dtpMesAnterior")->displayFormat(), QStringLiteral("MM/yyyy"));
    EXPECT_FALSE(Controle<QDateEdit>("dtpMesSeguinte")->isEnabled());
    EXPECT_TRUE(Controle<QRadioButton>("rgTipo0")->isChecked());
    // "Now" is January 2024.
    EXPECT_EQ(Controle<QDateEdit>("dtpMesAnterior")->date(), QDate(2024, 1, 31));
    EXPECT_EQ(Controle<QDateEdit>("dtpMesSeguinte")->date(), QDate(2024, 2, 29));
    // The first digits typed go to the company.
    EXPECT_EQ(frm->focusWidget(), Controle<QLineEdit>("edtEmpresa"));
}

TEST_F(CheckPrincipal, NextMonthFollowsTheCheckedMonth)
{
    Abre();
    const struct {
        QDate anterior, seguinte;
    } casos[] = {
        {QDate(2023, 12, 1), QDate(2024, 1, 1)},
        {QDate(2024, 1, 31), QDate(2024, 2, 29)},
        {QDate(2025, 3, 15), QDate(2025, 4, 15)},
    };
    for (const auto &c : casos) {
        Controle<QDateEdit>("dtpMesAnterior")->setDate(c.anterior);
        EXPECT_EQ(Controle<QDateEdit>("dtpMesSeguinte")->date(), c.seguinte) << c.anterior.toString().toStdString();
    }
}

TEST_F(CheckPrincipal, TypedMonthReplacesThePartClicked)
{
    // A click on the month or the year selects it, so the digits typed
    // replace it instead of being refused in front of the old ones.
    Abre();
    auto *mes = Controle<QDateEdit>("dtpMesAnterior");
    mes->setDate(QDate(2026, 12, 13));
    QTest::mouseClick(mes->findChild<QLineEdit *>(), Qt::LeftButton, {}, QPoint(4, mes->height() / 2));
    QTest::keyClicks(mes, QStringLiteral("032025"));
    EXPECT_EQ(mes->date(), QDate(2025, 3, 13));
    EXPECT_EQ(Controle<QDateEdit>("dtpMesSeguinte")->date(), QDate(2025, 4, 13));

    // A click on the year, then four digits.
    QTest::mouseClick(mes->findChild<QLineEdit *>(), Qt::LeftButton, {},
                      QPoint(mes->findChild<QLineEdit *>()->width() / 2, mes->height() / 2));
    QTest::keyClicks(mes, QStringLiteral("2023"));
    EXPECT_EQ(mes->date(), QDate(2023, 3, 13));
}

TEST_F(CheckPrincipal, MissingOrUnknownCompanyAndDealershipStopBeforeTheCheck)
{
    Abre();
    const struct {
        const char *empresa, *revenda;
        QString mensagem;
    } casos[] = {
        {"1", "", kPreencha},
        {"", "1", kPreencha},
        {"", "", kPreencha},
        {"1", "99", kRevenda199},
        {"3", "1", QStringLiteral("Revenda 3.1 não existe na base de dados!")},
        // Texts that are not numbers (set past the edit's filter) are never
        // written into SQL.
        {"1", "1;", QStringLiteral("Revenda 1.1; não existe na base de dados!")},
        {"1'", "1", QStringLiteral("Revenda 1'.1 não existe na base de dados!")},
        {" 1", "1", QStringLiteral("Revenda  1.1 não existe na base de dados!")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.empresa) + "/" + c.revenda);
        dialogs->Clear();
        Executa(QLatin1String(c.empresa), QLatin1String(c.revenda), QDate(2025, 3, 1), 0, true);
        ASSERT_EQ(dialogs->Calls().size(), 1u) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs->Last().text, c.mensagem);
        EXPECT_EQ(dialogs->Last().type, ui::mtWarning);
        EXPECT_EQ(dialogs->Last().buttons, ui::TMsgDlgButtons(ui::mbOK));
        // Nothing ran: no SQL log, no result, the page stays.
        EXPECT_TRUE(QDir(Trabalho()).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(frm->ResultadoConsulta(), nullptr);
        EXPECT_FALSE(ResultadoVisivel());
    }
}

TEST_F(CheckPrincipal, EditsTakeAtMostTwoDigits)
{
    Abre();
    auto *edt = Controle<QLineEdit>("edtRevenda");
    edt->setFocus();
    QTest::keyClicks(edt, QStringLiteral("a1;2 34"));
    EXPECT_EQ(edt->text(), QStringLiteral("12"));
}

TEST_F(CheckPrincipal, ACheckWithoutRowsLeavesTabsAndSizeAlone)
{
    Abre();
    const QSize tamanho = frm->size();
    Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2024, 12, 1), 0);
    EXPECT_EQ(dialogs->Messages(), QStringList{kSemDivergencias});
    EXPECT_EQ(dialogs->Last().type, ui::mtInformation);
    EXPECT_FALSE(ResultadoVisivel());
    EXPECT_EQ(PaginaAtual(), Controle<QWidget>("tstSelecao"));
    EXPECT_EQ(frm->size(), tamanho);
}

TEST_F(CheckPrincipal, RowsOpenTheResultSizedForTheKindOfCheck)
{
    Abre();
    const struct {
        int tipo;
        QSize tamanho;
        const QStringList &colunas;
        const cenario::Linhas &linhas;
    } casos[] = {
        {0, QSize(450, 400), cenario::ColunasQuantidades(), cenario::QuantidadesMarco2025()},
        {1, QSize(888, 400), cenario::ColunasCusto(), cenario::CustoMarco2025()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        dialogs->Clear();
        Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), c.tipo);
        EXPECT_TRUE(dialogs->Calls().empty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(ResultadoVisivel());
        EXPECT_EQ(PaginaAtual(), Controle<QWidget>("tstResultado"));
        EXPECT_EQ(frm->size(), c.tamanho);

        // One column per field of the statement, in order, captioned by name.
        QList<QPair<QString, QString>> esperadas;
        for (const QString &campo : c.colunas)
            esperadas << qMakePair(campo, campo);
        EXPECT_EQ(Colunas(), esperadas);
        for (int i = 0; i < frm->gdrResultado->ColumnCount(); ++i)
            EXPECT_FALSE(frm->gdrResultado->Columns(i)->Editing());
        EXPECT_EQ(frm->gdrResultado->DataSet(), frm->ResultadoConsulta());
        EXPECT_EQ(frm->gdrResultado->RecordCount(), int(c.linhas.size()));
        EXPECT_EQ(frm->cxdbgrdResultado->SQLConnection(), dmConexao->SQLConnection);

        // Back to the selection: result hidden, 450 x 200.
        Controle<QTabWidget>("pgcGeral")->setCurrentWidget(Controle<QWidget>("tstSelecao"));
        EXPECT_FALSE(ResultadoVisivel());
        EXPECT_EQ(frm->size(), QSize(450, 200));
    }
}

TEST_F(CheckPrincipal, SavesTheStatementAsOneLogLine)
{
    Abre();
    Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 1, true);
    const QStringList arquivos = QDir(Trabalho()).entryList(QDir::Files);
    ASSERT_EQ(arquivos, QStringList{QStringLiteral("SQL_Stoqval_20240131_142501.123.log")});
    QFile f(Trabalho() + QLatin1Char('/') + arquivos.first());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString conteudo = QString::fromLatin1(f.readAll());
    const QStringList linhas = conteudo.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 1);
    const QString sql = MontaSQLCusto(MontaValoresVerificacao(
        QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("INTERBASE"), rtl::EncodeDate(2025, 3, 1),
        rtl::EncodeDate(2025, 4, 1)));
    EXPECT_EQ(linhas.first(), QStringLiteral("[31/01/2024] [14:25:01] : ") + RemoveEspacosDuplos(sql, true));
    EXPECT_FALSE(linhas.first().contains(QStringLiteral("  ")));
}

// A statement that fails is reported with the engine's text, and the result
// of the check before it is not shown again as if it were the new one.
TEST_F(CheckPrincipal, AFailedCheckIsReportedAndShowsNoOldResult)
{
    Abre();
    Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 0);
    ASSERT_TRUE(ResultadoVisivel());
    ASSERT_NE(frm->ResultadoConsulta(), nullptr);
    Controle<QTabWidget>("pgcGeral")->setCurrentWidget(Controle<QWidget>("tstSelecao"));

    // The opening balances go away under the program's feet.
    QString erro;
    ASSERT_TRUE(db.tryExec(QStringLiteral("drop table PEC_ESTOQUEINICIAL"), &erro)) << erro.toStdString();

    dialogs->Clear();
    Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 1);
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Last().type, ui::mtError);
    EXPECT_TRUE(dialogs->Last().text.startsWith(QStringLiteral("Erro ao realizar consulta - ")));
    EXPECT_TRUE(dialogs->Last().text.contains(QStringLiteral("PEC_ESTOQUEINICIAL"))) << dialogs->Last().text.toStdString();
    EXPECT_FALSE(ResultadoVisivel());
    EXPECT_EQ(PaginaAtual(), Controle<QWidget>("tstSelecao"));
    EXPECT_EQ(frm->size(), QSize(450, 200));
    // The columns still are those of the check that worked.
    EXPECT_EQ(frm->gdrResultado->ColumnCount(), cenario::ColunasQuantidades().size());
}

// The same when the engine fails while the rows are fetched (the month's
// sum of dealership 3 overflows), not when the statement is prepared.
// An error lost in the fetch would read as an empty result and say
// "Não há divergências no período informado!".
TEST_F(CheckPrincipal, AFailureWhileFetchingIsReportedToo)
{
    db.load({QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 3)"),
             QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE) values (1, 3, 1001)"),
             QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                            "TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, FATOPERACAO, STATUS) values (1, 3, 1, '1', "
                            "'E10', 1, '2025-03-10 10:00', 3001, 'F')"),
             QStringLiteral("execute block as declare i integer = 0; begin while (i < 10000) do begin "
                            "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                            "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_CUSTO_MEDIO, CALCULADO) "
                            "values (1, 3, 1, '1', 'E10', 1, :i, 1001, 1, 9999999999999.99, 'F'); i = i + 1; end end")});
    Abre();
    Executa(QStringLiteral("1"), QStringLiteral("3"), QDate(2025, 3, 1), 0);
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Last().type, ui::mtError) << dialogs->Last().text.toStdString();
    EXPECT_TRUE(dialogs->Last().text.startsWith(QStringLiteral("Erro ao realizar consulta - ")));
    EXPECT_FALSE(ResultadoVisivel());
}

TEST_F(CheckPrincipal, ClosingFreesTheResult)
{
    Abre();
    Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 0);
    ASSERT_NE(frm->ResultadoConsulta(), nullptr);
    frm->close();
    EXPECT_EQ(frm->ResultadoConsulta(), nullptr);
    EXPECT_EQ(frm->gdrResultado->DataSet(), nullptr);
}

// Without its configuration the form stays open unconnected, and its check
// says that there is no database connection and where the configuration is
// looked for, not that an existing dealership is missing.
TEST_F(CheckPrincipal, WithoutConfigurationTheFormStaysOpenUnconnected)
{
    const struct
    {
        const char *nome;
        const char *arquivo; // removed before the form opens
        QString onde;
    } casos[] = {
        {"sem meridan.ini", "/bin/meridan.ini", QStringLiteral("conexao.dat da pasta indicada em ") + Bin() + QStringLiteral("/meridan.ini")},
        {"sem conexao.dat", "/servidor/conexao.dat", Servidor() + QStringLiteral("/conexao.dat")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        GravaArquivo(Bin() + QStringLiteral("/meridan.ini"), Servidor().toLocal8Bit() + "\r\n");
        EscreveConexao(db.path());
        QFile::remove(dir.path() + QLatin1String(c.arquivo));
        dialogs->Clear();
        dialogs->Enqueue(ui::DialogAnswer::Cancel()); // the server-folder question, when asked
        Abre();
        EXPECT_FALSE(ApplicationTerminated());
        EXPECT_FALSE(dmConexao->SQLConnection->Connected());
        EXPECT_TRUE(frm->isVisible());

        dialogs->Clear();
        Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 0);
        EXPECT_EQ(dialogs->Messages(),
                  QStringList{QStringLiteral("Sem conexão com o banco de dados: a configuração da conexão é procurada em [") + c.onde
                              + QStringLiteral("].")});
        frm.reset();
        LiberaModulos();
    }
}

// The texts of the windows named `nome` as they are shown.
struct ObservaJanela : QObject
{
    explicit ObservaJanela(const char *nome) : nome(QLatin1String(nome)) { qApp->installEventFilter(this); }
    ~ObservaJanela() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *alvo, QEvent *e) override
    {
        if (e->type() == QEvent::Show && alvo->objectName() == nome)
            if (auto *rotulo = qobject_cast<QLabel *>(alvo))
                textos << rotulo->text();
        return false;
    }
    QString nome;
    QStringList textos;
};

// The scripted answers, noting for each box whether a window named `nome`
// was on the screen when the box was asked for.
struct DialogosObservaJanela : ui::ScriptedDialogService
{
    explicit DialogosObservaJanela(const char *nome) : nome(QLatin1String(nome)) {}
    int ExecuteMessage(const ui::MessageRequest &request) override
    {
        bool aberta = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            aberta = aberta || (w->objectName() == nome && w->isVisible());
        janelaAberta << aberta;
        return ScriptedDialogService::ExecuteMessage(request);
    }
    QString nome;
    QList<bool> janelaAberta;
};

namespace {

// The last line of the run's Log.txt (each test program logs into a folder
// of its own), where a failed start-up writes its cause.
QString UltimaLinhaDoLog()
{
    QFile f(PastaLog() + QStringLiteral("/Log.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return linhas.isEmpty() ? QString() : linhas.last();
}

} // namespace

// A server that does not answer: start-up shows that it is connecting (a
// window naming the database) and gives up once, after the time limit,
// although it tries two drivers: the first try waits the whole limit and the
// second is not made, so the user waits the limit the README gives, not twice
// and not less (a lower bound only: a slow machine may take longer). The
// window is gone when the error box opens. The log says the server did not
// answer in time, not the engine's "connection rejected by remote
// interface", which reads as a refused login.
TEST_F(CheckPrincipal, AServerThatDoesNotAnswerIsGivenUpOnceWithinTheLimit)
{
    PortaMuda muda;
    const VariavelLocal tempo("DMS_TEMPO_CONEXAO_BANCO", "2");
    const QString banco = QStringLiteral("127.0.0.1/%1:/dados/dms.fdb").arg(muda.porta);
    EscreveConexao(banco);
    const ObservaJanela aviso("frmConectando");
    auto caixas = std::make_shared<DialogosObservaJanela>("frmConectando");
    const ui::ScopedDialogService usoCaixas(caixas);
    const int antes = TempoConexaoFirebird::ConexoesAjustadas();
    QElapsedTimer relogio;
    relogio.start();
    Abre();
    EXPECT_GE(relogio.elapsed(), 2000);
    EXPECT_TRUE(ApplicationTerminated());
    EXPECT_EQ(TempoConexaoFirebird::ConexoesAjustadas(), antes + 1) << "one attachment waited for the server";
    EXPECT_EQ(caixas->Messages(), QStringList{QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.")});
    EXPECT_EQ(caixas->janelaAberta, QList<bool>{false}) << "the waiting window was still open behind the box";
    EXPECT_EQ(aviso.textos, QStringList{QStringLiteral("Conectando ao banco de dados [") + banco + QStringLiteral("]...")});
    EXPECT_TRUE(UltimaLinhaDoLog().endsWith(
        QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados: o servidor do banco de dados não "
                       "respondeu dentro do limite de 2 s (DMS_TEMPO_CONEXAO_BANCO).")))
        << UltimaLinhaDoLog().toStdString();
}

// A database that answers with a refusal: the log keeps the engine's cause of
// each try.
TEST_F(CheckPrincipal, AnUnreachableDatabaseEndsTheProgram)
{
    EscreveConexao(db.path() + QStringLiteral(".nao-existe.fdb"));
    Abre();
    EXPECT_TRUE(ApplicationTerminated());
    EXPECT_TRUE(dialogs->Messages().contains(QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.")))
        << dialogs->Messages().join(QLatin1Char('|')).toStdString();
    const QString log = UltimaLinhaDoLog();
    EXPECT_TRUE(log.contains(QStringLiteral(".nao-existe.fdb"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("não respondeu"))) << log.toStdString();
}

// The dealership query itself fails (its table is gone): the user reads the
// failure and its cause, not that the dealership does not exist.
TEST_F(CheckPrincipal, AFailedDealershipQueryIsAnErrorNotAMissingDealership)
{
    Abre();
    QString erro;
    ASSERT_TRUE(db.tryExec(QStringLiteral("drop table GER_REVENDA"), &erro)) << erro.toStdString();
    dialogs->Clear();
    Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 0);
    ASSERT_EQ(dialogs->Calls().size(), 1u) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs->Last().type, ui::mtError);
    EXPECT_TRUE(dialogs->Last().text.startsWith(QStringLiteral("Erro ao realizar consulta - ")))
        << dialogs->Last().text.toStdString();
    EXPECT_TRUE(dialogs->Last().text.contains(QStringLiteral("GER_REVENDA"))) << dialogs->Last().text.toStdString();
    EXPECT_FALSE(ResultadoVisivel());
}

// The opening balances of the check read through a procedure that first
// updates a row of TRAVA_TESTE in a transaction of its own: while the test
// holds that row in its own open transaction, the check's statement waits
// for it inside the engine, as long as the test wants and no longer.
void TornaVerificacaoBloqueavel(TestDatabase &db)
{
    db.load({QStringLiteral("create table TRAVA_TESTE (ID integer not null primary key, N integer)"),
             QStringLiteral("insert into TRAVA_TESTE (ID, N) values (1, 0)"),
             QStringLiteral("create table PEC_ESTOQUEINICIAL_DADOS (ANO integer, EMPRESA integer, ITEM_ESTOQUE "
                            "integer, MES integer, QTD_CONTABIL numeric(15,4), REVENDA integer, VAL_ESTOQUE "
                            "numeric(15,2))"),
             QStringLiteral("insert into PEC_ESTOQUEINICIAL_DADOS select ANO, EMPRESA, ITEM_ESTOQUE, MES, "
                            "QTD_CONTABIL, REVENDA, VAL_ESTOQUE from PEC_ESTOQUEINICIAL"),
             QStringLiteral("drop table PEC_ESTOQUEINICIAL"),
             QStringLiteral("create procedure ESTOQUE_INICIAL_APOS_TRAVA returns (ANO integer, EMPRESA integer, "
                            "ITEM_ESTOQUE integer, MES integer, QTD_CONTABIL numeric(15,4), REVENDA integer, "
                            "VAL_ESTOQUE numeric(15,2)) as begin "
                            "in autonomous transaction do update TRAVA_TESTE set N = N + 1 where ID = 1; "
                            "for select ANO, EMPRESA, ITEM_ESTOQUE, MES, QTD_CONTABIL, REVENDA, VAL_ESTOQUE "
                            "from PEC_ESTOQUEINICIAL_DADOS into :ANO, :EMPRESA, :ITEM_ESTOQUE, :MES, :QTD_CONTABIL, "
                            ":REVENDA, :VAL_ESTOQUE do suspend; end"),
             QStringLiteral("create view PEC_ESTOQUEINICIAL as select * from ESTOQUE_INICIAL_APOS_TRAVA")});
}

// Holds the row the check's statement waits for, from its construction until
// Solta() or the end of the test: on every exit the statement is let go, or
// the form's end would wait for it forever.
struct TravaVerificacao
{
    explicit TravaVerificacao(TestDatabase &db)
    {
        TornaVerificacaoBloqueavel(db);
        conexao = db.database();
        segura = conexao.transaction();
        QSqlQuery update(conexao);
        segura = segura && update.exec(QStringLiteral("update TRAVA_TESTE set N = N + 1 where ID = 1"));
    }
    ~TravaVerificacao() { Solta(); }
    void Solta()
    {
        if (conexao.isOpen())
            conexao.rollback();
    }

    QSqlDatabase conexao;
    bool segura = false;
};

// While the statement runs, the window lives: a zero-time timer fires, the
// form paints, "Processando..." is up and the button refuses a second click,
// which starts no second check, neither then nor once the first has ended.
TEST_F(CheckPrincipal, TheWindowLivesWhileTheStatementRunsAndRefusesASecondCheck)
{
    TravaVerificacao trava(db);
    ASSERT_TRUE(trava.segura);

    Abre();
    Escolhe(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 0);
    auto *botao = Controle<QPushButton>("btnExecutar");
    dialogs->Clear();
    botao->click();
    ASSERT_TRUE(frm->VerificacaoEmAndamento());

    bool disparou = false;
    QTimer::singleShot(0, frm.get(), [&] { disparou = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return disparou; }, 10000));
    struct ContaPinturas : QObject
    {
        int n = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            n += e->type() == QEvent::Paint;
            return false;
        }
    } pinturas;
    frm->installEventFilter(&pinturas);
    frm->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pinturas.n > 0; }, 10000));
    frm->removeEventFilter(&pinturas);

    EXPECT_TRUE(frm->VerificacaoEmAndamento());
    EXPECT_TRUE(Controle<QLabel>("lblProcessando")->isVisible());
    EXPECT_FALSE(botao->isEnabled());
    QTest::mouseClick(botao, Qt::LeftButton);
    botao->click();
    QTest::qWait(50);
    // Code of this thread that finds the connection closed (it is lent) and
    // opens it is refused, instead of replacing the connection the statement
    // runs on.
    EXPECT_THROW(dmConexao->SQLConnection->Open(), std::exception);
    EXPECT_TRUE(dialogs->Calls().empty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(ResultadoVisivel());

    trava.Solta();
    AguardaVerificacao();
    EXPECT_TRUE(dialogs->Calls().empty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ResultadoVisivel());
    EXPECT_EQ(frm->gdrResultado->RecordCount(), int(cenario::QuantidadesMarco2025().size()));
    EXPECT_TRUE(botao->isEnabled());
    EXPECT_FALSE(Controle<QLabel>("lblProcessando")->isVisible());

    // Nothing was queued behind it: the statement ran once.
    QTest::qWait(50);
    EXPECT_FALSE(frm->VerificacaoEmAndamento());
    QSqlQuery n(db.database());
    ASSERT_TRUE(n.exec(QStringLiteral("select N from TRAVA_TESTE where ID = 1")) && n.next());
    const int execucoes = n.value(0).toInt();
    EXPECT_GE(execucoes, 1);
    dialogs->Clear();
    Controle<QTabWidget>("pgcGeral")->setCurrentWidget(Controle<QWidget>("tstSelecao"));
    Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 0);
    ASSERT_TRUE(n.exec(QStringLiteral("select N from TRAVA_TESTE where ID = 1")) && n.next());
    EXPECT_EQ(n.value(0).toInt(), 2 * execucoes) << "a click made while the first check ran was run later";
}

// A statement that keeps the connection is waited for when the form goes
// away: nothing of it is shown, and the modules are freed after it ended.
TEST_F(CheckPrincipal, ClosingDuringACheckWaitsForItsStatement)
{
    TravaVerificacao trava(db);
    ASSERT_TRUE(trava.segura);

    Abre();
    Escolhe(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 0);
    dialogs->Clear();
    Controle<QPushButton>("btnExecutar")->click();
    ASSERT_TRUE(frm->VerificacaoEmAndamento());
    // The session timer's turn comes while the connection is lent: it is
    // skipped, instead of running on a connection another thread is using.
    EXPECT_NO_THROW(dmConexao->Servidor()->tmrSessoesTimer());
    EXPECT_TRUE(frm->VerificacaoEmAndamento());

    // Let go, and the form freed at once: its end waits for the statement.
    trava.Solta();
    frm.reset();
    EXPECT_TRUE(dialogs->Calls().empty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
    ASSERT_NE(dmConexao, nullptr);
    EXPECT_FALSE(dmConexao->SQLConnection->Emprestada());
    EXPECT_TRUE(dmConexao->SQLConnection->Connected());
}

// The window grown for the Custo result does not leave the screen, even
// when the user had moved it to the bottom-right corner.
TEST_F(CheckPrincipal, TheGrownWindowStaysWithinTheAvailableArea)
{
    Abre();
    const QRect area = frm->screen()->availableGeometry();
    frm->move(area.right() - frm->frameGeometry().width(), area.bottom() - frm->frameGeometry().height());
    Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 1);
    ASSERT_EQ(frm->size(), QSize(888, 400));
    const QRect quadro = frm->frameGeometry();
    EXPECT_GE(quadro.left(), area.left());
    EXPECT_GE(quadro.top(), area.top());
    if (quadro.width() <= area.width()) {
        EXPECT_LE(quadro.right(), area.right());
    }
    if (quadro.height() <= area.height()) {
        EXPECT_LE(quadro.bottom(), area.bottom());
    }
}
