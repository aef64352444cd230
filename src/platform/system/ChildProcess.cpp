#include "ChildProcess.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

extern char** environ;

namespace kestu::system {

std::unique_ptr<ChildProcess> ChildProcess::start(const QString& program, const QStringList& arguments,
                                                  Streams streams) {
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        storage.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return nullptr;
    bool prepared = true;
    if (streams == Streams::Detached)
        for (const auto& [fd, flags] :
             {std::pair{0, O_RDONLY}, std::pair{1, O_WRONLY}, std::pair{2, O_WRONLY}})
            prepared =
                prepared && ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", flags, 0) == 0;
    pid_t pid = 0;
    const bool started = prepared && ::posix_spawnp(&pid, storage.front().constData(), &actions, nullptr,
                                                    argv.data(), environ) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return nullptr;
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

bool ChildProcess::running() {
    if (m_exitCode || m_lost)
        return false;
    int status = 0;
    pid_t done = 0;
    do {
        done = ::waitpid(m_pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0)
        return true;
    if (done < 0) {
        m_lost = true;
        return false;
    }
    if (WIFEXITED(status))
        m_exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        m_exitCode = 128 + WTERMSIG(status);
    else
        return true; // stopped or continued: still there
    return false;
}

bool runAndWait(const QString& program, const QStringList& arguments,
                const std::function<bool()>& keepWaiting, std::optional<int>* exitCode) {
    if (exitCode)
        exitCode->reset();
    const std::unique_ptr<ChildProcess> process = ChildProcess::start(program, arguments);
    if (!process)
        return false;
    for (;;) {
        const bool keep = keepWaiting();
        if (!process->running() || !keep)
            break;
        QThread::msleep(5);
    }
    if (exitCode)
        *exitCode = process->exitCode();
    return true;
}

} // namespace kestu::system
