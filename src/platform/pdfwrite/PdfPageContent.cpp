#include "PdfPageContent.h"

#include "platform/report/FontFile.h"

#include <optional>

namespace kestu::report::pdfwrite {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// Positions are given to a thousandth of a millimetre.
constexpr int kDecimals = 3;
// A text reaching this little past its box is not clipped.
constexpr double kTolerance = 0.01;

// The colour of a fill or a stroke as written: none before the first.
struct WrittenColour {
    int r = -1, g = -1, b = -1;
    bool operator==(const WrittenColour&) const = default;
};

WrittenColour colourOf(const Colour& c) {
    return {c.red, c.green, c.blue};
}

// A stretch of a text drawn with one font.
struct Run {
    FontSet::Font* font = nullptr;
    QByteArray glyphs; // two bytes per glyph id
};

// For a spaced-out text and what it reads as ("S I F" reading "SIF"): which of its characters are
// blanks that only space out the letter before them, as the reading leaves them out. Empty when
// the reading is not the text less such blanks (one at most after a letter).
std::vector<bool> spacingBlanks(const QString& text, const QString& reading) {
    std::vector<bool> blanks(size_t(text.size()), false);
    qsizetype read = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (read < reading.size() && text[i] == reading[read]) {
            ++read;
            continue;
        }
        if (text[i] != u' ' || i == 0 || text[i - 1] == u' ')
            return {};
        blanks[size_t(i)] = true;
    }
    if (read != reading.size())
        return {};
    return blanks;
}

class PageWriter {
public:
    PageWriter(QByteArray& out, FontSet& fonts)
        : m_out(out)
        , m_fonts(fonts) {}

    void operator()(const PageText& text);
    void operator()(const PageLine& line);
    void operator()(const PageRect& rect);
    void close() { endText(); }

private:
    struct State {
        WrittenColour fill, stroke;
        double lineWidth = -1;
        FontSet::Font* font = nullptr;
        double fontSize = -1;
    };

    void number(double value) {
        appendNumber(m_out, value, kDecimals);
        m_out += ' ';
    }
    void beginText() {
        if (!m_inText)
            m_out += "BT\n";
        m_inText = true;
    }
    void endText() {
        if (m_inText)
            m_out += "ET\n";
        m_inText = false;
    }
    void setFill(const Colour& colour) {
        const WrittenColour c = colourOf(colour);
        if (c == m_state.fill)
            return;
        m_state.fill = c;
        appendColour(c);
        m_out += "rg\n";
    }
    void setStroke(const Colour& colour) {
        const WrittenColour c = colourOf(colour);
        if (c == m_state.stroke)
            return;
        m_state.stroke = c;
        appendColour(c);
        m_out += "RG\n";
    }
    void appendColour(const WrittenColour& c) {
        appendNumber(m_out, c.r / 255.0, 3);
        m_out += ' ';
        appendNumber(m_out, c.g / 255.0, 3);
        m_out += ' ';
        appendNumber(m_out, c.b / 255.0, 3);
        m_out += ' ';
    }
    void setLineWidth(double width) {
        if (width == m_state.lineWidth)
            return;
        m_state.lineWidth = width;
        number(width);
        m_out += "w\n";
    }

    std::optional<std::vector<Run>> runs(const PageText& text, const FontFile& primary,
                                         const std::vector<bool>& spacing, double& advance);

    QByteArray& m_out;
    FontSet& m_fonts;
    State m_state;
    bool m_inText = false;
};

// With `spacing` (see spacingBlanks), a letter a blank spaces out is drawn with the letter-spaced
// variant of its font, widened by the blank's advance, and the blank is not drawn: every glyph
// lands where it would have, and the text reads as its letters. Null when a letter and its blank
// are not of the same font file.
std::optional<std::vector<Run>> PageWriter::runs(const PageText& text, const FontFile& primary,
                                                 const std::vector<bool>& spacing, double& advance) {
    struct Letter {
        FontFile::Glyph glyph;
        char32_t c;
        bool spacedOut;
    };
    std::vector<Letter> letters;
    const QString& s = text.text;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!spacing.empty() && spacing[size_t(i)]) {
            letters.back().spacedOut = true; // a blank never comes first
            continue;
        }
        char32_t c = s[i].unicode();
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        letters.push_back({FontFile::glyphFor(primary, text.font, c), c, false});
    }
    const FontFile::Glyph blank = FontFile::glyphFor(primary, text.font, U' ');
    for (const Letter& letter : letters)
        if (letter.spacedOut && letter.glyph.file != blank.file)
            return std::nullopt;

    std::vector<Run> out;
    advance = 0; // em
    for (const auto& [glyph, c, spacedOut] : letters) {
        const FontFile& file = *glyph.file;
        const int widening = spacedOut ? file.advance(blank.id) : 0;
        FontSet::Font& font = m_fonts.use(file, widening);
        if (out.empty() || out.back().font != &font)
            out.push_back({&font, {}});
        Run& run = out.back();
        run.font->glyphs.emplace(glyph.id, c);
        run.glyphs += char(glyph.id >> 8);
        run.glyphs += char(glyph.id & 0xff);
        advance += double(file.advance(glyph.id) + widening) / file.unitsPerEm();
    }
    return out;
}

void PageWriter::operator()(const PageText& text) {
    double advance = 0;
    const FontFile& primary = FontFile::forFont(text.font);
    // A spaced-out text is drawn as the letters it reads as, spaced out; one that cannot be is
    // drawn as written and given its reading apart.
    std::vector<bool> spacing;
    if (text.readsAs && !text.readsAs->isEmpty())
        spacing = spacingBlanks(text.text, *text.readsAs);
    std::optional<std::vector<Run>> spaced = runs(text, primary, spacing, advance);
    if (!spaced) {
        spacing.clear();
        spaced = runs(text, primary, spacing, advance);
    }
    const std::vector<Run>& pieces = *spaced;
    if (pieces.empty())
        return;
    const bool readsApart = text.readsAs && spacing.empty();
    const double size = text.font.pointSize * 25.4 / 72.0; // mm
    const double width = advance * size;
    const double ascent = double(primary.ascender()) / primary.unitsPerEm() * size;
    const double descent = -double(primary.descender()) / primary.unitsPerEm() * size;
    const QPointF o = text.origin;
    const QRectF extent = text.rotated ? QRectF(o.x() - ascent, o.y() - width, ascent + descent, width)
                                       : QRectF(o.x(), o.y() - ascent, width, ascent + descent);
    const bool clipped =
        text.clip && !text.clip->adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance).contains(extent);

    if (readsApart) {
        // A marked-content span whose ActualText is what extraction and searches read instead of
        // the glyphs.
        endText();
        m_out += "/Span <</ActualText ";
        m_out += textString(*text.readsAs);
        m_out += ">> BDC\n";
    }
    State saved;
    if (clipped) {
        endText();
        saved = m_state;
        m_out += "q ";
        number(text.clip->x());
        number(text.clip->y());
        number(text.clip->width());
        number(text.clip->height());
        m_out += "re W n\n";
    }
    beginText();
    setFill(text.color);
    for (const Run& run : pieces) {
        if (run.font != m_state.font || size != m_state.fontSize) {
            m_state.font = run.font;
            m_state.fontSize = size;
            m_out += run.font->resource + ' ';
            number(size);
            m_out += "Tf\n";
        }
        if (&run == &pieces.front()) {
            // The page is drawn with y downwards: text is flipped back upright.
            m_out += text.rotated ? "0 -1 -1 0 " : "1 0 0 -1 ";
            number(o.x());
            number(o.y());
            m_out += "Tm\n";
        }
        appendLiteral(m_out, run.glyphs);
        m_out += "Tj\n";
    }
    if (text.font.underline) {
        endText();
        const double position = -double(primary.underlinePosition()) / primary.unitsPerEm() * size;
        const double thickness =
            std::max(double(primary.underlineThickness()) / primary.unitsPerEm() * size, 0.05);
        const QRectF bar = text.rotated
                               ? QRectF(o.x() + position - thickness / 2, o.y() - width, thickness, width)
                               : QRectF(o.x(), o.y() + position - thickness / 2, width, thickness);
        number(bar.x());
        number(bar.y());
        number(bar.width());
        number(bar.height());
        m_out += "re f\n";
    }
    if (clipped) {
        endText();
        m_out += "Q\n";
        m_state = saved;
    }
    if (readsApart) {
        endText();
        m_out += "EMC\n";
    }
}

void PageWriter::operator()(const PageLine& line) {
    endText();
    setLineWidth(line.weight);
    setStroke(line.color);
    number(line.line.x1());
    number(line.line.y1());
    m_out += "m ";
    number(line.line.x2());
    number(line.line.y2());
    m_out += "l S\n";
}

void PageWriter::operator()(const PageRect& rect) {
    endText();
    setFill(rect.fill);
    number(rect.rect.x());
    number(rect.rect.y());
    number(rect.rect.width());
    number(rect.rect.height());
    m_out += "re f\n";
    if (rect.pen && rect.penWeight > 0) {
        const double w = rect.penWeight;
        setLineWidth(w);
        setStroke(*rect.pen);
        number(rect.rect.x() + w / 2);
        number(rect.rect.y() + w / 2);
        number(rect.rect.width() - w);
        number(rect.rect.height() - w);
        m_out += "re S\n";
    }
}

} // namespace

QByteArray pageContent(const Page& page, double pageHeight, FontSet& fonts) {
    QByteArray out;
    out.reserve(16 * 1024);
    // Millimetres from the top-left corner.
    appendNumber(out, kPointsPerMm, 6);
    out += " 0 0 ";
    appendNumber(out, -kPointsPerMm, 6);
    out += " 0 ";
    appendNumber(out, pageHeight, 3);
    out += " cm\n";
    PageWriter writer(out, fonts);
    for (const PageItem& item : page.items)
        std::visit(writer, item);
    writer.close();
    return out;
}

} // namespace kestu::report::pdfwrite
