// The standard client-dataset handlers and the reconcile-error dialog, driven
// through the scripted dialog service on a Firebird test database.
#include "frame_apoio.h"
#include "framework/ReconcileError.h"
#include "platform/ui/ScriptedDialogService.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QLabel>

using frame::BancoDeTeste;
using frame::ContextoDeTeste;
using frame::ServidorDeTeste;

namespace {

// What the dialog showed.
struct Tela
{
    // Texts of the dialog's title, update-type label and error box.
    QString titulo, tipo, mensagem;
    QStringList colunas;
    QList<QStringList> linhas;
    // States of the ConflictsOnly and ChangedOnly check boxes as the dialog showed them.
    bool conflitosHabilitado = false, conflitosMarcado = false, modificadosHabilitado = false;
    bool grupoVisivel = true;
    // Texts of the ActionGroup radio buttons, in the order findChildren returns them; the tests
    // compare this order.
    QStringList acoes;
};

// Reads every widget by object name and dereferences the result at once, so each named widget must
// exist in the dialog. The grid is read with the filters as they stand at that moment.
Tela LeTela(QDialog &d)
{
    Tela t;
    t.titulo = d.windowTitle();
    t.tipo = d.findChild<QLabel *>(QStringLiteral("UpdateType"))->text();
    t.mensagem = d.findChild<QPlainTextEdit *>(QStringLiteral("ErrorMsg"))->toPlainText();
    auto *grade = d.findChild<QTableWidget *>(QStringLiteral("UpdateData"));
    for (int c = 0; c < grade->columnCount(); ++c)
        t.colunas << grade->horizontalHeaderItem(c)->text();
    for (int r = 0; r < grade->rowCount(); ++r) {
        QStringList linha;
        for (int c = 0; c < grade->columnCount(); ++c)
            linha << (grade->item(r, c) ? grade->item(r, c)->text() : QString());
        t.linhas << linha;
    }
    auto *conflitos = d.findChild<QCheckBox *>(QStringLiteral("ConflictsOnly"));
    t.conflitosHabilitado = conflitos->isEnabled();
    t.conflitosMarcado = conflitos->isChecked();
    t.modificadosHabilitado = d.findChild<QCheckBox *>(QStringLiteral("ChangedOnly"))->isEnabled();
    auto *grupo = d.findChild<QGroupBox *>(QStringLiteral("ActionGroup"));
    t.grupoVisivel = grupo->isVisible();
    for (auto *b : grupo->findChildren<QRadioButton *>())
        t.acoes << b->text();
    return t;
}

// Each test gets a server twin whose provider feeds cdsFrame, the standard handlers installed on
// cdsFrame, and a scripted dialog service that answers every dialog from its queue.
class FrameReconcilia : public BancoDeTeste
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because the server twin binds to conexao.
        BancoDeTeste::SetUp();
        servidor = std::make_unique<ServidorDeTeste>(RegrasConexaoServer(), QStringLiteral("Frame"),
                                                     QStringLiteral("select * from TST_FRAME order by ID"));
        servidor->VinculaDataSets(&conexao);
        // Key ID; every field compared, so that a change by someone else conflicts.
        servidor->sds->AfterOpen = [](TDataSet *ds) {
            ds->FieldByName(QStringLiteral("ID"))->SetProviderFlags(TProviderFlags(pfInUpdate) | pfInWhere | pfInKey);
        };
        // cdsFrame is owned by dono; members are destroyed in reverse order, so dono, and with it
        // cdsFrame, goes before servidor and the provider cdsFrame points to.
        cds = new TClientDataSet(&dono);
        cds->setObjectName(QStringLiteral("cdsFrame"));
        cds->SetProvider(servidor->dsp);
        // The default handlers apply each post and delete at once and route reconcile errors to
        // the dialog.
        cds->AfterPost = PadraoAfterPost;
        cds->AfterDelete = PadraoAfterDelete;
        cds->AfterCancel = PadraoAfterCancel;
        cds->OnReconcileError = PadraoReconcileError;
        cds->Open();
    }

    ContextoDeTeste ctx{QStringLiteral("INTERBASE")};
    std::unique_ptr<ServidorDeTeste> servidor;
    QObject dono;
    TClientDataSet *cds = nullptr;
    std::shared_ptr<ui::ScriptedDialogService> dialogos = std::make_shared<ui::ScriptedDialogService>();
    // Installs dialogos for the fixture's lifetime; each test enqueues its answer before the
    // action that raises the dialog.
    ui::ScopedDialogService usa{dialogos};
};

} // namespace

// Post and Delete reach the database at once, leave no pending change and open no dialog.
TEST_F(FrameReconcilia, PostAppliesAtOnce)
{
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("único"));
    cds->Post();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(db.scalar(QStringLiteral("select NOME from TST_FRAME where ID = 1")).toString(), QStringLiteral("único"));
    cds->Delete();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TST_FRAME")).toInt(), 2);
    EXPECT_TRUE(dialogos->Calls().empty());
}

// VALOR of row 1 is changed behind the client's back; because every field is compared, the
// client's update of NOME conflicts.
TEST_F(FrameReconcilia, ConflictShowsTheDialogAndOkSkipsLeavingTheRowInEdit)
{
    db.exec(QStringLiteral("update TST_FRAME set VALOR = 11.5 where ID = 1"));
    Tela tela;
    // The Form answer receives the dialog, captures what it shows, clicks OK and returns the
    // result that click set.
    dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &d) {
        tela = LeTela(d);
        d.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        return d.result();
    }));
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("outro"));
    cds->Post();

    ASSERT_EQ(dialogos->Calls().size(), 1u);
    EXPECT_EQ(tela.titulo, QStringLiteral("Problema na alteração - cdsFrame"));
    EXPECT_EQ(tela.tipo, QStringLiteral("Alteração"));
    EXPECT_EQ(tela.mensagem, QStringLiteral("Record not found or changed by another user"));
    EXPECT_EQ(tela.colunas, (QStringList{QStringLiteral("Nome do Campo"), QStringLiteral("Alteração Valor"),
                                         QStringLiteral("Valor Conflitante"), QStringLiteral("Valor Original")}));
    EXPECT_TRUE(tela.conflitosHabilitado);
    EXPECT_TRUE(tela.conflitosMarcado);
    EXPECT_TRUE(tela.modificadosHabilitado);
    EXPECT_FALSE(tela.grupoVisivel);
    EXPECT_EQ(tela.acoes, (QStringList{QStringLiteral("Ignorar"), QStringLiteral("Cancelar"), QStringLiteral("Corrigir"),
                                       QStringLiteral("Reler"), QStringLiteral("Unir")}));
    // Only the conflicting field, with its current database value.
    ASSERT_EQ(tela.linhas.size(), 1);
    // ConflictsOnly is checked, so only VALOR is listed; NOME was changed by the client but is
    // filtered out. The float 11.5 is shown as "11,5", with a comma as decimal separator.
    EXPECT_EQ(tela.linhas[0], (QStringList{QStringLiteral("VALOR"), QStringLiteral("<Não Modificado>"),
                                           QStringLiteral("11,5"), QStringLiteral("10")}));

    // Skipped: the row stays pending and back in edit state.
    EXPECT_EQ(cds->State(), dsEdit);
    EXPECT_EQ(cds->ChangeCount(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select NOME from TST_FRAME where ID = 1")).toString(), QStringLiteral("um"));
    // Cancelling the edit drops the pending change.
    cds->Cancel();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("um"));
}

// Row 2 gets an external change to VALOR and a local change to NOME, so each filter selects a
// different subset of its three fields ID, NOME and VALOR.
TEST_F(FrameReconcilia, FiltersOfTheGridAndCancelAborts)
{
    db.exec(QStringLiteral("update TST_FRAME set VALOR = 99 where ID = 2"));
    QList<int> linhasPorFiltro;
    dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &d) {
        auto *grade = d.findChild<QTableWidget *>(QStringLiteral("UpdateData"));
        auto *conflitos = d.findChild<QCheckBox *>(QStringLiteral("ConflictsOnly"));
        auto *modificados = d.findChild<QCheckBox *>(QStringLiteral("ChangedOnly"));
        linhasPorFiltro << grade->rowCount();  // conflicts only: VALOR
        conflitos->click();
        linhasPorFiltro << grade->rowCount();  // all three fields
        modificados->click();
        linhasPorFiltro << grade->rowCount();  // changed only: NOME
        conflitos->click();
        linhasPorFiltro << grade->rowCount();  // changed and conflicting: none
        // When no field passes the filters, the grid holds a single placeholder row, which is why
        // the fourth count is 1 rather than 0.
        EXPECT_EQ(grade->item(0, 0)->text(), QStringLiteral("<Nenhum Registro>"));
        d.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
        return d.result();
    }));
    // Records are ordered by ID, so record 2 is the row with ID 2.
    cds->SetRecNo(2);
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("DOIS"));
    cds->Post();
    // After Cancel the row stays in edit with its change pending, just as after OK.
    EXPECT_EQ(linhasPorFiltro, (QList<int>{1, 3, 1, 1}));
    EXPECT_EQ(cds->State(), dsEdit);
    EXPECT_EQ(cds->ChangeCount(), 1);
}

// Row 3 is deleted outside, so the client's delete of that row fails and the dialog opens for a
// deletion.
TEST_F(FrameReconcilia, RefusedDeleteComesBackAndShowsOnlyOriginalValues)
{
    db.exec(QStringLiteral("delete from TST_FRAME where ID = 3"));
    Tela tela;
    dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &d) {
        tela = LeTela(d);
        // Returns mrOk without clicking anything.
        return int(ui::mrOk);
    }));
    cds->Last();
    cds->Delete();
    EXPECT_EQ(tela.tipo, QStringLiteral("Exclusão"));
    // A deletion has no new or conflicting values, so the grid shows only name and original value,
    // both filters are disabled and three actions are offered.
    EXPECT_EQ(tela.colunas, (QStringList{QStringLiteral("Nome do Campo"), QStringLiteral("Valor Original")}));
    EXPECT_FALSE(tela.conflitosHabilitado);
    EXPECT_FALSE(tela.conflitosMarcado);
    EXPECT_FALSE(tela.modificadosHabilitado);
    EXPECT_EQ(tela.acoes, (QStringList{QStringLiteral("Ignorar"), QStringLiteral("Cancelar"), QStringLiteral("Corrigir")}));
    ASSERT_EQ(tela.linhas.size(), 3);
    // Row 2 of the grid is VALOR, the third field, and holds its original value 30.
    EXPECT_EQ(tela.linhas[2], (QStringList{QStringLiteral("VALOR"), QStringLiteral("30")}));
    // The refused delete is undone: the record is back and nothing is pending.
    EXPECT_EQ(cds->RecordCount(), 3);
    EXPECT_EQ(cds->ChangeCount(), 0);
}

TEST_F(FrameReconcilia, ModificationWithoutConflictShowsNewAndOriginalColumns)
{
    // A modification refused by the engine (the name is too long for the column).
    db.exec(QStringLiteral("alter table TST_FRAME add CURTO varchar(2)"));
    // Reopening picks up the new column CURTO.
    cds->Close();
    cds->Open();
    // The client field is widened to 10, so the client accepts a text that the varchar(2) column
    // rejects; the text is cut to 10 characters, "longo dema".
    cds->FieldByName(QStringLiteral("CURTO"))->SetSize(10);
    Tela tela;
    dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &d) {
        tela = LeTela(d);
        return int(ui::mrOk);
    }));
    cds->Edit();
    cds->FieldByName(QStringLiteral("CURTO"))->SetAsString(QStringLiteral("longo demais"));
    cds->Post();
    ASSERT_EQ(dialogos->Calls().size(), 1u);
    EXPECT_EQ(tela.colunas, (QStringList{QStringLiteral("Nome do Campo"), QStringLiteral("Alteração Valor"),
                                         QStringLiteral("Valor Original")}));
    EXPECT_FALSE(tela.conflitosHabilitado);
    EXPECT_FALSE(tela.conflitosMarcado);
    EXPECT_FALSE(tela.mensagem.isEmpty());
    // With no conflict the filters do not apply, so all four fields are listed: ID, NOME, VALOR
    // and CURTO. CURTO's original value is null and shows as an empty cell.
    ASSERT_EQ(tela.linhas.size(), 4);
    EXPECT_EQ(tela.linhas[3], (QStringList{QStringLiteral("CURTO"), QStringLiteral("longo dema"), QString()}));
    EXPECT_EQ(tela.linhas[1][1], QStringLiteral("<Não Modificado>"));
}

// Unassigned shows as "<Não Modificado>", a blob as "(Binário)", null as an empty string, a float
// with a decimal comma and a date as dd/MM/yyyy.
TEST(FrameReconciliaTextos, ValueTextsByFieldKind)
{
    TBlobField blob;
    TMemoField memo;
    TStringField texto;
    TFloatField numero;
    TDateField data;
    EXPECT_EQ(ValorCampoTexto(&texto, UnassignedValue()), QStringLiteral("<Não Modificado>"));
    EXPECT_EQ(ValorCampoTexto(&blob, QByteArray("x")), QStringLiteral("(Binário)"));
    EXPECT_EQ(ValorCampoTexto(&memo, QStringLiteral("nota")), QStringLiteral("nota"));
    EXPECT_EQ(ValorCampoTexto(&texto, QVariant()), QString());
    EXPECT_EQ(ValorCampoTexto(&numero, 1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(ValorCampoTexto(&data, QDate(2024, 2, 29)), QStringLiteral("29/02/2024"));
    EXPECT_EQ(TextoAcaoReconciliacao(raAbort), QStringLiteral("Abortar"));
    EXPECT_EQ(TextoTipoAtualizacao(ukInsert), QStringLiteral("Inclusão"));
}
