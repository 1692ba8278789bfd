// nuv-server's command line: pure, strings in and a plain record out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/forwarded_client.h"

namespace nuv::server {

// A game as the table's entries name it: the recording's id and the game's
// number in it, or every game of the recording when no number is given.
struct GameId {
    std::int64_t recording = 0;
    std::optional<int> game;
    friend bool operator==(const GameId&, const GameId&) = default;
};

// "R" or "R:K", each a whole number from 1.
std::optional<GameId> ParseGameId(std::string_view text);

struct ServerOptions {
    bool help = false;
    bool version = false;
    std::string host = "127.0.0.1";
    std::uint16_t port = 8080;
    // Empty: the default file in the user's data folder.
    std::string database;
    // Empty: the installed page.
    std::string web;
    int workers = 0;  // 0: one per core
    // Proxies whose X-Forwarded-For names the client; empty: none is trusted.
    std::vector<ProxyRange> trustedProxies;
    // Beyond the interface's options: the replay queue's length (0: eight per
    // worker), submissions per minute per client (0: no limit), the seconds a
    // client has for a request's header and again for its body, and the
    // connections open at once.
    int queue = 0;
    int rate = 30;
    int timeoutSeconds = 10;
    int connections = 1024;          // open at once
    int connectionsPerAddress = 64;  // open at once from one client address
    // The server's own limits on its database: seconds for each statement
    // (and for a wait for a free connection or SQLite's write lock), seconds
    // for PostgreSQL's connect, and the connections (0: two per core, from 4
    // to 32).
    int dbTimeoutSeconds = 5;
    int dbConnectSeconds = 5;
    int dbConnections = 0;

    // The bytes of recordings one client address may store a day, in KiB (0: no bound).
    int storagePerDayKiB = 16 * 1024;
    // The operator's commands: when any is given, the program runs them
    // against the database and ends, and serves nothing.
    std::vector<GameId> removeGames;
    std::vector<std::string> barNames;
    bool OperatorCommands() const { return !removeGames.empty() || !barNames.empty(); }
    // Other sites whose pages may send games and read the answers, each as
    // CanonicalOrigin gives it; empty: none.
    std::vector<std::string> allowedOrigins;
    // The live streams' bounds: games on the server and from one address,
    // watchers on the server, of one game and from one address, and the
    // seconds a game stays live after its player's stream broke.
    int liveGames = 256;
    int livePerAddress = 4;
    int watchers = 4096;
    int watchersPerGame = 1024;
    int watchersPerAddress = 16;
    int liveGraceSeconds = 60;
};

struct ServerOptionsError {
    std::string message;
};

std::variant<ServerOptions, ServerOptionsError> ParseServerOptions(std::span<const std::string_view> args);

// "sqlite:" and the scores file in the user's data folder: $XDG_DATA_HOME/nuv,
// else ~/.local/share/nuv.
std::string DefaultDatabase(const char* dataHome, const char* home);

// The usage, a line or two for each option, for standard output.
std::string ServerHelpText();

// The folders that an explicit --database sqlite:PATH and --web name must
// exist before the server starts (only the default database's folder is
// made): the fault, one line without the program's name, or nothing.
std::optional<std::string> CheckStartFolders(const ServerOptions& options, bool databaseGiven);

}  // namespace nuv::server
