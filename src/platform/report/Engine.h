#pragma once

// The pagination of one rendering: walks a layout's bands over its pipelines, lays every band
// out where it falls and hands each page to the device as soon as it is full. Only one page and,
// for a group kept together, at most one page's worth of rows read ahead are held at a time.
//
// Rules: the page header opens every page and shows the row current when the page starts; the
// page footer closes every page at the bottom of the body; a group header prints before the
// first row of each value of its field, again under the page header where the group continues
// (when it asks to), never alone at the bottom of a page, and moves with its group to a fresh
// page when the group fits there but not on the rest of this page; a band that does not fit
// goes to the next page (on a fresh page it prints all the same); a band holding a visible
// sub-report grows with it, and the sub-report's bands break onto new pages on their own.

#include "DataPipeline.h"
#include "Device.h"
#include "Page.h"
#include "ReportLayout.h"

#include <QDate>
#include <QHash>
#include <deque>
#include <stdexcept>
#include <vector>

namespace kestu::report {

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Engine {
public:
    // Pipelines by their names in any letter case.
    Engine(const ReportLayout& layout, const QHash<QString, DataPipeline*>& pipelines, Device& device);
    // Renders every page; returns the page count. The print date is the day pages show as their
    // date of printing (see Report::setClock); the title is what the device names the document.
    int run(const QDate& printDate, const QString& title);

private:
    using Row = QVector<QVariant>;

    struct Level {
        const ReportLayout* layout = nullptr;
        DataPipeline* pipeline = nullptr;
        double x = 0;                   // mm, left edge of the level's bands on the page
        QHash<QString, int> fieldIndex; // upper-case name → position
        std::deque<Row> ahead;          // rows read from the pipeline, not yet printed
        Row current;
        bool inRows = false;
        int openGroups = 0;          // group levels whose header printed and whose footer did not
        QHash<QString, double> sums; // upper-case field name → sum over printed rows
    };

    void setUp(Level& level, const ReportLayout& layout, double x);
    bool fill(Level& level, size_t count);
    Row nullRow(const Level& level) const;

    void startPage();
    void endPage();
    void newPage();
    void ensureSpace(double height);
    double freshCapacity() const;

    void runRows(Level& level);
    void printGroupHeader(Level& level, int group);
    double measureGroup(Level& level, int group);
    void printFlowing(const Band& band, Level& level);
    void flowSubReport(const Band& band, const SubReportElement& sub, Level& level);
    void drawElements(const Band& band, Level& level, QPointF origin);
    double bandHeight(const Band& band, Level& level);
    void accumulate(Level& level);

    // `number`, when given, tells whether the text shows a number.
    QString textOf(const TextElement& element, Level& level, bool* number = nullptr);
    Level& levelFor(const QString& pipeline, Level& context);
    int fieldPosition(const Level& level, const QString& field) const;
    static const SubReportElement* flowingSubReport(const Band& band);

    const ReportLayout& m_layout;
    QHash<QString, DataPipeline*> m_pipelines; // upper-case name → pipeline
    Device& m_device;
    std::vector<Level*> m_levels; // outermost first
    Page m_page;
    int m_pageCount = 0;
    double m_y = 0;          // mm, where the next band goes
    double m_bodyBottom = 0; // mm, where the page footer starts
    bool m_fresh = true;     // nothing printed in the body of this page yet
    QDate m_printDate;
};

} // namespace kestu::report
