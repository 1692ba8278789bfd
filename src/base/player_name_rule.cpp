#include "base/player_name_rule.h"

#include "base/code_point_ranges.h"
#include "base/message_text.h"

namespace nuv {

namespace {

// The controls are two fixed blocks. Of the format characters, the ones that
// change how the text around them is shown or joined, each known by name:
// the Arabic letter mark, the zero-width space, non-joiner and joiner, the
// left-to-right and right-to-left marks, the embeddings and overrides, the
// word joiner, the isolates and the zero-width no-break space.
constexpr CodePointRange kRefused[] = {
    {0x0000, 0x001F}, {0x007F, 0x009F}, {0x061C, 0x061C}, {0x200B, 0x200F},
    {0x202A, 0x202E}, {0x2060, 0x2060}, {0x2066, 0x2069}, {0xFEFF, 0xFEFF},
};

// Letters and a symbol that draw nothing, so that a name of them passes for
// an empty or an all-blank one: the Hangul fillers, full and half width, and
// the blank Braille pattern.
constexpr CodePointRange kFillers[] = {
    {0x115F, 0x1160},
    {0x3164, 0x3164},
    {0xFFA0, 0xFFA0},
    {0x2800, 0x2800},
};

// The private-use areas are fixed for good, so this takes no tables of
// Unicode's versions: their characters mean nothing outside one font.
constexpr CodePointRange kPrivateUse[] = {
    {0xE000, 0xF8FF},
    {0xF0000, 0xFFFFD},
    {0x100000, 0x10FFFD},
};

}  // namespace

std::string PlayerNameRefusal(std::string_view name) {
    if (name.empty()) return "the name is empty";
    int count = 0;
    for (std::size_t at = 0; at < name.size();) {
        // The decoder takes no overlong form, no surrogate and nothing past U+10FFFF.
        const Utf8Sequence sequence = DecodeUtf8At(name, at);
        if (sequence.length == 0) return "the name is not valid UTF-8";
        if (InCodePointRanges(kRefused, sequence.codePoint)) return "the name holds a control or format character";
        if (InCodePointRanges(kFillers, sequence.codePoint)) return "the name holds a filler character";
        if (InCodePointRanges(kPrivateUse, sequence.codePoint)) return "the name holds a private-use character";
        if (++count > kLongestPlayerName) return "the name is longer than 24 characters";
        at += sequence.length;
    }
    if (name.find_first_not_of(' ') == std::string_view::npos) return "the name is only blanks";
    return {};
}

}  // namespace nuv
