// kestu-forms: lists the window classes the library knows and photographs them offscreen, so a
// developer can look at a window without the host program (`kestu-forms --help`).
//
// Windows that read the host database at creation (the inconsistency listing, the report
// window) need --db. With --message the error window handles that error as it would at run time
// (translated through --db); the picture is of the window it then shows modally: the error
// window, or the listing for a message with "CTB_ONLINE".
//
// lookup opens a lookup dialog over the statement for real and prints the accepted value (exit 0)
// or nothing when it is cancelled (exit 1). Without a display nobody can answer it, so --search
// types a search text and presses Enter in it, --accept presses OK, and --snapshot photographs the
// filled dialog first; with none of them an offscreen dialog is cancelled at once.

#include "errors/ErrorWindows.h"
#include "errors/TF_Erro.h"
#include "forms/FrameworkWindows.h"
#include "lookup/LookupWindows.h"
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "platform/db/DatabaseError.h"
#include "reports/antemortem/ReportWindows.h"
#include "session/DataModule_Library.h"
#include "session/MainStyleRepository.h"
#include "session/SessionSql.h"

#include "platform/db/Database.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/controls/StandardKinds.h"

#include "programs/CommandLine.h"
#include "programs/Output.h"
#include "programs/QuietStartup.h"
#include "programs/qtstart/ImageFile.h"
#include "programs/qtstart/QtStart.h"

#include "PreviewCommand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTextStream>
#include <QTimer>
#include <climits>
#include <exception>
#include <memory>

using namespace kestu;

namespace {

using cli::option;

using cli::Command;

const QString kLanguageHelp = QStringLiteral("Language of the texts: 1 Portuguese, 2 Spanish, 3 English.");

void describe(cli::CommandLine& cli) {
    const QString url = QStringLiteral("URL");
    cli.addCommand(
        Command{QStringLiteral("list"),
                QStringLiteral("Lists the window classes with their client size."),
                {option(QStringLiteral("db"),
                        QStringLiteral("Host database, for windows that read it when created."), url)}});
    cli.addCommand(Command{
        QStringLiteral("snapshot"),
        QStringLiteral("Writes a picture of a window, made offscreen."),
        {option(QStringLiteral("window"), QStringLiteral("Window class (see list); required."),
                QStringLiteral("NAME")),
         option(QStringLiteral("out"),
                QStringLiteral("Picture file; its extension names the format: .png, .jpg, .jpeg or .bmp. "
                               "Required."),
                QStringLiteral("FILE")),
         option(QStringLiteral("language"), kLanguageHelp, QStringLiteral("N"), QStringLiteral("1")),
         option(QStringLiteral("db"), QStringLiteral("Host database, for windows that read it when created."),
                url),
         option(QStringLiteral("message"),
                QStringLiteral("With TF_Erro: an error for it to handle; the picture is of the window that "
                               "error brings up (the listing for a text with CTB_ONLINE)."),
                QStringLiteral("TEXT")),
         option(QStringLiteral("frame"),
                QStringLiteral("Draws the window frame with its title around the picture."))}});
    cli.addCommand(Command{
        QStringLiteral("lookup"),
        QStringLiteral("Opens a lookup dialog over a statement and prints the accepted value; a cancelled "
                       "dialog prints nothing and exits 1."),
        {option(QStringLiteral("db"), QStringLiteral("Host database; required."), url),
         option(QStringLiteral("sql"), QStringLiteral("The statement; required."), QStringLiteral("TEXT")),
         option(QStringLiteral("result"), QStringLiteral("Column whose value is returned."),
                QStringLiteral("N"), QStringLiteral("1")),
         option(QStringLiteral("default-field"), QStringLiteral("Column searched first."),
                QStringLiteral("N"), QStringLiteral("1")),
         option(QStringLiteral("operator"), QStringLiteral("Search operator first chosen."),
                QStringLiteral("N"), QStringLiteral("1")),
         option(QStringLiteral("style"), QStringLiteral("Search style: single or word."),
                QStringLiteral("STYLE"), QStringLiteral("word")),
         option(QStringLiteral("order"), QStringLiteral("Column the rows are ordered by."),
                QStringLiteral("NAME")),
         option(QStringLiteral("dialog"), QStringLiteral("Which dialog: 5, 2 or 1."), QStringLiteral("N"),
                QStringLiteral("5")),
         option(QStringLiteral("search"), QStringLiteral("Types this search text and presses Enter."),
                QStringLiteral("TEXT")),
         option(QStringLiteral("accept"), QStringLiteral("Presses OK.")),
         option(QStringLiteral("snapshot"),
                QStringLiteral("Writes a PNG picture of the filled dialog first."),
                QStringLiteral("FILE"))}});
    cli.addCommand(Command{
        QStringLiteral("preview"),
        QStringLiteral(
            "Opens the ante-mortem front page of a day in the preview window, so a person can page "
            "through it on the screen. Without a display it needs --snapshot or --timing."),
        {option(QStringLiteral("db"), QStringLiteral("Host database; required."), url),
         option(QStringLiteral("date"), QStringLiteral("Slaughter date; required."),
                QStringLiteral("YYYY-MM-DD")),
         option(QStringLiteral("company"), QStringLiteral("Company; 0 for all."), QStringLiteral("N"),
                QStringLiteral("0")),
         option(QStringLiteral("page"), QStringLiteral("Page shown first."), QStringLiteral("N"),
                QStringLiteral("1")),
         option(QStringLiteral("zoom"),
                QStringLiteral("Item of the zoom list: 0 page width, 1 whole page, 2 normal size, 3-8 the "
                               "percentages."),
                QStringLiteral("ITEM"), QStringLiteral("0")),
         option(QStringLiteral("snapshot"),
                QStringLiteral("Writes a PNG picture of the window once the page is shown, and closes it."),
                QStringLiteral("FILE")),
         option(
             QStringLiteral("timing"),
             QStringLiteral("Prints what the preview cost (queries, first page, first to last page, pages, "
                            "peak memory) and closes it."))}});
    cli.setNotes(
        QStringLiteral("URL: sqlite:PATH or a PostgreSQL URI (postgresql:///kestu?host=/var/run/postgresql)."
                       "\nWithout a display nobody can answer a lookup dialog: --search, --accept and "
                       "--snapshot script it, and with none of them it is cancelled at once."));
    cli.addSettingsFiles();
    cli.addExample(QStringLiteral("kestu-forms snapshot --window TF_RAnteMortemV2 --out report-window.png"),
                   QStringLiteral("Writes a picture of the report window, made offscreen."));
}

// The image format a picture file's extension asks for; a usage error for any other.
const char* imageFormat(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return "PNG";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "JPG";
    if (suffix == QLatin1String("bmp"))
        return "BMP";
    throw cli::UsageError{
        QStringLiteral("--out %1: cannot tell the picture format; name a .png, .jpg, .jpeg or .bmp file")
            .arg(path)};
}

// The window as the desktop shows it: a frame and a title bar with the window's title. (Offscreen
// there is no window manager to draw one.)
QImage framed(const QImage& client, const QString& title) {
    const int border = 4;
    const int bar = 22;
    QImage image(client.width() + 2 * border, client.height() + bar + 2 * border, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0xD4, 0xD0, 0xC8));
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    const QRect titleBar(border, border, client.width(), bar);
    QLinearGradient gradient(titleBar.topLeft(), titleBar.topRight());
    gradient.setColorAt(0, QColor(0x0A, 0x24, 0x6A));
    gradient.setColorAt(1, QColor(0xA6, 0xCA, 0xF0));
    painter.fillRect(titleBar, gradient);
    QFont font = QApplication::font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(titleBar.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(title, Qt::ElideRight, titleBar.width() - 12));
    painter.drawImage(border, border + bar, client);
    return image;
}

// The session module over the host database of --db, as Data_Base; null without --db.
std::unique_ptr<session::TDataModule_Library> connectTo(const QString& url) {
    if (url.isEmpty())
        return nullptr;
    auto module = std::make_unique<session::TDataModule_Library>();
    QStringList params = module->Database1.params();
    params.removeIf([](const QString& line) {
        return line.startsWith(QStringLiteral("SERVER NAME="), Qt::CaseInsensitive);
    });
    params.prepend(QStringLiteral("SERVER NAME=") + url);
    module->Database1.setParams(params);
    return module;
}

int list(const cli::CommandLine& cli) {
    const QString url = cli.databaseUrl(QStringLiteral("db"), false);
    const auto module = connectTo(url);
    QTextStream out(&cli::standardOutput());
    for (const QString& name : ui::FormRegistry::classNames()) {
        try {
            ui::Form* form = ui::FormRegistry::create(name);
            out << name << '\t' << form->width() << " x " << form->height() << '\n';
            delete form;
        } catch (const std::exception& e) {
            out << name << "\t(not created: " << QString::fromUtf8(e.what())
                << (url.isEmpty() ? "; try --db" : "") << ")\n";
        }
    }
    return 0;
}

// The error window handling an error, photographed in the window it shows modally.
QImage handled(ui::Form* form, const QString& message) {
    auto* errorWindow = qobject_cast<errors::TF_Erro*>(form);
    if (!errorWindow)
        throw std::runtime_error("--message needs --window TF_Erro");
    QImage image;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        if (!shown || !shown->isVisible())
            return;
        image = shown->grab().toImage();
        shown->close();
    });
    poll.start();
    errorWindow->Translate(nullptr, db::DatabaseError(message));
    if (image.isNull())
        throw std::runtime_error("no window was shown for that error");
    return image;
}

int snapshot(const cli::CommandLine& cli) {
    const QString window = cli.required(QStringLiteral("window"));
    const QString out = cli.required(QStringLiteral("out"));
    const char* format = imageFormat(out);
    const QString url = cli.databaseUrl(QStringLiteral("db"), false);
    const bool withMessage = cli.isSet(QStringLiteral("message"));
    const QString message = cli.value(QStringLiteral("message"));
    const int language = cli.integer(QStringLiteral("language"), 1, 3);
    // What the session module and the window's own handlers fail with (settings that cannot be
    // read, a database the window was given none of) reaches the application's handler: the
    // picture would be of a window that did not work.
    QString failed;
    ui::Application::instance().setExceptionHandler([&failed](const std::exception& e) {
        if (failed.isEmpty())
            failed = QString::fromUtf8(e.what());
    });
    const struct HandlerReset {
        ~HandlerReset() { ui::Application::instance().setExceptionHandler(nullptr); }
    } handlerReset;
    // The session module (with --db) brings the main language dispatcher of its own.
    const auto module = connectTo(url);
    i18n::LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);
    i18n::LanguageDispatcher::setMain(&dispatcher);
    ui::Form* form = ui::FormRegistry::create(window);
    if (!form) {
        return cli.failure(QStringLiteral("unknown window class %1 (see kestu-forms list)").arg(window));
    }
    QImage image;
    if (withMessage) {
        image = handled(form, message);
    } else {
        form->show();
        ui::Application::instance().processMessages();
        image = form->grab().toImage();
    }
    if (cli.isSet(QStringLiteral("frame")))
        image = framed(image, form->windowTitle());
    delete form;
    i18n::LanguageDispatcher::setMain(nullptr);
    if (!failed.isEmpty())
        return cli.failure(
            QStringLiteral("%1: %2%3")
                .arg(window, failed, url.isEmpty() ? QStringLiteral("; try --db") : QString()));
    if (const QString why = cli::saveImage(image, out, format); !why.isEmpty())
        return cli.failure(why);
    return 0;
}

// What --search, --accept and --snapshot do once the dialog is up.
struct Script {
    QString search;
    bool accept = false;
    QString snapshot;
    bool offscreen = false;
    std::shared_ptr<bool> failed = std::make_shared<bool>(false); // the snapshot could not be written
};

void runScript(ui::Form* dialog, const Script& script) {
    QTimer::singleShot(0, dialog, [dialog, script] {
        ui::Application::instance().processMessages();
        if (!script.search.isEmpty()) {
            auto* edit = dialog->component<QLineEdit>(QStringLiteral("Word_Search"));
            if (edit->isVisible()) {
                dialog->setActiveControl(edit);
                edit->setText(script.search);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QCoreApplication::sendEvent(edit, &press);
                ui::Application::instance().processMessages();
            }
        }
        if (!dialog->isVisible())
            return;
        // The grid fetches its first screen of rows as it is laid out.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200)
            ui::Application::instance().processMessages();
        if (!script.snapshot.isEmpty()) {
            const QString why = cli::savePng(dialog->grab().toImage(), script.snapshot);
            if (!why.isEmpty()) {
                // The picture asked for is the run's output: without it the run failed.
                cli::fail(why);
                *script.failed = true;
                dialog->setModalResult(ui::Form::mrCancel);
                return;
            }
        }
        if (script.accept)
            dialog->setModalResult(ui::Form::mrOk);
        else if (script.offscreen)
            dialog->setModalResult(ui::Form::mrCancel);
    });
}

int lookupCommand(const cli::CommandLine& cli) {
    const QString url = cli.databaseUrl(QStringLiteral("db"));
    const QString sql = cli.required(QStringLiteral("sql"));
    const QString order = cli.value(QStringLiteral("order"));
    const QString dialogName =
        cli.oneOf(QStringLiteral("dialog"), {QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("1")});
    const int result = cli.integer(QStringLiteral("result"), 1, INT_MAX);
    const int defaultField = cli.integer(QStringLiteral("default-field"), 1, INT_MAX);
    const int defaultOperator = cli.integer(QStringLiteral("operator"), 1, INT_MAX);
    const lookup::pgStyle style =
        cli.oneOf(QStringLiteral("style"), {QStringLiteral("single"), QStringLiteral("word")}) ==
                QLatin1String("single")
            ? lookup::pgSingle
            : lookup::pgWordSearch;
    Script script;
    script.search = cli.value(QStringLiteral("search"));
    script.accept = cli.isSet(QStringLiteral("accept"));
    script.snapshot = cli.value(QStringLiteral("snapshot"));
    script.offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    db::Database database;
    database.setDatabaseName(session::sql::kDataBase);
    database.setParams({QStringLiteral("SERVER NAME=") + url});
    // The dialog's grid in the suite's grid style, as under the session module (which is left
    // out here: its connection would enable the host's role, and the dialog runs as the caller).
    const ui::GridStyleRepository styles = session::mainStyleRepository();
    ui::DefaultGridStyle::instance().setSheet(styles.sheet(QStringLiteral("Default")));
    QVariant value;
    if (dialogName == u'5') {
        auto* dialog = ui::Application::instance().createForm<lookup::TF_PesquisaGlobal5>();
        runScript(dialog, script);
        value = dialog->Open(sql, result, defaultField, defaultOperator, style, order);
    } else if (dialogName == u'2') {
        auto* dialog = ui::Application::instance().createForm<lookup::TF_PesquisaGlobal2>();
        runScript(dialog, script);
        value = dialog->Open(sql, result, defaultField, defaultOperator, style);
    } else {
        // The simple dialog takes the statement as it is; with --style word it must hold the
        // parameter :WordSearch.
        auto* dialog = ui::Application::instance().createForm<lookup::TF_PesquisaGlobal>();
        dialog->Query->setSql(sql);
        dialog->ResultField = result;
        dialog->WordSearch = style == lookup::pgWordSearch;
        runScript(dialog, script);
        value = dialog->Open();
    }
    database.close();
    ui::DefaultGridStyle::instance().setSheet(nullptr);
    if (*script.failed || !value.isValid())
        return 1;
    cli::print(value.toString() + u'\n');
    return 0;
}

int previewCommand(const cli::CommandLine& cli) {
    tools::PreviewOptions options;
    options.url = cli.databaseUrl(QStringLiteral("db"));
    cli.required(QStringLiteral("date"));
    options.date = cli.date(QStringLiteral("date"));
    options.company = cli.integer(QStringLiteral("company"), 0, INT_MAX);
    options.page = cli.integer(QStringLiteral("page"), 1, INT_MAX);
    options.zoom = cli.integer(QStringLiteral("zoom"), 0, 8);
    options.snapshot = cli.value(QStringLiteral("snapshot"));
    options.timing = cli.isSet(QStringLiteral("timing"));
    if (QGuiApplication::platformName() == QLatin1String("offscreen") && options.snapshot.isEmpty() &&
        !options.timing)
        throw cli::UsageError{QStringLiteral("preview needs a display, or --snapshot FILE.png or --timing")};
    return tools::previewCommand(options);
}

} // namespace

int main(int argc, char** argv) {
    cli::quietQtStartup();
    cli::CommandLine cli(
        QStringLiteral("kestu-forms"),
        QStringLiteral("Lists the library's window classes, writes pictures of them made "
                       "offscreen, and opens its lookup dialogs, without the host program."));
    describe(cli);
    try {
        // The tool's options are read before Qt exists: Qt never sees them (--style is the
        // lookup's, not Qt's).
        if (!cli.parse(cli::argumentsOf(argc, argv)))
            return cli::Done;
        // The preview and the lookup dialog are for a person at the screen when there is one;
        // everything else runs offscreen.
        const QString command = cli.command();
        cli::choosePlatform(command == QLatin1String("preview") || command == QLatin1String("lookup"));
        cli::QtArguments qt(argv[0]);
        QApplication app(qt.argc(), qt.argv());
        if (const QString problem = cli::displayProblem(); !problem.isEmpty())
            return cli.failure(problem);
        ui::registerStandardKinds();
        forms::registerFrameworkWindows();
        lookup::registerLookupWindows();
        reports::antemortem::registerReportWindows();
        errors::registerErrorWindows();
        if (command == QLatin1String("list"))
            return list(cli);
        if (command == QLatin1String("snapshot"))
            return snapshot(cli);
        if (command == QLatin1String("preview"))
            return previewCommand(cli);
        return lookupCommand(cli);
    } catch (const cli::UsageError& e) {
        return cli.usageError(e.message);
    } catch (const std::exception& e) {
        return cli.failure(QString::fromUtf8(e.what()));
    }
}
