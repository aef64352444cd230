// The fonts the painting devices draw a page's text with (see Fonts::font); the PDF writer embeds
// the font files themselves and needs none of this.

#include "Fonts.h"

#include <QFont>
#include <deque>
#include <utility>

namespace kestu::report {

namespace {

QFont paintingFont(const FontDescription& description) {
    QFont font(Fonts::substitute(description.family));
    font.setBold(description.bold);
    font.setItalic(description.italic);
    font.setUnderline(description.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    font.setPointSizeF(description.pointSize);
    return font;
}

} // namespace

const QFont& Fonts::font(const FontDescription& description) {
    static std::deque<std::pair<FontDescription, QFont>> cache;
    for (const auto& [key, font] : cache)
        if (key == description)
            return font;
    cache.emplace_back(description, paintingFont(description));
    return cache.back().second;
}

} // namespace kestu::report
