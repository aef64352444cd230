#include "Dialogs.h"

#include "Application.h"
#include "DialogTexts.h"

namespace kestu::ui {

DialogService::~DialogService() = default;

QString DialogService::saveFileName(const SaveFileRequest&) {
    return {};
}

DialogButton messageDlg(const QString& text, DialogKind kind, const QList<DialogButton>& buttons) {
    return messageDlg(Application::instance().dialogs(), text, kind, buttons);
}

DialogButton messageDlg(DialogService& dialogs, const QString& text, DialogKind kind,
                        const QList<DialogButton>& buttons) {
    return dialogs.message({kind, DialogTexts::title(kind), text, buttons});
}

DialogButton messageBox(const QString& text, const QString& caption, DialogKind kind,
                        const QList<DialogButton>& buttons) {
    return Application::instance().dialogs().message({kind, caption, text, buttons});
}

} // namespace kestu::ui
