#pragma once

#include <QDate>
#include <QDateTime>

namespace kestu::system {

// The date a document is dated with, so that the same data gives the same bytes whenever it is
// written: SOURCE_DATE_EPOCH when set, else the given day at midnight UTC, else (no day given)
// the clock. A SOURCE_DATE_EPOCH that is not a whole number of seconds from 0 to the end of 9999
// (the last second a PDF date can name) is refused with std::runtime_error, never written as a
// broken date.
QDateTime documentDate(const QDate& day);

} // namespace kestu::system
