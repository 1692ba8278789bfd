// Reads any text as a nuv-headless key script. Whatever the text, the reader
// either takes it, with every event inside the ranges the runner queues, or
// stops at a line that is really bad, naming that line's number in a one-line
// message; and every line before it reads on its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "console/script/key_script.h"

namespace {

// Stops the run with the broken rule's line, which the fuzzer keeps as a crash.
#define Require(holds)                                                               \
    do {                                                                             \
        if (!(holds)) {                                                              \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #holds); \
            std::abort();                                                            \
        }                                                                            \
    } while (false)

std::variant<std::vector<nuv::ScriptedKey>, nuv::ScriptError> Read(const std::string& text) {
    std::istringstream in(text);
    return nuv::ReadKeyScript(in);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto result = Read(text);
    if (const auto* keys = std::get_if<std::vector<nuv::ScriptedKey>>(&result)) {
        for (const nuv::ScriptedKey& key : *keys) {
            Require(key.timeMs >= 0 && key.holdMs >= 0);
            // The release is queued at time + hold: that sum must not overflow.
            Require(key.timeMs <= std::numeric_limits<std::int64_t>::max() - key.holdMs);
            Require(key.timeQuery >= 1 && key.holdQuery >= 0);
            // A key, named or raw, is written back as the text that gives it.
            nuv::ConsoleKeyEvent back;
            Require(nuv::ParseScriptKey(nuv::ScriptKeyText(key.key), back));
            Require(
                back.wVirtualKeyCode == key.key.wVirtualKeyCode && back.wVirtualScanCode == key.key.wVirtualScanCode &&
                back.uChar.AsciiChar == key.key.uChar.AsciiChar && back.dwControlKeyState == key.key.dwControlKeyState);
        }
        return 0;
    }
    const auto& error = std::get<nuv::ScriptError>(result);
    const std::vector<std::string> lines = Lines(text);
    Require(error.lineNumber >= 1 && static_cast<std::size_t>(error.lineNumber) <= lines.size());
    Require(error.message.rfind("line " + std::to_string(error.lineNumber) + ": ", 0) == 0);
    Require(error.message.find('\n') == std::string::npos);
    // Nothing of the script reaches the terminal that shows the message as a control byte.
    for (const char c : error.message) Require(c >= 0x20 && c < 0x7f);
    // The named line is bad on its own, and the lines before it are not.
    Require(std::holds_alternative<nuv::ScriptError>(Read(lines[error.lineNumber - 1])));
    std::string before;
    for (int i = 0; i + 1 < error.lineNumber; ++i) before += lines[i] + "\n";
    Require(std::holds_alternative<std::vector<nuv::ScriptedKey>>(Read(before)));
    return 0;
}
