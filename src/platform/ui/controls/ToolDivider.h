#pragma once

#include "platform/ui/Control.h"

#include <QWidget>

namespace kestu::ui {

// A gap between groups of tool-bar buttons with an etched vertical line in its middle.
class ToolDivider : public QWidget, public Control {
    Q_OBJECT
public:
    explicit ToolDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kestu::ui
