/*
 * Paints grooves from pairs of one-pixel lines, one dark and one light, according to the chosen
 * shape. The shape comes from code or from a window description, and changing it schedules a
 * repaint.
 */
#include "Bevel.h"

#include "platform/ui/Description.h"

#include <QPainter>

namespace kestu::ui {

namespace {
const QColor shadow(160, 160, 160);
const QColor highlight(255, 255, 255);
} // namespace

Bevel::Bevel(QWidget* parent)
    : QWidget(parent)
    , Control(this) {
    resize(50, 50);
}

void Bevel::setShape(Shape shape) {
    m_shape = shape;
    update();
}

void Bevel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    // An etched line: shadow above or left, highlight below or right.
    auto hline = [&](int y) {
        // The groove takes rows y and y + 1, so the bottom line starts at h - 2: at height 50 it
        // fills rows 48 and 49.
        p.setPen(shadow);
        p.drawLine(0, y, w - 1, y);
        p.setPen(highlight);
        p.drawLine(0, y + 1, w - 1, y + 1);
    };
    auto vline = [&](int x) {
        p.setPen(shadow);
        p.drawLine(x, 0, x, h - 1);
        p.setPen(highlight);
        p.drawLine(x + 1, 0, x + 1, h - 1);
    };
    switch (m_shape) {
    case Shape::Box:
    case Shape::Frame:
        p.setPen(shadow);
        // An outline drawn with a one-pixel pen reaches one pixel beyond the given size, hence w -
        // 2. At width 50 the shadow spans columns 0 to 48 and the highlight 1 to 49, just inside
        // the widget.
        p.drawRect(0, 0, w - 2, h - 2);
        p.setPen(highlight);
        p.drawRect(1, 1, w - 2, h - 2);
        break;
    case Shape::TopLine:
        hline(0);
        break;
    case Shape::BottomLine:
        hline(h - 2);
        break;
    case Shape::LeftLine:
        vline(0);
        break;
    case Shape::RightLine:
        vline(w - 2);
        break;
    // Paints nothing; the widget only takes up room.
    case Shape::Spacer:
        break;
    }
}

bool Bevel::setDescribed(Form&, QObject* component, const QByteArray& property,
                         const DescriptionValue& value) {
    if (property != "Shape")
        return false;
    // The result is cast straight to Shape, so these names must stay in the order of the
    // enumerators.
    static_cast<Bevel*>(component)->setShape(
        Bevel::Shape(value.oneOf({QStringLiteral("Box"), QStringLiteral("Frame"), QStringLiteral("TopLine"),
                                  QStringLiteral("BottomLine"), QStringLiteral("LeftLine"),
                                  QStringLiteral("RightLine"), QStringLiteral("Spacer")})));
    return true;
}

} // namespace kestu::ui
