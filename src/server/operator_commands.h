// The operator's hand on the table: games removed and names barred, as
// commands against the database that end without serving anything. Each one
// done is a line on the log, as the server writes its lines.
#pragma once

#include <ostream>

#include "server/score_store.h"
#include "server/server_options.h"

namespace nuv::server {

// Runs the options' commands, removals first, each in its own transaction:
// 0 when each did what it says, 1 when a game to remove was not there (the
// others are done all the same). StoreUnavailable goes to the caller.
int RunOperatorCommands(ScoreStore& store, const ServerOptions& options, std::ostream& log);

}  // namespace nuv::server
