#include "console/script/script_file.h"

#include <cerrno>
#include <vector>

#include "base/message_text.h"

namespace nuv {

namespace {

constexpr std::size_t kBlockSize = 16 * 1024;

}  // namespace

ScriptFile OpenScriptFile(const std::string& path) { return ScriptFile(std::fopen(path.c_str(), "rb")); }

std::variant<KeyScript, ScriptError> ReadScriptFile(std::FILE* file) {
    KeyScriptReader reader;
    std::vector<char> block(kBlockSize);
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), file);
        if (!reader.Add(std::string_view(block.data(), got))) break;
        if (got < block.size()) {
            if (std::ferror(file)) {
                return ScriptError{0, SystemReason(errno)};
            }
            break;
        }
    }
    return std::move(reader).Finish();
}

std::variant<KeyScript, ScriptError> ReadScriptFileAt(const std::string& path) {
    // A failed open that sets no errno still gives a reason, not a stale one.
    errno = 0;
    const ScriptFile file = OpenScriptFile(path);
    if (!file) return ScriptError{0, SystemReason(errno)};
    return ReadScriptFile(file.get());
}

}  // namespace nuv
