#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace kestu::xlsx {

// The automation interface of a spreadsheet program, as far as the library drives one: an
// application object with its workbooks, a workbook's worksheets, a worksheet's column widths and
// cells. Numbers of workbooks, worksheets, rows and columns start at 1, as the program counts.
class AutomationSheet {
public:
    virtual ~AutomationSheet();
    // Column width in characters.
    virtual double columnWidth(int column) const = 0;
    virtual void setColumnWidth(int column, double width) = 0;
    // Writes a value: a number (double or integer), a date or date-time, or a text.
    virtual void setCell(int row, int column, const QVariant& value) = 0;
};

class AutomationWorkbook {
public:
    virtual ~AutomationWorkbook();
    virtual AutomationSheet& worksheet(int index) = 0;
    virtual void saveAs(const QString& path) = 0;
};

class SpreadsheetAutomation {
public:
    // The template of a new workbook with a single worksheet.
    static constexpr int SingleWorksheetTemplate = -4167;

    virtual ~SpreadsheetAutomation();
    virtual AutomationWorkbook& addWorkbook(int templateKind) = 0;
    virtual AutomationWorkbook& openWorkbook(const QString& path) = 0;
    virtual AutomationWorkbook& workbook(int index) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void quit() = 0;

    // A new instance of the automation class of that name ("Excel.Application"); throws
    // std::runtime_error when no program provides it.
    static std::unique_ptr<SpreadsheetAutomation> create(const QString& className);

    using Factory = std::function<std::unique_ptr<SpreadsheetAutomation>()>;
    // Provides a class name (replacing what provided it before); a null factory withdraws it.
    static void registerClass(const QString& className, Factory factory);
};

// The spreadsheet program the library automates, registered as "Excel.Application": its workbooks
// live in memory and are written by the workbook component; dates are shown in the current short
// date format. Made visible, it opens the workbooks it has opened with the desktop's program for
// spreadsheets (through the shell), and fails when the desktop cannot start one.
std::unique_ptr<SpreadsheetAutomation> createSpreadsheetStandIn();

} // namespace kestu::xlsx
