#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kestu::test {

// A system log of the test's own: a datagram socket that keeps what it is sent.
class LogListener {
public:
    explicit LogListener(const QString& path)
        : m_fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::copy(name.begin(), name.end(), address.sun_path);
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~LogListener() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool bound() const { return m_bound; }
    // Every datagram waiting, without waiting for more.
    QStringList lines() {
        QStringList out;
        char buffer[8192];
        pollfd ready{m_fd, POLLIN, 0};
        while (::poll(&ready, 1, 0) > 0) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            out.append(QString::fromUtf8(buffer, got));
        }
        return out;
    }

private:
    int m_fd;
    bool m_bound = false;
};

} // namespace kestu::test
