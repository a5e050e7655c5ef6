// Shared pieces of the component tests: the scripted dialog service fixture,
// typed keys, a small result dataset, a form holding a grid with one table
// view built from the dataset's fields (as the main form builds its result),
// a connection to a test database and the text of a printed PDF.
#pragma once

#include "components/cxDBGridBrevik.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace gridteste {

// The scripted dialog service answers every dialog from the test's start to
// its very end, after the fixture's own members are gone.
class ComDialogos : public ::testing::Test
{
protected:
    std::shared_ptr<ui::ScriptedDialogService> dialogos = std::make_shared<ui::ScriptedDialogService>();

private:
    ui::ScopedDialogService m_uso{dialogos};
};

// One key pressed and released on `w`.
inline void Tecla(QWidget *w, int tecla, const QString &texto = QString())
{
    QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &release);
}

// `texto` typed key by key on `w` (digits, comma and minus by their own keys).
inline void Digita(QWidget *w, const QString &texto)
{
    for (QChar c : texto) {
        int tecla = Qt::Key_A;
        if (c.isDigit())
            tecla = Qt::Key_0 + c.digitValue();
        else if (c == QLatin1Char(','))
            tecla = Qt::Key_Comma;
        else if (c == QLatin1Char('-'))
            tecla = Qt::Key_Minus;
        Tecla(w, tecla, QString(c));
    }
}

// EMPRESA, ITEM_ESTOQUE_PUB, QUANTIDADE, VALOR with `linhas` rows.
inline std::unique_ptr<TClientDataSet> CriaResultado(QObject *dono, int linhas = 4)
{
    auto cds = std::make_unique<TClientDataSet>(dono);
    cds->setObjectName(QStringLiteral("cdsPvConsulta"));
    cds->FieldDefs().Add(QStringLiteral("EMPRESA"), ftInteger);
    cds->FieldDefs().Add(QStringLiteral("ITEM_ESTOQUE_PUB"), ftString, 20);
    cds->FieldDefs().Add(QStringLiteral("QUANTIDADE"), ftFloat);
    cds->FieldDefs().Add(QStringLiteral("VALOR"), ftFloat);
    cds->CreateDataSet();
    for (int i = 0; i < linhas; ++i)
        cds->AppendRecord({1, QStringLiteral("PECA-%1").arg(i + 1), double(i) - 1.5, 10.0 * (i + 1)});
    cds->First();
    return cds;
}

// A form "frmPrincipal" with the grid "cxdbgrdResultado" and its table view
// "gdrResultado", one column per field of the dataset.
struct FormGrade
{
    std::unique_ptr<QWidget> form;
    TcxDBGridBrevik *grade = nullptr;
    TcxGridDBTableView *view = nullptr;

    explicit FormGrade(TDataSet *ds, const QString &nomeForm = QStringLiteral("frmPrincipal"))
        : form(std::make_unique<QWidget>())
    {
        form->setObjectName(nomeForm);
        form->resize(600, 300);
        grade = new TcxDBGridBrevik(form.get(), QStringLiteral("cxdbgrdResultado"));
        grade->setGeometry(0, 0, 600, 260);
        view = grade->CreateTableView(QStringLiteral("gdrResultado"));
        grade->CreateLevel(QStringLiteral("gdrlwResultado"), view);
        if (ds) {
            for (TField *f : ds->Fields()) {
                auto *c = view->CreateColumn(f->FieldName());
                c->SetFieldName(f->FieldName());
                c->SetCaption(f->FieldName());
                c->SetEditing(false);
            }
            view->ApplyBestFit();
            view->SetDataSet(ds);
        }
        // Layout operations look up the form by the grid's window.
        grade->NomeFormPai.clear();
    }
};

// A connection of the data layer on a private test database.
struct Banco
{
    TestDatabase db;
    std::unique_ptr<TSQLConnection> conexao;
    Banco()
        : conexao(std::make_unique<TSQLConnection>())
    {
        conexao->setObjectName(QStringLiteral("SQLConnection"));
        conexao->UseDatabase(db.database());
    }
    // A grid form over `ds` whose layouts are kept in this database.
    std::unique_ptr<FormGrade> NovaForm(TDataSet *ds, const QString &nomeForm = QStringLiteral("frmPrincipal"))
    {
        auto form = std::make_unique<FormGrade>(ds, nomeForm);
        form->grade->SetSQLConnection(conexao.get());
        return form;
    }
};

// The text of a PDF laid out as printed (pdftotext -layout).
inline QString TextoPDF(const QString &arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace gridteste
