#include "base/message_text.h"

#include <cstdint>
#include <cstring>

namespace nuv {
namespace {

void AppendHex(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) { return DecodeUtf8At(text, at).length; }

bool IsC1Control(std::string_view sequence) {
    return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xc2 &&
           static_cast<unsigned char>(sequence[1]) <= 0x9f;
}

// Escapes `text`, stopping after `limit` characters; true when it stopped early.
bool Escape(std::string_view text, std::size_t limit, std::string& out) {
    std::size_t shown = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (shown == limit) return true;
        const std::size_t length = Utf8SequenceLength(text, at);
        const std::string_view sequence = text.substr(at, length == 0 ? 1 : length);
        const auto lead = static_cast<unsigned char>(sequence[0]);
        if (length == 0 || lead < 0x20 || lead == 0x7f || IsC1Control(sequence)) {
            for (const char byte : sequence) AppendHex(out, static_cast<unsigned char>(byte));
        } else if (lead == '\\') {
            out += "\\\\";
        } else {
            out += sequence;
        }
        at += sequence.size();
        ++shown;
    }
    return false;
}

}  // namespace

Utf8Sequence DecodeUtf8At(std::string_view text, std::size_t at) {
    constexpr Utf8Sequence kInvalid{0, 0};
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t low = 0;
    if (lead < 0x80) return {lead, 1};
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        low = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = 0x10000;
    } else {
        return kInvalid;
    }
    if (at + length > text.size()) return kInvalid;
    std::uint32_t code = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80) return kInvalid;
        code = (code << 6) | (next & 0x3f);
    }
    if (code < low || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return kInvalid;
    return {static_cast<char32_t>(code), length};
}

std::string EscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Escape(text, std::string_view::npos, out);
    return out;
}

std::string EscapeToken(std::string_view text) {
    std::string out;
    if (Escape(text, kMessageTokenLimit, out)) out += "...";
    return out;
}

std::string QuotedToken(std::string_view text) {
    std::string out = "'";
    out += EscapeToken(text);
    out += '\'';
    return out;
}

std::string SystemReason(int errorNumber) {
    return errorNumber == 0 ? "the system gave no reason" : std::strerror(errorNumber);
}

}  // namespace nuv
