#include "frontend/page_query.h"

#include <optional>

#include "base/difficulty.h"
#include "base/message_text.h"
#include "frontend/command_line.h"

namespace nuv {

namespace {

// The options that make sense for a page (help and version are for a
// terminal), each with what a player is told of a value it does not take.
struct PageOption {
    std::string_view name;
    std::string_view takes;
};

constexpr PageOption kPageOptions[] = {
    {"speed", "the speed is " NUV_DIFFICULTY_RANGE_TEXT},
    {"seed", "the seed is a whole number from 0 to 4294967295"},
    {"mute", "mute takes no value"},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form decoding: "+" is a blank, "%XX" a byte; a "%" without two hex digits stays.
std::string Decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A parameter as the notes name it, escaped and cut as every message's token,
// so that an address cannot put control bytes on the page. Appended rather
// than "?" + EscapeToken(...): GCC 12 at -O2 and above warns falsely
// (-Wrestrict) on that sum.
std::string Asked(std::string_view parameter) {
    std::string text = "?";
    text += EscapeToken(parameter);
    return text;
}

// "1", "2", "0.5", ... "64": a pace that the replay's "+" and "-" also reach.
std::optional<int> RateStep(std::string_view value) {
    static constexpr std::string_view kRates[] = {"0.25", "0.5", "1", "2", "4", "8", "16", "32", "64"};
    for (int i = 0; i < static_cast<int>(std::size(kRates)); ++i) {
        if (kRates[i] == value) return kSlowestRateStep + i;
    }
    return std::nullopt;
}

const PageOption* FindPageOption(std::string_view name) {
    for (const PageOption& option : kPageOptions) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

}  // namespace

PageQuery ReadPageQuery(std::string_view query) {
    if (query.starts_with('?')) query.remove_prefix(1);
    PageQuery result;
    CommandLineOptions options;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view parameter = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
        if (parameter.empty()) continue;
        const std::size_t equals = parameter.find('=');
        const std::string name = Decoded(parameter.substr(0, equals));
        std::optional<std::string> value;
        if (equals != std::string_view::npos) value = Decoded(parameter.substr(equals + 1));
        if (name == "replay") {
            if (value && !value->empty()) {
                result.replay = *value;
            } else {
                result.notes.push_back("?replay needs the address of a recording; ignored.");
            }
            continue;
        }
        if (name == "rate") {
            const std::optional<int> step = value ? RateStep(*value) : std::nullopt;
            if (step) {
                result.rateStep = *step;
            } else {
                result.notes.push_back(Asked(parameter) +
                                       ": the rate is one of 0.25, 0.5, 1, 2, 4, 8, 16, 32, 64; ignored.");
            }
            continue;
        }
        const PageOption* option = FindPageOption(name);
        if (option == nullptr) {
            result.notes.push_back(Asked(name) + " is not a setting of this page; ignored.");
            continue;
        }
        // The command line's rules decide; its words are for a terminal.
        if (!AcceptOption(options, name, value)) {
            result.notes.push_back(Asked(parameter) + ": " + std::string(option->takes) + "; ignored.");
        }
    }
    result.game = options.game;
    return result;
}

}  // namespace nuv
