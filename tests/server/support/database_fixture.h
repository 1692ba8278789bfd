// A test that runs once on SQLite and once on PostgreSQL: each run gets a
// fresh database of its kind and starts servers on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/server_process.h"

namespace nuv::testing {

class ServerOnDatabase : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override;

    // A server on this test's database.
    std::unique_ptr<ServerProcess> StartServer(std::vector<std::string> arguments = {});

    std::string database;  // the --database value
};

// Names the parameter in the test's name: ".../sqlite" or ".../postgresql".
std::string DatabaseName(const ::testing::TestParamInfo<std::string>& info);

#define NUV_ON_BOTH_DATABASES(suite) \
    INSTANTIATE_TEST_SUITE_P(Databases, suite, ::testing::Values("sqlite", "postgresql"), ::nuv::testing::DatabaseName)

}  // namespace nuv::testing
