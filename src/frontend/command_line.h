// The game's command line, read before anything touches the terminal: GNU style
// ("--name value", "--name=value", "-h", "--" ends the options), options only.
// Pure: it sees strings and gives a plain record, so that every front end (the
// terminal, the Windows console, a web page's address) shares one meaning of
// each option.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/command_line_reader.h"
#include "flow/game_options.h"

namespace nuv {

struct CommandLineOptions {
    bool help = false;
    bool version = false;
    GameOptions game;
    // Write the session to this file as a recording; an existing file only with `overwrite`.
    std::optional<std::string> record;
    bool overwrite = false;
    // Show this recording instead of playing.
    std::optional<std::string> replay;
    // The player's name in the score table; the login name when not given.
    std::optional<std::string> name;
    // The score server that the games are sent to and --daily, --scores ask;
    // "http://HOST[:PORT]" or "https://...". NUV_SERVER when not given.
    std::optional<std::string> server;
    // Play the server's seed of the day.
    bool daily = false;
    // Print the score tables, or replay every entry's recording, and exit.
    bool scores = false;
    bool verifyScores = false;
};

// One line naming what is wrong, without the program's name.
struct CommandLineError {
    std::string message;
};

using CommandLineResult = std::variant<CommandLineOptions, CommandLineError>;

// A row of the option table; adding an option is adding a row (and a place
// in the table of what each way of running takes).
struct OptionRow : OptionSpec {
    // Records the option; false when it does not take this value (a flag
    // always takes its empty value).
    bool (*store)(CommandLineOptions& options, std::string_view value);
};

std::span<const OptionRow> OptionTable();

// Windows programs also show their help for "/?".
enum class HelpSwitch { DashesOnly, AlsoSlashQuestionMark };

// The arguments after the program's name. A later option overrides an earlier
// one; any fault makes the whole line a fault, also beside --help. Beside
// --help or --version nothing else is done, so they take any other option;
// otherwise an option that the way of running (play, --replay, --scores,
// --verify-scores) would not use is a fault that names the two.
CommandLineResult ParseCommandLine(std::span<const std::string_view> arguments,
                                   HelpSwitch helpSwitch = HelpSwitch::DashesOnly);
CommandLineResult ParseCommandLine(int argc, const char* const* argv, HelpSwitch helpSwitch = HelpSwitch::DashesOnly);

// Records one option by its long name, as the command line would; for front
// ends whose options arrive as name and value pairs (a page's "?speed=3&mute").
// `value` is empty for a name given without one.
std::optional<CommandLineError> ApplyOption(CommandLineOptions& options, std::string_view longName,
                                            std::optional<std::string_view> value);

// The same rules as ApplyOption without the words of a refusal: false when
// the option is unknown or does not take `value`, and then `options` is as it
// was. For a front end that tells its own words (a page), so that it links no
// terminal's messages.
bool AcceptOption(CommandLineOptions& options, std::string_view longName, std::optional<std::string_view> value);

// An option's line of the help text; empty for a name that is no option.
std::string_view OptionHelp(std::string_view longName);
// Usage and one line per option, for standard output.
std::string HelpText();
// "nuv 1.1" (or another of the project's programs) and a line of build details.
std::string VersionText(std::string_view programName = "nuv");
// The first line of nuv's version text alone, "nuv 1.1", as a recording's
// head and a score entry name it; the page takes it without the build details.
std::string VersionLine();
// The build details alone: "built by <compiler> for <system>, <config> configuration".
std::string BuildDetails();
// The fault and the hint, two lines for standard error.
std::string CommandLineErrorText(const CommandLineError& error);

}  // namespace nuv
