/*
 * Connects a Qt check box to the form's event handlers and sets its caption and state from a
 * window description.
 */
#include "CheckBox.h"

#include "platform/ui/Description.h"

namespace kestu::ui {

CheckBox::CheckBox(QWidget* parent)
    : QCheckBox(parent)
    , Control(this) {
    resize(97, 17);
    // Qt emits clicked for the user's clicks but not for setChecked, so setting Checked from a
    // description does not fire OnClick.
    connect(this, &QCheckBox::clicked, this, [this] { fireGuarded("OnClick"); });
}

bool CheckBox::setDescribed(Form&, QObject* component, const QByteArray& property,
                            const DescriptionValue& value) {
    // Radio buttons take the same properties.
    auto* button = static_cast<QAbstractButton*>(component);
    if (property == "Caption")
        button->setText(value.text());
    else if (property == "Checked")
        button->setChecked(value.toBool());
    else
        return false;
    return true;
}

} // namespace kestu::ui
