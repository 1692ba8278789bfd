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
