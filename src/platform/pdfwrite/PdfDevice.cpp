/*
 * Builds a whole PDF in memory and hands its bytes to an atomic file in one write. begin() checks
 * the date and the colour profile, opens the file and reserves the object numbers the pages refer
 * to; addPage() appends a page and gathers its glyphs in the font set; end() writes what depends
 * on all the pages, then the metadata and the bytes. The calls come in that order, with abort() in
 * place of end() to give up. The object writer and the font set live only from begin() until end()
 * or abort().
 */
#include "PdfDevice.h"

#include "PdfFontSet.h"
#include "PdfObjects.h"
#include "PdfPageContent.h"
#include "platform/report/PaperSize.h"

#include "KestuVersion.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/DocumentDate.h"
#include "platform/xml/XmlText.h"

#include <QDateTime>
#include <QFile>

namespace kestu::report {

namespace {

// The document's date (system::documentDate), refused as this device's failure.
QDateTime documentDate(const QDate& given) {
    try {
        return system::documentDate(given);
    } catch (const std::runtime_error& e) {
        throw DeviceError(e.what());
    }
}

// The output intent's profile, read once; a document is not written without it.
const QByteArray& outputProfile() {
    // The first call's result is kept for the life of the process, an empty one included; a file
    // that cannot be opened and an empty file are refused alike below.
    static const QByteArray profile = [] {
        QFile file(QString::fromLatin1(kOutputProfilePath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    if (profile.isEmpty())
        throw DeviceError(QStringLiteral("Cannot read the sRGB colour profile %1 (package colord-data)")
                              .arg(QString::fromLatin1(kOutputProfilePath))
                              .toStdString());
    return profile;
}

} // namespace

const char* const kOutputProfilePath = "/usr/share/color/icc/colord/sRGB.icc";

QByteArray pdfwrite::xmpPacket(const QString& title, const QString& subject, const QString& author,
                               const QString& creator, const QString& producer, const QString& language,
                               const QDateTime& date) {
    // The quoted Z is literal text, not a conversion, so the date has to be in UTC already; end()
    // sees to that. Midnight of 1 May 2024 gives 2024-05-01T00:00:00Z.
    const QString when = date.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    QString xmp =
        QStringLiteral("<?xpacket begin=\"\xFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                       "<rdf:Description rdf:about=\"\"\n"
                       " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
                       " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
                       " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
                       " xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
                       "<pdfaid:part>2</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n");
    xmp += QStringLiteral("<dc:format>application/pdf</dc:format>\n");
    // The title is written even when empty, unlike the optional values after it; end() treats
    // /Title and /Subject in the document information the same way.
    xmp +=
        QStringLiteral("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n")
            .arg(xml::escapedText(title));
    if (!subject.isEmpty())
        xmp += QStringLiteral("<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt>"
                              "</dc:description>\n")
                   .arg(xml::escapedText(subject));
    if (!author.isEmpty())
        xmp += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                   .arg(xml::escapedText(author));
    if (!language.isEmpty())
        xmp += QStringLiteral("<dc:language><rdf:Bag><rdf:li>%1</rdf:li></rdf:Bag></dc:language>\n")
                   .arg(xml::escapedText(language));
    if (!creator.isEmpty())
        xmp += QStringLiteral("<xmp:CreatorTool>%1</xmp:CreatorTool>\n").arg(xml::escapedText(creator));
    // One arg() call replaces every %1, so the three dates are the same.
    xmp += QStringLiteral("<xmp:CreateDate>%1</xmp:CreateDate>\n<xmp:ModifyDate>%1</xmp:ModifyDate>\n"
                          "<xmp:MetadataDate>%1</xmp:MetadataDate>\n")
               .arg(when);
    xmp += QStringLiteral("<pdf:Producer>%1</pdf:Producer>\n").arg(xml::escapedText(producer));
    xmp += QStringLiteral("</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"r\"?>");
    return xmp.toUtf8();
}

PdfDevice::PdfDevice(const QString& fileName)
    : m_fileName(fileName) {}

// A device destroyed between begin() and end() cancels its unfinished file; after a finished end()
// there is nothing left for abort() to do.
PdfDevice::~PdfDevice() {
    abort();
}

void PdfDevice::begin(const PageSetup& page, const QString& title) {
    documentDate(m_documentDate); // refused before anything is written
    // Called for its exception alone: a missing profile stops the work before the file is opened,
    // and end() then gets the cached bytes.
    outputProfile();
    m_file = std::make_unique<system::AtomicFile>(m_fileName);
    if (!m_file->open(QIODevice::WriteOnly))
        throw DeviceError(
            QStringLiteral("Cannot write %1: %2").arg(m_fileName, m_file->errorString()).toStdString());
    // The paper as the print system names it: a standard size within a hair is that size.
    const QSize paper = paperSizePoints(page);
    // One size serves the whole document: end() puts it in the page tree, from which the pages
    // inherit it.
    m_pageWidth = paper.width();
    m_pageHeight = paper.height();
    m_title = title;
    m_writer = std::make_unique<pdfwrite::ObjectWriter>();
    m_fonts = std::make_unique<pdfwrite::FontSet>(*m_writer);
    // Reserved before any page exists because each page object names its parent and its resources,
    // while both can be written only in end(). With a new writer these are objects 1, 2 and 3.
    m_catalog = m_writer->reserve();
    m_pages = m_writer->reserve();
    m_resources = m_writer->reserve();
    m_pageIds.clear();
}

void PdfDevice::addPage(const Page& page) {
    const int content = m_writer->reserve();
    // Laying out the content also records the glyphs it draws in m_fonts. A font first used here
    // reserves its own object number, so the page's number need not follow its content's.
    m_writer->writeStream(content, {}, pdfwrite::pageContent(page, m_pageHeight, *m_fonts));
    const int id = m_writer->reserve();
    QByteArray body = "<</Type/Page/Parent " + QByteArray::number(m_pages) + " 0 R/Resources " +
                      QByteArray::number(m_resources) + " 0 R/Contents " + QByteArray::number(content) +
                      " 0 R>>";
    m_writer->writeObject(id, body);
    m_pageIds.push_back(id);
}

// Writes the shared objects in an order set by what they need: fonts once all glyphs are known,
// then the resources and page tree that list them, and last the catalog and information.
void PdfDevice::end() {
    // Nothing is open before begin(), or after an earlier end() or abort(), so the call does
    // nothing.
    if (!m_file)
        return;
    m_fonts->writeAll();
    m_writer->writeObject(m_resources, "<</Font<<" + m_fonts->resources() + ">>/ProcSet[/PDF/Text]>>");
    // Pages 4 and 7 give "4 0 R 7 0 R " here; the last space is trimmed when the array is written.
    QByteArray kids;
    for (const int id : m_pageIds)
        kids += QByteArray::number(id) + " 0 R ";
    QByteArray box = "[0 0 ";
    pdfwrite::appendNumber(box, m_pageWidth);
    box += ' ';
    pdfwrite::appendNumber(box, m_pageHeight);
    box += ']';
    m_writer->writeObject(m_pages, "<</Type/Pages/Kids[" + kids.trimmed() + "]/Count " +
                                       QByteArray::number(qsizetype(m_pageIds.size())) + "/MediaBox" + box +
                                       ">>");
    // Taken once, so the XMP packet and the document information carry the same second, and turned
    // to UTC because both formats end in a literal Z.
    const QDateTime date = documentDate(m_documentDate).toUTC();
    // The document information says what the XMP packet says: a character XML cannot carry is the
    // replacement character in both.
    const QString title = xml::legalText(m_record.title.isEmpty() ? m_title : m_record.title);
    const QString subject = xml::legalText(m_record.subject);
    const QString author = xml::legalText(m_record.author);
    const QString version = QStringLiteral(KESTU_VERSION);
    const QString producer = QStringLiteral("kestu-antemortem ") + version;
    // Without a creator the producer stands in for it; a given one gets this program's version
    // after a space.
    const QString creator = xml::legalText(m_creator.isEmpty() ? producer : m_creator + u' ' + version);

    const int metadata = m_writer->reserve();
    // Left uncompressed, so a program that scans the file for the packet can read it without
    // decoding a stream.
    m_writer->writePlainStream(
        metadata, "/Type/Metadata/Subtype/XML",
        pdfwrite::xmpPacket(title, subject, author, creator, producer, m_record.language, date));
    const int profile = m_writer->reserve();
    // /N is the number of colour components in the profile, three for RGB.
    m_writer->writeStream(profile, "/N 3", outputProfile());
    const int intent = m_writer->reserve();
    m_writer->writeObject(intent,
                          "<</Type/OutputIntent/S/GTS_PDFA1/OutputConditionIdentifier(sRGB IEC61966-2.1)"
                          "/Info(sRGB IEC61966-2.1)/DestOutputProfile " +
                              QByteArray::number(profile) + " 0 R>>");
    QByteArray catalog = "<</Type/Catalog/Pages " + QByteArray::number(m_pages) + " 0 R/Metadata " +
                         QByteArray::number(metadata) + " 0 R/OutputIntents[" + QByteArray::number(intent) +
                         " 0 R]";
    // The same test decides whether the XMP packet names a language, so the two agree.
    if (!m_record.language.isEmpty())
        catalog += "/Lang" + pdfwrite::textString(m_record.language);
    m_writer->writeObject(m_catalog, catalog + ">>");

    const QByteArray pdfDate = "(D:" + date.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)";
    const int info = m_writer->reserve();
    QByteArray information = "<<\n/Title " + pdfwrite::textString(title);
    if (!subject.isEmpty())
        information += "\n/Subject " + pdfwrite::textString(subject);
    if (!author.isEmpty())
        information += "\n/Author " + pdfwrite::textString(author);
    information +=
        "\n/Creator " + pdfwrite::textString(creator) + "\n/Producer " + pdfwrite::textString(producer);
    information += "\n/CreationDate " + pdfDate + "\n/ModDate " + pdfDate + "\n>>";
    m_writer->writeObject(info, information);
    const QByteArray bytes = m_writer->finish(m_catalog, info);
    m_writer.reset();
    m_fonts.reset();
    // The order of the tests matters: commit() is reached only after every byte was accepted, and
    // not at all when the caller places the file.
    const bool written = m_file->write(bytes) == bytes.size() && (m_placedByCaller || m_file->commit());
    // Read now because m_file is released before the exception is built.
    const QString error = m_file->errorString();
    if (written && m_placedByCaller) {
        // The move leaves m_file empty, so a later abort() or the destructor's call to it does not
        // cancel a file that waits for the caller.
        m_written = std::move(m_file);
        return;
    }
    m_file.reset();
    if (!written)
        throw DeviceError(QStringLiteral("Cannot write %1: %2").arg(m_fileName, error).toStdString());
}

// Gives the file up once: a second call, or one with no file waiting, returns null.
std::unique_ptr<system::AtomicFile> PdfDevice::takeWritten() {
    return std::move(m_written);
}

// May be called at any time and more than once. It leaves m_written alone, as that file is already
// whole.
void PdfDevice::abort() {
    m_fonts.reset();
    m_writer.reset();
    if (m_file) {
        m_file->cancel();
        m_file.reset();
    }
}

} // namespace kestu::report
