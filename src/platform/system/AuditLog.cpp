#include "AuditLog.h"
#include "PrintableText.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSysInfo>
#include <atomic>
#include <cstdio>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

namespace kestu::system {

namespace {

constexpr const char* kAuditTag = "kestu-antemortem";
constexpr const char* kSystemLogSocket = "/dev/log";

QString quotedValue(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    for (const QChar c : value) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c.isPrint() ? c : QChar(u' ');
    }
    out += u'"';
    return out;
}

QString userName() {
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(::geteuid());
}

// One datagram to the log socket, in the form syslog(3) writes: <PRIORITY>TIMESTAMP TAG[PID]: LINE.
bool sendToLog(const QByteArray& socketPath, const QString& line) {
    sockaddr_un address{};
    if (socketPath.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    const QString stamp =
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("MMM d HH:mm:ss"));
    const QByteArray datagram = '<' + QByteArray::number(LOG_USER | LOG_INFO) + '>' +
                                stamp.rightJustified(15).toLatin1() + ' ' + kAuditTag + '[' +
                                QByteArray::number(::getpid()) + "]: " + line.toUtf8();
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool sent =
        ::sendto(fd, datagram.constData(), size_t(datagram.size()), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&address), sizeof address) == datagram.size();
    ::close(fd);
    return sent;
}

} // namespace

QString auditLine(const QString& event, const AuditFields& fields) {
    QString line = event;
    for (const auto& [name, value] : fields)
        line += u' ' + name + u'=' + quotedValue(value);
    return line;
}

bool audit(const QString& event, const AuditFields& fields) {
    const QByteArray configured = qgetenv("KESTU_SYSLOG_SOCKET");
    const QByteArray socketPath = configured.isEmpty() ? QByteArray(kSystemLogSocket) : configured;
    AuditFields all{{QStringLiteral("user"), userName()},
                    {QStringLiteral("host"), QSysInfo::machineHostName()}};
    all += fields;
    if (sendToLog(socketPath, auditLine(event, all)))
        return true;
    // Without a log daemon the line is dropped, as syslog(3) drops it; a socket named on purpose
    // that takes nothing is told.
    static std::atomic_bool told{false};
    if (!configured.isEmpty() && !told.exchange(true))
        std::fprintf(stderr,
                     "kestu-antemortem: the system log (%s) cannot be reached; documents go unrecorded\n",
                     qPrintable(printable(QFile::decodeName(socketPath))));
    return false;
}

QString fileSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace kestu::system
