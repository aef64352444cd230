#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kestu::shell {

// What the library asks of the desktop: open a file with the program the desktop associates with
// it, or start a program. Reached through current(), so tests install a scripted shell and see
// every file opened and every program started without starting anything.
class Shell {
public:
    virtual ~Shell();

    // Told, later and on the thread that asked, that the program opening a file gave up soon after
    // it started (no program for the type, a viewer that failed), with a short reason.
    using OpenFailed = std::function<void(const QString& why)>;

    // Opens a file with the desktop's default program for its type. False when that cannot be
    // started; a start that fails soon after calls onFailure (when given) instead.
    virtual bool openFile(const QString& path, const OpenFailed& onFailure = {}) = 0;
    // Starts a program (found on the search path unless given with a folder) with its arguments,
    // passed as they are, never through a command interpreter; does not wait for it. False when it
    // cannot be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;

    // The shell in use: the one installed, else the desktop's.
    static Shell& current();
    // Installs a shell; null goes back to the desktop's.
    static void setCurrent(Shell* shell);
    static Shell* installed();
};

// The desktop's shell: files open through xdg-open; programs start detached. Neither gets this
// program's standard input, output or error (they read and write nothing): a viewer left open
// must not keep whatever reads this program's output waiting after it ended. xdg-open is watched
// for kFailureWindowMs: an exit code other than 0 in that time is a failure to open (after it, the
// viewer xdg-open may wait for has been in use, and its exit code says nothing about opening).
class DesktopShell : public Shell {
public:
    static constexpr int kFailureWindowMs = 10000;

    bool openFile(const QString& path, const OpenFailed& onFailure = {}) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
};

// Stops watching the programs started to open files (they go on running): nothing of the shell's
// code is called after this. For a library about to be unloaded.
void stopWatchingOpenedFiles();

// Opens an existing file (links followed) through the shell; true whatever the shell answers.
// False, and nothing opened, when there is no such file.
bool openExistingFile(const QString& path, Shell& shell);

} // namespace kestu::shell
