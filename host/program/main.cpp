// kestu-host: the host program of the plant, as far as the add-on needs one. It owns the
// database session, hands it to the add-on and calls the add-on's exports.

#include "db/DemoData.h"
#include "db/HostSchema.h"
#include "kestu/antemortem.h"
#include "program/HostSession.h"

#include "NewDatabaseFile.h"

#include "platform/db/SessionRegistry.h"
#include "platform/system/LibraryLoader.h"

#include "programs/CommandLine.h"
#include "programs/Output.h"
#include "programs/QuietStartup.h"
#include "programs/qtstart/QtStart.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <exception>
#include <optional>

using namespace kestu;

namespace {

using cli::option;

void describe(cli::CommandLine& cli) {
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("Host database; required."),
                                QStringLiteral("URL"));
    cli.addCommand(cli::Command(
        QStringLiteral("init-db"),
        QStringLiteral("Creates a host database (never over an existing one), with demo data if asked."),
        {db, option(QStringLiteral("demo"), QStringLiteral("Adds demo companies, lots and animals.")),
         option(QStringLiteral("first-date"),
                QStringLiteral("First demo slaughter day (default: 14 days ago)."),
                QStringLiteral("YYYY-MM-DD")),
         option(QStringLiteral("days"), QStringLiteral("Demo slaughter days."), QStringLiteral("N"),
                QStringLiteral("21"))}));
    cli.addCommand(cli::Command(
        QStringLiteral("run"),
        QStringLiteral("Hands a session to the add-on as the plant's host does and opens the ante-mortem "
                       "report window."),
        {db,
         option(QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English."),
                QStringLiteral("N"), QStringLiteral("1")),
         option(QStringLiteral("company"), QStringLiteral("The session's company code."), QStringLiteral("N"),
                QStringLiteral("1")),
         option(
             QStringLiteral("library"),
             QStringLiteral("The add-on (default: libkestu-antemortem.so in the installed library folder)."),
             QStringLiteral("PATH")),
         option(QStringLiteral("open"),
                QStringLiteral("How the report window opens: modal, modeless or none (default: modal on a "
                               "display, none without one); modeless serves it until it is closed."),
                QStringLiteral("HOW"))}));
    cli.setNotes(QStringLiteral(
        "URL: sqlite:PATH or a PostgreSQL URI (postgresql:///kestu?host=/var/run/postgresql).\n"
        "The host setting DESLOCAMENTO_RELOGIO_SEGUNDOS in kestu.parametro_host moves the database "
        "server's clock."));
    cli.addSettingsFiles();
    cli.addExample(QStringLiteral("kestu-host init-db --db sqlite:/tmp/demo.db --demo"),
                   QStringLiteral("Creates a demo host database with three weeks of slaughter days."));
    cli.addExample(QStringLiteral("kestu-host run --db sqlite:/tmp/demo.db"),
                   QStringLiteral("Opens a session on it and shows the ante-mortem report window."));
}

int fail(const QString& message) {
    return cli::fail(message);
}

struct Options {
    QString command;
    QString url;
    bool demo = false;
    QDate firstDate;
    int days = 21;
    int language = 1;
    int company = 1;
    QString library;
    QString open; // modal, modeless or none; empty: modal on a display, else none
};

Options read(const cli::CommandLine& cli) {
    Options o;
    o.command = cli.command();
    o.url = cli.databaseUrl(QStringLiteral("db"));
    if (o.command == QLatin1String("init-db")) {
        o.demo = cli.isSet(QStringLiteral("demo"));
        if (cli.isSet(QStringLiteral("first-date")))
            o.firstDate = cli.date(QStringLiteral("first-date"));
        o.days = cli.integer(QStringLiteral("days"), 1, 3660);
        return o;
    }
    o.language = cli.integer(QStringLiteral("language"), 1, 3);
    o.company = cli.integer(QStringLiteral("company"), 0, INT_MAX);
    o.library = cli.value(QStringLiteral("library"));
    if (cli.isSet(QStringLiteral("open")))
        o.open = cli.oneOf(QStringLiteral("open"),
                           {QStringLiteral("modal"), QStringLiteral("modeless"), QStringLiteral("none")});
    return o;
}

int initDatabase(const Options& o) {
    db::ConnectionSettings settings{o.url, {}, {}, true};
    // Made here, exclusively and never through a link (see NewDatabaseFile); removed again,
    // with whatever SQLite made beside it, unless the run gets to its end.
    std::optional<host::NewDatabaseFile> file;
    if (o.url.startsWith(QStringLiteral("sqlite:")))
        file.emplace(o.url.mid(7));
    auto connection = db::openConnection(settings);
    const bool postgres = connection->dialect() == db::Dialect::Postgres;
    if (postgres) {
        auto existing = connection->execute(
            QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'kestu'"), {});
        existing->next();
        if (existing->toInteger(0) > 0)
            return fail(
                QStringLiteral("%1 already holds a host database (schema kestu); refusing to overwrite it")
                    .arg(connection->description()));
        // Everything goes in as one transaction, committed only at the run's end: a run that
        // fails on the way leaves nothing of it (the connection closing rolls it back).
        connection->execute(QStringLiteral("BEGIN"), {});
    }
    host::createHostSchema(*connection);
    QString said =
        QStringLiteral("host database created: %1\n").arg(cli::printable(connection->description()));
    if (o.demo) {
        host::DemoOptions demo;
        demo.firstDate = o.firstDate;
        demo.days = o.days;
        demo.ownTransaction = !postgres;
        const host::DemoSummary s = host::generateDemoData(*connection, demo);
        said += QStringLiteral("demo data: %1 companies, %2 lots from %3 to %4\n")
                    .arg(s.companies)
                    .arg(s.lots)
                    .arg(s.firstDate.toString(Qt::ISODate), s.lastDate.toString(Qt::ISODate));
    }
    // SQLite's is closed before it is told done: SQLite checks its log into the file as it closes.
    if (!postgres)
        connection.reset();
    // A run that cannot say it is done has failed (the exit says why): the database goes.
    if (!cli::print(said))
        return cli::Failed;
    if (postgres)
        connection->execute(QStringLiteral("COMMIT"), {});
    if (file)
        file->keep();
    return 0;
}

bool onDisplay() {
    return QGuiApplication::platformName() != QLatin1String("offscreen") &&
           QGuiApplication::platformName() != QLatin1String("minimal");
}
QString defaultLibrary() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../lib/libkestu-antemortem.so"));
}

int run(const Options& o) {
    if ((o.open == QLatin1String("modal") || o.open == QLatin1String("modeless")) && !onDisplay())
        return fail(QStringLiteral("--open %1 needs a display: nobody could close the window").arg(o.open));
    auto& registry = db::SessionRegistry::instance();
    const db::ConnectionHandle handle = registry.open(db::ConnectionSettings{o.url, {}, {}, false});
    auto connection = registry.connection(handle);
    host::beginHandOver(*connection);
    host::prepareHostSession(*connection, o.company);
    const auto parameters = host::handOverParameters(o.url, {}, o.language, o.company);
    host::writeHandOver(*connection, parameters);
    const int written = host::pendingHandOverRows(*connection);

    const QString path = o.library.isEmpty() ? defaultLibrary() : o.library;
    // The add-on runs with the host's rights: it passes the trust check, and what is loaded is the
    // file that passed it.
    void* library = system::LibraryLoader::load(path);
    if (!library)
        return fail(
            QStringLiteral("cannot load the add-on %1: %2").arg(path, system::LibraryLoader::lastError()));
    const auto exported = [library](const char* name) {
        return system::LibraryLoader::symbol(library, name);
    };
    auto dbSync = reinterpret_cast<KestuDBSync>(exported("DBSync"));
    auto libExit = reinterpret_cast<KestuLibExit>(exported("LibExit"));
    auto report = reinterpret_cast<KestuExFRAnteMortemV2>(exported("Ex_F_RAnteMortemV2"));
    if (!dbSync || !libExit) {
        system::LibraryLoader::release(library);
        return fail(QStringLiteral("%1 does not export DBSync and LibExit").arg(path));
    }
    int status = 0;
    try {
        dbSync(0, handle, 0);
        const int left = host::pendingHandOverRows(*connection);
        host::endHandOver(*connection, left == 0);
        cli::print(QStringLiteral("session handed over: %1 parameters read by the add-on, %2 rows left; "
                                  "language %3, company %4\n")
                       .arg(written - left)
                       .arg(left)
                       .arg(o.language)
                       .arg(o.company));
        if (left != 0)
            status = fail(QStringLiteral("the add-on left %1 hand-over rows").arg(left));
        const QString open =
            o.open.isEmpty() ? (onDisplay() ? QStringLiteral("modal") : QStringLiteral("none")) : o.open;
        if (status == 0 && open != QLatin1String("none")) {
            if (!report)
                status = fail(QStringLiteral("%1 does not export Ex_F_RAnteMortemV2").arg(path));
            else if (open == QLatin1String("modal"))
                report(0, 1);
            else {
                report(0, 0);
                // The plant's host keeps serving the window until the person closes it. (The
                // add-on's windows have its hidden owner window as their parent, so Qt's "last
                // window closed" never comes: the host watches for a visible window itself.)
                QEventLoop loop;
                QTimer watch;
                QObject::connect(&watch, &QTimer::timeout, &loop, [&loop] {
                    const QWindowList windows = QGuiApplication::topLevelWindows();
                    if (std::none_of(windows.begin(), windows.end(),
                                     [](QWindow* w) { return w->isVisible(); }))
                        loop.quit();
                });
                watch.start(100);
                loop.exec();
            }
        }
    } catch (const std::exception& e) {
        status = fail(QStringLiteral("the add-on failed: %1").arg(QString::fromUtf8(e.what())));
    }
    libExit();
    system::LibraryLoader::release(library);
    registry.close(handle);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    cli::quietQtStartup();
    cli::CommandLine cli(
        QStringLiteral("kestu-host"),
        QStringLiteral("The host program of the plant, as far as the ante-mortem add-on needs "
                       "one: it creates the host database, owns the database session, hands it "
                       "to the add-on and calls the add-on's exports."));
    describe(cli);
    try {
        if (!cli.parse(cli::argumentsOf(argc, argv)))
            return cli::Done;
        const Options options = read(cli);
        cli::QtArguments qt(argv[0]);
        if (options.command == QLatin1String("init-db")) {
            // Creating a database needs no window: no display is opened.
            QCoreApplication app(qt.argc(), qt.argv());
            return initDatabase(options);
        }
        // The add-on creates windows when it loads, so the host is a GUI program: on the display
        // when there is one, else offscreen (windows then closed by the program itself).
        cli::choosePlatform(true);
        QApplication app(qt.argc(), qt.argv());
        if (const QString problem = cli::displayProblem(); !problem.isEmpty())
            return fail(problem);
        return run(options);
    } catch (const cli::UsageError& e) {
        return cli.usageError(e.message);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
}
