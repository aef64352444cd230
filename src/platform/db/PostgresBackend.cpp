#include "PostgresBackend.h"

#include "DatabaseError.h"

#include <QUrl>
#include <atomic>
#include <charconv>
#include <functional>
#include <string>
#include <vector>

namespace kestu::db {

namespace {

// Type identifiers of the built-in types (pg_type.oid); stable across server versions.
enum Oid_ : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    MoneyOid = 790,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    TimeTzOid = 1266,
    NumericOid = 1700,
};

FieldKind kindOf(Oid oid) {
    switch (oid) {
    case Int2Oid:
        return FieldKind::SmallInt;
    case Int4Oid:
        return FieldKind::Integer;
    case Int8Oid:
    case OidOid:
        return FieldKind::LargeInt;
    case BoolOid:
        return FieldKind::Boolean;
    case Float4Oid:
    case Float8Oid:
        return FieldKind::Float;
    case NumericOid:
        return FieldKind::Bcd;
    case MoneyOid:
        return FieldKind::Currency;
    case DateOid:
        return FieldKind::Date;
    case TimeOid:
    case TimeTzOid:
        return FieldKind::Time;
    case TimestampOid:
    case TimestampTzOid:
        return FieldKind::DateTime;
    case TextOid:
        return FieldKind::Memo;
    case ByteaOid:
        return FieldKind::Blob;
    default:
        return FieldKind::String;
    }
}

QString firstLine(const QString& sql) {
    return sql.section(u'\n', 0, 0).trimmed();
}

QString resultError(const PGresult* result, PGconn* conn) {
    if (result) {
        if (const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY))
            return QString::fromUtf8(primary);
        const QString whole = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        if (!whole.isEmpty())
            return whole;
    }
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

class PostgresCursor final : public Cursor {
public:
    // Reads the next batch of a server-side cursor; an empty result ends the rows.
    using Fetch = std::function<PGresult*()>;

    explicit PostgresCursor(PGresult* result, Fetch fetch = {}, std::function<void()> finish = {})
        : m_fetch(std::move(fetch))
        , m_finish(std::move(finish))
        , m_result(result)
        , m_rows(PQntuples(result))
        , m_columns(PQnfields(result)) {
        m_kinds.reserve(size_t(m_columns));
        m_types.reserve(size_t(m_columns));
        for (int i = 0; i < m_columns; ++i) {
            m_kinds.push_back(kindOf(PQftype(result, i)));
            m_types.push_back(fieldTypeOf(m_kinds.back()));
        }
        const char* affected = PQcmdTuples(result);
        m_changes = affected && *affected ? QByteArray(affected).toLongLong() : 0;
    }
    ~PostgresCursor() override {
        PQclear(m_result);
        if (m_finish)
            m_finish();
    }

    bool next() override {
        if (m_row < m_rows)
            ++m_row;
        if (m_row >= m_rows && m_fetch) {
            PGresult* batch = m_fetch();
            PQclear(m_result);
            m_result = batch;
            m_rows = PQntuples(batch);
            m_row = 0;
            if (m_rows == 0)
                m_fetch = {};
        }
        return m_row < m_rows;
    }

    int columnCount() const override { return m_columns; }
    QString columnName(int c) const override { return QString::fromUtf8(PQfname(m_result, c)); }
    FieldType columnType(int c) const override { return m_types[size_t(c)]; }
    FieldKind columnKind(int c) const override { return m_kinds[size_t(c)]; }

    bool isNull(int c) const override { return !onRow() || PQgetisnull(m_result, m_row, c); }

    qint64 toInteger(int c) const override {
        const std::string_view v = toUtf8(c);
        if (v.empty())
            return 0;
        if (v == "t")
            return 1;
        qint64 out = 0;
        if (std::from_chars(v.data(), v.data() + v.size(), out).ec != std::errc())
            return qint64(toFloat(c));
        return out;
    }
    double toFloat(int c) const override {
        std::string_view v = toUtf8(c);
        // Money comes as "-$1,234.56" (the connection's monetary locale is C): its sign, digits
        // and point are the number.
        std::string plain;
        if (m_kinds[size_t(c)] == FieldKind::Currency) {
            for (const char ch : v)
                if ((ch >= '0' && ch <= '9') || ch == '.' || ch == '-')
                    plain += ch;
            v = plain;
        }
        double out = 0.0;
        if (!v.empty())
            std::from_chars(v.data(), v.data() + v.size(), out);
        return out;
    }
    QString toString(int c) const override {
        const std::string_view v = toUtf8(c);
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    }
    std::string_view toUtf8(int c) const override {
        if (!onRow())
            return {};
        return {PQgetvalue(m_result, m_row, c), size_t(PQgetlength(m_result, m_row, c))};
    }
    QDate toDate(int c) const override { return isoDateOf(toUtf8(c)); }
    QDateTime toDateTime(int c) const override {
        if (isNull(c))
            return {};
        std::string_view v = toUtf8(c);
        // A time-zone suffix of timestamptz ("+00", "-03:00") is dropped: values are local.
        if (v.size() > 19) {
            const size_t zone = v.find_first_of("+-", 19);
            if (zone != std::string_view::npos)
                v = v.substr(0, zone);
        }
        return parseIsoDateTime(v);
    }
    qint64 rowsAffected() const override { return m_changes; }

private:
    bool onRow() const { return m_row >= 0 && m_row < m_rows; }

    Fetch m_fetch;
    std::function<void()> m_finish;
    PGresult* m_result;
    int m_row = -1;
    int m_rows;
    int m_columns;
    std::vector<FieldKind> m_kinds;
    std::vector<FieldType> m_types;
    qint64 m_changes = 0;
};

} // namespace

QString redactedUrl(const QString& url) {
    QUrl parsed(url);
    if (!parsed.isValid())
        return url.section(u'@', -1);
    parsed.setPassword(QString());
    QString out = parsed.toString();
    // Query parameters may carry a password too.
    if (parsed.hasQuery() && parsed.query().contains(QStringLiteral("password"), Qt::CaseInsensitive))
        out = parsed.toString(QUrl::RemoveQuery);
    return out;
}

PostgresConnection::PostgresConnection(const ConnectionSettings& settings)
    : m_description(redactedUrl(settings.url)) {
    const QByteArray url = settings.url.toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    std::vector<const char*> keys{"dbname", "client_encoding", "application_name"};
    std::vector<const char*> values{url.constData(), "UTF8", "kestu"};
    if (!user.isEmpty()) {
        keys.push_back("user");
        values.push_back(user.constData());
    }
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        const QString message =
            m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : QStringLiteral("out of memory");
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DatabaseError(QStringLiteral("%1 (%2)").arg(message, m_description));
    }
    // Values are read back in ISO form whatever the server's defaults are.
    execute(QStringLiteral("SET DateStyle TO ISO, YMD"), {});
    // Money in one form whatever the server's locale: "-$1,234.56".
    execute(QStringLiteral("SET lc_monetary TO 'C'"), {});
}

PostgresConnection::~PostgresConnection() {
    PQfinish(m_conn);
}

void PostgresConnection::executeScript(const QString& script) {
    PGresult* result = PQexec(m_conn, script.toUtf8().constData());
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY) {
        const QString message = resultError(result, m_conn);
        PQclear(result);
        throw DatabaseError(message, firstLine(script));
    }
    PQclear(result);
}

namespace {

// A statement's parameter values in libpq's text form.
struct PgParams {
    std::vector<Oid> types;
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;

    explicit PgParams(std::span<const BoundValue> values)
        : types(values.size(), 0)
        , texts(values.size())
        , pointers(values.size(), nullptr) {
        for (size_t i = 0; i < values.size(); ++i) {
            const BoundValue& v = values[i];
            switch (v.type) {
            case ParamType::Null:
                continue;
            case ParamType::Float:
                types[i] = Float8Oid;
                texts[i] = QByteArray::number(v.value.toDouble(), 'g', 17);
                break;
            case ParamType::Integer:
                types[i] = Int8Oid;
                texts[i] = QByteArray::number(v.value.toLongLong());
                break;
            case ParamType::Date:
                types[i] = DateOid;
                texts[i] = v.value.toDate().toString(Qt::ISODate).toUtf8();
                break;
            case ParamType::DateTime:
                types[i] = TimestampOid;
                texts[i] = v.value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
                break;
            case ParamType::String:
                // Left untyped, like a quoted literal: the server takes the type the context needs.
                texts[i] = v.value.toString().toUtf8();
                break;
            }
            pointers[i] = texts[i].constData();
        }
    }
    int count() const { return int(types.size()); }
};

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Skips blanks and comments from i; returns the position of the next token.
qsizetype skipBlanks(const QString& sql, qsizetype i) {
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return i;
}

QString wordAt(const QString& sql, qsizetype i) {
    qsizetype j = i;
    while (j < sql.size() && isWordChar(sql[j]))
        ++j;
    return sql.mid(i, j - i).toUpper();
}

} // namespace

// PostgreSQL before release 16 refuses a subquery in FROM without an alias ("subquery in FROM must
// have an alias"); Oracle, SQLite and PostgreSQL 16 take it. So that a statement can wrap another
// one as an inline view in every dialect, each such subquery gets an alias of its own here, as
// release 16 does itself. Only parentheses that follow FROM or JOIN and start with SELECT, WITH or
// VALUES count; strings, quoted names and comments are skipped.
QString aliasDerivedTables(const QString& sql) {
    static const QStringList noAlias{
        QStringLiteral("WHERE"),   QStringLiteral("GROUP"),     QStringLiteral("HAVING"),
        QStringLiteral("ORDER"),   QStringLiteral("LIMIT"),     QStringLiteral("OFFSET"),
        QStringLiteral("UNION"),   QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
        QStringLiteral("WINDOW"),  QStringLiteral("FETCH"),     QStringLiteral("FOR"),
        QStringLiteral("JOIN"),    QStringLiteral("INNER"),     QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),   QStringLiteral("FULL"),      QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"), QStringLiteral("ON"),        QStringLiteral("USING")};
    std::vector<bool> stack; // per open parenthesis: a subquery in FROM
    std::vector<qsizetype> insertAfter;
    QString lastWord;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            lastWord.clear();
        } else if (c.isSpace() || sql.mid(i, 2) == QLatin1String("--") ||
                   sql.mid(i, 2) == QLatin1String("/*")) {
            i = skipBlanks(sql, i); // the last word stays: FROM /* … */ (SELECT …)
        } else if (c == u'(') {
            const qsizetype next = skipBlanks(sql, i + 1);
            const QString first = wordAt(sql, next);
            const bool derived = (lastWord == QLatin1String("FROM") || lastWord == QLatin1String("JOIN")) &&
                                 (first == QLatin1String("SELECT") || first == QLatin1String("WITH") ||
                                  first == QLatin1String("VALUES"));
            stack.push_back(derived);
            lastWord.clear();
            ++i;
        } else if (c == u')') {
            if (!stack.empty()) {
                if (stack.back()) {
                    const qsizetype next = skipBlanks(sql, i + 1);
                    const QString word = next < n && isWordChar(sql[next]) ? wordAt(sql, next) : QString();
                    if (next == n || (word.isEmpty() && sql[next] != u'"') || noAlias.contains(word))
                        insertAfter.push_back(i + 1);
                }
                stack.pop_back();
            }
            lastWord.clear();
            ++i;
        } else if (isWordChar(c)) {
            lastWord = wordAt(sql, i);
            i += lastWord.size();
        } else {
            lastWord.clear();
            ++i;
        }
    }
    if (insertAfter.empty())
        return sql;
    QString out = sql;
    int number = int(insertAfter.size());
    for (auto it = insertAfter.rbegin(); it != insertAfter.rend(); ++it)
        out.insert(*it, QStringLiteral(" AS kestu_inline_%1").arg(number--));
    return out;
}

std::unique_ptr<Cursor> PostgresConnection::execute(const QString& sql, std::span<const BoundValue> values) {
    const QByteArray text = aliasDerivedTables(sql).toUtf8();
    const PgParams params(values);
    PGresult* result = PQexecParams(m_conn, text.constData(), params.count(), params.types.data(),
                                    params.pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const QString message = resultError(result, m_conn);
        PQclear(result);
        throw DatabaseError(message, firstLine(sql));
    }
    return std::make_unique<PostgresCursor>(result);
}

// A server-side cursor read in batches: DECLARE in a transaction of its own (or in the one that is
// open), FETCH a batch at a time, CLOSE and COMMIT when the rows are closed. An error while
// declaring or fetching ends the cursor's own transaction before it is raised.
std::unique_ptr<Cursor> PostgresConnection::stream(const QString& sql, std::span<const BoundValue> values) {
    static std::atomic<int> counter{0};
    const QByteArray name = "kestu_rows_" + QByteArray::number(++counter);
    const bool ownTransaction = PQtransactionStatus(m_conn) == PQTRANS_IDLE;
    PGconn* conn = m_conn;
    const auto command = [conn](const QByteArray& text) {
        PQclear(PQexec(conn, text.constData()));
    };
    const auto fail = [conn, ownTransaction, command, sql](PGresult* result) {
        const QString message = resultError(result, conn);
        PQclear(result);
        if (ownTransaction)
            command("ROLLBACK");
        throw DatabaseError(message, firstLine(sql));
    };
    if (ownTransaction)
        command("BEGIN");
    const QByteArray text = "DECLARE " + name + " NO SCROLL CURSOR FOR " + aliasDerivedTables(sql).toUtf8();
    const PgParams params(values);
    PGresult* declared = PQexecParams(m_conn, text.constData(), params.count(), params.types.data(),
                                      params.pointers.data(), nullptr, nullptr, 0);
    if (!declared || PQresultStatus(declared) != PGRES_COMMAND_OK)
        fail(declared);
    PQclear(declared);
    const QByteArray fetchText = "FETCH FORWARD " + QByteArray::number(streamBatch) + " FROM " + name;
    auto fetch = [conn, fetchText, fail]() -> PGresult* {
        PGresult* batch = PQexec(conn, fetchText.constData());
        if (!batch || PQresultStatus(batch) != PGRES_TUPLES_OK)
            fail(batch);
        return batch;
    };
    PGresult* first = fetch();
    auto finish = [conn, name, ownTransaction, command] {
        if (PQtransactionStatus(conn) == PQTRANS_INERROR) {
            if (ownTransaction)
                command("ROLLBACK");
            return;
        }
        command("CLOSE " + name);
        if (ownTransaction)
            command("COMMIT");
    };
    return std::make_unique<PostgresCursor>(first, std::move(fetch), std::move(finish));
}

} // namespace kestu::db
