// kestu-host: the host program of the plant, as far as the add-on needs one. It owns the
// database session, hands it to the add-on and calls the add-on's exports.

#include "db/DemoData.h"
#include "db/HostSchema.h"
#include "kestu/antemortem.h"
#include "program/HostSession.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/SessionRegistry.h"

#include "platform/ui/ImageFile.h"
#include "platform/ui/QuietStartup.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <memory>

using namespace kestu;

namespace {

void usage() {
    std::fputs("usage:\n"
               "  kestu-host init-db --db URL [--demo] [--first-date YYYY-MM-DD] [--days N]\n"
               "  kestu-host run --db URL [--language N] [--company N] [--library PATH]\n"
               "                 [--open modal|modeless|none] [--raise TEXT [--snapshots DIR]]\n"
               "URL: sqlite:PATH or postgresql://…\n"
               "--open: how the report window opens after the hand-over (modal by default on a\n"
               "  display, none without one); modeless runs until the last window is closed\n"
               "--raise: after DBSync a library window's handler throws a database error with\n"
               "  TEXT (instead of opening the report window); without a display each window it\n"
               "  shows is closed (and saved as a PNG in DIR)\n",
               stderr);
}

int fail(const QString& message) {
    std::fprintf(stderr, "kestu-host: %s\n", qPrintable(message));
    return 1;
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
    QString raise;
    QString snapshots;
};

bool parse(const QStringList& args, Options& o, QString& error) {
    if (args.size() < 2) {
        error = QStringLiteral("missing command");
        return false;
    }
    o.command = args[1];
    for (int i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& out) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            out = args[++i];
            return true;
        };
        auto number = [&](int& out) {
            QString text;
            if (!value(text))
                return false;
            bool ok = false;
            out = text.toInt(&ok);
            if (!ok)
                error = QStringLiteral("%1 needs a whole number, not \"%2\"").arg(a, text);
            return ok;
        };
        QString text;
        if (a == QLatin1String("--db")) {
            if (!value(o.url))
                return false;
        } else if (a == QLatin1String("--demo")) {
            o.demo = true;
        } else if (a == QLatin1String("--first-date")) {
            if (!value(text))
                return false;
            o.firstDate = QDate::fromString(text, Qt::ISODate);
            if (!o.firstDate.isValid()) {
                error = QStringLiteral("--first-date needs a date YYYY-MM-DD, not \"%1\"").arg(text);
                return false;
            }
        } else if (a == QLatin1String("--days")) {
            if (!number(o.days))
                return false;
        } else if (a == QLatin1String("--language")) {
            if (!number(o.language))
                return false;
        } else if (a == QLatin1String("--company")) {
            if (!number(o.company))
                return false;
        } else if (a == QLatin1String("--library")) {
            if (!value(o.library))
                return false;
        } else if (a == QLatin1String("--open")) {
            if (!value(o.open))
                return false;
            if (o.open != QLatin1String("modal") && o.open != QLatin1String("modeless") &&
                o.open != QLatin1String("none")) {
                error = QStringLiteral("--open takes modal, modeless or none, not \"%1\"").arg(o.open);
                return false;
            }
        } else if (a == QLatin1String("--raise")) {
            if (!value(o.raise))
                return false;
        } else if (a == QLatin1String("--snapshots")) {
            if (!value(o.snapshots))
                return false;
        } else {
            error = QStringLiteral("unknown option %1").arg(a);
            return false;
        }
    }
    if (o.url.isEmpty()) {
        error = QStringLiteral("--db URL is required");
        return false;
    }
    return true;
}

int initDatabase(const Options& o) {
    db::ConnectionSettings settings{o.url, {}, {}, true};
    if (o.url.startsWith(QStringLiteral("sqlite:"))) {
        const QFileInfo file(o.url.mid(7));
        if (file.exists() && file.size() > 0)
            return fail(QStringLiteral("%1 already exists; refusing to overwrite a host database")
                            .arg(file.filePath()));
        QDir().mkpath(file.absolutePath());
    }
    auto connection = db::openConnection(settings);
    if (connection->dialect() == db::Dialect::Postgres) {
        auto existing = connection->execute(
            QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'kestu'"), {});
        existing->next();
        if (existing->toInteger(0) > 0)
            return fail(
                QStringLiteral("%1 already holds a host database (schema kestu); refusing to overwrite it")
                    .arg(connection->description()));
    }
    host::createHostSchema(*connection);
    std::printf("host database created: %s\n", qPrintable(connection->description()));
    if (o.demo) {
        host::DemoOptions demo;
        demo.firstDate = o.firstDate;
        demo.days = o.days;
        const host::DemoSummary s = host::generateDemoData(*connection, demo);
        std::printf("demo data: %d companies, %d lots from %s to %s\n", s.companies, s.lots,
                    qPrintable(s.firstDate.toString(Qt::ISODate)),
                    qPrintable(s.lastDate.toString(Qt::ISODate)));
    }
    return 0;
}

bool onDisplay() {
    return QGuiApplication::platformName() != QLatin1String("offscreen") &&
           QGuiApplication::platformName() != QLatin1String("minimal");
}
// Without a display nobody can close the windows the error path shows modally: each one is
// named on standard output, saved as a PNG when a folder is given, and closed.
class ModalCloser : public QObject {
public:
    explicit ModalCloser(const QString& folder)
        : m_folder(folder) {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

private:
    void poll() {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || !window->isVisible())
            return;
        const QString name = window->objectName().isEmpty()
                                 ? QString::fromLatin1(window->metaObject()->className())
                                 : window->objectName();
        std::printf("window shown: %s \"%s\"\n", qPrintable(name), qPrintable(window->windowTitle()));
        if (!m_folder.isEmpty()) {
            const QString path = QDir(m_folder).filePath(
                QStringLiteral("%1-%2.png").arg(++m_count).arg(name.section(u':', -1)));
            if (!ui::savePng(window->grab().toImage(), path))
                std::fprintf(stderr, "kestu-host: cannot write %s\n", qPrintable(path));
        }
        std::fflush(stdout);
        window->close();
    }

    QString m_folder;
    QTimer m_timer;
    int m_count = 0;
};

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
    host::prepareHostSession(*connection, o.company);
    const auto parameters = host::handOverParameters(o.url, {}, o.language, o.company);
    host::writeHandOver(*connection, parameters);
    const int written = host::pendingHandOverRows(*connection);

    const QString path = o.library.isEmpty() ? defaultLibrary() : o.library;
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return fail(
            QStringLiteral("cannot load the add-on %1: %2").arg(path, QString::fromLocal8Bit(dlerror())));
    auto dbSync = reinterpret_cast<KestuDBSync>(dlsym(library, "DBSync"));
    auto libExit = reinterpret_cast<KestuLibExit>(dlsym(library, "LibExit"));
    auto report = reinterpret_cast<KestuExFRAnteMortemV2>(dlsym(library, "Ex_F_RAnteMortemV2"));
    if (!dbSync || !libExit) {
        dlclose(library);
        return fail(QStringLiteral("%1 does not export DBSync and LibExit").arg(path));
    }
    int status = 0;
    try {
        dbSync(0, handle, 0);
        const int left = host::pendingHandOverRows(*connection);
        std::printf(
            "session handed over: %d parameters read by the add-on, %d rows left; language %d, company %d\n",
            written - left, left, o.language, o.company);
        if (left != 0)
            status = fail(QStringLiteral("the add-on left %1 hand-over rows").arg(left));
        const QString open =
            o.open.isEmpty() ? (onDisplay() ? QStringLiteral("modal") : QStringLiteral("none")) : o.open;
        if (!o.raise.isEmpty()) {
            auto raise = reinterpret_cast<KestuDemoRaise>(dlsym(library, "DemoRaise"));
            if (!raise)
                throw std::runtime_error("the add-on does not export DemoRaise");
            std::unique_ptr<ModalCloser> closer;
            if (QGuiApplication::platformName() == QLatin1String("offscreen"))
                closer = std::make_unique<ModalCloser>(o.snapshots);
            raise(o.raise.toUtf8().constData());
        } else if (status == 0 && open != QLatin1String("none")) {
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
    dlclose(library);
    registry.close(handle);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // The add-on creates windows when it loads, so the host is a GUI program; without a display
    // it runs on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::quietQtStartup();
    QApplication app(argc, argv);
    Options options;
    QString error;
    if (!parse(app.arguments(), options, error)) {
        usage();
        return fail(error);
    }
    try {
        if (options.command == QLatin1String("init-db"))
            return initDatabase(options);
        if (options.command == QLatin1String("run"))
            return run(options);
    } catch (const db::DatabaseError& e) {
        return fail(e.message());
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    usage();
    return fail(QStringLiteral("unknown command %1").arg(options.command));
}
