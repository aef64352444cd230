#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kestu::system {

// A program started with an argument vector (never through a command interpreter: an argument
// with blanks or quotes is one argument) that the caller waits for in its own way, polling.
class ChildProcess {
public:
    // What the program's standard input, output and error are: the caller's, or nothing
    // (/dev/null), for a program that may outlive the caller (a viewer), whose open output would
    // otherwise keep whatever reads the caller's output waiting for the program's end.
    enum class Streams { Inherited, Detached };

    // Starts the program (found on the search path unless given with a folder), with the
    // caller's working folder and environment; null when it cannot be started.
    static std::unique_ptr<ChildProcess> start(const QString& program, const QStringList& arguments,
                                               Streams streams = Streams::Inherited);

    // Still running? Collects the exit status once it has ended.
    bool running();
    // The exit code once ended (a program ended by a signal gives 128 + the signal); empty while
    // running or when the status could not be read.
    std::optional<int> exitCode() const { return m_exitCode; }
    bool statusLost() const { return m_lost; }
    int pid() const { return m_pid; }

private:
    explicit ChildProcess(int pid)
        : m_pid(pid) {}
    int m_pid;
    std::optional<int> m_exitCode;
    bool m_lost = false;
};

// Starts the program (as ChildProcess::start does) and waits until it ends. Between polls it calls
// keepWaiting, where the caller lets its own events run; the wait also ends when that answers
// false. False when the program cannot be started. exitCode, when given, receives the program's
// exit code (empty when it did not end or its code could not be read).
bool runAndWait(const QString& program, const QStringList& arguments,
                const std::function<bool()>& keepWaiting, std::optional<int>* exitCode = nullptr);

} // namespace kestu::system
