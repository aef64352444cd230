#pragma once

#include "Backend.h"
#include "DbExport.h"
#include "Types.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace kestu::db {

class Query;

// A named database: the connection every query of a module runs over, found by its name
// without regard to case. It either connects by itself with its stored parameters (then its
// after-connect handler runs) or attaches to a connection handle someone else opened (then it
// does not, and closing it only detaches).
//
// Stored parameters are "NAME=value" lines. The backends read SERVER NAME (the connection
// string), USER NAME and PASSWORD; other lines are kept for their owners.
class KESTU_DB_EXPORT Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    QString databaseName() const { return m_name; }
    void setDatabaseName(const QString& name);

    const QStringList& params() const { return m_params; }
    // Replaces the whole list. Throws "Cannot perform this operation on an open database" while
    // connected.
    void setParams(const QStringList& lines);
    // The same from a text of lines separated by CR LF or LF; empty lines are dropped.
    void setParamsText(const QString& text);
    // The value of the first line with this name (any case); empty when there is none.
    QString paramValue(const QString& name, bool* found = nullptr) const;

    bool isConnected() const { return m_connection != nullptr; }
    // True while the connection is a handle attached from outside.
    bool isAttached() const { return m_attached; }
    // The handle of the connection in use (0 when closed).
    ConnectionHandle handle() const { return m_handle; }

    // Connects with the stored parameters, then runs the after-connect handler. An error of the
    // handler reaches the caller; the connection stays open.
    void open();
    // Closes every open query of this database; then detaches an attached handle or closes the
    // own connection.
    void close();
    // Uses a connection of the session registry. Throws "Database handle owned by a different
    // session" for an unknown handle; no after-connect handler runs.
    void attach(ConnectionHandle handle);
    // Forgets an attached handle without touching its connection (also closes open queries).
    void detach();

    // The connection, connecting by itself first when needed.
    Connection& connection();
    // The dialect of the connection, or of SERVER NAME while closed.
    Dialect dialect() const;

    void setAfterConnect(std::function<void(Database&)> handler) { m_afterConnect = std::move(handler); }

    // Closes the queries running over this database.
    void closeDatasets();

    // The database of that name in this process, or null.
    static Database* find(const QString& name);

private:
    friend class Query;
    void registerDataset(Query* query);
    void unregisterDataset(Query* query);
    void requireClosed() const;

    QString m_name;
    QStringList m_params;
    std::shared_ptr<Connection> m_connection;
    ConnectionHandle m_handle = 0;
    bool m_attached = false;
    std::function<void(Database&)> m_afterConnect;
    QList<Query*> m_datasets;
};

} // namespace kestu::db
