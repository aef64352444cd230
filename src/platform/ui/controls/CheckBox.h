#pragma once

#include <QByteArray>

#include "platform/ui/Control.h"

#include <QCheckBox>

namespace kestu::ui {

class Form;
struct DescriptionValue;

// A labelled on/off box; OnClick follows each change made by the user.
class CheckBox : public QCheckBox, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    explicit CheckBox(QWidget* parent = nullptr);
};

} // namespace kestu::ui
