/*
 * Connects a single-line field's text changes to OnChange, including those made by code, and maps
 * three described properties onto QLineEdit's setters.
 */
#include "Edit.h"

#include "platform/ui/Description.h"

namespace kestu::ui {

Edit::Edit(QWidget* parent)
    : QLineEdit(parent)
    , Control(this) {
    setClickOnMouseRelease(true);
    resize(121, 21);
    connect(this, &QLineEdit::textChanged, this, [this] { fireGuarded("OnChange"); });
}

bool Edit::setDescribed(Form&, QObject* component, const QByteArray& property,
                        const DescriptionValue& value) {
    auto* edit = static_cast<Edit*>(component);
    // A MaxLength of zero or less means no limit of its own: 32767 is QLineEdit's default.
    if (property == "Text")
        edit->setText(value.text());
    else if (property == "MaxLength")
        edit->setMaxLength(value.toInt() > 0 ? value.toInt() : 32767);
    else if (property == "ReadOnly")
        edit->setReadOnly(value.toBool());
    else
        return false;
    return true;
}

} // namespace kestu::ui
