// kestu-antemortem: the ante-mortem report from the command line.
//
//   kestu-antemortem datasets --db URL --date YYYY-MM-DD [--company N] [--order lot|sequence]
//                             [--format json|csv] [--dataset NAME]
//   kestu-antemortem render --db URL --date YYYY-MM-DD [--company N] [--order lot|sequence]
//                           [--summary] [--hide-travel-time] [--no-open] [--out FILE]
//
// Connects as the add-on does (its stored parameters from the installation settings, with the
// connection string of --db, and its after-connect steps). `datasets` opens the report's
// datasets and prints them; `render` runs the report as its window does and prints the path of
// the merged document, or of FILE with --out (written beside FILE and renamed over it; a folder,
// a device, a link or the host database is refused), shows the run's messages on standard error,
// and opens the document with the desktop's viewer when there is a display and --no-open is not
// given. Company 0 (the default) takes every company.

#include "reports/antemortem/AnteMortemDatasets.h"
#include "reports/antemortem/AnteMortemRun.h"
#include "reports/antemortem/DatasetExport.h"
#include "session/DataModule_Library.h"
#include "session/PdfMergeService.h"

#include "platform/db/DatabaseError.h"
#include "platform/shell/Shell.h"
#include "platform/shell/UserTempFolder.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SilentAbort.h"

#include "platform/ui/QuietStartup.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>
#include <memory>

using namespace kestu;
using reports::antemortem::AnteMortemDatasets;
using reports::antemortem::AnteMortemParameters;

namespace {

struct UsageError {
    QString message;
};

void usage() {
    std::fputs("usage: kestu-antemortem datasets --db URL --date YYYY-MM-DD [--company N]\n"
               "                          [--order lot|sequence] [--format json|csv] [--dataset NAME]\n"
               "       kestu-antemortem render --db URL --date YYYY-MM-DD [--company N]\n"
               "                          [--order lot|sequence] [--summary] [--hide-travel-time]\n"
               "                          [--no-open] [--out FILE]\n"
               "  URL: sqlite:PATH or postgresql://…; company 0 (default) = all companies;\n"
               "  csv prints the one dataset named by --dataset (Q_Relatorio, Q_Resumo or Q_verso)\n",
               stderr);
}

struct Options {
    QString command;
    QString url;
    AnteMortemParameters parameters;
    QString format = QStringLiteral("json");
    QString dataset;
    bool summary = false;
    bool hideTravelTime = false;
    bool open = true;
    QString out;
};

Options parse(const QStringList& args) {
    if (args.size() < 2)
        throw UsageError{QStringLiteral("missing command")};
    Options o;
    o.command = args[1];
    const bool render = o.command == QLatin1String("render");
    if (!render && o.command != QLatin1String("datasets"))
        throw UsageError{QStringLiteral("unknown command %1").arg(args[1])};
    bool haveDate = false;
    for (int i = 2; i < args.size(); ++i) {
        const QString& option = args[i];
        if (render && option == QLatin1String("--summary")) {
            o.summary = true;
            continue;
        }
        if (render && option == QLatin1String("--hide-travel-time")) {
            o.hideTravelTime = true;
            continue;
        }
        if (render && option == QLatin1String("--no-open")) {
            o.open = false;
            continue;
        }
        if (i + 1 >= args.size())
            throw UsageError{QStringLiteral("%1 needs a value").arg(option)};
        const QString value = args[++i];
        if (option == QLatin1String("--db")) {
            o.url = value;
        } else if (option == QLatin1String("--date")) {
            static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
            o.parameters.date = QDate::fromString(value, Qt::ISODate);
            if (!iso.match(value).hasMatch() || !o.parameters.date.isValid())
                throw UsageError{QStringLiteral("invalid date \"%1\": expected YYYY-MM-DD").arg(value)};
            haveDate = true;
        } else if (option == QLatin1String("--company")) {
            bool ok = false;
            const int company = value.toInt(&ok);
            if (!ok || company < 0)
                throw UsageError{
                    QStringLiteral("invalid company \"%1\": expected a code, 0 for all").arg(value)};
            o.parameters.company = company;
        } else if (option == QLatin1String("--order")) {
            if (value == QLatin1String("lot"))
                o.parameters.order = 0;
            else if (value == QLatin1String("sequence"))
                o.parameters.order = 1;
            else
                throw UsageError{QStringLiteral("unknown order \"%1\": expected lot or sequence").arg(value)};
        } else if (!render && option == QLatin1String("--format")) {
            if (value != QLatin1String("json") && value != QLatin1String("csv"))
                throw UsageError{QStringLiteral("unknown format \"%1\": expected json or csv").arg(value)};
            o.format = value;
        } else if (!render && option == QLatin1String("--dataset")) {
            if (value != QLatin1String("Q_Relatorio") && value != QLatin1String("Q_Resumo") &&
                value != QLatin1String("Q_verso"))
                throw UsageError{
                    QStringLiteral("unknown dataset \"%1\": expected Q_Relatorio, Q_Resumo or Q_verso")
                        .arg(value)};
            o.dataset = value;
        } else if (render && option == QLatin1String("--out")) {
            o.out = value;
        } else {
            throw UsageError{QStringLiteral("unknown option %1").arg(option)};
        }
    }
    if (o.url.isEmpty())
        throw UsageError{QStringLiteral("--db URL is required")};
    if (!haveDate)
        throw UsageError{QStringLiteral("--date YYYY-MM-DD is required")};
    if (o.format == QLatin1String("csv") && o.dataset.isEmpty())
        throw UsageError{QStringLiteral("--format csv needs --dataset NAME")};
    return o;
}

// The session module with the connection string of --db in place of the stored one.
void connectTo(session::TDataModule_Library& module, const QString& url) {
    QStringList params = module.Database1.params();
    params.removeIf([](const QString& line) {
        return line.startsWith(QStringLiteral("SERVER NAME="), Qt::CaseInsensitive);
    });
    params.prepend(QStringLiteral("SERVER NAME=") + url);
    module.Database1.setParams(params);
}

int datasets(const Options& o) {
    session::TDataModule_Library module;
    connectTo(module, o.url);
    AnteMortemDatasets data;
    data.open(o.parameters);
    const QList<std::pair<QString, db::Query*>> all{{QStringLiteral("Q_Relatorio"), &data.Q_Relatorio},
                                                    {QStringLiteral("Q_Resumo"), &data.Q_Resumo},
                                                    {QStringLiteral("Q_verso"), &data.Q_verso}};
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    if (o.format == QLatin1String("csv")) {
        for (const auto& [name, query] : all)
            if (name == o.dataset)
                reports::antemortem::writeCsv(out, *query);
    } else {
        QList<std::pair<QString, db::Query*>> chosen;
        for (const auto& entry : all)
            if (o.dataset.isEmpty() || entry.first == o.dataset)
                chosen << entry;
        reports::antemortem::writeJson(out, chosen);
    }
    reports::antemortem::finishWriting(out);
    return 0;
}

QString oneLine(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(u'\r', u' ')
        .replace(u'\n', u' ');
}

// Messages of the run on standard error; every message is answered with its first button.
class StandardErrorDialogs : public ui::DialogService {
public:
    ui::DialogButton message(const ui::DialogRequest& request) override {
        std::fprintf(stderr, "kestu-antemortem: %s\n", qPrintable(oneLine(request.text)));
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
    bool openFile(const QString& path) override { return m_open && m_desktop.openFile(path); }
    bool startProgram(const QString& program, const QStringList& arguments) override {
        return m_desktop.startProgram(program, arguments);
    }

private:
    bool m_open;
    shell::DesktopShell m_desktop;
};

// Refuses an --out that is not a plain file (a folder, a device, a link) or that is the host
// database itself: the document must replace nothing but a document.
void checkOutTarget(const Options& o) {
    if (o.out.isEmpty())
        return;
    const QFileInfo target(o.out);
    if (target.isSymLink() || (target.exists() && !target.isFile()))
        throw UsageError{QStringLiteral("--out %1 is not a regular file; refusing to replace it").arg(o.out)};
    if (o.url.startsWith(QStringLiteral("sqlite:"))) {
        const QFileInfo database(o.url.mid(7));
        if (target.exists() && database.exists() &&
            target.canonicalFilePath() == database.canonicalFilePath())
            throw UsageError{
                QStringLiteral("--out %1 is the host database; refusing to replace it").arg(o.out)};
    }
}

int render(const Options& o) {
    checkOutTarget(o);
    StandardErrorDialogs dialogs;
    CommandLineShell desktop(o.open);
    session::ComponentPdfMerge component;
    session::TDataModule_Library module;
    connectTo(module, o.url);
    AnteMortemDatasets data;
    reports::antemortem::AnteMortemRun run(data, {dialogs, desktop, component,
                                                  [] { return shell::userTempFolder(); },
                                                  [] {
                                                      return QDate::currentDate();
                                                  }});
    const QString merged = run.run(
        {o.parameters.company, o.parameters.date, o.parameters.order, o.summary, o.hideTravelTime}, o.out);
    std::printf("%s\n", qPrintable(o.out.isEmpty() ? merged : o.out));
    return 0;
}

int fail(const QString& message, int code) {
    std::fprintf(stderr, "kestu-antemortem: %s\n", qPrintable(oneLine(message)));
    return code;
}

} // namespace

int main(int argc, char** argv) {
    const bool render = argc > 1 && qstrcmp(argv[1], "render") == 0;
    // Rendering needs fonts and painting, never a window: the offscreen platform unless told.
    if (render && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::quietQtStartup();
    std::unique_ptr<QCoreApplication> app = render ? std::make_unique<QGuiApplication>(argc, argv)
                                                   : std::make_unique<QCoreApplication>(argc, argv);
    try {
        const Options options = parse(app->arguments());
        return options.command == QLatin1String("render") ? ::render(options) : datasets(options);
    } catch (const UsageError& e) {
        usage();
        return fail(e.message, 2);
    } catch (const ui::SilentAbort&) {
        return 1; // the run has said why
    } catch (const db::DatabaseError& e) {
        return fail(e.message(), 1);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()), 1);
    }
}
