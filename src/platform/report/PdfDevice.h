#pragma once

#include "Device.h"

#include <QDate>
#include <memory>
#include <vector>

namespace kestu::shell {
class AtomicFile;
}

namespace kestu::report {

namespace pdfwrite {
class FontSet;
class ObjectWriter;
} // namespace pdfwrite

// Writes the pages to a PDF file with the fonts embedded as subsets, through a fresh file in its folder (see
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
    QDate m_documentDate;
    QString m_creator;
    std::unique_ptr<shell::AtomicFile> m_file;
    std::unique_ptr<pdfwrite::ObjectWriter> m_writer;
    std::unique_ptr<pdfwrite::FontSet> m_fonts;
    QString m_title;
    double m_pageWidth = 0, m_pageHeight = 0; // points
    int m_catalog = 0, m_pages = 0, m_resources = 0;
    std::vector<int> m_pageIds;
};

} // namespace kestu::report
