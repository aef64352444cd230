// The report window against the headless run, for days of 13, 130 and 1300 lots on SQLite (and on
// PostgreSQL with --pg): the time from Ex_F_RAnteMortemV2 to the window on the screen, and from a
// click on "&Visualiza" to the open request for AnteMortem.pdf, against the same run without a
// window (in this process, the same services) and against a whole `kestu-antemortem render`.
// Best of --repeat runs after a warm-up; the window's run must cost at most 1.1 times the headless
// one.
//
//   window_bench --dir FOLDER [--pg ADMIN_URL] [--repeat N] [--sizes 13,130,1300]

#include "BenchDay.h"
#include "library/Library.h"
#include "pdfmerge/PdfMergeService.h"
#include "platform/db/SessionRegistry.h"
#include "platform/shell/Shell.h"
#include "platform/system/Folders.h"
#include "platform/system/UserTempFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "program/HostSession.h"
#include "reports/antemortem/RAnteMortemEntry.h"
#include "session/DataModule_Library.h"
#include "session/ProductName.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>

using namespace kestu;

namespace {

const QDate kDay(2001, 3, 5);

// Records when the run asks for the document to be opened; opens nothing.
class TimedShell : public shell::Shell {
public:
    QElapsedTimer clock;
    qint64 openedAt = -1;
    bool openFile(const QString&, const OpenFailed&) override {
        openedAt = clock.nsecsElapsed();
        return true;
    }
    bool startProgram(const QString&, const QStringList&) override { return false; }
};

// Any message during a run is a failure of the benchmark.
class FailingDialogs : public ui::DialogService {
public:
    ui::DialogButton message(const ui::DialogRequest& request) override {
        std::fprintf(stderr, "window_bench: unexpected message: %s\n", qPrintable(request.text));
        std::exit(1);
    }
    bool setUpPrinter(QPrinter&, bool) override { return false; }
};

QString makeDatabase(db::Dialect dialect, const QString& dir, const QString& pgAdmin, int lots) {
    return bench::makeBenchDay(dialect, dir, pgAdmin,
                               QStringLiteral("%1_%2").arg(QLatin1String("window_bench")).arg(lots), kDay,
                               lots);
}

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

struct Figures {
    double shown = 1e18, window = 1e18, headless = 1e18, process = 1e18;
};

Figures measure(const QString& url, int repeat) {
    Figures f;
    auto& registry = db::SessionRegistry::instance();
    const db::ConnectionHandle handle = registry.open({url, {}, {}, false});
    auto connection = registry.connection(handle);
    host::prepareHostSession(*connection, 1);
    host::writeHandOver(*connection, host::handOverParameters(url, {}, 1, 1));
    library::DBSync(handle);

    TimedShell timed;
    FailingDialogs failing;
    shell::Shell::setCurrent(&timed);
    ui::Application::instance().setDialogs(&failing);
    for (int k = 0; k <= repeat; ++k) {
        // The window: from the call to the window on the screen, then from the click to the
        // open request.
        QElapsedTimer clock;
        clock.start();
        reports::antemortem::Ex_F_RAnteMortemV2(false);
        reports::antemortem::TF_RAnteMortemV2* w = reports::antemortem::F_RAnteMortemV2;
        while (!w->windowHandle() || !w->windowHandle()->isExposed())
            QCoreApplication::processEvents();
        const qint64 shown = clock.nsecsElapsed();
        w->edEmpresa->setValue(0);
        w->cxDataAbate->setDate(kDay);
        timed.openedAt = -1;
        timed.clock.start();
        w->B_Visualiza->performClick();
        const qint64 window = timed.openedAt;
        delete w;

        // The same run without a window, in this process.
        reports::antemortem::AnteMortemDatasets data;
        pdfmerge::ComponentPdfMerge component;
        reports::antemortem::AnteMortemRun run(
            data, {failing, timed, component, [] { return system::userTempFolder(session::productName()); },
                   [] {
                       return QDate::currentDate();
                   }});
        timed.openedAt = -1;
        timed.clock.start();
        run.run({.date = kDay});
        const qint64 headless = timed.openedAt;

        // The headless command, as a whole process.
        QElapsedTimer processClock;
        processClock.start();
        QProcess render;
        render.start(system::hostExecutableDir() + QStringLiteral("/kestu-antemortem"),
                     {QStringLiteral("render"), QStringLiteral("--db"), url, QStringLiteral("--date"),
                      kDay.toString(Qt::ISODate), QStringLiteral("--no-open")});
        if (!render.waitForFinished(120000) || render.exitCode() != 0) {
            std::fprintf(stderr, "window_bench: render failed: %s\n",
                         render.readAllStandardError().constData());
            std::exit(1);
        }
        const qint64 process = processClock.nsecsElapsed();
        if (window < 0 || headless < 0) {
            std::fputs("window_bench: a run did not ask to open the document\n", stderr);
            std::exit(1);
        }
        if (k == 0)
            continue; // warm-up
        f.shown = std::min(f.shown, ms(shown));
        f.window = std::min(f.window, ms(window));
        f.headless = std::min(f.headless, ms(headless));
        f.process = std::min(f.process, ms(process));
    }
    shell::Shell::setCurrent(nullptr);
    ui::Application::instance().setDialogs(nullptr);
    session::DataModule_Library->Database1.close();
    registry.close(handle);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bench::DayArguments arguments = bench::readDayArguments(app.arguments());
    const QString &dir = arguments.dir, &pg = arguments.pg;
    const int repeat = arguments.repeat;
    const QList<int>& sizes = arguments.sizes;
    if (dir.isEmpty()) {
        std::fputs("usage: window_bench --dir FOLDER [--pg ADMIN_URL] [--repeat N] [--sizes 13,130,1300]\n",
                   stderr);
        return 2;
    }
    // The run's files and the merge component go to folders of the benchmark's own.
    qputenv("XDG_RUNTIME_DIR", QDir(dir).filePath(QStringLiteral("runtime")).toUtf8());
    qputenv("KESTU_COMMON_APPDATA", QDir(dir).filePath(QStringLiteral("common")).toUtf8());
    QDir(dir).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(QDir(dir).filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    library::load();
    QList<db::Dialect> dialects{db::Dialect::Sqlite};
    if (!pg.isEmpty())
        dialects << db::Dialect::Postgres;
    int status = 0;
    std::printf("%-10s %6s %10s %12s %12s %12s %8s\n", "backend", "lots", "shown ms", "window ms",
                "headless ms", "render ms", "ratio");
    for (const db::Dialect dialect : dialects) {
        const char* name = dialect == db::Dialect::Sqlite ? "sqlite" : "postgresql";
        for (const int lots : sizes) {
            const QString url = makeDatabase(dialect, dir, pg, lots);
            const Figures f = measure(url, repeat);
            const double ratio = f.window / f.headless;
            std::printf("%-10s %6d %10.1f %12.1f %12.1f %12.1f %8.2f%s\n", name, lots, f.shown, f.window,
                        f.headless, f.process, ratio, ratio > 1.1 ? "  (target <= 1.1)" : "");
            if (ratio > 1.1)
                status = 1;
        }
    }
    library::LibExit();
    library::unload();
    return status;
}
