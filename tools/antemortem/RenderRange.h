#pragma once

// kestu-antemortem render --from DATE --to DATE --out-dir DIR: the document of every slaughter day
// of a range, in one process (one session, one merge component, the fonts read once), as a plant
// keeps them: AnteMortem-YYYY-MM-DD.pdf in DIR, each put in place whole (see system::AtomicFile),
// and SHA256SUMS beside them.
//
// Each day is rendered in a private folder of the run's own and compared with the document of that
// day already in DIR byte for byte, as --check does: an equal document is left as it is (its file
// not touched), one that differs or is missing is written. A day without lots is one line on
// standard error in the report's words, a day that fails is one line naming it; neither stops the
// others. Standard output has a line per document ("PATH" when written, "PATH: same document" when
// not) and, at the end, the summary. On a terminal, standard error shows which day is being
// rendered, on one line that is rewritten.
//
// SHA256SUMS (the lines `sha256sum -c` reads) lists the documents of this range that are in DIR
// after the run, and keeps the lines of an earlier SHA256SUMS for every other file still in DIR,
// so that runs over different ranges into one folder add up; lines of files that are gone are
// dropped. It is written last, whole, and only when its content changes. Two runs into one folder
// take turns (a lock on the folder), so neither loses the other's lines.

#include "reports/antemortem/AnteMortemDatasets.h"

#include <QCommandLineOption>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace kestu::cli {
class CommandLine;
}
namespace kestu::db {
class Database;
}

namespace kestu::tools {

struct DayRange {
    QDate from;
    QDate to;
    QString folder; // --out-dir
};

// --from, --to and --out-dir, for render's help and parser.
QList<QCommandLineOption> dayRangeOptions();

// The range the command line asks for, none when it names no range option. Throws cli::UsageError
// when the range is incomplete, backwards, its folder is no folder, or it is given with an option
// of a one-day render (--date, --out, --check, --timing).
std::optional<DayRange> readDayRange(const cli::CommandLine& cli);

// What a run over a range ends with, as render's exit codes say it.
constexpr int kNothingInRange = 3;

// Renders every day of the range with the parameters (their date aside) over session, already open
// as Data_Base; database names it in the audit trail (without a password). Returns the exit
// code: 0 when no day failed, 1 when one did, kNothingInRange when no day had lots and none failed.
// Throws when the folder cannot be used at all or SHA256SUMS cannot be written.
int renderRange(db::Database& session, const DayRange& range,
                const reports::antemortem::AnteMortemParameters& parameters, const QString& database);

} // namespace kestu::tools
