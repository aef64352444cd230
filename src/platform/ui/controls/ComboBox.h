#pragma once

#include <QByteArray>

#include "platform/ui/Control.h"

#include <QComboBox>

namespace kestu::ui {

class Form;
struct DescriptionValue;

// A drop-down list, either a fixed pick list or an editable text with suggestions. OnChange
// follows every change of the chosen item or text; OnClick follows a choice made by the user.
class ComboBox : public QComboBox, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    enum class Style { DropDown, DropDownList };

    explicit ComboBox(QWidget* parent = nullptr);

    void setStyle(Style style);
    void setItems(const QStringList& items);
};

} // namespace kestu::ui
