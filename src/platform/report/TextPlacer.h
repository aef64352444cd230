#pragma once

// Places a text element's text in its box: breaks it into lines (at blanks, for wrapping texts),
// aligns them, rotates them, and cuts what does not fit. In a fixed box a wrapped line is drawn
// only when it fits whole, and everything is clipped at the box's edge; a stretching box grows
// to its lines instead. A number is never cut: one wider than its fixed box is set smaller until
// it fits, and below the smallest legible size it runs outside the box rather than lose a digit.

#include "Page.h"
#include "ReportLayout.h"

#include <QStringList>

namespace kestu::report {

class TextMetrics;

// The lines of a text for a line length (mm).
QStringList breakLines(const QString& text, const TextElement& element, const TextMetrics& metrics,
                       double lineLength);

// The height (mm) a stretching element needs for this text: at least its design height.
double stretchedHeight(const TextElement& element, const QString& text);

// Appends the element's lines to the page. `origin` is the band's top-left corner on the page;
// `height` the box height to use (the design height, or the stretched one).
// `number`: the text shows a number (a numeric field, a sum, the page number).
void placeText(const TextElement& element, const QString& text, QPointF origin, double height, Page& page,
               bool number = false);

// The smallest size (points) a number is set at to fit its box.
inline constexpr double kSmallestNumberPoints = 5;

} // namespace kestu::report
