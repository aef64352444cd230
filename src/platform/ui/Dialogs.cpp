/*
 * Titles a message by its kind and hands it to the given service; the default file-save answer is
 * an empty name.
 */
#include "Dialogs.h"

#include "DialogTexts.h"

namespace kestu::ui {

DialogService::~DialogService() = default;

QString DialogService::saveFileName(const SaveFileRequest&) {
    return {};
}

DialogButton messageDlg(DialogService& dialogs, const QString& text, DialogKind kind,
                        const QList<DialogButton>& buttons) {
    return dialogs.message({kind, DialogTexts::title(kind), text, buttons});
}

} // namespace kestu::ui
