/*
 * Gives Enter its meaning according to the control that has the focus.
 */
#include "EnterNavigation.h"

#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/grid/DataGrid.h"

#include <QPlainTextEdit>
#include <QTextEdit>

namespace kestu::forms {

void enterNavigation(ui::Form& form, QChar& key) {
    if (key != QChar(ui::KeyChar::Enter))
        return;
    QWidget* active = form.activeControl();
    if (auto* grid = qobject_cast<ui::DataGrid*>(active)) {
        const int column = grid->selectedIndex();
        // With three columns the index goes 0, 1, 2 and back to 0.
        grid->setSelectedIndex(column < grid->columnCount() - 1 ? column + 1 : 0);
        return;
    }
    if (qobject_cast<QPlainTextEdit*>(active) || qobject_cast<QTextEdit*>(active))
        return;
    // A null character marks the key as consumed, so the control being left does not act on it.
    key = QChar();
    form.selectNextControl();
}

} // namespace kestu::forms
