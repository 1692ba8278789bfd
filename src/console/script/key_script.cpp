#include "console/script/key_script.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <sstream>

#include "console/us_keyboard.h"

namespace nuv {

namespace {

// Far beyond any run's clock, and far from overflowing time + hold.
constexpr std::int64_t kLargestTime = 1'000'000'000'000'000;

constexpr std::string_view kRawPrefix = "Raw(";
constexpr std::string_view kOtherEvent = "Other";
constexpr std::string_view kCheckShape = "# check final|level game G difficulty D level L score S covered C clock MS";

// Every name a key may have, for finding the one that gives an event back.
constexpr std::string_view kKeyNames[] = {
    "Esc", "Backspace", "Tab",  "Enter", "Space", "F1",    "F2",   "F3",   "F4",       "F5",
    "F6",  "F7",        "F8",   "F9",    "F10",   "Home",  "Up",   "PgUp", "Left",     "Right",
    "End", "Down",      "PgDn", "Ins",   "Del",   "Shift", "Ctrl", "Alt",  "CapsLock",
};

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

bool ParseWholeNumber(std::string_view text, std::int64_t& value) {
    return ParseNumber(text, value) && value >= 0 && value <= kLargestTime;
}

// "<ms>" or "<ms>:<query>", the query from 1 on.
bool ParseTime(std::string_view text, std::int64_t& ms, std::int64_t& query) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return ParseWholeNumber(text, ms);
    return ParseWholeNumber(text.substr(0, colon), ms) && ParseWholeNumber(text.substr(colon + 1), query) && query >= 1;
}

bool StripPrefix(std::string_view& text, std::string_view prefix) {
    if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// "Raw(vk,scan,char,state)", four decimal numbers in their fields' ranges.
bool ParseRawKey(std::string_view text, ConsoleKeyEvent& key) {
    if (!StripPrefix(text, kRawPrefix) || text.back() != ')') return false;
    text.remove_suffix(1);
    std::uint32_t fields[4] = {};
    constexpr std::uint32_t kLimits[4] = {0xFFFF, 0xFFFF, 0xFF, std::numeric_limits<std::uint32_t>::max()};
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = i < 3 ? text.find(',') : text.size();
        if (comma == std::string_view::npos || !ParseNumber(text.substr(0, comma), fields[i]) ||
            fields[i] > kLimits[i]) {
            return false;
        }
        text.remove_prefix(std::min(text.size(), comma + 1));
    }
    key = ConsoleKeyEvent{};
    key.wVirtualKeyCode = static_cast<std::uint16_t>(fields[0]);
    key.wVirtualScanCode = static_cast<std::uint16_t>(fields[1]);
    key.uChar.AsciiChar = static_cast<std::uint8_t>(fields[2]);
    key.dwControlKeyState = fields[3];
    return true;
}

bool SameFields(const ConsoleKeyEvent& a, const ConsoleKeyEvent& b) {
    return a.wVirtualKeyCode == b.wVirtualKeyCode && a.wVirtualScanCode == b.wVirtualScanCode &&
           a.uChar.AsciiChar == b.uChar.AsciiChar && a.dwControlKeyState == b.dwControlKeyState;
}

// A token of the script as the error message shows it: in quotes, with every
// byte that is not printable ASCII written as \xNN, so that a bad script can
// never send control sequences to the terminal that shows the message.
std::string Quoted(std::string_view token) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : token) {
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

// A comment line of a script's head: "# <word> <value>".
struct HeadComment {
    std::string word;
    std::string value;
    bool extra = false;  // more than one value
};

HeadComment ReadHeadComment(const std::string& line) {
    std::istringstream fields(line.substr(line.find('#') + 1));
    HeadComment comment;
    std::string more;
    fields >> comment.word >> comment.value;
    comment.extra = static_cast<bool>(fields >> more);
    return comment;
}

bool IsCheckLine(const std::string& line) {
    std::istringstream fields(line.substr(line.find('#') + 1));
    std::string word;
    return fields >> word && word == "check";
}

bool ParseCheckLine(const std::string& line, RecordedCheck& check) {
    std::istringstream fields(line.substr(line.find('#') + 1));
    std::string word;
    std::string moment;
    fields >> word >> moment;
    if (moment == "final") {
        check.result.moment = GameResult::Moment::FinalScore;
    } else if (moment == "level") {
        check.result.moment = GameResult::Moment::LevelComplete;
    } else {
        return false;
    }
    GameResult& r = check.result;
    const std::pair<const char*, int*> numbers[] = {{"game", &r.game},
                                                    {"difficulty", &r.difficulty},
                                                    {"level", &r.level},
                                                    {"score", &r.score},
                                                    {"covered", &r.covered}};
    std::string value;
    for (const auto& [name, field] : numbers) {
        if (!(fields >> word >> value) || word != name || !ParseNumber(value, *field)) return false;
    }
    std::string extra;
    return fields >> word >> value && word == "clock" && ParseNumber(value, check.clock) && !(fields >> extra);
}

}  // namespace

std::string CheckLineText(const GameResult& result, std::int64_t clock) {
    const bool final = result.moment == GameResult::Moment::FinalScore;
    return std::string("# check ") + (final ? "final" : "level") + " game " + std::to_string(result.game) +
           " difficulty " + std::to_string(result.difficulty) + " level " + std::to_string(result.level) + " score " +
           std::to_string(result.score) + " covered " + std::to_string(result.covered) + " clock " +
           std::to_string(clock);
}

ScriptTime ScriptedKey::ReleaseTime() const {
    const ScriptTime held{timeMs + holdMs, holdQuery > 0 ? holdQuery : 1};
    return std::max(PressTime(), held);
}

bool ParseScriptKey(std::string_view text, ConsoleKeyEvent& key) {
    if (text.substr(0, kRawPrefix.size()) == kRawPrefix) return ParseRawKey(text, key);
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

std::string ScriptKeyText(const ConsoleKeyEvent& key) {
    std::string prefix;
    if ((key.dwControlKeyState & LEFT_CTRL_PRESSED) != 0) prefix += "Ctrl+";
    if ((key.dwControlKeyState & SHIFT_PRESSED) != 0) prefix += "Shift+";
    if ((key.dwControlKeyState & LEFT_ALT_PRESSED) != 0) prefix += "Alt+";
    auto fits = [&](std::string_view name) {
        ConsoleKeyEvent parsed;
        return ParseScriptKey(prefix + std::string(name), parsed) && SameFields(parsed, key);
    };
    for (const std::string_view name : kKeyNames) {
        if (fits(name)) return prefix + std::string(name);
    }
    // Lower-case letters first: "Shift+n" reads as the keys pressed.
    for (char c = 'a'; c <= 'z'; ++c) {
        if (fits(std::string_view(&c, 1))) return prefix + c;
    }
    for (char c = '!'; c <= '~'; ++c) {
        if (fits(std::string_view(&c, 1))) return prefix + c;
    }
    return std::string(kRawPrefix) + std::to_string(key.wVirtualKeyCode) + "," + std::to_string(key.wVirtualScanCode) +
           "," + std::to_string(key.uChar.AsciiChar) + "," + std::to_string(key.dwControlKeyState) + ")";
}

std::string ScriptTimeText(ScriptTime time) {
    std::string text = std::to_string(time.ms);
    if (time.query > 1) {
        text += ':';
        text += std::to_string(time.query);
    }
    return text;
}

std::variant<KeyScript, ScriptError> ReadScript(std::istream& in) {
    KeyScript script;
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        // A recording ends with a whole line; a line without its newline is where
        // the program writing it stopped.
        if (script.recording && in.eof()) break;
        std::istringstream fields(line);
        std::string time;
        std::string name;
        std::string third;
        std::string extra;
        auto fail = [&](const std::string& why) {
            return ScriptError{lineNumber, "line " + std::to_string(lineNumber) + ": " + why};
        };
        if (!(fields >> time)) continue;
        if (time[0] == '#') {
            if (IsCheckLine(line)) {
                RecordedCheck check;
                if (!ParseCheckLine(line, check))
                    return fail("bad check line (\"" + std::string(kCheckShape) + "\" expected)");
                check.lineNumber = lineNumber;
                script.checks.push_back(check);
                continue;
            }
            if (!script.keys.empty()) continue;
            const HeadComment head = ReadHeadComment(line);
            if (head.word == "version") script.version = line;
            if (head.word == "seed") {
                std::uint32_t seed = 0;
                if (head.extra || !ParseNumber(head.value, seed)) {
                    return fail("bad seed " + Quoted(head.value) + " (a whole number from 0 to 4294967295)");
                }
                script.seed = seed;
            } else if (head.word == "speed") {
                int speed = 0;
                if (head.extra || !ParseNumber(head.value, speed) || speed < 1 || speed > 5) {
                    return fail("bad speed " + Quoted(head.value) + " (1 to 5)");
                }
                script.speed = speed;
            } else if (head.word == "nuv" && head.value == "recording") {
                std::istringstream words(line.substr(line.find('#') + 1));
                std::string skip;
                std::string format;
                words >> skip >> skip >> format;
                if (format != std::to_string(kRecordingFormat)) {
                    return fail("a recording of format " + Quoted(format) +
                                ", which this program does not read (it reads " + std::to_string(kRecordingFormat) +
                                ")");
                }
                script.recording = true;
                if (in.eof()) break;
            }
            continue;
        }
        ScriptedKey scripted;
        if (!ParseTime(time, scripted.timeMs, scripted.timeQuery)) {
            return fail("bad time " + Quoted(time) + " (a whole number >= 0, or <ms>:<query> with the query >= 1)");
        }
        if (!(fields >> name)) return fail("missing key after the time");
        if (name == kOtherEvent) {
            scripted.part = ScriptedPart::Other;
        } else if (!ParseScriptKey(name, scripted.key)) {
            return fail("unknown key " + Quoted(name));
        }
        if (fields >> third) {
            if (scripted.part == ScriptedPart::Other)
                return fail("unexpected text " + Quoted(third) + " after the event");
            if (third == "down") {
                scripted.part = ScriptedPart::Press;
            } else if (third == "up") {
                scripted.part = ScriptedPart::Release;
            } else if (!ParseTime(third, scripted.holdMs, scripted.holdQuery)) {
                return fail("bad hold time " + Quoted(third) + " (a whole number >= 0, \"down\" or \"up\")");
            }
        }
        if (fields >> extra) return fail("unexpected text " + Quoted(extra) + " after the event");
        script.keys.push_back(scripted);
    }
    if (in.bad()) return ScriptError{0, "the script could not be read"};
    return script;
}

std::variant<std::vector<ScriptedKey>, ScriptError> ReadKeyScript(std::istream& in) {
    auto script = ReadScript(in);
    if (auto* error = std::get_if<ScriptError>(&script)) return *error;
    return std::move(std::get<KeyScript>(script).keys);
}

}  // namespace nuv
