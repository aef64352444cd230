/*
 * Exercises the query class on each backend, from binding and typed reading to errors, row counts,
 * fault injection and deferred running. The fixture connects a named database to a fresh host
 * database, and the query under test reaches it by that name alone. Rows are mostly prepared and
 * counted through the host object, so a result does not rest only on the query being tested. A
 * test often reuses the one query with a new text, which also shows that a failed statement does
 * not spoil the next.
 */
#include "platform/db/Query.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SessionRegistry.h"
#include "support/FieldKinds.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kestu;
using db::FieldType;
using test::Backend;
using test::TestDatabase;

namespace {

// A named database connected by itself to a fresh host database.
class QueryTest : public ::testing::TestWithParam<Backend> {
protected:
    // A new host database is made for each test, so rows, tables and counts never carry over from
    // another test.
    void SetUp() override {
        host = std::make_unique<TestDatabase>(GetParam());
        database.setDatabaseName(QStringLiteral("Test_Base"));
        database.setParams({QStringLiteral("SERVER NAME=") + host->url()});
        // The name is spelled in another case than the one registered above; the tests work only
        // if the lookup ignores case.
        query.setDatabaseName(QStringLiteral("TEST_BASE"));
    }

    // Members are destroyed in reverse order, so the query goes before the database it names, and
    // both go before the host database they are connected to.
    std::unique_ptr<TestDatabase> host;
    db::Database database;
    db::Query query;
};

TEST_P(QueryTest, BindsEveryParameterTypeAndDeliversTypedFields) {
    // The list's lines form one statement. The parameter :s stands in it twice and is bound once,
    // so S and S2 together show that one binding fills both places.
    query.setSql(QStringList{QStringLiteral("select :f as F, :i as I, :d as D, :dt as DT,"),
                             QStringLiteral("       :s as S, :n as N, :s || '!' as S2")});
    query.bindFloat(QStringLiteral("f"), 2.5);
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so it survives only if
    // binding and reading both keep 64 bits. The name is bound as "I" for :i, which needs matching
    // without regard to case.
    query.bindInteger(QStringLiteral("I"), 4000000000LL);
    query.bindDate(QStringLiteral("d"), QDate(2026, 12, 15));
    query.bindDateTime(QStringLiteral("dt"), QDateTime(QDate(2026, 12, 15), QTime(3, 4, 5)));
    query.bindString(QStringLiteral("s"), QStringLiteral("São João"));
    query.bindNull(QStringLiteral("n"));
    query.open();
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.fieldByName(QStringLiteral("f")).type(), FieldType::Float);
    EXPECT_DOUBLE_EQ(query.fieldByName(QStringLiteral("F")).asFloat(), 2.5);
    EXPECT_EQ(query.fieldByName(QStringLiteral("i")).type(), FieldType::Integer);
    EXPECT_EQ(query.fieldByName(QStringLiteral("i")).asInteger(), 4000000000LL);
    EXPECT_EQ(query.fieldByName(QStringLiteral("d")).type(), FieldType::Date);
    EXPECT_EQ(query.fieldByName(QStringLiteral("d")).asDate(), QDate(2026, 12, 15));
    EXPECT_EQ(query.fieldByName(QStringLiteral("dt")).type(), FieldType::DateTime);
    EXPECT_EQ(query.fieldByName(QStringLiteral("dt")).asDateTime(),
              QDateTime(QDate(2026, 12, 15), QTime(3, 4, 5)));
    EXPECT_EQ(query.fieldByName(QStringLiteral("s")).type(), FieldType::String);
    EXPECT_EQ(query.fieldByName(QStringLiteral("s2")).asString(), QStringLiteral("São João!"));
    EXPECT_TRUE(query.fieldByName(QStringLiteral("n")).isNull());
    // A null is told by isNull and also by an invalid QVariant, not by an empty string or a zero.
    EXPECT_FALSE(query.fieldByName(QStringLiteral("n")).value().isValid());
    // Positions count from zero: F, I, D, DT, S, so 4 is S.
    EXPECT_EQ(query.field(4).asString(), QStringLiteral("São João"));
    // Names keep the case the database gives them; display names follow labels.
    EXPECT_EQ(query.fieldByName(QStringLiteral("s2")).name().toUpper(), QStringLiteral("S2"));
    query.setDisplayLabel(QStringLiteral("S2"), QStringLiteral("Texto"));
    EXPECT_EQ(query.fieldByName(QStringLiteral("s2")).displayName(), QStringLiteral("Texto"));
    EXPECT_THROW(query.fieldByName(QStringLiteral("missing")), db::DatabaseError);
}

TEST_P(QueryTest, EachColumnTypeHasItsKindOnARowOfValuesAndOfNulls) {
    host->exec(test::kindsTableScript());
    query.setSql(QStringLiteral("select * from tipos where ordem < 3 order by ordem"));
    query.open();
    // Row 1 holds values and row 2 nulls, and both must report the same kinds: the kind has to
    // come from the column, since a null has no value to judge by.
    for (int row = 1; row <= 2; ++row, query.next()) {
        for (const test::KindColumn& c : test::kindColumns) {
            SCOPED_TRACE(std::string(c.type) + (row == 1 ? " value" : " null"));
            EXPECT_EQ(query.fieldByName(QString::fromLatin1(c.name)).kind(), c.kind);
        }
    }
    const auto field = [&](const char* name) {
        return query.fieldByName(QString::fromLatin1(name));
    };
    // The loop has stepped past both rows, so the cursor must return to the row of values before
    // single fields are read.
    query.first();
    EXPECT_EQ(field("ativo").asInteger(), 1);
    EXPECT_EQ(field("ativo").type(), FieldType::Integer);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; a trip through one would give
    // 9007199254740992 and fail here.
    EXPECT_EQ(field("grande").asInteger(), 9007199254740993LL);
    // Money is a number, whatever form the server writes it in.
    EXPECT_EQ(field("preco").type(), FieldType::Float);
    EXPECT_DOUBLE_EQ(field("preco").asFloat(), -1234.5);
    EXPECT_EQ(field("hora").asString(), QStringLiteral("06:30:00"));

    // A column of an expression: SQLite has no declared type for it and goes by the value, which is
    // a 64-bit integer there as count is on PostgreSQL.
    query.setSql(QStringLiteral("select count(*) as n from tipos"));
    query.open();
    EXPECT_EQ(query.field(0).kind(), db::FieldKind::LargeInt);
}

TEST_P(QueryTest, WalksRowsAndGoesBackToTheFirst) {
    host->exec(QStringLiteral(
        "insert into kestu_fis.empresa (codigo_empresa, razao_social) values (1, 'A');"
        "insert into kestu_fis.empresa (codigo_empresa, razao_social) values (2, 'B');"
        "insert into kestu_fis.empresa (codigo_empresa, razao_social, cidade) values (3, 'C', 'X');"));
    query.setSql(QStringLiteral("select codigo_empresa, razao_social, cidade from kestu_fis.empresa where "
                                "codigo_empresa >= :min order by 1"));
    // With :min at 2, row A is left out. B has no cidade and is seen as "B-", while C has "X" and
    // is seen as "CX".
    query.bindInteger(QStringLiteral("min"), 2);
    query.open();
    QStringList seen;
    for (; !query.eof(); query.next())
        seen << query.field(1).asString() +
                    (query.field(2).isNull() ? QStringLiteral("-") : query.field(2).asString());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("B-"), QStringLiteral("CX")}));
    query.next(); // past the end stays at the end
    EXPECT_TRUE(query.eof());
    query.first();
    EXPECT_FALSE(query.eof());
    // Record numbers count from zero, and going back restores the data too: the first row is again
    // company 2.
    EXPECT_EQ(query.recordNo(), 0);
    EXPECT_EQ(query.field(0).asInteger(), 2);
}

TEST_P(QueryTest, ReportsTheDatabasesOwnErrorAndMissingValues) {
    query.setSql(QStringLiteral("select * from kestu_pec.nao_existe"));
    try {
        query.open();
        FAIL() << "no error";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nao_existe"))) << e.what();
        // The error carries the statement's text, so a caller can report what failed without
        // keeping a copy.
        EXPECT_EQ(e.statement(), QStringLiteral("select * from kestu_pec.nao_existe"));
    }
    // A failed open leaves the query closed, with no half-open result to read.
    EXPECT_FALSE(query.isActive());

    query.setSql(QStringLiteral("select :unbound as x"));
    // With no value bound, opening has to fail rather than quietly send a null.
    query.clearParams();
    EXPECT_THROW(query.open(), db::DatabaseError);
}

// Callers tell failures apart by kind and by the database's own code, never by its words.
TEST_P(QueryTest, FailuresCarryTheirKindAndTheDatabasesCode) {
    using Kind = db::DatabaseErrorKind;
    const bool postgres = GetParam() == Backend::Postgres;
    query.setSql(
        QStringLiteral("create table kestu.chave (id varchar(10) primary key, nome varchar(10) not null)"));
    query.execSql();
    // Key 'a' has to exist before the cases run, because one of them inserts it again to break the
    // primary key.
    query.setSql(QStringLiteral("insert into kestu.chave values ('a', 'x')"));
    query.execSql();
    const struct {
        const char* sql;
        Kind kind;
        const char* postgresCode;
        const char* sqliteCode;
    } cases[] = {
        {"select * from kestu_pec.nao_existe", Kind::MissingObject, "42P01", "1"},
        {"select nao_existe from kestu.chave", Kind::MissingObject, "42703", "1"},
        {"select nao_existe(1)", Kind::MissingObject, "42883", "1"},
        {"insert into kestu.chave values ('a', 'y')", Kind::Constraint, "23505", "1555"},
        {"insert into kestu.chave values ('b', null)", Kind::Constraint, "23502", "1299"},
        {"select 1 frm kestu.chave", Kind::Other, "42601", "1"},
    };
    // Code "1" on SQLite goes with both MissingObject and Other, so there the code alone cannot
    // decide the kind. ADD_FAILURE, unlike FAIL, lets the remaining cases run after one goes
    // wrong.
    for (const auto& c : cases) {
        query.setSql(QString::fromLatin1(c.sql));
        try {
            query.execSql();
            ADD_FAILURE() << c.sql << ": no error";
        } catch (const db::DatabaseError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.sql << ": " << e.what();
            EXPECT_EQ(e.nativeCode(), QString::fromLatin1(postgres ? c.postgresCode : c.sqliteCode)) << c.sql;
        }
    }
    // Neither target should exist: nothing is expected to listen on that port, and the SQLite
    // folder is absent. The connect limit keeps the PostgreSQL case short.
    const QString unreachable = postgres ? QStringLiteral("postgresql://127.0.0.1:1/kestu?connect_timeout=2")
                                         : QStringLiteral("sqlite:/nonexistent/host.db");
    try {
        db::openConnection({unreachable, {}, {}, false});
        ADD_FAILURE() << "connected to " << unreachable.toStdString();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.kind(), Kind::Connection) << e.what();
    }
}

TEST_P(QueryTest, ExecRunsDataChangesAndCountsRows) {
    query.setSql(
        QStringLiteral("insert into kestu.config_kestu (id_config_kestu, chave) values (:id, :chave)"));
    // The text is set once and run three times; only the bound values change between runs.
    for (int id = 1; id <= 3; ++id) {
        query.bindInteger(QStringLiteral("id"), id);
        query.bindString(QStringLiteral("chave"), QStringLiteral("K%1").arg(id));
        query.execSql();
        // The count belongs to the latest run and does not add up: it is 1 each time, not 1, 2, 3.
        EXPECT_EQ(query.rowsAffected(), 1);
    }
    query.setSql(QStringLiteral("delete from kestu.config_kestu where id_config_kestu > 1"));
    query.execSql();
    // Of ids 1, 2 and 3, the condition takes 2 and 3, which leaves the single row counted below.
    EXPECT_EQ(query.rowsAffected(), 2);
    EXPECT_EQ(host->scalar(QStringLiteral("select count(*) from kestu.config_kestu")), QStringLiteral("1"));
}

TEST_P(QueryTest, FaultInjectorStopsTheStatementBeforeItRuns) {
    // The injector is static, so it is shared by all queries rather than set on this one. It sees
    // the SQL before the statement runs, and an exception thrown from it takes the place of the
    // database's own error.
    db::Query::setFaultInjector([](const QString& sql) {
        if (sql.contains(QStringLiteral("delete")))
            throw db::DatabaseError(QStringLiteral("injected"));
    });
    host->exec(QStringLiteral("insert into kestu.config_kestu (id_config_kestu, chave) values (1, 'a')"));
    query.setSql(QStringLiteral("delete from kestu.config_kestu"));
    EXPECT_THROW(query.execSql(), db::DatabaseError);
    // Must be cleared here, or later tests in the same process would fail on their own deletes.
    db::Query::setFaultInjector(nullptr);
    // The row is still there, which shows that the delete never reached the database.
    EXPECT_EQ(host->scalar(QStringLiteral("select count(*) from kestu.config_kestu")), QStringLiteral("1"));
}

TEST_P(QueryTest, RunOnFirstUseChecksTheStatementAtOpenAndRunsItAtTheFirstRead) {
    // Deferred running must not defer the check: the unknown table below is still reported by
    // open, not by the first read.
    query.setRunOnFirstUse(true);
    query.setSql(QStringLiteral("select * from kestu_pec.nao_existe"));
    EXPECT_THROW(query.open(), db::DatabaseError);
    EXPECT_FALSE(query.isActive());

    // Opened before the row is written, read after: the count includes it.
    query.setSql(QStringLiteral("select count(*) as N from kestu.config_kestu where chave = :chave"));
    query.bindString(QStringLiteral("chave"), QStringLiteral("a"));
    query.open();
    EXPECT_TRUE(query.isActive());
    host->exec(QStringLiteral("insert into kestu.config_kestu (id_config_kestu, chave) values (1, 'a')"));
    // Asking for eof is the first call that needs a row, so the statement runs here, after the
    // insert. Had open run it, the count would be 0.
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.fieldByName(QStringLiteral("n")).asInteger(), 1);
    // Going back to the first row must work in this mode as well and find the same count.
    query.first();
    EXPECT_EQ(query.fieldByName(QStringLiteral("n")).asInteger(), 1);
}

// TEST_P bodies run only for the parameter values that an instantiation supplies.
KESTU_ON_BOTH_BACKENDS(QueryTest);

} // namespace
