/*
 * Forwards Qt's clicked signal, which setChecked() does not emit, to OnClick.
 */
#include "CheckBox.h"

namespace kestu::ui {

CheckBox::CheckBox(QWidget* parent)
    : QCheckBox(parent)
    , Control(this) {
    resize(97, 17);
    connect(this, &QCheckBox::clicked, this, [this] { fireGuarded("OnClick"); });
}

} // namespace kestu::ui
