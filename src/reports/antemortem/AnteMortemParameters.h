#pragma once

// What a run of the ante-mortem report asks for, from the window or the command line to the
// datasets, the documents and the audit line.

#include <QDate>
#include <QString>
#include <optional>
#include <stdexcept>

namespace kestu::reports::antemortem {

// The order of the lots on the form.
enum class LotOrder { LotNumber = 0, SlaughterSequence = 1 };

// A day outside the slaughter dates the report takes; what() is the one line that refuses it.
class DateRefused : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A slaughter date the report takes: the form also prints the day before (the day the slaughter
// is announced), and both must be days of the years 1 to 9999, so 0001-01-02 to 9999-12-31. A
// null date (none given) is no date to refuse. Making one is where a day is decided: it throws
// DateRefused for any other day, so whatever holds one trusts it.
class SlaughterDate {
public:
    SlaughterDate(const QDate& day); // NOLINT(google-explicit-constructor): a day, checked
    const QDate& day() const { return m_day; }

private:
    QDate m_day;
};

// Written with designated initialisers ({.company = 2, .date = day}).
struct AnteMortemParameters {
    double company = 0;                // company code; 0 = all companies
    std::optional<SlaughterDate> date; // none when the field was left empty
    LotOrder order = LotOrder::LotNumber;
    bool printSummary = false;
    bool hideTravelTime = false;

    // The slaughter date, or the null date when none was given.
    QDate day() const { return date ? date->day() : QDate(); }
};

// How the audit trail names a document's company ("all" or its code) and its options
// ("order=lot summary=no travel-time=shown").
QString auditCompany(const AnteMortemParameters& parameters);
QString auditOptions(const AnteMortemParameters& parameters);

} // namespace kestu::reports::antemortem
