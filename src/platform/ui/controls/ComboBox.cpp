/*
 * Forwards Qt's selection and typing signals to the OnChange and OnClick handlers, and maps
 * described properties onto the combo box. The selection signals are connected once in the
 * constructor, typing in setStyle().
 */
#include "ComboBox.h"

#include "platform/ui/Description.h"

#include <QLineEdit>

namespace kestu::ui {

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
    , Control(this) {
    resize(145, 21);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { fireGuarded("OnChange"); });
    connect(this, &QComboBox::activated, this, [this] { fireGuarded("OnClick"); });
}

void ComboBox::setStyle(Style style) {
    setEditable(style == Style::DropDown);
    // The line edit exists once setEditable(true) has run, and a pick list has none.
    if (QLineEdit* edit = lineEdit())
        connect(edit, &QLineEdit::textEdited, this, [this] { fireGuarded("OnChange"); });
}

void ComboBox::setItems(const QStringList& items) {
    // Qt selects the first item when an empty list is filled; blocking signals keeps that, and the
    // reset to -1, from firing OnChange.
    const QSignalBlocker quiet(this);
    clear();
    addItems(items);
    setCurrentIndex(-1);
}

bool ComboBox::setDescribed(Form&, QObject* component, const QByteArray& property,
                            const DescriptionValue& value) {
    auto* combo = static_cast<ComboBox*>(component);
    // Items clears the selection, so ItemIndex has to be applied after it.
    if (property == "Items")
        combo->setItems(value.items);
    else if (property == "ItemIndex")
        combo->setCurrentIndex(value.toInt());
    else if (property == "Style")
        combo->setStyle(
            ComboBox::Style(value.oneOf({QStringLiteral("DropDown"), QStringLiteral("DropDownList")})));
    else if (property == "Text")
        combo->setEditText(value.text());
    else if (property == "DropDownCount")
        combo->setMaxVisibleItems(value.toInt());
    else
        return false;
    return true;
}

} // namespace kestu::ui
