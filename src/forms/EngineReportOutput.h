#pragma once

#include "ReportOutput.h"

#include "platform/report/Report.h"
#include "platform/report/ScreenDevice.h"

namespace kestu::forms {

// A report of the banded engine as the print window base prints it: "PDFFile" renders to the
// file set with setTextFileName, "Printer" to the application's printer (asking first when the
// print dialog is on and there is a screen), "Screen" to pages kept for a viewer.
class EngineReportOutput : public ReportOutput {
public:
    explicit EngineReportOutput(report::Report& report);

    // Throws std::invalid_argument for a device the engine does not have.
    void setDeviceType(const QString& device) override;
    void setTextFileName(const QString& path) override { m_fileName = path; }
    void setShowPrintDialog(bool show) override { m_showPrintDialog = show; }
    void print() override;

    // Pages of the last rendering.
    int pageCount() const { return m_pageCount; }
    // The pages of the last rendering to "Screen".
    const report::ScreenDevice& screen() const { return m_screen; }

private:
    report::Report& m_report;
    QString m_device = QStringLiteral("Screen");
    QString m_fileName;
    bool m_showPrintDialog = true;
    int m_pageCount = 0;
    report::ScreenDevice m_screen;
};

} // namespace kestu::forms
