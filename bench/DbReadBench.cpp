// Reads 100 000 rows of 10 columns through the database layer (a named database and a query,
// fields by position with their typed accessors) and through the backend's raw C API doing the
// same decoding, on SQLite and on PostgreSQL, and prints the ratio layer/raw per backend.
//
//   db_read_bench --sqlite FILE [--pg URL] [--rows N] [--repeat N]

#include "platform/db/Backend.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>

using namespace kestu;
using Clock = std::chrono::steady_clock;

namespace {

// What every reader computes, so that no read can be optimised away and both readers can be
// checked against each other.
struct Sum {
    long long integers = 0;
    double floats = 0;
    // Counted in UTF-8 bytes, not characters, on both sides: "JOSÉ" adds 5.
    long long textBytes = 0;
    long long days = 0;
    // Integers, bytes and days must match exactly; floats may differ by a millionth of the
    // left-hand sum, or by 1e-6 when that sum is below 1. With 100 000 rows column c alone adds up
    // to 1 249 987 500, which allows a difference of about 1 250.
    bool operator==(const Sum& o) const {
        return integers == o.integers && textBytes == o.textBytes && days == o.days &&
               std::abs(floats - o.floats) < 1e-6 * std::max(1.0, std::abs(floats));
    }
};

// All readers run this text and address columns by position, so a change in the column order has
// to be made in each of them.
const char* kSelect = "select id, a, b, c, d, e, f, g, h, i from bench_rows order by id";

// Replaces bench_rows in the given database with rows computed from the row number alone, so every
// run reads the same data.
void populate(db::Connection& c, int rows) {
    c.executeScript(
        QStringLiteral("DROP TABLE IF EXISTS bench_rows;"
                       "CREATE TABLE bench_rows (id integer primary key, a integer, b integer, c float,"
                       " d float, e varchar(40), f varchar(40), g varchar(40), h date, i integer)"));
    const bool sqlite = c.dialect() == db::Dialect::Sqlite;
    // One transaction for all rows spares a commit per insert.
    c.executeScript(QStringLiteral("BEGIN"));
    const QString insert =
        sqlite ? QStringLiteral("insert into bench_rows values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)")
               : QStringLiteral("insert into bench_rows values ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10)");
    for (int r = 0; r < rows; ++r) {
        // Values follow the column order of the table. Row 4 becomes 4, 28, 4, 1.0, 0.2, "FAZENDA
        // 4", "JOSÉ DA SILVA 4", "000124", 2026-01-05, 0. The product r * 31 fits an int up to
        // about 69 million rows.
        const db::BoundValue v[] = {
            {db::ParamType::Integer, r},
            {db::ParamType::Integer, r * 7 % 1000},
            {db::ParamType::Integer, r % 13},
            {db::ParamType::Float, r * 0.25},
            {db::ParamType::Float, 1.0 / (r + 1)},
            {db::ParamType::String, QStringLiteral("FAZENDA %1").arg(r % 500)},
            {db::ParamType::String, QStringLiteral("JOSÉ DA SILVA %1").arg(r)},
            {db::ParamType::String, QStringLiteral("%1").arg(r * 31 % 100000, 6, 10, QLatin1Char('0'))},
            {db::ParamType::Date, QDate(2026, 1, 1).addDays(r % 365)},
            {db::ParamType::Integer, r % 2},
        };
        c.execute(insert, v);
    }
    // The readers use connections of their own and see the rows only once they are committed.
    c.executeScript(QStringLiteral("COMMIT"));
}

// Both readers time the statement and the reading of its rows on a connection opened before.
Sum readLayer(db::Query& q) {
    Sum s;
    q.open();
    // The fields are fetched once after opening and then give the values of whichever row the
    // query stands on, which keeps the lookup by position out of the loop.
    const db::Field id = q.field(0), a = q.field(1), b = q.field(2), c = q.field(3), d = q.field(4),
                    e = q.field(5), f = q.field(6), g = q.field(7), h = q.field(8), i = q.field(9);
    for (; !q.eof(); q.next()) {
        s.integers += id.asInteger() + a.asInteger() + b.asInteger() + i.asInteger();
        s.floats += c.asFloat() + d.asFloat();
        s.textBytes += qint64(e.asUtf8().size() + f.asUtf8().size() + g.asUtf8().size());
        s.days += h.asDate().toJulianDay();
    }
    // Closing lets the next run execute the statement again.
    q.close();
    return s;
}

// Prepares the statement anew in each run, so the raw time covers preparing, stepping and
// decoding.
Sum readRawSqlite(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
    Sum s;
    while (sqlite3_step(st) == SQLITE_ROW) {
        s.integers += sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1) +
                      sqlite3_column_int64(st, 2) + sqlite3_column_int64(st, 9);
        s.floats += sqlite3_column_double(st, 3) + sqlite3_column_double(st, 4);
        for (int col : {5, 6, 7}) {
            // Asking for the text first makes the byte count that follows the length of its UTF-8
            // form.
            sqlite3_column_text(st, col);
            s.textBytes += sqlite3_column_bytes(st, col);
        }
        // The pointer belongs to SQLite and holds only until the next step, so the date is parsed
        // at once.
        const auto* h = reinterpret_cast<const char*>(sqlite3_column_text(st, 8));
        s.days += db::parseIsoDate(std::string_view(h, size_t(sqlite3_column_bytes(st, 8)))).toJulianDay();
    }
    // sqlite3_close refuses a connection that still has unfinalized statements.
    sqlite3_finalize(st);
    return s;
}

Sum readRawPostgres(PGconn* conn) {
    // The last argument, 0, asks for results as text, which is why numbers are parsed below. The
    // whole result is in client memory before the first row is read.
    PGresult* r = PQexecParams(conn, kSelect, 0, nullptr, nullptr, nullptr, nullptr, 0);
    Sum s;
    // The fastest text-to-number conversion the standard library has, as a careful raw caller
    // would write it.
    auto integer = [&](int row, int col) {
        // from_chars leaves v alone when it finds no number, so an empty text, which is also how
        // libpq returns NULL, counts as 0.
        long long v = 0;
        const char* t = PQgetvalue(r, row, col);
        std::from_chars(t, t + PQgetlength(r, row, col), v);
        return v;
    };
    auto real = [&](int row, int col) {
        double v = 0;
        const char* t = PQgetvalue(r, row, col);
        std::from_chars(t, t + PQgetlength(r, row, col), v);
        return v;
    };
    const int rows = PQntuples(r);
    for (int row = 0; row < rows; ++row) {
        s.integers += integer(row, 0) + integer(row, 1) + integer(row, 2) + integer(row, 9);
        s.floats += real(row, 3) + real(row, 4);
        s.textBytes += PQgetlength(r, row, 5) + PQgetlength(r, row, 6) + PQgetlength(r, row, 7);
        s.days += db::parseIsoDate(std::string_view(PQgetvalue(r, row, 8), size_t(PQgetlength(r, row, 8))))
                      .toJulianDay();
    }
    // PQgetvalue pointers point into the result, so it is freed only after the last row.
    PQclear(r);
    return s;
}

// Returns the shortest run in seconds, while result keeps what the last run read.
double bestSeconds(int repeat, const std::function<Sum()>& read, Sum& result) {
    double best = 1e9;
    for (int k = 0; k < repeat; ++k) {
        const auto start = Clock::now();
        result = read();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

int compare(const char* backend, int repeat, const std::function<Sum()>& layer,
            const std::function<Sum()>& raw) {
    Sum a, b;
    // Alternate so that both readers see the same cache state.
    double tLayer = 1e9, tRaw = 1e9;
    // Each round takes one run of each reader, raw first, and the minimum is kept separately for
    // both.
    for (int k = 0; k < repeat; ++k) {
        tRaw = std::min(tRaw, bestSeconds(1, raw, b));
        tLayer = std::min(tLayer, bestSeconds(1, layer, a));
    }
    // Checked before printing, since a ratio between readers that disagree would mean nothing. It
    // compares the sums of the last round.
    if (!(a == b)) {
        std::fprintf(stderr, "%s: the layer and the raw API read different values\n", backend);
        return 1;
    }
    std::printf("%-10s layer %8.2f ms   raw %8.2f ms   layer/raw %.2f\n", backend, tLayer * 1e3, tRaw * 1e3,
                tLayer / tRaw);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString sqlitePath, pgUrl;
    int rows = 100000, repeat = 7;
    const QStringList args = app.arguments();
    for (int k = 1; k + 1 < args.size(); k += 2) {
        if (args[k] == QLatin1String("--sqlite"))
            sqlitePath = args[k + 1];
        else if (args[k] == QLatin1String("--pg"))
            pgUrl = args[k + 1];
        else if (args[k] == QLatin1String("--rows"))
            rows = args[k + 1].toInt();
        else if (args[k] == QLatin1String("--repeat"))
            repeat = args[k + 1].toInt();
    }
    if (sqlitePath.isEmpty()) {
        std::fputs("usage: db_read_bench --sqlite FILE [--pg URL] [--rows N] [--repeat N]\n", stderr);
        return 2;
    }
    std::printf("%d rows x 10 columns, best of %d\n", rows, repeat);
    int status = 0;
    {
        // Starts from a new file; the block closes the writing connection before the readers open
        // theirs.
        QFile::remove(sqlitePath);
        auto c = db::openConnection({QStringLiteral("sqlite:") + sqlitePath, {}, {}, true});
        populate(*c, rows);
    }
    // The query finds its database by the shared name, so one pair serves both backends: only the
    // parameters change, while the database is closed.
    db::Database database;
    database.setDatabaseName(QStringLiteral("Bench_Base"));
    db::Query query;
    query.setDatabaseName(QStringLiteral("Bench_Base"));
    query.setSql(QString::fromLatin1(kSelect));

    database.setParams({QStringLiteral("SERVER NAME=sqlite:") + sqlitePath});
    database.open();
    sqlite3* rawSqlite = nullptr;
    // Opened before compare, so connecting is not part of the raw time, and read-only because this
    // side never writes.
    sqlite3_open_v2(QFile::encodeName(sqlitePath).constData(), &rawSqlite, SQLITE_OPEN_READONLY, nullptr);
    // The bitwise or keeps a failure of one backend when the next succeeds.
    status |= compare(
        "sqlite", repeat, [&] { return readLayer(query); }, [&] { return readRawSqlite(rawSqlite); });
    sqlite3_close(rawSqlite);
    database.close();

    if (!pgUrl.isEmpty()) {
        // The temporary connection lasts until the end of this statement, so it is gone before the
        // readers connect.
        populate(*db::openConnection({pgUrl, {}, {}, false}), rows);
        database.setParams({QStringLiteral("SERVER NAME=") + pgUrl});
        database.open();
        // The same URL goes to libpq directly, so it has to be in a form that both libpq and the
        // layer accept.
        PGconn* rawPg = PQconnectdb(pgUrl.toUtf8().constData());
        status |= compare(
            "postgresql", repeat, [&] { return readLayer(query); }, [&] { return readRawPostgres(rawPg); });
        PQfinish(rawPg);
        database.close();
    }
    return status;
}
