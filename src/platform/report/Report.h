#pragma once

// A banded report: a layout description bound to data pipelines by name, rendered to a device
// (PDF file, printer or screen). The owner sets the pipelines, may switch elements on and off or
// change a label's text, before printing or from the before-print event, which runs at the
// start of every rendering.
//
//   Report report(LayoutReader::readFile(":/layouts/front.xml"));
//   report.setPipeline(&lots);
//   report.setVisible("ppDBText18", false);
//   PdfDevice pdf("/tmp/out.pdf");
//   report.print(pdf);

#include "DataPipeline.h"
#include "Device.h"
#include "ReportLayout.h"

#include <QHash>
#include <functional>

namespace kestu::report {

class Report {
public:
    explicit Report(const ReportLayout& layout);
    // Reads the layout description (see LayoutReader); throws LayoutError.
    static Report fromFile(const QString& path);

    const ReportLayout& layout() const { return m_layout; }
    // Sets up every font the layout draws with, its sub-reports' included (the measures and the
    // file a PDF embeds), which the first page would otherwise do: a timed run then shows the
    // fonts' set-up as a phase of its own.
    void prepareFonts() const;
    const QString& name() const { return m_layout.name; }
    // The title the devices give the document (a printer's job, a printed file's title): the
    // layout's name until set.
    QString title() const { return m_title.isEmpty() ? m_layout.name : m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // Binds a pipeline under its name(); the pipeline stays the caller's and must outlive the
    // renderings.
    void setPipeline(DataPipeline* pipeline);
    DataPipeline* pipeline(const QString& name) const;

    // Switches a named element on or off, a sub-report included. Throws std::invalid_argument
    // for a name the layout does not have.
    void setVisible(const QString& element, bool visible);
    bool isVisible(const QString& element) const;
    // Replaces the text of a named label.
    void setText(const QString& label, const QString& text);
    QString text(const QString& label) const;

    void setBeforePrint(std::function<void(Report&)> handler) { m_beforePrint = std::move(handler); }
    // Where the day of printing comes from (print-date elements): the system's clock until set
    // (and when set to none). A clock that answers a null date takes the system's day.
    void setClock(std::function<QDate()> today);

    // Runs the before-print event and renders every page to the device; page numbers start at
    // 1. Returns the page count. Errors of the layout, the data or the device reach the caller;
    // the device then drops what it had made.
    int print(Device& device);

private:
    Element& element(const QString& name);
    const Element& element(const QString& name) const;

    ReportLayout m_layout;
    QHash<QString, DataPipeline*> m_pipelines;
    std::function<void(Report&)> m_beforePrint;
    std::function<QDate()> m_today;
    QString m_title;
};

} // namespace kestu::report
