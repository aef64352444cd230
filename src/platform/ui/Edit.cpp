/*
 * Feeds OnChange from Qt's textChanged, which setText() from code sets off as typing does.
 */
#include "Edit.h"

namespace kestu::ui {

Edit::Edit(QWidget* parent)
    : QLineEdit(parent)
    , Control(this) {
    setClickOnMouseRelease(true);
    resize(121, 21);
    connect(this, &QLineEdit::textChanged, this, [this] { fireGuarded("OnChange"); });
}

} // namespace kestu::ui
