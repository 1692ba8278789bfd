// The score table in PostgreSQL, for several servers behind one address: they
// share the database and keep nothing of their own that an answer depends on.
#pragma once

#include <memory>
#include <string>

#include "server/score_store.h"

namespace nuv::server {

// Connects with a libpq connection URI and creates or upgrades the schema.
std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& uri, const StoreLimits& limits);

}  // namespace nuv::server
