#include "Workbook.h"

#include "LibXlsxWriter.h"

#include "platform/system/AtomicFile.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <stdexcept>

namespace kestu::xlsx {

namespace {

[[noreturn]] void failWorkbook(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

void check(lxw_error error, const QString& what) {
    if (error != LXW_NO_ERROR)
        failWorkbook(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(lxw::lxw_strerror(error))));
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
    const QString written = scratch.filePath(QStringLiteral("workbook.xlsx"));
    writeTo(written, scratch.path());
    try {
        system::writeFileAtomically(path, system::readWholeFile(written));
    } catch (const std::runtime_error& e) {
        failWorkbook(
            QStringLiteral("Cannot write the workbook %1: %2").arg(path, QString::fromUtf8(e.what())));
    }
}

void Workbook::writeTo(const QString& file, const QString& scratchFolder) const {
    const QByteArray folder = QFile::encodeName(scratchFolder);
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(folder.constData());
    const QByteArray encoded = QFile::encodeName(file);
    lxw_workbook* book = lxw::workbook_new_opt(encoded.constData(), &options);
    if (!book)
        failWorkbook(QStringLiteral("Cannot create the workbook %1").arg(file));
    QHash<QString, lxw_format*> formats;
    try {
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
    const lxw_error error = lxw::workbook_close(book);
    if (error != LXW_NO_ERROR)
        failWorkbook(QStringLiteral("Cannot write the workbook %1: %2")
                         .arg(file, QString::fromUtf8(lxw::lxw_strerror(error))));
}

} // namespace kestu::xlsx
