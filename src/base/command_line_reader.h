// How every program of the project reads its command line and answers a bad
// one, so that nuv, nuv-headless and nuv-server speak alike: GNU style
// ("--name value", "--name=value", "-h", "-hV", "--" ends the options), a
// fault as "PROGRAM: <what is wrong>" and "Try 'PROGRAM --help'." with exit
// code 2, help whose columns line up, and a listing that cannot be written
// said as such with exit code 74. Each program keeps its own table of options
// and what they mean; this file only reads and words.
#pragma once

#include <charconv>
#include <functional>
#include <optional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace nuv {

// A command line that is not understood, as GNU programs end.
inline constexpr int kBadCommandLine = 2;
// EX_IOERR: what a program ends with when its standard output goes away.
inline constexpr int kOutputFailed = 74;

// An option as the command line spells it; a program's row of its table
// derives from it and adds what the option does.
struct OptionSpec {
    char shortName;              // '\0' for an option with a long name only
    std::string_view longName;   // without the leading "--"
    std::string_view valueName;  // empty for an option that takes no value
    std::string_view accepted;   // the values taken, as the error message names them
};

// A whole decimal number, digits only (no sign, no blank), within [low, high].
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text, Number low, Number high) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// What a reading of the arguments asks of the program's table.
struct OptionReading {
    std::function<const OptionSpec*(std::string_view longName)> findLong;
    std::function<const OptionSpec*(char shortName)> findShort;
    // Records the option; false when it does not take this value (a flag
    // always takes its empty value).
    std::function<bool(const OptionSpec&, std::string_view value)> store;
    // Takes an argument that is no option; a fault, or nothing when taken.
    std::function<std::optional<std::string>(std::string_view operand)> operand;
};

// The arguments after the program's name, in order; the first fault, without
// the program's name, or nothing.
std::optional<std::string> ReadArguments(std::span<const std::string_view> arguments, const OptionReading& reading);

// Records one option given by its long name (`value` empty when none came
// with it) by the same rules; the fault, or nothing.
std::optional<std::string> GiveOption(const OptionSpec& spec, std::optional<std::string_view> value,
                                      const std::function<bool(const OptionSpec&, std::string_view)>& store);

// "--name", an option as it is written by its long name.
std::string LongSpelling(std::string_view longName);

// "unknown option '--x'", for a name that no row has.
std::string UnknownOption(std::string_view longName);

// The row of `rows` with this long or short name, or none.
template <typename Row>
const Row* FindOptionRow(std::span<const Row> rows, std::string_view longName) {
    for (const Row& row : rows) {
        if (row.longName == longName) return &row;
    }
    return nullptr;
}
template <typename Row>
const Row* FindOptionRow(std::span<const Row> rows, char shortName) {
    if (shortName == '\0') return nullptr;
    for (const Row& row : rows) {
        if (row.shortName == shortName) return &row;
    }
    return nullptr;
}

// The fault and the hint, two lines for standard error.
std::string CommandLineFaultText(std::string_view program, std::string_view fault);

// The left column of an option's help line: "  -h, --help" or "      --seed N".
std::string OptionHelpLeft(const OptionSpec& spec);

// Help lines in two columns: each left text, then its help at one column for
// all (two blanks past the widest left text); a help's further lines, after
// a '\n' in it, start at that column too.
std::string HelpColumns(std::span<const std::pair<std::string, std::string_view>> rows);

// Writes `text` to `out` and flushes it; when that fails, says so on `errors`
// as PROGRAM: cannot write to standard output. 0, or kOutputFailed.
int WriteListing(std::string_view program, const std::string& text, std::ostream& out, std::ostream& errors);
// The same line and code once a listing already written to `out` failed.
int ListingFailed(std::string_view program, std::ostream& errors);

}  // namespace nuv
