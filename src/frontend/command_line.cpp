#include "frontend/command_line.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/difficulty.h"
#include "base/message_text.h"
#include "base/player_name_rule.h"

namespace nuv {

namespace {

bool StoreHelp(CommandLineOptions& options, std::string_view) { return options.help = true; }
bool StoreVersion(CommandLineOptions& options, std::string_view) { return options.version = true; }
bool StoreMute(CommandLineOptions& options, std::string_view) { return options.game.mute = true; }

// A value that is refused leaves the option as it was.
template <typename Number>
bool StoreNumber(std::optional<Number>& field, std::string_view value, Number low, Number high) {
    const std::optional<Number> number = WholeNumber(value, low, high);
    if (number) field = number;
    return number.has_value();
}

bool StoreSpeed(CommandLineOptions& options, std::string_view value) {
    return StoreNumber(options.game.speed, value, Difficulty::kSlowest, Difficulty::kFastest);
}

bool StoreSeed(CommandLineOptions& options, std::string_view value) {
    return StoreNumber<std::uint32_t>(options.game.seed, value, 0, UINT32_MAX);
}

bool StorePath(std::optional<std::string>& field, std::string_view value) {
    if (value.empty()) return false;
    field = std::string(value);
    return true;
}

bool StoreRecord(CommandLineOptions& options, std::string_view value) { return StorePath(options.record, value); }
bool StoreOverwrite(CommandLineOptions& options, std::string_view) { return options.overwrite = true; }
bool StoreReplay(CommandLineOptions& options, std::string_view value) { return StorePath(options.replay, value); }
// A name the shared score table would refuse is refused here too.
bool StoreName(CommandLineOptions& options, std::string_view value) {
    return PlayerNameRefusal(value).empty() && StorePath(options.name, value);
}
// A server is named by its address, so that a mistyped one is said at once.
bool StoreServer(CommandLineOptions& options, std::string_view value) {
    if (!value.starts_with("http://") && !value.starts_with("https://")) return false;
    if (value.find_first_of(" \t\r\n") != std::string_view::npos) return false;
    options.server = std::string(value);
    return true;
}
bool StoreDaily(CommandLineOptions& options, std::string_view) { return options.daily = true; }
bool StoreScores(CommandLineOptions& options, std::string_view) { return options.scores = true; }
bool StoreVerifyScores(CommandLineOptions& options, std::string_view) { return options.verifyScores = true; }

constexpr OptionRow kOptions[] = {
    {{'h', "help", "", ""}, StoreHelp},
    {{'V', "version", "", ""}, StoreVersion},
    {{'\0', "speed", "N", "a whole number from " NUV_DIFFICULTY_RANGE_TEXT}, StoreSpeed},
    {{'\0', "seed", "N", "a whole number from 0 to 4294967295"}, StoreSeed},
    {{'\0', "mute", "", ""}, StoreMute},
    {{'\0', "record", "FILE", "a file name"}, StoreRecord},
    {{'\0', "overwrite", "", ""}, StoreOverwrite},
    {{'\0', "replay", "FILE", "a file name or a recording's http:// address"}, StoreReplay},
    {{'\0', "name", "NAME", "a name"}, StoreName},
    {{'\0', "server", "URL", "an http:// or https:// address"}, StoreServer},
    {{'\0', "daily", "", ""}, StoreDaily},
    {{'\0', "scores", "", ""}, StoreScores},
    {{'\0', "verify-scores", "", ""}, StoreVerifyScores},
};

// Each option's line of the help text, apart from the table that reads the
// options: a front end that reads options but shows no help (a page) links
// none of these lines.
struct OptionHelpRow {
    std::string_view longName;
    std::string_view help;
};

constexpr OptionHelpRow kOptionHelp[] = {
    {"help", "show this help and exit"},
    {"version", "show the version and build details, and exit"},
    {"speed",
     "start at difficulty N (" NUV_SLOWEST_DIFFICULTY_TEXT " slow .. " NUV_FASTEST_DIFFICULTY_TEXT " fast), no prompt"},
    {"seed", "seed the random source with N, 0 .. 4294967295"},
    {"mute", "no sound; each tone becomes a pause of the same length"},
    {"record", "write the session to FILE, a recording that replays it"},
    {"overwrite", "let --record replace an existing FILE"},
    {"replay", "show the recording FILE, or one at a server's address\n(SPACE pause, + - pace, Left Right 10 s,\nPgUp PgDn moments, Home End, q end)"},
    {"name", "your name in the score table (default: the login name)"},
    {"server", "send each game to the score server at URL (default:\nNUV_SERVER); with --scores, list its shared table"},
    {"daily", "play the server's seed of the day"},
    {"scores", "print the score tables and exit (with --speed N, only\nthat difficulty's)"},
    {"verify-scores", "replay each score's recording, a line each, and exit"},
};

// Which options each way of running takes; --help and --version take any.
// A way of running other than play is chosen by its own option, and an option
// that it would not use is refused rather than ignored: a replay is the
// recorded game (its seed, its speed, and no session to record or to name),
// and the score commands play nothing.
struct RunMode {
    std::string_view option;  // the option that chooses it; empty for play
    std::string_view takes[8];
};

constexpr RunMode kRunModes[] = {
    {"", {"speed", "seed", "mute", "record", "overwrite", "name", "server", "daily"}},
    {"replay", {"mute"}},
    {"scores", {"speed", "server"}},
    {"verify-scores", {}},
};

// The way of running that this option chooses, or none.
const RunMode* ChosenBy(std::string_view option) {
    for (const RunMode& mode : kRunModes) {
        if (!mode.option.empty() && mode.option == option) return &mode;
    }
    return nullptr;
}

bool Takes(const RunMode& mode, std::string_view option) {
    return mode.option == option ||
           std::find(std::begin(mode.takes), std::end(mode.takes), option) != std::end(mode.takes);
}

// `given`: the long names of the options given, each once, in their order.
std::optional<CommandLineError> CheckCombination(const CommandLineOptions& options,
                                                 const std::vector<std::string_view>& given) {
    if (options.help || options.version) return std::nullopt;
    const RunMode* mode = &kRunModes[0];
    for (std::string_view option : given) {
        if (const RunMode* chosen = ChosenBy(option)) {
            mode = chosen;
            break;
        }
    }
    for (std::string_view option : given) {
        if (Takes(*mode, option)) continue;
        return CommandLineError{LongSpelling(mode->option) + " and " + LongSpelling(option) + " do not go together"};
    }
    // The day's seed is the seed.
    if (options.daily && options.game.seed) return CommandLineError{"--daily and --seed do not go together"};
    // --overwrite only says what --record may do.
    if (options.overwrite && !options.record) {
        return CommandLineError{"--overwrite needs --record: it lets --record replace an existing FILE"};
    }
    return std::nullopt;
}

const OptionRow* FindLong(std::string_view name) { return FindOptionRow<OptionRow>(kOptions, name); }

// Every spec the reader hands back is one of kOptions' rows.
bool StoreRow(CommandLineOptions& options, const OptionSpec& spec, std::string_view value) {
    return static_cast<const OptionRow&>(spec).store(options, value);
}

}  // namespace

std::span<const OptionRow> OptionTable() { return kOptions; }

CommandLineResult ParseCommandLine(std::span<const std::string_view> arguments, HelpSwitch helpSwitch) {
    CommandLineOptions options;
    std::vector<std::string_view> given;
    std::optional<std::string> nameRefusal;
    const OptionReading reading{
        .findLong = [](std::string_view name) -> const OptionSpec* { return FindLong(name); },
        .findShort = [](char name) -> const OptionSpec* { return FindOptionRow<OptionRow>(kOptions, name); },
        .store =
            [&](const OptionSpec& spec, std::string_view value) {
                // A refused name is said in the shared score table's own words.
                if (spec.longName == "name") {
                    if (const std::string refusal = PlayerNameRefusal(value); !refusal.empty()) {
                        nameRefusal = "option " + QuotedToken(LongSpelling(spec.longName)) + ": " + refusal;
                        return false;
                    }
                }
                if (!StoreRow(options, spec, value)) return false;
                if (std::find(given.begin(), given.end(), spec.longName) == given.end()) given.push_back(spec.longName);
                return true;
            },
        .operand = [&](std::string_view argument) -> std::optional<std::string> {
            if (helpSwitch == HelpSwitch::AlsoSlashQuestionMark && argument == "/?") {
                options.help = true;
                return std::nullopt;
            }
            return "unexpected argument " + QuotedToken(argument) + " (nuv takes options only)";
        },
    };
    if (auto fault = ReadArguments(arguments, reading)) return CommandLineError{nameRefusal ? *nameRefusal : *fault};
    if (auto error = CheckCombination(options, given)) return *error;
    return options;
}

CommandLineResult ParseCommandLine(int argc, const char* const* argv, HelpSwitch helpSwitch) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return ParseCommandLine(arguments, helpSwitch);
}

std::optional<CommandLineError> ApplyOption(CommandLineOptions& options, std::string_view longName,
                                            std::optional<std::string_view> value) {
    const OptionRow* row = FindLong(longName);
    if (!row) return CommandLineError{UnknownOption(longName)};
    auto fault = GiveOption(*row, value,
                            [&](const OptionSpec& spec, std::string_view text) { return StoreRow(options, spec, text); });
    if (fault) return CommandLineError{*fault};
    return std::nullopt;
}

bool AcceptOption(CommandLineOptions& options, std::string_view longName, std::optional<std::string_view> value) {
    const OptionRow* row = FindLong(longName);
    if (!row) return false;
    if (row->valueName.empty()) return !value && row->store(options, "");
    return value && row->store(options, *value);
}

std::string_view OptionHelp(std::string_view longName) {
    for (const OptionHelpRow& row : kOptionHelp) {
        if (row.longName == longName) return row.help;
    }
    return {};
}

// "--scores takes only --speed.": a line for each way of running but play.
static std::string ModeLines() {
    std::string text;
    for (const RunMode& mode : kRunModes) {
        if (mode.option.empty()) continue;
        std::string takes;
        for (std::string_view option : mode.takes) {
            if (option.empty()) continue;
            takes += takes.empty() ? "only " : " and ";
            takes += LongSpelling(option);
        }
        text += LongSpelling(mode.option) + " takes " + (takes.empty() ? "no other option" : takes) + ".\n";
    }
    return text;
}

std::string HelpText() {
    std::vector<std::pair<std::string, std::string_view>> rows;
    for (const OptionRow& row : kOptions) rows.emplace_back(OptionHelpLeft(row), OptionHelp(row.longName));
    return "Usage: nuv [OPTION]...\n"
           "Claim the field for yourself: walk its lines, cut through the free middle\n"
           "and close off three quarters of it, away from the snake and the zombies.\n"
           "Needs a terminal of at least 80 columns by 25 rows.\n"
           "\n"
           "Options:\n" +
           HelpColumns(rows) +
           "\n" + ModeLines() +
           "\n"
           "Keys: the cursor keys or 8 4 6 2 steer, SPACE or ENTER lets you step off\n"
           "the line, p or Pause pauses, F1 or ? shows the help, ESC quits.\n"
           "See nuv(6) for the rules.\n";
}

std::string CommandLineErrorText(const CommandLineError& error) { return CommandLineFaultText("nuv", error.message); }

}  // namespace nuv
