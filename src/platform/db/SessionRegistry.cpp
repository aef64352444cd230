/*
 * Maps numeric handles to shared connections for the whole process. open() makes a connection and
 * passes it to adopt(), which picks a free number; connection() turns the number back into a
 * shared pointer, so a caller can go on using a connection whose handle has since been closed.
 */
#include "SessionRegistry.h"

#include "DatabaseError.h"

#include <QRandomGenerator>
#include <unordered_map>

namespace kestu::db {

struct SessionRegistry::Private {
    std::unordered_map<ConnectionHandle, std::shared_ptr<Connection>> connections;
    ConnectionHandle next = 0;
};

SessionRegistry::SessionRegistry()
    : d(std::make_unique<Private>()) {
    // Handles start at a random point so that a stale or forged number is unlikely to match.
    d->next = (QRandomGenerator::system()->generate() & 0x7fff0000u) | 0x100u;
}

SessionRegistry::~SessionRegistry() = default;

SessionRegistry& SessionRegistry::instance() {
    static SessionRegistry registry;
    return registry;
}

ConnectionHandle SessionRegistry::open(const ConnectionSettings& settings) {
    return adopt(openConnection(settings));
}

ConnectionHandle SessionRegistry::adopt(std::shared_ptr<Connection> connection) {
    ConnectionHandle handle;
    do {
        // Counts up, skipping zero and numbers still in use, which matters once the counter wraps
        // round. With next at 0x12340100 the first handle is 0x12340101.
        handle = ++d->next;
    } while (handle == 0 || d->connections.count(handle));
    d->connections.emplace(handle, std::move(connection));
    return handle;
}

std::shared_ptr<Connection> SessionRegistry::connection(ConnectionHandle handle) const {
    const auto it = d->connections.find(handle);
    if (it == d->connections.end())
        throw DatabaseError(QStringLiteral("Database handle owned by a different session"));
    return it->second;
}

bool SessionRegistry::contains(ConnectionHandle handle) const {
    return d->connections.count(handle) != 0;
}

void SessionRegistry::close(ConnectionHandle handle) {
    d->connections.erase(handle);
}

} // namespace kestu::db
