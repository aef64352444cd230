#pragma once

#include "platform/ui/Dialogs.h"

namespace kestu::ui {

// The dialogs a person at the screen sees: Qt message boxes with the current dialog texts as
// titles and button captions, and Qt's printer dialog.
class ScreenDialogs : public DialogService {
public:
    DialogButton message(const DialogRequest& request) override;
    bool setUpPrinter(QPrinter& printer, bool pageRangeChoice) override;
    QString saveFileName(const SaveFileRequest& request) override;
};

} // namespace kestu::ui
