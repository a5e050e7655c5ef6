#pragma once
// Dialog service of the program: real Qt boxes with the Portuguese captions.
#include "platform/ui/Dialogs.h"

class QWidget;

namespace ui {

class QtDialogService : public IDialogService
{
public:
    int ExecuteMessage(const MessageRequest &request) override;
    void ExecuteShowMessage(const QString &text) override;
    void ExecuteShowException(const QString &text) override;
    bool ExecuteInput(InputRequest &request) override;
    int ExecuteModal(QDialog &dialog) override;
    bool ExecuteFile(FileRequest &request) override;

private:
    static QWidget *ParentWidget();
};

} // namespace ui
