#include "TextPlacer.h"

#include "Fonts.h"

#include <cmath>

namespace kestu::report {

namespace {

// Rounding of positions given to a hundredth of a millimetre must not drop a line.
constexpr double kTextFitTolerance = 0.01;

QString trimmedRight(const QString& line) {
    qsizetype end = line.size();
    while (end > 0 && line[end - 1] == u' ')
        --end;
    return line.left(end);
}

// A line that broke at a blank ends without it; the paragraph's last line keeps the blanks the text
// ends with, whose room a right-aligned text keeps.
void wrapParagraph(const QString& paragraph, const TextMetrics& metrics, double length, QStringList& out) {
    const QStringList words = paragraph.split(u' ');
    QString line = words.first();
    bool continuation = false;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& word = words[i];
        // Blanks where a line broke open no line.
        if (continuation && line.isEmpty()) {
            line = word;
            continue;
        }
        const QString candidate = line + u' ' + word;
        if (trimmedRight(line).isEmpty() ||
            metrics.width(trimmedRight(candidate)) <= length + kTextFitTolerance) {
            line = candidate;
            continue;
        }
        out << trimmedRight(line);
        line = word;
        continuation = true;
    }
    const QString ending = paragraph.mid(trimmedRight(paragraph).size());
    out << trimmedRight(line) + ending;
}

} // namespace

QStringList breakLines(const QString& text, const TextElement& element, const TextMetrics& metrics,
                       double lineLength) {
    if (!element.wordWrap) {
        QString single = text;
        single.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        single.replace(u'\n', u' ').replace(u'\r', u' ');
        return {single};
    }
    QStringList paragraphs;
    if (element.memo) {
        QString normal = text;
        normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        paragraphs = normal.split(u'\n');
    } else {
        QString single = text;
        single.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        paragraphs << single;
    }
    QStringList lines;
    for (const QString& paragraph : paragraphs)
        wrapParagraph(paragraph, metrics, lineLength, lines);
    return lines;
}

double stretchedHeight(const TextElement& element, const QString& text) {
    if (text.isEmpty())
        return element.box.height();
    const TextMetrics& metrics = Fonts::metrics(element.font);
    const double length = element.rotated ? element.box.height() : element.box.width();
    const qsizetype lines = breakLines(text, element, metrics, length).size();
    return std::max(element.box.height(), double(lines) * metrics.lineSpacing());
}

namespace {

// The font a single-line number is drawn with so that it fits `length` mm: the element's own when
// it fits, else the largest half-point size that does, but never below the smallest legible one.
FontDescription fittedNumberFont(const FontDescription& font, double width, double length) {
    FontDescription fitted = font;
    // Widths scale with the size (the metrics are the same at every size).
    const double size = std::floor(font.pointSize * length / width * 2) / 2;
    fitted.pointSize = size >= kSmallestNumberPoints ? size : std::min(font.pointSize, kSmallestNumberPoints);
    return fitted;
}

} // namespace

void placeText(const TextElement& element, const QString& text, QPointF origin, double height, Page& page,
               bool number) {
    if (text.isEmpty())
        return;
    const TextMetrics& metrics = Fonts::metrics(element.font);
    const QRectF box(origin.x() + element.box.left(), origin.y() + element.box.top(), element.box.width(),
                     height);
    // Along the reading direction and across it.
    const double along = element.rotated ? box.height() : box.width();
    const double across = element.rotated ? box.width() : box.height();
    const QStringList lines = breakLines(text, element, metrics, along);

    qsizetype shown = lines.size();
    if (!element.stretch) {
        // Later lines print only when they fit whole.
        shown = 1;
        while (shown < lines.size() &&
               double(shown) * metrics.lineSpacing() + metrics.height() <= across + kTextFitTolerance)
            ++shown;
    }
    double top = 0;
    if (element.verticallyCentered) {
        const double block = double(shown - 1) * metrics.lineSpacing() + metrics.height();
        top = (across - block) / 2;
    }

    std::optional<QRectF> clip;
    if (!element.autoSize && !element.stretch)
        clip = box;

    for (qsizetype k = 0; k < shown; ++k) {
        // A right-aligned text keeps the room of the blanks it ends with.
        const QString line = element.align == HAlign::Center ? trimmedRight(lines[k]) : lines[k];
        if (trimmedRight(line).isEmpty())
            continue;
        double width = metrics.width(line);
        PageText item;
        item.font = element.font;
        item.clip = clip;
        if (number && clip && lines.size() == 1 && width > along + kTextFitTolerance) {
            item.font = fittedNumberFont(element.font, width, along);
            width = Fonts::metrics(item.font).width(line);
            if (width > along + kTextFitTolerance)
                item.clip.reset();
        }
        double offset = 0; // along the reading direction, from the start of the box
        if (element.align == HAlign::Center)
            offset = (along - width) / 2;
        else if (element.align == HAlign::Right)
            offset = along - width;
        const double baseline = top + double(k) * metrics.lineSpacing() + metrics.ascent();
        item.text = trimmedRight(line);
        item.color = element.color;
        item.rotated = element.rotated;
        if (!element.readsAs.isEmpty())
            item.readsAs = k == 0 ? element.readsAs : QString();
        if (element.rotated)
            item.origin = QPointF(box.left() + baseline, box.bottom() - offset);
        else
            item.origin = QPointF(box.left() + offset, box.top() + baseline);
        page.items.emplace_back(std::move(item));
    }
}

} // namespace kestu::report
