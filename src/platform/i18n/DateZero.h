#pragma once

// Day 0 of the date-times the suite counts in days, 30/12/1899: what an empty date field holds,
// and the day spreadsheets count their date serials from.

#include <QDate>

namespace kestu::i18n {

inline const QDate kDateZero{1899, 12, 30};

} // namespace kestu::i18n
