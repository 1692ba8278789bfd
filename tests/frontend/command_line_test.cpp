// The game's command line as a parser: which lines give which options, which
// are faults and what the fault says, and the texts of --help and --version.
#include "frontend/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuv {
namespace {

CommandLineResult Parse(const std::vector<std::string_view>& arguments,
                        HelpSwitch helpSwitch = HelpSwitch::DashesOnly) {
    return ParseCommandLine(arguments, helpSwitch);
}

// The command line as a trace names it.
std::string Shown(const std::vector<std::string_view>& arguments) {
    std::string shown;
    for (std::string_view argument : arguments) {
        shown += argument;
        shown += ' ';
    }
    return shown;
}

struct GoodLine {
    std::vector<std::string_view> arguments;
    bool help;
    bool version;
    std::optional<int> speed;
    std::optional<std::uint32_t> seed;
    bool mute;
};

TEST(CommandLine, GoodLinesGiveTheirOptions) {
    const std::vector<GoodLine> kLines = {
        {{}, false, false, {}, {}, false},
        {{"--help"}, true, false, {}, {}, false},
        {{"-h"}, true, false, {}, {}, false},
        {{"-V"}, false, true, {}, {}, false},
        {{"--version"}, false, true, {}, {}, false},
        {{"-hV"}, true, true, {}, {}, false},
        {{"--speed", "1"}, false, false, 1, {}, false},
        {{"--speed=5"}, false, false, 5, {}, false},
        {{"--speed", "2", "--speed", "4"}, false, false, 4, {}, false},  // the later one counts
        {{"--seed", "0"}, false, false, {}, 0u, false},
        {{"--seed=4294967295"}, false, false, {}, 4294967295u, false},
        {{"--seed", "007"}, false, false, {}, 7u, false},
        {{"--mute"}, false, false, {}, {}, true},
        {{"--mute", "--seed", "12", "--speed", "3"}, false, false, 3, 12u, true},
        {{"--mute", "--"}, false, false, {}, {}, true},
    };
    for (const GoodLine& line : kLines) {
        SCOPED_TRACE(Shown(line.arguments));
        const CommandLineResult result = Parse(line.arguments);
        ASSERT_TRUE(std::holds_alternative<CommandLineOptions>(result)) << std::get<CommandLineError>(result).message;
        const auto& options = std::get<CommandLineOptions>(result);
        EXPECT_EQ(options.help, line.help);
        EXPECT_EQ(options.version, line.version);
        EXPECT_EQ(options.game.speed, line.speed);
        EXPECT_EQ(options.game.seed, line.seed);
        EXPECT_EQ(options.game.mute, line.mute);
    }
}

struct BadLine {
    std::vector<std::string> arguments;
    std::string message;
};

TEST(CommandLine, BadLinesNameWhatIsWrong) {
    const std::string huge(1 << 20, 'x');
    const std::vector<BadLine> kLines = {
        {{"--fast"}, "unknown option '--fast'"},
        {{"--fast=1"}, "unknown option '--fast'"},
        {{"-x"}, "unknown option '-x'"},
        {{"-hx"}, "unknown option '-x'"},
        {{"---help"}, "unknown option '---help'"},
        {{"--Help"}, "unknown option '--Help'"},
        {{"--speed"}, "option '--speed' needs a value: a whole number from 1 to 5"},
        {{"--seed"}, "option '--seed' needs a value: a whole number from 0 to 4294967295"},
        {{"--speed", "0"}, "option '--speed' takes a whole number from 1 to 5, not '0'"},
        {{"--speed=6"}, "option '--speed' takes a whole number from 1 to 5, not '6'"},
        {{"--speed="}, "option '--speed' takes a whole number from 1 to 5, not ''"},
        {{"--speed", "3x"}, "option '--speed' takes a whole number from 1 to 5, not '3x'"},
        {{"--speed", "+3"}, "option '--speed' takes a whole number from 1 to 5, not '+3'"},
        {{"--speed", " 3"}, "option '--speed' takes a whole number from 1 to 5, not ' 3'"},
        {{"--speed", "--mute"}, "option '--speed' takes a whole number from 1 to 5, not '--mute'"},
        {{"--seed", "4294967296"}, "option '--seed' takes a whole number from 0 to 4294967295, not '4294967296'"},
        {{"--seed", "-1"}, "option '--seed' takes a whole number from 0 to 4294967295, not '-1'"},
        {{"--seed", "99999999999999999999999"},
         "option '--seed' takes a whole number from 0 to 4294967295, not '99999999999999999999999'"},
        {{"--mute=yes"}, "option '--mute' takes no value"},
        {{"--help="}, "option '--help' takes no value"},
        {{"play"}, "unexpected argument 'play' (nuv takes options only)"},
        {{"-"}, "unexpected argument '-' (nuv takes options only)"},
        {{""}, "unexpected argument '' (nuv takes options only)"},
        {{"--", "--help"}, "unexpected argument '--help' (nuv takes options only)"},
        {{"/?"}, "unexpected argument '/?' (nuv takes options only)"},
        // A fault anywhere makes the whole line a fault, --help or not.
        {{"--help", "--speed", "9"}, "option '--speed' takes a whole number from 1 to 5, not '9'"},
        // Control bytes are shown, never sent to the terminal.
        {{"--\x1b[2J"}, "unknown option '--\\x1b[2J'"},
        {{"--speed", "\x07"}, "option '--speed' takes a whole number from 1 to 5, not '\\x07'"},
        {{"--seed", "1\n2"}, "option '--seed' takes a whole number from 0 to 4294967295, not '1\\x0a2'"},
        {{"--\xc2\x9b"
          "2J"},
         "unknown option '--\\xc2\\x9b2J'"},
        {{"-\x9b"}, "unknown option '-\\x9b'"},
        {{"--speed", "\xff\xfe"}, "option '--speed' takes a whole number from 1 to 5, not '\\xff\\xfe'"},
        {{"--speed", "caf\xc3\xa9"}, "option '--speed' takes a whole number from 1 to 5, not 'caf\xc3\xa9'"},
        {{"C:\\x1b"}, "unexpected argument 'C:\\\\x1b' (nuv takes options only)"},
        // A huge argument costs one short line.
        {{huge}, "unexpected argument '" + huge.substr(0, 60) + "...' (nuv takes options only)"},
        {{"--" + huge}, "unknown option '--" + huge.substr(0, 58) + "...'"},
        // A name the shared score table would refuse, in the score server's words.
        {{"--name", std::string(25, 'x')}, "option '--name': the name is longer than 24 characters"},
        {{"--name="}, "option '--name': the name is empty"},
        {{"--name", "  "}, "option '--name': the name is only blanks"},
        {{"--name", "a\x1b[2J"}, "option '--name': the name holds a control or format character"},
        {{"--name", "a\xe2\x80\xae" "b"}, "option '--name': the name holds a control or format character"},
        {{"--name", "a\xff"}, "option '--name': the name is not valid UTF-8"},
        // --overwrite only says what --record may do.
        {{"--overwrite"}, "--overwrite needs --record: it lets --record replace an existing FILE"},
        // A server is named by its address.
        {{"--server", "example.org"}, "option '--server' takes an http:// or https:// address, not 'example.org'"},
        {{"--server", "ftp://h/"}, "option '--server' takes an http:// or https:// address, not 'ftp://h/'"},
        {{"--server", "http://h /"}, "option '--server' takes an http:// or https:// address, not 'http://h /'"},
        {{"--server"}, "option '--server' needs a value: an http:// or https:// address"},
        {{"--daily=1"}, "option '--daily' takes no value"},
        // The day's seed is the seed.
        {{"--daily", "--seed", "3"}, "--daily and --seed do not go together"},
    };
    for (const BadLine& line : kLines) {
        std::string shown;
        for (std::string_view argument : line.arguments) {
            shown += '[';
            shown += argument;
            shown += ']';
        }
        SCOPED_TRACE(shown.substr(0, 100));
        const std::vector<std::string_view> arguments(line.arguments.begin(), line.arguments.end());
        const CommandLineResult result = Parse(arguments);
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(result));
        EXPECT_EQ(std::get<CommandLineError>(result).message, line.message);
    }
}

struct ModeLine {
    std::vector<std::string_view> arguments;
    std::string fault;  // empty: the line is taken
};

// Every way of running takes only the options it uses; any other is refused,
// naming the way of running and the option, however the line is ordered.
// Beside --help or --version nothing is refused.
TEST(CommandLine, AnOptionThatTheWayOfRunningWouldNotUseIsRefused) {
    const ModeLine kLines[] = {
        {{"--speed", "2", "--seed", "1", "--mute", "--record", "f", "--overwrite", "--name", "n"}, ""},
        {{"--replay", "f", "--mute"}, ""},
        {{"--scores", "--speed", "3"}, ""},
        {{"--verify-scores"}, ""},
        {{"--help", "--scores", "--record", "f", "--overwrite"}, ""},
        {{"--version", "--replay", "f", "--seed", "3"}, ""},
        {{"-h", "--overwrite"}, ""},
        {{"--scores", "--record", "f", "--seed", "5", "--overwrite", "--name", "foo"},
         "--scores and --record do not go together"},
        {{"--record", "f", "--scores"}, "--scores and --record do not go together"},
        {{"--scores", "--seed", "1"}, "--scores and --seed do not go together"},
        {{"--scores", "--mute"}, "--scores and --mute do not go together"},
        {{"--name", "n", "--scores"}, "--scores and --name do not go together"},
        {{"--scores", "--verify-scores"}, "--scores and --verify-scores do not go together"},
        {{"--verify-scores", "--scores"}, "--verify-scores and --scores do not go together"},
        {{"--verify-scores", "--speed", "3"}, "--verify-scores and --speed do not go together"},
        {{"--verify-scores", "--mute"}, "--verify-scores and --mute do not go together"},
        {{"--replay", "f", "--name", "foo"}, "--replay and --name do not go together"},
        {{"--replay", "f", "--seed", "1"}, "--replay and --seed do not go together"},
        {{"--speed=2", "--replay", "f"}, "--replay and --speed do not go together"},
        {{"--replay", "f", "--record", "g"}, "--replay and --record do not go together"},
        {{"--overwrite", "--replay", "f"}, "--replay and --overwrite do not go together"},
        {{"--replay", "f", "--scores"}, "--replay and --scores do not go together"},
        {{"--server", "http://h", "--daily", "--speed", "2", "--name", "a"}, ""},
        {{"--scores", "--server", "https://h:8080/"}, ""},
        {{"--scores", "--daily"}, "--scores and --daily do not go together"},
        {{"--replay", "f", "--server", "http://h"}, "--replay and --server do not go together"},
        {{"--verify-scores", "--server", "http://h"}, "--verify-scores and --server do not go together"},
        {{"--replay", "http://h/games/1.txt"}, ""},
        {{"--overwrite", "--mute"}, "--overwrite needs --record: it lets --record replace an existing FILE"},
    };
    for (const ModeLine& line : kLines) {
        SCOPED_TRACE(Shown(line.arguments));
        const CommandLineResult result = Parse(line.arguments);
        if (line.fault.empty()) {
            EXPECT_TRUE(std::holds_alternative<CommandLineOptions>(result)) << std::get<CommandLineError>(result).message;
        } else {
            ASSERT_TRUE(std::holds_alternative<CommandLineError>(result));
            EXPECT_EQ(std::get<CommandLineError>(result).message, line.fault);
        }
    }
    // What was taken takes effect.
    const auto scores = std::get<CommandLineOptions>(Parse({"--scores", "--speed", "3"}));
    EXPECT_TRUE(scores.scores);
    EXPECT_EQ(scores.game.speed, 3);
    const auto shared = std::get<CommandLineOptions>(Parse({"--scores", "--server", "http://h:1"}));
    EXPECT_EQ(shared.server, "http://h:1");
    EXPECT_TRUE(std::get<CommandLineOptions>(Parse({"--daily"})).daily);
    const auto replay = std::get<CommandLineOptions>(Parse({"--replay", "f", "--mute"}));
    EXPECT_EQ(replay.replay, "f");
    EXPECT_TRUE(replay.game.mute);
}

TEST(CommandLine, SlashQuestionMarkIsHelpWhereWindowsConventionsApply) {
    const CommandLineResult windows = Parse({"/?"}, HelpSwitch::AlsoSlashQuestionMark);
    ASSERT_TRUE(std::holds_alternative<CommandLineOptions>(windows));
    EXPECT_TRUE(std::get<CommandLineOptions>(windows).help);
    const CommandLineResult other = Parse({"/h"}, HelpSwitch::AlsoSlashQuestionMark);
    EXPECT_TRUE(std::holds_alternative<CommandLineError>(other));
}

TEST(CommandLine, ArgcAndArgvSkipTheProgramName) {
    const char* argv[] = {"nuv", "--speed", "2", nullptr};
    const CommandLineResult result = ParseCommandLine(3, argv);
    ASSERT_TRUE(std::holds_alternative<CommandLineOptions>(result));
    EXPECT_EQ(std::get<CommandLineOptions>(result).game.speed, 2);
}

struct NamedOption {
    std::string_view name;
    std::optional<std::string_view> value;
    std::string_view fault;  // empty when the option is taken
};

// Front ends that get options as name and value pairs share every row's meaning.
TEST(CommandLine, OptionsByNameMeanWhatTheCommandLineMeans) {
    const NamedOption kOptions[] = {
        {"speed", "3", ""},
        {"seed", "17", ""},
        {"mute", std::nullopt, ""},
        {"speed", "7", "option '--speed' takes a whole number from 1 to 5, not '7'"},
        {"seed", std::nullopt, "option '--seed' needs a value: a whole number from 0 to 4294967295"},
        {"mute", "1", "option '--mute' takes no value"},
        {"loud", std::nullopt, "unknown option '--loud'"},
    };
    CommandLineOptions options;
    CommandLineOptions accepted;  // the same rules without the messages
    for (const NamedOption& option : kOptions) {
        SCOPED_TRACE(option.name);
        const std::optional<CommandLineError> error = ApplyOption(options, option.name, option.value);
        EXPECT_EQ(error ? error->message : "", option.fault);
        EXPECT_EQ(AcceptOption(accepted, option.name, option.value), option.fault.empty());
    }
    for (const CommandLineOptions& result : {options, accepted}) {
        EXPECT_EQ(result.game.speed, 3);
        EXPECT_EQ(result.game.seed, 17u);
        EXPECT_TRUE(result.game.mute);
    }
}

TEST(CommandLine, HelpHasAUsageLineALineForEveryOptionAndTheKeys) {
    const std::string help = HelpText();
    EXPECT_TRUE(help.starts_with("Usage: nuv [OPTION]...\n")) << help;
    for (const OptionRow& row : OptionTable()) {
        std::string spelling = "--";
        spelling += row.longName;
        if (!row.valueName.empty()) {
            spelling += ' ';
            spelling += row.valueName;
        }
        const std::size_t at = help.find(spelling + " ");
        ASSERT_NE(at, std::string::npos) << spelling;
        const std::size_t lineEnd = help.find('\n', at);
        const std::string_view own = OptionHelp(row.longName);
        ASSERT_FALSE(own.empty()) << spelling;
        EXPECT_NE(help.substr(at, lineEnd - at).find(own.substr(0, own.find('\n'))), std::string::npos) << spelling;
        if (row.shortName != '\0') {
            EXPECT_NE(help.find(std::string("-") + row.shortName + ", " + spelling), std::string::npos);
        }
    }
    std::size_t lineStart = 0;
    for (std::size_t end; (end = help.find('\n', lineStart)) != std::string::npos; lineStart = end + 1) {
        EXPECT_LE(end - lineStart, 79u) << help.substr(lineStart, end - lineStart);
    }
    EXPECT_TRUE(help.ends_with("\n"));
    // Every key the player needs, the pause and the help among them.
    for (const char* key : {"8 4 6 2", "SPACE or ENTER", "p or Pause", "F1 or ?", "ESC"}) {
        EXPECT_NE(help.find(key), std::string::npos) << key;
    }
}

TEST(CommandLine, VersionIsNuv11AndOneLineOfBuildDetails) {
    const std::string version = VersionText();
    EXPECT_TRUE(version.starts_with("nuv 1.1\nbuilt by ")) << version;
    EXPECT_EQ(std::count(version.begin(), version.end(), '\n'), 2) << version;
    EXPECT_TRUE(version.ends_with(" configuration\n")) << version;
    EXPECT_EQ(VersionLine(), version.substr(0, version.find('\n')));
}

TEST(CommandLine, AFaultIsItsLineAndTheHint) {
    EXPECT_EQ(CommandLineErrorText({"unknown option '--fast'"}), "nuv: unknown option '--fast'\nTry 'nuv --help'.\n");
}

}  // namespace
}  // namespace nuv
