#pragma once

// One laid-out page: what to draw where, in millimetres from the paper's top-left corner. The
// engine produces pages one at a time and hands each to a device, which paints it with
// PagePainter; nothing in a page depends on the device.

#include "ReportLayout.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace kestu::report {

// One line of text, drawn from its baseline origin; rotated text reads upwards from the origin.
struct PageText {
    QString text;
    FontDescription font;
    Colour color = Colour::black();
    QPointF origin; // mm, the start of the baseline
    bool rotated = false;
    std::optional<QRectF> clip; // mm; nothing outside it is drawn
    // What the text reads as, when not as drawn (a spaced-out heading); an empty text for the
    // later lines of such a heading, which the first line's reading already covers.
    std::optional<QString> readsAs;
};

struct PageLine {
    QLineF line;       // mm, the middle of the stroke
    double weight = 0; // mm
    Colour color = Colour::black();
};

struct PageRect {
    QRectF rect; // mm, outer edge
    Colour fill = Colour::white();
    std::optional<Colour> pen;
    double penWeight = 0; // mm, drawn inside the edge
};

using PageItem = std::variant<PageText, PageLine, PageRect>;

struct Page {
    int number = 0;              // from 1
    QSizeF size;                 // mm
    std::vector<PageItem> items; // painted in this order
};

} // namespace kestu::report
