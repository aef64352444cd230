#pragma once

// pgbouncer (Debian's) in front of the suite's PostgreSQL cluster, for one database of it: a pool
// of a given size in session or transaction mode, one login for every client (postgres when the
// tests run as root, since pgbouncer will not run as root and the cluster lets a process in as the
// role of its system user; else the user's own role). Stopped again when it goes.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kestu::test {

class Pooler {
public:
    // databaseUrl: a URL of the suite's cluster (TestDatabase::url()); mode "session" or
    // "transaction". Throws when pgbouncer cannot be started.
    Pooler(const QString& databaseUrl, const QString& mode, int poolSize);
    ~Pooler();

    Pooler(const Pooler&) = delete;
    Pooler& operator=(const Pooler&) = delete;

    // The same database through the pooler.
    const QString& url() const { return m_url; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_url;
};

} // namespace kestu::test
