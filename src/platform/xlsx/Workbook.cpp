#include "Workbook.h"

#include "LibXlsxWriter.h"

#include "KestuVersion.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/DocumentDate.h"
#include "platform/xml/XmlText.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/statvfs.h>

namespace kestu::xlsx {

namespace {

[[noreturn]] void failWorkbook(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

void check(lxw_error error, const QString& what) {
    if (error != LXW_NO_ERROR)
        failWorkbook(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(lxw::lxw_strerror(error))));
}

// The writer library's errors that come from a file it could not write: their reason is the
// system's, which the library prints on standard error itself and only names in general terms.
bool isFileError(lxw_error error) {
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return true;
    default:
        return false;
    }
}

// Refuses, with the system's reason, a scratch folder the writer library could not write bytes
// into: it would print its own lines on standard error as it failed. Two files are open at a time,
// neither ending on a block of the disk.
void checkRoom(const QString& folder, qint64 bytes, const QString& path) {
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 &&
        qint64(disk.f_bavail) * qint64(disk.f_frsize) < bytes + 2 * qint64(disk.f_frsize))
        failWorkbook(QStringLiteral("Cannot write the workbook %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(ENOSPC))));
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        rlim_t(bytes) > limit.rlim_cur)
        failWorkbook(QStringLiteral("Cannot write the workbook %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
}

} // namespace

Workbook::Workbook(QObject* parent)
    : QObject(parent) {
    addSheet();
}

Workbook::~Workbook() = default;

Worksheet& Workbook::sheet(int index) {
    if (index < 0 || index >= sheetCount())
        throw std::out_of_range(QStringLiteral("No worksheet %1 (the workbook has %2)")
                                    .arg(index)
                                    .arg(sheetCount())
                                    .toStdString());
    return *m_sheets[size_t(index)];
}

const Worksheet& Workbook::sheet(int index) const {
    return const_cast<Workbook*>(this)->sheet(index);
}

Worksheet& Workbook::addSheet() {
    auto taken = [this](const QString& name) {
        for (const auto& s : m_sheets)
            if (s->name().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    int n = sheetCount() + 1;
    while (taken(QStringLiteral("Sheet%1").arg(n)))
        ++n;
    m_sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(QStringLiteral("Sheet%1").arg(n))));
    return *m_sheets.back();
}

void Workbook::renameSheet(int index, const QString& name) {
    Worksheet& target = sheet(index);
    if (name.isEmpty() || name.size() > 31)
        failWorkbook(QStringLiteral("A worksheet name has 1 to 31 characters: '%1'").arg(name));
    for (const QChar c : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        if (name.contains(c))
            failWorkbook(QStringLiteral("A worksheet name may not contain %1: '%2'").arg(c).arg(name));
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        failWorkbook(
            QStringLiteral("A worksheet name may not start or end with an apostrophe: '%1'").arg(name));
    for (const auto& s : m_sheets)
        if (s.get() != &target && s->name().compare(name, Qt::CaseInsensitive) == 0)
            failWorkbook(QStringLiteral("Another worksheet is already named '%1'").arg(name));
    target.m_name = name;
}

void Workbook::save() const {
    saveAs(m_fileName);
}

void Workbook::saveAs(const QString& path) const {
    if (path.isEmpty())
        failWorkbook(QStringLiteral("The workbook has no file name"));
    // The writer library opens the name it is given and writes through whatever is there, a link
    // planted at it included. It writes into a folder only this process can reach instead, and the
    // finished workbook then replaces the file the safe way: the previous file stays whole until
    // the new one is complete.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        failWorkbook(QStringLiteral("Cannot write the workbook %1: no private folder to write it in: %2")
                         .arg(path, scratch.errorString()));
    // The library prints its own lines on standard error when it cannot write a file, and has no
    // way to be told not to (up to its version 1.1.4 at least); standard error is the process's, so
    // it is not taken away from the rest of the process for the while. Instead the library is
    // never asked to write what the scratch folder has no room for: a workbook that does not fit
    // fails here, with the one message of ours.
    checkRoom(scratch.path(), scratchBytes(), path);
    const QString written = scratch.filePath(QStringLiteral("workbook.xlsx"));
    writeTo(written, scratch.path(), path);
    try {
        system::writeFileAtomically(path, system::readWholeFile(written));
    } catch (const std::runtime_error& e) {
        failWorkbook(
            QStringLiteral("Cannot write the workbook %1: %2").arg(path, QString::fromUtf8(e.what())));
    }
}

qint64 Workbook::scratchBytes() const {
    // The library writes each part of the package (a worksheet, the shared strings, the styles, the
    // theme...) to a file of its own, adds it to the package and removes it: the disk holds the
    // package so far and one part at a time, never more than all the parts and the largest one
    // again. Each part is counted at the most its XML can take: a cell's element with its
    // reference, style and value (a number in full), each text once (the library keeps one copy of
    // each) with every character as escaped as it can be, the row and column elements, and the
    // fixed parts of a package (the theme, the styles, the properties, the relations).
    const auto digits = [](qint64 n) {
        return qint64(QString::number(n).size());
    };
    const auto escapedSize = [](const QString& text) {
        qint64 size = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            size += u == u'&'                  ? 5
                    : (u == u'<' || u == u'>') ? 4
                    : u < 0x20                 ? 7
                    : u < 0x80                 ? 1
                    : u < 0x800                ? 2
                                               : 3;
        }
        return size;
    };
    QSet<QString> texts;
    QSet<QString> formats;
    qint64 largest = 0;
    qint64 parts = 16 * 1024;
    for (const auto& s : m_sheets) {
        qint64 sheet = 1024 + 64 * qint64(s->m_widths.size());
        int row = -1;
        for (auto it = s->m_cells.cbegin(); it != s->m_cells.cend(); ++it) {
            const auto [r, column] = it.key();
            if (r != row) {
                row = r;
                sheet += 48 + digits(r + 1);
            }
            const qint64 reference = (column < 26 ? 1 : column < 26 * 27 ? 2 : 3) + digits(r + 1);
            const Cell& c = it.value();
            if (c.type == Cell::Type::Text) {
                sheet += 32 + reference;
                texts.insert(c.text);
            } else if (c.type != Cell::Type::Empty) {
                sheet += 64 + reference;
                if (c.type == Cell::Type::DateTime)
                    formats.insert(c.format);
            }
        }
        largest = std::max(largest, sheet);
        parts += sheet + 512; // its entries in the workbook, its relations and the content types
    }
    qint64 strings = 256;
    for (const QString& text : std::as_const(texts))
        strings += 40 + escapedSize(text);
    for (const QString& format : std::as_const(formats))
        parts += 256 + escapedSize(format);
    largest = std::max(largest, strings);
    return parts + strings + largest;
}

void Workbook::writeTo(const QString& file, const QString& scratchFolder, const QString& path) const {
    // The writer library puts the properties in the package as they are, escaping only markup.
    const QByteArray title = xml::legalText(m_title).toUtf8();
    const QByteArray creator =
        (xml::legalText(m_creator.isEmpty() ? QStringLiteral("kestu-antemortem") : m_creator) + u' ' +
         QStringLiteral(KESTU_VERSION))
            .toUtf8();
    lxw_doc_properties properties{};
    properties.title = title.isEmpty() ? nullptr : const_cast<char*>(title.constData());
    properties.author = const_cast<char*>(creator.constData());
    try {
        properties.created = time_t(system::documentDate(m_documentDate).toSecsSinceEpoch());
    } catch (const std::runtime_error& e) {
        failWorkbook(
            QStringLiteral("Cannot write the workbook %1: %2").arg(path, QString::fromUtf8(e.what())));
    }
    // The library dates a workbook "created" at 0 with the clock instead.
    if (properties.created == 0)
        failWorkbook(
            QStringLiteral("Cannot write the workbook %1: it cannot be dated 1970-01-01 00:00:00 UTC")
                .arg(path));
    const QByteArray folder = QFile::encodeName(scratchFolder);
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(folder.constData());
    const QByteArray encoded = QFile::encodeName(file);
    lxw_workbook* book = lxw::workbook_new_opt(encoded.constData(), &options);
    if (!book)
        failWorkbook(QStringLiteral("Cannot create the workbook %1").arg(path));
    QHash<QString, lxw_format*> formats;
    try {
        check(lxw::workbook_set_properties(book, &properties), QStringLiteral("Document properties"));
        for (const auto& s : m_sheets) {
            const QByteArray name = s->name().toUtf8();
            lxw_worksheet* sheet = lxw::workbook_add_worksheet(book, name.constData());
            if (!sheet)
                failWorkbook(QStringLiteral("Cannot add the worksheet '%1'").arg(s->name()));
            for (auto it = s->m_widths.cbegin(); it != s->m_widths.cend(); ++it)
                check(lxw::worksheet_set_column(sheet, lxw_col_t(it.key()), lxw_col_t(it.key()), it.value(),
                                                nullptr),
                      QStringLiteral("Column width"));
            for (auto it = s->m_cells.cbegin(); it != s->m_cells.cend(); ++it) {
                const auto row = lxw_row_t(it.key().first);
                const auto col = lxw_col_t(it.key().second);
                const Cell& c = it.value();
                switch (c.type) {
                case Cell::Type::Text: {
                    const QByteArray text = c.text.toUtf8();
                    check(lxw::worksheet_write_string(sheet, row, col, text.constData(), nullptr),
                          QStringLiteral("Cell text"));
                    break;
                }
                case Cell::Type::Number:
                    check(lxw::worksheet_write_number(sheet, row, col, c.number, nullptr),
                          QStringLiteral("Cell number"));
                    break;
                case Cell::Type::DateTime: {
                    lxw_format*& format = formats[c.format];
                    if (!format) {
                        format = lxw::workbook_add_format(book);
                        lxw::format_set_num_format(format, c.format.toUtf8().constData());
                    }
                    check(lxw::worksheet_write_number(sheet, row, col, c.number, format),
                          QStringLiteral("Cell date"));
                    break;
                }
                case Cell::Type::Empty:
                    break;
                }
            }
        }
    } catch (...) {
        // Nothing has been written yet: the file is created only when the workbook closes.
        lxw::lxw_workbook_free(book);
        throw;
    }
    errno = 0;
    const lxw_error error = lxw::workbook_close(book);
    const int cause = errno;
    if (error != LXW_NO_ERROR)
        failWorkbook(QStringLiteral("Cannot write the workbook %1: %2")
                         .arg(path, isFileError(error) && cause != 0
                                        ? QString::fromLocal8Bit(std::strerror(cause))
                                        : QString::fromUtf8(lxw::lxw_strerror(error))));
}

} // namespace kestu::xlsx
