/*
 * Paints the etched line as a grey stroke with a white one beside it: at the default size, x 3 and
 * 4, y 2 to 19.
 */
#include "ToolDivider.h"

#include <QPainter>

namespace kestu::ui {

ToolDivider::ToolDivider(QWidget* parent)
    : QWidget(parent)
    , Control(this) {
    resize(8, 22);
}

void ToolDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int x = width() / 2 - 1;
    p.setPen(QColor(160, 160, 160));
    p.drawLine(x, 2, x, height() - 3);
    p.setPen(Qt::white);
    p.drawLine(x + 1, 2, x + 1, height() - 3);
}

} // namespace kestu::ui
