#pragma once

#include "Control.h"

#include <QWidget>

namespace kestu::ui {

// An etched line or frame with no behaviour: the groove under a tool-bar strip, a box around a
// group of fields.
class Bevel : public QWidget, public Control {
    Q_OBJECT
public:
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
