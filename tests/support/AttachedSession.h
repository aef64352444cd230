#pragma once

// The host's session as the add-on's queries find it, for tests and benchmarks: a session opened
// on the host database and prepared as the host prepares it for one company, with the database
// "Data_Base" attached to it. Closes both, the database first, when it goes.

#include "platform/db/Database.h"

#include <QString>

namespace kestu::test {

class AttachedSession {
public:
    explicit AttachedSession(const QString& url, int company = 1);
    ~AttachedSession();

    AttachedSession(const AttachedSession&) = delete;
    AttachedSession& operator=(const AttachedSession&) = delete;

    db::ConnectionHandle handle() const { return m_handle; }
    db::Database& database() { return m_database; }

private:
    db::ConnectionHandle m_handle = 0;
    db::Database m_database;
};

} // namespace kestu::test
