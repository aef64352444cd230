#pragma once

#include "Device.h"

#include <QPainter>
#include <memory>

class QPdfWriter;

namespace kestu::shell {
class AtomicFile;
}

namespace kestu::report {

// Writes the pages to a PDF file with the fonts embedded, through a fresh file in its folder (see
// shell::AtomicFile). The file is replaced only when the rendering and every write complete: a
// failure leaves the previous file as it was.
class PdfDevice : public Device {
public:
    explicit PdfDevice(const QString& fileName);
    ~PdfDevice() override;

    const QString& fileName() const { return m_fileName; }
    // Device pixels per inch of the PDF's coordinate grid. Default 1200.
    void setResolution(int dpi) { m_resolution = dpi; }

    void begin(const PageSetup& page, const QString& title) override;
    void addPage(const Page& page) override;
    void end() override;
    void abort() override;

private:
    QString m_fileName;
    int m_resolution = 1200;
    std::unique_ptr<shell::AtomicFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    bool m_firstPage = true;
};

} // namespace kestu::report
