// Shared pieces of the main form tests: the form opened as the program opens
// it, with the scripted dialog service answering, its controls found by
// objectName, a check chosen and run through them, and the modules the form
// created freed when the test ends; TesteFormCenario adds a private copy of
// the hand-built history (check_cenario.h) and the configuration files that
// point the program at it.
#pragma once

#include "check/Principal.h"
#include "check_cenario.h"
#include "framework/TerminaAplicacao.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class TesteFormPrincipal : public ::testing::Test
{
protected:
    void TearDown() override
    {
        frm.reset();
        LiberaModulos();
        SetAcaoTerminar({});
        ReiniciaTerminacao();
    }

    // Creates and shows the form as the program does, started from `bin`.
    TfrmPrincipal &AbreForm(const QString &bin)
    {
        TOpcoesPrincipal opcoes;
        opcoes.DonoModulos = &donos;
        opcoes.DiretorioPrograma = bin;
        frm = std::make_unique<TfrmPrincipal>(nullptr, opcoes);
        frm->show();
        return *frm;
    }

    template <typename T>
    T *Controle(const char *nome)
    {
        T *c = frm->findChild<T *>(QLatin1String(nome));
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }

    // Types the choice and presses "Executar", without waiting.
    void Escolhe(const QString &empresa, const QString &revenda, const QDate &mes, int tipo, bool salvarSQL = false)
    {
        Controle<QLineEdit>("edtEmpresa")->setText(empresa);
        Controle<QLineEdit>("edtRevenda")->setText(revenda);
        Controle<QDateEdit>("dtpMesAnterior")->setDate(mes);
        Controle<QRadioButton>(tipo == 1 ? "rgTipo1" : "rgTipo0")->setChecked(true);
        Controle<QCheckBox>("chkSalvarSQL")->setChecked(salvarSQL);
    }
    // Types the choice, presses "Executar" and lets the event loop run until
    // the check's result or message is on the screen (the statement runs on
    // a worker).
    void Executa(const QString &empresa, const QString &revenda, const QDate &mes, int tipo, bool salvarSQL = false)
    {
        Escolhe(empresa, revenda, mes, tipo, salvarSQL);
        Controle<QPushButton>("btnExecutar")->click();
        AguardaVerificacao();
    }
    void AguardaVerificacao()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !frm->VerificacaoEmAndamento(); }, 120000))
            << "the check did not end";
    }

    QObject donos;
    std::shared_ptr<ui::ScriptedDialogService> dialogs = std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService usoDialogos{dialogs};
    std::unique_ptr<TfrmPrincipal> frm;
};

// The form over a private copy of the hand-built history: <dir>/bin holds
// meridan.ini naming <dir>/servidor, whose conexao.dat names the copy; the
// current folder is <dir>/trabalho (the SQL logs land there) until the test
// ends, and "now" is 31/01/2024 14:25:01.123.
class TesteFormCenario : public TesteFormPrincipal
{
protected:
    void SetUp() override
    {
        cenario::Carrega(db);
        db.exec(QStringLiteral("insert into GER_DBVERSAO (VERSAO) values ('1.0')"));
        ReiniciaTerminacao();
        SetAcaoTerminar([] {});

        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Bin()));
        ASSERT_TRUE(QDir().mkpath(Servidor()));
        ASSERT_TRUE(QDir().mkpath(Trabalho()));
        GravaArquivo(Bin() + QStringLiteral("/meridan.ini"), Servidor().toLocal8Bit() + "\r\n");
        EscreveConexao(db.path());
        diretorioAnterior = QDir::currentPath();
        QDir::setCurrent(Trabalho());
    }

    void TearDown() override
    {
        TesteFormPrincipal::TearDown();
        QDir::setCurrent(diretorioAnterior);
    }

    QString Bin() const { return dir.path() + QStringLiteral("/bin"); }
    QString Servidor() const { return dir.path() + QStringLiteral("/servidor"); }
    QString Trabalho() const { return dir.path() + QStringLiteral("/trabalho"); }
    void EscreveConexao(const QString &banco)
    {
        GravaArquivo(Servidor() + QStringLiteral("/conexao.dat"),
                     "[BANCODADOS]=INTERBASE\r\n[DATABASE]=" + banco.toLocal8Bit() + "\r\n");
    }
    static void GravaArquivo(const QString &nome, const QByteArray &conteudo)
    {
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << nome.toStdString();
        f.write(conteudo);
    }

    // Creates and shows the form as the program does.
    TfrmPrincipal &Abre() { return AbreForm(Bin()); }

    TestDatabase db;
    QTemporaryDir dir;
    QString diretorioAnterior;
    rtl::ScopedClock relogio{std::make_shared<rtl::FixedClock>(rtl::EncodeDateTime(2024, 1, 31, 14, 25, 1, 123))};
};
