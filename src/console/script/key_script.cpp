#include "console/script/key_script.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "base/difficulty.h"
#include "base/message_text.h"
#include "console/core/us_keyboard.h"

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

// The whole text has to be the number: "12x", " 12" and "+12" fail, as does a value too large for
// Number; unsigned types refuse a minus sign too.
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
    // Without a colon `query` keeps the caller's value: 1 for an event's time, 0 for a hold, which
    // ReleaseTime() takes as none given. "1200:2" gives 1200 and 2; "1200:" fails on the empty
    // query.
    if (colon == std::string_view::npos) return ParseWholeNumber(text, ms);
    return ParseWholeNumber(text.substr(0, colon), ms) && ParseWholeNumber(text.substr(colon + 1), query) && query >= 1;
}

bool StripPrefix(std::string_view& text, std::string_view prefix) {
    // Text that is the prefix alone does not match, so something is left after a strip;
    // ParseRawKey() needs that for its back().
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
        // The last field takes all that is left, so a fifth field leaves a comma in it and fails
        // to parse. "65,30,97,0" gives 65, 30, 97 and then 0.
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

// bKeyDown is left out, since a key's text does not say press or release; the line's third field
// does.
bool SameFields(const ConsoleKeyEvent& a, const ConsoleKeyEvent& b) {
    return a.wVirtualKeyCode == b.wVirtualKeyCode && a.wVirtualScanCode == b.wVirtualScanCode &&
           a.uChar.AsciiChar == b.uChar.AsciiChar && a.dwControlKeyState == b.dwControlKeyState;
}

// A token of the script as a message shows it: in quotes, escaped and cut, so
// that a bad script can never send control sequences to the terminal that
// shows the message, nor a huge token make a huge line.
std::string Quoted(std::string_view token) { return QuotedToken(token); }

// The bytes that part a line's fields: C's white space.
constexpr std::string_view kBlanks = " \t\n\v\f\r";
// What an editor may put before the first line of a text it saves as UTF-8.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The next field of `rest`, taken off its front; empty when no field is left.
std::string_view TakeField(std::string_view& rest) {
    const std::size_t start = rest.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    // When the field runs to the end of the text, npos becomes the size. The blank behind a field
    // stays in `rest` and is skipped by the next call.
    const std::size_t end = std::min(rest.find_first_of(kBlanks), rest.size());
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end);
    return field;
}

const std::string& TimeRangeText() {
    static const std::string text = "a whole number from 0 to " + std::to_string(kLargestTime);
    return text;
}

// A check line after its "#": "check final|level game G difficulty D level L
// score S covered C clock MS", every field in that order.
bool ParseCheckLine(std::string_view comment, RecordedCheck& check) {
    TakeField(comment);  // "check"
    const std::string_view moment = TakeField(comment);
    if (moment == "final") {
        check.result.moment = GameResult::Moment::FinalScore;
    } else if (moment == "level") {
        check.result.moment = GameResult::Moment::LevelComplete;
    } else {
        return false;
    }
    GameResult& r = check.result;
    const std::pair<std::string_view, int*> numbers[] = {
        {"game", &r.game}, {"difficulty", &r.difficulty}, {"level", &r.level}, {"score", &r.score}, {"covered", &r.covered}};
    for (const auto& [name, field] : numbers) {
        // The name is taken before the number because || runs left to right; swapping the two
        // would read the wrong field. A false return can leave `check` half filled, and ReadLine()
        // then drops it.
        if (TakeField(comment) != name || !ParseNumber(TakeField(comment), *field)) return false;
    }
    return TakeField(comment) == "clock" && ParseNumber(TakeField(comment), check.clock) && TakeField(comment).empty();
}

}  // namespace

// The names and their order have to match what ParseCheckLine() expects, or a recording's own
// check lines fail to read.
std::string CheckLineText(const GameResult& result, std::int64_t clock) {
    const bool final = result.moment == GameResult::Moment::FinalScore;
    return std::string("# check ") + (final ? "final" : "level") + " game " + std::to_string(result.game) +
           " difficulty " + std::to_string(result.difficulty) + " level " + std::to_string(result.level) + " score " +
           std::to_string(result.score) + " covered " + std::to_string(result.covered) + " clock " +
           std::to_string(clock);
}

ScriptTime ScriptedKey::ReleaseTime() const {
    // A release without a query falls on query 1 of its clock value, which with no hold can lie
    // before the press: for a press at "500:3", held is 500:1, and the maximum gives 500:3. With a
    // hold of 80 the release is at 580:1.
    const ScriptTime held{timeMs + pressLengthMs, releaseQuery > 0 ? releaseQuery : 1};
    return std::max(PressTime(), held);
}

bool ParseScriptKey(std::string_view text, ConsoleKeyEvent& key) {
    if (text.substr(0, kRawPrefix.size()) == kRawPrefix) return ParseRawKey(text, key);
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    // Repeats until a pass strips nothing, so prefixes come in any order: "Alt+Shift+a" loses
    // "Alt+" in the first pass and "Shift+" in the second. "Ctrl++" ends as "+".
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
    // A name is taken only if parsing it gives the same four fields, so state bits that the
    // prefixes do not produce, or an unusual scan code, end in the Raw form.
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
    // The range starts behind the space, which as a key name would be lost as a field separator;
    // kKeyNames has "Space" for it.
    for (char c = '!'; c <= '~'; ++c) {
        if (fits(std::string_view(&c, 1))) return prefix + c;
    }
    return std::string(kRawPrefix) + std::to_string(key.wVirtualKeyCode) + "," + std::to_string(key.wVirtualScanCode) +
           "," + std::to_string(key.uChar.AsciiChar) + "," + std::to_string(key.dwControlKeyState) + ")";
}

std::string ScriptTimeText(ScriptTime time) {
    std::string text = std::to_string(time.ms);
    // Query 1 is left out, being what a plain time means: 1200 at query 2 becomes "1200:2".
    if (time.query > 1) {
        text += ':';
        text += std::to_string(time.query);
    }
    return text;
}

bool KeyScriptReader::Add(std::string_view piece) {
    while (!error_) {
        const std::size_t newline = piece.find('\n');
        const std::string_view part = piece.substr(0, newline);
        // Tested before the bytes are stored and even when no newline has come, which keeps
        // unfinished_ within the limit.
        if (unfinished_.size() + part.size() > kScriptLineLimit) {
            // ReadLine() does the counting otherwise, but this line never gets there.
            ++lineNumber_;
            Fail("longer than " + std::to_string(kScriptLineLimit) + " bytes");
            break;
        }
        if (newline == std::string_view::npos) {
            unfinished_.append(part);
            break;
        }
        if (unfinished_.empty()) {
            ReadLine(part, false);
        } else {
            unfinished_.append(part);
            ReadLine(unfinished_, false);
            // Cleared only after ReadLine(), whose `line` views this string.
            unfinished_.clear();
        }
        piece.remove_prefix(newline + 1);
    }
    return !error_;
}

std::variant<KeyScript, ScriptError> KeyScriptReader::Finish() && {
    // Text that ended in a newline leaves unfinished_ empty, so no extra line is counted.
    if (!error_ && !unfinished_.empty()) ReadLine(unfinished_, true);
    if (error_) return std::move(*error_);
    return std::move(script_);
}

void KeyScriptReader::Fail(std::string why) {
    error_ = ScriptError{lineNumber_, "line " + std::to_string(lineNumber_) + ": " + std::move(why)};
}

void KeyScriptReader::ReadLine(std::string_view line, bool last) {
    ++lineNumber_;
    // Without this the mark would be taken as part of the first field, and a first line "# seed 7"
    // would fail as a bad time.
    if (lineNumber_ == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    // A recording ends with a whole line; a line without its newline is where
    // the program writing it stopped.
    if (script_.recording && last) return;
    std::string_view fields = line;
    const std::string_view time = TakeField(fields);
    if (time.empty()) return;
    if (time[0] == '#') {
        const std::string_view comment = line.substr(line.find('#') + 1);
        std::string_view words = comment;
        if (TakeField(words) == "check") {
            RecordedCheck check;
            if (!ParseCheckLine(comment, check)) {
                return Fail("bad check line ('" + std::string(kCheckShape) + "' expected)");
            }
            check.lineNumber = lineNumber_;
            script_.checks.push_back(check);
            return;
        }
        // After the first event a line such as "# seed 7" is plain comment and changes nothing.
        if (script_.keys.empty()) ReadHeadLine(line, comment);
        return;
    }
    ScriptedKey scripted;
    if (!ParseTime(time, scripted.timeMs, scripted.timeQuery)) {
        return Fail("bad time " + Quoted(time) + " (" + TimeRangeText() + ", or <ms>:<query> with the query from 1 to " +
                    std::to_string(kLargestTime) + ")");
    }
    const std::string_view name = TakeField(fields);
    if (name.empty()) return Fail("missing key after the time");
    if (name == kOtherEvent) {
        scripted.part = ScriptedPart::Other;
    } else if (!ParseScriptKey(name, scripted.key)) {
        return Fail("unknown key " + Quoted(name));
    }
    // With no third field the line is a press with a hold of 0, its release right behind it.
    // "80:2" releases 80 ms later at query 2.
    if (const std::string_view third = TakeField(fields); !third.empty()) {
        if (scripted.part == ScriptedPart::Other) return Fail("unexpected text " + Quoted(third) + " after the event");
        if (third == "down") {
            scripted.part = ScriptedPart::Press;
        } else if (third == "up") {
            scripted.part = ScriptedPart::Release;
        } else if (!ParseTime(third, scripted.pressLengthMs, scripted.releaseQuery)) {
            return Fail("bad hold time " + Quoted(third) + " (" + TimeRangeText() + ", \"down\" or \"up\")");
        }
    }
    if (const std::string_view extra = TakeField(fields); !extra.empty()) {
        return Fail("unexpected text " + Quoted(extra) + " after the event");
    }
    script_.keys.push_back(scripted);
}

// A comment line of the head, after its "#": "seed N", "speed N" or "nuv
// recording <format>"; any other comment says nothing to the reader.
void KeyScriptReader::ReadHeadLine(std::string_view line, std::string_view comment) {
    const std::string_view word = TakeField(comment);
    if (word == "version") {
        // A file written with CR LF line endings leaves the CR on the line; it is no part of what the line says.
        std::string_view said = line;
        if (!said.empty() && said.back() == '\r') said.remove_suffix(1);
        script_.version = std::string(said);
    }
    const std::string_view value = TakeField(comment);
    const std::string_view more = TakeField(comment);
    if (word == "seed" || word == "speed") {
        const bool isSeed = word == "seed";
        std::uint32_t number = 0;
        const bool inRange = ParseNumber(value, number) && (isSeed || Difficulty::IsChoice(number));
        if (!inRange) {
            return Fail("bad " + std::string(word) + " " + Quoted(value) +
                        (isSeed ? " (a whole number from 0 to 4294967295)"
                                : " (a whole number from " NUV_DIFFICULTY_RANGE_TEXT ")"));
        }
        if (!more.empty()) return Fail("unexpected text " + Quoted(more) + " after the " + std::string(word));
        if (isSeed) {
            script_.seed = number;
        } else {
            script_.speed = static_cast<int>(number);
        }
    } else if (word == "nuv" && value == "recording") {
        if (more != std::to_string(kRecordingFormat)) {
            return Fail("a recording of format " + Quoted(more) + ", which this program does not read (it reads " +
                        std::to_string(kRecordingFormat) + ")");
        }
        script_.recording = true;
    }
}

std::variant<KeyScript, ScriptError> ReadScript(std::string_view text) {
    KeyScriptReader reader;
    reader.Add(text);
    return std::move(reader).Finish();
}

std::variant<std::vector<ScriptedKey>, ScriptError> ReadKeyScript(std::string_view text) {
    // The head and check lines are still read, so a fault in them fails the call although their
    // values are dropped.
    auto script = ReadScript(text);
    if (auto* error = std::get_if<ScriptError>(&script)) return std::move(*error);
    return std::move(std::get<KeyScript>(script).keys);
}

}  // namespace nuv
