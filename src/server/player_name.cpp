#include "server/player_name.h"

#include <cstdint>
#include <optional>

#include "base/code_point_ranges.h"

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

// The next code point of well-formed UTF-8 (no overlong form, no surrogate,
// nothing above U+10FFFF), or nothing.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < static_cast<std::size_t>(length)) return std::nullopt;
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    at += static_cast<std::size_t>(length);
    return value;
}

}  // namespace

std::string CheckPlayerName(std::string_view name) {
    if (name.empty()) return "the name is empty (give 1 to 24 characters as ?name=...)";
    int count = 0;
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<char32_t> codePoint = NextCodePoint(name, at);
        if (!codePoint) return "the name is not valid UTF-8";
        if (InCodePointRanges(kRefusedRanges, *codePoint)) return "the name holds a control or format character";
        if (++count > kLongestName) return "the name is longer than 24 characters";
    }
    return {};
}

}  // namespace nuv::server
