#pragma once

#include "platform/report/Device.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace kestu::system {
class AtomicFile;
}

namespace kestu::report {

namespace pdfwrite {
class FontSet;
class ObjectWriter;
} // namespace pdfwrite

// Writes the pages to a PDF file with the fonts embedded as subsets, through a fresh file in its folder (see
// system::AtomicFile). The file is replaced only when the rendering and every write complete: a
// failure leaves the previous file as it was.
//
// The file is written as an archive document: PDF 1.7, its language, document information and the
// matching XMP packet (with the PDF/A-2b identification), an sRGB output intent, every font
// embedded, no encryption and no transparency, and a document ID.
//
// The same pages give the same bytes: the document's creation date is the document date (the
// environment's SOURCE_DATE_EPOCH when set, else the date given here, else the time of writing),
// and the embedded fonts are written in the same order every time.
// What a document says of itself besides its pages: its document information and its XMP
// metadata, which tell the same.
struct DocumentRecord {
    QString title; // empty: the report's own title
    QString subject;
    QString author; // e.g. the company a one-company document is of
    QString language = QStringLiteral("pt-BR");
};

namespace pdfwrite {
// The XMP packet of a document: what its document information tells (title, subject, author,
// creator, producer, language and the date; an empty subject, author, creator or language left
// out), with the PDF/A identification. Every value is written as XML text (platform/xml/XmlText.h),
// so the packet is well-formed whatever the values hold.
QByteArray xmpPacket(const QString& title, const QString& subject, const QString& author,
                     const QString& creator, const QString& producer, const QString& language,
                     const QDateTime& date);
} // namespace pdfwrite

// The colour profile the documents' output intent embeds (sRGB, from the colord-data package).
extern const char* const kOutputProfilePath;

class PdfDevice : public Device {
public:
    explicit PdfDevice(const QString& fileName);
    ~PdfDevice() override;

    const QString& fileName() const { return m_fileName; }
    // The date the document is of (midnight UTC of it), e.g. the day a report covers.
    void setDocumentDate(const QDate& date) { m_documentDate = date; }
    // The program the document names as its creator.
    void setCreator(const QString& creator) { m_creator = creator; }
    void setRecord(const DocumentRecord& record) { m_record = record; }
    // Leaves the file end() has written whole to the caller (takeWritten()), who puts it in place
    // (AtomicFile::commit(): flushed to disk and renamed over the name) when it suits, e.g. while
    // other work goes on. Until then the previous file stays.
    void setPlacedByCaller(bool byCaller) { m_placedByCaller = byCaller; }
    std::unique_ptr<system::AtomicFile> takeWritten();

    void begin(const PageSetup& page, const QString& title) override;
    void addPage(const Page& page) override;
    void end() override;
    void abort() override;

private:
    QString m_fileName;
    QDate m_documentDate;
    QString m_creator;
    DocumentRecord m_record;
    std::unique_ptr<system::AtomicFile> m_file;
    std::unique_ptr<system::AtomicFile> m_written; // written whole, for the caller to put in place
    bool m_placedByCaller = false;
    std::unique_ptr<pdfwrite::ObjectWriter> m_writer;
    std::unique_ptr<pdfwrite::FontSet> m_fonts;
    QString m_title;
    double m_pageWidth = 0, m_pageHeight = 0; // points
    int m_catalog = 0, m_pages = 0, m_resources = 0;
    std::vector<int> m_pageIds;
};

} // namespace kestu::report
