#include "SaveDialog.h"

#include "platform/ui/Application.h"
#include "platform/ui/Description.h"
#include "platform/ui/Dialogs.h"

namespace kestu::ui {

bool SaveDialog::setDescribed(Form&, QObject* component, const QByteArray& property,
                              const DescriptionValue& value) {
    auto* dialog = static_cast<SaveDialog*>(component);
    if (property == "DefaultExt")
        dialog->setDefaultExtension(value.text());
    else if (property == "Filter")
        dialog->setFilter(value.text());
    else if (property == "FileName")
        dialog->setFileName(value.text());
    else
        return false;
    return true;
}

SaveDialog::SaveDialog(QObject* parent)
    : QObject(parent)
    , Control(this) {}

bool SaveDialog::execute() {
    const QString chosen =
        Application::instance().dialogs().saveFileName({m_fileName, m_defaultExtension, m_filter});
    if (chosen.isEmpty())
        return false;
    m_fileName = chosen;
    return true;
}

} // namespace kestu::ui
