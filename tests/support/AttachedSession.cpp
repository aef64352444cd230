/*
 * Opens a session through the shared registry, prepares it for the company, then attaches a named
 * database to its handle.
 */
#include "support/AttachedSession.h"

#include "platform/db/SessionRegistry.h"
#include "program/HostSession.h"

namespace kestu::test {

AttachedSession::AttachedSession(const QString& url, int company) {
    db::SessionRegistry& registry = db::SessionRegistry::instance();
    m_handle = registry.open({url, {}, {}, false});
    host::prepareHostSession(*registry.connection(m_handle), company);
    m_database.setDatabaseName(QStringLiteral("Data_Base"));
    m_database.attach(m_handle);
}

AttachedSession::~AttachedSession() {
    // The database works on the registry's session, so it lets go first.
    m_database.close();
    db::SessionRegistry::instance().close(m_handle);
}

} // namespace kestu::test
