// The fewest bytes that could carry the same screen changes to a VT terminal,
// for holding a renderer against: after every layer operation, the glyph
// bytes of the cells that changed, in reading order; between them the
// cheapest cursor movement of all a terminal offers (the shortest absolute
// move, relative moves, carriage return, line feeds, or writing the cells in
// between again when they already have the colour in use); a colour change
// only where the colour differs, of only the half that differs; and the title,
// cursor shape and visibility sequences only when they change. The screen
// starts unknown, as after the clear that every renderer sends first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/screen_buffer.h"

namespace nuv::bench {

// Bytes by what they do.
struct ByteKinds {
    std::uint64_t glyphs = 0;
    std::uint64_t moves = 0;
    std::uint64_t colours = 0;
    std::uint64_t other = 0;  // clearing, title, cursor shape and visibility
    std::uint64_t Total() const { return glyphs + moves + colours + other; }
};

// Sorts a VT byte stream into those kinds: CSI sequences ending in H, A, B,
// C, D, carriage returns and line feeds are moves, SGR is colour, other escape
// sequences are other, the rest glyphs.
ByteKinds ClassifyVtBytes(std::string_view bytes);

class OutputFloor {
public:
    // The screen after one layer operation.
    void Show(const ScreenBuffer& buffer);
    const ByteKinds& Bytes() const { return bytes_; }

private:
    struct Cursor {
        int row = 0;
        std::optional<int> column;  // nothing after a write into the last column
    };
    std::uint64_t MoveCost(int row, int column, int columns) const;

    bool valid_ = false;
    ConsoleSize size_{};
    std::vector<ScreenCell> shown_;
    std::optional<Cursor> cursor_;
    std::optional<std::uint16_t> attribute_;
    std::optional<bool> visible_;
    std::optional<int> shape_;
    std::optional<std::string> title_;
    ByteKinds bytes_;
};

}  // namespace nuv::bench
