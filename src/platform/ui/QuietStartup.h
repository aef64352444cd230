#pragma once

#include <QtGlobal>

namespace kestu::ui {

// Keeps standard error for what the program has to say: Qt's start-up note that XDG_RUNTIME_DIR
// is not set (it then uses a private folder of its own) is dropped; every other message goes to
// the handler that was installed before. Call before the Qt application is created.
inline void quietQtStartup() {
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context,
                                         const QString& text) {
        if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
            return;
        if (previous) // Qt hands back its default handler when none was installed
            previous(type, context, text);
    });
}

} // namespace kestu::ui
