/*
 * Plays the part of a spreadsheet program over the library's own in-memory workbooks. A caller
 * creates an application by class name from a registry of factories, adds or opens workbooks in
 * it, and fills cells through their worksheets. Callers count from 1 while the worksheets
 * underneath count from 0, so the wrappers check each index and then shift it. Refused requests
 * surface as std::runtime_error. The application owns its workbooks, and the references it hands
 * out last until it quits or is destroyed.
 */
#include "SpreadsheetAutomation.h"

#include "Workbook.h"

#include "platform/i18n/FormatSettings.h"
#include "platform/shell/Shell.h"

#include <QDateTime>
#include <QMap>
#include <stdexcept>

namespace kestu::xlsx {

AutomationSheet::~AutomationSheet() = default;
AutomationWorkbook::~AutomationWorkbook() = default;
SpreadsheetAutomation::~SpreadsheetAutomation() = default;

namespace {

[[noreturn]] void failAutomation(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// Accepts 1 to count inclusive: with two workbooks, 1 and 2 pass while 0 and 3 throw. With a count
// of 0 every index throws.
void checkIndex(int index, int count, const char* what) {
    if (index < 1 || index > count)
        failAutomation(QStringLiteral("Invalid index: %1 %2 of %3")
                           .arg(QString::fromLatin1(what))
                           .arg(index)
                           .arg(count));
}

class StandInSheet : public AutomationSheet {
public:
    // Keeps only a reference, so the worksheet must outlive this wrapper.
    explicit StandInSheet(Worksheet& sheet)
        : m_sheet(sheet) {}

    double columnWidth(int column) const override {
        checkIndex(column, Worksheet::MaxColumns, "column");
        return m_sheet.columnWidth(column - 1);
    }
    void setColumnWidth(int column, double width) override {
        checkIndex(column, Worksheet::MaxColumns, "column");
        m_sheet.setColumnWidth(column - 1, width);
    }
    void setCell(int row, int column, const QVariant& value) override {
        checkIndex(row, Worksheet::MaxRows, "row");
        checkIndex(column, Worksheet::MaxColumns, "column");
        const i18n::FormatSettings& format = i18n::FormatSettings::current();
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            // Whole numbers take the same path as fractions: an integer 5 is stored as the
            // floating-point number 5.0.
            m_sheet.setFloat(column - 1, row - 1, value.toDouble());
            break;
        case QMetaType::QDate:
            m_sheet.setDateTime(column - 1, row - 1, dateTimeSerial(value.toDate().startOfDay()),
                                spreadsheetDateFormat(format.shortDateFormat));
            break;
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            QString pattern = format.shortDateFormat;
            // Midnight counts as a date without a time: 00:00 shows the short date alone, 08:30
            // the date and the time. Only the display pattern differs, as the stored serial is
            // computed from the full date-time either way.
            if (dt.time() != QTime(0, 0))
                pattern += u' ' + format.longTimeFormat;
            m_sheet.setDateTime(column - 1, row - 1, dateTimeSerial(dt), spreadsheetDateFormat(pattern));
            break;
        }
        default:
            m_sheet.setText(column - 1, row - 1, value.toString());
            break;
        }
    }

private:
    Worksheet& m_sheet;
};

class StandInWorkbook : public AutomationWorkbook {
public:
    explicit StandInWorkbook(const QString& path = {})
        : m_path(path) {
        // A new Workbook already has one sheet, which makes sheet(0) valid here and gives callers
        // worksheet 1.
        m_sheets.push_back(std::make_unique<StandInSheet>(m_book.sheet(0)));
    }

    AutomationSheet& worksheet(int index) override {
        checkIndex(index, int(m_sheets.size()), "worksheet");
        return *m_sheets[size_t(index - 1)];
    }
    void saveAs(const QString& path) override {
        m_book.saveAs(path);
        // Set only after the save has returned: a save that throws leaves the earlier path in
        // place, and that path is what gets shown.
        m_path = path;
    }
    QString path() const { return m_path; }

private:
    // Declared before the wrappers, which refer into it, so that it is destroyed after them.
    Workbook m_book;
    std::vector<std::unique_ptr<StandInSheet>> m_sheets;
    QString m_path;
};

class StandInApplication : public SpreadsheetAutomation {
public:
    AutomationWorkbook& addWorkbook(int templateKind) override {
        // Checked before anything is added, so a refused template leaves the list and its
        // numbering unchanged.
        if (templateKind != SingleWorksheetTemplate)
            failAutomation(QStringLiteral("Unsupported workbook template %1").arg(templateKind));
        m_books.push_back(std::make_unique<StandInWorkbook>());
        return *m_books.back();
    }
    AutomationWorkbook& openWorkbook(const QString& path) override {
        // The stand-in cannot read workbooks; it remembers the file to show it.
        m_books.push_back(std::make_unique<StandInWorkbook>(path));
        if (m_visible)
            show(*m_books.back());
        return *m_books.back();
    }
    AutomationWorkbook& workbook(int index) override {
        checkIndex(index, int(m_books.size()), "workbook");
        return *m_books[size_t(index - 1)];
    }
    void setVisible(bool visible) override {
        // Only the change from hidden to visible opens files, so a repeated call with true does
        // not open them again. The flag is set after the loop: if showing one book throws, the
        // application still counts as hidden and a later call starts over with the first book.
        if (visible && !m_visible)
            for (const auto& book : m_books)
                show(*book);
        m_visible = visible;
    }
    void quit() override {
        // Destroys the workbooks, which ends every reference to them and their worksheets. A
        // workbook added afterwards is number 1 again.
        m_books.clear();
        m_visible = false;
    }

private:
    static void show(const StandInWorkbook& book) {
        // A workbook that was added but not yet saved has no path and is skipped.
        if (!book.path().isEmpty() && !shell::Shell::current().openFile(book.path()))
            failAutomation(QStringLiteral("No spreadsheet program could open %1").arg(book.path()));
    }

    // Held by pointer so that references already returned stay valid when the vector grows.
    std::vector<std::unique_ptr<StandInWorkbook>> m_books;
    bool m_visible = false;
};

// Built on first use, so classes can be registered at any point of the start-up, and the built-in
// entry is there before the first change.
QMap<QString, SpreadsheetAutomation::Factory>& classes() {
    static QMap<QString, SpreadsheetAutomation::Factory> map{
        {QStringLiteral("Excel.Application"), createSpreadsheetStandIn}};
    return map;
}

} // namespace

std::unique_ptr<SpreadsheetAutomation> createSpreadsheetStandIn() {
    return std::make_unique<StandInApplication>();
}

std::unique_ptr<SpreadsheetAutomation> SpreadsheetAutomation::create(const QString& className) {
    const auto it = classes().constFind(className);
    // An unknown name fails here, before the factory is called.
    if (it == classes().constEnd() || !*it)
        failAutomation(QStringLiteral("Invalid class string: %1").arg(className));
    return (*it)();
}

void SpreadsheetAutomation::registerClass(const QString& className, Factory factory) {
    if (factory)
        classes().insert(className, std::move(factory));
    else
        classes().remove(className);
}

} // namespace kestu::xlsx
