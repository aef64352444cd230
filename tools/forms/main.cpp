// kestu-forms: lists the window classes the library knows and photographs them offscreen, so a
// developer can look at a window without the host program.
//
//   kestu-forms list [--db URL]
//   kestu-forms snapshot --window NAME --out FILE.png [--language N] [--db URL] [--message TEXT]
//   kestu-forms lookup --db URL --sql TEXT [--result N] [--default-field N] [--operator N]
//                      [--style single|word] [--order NAME] [--dialog 5|2|1]
//                      [--search TEXT] [--accept] [--snapshot FILE.png]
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

#include "PreviewCommand.h"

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

#include "platform/db/Database.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRegistry.h"

#include "platform/ui/ImageFile.h"
#include "platform/ui/QuietStartup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <memory>

using namespace kestu;

namespace {

int usage() {
    std::fputs("usage: kestu-forms list [--db URL]\n"
               "       kestu-forms snapshot --window NAME --out FILE.png [--language N] [--db URL]\n"
               "                            [--message TEXT]\n"
               "       kestu-forms lookup --db URL --sql TEXT [--result N] [--default-field N]\n"
               "                          [--operator N] [--style single|word] [--order NAME]\n"
               "                          [--dialog 5|2|1] [--search TEXT] [--accept] [--snapshot FILE.png]\n"
               "       kestu-forms preview --db URL --date YYYY-MM-DD [--company N] [--page N] [--zoom 0-8]\n"
               "                           [--snapshot FILE.png] [--timing]\n"
               "  N: 1 Portuguese (default), 2 Spanish, 3 English\n"
               "  URL: a host database (sqlite:PATH or postgresql://...) for windows that read it\n"
               "  TEXT: an error for TF_Erro to handle; the window it shows is photographed\n",
               stderr);
    return 2;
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

int list(const QStringList& args) {
    QString url;
    if (args.size() == 2 && args[0] == QLatin1String("--db"))
        url = args[1];
    else if (!args.isEmpty())
        return usage();
    const auto module = connectTo(url);
    QTextStream out(stdout);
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
    auto* erro = qobject_cast<errors::TF_Erro*>(form);
    if (!erro)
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
    erro->Translate(nullptr, db::DatabaseError(message));
    if (image.isNull())
        throw std::runtime_error("no window was shown for that error");
    return image;
}

int snapshot(const QStringList& args) {
    QString window;
    QString out;
    QString url;
    QString message;
    bool withMessage = false;
    int language = i18n::LanguageDispatcher::Portuguese;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size())
            return usage();
        if (a == QLatin1String("--window"))
            window = args[++i];
        else if (a == QLatin1String("--out"))
            out = args[++i];
        else if (a == QLatin1String("--db"))
            url = args[++i];
        else if (a == QLatin1String("--message")) {
            message = args[++i];
            withMessage = true;
        } else if (a == QLatin1String("--language")) {
            bool ok = false;
            language = args[++i].toInt(&ok);
            if (!ok || language < 1 || language > 3)
                return usage();
        } else
            return usage();
    }
    if (window.isEmpty() || out.isEmpty())
        return usage();
    // The session module (with --db) brings the main language dispatcher of its own.
    const auto module = connectTo(url);
    i18n::LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);
    i18n::LanguageDispatcher::setMain(&dispatcher);
    ui::Form* form = ui::FormRegistry::create(window);
    if (!form) {
        std::fprintf(stderr, "kestu-forms: unknown window class %s (see kestu-forms list)\n",
                     qPrintable(window));
        return 1;
    }
    QImage image;
    if (withMessage) {
        image = handled(form, message);
    } else {
        form->show();
        ui::Application::instance().processMessages();
        image = form->grab().toImage();
    }
    delete form;
    i18n::LanguageDispatcher::setMain(nullptr);
    if (!ui::savePng(image, out)) {
        std::fprintf(stderr, "kestu-forms: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}

// What --search, --accept and --snapshot do once the dialog is up.
struct Script {
    QString search;
    bool accept = false;
    QString snapshot;
    bool offscreen = false;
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
        if (!script.snapshot.isEmpty() && !ui::savePng(dialog->grab().toImage(), script.snapshot))
            std::fprintf(stderr, "kestu-forms: cannot write %s\n", qPrintable(script.snapshot));
        if (script.accept)
            dialog->setModalResult(ui::Form::mrOk);
        else if (script.offscreen)
            dialog->setModalResult(ui::Form::mrCancel);
    });
}

int lookupCommand(const QStringList& args) {
    QString url;
    QString sql;
    QString order;
    QString dialogName = QStringLiteral("5");
    int result = 1;
    int defaultField = 1;
    int defaultOperator = 1;
    lookup::pgStyle style = lookup::pgWordSearch;
    Script script;
    const auto number = [](const QString& text, int& out) {
        bool ok = false;
        out = text.toInt(&ok);
        return ok;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--accept")) {
            script.accept = true;
            continue;
        }
        if (i + 1 >= args.size())
            return usage();
        const QString& v = args[++i];
        if (a == QLatin1String("--db"))
            url = v;
        else if (a == QLatin1String("--sql"))
            sql = v;
        else if (a == QLatin1String("--order"))
            order = v;
        else if (a == QLatin1String("--search"))
            script.search = v;
        else if (a == QLatin1String("--snapshot"))
            script.snapshot = v;
        else if (a == QLatin1String("--dialog") && (v == u'5' || v == u'2' || v == u'1'))
            dialogName = v;
        else if (a == QLatin1String("--style") &&
                 (v == QLatin1String("single") || v == QLatin1String("word")))
            style = v == QLatin1String("single") ? lookup::pgSingle : lookup::pgWordSearch;
        else if (!((a == QLatin1String("--result") && number(v, result)) ||
                   (a == QLatin1String("--default-field") && number(v, defaultField)) ||
                   (a == QLatin1String("--operator") && number(v, defaultOperator))))
            return usage();
    }
    if (url.isEmpty() || sql.isEmpty())
        return usage();
    script.offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    db::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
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
    if (!value.isValid())
        return 1;
    QTextStream(stdout) << value.toString() << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Only the preview is for a person at the screen; everything else runs offscreen.
    const bool forScreen =
        argc > 1 && qstrcmp(argv[1], "preview") == 0 && !qEnvironmentVariableIsEmpty("DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !forScreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::quietQtStartup();
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    forms::registerFrameworkWindows();
    lookup::registerLookupWindows();
    reports::antemortem::registerReportWindows();
    errors::registerErrorWindows();
    try {
        if (args[0] == QLatin1String("list"))
            return list(args.mid(1));
        if (args[0] == QLatin1String("snapshot"))
            return snapshot(args.mid(1));
        if (args[0] == QLatin1String("lookup"))
            return lookupCommand(args.mid(1));
        if (tools::PreviewOptions preview; args[0] == QLatin1String("preview"))
            return tools::parsePreviewArguments(args.mid(1), preview) ? tools::previewCommand(preview)
                                                                      : usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestu-forms: %s\n", e.what());
        return 1;
    }
    return usage();
}
