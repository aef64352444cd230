#pragma once

// The content stream of one page: the page's items in PDF's drawing operators, in millimetres
// from the top-left corner. Text is written as runs of glyph ids that take their advances from
// the font's widths, so a line of text is one operation; it is clipped to its box only when it
// would reach outside it, and colours, line widths and fonts are set only when they change. A
// spaced-out text ("S I F" reading "SIF") is drawn as the letters it reads as, each with a
// letter-spaced variant of its font standing in for the blank after it, so that text extraction
// reads the word and every glyph lands where the blanks would have put it.

#include "PdfFontSet.h"
#include "platform/report/Page.h"

#include <QByteArray>

namespace kestu::report::pdfwrite {

// `pageHeight` in points: the height of the page's media box.
QByteArray pageContent(const Page& page, double pageHeight, FontSet& fonts);

} // namespace kestu::report::pdfwrite
