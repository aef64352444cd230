#include "Shell.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kestu::shell {

namespace {
Shell*& installedShell() {
    static Shell* shell = nullptr;
    return shell;
}
} // namespace

Shell::~Shell() = default;

Shell& Shell::current() {
    if (Shell* shell = installedShell())
        return *shell;
    static DesktopShell desktop;
    return desktop;
}

void Shell::setCurrent(Shell* shell) {
    installedShell() = shell;
}

Shell* Shell::installed() {
    return installedShell();
}

bool DesktopShell::openFile(const QString& path) {
    return startProgram(QStringLiteral("xdg-open"), {path});
}

bool DesktopShell::startProgram(const QString& program, const QStringList& arguments) {
    const QString executable = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (executable.isEmpty())
        return false;
    return QProcess::startDetached(executable, arguments);
}

bool openExistingFile(const QString& path, Shell& shell) {
    if (!QFileInfo::exists(path))
        return false;
    shell.openFile(path);
    return true;
}

} // namespace kestu::shell
