// kestu-regsvr: registers or unregisters a component library, as the desktop's registration
// program does: loads the library (after the same trust check as every load of a component) and
// calls its DllRegisterServer (or, with --unregister, DllUnregisterServer). The desktop's own
// spellings /s and /u are accepted too, since that is how the library starts it. Exit codes: 0
// done (and said so), 1 failed (refused, not loaded, no entry point, the entry point failed, or
// the line saying it was done could not be written), 2 bad arguments.

#include "programs/CommandLine.h"

#include "platform/system/LibraryLoader.h"

#include <QStringList>
#include <cstdio>

namespace {

using Entry = int (*)();
using kestu::system::LibraryLoader;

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
    cli.addEnvironment(QStringLiteral("KESTU_COMMON_APPDATA"),
                       QStringLiteral("The folder that holds the shared component folder Quibrane and its "
                                      "registration components.reg (default: /var/lib when it is writable, "
                                      "else ~/.local/share)."));
    cli.addFile(QStringLiteral("/var/lib/Quibrane/components.reg, ~/.local/share/Quibrane/components.reg"),
                QStringLiteral("The registry: each component class and the library that implements it."));
    cli.addExample(QStringLiteral("kestu-regsvr /usr/lib/kestu-antemortem/bin/PDFSplitMerge.DLL"),
                   QStringLiteral("Registers the merge component the package ships."));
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

    void* handle = LibraryLoader::load(library);
    if (!handle)
        return fail(QStringLiteral("cannot load %1: %2").arg(library, LibraryLoader::lastError()));
    const char* name = cli.isSet(QStringLiteral("unregister")) ? "DllUnregisterServer" : "DllRegisterServer";
    const auto entry = reinterpret_cast<Entry>(LibraryLoader::symbol(handle, name));
    if (!entry) {
        LibraryLoader::release(handle);
        return fail(QStringLiteral("%1 has no entry point %2").arg(library, QLatin1String(name)));
    }
    const int status = entry();
    LibraryLoader::release(handle);
    if (status < 0)
        return fail(QStringLiteral("%1 of %2 failed with 0x%3")
                        .arg(QLatin1String(name), library,
                             QStringLiteral("%1").arg(uint(status), 8, 16, QLatin1Char('0')).toUpper()));
    // Success is said only when the saying succeeds: a caller reading the line must not see
    // "succeeded" from a run that then reports failure, nor the reverse.
    if (!silent && (std::printf("kestu-regsvr: %s of %s succeeded\n", name, qPrintable(library)) < 0 ||
                    std::fflush(stdout) != 0))
        return kestu::cli::Failed;
    return kestu::cli::Done;
}
