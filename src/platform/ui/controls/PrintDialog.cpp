/*
 * Lets the application's dialogs set up its shared printer, with the page range choice held here
 * passed along; execute() returns their answer.
 */
#include "PrintDialog.h"

#include "platform/ui/Description.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace kestu::ui {

PrintDialog::PrintDialog(QObject* parent)
    : QObject(parent)
    , Control(this) {}

bool PrintDialog::execute() {
    Application& app = Application::instance();
    return app.dialogs().setUpPrinter(app.printer(), m_pageRange);
}

bool PrintDialog::setDescribed(Form&, QObject* component, const QByteArray& property,
                               const DescriptionValue& value) {
    // PageRange is the one described property, and takes effect at the next execute().
    if (property != "PageRange")
        return false;
    static_cast<PrintDialog*>(component)->setPageRangeChoice(value.toBool());
    return true;
}

} // namespace kestu::ui
