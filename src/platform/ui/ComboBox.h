#pragma once

#include "Control.h"

#include <QComboBox>

namespace kestu::ui {

// A drop-down list, either a fixed pick list or an editable text with suggestions. OnChange
// follows every change of the chosen item or text; OnClick follows a choice made by the user.
class ComboBox : public QComboBox, public Control {
    Q_OBJECT
public:
    enum class Style { DropDown, DropDownList };

    explicit ComboBox(QWidget* parent = nullptr);

    void setStyle(Style style);
    void setItems(const QStringList& items);
};

} // namespace kestu::ui
