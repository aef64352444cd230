/*
 * Writes a user list and settings file into a private folder, starts pgbouncer on them and waits
 * until it reports that it is up. The constructor tries up to 20 ports and either ends with a
 * running process and its URL or throws. The destructor stops the process while the settings
 * folder still exists.
 */
#include "Pooler.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <stdexcept>
#include <unistd.h>

namespace kestu::test {

namespace {

// Opening for writing truncates, so each attempt replaces the settings whole. The file closes on
// return, before pgbouncer is started on it.
void write(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

Pooler::Pooler(const QString& databaseUrl, const QString& mode, int poolSize) {
    if (!m_dir.isValid())
        throw std::runtime_error("no folder for the pooler's settings");
    // pgbouncer reads its settings after leaving root for postgres.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                            QFile::ExeGroup);
    const QUrl url(databaseUrl);
    // The path starts with a slash, which is not part of the name. The server's socket folder and
    // port come from the URL's query.
    const QString database = url.path().mid(1);
    const QUrlQuery query(url);
    const QString socketDir = query.queryItemValue(QStringLiteral("host"));
    const QString serverPort = query.queryItemValue(QStringLiteral("port"));
    const bool root = geteuid() == 0;
    const QString login = root ? QStringLiteral("postgres") : qEnvironmentVariable("USER");
    // The password is empty: with trust authentication pgbouncer asks for none, but the login must
    // still be listed.
    write(m_dir.filePath(QStringLiteral("users.txt")), QStringLiteral("\"%1\" \"\"\n").arg(login).toUtf8());
    // A port of its own per process and attempt: tests run side by side.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Ports run from 56000 to 57499. Process 1000 starts with 7000 % 1500 = 1000, port 57000,
        // and tries 57131 next.
        const int port = 56000 + int((getpid() * 7 + attempt * 131) % 1500);
        const QString ini = m_dir.filePath(QStringLiteral("pgbouncer.ini"));
        // Each arg call fills the lowest markers left, so the order of the chain matters: three
        // values for %1 to %3, the port for %4, then %5 and %6, and the pool size last.
        write(ini, QStringLiteral("[databases]\n"
                                  "%1 = host=%2 port=%3 dbname=%1\n"
                                  "[pgbouncer]\n"
                                  "listen_addr = 127.0.0.1\n"
                                  "listen_port = %4\n"
                                  "unix_socket_dir =\n"
                                  "auth_type = trust\n"
                                  "auth_file = %5\n"
                                  "pool_mode = %6\n"
                                  "default_pool_size = %7\n"
                                  "max_client_conn = 200\n"
                                  "ignore_startup_parameters = extra_float_digits\n")
                       .arg(database, socketDir, serverPort)
                       .arg(port)
                       .arg(m_dir.filePath(QStringLiteral("users.txt")), mode)
                       .arg(poolSize)
                       .toUtf8());
        QStringList arguments;
        if (root)
            arguments << QStringLiteral("-u") << QStringLiteral("postgres");
        arguments << ini;
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("pgbouncer"), arguments);
        if (!m_process.waitForStarted(5000))
            throw std::runtime_error("cannot start pgbouncer (is the package pgbouncer installed?)");
        QByteArray said;
        const QDeadlineTimer deadline(10000);
        // Output is gathered across reads, since the message may arrive in pieces. The loop also
        // ends when the process exits or ten seconds have passed.
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running &&
               !said.contains("process up"))
            if (m_process.waitForReadyRead(100))
                said += m_process.readAll();
        if (said.contains("process up")) {
            m_url = QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(login).arg(port).arg(database);
            return;
        }
        // The process must be gone before the next attempt, as a QProcess that is still running
        // cannot be started again.
        m_process.kill();
        m_process.waitForFinished(5000);
        // Only a port already in use is worth another attempt; another error would come back on
        // each port.
        if (!said.contains("Address already in use"))
            throw std::runtime_error("pgbouncer did not start: " + said.toStdString());
    }
    throw std::runtime_error("no free port for pgbouncer");
}

Pooler::~Pooler() {
    m_process.terminate();
    // Five seconds to end by itself, then it is killed.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

} // namespace kestu::test
