/*
 * Base fixture for tests that need the contracts registered. SetUp clears what an earlier test may
 * have left and restores the default namespaces before the units register, while TearDown undoes
 * it. The lookups throw with the missing name, so a misspelt one fails its test at once.
 */
#pragma once

// Loads the integration units into fresh registries for each test, as the library's load
// does, and unloads them afterwards.

#include "integration/ContractNamespaces.h"
#include "integration/IntegrationUnits.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

#include <gtest/gtest.h>

namespace kestu::integration::test {

class ContractsTest : public ::testing::Test {
protected:
    void SetUp() override {
        soap::clearRegistries();
        setContractNamespaces(ContractNamespaces());
        initializeUnits();
    }
    void TearDown() override {
        finalizeUnits();
        soap::clearRegistries();
        setContractNamespaces(ContractNamespaces());
    }

    static const soap::InterfaceInfo& iface(const char* name) {
        const soap::InterfaceInfo* i = soap::InvokableRegistry::instance().find(QString::fromLatin1(name));
        if (!i)
            throw std::runtime_error(std::string("interface not registered: ") + name);
        return *i;
    }

    // Use the reference within the test only, as TearDown clears the registry it was found in.
    static const soap::RemotableType& type(const char* unit, const char* name) {
        const soap::RemotableType* t = soap::RemotableTypeRegistry::instance().find(
            QString::fromLatin1(unit), QString::fromLatin1(name));
        if (!t)
            throw std::runtime_error(std::string("type not registered: ") + unit + "." + name);
        return *t;
    }
};

} // namespace kestu::integration::test
