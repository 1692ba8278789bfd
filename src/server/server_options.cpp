/*
 * Turns the command line into a ServerOptions record, or into one error message at the first
 * argument that does not fit. The parser walks the arguments once, splits off a value written
 * after an equals sign or takes the next argument, and then checks it by the option's own rule. It
 * reads no environment and prints nothing: the caller passes in the variables that DefaultDatabase
 * needs and shows the usage text. Options left out keep the record's initial values, of which the
 * empty strings and zeros are filled in by the caller.
 */
#include "server/server_options.h"

#include <algorithm>
#include <charconv>

#include "base/message_text.h"

namespace nuv::server {

const char* const kServerUsage =
    "usage: nuv-server [--listen HOST:PORT] [--database URL] [--web DIR] [--workers N]\n"
    "                  [--trusted-proxy ADDR]";

const char* const kServerHelp =
    "Usage: nuv-server [--listen HOST:PORT] [--database URL] [--web DIR] [--workers N]\n"
    "                  [--trusted-proxy ADDR]\n"
    "Keeps one table of NUV scores, each proved by replaying its recording, and\n"
    "serves the web page beside it.\n"
    "\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "      --listen HOST:PORT where to listen (default 127.0.0.1:8080; port 0 takes\n"
    "                         a free one)\n"
    "      --database URL     sqlite:PATH or a postgresql:// URI (default: sqlite: and\n"
    "                         scores.sqlite in the user's data folder)\n"
    "      --web DIR          the built page's folder, served at / (default: the\n"
    "                         installed page)\n"
    "      --workers N        replays side by side (default: one per core)\n"
    "      --trusted-proxy A  a proxy whose X-Forwarded-For names the client\n"
    "      --queue N          submissions waiting for a worker (default 8 per worker)\n"
    "      --rate N           submissions per minute per client (default 30; 0: any)\n"
    "      --timeout S        seconds for a request's header, and again for its body\n"
    "                         (default 10)\n"
    "      --connections N    connections open at once (default 1024)\n"
    "\n"
    "SIGTERM or SIGINT finishes the requests in flight and exits 0. See nuv-server(8).\n";

namespace {

// Succeeds only when the whole text is a number that fits the type: "8080x" leaves characters
// over, and 65536 is out of range for a 16-bit port. from_chars skips no leading space and takes
// no plus sign, so those fail too.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

std::string Quoted(std::string_view text) { return "\"" + EscapeToken(text) + "\""; }

}  // namespace

std::variant<ServerOptions, ServerOptionsError> ParseServerOptions(std::span<const std::string_view> args) {
    ServerOptions options;
    // An option listed here needs its own branch below; without one it would be checked as a
    // number and then dropped.
    constexpr std::string_view kValued[] = {"--listen", "--database", "--web",           "--workers",    "--queue",
                                            "--rate",   "--timeout",  "--trusted-proxy", "--connections"};
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::optional<std::string_view> inlineValue;
        if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            inlineValue = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
        }
        if ((arg == "--help" || arg == "-h") && !inlineValue) {
            // Parsing goes on, so a bad argument after --help is still reported as an error.
            options.help = true;
            continue;
        }
        if ((arg == "--version" || arg == "-V") && !inlineValue) {
            options.version = true;
            continue;
        }
        if (std::find(std::begin(kValued), std::end(kValued), arg) == std::end(kValued)) {
            return ServerOptionsError{"unknown option " + Quoted(args[i])};
        }
        std::string_view value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, even with leading dashes, and the
            // extra step of i keeps it from being read as an option.
            value = args[++i];
        } else {
            return ServerOptionsError{std::string(arg) + " needs a value"};
        }
        const std::string bad = "bad value " + Quoted(value) + " for " + std::string(arg);
        if (arg == "--listen") {
            // The last colon parts host from port, so "[::1]:8080" gives "[::1]" and "8080"; the
            // brackets then come off, leaving "::1".
            const std::size_t colon = value.rfind(':');
            if (colon == std::string_view::npos || colon == 0) return ServerOptionsError{bad + " (HOST:PORT)"};
            std::string_view host = value.substr(0, colon);
            if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
            if (!ParseNumber(value.substr(colon + 1), options.port)) return ServerOptionsError{bad + " (HOST:PORT)"};
            options.host = std::string(host);
        } else if (arg == "--database") {
            // An empty value is refused because an empty field means that the caller should use
            // the default.
            if (value.empty()) return ServerOptionsError{bad};
            options.database = std::string(value);
        } else if (arg == "--web") {
            if (value.empty()) return ServerOptionsError{bad};
            options.web = std::string(value);
        } else if (arg == "--trusted-proxy") {
            if (value.empty()) return ServerOptionsError{bad};
            options.trustedProxy = std::string(value);
        } else {
            int number = 0;
            const bool zeroAllowed = arg == "--rate";
            // Zero is accepted for --rate, where it means no limit. For --workers and --queue a
            // zero in the record means "derive it", so it cannot be asked for by hand. The upper
            // bound also keeps the caller's eight-per-worker product, at most 800,000, well inside
            // an int.
            if (!ParseNumber(value, number) || number < (zeroAllowed ? 0 : 1) || number > 100'000) {
                return ServerOptionsError{bad +
                                          (zeroAllowed ? " (a whole number from 0)" : " (a whole number from 1)")};
            }
            if (arg == "--workers") options.workers = number;
            if (arg == "--queue") options.queue = number;
            if (arg == "--rate") options.rate = number;
            if (arg == "--timeout") options.timeoutSeconds = number;
            if (arg == "--connections") options.connections = number;
        }
    }
    return options;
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

}  // namespace nuv::server
