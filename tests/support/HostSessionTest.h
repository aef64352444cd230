#pragma once

// A test on both backends (KESTU_ON_BOTH_BACKENDS) over a fresh host database, with the host's
// session prepared for company 1 and attached as the library's database "Data_Base".

#include "support/AttachedSession.h"
#include "support/TestDatabase.h"

#include <memory>
#include <optional>

namespace kestu::test {

class HostSessionTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        host = std::make_unique<TestDatabase>(GetParam());
        session.emplace(host->url());
    }

    std::unique_ptr<TestDatabase> host;
    std::optional<AttachedSession> session;
};

} // namespace kestu::test
