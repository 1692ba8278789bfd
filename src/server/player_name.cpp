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
    std::string refusal = PlayerNameRefusal(name);
    if (name.empty()) refusal += " (give 1 to 24 characters as ?name=...)";
    if (!refusal.empty()) return refusal;
    // Valid UTF-8 by now.
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Sequence sequence = DecodeUtf8At(name, at);
        if (InCodePointRanges(kRefusedRanges, sequence.codePoint)) return "the name holds a control or format character";
        at += sequence.length;
    }
    return {};
}

}  // namespace nuv::server
