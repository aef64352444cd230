/*
 * Ties a layout to its data and runs the engine over both. The report works on its own deep copy
 * of the layout, so switching elements or changing labels leaves the caller's layout alone, while
 * the changes carry over to later renderings of the same report. Pipelines are only pointed to,
 * under the name they had when they were set.
 */
#include "Report.h"

#include "Engine.h"
#include "FontFile.h"
#include "Fonts.h"
#include "LayoutReader.h"

#include <stdexcept>

namespace kestu::report {

Report::Report(const ReportLayout& layout)
    : m_layout(layout.clone()) {}

Report Report::fromFile(const QString& path) {
    return Report(LayoutReader::readFile(path));
}

void Report::setPipeline(DataPipeline* pipeline) {
    if (!pipeline || pipeline->name().isEmpty())
        throw std::invalid_argument("a report's pipeline needs a name");
    // A second pipeline of the same name replaces the first.
    m_pipelines.insert(pipeline->name(), pipeline);
}

DataPipeline* Report::pipeline(const QString& name) const {
    // The hash's own lookup minds the case, so the keys are compared one by one.
    for (auto it = m_pipelines.begin(); it != m_pipelines.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return nullptr;
}

Element& Report::element(const QString& name) {
    // Elements may be unnamed, so an empty name could not tell which one is meant and counts as
    // not found.
    Element* found = name.isEmpty() ? nullptr : m_layout.findElement(name);
    if (!found)
        throw std::invalid_argument(
            QStringLiteral("Report %1 has no element named %2").arg(m_layout.name, name).toStdString());
    return *found;
}

const Element& Report::element(const QString& name) const {
    // The cast only reuses the lookup, which changes nothing, and the result is const again.
    return const_cast<Report*>(this)->element(name);
}

void Report::setVisible(const QString& name, bool visible) {
    std::visit([visible](auto& e) { e.visible = visible; }, element(name));
}

bool Report::isVisible(const QString& name) const {
    return std::visit([](const auto& e) { return e.visible; }, element(name));
}

void Report::setText(const QString& label, const QString& text) {
    // Both tests are needed: fields, sums and page numbers are text elements too.
    auto* t = std::get_if<TextElement>(&element(label));
    if (!t || t->source != TextElement::Source::Label)
        throw std::invalid_argument(QStringLiteral("%1 is not a label").arg(label).toStdString());
    t->text = text;
}

QString Report::text(const QString& label) const {
    const auto* t = std::get_if<TextElement>(&element(label));
    return t ? t->text : QString();
}

void Report::setClock(std::function<QDate()> today) {
    m_today = std::move(today);
}

int Report::print(Device& device) {
    // Runs before the clock and the title are read, so the handler can still set either for this
    // rendering.
    if (m_beforePrint)
        m_beforePrint(*this);
    const QDate day = m_today ? m_today() : QDate();
    return Engine(m_layout, m_pipelines, device).run(day.isValid() ? day : QDate::currentDate(), title());
}

namespace {

// Walks every band and, through the sub-reports, every nested layout. Visibility is not looked at,
// so an element switched on later has its font ready as well.
void prepareLayoutFonts(const ReportLayout& layout) {
    auto prepare = [](const Band& band) {
        for (const Element& element : band.elements) {
            if (const auto* text = std::get_if<TextElement>(&element)) {
                Fonts::metrics(text->font);    // the layout's measures
                FontFile::forFont(text->font); // the file the PDF embeds
            } else if (const auto* sub = std::get_if<SubReportElement>(&element); sub && sub->layout) {
                prepareLayoutFonts(*sub->layout);
            }
        }
    };
    // The list holds pointers, which keeps whole bands from being copied into it.
    for (const std::optional<Band>* band :
         {&layout.title, &layout.pageHeader, &layout.detail, &layout.pageFooter, &layout.summary})
        if (*band)
            prepare(**band);
    for (const Group& group : layout.groups) {
        prepare(group.header);
        prepare(group.footer);
    }
}

} // namespace

void Report::prepareFonts() const {
    prepareLayoutFonts(m_layout);
}

} // namespace kestu::report
