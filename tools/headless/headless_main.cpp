// nuv-headless: the real game on the in-memory console, for scenario tests,
// replays, soak runs and bug reports.
//
//   nuv-headless [--seed N] [--trace] [--max-ms M] [SCRIPT]
//   nuv-headless --help | --version
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "base/message_text.h"
#include "console/script/script_file.h"
#include "flow/command_line.h"
#include "headless/headless_run.h"

namespace {

constexpr std::string_view kUsage = "usage: nuv-headless [--seed N] [--trace] [--max-ms M] [SCRIPT]";

// The default quoted for --max-ms is plain text, while RunOptions takes the real one from
// MemoryConsole::kDefaultMaxMs, so a change there has to be repeated here.
constexpr std::string_view kHelp =
    "Usage: nuv-headless [--seed N] [--trace] [--max-ms M] [SCRIPT]\n"
    "Plays NUV on an in-memory console with a virtual clock, driven by a script of\n"
    "key events, one \"<time_ms> <key> [hold_ms]\" a line, and prints a JSON report.\n"
    "\n"
    "  -h, --help      show this help and exit\n"
    "  -V, --version   show the version and build details, and exit\n"
    "      --seed N    the tick count at start-up, which seeds the game (default:\n"
    "                  a recording's \"# seed\" line, or 0)\n"
    "      --trace     print a JSON line of the game's state after every tick\n"
    "      --max-ms M  end the run as \"timeout\" once the clock passes M ms\n"
    "                  (default 36000000, ten hours)\n"
    "  SCRIPT          the file of key events; - or none reads standard input\n"
    "\n"
    "Exit code 0 when the run was carried out, 2 for a bad command line or script,\n"
    "1 for an internal failure. See nuv-headless(6).\n";

// Succeeds only if the whole text is the number: "12x" stops early, and a value too large for
// Number comes back as an error. std::from_chars takes no leading space or plus sign, and a minus
// only for a signed type, so "-5" fails for the seed but parses for maxMs. A refused "12x" has
// already stored 12 in value, so value must not be used after false.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// Every echoed argument is quoted and escaped as nuv quotes it, so that the
// message stays one line and sends nothing but text to the terminal.
int BadCommandLine(const std::string& why) {
    std::cerr << "nuv-headless: " << why << "\n" << kUsage << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    nuv::headless::RunOptions options;
    std::string scriptPath = "-";
    bool havePath = false;
    bool seedGiven = false;
    bool help = false;
    bool version = false;
    // The loop only records what was asked, so that a bad argument further on can still stop the
    // program before any help, version or run. A repeated option is accepted and its last value
    // stands.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version" || arg == "-V") {
            version = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--seed" || arg == "--max-ms") {
            const std::string name = "option " + nuv::QuotedToken(arg);
            const std::string_view accepted = arg == "--seed" ? "a whole number from 0 to 4294967295"
                                                              : "a whole number from 0 to 9223372036854775807";
            if (i + 1 >= argc) return BadCommandLine(name + " needs a value: " + std::string(accepted));
            // The next argument is taken as the value whatever it looks like: in "--seed --trace"
            // the text "--trace" is refused as a seed and does not turn tracing on.
            const std::string_view value = argv[++i];
            // The test for >= 0 belongs to --max-ms alone, since && binds tighter than ?:. The
            // seed needs none: its unsigned 32-bit type already makes 4294967296 or a minus sign
            // fail.
            const bool ok = arg == "--seed" ? ParseNumber(value, options.seed)
                                            : ParseNumber(value, options.maxMs) && options.maxMs >= 0;
            if (!ok) {
                return BadCommandLine(name + " takes " + std::string(accepted) + ", not " + nuv::QuotedToken(value));
            }
            // A flag of its own, because 0 is both the default seed and one that can be asked for:
            // "--seed 0" must still beat a recording's seed.
            seedGiven = seedGiven || arg == "--seed";
        } else if (arg.size() > 1 && arg[0] == '-') {
            return BadCommandLine("unknown option " + nuv::QuotedToken(arg));
        } else if (havePath) {
            return BadCommandLine("unexpected argument " + nuv::QuotedToken(arg) + " (only one script may be given)");
        } else {
            scriptPath = arg;
            // Kept apart from scriptPath, whose default "-" can also be given outright, so that "-
            // other" is refused as two scripts.
            havePath = true;
        }
    }

    // As for nuv: a fault anywhere on the line wins over --help and --version.
    if (help || version) {
        // Flushed before the stream is tested, so that text that could not be written, say to a
        // full disk, gives exit code 1.
        std::cout << (help ? std::string(kHelp) : nuv::VersionText("nuv-headless")) << std::flush;
        return std::cout ? 0 : 1;
    }

    try {
        nuv::ScriptFile file;
        if (scriptPath != "-") {
            // Cleared so that the reason printed below cannot be one left over from an earlier
            // call.
            errno = 0;
            file = nuv::OpenScriptFile(scriptPath);
            if (!file) {
                std::cerr << "nuv-headless: cannot read the script " << nuv::QuotedToken(scriptPath) << ": "
                          << nuv::SystemReason(errno) << "\n";
                return 2;
            }
        }
        auto read = nuv::ReadScriptFile(file ? file.get() : stdin);
        if (const auto* error = std::get_if<nuv::ScriptError>(&read)) {
            // A read that failed (a folder, a device gone) is named with the system's reason.
            if (error->lineNumber == 0) {
                std::cerr << "nuv-headless: cannot read the script " << nuv::QuotedToken(scriptPath) << ": "
                          << error->message << "\n";
            } else {
                std::cerr << "nuv-headless: " << nuv::EscapeToken(scriptPath) << ": " << error->message << "\n";
            }
            return 2;
        }
        const nuv::KeyScript& script = std::get<nuv::KeyScript>(read);
        // A recording says how its game was started; --seed on the command line wins.
        if (!seedGiven && script.seed) options.seed = *script.seed;
        options.speed = script.speed;
        options.checks = script.checks;
        std::ios::sync_with_stdio(false);
        nuv::headless::RunHeadless(options, script.keys, std::cout);
        std::cout.flush();
        // A run that ended as "timeout" or "mismatch" also returns 0; how it ended stands in the
        // report's "end", not in the exit code.
        return std::cout ? 0 : 1;
    } catch (const std::exception& failure) {
        std::cerr << "nuv-headless: internal failure: " << failure.what() << "\n";
        return 1;
    }
}
