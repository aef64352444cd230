/*
 * Turns a font file's figures into millimetres for text layout and keeps the results. A figure in
 * em units is first made a whole number of 1/64 pixels at a fixed reference size, then multiplied
 * by a scale that depends on the point size. Vertical figures are computed on construction,
 * advances on first use. Metrics objects live in a process-wide list searched by font description.
 */
#include "Fonts.h"

#include "FontFile.h"

#include <cmath>

#include <deque>
#include <utility>

namespace kestu::report {

namespace {

// Large enough that rounding inside the font engine is far below a hundredth of a millimetre.
constexpr int kReferencePixels = 1000;

// The font engine's figures at the reference size, in 1/64 pixels: vertical ones rounded half
// away from zero, advances cut down.
qint64 rounded64(const FontFile& file, int units) {
    const qint64 scaled = qint64(std::abs(units)) * kReferencePixels * 64;
    // Adding half the divisor rounds halves up, and working on the magnitude makes that symmetric.
    // With 2048 units per em, 1854 units are 57937.5 and become 57938; -1854 becomes -57938.
    const qint64 magnitude = (2 * scaled + file.unitsPerEm()) / (2 * file.unitsPerEm());
    return units < 0 ? -magnitude : magnitude;
}

qint64 advance64(const FontFile& file, uint32_t glyph) {
    // Integer division drops the fraction: 1139 units of 2048 are 35593.75 and become 35593.
    return qint64(file.advance(glyph)) * kReferencePixels * 64 / file.unitsPerEm();
}

} // namespace

TextMetrics::TextMetrics(const FontDescription& description)
    : m_description(description)
    , m_scale(description.pointSize * 25.4 / 72.0 / kReferencePixels / 64) {
    const FontFile& file = FontFile::forFont(description);
    const qint64 ascent = rounded64(file, file.ascender());
    const qint64 descent = -rounded64(file, file.descender());
    // A negative gap counts as none, so the line spacing is at least ascent plus descent.
    const qint64 gap = std::max<qint64>(0, rounded64(file, file.lineGap()));
    m_ascent = double(ascent) * m_scale;
    m_descent = double(descent) * m_scale;
    m_lineSpacing = double(ascent + descent + gap) * m_scale;
    // Negative marks an advance not measured yet; zero is a valid cached value.
    m_latin.fill(-1);
}

double TextMetrics::advance(char32_t c) const {
    if (c < m_latin.size() && m_latin[c] >= 0)
        return m_latin[c];
    if (c >= m_latin.size()) {
        const auto it = m_other.constFind(c);
        if (it != m_other.constEnd())
            return it.value();
    }
    const FontFile::Glyph glyph = FontFile::glyphFor(m_description, c);
    // The glyph may come from another font's file, so that file's em size applies.
    const double mm = double(advance64(*glyph.file, glyph.id)) * m_scale;
    if (c < m_latin.size())
        m_latin[c] = mm;
    else
        m_other.insert(c, mm);
    return mm;
}

double TextMetrics::width(const QString& text) const {
    double width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A surrogate pair is one character with one advance; an unpaired surrogate is
            // measured by itself.
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        width += advance(c);
    }
    return width;
}

QString Fonts::substitute(const QString& family) {
    static const std::pair<QString, QString> table[] = {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")},
    };
    for (const auto& [design, installed] : table)
        if (family.compare(design, Qt::CaseInsensitive) == 0)
            return installed;
    return family;
}

const TextMetrics& Fonts::metrics(const FontDescription& description) {
    // Reports use a handful of fonts; a short list beats hashing.
    static std::deque<std::pair<FontDescription, TextMetrics>> cache;
    for (const auto& [key, metrics] : cache)
        if (key == description)
            return metrics;
    // Growing a deque at its end keeps references to its elements valid, so metrics handed out
    // earlier survive new fonts.
    cache.emplace_back(description, TextMetrics(description));
    return cache.back().second;
}

} // namespace kestu::report
