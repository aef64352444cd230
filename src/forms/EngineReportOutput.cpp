/*
 * Runs one report on the chosen device: a PDF file, the application's printer or pages in memory.
 * The setters only record choices; print() acts on them, and the page count is updated once a
 * rendering has finished.
 */
#include "EngineReportOutput.h"

#include "platform/pdfwrite/PdfDevice.h"
#include "platform/report/PrinterDevice.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QGuiApplication>
#include <QPrinter>
#include <stdexcept>

namespace kestu::forms {

EngineReportOutput::EngineReportOutput(report::Report& report)
    : m_report(report) {}

void EngineReportOutput::setDeviceType(const QString& device) {
    // Refusing other names here lets the last branch of print() stand for "Screen" without a test.
    if (device != QLatin1String("PDFFile") && device != QLatin1String("Printer") &&
        device != QLatin1String("Screen"))
        throw std::invalid_argument(("Unknown report device: " + device).toStdString());
    m_device = device;
}

void EngineReportOutput::print() {
    if (m_device == QLatin1String("PDFFile")) {
        if (m_fileName.isEmpty())
            throw std::invalid_argument("No file name for the PDF device");
        report::PdfDevice pdf(m_fileName);
        pdf.setCreator(ui::Application::instance().programName());
        m_pageCount = m_report.print(pdf);
    } else if (m_device == QLatin1String("Printer")) {
        QPrinter& printer = ui::Application::instance().printer();
        // Under the offscreen platform nobody could answer the dialog, so printing goes ahead
        // without it.
        if (m_showPrintDialog && QGuiApplication::platformName() != QLatin1String("offscreen")) {
            // The screen's print dialog, over the window in front rather than the hidden owner.
            if (!ui::Application::instance().dialogs().setUpPrinter(printer, true))
                return;
        }
        report::PrinterDevice device(printer);
        m_pageCount = m_report.print(device);
    } else {
        // A fresh device drops the pages of an earlier run.
        m_screen = report::ScreenDevice();
        m_pageCount = m_report.print(m_screen);
    }
}

} // namespace kestu::forms
