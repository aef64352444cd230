#include "RenderRange.h"

#include "pdfmerge/PdfMergeService.h"
#include "reports/antemortem/AnteMortemRun.h"
#include "session/ProductName.h"

#include "platform/db/Backend.h"
#include "platform/db/Database.h"
#include "platform/shell/Shell.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/AuditLog.h"
#include "platform/system/FolderLock.h"
#include "platform/system/UserTempFolder.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SilentAbort.h"

#include "programs/CommandLine.h"
#include "programs/Output.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace kestu::tools {

using reports::antemortem::AnteMortemParameters;

namespace {

const QString kSums = QStringLiteral("SHA256SUMS");

QString documentName(const QDate& day) {
    return QStringLiteral("AnteMortem-%1.pdf").arg(day.toString(Qt::ISODate));
}

// The line on standard error that says which day is being rendered, on a terminal only: a log or
// a pipe gets no carriage returns. Every other line of the run clears it first, so that it is never
// left half over a message.
class Progress {
public:
    Progress()
        : m_terminal(::isatty(STDERR_FILENO) == 1) {}
    ~Progress() { clear(); }

    void show(qint64 n, qint64 count, const QDate& day) {
        if (!m_terminal)
            return;
        const QByteArray line = QStringLiteral("\r\x1b[K%1: day %2 of %3 (%4)")
                                    .arg(session::productName())
                                    .arg(n)
                                    .arg(count)
                                    .arg(day.toString(Qt::ISODate))
                                    .toUtf8();
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
        m_shown = true;
    }
    void clear() {
        if (!m_shown)
            return;
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        m_shown = false;
    }

private:
    bool m_terminal;
    bool m_shown = false;
};

// The run's messages, each one line on standard error naming the day it is about; every message is
// answered with its first button.
class DayDialogs : public ui::DialogService {
public:
    explicit DayDialogs(Progress& progress)
        : m_progress(progress) {}
    void setDay(const QDate& day) { m_day = day; }
    void say(const QString& text) {
        m_progress.clear();
        cli::printError(m_day.toString(Qt::ISODate) + QStringLiteral(": ") + text);
    }
    ui::DialogButton message(const ui::DialogRequest& request) override {
        say(request.text);
        return request.buttons.isEmpty() ? ui::DialogButton::Ok : request.buttons.first();
    }
    bool setUpPrinter(QPrinter&, bool) override { return false; }

private:
    Progress& m_progress;
    QDate m_day;
};

// Nothing of a range is opened for anyone: the documents go to the folder.
class NoViewer : public shell::Shell {
public:
    bool openFile(const QString&, const OpenFailed&) override { return false; }
    bool startProgram(const QString& program, const QStringList& arguments) override {
        return m_desktop.startProgram(program, arguments);
    }

private:
    shell::DesktopShell m_desktop;
};

// The merge component, checked until it is found ready and then taken as it is for the rest of the
// range: each check reads both of its libraries again, and nothing installs another copy meanwhile
// but this run.
class CheckedOnceMerge : public pdfmerge::PdfMergeService {
public:
    bool available() override {
        if (!m_ready)
            m_ready = m_component.available();
        return m_ready;
    }
    void install(ui::DialogService& dialogs) override {
        m_ready = false;
        m_component.install(dialogs);
    }
    QString merge(const QStringList& files, const QString& folder, const QString& name) override {
        return m_component.merge(files, folder, name);
    }

private:
    pdfmerge::ComponentPdfMerge m_component;
    std::atomic<bool> m_ready = false; // checked on a thread of the run while its queries run
};

// Whether the file at path is a plain file (not a link) of exactly these bytes.
bool holds(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != bytes.size())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

// The lines of SHA256SUMS by the name they are about. Only lines of the form `sha256sum` writes
// for a plain name (text or binary mode) are kept; a line of another form vouches for nothing.
using Sums = std::map<QString, QByteArray>;

Sums readSums(const QDir& folder) {
    Sums sums;
    QFile file(folder.filePath(kSums));
    if (!file.exists())
        return sums;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()).toStdString());
    static const QRegularExpression line(QStringLiteral("^[0-9a-fA-F]{64} [ *](.+)$"));
    for (const QByteArray& bytes : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(bytes));
        if (match.hasMatch() && match.captured(1) != kSums)
            sums[match.captured(1)] = bytes + '\n';
    }
    return sums;
}

QByteArray sumLine(const QByteArray& bytes, const QString& name) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "  " + name.toUtf8() + '\n';
}

// Puts SHA256SUMS in place when what it lists has changed: the lines of files still in the folder.
// With nothing to list, an earlier one (of files all gone) is removed: `sha256sum -c` fails on a
// list without lines.
void writeSums(const QDir& folder, const Sums& sums) {
    QByteArray text;
    for (const auto& [name, line] : sums)
        if (QFileInfo(folder.filePath(name)).isFile())
            text += line;
    const QString path = folder.filePath(kSums);
    if (text.isEmpty()) {
        if (QFileInfo(path).isFile() && !QFile::remove(path))
            throw std::runtime_error(
                QStringLiteral("Cannot remove %1, which lists only files no longer there")
                    .arg(path)
                    .toStdString());
        return;
    }
    if (!holds(path, text))
        system::writeFileAtomically(path, text);
}

// SQLite keeps the pages a day's queries read in its cache, up to its bound for each attached
// database: over a year of days that is several megabytes no later day needs. They go after each
// day, so that a range costs the memory of one day (the next day reads what it needs from the
// system's file cache). PostgreSQL keeps its pages in the server.
void forgetTheDay(db::Database& session) {
    try {
        if (session.isConnected() && session.dialect() == db::Dialect::Sqlite)
            session.connection().execute(QStringLiteral("PRAGMA shrink_memory"), {});
    } catch (const std::exception&) {
        // Memory not given back costs nothing but memory; the day's own failure has been told.
    }
}

} // namespace

QList<QCommandLineOption> dayRangeOptions() {
    return {cli::option(QStringLiteral("from"),
                        QStringLiteral("With --to and --out-dir instead of --date: the first slaughter date "
                                       "of a range, whose every day with lots gets its document."),
                        QStringLiteral("YYYY-MM-DD")),
            cli::option(QStringLiteral("to"), QStringLiteral("The last slaughter date of the range."),
                        QStringLiteral("YYYY-MM-DD")),
            cli::option(QStringLiteral("out-dir"),
                        QStringLiteral("Where the range's documents go, AnteMortem-YYYY-MM-DD.pdf (made when "
                                       "missing): a document equal to the one rendered now is left as it "
                                       "is, any other written whole; SHA256SUMS there is written last."),
                        QStringLiteral("DIR"))};
}

std::optional<DayRange> readDayRange(const cli::CommandLine& cli) {
    const QStringList names{QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("out-dir")};
    int given = 0;
    for (const QString& name : names)
        given += cli.isSet(name) ? 1 : 0;
    if (given == 0)
        return std::nullopt;
    if (given < names.size())
        throw cli::UsageError{QStringLiteral("--from, --to and --out-dir go together")};
    for (const QString& single :
         {QStringLiteral("date"), QStringLiteral("out"), QStringLiteral("check"), QStringLiteral("timing")})
        if (cli.isSet(single))
            throw cli::UsageError{QStringLiteral("--%1 is for one day; a range (--from, --to, --out-dir) "
                                                 "excludes it")
                                      .arg(single)};
    DayRange range{cli.date(QStringLiteral("from")), cli.date(QStringLiteral("to")),
                   cli.value(QStringLiteral("out-dir"))};
    if (range.to < range.from)
        throw cli::UsageError{QStringLiteral("--to %1 is before --from %2")
                                  .arg(range.to.toString(Qt::ISODate), range.from.toString(Qt::ISODate))};
    const QFileInfo folder(range.folder);
    if (range.folder.isEmpty() || (folder.exists() && !folder.isDir()))
        throw cli::UsageError{
            QStringLiteral("--out-dir %1 is not a folder").arg(cli::shownValue(range.folder))};
    return range;
}

int renderRange(db::Database& session, const DayRange& range, const AnteMortemParameters& parameters,
                const QString& database) {
    using reports::antemortem::AnteMortemDatasets;
    // A range reaching past the days the report takes would fail on each of them: once is enough.
    for (const QDate& end : {range.from, range.to})
        static_cast<void>(reports::antemortem::SlaughterDate{end}); // DateRefused: its one line
    if (!QDir().mkpath(range.folder))
        throw std::runtime_error(QStringLiteral("Cannot make the folder %1").arg(range.folder).toStdString());
    const QDir folder(range.folder);
    Progress progress;
    // Another run into the folder waits: SHA256SUMS is read at the start and written at the end.
    const system::FolderLock folderLock(folder.absolutePath(), -1, [&] {
        cli::printError(QStringLiteral("waiting for another run to finish with %1").arg(range.folder));
    });
    Sums sums = readSums(folder);

    // The day's three files are made in a folder of the run's own, never in the user's: a day is
    // compared there before anything of the user's is replaced. It is made where one day's render
    // makes them, in the user's private temporary folder (in the session's memory-backed runtime
    // folder when there is one, where putting each of them in place waits for no disk).
    QTemporaryDir scratch(system::userTempFolder(session::productName()) + QStringLiteral("range-XXXXXX"));
    if (!scratch.isValid())
        throw std::runtime_error("cannot make a private folder to render in: " +
                                 scratch.errorString().toStdString());
    const QString work = scratch.path() + u'/';
    DayDialogs dialogs(progress);
    NoViewer viewer;
    CheckedOnceMerge component;
    reports::antemortem::AnteMortemRunServices services{dialogs, viewer, component, [work] { return work; },
                                                        [] {
                                                            return QDate::currentDate();
                                                        }};
    services.creator = session::productName;
    services.auditDocument = false; // the run's file is not the one kept: each day's line says what is
    AnteMortemDatasets data;
    reports::antemortem::AnteMortemRun run(data, services);

    const qint64 count = range.from.daysTo(range.to) + 1;
    qint64 written = 0, unchanged = 0, withoutLots = 0, failed = 0;
    AnteMortemParameters day = parameters;
    for (qint64 n = 0; n < count; ++n) {
        const QDate date = range.from.addDays(n);
        progress.show(n + 1, count, date);
        dialogs.setDay(date);
        day.date = date;
        try {
            const QByteArray bytes = system::readWholeFile(run.run(day));
            const QString name = documentName(date);
            const QString path = folder.filePath(name);
            const QByteArray line = sumLine(bytes, name);
            const QString hash = QString::fromLatin1(line.left(64));
            if (holds(path, bytes)) {
                system::audit(QStringLiteral("document checked"),
                              {{QStringLiteral("database"), database},
                               {QStringLiteral("date"), date.toString(Qt::ISODate)},
                               {QStringLiteral("checked"), path},
                               {QStringLiteral("sha256"), hash},
                               {QStringLiteral("verdict"), QStringLiteral("same document")}});
                progress.clear();
                cli::print(path + QStringLiteral(": same document\n"));
                ++unchanged;
            } else {
                system::writeFileAtomically(path, bytes);
                system::audit(QStringLiteral("document made"),
                              {{QStringLiteral("database"), database},
                               {QStringLiteral("date"), date.toString(Qt::ISODate)},
                               {QStringLiteral("company"), reports::antemortem::auditCompany(parameters)},
                               {QStringLiteral("options"), reports::antemortem::auditOptions(parameters)},
                               {QStringLiteral("sha256"), hash},
                               {QStringLiteral("written"), path}});
                progress.clear();
                cli::print(path + u'\n');
                ++written;
            }
            sums[name] = line;
        } catch (const reports::antemortem::NothingToRender&) {
            ++withoutLots; // the run has said so
        } catch (const ui::SilentAbort&) {
            ++failed; // the run has said why
        } catch (const std::exception& e) {
            dialogs.say(QString::fromUtf8(e.what()));
            ++failed;
        }
        forgetTheDay(session);
    }
    progress.clear();

    bool sumsWritten = true;
    try {
        writeSums(folder, sums);
    } catch (const std::exception& e) {
        cli::printError(QString::fromUtf8(e.what()));
        sumsWritten = false;
    }
    cli::print(QStringLiteral("%1 days: %2 written, %3 unchanged, %4 without lots, %5 failed\n")
                   .arg(count)
                   .arg(written)
                   .arg(unchanged)
                   .arg(withoutLots)
                   .arg(failed));
    if (failed > 0 || !sumsWritten)
        return cli::Failed;
    return written + unchanged == 0 ? kNothingInRange : cli::Done;
}

} // namespace kestu::tools
