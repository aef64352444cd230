#pragma once

// Windows over a query of a fresh host database, on each backend.

#include "platform/ui/GuiTest.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "support/TestDatabase.h"

namespace kestu::test {

class SqlWindowsTest : public GuiTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        host = std::make_unique<TestDatabase>(GetParam());
        // Three lots: typed columns, a text column holding a number and a word, and a row of nulls.
        host->exec(QStringLiteral(
            "create table lote (codigo integer, nome varchar(40), peso double precision, abate date,"
            " chegada timestamp, obs varchar(40));"
            "insert into lote values (1, 'Boi', 480.5, '2026-12-15', '2026-12-15 06:30:00', '12,5');"
            "insert into lote values (2, 'Vaca', 390.25, '2026-12-14', '2026-12-14 00:00:00', 'abc');"
            "insert into lote values (3, 'Novilha', null, null, null, null);"));
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=") + host->url()});
        query.setDatabaseName(QStringLiteral("Data_Base"));
    }
    void TearDown() override {
        db::Query::setFaultInjector(nullptr);
        query.close();
        database.close();
        GuiTest::TearDown();
    }

    std::unique_ptr<TestDatabase> host;
    db::Database database;
    db::Query query;
};

} // namespace kestu::test
