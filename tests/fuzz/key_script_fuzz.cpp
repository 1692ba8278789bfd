// Reads any text as a nuv-headless key script. Whatever the text, the reader
// either takes it, with every event inside the ranges the runner queues, or
// stops at a line that is really bad, naming that line's number in a one-line
// message; and every line before it reads on its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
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

std::variant<std::vector<nuv::ScriptedKey>, nuv::ScriptError> Read(std::string_view text) {
    return nuv::ReadKeyScript(text);
}

// The text's lines without their newlines; a last line needs none.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        lines.push_back(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    }
    return lines;
}

// A byte that would act on the terminal showing the message: C0, DEL, or the
// lead of a C1 control's two-byte form.
bool IsControl(std::string_view message, std::size_t at) {
    const auto byte = static_cast<unsigned char>(message[at]);
    return byte < 0x20 || byte == 0x7f ||
           (byte == 0xc2 && at + 1 < message.size() && static_cast<unsigned char>(message[at + 1]) <= 0x9f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = Read(text);
    if (const auto* keys = std::get_if<std::vector<nuv::ScriptedKey>>(&result)) {
        for (const nuv::ScriptedKey& key : *keys) {
            Require(key.timeMs >= 0 && key.pressLengthMs >= 0);
            // The release is queued at time + hold: that sum must not overflow.
            Require(key.timeMs <= std::numeric_limits<std::int64_t>::max() - key.pressLengthMs);
            Require(key.timeQuery >= 1 && key.releaseQuery >= 0);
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
    const std::vector<std::string_view> lines = Lines(text);
    Require(error.lineNumber >= 1 && error.lineNumber <= lines.size());
    Require(error.message.rfind("line " + std::to_string(error.lineNumber) + ": ", 0) == 0);
    Require(error.message.find('\n') == std::string::npos);
    // Nothing of the script reaches the terminal that shows the message as a control byte.
    for (std::size_t at = 0; at < error.message.size(); ++at) Require(!IsControl(error.message, at));
    // The named line is bad on its own, and the lines before it are not. Read
    // alone, a later line keeps a line before it: a byte-order mark is the
    // file's only at its very start.
    const std::string alone = (error.lineNumber > 1 ? "\n" : "") + std::string(lines[error.lineNumber - 1]);
    Require(std::holds_alternative<nuv::ScriptError>(Read(alone)));
    std::string before;
    for (std::uint64_t i = 0; i + 1 < error.lineNumber; ++i) (before += lines[i]) += '\n';
    Require(std::holds_alternative<std::vector<nuv::ScriptedKey>>(Read(before)));
    return 0;
}
