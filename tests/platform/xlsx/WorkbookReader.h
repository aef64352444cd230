#pragma once

// Reads back the .xlsx files the library writes, for tests: an .xlsx is a zip of XML parts; the
// parts are taken out with the unzip program and read with Qt's XML reader.

#include <QList>
#include <QMap>
#include <QString>

namespace kestu::test {

struct ReadCell {
    enum class Kind { Empty, Number, Text };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0;
    QString format; // the number format code of the cell's style ("General" when none)

    bool isDate() const { return kind == Kind::Number && format.contains(QLatin1String("yy")); }
};

struct ReadSheet {
    QString name;
    QMap<QPair<int, int>, ReadCell> cells; // (row, column) from 0
    QMap<int, double> widths;              // column from 0 → width as stored

    ReadCell cell(int row, int column) const { return cells.value({row, column}); }
    int rowCount() const { return cells.isEmpty() ? 0 : cells.lastKey().first + 1; }
};

// The worksheets of a workbook file in order. Throws std::runtime_error when the file cannot be
// read (or unzip is missing).
QList<ReadSheet> readWorkbook(const QString& path);

} // namespace kestu::test
