#pragma once

#include <QByteArray>

#include "platform/ui/Control.h"

#include <QLineEdit>

namespace kestu::ui {

class Form;
struct DescriptionValue;

// A single-line text field. OnChange follows every change of the text.
class Edit : public QLineEdit, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    explicit Edit(QWidget* parent = nullptr);
};

} // namespace kestu::ui
