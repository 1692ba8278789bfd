#include "headless/key_script.h"

#include <charconv>
#include <sstream>

#include "console/us_keyboard.h"

namespace nuv::headless {

namespace {

// Far beyond any run's clock, and far from overflowing time + hold.
constexpr std::int64_t kLargestTime = 1'000'000'000'000'000;

bool ParseWholeNumber(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value >= 0 && value <= kLargestTime;
}

bool StripPrefix(std::string_view& text, std::string_view prefix) {
    if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

}  // namespace

bool ParseScriptKey(std::string_view text, ConsoleKeyEvent& key) {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    for (bool stripped = true; stripped;) {
        stripped = false;
        if (StripPrefix(text, "Shift+")) stripped = shift = true;
        if (StripPrefix(text, "Ctrl+")) stripped = ctrl = true;
        if (StripPrefix(text, "Alt+")) stripped = alt = true;
    }
    const std::optional<ConsoleKeyEvent> event = UsKeyEvent(text, shift, ctrl, alt);
    if (!event) return false;
    key = *event;
    return true;
}

std::variant<std::vector<ScriptedKey>, ScriptError> ReadKeyScript(std::istream& in) {
    std::vector<ScriptedKey> keys;
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        std::istringstream fields(line);
        std::string time;
        std::string name;
        std::string hold;
        std::string extra;
        if (!(fields >> time) || time[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            return ScriptError{lineNumber, "line " + std::to_string(lineNumber) + ": " + why};
        };
        ScriptedKey scripted;
        if (!ParseWholeNumber(time, scripted.timeMs)) return fail("bad time \"" + time + "\" (a whole number >= 0)");
        if (!(fields >> name)) return fail("missing key after the time");
        if (!ParseScriptKey(name, scripted.key)) return fail("unknown key \"" + name + "\"");
        if (fields >> hold && !ParseWholeNumber(hold, scripted.holdMs)) {
            return fail("bad hold time \"" + hold + "\" (a whole number >= 0)");
        }
        if (fields >> extra) return fail("unexpected text \"" + extra + "\" after the event");
        keys.push_back(scripted);
    }
    if (in.bad()) return ScriptError{0, "the script could not be read"};
    return keys;
}

}  // namespace nuv::headless
