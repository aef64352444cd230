#pragma once

// Fonts of the layouts and the metrics the engine lays text out with. Layouts name the fonts
// of the desktop they were designed on; each is drawn with an installed family of the same
// metrics (Arial with Liberation Sans, Verdana with DejaVu Sans), which the PDF writer embeds.
// Metrics are read from the font file (FontFile) as the desktop's font engine gives them unhinted
// at a large size, to its 1/64 pixel, and scaled, so the layout is the same on every device;
// devices only paint it. Text is set without kerning, as the desktop's own text output sets it, so
// a text's width is the sum of its characters' advances, which are measured once.

#include "ReportLayout.h"

#include <QHash>
#include <QString>
#include <array>

class QFont;

namespace kestu::report {

class TextMetrics {
public:
    explicit TextMetrics(const FontDescription& description);

    double ascent() const { return m_ascent; }   // mm
    double descent() const { return m_descent; } // mm
    double lineSpacing() const { return m_lineSpacing; }
    double height() const { return m_ascent + m_descent; }
    // The advance of the text, mm.
    double width(const QString& text) const;

private:
    double advance(char32_t c) const;

    FontDescription m_description;
    double m_scale; // mm per 1/64 pixel of the reference size
    double m_ascent, m_descent, m_lineSpacing;
    // Advances in mm, measured on first use: Latin in a table, the rest hashed.
    mutable std::array<double, 0x300> m_latin;
    mutable QHash<char32_t, double> m_other;
};

class Fonts {
public:
    // The installed family a design family is drawn with; unknown families pass through.
    static QString substitute(const QString& family);
    // The font to paint with, sized in points for the painter's device. Cached per font. For the
    // painting devices only (PaintFonts.cpp): writing a PDF needs no Qt font.
    static const QFont& font(const FontDescription& description);
    // Cached per font; valid for the life of the process.
    static const TextMetrics& metrics(const FontDescription& description);
};

} // namespace kestu::report
