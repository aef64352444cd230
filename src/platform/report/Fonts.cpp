#include "Fonts.h"

#include <deque>
#include <utility>

namespace kestu::report {

namespace {

// Large enough that rounding inside the font engine is far below a hundredth of a millimetre.
constexpr int kReferencePixels = 1000;

QFont baseFont(const FontDescription& description) {
    QFont font(Fonts::substitute(description.family));
    font.setBold(description.bold);
    font.setItalic(description.italic);
    font.setUnderline(description.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

QFont referenceFont(const FontDescription& description) {
    QFont font = baseFont(description);
    font.setPixelSize(kReferencePixels);
    return font;
}

} // namespace

TextMetrics::TextMetrics(const FontDescription& description)
    : m_font(referenceFont(description))
    , m_metrics(m_font)
    , m_scale(description.pointSize * 25.4 / 72.0 / kReferencePixels)
    , m_ascent(m_metrics.ascent() * m_scale)
    , m_descent(m_metrics.descent() * m_scale)
    , m_lineSpacing(m_metrics.lineSpacing() * m_scale) {
    m_latin.fill(-1);
}

double TextMetrics::advance(char16_t c) const {
    if (c < m_latin.size()) {
        double& known = m_latin[c];
        if (known < 0)
            known = m_metrics.horizontalAdvance(QChar(c)) * m_scale;
        return known;
    }
    auto it = m_other.find(c);
    if (it == m_other.end())
        it = m_other.insert(c, m_metrics.horizontalAdvance(QChar(c)) * m_scale);
    return it.value();
}

double TextMetrics::width(const QString& text) const {
    double width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size()) {
            width += m_metrics.horizontalAdvance(text.mid(i, 2)) * m_scale;
            ++i;
        } else {
            width += advance(c.unicode());
        }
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

const QFont& Fonts::font(const FontDescription& description) {
    static std::deque<std::pair<FontDescription, QFont>> cache;
    for (const auto& [key, font] : cache)
        if (key == description)
            return font;
    QFont font = baseFont(description);
    font.setPointSizeF(description.pointSize);
    cache.emplace_back(description, font);
    return cache.back().second;
}

const TextMetrics& Fonts::metrics(const FontDescription& description) {
    // Reports use a handful of fonts; a short list beats hashing.
    static std::deque<std::pair<FontDescription, TextMetrics>> cache;
    for (const auto& [key, metrics] : cache)
        if (key == description)
            return metrics;
    cache.emplace_back(description, TextMetrics(description));
    return cache.back().second;
}

} // namespace kestu::report
