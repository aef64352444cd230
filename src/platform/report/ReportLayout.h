#pragma once

// The description of a banded report: paper, bands and the elements inside them, in millimetres
// from the top-left corner of each band. Layouts are data (see LayoutReader); the engine draws
// whatever a layout describes and never knows which report it is drawing.

#include "Colour.h"

#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace kestu::report {

struct ReportLayout;

// A font by its design name ("Arial"), substituted at drawing time by an installed
// metric-compatible family (see Fonts).
struct FontDescription {
    QString family = QStringLiteral("Arial");
    double pointSize = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontDescription&) const = default;
};

enum class HAlign { Left, Center, Right };

// Labels, data fields, memos, calculated fields and system variables: anything that prints text.
struct TextElement {
    enum class Source {
        Label,      // the fixed text
        Field,      // a field of the current row of a pipeline
        Sum,        // the sum of a field over the detail rows printed so far at this report level
        PageNumber, // the page number, from 1 at every rendering
        PrintDate,  // the date of the rendering
    };

    QString name; // for visibility switches and run-time texts; may be empty
    Source source = Source::Label;
    QString text; // Label: the text
    // Label: the words a spaced-out text reads as ("S I F" reads as "SIF"), given to text
    // extraction and searches in documents that can carry it; empty when it reads as written.
    QString readsAs;
    QString field;    // Field and Sum: the field name (any case)
    QString pipeline; // Field and Sum: the pipeline; empty = the report level's own
    QString displayFormat;

    QRectF box; // mm, relative to the band
    FontDescription font;
    Colour color = Colour::black();
    HAlign align = HAlign::Left;
    bool verticallyCentered = false;
    bool wordWrap = false;
    // Keeps the text's own line breaks and wraps at blanks (memos).
    bool memo = false;
    // Reads upwards (bottom to top); alignment applies along the reading direction,
    // vertical centring across the box's width.
    bool rotated = false;
    // The box widens to fit the text instead of cutting it: to the right for left-aligned text,
    // to the left for right-aligned text, to both sides for centred text.
    bool autoSize = false;
    // The box grows downwards to the text's height and the band with it (stretching bands only).
    bool stretch = false;
    bool visible = true;
};

// A straight rule. Horizontal rules run at height `at` from x `from` to x `to`; vertical rules at
// x `at` from height `from` to height `to`. The pen lies on the positive side of `at`.
struct LineElement {
    enum class Orientation { Horizontal, Vertical };
    QString name;
    Orientation orientation = Orientation::Horizontal;
    double at = 0;        // mm
    double from = 0;      // mm
    double to = 0;        // mm
    double weight = 0.75; // points
    Colour color = Colour::black();
    bool visible = true;
};

// A filled rectangle with an optional border.
struct ShapeElement {
    QString name;
    QRectF box; // mm
    Colour fill = Colour::white();
    std::optional<Colour> pen; // none = no border
    double penWeight = 0.75;   // points
    bool visible = true;
};

// A child report printed inline, inside its band and without page header or footer of its own;
// its band grows with it.
struct SubReportElement {
    QString name;
    QRectF box; // mm; the height is the design height
    std::shared_ptr<ReportLayout> layout;
    bool visible = true;
};

using Element = std::variant<TextElement, LineElement, ShapeElement, SubReportElement>;

struct Band {
    double height = 0; // mm, the design height
    // A stretching band grows with its stretching texts and visible sub-reports.
    bool stretch = false;
    bool visible = true;
    std::vector<Element> elements; // drawn in this order
};

// A group breaks on a change of a field's value (null is a value of its own).
struct Group {
    QString field;
    // The whole group moves to the next page when it does not fit on the rest of this one but
    // fits on a fresh page.
    bool keepTogether = false;
    // The header prints again under the page header when the group continues on a new page.
    bool reprintHeader = false;
    Band header;
    Band footer;
};

struct PageSetup {
    double width = 210;  // mm
    double height = 297; // mm
    double marginLeft = 6.35;
    double marginTop = 6.35;
    double marginRight = 6.35;
    double marginBottom = 6.35;

    double bodyWidth() const { return width - marginLeft - marginRight; }
};

struct ReportLayout {
    QString name;
    QString pipeline; // the user name of the pipeline the detail band runs over; may be empty
    PageSetup page;
    std::optional<Band> title;      // once, at the start (below the page header)
    std::optional<Band> pageHeader; // top of every page
    std::vector<Group> groups;      // outermost first
    std::optional<Band> detail;     // once per row
    std::optional<Band> pageFooter; // bottom of every page
    std::optional<Band> summary;    // once, after the last row

    // The element of that name anywhere in the layout, its sub-reports included; null when
    // there is none.
    Element* findElement(const QString& elementName);

    // A copy that shares nothing with this one, sub-report layouts included.
    ReportLayout clone() const;
};

} // namespace kestu::report
