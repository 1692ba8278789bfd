// Text from outside (an argument, a path, a token of a script, a page
// parameter) as a message echoes it. One rule for every message, so that no
// echoed text can move the cursor, set a title or clear the terminal that
// shows it: every byte of a C0 control, of DEL, of a C1 control's UTF-8
// encoding (U+0080 to U+009F) and of invalid UTF-8 is written as \xNN, and the
// backslash itself as \\. Everything else, valid UTF-8 included, stays as typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuv {

// How many characters of a token an error message shows before it cuts.
inline constexpr std::size_t kMessageTokenLimit = 60;

// The character a valid UTF-8 sequence at `at` (below text.size()) encodes
// and its length in bytes; length 0 where the bytes there are no valid
// sequence: a stray continuation, an overlong form, a surrogate, a code point
// past U+10FFFF, or a sequence cut short.
struct Utf8Sequence {
    char32_t codePoint = 0;
    std::size_t length = 0;
};
Utf8Sequence DecodeUtf8At(std::string_view text, std::size_t at);

// The whole text, escaped; for listings that must keep every byte readable
// (a path in a table is never cut).
std::string EscapeText(std::string_view text);

// The text as an error message names it: escaped, and cut after
// kMessageTokenLimit characters (code points of the text) with "...", so that
// a huge token costs one short line.
std::string EscapeToken(std::string_view text);

// The token between single quotes, as every error message quotes what it
// echoes: 'an argument', 'a path'.
std::string QuotedToken(std::string_view text);

// The system's reason for a failed file operation, given its errno value, as
// a message names it ("No such file or directory"); 0, where the library set
// no reason, gives "the system gave no reason".
std::string SystemReason(int errorNumber);

}  // namespace nuv
