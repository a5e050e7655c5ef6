#pragma once
// Dialog service for tests: records every dialog in order and answers from a
// queue of scripted answers. When the queue is empty the default answer is
// given (cancel unless changed) and the call is marked unexpected, so a test
// can assert that nothing was asked that it did not script.
//
//   auto dialogs = std::make_shared<ui::ScriptedDialogService>();
//   ui::ScopedDialogService use(dialogs);
//   dialogs->Enqueue(ui::DialogAnswer::Result(ui::mrYes));
//   form.btnExcluir->click();
//   ASSERT_EQ(dialogs->Calls().size(), 1);
//   EXPECT_EQ(dialogs->Calls()[0].type, ui::mtConfirmation);
#include "platform/ui/Dialogs.h"
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace ui {

struct DialogAnswer
{
    // Modal result for message boxes and forms; for input and file dialogs
    // mrOk confirms and anything else cancels.
    int result = mrCancel;
    std::optional<QString> text;  // input text / chosen path
    // For ShowModal: drives the form's widgets and returns its modal result.
    // The form is shown (offscreen in tests) before the call and hidden after.
    std::function<int(QDialog &)> form;

    static DialogAnswer Result(int modalResult);
    static DialogAnswer Text(const QString &text);   // confirms with text
    static DialogAnswer Cancel();
    static DialogAnswer Form(std::function<int(QDialog &)> drive);
    // Presses Enter in a message box: the answer of its default button.
    static DialogAnswer Enter();
    bool pressDefault = false;
};

enum class DialogCallKind {
    Message, ShowMessage, ShowException, Input, Modal, SelectDirectory, OpenFileName, SaveFileName
};

struct DialogCall
{
    DialogCallKind kind = DialogCallKind::Message;
    QString text;          // message text / input prompt
    TMsgDlgType type = mtCustom;
    TMsgDlgButtons buttons;
    TMsgDlgBtn defaultButton = TMsgDlgBtn(0);  // message boxes: the button Enter presses
    QString caption;       // the caption the real dialog would show
    QStringList buttonCaptions;  // message boxes: captions in shown order
    QString value;         // input default / file initial path / form objectName
    QString formClass;     // modal forms: class name of the QDialog
    int result = mrNone;   // the answer given
    QString answerText;    // input text / path given back
    bool unexpected = false;  // answered with the default (queue was empty)
};

class ScriptedDialogService : public IDialogService
{
public:
    void Enqueue(DialogAnswer answer);
    void Enqueue(int modalResult) { Enqueue(DialogAnswer::Result(modalResult)); }
    void SetDefaultAnswer(DialogAnswer answer) { m_default = std::move(answer); }
    size_t PendingAnswers() const { return m_queue.size(); }

    const std::vector<DialogCall> &Calls() const { return m_calls; }
    std::vector<DialogCall> UnexpectedCalls() const;
    // Texts of the message-like calls (Message, ShowMessage, ShowException) in order.
    QStringList Messages() const;
    const DialogCall &Last() const { return m_calls.back(); }
    void Clear() { m_calls.clear(); m_queue.clear(); }

    int ExecuteMessage(const MessageRequest &request) override;
    void ExecuteShowMessage(const QString &text) override;
    void ExecuteShowException(const QString &text) override;
    bool ExecuteInput(InputRequest &request) override;
    int ExecuteModal(QDialog &dialog) override;
    bool ExecuteFile(FileRequest &request) override;

private:
    DialogAnswer Next(bool &unexpected);
    void SkipMatchingAnswer(int result);
    void RecordOkBox(DialogCallKind kind, const QString &text, TMsgDlgType type);

    std::deque<DialogAnswer> m_queue;
    DialogAnswer m_default = DialogAnswer::Cancel();
    std::vector<DialogCall> m_calls;
};

} // namespace ui
