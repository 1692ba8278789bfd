#include "server/score_store.h"

#include <algorithm>
#include <thread>

#include "server/postgres_store.h"
#include "server/sqlite_store.h"

namespace nuv::server {

std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& url) {
    constexpr std::string_view kSqlite = "sqlite:";
    // Enough connections that the workers and the connections' threads seldom wait.
    const int connections = static_cast<int>(std::max(4U, std::min(32U, 2 * std::thread::hardware_concurrency())));
    if (url.starts_with(kSqlite)) {
        const std::string path = url.substr(kSqlite.size());
        if (path.empty()) throw std::runtime_error("the database \"sqlite:\" names no file");
        return OpenSqliteStore(path, connections);
    }
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
        return OpenPostgresStore(url, connections);
    }
    throw std::runtime_error("the database must be sqlite:PATH or a postgresql:// URI");
}

}  // namespace nuv::server
