/*
 * Collects a PDF's objects page by page and writes the finished bytes to the file in one go.
 * begin() opens the target and reserves the numbers of the catalog, the page tree and the shared
 * resources; addPage() writes a content stream and a page object that refers to them; end() fills
 * them in and commits. The writer and the font set live from begin() to end() or abort(), so
 * addPage() needs a begin() before it.
 */
#include "PdfDevice.h"

#include "PageGeometry.h"
#include "PdfFontSet.h"
#include "PdfObjects.h"
#include "PdfPageContent.h"

#include "platform/shell/AtomicFile.h"

#include <QDateTime>

namespace kestu::report {

namespace {

// The last second a PDF date can name: 9999-12-31 23:59:59 UTC.
constexpr qint64 kLastPdfSecond = 253402300799;

// The document's date: SOURCE_DATE_EPOCH when set, else the given day, else now. A value that is
// not a second a PDF date can name is refused rather than written as a broken date.
QDateTime documentDate(const QDate& given) {
    const QString text = qEnvironmentVariable("SOURCE_DATE_EPOCH");
    // A variable that is set but empty counts as unset.
    if (!text.isEmpty()) {
        bool ok = false;
        const qint64 epoch = text.toLongLong(&ok);
        if (!ok || epoch < 0 || epoch > kLastPdfSecond)
            throw DeviceError(
                QStringLiteral("SOURCE_DATE_EPOCH must be a whole number of seconds from 0 to %1 "
                               "(the end of 9999), not \"%2\"")
                    .arg(kLastPdfSecond)
                    .arg(text.left(40))
                    .toStdString());
        return QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC);
    }
    // A date that was never set is invalid and falls through to the present time.
    if (given.isValid())
        return given.startOfDay(Qt::UTC);
    return QDateTime::currentDateTimeUtc();
}

} // namespace

PdfDevice::PdfDevice(const QString& fileName)
    : m_fileName(fileName) {}

PdfDevice::~PdfDevice() {
    // Cancels a file still open when the device goes away before end(); after end() there is none
    // left.
    abort();
}

void PdfDevice::begin(const PageSetup& page, const QString& title) {
    documentDate(m_documentDate); // refused before anything is written
    m_file = std::make_unique<shell::AtomicFile>(m_fileName);
    if (!m_file->open(QIODevice::WriteOnly))
        throw DeviceError(
            QStringLiteral("Cannot write %1: %2").arg(m_fileName, m_file->errorString()).toStdString());
    // The paper as the print system names it: a standard size within a hair is that size.
    const QRect paper = pageLayout(page).fullRectPoints();
    // Whole points, already turned for landscape: a 297 x 210 mm layout gives 842 by 595.
    m_pageWidth = paper.width();
    m_pageHeight = paper.height();
    m_title = title;
    m_writer = std::make_unique<pdfwrite::ObjectWriter>();
    m_fonts = std::make_unique<pdfwrite::FontSet>(*m_writer);
    // Pages refer to these objects before their contents are known, so only the numbers are taken
    // now; end() has to write all three.
    m_catalog = m_writer->reserve();
    m_pages = m_writer->reserve();
    m_resources = m_writer->reserve();
    m_pageIds.clear();
}

void PdfDevice::addPage(const Page& page) {
    const int content = m_writer->reserve();
    m_writer->writeStream(content, {}, pdfwrite::pageContent(page, m_pageHeight, *m_fonts));
    const int id = m_writer->reserve();
    QByteArray body = "<</Type/Page/Parent " + QByteArray::number(m_pages) + " 0 R/Resources " +
                      QByteArray::number(m_resources) + " 0 R/Contents " + QByteArray::number(content) +
                      " 0 R>>";
    m_writer->writeObject(id, body);
    m_pageIds.push_back(id);
}

void PdfDevice::end() {
    // Without a begin(), or after a finished end(), there is nothing to write.
    if (!m_file)
        return;
    // Waits for the last page, since every addPage() works with the font set.
    m_fonts->writeAll();
    m_writer->writeObject(m_resources, "<</Font<<" + m_fonts->resources() + ">>/ProcSet[/PDF/Text]>>");
    QByteArray kids;
    for (const int id : m_pageIds)
        kids += QByteArray::number(id) + " 0 R ";
    // One box on the page tree serves all pages, which inherit it; the page objects carry none of
    // their own.
    QByteArray box = "[0 0 ";
    pdfwrite::appendNumber(box, m_pageWidth);
    box += ' ';
    pdfwrite::appendNumber(box, m_pageHeight);
    box += ']';
    m_writer->writeObject(m_pages, "<</Type/Pages/Kids[" + kids.trimmed() + "]/Count " +
                                       QByteArray::number(qsizetype(m_pageIds.size())) + "/MediaBox" + box +
                                       ">>");
    m_writer->writeObject(m_catalog, "<</Type/Catalog/Pages " + QByteArray::number(m_pages) + " 0 R>>");
    // Asked again here, so without the variable or a given day the date is that of finishing, not
    // of begin().
    const QDateTime date = documentDate(m_documentDate).toUTC();
    const int info = m_writer->reserve();
    QByteArray information = "<<\n/Title " + pdfwrite::textString(m_title);
    if (!m_creator.isEmpty()) {
        // The program writes the PDF itself: it is the producer as well.
        const QByteArray creator = pdfwrite::textString(m_creator);
        information += "\n/Creator " + creator + "\n/Producer " + creator;
    }
    information +=
        "\n/CreationDate (D:" + date.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)\n>>";
    m_writer->writeObject(info, information);
    const QByteArray bytes = m_writer->finish(m_catalog, info);
    m_writer.reset();
    m_fonts.reset();
    // A short write skips the commit, so the previous file is not replaced.
    const bool written = m_file->write(bytes) == bytes.size() && m_file->commit();
    // The message has to be taken before the file object goes.
    const QString error = m_file->errorString();
    m_file.reset();
    // Thrown last, with the file, writer and fonts already released, so a later abort() finds
    // nothing to do.
    if (!written)
        throw DeviceError(QStringLiteral("Cannot write %1: %2").arg(m_fileName, error).toStdString());
}

void PdfDevice::abort() {
    m_fonts.reset();
    m_writer.reset();
    if (m_file) {
        m_file->cancel();
        m_file.reset();
    }
}

} // namespace kestu::report
