// kestu-antemortem: the ante-mortem report from the command line (`kestu-antemortem --help`).
//
// Connects as the add-on does (its stored parameters from the installation settings, with the
// connection string of --db, and its after-connect steps). `datasets` opens the report's
// datasets and prints them (or writes them to FILE with --out, as a workbook too); `render` runs the report
// as its window does and prints the path of the merged document, or of FILE with --out (written beside FILE
// and renamed over it; a folder, a device, a link or the host database is refused), shows the run's messages
// on standard error, and opens the document with the desktop's viewer when there is a display and --no-open
// is not given. With --check FILE it renders the document again, in a private folder of its own, and compares
// it with FILE byte for byte, never writing to FILE (which may be the user's last document): the same data
// and options give the same bytes. With --timing it prints how long each phase of the run took on standard
// error, from the launcher's clock reading in KESTU_TIMING_T0_NS when there is one (see
// bench/run-render-compare.sh). With --from, --to and --out-dir it renders every day of a range into a
// folder, in one process (see RenderRange.h).

#include "RenderRange.h"

#include "pdfmerge/PdfMergeService.h"
#include "reports/antemortem/AnteMortemDatasets.h"
#include "reports/antemortem/AnteMortemRun.h"
#include "reports/antemortem/DatasetExport.h"
#include "session/InstallationSettings.h"
#include "session/LibraryConnection.h"
#include "session/ProductName.h"
#include "session/SessionSql.h"

#include "platform/db/Backend.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/shell/Shell.h"
#include "platform/signature/PdfSignature.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/AuditLog.h"
#include "platform/system/PhaseTimer.h"
#include "platform/system/UserTempFolder.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SilentAbort.h"
#include "platform/xlsx/QueryWorksheet.h"
#include "platform/xlsx/Workbook.h"

#include "programs/CommandLine.h"
#include "programs/Output.h"
#include "programs/QtArguments.h"
#include "programs/QuietStartup.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <sys/stat.h>

using namespace kestu;
using reports::antemortem::AnteMortemDatasets;
using reports::antemortem::AnteMortemParameters;

namespace {

using cli::option;

using cli::UsageError;

// A scheduled job tells a day without a document from a failure by this.
constexpr int kNothingToRender = 3;
static_assert(tools::kNothingInRange == kNothingToRender);

void describe(cli::CommandLine& cli) {
    const QList<QCommandLineOption> common{
        option(QStringLiteral("db"), QStringLiteral("Host database; required."), QStringLiteral("URL")),
        option(QStringLiteral("date"),
               QStringLiteral("Slaughter date; required (for render, unless a range is given)."),
               QStringLiteral("YYYY-MM-DD")),
        option(QStringLiteral("company"), QStringLiteral("Company code; 0 takes every company."),
               QStringLiteral("N"), QStringLiteral("0")),
        option(QStringLiteral("order"),
               QStringLiteral("Lots in lot order or in slaughter sequence: lot or sequence."),
               QStringLiteral("ORDER"), QStringLiteral("lot"))};
    cli.addCommand(cli::Command(
        QStringLiteral("datasets"), QStringLiteral("Prints the report's datasets for other tools."),
        common +
            QList<QCommandLineOption>{
                option(QStringLiteral("format"),
                       QStringLiteral("json, csv or xlsx (a workbook with a worksheet per dataset, named "
                                      "after it, its cells typed as the print windows export them)."),
                       QStringLiteral("FORMAT"), QStringLiteral("json")),
                option(QStringLiteral("dataset"),
                       QStringLiteral("Only this dataset: Q_Relatorio, Q_Resumo or Q_verso; csv needs one."),
                       QStringLiteral("NAME")),
                option(QStringLiteral("out"),
                       QStringLiteral("Writes to FILE instead of standard output (replaced only when "
                                      "complete; a folder, device, link or the host database is refused) and "
                                      "prints FILE; xlsx needs it."),
                       QStringLiteral("FILE"))}));
    cli.addCommand(cli::Command(
        QStringLiteral("render"),
        QStringLiteral("Renders the document as the report window does and prints its path; the run's "
                       "messages go to standard error."),
        common +
            QList<QCommandLineOption>{
                option(QStringLiteral("summary"), QStringLiteral("Adds the summary.")),
                option(QStringLiteral("hide-travel-time"), QStringLiteral("Leaves travel times blank.")),
                option(QStringLiteral("no-open"),
                       QStringLiteral("Does not open the document (it is opened only on a display).")),
                option(QStringLiteral("out"),
                       QStringLiteral("Also writes the document to FILE (replaced only when complete; a "
                                      "folder, device, link or the host database is refused) and prints "
                                      "FILE."),
                       QStringLiteral("FILE")),
                option(QStringLiteral("check"),
                       QStringLiteral("Renders again and compares with FILE, an archived document: prints "
                                      "\"FILE: same document\", or fails when the bytes differ. A signed "
                                      "FILE is compared outside its signature, which must be valid: prints "
                                      "\"FILE: same document, signed by SUBJECT at TIME\"."),
                       QStringLiteral("FILE")),
                option(QStringLiteral("sign"),
                       QStringLiteral("Signs the document with the certificate of the [signature] settings "
                                      "(the default when they name one); fails when they name none.")),
                option(QStringLiteral("no-sign"),
                       QStringLiteral("Leaves the document unsigned, whatever the [signature] settings "
                                      "say.")),
                option(QStringLiteral("timing"),
                       QStringLiteral("Prints \"timing PHASE MS\" on standard error for each phase of the "
                                      "run: start (from KESTU_TIMING_T0_NS to main), session, queries, "
                                      "fonts, front, verso, merge, sign."))} +
            tools::dayRangeOptions()));
    cli.setNotes(QStringLiteral(
        "URL: sqlite:PATH or a PostgreSQL URI (postgresql:///kestu?host=/var/run/postgresql).\n"
        "The document is the same, byte for byte, for the same data and options: its date is the "
        "slaughter date (or SOURCE_DATE_EPOCH when set) and its identifier comes from its "
        "content. So is the workbook of datasets --format xlsx, dated the same way.\n"
        "A range (--from, --to, --out-dir) prints a line per document, \"PATH\" when written or \"PATH: "
        "same document\" when the folder's copy is equal, then \"N days: W written, U unchanged, L without "
        "lots, F failed\"; a day without lots or that fails is one line on standard error and the others "
        "go on, and the run exits 1 when a day failed; on a terminal, standard error shows the day being "
        "rendered. SHA256SUMS in the folder "
        "(for sha256sum -c) lists the range's documents and keeps the earlier lines of other files still "
        "there.\n"
        "Each document made and each check is logged to the system log (journalctl -t "
        "kestu-antemortem).\n"
        "With a certificate in the [signature] section of the settings (certificate, password_file, "
        "reason, location) every document is signed (PAdES B-B, invisible); a receiver checks it with "
        "pdfsig FILE. A signature that cannot be made fails the run and writes no document."));
    cli.addExitCode(
        kNothingToRender,
        QStringLiteral("render: nothing to render, no lots on that date (or none of that company); one line "
                       "on standard error says so, in the report's words; of a range: no day had lots, and "
                       "none failed"));
    cli.addSettingsFiles();
    cli.addEnvironment(
        QStringLiteral("SOURCE_DATE_EPOCH"),
        QStringLiteral("The date of the document and of the workbook, in seconds since 1970, instead of "
                       "the slaughter date."));
    cli.addEnvironment(QStringLiteral("KESTU_TIMING_T0_NS"),
                       QStringLiteral("With --timing: the launcher's CLOCK_MONOTONIC reading just before it "
                                      "started the program, in nanoseconds."));
    cli.addEnvironment(
        QStringLiteral("KESTU_SYSLOG_SOCKET"),
        QStringLiteral("The system log's socket, when not /dev/log: where the audit line of each "
                       "document made and each check goes."));
    cli.addExample(QStringLiteral("kestu-antemortem render --db sqlite:/srv/kestu/host.db --date 2026-12-01 "
                                  "--summary --no-open --out /srv/archive/2026-12-01.pdf"),
                   QStringLiteral("Renders the report of 1 December 2026 with its summary and archives it."));
    cli.addExample(
        QStringLiteral("kestu-antemortem render --db sqlite:/srv/kestu/host.db --from 2026-01-01 --to "
                       "2026-12-31 --summary --out-dir /srv/archive/2026"),
        QStringLiteral("Archives the report of every slaughter day of 2026, writing only those "
                       "that changed; a second run checks them all."));
    cli.addExample(
        QStringLiteral("kestu-antemortem datasets --db postgresql://plant-db/kestu --date 2026-12-01 "
                       "--format csv"),
        QStringLiteral("Prints the rows the report of that date is made of."));
}

struct Options {
    QString command;
    QString url;
    QDate day;                       // the slaughter date as given, decided by parametersOf
    AnteMortemParameters parameters; // all but the date
    QString format;
    QString dataset;
    bool open = true;
    bool timing = false;
    QString out;
    QString check;
    bool sign = false;                    // --sign: the settings must name a certificate
    bool noSign = false;                  // --no-sign
    std::optional<tools::DayRange> range; // render --from --to --out-dir
};

Options read(const cli::CommandLine& cli) {
    Options o;
    o.command = cli.command();
    o.url = cli.databaseUrl(QStringLiteral("db"));
    if (o.command == QLatin1String("render"))
        o.range = tools::readDayRange(cli);
    if (!o.range) {
        cli.required(QStringLiteral("date"));
        o.day = cli.date(QStringLiteral("date"));
    }
    o.parameters.company = cli.integer(QStringLiteral("company"), 0, INT_MAX);
    o.parameters.order =
        cli.oneOf(QStringLiteral("order"), {QStringLiteral("lot"), QStringLiteral("sequence")}) ==
                QLatin1String("lot")
            ? reports::antemortem::LotOrder::LotNumber
            : reports::antemortem::LotOrder::SlaughterSequence;
    if (o.command == QLatin1String("datasets")) {
        o.format = cli.oneOf(QStringLiteral("format"),
                             {QStringLiteral("json"), QStringLiteral("csv"), QStringLiteral("xlsx")});
        o.out = cli.value(QStringLiteral("out"));
        if (cli.isSet(QStringLiteral("dataset")))
            o.dataset =
                cli.oneOf(QStringLiteral("dataset"), {QStringLiteral("Q_Relatorio"),
                                                      QStringLiteral("Q_Resumo"), QStringLiteral("Q_verso")});
        if (o.format == QLatin1String("csv") && o.dataset.isEmpty())
            throw UsageError{QStringLiteral("--format csv needs --dataset NAME")};
        if (o.format == QLatin1String("xlsx") && o.out.isEmpty())
            throw UsageError{QStringLiteral("--format xlsx needs --out FILE")};
        return o;
    }
    o.parameters.printSummary = cli.isSet(QStringLiteral("summary"));
    o.parameters.hideTravelTime = cli.isSet(QStringLiteral("hide-travel-time"));
    o.open = !cli.isSet(QStringLiteral("no-open"));
    o.timing = cli.isSet(QStringLiteral("timing"));
    o.out = cli.value(QStringLiteral("out"));
    o.check = cli.value(QStringLiteral("check"));
    o.sign = cli.isSet(QStringLiteral("sign"));
    o.noSign = cli.isSet(QStringLiteral("no-sign"));
    if (o.sign && o.noSign)
        throw UsageError{QStringLiteral("--sign and --no-sign exclude each other")};
    if (o.sign && !o.check.isEmpty())
        throw UsageError{QStringLiteral("--check never signs; --sign is for a document made")};
    if (o.sign && o.range)
        throw UsageError{QStringLiteral("the documents of a range are not signed; --sign is for one day")};
    if (!o.out.isEmpty() && !o.check.isEmpty())
        throw UsageError{QStringLiteral("--out and --check exclude each other")};
    if (!o.check.isEmpty()) {
        if (!QFileInfo(o.check).isFile())
            throw UsageError{QStringLiteral("--check %1 is not a file").arg(o.check)};
        o.open = false;
    }
    return o;
}

// The run's parameters: the slaughter date is decided here, where the run would have refused it,
// after the checks of the output and the database (DateRefused ends the command with its line).
AnteMortemParameters parametersOf(const Options& o) {
    AnteMortemParameters parameters = o.parameters;
    parameters.date = o.day;
    return parameters;
}

// The add-on's connection (Data_Base, its stored parameters from the installation settings and its
// after-connect steps) with the connection string of --db in place of the stored one. Settings
// that cannot be read leave the stored parameters empty: connecting reads them again and fails
// with their message.
void setUpConnection(db::Database& database, const QString& url) {
    database.setDatabaseName(session::sql::kDataBase);
    session::InstallationSettings settings;
    try {
        settings = session::InstallationSettings::load();
    } catch (const std::exception&) {
    }
    QStringList params = session::libraryConnectionParams(settings);
    params.removeIf([](const QString& line) {
        return line.startsWith(QStringLiteral("SERVER NAME="), Qt::CaseInsensitive);
    });
    params.prepend(QStringLiteral("SERVER NAME=") + url);
    database.setParams(params);
    database.setAfterConnect(session::afterLibraryConnect);
}

// Messages of the run on standard error; every message is answered with its first button.
class StandardErrorDialogs : public ui::DialogService {
public:
    ui::DialogButton message(const ui::DialogRequest& request) override {
        cli::printError(request.text);
        return request.buttons.isEmpty() ? ui::DialogButton::Ok : request.buttons.first();
    }
    bool setUpPrinter(QPrinter&, bool) override { return false; }
};

// Hands files to the desktop only when asked to and there is a desktop to hand them to.
class CommandLineShell : public shell::Shell {
public:
    explicit CommandLineShell(bool open)
        : m_open(open &&
                 (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))) {}
    bool openFile(const QString& path, const OpenFailed& onFailure) override {
        return m_open && m_desktop.openFile(path, onFailure);
    }
    bool opens() const { return m_open; }
    bool startProgram(const QString& program, const QStringList& arguments) override {
        return m_desktop.startProgram(program, arguments);
    }

private:
    bool m_open;
    shell::DesktopShell m_desktop;
};

// The files SQLite keeps beside a database: its rollback journal, its write-ahead log and the
// log's index. Until they are checked into the database they hold committed rows, and a file
// written over one of them loses those rows or leaves the database unreadable.
const QStringList& sqliteSideSuffixes() {
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm")};
    return suffixes;
}

// The path with every link along its folders resolved; the file itself need not exist.
QString resolvedName(const QString& path) {
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

// The names a database is known by: as given with its folders resolved, and its own path with
// every link resolved (SQLite keeps its side files beside the file a link leads to).
QStringList databaseNames(const QString& path) {
    QStringList names{resolvedName(path)};
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty() && !names.contains(canonical))
        names.append(canonical);
    return names;
}

bool isSqliteDatabase(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

bool sameFile(const QString& a, const QString& b) {
    struct stat x {
    }, y{};
    return ::stat(QFile::encodeName(a).constData(), &x) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// Refuses an --out that is not a plain file (a folder, a device, a link), that is the host
// database or one of its side files (by any name: through a linked folder or a hard link too), or
// that is any SQLite database or a side file of one: the document must replace nothing but a
// document.
void checkOutTarget(const Options& o) {
    if (o.out.isEmpty())
        return;
    const QFileInfo target(o.out);
    if (target.isSymLink() || (target.exists() && !target.isFile()))
        throw UsageError{QStringLiteral("--out %1 is not a regular file; refusing to replace it").arg(o.out)};
    const QString name = resolvedName(o.out);
    if (o.url.startsWith(QStringLiteral("sqlite:"))) {
        const QString database = o.url.mid(7);
        for (const QString& known : databaseNames(database)) {
            for (const QString& suffix : QStringList{QString()} + sqliteSideSuffixes())
                if (name == known + suffix || (target.exists() && sameFile(o.out, known + suffix)))
                    throw UsageError{
                        QStringLiteral(
                            "--out %1 is the host database or one of its files; refusing to replace it")
                            .arg(o.out)};
        }
    }
    bool sqlite = target.exists() && isSqliteDatabase(o.out);
    for (const QString& suffix : sqliteSideSuffixes())
        if (name.endsWith(suffix) && isSqliteDatabase(name.chopped(suffix.size())))
            sqlite = true;
    if (sqlite)
        throw UsageError{
            QStringLiteral("--out %1 is an SQLite database or one of its files; refusing to replace it")
                .arg(o.out)};
}

// The datasets as a workbook, a worksheet per dataset named after it, titled and dated as the day's
// document is.
void writeWorkbook(const QString& path, AnteMortemDatasets& data, const AnteMortemParameters& parameters,
                   const QList<std::pair<QString, db::Query*>>& datasets) {
    xlsx::Workbook book;
    book.setTitle(data.documentTitle(parameters));
    book.setCreator(session::productName());
    book.setDocumentDate(parameters.day());
    for (int i = 0; i < datasets.size(); ++i) {
        if (i > 0)
            book.addSheet();
        book.renameSheet(i, datasets[i].first);
        xlsx::writeQueryRows(book.sheet(i), *datasets[i].second);
    }
    book.saveAs(path);
}

int datasets(const Options& o) {
    checkOutTarget(o);
    db::Database database;
    setUpConnection(database, o.url);
    AnteMortemDatasets data;
    const AnteMortemParameters parameters = parametersOf(o);
    data.open(parameters);
    QList<std::pair<QString, db::Query*>> chosen;
    for (const auto& entry :
         QList<std::pair<QString, db::Query*>>{{QStringLiteral("Q_Relatorio"), &data.Q_Relatorio},
                                               {QStringLiteral("Q_Resumo"), &data.Q_Resumo},
                                               {QStringLiteral("Q_verso"), &data.Q_verso}})
        if (o.dataset.isEmpty() || entry.first == o.dataset)
            chosen << entry;
    if (o.format == QLatin1String("xlsx")) {
        writeWorkbook(o.out, data, parameters, chosen);
    } else {
        const auto write = [&](QIODevice& out) {
            if (o.format == QLatin1String("csv"))
                reports::antemortem::writeCsv(out, *chosen.first().second);
            else
                reports::antemortem::writeJson(out, chosen);
        };
        if (o.out.isEmpty()) {
            write(cli::standardOutput());
            return 0;
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        write(buffer);
        system::writeFileAtomically(o.out, bytes);
    }
    cli::print(o.out + u'\n');
    return 0;
}

// Reads up to size bytes, fewer only at the end of the file; -1 on a failure.
qint64 readPiece(QFile& file, char* data, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(data + done, size - done);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// Compares an archived document, opened before the run, with the one the database gives now,
// a piece at a time: an archive of any size costs the same memory, and the comparison stops at
// the first difference.
int check(const QString& rendered, QFile& archived) {
    QFile now(rendered);
    if (!now.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot read %1: %2").arg(rendered, now.errorString()).toStdString());
    constexpr qint64 kPiece = 1 << 16;
    QByteArray mine(kPiece, Qt::Uninitialized);
    QByteArray theirs(kPiece, Qt::Uninitialized);
    qint64 at = 0; // bytes alike so far
    for (;;) {
        const qint64 got = readPiece(now, mine.data(), kPiece);
        const qint64 had = readPiece(archived, theirs.data(), kPiece);
        if (got < 0 || had < 0) {
            QFile& failed = got < 0 ? now : archived;
            throw std::runtime_error(QStringLiteral("Cannot read %1: %2")
                                         .arg(failed.fileName(), failed.errorString())
                                         .toStdString());
        }
        const qint64 both = std::min(got, had);
        const qint64 alike =
            std::mismatch(mine.constData(), mine.constData() + both, theirs.constData()).first -
            mine.constData();
        at += alike;
        if (alike < both || got != had)
            break;
        if (got == 0) {
            cli::print(cli::printable(archived.fileName()) + QStringLiteral(": same document\n"));
            return 0;
        }
    }
    throw std::runtime_error(QStringLiteral("%1 differs from the document rendered now (%2 against %3 bytes, "
                                            "first difference at byte %4)")
                                 .arg(archived.fileName())
                                 .arg(archived.size())
                                 .arg(now.size())
                                 .arg(at)
                                 .toStdString());
}

// Compares a signed archive with the document rendered now (never signed): the archive's signature
// must be valid and its update hold nothing but the signature, and the revision it signed must be
// the document, byte for byte.
int checkSigned(const QString& rendered, const QString& archivedName, const QByteArray& archived) {
    signature::VerifiedSignature verified;
    try {
        verified = signature::verifySignature(archived);
    } catch (const std::exception& e) {
        throw std::runtime_error(QStringLiteral("%1 is not validly signed: %2")
                                     .arg(archivedName, QString::fromUtf8(e.what()))
                                     .toStdString());
    }
    const QByteArray now = system::readWholeFile(rendered);
    if (now != verified.unsignedDocument) {
        const QByteArray& was = verified.unsignedDocument;
        const qsizetype both = std::min(now.size(), was.size());
        const qsizetype at =
            std::mismatch(now.constData(), now.constData() + both, was.constData()).first - now.constData();
        throw std::runtime_error(
            QStringLiteral("%1 differs from the document rendered now outside its signature "
                           "(%2 against %3 bytes signed, first difference at byte %4)")
                .arg(archivedName)
                .arg(was.size())
                .arg(now.size())
                .arg(at)
                .toStdString());
    }
    cli::print(cli::printable(QStringLiteral("%1: same document, signed by %2 at %3")
                                  .arg(archivedName, verified.signer, verified.fields.time)) +
               u'\n');
    return 0;
}

// An archive this large is no document of the report's: it is compared piece by piece, unsigned.
constexpr qint64 kLargestSignedArchive = qint64(256) << 20;

// How long a run waits for a database server that cannot be reached, or that went away before the
// run had read its data: a restart, or a failover behind a multi-host connection string, takes a
// few seconds.
constexpr int kServerWaitMs = 10'000;

// Opens the database and runs the report's run; while the server cannot be reached, or is lost
// before the run has read its data, it tries again, for up to kServerWaitMs, and says once on
// standard error that it waits. A run that had read its data fails at once, as does any other
// failure: nothing of the run is written then.
template <typename Attempt>
QString waitingForTheServer(db::Database& database, const reports::antemortem::AnteMortemRun& run,
                            Attempt attempt) {
    QElapsedTimer waited;
    waited.start();
    bool said = false;
    for (;;) {
        try {
            database.open();
            system::PhaseTimer::mark("session");
            return attempt();
        } catch (const db::DatabaseError& e) {
            if (!db::isPassingServerLoss(e) || run.hasReadData() || waited.elapsed() >= kServerWaitMs)
                throw;
            if (!said)
                cli::printError(
                    QStringLiteral("the database server cannot be reached (%1); trying again for up to %2 s")
                        .arg(e.message().replace(u'\n', QStringLiteral("; ")))
                        .arg(kServerWaitMs / 1000));
            said = true;
            database.close();
            QThread::msleep(500);
        }
    }
}

int render(const Options& o) {
    checkOutTarget(o);
    if (o.range) {
        // A range's documents are compared with the folder's byte for byte, so they are never
        // signed; where the settings ask for signatures, the range is refused rather than leaving
        // unsigned documents unannounced.
        if (!o.noSign &&
            reports::antemortem::signatureSettings(session::InstallationSettings::load()).isSet())
            throw std::runtime_error("the documents of a range are not signed: the [signature] settings "
                                     "name a certificate, so give --no-sign to write them unsigned");
        db::Database database;
        setUpConnection(database, o.url);
        database.open();
        return tools::renderRange(database, *o.range, o.parameters, db::redactedUrl(o.url));
    }
    StandardErrorDialogs dialogs;
    CommandLineShell desktop(o.open);
    pdfmerge::ComponentPdfMerge component;
    db::Database database;
    setUpConnection(database, o.url);
    AnteMortemDatasets data;
    if (!o.check.isEmpty()) {
        // The archived document as it is now, whatever the run does. The run writes its files to
        // a private folder of its own, never to the user's, where the archived document (or what
        // a link to it names) may be the last run's document.
        QFile archived(o.check);
        if (!archived.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("Cannot read %1: %2").arg(o.check, archived.errorString()).toStdString());
        QTemporaryDir scratch;
        if (!scratch.isValid())
            throw std::runtime_error("cannot make a private folder to compare in: " +
                                     scratch.errorString().toStdString());
        const QString folder = scratch.path() + u'/';
        reports::antemortem::AnteMortemRunServices services{dialogs, desktop, component,
                                                            [folder] { return folder; },
                                                            [] {
                                                                return QDate::currentDate();
                                                            }};
        services.creator = session::productName;
        services.auditDocument = false; // the verdict is the check's one line in the audit trail
        reports::antemortem::AnteMortemRun run(data, services);
        const QString rendered = waitingForTheServer(database, run, [&] { return run.run(parametersOf(o)); });
        // The verdict goes to the audit trail as well, a difference as much as a match, with the
        // hash of the document rendered now (the archive may be of any size).
        const auto logVerdict = [&o, &rendered](const QString& verdict) {
            system::audit(QStringLiteral("document checked"),
                          {{QStringLiteral("database"), db::redactedUrl(o.url)},
                           {QStringLiteral("date"), o.day.toString(Qt::ISODate)},
                           {QStringLiteral("checked"), o.check},
                           {QStringLiteral("sha256"), system::fileSha256(rendered)},
                           {QStringLiteral("verdict"), verdict}});
        };
        try {
            QByteArray whole;
            if (archived.size() <= kLargestSignedArchive) {
                whole = archived.readAll();
                if (whole.size() != archived.size())
                    throw std::runtime_error(QStringLiteral("Cannot read %1: %2")
                                                 .arg(o.check, archived.errorString())
                                                 .toStdString());
                archived.seek(0);
            }
            const int code = signature::isSigned(whole) ? checkSigned(rendered, o.check, whole)
                                                        : check(rendered, archived);
            logVerdict(QStringLiteral("same document"));
            return code;
        } catch (const std::exception& e) {
            logVerdict(QString::fromUtf8(e.what()));
            throw;
        }
    }
    reports::antemortem::AnteMortemRunServices services{
        dialogs, desktop, component, [] { return system::userTempFolder(session::productName()); },
        [] {
            return QDate::currentDate();
        }};
    services.creator = session::productName;
    if (!o.noSign)
        services.signature = [sign = o.sign] {
            const signature::SignatureSettings settings =
                reports::antemortem::signatureSettings(session::InstallationSettings::load());
            if (sign && !settings.isSet())
                throw std::runtime_error(
                    "--sign needs a certificate in the [signature] section of the settings");
            return settings;
        };
    services.waiting = [](const QString& folder) {
        cli::printError(QStringLiteral("waiting for another run to finish with %1").arg(folder));
    };
    if (desktop.opens())
        services.notOpened = [](const QString& document, const QString& why) {
            cli::printError(QStringLiteral("the document %1 could not be opened: %2").arg(document, why));
        };
    reports::antemortem::AnteMortemRun run(data, services);
    const QString merged =
        waitingForTheServer(database, run, [&] { return run.run(parametersOf(o), o.out); });
    cli::print((o.out.isEmpty() ? merged : o.out) + u'\n');
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::int64_t mainEntered = system::PhaseTimer::now();
    cli::quietQtStartup();
    // Qt is given no option of the program's. Documents are written without Qt's GUI module (the
    // fonts are read and embedded by the writer itself), so no platform, display or window
    // library is loaded, and the process has nothing of them to tear down at its exit.
    cli::QtArguments qt(argv[0]);
    QCoreApplication app(qt.argc(), qt.argv());
    cli::CommandLine cli(
        QStringLiteral("kestu-antemortem"),
        QStringLiteral("The ante-mortem report of one slaughter date from the command line: its "
                       "datasets, or the document itself."));
    describe(cli);
    try {
        if (!cli.parse(cli::argumentsOf(argc, argv)))
            return cli::Done;
        const Options options = read(cli);
        if (options.timing) {
            // The launcher's reading, when it gave one, makes the program's start the first phase.
            bool number = false;
            const qint64 origin = qgetenv("KESTU_TIMING_T0_NS").toLongLong(&number);
            const bool given = number && origin > 0 && origin <= mainEntered;
            system::PhaseTimer::start(given ? origin : mainEntered);
            if (given)
                system::PhaseTimer::mark("start", mainEntered);
        }
        return options.command == QLatin1String("render") ? ::render(options) : datasets(options);
    } catch (const UsageError& e) {
        return cli.usageError(e.message);
    } catch (const reports::antemortem::NothingToRender&) {
        return kNothingToRender; // the run has said so
    } catch (const ui::SilentAbort&) {
        return cli::Failed; // the run has said why
    } catch (const std::exception& e) {
        return cli.failure(QString::fromUtf8(e.what()));
    }
}
