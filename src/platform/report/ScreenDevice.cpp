/*
 * Collects a report's pages as they are handed over and paints one into an image on request, so no
 * pixels are made before a page is asked for.
 */
#include "ScreenDevice.h"

#include "PagePainter.h"

#include <QPainter>
#include <cmath>

namespace kestu::report {

void ScreenDevice::begin(const PageSetup&, const QString& title) {
    m_pages.clear();
    m_title = title;
}

void ScreenDevice::addPage(const Page& page) {
    m_pages.push_back(page);
}

void ScreenDevice::end() {}

QImage ScreenDevice::image(int index, double dpi) const {
    const Page& p = page(index);
    const double dotsPerMm = dpi / 25.4;
    // Pixel sizes are rounded to the nearest whole number: 210 by 297 mm at 96 dpi gives 794 by
    // 1123.
    QImage image(int(std::lround(p.size.width() * dotsPerMm)), int(std::lround(p.size.height() * dotsPerMm)),
                 QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(dotsPerMm * 1000));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, p, dotsPerMm);
    return image;
}

} // namespace kestu::report
