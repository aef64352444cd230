#pragma once

#include "platform/report/Device.h"

#include <QImage>
#include <vector>

namespace kestu::report {

// Keeps the laid-out pages for a viewer, which asks for each page as an image when it shows it.
class ScreenDevice : public Device {
public:
    void begin(const PageSetup& page, const QString& title) override;
    void addPage(const Page& page) override;
    void end() override;

    int pageCount() const { return int(m_pages.size()); }
    const Page& page(int index) const { return m_pages.at(size_t(index)); }
    const QString& title() const { return m_title; }
    // The page drawn on white paper at `dpi` dots per inch.
    QImage image(int index, double dpi = 96) const;

private:
    std::vector<Page> m_pages;
    QString m_title;
};

} // namespace kestu::report
