/*
 * Runs one SQL statement with named parameters against a database looked up by name and walks its
 * rows. Changing the text drops the parsed template, which is rebuilt on next use; run() pairs the
 * template's names with the bound values and hands the rendered text to the connection, and
 * start() takes the resulting cursor and stands on its first row. Opening may leave the statement
 * merely checked and pending, and reads such as eof() or fieldByName() settle that first. A Field
 * holds just a query pointer and a column position, so its reads go through the query's current
 * cursor.
 */
#include "Query.h"

#include "Database.h"
#include "DatabaseError.h"
#include "SqlTemplate.h"

namespace kestu::db {

namespace {

std::function<void(const QString&)>& faultInjector() {
    static std::function<void(const QString&)> injector;
    return injector;
}

// Names are folded both when stored and when looked up, so "Id" and "ID" meet in one entry of the
// query's maps.
QString key(const QString& name) {
    return name.toUpper();
}

} // namespace

QString Field::name() const {
    return cursor().columnName(m_index);
}

QString Field::displayName() const {
    const QString n = name();
    return m_query->m_displayLabels.value(key(n), n);
}

FieldType Field::type() const {
    return cursor().columnType(m_index);
}
FieldKind Field::kind() const {
    const Cursor& c = cursor();
    if (!m_query->m_fieldKinds.isEmpty()) {
        const auto declared = m_query->m_fieldKinds.constFind(key(c.columnName(m_index)));
        if (declared != m_query->m_fieldKinds.constEnd())
            return *declared;
    }
    return c.columnKind(m_index);
}
bool Field::isNull() const {
    return cursor().isNull(m_index);
}
qint64 Field::asInteger() const {
    return cursor().toInteger(m_index);
}
double Field::asFloat() const {
    return cursor().toFloat(m_index);
}
QString Field::asString() const {
    return cursor().toString(m_index);
}
std::string_view Field::asUtf8() const {
    return cursor().toUtf8(m_index);
}
QDate Field::asDate() const {
    return cursor().toDate(m_index);
}
QDateTime Field::asDateTime() const {
    return cursor().toDateTime(m_index);
}
QVariant Field::value() const {
    return cursor().value(m_index);
}

const Cursor& Field::cursor() const {
    // Checked on each read: this runs a pending statement and throws once the query is closed.
    // After a reopen the same Field reads the same position of the new cursor.
    m_query->requireActive();
    return *m_query->m_cursor;
}

Query::Query(QObject* parent)
    : QObject(parent) {}

Query::~Query() {
    close();
}

void Query::setSql(const QStringList& lines) {
    close();
    m_sql = lines;
    m_parsed.reset();
}

void Query::setSql(const QString& text) {
    setSql(text.split(u'\n'));
}

void Query::addSqlLine(const QString& line) {
    close();
    m_sql.append(line);
    m_parsed.reset();
}

const SqlTemplate& Query::parsed() const {
    if (!m_parsed)
        m_parsed = std::make_shared<const SqlTemplate>(SqlTemplate::parse(sqlText()));
    return *m_parsed;
}

QStringList Query::paramNames() const {
    return parsed().names();
}

void Query::bind(const QString& name, ParamType type, const QVariant& value) {
    // A later value for the same name replaces the earlier one. Names the statement does not use
    // do no harm, since run() looks up just those it needs.
    m_values.insert(key(name), BoundValue{type, value});
}

void Query::bindFloat(const QString& name, double value) {
    bind(name, ParamType::Float, value);
}
void Query::bindInteger(const QString& name, qint64 value) {
    bind(name, ParamType::Integer, value);
}
void Query::bindDate(const QString& name, const QDate& value) {
    bind(name, value.isValid() ? ParamType::Date : ParamType::Null, value);
}
void Query::bindDateTime(const QString& name, const QDateTime& value) {
    bind(name, value.isValid() ? ParamType::DateTime : ParamType::Null, value);
}
void Query::bindString(const QString& name, const QString& value) {
    bind(name, ParamType::String, value);
}
void Query::bindNull(const QString& name) {
    bind(name, ParamType::Null, {});
}

void Query::setSql(const SqlText& text) {
    setSql(text.forDialect(database()->dialect()));
}

Database* Query::database() const {
    Database* db = Database::find(m_databaseName);
    if (!db)
        throw DatabaseError(QStringLiteral("Database '%1' not found").arg(m_databaseName));
    return db;
}

std::unique_ptr<Cursor> Query::run(bool stream, bool checkOnly, const QString& stateKey) {
    Database* db = database();
    Connection& connection = db->connection();
    const QString text = sqlText();
    const SqlTemplate& statementTemplate = parsed();
    std::vector<BoundValue> values;
    values.reserve(size_t(statementTemplate.names().size()));
    // Values go in slot order, matching the rendered placeholders: for names A and B, A's value
    // sits at 0 for placeholder 1 and B's at 1 for placeholder 2. An unbound name throws before
    // the statement is sent, so a null has to be bound explicitly.
    for (const QString& name : statementTemplate.names()) {
        const auto it = m_values.constFind(key(name));
        if (it == m_values.constEnd())
            throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(name),
                                text.section(u'\n', 0, 0).trimmed());
        values.push_back(*it);
    }
    if (faultInjector())
        faultInjector()(text);
    const QString statement = statementTemplate.render(connection.dialect());
    if (checkOnly) {
        connection.check(statement, values);
        return nullptr;
    }
    if (!stateKey.isEmpty()) {
        std::unique_ptr<Cursor> cursor = connection.execute(statement, values);
        // Reached only when execute() has not thrown, so a failed statement is not kept as session
        // state.
        connection.keepSessionState(stateKey, statement, values);
        return cursor;
    }
    return stream ? connection.stream(statement, values) : connection.execute(statement, values);
}

void Query::open() {
    close();
    if (m_runOnFirstUse) {
        // Only checked here, so a missing parameter value already throws from open(). The later
        // run reads the bound values afresh and sees any bound in between.
        run(false, true);
        m_pending = true;
        m_eof = false;
    } else {
        start();
    }
    m_openOn = database();
    // Registered last: if the check or the run throws, m_openOn is still null and there is nothing
    // to unregister.
    m_openOn->registerDataset(this);
}

void Query::runPending() {
    // Cleared before start() so that a settle() reached during the run does not start the
    // statement again.
    m_pending = false;
    try {
        start();
    } catch (...) {
        close();
        throw;
    }
}

void Query::start() {
    std::unique_ptr<Cursor> cursor = run(m_fetchOnDemand);
    m_fieldIndex.clear();
    for (int i = 0; i < cursor->columnCount(); ++i) {
        const QString name = key(cursor->columnName(i));
        // The first of several equal names wins: columns ID, NAME, id give ID position 0, and the
        // third is reachable by index alone.
        if (!m_fieldIndex.contains(name))
            m_fieldIndex.insert(name, i);
    }
    m_rowsAffected = cursor->rowsAffected();
    m_eof = !cursor->next();
    m_recordNo = 0;
    // Stored only after the first next() has succeeded, so an exception above leaves no
    // half-opened cursor. An empty result is still active, with eof set and record number 0.
    m_cursor = std::move(cursor);
}

void Query::execSql() {
    close();
    std::unique_ptr<Cursor> cursor = run();
    m_rowsAffected = cursor->rowsAffected();
}

void Query::execSessionState(const QString& key) {
    close();
    std::unique_ptr<Cursor> cursor = run(false, false, key);
    m_rowsAffected = cursor->rowsAffected();
}

void Query::close() {
    // Uses the remembered database rather than database(), because the name may have changed since
    // open(). The row count is left alone and can still be read after closing.
    if (m_openOn) {
        m_openOn->unregisterDataset(this);
        m_openOn = nullptr;
    }
    m_cursor.reset();
    m_pending = false;
    m_eof = true;
    m_recordNo = -1;
}

void Query::first() {
    requireActive();
    if (m_recordNo != 0)
        open();
}

void Query::next() {
    requireActive();
    if (m_eof)
        return;
    m_eof = !m_cursor->next();
    // Not advanced at the end: after three rows the record number stays 2 while eof is true.
    if (!m_eof)
        ++m_recordNo;
}

void Query::requireActive() const {
    settle();
    if (!m_cursor)
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

int Query::fieldCount() const {
    settle();
    return m_cursor ? m_cursor->columnCount() : 0;
}

Field Query::field(int index) const {
    requireActive();
    if (index < 0 || index >= m_cursor->columnCount())
        throw DatabaseError(QStringLiteral("Field index %1 out of range").arg(index));
    return Field(this, index);
}

int Query::fieldIndex(const QString& name) const {
    settle();
    return m_fieldIndex.value(key(name), -1);
}

Field Query::fieldByName(const QString& name) const {
    // Comes before the lookup so that a closed query reports being closed rather than a missing
    // field.
    requireActive();
    const int index = fieldIndex(name);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return Field(this, index);
}

QStringList Query::fieldNames() const {
    QStringList names;
    // fieldCount() settles a pending statement and gives 0 when closed, so the cursor is never
    // null inside the loop.
    for (int i = 0; i < fieldCount(); ++i)
        names.append(m_cursor->columnName(i));
    return names;
}

void Query::setDisplayLabel(const QString& field, const QString& label) {
    m_displayLabels.insert(key(field), label);
}

void Query::setFieldKind(const QString& field, FieldKind kind) {
    m_fieldKinds.insert(key(field), kind);
}

void Query::setFaultInjector(std::function<void(const QString&)> injector) {
    faultInjector() = std::move(injector);
}

} // namespace kestu::db
