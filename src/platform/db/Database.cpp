/*
 * Keeps a process-wide list of named databases and gives each a connection, either its own, opened
 * through SessionRegistry from the stored parameters, or one borrowed by handle. A set
 * m_connection is what marks a database as open; m_handle and m_attached change along with it.
 * Name and parameters can be set only while closed, and registered queries are closed before the
 * connection is let go.
 */
#include "Database.h"

#include "DatabaseError.h"
#include "Query.h"
#include "SessionRegistry.h"

namespace kestu::db {

namespace {

// A function-local static exists from its first use, so even a Database built during static
// initialisation finds the list ready.
QList<Database*>& databases() {
    static QList<Database*> all;
    return all;
}

} // namespace

Database::Database(QObject* parent)
    : QObject(parent) {
    databases().append(this);
}

Database::~Database() {
    close();
    databases().removeOne(this);
}

void Database::setDatabaseName(const QString& name) {
    requireClosed();
    m_name = name;
}

// When two databases share a name, the one created first is found.
Database* Database::find(const QString& name) {
    for (Database* db : databases()) {
        if (db->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return db;
    }
    return nullptr;
}

void Database::requireClosed() const {
    if (isConnected())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
}

void Database::setParams(const QStringList& lines) {
    requireClosed();
    m_params = lines;
}

void Database::setParamsText(const QString& text) {
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        // The CR goes before the empty test, so a blank CR LF line is dropped too.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    setParams(lines);
}

QString Database::paramValue(const QString& name, bool* found) const {
    for (const QString& line : m_params) {
        const qsizetype eq = line.indexOf(u'=');
        const QStringView key = eq < 0 ? QStringView(line) : QStringView(line).left(eq);
        // A line without "=" still counts as found, with an empty value; found tells it from a
        // missing name.
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            // Only the first "=" separates, so a connection string containing "?sslmode=require"
            // stays whole.
            return eq < 0 ? QString() : line.mid(eq + 1);
        }
    }
    if (found)
        *found = false;
    return {};
}

void Database::open() {
    if (isConnected())
        return;
    ConnectionSettings settings;
    settings.url = paramValue(QStringLiteral("SERVER NAME"));
    settings.user = paramValue(QStringLiteral("USER NAME"));
    settings.password = paramValue(QStringLiteral("PASSWORD"));
    if (settings.url.isEmpty())
        throw DatabaseError(QStringLiteral("Database %1 has no SERVER NAME to connect to").arg(m_name));
    SessionRegistry& registry = SessionRegistry::instance();
    // If this throws, no member has changed and the database is still closed.
    m_handle = registry.open(settings);
    m_connection = registry.connection(m_handle);
    m_attached = false;
    // Runs last, so the handler can already use connection() without opening again.
    if (m_afterConnect)
        m_afterConnect(*this);
}

void Database::close() {
    closeDatasets();
    if (!isConnected())
        return;
    // An attached handle belongs to whoever opened it, so the registry entry is left alone.
    if (!m_attached)
        SessionRegistry::instance().close(m_handle);
    m_connection.reset();
    m_handle = 0;
    m_attached = false;
}

void Database::attach(ConnectionHandle handle) {
    requireClosed();
    // Looked up before the handle is stored, so an unknown handle leaves the database closed.
    m_connection = SessionRegistry::instance().connection(handle);
    m_handle = handle;
    m_attached = true;
}

void Database::detach() {
    if (m_attached)
        close();
}

Connection& Database::connection() {
    if (!isConnected())
        open();
    return *m_connection;
}

Dialect Database::dialect() const {
    if (m_connection)
        return m_connection->dialect();
    // While closed, anything but a "sqlite:" name counts as PostgreSQL, even a missing one.
    return paramValue(QStringLiteral("SERVER NAME")).startsWith(QStringLiteral("sqlite:"))
               ? Dialect::Sqlite
               : Dialect::Postgres;
}

void Database::closeDatasets() {
    // Closing unregisters, so work on a copy.
    const QList<Query*> open = m_datasets;
    for (Query* q : open)
        q->close();
    m_datasets.clear();
}

void Database::registerDataset(Query* query) {
    // Each query is listed once, so a single removeOne is enough to unregister it.
    if (!m_datasets.contains(query))
        m_datasets.append(query);
}

void Database::unregisterDataset(Query* query) {
    m_datasets.removeOne(query);
}

} // namespace kestu::db
