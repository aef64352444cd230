#pragma once

#include <QByteArray>

#include "platform/ui/Control.h"

#include <QWidget>

namespace kestu::ui {

class Form;
struct DescriptionValue;

// A strip that places its visible controls side by side from the left, in the order of the left
// edges their descriptions gave, so hiding a button closes the gap and showing it reopens it.
class ToolBar : public QWidget, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    explicit ToolBar(QWidget* parent = nullptr);

    // Size of the tool bar's own buttons, in pixels (defaults 23 × 22).
    int buttonWidth() const { return m_buttonWidth; }
    void setButtonWidth(int width) { m_buttonWidth = width; }
    int buttonHeight() const { return m_buttonHeight; }
    void setButtonHeight(int height);

    // Places the controls again; runs by itself when one is added, shown, hidden or resized.
    void arrange();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_buttonWidth = 23;
    int m_buttonHeight = 22;
    bool m_arranging = false;
};

} // namespace kestu::ui
