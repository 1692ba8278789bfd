// Code page 437 as Unicode: the glyph every byte of the console shows, with the
// graphic forms of the control codes 1..31 and 127, and code 0 shown as a blank.
#pragma once

#include <cstdint>
#include <string>

namespace nuv {

extern const char32_t kCp437ToUnicode[256];

// The UTF-8 bytes of one code page 437 glyph.
std::string Cp437ToUtf8(std::uint8_t glyph);
// A whole text of code page 437 bytes as UTF-8.
std::string Cp437TextToUtf8(const std::string& glyphs);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace nuv
