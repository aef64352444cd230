#pragma once

// How the suite's programs start Qt: their own options are theirs alone, and a display that cannot
// be reached is one clear message rather than an abort.

#include <QString>
#include <QStringList>

namespace kestu::cli {

// The program's arguments as text, the program's name first.
QStringList argumentsOf(int argc, char** argv);

// What the Qt application object is given: the program's name alone, so that Qt never takes one of
// the program's options (--style, --platform, …) for one of its own. Lives as long as the
// application object.
class QtArguments {
public:
    explicit QtArguments(char* program)
        : m_argv{program, nullptr} {}
    QtArguments(const QtArguments&) = delete;
    QtArguments& operator=(const QtArguments&) = delete;

    int& argc() { return m_argc; }
    char** argv() { return m_argv; }

private:
    int m_argc = 1;
    char* m_argv[2];
};

// Chooses where the program's windows go, before the application object exists: with windows
// wanted and a display set (DISPLAY, WAYLAND_DISPLAY), that display, falling back to offscreen when
// it cannot be reached (see displayProblem()); otherwise offscreen. A platform the caller chose
// (QT_QPA_PLATFORM) is kept.
void choosePlatform(bool windows);

// Once the application object exists: empty when the windows go where they were meant to, else
// one line saying which display could not be opened.
QString displayProblem();

} // namespace kestu::cli
