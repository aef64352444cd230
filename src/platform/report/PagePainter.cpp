/*
 * Draws a laid-out page by visiting its items in order and scaling their millimetres to device
 * pixels. One visitor serves one page and remembers the font last set and the transform the
 * painter came with. The painter's state is saved before and restored after, which also takes away
 * the last font, so each page needs a fresh visitor.
 */
#include "PagePainter.h"

#include "Fonts.h"

#include <QPainter>

namespace kestu::report {

namespace {

class PagePaint {
public:
    PagePaint(QPainter& painter, double dotsPerMm)
        : m_painter(painter)
        , m_scale(dotsPerMm)
        , m_base(painter.worldTransform()) {}

    void operator()(const PageText& text) {
        // The clip goes on before any rotation, since its rectangle is in page coordinates.
        if (text.clip)
            m_painter.setClipRect(scaled(*text.clip));
        // Consecutive texts in one font skip the font change. Keeping the pointer works because
        // Fonts::font() holds its fonts in a deque that only grows at the end.
        if (!m_font || !(m_fontDescription == text.font)) {
            m_fontDescription = text.font;
            m_font = &Fonts::font(text.font);
            m_painter.setFont(*m_font);
        }
        m_painter.setPen(paintColour(text.color));
        const QPointF origin = text.origin * m_scale;
        if (text.rotated) {
            m_painter.translate(origin);
            m_painter.rotate(-90);
            m_painter.drawText(QPointF(0, 0), text.text);
            // Undoes the shift and the turn but keeps the transform the caller had set.
            m_painter.setWorldTransform(m_base);
        } else {
            m_painter.drawText(origin, text.text);
        }
        if (text.clip)
            m_painter.setClipping(false);
    }

    void operator()(const PageLine& line) {
        QPen pen(paintColour(line.color), line.weight * m_scale, Qt::SolidLine, Qt::FlatCap);
        m_painter.setPen(pen);
        m_painter.drawLine(QLineF(line.line.p1() * m_scale, line.line.p2() * m_scale));
    }

    void operator()(const PageRect& rect) {
        const QRectF outer = scaled(rect.rect);
        m_painter.fillRect(outer, paintColour(rect.fill));
        if (rect.pen && rect.penWeight > 0) {
            // The pen is centred on its path, so the path moves in by half the width: 1 mm at 10
            // dots per mm is a 10-pixel pen drawn 5 pixels inside the edge.
            const double w = rect.penWeight * m_scale;
            m_painter.setPen(QPen(paintColour(*rect.pen), w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(outer.adjusted(w / 2, w / 2, -w / 2, -w / 2));
        }
    }

private:
    QRectF scaled(const QRectF& mm) const {
        return {mm.left() * m_scale, mm.top() * m_scale, mm.width() * m_scale, mm.height() * m_scale};
    }

    QPainter& m_painter;
    double m_scale;
    QTransform m_base;
    FontDescription m_fontDescription;
    const QFont* m_font = nullptr;
};

} // namespace

void paintPage(QPainter& painter, const Page& page, double dotsPerMm) {
    painter.save();
    PagePaint paint(painter, dotsPerMm);
    for (const PageItem& item : page.items)
        std::visit(paint, item);
    painter.restore();
}

} // namespace kestu::report
