#include "flow/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "base/message_text.h"
#include "base/player_name_rule.h"

namespace nuv {

namespace {

// A whole decimal number, digits only, within [low, high].
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text, Number low, Number high) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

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
    return StoreNumber(options.game.speed, value, kSlowestSpeedChoice, kFastestSpeedChoice);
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
bool StoreName(CommandLineOptions& options, std::string_view value) {
    return PlayerNameRefusal(value).empty() && StorePath(options.name, value);
}
bool StoreScores(CommandLineOptions& options, std::string_view) { return options.scores = true; }
bool StoreVerifyScores(CommandLineOptions& options, std::string_view) { return options.verifyScores = true; }

constexpr OptionRow kOptions[] = {
    {'h', "help", "", "", StoreHelp},
    {'V', "version", "", "", StoreVersion},
    {'\0', "speed", "N", "a whole number from 1 to 5", StoreSpeed},
    {'\0', "seed", "N", "a whole number from 0 to 4294967295", StoreSeed},
    {'\0', "mute", "", "", StoreMute},
    {'\0', "record", "FILE", "a file name", StoreRecord},
    {'\0', "overwrite", "", "", StoreOverwrite},
    {'\0', "replay", "FILE", "a file name", StoreReplay},
    {'\0', "name", "NAME", "a name", StoreName},
    {'\0', "scores", "", "", StoreScores},
    {'\0', "verify-scores", "", "", StoreVerifyScores},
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
    {"speed", "start at difficulty N (1 slow .. 5 fast), no prompt"},
    {"seed", "seed the random source with N, 0 .. 4294967295"},
    {"mute", "no sound; each tone becomes a pause of the same length"},
    {"record", "write the session to FILE, a recording that replays it"},
    {"overwrite", "let --record replace an existing FILE"},
    {"replay", "show the recording FILE (SPACE pause, + - pace, q end)"},
    {"name", "your name in the score table (default: the login name)"},
    {"scores", "print the score tables and exit"},
    {"verify-scores", "replay each score's recording, a line each, and exit"},
};

// --overwrite only says what --record may do. A replay is the recorded game:
// what would change it, or record it again, is refused.
std::optional<CommandLineError> CheckCombination(const CommandLineOptions& options) {
    if (options.overwrite && !options.record) {
        return CommandLineError{"--overwrite needs --record: it lets --record replace an existing FILE"};
    }
    if (!options.replay) return std::nullopt;
    if (options.record) return CommandLineError{"--replay and --record cannot be given together"};
    if (options.game.seed) return CommandLineError{"--replay takes its seed from the recording, not from --seed"};
    if (options.game.speed) return CommandLineError{"--replay takes its speed from the recording, not from --speed"};
    return std::nullopt;
}

const OptionRow* FindLong(std::string_view name) {
    const auto row = std::find_if(std::begin(kOptions), std::end(kOptions),
                                  [name](const OptionRow& option) { return option.longName == name; });
    return row == std::end(kOptions) ? nullptr : row;
}

const OptionRow* FindShort(char name) {
    const auto row = std::find_if(std::begin(kOptions), std::end(kOptions),
                                  [name](const OptionRow& option) { return option.shortName == name; });
    return name == '\0' || row == std::end(kOptions) ? nullptr : row;
}

// Appended rather than "--" + std::string(name): GCC 12 at -O2 and above
// warns falsely (-Wrestrict) on that sum.
std::string LongSpelling(std::string_view name) {
    std::string spelling = "--";
    spelling += name;
    return spelling;
}

std::string Spelling(const OptionRow& row, bool asShort) {
    return QuotedToken(asShort ? std::string{'-', row.shortName} : LongSpelling(row.longName));
}

// Stores a row's value; `value` is empty when none was given with the option.
std::optional<CommandLineError> Store(CommandLineOptions& options, const OptionRow& row, bool asShort,
                                      std::optional<std::string_view> value) {
    const std::string name = Spelling(row, asShort);
    if (row.valueName.empty()) {
        if (value) return CommandLineError{"option " + name + " takes no value"};
        row.store(options, "");
        return std::nullopt;
    }
    if (!value) return CommandLineError{"option " + name + " needs a value: " + std::string(row.accepted)};
    // A name the shared score table would refuse is refused here, in its words.
    if (row.store == StoreName) {
        if (const std::string refusal = PlayerNameRefusal(*value); !refusal.empty()) {
            return CommandLineError{"option " + name + ": " + refusal};
        }
    }
    if (!row.store(options, *value)) {
        return CommandLineError{"option " + name + " takes " + std::string(row.accepted) + ", not " +
                                QuotedToken(*value)};
    }
    return std::nullopt;
}

class Parser {
public:
    Parser(std::span<const std::string_view> arguments, HelpSwitch helpSwitch)
        : arguments_(arguments), helpSwitch_(helpSwitch) {}

    CommandLineResult Run() {
        bool optionsEnded = false;
        while (next_ < arguments_.size()) {
            const std::string_view argument = arguments_[next_++];
            std::optional<CommandLineError> error;
            if (optionsEnded || argument == "-" || argument.empty() || argument.front() != '-') {
                error = Operand(argument);
            } else if (argument == "--") {
                optionsEnded = true;
            } else if (argument.starts_with("--")) {
                error = LongOption(argument.substr(2));
            } else {
                error = ShortOptions(argument.substr(1));
            }
            if (error) return *error;
        }
        if (auto error = CheckCombination(options_)) return *error;
        return options_;
    }

private:
    std::optional<CommandLineError> Operand(std::string_view argument) {
        if (helpSwitch_ == HelpSwitch::AlsoSlashQuestionMark && argument == "/?") {
            options_.help = true;
            return std::nullopt;
        }
        return CommandLineError{"unexpected argument " + QuotedToken(argument) + " (nuv takes options only)"};
    }

    std::optional<CommandLineError> LongOption(std::string_view text) {
        const std::size_t equals = text.find('=');
        const std::string_view name = text.substr(0, equals);
        const OptionRow* row = FindLong(name);
        if (!row) return CommandLineError{"unknown option " + QuotedToken(LongSpelling(name))};
        if (equals != std::string_view::npos) return Store(options_, *row, false, text.substr(equals + 1));
        return Store(options_, *row, false, row->valueName.empty() ? std::nullopt : NextArgument());
    }

    // "-hV": flags may share one dash; an option with a value takes the rest of
    // the argument, or the next argument.
    std::optional<CommandLineError> ShortOptions(std::string_view letters) {
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const OptionRow* row = FindShort(letters[i]);
            if (!row) return CommandLineError{"unknown option " + QuotedToken(std::string{'-', letters[i]})};
            if (!row->valueName.empty()) {
                const std::string_view rest = letters.substr(i + 1);
                return Store(options_, *row, true, rest.empty() ? NextArgument() : rest);
            }
            if (auto error = Store(options_, *row, true, std::nullopt)) return error;
        }
        return std::nullopt;
    }

    std::optional<std::string_view> NextArgument() {
        if (next_ >= arguments_.size()) return std::nullopt;
        return arguments_[next_++];
    }

    std::span<const std::string_view> arguments_;
    HelpSwitch helpSwitch_;
    std::size_t next_ = 0;
    CommandLineOptions options_;
};

}  // namespace

std::span<const OptionRow> OptionTable() { return kOptions; }

CommandLineResult ParseCommandLine(std::span<const std::string_view> arguments, HelpSwitch helpSwitch) {
    return Parser(arguments, helpSwitch).Run();
}

CommandLineResult ParseCommandLine(int argc, const char* const* argv, HelpSwitch helpSwitch) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return ParseCommandLine(arguments, helpSwitch);
}

std::optional<CommandLineError> ApplyOption(CommandLineOptions& options, std::string_view longName,
                                            std::optional<std::string_view> value) {
    const OptionRow* row = FindLong(longName);
    if (!row) return CommandLineError{"unknown option " + QuotedToken(LongSpelling(longName))};
    return Store(options, *row, false, value);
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

std::string HelpText() {
    std::string text =
        "Usage: nuv [OPTION]...\n"
        "Claim the field for yourself: walk its lines, cut through the free middle\n"
        "and close off three quarters of it, away from the snake and the zombies.\n"
        "Needs a terminal of at least 80 columns by 25 rows.\n"
        "\n"
        "Options:\n";
    for (const OptionRow& row : kOptions) {
        std::string left = "      ";
        if (row.shortName != '\0') left = {' ', ' ', '-', row.shortName, ',', ' '};
        left += LongSpelling(row.longName);
        if (!row.valueName.empty()) {
            left += ' ';
            left += row.valueName;
        }
        left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
        text += left;
        text += OptionHelp(row.longName);
        text += '\n';
    }
    text +=
        "\n"
        "Keys: the cursor keys or 8 4 6 2 steer, SPACE or ENTER lets you step off\n"
        "the line, p or Pause pauses, F1 or ? shows the help, ESC quits.\n"
        "See nuv(6) for the rules.\n";
    return text;
}

std::string CommandLineErrorText(const CommandLineError& error) {
    return "nuv: " + error.message + "\nTry 'nuv --help'.\n";
}

}  // namespace nuv
