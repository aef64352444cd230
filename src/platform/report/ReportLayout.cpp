/*
 * Finds elements by name and makes independent copies of a layout. Both go through all bands, the
 * five fixed ones first and then each group's header and footer, and both step down into
 * sub-reports by calling themselves on the nested layout. The search stops at the first match, so
 * a name used twice means the earlier element in that order.
 */
#include "ReportLayout.h"

namespace kestu::report {

namespace {

const QString& nameOf(const Element& element) {
    return std::visit([](const auto& e) -> const QString& { return e.name; }, element);
}

Element* findIn(Band* band, const QString& name) {
    if (!band)
        return nullptr;
    for (Element& element : band->elements) {
        if (!name.isEmpty() && nameOf(element) == name)
            return &element;
        // A sub-report's own name was tried above, so it wins over the same name inside it.
        if (auto* sub = std::get_if<SubReportElement>(&element); sub && sub->layout)
            if (Element* found = sub->layout->findElement(name))
                return found;
    }
    return nullptr;
}

Band* ptr(std::optional<Band>& band) {
    return band ? &*band : nullptr;
}

void deepen(Band& band) {
    // A plain copy still shares nested layouts through their shared_ptr; giving each sub-report a
    // fresh clone cuts that tie, and clone() repeats it further down.
    for (Element& element : band.elements)
        if (auto* sub = std::get_if<SubReportElement>(&element); sub && sub->layout)
            sub->layout = std::make_shared<ReportLayout>(sub->layout->clone());
}

void deepen(std::optional<Band>& band) {
    if (band)
        deepen(*band);
}

} // namespace

Element* ReportLayout::findElement(const QString& elementName) {
    for (Band* band : {ptr(title), ptr(pageHeader), ptr(detail), ptr(pageFooter), ptr(summary)})
        if (Element* found = findIn(band, elementName))
            return found;
    for (Group& group : groups)
        for (Band* band : {&group.header, &group.footer})
            if (Element* found = findIn(band, elementName))
                return found;
    return nullptr;
}

ReportLayout ReportLayout::clone() const {
    ReportLayout copy = *this;
    for (auto* band : {&copy.title, &copy.pageHeader, &copy.detail, &copy.pageFooter, &copy.summary})
        deepen(*band);
    for (Group& group : copy.groups) {
        deepen(group.header);
        deepen(group.footer);
    }
    return copy;
}

} // namespace kestu::report
