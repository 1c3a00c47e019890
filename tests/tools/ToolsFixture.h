#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "appserver/DatabaseUrl.h"
#include "appserver/ScopedConnection.h"
#include "support/TestDatabase.h"

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A fresh demo database of the engine under test and an administrator's connection to it,
// through which the tools write as they do from the command line.
class ToolsFixture : public ::testing::TestWithParam<appserver::Engine> {
protected:
    void SetUp() override {
        if (GetParam() == appserver::Engine::Postgres && !TestDatabase::postgresAvailable())
            GTEST_SKIP() << "sin servidor PostgreSQL de prueba (DIZ_PG_HOST...)";
        database.emplace(TestDatabase::create(GetParam()));
        const auto server = TestDatabase::postgresServer();
        const bool postgres = GetParam() == appserver::Engine::Postgres;
        connection = std::make_unique<appserver::ScopedConnection>(
            appserver::DatabaseUrl::parse(database->url()),
            postgres ? server->adminUser : QString(), postgres ? server->adminPassword : QString());
    }
    void TearDown() override {
        connection.reset();
        database.reset();
    }

    int count(const QString& sql, const QVariantList& values = {}) {
        return database->value(sql, values).toInt();
    }

    std::optional<TestDatabase> database;
    std::unique_ptr<appserver::ScopedConnection> connection;
};

inline std::string engineName(const ::testing::TestParamInfo<appserver::Engine>& info) {
    return info.param == appserver::Engine::Sqlite ? "Sqlite" : "Postgres";
}

#define DIZ_TOOLS_ON_BOTH_ENGINES(Suite)                                                      \
    INSTANTIATE_TEST_SUITE_P(Sqlite, Suite, ::testing::Values(appserver::Engine::Sqlite),     \
                             engineName);                                                     \
    INSTANTIATE_TEST_SUITE_P(Postgres, Suite, ::testing::Values(appserver::Engine::Postgres), \
                             engineName)
