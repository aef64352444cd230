// kestu-regsvr: registers or unregisters a component library, as the desktop's registration
// program does: loads the library and calls its DllRegisterServer (or, with --unregister,
// DllUnregisterServer). The desktop's own spellings /s and /u are accepted too, since that is
// how the library starts it.

#include "CommandLine.h"

#include <QFile>
#include <QStringList>
#include <cstdio>
#include <dlfcn.h>

namespace {

using Entry = int (*)();

// The desktop program's switches in this convention's spelling.
QStringList withLongSwitches(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (i > 0 && (a == QLatin1String("/s") || a == QLatin1String("/S")))
            arguments << QStringLiteral("--silent");
        else if (i > 0 && (a == QLatin1String("/u") || a == QLatin1String("/U")))
            arguments << QStringLiteral("--unregister");
        else
            arguments << a;
    }
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    using kestu::cli::Command;
    kestu::cli::CommandLine cli(QStringLiteral("kestu-regsvr"),
                                QStringLiteral("Registers a component library (calls its DllRegisterServer) "
                                               "or unregisters it (DllUnregisterServer)."));
    cli.addCommand(
        Command{{},
                {},
                {QCommandLineOption({QStringLiteral("s"), QStringLiteral("silent")},
                                    QStringLiteral("Says nothing, not even why it failed (also /s).")),
                 QCommandLineOption({QStringLiteral("u"), QStringLiteral("unregister")},
                                    QStringLiteral("Unregisters instead of registering (also /u)."))},
                QStringLiteral("LIBRARY"),
                {{QStringLiteral("LIBRARY"), QStringLiteral("Path of the component library.")}},
                1,
                1});
    cli.setNotes(QStringLiteral("Without --silent the outcome is one line: on standard output when done, "
                                "on standard error when not."));
    try {
        if (!cli.parse(withLongSwitches(argc, argv)))
            return kestu::cli::Done;
    } catch (const kestu::cli::UsageError& e) {
        return cli.usageError(e.message);
    }
    const bool silent = cli.isSet(QStringLiteral("silent"));
    const QString library = cli.positional().first();
    const auto fail = [&](const QString& message) {
        return silent ? int(kestu::cli::Failed) : cli.failure(message);
    };

    void* handle = ::dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        return fail(QStringLiteral("cannot load %1: %2")
                        .arg(library, why ? QString::fromLocal8Bit(why) : QStringLiteral("unknown error")));
    }
    const char* name = cli.isSet(QStringLiteral("unregister")) ? "DllUnregisterServer" : "DllRegisterServer";
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, name));
    if (!entry) {
        ::dlclose(handle);
        return fail(QStringLiteral("%1 has no entry point %2").arg(library, QLatin1String(name)));
    }
    const int status = entry();
    ::dlclose(handle);
    if (status < 0)
        return fail(QStringLiteral("%1 of %2 failed with 0x%3")
                        .arg(QLatin1String(name), library,
                             QStringLiteral("%1").arg(uint(status), 8, 16, QLatin1Char('0')).toUpper()));
    if (!silent)
        std::printf("kestu-regsvr: %s of %s succeeded\n", name, qPrintable(library));
    return kestu::cli::Done;
}
