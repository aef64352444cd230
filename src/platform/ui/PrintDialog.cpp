/*
 * Passes the application's printer and the page-range choice to the installed dialog service and
 * returns its answer.
 */
#include "PrintDialog.h"

#include "Application.h"
#include "Dialogs.h"

namespace kestu::ui {

PrintDialog::PrintDialog(QObject* parent)
    : QObject(parent)
    , Control(this) {}

bool PrintDialog::execute() {
    Application& app = Application::instance();
    return app.dialogs().setUpPrinter(app.printer(), m_pageRange);
}

} // namespace kestu::ui
