/*
 * Implements the dialog service with real modal Qt dialogs parented to the active window. Each one
 * runs under a TCursorNormal, so the arrow replaces any hourglass while the user answers. Message
 * boxes are built from the request with the shared helpers of Dialogs.h, and the clicked button
 * maps back to its modal result. Cancelled input and file dialogs answer false and leave the
 * request untouched.
 */
#include "platform/ui/QtDialogService.h"

#include "platform/ui/CursorEspera.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

QWidget *QtDialogService::ParentWidget()
{
    // Null when no window of the application is active; the dialog is then shown without a parent.
    return QApplication::activeWindow();
}

int QtDialogService::ExecuteMessage(const MessageRequest &request)
{
    QMessageBox box(ParentWidget());
    box.setWindowTitle(request.caption.isEmpty() ? DefaultCaption(request.type) : request.caption);
    box.setText(request.text);
    switch (request.type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: box.setIcon(QMessageBox::NoIcon); break;
    }
    TMsgDlgButtons buttons = request.buttons;
    // An empty set shows OK, the same rule DefaultButtonOf applies.
    if (!buttons)
        buttons = mbOK;
    // results turns the clicked button back into a modal result; byKind finds a button by its kind
    // to set the default and escape buttons.
    QMap<QAbstractButton *, int> results;
    QMap<TMsgDlgBtn, QPushButton *> byKind;
    for (TMsgDlgBtn b : ButtonsInOrder(buttons)) {
        // A per-button caption from the request wins; otherwise the Portuguese default is used.
        const QString caption = request.buttonCaptions.value(b, DefaultButtonCaption(b));
        // ActionRole for all keeps the buttons in the order of the set, as
        // the original dialogs show them.
        QPushButton *button = box.addButton(caption, QMessageBox::ActionRole);
        results.insert(button, ModalResultOf(b));
        byKind.insert(b, button);
    }
    // Default button: DefaultButtonOf; Esc: Cancel, else No, else OK.
    if (const TMsgDlgBtn padrao = DefaultButtonOf(request); byKind.contains(padrao))
        box.setDefaultButton(byKind.value(padrao));
    // Stays mrCancel when the set has none of Cancel, No or OK. With mbAbortRetryIgnore, closing
    // the box answers mrCancel although no Cancel button exists.
    int escapeResult = mrCancel;
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK})
        if (byKind.contains(b)) {
            box.setEscapeButton(byKind.value(b));
            escapeResult = ModalResultOf(b);
            break;
        }
    const TCursorNormal normal;
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    // clickedButton is null when the box closes without any button being clicked; the escape
    // result is answered then.
    return clicked && results.contains(clicked) ? results.value(clicked) : escapeResult;
}

void QtDialogService::ExecuteShowMessage(const QString &text)
{
    QMessageBox box(ParentWidget());
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setText(text);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    const TCursorNormal normal;
    box.exec();
}

void QtDialogService::ExecuteShowException(const QString &text)
{
    QMessageBox box(ParentWidget());
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setIcon(QMessageBox::Critical);
    box.setText(text);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    const TCursorNormal normal;
    box.exec();
}

bool QtDialogService::ExecuteInput(InputRequest &request)
{
    QInputDialog dialog(ParentWidget());
    dialog.setWindowTitle(request.caption);
    dialog.setLabelText(request.prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(request.password ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(request.value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    const TCursorNormal normal;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.value = dialog.textValue();
    return true;
}

int QtDialogService::ExecuteModal(QDialog &dialog)
{
    const TCursorNormal normal;
    const int r = dialog.exec();
    // Rejected (0) becomes mrCancel (2); any other done() code passes through, so done(mrYes)
    // answers 6. done(mrNone) equals Rejected and also reads as mrCancel.
    return r == QDialog::Rejected ? int(mrCancel) : r;
}

bool QtDialogService::ExecuteFile(FileRequest &request)
{
    const TCursorNormal normal;
    QString chosen;
    switch (request.kind) {
    case FileDialogKind::SelectDirectory:
        chosen = QFileDialog::getExistingDirectory(ParentWidget(), request.caption, request.path);
        break;
    case FileDialogKind::OpenFileName:
        chosen = QFileDialog::getOpenFileName(ParentWidget(), request.caption, request.path,
                                              request.filter);
        break;
    case FileDialogKind::SaveFileName:
        chosen = QFileDialog::getSaveFileName(ParentWidget(), request.caption, request.path,
                                              request.filter);
        break;
    }
    // An empty path from the Qt call means cancelled; request.path keeps its initial value.
    if (chosen.isEmpty())
        return false;
    request.path = chosen;
    return true;
}

} // namespace ui
