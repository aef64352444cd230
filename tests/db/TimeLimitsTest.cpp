// PostgreSQL never keeps a caller waiting for ever: connecting, a statement, a lock wait and a
// server that stops answering each end with a message naming what timed out.

#include "platform/db/DatabaseError.h"
#include "support/TestDatabase.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kestu;
using test::Backend;
using test::TestDatabase;

namespace {

// The kind of the last failure failure() saw.
db::DatabaseErrorKind lastKind = db::DatabaseErrorKind::Other;

// Turns an action's outcome into text that a test can compare, and leaves the error's kind in
// lastKind. When nothing is thrown, lastKind keeps its earlier value, so check the message before
// trusting the kind. Exceptions of other types pass through.
QString failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const db::DatabaseError& e) {
        lastKind = e.kind();
        return e.message();
    }
    return QStringLiteral("<no error>");
}

class TimeLimits : public ::testing::Test {
protected:
    // The test database's URL with server options ("-c lock_timeout=300").
    QString withOptions(const QString& options) const {
        // Joined with "&", so the host's URL must already have a query part. Encoding keeps the
        // blanks and equals signs inside the one value: "-c lock_timeout=300" becomes
        // "-c%20lock_timeout%3D300".
        return host.url() + QStringLiteral("&options=") + QString::fromUtf8(QUrl::toPercentEncoding(options));
    }
    QString setting(db::Connection& c, const char* name) {
        auto cursor = c.execute(QStringLiteral("SELECT current_setting('%1')").arg(QLatin1String(name)), {});
        // The cursor starts before its first row, so it has to be advanced before reading.
        cursor->next();
        return cursor->toString(0);
    }

    TestDatabase host{Backend::Postgres};
};

TEST_F(TimeLimits, DefaultsApplyUnlessTheConnectionStringSetsItsOwn) {
    auto plain = db::openConnection({host.url(), {}, {}, false});
    // PostgreSQL shows a time setting in the largest unit that fits it exactly: 60000 ms reads
    // back as "1min".
    EXPECT_EQ(setting(*plain, "statement_timeout"), QStringLiteral("1min"));
    EXPECT_EQ(setting(*plain, "lock_timeout"), QStringLiteral("30s"));
    auto own = db::openConnection(
        {withOptions(QStringLiteral("-c statement_timeout=2h -c lock_timeout=0")), {}, {}, false});
    EXPECT_EQ(setting(*own, "statement_timeout"), QStringLiteral("2h"));
    EXPECT_EQ(setting(*own, "lock_timeout"), QStringLiteral("0")) << "none, as asked";
}

TEST_F(TimeLimits, StatementsAndLockWaitsAreCancelledWithTheirReason) {
    auto holder = host.connect();
    holder->execute(QStringLiteral("BEGIN"), {});
    // This lock mode conflicts even with a plain SELECT, and it is held until the COMMIT below, so
    // the waiter's reads of the table must block.
    holder->execute(QStringLiteral("LOCK TABLE kestu.parametro_host IN ACCESS EXCLUSIVE MODE"), {});

    // The lock limit is the shorter one, so a blocked read ends at 300 ms, before the 700 ms
    // statement limit. The sleep takes no lock on the held table and therefore meets the statement
    // limit instead.
    auto waiter = db::openConnection(
        {withOptions(QStringLiteral("-c statement_timeout=700 -c lock_timeout=300")), {}, {}, false});
    const QString lockMessage =
        QStringLiteral("waiting for a lock held by another session timed out after 300 ms");
    const QString select = QStringLiteral("SELECT count(*) FROM kestu.parametro_host");
    EXPECT_TRUE(failure([&] { waiter->execute(select, {}); }).startsWith(lockMessage));
    EXPECT_EQ(lastKind, db::DatabaseErrorKind::Timeout);
    EXPECT_TRUE(failure([&] { waiter->stream(select, {}); }).startsWith(lockMessage)) << "fetch on demand";
    EXPECT_EQ(lastKind, db::DatabaseErrorKind::Timeout);
    EXPECT_TRUE(failure([&] {
                    waiter->execute(QStringLiteral("SELECT pg_sleep(3)"), {});
                }).startsWith(QStringLiteral("the statement timed out after 700 ms")));
    EXPECT_EQ(lastKind, db::DatabaseErrorKind::Timeout);
    // The connection goes on.
    holder->execute(QStringLiteral("COMMIT"), {});
    // Reading a setting shows both that the session survived three cancelled statements and that
    // its own limits still hold.
    EXPECT_EQ(setting(*waiter, "lock_timeout"), QStringLiteral("300ms"));
}

TEST_F(TimeLimits, AServerThatNeverAnswersIsLeft) {
    // Connecting: a port that takes the connection and never answers.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zeroed, so the port is 0 and bind picks a free one; getsockname then reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The kernel completes the TCP handshake for a listening socket without any accept call, so
    // the client connects and then waits for a reply that never comes.
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const QString silent = QStringLiteral("postgresql://127.0.0.1:%1/kestu?connect_timeout=1&sslmode=disable")
                               .arg(ntohs(address.sin_port));
    EXPECT_TRUE(failure([&] {
                    db::openConnection({silent, {}, {}, false});
                }).startsWith(QStringLiteral("connecting to the database server timed out after 1 s")));
    EXPECT_EQ(lastKind, db::DatabaseErrorKind::Connection);
    close(listener);

    // A statement: the server process stops between two statements.
    auto connection =
        db::openConnection({withOptions(QStringLiteral("-c statement_timeout=100")), {}, {}, false});
    // The process id has to be asked for while the server still answers; the cursor is dropped
    // before the process is stopped.
    auto pid = connection->execute(QStringLiteral("SELECT pg_backend_pid()"), {});
    pid->next();
    const pid_t backend = pid_t(pid->toInteger(0));
    pid.reset();
    if (kill(backend, SIGSTOP) != 0)
        GTEST_SKIP() << "cannot stop the server process (the suite runs as root in CI)";
    const QString message = failure([&] { connection->execute(QStringLiteral("SELECT 1"), {}); });
    // Resumed before the checks, so the server process is not left stopped whatever they find.
    kill(backend, SIGCONT);
    // A stopped process cannot enforce its own limit, so the client has to give up: 5100 ms is the
    // 100 ms statement limit set above plus 5000 ms.
    EXPECT_EQ(message,
              QStringLiteral("the database server did not answer within 5100 ms; the connection was closed"));
    EXPECT_EQ(lastKind, db::DatabaseErrorKind::Timeout);
    EXPECT_NE(failure([&] { connection->execute(QStringLiteral("SELECT 1"), {}); }),
              QStringLiteral("<no error>"))
        << "a later statement fails at once";
}

} // namespace
