#include "Worksheet.h"

#include "platform/i18n/DateZero.h"

#include <QDateTime>
#include <cmath>
#include <stdexcept>

namespace kestu::xlsx {

void Worksheet::clear() {
    m_cells.clear();
    m_widths.clear();
}

void Worksheet::put(int column, int row, Cell cell) {
    if (column < 0 || column >= MaxColumns || row < 0 || row >= MaxRows)
        throw std::out_of_range(QStringLiteral("Cell column %1, row %2 is outside the worksheet")
                                    .arg(column)
                                    .arg(row)
                                    .toStdString());
    m_cells.insert({row, column}, std::move(cell));
}

void Worksheet::setText(int column, int row, const QString& text) {
    Cell c;
    c.type = Cell::Type::Text;
    c.text = text;
    put(column, row, std::move(c));
}

void Worksheet::setFloat(int column, int row, double value) {
    Cell c;
    // A workbook has no number for NaN or an infinity: the writer would put "NAN" or "INF" in a
    // numeric cell, which spreadsheet programs refuse. Such a value is left blank, as the printed
    // report leaves it.
    if (std::isfinite(value)) {
        c.type = Cell::Type::Number;
        c.number = value;
    }
    put(column, row, std::move(c));
}

void Worksheet::setInteger(int column, int row, qint64 value) {
    setFloat(column, row, double(value));
}

void Worksheet::setDateTime(int column, int row, double serial, const QString& format) {
    Cell c;
    c.type = Cell::Type::DateTime;
    c.number = serial;
    c.format = format;
    put(column, row, std::move(c));
}

Cell Worksheet::cell(int column, int row) const {
    return m_cells.value({row, column});
}

int Worksheet::columnCount() const {
    int count = 0;
    for (auto it = m_cells.keyBegin(); it != m_cells.keyEnd(); ++it)
        count = std::max(count, it->second + 1);
    return count;
}

int Worksheet::rowCount() const {
    return m_cells.isEmpty() ? 0 : m_cells.lastKey().first + 1;
}

double Worksheet::columnWidth(int column) const {
    return m_widths.value(column, DefaultColumnWidth);
}

void Worksheet::setColumnWidth(int column, double width) {
    if (column < 0 || column >= MaxColumns)
        throw std::out_of_range(
            QStringLiteral("Column %1 is outside the worksheet").arg(column).toStdString());
    m_widths.insert(column, width);
}

double dateTimeSerial(const QDateTime& value) {
    return double(i18n::kDateZero.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

QString spreadsheetDateFormat(const QString& qtPattern) {
    // Qt writes months as M and minutes as m; the spreadsheet tells them apart by context.
    return qtPattern.toLower();
}

} // namespace kestu::xlsx
