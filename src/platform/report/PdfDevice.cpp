#include "PdfDevice.h"

#include "PageGeometry.h"
#include "PagePainter.h"

#include "platform/shell/AtomicFile.h"

#include <QPdfWriter>

namespace kestu::report {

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
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setResolution(m_resolution);
    m_writer->setPageLayout(pageLayout(page));
    m_writer->setCreator(QStringLiteral("kestu-antemortem"));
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
    m_writer.reset();
    if (!m_file)
        return;
    const bool written = m_file->commit();
    const QString error = m_file->errorString();
    m_file.reset();
    if (!written)
        throw DeviceError(QStringLiteral("Cannot write %1: %2").arg(m_fileName, error).toStdString());
}

void PdfDevice::abort() {
    if (m_painter.isActive())
        m_painter.end();
    m_writer.reset();
    if (m_file) {
        m_file->cancel();
        m_file.reset();
    }
}

} // namespace kestu::report
