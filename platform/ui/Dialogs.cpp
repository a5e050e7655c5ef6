/*
 * Holds the process-wide dialog service and the helpers every implementation shares:
 * button-to-result mapping, button order, default captions and the button Enter presses. The
 * Delphi-shaped methods of IDialogService only build a request and hand it to the implementation's
 * Execute methods, so a replacement service implements just those. The free functions forward to
 * DialogService(), which reads the slot that SetDialogService and ScopedDialogService replace.
 * ReportExceptions runs a body and turns any exception other than rtl::EAbort into an exception
 * box.
 */
#include "platform/ui/Dialogs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/QtDialogService.h"
#include <QGuiApplication>

namespace ui {

namespace {

// The function-local static is built with a QtDialogService on first use, so DialogService() finds
// a service before anything is installed.
std::shared_ptr<IDialogService> &ServiceSlot()
{
    static std::shared_ptr<IDialogService> service = std::make_shared<QtDialogService>();
    return service;
}

// Every button in enum order. ButtonOf and ButtonsInOrder walk this list, so a button missing here
// never appears in a box and never maps back from its result.
constexpr TMsgDlgBtn kAllButtons[] = {mbYes,   mbNo,    mbOK,      mbCancel,   mbAbort, mbRetry,
                                      mbIgnore, mbAll,  mbNoToAll, mbYesToAll, mbHelp,  mbClose};

} // namespace

// Each enum value has its case; mrNone only comes back for a value outside the enum, such as
// TMsgDlgBtn(0).
int ModalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
    }
    return mrNone;
}

// Linear search through kAllButtons: 7 (mrNo) gives mbNo (2), while 10 or 11, which no button
// gives, answers 0.
int ButtonOf(int modalResult)
{
    for (TMsgDlgBtn b : kAllButtons)
        if (ModalResultOf(b) == modalResult)
            return b;
    return 0;
}

// The order comes from kAllButtons, not from the bits set, so mbYesNoCancel always gives Yes, No,
// Cancel.
QList<TMsgDlgBtn> ButtonsInOrder(TMsgDlgButtons buttons)
{
    QList<TMsgDlgBtn> r;
    for (TMsgDlgBtn b : kAllButtons)
        if (buttons.testFlag(b))
            r << b;
    return r;
}

// mtCustom breaks out of the switch and gets the application's display name.
QString DefaultCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Aviso");
    case mtError: return QStringLiteral("Erro");
    case mtInformation: return QStringLiteral("Informação");
    case mtConfirmation: return QStringLiteral("Confirmação");
    case mtCustom: break;
    }
    return QGuiApplication::applicationDisplayName();
}

// An empty string only for a value outside the enum.
QString DefaultButtonCaption(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return QStringLiteral("Sim");
    case mbNo: return QStringLiteral("Não");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Cancelar");
    case mbAbort: return QStringLiteral("Abortar");
    case mbRetry: return QStringLiteral("Repetir");
    case mbIgnore: return QStringLiteral("Ignorar");
    case mbAll: return QStringLiteral("Todos");
    case mbNoToAll: return QStringLiteral("Não para todos");
    case mbYesToAll: return QStringLiteral("Sim para todos");
    case mbHelp: return QStringLiteral("Ajuda");
    case mbClose: return QStringLiteral("Fechar");
    }
    return QString();
}

// An empty set counts as OK alone, as the message box shows it. For example, mbYesNo with
// defaultButton mbCancel: Cancel is not in the set and OK is absent, so Yes is chosen.
// mbAbortIgnore has none of OK, Yes or Retry and answers 0.
TMsgDlgBtn DefaultButtonOf(const MessageRequest &request)
{
    const TMsgDlgButtons buttons = request.buttons ? request.buttons : TMsgDlgButtons(mbOK);
    if (request.defaultButton && buttons.testFlag(request.defaultButton))
        return request.defaultButton;
    for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry})
        if (buttons.testFlag(b))
            return b;
    return TMsgDlgBtn(0);
}

// The request keeps an empty caption and no button captions, so the implementation applies the
// defaults exactly as for a request built by hand.
int IDialogService::MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                               int helpCtx)
{
    MessageRequest request;
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    request.helpCtx = helpCtx;
    return ExecuteMessage(request);
}

QString IDialogService::InputBox(const QString &caption, const QString &prompt,
                                 const QString &defaultValue)
{
    // Not a password field; on cancel the default text comes back unchanged.
    InputRequest request{caption, prompt, defaultValue, false};
    return ExecuteInput(request) ? request.value : defaultValue;
}

bool IDialogService::InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    // The box starts with the caller's text, and value is written back only after confirmation.
    InputRequest request{caption, prompt, value, false};
    if (!ExecuteInput(request))
        return false;
    value = request.value;
    return true;
}

QString IDialogService::SelectDirectory(const QString &caption, const QString &initialDir)
{
    FileRequest request{FileDialogKind::SelectDirectory, caption, initialDir, QString()};
    return ExecuteFile(request) ? request.path : QString();
}

QString IDialogService::OpenFileName(const QString &caption, const QString &initialPath,
                                     const QString &filter)
{
    FileRequest request{FileDialogKind::OpenFileName, caption, initialPath, filter};
    return ExecuteFile(request) ? request.path : QString();
}

QString IDialogService::SaveFileName(const QString &caption, const QString &initialPath,
                                     const QString &filter)
{
    FileRequest request{FileDialogKind::SaveFileName, caption, initialPath, filter};
    return ExecuteFile(request) ? request.path : QString();
}

IDialogService &DialogService()
{
    return *ServiceSlot();
}

// The previous service is taken before the slot changes so the caller can put it back. A null
// service installs a new QtDialogService, not the one first created.
std::shared_ptr<IDialogService> SetDialogService(std::shared_ptr<IDialogService> service)
{
    auto previous = ServiceSlot();
    ServiceSlot() = service ? std::move(service) : std::make_shared<QtDialogService>();
    return previous;
}

// Installs the new service while initialising m_previous, so the previous one is held from the
// start.
ScopedDialogService::ScopedDialogService(std::shared_ptr<IDialogService> service)
    : m_previous(SetDialogService(std::move(service)))
{
}

// Writes the slot directly with the held service. Nested scopes restore correctly only when they
// die in reverse order of construction, as stack objects do.
ScopedDialogService::~ScopedDialogService()
{
    ServiceSlot() = m_previous;
}

int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx)
{
    return DialogService().MessageDlg(text, type, buttons, helpCtx);
}

void ShowMessage(const QString &text)
{
    DialogService().ShowMessage(text);
}

QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue)
{
    return DialogService().InputBox(caption, prompt, defaultValue);
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    return DialogService().InputQuery(caption, prompt, value);
}

int ShowModal(QDialog &dialog)
{
    return DialogService().ShowModal(dialog);
}

namespace {

// The message is taken by value so the period can be appended. "Falha" ends in 'a', above '.', and
// becomes "Falha."; "Pronto!" ends in '!', below '.', and stays as it is.
void Report(QString message)
{
    // The application's exception box ends the message with a period unless
    // it already ends in punctuation (any character up to '.').
    if (!message.isEmpty() && message.back().unicode() > u'.')
        message += u'.';
    try {
        DialogService().ShowException(message);
    } catch (...) {
        // Nothing may escape into the event loop, not even from the report.
    }
}

} // namespace

// EAbort must be caught before catch(...), or it would be reported like any other failure. Both
// failure paths answer false; only the second shows a box, with the text MensagemExcecao builds
// from the exception.
bool ReportExceptions(const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const rtl::EAbort &) {
        return false;
    } catch (...) {
        Report(MensagemExcecao(std::current_exception()));
    }
    return false;
}

} // namespace ui
