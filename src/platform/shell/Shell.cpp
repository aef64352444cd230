#include "Shell.h"

#include "platform/system/ChildProcess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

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

namespace {

// Watches one xdg-open until it ends: a failure within the failure window is told; the process is
// collected whenever it ends, so none is left behind as a zombie while the program runs.
class OpenWatch : public QObject {
public:
    OpenWatch(std::unique_ptr<system::ChildProcess> process, Shell::OpenFailed onFailure)
        : m_process(std::move(process))
        , m_onFailure(std::move(onFailure)) {
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, &OpenWatch::poll);
        m_timer.start(100);
    }

private:
    void poll() {
        if (m_process->running()) {
            // Past the failure window, look less often: only to collect the process.
            if (m_clock.elapsed() > DesktopShell::kFailureWindowMs && m_timer.interval() < 2000)
                m_timer.start(2000);
            return;
        }
        m_timer.stop();
        const std::optional<int> code = m_process->exitCode();
        if (m_onFailure && code && *code != 0 && m_clock.elapsed() <= DesktopShell::kFailureWindowMs)
            m_onFailure(failureReason(*code));
        deleteLater();
    }

    // xdg-open's exit codes.
    static QString failureReason(int code) {
        switch (code) {
        case 3:
            return QStringLiteral("xdg-open found no program to open PDF documents (exit code 3)");
        case 4:
            return QStringLiteral("the PDF viewer could not open the document (xdg-open exit code 4)");
        default:
            return QStringLiteral("xdg-open ended with exit code %1").arg(code);
        }
    }

    std::unique_ptr<system::ChildProcess> m_process;
    Shell::OpenFailed m_onFailure;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

// Made by the first watch and freed by stopWatchingOpenedFiles(): a plain pointer, because a
// library's unload, which ends the watches, runs among the static destructors, after a static
// list would be gone.
QList<QPointer<OpenWatch>>* g_openWatches = nullptr;

} // namespace

bool DesktopShell::openFile(const QString& path, const OpenFailed& onFailure) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return false;
    // The viewer goes on after this program has ended: it does not hold this program's output.
    std::unique_ptr<system::ChildProcess> process =
        system::ChildProcess::start(program, {path}, system::ChildProcess::Streams::Detached);
    if (!process)
        return false;
    if (!g_openWatches)
        g_openWatches = new QList<QPointer<OpenWatch>>();
    g_openWatches->removeAll(nullptr);
    g_openWatches->append(new OpenWatch(std::move(process), onFailure));
    return true;
}

void stopWatchingOpenedFiles() {
    if (!g_openWatches)
        return;
    for (const QPointer<OpenWatch>& watch : *g_openWatches)
        delete watch.data();
    delete g_openWatches;
    g_openWatches = nullptr;
}

bool DesktopShell::startProgram(const QString& program, const QStringList& arguments) {
    const QString executable = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (executable.isEmpty())
        return false;
    // Nor does a program started to go on by itself.
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

bool openExistingFile(const QString& path, Shell& shell) {
    if (!QFileInfo::exists(path))
        return false;
    shell.openFile(path);
    return true;
}

} // namespace kestu::shell
