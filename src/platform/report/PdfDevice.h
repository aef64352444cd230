#pragma once

#include "Device.h"

#include <QDate>
#include <QPainter>
#include <memory>

class QBuffer;
class QPdfWriter;

namespace kestu::shell {
class AtomicFile;
}

namespace kestu::report {

// Writes the pages to a PDF file with the fonts embedded, through a fresh file in its folder (see
// shell::AtomicFile). The file is replaced only when the rendering and every write complete: a
// failure leaves the previous file as it was.
//
// The same pages give the same bytes: the document's creation date is the document date (the
// environment's SOURCE_DATE_EPOCH when set, else the date given here, else the time of writing),
// and the embedded fonts are written in the same order every time.
class PdfDevice : public Device {
public:
    explicit PdfDevice(const QString& fileName);
    ~PdfDevice() override;

    const QString& fileName() const { return m_fileName; }
    // Device pixels per inch of the PDF's coordinate grid. Default 1200.
    void setResolution(int dpi) { m_resolution = dpi; }
    // The date the document is of (midnight UTC of it), e.g. the day a report covers.
    void setDocumentDate(const QDate& date) { m_documentDate = date; }
    // The program the document names as its creator.
    void setCreator(const QString& creator) { m_creator = creator; }

    void begin(const PageSetup& page, const QString& title) override;
    void addPage(const Page& page) override;
    void end() override;
    void abort() override;

private:
    QString m_fileName;
    int m_resolution = 1200;
    QDate m_documentDate;
    QString m_creator;
    std::unique_ptr<shell::AtomicFile> m_file;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    bool m_firstPage = true;
};

} // namespace kestu::report
