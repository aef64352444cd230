#pragma once

#include <QByteArray>

#include "platform/ui/Control.h"

#include <QObject>

namespace kestu::ui {

class Form;
struct DescriptionValue;

// The printer set-up dialog of a window. The printer confirmed in it becomes the application's
// current printer (Application::printer()).
class PrintDialog : public QObject, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    explicit PrintDialog(QObject* parent = nullptr);

    // Offer the choice of a page range (off by default).
    bool pageRangeChoice() const { return m_pageRange; }
    void setPageRangeChoice(bool on) { m_pageRange = on; }

    // Shows the dialog through the application's dialog service; true when confirmed.
    bool execute();

private:
    bool m_pageRange = false;
};

} // namespace kestu::ui
