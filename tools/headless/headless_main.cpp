// nuv-headless: the real game on the in-memory console, for scenario tests,
// replays, soak runs and bug reports.
//
//   nuv-headless [--seed N] [--trace] [--max-ms M] [SCRIPT]
//   nuv-headless --help | --version
#include <cerrno>
#include <cstdint>
#include <exception>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/command_line_reader.h"
#include "base/message_text.h"
#include "console/script/script_file.h"
#include "frontend/command_line.h"
#include "headless/headless_run.h"

namespace {

constexpr std::string_view kProgram = "nuv-headless";

struct HeadlessLine {
    nuv::headless::RunOptions run;
    bool seedGiven = false;
    bool help = false;
    bool version = false;
    std::string scriptPath = "-";
    bool havePath = false;
};

bool StoreHelp(HeadlessLine& line, std::string_view) { return line.help = true; }
bool StoreVersion(HeadlessLine& line, std::string_view) { return line.version = true; }
bool StoreTrace(HeadlessLine& line, std::string_view) { return line.run.trace = true; }

bool StoreSeed(HeadlessLine& line, std::string_view value) {
    const auto seed = nuv::WholeNumber<std::uint32_t>(value, 0, std::numeric_limits<std::uint32_t>::max());
    if (seed) line.run.seed = *seed;
    line.seedGiven = line.seedGiven || seed;
    return seed.has_value();
}

bool StoreMaxMs(HeadlessLine& line, std::string_view value) {
    const auto limit = nuv::WholeNumber<std::int64_t>(value, 0, std::numeric_limits<std::int64_t>::max());
    if (limit) line.run.maxMs = *limit;
    return limit.has_value();
}

struct HeadlessOption : nuv::OptionSpec {
    bool (*store)(HeadlessLine& line, std::string_view value);
    std::string_view help;  // its lines in --help; a '\n' starts the next
};

constexpr HeadlessOption kOptions[] = {
    {{'h', "help", "", ""}, StoreHelp, "show this help and exit"},
    {{'V', "version", "", ""}, StoreVersion, "show the version and build details, and exit"},
    {{'\0', "seed", "N", "a whole number from 0 to 4294967295"},
     StoreSeed,
     "the tick count at start-up, which seeds the game (default:\na recording's \"# seed\" line, or 0)"},
    {{'\0', "trace", "", ""}, StoreTrace, "print a JSON line of the game's state after every tick"},
    {{'\0', "max-ms", "M", "a whole number from 0 to 9223372036854775807"},
     StoreMaxMs,
     "end the run as \"timeout\" once the clock passes M ms\n(default 36000000, ten hours)"},
};

std::string HelpText() {
    std::vector<std::pair<std::string, std::string_view>> rows;
    for (const HeadlessOption& option : kOptions) rows.emplace_back(nuv::OptionHelpLeft(option), option.help);
    rows.emplace_back("  SCRIPT", "the file of key events; - or none reads standard input");
    return "Usage: nuv-headless [OPTION]... [SCRIPT]\n"
           "Plays NUV on an in-memory console with a virtual clock, driven by a script of\n"
           "key events, one \"<time_ms> <key> [hold_ms]\" a line, and prints a JSON report.\n"
           "\n" +
           nuv::HelpColumns(rows) +
           "\n"
           "Exit code 0 when the run was carried out, 2 for a bad command line or script,\n"
           "1 for an internal failure, 74 when the report cannot be written.\n"
           "See nuv-headless(6).\n";
}

// Every echoed argument is quoted and escaped as nuv quotes it, so that the
// message stays one line and sends nothing but text to the terminal.
std::optional<std::string> ReadCommandLine(int argc, char** argv, HeadlessLine& line) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const std::span<const HeadlessOption> table = kOptions;
    const nuv::OptionReading reading{
        .findLong = [&](std::string_view name) -> const nuv::OptionSpec* { return nuv::FindOptionRow(table, name); },
        .findShort = [&](char name) -> const nuv::OptionSpec* { return nuv::FindOptionRow(table, name); },
        .store =
            [&](const nuv::OptionSpec& spec, std::string_view value) {
                return static_cast<const HeadlessOption&>(spec).store(line, value);
            },
        .operand = [&](std::string_view argument) -> std::optional<std::string> {
            if (line.havePath) {
                return "unexpected argument " + nuv::QuotedToken(argument) + " (only one script may be given)";
            }
            line.scriptPath = std::string(argument);
            line.havePath = true;
            return std::nullopt;
        },
    };
    return nuv::ReadArguments(arguments, reading);
}

}  // namespace

int main(int argc, char** argv) {
    HeadlessLine line;
    if (const std::optional<std::string> fault = ReadCommandLine(argc, argv, line)) {
        std::cerr << nuv::CommandLineFaultText(kProgram, *fault);
        return nuv::kBadCommandLine;
    }
    nuv::headless::RunOptions& options = line.run;
    const std::string& scriptPath = line.scriptPath;

    // As for nuv: a fault anywhere on the line wins over --help and --version.
    if (line.help) return nuv::WriteListing(kProgram, HelpText(), std::cout, std::cerr);
    if (line.version) return nuv::WriteListing(kProgram, nuv::VersionText(kProgram), std::cout, std::cerr);

    try {
        nuv::ScriptFile file;
        if (scriptPath != "-") {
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
        if (!line.seedGiven && script.seed) options.seed = *script.seed;
        options.speed = script.speed;
        options.checks = script.checks;
        std::ios::sync_with_stdio(false);
        nuv::headless::RunHeadless(options, script.keys, std::cout);
        std::cout.flush();
        return std::cout ? 0 : nuv::ListingFailed(kProgram, std::cerr);
    } catch (const std::exception& failure) {
        std::cerr << "nuv-headless: internal failure: " << failure.what() << "\n";
        return 1;
    }
}
