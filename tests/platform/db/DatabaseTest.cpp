/*
 * Checks database connections on SQLite and PostgreSQL, from opening and attaching to the texts of
 * their errors. Each DatabaseTest runs against a new test database, whose URL goes either into the
 * parameters of a Database or straight to the process-wide SessionRegistry. Queries find the
 * Database by its name, and errors are compared as text through message(). Handles that a test
 * opens in the registry itself must also be closed there, because an attached Database only lets
 * go of them. The two tests at the end use no fixture: one looks for passwords in messages, the
 * other compares substr() with that of a plain SQLite connection.
 */
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/SessionRegistry.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace kestu;
using test::Backend;
using test::TestDatabase;

namespace {

class DatabaseTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        host = std::make_unique<TestDatabase>(GetParam());
        // Only the name is set here. Each test chooses for itself whether to connect by parameters
        // or to attach to a handle.
        database.setDatabaseName(QStringLiteral("Data_Base"));
    }

    // Runs the action and returns the text of the DatabaseError it throws. Without one it returns
    // "<no error>", so an error that fails to appear shows as a readable difference. Exceptions of
    // other types pass through and fail the test.
    QString message(const std::function<void()>& action) {
        try {
            action();
        } catch (const db::DatabaseError& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }

    // Declared before the Database and so destroyed after it: the connection is gone before the
    // test database is.
    std::unique_ptr<TestDatabase> host;
    db::Database database;
};

TEST_P(DatabaseTest, ConnectsByItselfWithStoredParametersAndRunsAfterConnect) {
    int afterConnect = 0;
    database.setAfterConnect([&](db::Database& db) {
        ++afterConnect;
        EXPECT_EQ(&db, &database);
        EXPECT_TRUE(db.isConnected());
    });
    // Lines end in CR LF and the blank one is dropped, so this text gives two parameters. Names
    // are found without regard to case, as the lookup two lines below shows.
    database.setParamsText(QStringLiteral("SERVER NAME=%1\r\nDEFAULT COMPANY=7\r\n\r\n").arg(host->url()));
    EXPECT_EQ(database.params().size(), 2);
    EXPECT_EQ(database.paramValue(QStringLiteral("default company")), QStringLiteral("7"));

    db::Query query; // found by name without regard to case; connects on first use
    query.setDatabaseName(QStringLiteral("data_BASE"));
    query.setSql(QStringLiteral("select count(*) as N from kestu.kestu_session"));
    query.open();
    EXPECT_EQ(afterConnect, 1);
    EXPECT_TRUE(database.isConnected());
    // Attached is said only of a connection taken over by handle, not of one that the Database
    // opened itself.
    EXPECT_FALSE(database.isAttached());
    query.open();
    EXPECT_EQ(afterConnect, 1) << "after-connect runs once per connection";

    EXPECT_EQ(message([&] { database.setParams({}); }),
              QStringLiteral("Cannot perform this operation on an open database"));
    database.close();
    EXPECT_FALSE(query.isActive()) << "closing the database closes its queries";
    // A connection the Database opened is closed for good, so its handle leaves the registry too.
    EXPECT_FALSE(db::SessionRegistry::instance().contains(database.handle()));
    database.setParams({}); // allowed once closed
}

TEST_P(DatabaseTest, AfterConnectErrorReachesTheCallerAndTheConnectionStaysOpen) {
    database.setParams({QStringLiteral("SERVER NAME=") + host->url()});
    database.setAfterConnect([](db::Database&) { throw db::DatabaseError(QStringLiteral("role failed")); });
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(QStringLiteral("select 1 as x"));
    // The callback runs inside the query's open(), once the connection is up, so its error comes
    // out there while the connection remains.
    EXPECT_EQ(message([&] { query.open(); }), QStringLiteral("role failed"));
    EXPECT_TRUE(database.isConnected());
    // The callback would throw again if it ran again; this open succeeds because it runs only when
    // a connection is made.
    query.open(); // later queries run on that connection
    EXPECT_EQ(query.field(0).asInteger(), 1);
}

TEST_P(DatabaseTest, AttachesToAHostHandleWithoutAfterConnectAndOnlyDetaches) {
    auto& registry = db::SessionRegistry::instance();
    // Opened directly in the registry, as a host program would, so the Database is not its owner.
    const db::ConnectionHandle handle = registry.open({host->url(), {}, {}, false});
    bool afterConnect = false;
    database.setAfterConnect([&](db::Database&) { afterConnect = true; });
    database.attach(handle);
    EXPECT_TRUE(database.isConnected());
    EXPECT_TRUE(database.isAttached());
    EXPECT_EQ(database.handle(), handle);

    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(QStringLiteral("insert into kestu.config_kestu (id_config_kestu, chave) values (1, 'x')"));
    query.execSql();
    EXPECT_FALSE(afterConnect);
    // Attaching a second time is refused even with the same handle; the Database has to be closed
    // first.
    EXPECT_EQ(message([&] { database.attach(handle); }),
              QStringLiteral("Cannot perform this operation on an open database"));

    database.close();
    EXPECT_FALSE(database.isConnected());
    // The host's connection is still open and sees the row written through the attachment.
    ASSERT_TRUE(registry.contains(handle));
    auto cursor =
        registry.connection(handle)->execute(QStringLiteral("select count(*) from kestu.config_kestu"), {});
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->toInteger(0), 1);
    // The test opened this connection, so the test closes it.
    registry.close(handle);
}

TEST_P(DatabaseTest, RefusesHandlesOfNoSession) {
    auto& registry = db::SessionRegistry::instance();
    const db::ConnectionHandle closed = registry.open({host->url(), {}, {}, false});
    registry.close(closed);
    // Zero, all bits set, a handle that was valid until just now, and a number made from an
    // object's address. A handle counts only while the registry knows it, so each of these must
    // end in an error and leave the Database closed.
    for (const db::ConnectionHandle h : {db::ConnectionHandle(0), db::ConnectionHandle(0xFFFFFFFFu), closed,
                                         db::ConnectionHandle(reinterpret_cast<quintptr>(&database))}) {
        EXPECT_EQ(message([&] { database.attach(h); }),
                  QStringLiteral("Database handle owned by a different session"));
        EXPECT_FALSE(database.isConnected());
    }
}

TEST_P(DatabaseTest, UnreachableDatabaseGivesTheBackendsMessage) {
    // For PostgreSQL only the database name in the administrator's URL is replaced, so the server
    // can still be reached and the missing database is what fails. For SQLite the whole folder is
    // missing.
    const QString url = GetParam() == Backend::Sqlite
                            ? QStringLiteral("sqlite:/nonexistent/folder/host.db")
                            : QString(test::postgresAdminUrl())
                                  .replace(QStringLiteral("///postgres?"), QStringLiteral("///no_such_db?"));
    // Here the password comes as a parameter of its own and not inside the URL, so its absence
    // from the message covers that way in as well.
    database.setParams({QStringLiteral("SERVER NAME=") + url, QStringLiteral("PASSWORD=s3cret-value")});
    const QString error = message([&] { database.open(); });
    EXPECT_TRUE(error.contains(GetParam() == Backend::Sqlite ? QStringLiteral("does not exist")
                                                             : QStringLiteral("no_such_db")))
        << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("s3cret"))) << "a password never reaches a message";
    EXPECT_FALSE(database.isConnected());
}

KESTU_ON_BOTH_BACKENDS(DatabaseTest);

} // namespace

// However a connection string is written or mistyped, its password never reaches a message.
TEST(ConnectionStrings, PasswordsNeverReachAMessage) {
    const char* urls[] = {
        "postgresql://u:s3cret@[::1",                        // malformed: libpq quotes the URI
        "postgresql://u:s3cret@/x?host=/nonexistent&port=x", // a bad option
        "postgresql://u:s3%63ret@/x?host=/nonexistent",      // percent-encoded
        "postgresql:///x?password=s3cret&host=/nonexistent&hostx=1",
        "host=/nonexistent password=s3cret dbname=x", // keyword style: not taken
        "host=/nonexistent password = 's3 \\'cret' dbname=x",
    };
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        QString message;
        try {
            db::openConnection({QString::fromLatin1(url), {}, {}, false});
        } catch (const db::DatabaseError& e) {
            message = e.message();
        }
        // The text stays empty if the connection opens or throws nothing, so this also demands
        // that each of these strings fails with a DatabaseError.
        EXPECT_FALSE(message.isEmpty());
        // The two halves are searched for separately because the whole word would miss some forms:
        // "s3%63ret" contains "s3" but not "cret" until it is decoded, and the quoted password has
        // a blank and an apostrophe in the middle.
        for (const QString& shown : {message, db::redactedUrl(QString::fromLatin1(url))}) {
            EXPECT_FALSE(shown.contains(QStringLiteral("s3"))) << shown.toStdString();
            EXPECT_FALSE(shown.contains(QStringLiteral("cret"))) << shown.toStdString();
        }
    }
    // Only the password and its colon disappear; user, host, database and options stay readable.
    EXPECT_EQ(db::redactedUrl(QStringLiteral("postgresql://u:s3cret@db/kestu?host=/run")),
              QStringLiteral("postgresql://u@db/kestu?host=/run"));
}

// substr() on SQLite counts every character of a text, a NUL inside it too, and otherwise agrees
// with SQLite's own on every kind of position and length.
TEST(SqliteText, SubstrTakesTheWholeTextAndAgreesWithSqlite) {
    // Declared before the connection, so the folder is deleted only after the database file in it
    // has been closed.
    QTemporaryDir dir;
    auto ours =
        db::openConnection({QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("t.db")), {}, {}, true});
    // A second connection made with the SQLite library directly. Functions are registered per
    // connection, so this one keeps the built-in substr() to compare with.
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &plain), SQLITE_OK);
    // Runs one query and returns its first column, through our connection if one is given and
    // otherwise through the plain one. NULL becomes "<null>", so it cannot be mistaken for an
    // empty text.
    const auto value = [](sqlite3* db, db::Connection* c, const QString& sql) -> QString {
        if (c) {
            auto cursor = c->execute(sql, {});
            cursor->next();
            return cursor->isNull(0) ? QStringLiteral("<null>") : cursor->toString(0);
        }
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        sqlite3_step(stmt);
        const QString out =
            sqlite3_column_type(stmt, 0) == SQLITE_NULL
                ? QStringLiteral("<null>")
                : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                    sqlite3_column_bytes(stmt, 0));
        sqlite3_finalize(stmt);
        return out;
    };
    // Five values, eight positions and eight lengths make 320 queries. The blob matters because
    // substr() counts bytes there and characters in text: from position 2, x'C3A7616263' gives
    // A7616263, cutting a letter in half.
    for (const char* text : {"'São João'", "''", "12345", "x'C3A7616263'", "NULL"})
        for (int from : {-9, -3, -1, 0, 1, 2, 4, 9})
            for (const char* length : {"", ", -5", ", -1", ", 0", ", 1", ", 3", ", 20", ", NULL"}) {
                // hex() compares the exact bytes, so pieces that are not valid UTF-8 survive the
                // comparison too.
                const QString sql = QStringLiteral("SELECT hex(substr(%1, %2%3))")
                                        .arg(QLatin1String(text))
                                        .arg(from)
                                        .arg(QLatin1String(length));
                EXPECT_EQ(value(nullptr, ours.get(), sql), value(plain, nullptr, sql)) << sql.toStdString();
            }
    sqlite3_close(plain);
    // Nine characters with the NUL in fourth place; a length of 200 simply ends at the last one.
    // SQLite's own substr() stops at a NUL, so the expected value is written out here.
    EXPECT_EQ(
        value(nullptr, ours.get(), QStringLiteral("SELECT hex(substr('ANA' || char(0) || 'MARIA', 1, 200))")),
        QStringLiteral("414E41004D41524941"));
    // The NUL counts as one character: ç is 1, NUL 2, ã 3 and o 4, so two characters from position
    // 3 are "ão".
    EXPECT_EQ(value(nullptr, ours.get(), QStringLiteral("SELECT substr('ç' || char(0) || 'ão', 3, 2)")),
              QStringLiteral("ão"));
}
