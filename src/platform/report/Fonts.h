#pragma once

// Fonts of the layouts and the metrics the engine lays text out with. Layouts name the fonts
// of the desktop they were designed on; each is drawn with an installed family of the same
// metrics (Arial with Liberation Sans, Verdana with DejaVu Sans), which the PDF writer embeds.
// Metrics are taken unhinted at a large size and scaled, so the layout is the same on every
// device; devices only paint it.

#include "ReportLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

namespace kestu::report {

class TextMetrics {
public:
    explicit TextMetrics(const FontSpec& spec);

    double ascent() const { return m_ascent; }   // mm
    double descent() const { return m_descent; } // mm
    double lineSpacing() const { return m_lineSpacing; }
    double height() const { return m_ascent + m_descent; }
    // The advance of the text, mm.
    double width(const QString& text) const;

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    double m_scale; // mm per unit of m_metrics
    double m_ascent, m_descent, m_lineSpacing;
};

class Fonts {
public:
    // The installed family a design family is drawn with; unknown families pass through.
    static QString substitute(const QString& family);
    // The font to paint with, sized in points for the painter's device.
    static QFont font(const FontSpec& spec);
    // Cached per font; valid for the life of the process.
    static const TextMetrics& metrics(const FontSpec& spec);
};

} // namespace kestu::report
