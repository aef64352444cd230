#pragma once

#include "platform/report/Device.h"

#include <QPainter>

class QPrinter;

namespace kestu::report {

// Prints the pages on a printer the caller has set up (a printer printing to a file included).
// The paper follows the layout; the printer's own margins are ignored, as the layout has its own.
class PrinterDevice : public Device {
public:
    explicit PrinterDevice(QPrinter& printer);

    void begin(const PageSetup& page, const QString& title) override;
    void addPage(const Page& page) override;
    void end() override;
    void abort() override;

private:
    QPrinter& m_printer;
    QPainter m_painter;
    bool m_firstPage = true;
};

} // namespace kestu::report
