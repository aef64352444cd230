#include "PostgresBackend.h"

#include "DatabaseError.h"
#include "LibPq.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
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
        if (const char* primary = pq::PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY))
            return QString::fromUtf8(primary);
        const QString whole = QString::fromUtf8(pq::PQresultErrorMessage(result)).trimmed();
        if (!whole.isEmpty())
            return whole;
    }
    return QString::fromUtf8(pq::PQerrorMessage(conn)).trimmed();
}

class PostgresCursor final : public Cursor {
public:
    // Reads the next batch of a server-side cursor; an empty result ends the rows.
    using Fetch = std::function<PGresult*()>;

    explicit PostgresCursor(PGresult* result, Fetch fetch = {}, std::function<void()> finish = {})
        : m_fetch(std::move(fetch))
        , m_finish(std::move(finish))
        , m_result(result)
        , m_rows(pq::PQntuples(result))
        , m_columns(pq::PQnfields(result)) {
        m_kinds.reserve(size_t(m_columns));
        m_types.reserve(size_t(m_columns));
        for (int i = 0; i < m_columns; ++i) {
            m_kinds.push_back(kindOf(pq::PQftype(result, i)));
            m_types.push_back(fieldTypeOf(m_kinds.back()));
        }
        const char* affected = pq::PQcmdTuples(result);
        m_changes = affected && *affected ? QByteArray(affected).toLongLong() : 0;
    }
    ~PostgresCursor() override {
        pq::PQclear(m_result);
        if (m_finish)
            m_finish();
    }

    bool next() override {
        if (m_row < m_rows)
            ++m_row;
        if (m_row >= m_rows && m_fetch) {
            PGresult* batch = m_fetch();
            pq::PQclear(m_result);
            m_result = batch;
            m_rows = pq::PQntuples(batch);
            m_row = 0;
            if (m_rows == 0)
                m_fetch = {};
        }
        return m_row < m_rows;
    }

    int columnCount() const override { return m_columns; }
    QString columnName(int c) const override { return QString::fromUtf8(pq::PQfname(m_result, c)); }
    FieldType columnType(int c) const override { return m_types[size_t(c)]; }
    FieldKind columnKind(int c) const override { return m_kinds[size_t(c)]; }

    bool isNull(int c) const override { return !onRow() || pq::PQgetisnull(m_result, m_row, c); }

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
        return {pq::PQgetvalue(m_result, m_row, c), size_t(pq::PQgetlength(m_result, m_row, c))};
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

namespace {

QString durationText(int ms) {
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

// How a command goes to the server: as a statement with its parameters, a script of statements,
// a statement to be prepared only (parsed and checked against the catalogue, neither planned nor
// run; under the name given, else unnamed), or a prepared statement run by its name.
enum class Send { Statement, Script, Prepare, Prepared };

// Runs a command and returns its result as PQexec does (the first failed result, else the last
// one), but waits for the server at most `deadlineMs` (0: no limit). A server that does not answer
// in time loses the connection: its socket is shut, so the waiting ends and every later command
// fails at once; `unanswered` then tells.
PGresult* runCommand(PGconn* conn, const QByteArray& text, const PgParams* params, int deadlineMs,
                     bool& unanswered, Send send = Send::Statement, const QByteArray& name = {}) {
    unanswered = false;
    int sent = 0;
    if (send == Send::Prepare)
        sent = pq::PQsendPrepare(conn, name.constData(), text.constData(), params->count(),
                                 params->types.data());
    else if (send == Send::Prepared)
        sent = pq::PQsendQueryPrepared(conn, name.constData(), params->count(), params->pointers.data(),
                                       nullptr, nullptr, 0);
    else if (params)
        sent = pq::PQsendQueryParams(conn, text.constData(), params->count(), params->types.data(),
                                     params->pointers.data(), nullptr, nullptr, 0);
    else
        sent = pq::PQsendQuery(conn, text.constData());
    if (!sent)
        return nullptr;
    QElapsedTimer clock;
    clock.start();
    while (pq::PQisBusy(conn)) {
        pollfd socket{pq::PQsocket(conn), POLLIN, 0};
        const int wait = deadlineMs > 0 ? int(std::max<qint64>(0, deadlineMs - clock.elapsed())) : -1;
        const int ready = poll(&socket, 1, wait);
        if (ready == 0) {
            unanswered = true;
            shutdown(pq::PQsocket(conn), SHUT_RDWR);
        } else if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (!pq::PQconsumeInput(conn))
            break;
    }
    PGresult* kept = nullptr;
    while (PGresult* result = pq::PQgetResult(conn)) {
        const ExecStatusType status = pq::PQresultStatus(result);
        const bool failed = status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE;
        if (kept && pq::PQresultStatus(kept) == PGRES_FATAL_ERROR && !failed) {
            pq::PQclear(result);
            continue;
        }
        pq::PQclear(kept);
        kept = result;
    }
    return kept;
}

// What an SQLSTATE says the failure was, by its class and a few codes of their own.
DatabaseErrorKind kindOfState(const QByteArray& state) {
    static const char* const missing[] = {"42P01", "42703", "42883", "42704", "3F000", "3D000"};
    if (state.startsWith("08") || state.startsWith("28") || state.startsWith("57P"))
        return DatabaseErrorKind::Connection;
    if (state == "57014" || state == "55P03")
        return DatabaseErrorKind::Timeout;
    if (state.startsWith("23"))
        return DatabaseErrorKind::Constraint;
    if (std::find(std::begin(missing), std::end(missing), state) != std::end(missing))
        return DatabaseErrorKind::MissingObject;
    if (state == "42501")
        return DatabaseErrorKind::Permission;
    return DatabaseErrorKind::Other;
}

// The error of a failed command for `sql`, the time limits named when one of them ended it.
DatabaseError commandError(const PGresult* result, PGconn* conn, bool unanswered, int statementMs, int lockMs,
                           const QString& sql) {
    if (unanswered)
        return DatabaseError(
            QStringLiteral("the database server did not answer within %1; the connection was closed")
                .arg(durationText(statementMs + PostgresConnection::unansweredGraceMs)),
            firstLine(sql), DatabaseErrorKind::Timeout);
    QString message = resultError(result, conn);
    const QByteArray state =
        result ? QByteArray(pq::PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    if (state == "55P03" && message.contains(QLatin1String("lock timeout")))
        message = QStringLiteral("waiting for a lock held by another session timed out after %1 (%2)")
                      .arg(durationText(lockMs), message);
    else if (state == "57014" && message.contains(QLatin1String("statement timeout")))
        message =
            QStringLiteral("the statement timed out after %1 (%2)").arg(durationText(statementMs), message);
    // No answer, or one without a state while the connection broke, means the connection is gone.
    const bool lost = !result || (state.isEmpty() && pq::PQstatus(conn) == CONNECTION_BAD);
    const DatabaseErrorKind kind = lost ? DatabaseErrorKind::Connection : kindOfState(state);
    return DatabaseError(message, firstLine(sql), kind, QString::fromLatin1(state));
}

// The limits a command runs under: the wait for an answer at all, the statement's and the lock's.
struct Limits {
    int deadlineMs, statementMs, lockMs;
};

// Runs a command as runCommand does and returns its result; any status but the accepted ones ends
// it with the server's error (or the limit that ended it) for `sql`.
PGresult* runAccepted(PGconn* conn, const Limits& limits, const QString& sql, const QByteArray& text,
                      const PgParams* params, Send send, std::initializer_list<ExecStatusType> accepted,
                      const QByteArray& name = {}) {
    bool unanswered = false;
    PGresult* result = runCommand(conn, text, params, limits.deadlineMs, unanswered, send, name);
    const ExecStatusType status = result ? pq::PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (std::find(accepted.begin(), accepted.end(), status) == accepted.end()) {
        const DatabaseError error =
            commandError(result, conn, unanswered, limits.statementMs, limits.lockMs, sql);
        pq::PQclear(result);
        throw error;
    }
    return result;
}

} // namespace

namespace {

// The names of a connection's prepared statements: "kestu_" and 64 random bits, then the
// statement's number. A pooler may hand one server connection to several clients in turn, and
// their statements then live side by side in it; a name of this connection's own never meets
// another client's.
QByteArray statementPrefix() {
    const quint64 token = QRandomGenerator::system()->generate64();
    return "kestu_" + QByteArray::number(token, 16).rightJustified(16, '0') + '_';
}

} // namespace

PostgresConnection::PostgresConnection(const ConnectionSettings& settings)
    : m_description(redactedUrl(settings.url))
    , m_statementPrefix(statementPrefix()) {
    const QByteArray url = settings.url.toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    const QByteArray connectTimeout = QByteArray::number(defaultConnectTimeoutSeconds);
    // Before the connection string, so that a connect_timeout of its own wins.
    std::vector<const char*> keys{"connect_timeout", "dbname", "client_encoding", "application_name"};
    std::vector<const char*> values{connectTimeout.constData(), url.constData(), "UTF8", "kestu"};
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
    try {
        pq::library().function("PQconnectdbParams");
    } catch (const std::exception& e) {
        throw DatabaseError(
            QStringLiteral("Cannot connect to %1: %2").arg(m_description, QString::fromUtf8(e.what())), {},
            DatabaseErrorKind::Connection);
    }
    m_conn = pq::PQconnectdbParams(keys.data(), values.data(), 1);
    if (!m_conn || pq::PQstatus(m_conn) != CONNECTION_OK) {
        QString message = m_conn ? QString::fromUtf8(pq::PQerrorMessage(m_conn)).trimmed()
                                 : QStringLiteral("out of memory");
        if (message.contains(QLatin1String("timeout expired"))) {
            QString seconds = QString::fromLatin1(connectTimeout);
            if (PQconninfoOption* options = pq::PQconninfo(m_conn)) {
                for (const PQconninfoOption* o = options; o->keyword; ++o)
                    if (qstrcmp(o->keyword, "connect_timeout") == 0 && o->val)
                        seconds = QString::fromUtf8(o->val);
                pq::PQconninfoFree(options);
            }
            message = QStringLiteral("connecting to the database server timed out after %1 s").arg(seconds);
        }
        pq::PQfinish(m_conn);
        m_conn = nullptr;
        // One line: libpq's messages may span several.
        message.replace(u'\n', QStringLiteral("; "));
        throw DatabaseError(QStringLiteral("%1 (%2)").arg(message, m_description), {},
                            DatabaseErrorKind::Connection);
    }
    applySessionSettings();
}

// The statement and lock limits: the session's own (from the connection string's options, the
// role or the database) when it has them, else the defaults; and the forms values are read back in.
// The settings go to the server in one script.
void PostgresConnection::applySessionSettings() {
    auto shown = execute(QStringLiteral("SELECT name, setting, source FROM pg_settings "
                                        "WHERE name IN ('statement_timeout', 'lock_timeout')"),
                         {});
    while (shown->next()) {
        const bool statement = shown->toString(0) == QLatin1String("statement_timeout");
        int& limit = statement ? m_statementTimeoutMs : m_lockTimeoutMs;
        limit = shown->toString(1).toInt(); // pg_settings gives both in milliseconds
        if (shown->toString(2) == QLatin1String("default"))
            limit = statement ? defaultStatementTimeoutMs : defaultLockTimeoutMs;
    }
    shown.reset();
    executeScript(QStringLiteral("SET statement_timeout = %1; SET lock_timeout = %2; ")
                      .arg(m_statementTimeoutMs)
                      .arg(m_lockTimeoutMs) +
                  // The report's statements are large and short-lived: compiling them to machine
                  // code costs more than it saves.
                  QStringLiteral("SET jit = off; ") +
                  // Values are read back in ISO form whatever the server's defaults are.
                  QStringLiteral("SET DateStyle TO ISO, YMD; ") +
                  // Money in one form whatever the server's locale: "-$1,234.56".
                  QStringLiteral("SET lc_monetary TO 'C'"));
}

PostgresConnection::~PostgresConnection() {
    pq::PQfinish(m_conn);
}

void PostgresConnection::executeScript(const QString& script) {
    pq::PQclear(runAccepted(m_conn, {deadlineMs(), m_statementTimeoutMs, m_lockTimeoutMs}, script,
                            script.toUtf8(), nullptr, Send::Script,
                            {PGRES_TUPLES_OK, PGRES_COMMAND_OK, PGRES_EMPTY_QUERY}));
}

bool PostgresConnection::beginWithSessionState() {
    const bool open = pq::PQtransactionStatus(m_conn) == PQTRANS_IDLE;
    if (open)
        executeScript(QStringLiteral("BEGIN"));
    m_unnamedInTransaction = true;
    try {
        for (const SessionStatement& statement : sessionStatements())
            execute(statement.sql, statement.values);
    } catch (...) {
        if (open && pq::PQstatus(m_conn) == CONNECTION_OK)
            pq::PQclear(pq::PQexec(m_conn, "ROLLBACK"));
        throw;
    }
    return open;
}

namespace {

// The statement's key among the prepared ones: its parameter types and its text.
QByteArray statementKey(const PgParams& params, const QByteArray& text) {
    QByteArray key(reinterpret_cast<const char*>(params.types.data()),
                   qsizetype(params.types.size() * sizeof(Oid)));
    return key + '\0' + text;
}

// A prepared statement the server can no longer run as it was prepared: its tables changed the
// shape of its rows, or the session's statements were deallocated.
bool preparedStatementLost(const PGresult* result) {
    const char* state = result ? pq::PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state)
        return false;
    if (qstrcmp(state, "26000") == 0) // invalid_sql_statement_name
        return true;
    const char* message = pq::PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    return qstrcmp(state, "0A000") == 0 && message &&
           std::string_view(message).find("cached plan must not change result type") !=
               std::string_view::npos;
}

} // namespace

QByteArray PostgresConnection::prepared(const QString& sql, const QByteArray& text, const PgParams& params) {
    const QByteArray key = statementKey(params, text);
    if (const auto found = m_prepared.constFind(key); found != m_prepared.constEnd())
        return *found;
    if (m_prepared.size() >= preparedLimit)
        return {};
    if (m_unnamed)
        return {};
    // A name already taken on the server connection (by a client a pooler gave it to before) is
    // passed over; the server's own error names the last one tried.
    for (int attempt = 1;; ++attempt) {
        const QByteArray name = m_statementPrefix + QByteArray::number(++m_lastStatement);
        bool unanswered = false;
        PGresult* result = runCommand(m_conn, text, &params, deadlineMs(), unanswered, Send::Prepare, name);
        const char* state = result ? pq::PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        if (!unanswered && attempt < 3 && state && qstrcmp(state, "42P05") == 0 &&
            pq::PQtransactionStatus(m_conn) == PQTRANS_IDLE) { // duplicate_prepared_statement
            pq::PQclear(result);
            continue;
        }
        if (!result || pq::PQresultStatus(result) != PGRES_COMMAND_OK) {
            const DatabaseError error =
                commandError(result, m_conn, unanswered, m_statementTimeoutMs, m_lockTimeoutMs, sql);
            pq::PQclear(result);
            throw error;
        }
        pq::PQclear(result);
        m_prepared.insert(key, name);
        return name;
    }
}

std::unique_ptr<Cursor> PostgresConnection::execute(const QString& sql, std::span<const BoundValue> values) {
    const PgParams params(values);
    const QByteArray text = aliasDerivedTables(sql).toUtf8();
    const Limits limits{deadlineMs(), m_statementTimeoutMs, m_lockTimeoutMs};
    const std::initializer_list<ExecStatusType> accepted{PGRES_TUPLES_OK, PGRES_COMMAND_OK};
    // In a transaction that sets the session's state, a statement prepared before may have been
    // prepared on another server connection (behind a pooler) and could not be run again after
    // failing there: its statements go unnamed.
    if (m_unnamedInTransaction && pq::PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        m_unnamedInTransaction = false;
    QByteArray name = m_unnamedInTransaction ? QByteArray() : prepared(sql, text, params);
    if (name.isEmpty())
        return std::make_unique<PostgresCursor>(
            runAccepted(m_conn, limits, sql, text, &params, Send::Statement, accepted));
    bool unanswered = false;
    PGresult* result = runCommand(m_conn, text, &params, limits.deadlineMs, unanswered, Send::Prepared, name);
    if (!unanswered && preparedStatementLost(result)) {
        // Prepared again under a new name; run again only outside a transaction, which the
        // failure has not ended. A statement this connection prepared and the server no longer
        // knows means the server connection changed under it (a pooler giving each transaction
        // whichever server connection is free): from then on statements go unnamed, each parsed
        // in the transaction that runs it.
        const char* state = pq::PQresultErrorField(result, PG_DIAG_SQLSTATE);
        if (state && qstrcmp(state, "26000") == 0) {
            m_unnamed = true;
            m_prepared.clear();
        }
        m_prepared.remove(statementKey(params, text));
        if (pq::PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
            pq::PQclear(result);
            name = prepared(sql, text, params);
            result =
                name.isEmpty()
                    ? runCommand(m_conn, text, &params, limits.deadlineMs, unanswered, Send::Statement)
                    : runCommand(m_conn, text, &params, limits.deadlineMs, unanswered, Send::Prepared, name);
        }
    }
    const ExecStatusType status = result ? pq::PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const DatabaseError error =
            commandError(result, m_conn, unanswered, limits.statementMs, limits.lockMs, sql);
        pq::PQclear(result);
        throw error;
    }
    return std::make_unique<PostgresCursor>(result);
}

void PostgresConnection::check(const QString& sql, std::span<const BoundValue> values) {
    const PgParams params(values);
    const QByteArray text = aliasDerivedTables(sql).toUtf8();
    if (m_unnamedInTransaction && pq::PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        m_unnamedInTransaction = false;
    if (m_unnamedInTransaction || prepared(sql, text, params).isEmpty())
        pq::PQclear(runAccepted(m_conn, {deadlineMs(), m_statementTimeoutMs, m_lockTimeoutMs}, sql, text,
                                &params, Send::Prepare, {PGRES_COMMAND_OK}));
}

// A server-side cursor read in batches: DECLARE in a transaction of its own (or in the one that is
// open), FETCH a batch at a time, CLOSE and COMMIT when the rows are closed. An error while
// declaring or fetching ends the cursor's own transaction before it is raised.
std::unique_ptr<Cursor> PostgresConnection::stream(const QString& sql, std::span<const BoundValue> values) {
    static std::atomic<int> counter{0};
    const QByteArray name = "kestu_rows_" + QByteArray::number(++counter);
    const bool ownTransaction = pq::PQtransactionStatus(m_conn) == PQTRANS_IDLE;
    PGconn* conn = m_conn;
    const int deadline = deadlineMs(), statementMs = m_statementTimeoutMs, lockMs = m_lockTimeoutMs;
    // Each step of the cursor runs under the same limits; `unanswered` tells the last one's fate.
    auto unanswered = std::make_shared<bool>(false);
    const auto run = [conn, deadline, unanswered](const QByteArray& text, const PgParams* params) {
        return runCommand(conn, text, params, deadline, *unanswered);
    };
    const auto command = [run](const QByteArray& text) {
        pq::PQclear(run(text, nullptr));
    };
    const auto fail = [conn, ownTransaction, command, sql, unanswered, statementMs,
                       lockMs](PGresult* result) {
        const DatabaseError error = commandError(result, conn, *unanswered, statementMs, lockMs, sql);
        pq::PQclear(result);
        if (ownTransaction && !*unanswered)
            command("ROLLBACK");
        throw error;
    };
    if (ownTransaction)
        command("BEGIN");
    const QByteArray text = "DECLARE " + name + " NO SCROLL CURSOR FOR " + aliasDerivedTables(sql).toUtf8();
    const PgParams params(values);
    PGresult* declared = run(text, &params);
    if (!declared || pq::PQresultStatus(declared) != PGRES_COMMAND_OK)
        fail(declared);
    pq::PQclear(declared);
    const QByteArray fetchText = "FETCH FORWARD " + QByteArray::number(streamBatch) + " FROM " + name;
    auto fetch = [run, fetchText, fail]() -> PGresult* {
        PGresult* batch = run(fetchText, nullptr);
        if (!batch || pq::PQresultStatus(batch) != PGRES_TUPLES_OK)
            fail(batch);
        return batch;
    };
    PGresult* first = fetch();
    auto finish = [conn, name, ownTransaction, command] {
        if (pq::PQstatus(conn) != CONNECTION_OK)
            return;
        if (pq::PQtransactionStatus(conn) == PQTRANS_INERROR) {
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
