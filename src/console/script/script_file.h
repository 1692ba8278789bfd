// A key script read from a file (or standard input) in blocks, for the native
// programs: the file is never held whole, and a line past the reader's limit
// ends the reading at once. The page hands its text to ReadScript instead and
// never links this.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <variant>

#include "console/script/key_script.h"

namespace nuv {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using ScriptFile = std::unique_ptr<std::FILE, FileCloser>;

// The file at `path` opened for reading; null when it cannot be, with errno saying why.
ScriptFile OpenScriptFile(const std::string& path);

// Reads the script of `file` from where it stands to its end; a read that
// fails is an error of no line (lineNumber 0) whose message is the system's
// reason alone, for the caller to word with the file's name.
std::variant<KeyScript, ScriptError> ReadScriptFile(std::FILE* file);

// Opens and reads the script of the file at `path`. A file that cannot be
// opened fails as one that cannot be read: an error of no line whose message
// is the system's reason, so a caller words every unreadable file one way.
std::variant<KeyScript, ScriptError> ReadScriptFileAt(const std::string& path);

}  // namespace nuv
