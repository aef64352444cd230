/*
 * Asks the application's dialog service for a file name to save under and remembers the one
 * chosen. A static initializer registers the component kind, so a window description can create
 * the dialog and set its texts.
 */
#include "SaveDialog.h"

#include "Application.h"
#include "ComponentKinds.h"
#include "Description.h"
#include "Dialogs.h"

namespace kestu::ui {

namespace {

// Descriptions may use SaveDialog wherever the dialog is linked in.
const bool saveDialogKindRegistered = [] {
    ComponentKinds::registerKind(
        QStringLiteral("SaveDialog"),
        [](Form&, QObject* container) -> QObject* { return new SaveDialog(container); },
        [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            // The cast is unchecked: this setter relies on getting an object that the creator
            // above made.
            auto* dialog = static_cast<SaveDialog*>(o);
            if (p == "DefaultExt")
                dialog->setDefaultExtension(v.text());
            else if (p == "Filter")
                dialog->setFilter(v.text());
            else if (p == "FileName")
                dialog->setFileName(v.text());
            else
                return false;
            return true;
        });
    return true;
}();

} // namespace

SaveDialog::SaveDialog(QObject* parent)
    : QObject(parent)
    , Control(this) {
    (void)saveDialogKindRegistered;
}

bool SaveDialog::execute() {
    const QString chosen =
        Application::instance().dialogs().saveFileName({m_fileName, m_defaultExtension, m_filter});
    // An empty name means no choice was made; m_fileName then keeps its old value, which the next
    // call offers again.
    if (chosen.isEmpty())
        return false;
    m_fileName = chosen;
    return true;
}

} // namespace kestu::ui
