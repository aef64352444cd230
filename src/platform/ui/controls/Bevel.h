#pragma once

#include <QByteArray>

#include "platform/ui/Control.h"

#include <QWidget>

namespace kestu::ui {

class Form;
struct DescriptionValue;

// An etched line or frame with no behaviour: the groove under a tool-bar strip, a box around a
// group of fields.
class Bevel : public QWidget, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    enum class Shape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine, Spacer };

    explicit Bevel(QWidget* parent = nullptr);

    Shape shape() const { return m_shape; }
    void setShape(Shape shape);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape = Shape::Box;
};

} // namespace kestu::ui
