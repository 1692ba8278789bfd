#include "support/database_fixture.h"

#include <cctype>

#include "support/postgres_cluster.h"

namespace nuv::testing {

namespace {

// The test's own name as a plain word, for its database and its folder.
std::string TestWord() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string word = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : word) c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    return word.substr(word.size() > 60 ? word.size() - 60 : 0);
}

}  // namespace

std::string DatabaseName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

void ServerOnDatabase::SetUp() {
    const std::string word = TestWord();
    if (GetParam() == "postgresql") {
        PostgresCluster* cluster = PostgresCluster::Shared();
        if (!cluster) return PostgresCluster::SkipOrFail();
        database = cluster->NewDatabase("t_" + word);
    } else {
        database = "sqlite:" + FreshFolder(word) + "/scores.sqlite";
    }
}

std::unique_ptr<ServerProcess> ServerOnDatabase::StartServer(std::vector<std::string> arguments) {
    // No rate limit unless a test asks for one: the tests all come from one address.
    arguments.insert(arguments.begin(), {"--database", database, "--rate", "0"});
    return std::make_unique<ServerProcess>(std::move(arguments));
}

}  // namespace nuv::testing
