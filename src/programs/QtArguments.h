#pragma once

// What the suite's programs hand to Qt's application object and what they read as their own
// arguments; Qt Core alone (see QtStart.h for the display).

#include <QString>
#include <QStringList>

namespace kestu::cli {

// The program's arguments as text, the program's name first.
inline QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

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

} // namespace kestu::cli
