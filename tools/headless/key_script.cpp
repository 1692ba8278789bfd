/*
 * Turns the text of a key script into timed key events, or into one error that names the line at
 * fault. ReadKeyScript splits each line into fields, checks the numbers with ParseWholeNumber and
 * hands the key name to ParseScriptKey, which takes off the modifiers and looks up the rest on the
 * US keyboard. Events keep the order of the lines; their times are not compared.
 */
#include "headless/key_script.h"

#include <charconv>
#include <sstream>

#include "console/us_keyboard.h"

namespace nuv::headless {

namespace {

// Far beyond any run's clock, and far from overflowing time + hold.
constexpr std::int64_t kLargestTime = 1'000'000'000'000'000;

// The whole text must be the number. "-1" parses, as the type is signed, and is then refused by
// the range test.
bool ParseWholeNumber(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value >= 0 && value <= kLargestTime;
}

// Leaves text as it was unless something follows the prefix, so a bare "Shift+" goes to the key
// lookup whole.
bool StripPrefix(std::string_view& text, std::string_view prefix) {
    if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// A token of the script as the error message shows it: in quotes, with every
// byte that is not printable ASCII written as \xNN, so that a bad script can
// never send control sequences to the terminal that shows the message.
std::string Quoted(std::string_view token) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : token) {
        // char may be signed; without the cast a byte such as 0xe9 could give a negative index
        // into kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    return out + "\"";
}

}  // namespace

bool ParseScriptKey(std::string_view text, ConsoleKeyEvent& key) {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    // Repeats until a pass strips nothing, so the modifiers may come in any order: "Alt+Shift+X"
    // loses Alt+ in the first pass and Shift+ in the second.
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
        // Blank lines and comments are skipped but still counted, so error messages give the
        // line's real number in the script.
        if (!(fields >> time) || time[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            return ScriptError{lineNumber, "line " + std::to_string(lineNumber) + ": " + why};
        };
        ScriptedKey scripted;
        if (!ParseWholeNumber(time, scripted.timeMs)) return fail("bad time " + Quoted(time) + " (a whole number >= 0)");
        if (!(fields >> name)) return fail("missing key after the time");
        if (!ParseScriptKey(name, scripted.key)) return fail("unknown key " + Quoted(name));
        // Without a third field holdMs stays 0, and the failed stream makes the test for extra
        // text below fail too.
        if (fields >> hold && !ParseWholeNumber(hold, scripted.holdMs)) {
            return fail("bad hold time " + Quoted(hold) + " (a whole number >= 0)");
        }
        if (fields >> extra) return fail("unexpected text " + Quoted(extra) + " after the event");
        keys.push_back(scripted);
    }
    // The end of the input sets only eofbit and failbit; badbit means a real read error, which
    // belongs to no line and gets number 0.
    if (in.bad()) return ScriptError{0, "the script could not be read"};
    return keys;
}

}  // namespace nuv::headless
