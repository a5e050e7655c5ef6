// Shared pieces of the main form tests: the form opened as the program opens
// it, with the scripted dialog service answering, its controls found by
// objectName, a check chosen and run through them, and the modules the form
// created freed when the test ends.
#pragma once

#include "check/Principal.h"
#include "framework/TerminaAplicacao.h"
#include "platform/ui/ScriptedDialogService.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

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

    // Types the choice and presses "Executar".
    void Executa(const QString &empresa, const QString &revenda, const QDate &mes, int tipo, bool salvarSQL = false)
    {
        Controle<QLineEdit>("edtEmpresa")->setText(empresa);
        Controle<QLineEdit>("edtRevenda")->setText(revenda);
        Controle<QDateEdit>("dtpMesAnterior")->setDate(mes);
        Controle<QRadioButton>(tipo == 1 ? "rgTipo1" : "rgTipo0")->setChecked(true);
        Controle<QCheckBox>("chkSalvarSQL")->setChecked(salvarSQL);
        Controle<QPushButton>("btnExecutar")->click();
    }

    QObject donos;
    std::shared_ptr<ui::ScriptedDialogService> dialogs = std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService usoDialogos{dialogs};
    std::unique_ptr<TfrmPrincipal> frm;
};
