#include "Output.h"

#include "CommandLine.h"

#include "platform/system/PrintableText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kestu::cli {

namespace {

QByteArray g_program;       // as the lines on standard error name it
int g_outputError = 0;      // errno of the first write to standard output that failed
bool g_failureSaid = false; // a failed run's line is out

bool keep(int error) {
    if (g_outputError == 0)
        g_outputError = error != 0 ? error : EIO;
    return false;
}

bool writeOut(const char* data, qsizetype size) {
    if (g_outputError != 0)
        return false;
    // The stream drops what it could not write (glibc empties its buffer on a failed write), and
    // with it the reason, so each write is flushed and checked now, while errno still tells why.
    errno = 0;
    if (size > 0 && std::fwrite(data, 1, size_t(size), stdout) != size_t(size))
        return keep(errno);
    if (std::fflush(stdout) != 0)
        return keep(errno);
    return true;
}

class StandardOutputDevice : public QIODevice {
public:
    StandardOutputDevice() { QIODevice::open(WriteOnly | Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (writeOut(data, qsizetype(size)))
            return size;
        setErrorString(outputError());
        return -1;
    }
};

// Errors a write to standard output may end in; what errno holds at the exit is taken as the
// reason of a failure that a program met writing to the stream by itself only when it is one.
bool isWriteError(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
    case EBADF:
    case EPIPE:
    case EROFS:
        return true;
    default:
        return false;
    }
}

void checkAtExit() {
    const int atExit = errno;
    int error = g_outputError;
    // Whatever reached the stream by another way than print() is flushed and checked here too. A
    // failure the stream met earlier and has since forgotten the reason of still counts.
    errno = 0;
    if (std::fflush(stdout) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    if (error == 0 && std::ferror(stdout))
        error = isWriteError(atExit) ? atExit : EIO;
    if (error == 0)
        return;
    // Past main, nothing but the C library: what Qt keeps may already be gone.
    if (!g_failureSaid)
        std::fprintf(stderr, "%s: cannot write standard output: %s\n", g_program.constData(),
                     std::strerror(error));
    std::fflush(stderr);
    // Past main, the exit code can only be changed by ending here (as coreutils' close_stdout does);
    // what is left to run at the exit is the runtime's own tidying up.
    std::_Exit(Failed);
}

} // namespace

bool print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return writeOut(bytes.constData(), bytes.size());
}

QIODevice& standardOutput() {
    // Never destroyed: the program may still write through it from the destructors of objects
    // that outlive main's (a stream flushed as it goes), and a device torn down among the
    // process's last statics would be no device to write to.
    static StandardOutputDevice* const device = new StandardOutputDevice;
    return *device;
}

QString outputError() {
    return g_outputError == 0 ? QString() : QString::fromLocal8Bit(std::strerror(g_outputError));
}

QString printable(const QString& text) {
    return system::printable(text);
}

QString shownValue(const QString& text) {
    return system::printable(text, system::LineBreaks::Shown);
}

void printError(const QString& message) {
    const QByteArray line = g_program + ": " + printable(message).toUtf8() + '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

int fail(const QString& message) {
    printError(message);
    g_failureSaid = true;
    return Failed;
}

void watchStandardOutput(const QString& program) {
    g_program = program.toLocal8Bit();
    static const bool watching = std::atexit(checkAtExit) == 0;
    (void)watching;
}

} // namespace kestu::cli
