#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "TestDatabase.h"
#include "kit/SClientDataSet.h"
#include "kit/SDCOMConnection.h"

// One demo database per suite (the cases only read it, or restore what they change) and a
// fresh connection of the test user per case.
class DatabaseFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        database = std::make_unique<TestDatabase>(TestDatabase::sqlite());
    }
    static void TearDownTestSuite() { database.reset(); }
    void SetUp() override { connection.Attach(database->openSession()); }

    // A dataset of the named provider on the test connection.
    std::unique_ptr<kit::SClientDataSet> dataSet(const QString& provider, const QString& name) {
        auto result = std::make_unique<kit::SClientDataSet>(nullptr, name);
        result->SetProviderName(provider);
        result->SetRemoteServer(&connection);
        return result;
    }

    static inline std::unique_ptr<TestDatabase> database;
    kit::SDCOMConnection connection{nullptr, QStringLiteral("DCOMCnction")};
};
