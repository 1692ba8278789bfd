// The headless runner's key scripts: one key event a line, "<time_ms> <key> [hold_ms]".
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/console_platform.h"

namespace nuv::headless {

struct ScriptedKey {
    std::int64_t timeMs = 0;
    ConsoleKeyEvent key;
    std::int64_t holdMs = 0;
};

struct ScriptError {
    int lineNumber = 0;
    std::string message;  // "line N: ..."
};

// Parses a key name with optional "Shift+", "Ctrl+" and "Alt+" prefixes.
bool ParseScriptKey(std::string_view text, ConsoleKeyEvent& key);

// Reads a whole script; the first bad line ends the reading with its error.
std::variant<std::vector<ScriptedKey>, ScriptError> ReadKeyScript(std::istream& in);

}  // namespace nuv::headless
