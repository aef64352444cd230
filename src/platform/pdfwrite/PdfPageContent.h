#pragma once

// The content stream of one page: the page's items in PDF's drawing operators, in millimetres
// from the top-left corner. Text is written as runs of glyph ids that take their advances from
// the font's widths, so a line of text is one operation; it is clipped to its box only when it
// would reach outside it, and colours, line widths and fonts are set only when they change.

#include "PdfFontSet.h"
#include "platform/report/Page.h"

#include <QByteArray>

namespace kestu::report::pdfwrite {

// `pageHeight` in points: the height of the page's media box.
QByteArray pageContent(const Page& page, double pageHeight, FontSet& fonts);

} // namespace kestu::report::pdfwrite
