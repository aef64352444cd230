#pragma once

// A query's rows as a worksheet, the way the print windows export a query to a workbook.

namespace kestu::db {
class Query;
}

namespace kestu::xlsx {

class Worksheet;

// Writes the query's records from its first one into the worksheet: the fields' display names in
// row 0, then one row per record, each field by its kind: floating-point numbers as numbers, 32-bit
// integers as integers, dates and date-times as date-times under the current short date format
// (and long time format), and every other kind (small and large integers, Booleans, money, exact
// decimals, times, texts) as its display text. A null is the kind's empty value.
void writeQueryRows(Worksheet& sheet, db::Query& query);

} // namespace kestu::xlsx
