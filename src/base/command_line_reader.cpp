#include "base/command_line_reader.h"

#include <algorithm>

#include "base/message_text.h"

namespace nuv {

// Appended rather than "--" + std::string(name): GCC 12 at -O2 and above
// warns falsely (-Wrestrict) on that sum.
std::string LongSpelling(std::string_view name) {
    std::string spelling = "--";
    spelling += name;
    return spelling;
}

namespace {

std::string Spelling(const OptionSpec& spec, bool asShort) {
    return QuotedToken(asShort ? std::string{'-', spec.shortName} : LongSpelling(spec.longName));
}

// Stores an option's value; `value` is empty when none was given with it.
std::optional<std::string> Give(const OptionSpec& spec, bool asShort, std::optional<std::string_view> value,
                                const std::function<bool(const OptionSpec&, std::string_view)>& store) {
    const std::string name = Spelling(spec, asShort);
    if (spec.valueName.empty()) {
        if (value) return "option " + name + " takes no value";
        store(spec, "");
        return std::nullopt;
    }
    if (!value) return "option " + name + " needs a value: " + std::string(spec.accepted);
    if (!store(spec, *value)) return "option " + name + " takes " + std::string(spec.accepted) + ", not " + QuotedToken(*value);
    return std::nullopt;
}

class Reader {
public:
    Reader(std::span<const std::string_view> arguments, const OptionReading& reading)
        : arguments_(arguments), reading_(reading) {}

    std::optional<std::string> Run() {
        bool optionsEnded = false;
        while (next_ < arguments_.size()) {
            const std::string_view argument = arguments_[next_++];
            std::optional<std::string> fault;
            if (optionsEnded || argument == "-" || argument.empty() || argument.front() != '-') {
                fault = reading_.operand(argument);
            } else if (argument == "--") {
                optionsEnded = true;
            } else if (argument.starts_with("--")) {
                fault = LongOption(argument.substr(2));
            } else {
                fault = ShortOptions(argument.substr(1));
            }
            if (fault) return fault;
        }
        return std::nullopt;
    }

private:
    std::optional<std::string> LongOption(std::string_view text) {
        const std::size_t equals = text.find('=');
        const std::string_view name = text.substr(0, equals);
        const OptionSpec* spec = reading_.findLong(name);
        if (!spec) return UnknownOption(name);
        if (equals != std::string_view::npos) return Give(*spec, false, text.substr(equals + 1), reading_.store);
        return Give(*spec, false, spec->valueName.empty() ? std::nullopt : NextArgument(), reading_.store);
    }

    // "-hV": flags may share one dash; an option with a value takes the rest of
    // the argument, or the next argument.
    std::optional<std::string> ShortOptions(std::string_view letters) {
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const OptionSpec* spec = reading_.findShort(letters[i]);
            if (!spec) return "unknown option " + QuotedToken(std::string{'-', letters[i]});
            if (!spec->valueName.empty()) {
                const std::string_view rest = letters.substr(i + 1);
                return Give(*spec, true, rest.empty() ? NextArgument() : rest, reading_.store);
            }
            if (auto fault = Give(*spec, true, std::nullopt, reading_.store)) return fault;
        }
        return std::nullopt;
    }

    std::optional<std::string_view> NextArgument() {
        if (next_ >= arguments_.size()) return std::nullopt;
        return arguments_[next_++];
    }

    std::span<const std::string_view> arguments_;
    const OptionReading& reading_;
    std::size_t next_ = 0;
};

}  // namespace

std::optional<std::string> ReadArguments(std::span<const std::string_view> arguments, const OptionReading& reading) {
    return Reader(arguments, reading).Run();
}

std::optional<std::string> GiveOption(const OptionSpec& spec, std::optional<std::string_view> value,
                                      const std::function<bool(const OptionSpec&, std::string_view)>& store) {
    return Give(spec, false, value, store);
}

std::string UnknownOption(std::string_view longName) { return "unknown option " + QuotedToken(LongSpelling(longName)); }

std::string CommandLineFaultText(std::string_view program, std::string_view fault) {
    std::string text(program);
    text += ": ";
    text += fault;
    text += "\nTry '";
    text += program;
    text += " --help'.\n";
    return text;
}

std::string OptionHelpLeft(const OptionSpec& spec) {
    std::string left = "      ";
    if (spec.shortName != '\0') left = {' ', ' ', '-', spec.shortName, ',', ' '};
    left += LongSpelling(spec.longName);
    if (!spec.valueName.empty()) {
        left += ' ';
        left += spec.valueName;
    }
    return left;
}

std::string HelpColumns(std::span<const std::pair<std::string, std::string_view>> rows) {
    std::size_t column = 0;
    for (const auto& row : rows) column = std::max(column, row.first.size() + 2);
    std::string text;
    for (const auto& [left, help] : rows) {
        std::string line = left;
        line.resize(column, ' ');
        std::string_view rest = help;
        for (;;) {
            const std::size_t end = rest.find('\n');
            text += line;
            text += rest.substr(0, end);
            text += '\n';
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
            line.assign(column, ' ');
        }
    }
    return text;
}

}  // namespace nuv
