#pragma once

#include "Shell.h"

#include <QList>
#include <QSet>

namespace kestu::shell {

// A shell for tests: records every file opened and program started, starts nothing, and answers
// as told. Installs itself as the current shell for its lifetime.
class ScriptedShell : public Shell {
public:
    struct Call {
        QString program; // empty for openFile
        QStringList arguments;
        bool started;
    };

    ScriptedShell();
    ~ScriptedShell() override;

    // Whether opening files with the default program succeeds (by default it does).
    void setOpenFileWorks(bool works) { m_openFileWorks = works; }
    // Opening starts, and then fails with this reason (told once the event loop runs; empty: it
    // does not fail).
    void setOpenFileFailsLater(const QString& why) { m_failsLater = why; }
    // Programs that can be started (by default none).
    void addProgram(const QString& program) { m_programs.insert(program); }

    const QList<Call>& calls() const { return m_calls; }

    bool openFile(const QString& path, const OpenFailed& onFailure = {}) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;

private:
    Shell* m_previous;
    bool m_openFileWorks = true;
    QString m_failsLater;
    QSet<QString> m_programs;
    QList<Call> m_calls;
};

} // namespace kestu::shell
