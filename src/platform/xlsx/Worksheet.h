#pragma once

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>

namespace kestu::xlsx {

// One cell's content as the workbook keeps it.
struct Cell {
    enum class Type { Empty, Text, Number, DateTime };
    Type type = Type::Empty;
    QString text;
    double number = 0; // also the date-time serial: days since 1899-12-30, time as the fraction
    QString format;    // number format of a date-time, in the spreadsheet's notation ("dd/mm/yyyy")
};

// A worksheet of a Workbook: a name and cells addressed by column and row, both from 0, as the
// workbook component numbers them (the first spreadsheet row is row 0).
class Worksheet {
public:
    // Spreadsheet programs accept at most this many rows and columns.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    // The width of a column nobody has set, in characters.
    static constexpr double DefaultColumnWidth = 8.43;

    QString name() const { return m_name; }

    // Removes every cell and column width.
    void clear();

    void setText(int column, int row, const QString& text);
    // A number; NaN and the infinities, which a workbook cannot hold, make an empty cell.
    void setFloat(int column, int row, double value);
    void setInteger(int column, int row, qint64 value);
    // A date-time serial shown with a date format ("dd/mm/yyyy", "dd/mm/yyyy hh:mm:ss").
    void setDateTime(int column, int row, double serial, const QString& format);
    Cell cell(int column, int row) const;
    // Columns and rows in use: one past the last written (0 for an empty sheet).
    int columnCount() const;
    int rowCount() const;

    double columnWidth(int column) const;
    void setColumnWidth(int column, double width);

private:
    friend class Workbook;
    explicit Worksheet(const QString& name)
        : m_name(name) {}
    void put(int column, int row, Cell cell);

    QString m_name;
    QMap<QPair<int, int>, Cell> m_cells; // (row, column), so that saving walks rows in order
    QHash<int, double> m_widths;
};

// The date-time serial of a date or date-time: whole days since 1899-12-30, time of day as the
// fraction.
double dateTimeSerial(const QDateTime& value);
// A date format of the spreadsheet's notation from a Qt date pattern ("dd/MM/yyyy" → "dd/mm/yyyy").
QString spreadsheetDateFormat(const QString& qtPattern);

} // namespace kestu::xlsx
