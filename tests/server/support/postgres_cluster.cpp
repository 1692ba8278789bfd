#include "support/postgres_cluster.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "support/file_text.h"
#include "support/server_process.h"

namespace nuv::testing {

namespace {

// Debian's layout: /usr/lib/postgresql/VERSION/bin, the newest one.
std::string PostgresBin() {
    std::string found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        const std::string bin = entry.path().string() + "/bin";
        if (std::filesystem::exists(bin + "/initdb") && bin > found) found = bin;
    }
    return found;
}

// Why the last Start gave no cluster, though PostgreSQL is installed.
std::string& StartProblem() {
    static std::string problem;
    return problem;
}

// The cluster's files belong to a user other than root, as PostgreSQL requires.
std::string ClusterUser() {
    if (geteuid() != 0) return "";
    return getpwnam("postgres") ? "postgres" : "nobody";
}

// The processes whose parent is `parent`, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // "PID (COMMAND) STATE PPID ...": the command may hold spaces and parentheses.
        // A process may end while it is read: its file then fails the read
        // (ESRCH), which the stream library throws rather than reports.
        std::string stat;
        try {
            std::ifstream in(entry.path() / "stat");
            stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure&) {
            continue;
        }
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        if (fields >> state >> ppid && ppid == parent) children.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return children;
}

// The postmaster's process id: the first line of its postmaster.pid.
pid_t Postmaster(const std::string& folder) {
    std::ifstream in(folder + "/data/postmaster.pid");
    int pid = 0;
    in >> pid;
    return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

std::unique_ptr<PostgresCluster> PostgresCluster::Start(const std::string& name) {
    const std::string bin = PostgresBin();
    if (bin.empty()) return nullptr;
    const std::string folder = FreshFolder("pg_" + name);
    const std::string user = ClusterUser();
    if (!user.empty()) {
        const passwd* owner = getpwnam(user.c_str());
        if (!owner || chown(folder.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
            StartProblem() = "cannot give " + folder + " to the user " + user;
            return nullptr;
        }
    }
    std::unique_ptr<PostgresCluster> cluster(new PostgresCluster(bin, folder, user));
    const int initdb = RunProgram({bin + "/initdb", "-N", "-A", "trust", "-U", "nuv", "-D", folder + "/data"}, user);
    if (initdb != 0) {
        StartProblem() = bin + "/initdb exited with " + std::to_string(initdb);
        return nullptr;
    }
    if (!cluster->StartServer()) {
        StartProblem() = "pg_ctl start failed; its log: " + ReadFileText(folder + "/log");
        return nullptr;
    }
    return cluster;
}

void PostgresCluster::SkipOrFail() {
    if (PostgresBin().empty()) {
        GTEST_SKIP() << "PostgreSQL is not installed here (no /usr/lib/postgresql/*/bin/initdb; "
                        "apt-get install postgresql runs these tests)";
    }
    FAIL() << "PostgreSQL is installed, but its cluster for the tests did not start: " << StartProblem();
}

PostgresCluster* PostgresCluster::Shared() {
    static std::unique_ptr<PostgresCluster> shared = Start("shared");
    return shared.get();
}

PostgresCluster::~PostgresCluster() {
    Resume();
    StopServer();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool PostgresCluster::StartServer() {
    return RunProgram({bin_ + "/pg_ctl", "-D", folder_ + "/data", "-l", folder_ + "/log", "-w", "-t", "120", "-o",
                       "-k " + folder_ + " -c listen_addresses= -F", "start"},
                      user_) == 0;
}

bool PostgresCluster::Pause() {
    const pid_t postmaster = Postmaster(folder_);
    if (postmaster == 0) return false;
    // The postmaster first, so that it starts no child while the others stop.
    if (kill(postmaster, SIGSTOP) != 0) return false;
    for (const pid_t child : ChildrenOf(postmaster)) kill(child, SIGSTOP);
    return true;
}

void PostgresCluster::Resume() {
    const pid_t postmaster = Postmaster(folder_);
    if (postmaster == 0) return;
    for (const pid_t child : ChildrenOf(postmaster)) kill(child, SIGCONT);
    kill(postmaster, SIGCONT);
}

std::vector<int> PostgresCluster::Processes() const {
    const pid_t postmaster = Postmaster(folder_);
    if (postmaster == 0) return {};
    std::vector<int> processes{postmaster};
    for (const pid_t child : ChildrenOf(postmaster)) processes.push_back(child);
    return processes;
}

bool PostgresCluster::StopServer() {
    return RunProgram({bin_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "fast", "-w", "stop"}, user_) == 0;
}

std::string PostgresCluster::NewDatabase(const std::string& name) {
    const std::string admin = "postgresql:///postgres?host=" + folder_ + "&user=nuv";
    PGconn* conn = PQconnectdb(admin.c_str());
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    // A database name cannot be a parameter; the tests' names are plain words.
    PGresult* created = PQexec(conn, ("CREATE DATABASE " + name).c_str());
    EXPECT_EQ(PQresultStatus(created), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(created);
    PQfinish(conn);
    return "postgresql:///" + name + "?host=" + folder_ + "&user=nuv";
}

}  // namespace nuv::testing
