/*
 * Gives each test object its own database and fills it as far as the chosen content asks. The
 * constructor settles the URL first, because connect, which the filling step uses, opens whatever
 * that URL names. PostgreSQL databases are created and dropped through the cluster's maintenance
 * database, while a SQLite file goes with its temporary folder.
 */
#include "TestDatabase.h"

#include "db/DemoData.h"
#include "db/HostSchema.h"

#include <QFile>
#include <QUrlQuery>
#include <atomic>
#include <stdexcept>
#include <unistd.h>

namespace kestu::test {

QString postgresAdminUrl() {
    const QString state = qEnvironmentVariable("KESTU_BUILD_DIR") + QStringLiteral("/tests/pg-cluster.state");
    QFile file(state);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the PostgreSQL test cluster is not running (no " + state.toStdString() +
                                 "); run the suite through ctest");
    // The state file holds three fields separated by single blanks; the third is the URL.
    const QStringList parts = QString::fromUtf8(file.readAll()).trimmed().split(u' ');
    if (parts.size() != 3)
        throw std::runtime_error("malformed " + state.toStdString());
    return parts[2];
}

namespace {

// Swaps only the database name and keeps the query: "///postgres?host=x" becomes
// "///kestu_t42_1?host=x".
QString withDatabase(const QString& adminUrl, const QString& name) {
    QString url = adminUrl;
    return url.replace(QStringLiteral("///postgres?"), QStringLiteral("///") + name + u'?');
}

} // namespace

TestDatabase::TestDatabase(Backend backend, Content content)
    : m_backend(backend) {
    if (backend == Backend::Sqlite) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_url = QStringLiteral("sqlite:") + m_dir->filePath(QStringLiteral("host.db"));
        if (content != Empty) // an empty database is a file that does not exist yet
            db::openConnection({m_url, {}, {}, true});
    } else {
        static std::atomic<int> counter{0};
        // The process id separates test programs running side by side, the counter the databases
        // within one.
        m_name = QStringLiteral("kestu_t%1_%2").arg(getpid()).arg(++counter);
        auto admin = db::openConnection({postgresAdminUrl(), {}, {}, false});
        // Process ids are reused, so an earlier run may have left a database of this name.
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name, {});
        admin->execute(QStringLiteral("CREATE DATABASE ") + m_name, {});
        m_url = withDatabase(postgresAdminUrl(), m_name);
    }
    if (content != Empty) {
        auto c = connect();
        host::createHostSchema(*c);
        if (content == Demo) {
            host::DemoOptions options;
            // A fixed date keeps the demo period independent of the day the tests run.
            options.firstDate = QDate(2026, 12, 1);
            options.days = 5;
            host::generateDemoData(*c, options);
        }
    }
}

TestDatabase::~TestDatabase() {
    if (m_backend == Backend::Postgres && !m_name.isEmpty()) {
        // An exception leaving a destructor would end the program, so it is reported as a test
        // failure instead. FORCE ends sessions still connected, which would otherwise block the
        // drop.
        try {
            auto admin = db::openConnection({postgresAdminUrl(), {}, {}, false});
            admin->execute(
                QStringLiteral("DROP DATABASE IF EXISTS ") + m_name + QStringLiteral(" WITH (FORCE)"), {});
        } catch (const std::exception& e) {
            ADD_FAILURE() << "could not drop test database: " << e.what();
        }
    }
}

std::unique_ptr<db::Connection> TestDatabase::connect() const {
    return db::openConnection({m_url, {}, {}, false});
}

QString TestDatabase::scalar(const QString& sql) const {
    // A new connection for each call, so it does not see another connection's uncommitted changes.
    auto c = connect();
    auto cursor = c->execute(sql, {});
    return cursor->next() ? cursor->toString(0) : QString();
}

void TestDatabase::exec(const QString& sql) const {
    connect()->executeScript(sql);
}

} // namespace kestu::test
