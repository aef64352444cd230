#pragma once

#include <QByteArray>

#include "platform/ui/Control.h"

#include <QPlainTextEdit>

namespace kestu::ui {

class Form;
struct DescriptionValue;

// A multi-line text box: Enter starts a new line in it, also in windows that move on with Enter.
class Memo : public QPlainTextEdit, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    explicit Memo(QWidget* parent = nullptr);

    QStringList lines() const;
    void setLines(const QStringList& lines);
};

} // namespace kestu::ui
