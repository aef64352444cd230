#pragma once

#include <QtGlobal>

namespace kestu::cli {

// Keeps standard error for what the program has to say: Qt's start-up note that XDG_RUNTIME_DIR
// is not set (it then uses a private folder of its own) is dropped, and so are its notes that the
// display could not be reached and that its platform plugin for it then did not load (the program
// says so itself, in its own words, or goes on without windows); every other message goes to the handler that
// was installed before. Call before the Qt application is created.
inline void quietQtStartup() {
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context,
                                         const QString& text) {
        if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
            return;
        if (text.startsWith(QLatin1String("could not connect to display")) ||
            (text.startsWith(QLatin1String("Could not load the Qt platform plugin")) &&
             text.contains(QLatin1String("even though it was found"))))
            return;
        if (previous) // Qt hands back its default handler when none was installed
            previous(type, context, text);
    });
}

} // namespace kestu::cli
