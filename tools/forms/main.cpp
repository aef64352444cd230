// kestu-forms: lists the window classes the library knows and photographs them offscreen, so a
// developer can look at a window without the host program.
//
//   kestu-forms list [--db URL]
//   kestu-forms snapshot --window NAME --out FILE.png [--language N] [--db URL] [--message TEXT]
//
// Windows that read the host database at creation (the inconsistency listing) need --db. With
// --message the error window handles that error as it would at run time (translated through
// --db); the picture is of the window it then shows modally: the error window, or the listing
// for a message with "CTB_ONLINE".

#include "errors/ErrorWindows.h"
#include "errors/TF_Erro.h"
#include "forms/FrameworkWindows.h"
#include "platform/db/DatabaseError.h"
#include "session/DataModule_Library.h"

#include "platform/i18n/LanguageDispatcher.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRegistry.h"

#include <QApplication>
#include <QImage>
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
    i18n::LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);
    i18n::LanguageDispatcher::setMain(&dispatcher);
    const auto module = connectTo(url);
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
    if (!image.save(out, "PNG")) {
        std::fprintf(stderr, "kestu-forms: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    forms::registerFrameworkWindows();
    errors::registerErrorWindows();
    try {
        if (args[0] == QLatin1String("list"))
            return list(args.mid(1));
        if (args[0] == QLatin1String("snapshot"))
            return snapshot(args.mid(1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestu-forms: %s\n", e.what());
        return 1;
    }
    return usage();
}
