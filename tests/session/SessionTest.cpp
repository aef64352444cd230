// The session hand-over, DBSync, the session module and the common database routines, on both
// backends.

#include "library/Library.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/SessionRegistry.h"
#include "platform/i18n/FormatSettings.h"
#include "platform/ui/Application.h"
#include "program/HostSession.h"
#include "session/DataModule_Library.h"
#include "session/U_KESTU.h"
#include "support/Pooler.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace kestu;
using session::DataModule_Library;
using test::Backend;
using test::TestDatabase;

namespace {

// The host's side: an open connection in the registry; the library loaded in this process.
class SessionTest : public ::testing::TestWithParam<Backend> {
protected:
    // KESTU_SETTINGS has to be set before library::load(), because the module takes its stored
    // connection from the settings while it loads. It names a file that is not created in the
    // fresh folder, so settings installed on the machine cannot reach the test.
    void SetUp() override {
        qputenv("KESTU_SETTINGS", settingsDir.filePath(QStringLiteral("none.ini")).toUtf8());
        host = std::make_unique<TestDatabase>(GetParam());
        handle = db::SessionRegistry::instance().open({host->url(), {}, {}, false});
        library::load();
        ASSERT_NE(DataModule_Library, nullptr);
    }
    // The fault injector goes first because a test may have installed one that captures its own
    // locals by reference, and those are gone by now. LibExit comes before the handle is closed,
    // since DBSync leaves Database1 attached to it. Some tests have already called LibExit, so it
    // has to accept a second call.
    void TearDown() override {
        db::Query::setFaultInjector(nullptr);
        library::LibExit();
        db::SessionRegistry::instance().close(handle);
    }

    // Valid only between SetUp and TearDown: the registry's pointer is dereferenced unchecked, so
    // the handle must still be open.
    db::Connection& hostConnection() { return *db::SessionRegistry::instance().connection(handle); }

    void handOver(const QList<std::tuple<QString, QString, int>>& rows) { handOver(hostConnection(), rows); }

    // Writes each row as given, so callers spell out the *BDE* marker themselves, unlike
    // host::writeHandOver, which takes the bare name. The tuple is name, value and n_value, the
    // number DBSync sorts by. The rows belong to the session of the connection passed in.
    void handOver(db::Connection& connection, const QList<std::tuple<QString, QString, int>>& rows) {
        const QString sql =
            GetParam() == Backend::Sqlite
                ? QStringLiteral("insert into kestu_session (name, c_value, n_value) values (?1, ?2, ?3)")
                : QStringLiteral(
                      "insert into kestu.kestu_session (name, c_value, n_value) values ($1, $2, $3)");
        for (const auto& [name, value, order] : rows) {
            const db::BoundValue v[] = {{db::ParamType::String, name},
                                        {db::ParamType::String, value},
                                        {db::ParamType::Integer, order}};
            connection.execute(sql, v);
        }
    }

    // Reads through the host's own connection, so it lists only the rows of that session. Tests
    // that must see the rows of all sessions count kestu.kestu_session_row through the test
    // database instead.
    QStringList remainingRows() {
        QStringList names;
        auto cursor = hostConnection().execute(
            QStringLiteral("select name from kestu.kestu_session order by name"), {});
        while (cursor->next())
            names << cursor->toString(0);
        return names;
    }

    // Turns a thrown message into a value that can be compared. When nothing is thrown the text
    // "<no error>" comes back, so a missing failure shows up as a plain mismatch and cannot pass
    // for an empty message.
    QString error(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("<no error>");
    }

    QTemporaryDir settingsDir;
    // Holds the database that the registry's connection is opened on, so it has to outlive the
    // handle. TearDown closes the handle before the fixture's members are destroyed.
    std::unique_ptr<TestDatabase> host;
    db::ConnectionHandle handle = 0;
};

TEST_P(SessionTest, DBSyncTakesTheMarkedRowsInOrderAndDeletesOnlyThem) {
    // The rows are written out of order on purpose: LANGUAGE has n_value 1 and must come before
    // SERVER NAME with 2. OTHER has the lowest number, 0, yet stays because it lacks the marker.
    // The last two rows show that the marker is matched with its case and only at the start of the
    // name.
    handOver({{QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("X"), 2},
              {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1},
              {QStringLiteral("*BDE*A*BDE*B"), QStringLiteral("v"), 3},
              {QStringLiteral("*BDE*DUP"), QStringLiteral("first"), 4},
              {QStringLiteral("*BDE*DUP"), QStringLiteral("second"), 5},
              {QStringLiteral("*BDE*EMPTY"), QString(), 6},
              {QStringLiteral("OTHER"), QStringLiteral("keep"), 0},
              {QStringLiteral("*bde*LOWER"), QStringLiteral("keep"), 7},
              {QStringLiteral("x*BDE*"), QStringLiteral("keep"), 8}});

    library::DBSync(handle);

    db::Database& db = DataModule_Library->Database1;
    EXPECT_TRUE(db.isAttached());
    EXPECT_EQ(db.handle(), handle);
    // The marker is removed wherever it occurs in the name, not just at the front: *BDE*A*BDE*B
    // becomes AB. Rows with the same name each keep their line, and a null value still gives a
    // line, "EMPTY=".
    EXPECT_EQ(db.params(), (QStringList{QStringLiteral("LANGUAGE=2"), QStringLiteral("SERVER NAME=X"),
                                        QStringLiteral("AB=v"), QStringLiteral("DUP=first"),
                                        QStringLiteral("DUP=second"), QStringLiteral("EMPTY=")}));
    // With a repeated name the lookup returns the line with the lower n_value, here 4 before 5.
    EXPECT_EQ(db.paramValue(QStringLiteral("DUP")), QStringLiteral("first"));
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 2);
    EXPECT_EQ(remainingRows(),
              (QStringList{QStringLiteral("*bde*LOWER"), QStringLiteral("OTHER"), QStringLiteral("x*BDE*")}));
    EXPECT_EQ(library::state(), library::State::Synchronized);

    // A second DBSync finds nothing: the list empties and the language returns to Portuguese.
    library::DBSync(handle);
    EXPECT_TRUE(db.params().isEmpty());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 1);
    EXPECT_TRUE(db.isAttached());
}

// Hosts hand over at the same time on one database: each add-on reads and deletes only the rows
// its own session wrote, and rows a failed session left behind are never read or deleted.
TEST_P(SessionTest, HandOverRowsArePrivateToTheirSession) {
    auto& registry = db::SessionRegistry::instance();
    // This session writes its two rows and is closed without any DBSync. Closing does not delete
    // them, so they are what the count of 2 at the end finds.
    const db::ConnectionHandle failed = registry.open({host->url(), {}, {}, false});
    handOver(*registry.connection(failed), {{QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1},
                                            {QStringLiteral("*BDE*STALE"), QStringLiteral("x"), 2}});
    registry.close(failed);
    const db::ConnectionHandle other = registry.open({host->url(), {}, {}, false});
    handOver(*registry.connection(other), {{QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1},
                                           {QStringLiteral("*BDE*OTHER"), QStringLiteral("o"), 2}});
    // No LANGUAGE row is written for this session, although the two others have one. If DBSync
    // read across sessions, the language would come out as 2 or 3 instead of the fallback 1, and
    // the list would hold more than SERVER NAME.
    handOver({{QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("mine"), 1}});

    library::DBSync(handle);
    db::Database& db = DataModule_Library->Database1;
    EXPECT_EQ(db.params(), QStringList{QStringLiteral("SERVER NAME=mine")});
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 1);
    EXPECT_TRUE(remainingRows().isEmpty());

    library::DBSync(other);
    EXPECT_EQ(db.params(), (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("OTHER=o")}));
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 3);
    // Moves Database1 back to the host's handle before the other one is closed; otherwise the
    // module would stay attached to a connection that no longer exists.
    library::DBSync(handle);
    registry.close(other);
    // The failed session's two rows are still stored, untouched.
    EXPECT_EQ(host->scalar(QStringLiteral("select count(*) from kestu.kestu_session_row")),
              QStringLiteral("2"));
}

// On PostgreSQL the rows of sessions that have ended (a host killed before the add-on read them)
// go when a host next writes its hand-over, as a member of kestu_user; the rows of live sessions,
// the writer's own among them, stay.
TEST_P(SessionTest, HandOverRowsOfEndedSessionsGoAtTheNextHandOver) {
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "an SQLite connection's rows live in the host's own file";
    // Counts in the stored table itself, across sessions, by the start of the name. *BDE*ENDED
    // therefore also matches *BDE*ENDED2, so three ended sessions with two rows each give 6.
    const auto rowsOf = [this](const QString& prefix) {
        return host->scalar(
            QStringLiteral("select count(*) from kestu.kestu_session_row where name like '%1%'").arg(prefix));
    };
    auto& registry = db::SessionRegistry::instance();
    const db::ConnectionHandle live = registry.open({host->url(), {}, {}, false});
    handOver(*registry.connection(live), {{QStringLiteral("*BDE*LIVE"), QStringLiteral("l"), 1}});
    handOver({{QStringLiteral("*BDE*MINE"), QStringLiteral("m"), 1}});
    QStringList ended;
    for (int n = 0; n < 3; ++n) {
        auto killed = host->connect();
        handOver(*killed, {{QStringLiteral("*BDE*ENDED"), QStringLiteral("e"), 1},
                           {QStringLiteral("*BDE*ENDED2"), QStringLiteral("e"), 2}});
        auto pid = killed->execute(QStringLiteral("select pg_backend_pid()"), {});
        ASSERT_TRUE(pid->next());
        ended << pid->toString(0);
        // Releases the cursor while its connection still works, before the server ends the session
        // under it.
        pid.reset();
        // The server ends the session without its client's word, as when the host is killed.
        host->exec(QStringLiteral("select pg_terminate_backend(%1)").arg(ended.last()));
    }
    // The ends are the server's to finish: wait (at most 20 s) until the sessions and their locks
    // are gone.
    const QString stillThere =
        QStringLiteral("select (select count(*) from pg_stat_activity where pid in (%1)) + "
                       "(select count(*) from pg_locks where pid in (%1))")
            .arg(ended.join(u','));
    QElapsedTimer waited;
    waited.start();
    // pg_terminate_backend only sends a signal, so a session can still be listed, or still hold
    // locks, after the call returns. Going on at once could make the writer take an ended session
    // for a live one and keep its rows.
    while (host->scalar(stillThere) != QStringLiteral("0") && waited.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_EQ(host->scalar(stillThere), QStringLiteral("0")) << "the ended sessions stayed";
    // All six rows are still stored at this point: the end of a session does not remove them by
    // itself. Their absence further down is therefore the work of writeHandOver.
    ASSERT_EQ(rowsOf(QStringLiteral("*BDE*ENDED")), QStringLiteral("6"));

    auto writer = host->connect();
    writer->execute(QStringLiteral("SET ROLE kestu_user"), {});
    // The name is given bare and stored as *BDE*WRITER, which is the name the later counts look
    // for.
    host::writeHandOver(*writer, {{QStringLiteral("WRITER"), QStringLiteral("w")}});
    EXPECT_EQ(rowsOf(QStringLiteral("*BDE*ENDED")), QStringLiteral("0"));
    EXPECT_EQ(rowsOf(QStringLiteral("*BDE*LIVE")), QStringLiteral("1"));
    EXPECT_EQ(rowsOf(QStringLiteral("*BDE*MINE")), QStringLiteral("1"));
    // The writer's own rows stay at its next hand-over.
    host::writeHandOver(*writer, {{QStringLiteral("AGAIN"), QStringLiteral("a")}});
    EXPECT_EQ(rowsOf(QStringLiteral("*BDE*WRITER")), QStringLiteral("1"));
    EXPECT_EQ(rowsOf(QStringLiteral("*BDE*AGAIN")), QStringLiteral("1"));
    writer->execute(QStringLiteral("RESET ROLE"), {});
    writer.reset();
    registry.close(live);
}

// Behind pgbouncer in transaction mode with one server connection for every workstation, another
// workstation's host leaves its hand-over rows (killed before its add-on read them) and its
// company on that server connection; this host's hand-over and the add-on's reading transaction
// see only this workstation's rows and company, and no row stays.
TEST_P(SessionTest, BehindATransactionPoolerAHandOverSeesNoRowOrCompanyOfAnotherWorkstation) {
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "an SQLite connection is the program's own";
    // The last argument limits the pooler to one server connection, so both workstations take
    // turns on the same PostgreSQL session. Whatever one leaves behind there, the other would
    // meet.
    test::Pooler pooler(host->url(), QStringLiteral("transaction"), 1);
    auto other = db::openConnection({pooler.url(), {}, {}, false});
    host::prepareHostSession(*other, 7);
    host::writeHandOver(*other, {{QStringLiteral("LANGUAGE"), QStringLiteral("3")},
                                 {QStringLiteral("STALE"), QStringLiteral("x")}});

    auto& registry = db::SessionRegistry::instance();
    const db::ConnectionHandle mine = registry.open({pooler.url(), {}, {}, false});
    db::Connection& connection = *registry.connection(mine);
    // In transaction mode a client keeps a server connection only for the length of a transaction.
    // The company, the rows and DBSync's reading of them therefore all have to fall between
    // beginHandOver and endHandOver, in this order.
    host::beginHandOver(connection);
    host::prepareHostSession(connection, 2);
    host::writeHandOver(connection, {{QStringLiteral("LANGUAGE"), QStringLiteral("2")}});
    library::DBSync(mine);
    // Counted before the hand-over ends, because the result decides how it ends: endHandOver is
    // told whether every row was taken.
    const int left = host::pendingHandOverRows(connection);
    host::endHandOver(connection, left == 0);
    EXPECT_EQ(left, 0);
    db::Database& db = DataModule_Library->Database1;
    EXPECT_EQ(db.params(), QStringList{QStringLiteral("LANGUAGE=2")});

    // The other workstation sets its company again; this one's reading transaction reads its own.
    host::prepareHostSession(*other, 7);
    // The other workstation has just set company 7 on the shared server connection. A transaction
    // begun this way brings this connection's own state with it, so get_empresa() answers 2.
    ASSERT_TRUE(connection.beginWithSessionState());
    auto company = connection.execute(QStringLiteral("SELECT pkg_kestu.get_empresa()"), {});
    ASSERT_TRUE(company->next());
    EXPECT_EQ(company->toInteger(0), 2);
    // The cursor is released before COMMIT ends the transaction it was read in.
    company.reset();
    connection.executeScript(QStringLiteral("COMMIT"));
    // Replaces the module, which DBSync attached to this handle, so that nothing refers to the
    // connection when it is closed. Loading again leaves a module in place for the rest of the
    // test and for TearDown.
    library::LibExit();
    library::load();
    registry.close(mine);
    // Only the other workstation's two rows are stored.
    EXPECT_EQ(host->scalar(QStringLiteral("select count(*) from kestu.kestu_session_row")),
              QStringLiteral("2"));
}

// Another member of kestu_user cannot read a session's rows through a cheap function of its own
// in the WHERE clause: the view's own condition is applied first (a security barrier).
TEST_P(SessionTest, HandOverRowsDoNotLeakThroughACheapFunction) {
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "SQLite has neither roles nor functions of the caller";
    handOver({{QStringLiteral("*BDE*PASSWORD"), QStringLiteral("the host's secret"), 1}});
    // Roles belong to the whole PostgreSQL cluster and not to one database, so the process id
    // keeps test programs running side by side from using the same name.
    const QString prober = QStringLiteral("kestu_prober_%1").arg(QCoreApplication::applicationPid());
    host->exec(QStringLiteral("CREATE ROLE %1 NOLOGIN IN ROLE kestu_user").arg(prober));
    qint64 seen = -1;
    {
        auto session = host->connect();
        session->execute(QStringLiteral("SET ROLE ") + prober, {});
        session->execute(QStringLiteral("CREATE TEMP TABLE seen (v text)"), {});
        // The tiny COST invites the planner to run peek before the other conditions on the row.
        // Each value it is handed goes into the seen table, so a row that the view later filters
        // out would still leave a trace. The pg_temp prefix is required: PostgreSQL does not look
        // there for functions called by a bare name.
        session->execute(QStringLiteral("CREATE FUNCTION pg_temp.peek(text) RETURNS boolean COST 0.0000001 "
                                        "LANGUAGE plpgsql AS $$ BEGIN INSERT INTO pg_temp.seen VALUES ($1); "
                                        "RETURN true; END $$"),
                         {});
        // The count this returns is not looked at; what matters is which values peek was given on
        // the way.
        session->execute(
            QStringLiteral("SELECT count(*) FROM kestu.kestu_session WHERE pg_temp.peek(c_value)"), {});
        auto count = session->execute(QStringLiteral("SELECT count(*) FROM pg_temp.seen"), {});
        count->next();
        seen = count->toInteger(0);
        count.reset();
        // Nothing of the role's may outlive it.
        session->execute(QStringLiteral("DROP FUNCTION pg_temp.peek(text)"), {});
        session->execute(QStringLiteral("DROP TABLE pg_temp.seen"), {});
        session->execute(QStringLiteral("RESET ROLE"), {});
    }
    // PostgreSQL refuses to drop a role that still owns objects, so this has to follow the two
    // drops above and the end of the block, which closes the session.
    host->exec(QStringLiteral("DROP ROLE ") + prober);
    EXPECT_EQ(seen, 0) << "another session's values reached the caller's function";
}

TEST_P(SessionTest, LanguageFallsBackToPortuguese) {
    const struct {
        const char* value; // null: no LANGUAGE row
        int language;
    } cases[] = {{"3", 3}, {"2", 2}, {"abc", 1}, {nullptr, 1}, {"", 1}};
    for (const auto& c : cases) {
        // Starts each case from language 3, so a result of 1 can only come from DBSync setting it
        // and not from a value left over. The cases can share one session because each DBSync
        // deletes the row it read; the case without a row relies on that.
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(3);
        if (c.value)
            handOver({{QStringLiteral("*BDE*LANGUAGE"), QString::fromLatin1(c.value), 1}});
        library::DBSync(handle);
        EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), c.language)
            << (c.value ? c.value : "none");
    }
}

TEST_P(SessionTest, ReadHandOverFormatsLinesWithCrLf) {
    handOver({{QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("X"), 1},
              {QStringLiteral("*BDE*USER NAME"), QStringLiteral("u"), 2}});
    // Only attaches, without DBSync, because DBSync would take the rows before LerParametrosSessao
    // could read them.
    DataModule_Library->Database1.attach(handle);
    QString text = QStringLiteral("old");
    session::LerParametrosSessao(text);
    EXPECT_EQ(text, QStringLiteral("SERVER NAME=X\r\nUSER NAME=u\r\n"));
    // The first call replaced the old text and deleted the rows it read, so the second finds none
    // and sets the text to empty.
    session::LerParametrosSessao(text);
    EXPECT_EQ(text, QString());
}

TEST_P(SessionTest, FailuresLeaveTheRowsAndThePreviousParameters) {
    handOver({{QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1}});
    db::Database& db = DataModule_Library->Database1;
    const QStringList before = db.params();

    // The handle was not opened by the registry. It has to be refused before anything is read or
    // changed, which the untouched row and parameter list show.
    EXPECT_EQ(error([&] { library::DBSync(0xBADC0DEu); }),
              QStringLiteral("Database handle owned by a different session"));
    EXPECT_EQ(remainingRows().size(), 1);
    EXPECT_EQ(db.params(), before);

    // Fails the synchronization at either of its two steps. A failing delete is the harder case:
    // the rows have already been read, yet the parameters must not have been replaced. Since
    // neither failure removes the row, the second round uses the same one.
    for (const char* step : {"select", "delete"}) {
        db::Query::setFaultInjector([step](const QString& sql) {
            if (sql.startsWith(QString::fromLatin1(step)) && sql.contains(QStringLiteral("kestu_session")))
                throw db::DatabaseError(QStringLiteral("ORA-00942: table or view does not exist"));
        });
        EXPECT_EQ(error([&] { library::DBSync(handle); }),
                  QStringLiteral("ORA-00942: table or view does not exist"))
            << step;
        // This check works with the injector still installed because remainingRows goes straight
        // to the connection, while the injector sees only what db::Query runs. Its own text starts
        // with "select" and names kestu_session, so it would otherwise fail too.
        EXPECT_EQ(remainingRows().size(), 1) << step;
        EXPECT_EQ(db.params(), before) << step;
        EXPECT_TRUE(db.isAttached()) << "left attached to the host's handle";
    }
}

TEST_P(SessionTest, CommonDatabaseRoutines) {
    host->exec(QStringLiteral("insert into kestu_fis.empresa (codigo_empresa, razao_social, cidade) values "
                              "(1, 'Frigorífico são joão ltda', 'Gurupi'), (2, 'B', null)"));
    QStringList statements;
    // Used here as a recorder: it does not throw, so each statement is noted and then runs as
    // usual. It stays installed until TearDown, and the list is cleared wherever a count or an
    // index has to start from zero.
    db::Query::setFaultInjector([&](const QString& sql) { statements << sql; });
    library::DBSync(handle);

    statements.clear();
    EXPECT_EQ(session::NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(session::NomeEmpresa(-5), QStringLiteral("<Todas>"));
    EXPECT_TRUE(statements.isEmpty()) << "no database work for all companies";
    // Only the letters a to z are raised. The accented ones stay as stored, so "são" becomes
    // "SãO", and both backends must agree on this.
    EXPECT_EQ(session::NomeEmpresa(1), QStringLiteral("FRIGORíFICO SãO JOãO LTDA"));
    EXPECT_EQ(session::NomeEmpresa(9), QString());

    statements.clear();
    EXPECT_EQ(session::BuscaValor(QStringLiteral("kestu_fis.empresa"), QStringLiteral("cidade"),
                                  QStringLiteral("codigo_empresa"), QString(), 1)
                  .toString(),
              QStringLiteral("Gurupi"));
    ASSERT_EQ(statements.size(), 1);
    EXPECT_EQ(statements[0].count(u'\n'), 0) << "one line without a condition";
    // Company 1 exists but has another name, so the added condition excludes it and the result is
    // an invalid QVariant. The list was not cleared after the previous call, which is why this
    // statement is at index 1.
    EXPECT_FALSE(session::BuscaValor(QStringLiteral("kestu_fis.empresa"), QStringLiteral("cidade"),
                                     QStringLiteral("codigo_empresa"), QStringLiteral("razao_social = 'B'"),
                                     1)
                     .isValid());
    // The condition is put in parentheses, so an OR inside it cannot escape the test on the key.
    EXPECT_EQ(statements[1], QStringLiteral("SELECT cidade FROM kestu_fis.empresa WHERE codigo_empresa = :1\n"
                                            "AND (razao_social = 'B')"));
    EXPECT_FALSE(session::BuscaValor(QStringLiteral("kestu_fis.empresa"), QStringLiteral("cidade"),
                                     QStringLiteral("codigo_empresa"), QString(), 2)
                     .isValid())
        << "a null value";
    EXPECT_FALSE(session::BuscaValor(QStringLiteral("kestu_fis.empresa"), QStringLiteral("cidade"),
                                     QStringLiteral("codigo_empresa"), QString(), 77)
                     .isValid())
        << "no row";
    // The key travels as a bound parameter, never as SQL text.
    EXPECT_FALSE(session::BuscaValor(QStringLiteral("kestu_fis.empresa"), QStringLiteral("cidade"),
                                     QStringLiteral("razao_social"), QString(),
                                     QStringLiteral("x' or '1'='1"))
                     .isValid());

    DataModule_Library->SetEmpresa(2);
    const QVariant company = session::EmpresaAtual();
    EXPECT_EQ(company.typeId(), QMetaType::Int);
    EXPECT_EQ(company.toInt(), 2);

    // Two minutes of difference are allowed, so the test does not depend on the two clocks
    // agreeing exactly.
    const QDateTime server = session::DataHoraServidor();
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_P(SessionTest, ConnectingByItselfEnablesRoleNlsAndDefaultCompany) {
    QFile ini(settingsDir.filePath(QStringLiteral("kestu.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral(
                  "[connection]\nserver_name=%1\n[role]\nname=KESTU_USER\npassword=NOTUSEDONPOSTGRESQL\n")
                  .arg(host->url())
                  .toUtf8());
    ini.close();
    // Loading refuses a settings file that holds a password and can be read by other users.
    ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner); // it holds a password
    qputenv("KESTU_SETTINGS", ini.fileName().toUtf8());

    const struct {
        const char* defaultCompany; // null: the line is missing
        int company;
    } cases[] = {{"4", 4}, {nullptr, 1}, {"abc", 1}};
    for (const auto& c : cases) {
        library::LibExit();
        library::load(); // the module takes the stored connection from the settings
        db::Database& db = DataModule_Library->Database1;
        EXPECT_EQ(db.paramValue(QStringLiteral("SERVER NAME")), host->url());
        EXPECT_EQ(db.paramValue(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("1"));
        // Removes the line the module supplied and adds the case's own, or none. This has to
        // happen before EmpresaAtual is called, because that is where the module connects and
        // takes the company: "4" gives 4, while a missing line and "abc" both give 1.
        QStringList params = db.params();
        params.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("DEFAULT COMPANY=")); });
        if (c.defaultCompany)
            params << QStringLiteral("DEFAULT COMPANY=") + QString::fromLatin1(c.defaultCompany);
        db.setParams(params);

        EXPECT_EQ(session::EmpresaAtual().toInt(), c.company)
            << (c.defaultCompany ? c.defaultCompany : "missing");
        // The module is working on a connection it opened itself; no DBSync took place in this
        // test, so there is no host handle to be attached to.
        EXPECT_FALSE(db.isAttached());
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql(GetParam() == Backend::Sqlite
                     ? QStringLiteral("select kestu_date_text('2026-12-05') as D")
                     : QStringLiteral("select kestu.date_text(date '2026-12-05') as D, current_user as U"));
        q.open();
        EXPECT_EQ(q.fieldByName(QStringLiteral("D")).asString(), QStringLiteral("05/12/2026"));
        if (GetParam() == Backend::Postgres) {
            // current_user follows the enabled role and not the login, so this shows that the role
            // from the settings is in force. It is named in capitals there and reported in lower
            // case.
            EXPECT_EQ(q.fieldByName(QStringLiteral("U")).asString(), QStringLiteral("kestu_user"));
        }
    }
}

// A login that is not a member of the role cannot enable it, and the message says what to grant.
TEST_P(SessionTest, ALoginOutsideTheRoleIsToldWhatToGrant) {
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "SQLite has no roles";
    const QString login = QStringLiteral("kestu_outsider_%1").arg(QCoreApplication::applicationPid());
    host->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'outsider-pw'").arg(login));
    // The cluster admits a login with its password over TCP (the socket takes only its owner).
    const QUrl local(host->url());
    const QString server = QStringLiteral("postgresql://127.0.0.1:%1%2")
                               .arg(QUrlQuery(local).queryItemValue(QStringLiteral("port")), local.path());
    QFile ini(settingsDir.filePath(QStringLiteral("kestu.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // No role is named here, so the default KESTU_USER applies, and this login is not a member of
    // it.
    ini.write(QStringLiteral("[connection]\nserver_name=%1\nuser_name=%2\npassword=outsider-pw\n")
                  .arg(server, login)
                  .toUtf8());
    ini.close();
    ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("KESTU_SETTINGS", ini.fileName().toUtf8());
    QString message;
    // The failure may reach the application's handler or be thrown to the caller, so both ways
    // write to the same variable. The handler captures that local by reference and must be removed
    // before the test returns.
    ui::Application::instance().setExceptionHandler(
        [&](const std::exception& e) { message = QString::fromUtf8(e.what()); });
    library::LibExit();
    library::load();
    try {
        session::EmpresaAtual();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    ui::Application::instance().setExceptionHandler(nullptr);
    library::LibExit();
    host->exec(QStringLiteral("DROP ROLE %1").arg(login));
    EXPECT_TRUE(message.contains(QStringLiteral("permission denied to set role \"kestu_user\"")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("GRANT kestu_user TO <login>"))) << message.toStdString();
}

TEST_P(SessionTest, TranslationFileIsOptional) {
    QTemporaryDir folder;
    // The folder is a static setting, not part of one module, so it survives LibExit and has to be
    // set before load() for the new module to use it.
    session::TDataModule_Library::setTranslationFolder(folder.path());

    library::LibExit();
    library::load();
    EXPECT_FALSE(DataModule_Library->cxLocalizer.isActive()) << "no file: built-in texts";

    QFile file(folder.filePath(QStringLiteral("traducaodevexpress.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Languages]\nNames=English, Portugues\n[Portugues]\nsdxGridNoDataInfo=<Sem dados>\n");
    file.close();
    library::LibExit();
    library::load();
    EXPECT_TRUE(DataModule_Library->cxLocalizer.isActive());
    // The second argument is the built-in text, returned when no translation is found. Getting the
    // other text proves that it came from the file.
    EXPECT_EQ(DataModule_Library->cxLocalizer.text(QStringLiteral("sdxGridNoDataInfo"),
                                                   QStringLiteral("<No data>")),
              QStringLiteral("<Sem dados>"));

    // An unreadable file is reported and the module is created all the same.
    QFile::remove(file.fileName());
    // A folder under the file's name cannot be opened as a file by any user, root included,
    // whereas taking away read permission would not stop root.
    QDir(folder.path()).mkdir(QStringLiteral("traducaodevexpress.ini"));
    QString reported;
    library::LibExit();
    ui::Application::instance().setExceptionHandler(
        [&](const std::exception& e) { reported = QString::fromUtf8(e.what()); });
    library::load();
    ui::Application::instance().setExceptionHandler(nullptr);
    EXPECT_TRUE(reported.contains(QStringLiteral("traducaodevexpress.ini"))) << reported.toStdString();
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_FALSE(DataModule_Library->cxLocalizer.isActive());
    // The setting outlives this test, while the temporary folder is deleted at its end, so it is
    // cleared for the tests that follow.
    session::TDataModule_Library::setTranslationFolder(QString());
}

// Runs every test above once for each backend, which GetParam() returns. Those that depend on
// roles, server sessions or a pooler skip themselves on SQLite.
KESTU_ON_BOTH_BACKENDS(SessionTest);

} // namespace
