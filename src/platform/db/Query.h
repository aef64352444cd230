#pragma once

#include "Backend.h"
#include "DbExport.h"
#include "SqlText.h"
#include "Types.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace kestu::db {

class Database;
class Query;
class SqlTemplate;

// A column of the open query's current row. Cheap to copy; valid while its query stays open.
class KESTU_DB_EXPORT Field {
public:
    Field(const Query* query, int index)
        : m_query(query)
        , m_index(index) {}

    int index() const { return m_index; }
    QString name() const;
    // The caption a grid shows: the display label set on the query, else the name.
    QString displayName() const;
    FieldType type() const;
    FieldKind kind() const;
    bool isNull() const;
    qint64 asInteger() const;
    double asFloat() const;
    QString asString() const;
    std::string_view asUtf8() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QVariant value() const;

private:
    const Cursor& cursor() const;
    const Query* m_query;
    int m_index;
};

// A statement run over a named database: SQL held as a list of lines, named parameters bound by
// name, rows read with first/next/eof and fields by name (any case) or position.
class KESTU_DB_EXPORT Query : public QObject {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name) { m_databaseName = name; }

    // The statement's lines. Changing them closes the query; bound values stay, by name.
    const QStringList& sql() const { return m_sql; }
    void setSql(const QStringList& lines);
    void setSql(const QString& text);
    // The text of the dialect of the query's database, found by its name (throws when there is
    // none).
    void setSql(const SqlText& text);
    void addSqlLine(const QString& line);
    QString sqlText() const { return m_sql.join(u'\n'); }

    // The parameter names of the statement, in order of first appearance.
    QStringList paramNames() const;
    void bindFloat(const QString& name, double value);
    void bindInteger(const QString& name, qint64 value);
    void bindDate(const QString& name, const QDate& value);
    void bindDateTime(const QString& name, const QDateTime& value);
    void bindString(const QString& name, const QString& value);
    void bindNull(const QString& name);
    void bind(const QString& name, ParamType type, const QVariant& value);
    void clearParams() { m_values.clear(); }

    // Fetching on demand, open() leaves the rows with the database and next() reads them a batch
    // at a time (a server-side cursor on PostgreSQL, stepping on SQLite), so that opening a
    // statement of a million rows costs what opening one of ten does. Off by default: on
    // PostgreSQL the cursor holds a transaction open until the query is closed.
    bool fetchOnDemand() const { return m_fetchOnDemand; }
    void setFetchOnDemand(bool on) { m_fetchOnDemand = on; }

    // Run on first use, open() connects the database and has it check the statement (syntax,
    // tables, parameters) but runs it only when a row or field is first asked for: a statement
    // opened and never read costs next to nothing. Off by default.
    bool runsOnFirstUse() const { return m_runOnFirstUse; }
    void setRunOnFirstUse(bool on) { m_runOnFirstUse = on; }

    // Runs the statement and stands on its first row. Connects the database when it is closed.
    void open();
    // Runs a statement that returns no rows.
    void execSql();
    // Runs the statement as execSql does, then keeps it on the connection as the session's state
    // of that key, run again at the start of each transaction that reads the state (see
    // Connection::keepSessionState).
    void execSessionState(const QString& key);
    void close();
    bool isActive() const { return m_cursor != nullptr || m_pending; }

    // Back to the first row (runs the statement again when the query has moved on).
    void first();
    void next();
    bool eof() const {
        settle();
        return m_eof;
    }
    // Position of the current row from 0; -1 when closed.
    int recordNo() const {
        settle();
        return m_recordNo;
    }

    int fieldCount() const;
    Field field(int index) const;
    // Throws "Field 'NAME' not found" when the query has no such column.
    Field fieldByName(const QString& name) const;
    int fieldIndex(const QString& name) const; // -1 when absent
    QStringList fieldNames() const;
    void setDisplayLabel(const QString& field, const QString& label);
    // Declares the kind a field is of, whatever the backend reports, as a dataset's persistent
    // fields do: one statement then gives the same kinds on every backend (a sum is a 64-bit
    // integer on SQLite and an exact decimal on PostgreSQL). Only Field::kind() follows it; the
    // values read as before.
    void setFieldKind(const QString& field, FieldKind kind);

    qint64 rowsAffected() const {
        settle();
        return m_rowsAffected;
    }
    Database* database() const;

    // Test hook: called with the statement text before every statement of every query; it may
    // throw to simulate a database failure at that step. Null to remove.
    static void setFaultInjector(std::function<void(const QString& sql)> injector);

private:
    friend class Field;
    std::unique_ptr<Cursor> run(bool stream = false, bool checkOnly = false, const QString& stateKey = {});
    // Runs the statement and stands on its first row.
    void start();
    // Runs a statement opened to run on first use.
    void settle() const {
        if (m_pending)
            const_cast<Query*>(this)->runPending();
    }
    void runPending();
    void requireActive() const;
    // The statement's parameters and text per dialect, parsed once per text.
    const SqlTemplate& parsed() const;

    QString m_databaseName;
    QStringList m_sql;
    mutable std::shared_ptr<const SqlTemplate> m_parsed; // of m_sql; reset when it changes
    QHash<QString, BoundValue> m_values;                 // keyed by upper-case name
    QHash<QString, QString> m_displayLabels;
    QHash<QString, FieldKind> m_fieldKinds; // keyed by upper-case name
    std::unique_ptr<Cursor> m_cursor;
    Database* m_openOn = nullptr;
    QHash<QString, int> m_fieldIndex; // upper-case name → position
    bool m_fetchOnDemand = false;
    bool m_runOnFirstUse = false;
    bool m_pending = false; // opened to run on first use, not run yet
    bool m_eof = true;
    int m_recordNo = -1;
    qint64 m_rowsAffected = 0;
};

} // namespace kestu::db
