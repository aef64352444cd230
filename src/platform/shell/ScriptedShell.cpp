/*
 * Takes the place of the current shell while it lives, recording requests and answering them with
 * preset results. The destructor restores the previous shell, so nested objects must end in
 * reverse order.
 */
#include "ScriptedShell.h"

#include <QTimer>

namespace kestu::shell {

ScriptedShell::ScriptedShell()
    : m_previous(Shell::installed()) {
    Shell::setCurrent(this);
}

ScriptedShell::~ScriptedShell() {
    Shell::setCurrent(m_previous);
}

bool ScriptedShell::openFile(const QString& path, const OpenFailed& onFailure) {
    m_calls.append({QString(), {path}, m_openFileWorks});
    // This failure arrives through the event loop, after openFile() has returned true.
    if (m_openFileWorks && !m_failsLater.isEmpty() && onFailure)
        QTimer::singleShot(0, [onFailure, why = m_failsLater] { onFailure(why); });
    return m_openFileWorks;
}

bool ScriptedShell::startProgram(const QString& program, const QStringList& arguments) {
    const bool started = m_programs.contains(program);
    m_calls.append({program, arguments, started});
    return started;
}

} // namespace kestu::shell
