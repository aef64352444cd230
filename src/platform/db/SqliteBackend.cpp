#include "SqliteBackend.h"

#include "DatabaseError.h"

#include "platform/system/LibraryLoader.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <sqlite3.h>
#include <vector>

namespace kestu::db {

namespace {

QString lastError(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// What SQLite's result code says the failure was. SQLite reports a missing table, column or
// function only in words, under its generic error code.
DatabaseErrorKind kindOf(int extendedCode, const QString& message) {
    switch (extendedCode & 0xff) {
    case SQLITE_CONSTRAINT:
        return DatabaseErrorKind::Constraint;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseErrorKind::Timeout;
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return DatabaseErrorKind::Connection;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return DatabaseErrorKind::Permission;
    case SQLITE_ERROR:
        for (const char* missing :
             {"no such table", "no such column", "no such function", "no such module", "unknown database"})
            if (message.startsWith(QLatin1String(missing)))
                return DatabaseErrorKind::MissingObject;
        break;
    default:
        break;
    }
    return DatabaseErrorKind::Other;
}

// The connection's last failure, for the statement that starts with `sql`.
DatabaseError lastFailure(sqlite3* db, const QString& sql) {
    const QString message = lastError(db);
    const int code = sqlite3_extended_errcode(db);
    return DatabaseError(message, sql.section(u'\n', 0, 0).trimmed(), kindOf(code, message),
                         QString::number(code));
}

// A declared column type read by the names PostgreSQL gives its types, so that one CREATE TABLE
// text gives the same kinds on both backends. SQLite's own affinity rules decide only how values
// are stored; they would make every integer 64-bit and every NUMERIC a float.
//   DATETIME, TIMESTAMP…          DateTime     INT8, BIGINT              LargeInt
//   DATE…                         Date         INT2, SMALLINT, TINYINT   SmallInt
//   TIME…                         Time         any other name with INT   Integer (32-bit)
//   …BOOL…                        Boolean      …MONEY…, …CURRENCY…       Currency
//   …CHAR…                        String       …TEXT…, …CLOB…            Memo
//   …REAL…, …FLOA…, …DOUB…        Float        …NUM…, …DEC…              Bcd
//   …BLOB…, …BYTEA…               Blob
// Any other declared type, and none (an expression), leave the kind to each value.
FieldKind declaredKind(const char* decl) {
    if (!decl)
        return FieldKind::Unknown;
    const QByteArray d = QByteArray(decl).trimmed().toUpper();
    if (d.startsWith("DATETIME") || d.startsWith("TIMESTAMP"))
        return FieldKind::DateTime;
    if (d.startsWith("DATE"))
        return FieldKind::Date;
    if (d.startsWith("TIME"))
        return FieldKind::Time;
    if (d.contains("BOOL"))
        return FieldKind::Boolean;
    if (d.contains("INT")) {
        if (d.contains("BIGINT") || d.contains("INT8"))
            return FieldKind::LargeInt;
        if (d.contains("SMALLINT") || d.contains("TINYINT") || d.contains("INT2"))
            return FieldKind::SmallInt;
        return FieldKind::Integer;
    }
    if (d.contains("MONEY") || d.contains("CURRENCY"))
        return FieldKind::Currency;
    if (d.contains("CHAR"))
        return FieldKind::String;
    if (d.contains("TEXT") || d.contains("CLOB"))
        return FieldKind::Memo;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB"))
        return FieldKind::Float;
    if (d.contains("NUM") || d.contains("DEC"))
        return FieldKind::Bcd;
    if (d.contains("BLOB") || d.contains("BYTEA"))
        return FieldKind::Blob;
    return FieldKind::Unknown;
}

// The kind of a value in a column without declared type: SQLite's integers are 64-bit.
FieldKind kindOfValue(FieldType type) {
    switch (type) {
    case FieldType::Integer:
        return FieldKind::LargeInt;
    case FieldType::Float:
        return FieldKind::Float;
    case FieldType::String:
        return FieldKind::String;
    case FieldType::Date:
        return FieldKind::Date;
    case FieldType::DateTime:
        return FieldKind::DateTime;
    case FieldType::Blob:
        return FieldKind::Blob;
    case FieldType::Null:
        break;
    }
    return FieldKind::Unknown;
}

} // namespace

struct SqliteConnection::Handle {
    sqlite3* db = nullptr;
    // The host database's extension as the trust check loaded it; SQLite loads it again by the
    // name it was loaded under, which must name it until SQLite has let it go.
    void* extension = nullptr;
    ~Handle() {
        // Statements still prepared (the extension keeps its own per connection) go first, so
        // the connection really closes.
        while (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr))
            sqlite3_finalize(stmt);
        sqlite3_close(db);
        system::LibraryLoader::release(extension);
    }
};

namespace {

class SqliteCursor final : public Cursor {
public:
    SqliteCursor(std::shared_ptr<SqliteConnection::Handle> handle, sqlite3_stmt* stmt, QString statement)
        : m_handle(std::move(handle))
        , m_db(m_handle->db)
        , m_stmt(stmt)
        , m_statement(std::move(statement)) {
        const int n = sqlite3_column_count(stmt);
        m_kinds.reserve(size_t(n));
        m_declared.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            m_kinds.push_back(declaredKind(sqlite3_column_decltype(stmt, i)));
            m_declared.push_back(fieldTypeOf(m_kinds.back()));
        }
        // The first step runs data-changing statements and reports errors at once.
        try {
            m_pending = step();
        } catch (...) {
            sqlite3_finalize(stmt);
            throw;
        }
        m_changes = sqlite3_changes64(m_db);
    }
    ~SqliteCursor() override { sqlite3_finalize(m_stmt); }

    bool next() override {
        if (m_pending) {
            m_pending = false;
            m_onRow = true;
            return true;
        }
        m_onRow = m_onRow && step();
        return m_onRow;
    }

    int columnCount() const override { return int(m_declared.size()); }
    QString columnName(int c) const override { return QString::fromUtf8(sqlite3_column_name(m_stmt, c)); }

    FieldType columnType(int c) const override {
        const FieldType declared = m_declared[size_t(c)];
        if (!m_onRow)
            return declared;
        const int storage = sqlite3_column_type(m_stmt, c);
        if (storage == SQLITE_NULL)
            return declared;
        if (declared != FieldType::Null)
            return declared;
        switch (storage) {
        case SQLITE_INTEGER:
            return FieldType::Integer;
        case SQLITE_FLOAT:
            return FieldType::Float;
        case SQLITE_BLOB:
            return FieldType::Blob;
        default:
            break;
        }
        const std::string_view text = toUtf8(c);
        if (text.size() == 10 && parseIsoDate(text).isValid())
            return FieldType::Date;
        if (text.size() >= 19 && parseIsoDateTime(text).isValid())
            return FieldType::DateTime;
        return FieldType::String;
    }

    FieldKind columnKind(int c) const override {
        const FieldKind declared = m_kinds[size_t(c)];
        return declared != FieldKind::Unknown ? declared : kindOfValue(columnType(c));
    }

    bool isNull(int c) const override { return !m_onRow || sqlite3_column_type(m_stmt, c) == SQLITE_NULL; }
    qint64 toInteger(int c) const override { return m_onRow ? sqlite3_column_int64(m_stmt, c) : 0; }
    double toFloat(int c) const override { return m_onRow ? sqlite3_column_double(m_stmt, c) : 0.0; }
    QString toString(int c) const override {
        if (!m_onRow)
            return {};
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, c));
    }
    std::string_view toUtf8(int c) const override {
        if (!m_onRow)
            return {};
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
        if (!text)
            return {};
        return {text, size_t(sqlite3_column_bytes(m_stmt, c))};
    }
    QDate toDate(int c) const override { return isoDateOf(toUtf8(c)); }
    QDateTime toDateTime(int c) const override {
        if (isNull(c))
            return {};
        return parseIsoDateTime(toUtf8(c));
    }
    qint64 rowsAffected() const override { return m_changes; }

private:
    bool step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw lastFailure(m_db, m_statement);
    }

    std::shared_ptr<SqliteConnection::Handle> m_handle;
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    QString m_statement;
    std::vector<FieldKind> m_kinds;
    std::vector<FieldType> m_declared;
    bool m_pending = false;
    bool m_onRow = false;
    qint64 m_changes = 0;
};

// upper() and lower() over the whole of Unicode, as Oracle's and PostgreSQL's are: SQLite's own
// change only the letters A to Z, so Upper(column) would leave "ç" as it is on SQLite alone.
void changeCase(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString value = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    const bool upper = sqlite3_user_data(context) != nullptr;
    const QByteArray out = (upper ? value.toUpper() : value.toLower()).toUtf8();
    sqlite3_result_text64(context, out.constData(), sqlite3_uint64(out.size()), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
}

// substr() over the whole text: SQLite's own stops at a NUL character inside a text and so cut a
// name short ("ANA\0MARIA" became "ANA"); this one counts every character as Oracle and
// PostgreSQL do, and otherwise gives what SQLite's gives (positions from 1, 0 before the first,
// negative from the end; a negative length takes the characters before the position; blobs by
// bytes).
void substring(sqlite3_context* context, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    const bool blob = sqlite3_value_type(argv[0]) == SQLITE_BLOB;
    const auto* data =
        static_cast<const unsigned char*>(blob ? sqlite3_value_blob(argv[0]) : sqlite3_value_text(argv[0]));
    const sqlite3_int64 bytes = sqlite3_value_bytes(argv[0]);
    // Byte offsets of the characters (UTF-8 lead bytes).
    std::vector<sqlite3_int64> starts;
    for (sqlite3_int64 i = 0; i < bytes; ++i)
        if (blob || (data[i] & 0xC0) != 0x80)
            starts.push_back(i);
    const sqlite3_int64 length = sqlite3_int64(starts.size());
    sqlite3_int64 from = sqlite3_value_int64(argv[1]);
    sqlite3_int64 count = argc == 3
                              ? sqlite3_value_int64(argv[2])
                              : sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
    const bool before = count < 0;
    if (before)
        count = -count;
    if (from < 0) {
        from += length;
        if (from < 0) {
            count = std::max<sqlite3_int64>(0, count + from);
            from = 0;
        }
    } else if (from > 0) {
        --from;
    } else if (count > 0) {
        --count;
    }
    if (before) {
        from -= count;
        if (from < 0) {
            count += from;
            from = 0;
        }
    }
    const sqlite3_int64 first = std::min(from, length);
    const sqlite3_int64 last = std::min(length, first + std::max<sqlite3_int64>(0, count));
    const sqlite3_int64 begin = first < length ? starts[size_t(first)] : bytes;
    const sqlite3_int64 end = last < length ? starts[size_t(last)] : bytes;
    if (blob)
        sqlite3_result_blob64(context, data + begin, sqlite3_uint64(end - begin), SQLITE_TRANSIENT);
    else
        sqlite3_result_text64(context, reinterpret_cast<const char*>(data) + begin,
                              sqlite3_uint64(end - begin), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void bind(sqlite3* db, sqlite3_stmt* stmt, int index, const BoundValue& v, const QString& sql) {
    int rc = SQLITE_OK;
    switch (v.type) {
    case ParamType::Null:
        rc = sqlite3_bind_null(stmt, index);
        break;
    case ParamType::Float:
        rc = sqlite3_bind_double(stmt, index, v.value.toDouble());
        break;
    case ParamType::Integer:
        rc = sqlite3_bind_int64(stmt, index, v.value.toLongLong());
        break;
    case ParamType::Date:
    case ParamType::DateTime:
    case ParamType::String: {
        QByteArray text;
        if (v.type == ParamType::Date)
            text = v.value.toDate().toString(Qt::ISODate).toUtf8();
        else if (v.type == ParamType::DateTime)
            text = v.value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        else
            text = v.value.toString().toUtf8();
        rc = sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
        break;
    }
    }
    if (rc != SQLITE_OK)
        throw lastFailure(db, sql);
}

} // namespace

const QStringList& SqliteConnection::schemaNames() {
    static const QStringList names{QStringLiteral("kestu"), QStringLiteral("kestu_fis"),
                                   QStringLiteral("kestu_pec"), QStringLiteral("kestu_ven")};
    return names;
}

QString SqliteConnection::extensionPath() {
    const QByteArray env = qgetenv("KESTU_SQLITE_EXTENSION");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SqliteConnection::extensionPath), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() +
               QStringLiteral("/kestu-host-sqlite.so");
    return QStringLiteral("kestu-host-sqlite.so");
}

SqliteConnection::SqliteConnection(const QString& path, bool create)
    : m_path(path) {
    if (path.isEmpty())
        throw DatabaseError(QStringLiteral("The SQLite connection string names no file"), {},
                            DatabaseErrorKind::Connection);
    if (!create && !QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("unable to open database file: %1 does not exist").arg(path), {},
                            DatabaseErrorKind::Connection, QString::number(SQLITE_CANTOPEN));
    // A database being made is never reached through a link (see kestu-host init-db).
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW : 0);
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const QString message = m_db ? lastError(m_db) : QStringLiteral("out of memory");
        const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_NOMEM;
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError(QStringLiteral("%1: %2").arg(message, path), {}, DatabaseErrorKind::Connection,
                            QString::number(code));
    }
    m_handle = std::make_shared<Handle>();
    m_handle->db = m_db;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 10000);
    try {
        // The extension is code run in this process: it passes the trust check, and SQLite is given
        // the very file that passed it.
        m_handle->extension = system::LibraryLoader::load(extensionPath());
        if (!m_handle->extension)
            throw DatabaseError(QStringLiteral("Cannot load the host database extension: %1")
                                    .arg(system::LibraryLoader::lastError()));
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
        const QByteArray ext = QFile::encodeName(system::LibraryLoader::loadedName(m_handle->extension));
        char* error = nullptr;
        if (sqlite3_load_extension(m_db, ext.constData(), "sqlite3_kestuhost_init", &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error ? error : "unknown error");
            sqlite3_free(error);
            throw DatabaseError(QStringLiteral("Cannot load the host database extension: %1").arg(message));
        }
        // Only the C API call above may load code; SQL cannot.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        // Readers and the writer of the several attachments of one file must not block each
        // other; the journal mode is a property of the file, set once, before any attachment.
        if (create)
            execute(QStringLiteral("PRAGMA journal_mode = WAL"), {});
        const BoundValue fileName{ParamType::String, path};
        for (const QString& schema : schemaNames())
            execute(QStringLiteral("ATTACH DATABASE ?1 AS ") + schema, std::span(&fileName, 1));
        execute(QStringLiteral("PRAGMA foreign_keys = ON"), {});
        // LIKE tells letter case apart, as on Oracle and PostgreSQL (SQLite ignores the case of
        // A to Z by default), and upper()/lower() change every letter, not only A to Z.
        execute(QStringLiteral("PRAGMA case_sensitive_like = ON"), {});
        static int upperTag = 1;
        const int functionFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        sqlite3_create_function_v2(m_db, "upper", 1, functionFlags, &upperTag, changeCase, nullptr, nullptr,
                                   nullptr);
        sqlite3_create_function_v2(m_db, "lower", 1, functionFlags, nullptr, changeCase, nullptr, nullptr,
                                   nullptr);
        for (const char* name : {"substr", "substring"})
            for (int arguments : {2, 3})
                sqlite3_create_function_v2(m_db, name, arguments, functionFlags, nullptr, substring, nullptr,
                                           nullptr, nullptr);
    } catch (...) {
        m_handle.reset();
        m_db = nullptr;
        throw;
    }
}

SqliteConnection::~SqliteConnection() = default;

void SqliteConnection::executeScript(const QString& script) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_free(error);
        throw lastFailure(m_db, script);
    }
}

std::unique_ptr<Cursor> SqliteConnection::execute(const QString& sql, std::span<const BoundValue> values) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw lastFailure(m_db, sql);
    if (!stmt) // only blanks or comments
        throw DatabaseError(QStringLiteral("The statement is empty"));
    try {
        const int expected = sqlite3_bind_parameter_count(stmt);
        if (expected > int(values.size()))
            throw DatabaseError(
                QStringLiteral("Statement expects %1 parameters, %2 given").arg(expected).arg(values.size()),
                sql.section(u'\n', 0, 0).trimmed());
        for (int i = 0; i < expected; ++i)
            bind(m_db, stmt, i + 1, values[size_t(i)], sql);
    } catch (...) {
        sqlite3_finalize(stmt);
        throw;
    }
    return std::make_unique<SqliteCursor>(m_handle, stmt, sql);
}

void SqliteConnection::check(const QString& sql, std::span<const BoundValue>) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw lastFailure(m_db, sql);
    sqlite3_finalize(stmt);
}

QString SqliteConnection::description() const {
    return QStringLiteral("sqlite:") + m_path;
}

} // namespace kestu::db
