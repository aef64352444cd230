/*
 * Turns the Qt signals of a combo box into guarded OnChange and OnClick events.
 */
#include "ComboBox.h"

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
    if (QLineEdit* edit = lineEdit())
        connect(edit, &QLineEdit::textEdited, this, [this] { fireGuarded("OnChange"); });
}

void ComboBox::setItems(const QStringList& items) {
    // Clearing and filling move the current index, so signals are blocked to fire no OnChange;
    // afterwards nothing is chosen.
    const QSignalBlocker quiet(this);
    clear();
    addItems(items);
    setCurrentIndex(-1);
}

} // namespace kestu::ui
