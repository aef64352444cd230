#pragma once

#include <QString>
#include <QStringList>

namespace kestu::shell {

// What the library asks of the desktop: open a file with the program the desktop associates with
// it, or start a program. Reached through current(), so tests install a scripted shell and see
// every file opened and every program started without starting anything.
class Shell {
public:
    virtual ~Shell();

    // Opens a file with the desktop's default program for its type. False when that cannot be
    // started.
    virtual bool openFile(const QString& path) = 0;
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

// The desktop's shell: files open through xdg-open; programs start detached.
class DesktopShell : public Shell {
public:
    bool openFile(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
};

// Opens an existing file (links followed) through the shell; true whatever the shell answers.
// False, and nothing opened, when there is no such file.
bool openExistingFile(const QString& path, Shell& shell);

} // namespace kestu::shell
