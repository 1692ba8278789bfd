// Whether a character falls in a table of Unicode ranges: the classes that
// decide how text is shown or taken (wide, combining, control, format) are
// written as such tables, each range first to last inclusive.
#pragma once

#include <span>

namespace nuv {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

constexpr bool InCodePointRanges(std::span<const CodePointRange> ranges, char32_t codePoint) {
    for (const CodePointRange& range : ranges) {
        if (codePoint >= range.first && codePoint <= range.last) return true;
    }
    return false;
}

}  // namespace nuv
