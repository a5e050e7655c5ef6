// The dialog service: the scripted service answering a form's confirmation,
// modal forms driven through their widgets, exception reporting from slots,
// and the real Qt boxes with their Portuguese captions (offscreen).
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CursorEspera.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/QtDialogService.h"
#include "platform/ui/ScriptedDialogService.h"
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// A small form in the style of the system's forms: the delete button asks for
// confirmation and only then removes the record; its slot never lets an
// exception reach the event loop.
class DeleteForm : public QWidget
{
public:
    DeleteForm()
    {
        auto *layout = new QVBoxLayout(this);
        lblRegistro = new QLabel(QStringLiteral("Registro 1"), this);
        lblRegistro->setObjectName(QStringLiteral("lblRegistro"));
        btnExcluir = new QPushButton(QStringLiteral("Excluir"), this);
        btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
        layout->addWidget(lblRegistro);
        layout->addWidget(btnExcluir);
        connect(btnExcluir, &QPushButton::clicked, this, [this] {
            ReportExceptions([this] {
                if (MessageDlg(QStringLiteral("Confirma a exclusão do registro?"), mtConfirmation,
                               mbYes | mbNo) != mrYes)
                    return;
                if (failNext)
                    throw rtl::Exception(QStringLiteral("Registro em uso por outro usuário"));
                lblRegistro->setText(QStringLiteral("excluído"));
            });
        });
    }
    QLabel *lblRegistro;
    QPushButton *btnExcluir;
    bool failNext = false;
};

class UiScripted : public ::testing::Test
{
protected:
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService use{dialogs};
};

TEST_F(UiScripted, WidgetConfirmationAnsweredYesAndNo)
{
    DeleteForm form;
    form.show();
    auto *button = form.findChild<QPushButton *>(QStringLiteral("btnExcluir"));
    ASSERT_NE(button, nullptr);

    dialogs->Enqueue(mrNo);
    button->click();
    EXPECT_EQ(form.lblRegistro->text(), "Registro 1");

    dialogs->Enqueue(mrYes);
    button->click();
    EXPECT_EQ(form.lblRegistro->text(), "excluído");

    ASSERT_EQ(dialogs->Calls().size(), 2u);
    const DialogCall &call = dialogs->Calls()[1];
    EXPECT_EQ(call.kind, DialogCallKind::Message);
    EXPECT_EQ(call.type, mtConfirmation);
    EXPECT_EQ(call.text, "Confirma a exclusão do registro?");
    EXPECT_EQ(call.caption, "Confirmação");
    EXPECT_EQ(call.buttons, mbYes | mbNo);
    EXPECT_EQ(call.buttonCaptions, QStringList({"Sim", "Não"}));
    EXPECT_EQ(call.result, mrYes);
    EXPECT_TRUE(dialogs->UnexpectedCalls().empty());
}

TEST_F(UiScripted, ExceptionInASlotIsReportedNotPropagated)
{
    DeleteForm form;
    form.failNext = true;
    dialogs->Enqueue(mrYes);
    form.btnExcluir->click();
    EXPECT_EQ(form.lblRegistro->text(), "Registro 1");
    ASSERT_EQ(dialogs->Calls().size(), 2u);
    EXPECT_EQ(dialogs->Last().kind, DialogCallKind::ShowException);
    // The application's box ends the message with a period.
    EXPECT_EQ(dialogs->Last().text, "Registro em uso por outro usuário.");
}

TEST_F(UiScripted, ReportExceptionsKinds)
{
    EXPECT_TRUE(ReportExceptions([] {}));
    EXPECT_FALSE(ReportExceptions([] { rtl::Abort(); }));
    EXPECT_TRUE(dialogs->Calls().empty());  // EAbort is silent
    EXPECT_FALSE(ReportExceptions([] { throw rtl::EConvertError("'x' não é uma data válida"); }));
    EXPECT_FALSE(ReportExceptions([] { throw std::runtime_error("Falhou!"); }));
    EXPECT_FALSE(ReportExceptions([] { throw 42; }));
    EXPECT_EQ(dialogs->Messages(),
              QStringList({"'x' não é uma data válida.", "Falhou!", "Erro desconhecido."}));
}

// One text per exception, whatever was thrown: the guards, the error boxes and
// the text log all go through it.
TEST(MensagemExcecao, EveryKindOfException)
{
    EXPECT_EQ(MensagemExcecao(rtl::EConvertError("'x' não é uma data válida")), "'x' não é uma data válida");
    EXPECT_EQ(MensagemExcecao(std::runtime_error("Ação não concluída")), "Ação não concluída");
    EXPECT_EQ(MensagemExcecao(std::make_exception_ptr(rtl::Exception("Falhou"))), "Falhou");
    EXPECT_EQ(MensagemExcecao(std::make_exception_ptr(42)), "Erro desconhecido");
    EXPECT_EQ(MensagemExcecao(std::exception_ptr()), "");
}

// The wait cursor comes back on every exit, and waits nest: the inner one
// ending leaves the outer one's hourglass in place.
TEST_F(UiScripted, CursorEsperaRestoredOnEveryExitAndNested)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        TCursorEspera externa;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        try {
            TCursorEspera interna;
            throw rtl::Exception(QStringLiteral("Falhou"));
        } catch (const rtl::Exception &) {
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        ReportExceptions([] {
            TCursorEspera dentroDoGuarda;
            throw 42;
        });
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A box shown in the middle of a wait gets the arrow; the hourglass comes back
// when it closes. Outside a wait the arrow changes nothing.
TEST_F(UiScripted, CursorNormalInsideAWaitOnly)
{
    {
        TCursorNormal semEspera;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        TCursorEspera espera;
        {
            TCursorNormal normal;
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(UiScripted, UnexpectedDialogsGetTheDefaultAndAreRecorded)
{
    // Nothing scripted: the confirmation is cancelled and flagged.
    EXPECT_EQ(MessageDlg("Continuar?", mtConfirmation, mbYes | mbNo), mrCancel);
    // A box with one button asks nothing: it leaves a non-matching answer
    // for the next question ...
    dialogs->Enqueue(mrYes);
    EXPECT_EQ(MessageDlg("Gravado.", mtInformation, mbOK), mrOk);
    ShowMessage("Pronto");
    EXPECT_EQ(dialogs->PendingAnswers(), 1u);
    EXPECT_EQ(MessageDlg("Continuar?", mtConfirmation, mbYes | mbNo), mrYes);
    // ... and takes an answer scripted for it, so both styles of script work.
    dialogs->Enqueue(mrOk);
    dialogs->Enqueue(mrNo);
    EXPECT_EQ(MessageDlg("Aviso.", mtWarning, mbOK), mrOk);
    EXPECT_EQ(MessageDlg("Continuar?", mtConfirmation, mbYes | mbNo), mrNo);
    EXPECT_EQ(dialogs->PendingAnswers(), 0u);
    dialogs->SetDefaultAnswer(DialogAnswer::Result(mrNo));
    dialogs->Clear();
    EXPECT_EQ(MessageDlg("Outra?", mtWarning, mbYesNoCancel), mrNo);
    ASSERT_EQ(dialogs->UnexpectedCalls().size(), 1u);
    EXPECT_EQ(dialogs->UnexpectedCalls()[0].caption, "Aviso");
    EXPECT_EQ(dialogs->UnexpectedCalls()[0].buttonCaptions,
              QStringList({"Sim", "Não", "Cancelar"}));
}

TEST_F(UiScripted, OwnCaptionsAreRecordedAsShown)
{
    MessageRequest r;
    r.text = "Excluir?";
    r.type = mtConfirmation;
    r.buttons = mbYes | mbNo | mbCancel;
    r.buttonCaptions = {{mbYes, "&Sim"}, {mbNo, "&Não"}, {mbCancel, "&Cancelar"}};
    dialogs->Enqueue(mrCancel);
    EXPECT_EQ(DialogService().MessageDlg(r), mrCancel);
    EXPECT_EQ(dialogs->Last().buttonCaptions, QStringList({"&Sim", "&Não", "&Cancelar"}));
}

TEST_F(UiScripted, InputBoxAndInputQuery)
{
    dialogs->Enqueue(DialogAnswer::Text("12"));
    dialogs->Enqueue(DialogAnswer::Cancel());
    EXPECT_EQ(InputBox("Quantidade", "Informe a quantidade", "1"), "12");
    EXPECT_EQ(InputBox("Quantidade", "Informe a quantidade", "1"), "1");  // cancel: default
    QString value = "abc";
    dialogs->Enqueue(DialogAnswer::Cancel());
    EXPECT_FALSE(InputQuery("Nome", "Informe o nome", value));
    EXPECT_EQ(value, "abc");
    dialogs->Enqueue(DialogAnswer::Text("def"));
    EXPECT_TRUE(InputQuery("Nome", "Informe o nome", value));
    EXPECT_EQ(value, "def");
    EXPECT_EQ(dialogs->Calls()[0].caption, "Quantidade");
    EXPECT_EQ(dialogs->Calls()[0].text, "Informe a quantidade");
    EXPECT_EQ(dialogs->Calls()[0].value, "1");
    EXPECT_EQ(dialogs->Calls()[0].answerText, "12");
}

// A modal form whose OK validates through the dialog service.
class NameDialog : public QDialog
{
public:
    NameDialog()
    {
        setObjectName(QStringLiteral("frmNome"));
        setWindowTitle(QStringLiteral("Nome"));
        auto *layout = new QVBoxLayout(this);
        edtNome = new QLineEdit(this);
        edtNome->setObjectName(QStringLiteral("edtNome"));
        btnOk = new QPushButton(QStringLiteral("OK"), this);
        btnOk->setObjectName(QStringLiteral("btnOk"));
        layout->addWidget(edtNome);
        layout->addWidget(btnOk);
        connect(btnOk, &QPushButton::clicked, this, [this] {
            if (edtNome->text().trimmed().isEmpty()) {
                MessageDlg(QStringLiteral("Informe o nome."), mtWarning, mbOK);
                return;
            }
            done(mrOk);
        });
    }
    QLineEdit *edtNome;
    QPushButton *btnOk;
};

TEST_F(UiScripted, ModalFormDrivenThroughItsWidgets)
{
    NameDialog dialog;
    dialogs->Enqueue(DialogAnswer::Form([](QDialog &d) {
        EXPECT_TRUE(d.isVisible());
        d.findChild<QPushButton *>("btnOk")->click();  // empty: warning, stays open
        d.findChild<QLineEdit *>("edtNome")->setText("Maria");
        d.findChild<QPushButton *>("btnOk")->click();
        return d.result();
    }));
    EXPECT_EQ(ShowModal(dialog), mrOk);
    EXPECT_EQ(dialog.edtNome->text(), "Maria");
    ASSERT_EQ(dialogs->Calls().size(), 2u);
    EXPECT_EQ(dialogs->Calls()[0].kind, DialogCallKind::Modal);
    EXPECT_EQ(dialogs->Calls()[0].value, "frmNome");
    EXPECT_EQ(dialogs->Calls()[0].result, mrOk);
    EXPECT_EQ(dialogs->Calls()[1].text, "Informe o nome.");
    // Without a script the form is cancelled.
    EXPECT_EQ(ShowModal(dialog), mrCancel);
}

// Runs `act` on the modal widget once its event loop is running (retrying
// until it appears, so the test never waits on a box nobody answers).
void WhenModalShown(std::function<void(QWidget *)> act, int triesLeft = 500)
{
    QTimer::singleShot(triesLeft == 500 ? 0 : 10, [act, triesLeft] {
        if (QWidget *w = QApplication::activeModalWidget())
            act(w);
        else if (triesLeft > 0)
            WhenModalShown(act, triesLeft - 1);
    });
}

TEST(UiQtDialogService, ConfirmationBoxHasPortugueseCaptionsInOrder)
{
    QtDialogService service;
    QString title;
    QStringList captions;
    WhenModalShown([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            w->close();
            return;
        }
        title = box->windowTitle();
        QAbstractButton *yes = nullptr;
        const auto buttons = box->findChild<QDialogButtonBox *>()->buttons();
        for (QAbstractButton *b : buttons) {
            captions << b->text();
            if (b->text() == "Sim")
                yes = b;
        }
        if (yes)
            yes->click();
        else
            box->reject();
    });
    const int r = service.MessageDlg("Confirma?", mtConfirmation, mbYesNoCancel);
    EXPECT_EQ(r, mrYes);
    EXPECT_EQ(title, "Confirmação");
    EXPECT_EQ(captions, QStringList({"Sim", "Não", "Cancelar"}));
}

TEST(UiQtDialogService, EscapeAnswersTheCancelButton)
{
    QtDialogService service;
    WhenModalShown([](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->reject();
    });
    EXPECT_EQ(service.MessageDlg("Continuar?", mtConfirmation, mbYes | mbNo), mrNo);
    WhenModalShown([](QWidget *w) {
        if (auto *box = qobject_cast<QInputDialog *>(w))
            box->reject();
    });
    EXPECT_EQ(service.InputBox("Título", "Valor", "padrão"), "padrão");
}

} // namespace
