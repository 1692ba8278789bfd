#include "server/player_name.h"

#include "base/code_point_ranges.h"
#include "base/message_text.h"

namespace nuv::server {

namespace {

// The controls (Cc) and the format characters (Cf) of Unicode 15: among them
// the soft hyphen, the zero-width characters, the bidirectional embeddings,
// overrides and isolates, the byte order mark and the tag characters.
constexpr CodePointRange kRefusedRanges[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

}  // namespace

std::string CheckPlayerName(std::string_view name) {
    if (name.empty()) return "the name is empty (give 1 to 24 characters as ?name=...)";
    int count = 0;
    for (std::size_t at = 0; at < name.size();) {
        // The decoder takes no overlong form, no surrogate and nothing past U+10FFFF.
        const Utf8Sequence sequence = DecodeUtf8At(name, at);
        if (sequence.length == 0) return "the name is not valid UTF-8";
        if (InCodePointRanges(kRefusedRanges, sequence.codePoint)) return "the name holds a control or format character";
        if (++count > kLongestName) return "the name is longer than 24 characters";
        at += sequence.length;
    }
    return {};
}

}  // namespace nuv::server
