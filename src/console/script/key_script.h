// Key scripts: the input of the headless runner and of a replay, one event a
// line, "<time> <key> [hold]". A recording made in a terminal is a key script
// too, headed by comment lines that say how the game was started.
//
// A time is "<ms>" or "<ms>:<query>": the event becomes available at the
// query-th console input query (an event count, a read or a flush) made while
// the clock reads ms, or at any query once the clock has passed ms. "<ms>" is
// "<ms>:1". Queries at one clock value are numbered from 1; when the waiting
// rule jumps to an event written "<ms>:<query>", the query that jumped becomes
// that query-th one. This lets a recording say that a key came at the second
// poll of a prompt and not at the first, although no time passed between them.
//
// The third field is a hold, "<ms>[:<query>]" (the release at time + hold, at
// that query there; without one, right behind the press when the hold is 0),
// or "down" or "up": the press alone or the release alone. A key is a name of
// the US keyboard ("Up", "F1", "a", "Shift+Tab"), "Raw(vk,scan,char,state)"
// with the four fields of an event that no name gives, or "Other": an input
// event that is not a key (one event, no release).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/core/console_platform.h"

namespace nuv {

// A moment of the game's input: a clock value and the query at it from which on
// an event is there.
struct ScriptTime {
    std::int64_t ms = 0;
    std::int64_t query = 1;
    friend auto operator<=>(const ScriptTime&, const ScriptTime&) = default;
};

// What one script line puts into the input queue.
enum class ScriptedPart : std::uint8_t { PressAndRelease, Press, Release, Other };

struct ScriptedKey {
    std::int64_t timeMs = 0;
    ConsoleKeyEvent key;
    std::int64_t pressLengthMs = 0;
    std::int64_t timeQuery = 1;
    // The release's query at timeMs + pressLengthMs; 0 when the line gave none.
    std::int64_t releaseQuery = 0;
    ScriptedPart part = ScriptedPart::PressAndRelease;

    ScriptTime PressTime() const { return {timeMs, timeQuery}; }
    ScriptTime ReleaseTime() const;
};

struct ScriptError {
    std::uint64_t lineNumber = 0;  // 0 when the fault is no line's (the file could not be read)
    std::string message;           // "line N: ..."
};

// A "# check" line of a recording: the results the game had at one moment of
// the recorded run, and the game's clock then (the sum of its sleeps and tones).
struct RecordedCheck {
    std::uint64_t lineNumber = 0;
    GameResult result;
    std::int64_t clock = 0;
};

// "# check final game 1 difficulty 3 level 2 score 4410 covered 1300 clock 53210";
// the first word after "check" is "level" for a completed level.
std::string CheckLineText(const GameResult& result, std::int64_t clock);

// A whole script with what its head says about the run.
struct KeyScript {
    std::vector<ScriptedKey> keys;
    // From "# seed N" and "# speed N" among the comment lines before the first event.
    std::optional<std::uint32_t> seed;
    std::optional<int> speed;
    // Headed by "# nuv recording 1": a last line without its newline was cut
    // short by the end of the program that wrote it and is left out.
    bool recording = false;
    // The "# check" lines wherever they stand, in order, and the "# version" line's text.
    std::vector<RecordedCheck> checks;
    std::optional<std::string> version;
};

inline constexpr int kRecordingFormat = 1;

// The longest line a script may have, in bytes without its newline. No line
// of a script or a recording comes near it; a longer one is refused as soon as
// it is seen, so that a reader never holds more than this of a line (a device
// that never ends its first line, like /dev/zero, costs this much and no more).
inline constexpr std::size_t kScriptLineLimit = 64 * 1024;

// Parses a key name with optional "Shift+", "Ctrl+" and "Alt+" prefixes, or a
// "Raw(...)" key.
bool ParseScriptKey(std::string_view text, ConsoleKeyEvent& key);
// The key as a script writes it, such that ParseScriptKey gives back exactly
// its fields (bKeyDown aside): a name where one fits, else "Raw(...)".
std::string ScriptKeyText(const ConsoleKeyEvent& key);
// "<ms>" or "<ms>:<query>".
std::string ScriptTimeText(ScriptTime time);

// Reads a script in pieces as they come (blocks of a file, or the whole text
// at once), a line at a time: a line is read as soon as its newline is there,
// and only the unfinished line is kept between pieces. Events are kept in the
// order of their lines; the input queue orders them by time.
class KeyScriptReader {
public:
    // Reads the lines that `piece` completes; false once a line was bad, after
    // which the rest of the text need not be given.
    bool Add(std::string_view piece);
    // The end of the text: the script, or the first bad line's error.
    std::variant<KeyScript, ScriptError> Finish() &&;

private:
    // One line without its newline; `last` when the text ended without one.
    void ReadLine(std::string_view line, bool last);
    void ReadHeadLine(std::string_view line, std::string_view comment);
    void Fail(std::string why);

    KeyScript script_;
    std::optional<ScriptError> error_;
    std::string unfinished_;  // the line that the pieces so far began, never past the limit
    std::uint64_t lineNumber_ = 0;
};

// Reads a whole script; the first bad line ends the reading with its error.
std::variant<KeyScript, ScriptError> ReadScript(std::string_view text);
// The events alone, for callers that need no head.
std::variant<std::vector<ScriptedKey>, ScriptError> ReadKeyScript(std::string_view text);

}  // namespace nuv
