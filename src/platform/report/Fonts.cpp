#include "Fonts.h"

#include <deque>
#include <utility>

namespace kestu::report {

namespace {

// Large enough that rounding inside the font engine is far below a hundredth of a millimetre.
constexpr int kReferencePixels = 1000;

QFont baseFont(const FontSpec& spec) {
    QFont font(Fonts::substitute(spec.family));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

QFont referenceFont(const FontSpec& spec) {
    QFont font = baseFont(spec);
    font.setPixelSize(kReferencePixels);
    return font;
}

} // namespace

TextMetrics::TextMetrics(const FontSpec& spec)
    : m_font(referenceFont(spec))
    , m_metrics(m_font)
    , m_scale(spec.pointSize * 25.4 / 72.0 / kReferencePixels)
    , m_ascent(m_metrics.ascent() * m_scale)
    , m_descent(m_metrics.descent() * m_scale)
    , m_lineSpacing(m_metrics.lineSpacing() * m_scale) {}

double TextMetrics::width(const QString& text) const {
    return m_metrics.horizontalAdvance(text) * m_scale;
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

QFont Fonts::font(const FontSpec& spec) {
    QFont font = baseFont(spec);
    font.setPointSizeF(spec.pointSize);
    return font;
}

const TextMetrics& Fonts::metrics(const FontSpec& spec) {
    // Reports use a handful of fonts; a short list beats hashing.
    static std::deque<std::pair<FontSpec, TextMetrics>> cache;
    for (const auto& [key, metrics] : cache)
        if (key == spec)
            return metrics;
    cache.emplace_back(spec, TextMetrics(spec));
    return cache.back().second;
}

} // namespace kestu::report
