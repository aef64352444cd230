/*
 * Prints a layout band by band over its rows and hands the finished pages to the device. run()
 * sets up the outermost level; a level ties a layout to its pipeline, the rows read ahead and the
 * running sums, and a sub-report pushes a further level onto m_levels while it prints. Flowing
 * bands are measured, given room by ensureSpace and drawn at m_y, which then moves down. Page
 * headers, page footers and reprinted group headers are drawn directly, so they cannot set off
 * another page break. Texts are read from a level's current row at the moment of measuring or
 * drawing, so that row has to be in place first.
 */
#include "Engine.h"

#include "DisplayFormat.h"
#include "TextPlacer.h"

namespace kestu::report {

namespace {

// Positions are given to a hundredth of a millimetre; a band that fits to within that fits.
constexpr double kBandFitTolerance = 0.005;

// A point is 1/72 inch and an inch 25.4 mm, so a 1 point pen is about 0.353 mm wide.
double pointsToMm(double points) {
    return points * 25.4 / 72.0;
}

// Two nulls count as equal, so neighbouring rows without a group value stay in one group, while a
// null beside a zero starts a new one. An invalid variant counts as null.
bool sameValue(const QVariant& a, const QVariant& b) {
    const bool nullA = !a.isValid() || a.isNull(), nullB = !b.isValid() || b.isNull();
    if (nullA || nullB)
        return nullA == nullB;
    return a == b;
}

} // namespace

// The layout and the device are kept by reference and the pipelines by pointer, so they must
// outlive the engine.
Engine::Engine(const ReportLayout& layout, const QHash<QString, DataPipeline*>& pipelines, Device& device)
    : m_layout(layout)
    , m_device(device) {
    // Upper-case keys let setUp find a pipeline in any letter case. Of two names that differ only
    // in case, one entry remains.
    for (auto it = pipelines.begin(); it != pipelines.end(); ++it)
        m_pipelines.insert(it.key().toUpper(), it.value());
}

// Once begin() has returned, an exception from the rendering reaches the device as abort() and is
// then passed on to the caller.
int Engine::run(const QDate& printDate, const QString& title) {
    m_printDate = printDate;
    m_pageCount = 0;
    m_device.begin(m_layout.page, title);
    try {
        Level main;
        setUp(main, m_layout, m_layout.page.marginLeft);
        // The list holds the address of a local, so it is cleared on both ways out of the
        // function.
        m_levels = {&main};
        // The first row is copied and stays in the queue: the page header and the title can
        // already show it, and runRows still finds it to print. This has to come before startPage,
        // which draws the header.
        main.current = fill(main, 1) ? main.ahead.front() : nullRow(main);
        startPage();
        if (m_layout.title)
            printFlowing(*m_layout.title, main);
        runRows(main);
        // By now the current row is the last one printed and the sums are complete, which is what
        // the summary shows.
        if (m_layout.summary)
            printFlowing(*m_layout.summary, main);
        endPage();
        m_levels.clear();
        m_device.end();
    } catch (...) {
        m_levels.clear();
        m_device.abort();
        throw;
    }
    return m_pageCount;
}

// Runs anew for each printing of a sub-report, so the sums start again from zero and first() is
// called before any row is read. A layout without a pipeline leaves the pointer null, and fill()
// then yields no rows.
void Engine::setUp(Level& level, const ReportLayout& layout, double x) {
    level.layout = &layout;
    level.x = x;
    if (!layout.pipeline.isEmpty()) {
        level.pipeline = m_pipelines.value(layout.pipeline.toUpper());
        if (!level.pipeline)
            throw RenderError(QStringLiteral("Report %1: no pipeline named %2")
                                  .arg(layout.name, layout.pipeline)
                                  .toStdString());
        const QStringList names = level.pipeline->fieldNames();
        for (int i = 0; i < names.size(); ++i)
            level.fieldIndex.insert(names[i].toUpper(), i);
        level.pipeline->first();
    }
    // Sums of this level start at zero and grow with every row printed.
    auto collect = [&](const Band& band) {
        // A sum that names no pipeline belongs to the level whose layout holds it; one that names
        // a pipeline is collected here only if that is this level's own.
        for (const Element& element : band.elements)
            if (const auto* text = std::get_if<TextElement>(&element);
                text && text->source == TextElement::Source::Sum &&
                (text->pipeline.isEmpty() ||
                 (level.pipeline &&
                  text->pipeline.compare(level.pipeline->name(), Qt::CaseInsensitive) == 0))) {
                // Called for its exception alone: an unknown sum field fails here, before a band
                // of this level prints.
                fieldPosition(level, text->field);
                level.sums.insert(text->field.toUpper(), 0);
            }
    };
    for (const std::optional<Band>* band :
         {&layout.title, &layout.pageHeader, &layout.detail, &layout.pageFooter, &layout.summary})
        if (*band)
            collect(**band);
    for (const Group& group : layout.groups) {
        collect(group.header);
        collect(group.footer);
    }
}

// The count is the number of rows wanted in the queue, not the number to add: with two waiting, a
// count of 3 reads one more. False means that the pipeline ended first or that there is none.
bool Engine::fill(Level& level, size_t count) {
    while (level.ahead.size() < count && level.pipeline && !level.pipeline->eof()) {
        level.ahead.push_back(level.pipeline->snapshot());
        level.pipeline->next();
    }
    return level.ahead.size() >= count;
}

Engine::Row Engine::nullRow(const Level& level) const {
    return Row(level.fieldIndex.size());
}

// Pages ------------------------------------------------------------------------------------------

void Engine::startPage() {
    const PageSetup& setup = m_layout.page;
    // The number goes up before the header is drawn, so a page number in the header is already
    // that of the new page.
    m_page = Page{++m_pageCount, QSizeF(setup.width, setup.height), {}};
    m_y = setup.marginTop;
    const double footer =
        m_layout.pageFooter && m_layout.pageFooter->visible ? m_layout.pageFooter->height : 0;
    // The footer's room is set aside from the start. A page 297 mm high with a bottom margin of 10
    // and a footer of 8 has its body end at 279.
    m_bodyBottom = setup.height - setup.marginBottom - footer;
    if (m_layout.pageHeader && m_layout.pageHeader->visible) {
        // Page headers and footers take their context from the outermost level, even when a
        // sub-report caused the break.
        drawElements(*m_layout.pageHeader, *m_levels.front(), QPointF(setup.marginLeft, m_y));
        m_y += m_layout.pageHeader->height;
    }
    // The header does not count as body content. Otherwise a band taller than the body would leave
    // an empty page behind before printing on the next.
    m_fresh = true;
}

void Engine::endPage() {
    if (m_layout.pageFooter && m_layout.pageFooter->visible)
        drawElements(*m_layout.pageFooter, *m_levels.front(),
                     QPointF(m_layout.page.marginLeft, m_bodyBottom));
    m_device.addPage(m_page);
    m_page.items.clear();
}

void Engine::newPage() {
    endPage();
    startPage();
    // Groups still running continue under the page header.
    for (Level* level : m_levels) {
        // A level that is printing its title or summary has no group running, so nothing of it is
        // repeated.
        if (!level->inRows)
            continue;
        // Levels go from outermost to innermost and groups likewise, so the headers come back in
        // the order they first printed.
        for (int g = 0; g < level->openGroups; ++g) {
            const Band& header = level->layout->groups[size_t(g)].header;
            if (level->layout->groups[size_t(g)].reprintHeader && header.visible) {
                // Drawn without printFlowing, so m_fresh stays true and the band that caused the
                // break prints on this page whatever its height.
                drawElements(header, *level, QPointF(level->x, m_y));
                m_y += bandHeight(header, *level);
            }
        }
    }
}

// With the body ending at 279 and m_y at 270, a band of 9.004 mm still fits and one of 9.01 moves
// on. A break changes m_y, so callers must read it only after this call.
void Engine::ensureSpace(double height) {
    if (!m_fresh && m_y + height > m_bodyBottom + kBandFitTolerance)
        newPage();
}

// Worked out from the layout and not from m_y, so the answer is the same wherever on a page it is
// asked for.
double Engine::freshCapacity() const {
    const PageSetup& setup = m_layout.page;
    const double header =
        m_layout.pageHeader && m_layout.pageHeader->visible ? m_layout.pageHeader->height : 0;
    const double footer =
        m_layout.pageFooter && m_layout.pageFooter->visible ? m_layout.pageFooter->height : 0;
    return setup.height - setup.marginTop - setup.marginBottom - header - footer;
}

// Rows and groups ---------------------------------------------------------------------------------

void Engine::runRows(Level& level) {
    const ReportLayout& layout = *level.layout;
    if (!fill(level, 1)) {
        // Without rows the detail prints once, empty, unless the pipeline skips it.
        const bool skip = level.pipeline && level.pipeline->skipWhenNoRecords();
        if (layout.detail && !skip) {
            level.current = nullRow(level);
            printFlowing(*layout.detail, level);
        }
        return;
    }
    const int groups = int(layout.groups.size());
    std::vector<int> groupField(static_cast<size_t>(groups));
    // Positions are looked up once before the loop, so an unknown group field throws before the
    // first header prints.
    for (int g = 0; g < groups; ++g)
        groupField[size_t(g)] = fieldPosition(level, layout.groups[size_t(g)].field);

    level.inRows = true;
    level.openGroups = 0;
    bool first = true;
    while (fill(level, 1)) {
        // The new row stays in a local until the footers are done, because they still read the old
        // one from level.current.
        Row row = std::move(level.ahead.front());
        level.ahead.pop_front();
        // The index of the outermost group whose value changed; the number of groups stands for no
        // change. With groups region and city, a new city gives 1 and restarts the city alone,
        // while a new region gives 0 and restarts both, even if the city's value is the same.
        int changed = groups;
        if (first) {
            changed = 0;
        } else {
            for (int g = 0; g < groups; ++g)
                if (!sameValue(level.current[groupField[size_t(g)]], row[groupField[size_t(g)]])) {
                    changed = g;
                    break;
                }
        }
        // Footers of the groups that end show the last row of their group.
        for (int g = groups - 1; g >= changed && !first; --g) {
            // Lowered before the footer prints, so that a page break at this point does not repeat
            // the header of a group that is ending.
            level.openGroups = g;
            printFlowing(layout.groups[size_t(g)].footer, level);
        }
        level.current = std::move(row);
        first = false;
        for (int g = changed; g < groups; ++g)
            printGroupHeader(level, g);
        if (layout.detail)
            printFlowing(*layout.detail, level);
        // Added after the detail has printed: a sum in the detail or in a group header does not
        // yet hold this row, while the footers that follow do.
        accumulate(level);
    }
    for (int g = groups - 1; g >= 0; --g) {
        level.openGroups = g;
        printFlowing(layout.groups[size_t(g)].footer, level);
    }
    level.inRows = false;
}

void Engine::printGroupHeader(Level& level, int group) {
    const Group& g = level.layout->groups[size_t(group)];
    // While this header is being placed only the outer groups count as open, so a page break here
    // repeats their headers but not this one.
    level.openGroups = group;
    if (g.keepTogether) {
        const double height = measureGroup(level, group);
        // A group too tall even for a fresh page is not moved, as that would waste the rest of
        // this page; it starts here and breaks where it must.
        if (height <= freshCapacity() + kBandFitTolerance)
            ensureSpace(height);
    }
    if (g.header.visible) {
        // A header never stays alone at the bottom of a page.
        double needed = bandHeight(g.header, level);
        // The detail is measured with the group's first row, which runRows has already made
        // current. A header of 8 mm and a detail of 5 with 10 left go to the next page together.
        if (level.layout->detail && level.layout->detail->visible)
            needed += bandHeight(*level.layout->detail, level);
        ensureSpace(needed);
        printFlowing(g.header, level);
    }
    level.openGroups = group + 1;
}

// Plays the group through without printing. Rows read ahead stay queued for runRows, and
// level.current is swapped for each row because stretched texts are measured from it, then put
// back. A result above the page capacity is a partial height that only says the group does not
// fit.
double Engine::measureGroup(Level& level, int group) {
    const ReportLayout& layout = *level.layout;
    const int groups = int(layout.groups.size());
    const double limit = freshCapacity() + kBandFitTolerance;
    const Row saved = level.current;
    auto visibleHeight = [&](const Band& band) {
        return band.visible ? bandHeight(band, level) : 0.0;
    };

    std::vector<int> fields;
    for (int g = 0; g < groups; ++g)
        fields.push_back(fieldPosition(level, layout.groups[size_t(g)].field));

    double height = 0;
    for (int g = group; g < groups; ++g)
        height += visibleHeight(layout.groups[size_t(g)].header);
    Row previous = saved;
    // Step 0 is the current row, already taken out of the queue; step k looks at ahead[k - 1].
    for (size_t k = 0;; ++k) {
        if (k > 0) {
            if (!fill(level, k))
                break;
            const Row& next = level.ahead[k - 1];
            int changed = groups;
            for (int g = 0; g < groups; ++g)
                if (!sameValue(previous[fields[size_t(g)]], next[fields[size_t(g)]])) {
                    changed = g;
                    break;
                }
            // A change in this group's field or an outer one ends the group; a change further in
            // only restarts inner groups.
            if (changed <= group)
                break;
            level.current = next;
            // A restarted inner group adds one header and one footer; the footers that close the
            // last ones are added after the loop.
            for (int g = changed; g < groups; ++g)
                height += visibleHeight(layout.groups[size_t(g)].header) +
                          visibleHeight(layout.groups[size_t(g)].footer);
            previous = next;
        }
        if (layout.detail)
            height += visibleHeight(*layout.detail);
        // Stopping here keeps the rows read ahead to about what one page can hold.
        if (height > limit)
            break;
    }
    for (int g = group; g < groups; ++g)
        height += visibleHeight(layout.groups[size_t(g)].footer);
    level.current = saved;
    return height;
}

// Nulls add nothing, and a value that does not convert to a number adds 0.
void Engine::accumulate(Level& level) {
    for (auto it = level.sums.begin(); it != level.sums.end(); ++it) {
        const QVariant& value = level.current[fieldPosition(level, it.key())];
        if (value.isValid() && !value.isNull())
            it.value() += value.toDouble();
    }
}

// Bands -------------------------------------------------------------------------------------------

const SubReportElement* Engine::flowingSubReport(const Band& band) {
    if (!band.stretch)
        return nullptr;
    for (const Element& element : band.elements)
        if (const auto* sub = std::get_if<SubReportElement>(&element); sub && sub->visible && sub->layout)
            return sub;
    return nullptr;
}

void Engine::printFlowing(const Band& band, Level& level) {
    if (!band.visible)
        return;
    if (const SubReportElement* sub = flowingSubReport(band)) {
        flowSubReport(band, *sub, level);
        return;
    }
    const double height = bandHeight(band, level);
    // An empty band without height returns before m_fresh is cleared, so it does not make the page
    // count as used.
    if (height <= 0 && band.elements.empty())
        return;
    ensureSpace(height);
    drawElements(band, level, QPointF(level.x, m_y));
    m_y += height;
    m_fresh = false;
}

// Asks for room only down to the top of the sub-report, whose bands then find their own. The
// band's other elements are drawn first, at the place where the band starts.
void Engine::flowSubReport(const Band& band, const SubReportElement& sub, Level& level) {
    ensureSpace(sub.box.top());
    const double top = m_y;
    const int page = m_pageCount;
    drawElements(band, level, QPointF(level.x, top));
    m_fresh = false;
    m_y = top + sub.box.top();

    Level child;
    // Offsets add up through nested sub-reports: a level at 10 mm holding a box at 15 puts the
    // child's bands at 25.
    setUp(child, *sub.layout, level.x + sub.box.left());
    // While listed here, the child's pipeline can be found by name and its open groups are
    // repeated after a page break. It is a local, so it has to be taken off again before
    // returning.
    m_levels.push_back(&child);
    child.current = fill(child, 1) ? child.ahead.front() : nullRow(child);
    if (sub.layout->title)
        printFlowing(*sub.layout->title, child);
    runRows(child);
    if (sub.layout->summary)
        printFlowing(*sub.layout->summary, child);
    m_levels.pop_back();

    // The gap below the sub-report's box is kept under its last band. With the band at 100, 30
    // high, its box from 10 to 25 and the child ending at 140, the next band starts at 145. After
    // a page break the old top means nothing, so only this end counts.
    const double end = m_y + std::max(0.0, band.height - sub.box.bottom());
    m_y = m_pageCount == page ? std::max(top + band.height, end) : end;
}

// Each stretching text asks for its top, its grown height and the gap it had below; the largest
// demand wins. A band of 10 with a text from 2 to 6 that grows to 12 becomes 2 + 12 + 4 = 18. The
// height does not fall below the declared one.
double Engine::bandHeight(const Band& band, Level& level) {
    if (!band.stretch)
        return band.height;
    double height = band.height;
    for (const Element& element : band.elements) {
        const auto* text = std::get_if<TextElement>(&element);
        if (!text || !text->visible || !text->stretch)
            continue;
        const double grown = stretchedHeight(*text, textOf(*text, level));
        const double below = std::max(0.0, band.height - text->box.bottom());
        height = std::max(height, text->box.top() + grown + below);
    }
    return height;
}

void Engine::drawElements(const Band& band, Level& level, QPointF origin) {
    for (const Element& element : band.elements) {
        if (const auto* text = std::get_if<TextElement>(&element)) {
            if (!text->visible)
                continue;
            bool number = false;
            const QString value = textOf(*text, level, &number);
            // Measured in the same way as in bandHeight, so the text fills just the room its band
            // was given.
            const double height = text->stretch ? stretchedHeight(*text, value) : text->box.height();
            placeText(*text, value, origin, height, m_page, number);
        } else if (const auto* line = std::get_if<LineElement>(&element)) {
            if (!line->visible)
                continue;
            const double weight = pointsToMm(line->weight);
            QLineF l;
            if (line->orientation == LineElement::Orientation::Horizontal) {
                // The layout gives the line's upper edge, while the pen is centred on its path: 1
                // point at 10 mm is drawn along about 10.18.
                const double y = origin.y() + line->at + weight / 2;
                l = QLineF(origin.x() + line->from, y, origin.x() + line->to, y);
            } else {
                const double x = origin.x() + line->at + weight / 2;
                l = QLineF(x, origin.y() + line->from, x, origin.y() + line->to);
            }
            m_page.items.emplace_back(PageLine{l, weight, line->color});
        } else if (const auto* shape = std::get_if<ShapeElement>(&element)) {
            if (!shape->visible)
                continue;
            m_page.items.emplace_back(PageRect{shape->box.translated(origin), shape->fill, shape->pen,
                                               pointsToMm(shape->penWeight)});
        }
    }
}

// Data ----------------------------------------------------------------------------------------------

Engine::Level& Engine::levelFor(const QString& pipeline, Level& context) {
    if (pipeline.isEmpty())
        return context;
    // Searched from the innermost level outwards, so a sub-report can show fields of the levels
    // around it, and a pipeline used twice resolves to the nearest.
    for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it)
        if ((*it)->pipeline && (*it)->pipeline->name().compare(pipeline, Qt::CaseInsensitive) == 0)
            return **it;
    throw RenderError(QStringLiteral("Report %1: pipeline %2 is not running here")
                          .arg(m_layout.name, pipeline)
                          .toStdString());
}

// Throws instead of returning -1, so callers can use the result as an index at once.
int Engine::fieldPosition(const Level& level, const QString& field) const {
    const int position = level.fieldIndex.value(field.toUpper(), -1);
    if (position < 0)
        throw RenderError(
            QStringLiteral("Report %1: field %2 not found in pipeline %3")
                .arg(m_layout.name, field, level.pipeline ? level.pipeline->name() : QStringLiteral("(none)"))
                .toStdString());
    return position;
}

// The number flag is left untouched for labels and dates, so the caller has to start it at false.
QString Engine::textOf(const TextElement& element, Level& context, bool* number) {
    switch (element.source) {
    case TextElement::Source::Label:
        return element.text;
    case TextElement::Source::Field: {
        Level& level = levelFor(element.pipeline, context);
        const QVariant value = level.current.value(fieldPosition(level, element.field));
        if (number)
            *number = isNumber(value);
        return formatValue(value, element.displayFormat);
    }
    case TextElement::Source::Sum: {
        Level& level = levelFor(element.pipeline, context);
        if (number)
            *number = true;
        return formatNumber(level.sums.value(element.field.toUpper()), element.displayFormat);
    }
    case TextElement::Source::PageNumber:
        if (number)
            *number = true;
        return QString::number(m_page.number);
    case TextElement::Source::PrintDate:
        return formatValue(m_printDate, element.displayFormat);
    }
    return {};
}

} // namespace kestu::report
