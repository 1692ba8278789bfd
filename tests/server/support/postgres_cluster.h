// A throwaway PostgreSQL cluster for the tests: initdb into a temporary
// folder as an unprivileged user, listening only on a Unix socket in that
// folder, removed again at the end. Where PostgreSQL is not installed, there
// is none and the tests on it are skipped, saying so; where it is installed but
// the cluster does not start, they fail, saying why.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace nuv::testing {

class PostgresCluster {
public:
    // Nothing when PostgreSQL's programs are not installed or the cluster does not start.
    static std::unique_ptr<PostgresCluster> Start(const std::string& name);
    // For a test that got no cluster: marks it skipped where PostgreSQL is not
    // installed, failed (fatally, so that a fixture's test body does not run)
    // where the cluster did not start. The test returns after it.
    static void SkipOrFail();
    // The cluster of this test process, started on first use.
    static PostgresCluster* Shared();
    ~PostgresCluster();

    // A new empty database, as a URI for --database.
    std::string NewDatabase(const std::string& name);
    // Stops and starts the database server, for the tests of an outage.
    bool StopServer();
    bool StartServer();
    // Stops (SIGSTOP) the database server's processes, the postmaster and
    // each of its children, as a database that hangs: its sockets stay open
    // and nothing answers, not even its own timeouts. Resume (SIGCONT) lets
    // them go on; the cluster's end resumes them too.
    bool Pause();
    void Resume();
    // The database server's processes: the postmaster and its children.
    std::vector<int> Processes() const;

private:
    PostgresCluster(std::string bin, std::string folder, std::string user)
        : bin_(std::move(bin)), folder_(std::move(folder)), user_(std::move(user)) {}

    std::string bin_;
    std::string folder_;
    std::string user_;
};

}  // namespace nuv::testing
