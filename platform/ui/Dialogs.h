#pragma once
// The dialog service. Every message box, confirmation, input box, file
// dialog and modal form of the system goes through DialogService(), so that
// tests can install a ScriptedDialogService that records what would have been
// shown and answers as told (see ScriptedDialogService.h). The program uses
// QtDialogService (QtDialogService.h), the default.
#include <QFlags>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;

namespace ui {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes = 0x0001,
    mbNo = 0x0002,
    mbOK = 0x0004,
    mbCancel = 0x0008,
    mbAbort = 0x0010,
    mbRetry = 0x0020,
    mbIgnore = 0x0040,
    mbAll = 0x0080,
    mbNoToAll = 0x0100,
    mbYesToAll = 0x0200,
    mbHelp = 0x0400,
    mbClose = 0x0800,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
// Declared in the namespace so that "mbYes | mbNo" is found from any caller.
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// Usual button sets of the Delphi dialogs unit.
inline constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
inline constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel = mbYes | mbYesToAll | mbNo | mbNoToAll | mbCancel;
inline constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;
inline constexpr TMsgDlgButtons mbAbortIgnore = mbAbort | mbIgnore;

// Modal results (values of the VCL).
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

// The modal result a button gives, and the button of a result (mbOK for
// mrOk...); ButtonOf answers 0 for results no button gives.
int ModalResultOf(TMsgDlgBtn button);
int ButtonOf(int modalResult);
// The buttons of a set in the order the dialog shows them (enum order).
QList<TMsgDlgBtn> ButtonsInOrder(TMsgDlgButtons buttons);

// Texts the standard dialogs show (the Portuguese translation of the run
// time): "Aviso", "Erro", "Informação", "Confirmação"; mtCustom has no title
// of its own (the application title is used). Buttons "Sim", "Não", "OK",
// "Cancelar", "Abortar", "Repetir", "Ignorar", "Todos", "Não para todos",
// "Sim para todos", "Ajuda", "Fechar".
QString DefaultCaption(TMsgDlgType type);
QString DefaultButtonCaption(TMsgDlgBtn button);

// A message box request. caption and buttonCaptions override the defaults
// (callers that build their own Portuguese dialog pass "Confirmação" and
// "&Sim"/"&Não"...; the "&" marks the accelerator).
struct MessageRequest
{
    QString text;
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons = mbOK;
    int helpCtx = 0;
    QString caption;                          // empty = DefaultCaption(type)
    QMap<TMsgDlgBtn, QString> buttonCaptions; // missing = DefaultButtonCaption
    // The button Enter presses; 0 (or one not in the set) = the usual rule.
    TMsgDlgBtn defaultButton = TMsgDlgBtn(0);
};

// The button Enter presses in a message box: the request's own default when it
// is one of the buttons shown, else OK, else Yes, else Retry; 0 when none.
TMsgDlgBtn DefaultButtonOf(const MessageRequest &request);

struct InputRequest
{
    QString caption;
    QString prompt;
    QString value;         // in: default / initial text; out: the text entered
    bool password = false; // echo as "*"
};

enum class FileDialogKind { SelectDirectory, OpenFileName, SaveFileName };
struct FileRequest
{
    FileDialogKind kind = FileDialogKind::OpenFileName;
    QString caption;
    QString path;      // in: initial folder or file; out: the chosen one
    QString filter;    // Qt filter text, e.g. "Texto (*.txt);;Todos (*.*)"
};

class IDialogService
{
public:
    virtual ~IDialogService() = default;

    // --- what implementations provide -------------------------------------
    // Shows a message box; answers the modal result of the pressed button
    // (closing the box answers the cancel button's result: mbCancel, else
    // mbNo, else mbOK).
    virtual int ExecuteMessage(const MessageRequest &request) = 0;
    // Delphi ShowMessage: plain box, OK button, application title.
    virtual void ExecuteShowMessage(const QString &text) = 0;
    // The box the application shows for an exception nobody caught.
    virtual void ExecuteShowException(const QString &text) = 0;
    // Input box; true when confirmed (request.value holds the text).
    virtual bool ExecuteInput(InputRequest &request) = 0;
    // Modal form: answers its modal result. Forms end with done(mrXxx);
    // reject()/closing the window answers mrCancel.
    virtual int ExecuteModal(QDialog &dialog) = 0;
    // File/folder selection; true when chosen (request.path holds it).
    virtual bool ExecuteFile(FileRequest &request) = 0;

    // --- the Delphi-shaped calls the code uses -----------------------------
    int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
    int MessageDlg(const MessageRequest &request) { return ExecuteMessage(request); }
    void ShowMessage(const QString &text) { ExecuteShowMessage(text); }
    void ShowException(const QString &text) { ExecuteShowException(text); }
    // Cancel answers the default text.
    QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue);
    // value is changed only when confirmed.
    bool InputQuery(const QString &caption, const QString &prompt, QString &value);
    int ShowModal(QDialog &dialog) { return ExecuteModal(dialog); }
    // "" when cancelled.
    QString SelectDirectory(const QString &caption, const QString &initialDir = {});
    QString OpenFileName(const QString &caption, const QString &initialPath = {},
                         const QString &filter = {});
    QString SaveFileName(const QString &caption, const QString &initialPath = {},
                         const QString &filter = {});
};

// The process's dialog service (a QtDialogService unless replaced).
IDialogService &DialogService();
// Installs a service; nullptr goes back to the Qt one. Answers the previous.
std::shared_ptr<IDialogService> SetDialogService(std::shared_ptr<IDialogService> service);

// Installs a service for the lifetime of the object (tests).
class ScopedDialogService
{
public:
    explicit ScopedDialogService(std::shared_ptr<IDialogService> service);
    ~ScopedDialogService();
    ScopedDialogService(const ScopedDialogService &) = delete;
    ScopedDialogService &operator=(const ScopedDialogService &) = delete;

private:
    std::shared_ptr<IDialogService> m_previous;
};

// Shorthands for DialogService().xxx(...).
int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
void ShowMessage(const QString &text);
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue);
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
int ShowModal(QDialog &dialog);

// Exceptions never cross the Qt event loop: every slot and event handler that
// can fail runs its body through ReportExceptions. An rtl::EAbort is swallowed
// silently; any other exception is shown through ShowException with its
// message (a final "." added when missing, as the original application did).
// Answers true when the body ran to the end.
bool ReportExceptions(const std::function<void()> &body);

} // namespace ui
