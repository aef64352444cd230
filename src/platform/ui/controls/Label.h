#pragma once

#include <QByteArray>

#include "platform/ui/Control.h"

#include <QLabel>

namespace kestu::ui {

class Form;
struct DescriptionValue;

// A caption on a window, by default as wide as its text.
class Label : public QLabel, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    explicit Label(QWidget* parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString& caption);
    // Grow and shrink with the text (on by default); off keeps the width the description gave.
    void setAutoSize(bool autoSize);

protected:
    // A label of a fixed width (AutoSize off, no word wrap) whose text does not fit the room it
    // has (its width, cut by its parent's edge) ends in "…" at a whole character, and shows the
    // whole text as its tip.
    void paintEvent(QPaintEvent* event) override;

private:
    void fitText();
    bool m_autoSize = true;
};

} // namespace kestu::ui
