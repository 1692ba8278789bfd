#include "server/server_options.h"

#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "base/command_line_reader.h"
#include "base/message_text.h"
#include "server/player_name.h"
#include "server/request_origin.h"

namespace nuv::server {

namespace {

constexpr int kMostOfANumber = 100'000;

bool StoreHelp(ServerOptions& options, std::string_view) { return options.help = true; }
bool StoreVersion(ServerOptions& options, std::string_view) { return options.version = true; }

// HOST:PORT, the host perhaps in brackets ("[::1]:8080"), the port 0 to 65535.
bool StoreListen(ServerOptions& options, std::string_view value) {
    const std::size_t colon = value.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view host = value.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const auto port = WholeNumber<std::uint16_t>(value.substr(colon + 1), 0, std::numeric_limits<std::uint16_t>::max());
    if (!port) return false;
    options.host = std::string(host);
    options.port = *port;
    return true;
}

bool StoreText(std::string& field, std::string_view value) {
    if (value.empty()) return false;
    field = std::string(value);
    return true;
}

bool StoreDatabase(ServerOptions& options, std::string_view value) { return StoreText(options.database, value); }
bool StoreWeb(ServerOptions& options, std::string_view value) { return StoreText(options.web, value); }
// Each --trusted-proxy adds to the ones before it.
bool StoreProxy(ServerOptions& options, std::string_view value) {
    return AddProxyRanges(options.trustedProxies, value);
}

bool StoreNumber(int& field, std::string_view value, int low) {
    const std::optional<int> number = WholeNumber(value, low, kMostOfANumber);
    if (number) field = *number;
    return number.has_value();
}

bool StoreWorkers(ServerOptions& options, std::string_view value) { return StoreNumber(options.workers, value, 1); }
bool StoreQueue(ServerOptions& options, std::string_view value) { return StoreNumber(options.queue, value, 1); }
bool StoreRate(ServerOptions& options, std::string_view value) { return StoreNumber(options.rate, value, 0); }
bool StoreTimeout(ServerOptions& options, std::string_view value) {
    return StoreNumber(options.timeoutSeconds, value, 1);
}
bool StoreConnections(ServerOptions& options, std::string_view value) {
    return StoreNumber(options.connections, value, 1);
}

bool StoreStoragePerDay(ServerOptions& options, std::string_view value) {
    return StoreNumber(options.storagePerDayKiB, value, 0);
}
// Each --remove-game and --bar-name adds to the ones before.
bool StoreRemoveGame(ServerOptions& options, std::string_view value) {
    const std::optional<GameId> id = ParseGameId(value);
    if (id) options.removeGames.push_back(*id);
    return id.has_value();
}
bool StoreBarName(ServerOptions& options, std::string_view value) {
    // Barred as the table keeps names: after the same mapping a submission's name gets.
    PlayerNameCheck checked = CheckPlayerName(value);
    if (!checked.refusal.empty()) return false;
    options.barNames.push_back(std::move(checked.kept));
    return true;
}
// Each --allow-origin adds to the ones before.
bool StoreAllowOrigin(ServerOptions& options, std::string_view value) {
    const std::optional<std::string> origin = CanonicalOrigin(value);
    if (origin) options.allowedOrigins.push_back(*origin);
    return origin.has_value();
}
bool StorePerAddress(ServerOptions& options, std::string_view value) {
    return StoreNumber(options.connectionsPerAddress, value, 1);
}
bool StoreDbTimeout(ServerOptions& options, std::string_view value) {
    return StoreNumber(options.dbTimeoutSeconds, value, 1);
}
// libpq takes a connect_timeout under 2 s as 2 s.
bool StoreDbConnectTimeout(ServerOptions& options, std::string_view value) {
    return StoreNumber(options.dbConnectSeconds, value, 2);
}
bool StoreDbConnections(ServerOptions& options, std::string_view value) {
    return StoreNumber(options.dbConnections, value, 1);
}

bool StoreLiveGames(ServerOptions& options, std::string_view value) { return StoreNumber(options.liveGames, value, 1); }
bool StoreLivePerAddress(ServerOptions& options, std::string_view value) {
    return StoreNumber(options.livePerAddress, value, 1);
}
bool StoreWatchers(ServerOptions& options, std::string_view value) { return StoreNumber(options.watchers, value, 1); }
bool StoreWatchersPerGame(ServerOptions& options, std::string_view value) {
    return StoreNumber(options.watchersPerGame, value, 1);
}
bool StoreWatchersPerAddress(ServerOptions& options, std::string_view value) {
    return StoreNumber(options.watchersPerAddress, value, 1);
}
bool StoreLiveGrace(ServerOptions& options, std::string_view value) {
    return StoreNumber(options.liveGraceSeconds, value, 1);
}

struct ServerOption : OptionSpec {
    bool (*store)(ServerOptions& options, std::string_view value);
    std::string_view help;  // its lines in --help; a '\n' starts the next
};

constexpr ServerOption kOptions[] = {
    {{'h', "help", "", ""}, StoreHelp, "show this help and exit"},
    {{'V', "version", "", ""}, StoreVersion, "show the version and build details, and exit"},
    {{'\0', "listen", "HOST:PORT", "HOST:PORT with a port from 0 to 65535"},
     StoreListen,
     "where to listen (default 127.0.0.1:8080; port 0\ntakes a free one)"},
    {{'\0', "database", "URL", "sqlite:PATH or a postgresql:// URI"},
     StoreDatabase,
     "sqlite:PATH or a postgresql:// URI (default:\nsqlite: and scores.sqlite in the user's data\nfolder)"},
    {{'\0', "web", "DIR", "a folder"}, StoreWeb, "the built page's folder, served at / (default: the\ninstalled page)"},
    {{'\0', "workers", "N", "a whole number from 1 to 100000"},
     StoreWorkers,
     "replays side by side (default: one per core)"},
    {{'\0', "trusted-proxy", "ADDR", "addresses or CIDR ranges, comma-separated"},
     StoreProxy,
     "proxies whose X-Forwarded-For names the client:\naddresses or CIDR ranges, comma-separated;\nrepeatable"},
    {{'\0', "queue", "N", "a whole number from 1 to 100000"},
     StoreQueue,
     "submissions waiting for a worker (default 8 per\nworker)"},
    {{'\0', "rate", "N", "a whole number from 0 to 100000"},
     StoreRate,
     "submissions per minute per client (default 30;\n0: any)"},
    {{'\0', "timeout", "S", "a whole number from 1 to 100000"},
     StoreTimeout,
     "seconds for a request's header, and again for its\nbody (default 10)"},
    {{'\0', "connections", "N", "a whole number from 1 to 100000"},
     StoreConnections,
     "connections open at once (default 1024)"},
    {{'\0', "storage-per-day", "KIB", "a whole number from 0 to 100000"},
     StoreStoragePerDay,
     "KiB of recordings one client address may store a\nday, UTC (default 16384; 0: any)"},
    {{'\0', "remove-game", "ID", "R or R:K, the recording's id and the game's number"},
     StoreRemoveGame,
     "remove game K of recording R (R:K), or every game\nof R, from the database, and exit; repeatable"},
    {{'\0', "bar-name", "NAME", "a player's name"},
     StoreBarName,
     "bar the name from the table: no more submissions,\nits games hidden; then exit; repeatable"},
    {{'\0', "allow-origin", "ORIGIN", "an origin such as https://example.org"},
     StoreAllowOrigin,
     "another site whose pages may send games and\nread the answers (https://HOST[:PORT]);\nrepeatable"},
    {{'\0', "per-address", "N", "a whole number from 1 to 100000"},
     StorePerAddress,
     "connections open at once from one client address\n(default 64; a trusted proxy's are not counted)"},
    {{'\0', "db-timeout", "S", "a whole number from 1 to 100000"},
     StoreDbTimeout,
     "seconds the database has for each statement, and\na call for a free connection (default 5)"},
    {{'\0', "db-connect", "S", "a whole number from 2 to 100000"},
     StoreDbConnectTimeout,
     "seconds PostgreSQL has to take a connection\n(default 5, unless the URI sets connect_timeout)"},
    {{'\0', "db-connections", "N", "a whole number from 1 to 100000"},
     StoreDbConnections,
     "connections to the database, each with a thread\nof its own (default two per core, 4 to 32)"},
    {{'\0', "live-games", "N", "a whole number from 1 to 100000"},
     StoreLiveGames,
     "live games on this server at once (default 256)"},
    {{'\0', "live-per-address", "N", "a whole number from 1 to 100000"},
     StoreLivePerAddress,
     "live games from one client address (default 4)"},
    {{'\0', "watchers", "N", "a whole number from 1 to 100000"},
     StoreWatchers,
     "watchers on this server at once (default 4096)"},
    {{'\0', "watchers-per-game", "N", "a whole number from 1 to 100000"},
     StoreWatchersPerGame,
     "watchers of one game on this server (default\n1024)"},
    {{'\0', "watch-per-address", "N", "a whole number from 1 to 100000"},
     StoreWatchersPerAddress,
     "watchers from one client address (default 16)"},
    {{'\0', "live-grace", "S", "a whole number from 1 to 100000"},
     StoreLiveGrace,
     "seconds a live game waits for its player to\nresume a broken stream (default 60)"},
};

}  // namespace

std::string ServerHelpText() {
    std::vector<std::pair<std::string, std::string_view>> rows;
    for (const ServerOption& option : kOptions) rows.emplace_back(OptionHelpLeft(option), option.help);
    return "Usage: nuv-server [OPTION]...\n"
           "Keeps one table of NUV scores, each proved by replaying its recording, and\n"
           "serves the web page beside it.\n"
           "\n" +
           HelpColumns(rows) +
           "\n"
           "SIGTERM or SIGINT finishes the requests in flight and exits 0.\n"
           "See nuv-server(8).\n";
}

std::variant<ServerOptions, ServerOptionsError> ParseServerOptions(std::span<const std::string_view> args) {
    ServerOptions options;
    const std::span<const ServerOption> table = kOptions;
    const OptionReading reading{
        .findLong = [&](std::string_view name) -> const OptionSpec* { return FindOptionRow(table, name); },
        .findShort = [&](char name) -> const OptionSpec* { return FindOptionRow(table, name); },
        .store = [&](const OptionSpec& spec,
                     std::string_view value) { return static_cast<const ServerOption&>(spec).store(options, value); },
        .operand = [](std::string_view argument) -> std::optional<std::string> {
            return "unexpected argument " + QuotedToken(argument) + " (nuv-server takes options only)";
        },
    };
    if (std::optional<std::string> fault = ReadArguments(args, reading)) return ServerOptionsError{*fault};
    return options;
}

std::optional<GameId> ParseGameId(std::string_view text) {
    constexpr std::int64_t kMostIds = std::numeric_limits<std::int64_t>::max();
    const std::size_t colon = text.find(':');
    GameId id;
    const auto recording = WholeNumber<std::int64_t>(text.substr(0, colon), 1, kMostIds);
    if (!recording) return std::nullopt;
    id.recording = *recording;
    if (colon != std::string_view::npos) {
        id.game = WholeNumber<int>(text.substr(colon + 1), 1, std::numeric_limits<int>::max());
        if (!id.game) return std::nullopt;
    }
    return id;
}

// Either pointer may be null, as getenv returns for an unset variable. A data home that is not an
// absolute path is ignored in favour of the home folder; with neither, the result is
// "sqlite:./scores.sqlite".
std::string DefaultDatabase(const char* dataHome, const char* home) {
    std::string folder;
    if (dataHome && *dataHome == '/') {
        folder = std::string(dataHome) + "/nuv";
    } else if (home && *home) {
        folder = std::string(home) + "/.local/share/nuv";
    } else {
        folder = ".";
    }
    return "sqlite:" + folder + "/scores.sqlite";
}

namespace {

// A path in a start's message: escaped, and whole, as the operator needs it.
std::string QuotedPath(std::string_view path) { return "'" + EscapeText(path) + "'"; }

// Why `folder` is no folder to use, or nothing.
std::optional<std::string> NoFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return std::nullopt;
    const bool there = std::filesystem::exists(folder, error);
    return QuotedPath(folder.string()) + (there ? " is not a folder" : " does not exist");
}

}  // namespace

std::optional<std::string> CheckStartFolders(const ServerOptions& options, bool databaseGiven) {
    constexpr std::string_view kSqlite = "sqlite:";
    if (databaseGiven && options.database.starts_with(kSqlite)) {
        const std::filesystem::path folder =
            std::filesystem::path(options.database.substr(kSqlite.size())).parent_path();
        if (!folder.empty()) {
            if (auto why = NoFolder(folder)) {
                return "cannot open the database " + QuotedPath(options.database) + ": its folder " + *why;
            }
        }
    }
    if (!options.web.empty()) {
        if (auto why = NoFolder(options.web)) return "the page's folder " + *why;
    }
    return std::nullopt;
}

}  // namespace nuv::server
