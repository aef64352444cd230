// kestu-forms: lists the window classes the library knows and photographs them offscreen, so a
// developer can look at a window without the host program.
//
//   kestu-forms list
//   kestu-forms snapshot --window NAME --out FILE.png [--language N]

#include "forms/FrameworkWindows.h"
#include "reports/antemortem/ReportWindows.h"

#include "platform/i18n/LanguageDispatcher.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRegistry.h"

#include <QApplication>
#include <QImage>
#include <QTextStream>
#include <cstdio>
#include <exception>

using namespace kestu;

namespace {

int usage() {
    std::fputs("usage: kestu-forms list\n"
               "       kestu-forms snapshot --window NAME --out FILE.png [--language N]\n"
               "  N: 1 Portuguese (default), 2 Spanish, 3 English\n",
               stderr);
    return 2;
}

int list() {
    QTextStream out(stdout);
    for (const QString& name : ui::FormRegistry::classNames()) {
        ui::Form* form = ui::FormRegistry::create(name);
        out << name << '\t' << form->width() << " x " << form->height() << '\n';
        delete form;
    }
    return 0;
}

int snapshot(const QStringList& args) {
    QString window;
    QString out;
    int language = i18n::LanguageDispatcher::Portuguese;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size())
            return usage();
        if (a == QLatin1String("--window"))
            window = args[++i];
        else if (a == QLatin1String("--out"))
            out = args[++i];
        else if (a == QLatin1String("--language")) {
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
    ui::Form* form = ui::FormRegistry::create(window);
    if (!form) {
        std::fprintf(stderr, "kestu-forms: unknown window class %s (see kestu-forms list)\n",
                     qPrintable(window));
        return 1;
    }
    form->show();
    ui::Application::instance().processMessages();
    const QImage image = form->grab().toImage();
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
    reports::antemortem::registerReportWindows();
    try {
        if (args[0] == QLatin1String("list") && args.size() == 1)
            return list();
        if (args[0] == QLatin1String("snapshot"))
            return snapshot(args.mid(1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestu-forms: %s\n", e.what());
        return 1;
    }
    return usage();
}
