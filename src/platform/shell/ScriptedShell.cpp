#include "ScriptedShell.h"

namespace kestu::shell {

ScriptedShell::ScriptedShell()
    : m_previous(Shell::installed()) {
    Shell::setCurrent(this);
}

ScriptedShell::~ScriptedShell() {
    Shell::setCurrent(m_previous);
}

bool ScriptedShell::openFile(const QString& path) {
    m_calls.append({QString(), {path}, m_openFileWorks});
    return m_openFileWorks;
}

bool ScriptedShell::startProgram(const QString& program, const QStringList& arguments) {
    const bool started = m_programs.contains(program);
    m_calls.append({program, arguments, started});
    return started;
}

} // namespace kestu::shell
