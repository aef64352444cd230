#pragma once

#include <QChar>

namespace kestu::ui {
class Form;
}

namespace kestu::forms {

// The Enter key of the suite's windows, run from their OnKeyPress with key preview on. Only
// Enter is handled: in a data grid it selects the next column (after the last, the first) and
// still reaches the grid; in a multi-line text box it is left alone so that it starts a new line;
// anywhere else it is swallowed and the focus moves to the next control in tab order.
void enterNavigation(ui::Form& form, QChar& key);

} // namespace kestu::forms
