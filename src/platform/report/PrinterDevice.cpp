/*
 * Sends laid-out pages to a printer through one painter that stays open from begin() to end() or
 * abort(). The printer is set to full-page coordinates and the layout's paper before the painter
 * starts, so the origin is the paper's corner.
 */
#include "PrinterDevice.h"

#include "PageGeometry.h"
#include "PagePainter.h"

#include <QPrinter>

namespace kestu::report {

PrinterDevice::PrinterDevice(QPrinter& printer)
    : m_printer(printer) {}

void PrinterDevice::begin(const PageSetup& page, const QString& title) {
    m_printer.setFullPage(true);
    m_printer.setPageLayout(pageLayout(page));
    m_printer.setDocName(title);
    if (!m_painter.begin(&m_printer))
        throw DeviceError(
            QStringLiteral("The printer %1 cannot print").arg(m_printer.printerName()).toStdString());
    m_firstPage = true;
}

void PrinterDevice::addPage(const Page& page) {
    // Starting the painter already opened the first page; asking for another there would leave a
    // blank sheet in front.
    if (!m_firstPage && !m_printer.newPage())
        throw DeviceError("The printer refused a new page");
    m_firstPage = false;
    // Dots per inch to dots per millimetre: 600 dpi gives about 23.6.
    paintPage(m_painter, page, m_printer.resolution() / 25.4);
}

void PrinterDevice::end() {
    if (m_painter.isActive() && !m_painter.end())
        throw DeviceError("The printer did not complete the document");
}

void PrinterDevice::abort() {
    if (m_painter.isActive()) {
        // The job is aborted before the painter ends, as ending it first would complete the
        // document.
        m_printer.abort();
        m_painter.end();
    }
}

} // namespace kestu::report
