#include "server/stored_recording.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <tuple>
#include <variant>

#include "console/script/key_script.h"

namespace nuv::server {

namespace {

// The bytes that part a line's fields, as the script reader takes them.
constexpr std::string_view kBlanks = " \t\n\v\f\r";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(kBlanks) + 1 - start);
}

std::string_view FirstWord(std::string_view text) {
    text = Trimmed(text);
    return text.substr(0, text.find_first_of(kBlanks));
}

// A head line that the reader takes for the recording's start: these are
// written once, from what the reader made of them, at the top.
bool IsHeadSetting(std::string_view comment) {
    const std::string_view word = FirstWord(comment);
    if (word == "seed" || word == "speed") return true;
    if (word != "nuv") return false;
    const std::string_view rest = Trimmed(comment).substr(word.size());
    return FirstWord(rest) == "recording";
}

// The keys' names, found once for each key: finding one tries the names in
// turn, and a recording holds the same few keys again and again.
class KeyNames {
public:
    const std::string& Of(const ConsoleKeyEvent& key) {
        const auto fields =
            std::make_tuple(key.wVirtualKeyCode, key.wVirtualScanCode, key.uChar.AsciiChar, key.dwControlKeyState);
        auto at = names_.find(fields);
        if (at == names_.end()) at = names_.emplace(fields, ScriptKeyText(key)).first;
        return at->second;
    }

private:
    std::map<std::tuple<std::uint16_t, std::uint16_t, std::uint8_t, std::uint32_t>, std::string> names_;
};

// An event line that the reader reads back to the same events: the press's
// moment, the key by its name (or its fields), and the release's moment
// where it is not the press's.
std::string EventLineText(const ScriptedKey& line, KeyNames& names) {
    std::string text = ScriptTimeText(line.PressTime()) + " ";
    switch (line.part) {
        case ScriptedPart::Other:
            return text + "Other";
        case ScriptedPart::Press:
            return text + names.Of(line.key) + " down";
        case ScriptedPart::Release:
            return text + names.Of(line.key) + " up";
        case ScriptedPart::PressAndRelease:
            break;
    }
    text += names.Of(line.key);
    const ScriptTime press = line.PressTime();
    const ScriptTime release = line.ReleaseTime();
    if (release == press) return text;
    text += " " + std::to_string(release.ms - press.ms);
    // A release at the press's own millisecond comes at a later query, which
    // is then always written.
    if (release.query > 1) text += ":" + std::to_string(release.query);
    return text;
}

}  // namespace

std::string StoredRecording(std::string_view body) {
    const auto read = ReadScript(body);
    const KeyScript* script = std::get_if<KeyScript>(&read);
    if (!script || !script->recording) throw std::invalid_argument("the text to store is not a recording");

    std::string stored = "# nuv recording " + std::to_string(kRecordingFormat) + "\n";
    if (script->seed) stored += "# seed " + std::to_string(*script->seed) + "\n";
    if (script->speed) stored += "# speed " + std::to_string(*script->speed) + "\n";

    // The reader keeps one event per event line and one check per check line,
    // each in the order of the lines: the lines are walked again beside them.
    KeyNames names;
    std::size_t keys = 0;
    std::size_t checks = 0;
    std::size_t commentBytes = 0;
    bool commentsFull = false;
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        const std::size_t newline = body.find('\n', start);
        // A recording's last line without its newline is where its writer
        // stopped, and the reader left it out.
        if (newline == std::string_view::npos) break;
        std::string_view line = body.substr(start, newline - start);
        start = newline + 1;
        if (first && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
        line = Trimmed(line);
        if (line.empty()) continue;
        if (line.front() != '#') {
            if (keys == script->keys.size()) break;
            stored += EventLineText(script->keys[keys++], names) + "\n";
            continue;
        }
        const std::string_view comment = line.substr(1);
        if (FirstWord(comment) == "check") {
            if (checks == script->checks.size()) break;
            const RecordedCheck& check = script->checks[checks++];
            stored += CheckLineText(check.result, check.clock) + "\n";
            continue;
        }
        if (keys == 0 && IsHeadSetting(comment)) continue;
        if (commentsFull || commentBytes + line.size() + 1 > kKeptCommentBytes) {
            commentsFull = true;
            continue;
        }
        commentBytes += line.size() + 1;
        stored.append(line).append("\n");
    }
    if (keys != script->keys.size() || checks != script->checks.size()) {
        throw std::logic_error("the recording's lines and its reading part");
    }
    return stored;
}

}  // namespace nuv::server
