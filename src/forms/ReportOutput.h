#pragma once

#include <QString>

namespace kestu::forms {

// What the print window base needs of a report to write it somewhere: a named output device
// ("Screen", "Printer", "PDFFile"), the file a file device writes, the print dialog switched on or
// off, and the run itself. The report engine's reports provide it.
class ReportOutput {
public:
    virtual ~ReportOutput() = default;

    virtual void setDeviceType(const QString& device) = 0;
    virtual void setTextFileName(const QString& path) = 0;
    virtual void setShowPrintDialog(bool show) = 0;
    // Renders the report to the device; errors of the report reach the caller.
    virtual void print() = 0;
};

} // namespace kestu::forms
