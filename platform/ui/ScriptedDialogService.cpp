/*
 * A test double that answers dialogs from a queue of DialogAnswer instead of showing them, and
 * records each call as a DialogCall. Each Execute method fills a call record, takes the next
 * answer through Next and appends the record. With the queue empty, m_default answers and the call
 * is marked unexpected so UnexpectedCalls can list it. Boxes with a single button answer
 * themselves and consume a queued answer only when it matches, so a script may or may not queue
 * one for them.
 */
#include "platform/ui/ScriptedDialogService.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDialog>

namespace ui {

DialogAnswer DialogAnswer::Result(int modalResult)
{
    DialogAnswer a;
    a.result = modalResult;
    return a;
}

// A Text answer carries mrOk, so an input or file call that takes it counts as confirmed.
DialogAnswer DialogAnswer::Text(const QString &text)
{
    DialogAnswer a;
    a.result = mrOk;
    a.text = text;
    return a;
}

DialogAnswer DialogAnswer::Cancel()
{
    return Result(mrCancel);
}

// The result is mrNone because the drive function decides the modal result when the form runs.
DialogAnswer DialogAnswer::Form(std::function<int(QDialog &)> drive)
{
    DialogAnswer a;
    a.result = mrNone;
    a.form = std::move(drive);
    return a;
}

// Only pressDefault is set; ExecuteMessage turns it into the default button's result.
DialogAnswer DialogAnswer::Enter()
{
    DialogAnswer a;
    a.pressDefault = true;
    return a;
}

void ScriptedDialogService::Enqueue(DialogAnswer answer)
{
    m_queue.push_back(std::move(answer));
}

std::vector<DialogCall> ScriptedDialogService::UnexpectedCalls() const
{
    std::vector<DialogCall> r;
    for (const DialogCall &c : m_calls)
        if (c.unexpected)
            r.push_back(c);
    return r;
}

QStringList ScriptedDialogService::Messages() const
{
    QStringList r;
    for (const DialogCall &c : m_calls)
        if (c.kind == DialogCallKind::Message || c.kind == DialogCallKind::ShowMessage ||
            c.kind == DialogCallKind::ShowException)
            r << c.text;
    return r;
}

// An empty queue yields a copy of m_default and consumes nothing. unexpected is set on both paths,
// so callers pass their record's field directly.
DialogAnswer ScriptedDialogService::Next(bool &unexpected)
{
    if (m_queue.empty()) {
        unexpected = true;
        return m_default;
    }
    unexpected = false;
    DialogAnswer a = std::move(m_queue.front());
    m_queue.pop_front();
    return a;
}

// Only a plain result answer equal to result is taken. A text or form answer, or a different
// result, stays for the next dialog: a queued Result(mrOk) is consumed by a ShowMessage, while
// Result(mrYes) stays.
void ScriptedDialogService::SkipMatchingAnswer(int result)
{
    if (m_queue.empty())
        return;
    const DialogAnswer &front = m_queue.front();
    if (!front.form && !front.text && front.result == result)
        m_queue.pop_front();
}

int ScriptedDialogService::ExecuteMessage(const MessageRequest &request)
{
    DialogCall call;
    call.kind = DialogCallKind::Message;
    call.text = request.text;
    call.type = request.type;
    call.buttons = request.buttons ? request.buttons : TMsgDlgButtons(mbOK);
    call.caption = request.caption.isEmpty() ? DefaultCaption(request.type) : request.caption;
    call.defaultButton = DefaultButtonOf(request);
    // Captions are recorded in display order, with per-request overrides applied as the real box
    // applies them.
    const QList<TMsgDlgBtn> shown = ButtonsInOrder(call.buttons);
    for (TMsgDlgBtn b : shown)
        call.buttonCaptions << request.buttonCaptions.value(b, DefaultButtonCaption(b));
    if (shown.size() == 1) {
        // A box with a single button asks nothing: it answers its button.
        call.result = ModalResultOf(shown.front());
        SkipMatchingAnswer(call.result);
    } else {
        const DialogAnswer answer = Next(call.unexpected);
        // If Enter was queued but the box has no default button, as with mbAbortIgnore, the
        // answer's own result is used instead.
        call.result = answer.pressDefault && call.defaultButton ? ModalResultOf(call.defaultButton)
                                                                : answer.result;
    }
    m_calls.push_back(call);
    return call.result;
}

// ShowMessage and ShowException: an OK-only box under the application's name,
// recorded as answered OK (an OK queued for it is taken).
void ScriptedDialogService::RecordOkBox(DialogCallKind kind, const QString &text, TMsgDlgType type)
{
    DialogCall call;
    call.kind = kind;
    call.text = text;
    call.type = type;
    call.buttons = mbOK;
    call.caption = QGuiApplication::applicationDisplayName();
    call.buttonCaptions << QStringLiteral("OK");
    call.result = mrOk;
    SkipMatchingAnswer(mrOk);
    m_calls.push_back(call);
}

void ScriptedDialogService::ExecuteShowMessage(const QString &text)
{
    RecordOkBox(DialogCallKind::ShowMessage, text, mtCustom);
}

void ScriptedDialogService::ExecuteShowException(const QString &text)
{
    RecordOkBox(DialogCallKind::ShowException, text, mtError);
}

bool ScriptedDialogService::ExecuteInput(InputRequest &request)
{
    DialogCall call;
    call.kind = DialogCallKind::Input;
    call.text = request.prompt;
    call.caption = request.caption;
    call.value = request.value;
    const DialogAnswer a = Next(call.unexpected);
    // Anything but mrOk cancels. Result(mrOk) without text confirms the initial value unchanged.
    const bool ok = a.result == mrOk;
    call.result = a.result;
    if (ok && a.text)
        request.value = *a.text;
    call.answerText = ok ? request.value : QString();
    m_calls.push_back(call);
    return ok;
}

int ScriptedDialogService::ExecuteModal(QDialog &dialog)
{
    DialogCall call;
    call.kind = DialogCallKind::Modal;
    call.caption = dialog.windowTitle();
    call.value = dialog.objectName();
    call.formClass = QString::fromLatin1(dialog.metaObject()->className());
    const DialogAnswer a = Next(call.unexpected);
    // Recorded before the form runs: dialogs the form opens come after it.
    const size_t index = m_calls.size();
    m_calls.push_back(call);
    int result = a.result;
    if (a.form) {
        // The form is shown and events are processed so it is on screen before the drive function
        // works it. It is hidden afterwards unless the function already closed it.
        dialog.show();
        QCoreApplication::processEvents();
        result = a.form(dialog);
        if (dialog.isVisible())
            dialog.hide();
    }
    // Written by index because dialogs the form opened have been appended to m_calls meanwhile.
    m_calls[index].result = result;
    return result;
}

bool ScriptedDialogService::ExecuteFile(FileRequest &request)
{
    DialogCall call;
    switch (request.kind) {
    case FileDialogKind::SelectDirectory: call.kind = DialogCallKind::SelectDirectory; break;
    case FileDialogKind::OpenFileName: call.kind = DialogCallKind::OpenFileName; break;
    case FileDialogKind::SaveFileName: call.kind = DialogCallKind::SaveFileName; break;
    }
    call.caption = request.caption;
    call.value = request.path;
    call.text = request.filter;
    const DialogAnswer a = Next(call.unexpected);
    // Unlike input, a file dialog needs a non-empty text: a bare Result(mrOk) records a cancel.
    const bool ok = a.result == mrOk && a.text && !a.text->isEmpty();
    call.result = ok ? int(mrOk) : int(mrCancel);
    if (ok)
        request.path = *a.text;
    call.answerText = ok ? request.path : QString();
    m_calls.push_back(call);
    return ok;
}

} // namespace ui
