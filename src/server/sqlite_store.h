// The score table in one SQLite file, the default: no set-up at all.
#pragma once

#include <memory>
#include <string>

#include "server/score_store.h"

namespace nuv::server {

// Opens or creates the file (and its folder) and creates or upgrades the
// schema; its connections serve the threads.
std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path, const StoreLimits& limits);

}  // namespace nuv::server
