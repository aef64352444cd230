#pragma once

#include "Backend.h"
#include "DbExport.h"
#include "Types.h"

#include <memory>

namespace kestu::db {

// The process-wide session of the database layer. It hands out 32-bit handles for open
// connections so that a program (the host) can pass its connection to the add-on as a number;
// a handle it did not hand out is refused and never used as an address.
class KESTU_DB_EXPORT SessionRegistry {
public:
    static SessionRegistry& instance();

    // Opens a connection and registers it. Throws DatabaseError.
    ConnectionHandle open(const ConnectionSettings& settings);
    // Registers a connection opened elsewhere.
    ConnectionHandle adopt(std::shared_ptr<Connection> connection);
    // The connection of a handle; throws "Database handle owned by a different session" for a
    // handle this session does not know.
    std::shared_ptr<Connection> connection(ConnectionHandle handle) const;
    bool contains(ConnectionHandle handle) const;
    // Unregisters the handle; the connection closes when its last user lets go.
    void close(ConnectionHandle handle);

    SessionRegistry(const SessionRegistry&) = delete;
    SessionRegistry& operator=(const SessionRegistry&) = delete;

private:
    SessionRegistry();
    ~SessionRegistry();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kestu::db
