#include "PdfDevice.h"

#include "PageGeometry.h"
#include "PagePainter.h"

#include "platform/shell/AtomicFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QHashSeed>
#include <QPdfWriter>

namespace kestu::report {

namespace {

// Qt's PDF writer writes the embedded fonts in the order of a hash table, which follows the
// process's random hash seed: the seed is the fixed one while any document is painted.
void fixHashOrder(bool fixed) {
    static int painting = 0;
    if (fixed && painting++ == 0)
        QHashSeed::setDeterministicGlobalSeed();
    else if (!fixed && --painting == 0)
        QHashSeed::resetRandomGlobalSeed();
}

QDateTime documentDate(const QDate& given) {
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (ok && epoch >= 0)
        return QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC);
    if (given.isValid())
        return given.startOfDay(Qt::UTC);
    return {};
}

// Puts the document date in place of the writing time in the document information
// (/CreationDate (D:YYYYMMDDHHmmSS followed by Z or an offset)). The text keeps its length, so
// the cross-reference table stays right.
void setCreationDate(QByteArray& pdf, const QDateTime& date) {
    static const QByteArray key("/CreationDate (");
    const qsizetype start = pdf.indexOf(key);
    if (start < 0 || !date.isValid())
        return;
    const qsizetype from = start + key.size();
    const qsizetype to = pdf.indexOf(')', from);
    if (to < 0)
        return;
    const QDateTime utc = date.toUTC();
    QByteArray text = "D:" + utc.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    text += to - from == text.size() + 1 ? QByteArray("Z") : QByteArray("+00'00'");
    if (text.size() == to - from)
        pdf.replace(from, to - from, text);
}

} // namespace

PdfDevice::PdfDevice(const QString& fileName)
    : m_fileName(fileName) {}

PdfDevice::~PdfDevice() {
    abort();
}

void PdfDevice::begin(const PageSetup& page, const QString& title) {
    m_file = std::make_unique<shell::AtomicFile>(m_fileName);
    if (!m_file->open(QIODevice::WriteOnly))
        throw DeviceError(
            QStringLiteral("Cannot write %1: %2").arg(m_fileName, m_file->errorString()).toStdString());
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->open(QIODevice::WriteOnly);
    fixHashOrder(true);
    m_writer = std::make_unique<QPdfWriter>(m_buffer.get());
    m_writer->setResolution(m_resolution);
    m_writer->setPageLayout(pageLayout(page));
    m_writer->setCreator(m_creator);
    m_writer->setTitle(title);
    if (!m_painter.begin(m_writer.get()))
        throw DeviceError(QStringLiteral("Cannot start the PDF file %1").arg(m_fileName).toStdString());
    m_firstPage = true;
}

void PdfDevice::addPage(const Page& page) {
    if (!m_firstPage)
        m_writer->newPage();
    m_firstPage = false;
    paintPage(m_painter, page, m_resolution / 25.4);
}

void PdfDevice::end() {
    if (m_painter.isActive())
        m_painter.end();
    if (m_writer) {
        m_writer.reset();
        fixHashOrder(false);
    }
    if (!m_file)
        return;
    QByteArray bytes = m_buffer->data();
    m_buffer.reset();
    setCreationDate(bytes, documentDate(m_documentDate));
    const bool written = m_file->write(bytes) == bytes.size() && m_file->commit();
    const QString error = m_file->errorString();
    m_file.reset();
    if (!written)
        throw DeviceError(QStringLiteral("Cannot write %1: %2").arg(m_fileName, error).toStdString());
}

void PdfDevice::abort() {
    if (m_painter.isActive())
        m_painter.end();
    if (m_writer) {
        m_writer.reset();
        fixHashOrder(false);
    }
    m_buffer.reset();
    if (m_file) {
        m_file->cancel();
        m_file.reset();
    }
}

} // namespace kestu::report
